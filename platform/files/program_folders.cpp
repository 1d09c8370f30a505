/*
 * Works out, from a snapshot of the current folder, the executable's link and a few environment
 * variables, which folders to read from and where to write. FindDataFile and StateFile take a
 * fresh snapshot at each call; the other lookups work on the one they are given. ShareFolders
 * builds the ordered base list that the data, music and catalogue lookups extend with their own
 * subfolder, and IsPortable decides whether the start folder takes part. Nothing is cached, so a
 * marker file that appears or goes counts from the next call. A single path that cannot be found
 * or made comes back as an empty string.
 */
#include "platform/files/program_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name)
{
    // getenv gives null for an unset variable, from which no string may be built. Unset and empty
    // therefore look the same to the callers.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsAbsolute(const std::string& folder) { return !folder.empty() && folder.front() == '/'; }

std::string Join(const std::string& folder, std::string_view name)
{
    // "/a" and "b" give "/a/b", while "/" and "b" give "/b" without a doubled slash. An empty
    // folder adds no slash, so the name does not turn into an absolute path.
    if (folder.empty() || folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

bool IsFile(const std::string& path)
{
    // With an error code the query does not throw for a missing or unreachable path; it answers
    // false.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The desktop's base folders under which the program's folder and the catalogues
// lie: the user's data home, the system's data folders, the install's share/.
std::vector<std::string> ShareFolders(const FolderEnvironment& environment)
{
    std::vector<std::string> shares;
    auto add = [&shares](std::string folder) {
        // Trailing slashes go before the comparison, so "/usr/share/" and "/usr/share" count as
        // one folder. The size check keeps the root "/" from being emptied. A repeated folder
        // keeps its first, higher place.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (IsAbsolute(folder) && std::find(shares.begin(), shares.end(), folder) == shares.end())
            shares.push_back(std::move(folder));
    };
    // A relative data home counts as unset and gives way to the home folder.
    if (IsAbsolute(environment.dataHome))
        add(environment.dataHome);
    else if (IsAbsolute(environment.home))
        add(Join(environment.home, ".local/share"));
    const std::string dirs =
        environment.dataDirs.empty() ? "/usr/local/share:/usr/share" : environment.dataDirs;
    // For "/a:/b" the pieces start at 0 and 3; the last one ends at 5, which moves start to 6 and
    // ends the loop. Empty pieces, as between two colons, are not absolute and add drops them.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        add(dirs.substr(start, end - start));
        start = end + 1;
    }
    // An executable in "/opt/x/bin" gives "/opt/x/share". It comes last, so the user's and the
    // system's folders are searched before it.
    if (IsAbsolute(environment.executableFolder))
        add(fs::path(environment.executableFolder).parent_path().append("share").lexically_normal());
    return shares;
}

}  // namespace

FolderEnvironment FolderEnvironment::Current()
{
    FolderEnvironment environment;
    std::error_code error;
    // On failure the path is empty, which the lookups take as having no start folder.
    environment.startFolder = fs::current_path(error).string();
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // A successful read_symlink clears the error code, so a failure of the current_path call above
    // does not count here.
    if (!error)
        environment.executableFolder = exe.parent_path().string();
    environment.home = Variable("HOME");
    environment.dataHome = Variable("XDG_DATA_HOME");
    environment.dataDirs = Variable("XDG_DATA_DIRS");
    environment.stateHome = Variable("XDG_STATE_HOME");
    return environment;
}

bool IsPortable(const FolderEnvironment& environment)
{
    return !environment.startFolder.empty() &&
        IsFile(Join(environment.startFolder, PortableMarkerFile));
}

std::vector<std::string> InstalledDataFolders(const FolderEnvironment& environment)
{
    std::vector<std::string> folders;
    for (const std::string& share : ShareFolders(environment))
        folders.push_back(Join(share, ProgramFolderName));
    return folders;
}

std::vector<std::string> DataFolders(const FolderEnvironment& environment, StartFolderUse use)
{
    std::vector<std::string> folders;
    // The start folder goes first so that its files win over installed ones. The marker file is
    // looked for only when the use does not already admit the folder.
    if (!environment.startFolder.empty() &&
        (use == StartFolderUse::Always || IsPortable(environment)))
        folders.push_back(environment.startFolder);
    for (std::string& folder : InstalledDataFolders(environment)) {
        // The start folder may itself be an installed data folder; it then keeps its first place
        // and is not searched twice.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::string WithSlashes(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string FindFileIn(const std::vector<std::string>& folders, std::string_view path)
{
    const std::string wanted = WithSlashes(path);
    if (wanted.empty())
        return {};
    // An absolute path bypasses the folders and is only checked for existence.
    if (wanted.front() == '/')
        return IsFile(wanted) ? wanted : std::string();
    for (const std::string& folder : folders) {
        const std::string candidate = Join(folder, wanted);
        if (IsFile(candidate))
            return candidate;
    }
    return {};
}

std::string FindDataFile(std::string_view path, StartFolderUse use)
{
    return FindFileIn(DataFolders(FolderEnvironment::Current(), use), path);
}

std::string StateFolder(const FolderEnvironment& environment)
{
    if (IsPortable(environment))
        return environment.startFolder;
    if (IsAbsolute(environment.stateHome))
        return Join(environment.stateHome, ProgramFolderName);
    if (IsAbsolute(environment.home))
        return Join(environment.home, std::string(".local/state/") + ProgramFolderName);
    return {};
}

std::string StateFile(std::string_view name)
{
    const FolderEnvironment environment = FolderEnvironment::Current();
    const std::string folder = StateFolder(environment);
    if (folder.empty())
        return {};
    // The start folder is used as it stands, and a state folder that already exists keeps its
    // permissions.
    if (folder != environment.startFolder && !IsFolder(folder)) {
        // The parents as the desktop makes them; the program's own folder private.
        std::error_code error;
        fs::create_directories(fs::path(folder).parent_path(), error);
        // mkdir also fails when another process made the folder just before, so the second check
        // accepts that case. Parents that could not be created show up here too, which is why
        // their own error is not examined.
        if (::mkdir(folder.c_str(), 0700) != 0 && !IsFolder(folder))
            return {};
    }
    return Join(folder, name);
}

std::string MusicFolder(const FolderEnvironment& environment)
{
    if (IsPortable(environment))
        return environment.startFolder;
    // A data folder without music/ is passed over, so a later one can still serve. Only the
    // portable case above answers without checking for that subfolder.
    for (const std::string& folder : InstalledDataFolders(environment)) {
        const std::string music = Join(folder, "music");
        if (IsFolder(music))
            return music;
    }
    return {};
}

std::vector<std::string> LocaleFolders(const FolderEnvironment& environment)
{
    std::vector<std::string> folders;
    if (IsPortable(environment))
        folders.push_back(Join(environment.startFolder, "locale"));
    // Catalogues lie beside the program's folder, not inside it, hence the bare share folders.
    // They are listed whether or not they exist.
    for (const std::string& share : ShareFolders(environment))
        folders.push_back(Join(share, "locale"));
    return folders;
}

}  // namespace platform
