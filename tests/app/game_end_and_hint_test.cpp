// What a player sees beyond the moves themselves, driven with the mouse: a hint
// that marks a move and plays nothing, the end of a game that stays on the face and
// in the saved game, and the sign of the computer's turn.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/frame/captured_pieces_view.h"
#include "game/game_commands.h"
#include "game/preferences.h"
#include "game/resume.h"
#include "game/saved_games.h"
#include "platform/window/desktop_services.h"
#include "rules/notation.h"
#include "skin/fading_message.h"
#include "tests/app/program_fixture.h"
#include "ui/board_view.h"
#include "ui/game_end_line.h"
#include "ui/move_list_view.h"
#include "ui/turn_sign.h"

namespace {

namespace offscreen = platform::offscreen;

int Sq(const char* name) { return ParseSquare(name[0], name[1]); }

class GameEndTest : public ProgramTest {
protected:
    // The program with repeatable two-ply replies and no book.
    void StartPlain()
    {
        ASSERT_TRUE(Start());
        Game().Prefs().randomizeMoves = 0;
        Game().Prefs().useBook = 0;
        Game().Prefs().thinkWhenIdle = 0;
        Game().Prefs().showCompMove = 0;
        Game().Prefs().primary = {2, 0, FixedPly};
        Game().NewGame();
        platform::ProcessPending();
    }
    bool Settled() const { return !Game().Busy() && Game().PendingCommand() == CommandNone; }
    // A saved game's moves loaded as the load button's dialog would.
    void Load(const std::string& moves)
    {
        const std::string text = "test\n\n" + moves + "\n";
        Game().SettingsKey().WriteBytes(
            "game3", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        Game().LoadGame(3);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    }
    std::string Log() const
    {
        std::ifstream in(run_.Path() / EngineLogFile);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void Shot(const std::string& name) const
    {
        if (const char* folder = std::getenv("PALLOMAR_SHOTS"))
            platform::SaveScreenshot((std::filesystem::path(folder) / name).string());
    }
};

TEST_F(GameEndTest, HintMarksTheBestMoveAndChangesNothingUntilTheUserMoves)
{
    StartPlain();
    const std::uint32_t hash = Game().Position().hash;
    const int whiteTime = Game().GetClock().UsedNow(White);
    offscreen::Click(ButtonPoint(CommandHint));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    BoardView* board = Frame()->FindBoardView();
    const int from = board->Mark(0), to = board->Mark(1);
    ASSERT_NE(from, InvalidSquare);
    ASSERT_NE(to, InvalidSquare);
    EXPECT_TRUE(Game().IsLegalUserMove(from, to));
    // Nothing of the game moved: the position, the record, whose turn, the clocks.
    EXPECT_EQ(Game().Position().hash, hash);
    EXPECT_EQ(Game().Record().Count(), 0);
    EXPECT_TRUE(Game().UserToMove());
    EXPECT_EQ(Game().GetClock().UsedNow(White), whiteTime);
    Shot("hint.png");
    // The key asks the same; the log names both.
    offscreen::PressKey(platform::Key('H'), platform::modifier::Ctrl);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    std::string text = MoveImage(Move(from, to));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string log = Log();
    const auto first = log.find("hint: " + text);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("hint: " + text, first + 1), std::string::npos) << log;
    // The user's move takes the marks away.
    Drag(Sq("e2"), Sq("e4"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    EXPECT_EQ(Game().Record().Count(), 2);
    EXPECT_EQ(board->Mark(0), InvalidSquare);
}

// Pressed while the computer searches its move, the hint does nothing but beep.
TEST_F(GameEndTest, HintDuringTheComputersSearchOnlyBeeps)
{
    StartPlain();
    struct Press : SearchObserver {
        GameDocument* game = nullptr;
        int presses = 0;
        std::size_t beeps = 0;
        bool thinkingShown = false;
        void OnIteration(const SearchEngine&, const SearchResult&) override
        {
            if (presses++ == 0) {
                platform::ClearPlayedSounds();
                game->HandleCommand(CommandHint, 0);
                beeps = platform::PlayedSounds().size();
                thinkingShown = game->Thinking() && !game->UserToMove();
                if (const char* folder = std::getenv("PALLOMAR_SHOTS"))
                    platform::SaveScreenshot(std::string(folder) + "/thinking.png");
            }
        }
    } press;
    press.game = &Game();
    Game().Engine().SetObserver(&press);
    Drag(Sq("e2"), Sq("e4"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    Game().Engine().SetObserver(nullptr);
    ASSERT_GT(press.presses, 0);
    EXPECT_EQ(press.beeps, 1u);
    EXPECT_TRUE(press.thinkingShown);
    EXPECT_EQ(Game().Record().Count(), 2);  // the computer's search went on to its move
    EXPECT_EQ(Frame()->FindBoardView()->Mark(0), InvalidSquare);
}

struct Ending {
    const char* name;
    const char* moves;  // a saved game's move text
    const char* from;   // the user's last move
    const char* to;
    GameResult result;
    const char* line;  // the move list's last line, untranslated
};

class EndingTable : public GameEndTest, public ::testing::WithParamInterface<Ending> {};

// The user's move ends the game: the result stays in the move list, the board takes
// no more moves, the computer plays none, and the saved game's result tag holds it.
TEST_P(EndingTable, StaysOnTheFaceAndInTheSavedGame)
{
    const Ending& e = GetParam();
    StartPlain();
    Load(e.moves);
    ASSERT_FALSE(Game().GameOver());
    const int before = Game().Record().Count();
    Drag(Sq(e.from), Sq(e.to));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Record().Count(), before + 1);
    EXPECT_EQ(Game().Ending(), e.result);
    EXPECT_EQ(Frame()->LogView()->Record()->Count(), before + 1);
    EXPECT_EQ(GameEndLine(Game().Ending()), e.line);
    EXPECT_TRUE(Frame()->FindBoardView() != nullptr);
    Shot(std::string("end-") + e.name + ".png");
    // The ended game went to the PGN archive with its result.
    std::ifstream archive(run_.Path() / "data/pallomar/games.pgn");
    const std::string archived((std::istreambuf_iterator<char>(archive)), {});
    EXPECT_NE(archived.find(std::string("[Result \"") + ResultToken(e.result.outcome) + "\"]"),
        std::string::npos)
        << archived;
    // No more moves, whoever's turn it is, and no reply of the computer's.
    const std::uint32_t hash = Game().Position().hash;
    for (const char* from : {"a2", "a7", "b1", "b8"}) {
        Drag(Sq(from), Sq(from) + (from[1] == '2' || from[1] == '1' ? -16 : 16));
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    }
    offscreen::PressKey(platform::Key('G'), platform::modifier::Ctrl);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Position().hash, hash);
    EXPECT_EQ(Game().Record().Count(), before + 1);
    // The saved game holds the result, and loads again.
    ASSERT_TRUE(Game().SaveGameToSlot(4, "ended"));
    const std::string saved = ReadSlot(Game().SettingsKey(), 4);
    EXPECT_NE(saved.find(std::string("[Result \"") + ResultToken(e.result.outcome) + "\"]"),
        std::string::npos)
        << saved;
    Game().LoadGame(4);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Record().Count(), before + 1);
    EXPECT_EQ(Game().Ending(), e.result);
    // A take back opens the game again.
    offscreen::Click(ButtonPoint(CommandUndoMoves));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_FALSE(Game().GameOver());
    EXPECT_EQ(GameEndLine(Game().Ending()), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTable,
    ::testing::Values(
        Ending{"mate", "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6", "h5", "f7",
            {GameOutcome::WhiteWins, GameEnd::Checkmate}, "1-0 мат"},
        Ending{"stalemate",
            "1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ Kf7 7. Qxb7 Qd3 "
            "8. Qxb8 Qh7 9. Qxc8 Kg6",
            "c8", "e6", {GameOutcome::Draw, GameEnd::Stalemate}, "½-½ пат"},
        Ending{"repetition", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1", "f6", "g8",
            {GameOutcome::Draw, GameEnd::Repetition}, "½-½ троекратное повторение"}),
    [](const auto& e) { return std::string(e.param.name); });

// A lost game: Black has given up its queen and a rook for a bishop.
constexpr char LostForBlack[] = "1. e4 e5 2. Qh5 Qh4 3. Qxh4 a5 4. Bc4 Ra6 5. Bxa6 bxa6";

// With Can Resign on, the computer a queen or more down in two of its own searches in
// a row resigns instead of its second move; off, it plays on.
TEST_F(GameEndTest, TheComputerResignsAHopelessGameOnlyWhenItMay)
{
    StartPlain();
    // Every fading message the game shows, read while it waits on the screen.
    std::vector<std::string> messages;
    WhenIdle({[&] {
        if (auto* message = dynamic_cast<FadingMessage*>(platform::Window::ActiveWindow());
            message != nullptr && (messages.empty() || messages.back() != message->MessageText()))
            messages.push_back(message->MessageText());
        return false;
    }});
    for (const bool canResign : {false, true}) {
        SCOPED_TRACE(canResign ? "Can Resign on" : "Can Resign off");
        Game().Prefs().canResign = canResign;
        Load(LostForBlack);
        messages.clear();
        const int before = Game().Record().Count();
        for (auto [from, to] : {std::pair{"d2", "d3"}, {"b1", "c3"}}) {
            Drag(Sq(from), Sq(to));
            ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        }
        if (!canResign) {
            EXPECT_FALSE(Game().GameOver());
            EXPECT_EQ(Game().Record().Count(), before + 4);
            EXPECT_TRUE(Game().UserToMove());
            continue;
        }
        // The first hopeless search played its move; the second resigned instead.
        EXPECT_EQ(Game().Record().Count(), before + 3);
        EXPECT_EQ(Game().Ending(), (GameResult{GameOutcome::WhiteWins, GameEnd::Resignation}));
        EXPECT_NE(std::find(messages.begin(), messages.end(), ComputerResignsText), messages.end());
        EXPECT_EQ(GameEndLine(Game().Ending()), "1-0 сдался");
        EXPECT_NE(Log().find("=== The computer resigns"), std::string::npos);
        Shot("end-resignation.png");
        std::ifstream archive(run_.Path() / "data/pallomar/games.pgn");
        const std::string archived((std::istreambuf_iterator<char>(archive)), {});
        EXPECT_NE(archived.find("[Result \"1-0\"]"), std::string::npos) << archived;
        // The board takes no more moves, and Go plays none.
        const std::uint32_t hash = Game().Position().hash;
        Drag(Sq("a2"), Sq("a3"));
        offscreen::PressKey(platform::Key('G'), platform::modifier::Ctrl);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        EXPECT_EQ(Game().Position().hash, hash);
        EXPECT_EQ(Game().Record().Count(), before + 3);
        ASSERT_TRUE(Game().SaveGameToSlot(4, "resigned"));
        EXPECT_NE(ReadSlot(Game().SettingsKey(), 4).find("[Result \"1-0\"]"), std::string::npos);
    }
    offscreen::SetIdleHandler(nullptr);
}

// What the player finds at the next start: the game as it was at exit.
struct Kept {
    std::uint32_t hash = 0;
    std::vector<std::string> moves;
    int cursor = 0;
    int used[2] = {0, 0};
    bool userToMove = false;
    TimeControl primary;
};

class ResumeTest : public GameEndTest {
protected:
    Kept Take() const
    {
        Kept k;
        k.hash = Game().Position().hash;
        for (int i = 0; i < Game().Record().Count(); ++i)
            k.moves.push_back(Game().Record().Entry(i).text);
        k.cursor = Game().Record().Cursor();
        k.used[White] = Game().GetClock().UsedNow(White);
        k.used[Black] = Game().GetClock().UsedNow(Black);
        k.userToMove = Game().UserToMove();
        k.primary = Game().Prefs().primary;
        return k;
    }
    // Six half-moves by the mouse, a few seconds each, then one taken back and
    // brought forward again.
    void PlaySix()
    {
        StartPlain();
        Game().Prefs().primary = {3, 0, FixedPly};
        Game().NewGame();
        platform::ProcessPending();
        for (auto [from, to] : {std::pair{"e2", "e4"}, {"d2", "d4"}, {"g1", "f3"}}) {
            offscreen::Advance(7000);
            Drag(Sq(from), Sq(to));
            ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
        }
        ASSERT_EQ(Game().Record().Count(), 6);
        offscreen::Advance(3000);
    }
};

TEST_F(ResumeTest, SixHalfMovesExitAndStartGiveTheSameBoardRecordAndClocks)
{
    PlaySix();
    const Kept before = Take();
    EXPECT_GT(before.used[White], 20);
    Stop();
    ASSERT_TRUE(std::filesystem::exists(run_.Path() / ResumeFile));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    const Kept after = Take();
    EXPECT_EQ(after.hash, before.hash);
    EXPECT_EQ(after.moves, before.moves);
    EXPECT_EQ(after.cursor, before.cursor);
    EXPECT_EQ(after.used[White], before.used[White]);
    EXPECT_EQ(after.used[Black], before.used[Black]);
    EXPECT_EQ(after.userToMove, before.userToMove);
    EXPECT_EQ(after.primary, before.primary);
    EXPECT_EQ(Frame()->LogView()->Record()->Count(), 6);
    // The screen shows the position taken up: pieces where they stand (it showed the
    // bare board), none where they left.
    BoardView& view = *Frame()->FindBoardView();
    for (int s = 0; s < 64; ++s) {
        const platform::Point p = view.SquareCentre(s);
        const bool bare = offscreen::PixelAt(SquarePoint(s)) ==
            view.Skin().BoardPicture(view.Rotated()).PixelAt(p.x, p.y);
        EXPECT_EQ(bare, Game().Position().squares[s] == Empty) << FileLetter(s) << RankDigit(s);
    }
    // The game goes on from there with the mouse.
    Drag(Sq("b1"), Sq("c3"));
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().UserToMove(); }));
    EXPECT_EQ(Game().Record().Count(), 8);
}

TEST_F(ResumeTest, TakenBackMovesKeepTheirPlaceInTheRecord)
{
    PlaySix();
    offscreen::Click(ButtonPoint(CommandUndoMoves));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ASSERT_EQ(Game().Record().Cursor(), 4);
    const Kept before = Take();
    Stop();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    const Kept after = Take();
    EXPECT_EQ(after.hash, before.hash);
    EXPECT_EQ(after.moves, before.moves);
    EXPECT_EQ(after.cursor, 4);
    offscreen::Click(ButtonPoint(CommandRedoMoves));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Record().Cursor(), 6);
}

// A file that does not read back whole, or resuming turned off, starts a new game
// without a word.
TEST_F(ResumeTest, ADamagedFileOrTheSwitchOffStartsANewGameSilently)
{
    PlaySix();
    Stop();
    const std::filesystem::path file = run_.Path() / ResumeFile;
    std::string kept;
    {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        kept = all.str();
    }
    const std::string damaged[] = {"", "pallomar resume 1\ncomputer 7 1\n",
        kept.substr(0, kept.size() / 2), kept.substr(0, kept.find("moves")) + "moves\nx\n\n1. e4 Ke7 Qz9\n",
        std::string("\x00\xff\x01", 3)};
    for (const std::string& text : damaged) {
        std::ofstream(file, std::ios::binary) << text;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        EXPECT_EQ(Game().Record().Count(), 0) << text;
        EXPECT_TRUE(Game().UserToMove());
        EXPECT_EQ(Game().Position().sideToMove, White);
        Stop();
    }
    // The switch: on, the kept game comes back; off, none is kept and none is read.
    std::ofstream(file, std::ios::binary) << kept;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Record().Count(), 6);
    Game().Prefs().resumeGame = false;
    Stop();
    EXPECT_FALSE(std::filesystem::exists(file));
    std::ofstream(file, std::ios::binary) << kept;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(Game().Record().Count(), 0);
}

}  // namespace
