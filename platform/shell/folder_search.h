#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Folders deeper than this below the start of a search are not looked into.
inline constexpr int MaxSearchDepth = 16;

// A file found by FindFiles: the sub-folders descended into, outermost first, and
// its name, both as they are on the disk.
struct FoundFile {
    std::vector<std::string> folders;
    std::string name;
    // folders and name joined by "/", relative to the folder searched.
    std::string Path() const;
};

// Files whose names match the pattern ("*" and "?" as wildcards, without regard to
// case), first those of the folder itself, then those of each sub-folder in turn,
// recursively; names in each folder in sorted order. Symbolic links to folders are
// never followed, so a link loop cannot trap the search; a link to a file counts as
// the file. Folders that cannot be read are passed over.
std::vector<FoundFile> FindFiles(
    const std::string& folder, std::string_view pattern, int maxDepth = MaxSearchDepth);

// The folder the program was started in: the folder of its files beside it (the
// log, the skins, the shortcuts). Relative names are taken from it.
const std::string& StartFolder();

// The path as written when it exists; otherwise each part that is missing is
// matched without regard to case against the names on the disk, so a name found
// and upper-cased by a search still opens. Nothing matched gives the path back.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace platform
