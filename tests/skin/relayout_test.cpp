/*
 * Runs DestroyOldest and the script reader against real windows on the offscreen desktop, without
 * a dialog around them. LayOut appends one probe per script element to the list of its kind and
 * then drops those that were there before, so lists_ and the host's chain of children should agree
 * after each pass. A probe's press handler calls LayOut again, which puts the replacement of a
 * window inside that window's own click. Both tests call Settle after a re-layout, before they
 * look at which windows are left.
 */
#include "skin/relayout.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/backend/offscreen.h"
#include "tests/platform/controls/ui_fixture.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Window;

// None's own value is a valid index too, so the result of KindOf can pick a list directly.
constexpr std::size_t Kinds = static_cast<std::size_t>(ControlKind::None) + 1;

// A stand-in control that runs a callback from inside its own click.
class Probe : public Window {
public:
    std::function<void()> onPress;
    bool pressedAfter = false;

protected:
    void OnMouseDown(platform::MouseButton, Point, std::uint32_t) override
    {
        if (onPress)
            onPress();
        pressedAfter = true;  // this object must still exist here
    }
};

class RelayoutTest : public platform::testing::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(host_.Open(Rect{0, 0, 500, 300}));
    }

    // One stand-in window per element, in the list of its kind; the rule of a re-layout.
    void LayOut(const char* script)
    {
        // The sizes are taken before anything is pushed, as new probes go to the back. With 2 old
        // edits and 1 new one the list holds 3, and dropping the oldest 2 leaves the new one.
        std::array<std::size_t, Kinds> before{};
        for (std::size_t k = 0; k < lists_.size(); ++k)
            before[k] = lists_[k].size();
        const std::vector<DialogElement> elements = *ReadDialogElements(script);
        for (const DialogElement& e : elements) {
            auto probe = std::make_unique<Probe>();
            const int id = std::holds_alternative<ButtonElement>(e) ? std::get<ButtonElement>(e).id
                : std::holds_alternative<EditElement>(e)            ? std::get<EditElement>(e).id
                                                                    : 100;
            probe->Create(
                &host_, Rect{0, 0, 10, 10}, platform::style::Child | platform::style::Visible, id);
            probe->onPress = [this] { LayOut("search1"); };
            lists_[static_cast<std::size_t>(KindOf(e))].push_back(std::move(probe));
        }
        for (std::size_t k = 0; k < lists_.size(); ++k)
            DestroyOldest(lists_[k], before[k]);
    }
    std::size_t Count(ControlKind kind) const
    {
        return lists_[static_cast<std::size_t>(kind)].size();
    }
    int ChildCount() const
    {
        int n = 0;
        for (Window* w = host_.FirstChild(); w != nullptr; w = w->NextSibling())
            ++n;
        return n;
    }

    platform::testing::Host host_;
    // Declared after host_ and so destroyed before it: the probes go while their parent still
    // exists.
    std::array<ControlList<Probe>, Kinds> lists_;
};

TEST_F(RelayoutTest, SwitchingScriptsLeavesExactlyTheNewScriptsControls)
{
    LayOut("search4");
    EXPECT_EQ(ChildCount(), 11);
    EXPECT_EQ(Count(ControlKind::Edit), 2u);
    LayOut("search1");
    Settle();
    EXPECT_EQ(ChildCount(), 8);
    EXPECT_EQ(Count(ControlKind::Edit), 1u);
    EXPECT_EQ(Count(ControlKind::Button), 6u);
    EXPECT_EQ(Count(ControlKind::Image), 1u);
    EXPECT_EQ(host_.ChildWithId(2004), nullptr);  // SEARCH4's SECONDARY button
    EXPECT_NE(host_.ChildWithId(2003), nullptr);
}

TEST_F(RelayoutTest, AControlRelaidFromItsOwnClickIsDeletedAfterItsHandler)
{
    LayOut("search4");
    Probe* pressed = lists_[static_cast<std::size_t>(ControlKind::Button)][0].get();
    // Read before the press, because the pointer may dangle once the re-layout has run; the handle
    // can still be looked up.
    const platform::WindowHandle handle = pressed->Handle();
    platform::offscreen::MouseDown(pressed->ClientToDesktop(Point{2, 2}));
    Settle();
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
    EXPECT_EQ(ChildCount(), 8);
}

}  // namespace
