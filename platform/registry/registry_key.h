#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/registry/registry_file.h"

namespace platform {

// The points of a write where a test may stop the program, as a crash or a kill
// would: half of the temporary written, and the temporary whole and flushed but not
// yet renamed over the file.
enum class RegistryWriteStage : std::uint8_t { HalfWritten, BeforeRename };
// Tests only: called at each such point of every write (null: nothing is called).
void SetRegistryWriteHook(void (*hook)(RegistryWriteStage stage));

// One key of the user's settings, kept in a text file (see registry_file.h).
//
// Every write is on disk, whole, when the call returns: the file is rewritten into
// a temporary beside it, flushed and renamed over the old one, so a crash at any
// moment leaves the old file or the new one. A file that is a symbolic link stays
// one: the write goes to the link's target, in the target's folder. Writers take a
// lock on a companion file and re-read the key before replacing it, so two
// programs writing the same key keep each other's values. The file is read once,
// in pieces, and its values kept in memory, a text or bytes value as its place in
// the file until it is first looked at (then read from there, never mapped); a
// read looks at the file's identity (its inode, size and times) and reads it again
// only when another program has replaced or changed it, so reads see other
// programs' writes at the price of one stat.
//
// Damage costs only what is damaged. Lines that do not parse are left out and the
// file as it was is kept aside ("registry.corrupt.N") for its owner; the values
// that parsed stay. A path that holds no regular file (a folder, a named pipe, a
// device) is neither read nor replaced. Each such problem is told once on the
// standard error and stays readable in Problem().
//
// Failures are results: a read that fails leaves the caller's default, a write
// that fails returns false and changes nothing.
class RegistryKey {
public:
    // The file of a key of the current user: "Software\Quillfen\Pallomar" lives at
    // $XDG_CONFIG_HOME/Quillfen/Pallomar/registry (~/.config when the variable is
    // unset; the home is $HOME or else the user's entry in the password database).
    // A leading "Software\" is dropped; "\" and "/" separate the parts. Empty, with
    // a message on the standard error, when the user has no home folder: such a
    // key is never open, its reads give the defaults and its writes fail.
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
    // The last problem with the file, as a sentence; empty when there was none.
    const std::string& Problem() const { return problem_; }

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
    // then reads that many bytes, both from one reading of the file. ReadBytes does
    // the same and gives an empty buffer on any failure.
    std::int32_t ReadNumber(std::string_view name, std::int32_t fallback);
    bool WriteNumber(std::string_view name, std::int32_t value);
    std::string ReadString(std::string_view name, std::string_view fallback);
    bool WriteString(std::string_view name, std::string_view text);
    std::vector<std::uint8_t> ReadBytes(std::string_view name);
    bool WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes);

private:
    // What the file at the path was when it was last read: a write of any program
    // replaces the file by another one, with another inode and other times.
    struct FileIdentity {
        bool known = false;  // false: read the file before trusting values_
        bool missing = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    static FileIdentity IdentityOf(const std::string& path);
    static bool SameFile(const FileIdentity& a, const FileIdentity& b);

    // Damaged: some lines did not parse (or the file is far too large); the values
    // that did are loaded.
    enum class LoadResult { Loaded, Damaged, Unreadable };
    LoadResult Load(std::size_t& skipped);
    bool Refresh();
    bool RefreshLocked(const std::string& target);
    int Lock(const std::string& target);
    // The value of that name in values_, read again from the file when it changed in
    // place since values_ were read.
    const RegistryValue* Look(std::string_view name);
    bool QueryLoaded(
        std::string_view name, void* data, std::uint32_t* size, RegistryType* type = nullptr);
    void Report(std::string problem);

    std::string file_;
    RegistryValues values_;
    FileIdentity loaded_;
    std::string problem_;
};

}  // namespace platform
