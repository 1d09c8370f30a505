// The gallery program draws every screen: each dialog script over the main face,
// built whole, at its place, on the offscreen desktop and in real windows on SDL.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image_io.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "tests/platform/scratch_folder.h"
#include "tests/platform/virtual_display.h"

namespace {

namespace fs = std::filesystem;

const char* const Scripts[] = {"EXIT", "LOAD", "MESSAGE", "NEW_GAME", "PREFERENCES", "SAVE",
    "SEARCH1", "SEARCH2", "SEARCH3", "SEARCH4"};
// Where the main face lies on a 1024 x 768 desktop.
constexpr platform::Point MainCorner{112, 84};

std::string RunProgram(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    status = pclose(pipe);
    return out;
}

// The gallery's lines "NAME: n listed, n built", by name; the skin's messages under a
// screen and whatever else the output holds are left out.
std::map<std::string, std::pair<int, int>> ReadCounts(const std::string& out)
{
    std::map<std::string, std::pair<int, int>> counts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (line.empty() || line[0] == ' ' || colon == std::string::npos)
            continue;
        std::istringstream numbers(line.substr(colon + 2));
        int listed = -1, built = -2;
        std::string word;
        if (numbers >> listed >> word >> built && word == "listed,")
            counts[line.substr(0, colon)] = {listed, built};
    }
    return counts;
}

// The face a screen shows and where: the dialog's at the main face's corner plus the
// face line's position, BUTTONS's at the corner itself.
platform::Rect FaceArea(const std::string& screen)
{
    SkinImage picture;
    if (screen == "BUTTONS") {
        const std::optional<MainLayout> layout = ReadMainLayout("buttons");
        if (!layout || !picture.LoadJpegResource(layout->face))
            return {};
        return platform::Rect::FromSize(MainCorner, picture.GetSize());
    }
    const std::optional<FaceLine> face = ReadDialogFace(screen);
    if (!face || !picture.LoadJpegResource(face->picture))
        return {};
    return platform::Rect::FromSize(
        platform::Point{MainCorner.x + face->x, MainCorner.y + face->y}, picture.GetSize());
}

TEST(Gallery, EveryScriptBuildsAllItsControlsAndShowsItsFaceInPlace)
{
    ScratchFolder scratch("gallery");
    const fs::path folder = scratch.Path() / "shots";
    int status = 0;
    const std::string out =
        RunProgram(std::string(PALLOMAR_GALLERY) + " " + folder.string() + " 2>/dev/null", status);
    EXPECT_EQ(status, 0) << out;

    const auto counts = ReadCounts(out);
    for (const char* name : Scripts) {
        // Every control the script lists, built with its pictures.
        ASSERT_TRUE(counts.count(name)) << name << "\n" << out;
        const auto [listed, built] = counts.at(name);
        EXPECT_GT(listed, 0) << name;
        EXPECT_EQ(listed, built) << name;

        // The face drawn at the main face's corner plus the face line's position.
        platform::Bitmap shot;
        ASSERT_TRUE(platform::LoadPng((folder / (std::string(name) + ".png")).string(), shot))
            << name;
        ASSERT_EQ(shot.GetSize(), (platform::Size{1024, 768}));
        const FaceLine face = *ReadDialogFace(name);
        SkinImage picture;
        ASSERT_TRUE(picture.LoadJpegResource(face.picture));
        const platform::Point corner{MainCorner.x + face.x, MainCorner.y + face.y};
        for (const platform::Point p :
            {platform::Point{2, 2}, platform::Point{picture.Width() - 3, picture.Height() - 3}})
            EXPECT_EQ(shot.PixelAt(corner.x + p.x, corner.y + p.y), picture.PixelAt(p.x, p.y))
                << name;
    }
    EXPECT_TRUE(fs::exists(folder / "BUTTONS.png"));
    EXPECT_EQ(out.find("incomplete"), std::string::npos) << out;
}

// In real windows on SDL every screen builds the same controls and shows the same
// pixels as on the offscreen desktop. Both screenshots are the desktop as the window
// system composed it, before any X visual, so the faces must match exactly.
TEST(Gallery, OnSdlEveryScreenBuildsWholeAndMatchesTheOffscreenOne)
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it); the gallery's run "
                        "in real windows needs it";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start(xvfb, "1024x768x24")) << "Xvfb did not start";
    ScratchFolder scratch("gallery-sdl");
    const fs::path offscreenFolder = scratch.Path() / "offscreen";
    const fs::path sdlFolder = scratch.Path() / "sdl";

    int offscreenStatus = 0, sdlStatus = 0;
    const std::string offscreen =
        RunProgram(std::string(PALLOMAR_GALLERY) + " " + offscreenFolder.string() + " 2>/dev/null",
            offscreenStatus);
    // The system's D-Bus library keeps a little memory to the end; a sanitizer build
    // would report it as the program's own leak. A hang ends after five minutes; a busy
    // machine may take a good part of one.
    const std::string sdl = RunProgram("DISPLAY=" + display.Name() +
            " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 300 " + PALLOMAR_GALLERY +
            " --sdl " + sdlFolder.string() + " 2>&1",
        sdlStatus);
    ASSERT_EQ(offscreenStatus, 0) << offscreen;
    EXPECT_EQ(sdlStatus, 0) << sdl;
    EXPECT_EQ(sdl.find("incomplete"), std::string::npos) << sdl;

    const auto offscreenCounts = ReadCounts(offscreen);
    const auto sdlCounts = ReadCounts(sdl);
    EXPECT_EQ(sdlCounts, offscreenCounts) << sdl;
    EXPECT_TRUE(sdlCounts.count("BUTTONS")) << sdl;
    for (const char* name : Scripts)
        EXPECT_TRUE(sdlCounts.count(name)) << name << "\n" << sdl;
    for (const auto& [screen, count] : sdlCounts) {
        EXPECT_GT(count.first, 0) << screen;
        EXPECT_EQ(count.first, count.second) << screen;

        platform::Bitmap real, reference;
        const std::string file = screen + ".png";
        ASSERT_TRUE(platform::LoadPng((sdlFolder / file).string(), real)) << screen;
        ASSERT_TRUE(platform::LoadPng((offscreenFolder / file).string(), reference)) << screen;
        ASSERT_EQ(real.GetSize(), (platform::Size{1024, 768})) << screen;
        ASSERT_EQ(reference.GetSize(), real.GetSize()) << screen;
        const platform::Rect face = FaceArea(screen);
        ASSERT_FALSE(face.IsEmpty()) << screen;
        int differing = 0;
        for (int y = face.top; y < face.bottom; ++y)
            for (int x = face.left; x < face.right; ++x)
                differing += real.PixelAt(x, y) == reference.PixelAt(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << screen << ": pixels of the face that differ from offscreen";
    }
}

}  // namespace
