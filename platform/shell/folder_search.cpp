/*
 * Lists files below a folder by pattern, and finds the spelling on disk of a path written in
 * another letter case. FindFiles passes one shared trail of folder names down the recursive
 * Search, which reads and sorts a folder completely before it descends. ResolvePathIgnoringCase
 * instead walks a single path part by part, listing a folder only where the exact name is missing.
 */
#include "platform/shell/folder_search.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>

#include "platform/text/ascii.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The folder is taken when the program's objects are initialised, before anything
// could change it.
const std::string startFolder = [] {
    std::error_code error;
    return fs::current_path(error).string();
}();

void Search(const fs::path& folder, const std::string& pattern, int depth, int maxDepth,
    std::vector<std::string>& folders, std::vector<FoundFile>& found)
{
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return;
    std::vector<std::string> files, subfolders;
    // Stepping with an error code: a folder that changes or fails while it is read
    // ends the listing instead of throwing.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        std::error_code statusError;
        // This status does not follow links, so a link to a folder is not taken for a folder. The
        // status asked for below does follow them, which lets in links to files and drops dangling
        // ones.
        fs::file_status own = entry.symlink_status(statusError);
        if (statusError)
            continue;
        if (fs::is_directory(own)) {
            subfolders.push_back(name);
        } else if (fs::is_regular_file(entry.status(statusError)) && !statusError) {
            // Without FNM_PERIOD, "*" also matches names that begin with a dot.
            if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                files.push_back(name);
        }
    }
    // Directory order is unspecified, so sorting makes results repeatable. It compares bytes:
    // "B.txt" comes before "a.txt".
    std::sort(files.begin(), files.end());
    std::sort(subfolders.begin(), subfolders.end());
    for (std::string& name : files)
        found.push_back(FoundFile{folders, std::move(name)});
    // The starting folder has depth 0, so a maxDepth of 0 lists that folder alone.
    if (depth >= maxDepth)
        return;
    for (const std::string& name : subfolders) {
        folders.push_back(name);
        Search(folder / name, pattern, depth + 1, maxDepth, folders, found);
        // Undoes the push, so the next sub-folder starts from the same trail; files already found
        // hold their own copy.
        folders.pop_back();
    }
}

}  // namespace

std::string FoundFile::Path() const
{
    std::string path;
    for (const std::string& f : folders)
        path += f + "/";
    return path + name;
}

std::vector<FoundFile> FindFiles(const std::string& folder, std::string_view pattern, int maxDepth)
{
    std::vector<FoundFile> found;
    std::vector<std::string> folders;
    Search(folder.empty() ? fs::path(".") : fs::path(folder), std::string(pattern), 0, maxDepth,
        folders, found);
    return found;
}

const std::string& StartFolder() { return startFolder; }

std::string ResolvePathIgnoringCase(const std::string& path)
{
    std::error_code error;
    if (path.empty() || fs::exists(fs::symlink_status(path, error)))
        return path;
    fs::path resolved = path.front() == '/' ? fs::path("/") : fs::path();
    for (const fs::path& part : fs::path(path).relative_path()) {
        std::string name = part.string();
        if (name.empty())
            continue;
        fs::path exact = resolved / name;
        // An exact name wins over one differing in case. For "/data/SKINS/a.bmp" with "skins" on
        // disk, resolved grows to "/data", "/data/skins" and "/data/skins/a.bmp".
        if (name == "." || name == ".." || fs::exists(fs::symlink_status(exact, error))) {
            resolved = exact;
            continue;
        }
        bool matched = false;
        fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            std::string candidate = it->path().filename().string();
            if (EqualIgnoringCase(candidate, name)) {
                resolved /= candidate;
                matched = true;
                break;
            }
        }
        // Gives back the whole path as written, never a half-corrected one.
        if (!matched)
            return path;
    }
    return resolved.string();
}

}  // namespace platform
