/*
 * Sends simulated mouse, wheel, key and desktop events to a small tree of probe windows and checks
 * which window gets each one, and in which coordinates. A test injects events through offscreen,
 * lets ProcessPending deliver them, then compares the entries the probes wrote to their log and
 * the last point each one saw. Changes made by direct calls, such as taking the capture or the
 * focus, are checked without ProcessPending because they are reported within the call.
 */
#include "platform/window/window_system.h"
#include "probe_window.h"

namespace platform::testing {
namespace {

using Input = OffscreenTest;

// A child's rectangle is relative to its parent, while injected points are on the screen. There,
// main spans (100,100) to (500,400), left (110,110) to (210,210), right (300,110) to (400,210) and
// inner (130,130) to (150,150).
class Layout : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        ASSERT_TRUE(main.Create(nullptr, {100, 100, 500, 400}, style::Visible));
        ASSERT_TRUE(left.Create(&main, {10, 10, 110, 110}, style::Child | style::Visible, 1));
        ASSERT_TRUE(right.Create(
            &main, {200, 10, 300, 110}, style::Child | style::Visible | style::DoubleClicks, 2));
        ASSERT_TRUE(inner.Create(&left, {20, 20, 40, 40}, style::Child | style::Visible, 3));
        // Creation leaves messages and log entries behind; both are cleared so that tests can
        // compare exact lists.
        ProcessPending();
        log.clear();
    }

public:
    // Must stay declared before the probes that write to it: members are destroyed in reverse
    // order, so the log outlives them.
    std::vector<std::string> log;
    Probe main{"main", log}, left{"left", log}, right{"right", log}, inner{"inner", log};
};

TEST_F(Layout, TheDeepestWindowUnderThePointerGetsTheMouseInItsOwnCoordinates)
{
    offscreen::Click({135, 135});  // inner: main (100,100) + left (10,10) + inner (20,20) + 5
    ProcessPending();
    EXPECT_EQ(
        Only(log, "inner:"), (std::vector<std::string>{"inner:move", "inner:down", "inner:up"}));
    EXPECT_EQ(inner.lastPoint, (Point{5, 5}));

    // A disabled child passes the mouse to its parent; a transparent one to what is below.
    inner.Enable(false);
    right.hit = HitArea::Transparent;
    log.clear();
    // With inner disabled, left gets the first press at 135 - 110 = 25. The second lies over the
    // transparent right, so main gets it at (305 - 100, 115 - 100) = (205,15).
    offscreen::MouseDown({135, 135});
    offscreen::MouseDown({305, 115});
    ProcessPending();
    EXPECT_EQ(Only(log, "left:down").size(), 1u);
    EXPECT_EQ(left.lastPoint, (Point{25, 25}));
    EXPECT_EQ(Only(log, "main:down").size(), 1u);
    EXPECT_EQ(main.lastPoint, (Point{205, 15}));
    EXPECT_TRUE(Only(log, "inner:").empty());
    EXPECT_TRUE(Only(log, "right:").empty());
}

TEST_F(Layout, ACapturedMouseGoesToTheCapturerWhereverThePointerIs)
{
    // The capture is taken inside the press's handler, so the move and the release after it must
    // already follow the capture.
    left.onMouseDown = [this] { left.CaptureMouse(); };
    offscreen::MouseDown({115, 115});
    offscreen::MouseMove({350, 150});  // over right
    offscreen::MouseUp({350, 150});
    ProcessPending();
    EXPECT_EQ(Window::MouseCapture(), &left);
    EXPECT_EQ(Only(log, "left:"), (std::vector<std::string>{"left:down", "left:move", "left:up"}));
    // Still measured from left's corner: (350 - 110, 150 - 110), which lies outside its width of
    // 100.
    EXPECT_EQ(left.lastPoint, (Point{240, 40}));
    EXPECT_TRUE(Only(log, "right:").empty());

    // Taking the capture away tells the one that had it; afterwards the pointer rules again.
    right.CaptureMouse();
    EXPECT_EQ(Only(log, "left:capture-lost").size(), 1u);
    Window::ReleaseMouse();
    EXPECT_EQ(Only(log, "right:capture-lost").size(), 1u);
    offscreen::MouseMove({350, 150});
    ProcessPending();
    EXPECT_EQ(Only(log, "right:move").size(), 1u);
    EXPECT_EQ(right.lastPoint, (Point{50, 40}));
    EXPECT_EQ(right.lastButtons, 0u);
}

TEST_F(Layout, EachInjectedMoveReachesTheWindowUnderItInOrder)
{
    // Three moves wait together. If waiting moves were merged into the newest, only inner would
    // hear of one.
    offscreen::MouseMove({150, 150});  // over left
    offscreen::MouseMove({350, 150});  // over right
    offscreen::MouseMove({135, 135});  // over inner
    ProcessPending();
    EXPECT_EQ(Only(log, ""), (std::vector<std::string>{"left:move", "right:move", "inner:move"}));
    EXPECT_EQ(right.lastPoint, (Point{50, 40}));
}

TEST_F(Layout, TheWheelGoesToTheWindowUnderThePointerEvenWhileAnotherHasTheCapture)
{
    offscreen::Wheel({135, 135}, 2);
    offscreen::Wheel({135, 135}, -1, modifier::Ctrl);
    ProcessPending();
    // The log shows steps, then modifiers: Ctrl appears as 2.
    EXPECT_EQ(Only(log, "inner:"), (std::vector<std::string>{"inner:wheel2/0", "inner:wheel-1/2"}));
    EXPECT_EQ(inner.lastPoint, (Point{5, 5}));

    left.CaptureMouse();
    offscreen::Wheel({350, 150}, 1);
    // Off the program's windows, and over a disabled top-level window, the wheel is lost.
    offscreen::Wheel({50, 50}, 1);
    // The first wheel has to be delivered before main is disabled, or it would be lost like the
    // last one.
    ProcessPending();
    main.Enable(false);
    offscreen::Wheel({350, 150}, 1);
    ProcessPending();
    EXPECT_EQ(Only(log, "right:"), (std::vector<std::string>{"right:wheel1/0"}));
    EXPECT_EQ(right.lastPoint, (Point{50, 40}));
    EXPECT_TRUE(Only(log, "left:wheel").empty());
    EXPECT_TRUE(Only(log, "main:wheel").empty());
}

TEST_F(Layout, DoubleClicksNeedTheClassStyleTheIntervalAndTheSamePlace)
{
    struct Case {
        const char* name;
        Probe Layout::*window;
        Point first, second;
        std::uint32_t gapMs;
        const char* secondEvent;
    };
    // The interval is inclusive: 500 ms still makes a double click, 501 ms does not. A shift of
    // (1,2) pixels is tolerated, one of 10 is not.
    const Case cases[] = {
        {"quick, same place", &Layout::right, {350, 150}, {351, 152}, 100, "double"},
        {"at the interval", &Layout::right, {350, 150}, {350, 150}, 500, "double"},
        {"too slow", &Layout::right, {350, 150}, {350, 150}, 501, "down"},
        {"moved too far", &Layout::right, {350, 150}, {360, 150}, 100, "down"},
        {"no class style", &Layout::left, {150, 150}, {150, 150}, 100, "down"},
    };
    for (const Case& c : cases) {
        Probe& w = this->*c.window;
        // Most rows press the same spot in the same window, so the clock moves well past the
        // interval to keep one row's press from pairing with the next row's.
        offscreen::Advance(2000);  // forget earlier presses
        log.clear();
        offscreen::MouseDown(c.first);
        offscreen::MouseUp(c.first);
        ProcessPending();
        offscreen::Advance(c.gapMs);
        offscreen::MouseDown(c.second);
        offscreen::MouseUp(c.second);
        ProcessPending();
        auto events = Only(log, w.Handle() == right.Handle() ? "right:" : "left:");
        std::vector<std::string> downs;
        // Moves and releases are dropped, leaving two presses, each logged as "down" or "double".
        for (auto& e : events)
            if (e.find(":up") == std::string::npos && e.find(":move") == std::string::npos)
                downs.push_back(e);
        ASSERT_EQ(downs.size(), 2u) << c.name;
        EXPECT_EQ(downs[1].substr(downs[1].find(':') + 1), c.secondEvent) << c.name;
    }
    // A third quick press starts over.
    offscreen::Advance(2000);
    log.clear();
    // The second press completes a pair and uses it up, so the third is a plain press however
    // quickly it comes.
    for (int i = 0; i < 3; ++i)
        offscreen::MouseDown({350, 150});
    ProcessPending();
    EXPECT_EQ(Only(log, "right:"),
        (std::vector<std::string>{"right:down", "right:double", "right:down"}));
}

TEST_F(Layout, KeysGoToTheFocusOrElseTheActiveWindow)
{
    // No window has been given the focus, so the active main gets both the key and the character
    // made from it.
    offscreen::PressKey(Key::Enter);
    ProcessPending();
    EXPECT_EQ(Only(log, "main:"), (std::vector<std::string>{"main:key13", "main:char13"}));
    left.TakeFocus();
    EXPECT_EQ(Window::Focus(), &left);
    EXPECT_EQ(Only(log, "main:blur").size(), 1u);
    // Characters arrive as code points, not UTF-8 bytes: "Д" is 1044, "а" is 1072.
    offscreen::TypeText("Да!");
    ProcessPending();
    EXPECT_EQ(Only(log, "left:char"),
        (std::vector<std::string>{"left:char1044", "left:char1072", "left:char33"}));
    // Hiding the focus hands it back to the parent.
    left.Show(false);
    EXPECT_EQ(Window::Focus(), &main);
}

TEST_F(Layout, APressActivatesItsTopLevelWindowUnlessTheWindowSaysOtherwise)
{
    std::vector<std::string> log2;
    Probe other("other", log2);
    ASSERT_TRUE(other.Create(nullptr, {600, 100, 700, 200}, style::Visible));
    EXPECT_EQ(Window::ActiveWindow(), &other);
    // Inside main but below its children, which end at y = 210.
    offscreen::MouseDown({150, 300});
    ProcessPending();
    EXPECT_EQ(Window::ActiveWindow(), &main);
    EXPECT_EQ(Only(log2, "other:inactive").size(), 1u);

    // A child that answers "do not activate, and eat the press" keeps other active.
    other.Activate();
    // The answer comes from the child under the pointer, yet it decides for the whole top-level
    // window: main stays inactive and right never sees the press.
    right.answerMouseActivation = true;
    right.mouseActivation = MouseActivation::NoActivateAndSwallow;
    log.clear();
    offscreen::MouseDown({350, 150});
    ProcessPending();
    EXPECT_EQ(Window::ActiveWindow(), &other);
    EXPECT_TRUE(Only(log, "right:down").empty());
}

TEST_F(Layout, TheDesktopsActivationAndCloseReachTheProgram)
{
    offscreen::ActivateApp(false);
    ProcessPending();
    EXPECT_EQ(Only(log, "main:app-off").size(), 1u);
    offscreen::CloseRequest();
    ProcessPending();
    // The probe object is still alive here; only its window is gone.
    EXPECT_FALSE(main.Exists());  // the default close destroys the window
}

TEST_F(Layout, TheHitTestTellsTheDesktopWhereTheCaptionIs)
{
    main.hit = HitArea::Caption;
    EXPECT_EQ(WindowSystem::HitTestAt({450, 350}), HitArea::Caption);
    EXPECT_EQ(WindowSystem::HitTestAt({135, 135}), HitArea::Client);  // inner covers it
    EXPECT_EQ(WindowSystem::HitTestAt({5, 5}), HitArea::Nowhere);
    // A press on the caption is the desktop's (it drags the window), not the window's.
    offscreen::MouseDown({450, 350});
    // This second press shows that input was delivered, so main's silence is due to the caption.
    offscreen::MouseDown({135, 135});
    ProcessPending();
    EXPECT_TRUE(Only(log, "main:down").empty());
    EXPECT_EQ(Only(log, "inner:down").size(), 1u);
}

}  // namespace
}  // namespace platform::testing
