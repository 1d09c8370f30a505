/*
 * Turns the command line into one of two courses: a short form that prints or converts something
 * and returns, or the game in its window. RunProgram parses first and acts on the result; for the
 * game it sets the language and the display factor, then builds the application object and runs
 * it. The stop signals frame that run: their handlers go in before the rest of the start-up, learn
 * the window once it exists, and come out after the rest of the exit. The chess template joins the
 * document, the view and a frame that knows of those signals.
 */
#include "app/program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <span>

#include "ui/board_view.h"
#include "game/game_document.h"
#include "game/pgn_archive.h"
#include "game/saved_games.h"
#include "platform/backend/desktop.h"
#include "platform/backend/scaling.h"
#include "platform/files/program_folders.h"
#include "game/resume.h"
#include "skin/program_key.h"
#include "platform/controls/message_box.h"
#include "platform/gfx/image_io.h"
#include "platform/text/translation.h"
#include "app/frame/main_window.h"

#ifndef PALLOMAR_VERSION
// Used when the build defines no version; --version then prints "pallomar 0".
#define PALLOMAR_VERSION "0"
#endif

// The two symbols mark the first byte of the built-in PNG and the place just past its last one. No
// length is stored: LoadProgramIcon gets it from the distance between them.
extern "C" const std::uint8_t pallomar_icon_png[];
extern "C" const std::uint8_t pallomar_icon_png_end[];

namespace {

// The slot range and the scale range are written out by hand here, so a change to SlotCount or to
// the accepted factors has to be made in this text too.
constexpr char HelpText[] =
    "Usage: pallomar [--help | --version]\n"
    "       pallomar --export-pgn N          print saved game N (1 to 6) as PGN\n"
    "       pallomar --import-pgn FILE N     store the first game of a PGN file as\n"
    "                                        saved game N (1 to 6)\n"
    "\n"
    "A chess game against the computer in a window over the whole desktop.\n"
    "Drag the pieces with the mouse; the buttons of the face and the keys\n"
    "Ctrl+N (new game), Ctrl+T (take back), Ctrl+F (forward), Ctrl+G (go),\n"
    "Ctrl+W or Ctrl+B (computer plays), Ctrl+R (rotate), Ctrl+S (game moves).\n"
    "Every saved and every finished game is added to\n"
    "$XDG_DATA_HOME/pallomar/games.pgn (~/.local/share/pallomar/games.pgn).\n"
    "\n"
    "Environment:\n"
    "  PALLOMAR_SCALE=F                 the face drawn F times larger (1 to 8, such as\n"
    "                                   1.35; 1 pixel for pixel); by default the\n"
    "                                   largest that leaves a 1024x768 desktop\n"
    "  PALLOMAR_BACKEND=sdl|offscreen   the real desktop (default) or none\n"
    "  PALLOMAR_DESKTOP_SIZE=WxH        the offscreen desktop's size (1024x768)\n"
    "  PALLOMAR_DISPLAY_SIZE=WxH        an offscreen display, shown at the factor\n"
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
        // The request stays set once a signal has come, so every later close takes this branch,
        // also one the player causes.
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
    // A missing catalogue does not stop the start; it only leaves a line on standard error.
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
    // The document factory keeps a reference to the settings key and runs later than this call, so
    // the key must outlive the template. The frame factory makes a ProgramFrame, since a plain
    // MainWindow would ask before closing even on a stop signal.
    return std::make_unique<platform::DocumentTemplate>(
        141, [&settings] { return std::make_unique<GameDocument>(settings); },
        [] { return std::make_unique<ProgramFrame>(); }, [] { return std::make_unique<BoardView>(); });
}

// The base gets the function and not a finished template, because a template can only be made with
// a settings key at hand.
PallomarApp::PallomarApp()
    : ChessApp(&MakeChessTemplate)
{
    // This title is also the caption of the box that reports damaged settings.
    SetTitle("Chess");
}

bool PallomarApp::OnStartUp()
{
    // The music's random order.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Comes before the base's start-up so that a signal during it is remembered: with no window
    // yet nothing is posted, and Watch passes the request on later. The result is not needed, as
    // the game also runs without the handlers. The early returns below need no Stop, because the
    // member's destructor calls it.
    stopSignals_.Start();
    if (!ChessApp::OnStartUp())
        return false;
    // The framework has shown the main window; then the start-up picture.
    auto* frame = dynamic_cast<::MainWindow*>(MainWindow());
    // The leading :: in the cast names the class; inside this class a plain MainWindow is the
    // application's method. The cast gives null for a frame of another type as well as for none.
    if (frame == nullptr)
        return false;
    // The icon is optional: when it does not decode, the window simply goes without.
    if (platform::Bitmap icon; LoadProgramIcon(icon))
        frame->SetIcon(icon);
    frame->ShowSplash();
    // The game the last run ended with, when there is one to take up.
    if (auto* chess = dynamic_cast<GameDocument*>(Template()->CurrentDocument()))
        chess->RestoreResumed(platform::StateFile(ResumeFile));
    // Set before the box below, so that a signal arriving while the box waits already has a window
    // to go to.
    stopSignals_.Watch(frame->Handle());
    // Damaged settings are told once, over the face: without a word the player would
    // only find the preferences and saved games gone.
    if (const std::string problem = SettingsProblemText(SettingsKey()); !problem.empty())
        platform::ShowMessageBox(frame, problem, Title(), platform::MessageBoxIcon::Warning);
    return true;
}

int PallomarApp::OnExit()
{
    // The handlers stay in place during the base's exit, so a first signal in that time is caught
    // and does not cut the clean-up short. Stop then puts the earlier handlers back.
    const int code = ChessApp::OnExit();
    stopSignals_.Stop();
    return code;
}

std::string SettingsProblemText(const platform::RegistryKey& settings)
{
    std::string text = settings.Problem();
    if (text.empty())
        return text;
    // Only a plain a to z is raised, by its distance from 'a'; any other first character stays.
    // "file cannot be read" becomes "File cannot be read."
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

namespace {

CommandLine CommandLineError(std::string text)
{
    CommandLine line;
    // Exit code 2 marks a wrong command line; an export or import that fails returns 1.
    line.action = CommandLineAction::Error;
    line.text = "pallomar: " + text + " (try --help)\n";
    line.exitCode = 2;
    return line;
}

// "1" to "6" as the slot 0 to 5; -1 for anything else.
int SlotOfArgument(const std::string& text)
{
    // The length test comes first, so text[0] is read only when there is one character; "", "01"
    // and "10" are refused. With six slots '1' + 6 is '7', the first digit refused. One digit can
    // name nine slots at most.
    if (text.size() != 1 || text[0] < '1' || text[0] >= '1' + SlotCount)
        return -1;
    return text[0] - '1';
}

// --export-pgn N, --import-pgn FILE N: the whole command line.
CommandLine ParsePgnForm(const std::vector<std::string>& arguments)
{
    // The caller has checked that there is a first argument and that it is one of the two options.
    const std::string& option = arguments[0];
    const bool import = option == "--import-pgn";
    // The count includes the option itself. The slot comes last in both forms, so arguments[count
    // - 1] finds it: index 2 for the import, 1 for the export. In "--export-pgn --help" the second
    // word is therefore taken as a slot and refused.
    const std::size_t count = import ? 3 : 2;
    if (arguments.size() != count)
        return CommandLineError(option +
            (import ? " takes a file and a slot number from 1 to 6"
                    : " takes a slot number from 1 to 6"));
    CommandLine line;
    line.action = import ? CommandLineAction::ImportPgn : CommandLineAction::ExportPgn;
    line.slot = SlotOfArgument(arguments[count - 1]);
    if (line.slot < 0)
        return CommandLineError("'" + arguments[count - 1] + "' is no slot; the slots are 1 to " +
            std::to_string(SlotCount));
    if (import)
        line.file = arguments[1];
    return line;
}

// The export: slot's game on standard output, or the reason there is none.
int ExportPgn(platform::RegistryKey& key, int slot)
{
    std::string pgn, problem;
    const bool written = SlotToPgn(key, slot, pgn, problem);
    // A problem may be reported even when a game was written, so it is printed in either case and
    // only the return value decides the exit code. Standard error keeps it out of a redirected
    // PGN.
    if (!problem.empty())
        std::fprintf(stderr, "pallomar: %s\n", problem.c_str());
    if (!written)
        return 1;
    std::fputs(pgn.c_str(), stdout);
    // Output is buffered, so a full disk may show only at the flush; it then becomes exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int ImportPgn(platform::RegistryKey& key, const std::string& file, int slot)
{
    std::ifstream in(file, std::ios::binary);
    std::string text;
    // The empty second iterator stands for the end of the stream, so the whole file is taken. An
    // empty file gives an empty text, which is left to StorePgnInSlot to judge.
    if (in.is_open())
        text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "pallomar: %s cannot be read\n", file.c_str());
        return 1;
    }
    std::string problem;
    // The message relies on StorePgnInSlot leaving the slot alone when it returns false. Slots
    // count from 0 inside, so index 2 is reported as slot 3.
    if (!StorePgnInSlot(key, slot, text, problem)) {
        std::fprintf(stderr, "pallomar: %s: %s; slot %d is unchanged\n", file.c_str(),
            problem.c_str(), slot + 1);
        return 1;
    }
    return 0;
}

}  // namespace

int PreferredScalePercent(platform::RegistryKey& key)
{
    int percent = 0;
    const std::string text = key.ReadString(DisplayScaleValue, "");
    // A missing value reads as the empty default and gives 0 without a word; only a text that is
    // there but does not parse is reported. "1.35" gives 135.
    if (!text.empty() && !platform::ParseScale(text, percent)) {
        std::fprintf(stderr,
            "pallomar: the setting \"%s\" = \"%s\" is no factor from 1 to 8; the face takes "
            "the largest that fits\n",
            DisplayScaleValue, text.c_str());
        // Drops whatever the failed parse may have left in percent.
        percent = 0;
    }
    return percent;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // The PGN forms count only as the first argument; further back they are never reached, since
    // the loop below returns on its first pass.
    if (!arguments.empty() && (arguments[0] == "--export-pgn" || arguments[0] == "--import-pgn"))
        return ParsePgnForm(arguments);
    // Each path through the body returns, so the first argument alone decides: "--help x" prints
    // the help, "x --help" is an error. With no arguments the loop is skipped and the line keeps
    // its default action, Run.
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
            "'; the game takes no other arguments (try --help)\n";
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
    case CommandLineAction::ExportPgn:
    case CommandLineAction::ImportPgn: {
        // The PGN forms work straight on the settings key and return before a language is chosen
        // or an application object made.
        platform::RegistryKey key;
        key.OpenUserKey(ProgramKeyPath);
        return line.action == CommandLineAction::ExportPgn ? ExportPgn(key, line.slot)
                                                           : ImportPgn(key, line.file, line.slot);
    }
    case CommandLineAction::Run:
        break;
    }
    UsePlayersLanguage();
    {
        // The block ends this key's life before the application, which has a settings key of its
        // own, is built. The factor must be set by then too, as the start-up already shows the
        // window.
        platform::RegistryKey key;
        key.OpenUserKey(ProgramKeyPath);
        platform::SetPreferredScale(PreferredScalePercent(key));
    }
    PallomarApp app;
    return app.Run();
}
