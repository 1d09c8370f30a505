// The window layer's costs: the empty take the search makes after every move, putting
// a whole 1024 x 768 desktop on the screen, a 500 x 500 alpha blend, shrinking blends,
// and the allocations per dispatched message. The SDL figures appear when a display
// is there (e.g. under Xvfb).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/gfx/surface.h"
#include "platform/window/window.h"

// The counting operator new below pairs malloc with free; once inlined, the compiler
// cannot see that and warns about every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace platform;

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The search's check: take one waiting message when nothing waits.
void EmptyTake(benchmark::State& state, BackendKind kind, bool realClock)
{
    if (!StartPlatform(kind)) {
        state.SkipWithError("no desktop");
        return;
    }
    if (realClock)
        UseRealClock();
    Window w;
    w.Create(nullptr, {0, 0, 100, 100}, style::Visible);
    w.StartTimer(1, 1000000);
    ProcessPending();
    Message m;
    for (auto _ : state)
        benchmark::DoNotOptimize(TakeMessage(m));
    StopPlatform();
}
void BM_EmptyTakeOffscreen(benchmark::State& s) { EmptyTake(s, BackendKind::Offscreen, false); }
void BM_EmptyTakeRealClock(benchmark::State& s) { EmptyTake(s, BackendKind::Offscreen, true); }
void BM_EmptyTakeSdl(benchmark::State& s) { EmptyTake(s, BackendKind::Sdl, true); }

// A window covering the desktop redrawn whole, composed and presented.
void Present(benchmark::State& state, BackendKind kind)
{
    if (!StartPlatform(kind)) {
        state.SkipWithError("no desktop");
        return;
    }
    Window w;
    w.Create(nullptr, DesktopRect(), style::Visible);
    ProcessPending();
    Surface s = w.GetSurface();
    for (auto _ : state) {
        s.MarkDrawn(w.ClientRect());
        PresentNow();
    }
    state.counters["pixels"] = static_cast<double>(DesktopRect().Width()) * DesktopRect().Height();
    StopPlatform();
}
void BM_Present1024x768Offscreen(benchmark::State& s) { Present(s, BackendKind::Offscreen); }
void BM_Present1024x768Sdl(benchmark::State& s) { Present(s, BackendKind::Sdl); }

void BM_AlphaBlend500(benchmark::State& state)
{
    Bitmap src(500, 500, 32, RowOrder::BottomUp);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            auto a = static_cast<std::uint8_t>((x + y) & 0xFF);
            src.SetPixel(x, y, Rgb(a / 2, a / 3, a / 4), a);
        }
    MemorySurface dst(500, 500);
    auto mode = state.range(0) ? AlphaMode::PerPixel : AlphaMode::Constant;
    for (auto _ : state) {
        dst.Blend({0, 0, 500, 500}, src.Ref(), {0, 0, 500, 500}, 200, mode);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mode == AlphaMode::PerPixel ? "per-pixel" : "constant");
    state.SetItemsProcessed(state.iterations() * 500 * 500);
}

// A 56-pixel piece shrunk into a 20 x 20 square (the captured pieces, the move
// list's icons): the averaging road of the blend. Also a 500 -> 250 shrink.
void BM_AlphaBlendShrink(benchmark::State& state)
{
    int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
    Bitmap src(from, from, 32, RowOrder::BottomUp);
    for (int y = 0; y < from; ++y)
        for (int x = 0; x < from; ++x) {
            auto a = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
            src.SetPixel(x, y, Rgb(a / 2, a / 3, a / 4), a);
        }
    MemorySurface dst(to, to);
    for (auto _ : state) {
        dst.Blend({0, 0, to, to}, src.Ref(), {0, 0, from, from}, 255, AlphaMode::PerPixel);
        benchmark::ClobberMemory();
    }
    state.SetLabel("per-pixel");
    state.SetItemsProcessed(state.iterations() * to * to);
}

// Allocations per message in the steady state: posted messages, desktop input,
// paints and timer ticks, and drawing at once between them.
class Sink : public Window {
protected:
    void OnPaint(Surface& s, const Rect&) override { s.Fill({0, 0, 4, 4}, Rgb(1, 2, 3)); }
    std::int64_t OnProgramMessage(std::uint32_t, std::uint64_t first, std::int64_t) override
    {
        return static_cast<std::int64_t>(first);
    }
};

void BM_AllocationsPerDispatchedMessage(benchmark::State& state)
{
    StartPlatform(BackendKind::Offscreen);
    Sink w;
    w.Create(nullptr, {0, 0, 200, 200}, style::Visible | style::DoubleClicks);
    w.StartTimer(1, 10);
    for (int i = 0; i < 1000; ++i) {  // warm up: the queue's ring reaches its size
        w.Post(msg::ProgramMessage, 1);
        offscreen::MouseMove({5, 5});
        w.Invalidate();
        offscreen::Advance(10);
    }
    long messages = 0;
    long before = allocations.load();
    for (auto _ : state) {
        w.Post(msg::ProgramMessage, 1);
        offscreen::MouseDown({5, 5});
        offscreen::MouseUp({5, 5});
        w.Invalidate();
        AdvanceVirtualClock(10);
        messages += ProcessPending();
        // Drawing at once, as the clocks and glowing buttons do.
        w.GetSurface().Fill({0, 0, 4, 4}, Rgb(4, 5, 6));
        w.Invalidate();
        w.UpdateNow();
    }
    long allocated = allocations.load() - before;
    state.counters["allocs/msg"] = messages ? static_cast<double>(allocated) / messages : 0;
    state.counters["msgs/iter"] =
        static_cast<double>(messages) / static_cast<double>(state.iterations());
    StopPlatform();
}

BENCHMARK(BM_EmptyTakeOffscreen);
BENCHMARK(BM_EmptyTakeRealClock);
BENCHMARK(BM_AlphaBlend500)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlendShrink)->Args({56, 20})->Args({500, 250})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present1024x768Offscreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocationsPerDispatchedMessage);

// Only with a display.
const int registerSdl = [] {
    if (HaveDisplay()) {
        benchmark::RegisterBenchmark("BM_EmptyTakeSdl", BM_EmptyTakeSdl);
        benchmark::RegisterBenchmark("BM_Present1024x768Sdl", BM_Present1024x768Sdl)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
