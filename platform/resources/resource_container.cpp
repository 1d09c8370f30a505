/*
 * Turns container bytes into a list of resource views, and builds such bytes from a packer's
 * inputs. Parsing checks the header and the extent of the table first, then each entry's ranges
 * before making views of them; one bad entry rejects the whole container. Building lays down an
 * empty header and table, appends the texts and then the data, and fills in each offset once it is
 * known. Parsed resources borrow the container's bytes, which must outlive them.
 */
#include "platform/resources/resource_container.h"

#include <cstring>

namespace platform {
namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 would reach
    // the sign bit of an int. Bytes E5 03 00 00 give 0x3E5, which is 997.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

bool Fail(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
    return false;
}

}  // namespace

std::optional<std::vector<Resource>> ParseResourceContainer(
    std::span<const std::uint8_t> container, std::string* error)
{
    const std::uint64_t total = container.size();
    if (total < ContainerHeaderSize ||
        std::memcmp(container.data(), ContainerMagic.data(), ContainerMagic.size()) != 0) {
        Fail(error, "it does not start like a resource library");
        return std::nullopt;
    }
    const std::uint8_t* base = container.data();
    std::uint64_t count = ReadU32(base + 8);
    // In 64 bits even the largest 32-bit count times 24 cannot wrap. Passing this test also bounds
    // the reserve below by the container's real size.
    if (ContainerHeaderSize + count * ContainerEntrySize > total) {
        Fail(error, "its table of resources is cut short (the file is truncated)");
        return std::nullopt;
    }
    // Testing the offset first keeps the subtraction from wrapping. With a total of 100, offset 90
    // allows length 10 but not 11, and an empty range may sit right at the end.
    auto inside = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= total && length <= total - offset;
    };
    std::vector<Resource> resources;
    resources.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = base + ContainerHeaderSize + i * ContainerEntrySize;
        std::uint32_t typeOffset = ReadU32(entry);
        std::uint16_t typeLength = ReadU16(entry + 4);
        std::uint16_t nameLength = ReadU16(entry + 6);
        std::uint32_t nameOffset = ReadU32(entry + 8);
        std::uint32_t id = ReadU32(entry + 12);
        std::uint32_t dataOffset = ReadU32(entry + 16);
        std::uint32_t dataSize = ReadU32(entry + 20);
        if (!inside(typeOffset, typeLength) || !inside(nameOffset, nameLength) ||
            !inside(dataOffset, dataSize)) {
            Fail(error,
                "resource " + std::to_string(i + 1) +
                    " lies outside the file (the file is truncated)");
            return std::nullopt;
        }
        // Besides a type, an entry needs exactly one of name and id; with both or neither the two
        // comparisons differ and it is refused.
        if (typeLength == 0 || (nameLength == 0) != (id != NoResourceId)) {
            Fail(error, "resource " + std::to_string(i + 1) + " has no proper type and name");
            return std::nullopt;
        }
        Resource r;
        r.type = std::string_view(reinterpret_cast<const char*>(base + typeOffset), typeLength);
        r.name = std::string_view(reinterpret_cast<const char*>(base + nameOffset), nameLength);
        r.id = id;
        r.bytes = container.subspan(dataOffset, dataSize);
        resources.push_back(r);
    }
    return resources;
}

std::vector<std::uint8_t> BuildResourceContainer(const std::vector<ResourceInput>& inputs)
{
    std::vector<std::uint8_t> out(ContainerHeaderSize + inputs.size() * ContainerEntrySize, 0);
    std::memcpy(out.data(), ContainerMagic.data(), ContainerMagic.size());
    PutU32(out, 8, static_cast<std::uint32_t>(inputs.size()));
    // Gives back the position where the bytes were put. The resize may move the buffer, so
    // out.data() is taken after it, and PutU32 works from positions rather than pointers.
    auto append = [&](const void* data, std::size_t size) {
        std::size_t at = out.size();
        out.resize(at + size);
        if (size > 0)
            std::memcpy(out.data() + at, data, size);
        return static_cast<std::uint32_t>(at);
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const ResourceInput& in = inputs[i];
        std::size_t entry = ContainerHeaderSize + i * ContainerEntrySize;
        bool named = in.id == NoResourceId;
        PutU32(out, entry, append(in.type.data(), in.type.size()));
        PutU16(out, entry + 4, static_cast<std::uint16_t>(in.type.size()));
        PutU16(out, entry + 6, static_cast<std::uint16_t>(named ? in.name.size() : 0));
        PutU32(out, entry + 8, named ? append(in.name.data(), in.name.size()) : 0);
        PutU32(out, entry + 12, in.id);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Rounds up to a multiple of 16: a one-entry table ends at 40, a three-letter type and
        // one-letter name bring that to 44, and the data starts at 48.
        out.resize((out.size() + 15) & ~std::size_t{15}, 0);
        std::size_t entry = ContainerHeaderSize + i * ContainerEntrySize;
        PutU32(out, entry + 16, append(inputs[i].bytes.data(), inputs[i].bytes.size()));
        PutU32(out, entry + 20, static_cast<std::uint32_t>(inputs[i].bytes.size()));
    }
    return out;
}

}  // namespace platform
