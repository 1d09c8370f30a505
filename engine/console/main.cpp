// velmar: the engine on standard input and output, for chess GUIs that speak UCI
// and for testing the engine by hand.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/console/console.h"

namespace {

// The books travel beside the program (book/ next to it in a build, the install's
// share/pallomar/book beside its bin/); a build that has not copied them reads them
// from the source tree.
std::string BookDir()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        std::string exe(path, static_cast<size_t>(n));
        const std::string folder = exe.substr(0, exe.rfind('/'));
        for (const std::string& dir : {folder + "/book", folder + "/../share/pallomar/book"}) {
            if (access((dir + "/BOOKW.bin").c_str(), R_OK) == 0)
                return dir;
        }
    }
    return PALLOMAR_BOOK_DIR;
}

}  // namespace

int main()
{
    {
        Console console(STDIN_FILENO, stdout, BookDir());
        console.Run();
    }
    std::fflush(stdout);
    return 0;
}
