#include "platform/files/program_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// The desktop's data folders in their order, whatever the variables hold.
TEST(ProgramFolders, InstalledDataFoldersFollowTheVariablesThenTheInstallBesideTheProgram)
{
    struct Case {
        const char* what;
        FolderEnvironment environment;
        Folders folders;
    };
    const Case cases[] = {
        {"defaults", {"/s", "/opt/p/games", "/home/u", "", "", ""},
            {"/home/u/.local/share/pallomar", "/usr/local/share/pallomar", "/usr/share/pallomar",
                "/opt/p/share/pallomar"}},
        {"variables", {"/s", "/usr/games", "/home/u", "/d/", "/x:/y/:/usr", ""},
            {"/d/pallomar", "/x/pallomar", "/y/pallomar", "/usr/pallomar", "/usr/share/pallomar"}},
        {"relative and empty entries left out, repeats once",
            {"/s", "", "", "rel", "::rel:/x:/x", ""}, {"/x/pallomar"}},
        {"a relocated prefix", {"/s", "/tmp/dest/usr/games", "/h", "/h/d", "/none", ""},
            {"/h/d/pallomar", "/none/pallomar", "/tmp/dest/usr/share/pallomar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InstalledDataFolders(c.environment), c.folders);
    }
}

// A start folder that holds the skin library is portable: its files are read and
// written there. Any other is searched for the skin library only, and never written.
TEST(ProgramFolders, APortableStartFolderIsReadAndWrittenAnyOtherOnlySearchedForTheSkin)
{
    ScratchFolder root("folders");
    const std::string start = (root.Path() / "start").string();
    const std::string data = (root.Path() / "data").string();
    fs::create_directories(start);
    FolderEnvironment environment{start, "", "/home/u", data, "/none", "/state"};

    EXPECT_FALSE(IsPortable(environment));
    EXPECT_EQ(DataFolders(environment), (Folders{start, data + "/pallomar", "/none/pallomar"}));
    EXPECT_EQ(DataFolders(environment, StartFolderUse::WhenPortable),
        (Folders{data + "/pallomar", "/none/pallomar"}));
    EXPECT_EQ(StateFolder(environment), "/state/pallomar");
    environment.stateHome = "relative";
    EXPECT_EQ(StateFolder(environment), "/home/u/.local/state/pallomar");
    environment.home = "";
    EXPECT_EQ(StateFolder(environment), "");
    // No music folder installed: no music, and the start folder is not walked.
    EXPECT_EQ(MusicFolder(environment), "");
    fs::create_directories(data + "/pallomar/music");
    EXPECT_EQ(MusicFolder(environment), data + "/pallomar/music");
    EXPECT_EQ(LocaleFolders(environment), (Folders{data + "/locale", "/none/locale"}));

    Touch(fs::path(start) / PortableMarkerFile);
    EXPECT_TRUE(IsPortable(environment));
    EXPECT_EQ(DataFolders(environment, StartFolderUse::WhenPortable).front(), start);
    EXPECT_EQ(StateFolder(environment), start);
    EXPECT_EQ(MusicFolder(environment), start);
    EXPECT_EQ(LocaleFolders(environment).front(), start + "/locale");
}

TEST(ProgramFolders, AFileIsTheFirstFoundWithSlashesAnAbsolutePathAsItStands)
{
    ScratchFolder root("find");
    const std::string a = (root.Path() / "a").string(), b = (root.Path() / "b").string();
    Touch(root.Path() / "b/skin/one.dll");
    Touch(root.Path() / "a/skin/two.dll");
    Touch(root.Path() / "b/skin/two.dll");
    const Folders folders{a, b};
    EXPECT_EQ(FindFileIn(folders, "skin\\one.dll"), b + "/skin/one.dll");
    EXPECT_EQ(FindFileIn(folders, "skin/two.dll"), a + "/skin/two.dll");
    EXPECT_EQ(FindFileIn(folders, "skin\\three.dll"), "");
    EXPECT_EQ(FindFileIn(folders, ""), "");
    // A folder of that name is not the file.
    EXPECT_EQ(FindFileIn(folders, "skin"), "");
    EXPECT_EQ(FindFileIn({}, b + "/skin/one.dll"), b + "/skin/one.dll");
    EXPECT_EQ(FindFileIn(folders, b + "/skin/none.dll"), "");
    EXPECT_EQ(WithSlashes("skin\\skin01.dll"), "skin/skin01.dll");
}

// The state folder is made private on first use, its parents as they come; when it
// cannot be made the file is not written anywhere else.
TEST(ProgramFolders, TheStateFileIsMadeInAPrivateStateFolderOrNotAtAll)
{
    ScratchFolder root("state", true);
    const std::string state = (root.Path() / "state").string();
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    EXPECT_EQ(StateFile("ZEPCHESS.LOG"), state + "/pallomar/ZEPCHESS.LOG");
    struct stat info {};
    ASSERT_EQ(stat((state + "/pallomar").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(root.Path() / "state/pallomar"));

    // A file where the folder should be.
    Touch(root.Path() / "blocked");
    const std::string blocked = (root.Path() / "blocked").string();
    setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    EXPECT_EQ(StateFile("ZEPCHESS.LOG"), "");

    // Started from a portable folder: there, as always.
    Touch(root.Path() / PortableMarkerFile);
    EXPECT_EQ(StateFile("ZEPCHESS.LOG"), fs::current_path().string() + "/ZEPCHESS.LOG");
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace platform
