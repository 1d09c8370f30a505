#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/resource_container.h"

namespace platform {

// A resource is asked for by name ("face2d") or by integer id (997). A name made
// only of digits, or "#" and digits, asks for that id.
class ResourceName {
public:
    ResourceName(std::uint32_t id)
        : id_(id)
    {
    }  // NOLINT: ids read as names
    ResourceName(int id)
        : id_(static_cast<std::uint32_t>(id))
    {
    }                                     // NOLINT
    ResourceName(std::string_view name);  // NOLINT
    ResourceName(const char* name)
        : ResourceName(std::string_view(name))
    {
    }  // NOLINT
    ResourceName(const std::string& name)
        : ResourceName(std::string_view(name))
    {
    }  // NOLINT

    bool IsId() const { return id_ != NoResourceId; }
    std::uint32_t Id() const { return id_; }
    std::string_view Name() const { return name_; }
    // "FACE2D" or "#997", for messages.
    std::string Text() const;

private:
    std::uint32_t id_ = NoResourceId;
    std::string_view name_;
};

// The resources of the program or of one resource library. Finding a resource gives
// a view of its bytes that stays valid as long as the module: loading and freeing a
// resource cost nothing more.
class ResourceModule {
public:
    // The program's own resources, built into the executable; a module with none when
    // the program was linked without them.
    static const ResourceModule& Program();
    // Tests put resources of their own in place of the program's (empty bytes give
    // back the built-in ones). The bytes must outlive their use.
    static void SetProgramResources(std::span<const std::uint8_t> container);

    // A module from container bytes; nothing when they are not a container (the last
    // error then says why).
    static std::unique_ptr<ResourceModule> FromBytes(
        std::vector<std::uint8_t> bytes, std::string origin);

    // Types and names are compared without regard to case. A miss sets the last error.
    const Resource* Find(std::string_view type, ResourceName name) const;
    std::span<const Resource> All() const { return resources_; }
    // The file it came from, or "the program".
    const std::string& Origin() const { return origin_; }

    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

private:
    ResourceModule() = default;
    bool Adopt(std::span<const std::uint8_t> container, std::string origin);

    std::vector<std::uint8_t> owned_;
    std::vector<Resource> resources_;
    std::string origin_;
};

// A null module means the program's own resources.
const Resource* FindResourceIn(
    const ResourceModule* module, std::string_view type, ResourceName name);

// Loads a resource library: a file in the container format, read as data. The path
// may use "\" as its folder separator ("skin\skin01.dll"); a path with a folder is
// taken relative to the current folder, a bare name is looked for in the current
// folder and then beside the executable. Nothing, with the last error set, when the
// file is missing or is not a proper library (a truncated file, for one).
std::unique_ptr<ResourceModule> LoadResourceLibrary(std::string_view path);

// The platform's text for the last error of this thread: a sentence saying what was
// missing and where.
const std::string& LastErrorText();
void SetLastErrorText(std::string text);

// The folder of the running executable, with no trailing separator.
std::string ExecutableFolder();

}  // namespace platform
