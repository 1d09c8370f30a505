// gallery [--sdl] FOLDER: opens every dialog script of the program over the main face
// and its BUTTONS layout and writes one PNG a screen into FOLDER (BUTTONS.png for the
// main face alone, then NAME.png for each dialog script). It runs on the offscreen
// desktop, or with --sdl in real windows on the SDL desktop. It prints a line per
// screen with the controls the script lists and those that were built with their
// pictures, and every message the skin would have shown; it exits with 1 when any
// control or picture is missing. The template dialogs (promotion, game moves) and a
// message box follow (dialog_NUMBER.png; message_box.png offscreen only). The texts
// are in the language of the locale, as the program shows them. First of all, the
// program itself draws a game offscreen: a hint's marks one move before a mate
// (GAME_HINT.png), then that mate with its result under the moves (GAME_END.png).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "app/frame/main_window.h"
#include "app/program.h"
#include "game/game_document.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/controls/dialog.h"
#include "platform/controls/message_box.h"
#include "platform/files/program_folders.h"
#include "platform/text/translation.h"
#include "platform/window/desktop_services.h"
#include "platform/resources/resource_module.h"
#include "platform/shell/shell_open.h"
#include "platform/sound/audio.h"
#include "rules/notation.h"
#include "ui/board_view.h"
#include "platform/window/window.h"
#include "skin/error_report.h"
#include "skin/image_button.h"
#include "skin/layout_script.h"
#include "skin/skinned_dialog.h"

namespace {

using platform::Point;
using platform::Rect;

std::vector<std::string> messages;

void Record(std::string_view text) { messages.emplace_back(text); }

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
            std::toupper(static_cast<unsigned char>(y));
    });
}

// The main window as far as the skin draws it: the face centred on the desktop and
// the picture buttons of BUTTONS.
class MainFace : public platform::Window {
public:
    bool Build()
    {
        const std::optional<MainLayout> layout = ReadMainLayout("buttons");
        if (!layout || !face_.LoadJpegResource(layout->face))
            return false;
        const Rect desktop = platform::DesktopRect();
        corner_ =
            Point{(desktop.Width() - face_.Width()) / 2, (desktop.Height() - face_.Height()) / 2};
        if (!Create(nullptr, desktop, platform::style::Visible))
            return false;
        for (const MainElement& element : layout->elements) {
            const auto* line = std::get_if<ButtonElement>(&element);
            if (line == nullptr)
                continue;
            ++listed;
            auto button = std::make_unique<ImageButton>();
            if (button->Build(*line, this, corner_, true))
                buttons_.push_back(std::move(button));
        }
        return true;
    }
    Point Corner() const { return corner_; }
    int listed = 0;
    std::size_t Built() const { return buttons_.size(); }

protected:
    bool OnEraseBackground(platform::Surface& surface) override
    {
        surface.Fill(ClientRect(), platform::Rgb(0, 0, 0));
        face_.DrawPart(surface, Rect::FromSize(corner_, face_.GetSize()),
            Rect::FromSize(Point{}, face_.GetSize()), platform::RasterOp::Copy);
        return true;
    }

private:
    SkinImage face_;
    Point corner_;
    std::vector<std::unique_ptr<ImageButton>> buttons_;
};

// What a script lists against what the dialog holds, with pictures.
struct Census {
    int listed = 0;
    int built = 0;
};

Census Count(const SkinnedDialog& dialog, const std::vector<DialogElement>& elements)
{
    Census c;
    for (const DialogElement& e : elements) {
        if (std::holds_alternative<ViewElement>(e))
            continue;
        ++c.listed;
        if (const auto* block = std::get_if<ScrollerElement>(&e))
            c.listed += static_cast<int>(block->buttons.size() + block->images.size());
    }
    // Buttons exist only with both pictures; images, list boxes and progress bars
    // are made without theirs, so those count only with a picture.
    c.built += static_cast<int>(dialog.Buttons().size() + dialog.EditFields().size() +
        dialog.Statics().size() + dialog.TextPanes().size() + dialog.Scrollers().size());
    for (const auto& image : dialog.Images())
        c.built += image->Image().IsEmpty() ? 0 : 1;
    for (const auto& list : dialog.ListBoxes())
        c.built += list->Exists() ? 1 : 0;
    for (const auto& bar : dialog.ProgressBars())
        c.built += bar->ClientRect().Width() > 0 ? 1 : 0;
    for (const auto& scroller : dialog.Scrollers()) {
        for (const auto& image : scroller->Images())
            c.built += image->Image().IsEmpty() ? 0 : 1;
    }
    return c;
}

// A dialog that takes its own picture: a timer on it saves the screenshot once the
// dialog is drawn and on the screen, counts its controls and ends it. The window
// system paints everything that waits before it gives out a timer, so at the first
// tick the dialog and its controls are drawn.
class GalleryDialog : public SkinnedDialog {
public:
    GalleryDialog(const std::string& name, MainFace& main, std::filesystem::path shot)
        : SkinnedDialog(name, main.Corner(), &main)
        , shot_(std::move(shot))
    {
    }
    Census census;

protected:
    bool OnDialogOpen() override
    {
        const bool focusFirst = SkinnedDialog::OnDialogOpen();
        if (!StartTimer(ShotTimerId, ShotDelayMs,
                [this](platform::Window&, std::uint32_t) { TakePicture(); }))
            FinishDialog(0);
        return focusFirst;
    }

private:
    static constexpr std::uint32_t ShotTimerId = 7001;
    static constexpr std::uint32_t ShotDelayMs = 50;

    void TakePicture()
    {
        StopTimer(ShotTimerId);
        platform::PresentNow();
        platform::SaveScreenshot(shot_.string());
        census = Count(*this, *ReadDialogElements(ScriptName()));
        FinishDialog(1);
    }

    std::filesystem::path shot_;
};

// A dialog of a template resource that takes its own picture, as GalleryDialog does.
class TemplateDialog : public platform::Dialog {
public:
    explicit TemplateDialog(std::filesystem::path shot)
        : shot_(std::move(shot))
    {
    }

protected:
    bool OnDialogOpen() override
    {
        if (!StartTimer(7002, 50, [this](platform::Window&, std::uint32_t) {
                StopTimer(7002);
                platform::PresentNow();
                platform::SaveScreenshot(shot_.string());
                FinishDialog(1);
            }))
            FinishDialog(0);
        return true;
    }

private:
    std::filesystem::path shot_;
};

// The program's folders for settings, games, the log and the kept game, pointed at a
// scratch folder while the gallery plays (started there with a copy of the board skin
// library, as a portable start), and given back after.
class ScratchHome {
public:
    ScratchHome()
        : home_(std::filesystem::temp_directory_path() /
              ("pallomar-gallery-" + std::to_string(getpid())))
    {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            kept_.emplace_back(value != nullptr, value != nullptr ? value : "");
            setenv(name, (home_ / name).c_str(), 1);
        }
        std::error_code error;
        start_ = std::filesystem::current_path(error);
        std::filesystem::create_directories(home_ / "run/skin", error);
        // The library of the gallery's start folder, else the build's run folder's.
        for (const std::filesystem::path& from :
            {start_ / SkinLibrary, std::filesystem::path(PALLOMAR_RUN_DIR) / SkinLibrary})
            if (!skinned_)
                skinned_ = std::filesystem::copy_file(from, home_ / "run" / SkinLibrary, error);
        std::filesystem::current_path(home_ / "run", error);
    }
    // The program started there finds its board skin.
    bool Skinned() const { return skinned_; }
    ~ScratchHome()
    {
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            if (kept_[i].first)
                setenv(Names[i], kept_[i].second.c_str(), 1);
            else
                unsetenv(Names[i]);
        }
        std::error_code error;
        std::filesystem::current_path(start_, error);
        std::filesystem::remove_all(home_, error);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    static constexpr const char* Names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
    static constexpr char SkinLibrary[] = "skin/skin01.dll";
    bool skinned_ = false;
    std::filesystem::path home_;
    std::filesystem::path start_;
    std::vector<std::pair<bool, std::string>> kept_;
};

// Until the game is idle, the virtual clock going on meanwhile; false when it never is.
bool Settle(const GameDocument& chess)
{
    for (int i = 0; i < 2000; ++i) {
        platform::ProcessPending();
        if (!chess.Busy() && chess.PendingCommand() == CommandNone)
            return true;
        platform::offscreen::Advance(50);
    }
    return false;
}

// The real program on the offscreen desktop, started as pallomar starts it, plays a
// saved game one move before a mate: the hint marks the mate (GAME_HINT.png), and the
// mate played stays on the face with its result (GAME_END.png).
bool DrawGame(const std::filesystem::path& where)
{
    // The pictures go where FOLDER names from the gallery's own start folder.
    const std::filesystem::path folder = std::filesystem::absolute(where);
    ScratchHome home;
    if (!home.Skinned()) {
        std::printf("GAME: no skin/skin01.dll to start the program with\n");
        return false;
    }
    if (!platform::StartPlatform(platform::BackendKind::Offscreen))
        return false;
    platform::UseVirtualClock();
    platform::SetAudioMode(platform::AudioMode::Recording);
    platform::RecordShellOpens(true);
    bool drawn = false;
    {
        PallomarApp app;
        auto* chess = app.OnStartUp() && app.Template() != nullptr
            ? dynamic_cast<GameDocument*>(app.Template()->CurrentDocument())
            : nullptr;
        auto* frame = dynamic_cast<MainWindow*>(app.MainWindow());
        if (chess != nullptr && frame != nullptr && frame->FindBoardView() != nullptr) {
            // Repeatable replies: two plies, no book, no random offset, no idle search.
            chess->Prefs().randomizeMoves = false;
            chess->Prefs().useBook = false;
            chess->Prefs().thinkWhenIdle = false;
            chess->Prefs().showCompMove = false;
            chess->Prefs().primary = {2, 0, FixedPly};
            const std::string text = "gallery\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6\n";
            chess->SettingsKey().WriteBytes(
                "game3", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
            chess->LoadGame(3);
            bool marked = false;
            if (Settle(*chess)) {
                chess->HandleCommand(CommandHint, 0);
                marked = Settle(*chess) && frame->FindBoardView()->Mark(0) != InvalidSquare;
                platform::PresentNow();
                platform::SaveScreenshot((folder / "GAME_HINT.png").string());
            }
            if (marked && chess->DropPiece(ParseSquare('h', '5'), ParseSquare('f', '7')) &&
                Settle(*chess)) {
                platform::PresentNow();
                platform::SaveScreenshot((folder / "GAME_END.png").string());
                drawn = chess->GameOver();
            }
            std::printf("GAME_HINT: %s\nGAME_END: %s\n", marked ? "marked" : "no marks",
                drawn ? "ended" : "not ended");
        } else {
            std::printf("GAME: the program does not start\n");
        }
        if (app.Template() != nullptr)
            app.Template()->CloseDocument();
        app.OnExit();
    }
    platform::RecordShellOpens(false);
    platform::StopPlatform();
    return drawn;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool sdl = argc == 3 && std::string_view(argv[1]) == "--sdl";
    if (argc != 2 && !sdl) {
        std::fprintf(stderr, "usage: gallery [--sdl] FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    SetSkinErrorReporter(&Record);
    const platform::FolderEnvironment environment = platform::FolderEnvironment::Current();
    platform::UseLanguage(platform::PlayerLanguage(platform::LocaleVariables::Current()),
        platform::LocaleFolders(environment));
    const bool gameDrawn = DrawGame(folder);
    SetSkinErrorReporter(&Record);
    if (!platform::StartPlatform(
            sdl ? platform::BackendKind::Sdl : platform::BackendKind::Offscreen))
        return 2;
    // Offscreen the dialogs' timers come due at once; on SDL they take real time.
    if (!sdl)
        platform::UseVirtualClock();

    bool complete = gameDrawn;
    MainFace main;
    if (!main.Build()) {
        std::printf("BUTTONS: the main face cannot be built\n");
        return 1;
    }
    platform::ProcessPending();
    platform::PresentNow();
    platform::SaveScreenshot((folder / "BUTTONS.png").string());
    std::printf("BUTTONS: %d listed, %zu built\n", main.listed, main.Built());
    complete = complete && static_cast<std::size_t>(main.listed) == main.Built();

    // Every TXT resource is a dialog script but the main layout and the digit font.
    std::vector<std::string> scripts;
    for (const platform::Resource& r : platform::ResourceModule::Program().All()) {
        if (SameText(r.type, "TXT") && !SameText(r.name, "BUTTONS") && !SameText(r.name, "DIGITS"))
            scripts.emplace_back(r.name);
    }
    for (const std::string& name : scripts) {
        messages.clear();
        GalleryDialog dialog(name, main, folder / (name + ".png"));
        // The message's text, as a game event would put it.
        dialog.initialStaticTexts = {"Шах!"};
        const int result = dialog.DoModal();
        const Census& census = dialog.census;
        const bool whole = result == 1 && census.listed == census.built &&
            !dialog.Face().IsEmpty() && messages.empty();
        std::printf("%s: %d listed, %d built%s\n", name.c_str(), census.listed, census.built,
            whole ? "" : " (incomplete)");
        for (const std::string& m : messages)
            std::printf("  %s\n", m.c_str());
        complete = complete && whole;
    }
    for (int id : {124, 133}) {
        TemplateDialog dialog(folder / ("dialog_" + std::to_string(id) + ".png"));
        std::string why;
        const bool loaded = dialog.LoadTemplate(id, why);
        const bool shown = loaded && dialog.DoModal(&main) == 1;
        std::printf("dialog %d: %s\n", id, shown ? "shown" : why.c_str());
        complete = complete && shown;
    }
    if (!sdl) {
        bool taken = false;
        platform::offscreen::SetIdleHandler([&] {
            if (taken)
                return false;
            platform::PresentNow();
            platform::SaveScreenshot((folder / "message_box.png").string());
            platform::offscreen::PressKey(platform::Key::Enter);
            taken = true;
            return true;
        });
        platform::ShowMessageBox(&main,
            "Нет файла skin/skin01.dll\nИскали в: " + environment.startFolder +
                ", /usr/share/pallomar",
            "", platform::MessageBoxIcon::Information);
        platform::offscreen::SetIdleHandler(nullptr);
        std::printf("message box: %s\n", taken ? "shown" : "not shown");
        complete = complete && taken;
    }
    platform::StopPlatform();
    return complete ? 0 : 1;
}
