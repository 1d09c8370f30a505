// respack: packs a folder of resources into the container the program reads.
//
//   respack pack FOLDER OUTPUT   every file of FOLDER/<type>/ becomes a resource of
//                                that type named after the file (digits: an id)
//   respack skin FOLDER OUTPUT   a board skin library: the pictures and the two texts
//                                BOARD.txt and FIGURES.txt, either side by side in
//                                FOLDER or in FOLDER/jpeg and FOLDER/txt; checks that
//                                every picture the texts name is there
//   respack list FILE            prints what a container holds
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources/resource_container.h"

namespace fs = std::filesystem;
using platform::ResourceInput;

namespace {

// Collects files as typed, named resources in a Packer and writes them out as one container, or
// prints the contents of an existing one. Types come from folder names or, for loose skin files,
// from extensions. Packing goes on after a bad file so that one run reports every problem, but the
// output is touched only when all of them went in and, for a skin, CheckSkin agreed. That check
// looks up what the Packer holds, so it has to run after the last Add.
std::string Upper(std::string s)
{
    for (char& c : s) {
        // Only ASCII letters change, whatever the locale; the bytes of other characters pass
        // through as they are.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return s;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad bit, so an empty file succeeds with no
    // bytes.
    return !in.bad();
}

// The folder names of resources/README.md and the types they stand for.
std::string TypeOfFolder(const std::string& folder) { return Upper(folder); }

// An empty result means the extension is not a resource type, and main skips such a file.
std::string TypeOfExtension(std::string extension)
{
    extension = Upper(extension);
    if (extension == ".JPG" || extension == ".JPEG")
        return "JPEG";
    if (extension == ".TXT")
        return "TXT";
    if (extension == ".WAV")
        return "WAVE";
    if (extension == ".BMP")
        return "BITMAP";
    return {};
}

// Nine digits reach at most 999999999, which fits in 32 bits, so the stoul and the cast in Add
// cannot overflow.
bool IsId(const std::string& name)
{
    return !name.empty() && name.size() <= 9 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class Packer {
public:
    // The file name without its extension decides the identity: 12.wav gets the id 12, logo.jpg
    // the name logo. A duplicate or an unreadable file returns false and adds nothing to inputs_.
    bool Add(const fs::path& file, const std::string& type)
    {
        ResourceInput input;
        input.type = type;
        std::string name = file.stem().string();
        if (IsId(name))
            input.id = static_cast<std::uint32_t>(std::stoul(name));
        else
            input.name = name;
        // The extension is not part of the key, so logo.jpg and LOGO.jpeg of one type collide, as
        // do jpeg/logo.jpg and a loose logo.jpg in a skin folder.
        std::string key = type + "/" + Upper(name);
        if (!seen_.insert(key).second) {
            std::cerr << "respack: " << file.string() << ": a second resource " << name
                      << " of type " << type << " (names ignore case)\n";
            return false;
        }
        if (!ReadFile(file, input.bytes)) {
            std::cerr << "respack: cannot read " << file.string() << "\n";
            return false;
        }
        inputs_.push_back(std::move(input));
        return true;
    }

    // Only the name is put in upper case here; the type must already be given that way, as it is
    // in the stored keys.
    bool Has(const std::string& type, const std::string& name) const
    {
        return seen_.count(type + "/" + Upper(name)) != 0;
    }

    // The pointer leads into inputs_, so a later Add may invalidate it. Null means that no
    // resource has this type and name.
    const ResourceInput* Get(const std::string& type, const std::string& name) const
    {
        for (const ResourceInput& in : inputs_) {
            if (in.type == type && Upper(in.name) == Upper(name))
                return &in;
        }
        return nullptr;
    }

    bool Write(const fs::path& output) const
    {
        // The output is replaced by a rename, which must never swap out a device or a
        // folder given by mistake.
        std::error_code status;
        // symlink_status does not follow links, so an output that is itself a symbolic link is
        // refused too. A path that does not exist yet passes.
        fs::file_status existing = fs::symlink_status(output, status);
        if (fs::exists(existing) && !fs::is_regular_file(existing)) {
            std::cerr << "respack: " << output.string() << " exists and is not a regular file\n";
            return false;
        }
        std::vector<std::uint8_t> bytes = platform::BuildResourceContainer(inputs_);
        // The temporary file lies beside the output, so the rename stays on one file system. Until
        // then an earlier output keeps its contents. The inner block closes the stream before the
        // rename.
        fs::path temporary = output;
        temporary += ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "respack: cannot write " << temporary.string() << "\n";
                return false;
            }
        }
        std::error_code error;
        fs::rename(temporary, output, error);
        if (error) {
            std::cerr << "respack: cannot write " << output.string() << ": " << error.message()
                      << "\n";
            return false;
        }
        return true;
    }

private:
    std::vector<ResourceInput> inputs_;
    std::set<std::string> seen_;
};

// Files of a folder in name order, so that the output does not depend on the disk.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Hidden files and folders would otherwise become resources or types of their own.
        if (entry.path().filename().string().starts_with("."))
            continue;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Goes exactly one level down: loose files in the root and folders inside a type folder are left
// out.
bool PackTypedFolders(const fs::path& root, Packer& packer)
{
    bool ok = true;
    for (const auto& sub : SortedEntries(root)) {
        if (!sub.is_directory())
            continue;
        std::string type = TypeOfFolder(sub.path().filename().string());
        for (const auto& file : SortedEntries(sub.path())) {
            // Add stands left of the && so that it still runs after an earlier failure.
            if (file.is_regular_file())
                ok = packer.Add(file.path(), type) && ok;
        }
    }
    return ok;
}

// A blank line gives an empty list instead of being dropped, so an index here stays the line
// number less one. Splitting on white space also removes the carriage return of a CRLF line.
std::vector<std::vector<std::string>> WordsByLine(const ResourceInput& text)
{
    std::vector<std::vector<std::string>> lines;
    std::string all(text.bytes.begin(), text.bytes.end());
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> list;
        for (std::string w; words >> w;)
            list.push_back(w);
        lines.push_back(std::move(list));
    }
    return lines;
}

// The pictures BOARD and FIGURES name must be in the library: the game decodes
// every one of them when it loads the skin.
bool CheckSkin(const Packer& packer)
{
    bool ok = true;
    // Notes a missing picture and carries on, so that one run names them all.
    auto need = [&](const std::string& picture, const char* where) {
        if (packer.Has("JPEG", picture))
            return;
        std::cerr << "respack: " << where << " names the picture " << picture
                  << ", which is not in the folder\n";
        ok = false;
    };
    const ResourceInput* board = packer.Get("TXT", "BOARD");
    const ResourceInput* figures = packer.Get("TXT", "FIGURES");
    if (board == nullptr || figures == nullptr) {
        std::cerr << "respack: a skin needs the two texts BOARD.txt and FIGURES.txt\n";
        return false;
    }
    auto boardLines = WordsByLine(*board);
    // The loop below indexes 69 lines without a further check; extra lines are ignored.
    if (boardLines.size() < 69) {
        std::cerr << "respack: BOARD has " << boardLines.size() << " lines, a board needs 69\n";
        return false;
    }
    // Which words of which BOARD line are pictures; the first two also need their "_" twins.
    for (int line = 0; line < 69; ++line) {
        const auto& words = boardLines[line];
        std::size_t first = 1, last = 1;
        if (line == 2)
            continue;
        if (line == 3)
            last = 4;
        else if (line == 4)
            last = 3;
        if (words.size() <= last) {
            std::cerr << "respack: BOARD line " << line + 1 << " is too short\n";
            ok = false;
            continue;
        }
        for (std::size_t w = first; w <= last; ++w)
            need(words[w], "BOARD");
        if (line < 2)
            need(words[1] + "_", "BOARD");
    }
    auto figureLines = WordsByLine(*figures);
    if (figureLines.size() < 13) {
        std::cerr << "respack: FIGURES has " << figureLines.size()
                  << " lines, the pieces need 13\n";
        return false;
    }
    for (int line = 1; line < 13; ++line) {
        const auto& words = figureLines[line];
        // One name, seven pictures and six numbers make 14 words. The numbers are only counted
        // here, not parsed.
        if (words.size() < 14) {
            std::cerr << "respack: FIGURES line " << line + 1
                      << " needs a name, 7 pictures and 6 numbers\n";
            ok = false;
            continue;
        }
        for (std::size_t w = 1; w <= 7; ++w)
            need(words[w], "FIGURES");
    }
    return ok;
}

// The return value is the exit code of the program.
int List(const fs::path& file)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
        std::cerr << "respack: cannot read " << file.string() << "\n";
        return 1;
    }
    std::string why;
    auto resources = platform::ParseResourceContainer(bytes, &why);
    if (!resources) {
        std::cerr << "respack: " << file.string() << ": " << why << "\n";
        return 1;
    }
    for (const auto& r : *resources) {
        // A resource with an id prints as "WAVE #12 2048", one with a name as "JPEG logo 2048";
        // the last figure is its size in bytes.
        std::cout << r.type << " "
                  << (r.id != platform::NoResourceId ? "#" + std::to_string(r.id)
                                                     : std::string(r.name))
                  << " " << r.bytes.size() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "list")
        return List(args[1]);
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "skin")) {
        std::cerr << "usage: respack pack FOLDER OUTPUT | respack skin FOLDER OUTPUT | respack "
                     "list FILE\n";
        return 2;
    }
    fs::path root = args[1];
    if (!fs::is_directory(root)) {
        std::cerr << "respack: " << root.string() << " is not a folder\n";
        return 1;
    }
    Packer packer;
    // This runs for skin as well, and packs every visible subfolder, not just jpeg and txt.
    bool ok = PackTypedFolders(root, packer);
    if (args[0] == "skin") {
        for (const auto& file : SortedEntries(root)) {
            std::string type = TypeOfExtension(file.path().extension().string());
            // Loose files of other kinds, such as a readme.md, are passed over without an error.
            if (file.is_regular_file() && !type.empty())
                ok = packer.Add(file.path(), type) && ok;
        }
        // After a failed Add the check is skipped, since a file that was not packed could show up
        // again as a missing text.
        ok = ok && CheckSkin(packer);
    }
    if (!ok)
        return 1;
    fs::path output = args[2];
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (output.has_parent_path())
        fs::create_directories(output.parent_path());
    return packer.Write(output) ? 0 : 1;
}
