#include "engine/console/console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/evaluation.h"
#include "engine/strong_evaluation.h"
#include "engine/strong_network.h"
#include "engine/time_control.h"
#include "rules/attack_table.h"
#include "rules/fen.h"
#include "rules/move_generator.h"
#include "rules/perft.h"

namespace {

constexpr char EngineName[] = "Velmar 1.2a";
constexpr int MaxSearchDepth = SearchPlies;
constexpr int MaxPerftDepth = 10;
constexpr int DefaultBenchDepth = 5;
// Moves a clock has to last when the GUI does not say.
constexpr int64_t DefaultMovesToGo = 30;
// The deepest search a go mate bounds: mate in four. A farther mate is searched
// under the default limit instead, which finds it too if it can.
constexpr int64_t MaxMateDepth = 7;
// Perft counts subtrees of this depth in one call, a fraction of a millisecond,
// and listens for stop and quit between them.
constexpr int PerftChunkDepth = 2;


int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The largest number a command takes: twelve digits.
constexpr int64_t MaxNumber = 999999999999;

// A whole non-negative number of at most twelve digits, or -1.
int64_t Number(const std::string& text)
{
    if (text.empty() || text.size() > 12)
        return -1;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0)
        return -1;
    return value < 0 ? 0 : value;
}

// The legal move of board that UCI text names (e2e4, e7e8q), or the null move: the
// squares and promotion must be those of a generated move that keeps the king
// safe, so text that takes an own piece or starts on an empty square is refused.
// Every move the console plays or searches comes through here.
Move ParseUciMove(const Board& board, const std::string& text)
{
    if (text.size() != 4 && text.size() != 5)
        return NullMove;
    Square start = ParseSquare(text[0], text[1]);
    Square dest = ParseSquare(text[2], text[3]);
    int promotion = NoPiece;
    if (text.size() == 5) {
        const char* letters = "nbrq";
        const char* at = std::strchr(letters, text[4]);
        if (at == nullptr)
            return NullMove;
        promotion = Knight + static_cast<int>(at - letters);
    }
    if (start == InvalidSquare || dest == InvalidSquare)
        return NullMove;
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (list[i].start != start || list[i].dest != dest || list[i].promotion != promotion)
            continue;
        return KeepsKingSafe(board, list[i]) ? list[i] : NullMove;
    }
    return NullMove;
}

int LegalMoveCount(const Board& board)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    int legal = 0;
    for (int i = 0; i < count; ++i)
        legal += KeepsKingSafe(board, list[i]) ? 1 : 0;
    return legal;
}

Move FirstLegalMove(const Board& board)
{
    Move list[MoveCapacity];
    int count = MoveGenerator(board).GenerateMoves(list, false);
    for (int i = 0; i < count; ++i) {
        if (KeepsKingSafe(board, list[i]))
            return list[i];
    }
    return NullMove;
}

// Why the engine cannot take board, or nullptr: both kings present, once, and the
// side not to move not in check.
const char* Unplayable(const Board& board)
{
    int kings[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq)
        if (TypeOf(board.squares[sq]) == King)
            ++kings[SideOf(board.squares[sq])];
    if (kings[White] != 1 || kings[Black] != 1)
        return "each side needs exactly one king";
    Side waiting = Opponent(board.sideToMove);
    if (AttackCount(board, board.kingSquare[waiting], board.sideToMove) > 0)
        return "the side not to move is in check";
    return nullptr;
}

}  // namespace

GoLimit LimitOf(const GoRequest& request)
{
    GoLimit limit;
    auto seconds = [](int64_t ms) {
        return static_cast<int32_t>(std::clamp<int64_t>(ms / 1000, 1, INT32_MAX));
    };
    auto plies = [](int64_t depth) {
        return TimeControl{
            static_cast<int32_t>(std::clamp<int64_t>(depth, 1, MaxSearchDepth)), 0, FixedPly};
    };
    if (request.nodes >= 0)
        limit.nodeBudget = std::max<int64_t>(request.nodes, 1);
    if (request.infinite || request.ponder) {
        limit.control = plies(MaxSearchDepth);
        limit.untilStop = true;
    } else if (request.depth >= 0) {
        limit.control = plies(request.depth);
    } else if (request.moveTime >= 0) {
        limit.control = TimeControl{seconds(request.moveTime), 0, FixedTimePerMove};
        limit.stopAt = std::max<int64_t>(request.moveTime, 1);
    } else if (request.timeLeft >= 0) {
        // The engine's own budget counts whole seconds and ends a search only once
        // more than that has passed: the share itself is the cut-off, never more
        // than half of what is left.
        int64_t left = request.timeLeft;
        int64_t movesToGo = request.movesToGo > 0 ? request.movesToGo : DefaultMovesToGo;
        int64_t share = std::min(left / movesToGo + request.increment * 3 / 4, left / 2);
        limit.control = TimeControl{seconds(share), 0, FixedTimePerMove};
        limit.stopAt = std::max<int64_t>(share, 1);
    } else if (request.mate >= 1 && request.mate * 2 - 1 <= MaxMateDepth) {
        limit.control = plies(request.mate * 2 - 1);
    } else if (request.nodes >= 0) {
        limit.control = plies(MaxSearchDepth);
    } else {
        // Nothing the console can go by must still end in a move, never in a
        // wait for a stop the GUI does not know it has to send.
        limit.control = TimeControl{seconds(DefaultMoveTime), 0, FixedTimePerMove};
        limit.stopAt = DefaultMoveTime;
        limit.byDefault = true;
    }
    return limit;
}

// The console's side of the search seam: the search timer and the stop and quit
// commands both arrive through the message pump, on the search's own thread.
class Console::Host final : public SearchHost {
public:
    explicit Host(Console& owner)
        : console(owner)
    {
    }

    uint32_t StartTimer(HostWindow, uint32_t id, HostTimerCallback callback) override
    {
        for (Timer& t : timers) {
            if (t.callback == nullptr) {
                t = Timer{id, callback, MonotonicMs() + 1000};
                return id;
            }
        }
        return 0;
    }

    void StopTimer(HostWindow, uint32_t id) override
    {
        for (Timer& t : timers)
            if (t.callback != nullptr && t.id == id)
                t.callback = nullptr;
    }

    PumpResult PumpOneMessage() override
    {
        // The clock is read every 64th call only: the search calls this after every
        // move it searches, far more often than a millisecond passes.
        if ((++calls & 63) == 0)
            CheckClock();
        if (nodeBudget > 0 && console.engine.nodes >= nodeBudget)
            console.engine.timeUp = 1;
        if (!console.queue.HasWaiting())
            return PumpResult::Idle;
        std::string line;
        if (!console.queue.TryPop(line))
            return PumpResult::Idle;
        console.DuringSearch(std::move(line));
        return PumpResult::Dispatched;
    }

    void PostCloseToMainWindow() override { console.quitting = true; }

    void ShowWarning(HostWindow, const char* text, const char*) override
    {
        console.Print("info string %s\n", text);
    }

    int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }

    // Milliseconds after start at which the search must end, and the nodes it may
    // count; 0 for no limit.
    void Limit(int64_t start, int64_t stopAt, int64_t nodes)
    {
        searchStart = start;
        deadline = stopAt;
        nodeBudget = nodes;
    }

private:
    struct Timer {
        uint32_t id = 0;
        HostTimerCallback callback = nullptr;
        int64_t due = 0;
    };

    void CheckClock()
    {
        int64_t now = MonotonicMs();
        for (Timer& t : timers) {
            if (t.callback != nullptr && now >= t.due) {
                t.due += 1000;
                t.callback(t.id);
            }
        }
        // A GUI's move time is a hard limit; the engine's own budget counts whole
        // seconds. Ending by time, not by Stop, keeps the search's result normal.
        if (deadline > 0 && now - searchStart >= deadline)
            console.engine.timeUp = 1;
        // With the input gone no stop can come: an infinite search ends here.
        if (console.untilStop && console.queue.Ended() && !console.queue.HasWaiting())
            console.engine.Stop();
    }

    Console& console;
    Timer timers[8];
    uint32_t calls = 0;
    int64_t searchStart = 0;
    int64_t deadline = 0;
    int64_t nodeBudget = 0;
};

class Console::Observer final : public SearchObserver {
public:
    explicit Observer(Console& owner)
        : console(owner)
    {
    }

    void OnIteration(const SearchEngine& search, const SearchResult& done) override
    {
        // An iteration cut short by stop or time has no settled score to show.
        if (quiet || search.timeUp)
            return;
        int64_t ms = std::max<int64_t>(MonotonicMs() - start, 0);
        int64_t nps = ms > 0 ? int64_t{search.nodes} * 1000 / ms : 0;
        char score[32];
        // Scores count 64 to a pawn; a mate is 10000 minus the plies to it.
        int32_t value = done.value;
        if (search.resultCode == ResultDraw) {
            // The engine values a drawn root at minus its evaluation; to the GUI a
            // draw is 0.
            std::snprintf(score, sizeof score, "cp 0");
        } else if (value > 9900 || value < -9900) {
            int plies = 10000 - std::abs(value);
            int moves = (plies + 1) / 2;
            std::snprintf(score, sizeof score, "mate %d", value > 0 ? moves : -moves);
        } else {
            std::snprintf(score, sizeof score, "cp %d", value * 100 / 64);
        }
        std::string pv;
        for (int i = 0; i < SearchPlies && !search.principalVariation[i].IsNull(); ++i)
            pv += " " + MoveText(search.principalVariation[i]);
        console.Print("info depth %d score %s nodes %" PRId64 " nps %" PRId64 " time %" PRId64 " pv%s\n",
            search.iterationDepth, score, search.nodes, nps, ms, pv.c_str());
    }

    int64_t start = 0;
    bool quiet = false;

private:
    Console& console;
};

Console::Console(int inputFd, std::FILE* output, const std::string& bookDir)
    : queue(inputFd)
    , out(output)
    , host(std::make_unique<Host>(*this))
    , observer(std::make_unique<Observer>(*this))
{
    SetSearchHost(host.get());
    engine.SetObserver(observer.get());
    auto loader = [&bookDir](const char* name) {
        std::ifstream in(bookDir + "/" + name + ".bin", std::ios::binary);
        return std::vector<uint8_t>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    book = std::make_unique<OpeningBook>(
        loader, [this](const char* text) { Print("info string %s\n", text); });
    NewGame();
}

Console::~Console()
{
    SetSearchTrace(nullptr);
    engine.SetObserver(nullptr);
    SetSearchHost(nullptr);
}

void Console::Run()
{
    while (!quitting) {
        // The lines held back while the last command ran come first, and the next
        // command reads those behind it again as it runs.
        queue.PutBack(deferred);
        std::string line;
        if (!queue.Pop(line))
            line = "quit";
        if (!Execute(line))
            quitting = true;
    }
}

std::string Console::MoveText(const Move& move)
{
    if (move.IsNull())
        return "0000";
    std::string text = {
        FileLetter(move.start), RankDigit(move.start), FileLetter(move.dest), RankDigit(move.dest)};
    if (move.promotion >= Knight && move.promotion <= Queen)
        text += "nbrq"[move.promotion - Knight];
    return text;
}

void Console::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

bool Console::Execute(const std::string& line)
{
    std::vector<std::string> words = Words(line);
    if (words.empty())
        return true;
    if (line.size() > CommandQueue::MaxLine)
        Print("info string line cut at %zu characters: %.20s...\n", CommandQueue::MaxLine,
            line.c_str());
    const std::string& command = words[0];
    if (command == "quit")
        return false;
    if (command == "uci") {
        Uci();
    } else if (command == "isready") {
        Print("readyok\n");
    } else if (command == "ucinewgame") {
        NewGame();
    } else if (command == "setoption") {
        SetOption(words);
    } else if (command == "position") {
        Position(words);
    } else if (command == "go") {
        Go(words);
    } else if (command == "stop" || command == "ponderhit") {
        // Nothing runs: a stop or ponderhit that arrives after the search ended.
    } else if (command == "perft") {
        RunPerft(words.size() > 1 ? Number(words[1]) : -1);
    } else if (command == "d") {
        Display();
    } else if (command == "eval") {
        Evaluation();
    } else if (command == "bench") {
        Bench(words);
    } else if (command == "trace" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        // The search's node-by-node trace, on the console's output.
        SetSearchTrace(words[1] == "on" ? out : nullptr);
    } else {
        Print("info string unknown command: %s\n", command.c_str());
    }
    return !quitting;
}

void Console::DuringSearch(std::string line)
{
    std::vector<std::string> words = Words(line);
    if (words.empty())
        return;
    if ((words[0] == "stop" || words[0] == "ponderhit") && ForLaterGo()) {
        deferred.push_back(std::move(line));
        return;
    }
    if (words[0] == "stop") {
        stopRequested = true;
        engine.Stop();
    } else if (words[0] == "quit") {
        quitting = true;
        stopRequested = true;
        engine.Stop();
    } else if (words[0] == "isready") {
        Print("readyok\n");
    } else if (words[0] == "ponderhit") {
        // The move pondered on was played: the search goes on under the go's own
        // limit, counted from now. A depth cannot be changed under a running search;
        // it runs for the default time instead.
        if (pondering) {
            pondering = false;
            untilStop = ponderHit.untilStop;
            bool bounded = untilStop || ponderHit.stopAt > 0 || ponderHit.nodeBudget > 0;
            host->Limit(
                MonotonicMs(), bounded ? ponderHit.stopAt : DefaultMoveTime, ponderHit.nodeBudget);
        }
    } else {
        deferred.push_back(std::move(line));
    }
}

bool Console::ForLaterGo() const
{
    // A search that only stop ends takes the stop, or it would never end.
    if (untilStop && !stopRequested)
        return false;
    return std::any_of(deferred.begin(), deferred.end(), [](const std::string& line) {
        std::vector<std::string> words = Words(line);
        return !words.empty() && words[0] == "go";
    });
}

void Console::AwaitStop()
{
    std::string line;
    while (untilStop && !stopRequested && !quitting) {
        // Without input no stop can come; the lines kept so far still run.
        if (!queue.Pop(line))
            return;
        DuringSearch(std::move(line));
    }
}

void Console::Uci()
{
    Print("id name %s\n", EngineName);
    Print("id author the Pallomar developers\n");
    Print("option name OwnBook type check default true\n");
    Print("option name Randomize type check default false\n");
    Print("option name Search type combo default original var original var strong\n");
    Print("option name Hash type spin default %zu min 1 max %zu\n",
        TranspositionTable::DefaultMegabytes, TranspositionTable::MaxMegabytes);
    Print("option name Clear Hash type button\n");
    Print("option name Strong Off type string default none\n");
    Print("option name UCI_LimitStrength type check default false\n");
    Print("option name UCI_Elo type spin default %d min %d max %d\n", levelElo,
        LevelByIndex(0).elo, LevelByIndex(LevelCount - 1).elo);
    Print("uciok\n");
}

void Console::SetOption(const std::vector<std::string>& words)
{
    // setoption name NAME [value VALUE]; names are compared without case.
    auto lower = [](std::string s) {
        std::transform(
            s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    if (words.size() < 3 || words[1] != "name") {
        Print("info string setoption needs: setoption name NAME value VALUE\n");
        return;
    }
    // A name may have several words (Clear Hash), up to "value".
    size_t at = 2;
    std::string given;
    for (; at < words.size() && words[at] != "value"; ++at)
        given += (given.empty() ? "" : " ") + words[at];
    std::string name = lower(given);
    std::string value = at + 1 < words.size() ? lower(words[at + 1]) : "";
    bool on = value == "true";
    if (name == "search") {
        if (value != "original" && value != "strong") {
            Print("info string option Search takes the value original or strong\n");
            return;
        }
        strongChosen = value == "strong";
        if (strongChosen && !strong)
            strong = std::make_unique<StrongSearch>(hashMegabytes);
        return;
    }
    if (name == "hash") {
        int64_t megabytes = Number(value);
        if (megabytes < 1 || megabytes > static_cast<int64_t>(TranspositionTable::MaxMegabytes)) {
            Print("info string option Hash takes megabytes from 1 to %zu\n",
                TranspositionTable::MaxMegabytes);
            return;
        }
        hashMegabytes = static_cast<size_t>(megabytes);
        if (strong)
            strong->SetHashSize(hashMegabytes);
        return;
    }
    if (name == "clear hash") {
        if (strong)
            strong->ClearHash();
        return;
    }
    if (name == "uci_elo") {
        int64_t elo = Number(value);
        if (elo < 0 || elo > 4000) {
            Print("info string option UCI_Elo takes a number from %d to %d\n", LevelByIndex(0).elo,
                LevelByIndex(LevelCount - 1).elo);
            return;
        }
        levelElo = static_cast<int>(elo);
        return;
    }
    if (name == "strong off") {
        // Techniques of the strong search to leave out, for measuring each one.
        StrongFeatures features;
        std::istringstream list(value);
        std::string item;
        while (std::getline(list, item, ',')) {
            bool* flag = item == "table" ? &features.table
                : item == "aspiration"   ? &features.aspiration
                : item == "null"         ? &features.nullMove
                : item == "lmr"          ? &features.lateMoveReductions
                : item == "killers"      ? &features.killers
                : item == "history"      ? &features.history
                : item == "checks"       ? &features.checkExtension
                : item == "see"          ? &features.exchangePruning
                : item == "futility"     ? &features.futility
                : item == "lazy"         ? &features.lazyEvaluation
                : item == "qtable"       ? &features.quiescenceTable
                : item == "eval"         ? &features.ownEvaluation
                : item == "iir"          ? &features.internalReduction
                : item == "quietsee"     ? &features.quietExchange
                : item == "razoring"     ? &features.razoring
                : item == "deepfutility" ? &features.deepFutility
                : item == "historyprune" ? &features.historyPruning
                : item == "singular"     ? &features.singular
                : item == "improving"    ? &features.improving
                : item == "multicut"     ? &features.multiCut
                : item == "cutnode"      ? &features.cutNode
                : item == "continuation" ? &features.continuation
                : item == "countermove"  ? &features.counterMove
                : item == "correction"   ? &features.correction
                : item == "network"      ? &features.network
                                         : nullptr;
            if (flag != nullptr)
                *flag = false;
            else if (item != "none" && !item.empty())
                Print("info string option Strong Off: unknown technique %s\n", item.c_str());
        }
        strongFeatures = features;
        return;
    }
    if (name != "ownbook" && name != "randomize" && name != "uci_limitstrength") {
        Print("info string unknown option: %s\n", given.c_str());
        return;
    }
    if (value != "true" && value != "false") {
        Print("info string option %s takes the value true or false\n", given.c_str());
        return;
    }
    if (name == "ownbook")
        ownBook = on;
    else if (name == "uci_limitstrength")
        limitStrength = on;
    else
        SetRandomizeMoves(on);
}

void Console::Position(const std::vector<std::string>& words)
{
    // position startpos|fen FIELDS... [moves MOVE...]. A bad start keeps the
    // previous position; the moves are played up to the first illegal one, which is
    // named, as GUIs expect of an engine.
    size_t at = 1;
    Board start;
    if (at < words.size() && words[at] == "startpos") {
        start.SetInitialPosition();
        ++at;
    } else if (at < words.size() && words[at] == "fen") {
        std::string fen;
        for (++at; at < words.size() && words[at] != "moves"; ++at)
            fen += (fen.empty() ? "" : " ") + words[at];
        std::string error;
        if (!ReadFen(fen, start, &error)) {
            Print("info string bad FEN (%s): %s\n", error.c_str(), fen.c_str());
            return;
        }
        if (const char* why = Unplayable(start)) {
            Print("info string bad FEN (%s): %s\n", why, fen.c_str());
            return;
        }
    } else {
        Print("info string position needs startpos or fen\n");
        return;
    }
    std::vector<Move> moves;
    Board now = start;
    if (at < words.size()) {
        if (words[at] != "moves") {
            Print("info string unexpected word in position: %s\n", words[at].c_str());
            return;
        }
        for (++at; at < words.size(); ++at) {
            Move move = ParseUciMove(now, words[at]);
            if (move.IsNull()) {
                Print("info string illegal move in position: %s, kept the position before it\n",
                    words[at].c_str());
                break;
            }
            moves.push_back(move);
            MakeMove(now, ReversibleMove(now, move));
        }
    }
    // The game's history holds the moves from the given start, for the search's
    // repetition test and the clock budgets.
    root = start;
    board = now;
    played = std::move(moves);
    RebuildHistory();
}

void Console::NewGame()
{
    root.SetInitialPosition();
    board = root;
    played.clear();
    GameHistory().Clear();
    result.Clear();
    if (strong)
        strong->ClearHash();
}

void Console::RebuildHistory(size_t skipped)
{
    GameHistory().Clear();
    Board replay = root;
    for (size_t i = 0; i < played.size(); ++i) {
        ReversibleMove rm(replay, played[i]);
        MakeMove(replay, rm);
        if (i >= skipped)
            GameHistory().Push(replay, rm);
    }
}

bool Console::HideRootRepetition()
{
    if (GameHistory().RepetitionCount(board) < 3)
        return false;
    // The count only falls as moves are skipped: the fewest to skip, found by halving.
    size_t drawn = 0, notDrawn = played.size();
    while (notDrawn - drawn > 1) {
        size_t middle = drawn + (notDrawn - drawn) / 2;
        RebuildHistory(middle);
        (GameHistory().RepetitionCount(board) >= 3 ? drawn : notDrawn) = middle;
    }
    RebuildHistory(notDrawn);
    return true;
}

void Console::Go(const std::vector<std::string>& words)
{
    // go [LIMIT NUMBER | infinite | ponder | searchmoves MOVE... | perft DEPTH]...: a
    // limit with a bad number is reported and left out, and whatever is left, the go
    // ends in a bestmove.
    GoRequest request;
    int64_t time[2] = {-1, -1}, increment[2] = {0, 0};
    const struct {
        const char* name;
        int64_t* field;
        int64_t most;
    } limits[] = {
        {"depth", &request.depth, MaxNumber},
        {"movetime", &request.moveTime, MaxNumber},
        {"wtime", &time[White], MaxNumber},
        {"btime", &time[Black], MaxNumber},
        {"winc", &increment[White], MaxNumber},
        {"binc", &increment[Black], MaxNumber},
        {"movestogo", &request.movesToGo, MaxNumber},
        {"mate", &request.mate, MaxNumber},
        // The engine counts its nodes in 32 bits.
        {"nodes", &request.nodes, INT32_MAX},
    };
    auto limitNamed = [&limits](const std::string& w) {
        return std::find_if(std::begin(limits), std::end(limits),
            [&w](const auto& limit) { return w == limit.name; });
    };
    auto keyword = [&](const std::string& w) {
        return limitNamed(w) != std::end(limits) || w == "infinite" || w == "ponder" ||
            w == "searchmoves" || w == "perft";
    };
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "infinite" || w == "ponder") {
            (w == "ponder" ? request.ponder : request.infinite) = true;
            continue;
        }
        if (w == "perft") {
            RunPerft(i + 1 < words.size() ? Number(words[i + 1]) : -1);
            return;
        }
        if (w == "searchmoves") {
            Print("info string go searchmoves is not supported, ignored\n");
            while (i + 1 < words.size() && !ParseUciMove(board, words[i + 1]).IsNull())
                ++i;
            continue;
        }
        auto limit = limitNamed(w);
        if (limit == std::end(limits)) {
            Print("info string unknown word in go: %s\n", w.c_str());
            continue;
        }
        // The next word is the number, unless it is the name of the next limit.
        std::string given = i + 1 < words.size() && !keyword(words[i + 1]) ? words[++i] : "";
        int64_t value = Number(given);
        if (value < 0 || value > limit->most) {
            Print("info string go %s needs a number from 0 to %" PRId64 ", not \"%s\": ignored\n",
                w.c_str(), limit->most, given.c_str());
            continue;
        }
        *limit->field = value;
    }
    request.timeLeft = time[board.sideToMove];
    request.increment = increment[board.sideToMove];
    GoLimit limit = LimitOf(request);
    if (limit.byDefault)
        Print("info string no limit to search by, searching %" PRId64 " ms\n", DefaultMoveTime);

    stopRequested = false;
    untilStop = limit.untilStop;
    pondering = request.ponder;
    if (pondering) {
        GoRequest hit = request;
        hit.ponder = false;
        ponderHit = LimitOf(hit);
    }
    Move best = NullMove;
    if (LegalMoveCount(board) == 0) {
        // The engine's value of a root without a move is its own; the GUI is told
        // mate or a draw.
        bool inCheck =
            AttackCount(board, board.kingSquare[board.sideToMove], Opponent(board.sideToMove)) > 0;
        Print("info depth 0 score %s\n", inCheck ? "mate 0" : "cp 0");
    } else {
        if (ownBook && !limit.untilStop) {
            best = book->BookMove(board);
            if (!best.IsNull())
                Print("info string book move\n");
        }
        if (best.IsNull()) {
            bool hidden = HideRootRepetition();
            best = limitStrength ? SearchLevel(board, limit)
                : strongChosen   ? SearchStrong(board, request, limit)
                                 : Search(board, limit.control, limit.stopAt, limit.nodeBudget, false);
            if (hidden)
                RebuildHistory();
        }
        // A search stopped before its first root move, or one at a root drawn by its
        // material, gives no move; a GUI must still get one.
        if (best.IsNull())
            best = FirstLegalMove(board);
    }
    if (untilStop)
        AwaitStop();
    untilStop = pondering = false;
    Print("bestmove %s\n", MoveText(best).c_str());
}

Move Console::Search(const Board& position, const TimeControl& control, int64_t stopAt,
    int64_t nodeBudget, bool quiet)
{
    observer->start = MonotonicMs();
    observer->quiet = quiet;
    host->Limit(observer->start, stopAt, nodeBudget);
    Move best = engine.FindMove(nullptr, position, control, result, NullMove, false);
    host->Limit(0, 0, 0);
    return best;
}

Move Console::SearchStrong(const Board& position, const GoRequest& request, const GoLimit& limit)
{
    StrongLimits limits;
    bool deepest =
        limit.untilStop || limit.control.type != FixedPly || limit.control.value >= MaxSearchDepth;
    limits.depth = deepest ? StrongPlies - 1 : limit.control.value;
    limits.nodes = limit.nodeBudget;
    if (!limit.untilStop && limit.stopAt > 0) {
        if (request.moveTime >= 0 || limit.byDefault) {
            limits.hardMs = std::max<int64_t>(limit.stopAt - 5, 1);
        } else {
            limits.softMs = std::max<int64_t>(limit.stopAt * 6 / 10, 1);
            limits.hardMs =
                std::max<int64_t>(std::min(limit.stopAt * 2, request.timeLeft / 3), limits.softMs);
        }
    }
    // Stop, quit and a ponderhit's time come through the host, as for the original
    // engine, whose time-up flag the host raises.
    host->Limit(MonotonicMs(), limit.untilStop ? 0 : limit.stopAt, 0);
    PrepareStrong(false);
    StrongInfo info;
    Move best = strong->FindMove(position, limits, info);
    host->Limit(0, 0, 0);
    return best;
}

void Console::PrepareStrong(bool quiet)
{
    if (!strong)
        strong = std::make_unique<StrongSearch>(hashMegabytes);
    // Stop, quit and a ponderhit's time come through the host, as for the original
    // engine, whose time-up flag the host raises.
    engine.timeUp = 0;
    strong->features = strongFeatures;
    strong->poll = [this] {
        host->PumpOneMessage();
        return stopRequested || quitting || engine.timeUp != 0;
    };
    if (quiet) {
        strong->onIteration = nullptr;
        return;
    }
    strong->onIteration = [this](const StrongInfo& info) {
        char score[32];
        if (std::abs(info.score) >= MateBound) {
            int moves = (MateValue - std::abs(info.score) + 1) / 2;
            std::snprintf(score, sizeof score, "mate %d", info.score > 0 ? moves : -moves);
        } else {
            std::snprintf(score, sizeof score, "cp %d", info.score * 100 / 64);
        }
        std::string pv;
        for (int i = 0; i < info.pvLength; ++i)
            pv += " " + MoveText(info.pv[i]);
        int64_t nps = info.milliseconds > 0 ? info.nodes * 1000 / info.milliseconds : 0;
        Print("info depth %d seldepth %d score %s nodes %" PRId64 " nps %" PRId64
              " hashfull %d time %" PRId64 " pv%s\n",
            info.depth, info.selectiveDepth, score, info.nodes, nps, info.hashUsage,
            info.milliseconds, pv.c_str());
    };
}

Move Console::SearchLevel(const Board& position, const GoLimit& limit)
{
    int64_t stopAt = limit.untilStop ? 0 : limit.stopAt;
    LevelRecipe recipe = LevelByIndex(LevelForElo(levelElo));
    if (recipe.search == LevelSearch::Original)
        return Search(position, OriginalLevelControl, stopAt, 0, false);
    // A GUI's clock shorter than the recipe's time wins.
    if (stopAt > 0)
        recipe.milliseconds = recipe.milliseconds > 0
            ? std::min<int64_t>(recipe.milliseconds, std::max<int64_t>(stopAt - 5, 1))
            : 0;
    host->Limit(MonotonicMs(), stopAt, 0);
    bool plain = recipe.noise == 0 && recipe.secondBestPercent == 0;
    PrepareStrong(!plain);
    Move best = StrongLevelMove(*strong, recipe, position, levelRandom);
    host->Limit(0, 0, 0);
    return best;
}

bool Console::Interrupted()
{
    std::string line;
    while (queue.HasWaiting() && queue.TryPop(line))
        DuringSearch(std::move(line));
    return stopRequested || quitting;
}

void Console::RunPerft(int64_t depth)
{
    if (depth < 1 || depth > MaxPerftDepth) {
        Print("info string perft needs a depth from 1 to %d\n", MaxPerftDepth);
        return;
    }
    // Divided by hand, root move by root move.
    Board position = board;
    Perft perft;
    uint64_t total = 0;
    int done = 0;
    Move list[MoveCapacity];
    int count = MoveGenerator(position).GenerateMoves(list, false);
    stopRequested = false;
    for (int i = 0; i < count && !Interrupted(); ++i) {
        ReversibleMove rm(position, list[i]);
        MakeMove(position, rm);
        if (LeftKingSafe(position)) {
            uint64_t nodes = PerftWalk(perft, position, static_cast<int>(depth) - 1);
            if (!Interrupted()) {
                Print("%s: %" PRIu64 "\n", MoveText(list[i]).c_str(), nodes);
                total += nodes;
                ++done;
            }
        }
        UnmakeMove(position, rm);
    }
    // What was counted before a stop would pass for the whole count.
    if (stopRequested || quitting) {
        Print("info string perft stopped after %d root moves: no total\n", done);
        return;
    }
    Print("\nNodes searched: %" PRIu64 "\n", total);
}

uint64_t Console::PerftWalk(Perft& perft, Board& position, int depth)
{
    if (depth <= PerftChunkDepth)
        return perft.Count(position, depth);
    Move list[MoveCapacity];
    int count = MoveGenerator(position).GenerateMoves(list, false);
    uint64_t nodes = 0;
    for (int i = 0; i < count && !Interrupted(); ++i) {
        ReversibleMove rm(position, list[i]);
        MakeMove(position, rm);
        if (LeftKingSafe(position))
            nodes += PerftWalk(perft, position, depth - 1);
        UnmakeMove(position, rm);
    }
    return nodes;
}

void Console::Display()
{
    for (int row = 0; row < 8; ++row) {
        std::string text = " ";
        text += static_cast<char>('8' - row);
        text += " ";
        for (int col = 0; col < 8; ++col) {
            Piece p = board.squares[row * 8 + col];
            char c = IsPiece(p) ? PieceLetters[TypeOf(p)] : '.';
            if (IsPiece(p) && SideOf(p) == Black)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            text += ' ';
            text += c;
        }
        Print("%s\n", text.c_str());
    }
    Print("    a b c d e f g h\n");
    Print("Fen: %s\n", WriteFen(board).c_str());
    Print("Hash: %08" PRIx32 "\n", board.hash);
    uint32_t signature = board.BookSignature();
    const BookFile& file = book->File(board.sideToMove);
    if (file.valid)
        Print("Book signature: %" PRIu32 " (bucket %" PRIu32 ")\n", signature,
            signature % file.bucketCount);
    else
        Print("Book signature: %" PRIu32 " (no book for this side)\n", signature);
}

void Console::Evaluation()
{
    // Evaluate first: it leaves the endgame phase that the terms read.
    int32_t total = Evaluate(board).value;
    int32_t positional = PositionalScore(board);
    Side s = board.sideToMove;
    Print("Evaluate: %d (for %s, 64 to a pawn)\n", total, s == White ? "White" : "Black");
    Print("%-12s %7s %7s\n", "term", "White", "Black");
    struct Term {
        const char* name;
        int32_t (*score)(const Board&, int);
    };
    const Term terms[] = {
        {"material", MaterialScore},
        {"placement", PlacementTerm},
        {"pieces", PieceTerm},
        {"pawns", PawnTerm},
        {"castling", CastlingTerm},
        {"king safety", KingSafetyTerm},
    };
    for (const Term& t : terms)
        Print("%-12s %7d %7d\n", t.name, t.score(board, White), t.score(board, Black));
    int32_t hanging = HangingTerm(board, s);
    Print("%-12s %7s %7s\n", "hanging", s == White ? std::to_string(hanging).c_str() : "-",
        s == Black ? std::to_string(hanging).c_str() : "-");
    Print("positional %d, endgame phase %s, threatened %d, trapped %s\n", positional,
        evaluationState.endgamePhase ? "yes" : "no", evaluationState.threatenedCount,
        evaluationState.trappedFlag ? "yes" : "no");
    Print("strong search's evaluation: %d\n", StrongEvaluate(board));
    if (const StrongNetwork* network = DefaultStrongNetwork())
        Print("strong search's network: %d\n", NetworkEvaluate(board, *network));
}

void Console::Bench(const std::vector<std::string>& words)
{
    int64_t depth = words.size() > 1 ? Number(words[1]) : DefaultBenchDepth;
    if (depth < 1 || depth > MaxSearchDepth) {
        Print("info string bench needs a depth from 1 to %d\n", MaxSearchDepth);
        return;
    }
    int64_t nodes = 0;
    int64_t start = MonotonicMs();
    int index = 0;
    for (const char* fen : BenchPositions) {
        Board position;
        ReadFen(fen, position);
        GameHistory().Clear();
        stopRequested = false;
        Move best =
            Search(position, TimeControl{static_cast<int32_t>(depth), 0, FixedPly}, 0, 0, true);
        ++index;
        // A search cut short is no figure of the bench, and neither are totals without it.
        if (stopRequested || quitting) {
            Print("info string bench stopped at position %d: no totals\n", index);
            RebuildHistory();
            return;
        }
        nodes += result.nodes;
        Print("position %d: bestmove %s nodes %" PRId64 "\n", index, MoveText(best).c_str(), result.nodes);
    }
    int64_t ms = std::max<int64_t>(MonotonicMs() - start, 1);
    Print("Nodes searched: %" PRId64 "\n", nodes);
    Print("Time (ms): %" PRId64 "\n", ms);
    Print("Nodes/second: %" PRId64 "\n", nodes * 1000 / ms);
    // The bench used the game's history; the console's position gets it back.
    RebuildHistory();
}
