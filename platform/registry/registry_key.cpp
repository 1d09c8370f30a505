#include "platform/registry/registry_key.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/ascii.h"

namespace platform {
namespace {

constexpr std::size_t MaxFileBytes = 64 * 1024 * 1024;

enum class ReadResult { Read, Missing, TooLarge, Failed };

// What kind of thing other than a file stands at a path, for messages.
const char* KindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// Reads the file at path whole. The open does not block, so a named pipe or a
// device put at the path cannot stop the program, and only a regular file is read.
// A settings file is a few kilobytes: reading stops at the limit whatever stat says,
// since a file can grow while it is read.
ReadResult ReadSettingsFile(
    const std::string& path, std::string& out, std::string& why, struct stat& info)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = std::string("it is ") + KindOfNonFile(info.st_mode);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > MaxFileBytes) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Read straight into the text, in room for what stat says and a little more.
    std::size_t length = 0;
    out.resize(static_cast<std::size_t>(info.st_size) + 4096);
    for (;;) {
        if (length == out.size())
            out.resize(std::min(out.size() * 2, MaxFileBytes + 1));
        ssize_t n = ::read(fd, out.data() + length, out.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        length += static_cast<std::size_t>(n);
        if (length > MaxFileBytes) {
            ::close(fd);
            out.clear();
            return ReadResult::TooLarge;
        }
    }
    out.resize(length);
    ::close(fd);
    return ReadResult::Read;
}

// A settings file's values read when first looked at: the bytes at their place in
// the file, as long as the file at the path is still the one that was read. A file
// that was changed or replaced since gives nothing (the key then reads it again);
// it is opened for each read and never mapped, so a program cutting it short
// meanwhile costs a failed read and nothing worse.
class FileSource : public RegistrySource {
public:
    FileSource(std::string path, const struct stat& info)
        : path_(std::move(path))
        , info_(info)
    {
    }

    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override
    {
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info;
        bool same = ::fstat(fd, &info) == 0 && info.st_dev == info_.st_dev &&
            info.st_ino == info_.st_ino && info.st_size == info_.st_size &&
            info.st_mtim.tv_sec == info_.st_mtim.tv_sec &&
            info.st_mtim.tv_nsec == info_.st_mtim.tv_nsec;
        out.resize(same ? length : 0);
        std::size_t done = 0;
        while (same && done < length) {
            ssize_t n = ::pread(fd, out.data() + done, length - done,
                static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                same = false;
            else
                done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        return same;
    }

private:
    std::string path_;
    struct stat info_;
};

void (*writeHook)(RegistryWriteStage) = nullptr;

void AtWriteStage(RegistryWriteStage stage)
{
    if (writeHook != nullptr)
        writeHook(stage);
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncFolderOf(const std::string& file)
{
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty())
        folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Replaces file with text in one step: written into a temporary beside it, flushed
// and renamed over it, so that a crash at any moment leaves the old file or the new
// one. The caller holds the key's lock, which makes the temporary's fixed name its
// own; whatever a writer that died left under it is removed first, so the write
// never follows a link put there. The file keeps its access rights.
bool ReplaceFile(const std::string& file, std::string_view text)
{
    std::string temporary = file + ".tmp";
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info;
    if (::stat(file.c_str(), &info) == 0)
        ::fchmod(fd, info.st_mode & 07777);
    const std::string_view firstHalf = text.substr(0, text.size() / 2);
    bool written = WriteAll(fd, firstHalf);
    if (written)
        AtWriteStage(RegistryWriteStage::HalfWritten);
    written = written && WriteAll(fd, text.substr(firstHalf.size())) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written)
        AtWriteStage(RegistryWriteStage::BeforeRename);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(file);
    return true;
}

// The file that path stands for once its symbolic links are followed, also when
// the last link's target does not exist yet; empty for a loop of links. Writes go
// to that file, in its own folder, so that a link stays a link.
std::string FollowLinks(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
        fs::path target = fs::read_symlink(current, error);
        if (error)
            return current.string();
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return {};
}

class LockHolder {
public:
    explicit LockHolder(int fd)
        : fd_(fd)
    {
    }
    ~LockHolder()
    {
        if (fd_ >= 0)
            ::close(fd_);  // closing the descriptor releases the lock
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The folder of the user's settings: $XDG_CONFIG_HOME, or .config in the home
// folder, which $HOME names or else the password database. Empty when neither
// gives an absolute folder: a relative one would put the settings wherever the
// program happens to start.
std::filesystem::path ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    int result;
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
            ERANGE &&
        buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    std::error_code error;
    if (result != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/' ||
        !std::filesystem::is_directory(found->pw_dir, error)) {
        return {};
    }
    return std::filesystem::path(found->pw_dir) / ".config";
}

}  // namespace

void SetRegistryWriteHook(void (*hook)(RegistryWriteStage stage)) { writeHook = hook; }

std::string RegistryKey::UserKeyFile(std::string_view keyPath)
{
    std::filesystem::path folder = ConfigFolder();
    if (folder.empty()) {
        std::fprintf(stderr,
            "pallomar: the settings cannot be kept: neither XDG_CONFIG_HOME nor HOME names a "
            "folder and the password database gives this user no home folder\n");
        return {};
    }
    bool first = true;
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = keyPath.size();
        std::string_view part = keyPath.substr(start, end - start);
        start = end + 1;
        bool software = EqualIgnoringCase(part, "software");
        if (!part.empty() && part != "." && part != ".." && !(first && software))
            folder /= part;
        first = false;
    }
    return (folder / "registry").string();
}

void RegistryKey::Open(std::string file)
{
    file_ = std::move(file);
    values_ = RegistryValues();
    loaded_ = FileIdentity();
    problem_.clear();
    Refresh();
}

void RegistryKey::Close()
{
    file_.clear();
    values_ = RegistryValues();
    loaded_ = FileIdentity();
}

RegistryKey::FileIdentity RegistryKey::IdentityOf(const std::string& path)
{
    FileIdentity identity;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        identity.known = errno == ENOENT;
        identity.missing = true;
        return identity;
    }
    identity.known = S_ISREG(info.st_mode);
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = info.st_mtim;
    identity.changed = info.st_ctim;
    return identity;
}

bool RegistryKey::SameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (!a.known || !b.known || a.missing != b.missing)
        return false;
    return a.missing ||
        (a.device == b.device && a.inode == b.inode && a.size == b.size &&
            a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
            a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec);
}

void RegistryKey::Report(std::string problem)
{
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    if (!problem_.empty())
        std::fprintf(stderr, "pallomar: %s\n", problem_.c_str());
}

RegistryKey::LoadResult RegistryKey::Load(std::size_t& skipped)
{
    values_ = RegistryValues();
    loaded_ = FileIdentity();
    skipped = 0;
    // The file is read in pieces and never held whole: a text or bytes value keeps
    // its place in the file and is read from there when it is first looked at. The
    // open does not block, so a named pipe or a device put at the path cannot stop
    // the program, and only a regular file is read.
    int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        loaded_.known = true;
        loaded_.missing = true;
        return LoadResult::Loaded;
    }
    std::string why = fd < 0 ? std::strerror(errno) : "";
    struct stat info{};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))
        why = std::string("it is ") + KindOfNonFile(info.st_mode);
    if (!why.empty()) {
        if (fd >= 0)
            ::close(fd);
        Report("the settings file " + file_ + " cannot be read (" + why +
            "): the settings are neither read nor kept");
        return LoadResult::Unreadable;
    }
    // A settings file is a few kilobytes: reading stops at the limit whatever stat
    // says, since a file can grow while it is read.
    bool tooLarge = static_cast<std::uintmax_t>(info.st_size) > MaxFileBytes;
    std::size_t total = 0;
    const RegistryReader read = [&](char* room, std::size_t size) -> long {
        for (;;) {
            if (tooLarge)
                return -1;
            ssize_t n = ::read(fd, room, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                why = std::strerror(errno);
            total += n > 0 ? static_cast<std::size_t>(n) : 0;
            tooLarge = total > MaxFileBytes;
            return tooLarge ? -1 : static_cast<long>(n);
        }
    };
    std::optional<RegistryText> parsed;
    if (!tooLarge)
        parsed = ParseRegistryFile(read, std::make_shared<FileSource>(file_, info));
    ::close(fd);
    if (tooLarge)
        return LoadResult::Damaged;
    if (!parsed) {
        Report("the settings file " + file_ + " cannot be read (" + why +
            "): the settings are neither read nor kept");
        return LoadResult::Unreadable;
    }
    values_ = std::move(parsed->values);
    skipped = parsed->skippedLines.size();
    if (skipped != 0)
        return LoadResult::Damaged;
    // The identity of the file that was read, from its own descriptor: a file put
    // in its place meanwhile has another one and is read at the next look.
    loaded_.known = true;
    loaded_.device = info.st_dev;
    loaded_.inode = info.st_ino;
    loaded_.size = info.st_size;
    loaded_.modified = info.st_mtim;
    loaded_.changed = info.st_ctim;
    return LoadResult::Loaded;
}

bool RegistryKey::Refresh()
{
    if (!IsOpen())
        return false;
    if (SameFile(IdentityOf(file_), loaded_))
        return true;
    std::size_t skipped = 0;
    LoadResult result = Load(skipped);
    if (result != LoadResult::Damaged)
        return result == LoadResult::Loaded;
    std::string target = FollowLinks(file_);
    LockHolder lock(Lock(target));
    return lock.Held() && RefreshLocked(target);
}

// With the lock held nobody replaces the file meanwhile, so lines that still do not
// parse are really damaged. The file as it was is kept aside for its owner
// ("registry.corrupt.N"), and the values that did parse stay in the file.
bool RegistryKey::RefreshLocked(const std::string& target)
{
    std::size_t skipped = 0;
    LoadResult result = Load(skipped);
    if (result != LoadResult::Damaged)
        return result == LoadResult::Loaded;
    std::string aside;
    for (int n = 1; n < 1000 && aside.empty(); ++n) {
        std::string candidate = target + ".corrupt." + std::to_string(n);
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT)
            aside = candidate;
    }
    if (aside.empty())
        return false;
    // 1. Keep the old file under the new name. With no value to keep it simply moves;
    // otherwise it gets a second name, so readers never find the file missing.
    bool kept;
    if (values_.Empty()) {
        kept = ::rename(target.c_str(), aside.c_str()) == 0;
    } else if (!values_.DecodeAll()) {
        return false;  // changed in place meanwhile: looked at again next time
    } else {
        std::string text;
        std::string why;
        struct stat info;
        kept = ::link(target.c_str(), aside.c_str()) == 0 ||
            (ReadSettingsFile(target, text, why, info) == ReadResult::Read &&
                ReplaceFile(aside, text));
    }
    if (!kept)
        return false;
    SyncFolderOf(aside);
    // 2. The file then holds the values that parsed, and only those.
    if (!values_.Empty() && !ReplaceFile(target, FormatRegistryText(values_)))
        return false;
    if (skipped == 0) {
        Report("the settings file " + file_ + " is too large to be settings: it is kept as " +
            aside + " and the settings start empty");
    } else {
        Report(std::to_string(skipped) + " line(s) of the settings file " + file_ +
            " could not be read and were left out: the file as it was is kept as " + aside);
    }
    return true;
}

int RegistryKey::Lock(const std::string& target)
{
    if (target.empty())
        return -1;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    std::string lockFile = target + ".lock";
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

bool RegistryKey::QueryValue(
    std::string_view name, void* data, std::uint32_t* size, RegistryType* type)
{
    Refresh();
    return QueryLoaded(name, data, size, type);
}

const RegistryValue* RegistryKey::Look(std::string_view name)
{
    const RegistryValue* value = values_.Find(name);
    // The file changed since it was read: read it again, as often as another
    // program's writes replace it between the reading and the look (a bounded number
    // of times, so a file rewritten without end cannot hold the game).
    for (int tries = 0; value == nullptr && values_.Lost() && tries < 100; ++tries) {
        loaded_ = FileIdentity();
        Refresh();
        value = values_.Find(name);
    }
    return value;
}

bool RegistryKey::QueryLoaded(
    std::string_view name, void* data, std::uint32_t* size, RegistryType* type)
{
    const RegistryValue* value = Look(name);
    if (value == nullptr || size == nullptr)
        return false;
    std::size_t length = value->data.size() + (value->type == RegistryType::Text ? 1 : 0);
    if (type != nullptr)
        *type = value->type;
    if (data == nullptr) {
        *size = static_cast<std::uint32_t>(length);
        return true;
    }
    if (length > *size) {
        *size = static_cast<std::uint32_t>(length);
        return false;
    }
    if (!value->data.empty())
        std::memcpy(data, value->data.data(), value->data.size());
    if (value->type == RegistryType::Text)
        static_cast<char*>(data)[value->data.size()] = '\0';
    *size = static_cast<std::uint32_t>(length);
    return true;
}

bool RegistryKey::SetValue(
    std::string_view name, RegistryType type, const void* data, std::uint32_t size)
{
    if (!IsOpen() || (size > 0 && data == nullptr))
        return false;
    if (type == RegistryType::Number && size != 4)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (type == RegistryType::Text && size > 0 && bytes[size - 1] == 0)
        --size;

    // 1. Lock, then re-read: another program may have written since we last looked.
    // A link is followed, so that its target gets the new file.
    std::string target = FollowLinks(file_);
    LockHolder lock(Lock(target));
    if (!lock.Held() || !RefreshLocked(target))
        return false;
    RegistryValues updated = values_;
    updated.Set(
        RegistryValue{std::string(name), type, std::vector<std::uint8_t>(bytes, bytes + size)});
    // Every value the file holds is written back: one whose bytes changed in place
    // meanwhile fails the write rather than go missing.
    if (!updated.DecodeAll())
        return false;

    // 2. Replace the whole key in one step.
    if (!ReplaceFile(target, FormatRegistryText(updated)))
        return false;
    values_ = std::move(updated);
    // The file just written is what the values hold; with the lock still held,
    // nobody has replaced it since.
    loaded_ = IdentityOf(file_);
    return true;
}

std::int32_t RegistryKey::ReadNumber(std::string_view name, std::int32_t fallback)
{
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    std::uint32_t size = sizeof bytes;
    if (!QueryValue(name, bytes, &size))
        return fallback;
    std::uint32_t n =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(n);
}

bool RegistryKey::WriteNumber(std::string_view name, std::int32_t value)
{
    auto n = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
        static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    return SetValue(name, RegistryType::Number, bytes, 4);
}

std::string RegistryKey::ReadString(std::string_view name, std::string_view fallback)
{
    // The size and the bytes come from one reading of the file: another program's
    // write between two readings could change the size.
    Refresh();
    std::uint32_t size = 0;
    RegistryType type;
    if (!QueryLoaded(name, nullptr, &size))
        return std::string(fallback);
    std::string text(size, '\0');
    if (!QueryLoaded(name, text.data(), &size, &type))
        return std::string(fallback);
    text.resize(size);
    // The bytes as text; a text value's terminating zero is not part of it.
    if (type == RegistryType::Text && !text.empty())
        text.pop_back();
    return text;
}

bool RegistryKey::WriteString(std::string_view name, std::string_view text)
{
    std::string withZero(text);
    withZero += '\0';
    return SetValue(
        name, RegistryType::Text, withZero.data(), static_cast<std::uint32_t>(withZero.size()));
}

std::vector<std::uint8_t> RegistryKey::ReadBytes(std::string_view name)
{
    Refresh();  // one reading for the size and the bytes, as for a text
    std::uint32_t size = 0;
    if (!QueryLoaded(name, nullptr, &size) || size == 0)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!QueryLoaded(name, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

bool RegistryKey::WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    return SetValue(
        name, RegistryType::Bytes, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace platform
