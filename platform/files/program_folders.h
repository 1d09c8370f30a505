#pragma once
// Where the program finds the files it reads and where it writes its own.
//
// A folder that holds the board skin library beside the program's other files (the
// run folder of a build, a folder set up by hand) is a portable folder: started from
// one, the program reads and writes there, as it always has. Started anywhere else,
// it reads its data from the data folders of the desktop and of its own install, and
// writes into its state folder; it never writes into, nor searches, the folder it was
// started from beyond the one library path the registry may name.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The name of the program's folders under the desktop's data and state folders.
inline constexpr char ProgramFolderName[] = "pallomar";
// The file whose presence makes the start folder portable.
inline constexpr char PortableMarkerFile[] = "skin/skin01.dll";

// What the lookup depends on, so that it can be worked out for any environment.
struct FolderEnvironment {
    std::string startFolder;       // the current folder
    std::string executableFolder;  // the folder of the running program (its bin/)
    std::string home;              // $HOME
    std::string dataHome;          // $XDG_DATA_HOME
    std::string dataDirs;          // $XDG_DATA_DIRS
    std::string stateHome;         // $XDG_STATE_HOME
    // The process's own: the current folder, /proc/self/exe and the variables.
    static FolderEnvironment Current();
};

// Whether the start folder holds the skin library.
bool IsPortable(const FolderEnvironment& environment);

// The desktop's data folders in their order, each with the program's folder name:
// $XDG_DATA_HOME/pallomar ($HOME/.local/share when unset), each folder of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset) + /pallomar, then the
// install's own share/pallomar beside the program's bin/, so that a prefix moved
// elsewhere still finds its data. Relative or repeated folders are left out.
std::vector<std::string> InstalledDataFolders(const FolderEnvironment& environment);

// The folders a read-only file is looked for in: the start folder first, then the
// installed data folders; for files of a portable start (the start-up picture, the
// shortcuts, the music) the start folder only when it is portable.
enum class StartFolderUse { Always, WhenPortable };
std::vector<std::string> DataFolders(
    const FolderEnvironment& environment, StartFolderUse use = StartFolderUse::Always);

// The first of the folders holding path (a relative path, "\" or "/" between its
// parts) as a full path with "/"; an absolute path is taken as it is. Empty when
// none holds it.
std::string FindFileIn(const std::vector<std::string>& folders, std::string_view path);

// The same over this process's folders.
std::string FindDataFile(std::string_view path, StartFolderUse use = StartFolderUse::Always);

// The path with "/" between its parts, for messages and for opening.
std::string WithSlashes(std::string_view path);

// Where the program writes its files: the start folder when it is portable,
// otherwise $XDG_STATE_HOME/pallomar ($HOME/.local/state/pallomar when unset). Empty
// when neither an absolute state folder nor a home folder is known.
std::string StateFolder(const FolderEnvironment& environment);

// The state file's full path, its folder created first (mode 0700) when it is not
// the start folder. Empty when there is no state folder or it cannot be made: the
// file is then not written, rather than written into the home folder itself.
std::string StateFile(std::string_view name);

// The folder the background music is searched under: the start folder when it is
// portable, otherwise the first installed data folder with a music/ folder; empty
// when there is none (no music is searched for then).
std::string MusicFolder(const FolderEnvironment& environment);

// The folders holding message catalogues (LANG/LC_MESSAGES/DOMAIN.mo): locale/ of a
// portable start folder, then share/locale beside each installed data folder.
std::vector<std::string> LocaleFolders(const FolderEnvironment& environment);

}  // namespace platform
