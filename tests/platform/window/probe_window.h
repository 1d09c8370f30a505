/*
 * Gives window tests a fixture that starts and stops the platform around each of them, and a
 * window that turns the events it receives into text entries. Probes built on the same vector
 * write into one sequence, so a test can check the order of events across windows, or pick out one
 * window's share with Only. Where a handler has a hook, it logs first and then runs it, so entries
 * made by the hook follow the event that caused them.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/window/window.h"

namespace platform::testing {

// Every test runs on a fresh offscreen desktop.
class OffscreenTest : public ::testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body, so no test runs without a
    // platform.
    void SetUp() override { ASSERT_TRUE(StartPlatform(BackendKind::Offscreen)); }
    void TearDown() override { StopPlatform(); }
};

// A window that writes what happens to it into a shared log, "name:event".
class Probe : public Window {
public:
    // Keeps a reference to log, so the vector must outlive the probe.
    Probe(std::string name, std::vector<std::string>& log)
        : name_(std::move(name))
        , log_(log)
    {
    }

    // Hooks may stay empty: the handlers test them before the call, and without onUser the answer
    // is 0.
    std::function<void()> onMouseDown;
    std::function<void(std::uint32_t)> onTimer;
    std::function<std::int64_t(std::uint32_t, std::uint64_t)> onUser;
    std::function<void(Surface&)> onPaint;
    MouseActivation mouseActivation = MouseActivation::Activate;
    HitArea hit = HitArea::Client;
    // While this is false, mouseActivation is ignored and the base class decides.
    bool answerMouseActivation = false;
    bool finalDestroyed = false;
    // Stands for no mouse event yet; the mouse handlers overwrite it with the point they are
    // given.
    Point lastPoint{-999, -999};
    std::uint32_t lastButtons = 0;

    void Note(const std::string& what) { log_.push_back(name_ + ":" + what); }

protected:
    bool OnCreate() override
    {
        Note("create");
        return true;
    }
    void OnDestroy() override { Note("destroy"); }
    void OnFinalDestroy() override
    {
        finalDestroyed = true;
        Note("final");
    }
    void OnPaint(Surface& s, const Rect&) override
    {
        Note("paint");
        if (onPaint)
            onPaint(s);
    }
    bool OnEraseBackground(Surface& s) override
    {
        Note("erase");
        // The base class still does the erasing and its answer is passed on, so logging leaves the
        // background as it would be.
        return Window::OnEraseBackground(s);
    }
    void OnMouseDown(MouseButton, Point p, std::uint32_t) override
    {
        lastPoint = p;
        Note("down");
        if (onMouseDown)
            onMouseDown();
    }
    void OnMouseUp(MouseButton, Point p, std::uint32_t) override
    {
        lastPoint = p;
        Note("up");
    }
    void OnMouseDoubleClick(MouseButton, Point p, std::uint32_t) override
    {
        lastPoint = p;
        Note("double");
    }
    void OnMouseMove(Point p, std::uint32_t buttons, std::uint32_t) override
    {
        lastPoint = p;
        lastButtons = buttons;
        Note("move");
    }
    void OnMouseWheel(Point p, int steps, std::uint32_t modifiers) override
    {
        lastPoint = p;
        Note("wheel" + std::to_string(steps) + "/" + std::to_string(modifiers));
    }
    void OnKeyDown(Key key, std::uint32_t) override
    {
        Note("key" + std::to_string(static_cast<int>(key)));
    }
    void OnChar(char32_t ch, std::uint32_t) override
    {
        // Logged as a number: 'A' gives "char65".
        Note("char" + std::to_string(static_cast<int>(ch)));
    }
    void OnTimer(std::uint32_t id) override
    {
        Note("timer" + std::to_string(id));
        if (onTimer)
            onTimer(id);
    }
    bool OnCommand(int id, int, Window*) override
    {
        Note("command" + std::to_string(id));
        return true;
    }
    void OnActivate(bool active, Window*) override { Note(active ? "active" : "inactive"); }
    void OnApplicationActivate(bool active) override { Note(active ? "app-on" : "app-off"); }
    MouseActivation OnMouseActivate(Window* top) override
    {
        if (answerMouseActivation)
            return mouseActivation;
        return Window::OnMouseActivate(top);
    }
    HitArea OnHitTest(Point) override { return hit; }
    void OnFocusGained(Window*) override { Note("focus"); }
    void OnFocusLost(Window*) override { Note("blur"); }
    void OnCaptureLost() override { Note("capture-lost"); }
    std::int64_t OnProgramMessage(std::uint32_t id, std::uint64_t first, std::int64_t) override
    {
        // Id 1024 with first 0 gives "user1024/0"; the last argument reaches neither the log nor
        // the hook.
        Note("user" + std::to_string(id) + "/" + std::to_string(first));
        return onUser ? onUser(id, first) : 0;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The entries of log that start with prefix, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    // Searching backwards from position 0 can match just at the start. "w:timer1" therefore also
    // picks "w:timer10", and an empty prefix takes all entries.
    for (const auto& e : log)
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    return out;
}

}  // namespace platform::testing
