// One drag step of the board view, from the mouse move to the screen: the move is
// handled, the block around the piece is composed off screen and blitted, and the
// desktop presents the changed area. The board is the shipped skin in a frame over the
// whole desktop, the piece a knight dragged to and fro over the board. Offscreen
// always; on the SDL desktop too when a display is there (e.g. under xvfb-run).
//
// Runs in the run folder, where skin/skin01.dll is.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "game/game_document.h"
#include "game/game_record.h"
#include "game/preferences.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/framework/frame_window.h"
#include "platform/window/window.h"
#include "ui/board_view.h"

namespace {

using platform::Point;

struct BoardOnDesktop {
    platform::RegistryKey key;  // never opened: the defaults
    std::unique_ptr<GameDocument> chess;
    platform::FrameWindow frame;
    BoardView view;
    bool ready = false;

    explicit BoardOnDesktop(platform::BackendKind backend)
    {
        if (chdir(PALLOMAR_RUN_DIR) != 0 || !platform::StartPlatform(backend))
            return;
        chess = std::make_unique<GameDocument>(key);
        chess->Prefs().beepOnError = 0;
        frame.Create(nullptr, platform::DesktopRect(), platform::style::Visible);
        const platform::Rect desktop = platform::DesktopRect();
        const Point face{(desktop.Width() - 800) / 2, (desktop.Height() - 600) / 2};
        ready = view.CreateFromLayout(frame, DisplayElement{148, 11, 1, "board"}, face, *chess);
        frame.StartViews();
        platform::ProcessPending();
        platform::PresentNow();
    }
    ~BoardOnDesktop()
    {
        view.Destroy();
        frame.Destroy();
        chess.reset();
        platform::StopPlatform();
    }
    Point Client(const char* square) const
    {
        return view.ToWindow(view.SquareCentre(ParseSquare(square[0], square[1])));
    }
};

// The pointer's path: three squares up and back, a few pixels a step, as a hand moves.
Point PathPoint(Point from, std::int64_t step)
{
    const int phase = static_cast<int>(step % 96);
    const int along = phase < 48 ? phase : 96 - phase;
    return {from.x + along, from.y - along * 3 - phase % 2};
}

void Dispatch(platform::Window& window, std::uint32_t id, std::uint64_t first, Point p)
{
    platform::Message m;
    m.window = window.Handle();
    m.id = id;
    m.first = first;
    m.point = p;
    platform::Dispatch(m);
}

void DragStep(benchmark::State& state, platform::BackendKind backend)
{
    if (backend == platform::BackendKind::Sdl && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    BoardOnDesktop board(backend);
    if (!board.ready) {
        state.SkipWithError("no desktop or no skin");
        return;
    }
    const bool offscreen = backend == platform::BackendKind::Offscreen;
    if (offscreen)
        platform::UseVirtualClock();
    const Point start = board.Client("b1");
    const Point desktopStart = board.view.ClientToDesktop(start);
    if (offscreen) {
        platform::offscreen::MouseMove(desktopStart);
        platform::offscreen::MouseDown(desktopStart);
    } else {
        Dispatch(board.view, platform::msg::MouseDown,
            static_cast<std::uint64_t>(platform::MouseButton::Left), start);
    }
    platform::ProcessPending();
    platform::PresentNow();
    std::int64_t step = 1;
    for (auto _ : state) {
        const Point p = PathPoint(start, step++);
        if (offscreen) {
            platform::offscreen::MouseMove(board.view.ClientToDesktop(p));
            platform::ProcessPending();
        } else {
            Dispatch(board.view, platform::msg::MouseMove, platform::mouse::LeftHeld, p);
        }
        platform::PresentNow();
    }
    if (board.view.DragSource() == InvalidSquare)
        state.SkipWithError("the drag did not hold");
    if (offscreen)
        platform::UseRealClock();
}

void OffscreenDragStep(benchmark::State& state)
{
    DragStep(state, platform::BackendKind::Offscreen);
}
void SdlDragStep(benchmark::State& state) { DragStep(state, platform::BackendKind::Sdl); }

}  // namespace

BENCHMARK(OffscreenDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
