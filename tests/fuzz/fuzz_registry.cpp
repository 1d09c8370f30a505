// The registry file is edited by people and may be damaged: parsing any bytes must
// be safe, every line it skips must be a line of the input, and the values it keeps
// must come back the same, with nothing skipped, after writing them out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::RegistryText parsed = platform::ParseRegistryText(text);
    for (const std::string& line : parsed.skippedLines) {
        if (line.empty() || text.find(line) == std::string_view::npos)
            std::abort();
    }
    platform::RegistryText again =
        platform::ParseRegistryText(platform::FormatRegistryText(parsed.values));
    if (!again.skippedLines.empty() || !(again.values == parsed.values))
        std::abort();
    return 0;
}
