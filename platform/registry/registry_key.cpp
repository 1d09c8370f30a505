#include "platform/registry/registry_key.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/ascii.h"

namespace platform {
namespace {

constexpr off_t MaxFileBytes = 64 * 1024 * 1024;

bool ReadWholeFile(const std::string& path, std::string& out, int& error)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // A settings file is a few kilobytes; one this large is not ours to load.
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > MaxFileBytes) {
        ::close(fd);
        error = EFBIG;
        return false;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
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

}  // namespace

std::string RegistryKey::UserKeyFile(std::string_view keyPath)
{
    std::filesystem::path folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home != nullptr ? home : ".") / ".config";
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
    Refresh();
}

void RegistryKey::Close()
{
    file_.clear();
    values_ = RegistryValues();
}

RegistryKey::LoadResult RegistryKey::Load()
{
    std::string text;
    int error = 0;
    if (!ReadWholeFile(file_, text, error)) {
        values_ = RegistryValues();
        if (error == EFBIG)
            return LoadResult::Unparsable;
        return error == ENOENT ? LoadResult::Loaded : LoadResult::Unreadable;
    }
    std::optional<RegistryValues> parsed = ParseRegistryText(text);
    if (!parsed)
        return LoadResult::Unparsable;
    values_ = std::move(*parsed);
    return LoadResult::Loaded;
}

bool RegistryKey::Refresh()
{
    if (!IsOpen())
        return false;
    LoadResult result = Load();
    if (result != LoadResult::Unparsable)
        return result == LoadResult::Loaded;
    LockHolder lock(Lock());
    return lock.Held() && RefreshLocked();
}

// With the lock held nobody replaces the file meanwhile, so a file that still does
// not parse is really damaged: keep it aside for its owner and start empty.
bool RegistryKey::RefreshLocked()
{
    LoadResult result = Load();
    if (result != LoadResult::Unparsable)
        return result == LoadResult::Loaded;
    for (int n = 1; n < 1000; ++n) {
        std::string aside = file_ + ".corrupt." + std::to_string(n);
        struct stat info;
        if (::lstat(aside.c_str(), &info) == 0)
            continue;
        if (::rename(file_.c_str(), aside.c_str()) != 0)
            break;
        SyncFolderOf(file_);
        values_ = RegistryValues();
        return true;
    }
    values_ = RegistryValues();
    return false;
}

int RegistryKey::Lock()
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), error);
    std::string lockFile = file_ + ".lock";
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    const RegistryValue* value = values_.Find(name);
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
    LockHolder lock(Lock());
    if (!lock.Held() || !RefreshLocked())
        return false;
    RegistryValues updated = values_;
    updated.Set(
        RegistryValue{std::string(name), type, std::vector<std::uint8_t>(bytes, bytes + size)});

    // 2. Write the whole key into the temporary and flush it to the disk. The lock
    // makes its fixed name ours; one left by a writer that died is simply reused.
    std::string temporary = file_ + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, FormatRegistryText(updated)) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;

    // 3. The rename replaces the file in one step; syncing the folder makes it last.
    if (!written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(file_);
    values_ = std::move(updated);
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
    std::uint32_t size = 0;
    RegistryType type;
    if (!QueryValue(name, nullptr, &size))
        return std::string(fallback);
    std::string text(size, '\0');
    if (!QueryValue(name, text.data(), &size, &type))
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
    std::uint32_t size = 0;
    if (!QueryValue(name, nullptr, &size) || size == 0)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!QueryValue(name, bytes.data(), &size))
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
