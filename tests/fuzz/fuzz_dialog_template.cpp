// Dialog templates come from resources; any byte sequence must be either read or
// refused with a message, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/controls/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::DialogTemplate t;
    std::string error;
    const bool ok =
        platform::ParseDialogTemplate(std::span<const std::uint8_t>(data, size), t, error);
    if (!ok && error.empty())
        __builtin_trap();
    for (const platform::DialogItem& item : t.items) {
        if (item.width < 0 || item.height < 0)
            __builtin_trap();
    }
    return 0;
}
