// The registry file is edited by people and may be damaged: parsing any bytes must
// be safe, and whatever parses must come back the same after writing it out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto values = platform::ParseRegistryText(text);
    if (!values)
        return 0;
    auto again = platform::ParseRegistryText(platform::FormatRegistryText(*values));
    if (!again || !(*again == *values))
        std::abort();
    return 0;
}
