// How the program ends when the desktop or a terminal tells it to stop (SIGTERM,
// SIGINT), and what it tells at start about settings it found damaged.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "game/game_commands.h"
#include "tests/app/program_fixture.h"
#include "tests/platform/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every text of a window and the windows inside it, a line each.
std::string AllTexts(const platform::Window* window)
{
    std::string texts = window->Text() + "\n";
    for (const platform::Window* child = window->FirstChild(); child != nullptr;
         child = child->NextSibling())
        texts += AllTexts(child);
    return texts;
}

class StopTest : public ProgramTest {
protected:
    // The program's own loop, as Application::Run runs it, with the virtual clock moved
    // on while nothing waits: true once the quit message comes, the program's end.
    bool RunUntilQuit(std::uint32_t limitMs = 60000)
    {
        for (std::uint32_t spent = 0; spent <= limitMs; spent += 50) {
            platform::Message m;
            while (platform::TakeMessage(m)) {
                if (m.id == platform::msg::Quit)
                    return true;
                if (!platform::PreTranslate(m)) {
                    platform::TranslateKeys(m);
                    platform::Dispatch(m);
                }
            }
            platform::offscreen::Advance(50);
            std::this_thread::sleep_for(1ms);  // the signal's watcher posts from its thread
        }
        return false;
    }
    // Any window over the face (the exit dialog, a message box) is noted and closed.
    void NoteDialogs()
    {
        platform::offscreen::SetIdleHandler([this] {
            platform::Window* active = platform::Window::ActiveWindow();
            if (active == nullptr || active == Frame())
                return false;
            dialogs_ += AllTexts(active);
            platform::offscreen::PressKey(platform::Key::Escape);
            return true;
        });
    }
    std::string dialogs_;
};

// The signal comes while the computer searches: the search ends, no dialog asks, and
// the program's loop ends; the document goes with its preferences written.
TEST_F(StopTest, ASignalDuringTheComputersSearchEndsTheProgramWithoutAsking)
{
    ASSERT_TRUE(Start());
    NoteDialogs();
    Game().Prefs().useBook = 0;
    Game().Prefs().primary = TimeControl{30, 0, FixedPly};  // a search that never ends alone
    raise(SIGTERM);
    std::this_thread::sleep_for(100ms);  // the watcher has posted the close
    Game().HandleCommand(CommandGo, 0);
    EXPECT_FALSE(Game().Thinking());
    EXPECT_TRUE(RunUntilQuit());
    EXPECT_EQ(dialogs_, "");
    Stop();
    const std::string settings = ReadFile(run_.Path() / "config/Quillfen/Pallomar/registry");
    EXPECT_NE(settings.find("\"Preferences/Use Book\" = 0"), std::string::npos) << settings;
}

// The signal comes while the exit dialog (or any other) is open: the dialog ends as
// cancelled and the program ends all the same.
TEST_F(StopTest, ASignalWhileADialogIsOpenEndsTheProgram)
{
    ASSERT_TRUE(Start());
    bool raised = false;
    WhenIdle({[&] {
        platform::Window* active = platform::Window::ActiveWindow();
        if (active == nullptr || active == Frame())
            return false;
        raise(SIGTERM);
        raised = true;
        return true;
    }});
    Frame()->HandleCommand(CommandExit, 0);  // returns once the dialog has ended
    EXPECT_TRUE(RunUntilQuit());
    EXPECT_TRUE(raised);
}

// The real program: SIGTERM or SIGINT ends it at once with exit code 0, its settings
// written, as a confirmed exit does.
TEST(StopSignal, EndsTheRealProgramPromptlyWithItsSettingsWritten)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ScratchFolder run("stop_signal", false);
        fs::create_directories(run.Path() / "skin");
        fs::copy_file(fs::path(PALLOMAR_RUN_DIR) / "skin/skin01.dll",
            run.Path() / "skin/skin01.dll");
        const fs::path previous = fs::current_path();
        fs::current_path(run.Path());
        pid_t app = Spawn({PALLOMAR_PROGRAM},
            {"PALLOMAR_BACKEND=offscreen", "XDG_CONFIG_HOME=" + (run.Path() / "config").string()});
        fs::current_path(previous);
        ASSERT_GT(app, 0);
        // Up once the log of the game has its header.
        for (int i = 0; i < 3000 && ReadFile(run.Path() / "ZEPCHESS.LOG").empty(); ++i)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(200ms);
        kill(app, signal);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(app, &status, WNOHANG)) == 0 &&
            std::chrono::steady_clock::now() - sent < 60s)
            std::this_thread::sleep_for(10ms);
        if (ended == 0) {
            kill(app, SIGKILL);
            waitpid(app, &status, 0);
        }
        ASSERT_EQ(ended, app) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string settings = ReadFile(run.Path() / "config/Quillfen/Pallomar/registry");
        EXPECT_NE(settings.find("\"Preferences/Use Book\""), std::string::npos) << settings;
    }
}

// Settings found damaged at start are told once, in a box over the face that names
// the file kept aside; the next start, with the file mended, says nothing.
TEST_F(StopTest, DamagedSettingsAreToldOnceAtStartNamingTheFileKeptAside)
{
    const fs::path file = run_.Path() / "config/Quillfen/Pallomar/registry";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "number \"Preferences/Use Book\" = 0\r"
                                             "an edit gone wrong\r"
                                             "number \"turned\" = 1\r";
    NoteDialogs();
    ASSERT_TRUE(Start());
    EXPECT_EQ(dialogs_, "Chess\n\n\nOK\n");  // the box: its caption, icon, text and button
    const std::string told = SettingsProblemText(Game().SettingsKey());
    EXPECT_NE(told.find(file.string() + ".corrupt.1"), std::string::npos) << told;
    EXPECT_EQ(told.rfind("1 line(s) of the settings file", 0), 0u) << told;
    // The lines around the bad one, with their old editor's line ends, are kept.
    EXPECT_EQ(Game().Prefs().useBook, 0);
    Stop();

    dialogs_.clear();
    NoteDialogs();
    ASSERT_TRUE(Start());
    EXPECT_EQ(dialogs_, "");
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt.2"));
}

}  // namespace
