// Tunes the strong evaluation's weights on positions from games.
//
//   pallomar_tune play SEED GAMES NODES     self-play games of the strong search at
//                                           NODES a move, after eight random plies;
//                                           prints "FEN;result" for the quiet
//                                           positions (result 1, 0.5, 0 for White)
//   pallomar_tune fit FILE... [--passes N]  finds the weights that predict those
//                                           results best and prints them as the
//                                           evaluation's table of defaults
//   pallomar_tune train NETWORK FILE...     fits the strong search's network to
//                                           positions with a stronger engine's
//                                           scores and writes its file
//
// The fit is the usual one for hand-written evaluations: the score is turned into
// an expected result by a logistic curve whose scale is fitted first, then every
// weight in turn is moved up or down while the mean squared error falls.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/search_engine.h"
#include "engine/strong_evaluation.h"
#include "engine/strong_search.h"
#include "rules/fen.h"
#include "rules/game_result.h"
#include "rules/move_generator.h"
#include "tools/tune/network_training.h"

namespace {

constexpr int RandomPlies = 8;
constexpr int MaxPlies = 400;
// A score beyond this for both sides' searches in turn decides the game.
constexpr int DecidedScore = 1000;
constexpr int DecidedPlies = 4;

// One game; its quiet positions go to out with the result once it is known.
void PlayGame(StrongSearch& search, std::mt19937_64& random, std::int64_t nodes, FILE* out)
{
    Board board;
    GameHistory().Clear();
    search.ClearHash();
    std::vector<std::string> positions;
    double result = -1;
    int halfmoves = 0;
    int decidedFor[2] = {0, 0};
    for (int ply = 0; ply < MaxPlies && result < 0; ++ply) {
        Move legal[MoveCapacity];
        int count = LegalMoves(board, legal);
        if (count == 0) {
            result = !InCheck(board) ? 0.5 : board.sideToMove == White ? 0.0 : 1.0;
            break;
        }
        if (GameHistory().RepetitionCount(board) >= 3 || halfmoves >= 100 ||
            InsufficientMaterial(board)) {
            result = 0.5;
            break;
        }
        Move move;
        bool searched = false;
        int score = 0;
        if (ply < RandomPlies) {
            move = legal[random() % count];
        } else {
            StrongLimits limits;
            limits.nodes = nodes;
            StrongInfo info;
            move = search.FindMove(board, limits, info);
            searched = true;
            score = info.score;
            Side mover = board.sideToMove;
            int forWhite = mover == White ? info.score : -info.score;
            decidedFor[White] = forWhite >= DecidedScore ? decidedFor[White] + 1 : 0;
            decidedFor[Black] = forWhite <= -DecidedScore ? decidedFor[Black] + 1 : 0;
            if (decidedFor[White] >= DecidedPlies)
                result = 1.0;
            else if (decidedFor[Black] >= DecidedPlies)
                result = 0.0;
        }
        ReversibleMove undo(board, move);
        // Kept: the searched positions the search answered with a quiet move.
        if (searched && !InCheck(board) && !undo.IsCapture() && move.promotion == NoPiece &&
            std::abs(score) < MateBound)
            positions.push_back(WriteFen(board));
        halfmoves = undo.IsCapture() || TypeOf(undo.movedPiece) == Pawn ? 0 : halfmoves + 1;
        MakeMove(board, undo);
        GameHistory().Push(board, undo);
    }
    if (result < 0)
        result = 0.5;
    for (const std::string& fen : positions)
        std::fprintf(out, "%s;%g\n", fen.c_str(), result);
}

int Play(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s play SEED GAMES NODES\n", argv[0]);
        return 2;
    }
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    int games = std::atoi(argv[3]);
    std::int64_t nodes = std::atoll(argv[4]);
    StrongSearch search(16);
    search.poll = [] { return false; };
    for (int g = 0; g < games; ++g)
        PlayGame(search, random, nodes, stdout);
    return 0;
}

struct Sample {
    Board board;
    float result = 0;
};

class Fitter {
public:
    explicit Fitter(std::vector<Sample> samples)
        : samples_(std::move(samples))
        , threads_(std::max(1u, std::thread::hardware_concurrency()))
    {
    }

    double Error(const StrongWeights& weights, double k) const
    {
        std::vector<double> sums(threads_, 0.0);
        std::vector<std::thread> pool;
        std::size_t share = (samples_.size() + threads_ - 1) / threads_;
        for (unsigned t = 0; t < threads_; ++t) {
            pool.emplace_back([&, t] {
                std::size_t begin = t * share, end = std::min(samples_.size(), begin + share);
                double sum = 0;
                for (std::size_t i = begin; i < end; ++i) {
                    const Sample& s = samples_[i];
                    int score = StrongEvaluate(s.board, weights);
                    if (s.board.sideToMove == Black)
                        score = -score;
                    double expected = 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0));
                    sum += (s.result - expected) * (s.result - expected);
                }
                sums[t] = sum;
            });
        }
        for (auto& thread : pool)
            thread.join();
        double total = 0;
        for (double s : sums)
            total += s;
        return total / static_cast<double>(samples_.size());
    }

private:
    std::vector<Sample> samples_;
    unsigned threads_;
};

std::vector<Sample> Load(const std::vector<std::string>& files)
{
    std::vector<Sample> samples;
    for (const std::string& name : files) {
        std::ifstream in(name);
        std::string line;
        while (std::getline(in, line)) {
            auto semicolon = line.rfind(';');
            if (semicolon == std::string::npos)
                continue;
            Sample s;
            if (!ReadFen(line.substr(0, semicolon), s.board))
                continue;
            s.result = std::strtof(line.c_str() + semicolon + 1, nullptr);
            samples.push_back(s);
        }
    }
    return samples;
}

void PrintPair(const PhaseWeight& w) { std::printf("{%d, %d}", w.mg, w.eg); }

void PrintRow(const PhaseWeight* row, int n)
{
    std::printf("{");
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            std::printf(", ");
        PrintPair(row[i]);
    }
    std::printf("}");
}

// In the layout of the evaluation's table of defaults.
void PrintWeights(const StrongWeights& w)
{
    // One line of the table: a weight, or a row of them.
    auto line = [](const char* indent, const PhaseWeight* row, int n) {
        std::printf("%s", indent);
        if (n == 1)
            PrintPair(*row);
        else
            PrintRow(row, n);
        std::printf(",\n");
    };
    line("    ", w.material, 7);
    std::printf("    {\n        {},\n");
    for (int t = Pawn; t <= King; ++t)
        line("        ", w.rank[t], 8);
    std::printf("    },\n    {\n        {},\n");
    for (int t = Pawn; t <= King; ++t)
        line("        ", w.file[t], 4);
    std::printf("    },\n");
    line("    ", w.mobility, 7);
    for (const PhaseWeight* p : {&w.bishopPair, &w.doubledPawn, &w.isolatedPawn, &w.backwardPawn,
             &w.defendedPawn, &w.phalanxPawn})
        line("    ", p, 1);
    line("    ", w.passedPawn, 8);
    for (const PhaseWeight* p : {&w.passedFreePath, &w.passedOwnKing, &w.passedEnemyKing,
             &w.rookOpenFile, &w.rookHalfOpenFile, &w.knightOutpost, &w.shelterMissing,
             &w.shelterAdvanced, &w.kingOpenFile})
        line("    ", p, 1);
    line("    ", w.kingAttack, 7);
    for (const PhaseWeight* p :
        {&w.kingAttackSquare, &w.pawnThreat, &w.minorThreat, &w.rookThreat, &w.hanging, &w.tempo})
        line("    ", p, 1);
    std::printf("    {\n");
    for (const PhaseWeight* row : w.mobilityCount)
        line("        ", row, 19);
    std::printf("    },\n");
    line("    ", w.safeCheck, 7);
    line("    ", w.pawnStorm, 8);
    line("    ", w.kingSquare, 16);
    line("    ", w.threatToMover, 7);
    line("    ", w.threatToWaiting, 7);
    line("    ", &w.doubleThreat, 1);
    for (const PhaseWeight* p :
        {&w.bishopPawns, &w.minorDefended, &w.weakKingRing, &w.pawnlessFlank})
        line("    ", p, 1);
    std::printf("    {\n");
    for (const PhaseWeight* row : w.square)
        line("        ", row, 32);
    std::printf("    },\n");
}

int Fit(int argc, char** argv)
{
    std::vector<std::string> files;
    int passes = 20;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--passes" && i + 1 < argc)
            passes = std::atoi(argv[++i]);
        else
            files.push_back(a);
    }
    std::vector<Sample> samples = Load(files);
    std::fprintf(stderr, "%zu positions\n", samples.size());
    if (samples.empty())
        return 1;
    Fitter fitter(std::move(samples));
    StrongWeights weights = DefaultStrongWeights();

    // 1. The curve's scale, by golden-section search.
    double lo = 0.1, hi = 3.0;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 30; ++i) {
        double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
        if (fitter.Error(weights, a) < fitter.Error(weights, b))
            hi = b;
        else
            lo = a;
    }
    double k = (lo + hi) / 2;
    double best = fitter.Error(weights, k);
    std::fprintf(stderr, "scale %.4f, error %.6f\n", k, best);

    // 2. Each weight up or down by a step while that lowers the error; the step
    //    halves once a pass changes nothing. The pawn's middlegame value stays,
    //    so the scale keeps its meaning.
    auto* values = reinterpret_cast<std::int32_t*>(&weights);
    for (int step = 4; step >= 1 && passes > 0; step /= 2) {
        for (int pass = 0; pass < passes; ++pass) {
            int changed = 0;
            for (int i = 0; i < WeightCount; ++i) {
                if (&values[i] == &weights.material[Pawn].mg)
                    continue;
                for (int sign : {+1, -1}) {
                    values[i] += sign * step;
                    double e = fitter.Error(weights, k);
                    if (e < best) {
                        best = e;
                        ++changed;
                        // Further the same way while that still helps.
                        for (;;) {
                            values[i] += sign * step;
                            e = fitter.Error(weights, k);
                            if (e >= best) {
                                values[i] -= sign * step;
                                break;
                            }
                            best = e;
                        }
                        break;
                    }
                    values[i] -= sign * step;
                }
            }
            std::fprintf(
                stderr, "step %d pass %d: %d changed, error %.6f\n", step, pass, changed, best);
            if (changed == 0)
                break;
        }
    }
    PrintWeights(weights);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "play")
        return Play(argc, argv);
    if (mode == "fit")
        return Fit(argc, argv);
    if (mode == "train")
        return TrainNetwork(argc, argv);
    std::fprintf(stderr,
        "usage: %s play SEED GAMES NODES | fit FILE... [--passes N] | train NETWORK FILE...\n",
        argv[0]);
    return 2;
}
