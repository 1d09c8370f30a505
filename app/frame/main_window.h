#pragma once
// The program's only top-level window: a borderless window over the whole desktop
// with the main face centred on it. It builds the face's buttons, text panes, board
// view, clocks, log view and captured-pieces strip from BUTTONS, turns the buttons'
// clicks into the game's commands, opens the exit and new-game dialogs, plays the
// background music and shows the game's fading messages.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/background_music.h"
#include "game/command_ids.h"
#include "game/ports.h"
#include "platform/framework/frame_window.h"
#include "platform/gfx/color.h"
#include "rules/square.h"
#include "skin/image_button.h"
#include "skin/skin_image.h"
#include "skin/skin_text.h"
#include "ui/clock_view.h"
#include "ui/move_list_view.h"
#include "ui/turn_sign.h"

class GameDocument;
class FaceDialogs;
class CapturedPiecesView;
class BoardView;
struct BoardSkin;


inline constexpr char SoundOnText[] = "Звуковые эффекты включены";
inline constexpr char SoundOffText[] = "Звуковые эффекты выключены";

// The shortcut file behind a link button (CommandFirstLink to CommandLastLink),
// relative to the current folder; empty for any other id.
std::string_view LinkFile(int commandId);
// Opened and started at exit, when they exist.
inline constexpr char ExitShortcutFile[] = "play.url";
inline constexpr char ExitProgramFile[] = "fscommand/wgame.exe";
inline constexpr char SplashFile[] = "logo.jpg";

// The new-game dialog's buttons BLACK and WHITE, as its results.
inline constexpr int NewGameBlackResult = 2000;
inline constexpr int NewGameWhiteResult = 2001;

// What the dialogs' results mean to the frame. Only OK_EXIT (1) confirms the exit;
// only BLACK and WHITE start a new game. Every other result, the cancel buttons',
// Escape's and -1 of a dialog that could not open, is a cancel.
bool ExitConfirmed(int result);
// The side the user takes; nothing for a cancel.
std::optional<Side> NewGameSide(int result);

// The pieces' flat pictures of a board skin, as the log view and the figures strip
// draw them.
class SkinPiecePictures : public PiecePictures {
public:
    void SetSkin(const BoardSkin* skin) { skin_ = skin; }
    const AlphaImage* PiecePicture(int piece) const override;

private:
    const BoardSkin* skin_ = nullptr;
};

class MainWindow : public platform::FrameWindow, public FramePort {
public:
    static constexpr platform::Color SurroundColor = platform::Rgb(0, 26, 20);
    // The strip at the window's top-left corner that drags the window.
    static constexpr platform::Size CaptionStrip{662, 41};
    static constexpr int SplashViewId = 200;
    static constexpr int SplashMilliseconds = 3000;

    // Decodes the main face "face2d" (its size places the face on the desktop).
    MainWindow();
    ~MainWindow() override;

    // The start-up picture "logo.jpg" (of a portable start folder, else of the installed
    // data) over the face for three seconds (blocking); nothing, and no wait, without it.
    void ShowSplash();
    // FramePort: the text in a fading message over the face; returns when it is gone.
    void ShowMessage(std::string_view text) override;

    bool HandleCommand(int commandId, int code) override;
    // The exit button and the desktop's close request: the exit dialog, and on its
    // confirmation the exit shortcut and program, then the window goes.
    void ExitSequence();

    const platform::Rect& FaceRect() const { return faceRect_; }
    platform::Point FaceCorner() const { return {faceRect_.left, faceRect_.top}; }
    const SkinImage& Face() const { return face_; }
    const std::vector<std::unique_ptr<ImageButton>>& Buttons() const { return buttons_; }
    ImageButton* FindButton(int id) const;
    const std::vector<std::unique_ptr<SkinText>>& TextPanes() const { return textPanes_; }
    BoardView* FindBoardView() const;
    ClockView* Clocks() const;
    const TurnSign* Sign() const { return turnSign_.get(); }
    MoveListView* LogView() const;
    CapturedPiecesView* FiguresView() const;
    const BackgroundMusic& Music() const { return music_; }
    BackgroundMusic& Music() { return music_; }
    // Why the client could not be built; empty when it was.
    const std::string& BuildError() const { return buildError_; }

protected:
    bool PreCreateWindow(platform::FrameCreateParams& params) override;
    bool OnCreateClient(platform::FrameCreateContext* context) override;
    bool OnCommand(int commandId, int code, platform::Window* from) override;
    bool OnEraseBackground(platform::Surface& surface) override;
    platform::HitArea OnHitTest(platform::Point desktopPoint) override;
    void OnClose() override;
    std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second) override;
    void OnDestroy() override;

private:
    void PlaceFace();
    void NewGameCommand();
    void SearchLimitsCommand();
    void LevelCommand();
    void StartMusic();
    void ShowLinkButtons();
    bool MusicOn() const;

    SkinImage face_;
    platform::Rect faceRect_;
    std::vector<std::unique_ptr<ImageButton>> buttons_;
    std::vector<std::unique_ptr<SkinText>> textPanes_;
    // The clocks' display owns its digits view, a window of its own, so the frame
    // deletes it once every window is gone; the other views belong to the window
    // tree, and the frame keeps their handles.
    std::unique_ptr<ClockView> clock_;
    // The turn sign's two windows, deleted with it once every window is gone.
    std::unique_ptr<TurnSign> turnSign_;
    platform::WindowHandle boardView_ = 0;
    platform::WindowHandle logView_ = 0;
    platform::WindowHandle figuresView_ = 0;
    GameDocument* chess_ = nullptr;
    // The document's dialogs over the face.
    std::unique_ptr<FaceDialogs> dialogs_;
    SkinPiecePictures pieces_;
    BackgroundMusic music_;
    std::string buildError_;
    bool exiting_ = false;
};
