#include "app/program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>

#include "ui/board_view.h"
#include "game/game_document.h"
#include "platform/files/program_folders.h"
#include "platform/controls/message_box.h"
#include "platform/gfx/image_io.h"
#include "platform/text/translation.h"
#include "app/frame/main_window.h"

#ifndef PALLOMAR_VERSION
#define PALLOMAR_VERSION "0"
#endif

extern "C" const std::uint8_t pallomar_icon_png[];
extern "C" const std::uint8_t pallomar_icon_png_end[];

namespace {

constexpr char HelpText[] =
    "Usage: pallomar [--help | --version]\n"
    "\n"
    "A chess game against the computer in a window over the whole desktop.\n"
    "Drag the pieces with the mouse; the buttons of the face and the keys\n"
    "Ctrl+N (new game), Ctrl+T (take back), Ctrl+F (forward), Ctrl+G (go),\n"
    "Ctrl+W or Ctrl+B (computer plays), Ctrl+R (rotate), Ctrl+S (game moves).\n"
    "\n"
    "Environment:\n"
    "  PALLOMAR_BACKEND=sdl|offscreen   the real desktop (default) or none\n"
    "  PALLOMAR_DESKTOP_SIZE=WxH        the offscreen desktop's size (1024x768)\n"
    "\n"
    "Started in a folder that holds skin/skin01.dll, the game reads its files there\n"
    "and writes ZEPCHESS.LOG there; started anywhere else, it reads them from\n"
    "$XDG_DATA_HOME/pallomar, $XDG_DATA_DIRS/pallomar and its install's share/pallomar,\n"
    "and writes ZEPCHESS.LOG into $XDG_STATE_HOME/pallomar (~/.local/state/pallomar).\n"
    "Settings and saved games: $XDG_CONFIG_HOME/Quillfen/Pallomar/registry.\n";

// The main frame of the program: a close that a stop signal sent ends the program's
// loop at once instead of asking (a running search has unwound by the time it comes
// here, and a modal loop passes the quit on as it ends).
class ProgramFrame : public ::MainWindow {
protected:
    void OnClose() override
    {
        if (StopSignals::Requested())
            platform::PostQuit(0);
        else
            ::MainWindow::OnClose();
    }
};

}  // namespace

void UsePlayersLanguage()
{
    const std::string language = platform::PlayerLanguage(platform::LocaleVariables::Current());
    if (!platform::UseLanguage(
            language, platform::LocaleFolders(platform::FolderEnvironment::Current())))
        std::fprintf(stderr, "pallomar: no \"%s\" message catalogue was found; the texts stay as written\n",
            language.c_str());
}

bool LoadProgramIcon(platform::Bitmap& out)
{
    return platform::DecodePng(
        std::span<const std::uint8_t>(pallomar_icon_png, pallomar_icon_png_end), out);
}

std::unique_ptr<platform::DocumentTemplate> MakeChessTemplate(platform::RegistryKey& settings)
{
    return std::make_unique<platform::DocumentTemplate>(
        141, [&settings] { return std::make_unique<GameDocument>(settings); },
        [] { return std::make_unique<ProgramFrame>(); }, [] { return std::make_unique<BoardView>(); });
}

PallomarApp::PallomarApp()
    : ChessApp(&MakeChessTemplate)
{
    SetTitle("Chess");
}

bool PallomarApp::OnStartUp()
{
    // The music's random order.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    stopSignals_.Start();
    if (!ChessApp::OnStartUp())
        return false;
    // The framework has shown the main window; then the start-up picture.
    auto* frame = dynamic_cast<::MainWindow*>(MainWindow());
    if (frame == nullptr)
        return false;
    if (platform::Bitmap icon; LoadProgramIcon(icon))
        frame->SetIcon(icon);
    frame->ShowSplash();
    stopSignals_.Watch(frame->Handle());
    // Damaged settings are told once, over the face: without a word the player would
    // only find the preferences and saved games gone.
    if (const std::string problem = SettingsProblemText(SettingsKey()); !problem.empty())
        platform::ShowMessageBox(frame, problem, Title(), platform::MessageBoxIcon::Warning);
    return true;
}

int PallomarApp::OnExit()
{
    const int code = ChessApp::OnExit();
    stopSignals_.Stop();
    return code;
}

std::string SettingsProblemText(const platform::RegistryKey& settings)
{
    std::string text = settings.Problem();
    if (text.empty())
        return text;
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLineAction::Help;
            line.text = HelpText;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLineAction::Version;
            line.text = std::string("pallomar ") + PALLOMAR_VERSION + "\n";
            return line;
        }
        line.action = CommandLineAction::Error;
        line.text = "pallomar: unknown " +
            std::string(argument.starts_with('-') ? "option" : "argument") + " '" + argument +
            "'; the game takes no arguments (try --help)\n";
        line.exitCode = 2;
        return line;
    }
    return line;
}

int RunProgram(const std::vector<std::string>& arguments)
{
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLineAction::Help:
    case CommandLineAction::Version:
        std::fputs(line.text.c_str(), stdout);
        return 0;
    case CommandLineAction::Error:
        std::fputs(line.text.c_str(), stderr);
        return line.exitCode;
    case CommandLineAction::Run:
        break;
    }
    UsePlayersLanguage();
    PallomarApp app;
    return app.Run();
}
