// A resource library may come from anywhere: parsing any bytes must be safe, and
// every resource it yields must lie inside the bytes and be found again by name.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/resources/resource_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    auto module = platform::ResourceModule::FromBytes(bytes, "fuzz.dll");
    if (!module)
        return 0;
    unsigned sum = 0;
    for (const platform::Resource& r : module->All()) {
        for (std::uint8_t b : r.bytes)
            sum += b;
        // A name of digits asks for an id, so only other names must be found again.
        platform::ResourceName name{std::string_view(r.name)};
        if (r.id == platform::NoResourceId && !name.IsId() && module->Find(r.type, name) == nullptr)
            std::abort();
    }
    return static_cast<int>(sum & 0);
}
