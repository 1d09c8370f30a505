// Skin pictures come from resource libraries anyone can make: any bytes must decode
// safely or fail, and a decoded picture must be readable and drawable to its last
// pixel.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/gfx/surface.h"
#include "skin/alpha_image.h"
#include "skin/error_report.h"
#include "skin/skin_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetSkinErrorReporter([](std::string_view) {});
    SkinImage image;
    if (!image.LoadJpegBytes(std::span<const std::uint8_t>(data, size))) {
        if (!image.IsEmpty() || image.Width() != 0)
            std::abort();
        return 0;
    }
    if (image.Width() <= 0 || image.Height() <= 0 ||
        image.Stride() < image.Width() * image.Channels())
        std::abort();
    const int w = image.Width(), h = image.Height();
    unsigned sum = image.PixelAt(w - 1, h - 1).r + image.Pixels()[image.Stride() * (h - 1)];
    platform::MemorySurface surface(64, 64);
    image.DrawPart(surface, platform::Rect{0, 0, 64, 64}, platform::Rect{w - 8, h - 8, w, h},
        platform::RasterOp::Copy);
    image.BlendPart(surface, platform::Rect{0, 0, 3, 3}, platform::Rect{0, 0, w, h}, 128);
    // The picture as a sheet and as a mask of the cut-out pictures.
    AlphaImage tile;
    tile.BuildFromSheet(image, image, w / 2, h / 2, 255);
    tile.Draw(surface, platform::Rect{-5, -5, 30, 30});
    return static_cast<int>(sum & 0);
}
