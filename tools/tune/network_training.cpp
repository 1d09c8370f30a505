/*
 * Fits a one-hidden-layer network to scored positions by gradient descent and saves it as rounded
 * integers. Each input line becomes one or two sparse samples; every epoch shuffles the training
 * samples, learns from them batch by batch, measures the error on the check samples and rewrites
 * the network file. Within a batch, threads only read the shared weights and add to gradient
 * buffers of their own. The weights change after those threads are joined, when the buffers are
 * summed into one optimizer step.
 */
#include "tools/tune/network_training.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/strong_network.h"
#include "rules/fen.h"

namespace {

constexpr int Hidden = NetworkHidden;
// A fitted weight may not grow past this, so that its rounded value keeps the
// network's sums inside their integers.
constexpr float WeightLimit = 1.98f;
// Samples per optimizer step; the last batch of a pass may hold fewer.
constexpr int BatchSize = 16384;
// Room for one input per piece. MakeSample writes without a bounds check, so ReadSamples must turn
// away boards with more pieces.
constexpr int MaxInputs = 32;

struct Sample {
    // The inputs seen from the side to move, then from the other side.
    std::uint16_t inputs[2][MaxInputs];
    // Holds for both rows of inputs: entry k is the same piece in each.
    std::uint8_t count = 0;
    // The expected result for the side to move.
    float target = 0;
};

// Every fitted number, and the same layout for gradients and the optimizer's moments.
struct Parameters {
    // One flat array: input weights, hidden biases, output weights, output bias. The optimizer
    // walks it by index alone, so the accessors and Count must change together.
    std::vector<float> values;
    float* InputWeights() { return values.data(); }
    float* HiddenBias() { return values.data() + NetworkInputs * Hidden; }
    // The first Hidden weights belong to the side to move, the next Hidden to the other side.
    float* OutputWeights() { return HiddenBias() + Hidden; }
    float* OutputBias() { return OutputWeights() + 2 * Hidden; }
    const float* InputWeights() const { return values.data(); }
    const float* HiddenBias() const { return values.data() + NetworkInputs * Hidden; }
    const float* OutputWeights() const { return HiddenBias() + Hidden; }
    const float* OutputBias() const { return OutputWeights() + 2 * Hidden; }
    static constexpr std::size_t Count = NetworkInputs * Hidden + Hidden + 2 * Hidden + 1;
    Parameters()
        : values(Count, 0.0f)
    {
    }
};

float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The sample of board, or, with mirrored, of board with its files turned round
// (a-file to h-file), which scores the same but for castling.
Sample MakeSample(const Board& board, float target, bool mirrored)
{
    Sample sample;
    sample.target = target;
    Side us = board.sideToMove;
    // Clearing the lowest set bit each time visits every occupied square once.
    for (std::uint64_t left = board.occupied; left != 0; left &= left - 1) {
        int sq = std::countr_zero(left);
        // The file is in the low three bits, so flipping them mirrors it and keeps the rank:
        // square 12 becomes 11.
        int placed = mirrored ? sq ^ 7 : sq;
        Piece piece = board.squares[sq];
        sample.inputs[0][sample.count] =
            static_cast<std::uint16_t>(NetworkInput(us, piece, placed));
        sample.inputs[1][sample.count] =
            static_cast<std::uint16_t>(NetworkInput(Opponent(us), piece, placed));
        ++sample.count;
    }
    return sample;
}

// Reads "FEN;result;score" lines (both for White, the score in centipawns): every
// hundredth position goes to the check set, the rest twice (as it is and mirrored)
// to the training set.
bool ReadSamples(
    const char* path, float resultWeight, std::vector<Sample>& training, std::vector<Sample>& check)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string line;
    std::size_t number = 0, skipped = 0;
    while (std::getline(in, line)) {
        // Searching from the end takes the last two semicolons. A missing one leaves first at
        // npos, which the test below catches before the FEN is read.
        std::size_t second = line.rfind(';');
        std::size_t first = second == std::string::npos ? second : line.rfind(';', second - 1);
        Board board;
        if (first == std::string::npos || !ReadFen(line.substr(0, first), board) ||
            std::popcount(board.occupied) > MaxInputs) {
            ++skipped;
            continue;
        }
        // strtof stops at the second semicolon, so the field needs no cutting out.
        float result = std::strtof(line.c_str() + first + 1, nullptr);
        float score = std::strtof(line.c_str() + second + 1, nullptr);
        // Samples are seen from the side to move: for Black a result of 1 becomes 0 and a score of
        // 120 becomes -120, while a draw stays 0.5.
        if (board.sideToMove != White) {
            result = 1.0f - result;
            score = -score;
        }
        // Result and score are blended as expected results. With weight 0.25, a win scored 0 gives
        // 0.25 * 1 + 0.75 * 0.5 = 0.625.
        float target = resultWeight * result +
            (1.0f - resultWeight) * Sigmoid(score / static_cast<float>(ScoreScale));
        // Only accepted lines are counted, from 0 in each file. 250 of them give 3 check samples
        // (0, 100, 200) and 247 * 2 = 494 training samples.
        if (number++ % 100 == 0) {
            check.push_back(MakeSample(board, target, false));
        } else {
            training.push_back(MakeSample(board, target, false));
            training.push_back(MakeSample(board, target, true));
        }
    }
    if (skipped > 0)
        std::fprintf(stderr, "%s: %zu lines skipped\n", path, skipped);
    return true;
}

// Call Initialize before the first learning Pass. The thread count must be at least 1, as the work
// is divided by it, and each thread costs one more full set of parameters.
class Trainer {
public:
    explicit Trainer(unsigned threads)
        : threads_(threads)
        , gradients_(threads)
    {
    }

    // The biases stay at zero. The weights must differ, because hidden units that start alike
    // would get equal gradients and remain alike.
    void Initialize(std::uint64_t seed)
    {
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<float> input(-0.17f, 0.17f), output(-0.1f, 0.1f);
        for (std::size_t i = 0; i < NetworkInputs * Hidden; ++i)
            weights_.InputWeights()[i] = input(random);
        for (int i = 0; i < 2 * Hidden; ++i)
            weights_.OutputWeights()[i] = output(random);
    }

    // The mean squared error over samples, and with learning the step that lowers it.
    double Pass(const std::vector<Sample>& samples, const std::vector<std::uint32_t>& order,
        float learningRate, bool learning)
    {
        double total = 0;
        for (std::size_t start = 0; start < order.size(); start += BatchSize) {
            std::size_t end = std::min(order.size(), start + BatchSize);
            // One slot per thread, so the errors need no lock.
            std::vector<double> errors(threads_, 0.0);
            std::vector<std::thread> pool;
            // Rounded up so that the shares cover the batch: 10 samples on 4 threads split 3, 3,
            // 3, 1. A thread whose start lies past the end does nothing.
            std::size_t share = (end - start + threads_ - 1) / threads_;
            for (unsigned t = 0; t < threads_; ++t) {
                // t is copied because the loop changes it while the threads run; the references
                // hold because the threads are joined before the batch's scope ends.
                pool.emplace_back([&, t] {
                    Parameters& gradient = gradients_[t];
                    // Cleared even when the thread's share is empty, since Step adds up all the
                    // buffers.
                    if (learning)
                        std::fill(gradient.values.begin(), gradient.values.end(), 0.0f);
                    std::size_t from = start + t * share, to = std::min(end, from + share);
                    for (std::size_t i = from; i < to; ++i)
                        errors[t] += Learn(samples[order[i]], learning ? &gradient : nullptr);
                });
            }
            for (std::thread& thread : pool)
                thread.join();
            // The weights move between batches, so a learning pass returns a running average, not
            // the error of the final weights.
            total += std::accumulate(errors.begin(), errors.end(), 0.0);
            if (learning)
                Step(learningRate, static_cast<float>(end - start));
        }
        // order must not be empty; TrainNetwork checks this beforehand.
        return total / static_cast<double>(order.size());
    }

    const Parameters& Weights() const { return weights_; }

private:
    // The squared error of one sample; its gradient is added to gradient if given.
    double Learn(const Sample& sample, Parameters* gradient) const
    {
        float hidden[2][Hidden];
        for (int side = 0; side < 2; ++side) {
            // Both views use the same biases and input weights. An input is 1 or absent, so adding
            // the rows of the pieces present replaces a full matrix product.
            std::copy_n(weights_.HiddenBias(), Hidden, hidden[side]);
            for (int k = 0; k < sample.count; ++k) {
                const float* row = weights_.InputWeights() + sample.inputs[side][k] * Hidden;
                for (int i = 0; i < Hidden; ++i)
                    hidden[side][i] += row[i];
            }
        }
        const float* output = weights_.OutputWeights();
        float sum = *weights_.OutputBias();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < Hidden; ++i) {
                // The activation is the clamped sum squared: -0.3 gives 0, 0.5 gives 0.25 and 1.5
                // gives 1.
                float v = std::clamp(hidden[side][i], 0.0f, 1.0f);
                sum += v * v * output[side * Hidden + i];
            }
        float predicted = Sigmoid(sum);
        float difference = predicted - sample.target;
        if (gradient != nullptr) {
            // The chain rule through the squared error and the sigmoid: predicted 0.6 against
            // target 0.5 gives 2 * 0.1 * 0.6 * 0.4 = 0.048.
            float slope = 2.0f * difference * predicted * (1.0f - predicted);
            *gradient->OutputBias() += slope;
            for (int side = 0; side < 2; ++side) {
                float step[Hidden];
                for (int i = 0; i < Hidden; ++i) {
                    float h = hidden[side][i];
                    float v = std::clamp(h, 0.0f, 1.0f);
                    gradient->OutputWeights()[side * Hidden + i] += slope * v * v;
                    // The clamp is flat outside 0 to 1, so nothing flows back there; inside, the
                    // square's derivative is 2h.
                    step[i] =
                        h > 0.0f && h < 1.0f ? slope * output[side * Hidden + i] * 2.0f * h : 0.0f;
                    gradient->HiddenBias()[i] += step[i];
                }
                // Only rows used in the forward sum get a gradient, and as their input is 1 it
                // equals step.
                for (int k = 0; k < sample.count; ++k) {
                    float* row = gradient->InputWeights() + sample.inputs[side][k] * Hidden;
                    for (int i = 0; i < Hidden; ++i)
                        row[i] += step[i];
                }
            }
        }
        return static_cast<double>(difference) * difference;
    }

    // One step of the usual adaptive-moment optimizer on the batch's mean gradient.
    void Step(float learningRate, float batch)
    {
        // Counted before use: at step 0 both corrections would be 0 and the update would divide by
        // them. At step 1 they are 0.1 and 0.001, which cancels the moments' start from zero.
        ++steps_;
        const float beta1 = 0.9f, beta2 = 0.999f;
        float correction1 = 1.0f - std::pow(beta1, static_cast<float>(steps_));
        float correction2 = 1.0f - std::pow(beta2, static_cast<float>(steps_));
        std::vector<std::thread> pool;
        // Threads split the parameters here, not the samples: each reads every gradient buffer but
        // writes only its own index range.
        std::size_t share = (Parameters::Count + threads_ - 1) / threads_;
        for (unsigned t = 0; t < threads_; ++t) {
            pool.emplace_back([&, t] {
                std::size_t from = t * share, to = std::min(Parameters::Count, from + share);
                for (std::size_t i = from; i < to; ++i) {
                    float g = 0;
                    for (const Parameters& gradient : gradients_)
                        g += gradient.values[i];
                    // Dividing by the real batch size gives a short last batch the same scale as a
                    // full one.
                    g /= batch;
                    float& m = first_.values[i];
                    float& v = second_.values[i];
                    m = beta1 * m + (1 - beta1) * g;
                    v = beta2 * v + (1 - beta2) * g * g;
                    float& w = weights_.values[i];
                    // The small constant avoids 0 / 0 for a parameter that has had no gradient
                    // yet, such as the row of an input not seen so far.
                    w -= learningRate * (m / correction1) / (std::sqrt(v / correction2) + 1e-8f);
                    w = std::clamp(w, -WeightLimit, WeightLimit);
                }
            });
        }
        for (std::thread& thread : pool)
            thread.join();
    }

    unsigned threads_;
    // The moments share the weights' indexes and carry over from batch to batch and epoch to
    // epoch.
    Parameters weights_, first_, second_;
    std::vector<Parameters> gradients_;
    long steps_ = 0;
};

// Rounds halves away from zero, then limits symmetrically: 40000 becomes 32767 and -40000 becomes
// -32767.
std::int16_t Round16(float value)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
}

// The weights rounded into the network file the engine reads.
bool WriteNetwork(const Parameters& weights, const char* path)
{
    // The header is eight bytes: four letters, Hidden with its low byte first, and two zeros. The
    // blocks after it keep the order of Parameters.
    std::vector<unsigned char> bytes = {'P', 'N', 'E', 'T', Hidden & 255, Hidden >> 8, 0, 0};
    // Splitting by shifts writes the low byte first on any machine; -2 goes out as FE FF.
    auto put16 = [&bytes](std::int16_t value) {
        auto word = static_cast<std::uint16_t>(value);
        bytes.push_back(static_cast<unsigned char>(word & 255));
        bytes.push_back(static_cast<unsigned char>(word >> 8));
    };
    for (std::size_t i = 0; i < NetworkInputs * Hidden; ++i)
        put16(Round16(weights.InputWeights()[i] * HiddenScale));
    for (int i = 0; i < Hidden; ++i)
        put16(Round16(weights.HiddenBias()[i] * HiddenScale));
    for (int i = 0; i < 2 * Hidden; ++i)
        put16(Round16(weights.OutputWeights()[i] * OutputScale));
    // The bias is added to products of hidden and output values, so it carries both scales and
    // gets four bytes.
    auto bias =
        static_cast<std::uint32_t>(std::lround(*weights.OutputBias() * HiddenScale * OutputScale));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(bias >> shift & 255));
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes, so a
    // late write error counts as failure.
    return std::fclose(out) == 0 && written;
}

}  // namespace

// Returns 0 when done, 1 when files or positions fail, and 2 for wrong usage.
int TrainNetwork(int argc, char** argv)
{
    std::vector<const char*> files;
    int epochs = 30;
    // hardware_concurrency may return 0 when the number is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    float resultWeight = 0;
    const char* outPath = nullptr;
    // Arguments start after the mode word. The first one that is not an option names the network,
    // later ones are sample files, and options may stand between them.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--epochs" && i + 1 < argc)
            epochs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--threads" && i + 1 < argc)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--result" && i + 1 < argc)
            resultWeight = std::clamp(std::strtof(argv[++i], nullptr), 0.0f, 1.0f);
        else if (outPath == nullptr)
            outPath = argv[i];
        else
            files.push_back(argv[i]);
    }
    if (outPath == nullptr || files.empty()) {
        std::fprintf(stderr,
            "usage: %s train NETWORK FILE... [--epochs N] [--result WEIGHT] [--threads N]\n",
            argv[0]);
        return 2;
    }
    std::vector<Sample> training, check;
    for (const char* file : files)
        if (!ReadSamples(file, resultWeight, training, check))
            return 1;
    if (training.empty() || check.empty()) {
        std::fprintf(stderr, "no positions\n");
        return 1;
    }
    std::printf("%zu training samples, %zu to check\n", training.size(), check.size());
    Trainer trainer(threads);
    // Fixed seeds here and for the shuffle make runs start from the same weights and order.
    trainer.Initialize(1);
    // Shuffling indexes leaves the much larger samples in place.
    std::vector<std::uint32_t> order(training.size()), checkOrder(check.size());
    std::iota(order.begin(), order.end(), 0);
    std::iota(checkOrder.begin(), checkOrder.end(), 0);
    std::mt19937_64 random(2);
    for (int epoch = 0; epoch < epochs; ++epoch) {
        // The rate falls to a third for the last fifth of the epochs and again for
        // the last tenth.
        float rate = 0.001f;
        // With 30 epochs, numbers 24 to 26 run at a third of the rate and 27 to 29 at a ninth.
        if (epoch >= epochs * 8 / 10)
            rate /= 3;
        if (epoch >= epochs * 9 / 10)
            rate /= 3;
        std::shuffle(order.begin(), order.end(), random);
        double error = trainer.Pass(training, order, rate, true);
        double checked = trainer.Pass(check, checkOrder, 0, false);
        std::printf("epoch %d: error %.6f, check %.6f\n", epoch + 1, error, checked);
        std::fflush(stdout);
        // Saved after every epoch, so a run stopped during training still leaves the last finished
        // epoch's network.
        if (!WriteNetwork(trainer.Weights(), outPath))
            return 1;
    }
    return 0;
}
