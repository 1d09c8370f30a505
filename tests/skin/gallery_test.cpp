// The gallery program draws every screen: each dialog script over the main face,
// built whole, at its place.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/gfx/image_io.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "tests/platform/scratch_folder.h"

namespace {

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

TEST(Gallery, EveryScriptBuildsAllItsControlsAndShowsItsFaceInPlace)
{
    ScratchFolder scratch("gallery");
    const std::filesystem::path folder = scratch.Path() / "shots";
    int status = 0;
    const std::string out =
        RunProgram(std::string(PALLOMAR_GALLERY) + " " + folder.string() + " 2>/dev/null", status);
    EXPECT_EQ(status, 0) << out;

    const char* scripts[] = {"EXIT", "LOAD", "MESSAGE", "NEW_GAME", "PREFERENCES", "SAVE",
        "SEARCH1", "SEARCH2", "SEARCH3", "SEARCH4"};
    for (const char* name : scripts) {
        // "NAME: n listed, n built", nothing missing and no message.
        const std::string head = std::string("\n") + name + ": ";
        const std::size_t at = ("\n" + out).find(head);
        ASSERT_NE(at, std::string::npos) << name;
        std::istringstream line(("\n" + out).substr(at + head.size()));
        int listed = -1, built = -2;
        std::string word;
        line >> listed >> word >> built;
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
        const platform::Point corner{112 + face.x, 84 + face.y};
        for (const platform::Point p :
            {platform::Point{2, 2}, platform::Point{picture.Width() - 3, picture.Height() - 3}})
            EXPECT_EQ(shot.PixelAt(corner.x + p.x, corner.y + p.y), picture.PixelAt(p.x, p.y))
                << name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "BUTTONS.png"));
    EXPECT_EQ(out.find("incomplete"), std::string::npos) << out;
}

}  // namespace
