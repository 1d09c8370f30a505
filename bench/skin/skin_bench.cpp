// The skin's costs: decoding the main face (800 x 600) and the digit font, putting the
// face on an off-screen bitmap, blending a button glow frame, drawing a clock text,
// and merging a cut-out picture.

#include <benchmark/benchmark.h>

#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/alpha_image.h"
#include "skin/digit_font.h"
#include "skin/skin_image.h"

namespace {

using platform::MemorySurface;
using platform::RasterOp;
using platform::Rect;

void DecodeFace(benchmark::State& state)
{
    const platform::Resource* face = platform::FindResourceIn(nullptr, "jpeg", "FACE2D");
    SkinImage image;
    for (auto _ : state) {
        image.LoadJpegBytes(face->bytes);
        benchmark::DoNotOptimize(image.Pixels());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(face->bytes.size()));
}
BENCHMARK(DecodeFace)->Unit(benchmark::kMillisecond);

void DecodeFaceByName(benchmark::State& state)
{
    SkinImage image;
    for (auto _ : state)
        benchmark::DoNotOptimize(image.LoadJpegResource("face2d"));
}
BENCHMARK(DecodeFaceByName)->Unit(benchmark::kMillisecond);

void DrawFaceWhole(benchmark::State& state)
{
    SkinImage image;
    image.LoadJpegResource("face2d");
    MemorySurface target(800, 600);
    for (auto _ : state)
        image.DrawWhole(target, RasterOp::Copy);
}
BENCHMARK(DrawFaceWhole)->Unit(benchmark::kMicrosecond);

// A main-window button's glow frame: the normal look, then the lit one blended over it.
void GlowFrame(benchmark::State& state)
{
    SkinImage lit, normal;
    lit.LoadJpegResource("new_game");
    normal.LoadJpegResource("new_game_");
    MemorySurface frame(lit.Width(), lit.Height());
    const Rect all{0, 0, lit.Width(), lit.Height()};
    for (auto _ : state) {
        normal.DrawWhole(frame, RasterOp::Copy);
        lit.BlendPart(frame, all, all, 150);
    }
}
BENCHMARK(GlowFrame)->Unit(benchmark::kMicrosecond);

void LoadDigitFont(benchmark::State& state)
{
    DigitFont font;
    for (auto _ : state)
        font.Load("digits");
}
BENCHMARK(LoadDigitFont)->Unit(benchmark::kMicrosecond);

// A clock update: the face under the clock, then the time in the digit font.
void ClockFrame(benchmark::State& state)
{
    SkinImage face;
    face.LoadJpegResource("face2d");
    DigitFont font;
    font.Load("digits");
    MemorySurface frame(75, 12);
    for (auto _ : state) {
        face.DrawPart(frame, Rect{0, 0, 75, 12}, Rect{56, 400, 131, 412}, RasterOp::Copy);
        font.Draw(0, 0, "01:02:03", frame);
    }
}
BENCHMARK(ClockFrame)->Unit(benchmark::kMicrosecond);

void CutOutFromPair(benchmark::State& state)
{
    AlphaImage cut;
    for (auto _ : state)
        benchmark::DoNotOptimize(cut.BuildFromPair("black", "black_", 255));
}
BENCHMARK(CutOutFromPair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
