// The program as a user gets it: installed with `cmake --install` into a temporary
// prefix and started from an empty folder, with the home and the desktop's folders
// of its own, on the offscreen desktop driven by a script.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/image_io.h"
#include "platform/window/desktop_services.h"
#include "tests/app/program_fixture.h"
#include "tests/platform/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Point;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reaches the first complete frame with the face, plays 1. e4 by a mouse drag and gets
// the answer into the state folder's ZEPCHESS.LOG; nothing goes into the folder it was
// started in, nor into the home folder.
TEST_F(ProgramTest, TheInstalledProgramStartedFromAnEmptyFolderPlaysIntoItsStateFolder)
{
    // The face and the squares as the program draws them in this process.
    ASSERT_TRUE(Start());
    const Point e2 = SquarePoint(52), e4 = SquarePoint(36);
    const fs::path here = run_.Path() / "here.png";
    ASSERT_TRUE(platform::SaveScreenshot(here.string()));
    Stop();

    ScratchFolder root("install");
    const fs::path dest = root.Path() / "dest", start = root.Path() / "start",
                   home = root.Path() / "home", state = root.Path() / "state";
    for (const fs::path& folder : {start, home})
        fs::create_directories(folder);
    pid_t install = Spawn({PALLOMAR_CMAKE, "--install", PALLOMAR_BUILD_DIR, "--prefix", "/usr"},
        {"DESTDIR=" + dest.string()}, true);
    ASSERT_EQ(WaitFor(install, 120s), 0) << "cmake --install failed";
    const fs::path program = dest / "usr/games/pallomar";
    ASSERT_TRUE(fs::exists(program));
    ASSERT_TRUE(fs::exists(dest / "usr/share/pallomar/skin/skin01.dll"));

    const fs::path shown = root.Path() / "shown.png";
    std::ofstream(root.Path() / "script")
        << "screenshot " << shown.string() << "\n"
        << "move " << e2.x << " " << e2.y << "\ndown " << e2.x << " " << e2.y << "\n"
        << "move " << e2.x << " " << (e2.y + e4.y) / 2 << "\n"
        << "move " << e4.x << " " << e4.y << "\nup " << e4.x << " " << e4.y << "\n";
    const std::vector<std::string> env{"HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (root.Path() / "config").string(),
        "XDG_DATA_HOME=" + (root.Path() / "data").string(),
        "XDG_DATA_DIRS=" + (root.Path() / "none").string(), "XDG_STATE_HOME=" + state.string(),
        "XDG_CACHE_HOME=" + (root.Path() / "cache").string(), "PALLOMAR_BACKEND=offscreen",
        "PALLOMAR_OFFSCREEN_SCRIPT=" + (root.Path() / "script").string(), "LANG=C.UTF-8",
        "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};
    // The child starts in the current folder.
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    pid_t app = Spawn({program.string()}, env, true);
    fs::current_path(previous);
    ASSERT_GT(app, 0);

    const fs::path logFile = state / "pallomar/ZEPCHESS.LOG";
    std::string log;
    for (int i = 0; i < 600 && log.find("(book)") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        log = ReadAll(logFile);
    }
    kill(app, SIGKILL);
    WaitFor(app, 10s);

    EXPECT_NE(log.find("\n1. e4"), std::string::npos) << log;
    EXPECT_NE(log.find("(book)"), std::string::npos) << log;
    struct stat info {};
    ASSERT_EQ(stat((state / "pallomar").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(start));
    EXPECT_FALSE(fs::exists(home / "ZEPCHESS.LOG"));

    // The first complete frame is the face as drawn here, pixel for pixel.
    platform::Bitmap expected, first;
    ASSERT_TRUE(platform::LoadPng(here.string(), expected));
    ASSERT_TRUE(platform::LoadPng(shown.string(), first)) << "no first frame was saved";
    ASSERT_EQ(first.GetSize(), expected.GetSize());
    int apart = 0;
    for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x)
            apart += first.PixelAt(x, y) != expected.PixelAt(x, y);
    EXPECT_EQ(apart, 0) << "see " << shown << " beside " << here;
}

}  // namespace
