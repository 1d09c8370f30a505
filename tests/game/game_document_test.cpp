#include "game/game_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/game_commands.h"
#include "game/saved_games.h"
#include "game/sound_thread.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "rules/notation.h"
#include "tests/engine/test_position.h"
#include "tests/platform/scratch_folder.h"

namespace {

struct BoardStandIn : BoardViewPort {
    std::vector<Move> marked;
    int clears = 0;
    int promotion = Queen;
    void ShowMoveMarks(Move move) override { marked.push_back(move); }
    void ClearMarks() override { ++clears; }
    // A move played while a search is on the stack repaints inside it.
    void RepaintNow() override { paintsInSearch += ActiveSearches().count > 0; }
    int paintsInSearch = 0;
    int ChoosePromotion(Move) override { return promotion; }
};

struct FrameStandIn : FramePort {
    std::vector<std::string> messages;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

// Hears every finished iteration of the document's engine.
struct IterationWatch : SearchObserver {
    std::function<void(int depth)> onIteration;
    std::vector<std::vector<int>> searches;  // the depths of each search, in order
    void OnIteration(const SearchEngine& engine, const SearchResult&) override
    {
        // A new search starts with a fresh root count.
        if (searches.empty() || engine.iterationDepth <= searches.back().back())
            searches.emplace_back();
        searches.back().push_back(engine.iterationDepth);
        if (onIteration)
            onIteration(engine.iterationDepth);
    }
};

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real document, engine and book on the offscreen desktop with the virtual
// clock; stand-ins for the board view and the frame. Randomize Moves is off so that
// searches repeat.
class ChessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
        platform::UseVirtualClock();
        platform::SetAudioMode(platform::AudioMode::Recording);
        platform::ClearPlayedSounds();
        ASSERT_TRUE(sound.Start());
        SetCurrentSoundThread(&sound);
        key.WriteNumber("Preferences/Randomize Moves", 0);
        key.WriteNumber("Preferences/Think When Idle", 0);
        key.WriteNumber("Preferences/Use Book", 0);
        chess = std::make_unique<GameDocument>(key);
        chess->Log().Open(logPath.string());
        chess->SetBoardView(&view);
        chess->SetFrame(&frame);
        chess->Engine().SetObserver(&watch);
        chess->StartClock();
        chess->NewGame();
    }
    void TearDown() override
    {
        EXPECT_EQ(view.paintsInSearch, 0);
        chess.reset();
        sound.Quit();
        SetCurrentSoundThread(nullptr);
        platform::offscreen::SetIdleHandler(nullptr);
        platform::StopPlatform();
        platform::UseRealClock();
    }

    static void Settle()
    {
        while (platform::ProcessPending() > 0) { }
    }
    // The user drops a piece as the board view does, and the loop runs.
    void UserPlays(const char* text)
    {
        Move move = ParseSavedMove(chess->Position(), text);
        ASSERT_FALSE(move.IsNull()) << text;
        ASSERT_TRUE(chess->DropPiece(move.start, move.dest)) << text;
        Settle();
    }
    void Post(int command)
    {
        chess->PostCommand(command);
        Settle();
    }
    const GameRecord& Record() const { return chess->Record(); }
    std::vector<std::string> RecordTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Record().Count(); ++i)
            texts.push_back(Record().Entry(i).text);
        return texts;
    }
    // The board, the history and the record agree, and the record replays legally.
    void ExpectConsistent()
    {
        EXPECT_TRUE(chess->Position().SelfCheck());
        EXPECT_EQ(GameHistory().Top(), Record().Cursor());
        Board replay;
        for (int i = 0; i < Record().Cursor(); ++i) {
            ASSERT_TRUE(IsLegal(replay, Record().Entry(i).move)) << Record().Entry(i).text;
            MakeMove(replay, ReversibleMove(replay, Record().Entry(i).move));
        }
        EXPECT_EQ(replay.hash, chess->Position().hash);
    }
    void SetTimeControl(const TimeControl& control)
    {
        chess->Prefs().primary = control;
        chess->NewGame();
    }

    ScratchFolder folder{"chess"};
    platform::RegistryKey key{(folder.Path() / "registry").string()};
    std::filesystem::path logPath = folder.Path() / "ZEPCHESS.LOG";
    SoundThread sound;
    BoardStandIn view;
    FrameStandIn frame;
    IterationWatch watch;
    std::unique_ptr<GameDocument> chess;
};

}  // namespace

TEST_F(ChessTest, ComputerSideIsBlackBeforeTheFirstNewGame)
{
    GameDocument fresh(key);
    EXPECT_EQ(fresh.ComputerSide(), Black);
    EXPECT_EQ(fresh.PendingCommand(), CommandNone);
    EXPECT_TRUE(fresh.UserToMove());
}

TEST_F(ChessTest, UserMoveAndBookReplyAndSearchedReplyAreLoggedAndAnnounced)
{
    chess->Prefs().useBook = 1;
    UserPlays("e4");
    ASSERT_EQ(Record().Count(), 2);
    EXPECT_EQ(chess->LastResult().nodes, 0);
    EXPECT_TRUE(chess->UserToMove());
    chess->Prefs().useBook = 0;
    UserPlays("d4");
    ASSERT_EQ(Record().Count(), 4);
    EXPECT_GT(chess->LastResult().nodes, 0);
    ExpectConsistent();

    std::vector<std::uint32_t> waves;
    for (const platform::PlayedSound& s : platform::PlayedSounds())
        waves.push_back(s.id);
    // The thread plays in its own time; what it has played comes in order.
    sound.Quit();
    waves.clear();
    for (const platform::PlayedSound& s : platform::PlayedSounds())
        waves.push_back(s.id);
    EXPECT_EQ(waves, (std::vector<std::uint32_t>{997, 998, 997, 998}));

    std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("1. e4          \n"), std::string::npos) << log;
    EXPECT_NE(log.find("1. " + Record().Entry(1).text), std::string::npos) << log;
    EXPECT_NE(log.find(" (book)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("2. d4          \n"), std::string::npos) << log;
    // The searched reply: its time, depth 2 and figures.
    EXPECT_NE(log.find("\t00:00:00    2\t"), std::string::npos) << log;
    EXPECT_EQ(view.marked.size(), 2u);  // Show Comp. Move marks both replies
}

TEST_F(ChessTest, TheEngineLogOpensWithItsColumnHeaderAndEndsItsLastLine)
{
    const std::filesystem::path other = folder.Path() / "other.log";
    chess->OpenEngineLog(other.string());
    UserPlays("e4");
    chess.reset();
    const std::string log = ReadAll(other);
    EXPECT_TRUE(log.starts_with(std::string(EngineLogHeader) + "\n1. e4          \n1. ")) << log;
    EXPECT_TRUE(log.ends_with(" \n\n")) << log;
}

TEST_F(ChessTest, FlagFallUnderGameInFiveMinutesNamesWhite)
{
    SetTimeControl({0, 5, GameInFixedTime});
    platform::offscreen::Advance(299 * 1000);
    EXPECT_TRUE(frame.messages.empty());
    platform::offscreen::Advance(2000);
    ASSERT_EQ(frame.messages, std::vector<std::string>{"Белые loses on time!"});
    EXPECT_EQ(chess->GetClock().running, 0);
    // The game is over: the board takes no move, and the clocks stay stopped.
    EXPECT_EQ(chess->Ending(), (GameResult{GameOutcome::BlackWins, GameEnd::TimeForfeit}));
    EXPECT_FALSE(chess->DropPiece(52, 36));
    Settle();
    EXPECT_EQ(Record().Count(), 0);
    EXPECT_EQ(chess->GetClock().running, 0);
}

TEST_F(ChessTest, GoWhileTheComputerThinksPlaysItsBestMoveSoFarOnce)
{
    SetTimeControl({20, 0, FixedPly});
    watch.onIteration = [&](int depth) {
        if (depth == 3)
            chess->PostCommand(CommandGo);  // Ctrl+G while the engine thinks
    };
    UserPlays("e4");
    // The search stops in the next iteration, its move is played, and then it is
    // the user's turn.
    ASSERT_EQ(watch.searches.size(), 1u);
    EXPECT_EQ(watch.searches[0].back(), 4);
    EXPECT_EQ(Record().Count(), 2);
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_FALSE(chess->Thinking());
    EXPECT_EQ(chess->GetClock().side, White);
    ExpectConsistent();
}

TEST_F(ChessTest, LimitsChangedWhileTheComputerThinksMakeItPlayOnceUnderTheNewLimits)
{
    // The search-limit dialog, opened from the search's message pump and confirmed.
    struct LimitsDialog : platform::Window {
        GameDocument* chess = nullptr;
        std::int64_t OnProgramMessage(std::uint32_t, std::uint64_t, std::int64_t) override
        {
            chess->ApplySearchLimits({2, 0, FixedPly}, {2, 0, FixedPly});
            return 0;
        }
    } dialog;
    dialog.chess = chess.get();
    ASSERT_TRUE(dialog.Create(nullptr, {0, 0, 10, 10}, 0));
    SetTimeControl({20, 0, FixedPly});
    int searchesSeen = 0;
    watch.onIteration = [&](int depth) {
        if (depth == 1)
            ++searchesSeen;
        if (searchesSeen == 1 && depth == 3)
            dialog.Post(platform::msg::ProgramMessage);
    };
    UserPlays("e4");
    EXPECT_EQ(RecordTexts().size(), 2u);
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_FALSE(chess->Thinking());
    ASSERT_EQ(watch.searches.size(), 2u);
    EXPECT_EQ(watch.searches[1].back(), 2);
    ExpectConsistent();
}

TEST_F(ChessTest, GoWithTheComputerMatedPlaysNothing)
{
    ASSERT_TRUE(chess->SaveGameToSlot(0, "fool"));  // an empty game first
    std::string mate = "fool\n\n1. f3 e5 2. g4 Qh4";
    key.WriteBytes("game1", {reinterpret_cast<const std::uint8_t*>(mate.data()), mate.size()});
    chess->LoadGame(1);
    ASSERT_EQ(Record().Count(), 4);
    platform::ClearPlayedSounds();
    Side running = chess->GetClock().side;
    Post(CommandGo);
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Шах и мат!"});
    EXPECT_EQ(Record().Count(), 4);
    EXPECT_EQ(chess->GetClock().running, 0);
    EXPECT_EQ(chess->GetClock().side, running);
    sound.Quit();
    EXPECT_TRUE(platform::PlayedSounds().empty());
    ExpectConsistent();
}

TEST_F(ChessTest, PromotionCancelLeavesEverythingUnchanged)
{
    std::string game = "p\n\n1. e4 d5 2. exd5 c6 3. dxc6 Qb6 4. cxb7 Qa5";
    key.WriteBytes("game2", {reinterpret_cast<const std::uint8_t*>(game.data()), game.size()});
    chess->LoadGame(2);
    ASSERT_EQ(Record().Count(), 8);
    std::uint32_t hash = chess->Position().hash;
    Clock before = chess->GetClock();
    view.promotion = NoPiece;
    UserPlays("bxa8=Q");
    EXPECT_EQ(chess->Position().hash, hash);
    EXPECT_EQ(Record().Count(), 8);
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_EQ(chess->GetClock().side, before.side);
    EXPECT_EQ(chess->GetClock().elapsed[White], before.elapsed[White]);
    view.promotion = Knight;
    UserPlays("bxa8=N");
    ASSERT_GE(Record().Count(), 9);
    EXPECT_EQ(Record().Entry(8).text, "bxa8=N");
    ExpectConsistent();
}

TEST_F(ChessTest, SaveAndLoadBackKeepPositionRecordAndTakeBack)
{
    for (const char* m : {"e4", "Nf3", "Bc4"})
        UserPlays(m);
    ASSERT_EQ(Record().Count(), 6);
    std::vector<std::string> texts = RecordTexts();
    std::uint32_t hash = chess->Position().hash;
    ASSERT_TRUE(chess->SaveGameToSlot(4, "three moves"));
    chess->NewGame();
    EXPECT_EQ(Record().Count(), 0);
    chess->LoadGame(4);
    EXPECT_EQ(chess->Position().hash, hash);
    EXPECT_EQ(RecordTexts(), texts);
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_EQ(chess->ComputerSide(), Black);
    ExpectConsistent();
    EXPECT_TRUE(chess->TakeBack());
    EXPECT_TRUE(chess->TakeBack());
    EXPECT_EQ(Record().Cursor(), 4);
    ExpectConsistent();
    // A bad token keeps what came before it, so take-back still works.
    std::string bad = "b\n\n1. e4 e5 2. Nf3 {comment} Nc6";
    key.WriteBytes("game5", {reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()});
    chess->LoadGame(5);
    EXPECT_EQ(frame.messages.back(), "Illegal or invalid move: comment}");
    EXPECT_EQ(Record().Count(), 3);
    ExpectConsistent();
    EXPECT_TRUE(chess->TakeBack());
    ExpectConsistent();
}

TEST_F(ChessTest, EmptyOrFailedSlotsChangeNothing)
{
    UserPlays("e4");
    std::uint32_t hash = chess->Position().hash;
    chess->LoadGame(3);
    chess->LoadGame(17);
    EXPECT_EQ(chess->Position().hash, hash);
    EXPECT_EQ(Record().Count(), 2);
    std::ofstream(folder.Path() / "file") << "x";
    platform::RegistryKey broken((folder.Path() / "file" / "registry").string());
    GameDocument other(broken);
    other.SetFrame(&frame);
    EXPECT_FALSE(other.SaveGameToSlot(0, "t"));
    EXPECT_EQ(frame.messages.back(), "Error saving file!");
}

TEST_F(ChessTest, TakeBackTwiceAndForwardTwiceDuringAnIdleSearch)
{
    for (const char* m : {"e4", "d4"})
        UserPlays(m);
    ASSERT_EQ(Record().Count(), 4);
    chess->Prefs().thinkWhenIdle = 1;
    // Each runs once its search has unwound; the idle search then starts again on
    // the new position.
    std::vector<int> cursors;
    watch.onIteration = [&](int depth) {
        if (depth != 2)
            return;
        std::uint32_t hash = chess->Position().hash;
        int top = GameHistory().Top();
        cursors.push_back(Record().Cursor());
        if (cursors.size() == 1)
            chess->UndoMoves();  // the frame's UNDO_MOVE: two take-backs
        else if (cursors.size() == 2)
            chess->RedoMoves();
        EXPECT_EQ(chess->Position().hash, hash);
        EXPECT_EQ(GameHistory().Top(), top);
    };
    Post(CommandThinkWhenIdle);
    EXPECT_EQ(cursors, (std::vector<int>{4, 2, 4}));
    EXPECT_EQ(Record().Cursor(), 4);
    EXPECT_EQ(Record().Count(), 4);
    ExpectConsistent();
    EXPECT_TRUE(chess->UserToMove());
}

TEST_F(ChessTest, DropDuringTheIdleSearchStopsItBeforeTheMoveIsPlayed)
{
    chess->Prefs().thinkWhenIdle = 1;
    chess->Prefs().beepAfterMove = 0;  // the drop stopped nothing by itself then
    int idleSearches = 0;
    watch.onIteration = [&](int depth) {
        if (!chess->UserToMove() || depth != 3)
            return;
        if (idleSearches++ == 0)
            EXPECT_TRUE(chess->DropPiece(Sq("d2"), Sq("d4")));
        else
            chess->Engine().Stop();
    };
    UserPlays("e4");
    EXPECT_EQ(idleSearches, 2);
    ASSERT_EQ(Record().Count(), 4);
    EXPECT_EQ(Record().Entry(2).text, "d4");
    ExpectConsistent();
}

TEST_F(ChessTest, ComputerGoesOnFromTheIdleSearchOnlyAfterThePredictedMove)
{
    chess->Prefs().thinkWhenIdle = 1;
    for (bool predicted : {true, false}) {
        SCOPED_TRACE(predicted ? "the predicted move" : "another move");
        chess->NewGame();
        UserPlays("e4");
        ASSERT_EQ(Record().Count(), 2);
        Move expected = chess->PredictedMove();
        ASSERT_TRUE(IsLegal(chess->Position(), expected));
        Move play = expected;
        if (!predicted) {
            Move moves[MoveCapacity];
            int n = MoveGenerator(chess->Position()).GenerateMoves(moves, false);
            for (int i = 0; i < n && play == expected; ++i)
                if (!(moves[i] == expected) && IsLegal(chess->Position(), moves[i]))
                    play = moves[i];
        }
        std::size_t before = watch.searches.size();
        ASSERT_TRUE(chess->DropPiece(play.start, play.dest));
        Settle();
        ASSERT_GT(watch.searches.size(), before);
        // Reuse starts one ply below the idle search's completed depth of 3.
        EXPECT_EQ(
            watch.searches[before], (predicted ? std::vector<int>{2} : std::vector<int>{1, 2}));
        ASSERT_EQ(Record().Count(), 4);
        ExpectConsistent();
    }
}

TEST_F(ChessTest, PauseTwiceShowsBothTexts)
{
    SetTimeControl({0, 5, GameInFixedTime});
    Post(CommandPause);
    platform::offscreen::Advance(60 * 1000);
    Post(CommandPause);
    EXPECT_EQ(frame.messages, (std::vector<std::string>{"Часы остановлены", "Часы запущены"}));
    platform::offscreen::Advance(10 * 1000);
    EXPECT_EQ(chess->GetClock().UsedNow(White), 10);
}

TEST_F(ChessTest, TakeBackWithNothingAndComputerPlays)
{
    EXPECT_FALSE(chess->TakeBack());
    EXPECT_EQ(frame.messages, std::vector<std::string>{"Нечего отменять ;)"});
    Post(CommandComputerPlays);
    EXPECT_EQ(chess->ComputerSide(), White);
    EXPECT_EQ(Record().Count(), 1);
    EXPECT_TRUE(chess->UserToMove());
    ExpectConsistent();
    chess->NewGame(Black);
    Settle();
    EXPECT_TRUE(chess->Rotated());
    EXPECT_EQ(Record().Count(), 1);
    EXPECT_EQ(chess->ComputerSide(), White);
    EXPECT_EQ(chess->MoveListItems().size(), 1u);
}

TEST_F(ChessTest, NewGameAsWhiteChosenWhileTheComputerThinksUnrotatesTheBoard)
{
    // A game as Black first: the board turned, the computer searching for White.
    chess->Prefs().primary = {20, 0, FixedPly};
    bool chosen = false;
    watch.onIteration = [&](int depth) {
        if (depth == 3 && !chosen) {
            chosen = true;
            chess->NewGame(White);  // the frame's NEW_GAME with White picked
        }
    };
    chess->NewGame(Black);
    ASSERT_TRUE(chess->Rotated());
    Settle();
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chess->Rotated());
    EXPECT_EQ(Record().Count(), 0);  // the stopped search played nothing
    EXPECT_EQ(chess->Position().sideToMove, White);
    EXPECT_TRUE(chess->UserToMove());
    EXPECT_FALSE(chess->Thinking());
    EXPECT_EQ(chess->ComputerSide(), Black);
    ExpectConsistent();
}

TEST_F(ChessTest, TakeBackCalledTwiceInsideASearchWaitsForBoth)
{
    for (const char* m : {"e4", "d4"})
        UserPlays(m);
    chess->Prefs().thinkWhenIdle = 1;
    bool done = false;
    watch.onIteration = [&](int depth) {
        if (depth != 2 || done)
            return;
        done = true;
        // The second call comes while the stopped search is still on the stack.
        EXPECT_TRUE(chess->TakeBack());
        EXPECT_TRUE(chess->TakeBack());
        EXPECT_EQ(Record().Cursor(), 4);
    };
    Post(CommandThinkWhenIdle);
    EXPECT_EQ(Record().Cursor(), 2);
    ExpectConsistent();
}

TEST_F(ChessTest, MateAndCheckAreAnnouncedOnlyForTheComputersMoves)
{
    std::string text = "m\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6";
    key.WriteBytes("game0", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    struct Case {
        bool userMates;  // the user plays the mate, then Go finds Black mated
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        frame.messages.clear();
        chess->LoadGame(0);
        if (c.userMates) {
            UserPlays("Qxf7");
            EXPECT_EQ(Record().Count(), 7);
        } else {
            Post(CommandGo);
            ASSERT_EQ(Record().Count(), 7);
        }
        EXPECT_EQ(frame.messages, std::vector<std::string>{"Шах и мат!"});
        EXPECT_EQ(chess->GetClock().running, 0);
        EXPECT_EQ(Record().Entry(6).move.dest, Sq("f7"));
        ExpectConsistent();
    }
    chess->LoadGame(0);
    EXPECT_EQ(chess->MoveListItems(),
        (std::vector<std::string>{"1. e4\t\te5", "2. Bc4\t\tNc6", "3. Qh5\t\tNf6"}));
}

TEST_F(ChessTest, SearchLimitsRestartBothPeriodsAndAreLogged)
{
    UserPlays("e4");
    chess->ApplySearchLimits({0, 5, GameInFixedTime}, {40, 120, Tournament});
    EXPECT_EQ(chess->Prefs().secondary.type, NoSearchType);
    for (Side s : {Black, White}) {
        EXPECT_EQ(chess->Period(s).control, (TimeControl{0, 5, GameInFixedTime}));
        EXPECT_EQ(chess->GetClock().limit[s], 300);
    }
    chess->ApplySearchLimits({40, 120, Tournament}, {0, 30, GameInFixedTime});
    EXPECT_EQ(chess->Prefs().secondary, (TimeControl{0, 30, GameInFixedTime}));
    EXPECT_EQ(chess->Period(White).firstMove, 1);
    chess->Log().EndLine();
    std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("=== Primary time control: game in 5 minutes\n"), std::string::npos) << log;
    EXPECT_NE(log.find("=== Secondary time control: game in 30 minutes\n"), std::string::npos)
        << log;
}

namespace {

// The document as the engine's host, with time passing while the engine searches: a
// millisecond on the virtual clock every 64 searched moves.
struct TimePassingHost : SearchHost {
    GameDocument* chess = nullptr;
    std::uint64_t firstPump = 0, lastPump = 0;
    std::uint64_t pumps = 0;
    std::uint32_t StartTimer(HostWindow w, std::uint32_t id, HostTimerCallback c) override
    {
        return chess->StartTimer(w, id, c);
    }
    void StopTimer(HostWindow w, std::uint32_t id) override { chess->StopTimer(w, id); }
    PumpResult PumpOneMessage() override
    {
        if (++pumps % 64 == 0)
            platform::AdvanceVirtualClock(1);
        if (chess->Thinking() && !chess->UserToMove()) {
            lastPump = platform::TickCount64();
            if (firstPump == 0)
                firstPump = lastPump;
        }
        return chess->PumpOneMessage();
    }
    void PostCloseToMainWindow() override { chess->PostCloseToMainWindow(); }
    void ShowWarning(HostWindow w, const char* text, const char* caption) override
    {
        chess->ShowWarning(w, text, caption);
    }
    std::int64_t Now() override { return chess->Now(); }
};

}  // namespace

// A second a move is a second, not two: the search keeps its budget to within 50 ms,
// and the pause that shows the move is charged to nobody's clock.
TEST_F(ChessTest, TimePerMoveKeepsItsBudgetAndTheShownMoveIsNotCharged)
{
    TimePassingHost host;
    host.chess = chess.get();
    SetSearchHost(&host);
    for (int seconds : {1, 3}) {
        SCOPED_TRACE(seconds);
        SetTimeControl({seconds, 0, FixedTimePerMove});
        // The user's move on a whole second, so that the clock's seconds are the search's.
        platform::offscreen::Advance(1000 - platform::TickCount64() % 1000);
        host.firstPump = host.lastPump = 0;
        UserPlays("e4");
        ASSERT_EQ(Record().Count(), 2);
        const std::uint64_t searched = host.lastPump - host.firstPump;
        EXPECT_GE(searched, 1000u * seconds - 2);
        EXPECT_LE(searched, 1000u * seconds + 50);
        EXPECT_EQ(chess->GetClock().elapsed[Black], seconds);
        EXPECT_EQ(view.marked.size(), 1u);
        view.marked.clear();
    }
    SetSearchHost(chess.get());
}

// On the user's time the engine searches as deep as its own move would go (a ply
// more, from the user's position) and then sleeps; the computer's search after the
// predicted move goes on from it and is logged with figures, not as a book move.
TEST_F(ChessTest, TheIdleSearchEndsAtTheComputersDepthAndItsReuseIsNoBookMove)
{
    SetTimeControl({2, 0, FixedPly});
    chess->Prefs().thinkWhenIdle = 1;
    UserPlays("e4");
    ASSERT_EQ(Record().Count(), 2);
    ASSERT_FALSE(watch.searches.empty());
    EXPECT_EQ(watch.searches.back(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(chess->Busy());
    // A minute of the user's thinking starts no search.
    const std::size_t searches = watch.searches.size();
    platform::offscreen::Advance(60 * 1000);
    Settle();
    EXPECT_EQ(watch.searches.size(), searches);
    EXPECT_FALSE(chess->Thinking());
    // The predicted move: the reply searches one iteration of its own.
    Move predicted = chess->PredictedMove();
    ASSERT_TRUE(chess->DropPiece(predicted.start, predicted.dest));
    Settle();
    ASSERT_EQ(Record().Count(), 4);
    EXPECT_EQ(watch.searches[searches], std::vector<int>{2});
    chess->Log().EndLine();
    const std::string log = ReadAll(logPath);
    const std::size_t reply = log.rfind("2. " + Record().Entry(3).text);
    ASSERT_NE(reply, std::string::npos) << log;
    const std::string line = log.substr(reply, log.find('\n', reply) - reply);
    EXPECT_EQ(line.find("(book)"), std::string::npos) << line;
    EXPECT_NE(line.find("\t00:00:00    2\t"), std::string::npos) << line;
}

// The user plays the move the idle search predicts at several moments of that
// search: each is played and answered.
TEST_F(ChessTest, ThePredictedMovePlayedAtAnyMomentOfTheIdleSearchIsPlayedAndAnswered)
{
    SetTimeControl({3, 0, FixedPly});
    chess->Prefs().thinkWhenIdle = 1;
    UserPlays("e4");
    const Move predicted = chess->PredictedMove();  // the idle search's, after the reply
    ASSERT_FALSE(predicted.IsNull());
    struct Case {
        const char* name;
        int depth;  // the idle search's iteration whose end plays it; 0 once it is over
    } cases[] = {{"at its first iteration", 1}, {"mid-search", 2}, {"once it is over", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chess->NewGame();
        watch.onIteration = nullptr;
        UserPlays("e4");
        ASSERT_EQ(Record().Count(), 2);
        bool played = false;
        if (c.depth > 0) {
            // Played from inside the search, before its end: the idle search must run.
            chess->NewGame();
            watch.onIteration = [&](int depth) {
                if (!played && chess->UserToMove() && chess->Thinking() && Record().Count() == 2 &&
                    depth == c.depth) {
                    played = true;
                    EXPECT_TRUE(chess->DropPiece(predicted.start, predicted.dest));
                }
            };
            UserPlays("e4");
            EXPECT_TRUE(played);
        } else {
            ASSERT_TRUE(chess->DropPiece(predicted.start, predicted.dest));
            Settle();
        }
        ASSERT_GE(Record().Count(), 4);
        EXPECT_EQ(static_cast<const Move&>(Record().Entry(2).move), predicted);
        EXPECT_TRUE(chess->UserToMove());
        EXPECT_FALSE(chess->Busy());
        ExpectConsistent();
    }
}
