/*
 * Checks how a target becomes a program with its arguments, how that command is started, and how
 * files are found whatever the case of their names. ShellOpenCommand and ProgramFileCommand return
 * the command or nullopt, so the rules can be tested on plain values; ShellOpen and
 * StartProgramFile act on it, or write it down while recording is on. The recording switch, the
 * current folder and PATH belong to the whole process, so tests that change them put them back at
 * their end.
 */
#include "platform/shell/folder_search.h"
#include "platform/shell/shell_open.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

// Relative paths land in the scratch folder, which the fixture has made current. The temporary
// stream is closed before the function returns, so the file is complete when it is read or run.
void WriteFile(const fs::path& path, std::string_view text)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns an empty string when the file cannot be opened.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShellTest : public ::testing::Test {
protected:
    // Must stay ahead of scratch_, whose constructor changes the current folder; declared after
    // it, this would hold the scratch folder instead.
    const fs::path startFolder_ = fs::current_path();
    ScratchFolder scratch_{"shell", true};
    const fs::path& root_ = scratch_.Path();
};

// Names a shell would read as commands: each must arrive as one plain argument.
const char* const HostileName =
    "my game 'one' \"two\"; rm -rf x; $(touch pwned) `touch pwned2` & |.pgn";

TEST_F(ShellTest, EachKindOfTargetBecomesADirectCommand)
{
    WriteFile(
        "website.url", "[InternetShortcut]\r\nURL=https://pallomar.invalid/a b;$(touch pwned)\r\n");
    // The only URL line stands under another section, so a search that ignored sections would
    // wrongly find it.
    WriteFile("moregames.url",
        "[Other]\r\nURL=https://elsewhere.invalid/\r\n[InternetShortcut]\r\nIconIndex=0\r\n");
    WriteFile("subscribe.url", "[InternetShortcut]\nURL=--help\n");
    WriteFile(HostileName, "1. e4");
    WriteFile("-rf", "");
    WriteFile("fscommand/wgame.exe", "#!/bin/sh\n");
    // The execute permission is what lets this file be the command itself instead of an argument
    // to the opener.
    fs::permissions("fscommand/wgame.exe", fs::perms::owner_all);
    std::string here = root_.string() + "/";

    struct Case {
        std::string target;
        std::optional<Command> command;
    };
    // A file is passed by its absolute path, so "-rf" arrives with the folder in front and cannot
    // be read as an option. The shortcut's address stays one argument, with its space and "$("
    // untouched. tellafriend.url does not exist, and the mail address needs no file.
    const Case cases[] = {
        {"website.url", Command{"xdg-open", "https://pallomar.invalid/a b;$(touch pwned)"}},
        {"moregames.url", std::nullopt},  // no address in its shortcut section
        {"subscribe.url", std::nullopt},  // not an address: an option of the opener
        {"tellafriend.url", std::nullopt},
        {HostileName, Command{"xdg-open", here + HostileName}},
        {"-rf", Command{"xdg-open", here + "-rf"}},
        {"fscommand/wgame.exe", Command{here + "fscommand/wgame.exe"}},
        {"mailto:someone@pallomar.invalid", Command{"xdg-open", "mailto:someone@pallomar.invalid"}},
        {"c:\\games", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellOpenCommand(c.target), c.command) << c.target;
}

// A shortcut may send only a web address to the opener: any other scheme would start
// whatever program handles it (a file manager on a file:, a terminal on an sh:).
TEST_F(ShellTest, ShortcutsOpenOnlyWebAddresses)
{
    struct Case {
        const char* address;
        bool opened;
    };
    // HTTPS shows that the case of the scheme does not matter and that the address is passed on as
    // written; httpx shows that the whole scheme is compared. A mail address is refused here
    // although it is accepted as a direct target.
    const Case cases[] = {
        {"http://pallomar.invalid/", true},
        {"https://pallomar.invalid/play?a=1", true},
        {"HTTPS://pallomar.invalid/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"sh:rm -rf ~", false},
        {"mailto:someone@pallomar.invalid", false},
        {"ftp://pallomar.invalid/", false},
        {"httpx://pallomar.invalid/", false},
        {"steam://run/1", false},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same shortcut.
        WriteFile("play.url", std::string("[InternetShortcut]\r\nURL=") + c.address + "\r\n");
        ::testing::internal::CaptureStderr();
        std::optional<Command> command = ShellOpenCommand("play.url");
        // Ends the capture, which must happen in every round because only one can be active at a
        // time.
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.opened) {
            EXPECT_EQ(command, (Command{"xdg-open", c.address})) << c.address;
            EXPECT_EQ(said, "") << c.address;
        } else {
            EXPECT_EQ(command, std::nullopt) << c.address;
            // A refusal must be reported, and the report must name the shortcut so that it can be
            // found.
            EXPECT_NE(said.find("play.url"), std::string::npos) << c.address << ": " << said;
        }
    }
}

// The program started at exit runs only when it is a program of the user's own (or
// root's), and is never handed to the opener, which would pick some program to run it.
TEST_F(ShellTest, AProgramFileRunsOnlyWhenItIsTheUsersOwnExecutable)
{
    const std::string here = root_.string() + "/";
    WriteFile("mine.exe", "#!/bin/sh\n");
    fs::permissions("mine.exe", fs::perms::owner_all);
    WriteFile("plain.exe", "MZ");
    WriteFile("theirs.exe", "#!/bin/sh\n");
    // Others may execute it, so a refusal comes from its owner and not from a missing permission.
    fs::permissions("theirs.exe", fs::perms::owner_all | fs::perms::others_exec);
    // Only root can give a file away. For any other user theirs.exe remains their own, so its
    // check is skipped.
    const bool asRoot = ::getuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown("theirs.exe", 12345, 12345), 0);
    }
    // Leads to a file that is itself accepted, so the refusal can only be due to the link.
    fs::create_symlink(here + "mine.exe", "link.exe");
    fs::create_directories("folder.exe");
    struct Case {
        const char* path;
        bool started;
    };
    const Case cases[] = {
        {"mine.exe", true},
        {"plain.exe", false},  // not executable
        {"link.exe", false},
        {"folder.exe", false},
        {"missing.exe", false},
    };
    for (const Case& c : cases) {
        std::optional<Command> command = ProgramFileCommand(c.path);
        if (c.started)
            EXPECT_EQ(command, (Command{here + c.path})) << c.path;
        else
            EXPECT_EQ(command, std::nullopt) << c.path;
    }
    if (asRoot) {
        EXPECT_EQ(ProgramFileCommand("theirs.exe"), std::nullopt);
    }
    // The list is cleared after recording is switched on, so commands from earlier tests cannot
    // show up in the comparison.
    RecordShellOpens(true);
    ClearRecordedShellOpens();
    EXPECT_FALSE(StartProgramFile("plain.exe"));
    EXPECT_TRUE(StartProgramFile("mine.exe"));
    RecordShellOpens(false);
    // The list can still be read once recording is off. It holds one entry, so the refused
    // plain.exe left no trace.
    EXPECT_EQ(RecordedShellOpens(), (std::vector<Command>{{here + "mine.exe"}}));
}

TEST(InternetShortcut, ReadsTheAddressOfItsSection)
{
    // The section name matches in any case, and the first URL line decides even when a later one
    // would be valid.
    EXPECT_EQ(
        ReadInternetShortcut("[internetshortcut]\r\n  url = x\r\nURL=http://a.invalid/?q=1 \r\n"),
        std::nullopt);  // "url = x" is the first URL line and no address
    EXPECT_EQ(
        ReadInternetShortcut("[InternetShortcut]\nurl=http://a.invalid/\n"), "http://a.invalid/");
    // A URL line before any section header does not count.
    EXPECT_EQ(ReadInternetShortcut("URL=http://a.invalid/\n"), std::nullopt);
    EXPECT_EQ(ReadInternetShortcut(""), std::nullopt);
}

TEST(InternetShortcut, RefusesAnAddressWithControlCharacters)
{
    const char* const addresses[] = {
        "http://a.invalid/\rSet-Cookie: x",
        "http://a.invalid/\x1b]8;;",
        "http://a.invalid/a\tb",
        "http://a.invalid/\x7f",
        "mailto:a@pallomar.invalid\x01",
    };
    // Each address is tried inside a shortcut and as a direct target, because the second way reads
    // no shortcut and needs its own check.
    for (const char* address : addresses) {
        std::string shortcut = std::string("[InternetShortcut]\r\nURL=") + address + "\r\n";
        EXPECT_EQ(ReadInternetShortcut(shortcut), std::nullopt) << shortcut;
        EXPECT_EQ(ShellOpenCommand(address), std::nullopt) << address;
    }
    // The line's own end is no part of the address.
    EXPECT_EQ(ReadInternetShortcut("[InternetShortcut]\r\nURL=http://a.invalid/\r\n"),
        "http://a.invalid/");
}

// The real start: a stand-in opener and program on PATH write down the arguments
// they were given, and nothing a shell would have run happens.
TEST_F(ShellTest, StartsTheOpenerAndProgramsWithoutAShell)
{
    // Recording must be off here, or nothing would be started and the waits below would run out.
    RecordShellOpens(false);
    fs::path bin = root_ / "bin";
    // Writes one line for each argument, so a name split at its spaces would show as several
    // lines. The output is renamed into place when complete, so the test cannot read half of it.
    WriteFile(bin / "xdg-open",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.part\"\n"
        "mv \"$0.args.part\" \"$0.args\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    WriteFile("fscommand/wgame.exe",
        "#!/bin/sh\necho \"started $#\" > started.part && mv started.part started\n");
    fs::permissions("fscommand/wgame.exe", fs::perms::owner_all);
    WriteFile(HostileName, "1. e4");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    // The started program runs on its own, so its file is polled for: 1000 tries of 10 ms, about
    // ten seconds at most.
    auto waitFor = [](const fs::path& file) {
        for (int i = 0; i < 1000 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(file);
    };
    EXPECT_TRUE(ShellOpen(HostileName));
    ASSERT_TRUE(waitFor(bin / "xdg-open.args"));
    EXPECT_EQ(ReadFile(bin / "xdg-open.args"), root_.string() + "/" + HostileName + "\n");

    EXPECT_TRUE(StartProgramFile("fscommand/wgame.exe", ShowCommand::ShowRestored));
    ASSERT_TRUE(waitFor("started"));
    // The program was given no arguments, and its relative output path shows that it ran in the
    // current folder.
    EXPECT_EQ(ReadFile("started"), "started 0\n");
    EXPECT_FALSE(ShellOpen("play.url"));  // missing: nothing starts, nothing breaks
    setenv("PATH", path.c_str(), 1);
    // The commands hidden in the file name would have created these two files here.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
}

TEST_F(ShellTest, RecordingStartsNothing)
{
    WriteFile("website.url", "[InternetShortcut]\r\nURL=https://pallomar.invalid/\r\n");
    RecordShellOpens(true);
    ClearRecordedShellOpens();
    EXPECT_TRUE(ShellOpen("website.url"));
    // A target that cannot be opened fails while recording too, and adds nothing to the list.
    EXPECT_FALSE(ShellOpen("play.url"));
    RecordShellOpens(false);
    EXPECT_EQ(
        RecordedShellOpens(), (std::vector<Command>{{"xdg-open", "https://pallomar.invalid/"}}));
}

std::vector<std::string> Paths(const std::vector<FoundFile>& found)
{
    std::vector<std::string> paths;
    for (const FoundFile& f : found)
        paths.push_back(f.Path());
    return paths;
}

TEST_F(ShellTest, FolderSearchIgnoresCaseRecursesAndSurvivesLinkLoops)
{
    // "mp3" has no dot and notes.txt has another ending, so neither may match "*.MP3"; the others
    // differ in case, depth and a hidden folder.
    for (const char* file : {"b.mp3", "A.MP3", "notes.txt", "mp3", "MUSIC/track.Mp3",
             "MUSIC/deep/x.mp3", "Zed/y.mp3", ".hidden/h.mp3"}) {
        WriteFile(file, "ID3");
    }
    fs::create_directory_symlink("..", "MUSIC/loop");      // a loop back up
    fs::create_directory_symlink(root_, "MUSIC/deep/up");  // and an absolute one
    fs::create_symlink("../A.MP3", "Zed/linked.mp3");      // a link to a file is the file
    fs::create_symlink("missing.mp3", "dangling.mp3");
    fs::create_directory("folder.mp3");

    // Within a folder its files come before its subfolders, both sorted without regard to case.
    // The dangling link and the folder named folder.mp3 are left out, and the loops add no second
    // copies.
    EXPECT_EQ(Paths(FindFiles(".", "*.MP3")),
        (std::vector<std::string>{"A.MP3", "b.mp3", ".hidden/h.mp3", "MUSIC/track.Mp3",
            "MUSIC/deep/x.mp3", "Zed/linked.mp3", "Zed/y.mp3"}));
    auto found = FindFiles(root_.string(), "*.mp3");
    // Guards the index 3 below, which is the first file after the two at the top and the one in
    // .hidden.
    ASSERT_GE(found.size(), 4u);
    EXPECT_EQ(found[3].folders, (std::vector<std::string>{"MUSIC"}));
    EXPECT_EQ(found[3].name, "track.Mp3");
}

TEST_F(ShellTest, FolderSearchStopsAtTheDepthBound)
{
    fs::path deep = "d";
    // Puts one file at each level, named after its depth, and goes two levels past the bound. The
    // number found is therefore the depth reached.
    for (int depth = 1; depth <= MaxSearchDepth + 2; ++depth) {
        WriteFile(deep / ("at" + std::to_string(depth) + ".mp3"), "");
        deep /= "d";
    }
    std::vector<FoundFile> found = FindFiles(".", "*.mp3");
    ASSERT_EQ(found.size(), static_cast<std::size_t>(MaxSearchDepth));
    EXPECT_EQ(found.back().name, "at" + std::to_string(MaxSearchDepth) + ".mp3");
    // With a bound of 1 only d/at1.mp3 is reached.
    EXPECT_EQ(FindFiles(".", "*.mp3", 1).size(), 1u);
}

TEST_F(ShellTest, UpperCasedNamesStillOpen)
{
    WriteFile("Music/Track One.mp3", "ID3");
    // The doubled slash comes back as one, and each part takes the spelling it has on disk.
    EXPECT_EQ(ResolvePathIgnoringCase("MUSIC//TRACK ONE.MP3"), "Music/Track One.mp3");
    EXPECT_EQ(ResolvePathIgnoringCase(root_.string() + "/music/track one.MP3"),
        root_.string() + "/Music/Track One.mp3");
    EXPECT_EQ(ResolvePathIgnoringCase("Music/Track One.mp3"), "Music/Track One.mp3");
    // When a part is missing the path comes back as given, and even MUSIC is not corrected.
    EXPECT_EQ(ResolvePathIgnoringCase("MUSIC/none.mp3"), "MUSIC/none.mp3");
    // Still the folder from before the fixture changed the current one.
    EXPECT_EQ(StartFolder(), startFolder_.string());
}

}  // namespace
}  // namespace platform
