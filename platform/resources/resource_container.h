#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The container that carries resources, both the program's own (built into the
// executable) and those of a resource library such as a board skin. It is plain
// data: reading one never runs anything from it.
//
// Layout, all numbers little-endian:
//   header   8 bytes magic "PLMRSRC1", u32 entry count, u32 0
//   entries  count x 24 bytes: u32 type offset, u16 type length, u16 name length,
//            u32 name offset, u32 id, u32 data offset, u32 data size
//   then the type and name texts and the data, each data block 16-byte aligned.
// Offsets count from the start of the container. An entry with an id has name
// length 0; a named entry has id NoResourceId.
inline constexpr std::string_view ContainerMagic = "PLMRSRC1";
inline constexpr std::uint32_t NoResourceId = 0xFFFFFFFFu;
inline constexpr std::size_t ContainerHeaderSize = 16;
inline constexpr std::size_t ContainerEntrySize = 24;

// One resource. The views point into the container's bytes.
struct Resource {
    std::string_view type;
    std::string_view name;  // empty for a resource with an integer id
    std::uint32_t id = NoResourceId;
    std::span<const std::uint8_t> bytes;
};

// What a packer puts into a container.
struct ResourceInput {
    std::string type;
    std::string name;
    std::uint32_t id = NoResourceId;
    std::vector<std::uint8_t> bytes;
};

// Checks every offset and size against the container's length. On failure gives
// nothing and a sentence saying what is wrong.
std::optional<std::vector<Resource>> ParseResourceContainer(
    std::span<const std::uint8_t> container, std::string* error = nullptr);
// Resources are written in the order given.
std::vector<std::uint8_t> BuildResourceContainer(const std::vector<ResourceInput>& inputs);

}  // namespace platform
