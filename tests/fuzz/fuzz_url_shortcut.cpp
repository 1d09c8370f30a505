// Internet shortcut files come from skin folders and downloads: reading any bytes
// must be safe, an address read must be one the opener may be given (a scheme, no
// control character), and a shortcut written from it must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/shell_open.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> address = platform::ReadInternetShortcut(text);
    if (!address)
        return 0;
    if (address->empty() || address->find(':') == std::string::npos ||
        text.find(*address) == std::string_view::npos)
        std::abort();
    for (char c : *address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    }
    if (address->front() == ' ' || address->back() == ' ')
        std::abort();
    std::optional<std::string> again =
        platform::ReadInternetShortcut("[InternetShortcut]\r\nURL=" + *address + "\r\n");
    if (again != address)
        std::abort();
    return 0;
}
