// Layout scripts come from resources and skin libraries anyone can make: the dialog,
// main-window and digit-font readers must take any bytes without reading past them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/surface.h"
#include "skin/digit_font.h"
#include "skin/error_report.h"
#include "skin/layout_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetSkinErrorReporter([](std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadDialogFaceText(text);
    const std::vector<DialogElement> elements = ReadDialogElementsText(text);
    // Every element takes at least one character of the script.
    if (elements.size() > size)
        std::abort();
    const MainLayout layout = ReadMainLayoutText(text);
    if (layout.elements.size() > size)
        std::abort();
    // The font's pictures come from the program's resources, its offsets from the text.
    DigitFont font;
    font.LoadText(text);
    for (std::uint16_t offset : font.Offsets())
        if (offset > font.Glyphs().Width())
            std::abort();
    platform::MemorySurface surface(400, 16);
    font.Draw(-3, 0, font.Characters(), surface);
    return 0;
}
