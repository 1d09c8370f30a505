#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_file.h"

namespace platform {

// One key of the user's settings, kept in a text file (see registry_file.h).
//
// Every write is on disk, whole, when the call returns: the file is rewritten into
// a temporary beside it, flushed and renamed over the old one, so a crash at any
// moment leaves the old file or the new one. Writers take a lock on a companion
// file and re-read the key before replacing it, so two programs writing the same
// key keep each other's values. A file that cannot be parsed is renamed aside
// ("registry.corrupt.N") and the key starts empty. Reads see other programs' writes.
//
// Failures are results: a read that fails leaves the caller's default, a write
// that fails returns false and changes nothing.
class RegistryKey {
public:
    // The file of a key of the current user: "Software\Quillfen\Pallomar" lives at
    // $XDG_CONFIG_HOME/Quillfen/Pallomar/registry (~/.config when the variable is
    // unset). A leading "Software\" is dropped; "\" and "/" separate the parts.
    static std::string UserKeyFile(std::string_view keyPath);

    RegistryKey() = default;
    explicit RegistryKey(std::string file) { Open(std::move(file)); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opening never fails: the file and its folders are created by the first write.
    void Open(std::string file);
    void OpenUserKey(std::string_view keyPath) { Open(UserKeyFile(keyPath)); }
    void Close();
    bool IsOpen() const { return !file_.empty(); }
    const std::string& File() const { return file_; }

    // The query the readers are built on. With data null, *size receives the value's
    // size. Otherwise *size is the room at data: a value that fits is copied and *size
    // becomes its size; a larger one fails with *size set to what it needs. A text's
    // size counts its terminating zero. Fails when the value is missing.
    bool QueryValue(
        std::string_view name, void* data, std::uint32_t* size, RegistryType* type = nullptr);
    // A number must be 4 bytes; a text's trailing zero, if given, is not stored twice.
    bool SetValue(std::string_view name, RegistryType type, const void* data, std::uint32_t size);

    // The value reader and writer of the settings:
    // ReadNumber asks for 4 bytes whatever the value's type and gives the fallback
    // when that fails (missing, larger than 4 bytes). ReadString asks for the size,
    // then reads that many bytes. ReadBytes gives an empty buffer on any failure.
    std::int32_t ReadNumber(std::string_view name, std::int32_t fallback);
    bool WriteNumber(std::string_view name, std::int32_t value);
    std::string ReadString(std::string_view name, std::string_view fallback);
    bool WriteString(std::string_view name, std::string_view text);
    std::vector<std::uint8_t> ReadBytes(std::string_view name);
    bool WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes);

private:
    enum class LoadResult { Loaded, Unparsable, Unreadable };
    LoadResult Load();
    bool Refresh();
    bool RefreshLocked();
    int Lock();

    std::string file_;
    RegistryValues values_;
};

}  // namespace platform
