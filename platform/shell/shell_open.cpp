#include "platform/shell/shell_open.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text/ascii.h"
#include "platform/text/lines.h"

namespace platform {
namespace {

constexpr const char* Opener = "xdg-open";

std::mutex recordMutex;
// The offscreen desktop of the tests records by default, so that no test can start
// a browser or a program.
bool recording = [] {
    const char* backend = std::getenv("PALLOMAR_BACKEND");
    return backend != nullptr && std::string_view(backend) == "offscreen";
}();
std::vector<std::vector<std::string>> recorded;

// "scheme:rest" with a scheme of letters, digits, "+", "-" and "." after a letter,
// and no control character anywhere: a line break or an escape in an address could
// make the opener or the page it reaches see something other than what was written.
bool IsAddress(std::string_view s)
{
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == ':')
            return i > 1 && i + 1 < s.size();  // one letter is a drive, not a scheme
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// An address the opener hands to a web browser, the only kind a shortcut may hold.
bool IsWebAddress(std::string_view s)
{
    std::size_t colon = s.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view scheme = s.substr(0, colon);
    return EqualIgnoringCase(scheme, "http") || EqualIgnoringCase(scheme, "https");
}

// Starts argv[0] with its arguments and does not wait: a child starts the command
// from a grandchild and ends at once, so nothing is left to reap.
bool Launch(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    bool searchPath = command[0].find('/') == std::string::npos;
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            if (searchPath)
                ::execvp(argv[0], argv.data());
            else
                ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> ReadInternetShortcut(std::string_view text)
{
    bool inSection = false;
    std::string_view rest = text;
    std::string_view line;
    while (TakeLine(rest, line)) {
        line = TrimBlanks(line);
        if (!line.empty() && line.front() == '[') {
            inSection = EqualIgnoringCase(line, "[internetshortcut]");
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        std::string_view key = TrimBlanks(line.substr(0, equals));
        if (!EqualIgnoringCase(key, "url"))
            continue;
        std::string_view address = TrimBlanks(line.substr(equals + 1));
        if (IsAddress(address))
            return std::string(address);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ShellOpenCommand(std::string_view target)
{
    if (target.empty())
        return std::nullopt;
    std::string path(target);
    struct stat info;
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (!exists) {
        if (IsAddress(target))
            return std::vector<std::string>{Opener, path};
        return std::nullopt;
    }
    if (EndsWithIgnoringCase(path, ".url") && S_ISREG(info.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<std::string> address = ReadInternetShortcut(text);
        if (!address)
            return std::nullopt;
        if (!IsWebAddress(*address)) {
            std::fprintf(stderr,
                "pallomar: the shortcut %s is not opened: its address is not a web address "
                "(http: or https:)\n",
                path.c_str());
            return std::nullopt;
        }
        return std::vector<std::string>{Opener, *address};
    }
    // An absolute path: it never starts with "-" and never goes through a search.
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error)
        return std::nullopt;
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0)
        return std::vector<std::string>{absolute};
    return std::vector<std::string>{Opener, absolute};
}

std::optional<std::vector<std::string>> ProgramFileCommand(std::string_view target)
{
    if (target.empty())
        return std::nullopt;
    std::string path(target);
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    const char* why = nullptr;
    if (!S_ISREG(info.st_mode))
        why = S_ISLNK(info.st_mode) ? "it is a symbolic link" : "it is not a regular file";
    else if (::access(path.c_str(), X_OK) != 0)
        why = "it may not be executed";
    else if (info.st_uid != ::getuid() && info.st_uid != 0)
        why = "it belongs to another user";
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (why == nullptr && error)
        why = "its folder cannot be named";
    if (why != nullptr) {
        std::fprintf(stderr, "pallomar: the program %s is not started: %s\n", path.c_str(), why);
        return std::nullopt;
    }
    return std::vector<std::string>{absolute};
}

namespace {

bool Start(std::optional<std::vector<std::string>> command)
{
    if (!command)
        return false;
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        if (recording) {
            recorded.push_back(*command);
            return true;
        }
    }
    return Launch(*command);
}

}  // namespace

bool ShellOpen(std::string_view target, ShowCommand) { return Start(ShellOpenCommand(target)); }

bool StartProgramFile(std::string_view path, ShowCommand)
{
    return Start(ProgramFileCommand(path));
}

void RecordShellOpens(bool on)
{
    std::lock_guard<std::mutex> lock(recordMutex);
    recording = on;
}

std::vector<std::vector<std::string>> RecordedShellOpens()
{
    std::lock_guard<std::mutex> lock(recordMutex);
    return recorded;
}

void ClearRecordedShellOpens()
{
    std::lock_guard<std::mutex> lock(recordMutex);
    recorded.clear();
}

}  // namespace platform
