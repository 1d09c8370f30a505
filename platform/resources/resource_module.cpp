/*
 * Finds resources by type and by name or id, either in the container packed into the program or in
 * a library file read whole into memory. A library goes from ReadLibraryFile through FromBytes to
 * Adopt, which parses it, and Find then scans the parsed list. The list holds views, so the bytes
 * behind it have to stay put: a library's live in owned_, while the program's are only borrowed.
 * Failures leave a sentence in a per-thread text that success does not clear, so it means
 * something only right after a failure.
 */
#include "platform/resources/resource_module.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/ascii.h"

// The packed resources of the program, from the assembler file of resources/. They
// are weak so that programs and tests linked without them still link.
extern "C" {
extern const std::uint8_t pallomar_packed_resources[] __attribute__((weak));
extern const std::uint8_t pallomar_packed_resources_end[] __attribute__((weak));
}

namespace platform {
namespace {

thread_local std::string lastError;

// A library larger than this is not a skin anybody meant to load.
constexpr std::size_t MaxLibraryBytes = 512 * 1024 * 1024;

// The origin of the program's own resources, as error texts name it.
constexpr const char* ProgramOrigin = "the program";

// Guards programOverride and the module that Program() builds from it.
std::mutex programMutex;
std::span<const std::uint8_t> programOverride;

// Missing lets a search go on to the next place; Failed ends it.
enum class ReadResult { Read, Missing, Failed };

// The open does not block, so a named pipe or a device put at the path cannot stop
// the program, and only a regular file is read. What is read is capped by what
// arrives, not by what stat says: a file can grow while it is read.
ReadResult ReadLibraryFile(
    const std::string& path, std::vector<std::uint8_t>& out, std::string& why)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is a file, so nothing can exist under it; that
        // counts as absent, not as a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    // The open descriptor is asked, not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        const char* kind = S_ISDIR(info.st_mode)             ? "a folder, "
            : S_ISFIFO(info.st_mode)                         ? "a named pipe, "
            : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device, "
                                                             : "";
        why = std::string("it is ") + kind + "not a regular file";
        return ReadResult::Failed;
    }
    const std::string tooLarge = "it is too large to be a resource library";
    if (static_cast<std::uintmax_t>(info.st_size) > MaxLibraryBytes) {
        ::close(fd);
        why = tooLarge;
        return ReadResult::Failed;
    }
    out.clear();
    std::size_t done = 0;
    for (;;) {
        // Keeps at least 64 KiB free, growing from 65536 to 196608 bytes and so on, up to one byte
        // over the limit. That spare byte tells the cases apart: a file of exactly the limit
        // leaves it free and the next read reports the end, while a larger one fills the buffer
        // and is refused below. It also means read is never asked for zero bytes, whose result
        // would look like the end of the file.
        if (out.size() - done < 65536)
            out.resize(std::min(out.size() * 2 + 65536, MaxLibraryBytes + 1));
        if (done == out.size()) {
            ::close(fd);
            out.clear();
            why = tooLarge;
            return ReadResult::Failed;
        }
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The text is taken before the close, which may change errno.
            why = std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the unused tail, because the parser checks offsets against the size of this vector.
    out.resize(done);
    return ReadResult::Read;
}

}  // namespace

ResourceName::ResourceName(std::string_view name)
    : name_(name)
{
    std::string_view digits = name;
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    // Nine digits at most keep the id within 32 bits and clear of NoResourceId. "#997" and "997"
    // both become id 997; "12a", "#" and longer numbers stay names, kept as a view of the caller's
    // text.
    if (digits.empty() || digits.size() > 9)
        return;
    std::uint32_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return;
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    id_ = id;
    name_ = {};
}

std::string ResourceName::Text() const
{
    return IsId() ? "#" + std::to_string(id_) : std::string(name_);
}

const ResourceModule& ResourceModule::Program()
{
    static ResourceModule builtIn;
    static ResourceModule replaced;
    static const std::uint8_t* replacedFrom = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // A weak symbol that nothing defines has a null address. The container's length is the
        // distance between the two symbols.
        if (pallomar_packed_resources != nullptr && pallomar_packed_resources_end != nullptr) {
            std::span<const std::uint8_t> bytes(pallomar_packed_resources,
                static_cast<std::size_t>(
                    pallomar_packed_resources_end - pallomar_packed_resources));
            builtIn.Adopt(bytes, ProgramOrigin);
        } else {
            builtIn.origin_ = ProgramOrigin;
        }
    });
    std::lock_guard<std::mutex> lock(programMutex);
    if (programOverride.empty())
        return builtIn;
    if (replacedFrom != programOverride.data()) {
        // Adopt keeps the old list when parsing fails, so without this step views of the previous
        // bytes would survive.
        replaced.resources_.clear();
        replaced.Adopt(programOverride, ProgramOrigin);
        replacedFrom = programOverride.data();
    }
    return replaced;
}

void ResourceModule::SetProgramResources(std::span<const std::uint8_t> container)
{
    std::lock_guard<std::mutex> lock(programMutex);
    programOverride = container;
}

bool ResourceModule::Adopt(std::span<const std::uint8_t> container, std::string origin)
{
    // Set before parsing so that the error text can name it. The container is not copied; the
    // caller keeps its bytes alive as long as the module is used.
    origin_ = std::move(origin);
    std::string why;
    auto parsed = ParseResourceContainer(container, &why);
    if (!parsed) {
        SetLastErrorText("The file " + origin_ + " is not a resource library: " + why + ".");
        return false;
    }
    resources_ = std::move(*parsed);
    return true;
}

std::unique_ptr<ResourceModule> ResourceModule::FromBytes(
    std::vector<std::uint8_t> bytes, std::string origin)
{
    std::unique_ptr<ResourceModule> module(new ResourceModule());
    // The bytes move in before they are parsed, so the views point into the module's own buffer
    // and not into the parameter.
    module->owned_ = std::move(bytes);
    if (!module->Adopt(module->owned_, std::move(origin)))
        return nullptr;
    return module;
}

const Resource* ResourceModule::Find(std::string_view type, ResourceName name) const
{
    // Entries are tried in table order, so the first of several duplicates wins.
    for (const Resource& r : resources_) {
        if (!EqualIgnoringCase(r.type, type))
            continue;
        if (name.IsId() ? r.id == name.Id() : EqualIgnoringCase(r.name, name.Name()))
            return &r;
    }
    std::string what =
        "The resource " + name.Text() + " of type " + std::string(type) + " was not found in ";
    SetLastErrorText(what + (origin_ == ProgramOrigin ? origin_ : "the library " + origin_) + ".");
    return nullptr;
}

const Resource* FindResourceIn(
    const ResourceModule* module, std::string_view type, ResourceName name)
{
    return (module != nullptr ? *module : ResourceModule::Program()).Find(type, name);
}

std::unique_ptr<ResourceModule> LoadResourceLibrary(std::string_view path)
{
    std::string wanted(path);
    // Done before the folder test below, so "skin\skin01.dll" counts as a path with a folder and
    // is not looked for beside the executable.
    for (char& c : wanted) {
        if (c == '\\')
            c = '/';
    }
    if (wanted.empty()) {
        SetLastErrorText("No resource library was named.");
        return nullptr;
    }
    // A path with a folder is taken as written; a bare name is looked for in the
    // current folder, then beside the executable.
    std::vector<std::string> candidates{wanted};
    const std::string beside =
        wanted.find('/') == std::string::npos ? ExecutableFolder() : std::string();
    if (!beside.empty())
        candidates.push_back(beside + "/" + wanted);
    // The first file that exists decides. One that cannot be read or parsed ends the search, even
    // if a good copy lies beside the executable.
    for (const std::string& candidate : candidates) {
        std::vector<std::uint8_t> bytes;
        std::string why;
        switch (ReadLibraryFile(candidate, bytes, why)) {
        case ReadResult::Missing:
            continue;
        case ReadResult::Failed:
            SetLastErrorText(
                "The resource library " + candidate + " could not be read: " + why + ".");
            return nullptr;
        case ReadResult::Read:
            return ResourceModule::FromBytes(std::move(bytes), candidate);
        }
    }
    std::error_code ec;
    std::string where = "in the current folder " + std::filesystem::current_path(ec).string();
    if (!beside.empty())
        where += " nor beside the program in " + beside;
    SetLastErrorText("The resource library " + wanted + " was not found " + where + ".");
    return nullptr;
}

// The reference is to the calling thread's own text and shows whatever is set next; copy it to
// keep a message.
const std::string& LastErrorText() { return lastError; }

void SetLastErrorText(std::string text) { lastError = std::move(text); }

std::string ExecutableFolder()
{
    std::error_code ec;
    // This link names the running executable on Linux. If it cannot be read the folder is empty,
    // and a library search then covers the current folder alone.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

}  // namespace platform
