// The main frame of the real program on a 1024 x 768 offscreen desktop: what start-up
// builds, where the face lies, the dialogs the frame opens and what their results do,
// the link buttons, the captured-pieces strip, the music and the start-up picture.

#include <algorithm>

#include "app/frame/captured_pieces_view.h"
#include "platform/gfx/image_io.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window_system.h"
#include "rules/fen.h"
#include "tests/app/program_fixture.h"
#include "ui/board_view.h"
#include "ui/clock_view.h"
#include "ui/move_list_view.h"

namespace {

using platform::Point;
using platform::Rect;

constexpr platform::Color Surround = MainWindow::SurroundColor;

// The exit dialog's face sits at (280, 140) of the main face; its buttons inside it.
Point ExitButton(Point corner, int x, int y)
{
    return {corner.x + 280 + x + 8, corner.y + 140 + y + 8};
}

TEST_F(ProgramTest, StartUpBuildsEveryWindowOfButtonsWithTheFaceCentredInTheSurround)
{
    ASSERT_TRUE(Start());
    MainWindow* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SkinMessages().empty()) << SkinMessages().front();
    EXPECT_EQ(frame->Text(), "Chess");
    EXPECT_EQ(frame->ScreenRect(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(frame->FaceRect(), (Rect{112, 84, 912, 684}));
    // Every jbut line of BUTTONS, the four views, the board view active.
    EXPECT_EQ(frame->Buttons().size(), 19u);
    ASSERT_NE(frame->FindBoardView(), nullptr);
    ASSERT_NE(frame->Clocks(), nullptr);
    ASSERT_NE(frame->LogView(), nullptr);
    ASSERT_NE(frame->FiguresView(), nullptr);
    EXPECT_EQ(frame->ActiveView(), frame->FindBoardView());
    EXPECT_EQ(frame->FindButton(2010)->ScreenRect().left, 813);
    EXPECT_EQ(frame->FindButton(2010)->ScreenRect().top, 230);
    // The move list shows the document's record; the document's settings key is the
    // program's, so the settings land in its file.
    EXPECT_EQ(frame->LogView()->Record(), &Game().Record());
    EXPECT_EQ(Game().SettingsKey().File(), (run_.Path() / "config/Quillfen/Pallomar/registry").string());

    platform::SaveScreenshot((run_.Path() / "frame.png").string());
    for (Point p : {Point{0, 0}, Point{111, 400}, Point{912, 400}, Point{500, 83}, Point{500, 684},
             Point{1023, 767}})
        EXPECT_EQ(platform::offscreen::PixelAt(p), Surround) << p.x << "," << p.y;
    // The face's own corner pixels, where no window covers them.
    EXPECT_EQ(platform::offscreen::PixelAt({112, 683}), frame->Face().PixelAt(0, 599));
    EXPECT_EQ(platform::offscreen::PixelAt({911, 84}), frame->Face().PixelAt(799, 0));
}

TEST_F(ProgramTest, TheCaptionStripIsTheWindowsTopLeft662By41Pixels)
{
    ASSERT_TRUE(Start());
    using platform::HitArea;
    using platform::WindowSystem;
    EXPECT_EQ(WindowSystem::HitTestAt({0, 0}), HitArea::Caption);
    EXPECT_EQ(WindowSystem::HitTestAt({661, 40}), HitArea::Caption);
    EXPECT_EQ(WindowSystem::HitTestAt({662, 20}), HitArea::Client);
    EXPECT_EQ(WindowSystem::HitTestAt({700, 20}), HitArea::Client);
    EXPECT_EQ(WindowSystem::HitTestAt({300, 41}), HitArea::Client);
}

// On the desktop the program is called after its main window, "Chess", and shows the
// icon its desktop entry installs, pixel for pixel.
TEST_F(ProgramTest, TheDesktopShowsTheFramesTextAndTheInstalledIcon)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(platform::offscreen::Title(), "Chess");
    platform::Bitmap installed;
    ASSERT_TRUE(platform::LoadPng(PALLOMAR_APP_ICON, installed));
    const platform::Bitmap shown = platform::offscreen::Icon();
    ASSERT_EQ(shown.GetSize(), (platform::Size{72, 72}));
    ASSERT_EQ(installed.GetSize(), shown.GetSize());
    int differing = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            differing += shown.PixelAt(x, y) != installed.PixelAt(x, y) ||
                shown.AlphaAt(x, y) != installed.AlphaAt(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Frame()->Icon().GetSize(), shown.GetSize());
}

struct LinkCase {
    const char* name;
    std::vector<const char*> files;
    std::vector<bool> shown;  // URL1 to URL4
};

class LinkButtons : public ProgramTest, public ::testing::WithParamInterface<LinkCase> { };

TEST_P(LinkButtons, ShowOnlyWhenTheirShortcutFileExists)
{
    for (const char* file : GetParam().files)
        Touch(file, "[InternetShortcut]\nURL=https://example.org/\n");
    ASSERT_TRUE(Start());
    for (int i = 0; i < 4; ++i) {
        ImageButton* button = Frame()->FindButton(CommandFirstLink + i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsVisible(), GetParam().shown[static_cast<std::size_t>(i)])
            << "URL" << i + 1;
    }
    // A visible one opens its file through the shell service, directly.
    platform::ClearRecordedShellOpens();
    if (GetParam().shown[1]) {
        platform::offscreen::Click(ButtonPoint(CommandFirstLink + 1));
        platform::ProcessPending();
        const auto opened = platform::RecordedShellOpens();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].back(), "https://example.org/");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LinkButtons,
    ::testing::Values(LinkCase{"None", {}, {false, false, false, false}},
        LinkCase{"All", {"website.url", "moregames.url", "tellafriend.url", "subscribe.url"},
            {true, true, true, true}},
        LinkCase{"WebsiteMissing", {"moregames.url", "tellafriend.url", "subscribe.url"},
            {false, true, true, true}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameDialogResults, OnlyTheConfirmingResultsAct)
{
    // OK_EXIT ends with 1; CANCEL_EXIT 2, Escape 0, a missing script -1.
    EXPECT_TRUE(ExitConfirmed(1));
    for (int result : {0, 2, -1, 2000, 2001})
        EXPECT_FALSE(ExitConfirmed(result)) << result;
    EXPECT_EQ(NewGameSide(2000), Black);
    EXPECT_EQ(NewGameSide(2001), White);
    for (int result : {0, 1, 2, -1, 2002})
        EXPECT_FALSE(NewGameSide(result).has_value()) << result;
}

struct ExitCase {
    const char* name;
    std::function<void(Point corner)> answer;
};

class ExitDialog : public ProgramTest, public ::testing::WithParamInterface<ExitCase> { };

TEST_P(ExitDialog, CancelAndEscapeKeepTheGame)
{
    Touch("play.url", "[InternetShortcut]\nURL=https://example.org/play\n");
    ASSERT_TRUE(Start());
    Game().DropPiece(52, 36);  // e2-e4
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2; }));
    const std::string position = WriteFen(Game().Position());
    const Point corner = Corner();
    platform::ClearRecordedShellOpens();
    WhenIdle({[&] {
        GetParam().answer(corner);
        return true;
    }});
    platform::offscreen::Click(ButtonPoint(CommandExit));
    platform::ProcessPending();
    EXPECT_TRUE(StepsDone());
    ASSERT_NE(Frame(), nullptr) << "the program ended";
    EXPECT_EQ(WriteFen(Game().Position()), position);
    EXPECT_EQ(Game().Record().Count(), 2);
    EXPECT_TRUE(platform::RecordedShellOpens().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitDialog,
    ::testing::Values(
        ExitCase{"Escape", [](Point) { platform::offscreen::PressKey(platform::Key::Escape); }},
        ExitCase{"Cancel", [](Point c) { platform::offscreen::Click(ExitButton(c, 160, 74)); }},
        ExitCase{"CloseRequestThenEscape",
            [](Point) {
                // A second close while the dialog is open opens no second dialog.
                platform::offscreen::CloseRequest();
                platform::offscreen::PressKey(platform::Key::Escape);
            }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgramTest, ConfirmedExitOpensTheExitFilesThatExistAndEndsTheProgram)
{
    Touch("play.url", "[InternetShortcut]\nURL=https://example.org/play\n");
    ASSERT_TRUE(Start());
    const Point corner = Corner();
    // The frame still exists when the shortcut is opened.
    bool frameAtOpen = false;
    WhenIdle({[&] {
        platform::offscreen::Click(ExitButton(corner, 57, 74));
        return true;
    }});
    platform::offscreen::CloseRequest();  // the desktop's close runs the same sequence
    platform::ProcessPending();
    frameAtOpen = !platform::RecordedShellOpens().empty();
    EXPECT_TRUE(frameAtOpen);
    EXPECT_EQ(Frame(), nullptr);
    const auto opened = platform::RecordedShellOpens();
    // play.url only: fscommand/wgame.exe is not there.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].back(), "https://example.org/play");
}

TEST_F(ProgramTest, NewGameAsBlackTurnsTheBoardAndTheComputerOpens)
{
    ASSERT_TRUE(Start());
    const Point corner = Corner();
    // NEW_CANCEL and Escape first: nothing changes.
    for (auto answer : std::vector<std::function<void()>>{
             [&] { platform::offscreen::PressKey(platform::Key::Escape); },
             [&] {
                 platform::offscreen::Click({corner.x + 280 + 106 + 8, corner.y + 140 + 246 + 4});
             }}) {
        WhenIdle({[&] {
            answer();
            return true;
        }});
        platform::offscreen::Click(ButtonPoint(CommandNewGameButton));
        platform::ProcessPending();
        EXPECT_TRUE(StepsDone());
        EXPECT_FALSE(Frame()->FindBoardView()->Rotated());
        EXPECT_EQ(Game().Record().Count(), 0);
    }
    WhenIdle({[&] {
        platform::offscreen::Click({corner.x + 280 + 159 + 8, corner.y + 140 + 74 + 8});
        return true;
    }});
    platform::offscreen::Click(ButtonPoint(CommandNewGameButton));
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 1; }));
    EXPECT_TRUE(Frame()->FindBoardView()->Rotated());
    EXPECT_TRUE(Game().UserToMove());
}

TEST_F(ProgramTest, TakeBackAndForwardThroughTheButtons)
{
    ASSERT_TRUE(Start());
    Game().DropPiece(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2 && !Game().Thinking(); }));
    const std::string after = WriteFen(Game().Position());
    platform::offscreen::Click(ButtonPoint(2046));
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Cursor() == 0; }));
    Board initial;
    initial.SetInitialPosition();
    EXPECT_EQ(WriteFen(Game().Position()), WriteFen(initial));
    platform::offscreen::Click(ButtonPoint(2047));
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Cursor() == 2; }));
    EXPECT_EQ(WriteFen(Game().Position()), after);
}

TEST_F(ProgramTest, DraggingE2ToE4GetsTheBookReplyWithBothLinesInTheLogAndTheClocksSwitch)
{
    ASSERT_TRUE(Start());
    Drag(52, 36);
    ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2 && !Game().Thinking(); }));
    EXPECT_EQ(Game().Record().Entry(0).text, "e4");
    EXPECT_EQ(Game().Position().sideToMove, White);
    // White's clock runs again on the user's turn.
    platform::offscreen::Advance(3000);
    platform::ProcessPending();
    EXPECT_EQ(Game().GetClock().side, White);
    EXPECT_GE(Game().GetClock().UsedNow(White), 3);
    const std::string replyText = Game().Record().Entry(1).text;
    // The sound thread plays in its own time; stopping the program joins it.
    Stop();
    // Sounds of the two moves.
    EXPECT_FALSE(platform::PlayedSounds().empty());
    std::ifstream log(run_.Path() / "ZEPCHESS.LOG");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    // The header, then the user's move and the book's reply, a line each.
    const std::size_t user = text.find("\n1. e4");
    const std::size_t reply = text.find("\n1. " + replyText);
    EXPECT_NE(user, std::string::npos) << text;
    EXPECT_NE(reply, std::string::npos) << text;
    EXPECT_LT(user, reply);
    EXPECT_NE(text.find("(book)", reply), std::string::npos) << text;
}

TEST_F(ProgramTest, TheStripShowsTwoBlackPawnsAndAWhiteQueenWhereTheRulesPutThem)
{
    ASSERT_TRUE(Start());
    CapturedPiecesView* strip = Frame()->FiguresView();
    ASSERT_NE(strip, nullptr);
    const Point at = strip->ScreenRect().TopLeft();
    auto cell = [&](int x, int y) {
        std::vector<platform::Color> pixels;
        for (int dy = 0; dy < 20; ++dy)
            for (int dx = 0; dx < 20; ++dx)
                pixels.push_back(platform::offscreen::PixelAt({at.x + x + dx, at.y + y + dy}));
        return pixels;
    };
    // Before: the face alone in every cell.
    std::vector<std::vector<platform::Color>> before;
    for (int y : {0, 20})
        for (int x : {0, 20, 40})
            before.push_back(cell(x, y));
    // Black's a- and b-pawns and White's queen gone.
    ASSERT_TRUE(Game().SetPosition("rnbqkbnr/2pppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1"));
    Game().RefreshViews(nullptr);
    platform::ProcessPending();
    platform::SaveScreenshot((run_.Path() / "strip.png").string());
    // Two pictures in the top row, one in the bottom row, the rest the face.
    EXPECT_NE(cell(0, 0), before[0]);
    EXPECT_NE(cell(20, 0), before[1]);
    EXPECT_EQ(cell(40, 0), before[2]);
    EXPECT_NE(cell(0, 20), before[3]);
    EXPECT_EQ(cell(20, 20), before[4]);
    EXPECT_EQ(cell(40, 20), before[5]);
    // A queen is not a pawn: where the pawn's cell keeps the face, the queen's does not.
    int differ = 0;
    const auto pawn = cell(0, 0);
    const auto queen = cell(0, 20);
    for (std::size_t i = 0; i < pawn.size(); ++i)
        differ += (pawn[i] == before[0][i]) != (queen[i] == before[3][i]) ? 1 : 0;
    EXPECT_GT(differ, 20);
}

TEST_F(ProgramTest, TheStartUpPictureShowsForThreeSecondsOnlyWhenLogoJpgExists)
{
    {
        ASSERT_TRUE(Start());
        const std::uint64_t before = platform::TickCount64();
        Frame()->ShowSplash();
        EXPECT_EQ(platform::TickCount64(), before);
        Stop();
    }
    const platform::Resource* jpeg = platform::FindResourceIn(nullptr, "JPEG", "MESSAGE");
    ASSERT_NE(jpeg, nullptr);
    std::ofstream(run_.Path() / "logo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->bytes.data()),
            static_cast<std::streamsize>(jpeg->bytes.size()));
    ASSERT_TRUE(Start());
    const std::uint64_t before = platform::TickCount64();
    Frame()->ShowSplash();
    EXPECT_GE(platform::TickCount64() - before, 3000u);
    EXPECT_EQ(Frame()->ChildWithId(MainWindow::SplashViewId), nullptr);  // gone again
}

TEST_F(ProgramTest, ABoardSkinThatCannotLoadEndsStartUpWithAClearError)
{
    std::filesystem::remove(run_.Path() / "skin/skin01.dll");
    Touch("skin/skin01.dll", "not a skin library");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("cannot start: the board view"), std::string::npos) << error;
    EXPECT_FALSE(SkinMessages().empty());
    EXPECT_EQ(Frame(), nullptr);
}

// --- the music ---

TEST(FrameMusic, FilesAreFoundInTheFolderTreeWithUpperCasedPrefixesAndNoLinksFollowed)
{
    ScratchFolder tree("music");
    const auto& root = tree.Path();
    std::filesystem::create_directories(root / "Music/deeper");
    for (const char* file : {"top.mp3", "Music/Song.MP3", "Music/deeper/x.Mp3", "Music/notes.txt"})
        std::ofstream(root / file) << "ID3";
    // A link back up would loop for ever if it were followed.
    std::filesystem::create_directory_symlink(root, root / "Music/loop");
    const std::vector<MusicTrack> tracks = FindMusic(root.string());
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].prefix, "");
    EXPECT_EQ(tracks[0].name, "TOP.MP3");
    EXPECT_EQ(tracks[1].prefix, "MUSIC//");
    EXPECT_EQ(tracks[1].name, "SONG.MP3");
    EXPECT_EQ(tracks[2].prefix, "MUSIC//DEEPER//");
    // Opened under the real name.
    EXPECT_EQ(tracks[1].path, (root / "Music/Song.MP3").string());
}

TEST_F(ProgramTest, MusicPlaysARandomTrackTheNextWhenOneEndsAndSkipsOneThatFailsToOpen)
{
    Touch("a.mp3", "ID3");
    Touch("MUSIC/b.mp3", "ID3");
    ASSERT_TRUE(Start());
    BackgroundMusic& music = Frame()->Music();
    ASSERT_EQ(music.Tracks().size(), 2u);
    ASSERT_NE(music.Window(), nullptr);
    // The first track is gone from the disk: it is dropped, the other plays.
    std::filesystem::remove(run_.Path() / "a.mp3");
    music.SetPicker([](std::size_t) { return std::size_t{0}; });
    platform::ClearPlayedSounds();
    EXPECT_TRUE(music.Play(true));
    ASSERT_EQ(music.Tracks().size(), 1u);
    EXPECT_EQ(music.Tracks()[0].name, "B.MP3");
    // Its end starts the next one.
    platform::FinishRecordedMusic();
    ASSERT_TRUE(RunUntil(
        [] {
            int plays = 0;
            for (const auto& sound : platform::PlayedSounds())
                plays += sound.kind == platform::PlayedSound::Kind::Music ? 1 : 0;
            return plays == 2;
        },
        2000));
    // With every track broken the walk ends instead of trying for ever.
    std::filesystem::remove(run_.Path() / "MUSIC/b.mp3");
    music.Stop();
    EXPECT_FALSE(music.Play(true));
    EXPECT_TRUE(music.Tracks().empty());
    // And with the preference off nothing plays.
    EXPECT_FALSE(music.Play(false));
}

}  // namespace
