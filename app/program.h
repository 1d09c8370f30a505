#pragma once
// The program: the command line, and the application object with the document
// template that binds the game document, the main frame and the board view.

#include <memory>
#include <string>
#include <vector>

#include "app/chess_app.h"
#include "app/stop_signals.h"
#include "platform/framework/document_template.h"
#include "platform/gfx/bitmap.h"
#include "platform/registry/registry_key.h"

// The template of resource 141: GameDocument (on the settings key), MainWindow, BoardView.
std::unique_ptr<platform::DocumentTemplate> MakeChessTemplate(platform::RegistryKey& settings);

// The program's icon, built into it: the picture the desktop entry installs
// (app/pallomar.png, 72 x 72). False when it does not decode.
bool LoadProgramIcon(platform::Bitmap& out);

// Chooses the catalogue of the player's language (platform/text/translation.h) from
// the locale folders of the start folder and of the install.
void UsePlayersLanguage();

class PallomarApp : public ChessApp {
public:
    PallomarApp();
    // The stop signals' handlers, the services, the document and its frame, then the
    // main window shown with the program's icon, its start-up picture, and a box that
    // tells of settings found damaged.
    bool OnStartUp() override;
    int OnExit() override;

private:
    StopSignals stopSignals_;
};

// The settings key's problem found at start (lines left out and the file kept aside,
// or a file that cannot be read), as the sentence the start-up box shows; empty when
// there was none.
std::string SettingsProblemText(const platform::RegistryKey& settings);

enum class CommandLineAction { Run, Help, Version, ExportPgn, ImportPgn, Error };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    // What to print: the help or version text on standard output, the error on
    // standard error.
    std::string text;
    int exitCode = 0;
    int slot = -1;     // the PGN forms' slot, 0 for the first
    std::string file;  // --import-pgn's file
};

// The program takes --help, --version, --export-pgn N and --import-pgn FILE N (N a
// slot from 1 to 6, as the slot dialogs list them); anything else is an error that
// names it (exit code 2).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The registry value that fixes the display factor ("1.35"; PALLOMAR_SCALE comes
// first), and that factor in hundredths: 0, the largest the display takes, when it
// is missing or no factor.
inline constexpr char DisplayScaleValue[] = "Display Scale";
int PreferredScalePercent(platform::RegistryKey& key);

// main without the process: parses, prints, runs. The exit code.
int RunProgram(const std::vector<std::string>& arguments);
