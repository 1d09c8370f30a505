#include "app/frame/main_window.h"

#include <cstdio>

#include "app/frame/captured_pieces_view.h"
#include "app/frame/frame_dialogs.h"
#include "game/game_commands.h"
#include "game/game_document.h"
#include "game/resume.h"
#include "platform/files/program_folders.h"
#include "platform/shell/shell_open.h"
#include "platform/window/blocking_wait.h"
#include "platform/window/desktop_services.h"
#include "skin/board_skin.h"
#include "skin/layout_script.h"
#include "ui/board_view.h"
#include "ui/clock_view.h"
#include "ui/game_dialogs.h"
#include "ui/level_dialog.h"
#include "ui/turn_sign.h"

namespace {

// A file of the program's own beside the skin (the start-up picture, the shortcuts):
// from a portable start folder, else from the installed data folders. Empty when
// there is none.
std::string ProgramFile(std::string_view name)
{
    return platform::FindDataFile(name, platform::StartFolderUse::WhenPortable);
}

// The start-up picture, decoded from a file rather than a resource, at its own size.
class SplashView : public platform::Window {
public:
    explicit SplashView(const SkinImage& picture)
        : picture_(picture)
    {
    }

protected:
    bool OnEraseBackground(platform::Surface& surface) override
    {
        picture_.DrawWhole(surface, platform::RasterOp::Copy);
        return true;
    }

private:
    const SkinImage& picture_;
};

}  // namespace

std::string_view LinkFile(int commandId)
{
    // In the order of the buttons URL1 to URL4.
    static constexpr std::string_view Files[CommandLinkCount] = {
        "website.url", "moregames.url", "tellafriend.url", "subscribe.url"};
    if (commandId < CommandFirstLink || commandId > CommandLastLink)
        return {};
    return Files[commandId - CommandFirstLink];
}

bool ExitConfirmed(int result) { return result == 1; }

std::optional<Side> NewGameSide(int result)
{
    if (result == NewGameBlackResult)
        return Black;
    if (result == NewGameWhiteResult)
        return White;
    return std::nullopt;
}

const AlphaImage* SkinPiecePictures::PiecePicture(int piece) const
{
    const PieceSprite* sprite = skin_ != nullptr ? skin_->Sprite(piece) : nullptr;
    return sprite != nullptr && !sprite->Plain().IsEmpty() ? &sprite->Plain() : nullptr;
}

MainWindow::MainWindow()
{
    // Decoded before the window exists: its size places the face on the desktop.
    face_.LoadJpegResource("face2d");
}

MainWindow::~MainWindow() = default;

void MainWindow::PlaceFace()
{
    const platform::Rect desktop = platform::DesktopRect();
    const platform::Point corner{desktop.left + (desktop.Width() - face_.Width()) / 2,
        desktop.top + (desktop.Height() - face_.Height()) / 2};
    faceRect_ = platform::Rect::FromSize(corner, face_.GetSize());
}

bool MainWindow::PreCreateWindow(platform::FrameCreateParams& params)
{
    // The face centred on the desktop.
    PlaceFace();
    // No caption, border or menu; the accelerators stay active.
    params.rect = platform::DesktopRect();
    params.styleBits = platform::style::Visible | platform::style::DoubleClicks;
    params.title = "Chess";
    return true;
}

bool MainWindow::OnCreateClient(platform::FrameCreateContext* context)
{
    chess_ = context != nullptr ? dynamic_cast<GameDocument*>(context->document) : nullptr;
    const std::optional<MainLayout> layout = ReadMainLayout("buttons");
    if (chess_ == nullptr || !layout) {
        std::fprintf(stderr, "pallomar: cannot start: %s\n",
            chess_ == nullptr ? "the main window has no game document"
                              : "the layout script BUTTONS is missing");
        return false;
    }
    // The face line reloads the face; a picture that does not decode (its message
    // shown) leaves the one decoded before.
    if (!layout->face.empty()) {
        SkinImage reloaded;
        if (reloaded.LoadJpegResource(layout->face)) {
            face_ = std::move(reloaded);
            PlaceFace();
        }
    }
    const platform::Point corner = FaceCorner();
    BoardView* board = nullptr;
    ClockView* clock = nullptr;
    MoveListView* log = nullptr;
    CapturedPiecesView* figures = nullptr;
    for (const MainElement& element : layout->elements) {
        if (const auto* jbut = std::get_if<ButtonElement>(&element)) {
            auto button = std::make_unique<ImageButton>();
            if (button->Build(*jbut, this, corner, true))
                buttons_.push_back(std::move(button));
        } else if (const auto* text = std::get_if<TextElement>(&element)) {
            auto pane = std::make_unique<SkinText>();
            if (pane->Build(*text, this, corner))
                textPanes_.push_back(std::move(pane));
        } else if (const auto* displayLine = std::get_if<DisplayElement>(&element)) {
            std::unique_ptr<platform::View> view = context->newView ? context->newView() : nullptr;
            auto* display = dynamic_cast<BoardView*>(view.get());
            if (board == nullptr && display != nullptr &&
                display->CreateFromLayout(*this, *displayLine, corner, *chess_)) {
                display->SetAutoDelete(true);
                board = display;
                pieces_.SetSkin(&display->Skin());
                view.release();
            }
        } else if (const auto* clockLine = std::get_if<ClockElement>(&element)) {
            auto view = std::make_unique<ClockView>(*chess_);
            if (clock == nullptr && view->CreateFromLayout(this, &face_, *clockLine, corner)) {
                clock_ = std::move(view);
                clock = clock_.get();
            }
        } else if (const auto* logLine = std::get_if<LogElement>(&element)) {
            auto view = std::make_unique<MoveListView>();
            if (log == nullptr) {
                // The engine log starts with the move list, its column header first.
                chess_->OpenEngineLog(platform::StateFile(EngineLogFile));
            }
            if (log == nullptr && view->CreateFromLayout(this, &face_, *logLine, corner)) {
                view->ShowRecord(&chess_->Record());
                view->SetAutoDelete(true);
                view->AttachDocument(chess_);
                view->SetPiecePictures(&pieces_);
                log = view.release();
            }
        } else if (const auto* figsLine = std::get_if<FiguresElement>(&element)) {
            auto view = std::make_unique<CapturedPiecesView>();
            if (figures == nullptr &&
                view->CreateFromLayout(this, &face_, *figsLine, corner, *chess_, &pieces_)) {
                view->SetAutoDelete(true);
                figures = view.release();
            }
        }
    }
    // Without any of the four views the program cannot start.
    const char* missing = board == nullptr ? "the board view (the board skin did not load)"
        : clock == nullptr                 ? "the clocks"
        : log == nullptr                   ? "the move list"
        : figures == nullptr               ? "the captured-pieces strip"
                                           : nullptr;
    if (missing != nullptr) {
        std::fprintf(
            stderr, "pallomar: cannot start: %s could not be built from BUTTONS\n", missing);
        return false;
    }
    // The sign of whose turn it is; the game goes on without it.
    turnSign_ = std::make_unique<TurnSign>();
    if (!turnSign_->Create(this, &face_, corner, *chess_))
        chess_->SetTurnSign(nullptr);
    boardView_ = board->Handle();
    logView_ = log->Handle();
    figuresView_ = figures->Handle();
    // The document reaches this frame's messages and its dialogs.
    chess_->SetFrame(this);
    dialogs_ = std::make_unique<FaceDialogs>(DialogPlace{this, FaceCorner()}, board);
    chess_->SetDialogs(dialogs_.get());
    // The music and the link buttons whose shortcuts exist.
    StartMusic();
    ShowLinkButtons();
    SetActiveView(board);
    return true;
}

void MainWindow::StartMusic()
{
    // Never a walk of the folder the program happens to start in, unless it is portable.
    const std::string folder = platform::MusicFolder(platform::FolderEnvironment::Current());
    music_.SetTracks(folder.empty() ? std::vector<MusicTrack>{} : FindMusic(folder));
    music_.CreateWindow(*this);
    music_.Play(MusicOn());
}

bool MainWindow::MusicOn() const { return chess_ != nullptr && chess_->Prefs().mp3Music; }

void MainWindow::ShowLinkButtons()
{
    for (int id = CommandFirstLink; id <= CommandLastLink; ++id) {
        if (ImageButton* button = FindButton(id))
            button->Show(!ProgramFile(LinkFile(id)).empty());
    }
}

ImageButton* MainWindow::FindButton(int id) const
{
    for (const auto& button : buttons_) {
        if (button->Id() == id)
            return button.get();
    }
    return nullptr;
}

BoardView* MainWindow::FindBoardView() const { return dynamic_cast<BoardView*>(FromHandle(boardView_)); }
ClockView* MainWindow::Clocks() const
{
    return clock_ && clock_->Exists() ? clock_.get() : nullptr;
}
MoveListView* MainWindow::LogView() const { return dynamic_cast<MoveListView*>(FromHandle(logView_)); }
CapturedPiecesView* MainWindow::FiguresView() const
{
    return dynamic_cast<CapturedPiecesView*>(FromHandle(figuresView_));
}

void MainWindow::ShowSplash()
{
    SkinImage picture;
    const std::string splash = ProgramFile(SplashFile);
    if (splash.empty() || !picture.LoadJpegFile(splash))
        return;
    SplashView view(picture);
    const platform::Point at{faceRect_.left + (face_.Width() - picture.Width()) / 2,
        faceRect_.top + (face_.Height() - picture.Height()) / 2};
    if (!view.Create(this, platform::Rect::FromSize(at, picture.GetSize()),
            platform::style::Child | platform::style::Visible, SplashViewId)) {
        return;
    }
    view.UpdateNow();
    platform::BlockFor(SplashMilliseconds);
    view.Destroy();
}

void MainWindow::ShowMessage(std::string_view text) { RunFadingMessage(text, this, FaceCorner()); }

bool MainWindow::OnCommand(int commandId, int code, platform::Window* from)
{
    // A press on the clocks or the move list makes them active; the commands of the
    // face still go to the board view first.
    if (BoardView* board = FindBoardView())
        SetActiveView(board);
    return FrameWindow::OnCommand(commandId, code, from);
}

bool MainWindow::HandleCommand(int commandId, int code)
{
    (void)code;
    if (chess_ == nullptr)
        return false;
    switch (commandId) {
    case CommandExit:
        ExitSequence();
        return true;
    case CommandLoadButton:
        return chess_->HandleCommand(CommandLoadGame, 0);
    case CommandNewGameButton:
        NewGameCommand();
        return true;
    case CommandSaveButton:
        return chess_->HandleCommand(CommandSaveGame, 0);
    case CommandSoundEffects:
        chess_->ToggleSoundEffects();
        ShowMessage(chess_->Prefs().beepAfterMove ? SoundOnText : SoundOffText);
        return true;
    case CommandRotateButton:
        chess_->Rotate();
        return true;
    case CommandSearchLimits:
        SearchLimitsCommand();
        return true;
    case CommandLevel:
        LevelCommand();
        return true;
    default:
        break;
    }
    if (commandId >= CommandFirstLink && commandId <= CommandLastLink) {
        // A shell failure is ignored.
        platform::ShellOpen(ProgramFile(LinkFile(commandId)), platform::ShowCommand::Show);
        return true;
    }
    return false;
}

void MainWindow::ExitSequence()
{
    // A close request while the exit dialog is open is that dialog's business.
    if (exiting_ || chess_ == nullptr)
        return;
    // A running search stops first; the held exit comes back here.
    if (chess_->RunWhenIdle(CommandExit))
        return;
    // The exit dialog; only a confirmed exit goes on.
    exiting_ = true;
    const int result = RunFrameDialog("exit", this, FaceCorner());
    exiting_ = false;
    if (!ExitConfirmed(result))
        return;
    // The exit shortcut and program while the frame still exists, each only when
    // its file does; the shell service starts them directly, never through a shell,
    // and the program only when it is the user's own executable.
    if (const std::string found = ProgramFile(ExitShortcutFile); !found.empty())
        platform::ShellOpen(found, platform::ShowCommand::Show);
    if (const std::string found = ProgramFile(ExitProgramFile); !found.empty())
        platform::StartProgramFile(found, platform::ShowCommand::ShowRestored);
    Destroy();
}

void MainWindow::NewGameCommand()
{
    const std::optional<Side> side = NewGameSide(RunFrameDialog("new_game", this, FaceCorner()));
    if (side)
        chess_->NewGame(*side);
}

void MainWindow::SearchLimitsCommand()
{
    // A running search stops first; the dialog opens once it has unwound.
    if (chess_->RunWhenIdle(CommandSearchLimits))
        return;
    GameDocument& chess = *chess_;
    RunSearchLimitsDialog(this, FaceCorner(), chess.Prefs().primary, chess.Prefs().secondary,
        [&chess](const TimeControl& primary, const TimeControl& secondary) {
            chess.ApplySearchLimits(primary, secondary);
        });
}

void MainWindow::LevelCommand()
{
    // A running search stops first; the dialog opens once it has unwound.
    if (chess_->RunWhenIdle(CommandLevel))
        return;
    const int level = ChooseLevel(chess_->Level(), DialogPlace{this, FaceCorner()});
    if (level >= 0)
        chess_->SetLevel(level);
}

bool MainWindow::OnEraseBackground(platform::Surface& surface)
{
    surface.Fill(ClientRect(), SurroundColor);
    if (!face_.IsEmpty()) {
        face_.DrawPart(surface, faceRect_, platform::Rect::FromSize({0, 0}, face_.GetSize()),
            platform::RasterOp::Copy);
    }
    return true;
}

platform::HitArea MainWindow::OnHitTest(platform::Point desktopPoint)
{
    if (platform::Rect::FromSize({0, 0}, CaptionStrip).Contains(DesktopToClient(desktopPoint)))
        return platform::HitArea::Caption;
    return FrameWindow::OnHitTest(desktopPoint);
}

void MainWindow::OnClose() { ExitSequence(); }

std::int64_t MainWindow::OnProgramMessage(
    std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (id == platform::MediaNotifyMessage) {
        music_.OnModeChanged(static_cast<platform::MediaMode>(first), MusicOn());
        return 0;
    }
    return FrameWindow::OnProgramMessage(id, first, second);
}

void MainWindow::OnDestroy()
{
    music_.Stop();
    // The game as it stands, for the next start; the move list's record still exists.
    if (chess_ != nullptr)
        chess_->KeepForResume(platform::StateFile(ResumeFile));
    if (chess_ != nullptr) {
        chess_->SetFrame(nullptr);
        chess_->SetDialogs(nullptr);
        chess_->SetBoardView(nullptr);
        chess_->SetTurnSign(nullptr);
    }
    if (MoveListView* log = LogView())
        log->ShowRecord(nullptr);
    FrameWindow::OnDestroy();
}
