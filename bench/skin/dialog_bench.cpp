// The skinned windows' costs on the offscreen desktop: opening a dialog (script read,
// face decoded, controls built, first frame composed), one step of a button's glow
// and one step of the fading message, with the allocations each step makes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "skin/error_report.h"
#include "skin/fading_message.h"
#include "skin/image_button.h"
#include "skin/skinned_dialog.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// Every allocation of the program, counted while a measured step runs.
void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using platform::Point;
using platform::Rect;

// The opener: a window over the whole desktop, its face corner where the main face
// would be centred.
struct Desktop {
    Desktop()
    {
        platform::StartPlatform(platform::BackendKind::Offscreen);
        platform::UseVirtualClock();
        SetSkinErrorReporter([](std::string_view) {});
        opener.SetBackground(platform::Rgb(0, 0, 0));
        opener.Create(nullptr, platform::DesktopRect(), platform::style::Visible);
        platform::ProcessPending();
    }
    ~Desktop()
    {
        platform::offscreen::SetIdleHandler(nullptr);
        platform::StopPlatform();
    }
    platform::Window opener;
    Point origin{112, 84};
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void OpenDialog(benchmark::State& state, const char* script)
{
    Desktop desktop;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SkinnedDialog dialog(script, desktop.origin, &desktop.opener);
        Clock::duration took{};
        platform::offscreen::SetIdleHandler([&] {
            if (!dialog.Exists() || took != Clock::duration{})
                return false;
            benchmark::DoNotOptimize(platform::ComposeDesktop().Bits());
            took = Clock::now() - start;
            dialog.FinishDialog(1);
            return true;
        });
        dialog.DoModal();
        state.SetIterationTime(Seconds(took));
    }
}
BENCHMARK_CAPTURE(OpenDialog, search1, "search1")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenDialog, search4, "search4")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenDialog, load, "load")->UseManualTime()->Unit(benchmark::kMillisecond);

// One tick of a main-window button's fade: the frame composed and put on the screen.
void GlowStep(benchmark::State& state)
{
    Desktop desktop;
    ImageButton button;
    if (!button.Build(ParseJbut("NEW_GAME 2010 701 146"), &desktop.opener, desktop.origin, true)) {
        state.SkipWithError("no NEW_GAME button");
        return;
    }
    platform::ProcessPending();
    long steps = 0;
    allocations = 0;
    for (auto _ : state) {
        const Point inside = button.ClientToDesktop(Point{5, 5});
        platform::offscreen::MouseMove(inside);
        platform::ProcessPending();
        platform::offscreen::MouseMove(inside + Point{0, 40});
        platform::ProcessPending();
        Clock::duration took{};
        int n = 0;
        while (button.GlowLevel() > 0) {
            counting = true;
            const Clock::time_point start = Clock::now();
            button.GlowStep();
            took += Clock::now() - start;
            counting = false;
            ++n;
        }
        if (n == 0) {
            state.SkipWithError("the button did not light");
            return;
        }
        steps += n;
        state.SetIterationTime(Seconds(took) / n);
    }
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(GlowStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One step of the fading message's fade: the background, the face blended over it at
// the step's opacity, one blit.
void FadeStep(benchmark::State& state)
{
    Desktop desktop;
    long steps = 0;
    allocations = 0;
    for (auto _ : state) {
        FadingMessage message("Check!", desktop.origin, &desktop.opener);
        Clock::duration took{};
        int n = 0;
        platform::offscreen::SetIdleHandler([&] {
            if (!message.Exists() || n > 0)
                return false;
            for (int i = 0; i < FadeDelayTicks; ++i)
                message.FadeStep();
            // The steps at falling opacity; the last one would end the message.
            while (message.Alpha() > 2 * FadeAlphaStep) {
                counting = true;
                const Clock::time_point start = Clock::now();
                message.FadeStep();
                took += Clock::now() - start;
                counting = false;
                ++n;
            }
            message.FinishDialog(1);
            return true;
        });
        message.DoModal();
        steps += n;
        state.SetIterationTime(Seconds(took) / n);
    }
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(FadeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
