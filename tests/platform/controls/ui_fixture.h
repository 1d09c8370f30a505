#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/controls/control.h"
#include "platform/window/window.h"

namespace platform::testing {

// Every UI test runs on its own offscreen desktop with the virtual clock.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
        UseVirtualClock();
    }
    void TearDown() override
    {
        offscreen::SetIdleHandler(nullptr);
        StopPlatform();
        UseRealClock();
    }

    // Steps run one at a time whenever a loop (a modal dialog) runs out of work.
    void Script(std::vector<std::function<void()>> steps)
    {
        steps_.assign(steps.begin(), steps.end());
        offscreen::SetIdleHandler([this] {
            if (steps_.empty())
                return false;
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return true;
        });
    }
    bool ScriptDone() const { return steps_.empty(); }

    static void Settle() { ProcessPending(); }
    static Point On(const Window& w, Point client) { return w.ClientToDesktop(client); }
    static Point Middle(const Window& w)
    {
        const Rect r = w.ClientRect();
        return w.ClientToDesktop(Point{r.Width() / 2, r.Height() / 2});
    }
    static Color Pixel(Point desktop) { return offscreen::PixelAt(desktop); }

private:
    std::deque<std::function<void()>> steps_;
};

struct CommandRecord {
    int id;
    int code;
    friend bool operator==(const CommandRecord&, const CommandRecord&) = default;
};

// A plain top-level window that records the commands its controls send and can
// answer their colour questions.
class Host : public Window {
public:
    std::vector<CommandRecord> commands;
    std::optional<Color> editBackground;
    std::optional<Color> editText;

    bool Open(const Rect& rect = Rect{100, 100, 500, 400})
    {
        SetBackground(control_color::Face);
        return Create(nullptr, rect, style::Visible | style::DoubleClicks);
    }

protected:
    bool OnCommand(int id, int code, Window*) override
    {
        commands.push_back({id, code});
        return true;
    }
    bool OnControlColor(ControlColorInfo& info) override
    {
        if (editText)
            info.surface->SetInkColor(*editText);
        if (editBackground)
            info.background = editBackground;
        return true;
    }
};

}  // namespace platform::testing
