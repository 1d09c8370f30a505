/*
 * Drives a list box on an offscreen desktop and checks its selection, scrolling, editing, owner
 * drawing and tab stops. The tests create the list inside a parent window and give mouse input in
 * desktop coordinates, converted by On or Middle. Settle processes what is pending, so it has to
 * come between an input and the check of its effect on the list, a pixel or the parent. The parent
 * keeps the notifications it receives in order in its commands vector.
 */
#include "platform/controls/list_box.h"

#include "tests/platform/controls/ui_fixture.h"

namespace platform {
namespace {

using testing::CommandRecord;
using testing::Host;

class ListBoxTest : public testing::UiTest {
protected:
    void Fill(ListBox& list, int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddString(std::to_string(i + 1) + ". e4\te5");
    }
    // A member of the fixture, so the parent outlives the lists local to each test body.
    Host host;
};

TEST_F(ListBoxTest, ClicksAndKeysSelectAndNotifyTheParent)
{
    ASSERT_TRUE(host.Open());
    ListBox list;
    list.SetNotify(true);
    list.SetBorder(true);
    ASSERT_TRUE(list.Create(
        &host, Rect{10, 10, 170, 110}, style::Child | style::Visible | style::DoubleClicks, 105));
    Fill(list, 3);
    Settle();
    const int h = list.ItemHeight();
    EXPECT_EQ(list.CurrentSelection(), -1);

    // The middle of the second row: with the border the rows start 2 pixels down, and each is h
    // high.
    offscreen::Click(On(list, Point{20, 2 + h + h / 2}));
    Settle();
    EXPECT_EQ(list.CurrentSelection(), 1);
    EXPECT_EQ(Pixel(On(list, Point{100, 2 + h + h / 2})), control_color::Selection);
    offscreen::PressKey(Key::Down);
    offscreen::PressKey(Key::Down);  // already at the last item: no change, no notification
    offscreen::PressKey(Key::Home);
    Settle();
    EXPECT_EQ(list.CurrentSelection(), 0);
    // Home has already selected item 0, so the first click changes nothing and sends nothing; the
    // second completes a double click.
    offscreen::Click(On(list, Point{20, 2 + h / 2}));
    offscreen::Click(On(list, Point{20, 2 + h / 2}));
    Settle();
    // Clicks below the last item select nothing.
    offscreen::Click(On(list, Point{20, 95}));
    Settle();
    EXPECT_EQ(list.CurrentSelection(), 0);
    // Three changes are recorded, for the click (-1 to 1), the first Down (1 to 2) and Home (2 to
    // 0), then one double click. The click at y = 95 adds none.
    EXPECT_EQ(host.commands,
        (std::vector<CommandRecord>{{105, notify::SelectionChanged},
            {105, notify::SelectionChanged}, {105, notify::SelectionChanged},
            {105, notify::DoubleClicked}}));

    // Without the notify style the list keeps quiet.
    host.commands.clear();
    list.SetNotify(false);
    offscreen::PressKey(Key::End);
    Settle();
    EXPECT_EQ(list.CurrentSelection(), 2);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(ListBoxTest, TheScrollBarScrollsByLinePageAndThumb)
{
    ASSERT_TRUE(host.Open());
    ListBox list;
    list.SetScrollBarAlways(true);
    ASSERT_TRUE(list.Create(&host, Rect{10, 10, 170, 110}, style::Child | style::Visible, 105));
    Settle();
    EXPECT_TRUE(list.ScrollBarShown()) << "shown even while empty";
    Fill(list, 40);
    Settle();
    const int visible = list.VisibleCount();
    ASSERT_GT(visible, 2);
    const int barX = 160 - ListBox::ScrollBarWidth / 2;

    offscreen::Click(On(list, Point{barX, 99}));  // down arrow
    Settle();
    EXPECT_EQ(list.TopIndex(), 1);
    offscreen::Click(On(list, Point{barX, 3}));  // up arrow
    offscreen::Click(On(list, Point{barX, 3}));  // at the top already
    Settle();
    EXPECT_EQ(list.TopIndex(), 0);
    offscreen::Click(On(list, Point{barX, 80}));  // the track below the thumb
    Settle();
    EXPECT_EQ(list.TopIndex(), visible);
    // Dragging the thumb to the bottom of the track shows the last items, no further.
    const int maxTop = 40 - visible;
    list.SetTopIndex(0);
    Settle();
    // With the top index back at 0, y = 20 has to land on the thumb. The move to y = 400 is far
    // outside the 100 pixel high list, which must still follow the mouse and stop at maxTop.
    offscreen::MouseMove(On(list, Point{barX, 20}));
    offscreen::MouseDown(On(list, Point{barX, 20}));
    offscreen::MouseMove(On(list, Point{barX, 400}));
    offscreen::MouseUp(On(list, Point{barX, 400}));
    Settle();
    EXPECT_EQ(list.TopIndex(), maxTop);
    list.SetTopIndex(1000);
    EXPECT_EQ(list.TopIndex(), maxTop);
    // A scroll bar of someone else's tells the list through the scroll message.
    list.Send(msg::VScroll, ScrollParam(scroll::ThumbTrack, 5));
    EXPECT_EQ(list.TopIndex(), 5);
    list.Send(msg::VScroll, ScrollParam(scroll::Bottom));
    EXPECT_EQ(list.TopIndex(), maxTop);

    // Selecting from code scrolls the item into view.
    list.SetCurrentSelection(3);
    // The view was at maxTop, so item 3 lay above it and becomes the first one shown.
    EXPECT_EQ(list.TopIndex(), 3);
    EXPECT_FALSE(list.SetCurrentSelection(40));
    EXPECT_EQ(list.CurrentSelection(), 3);
}

TEST_F(ListBoxTest, TheWheelScrollsThreeItemsANotchWithinTheList)
{
    ASSERT_TRUE(host.Open());
    ListBox list;
    list.SetScrollBar(true);
    ASSERT_TRUE(list.Create(&host, Rect{10, 10, 170, 110}, style::Child | style::Visible, 105));
    Fill(list, 20);
    list.SetCurrentSelection(0);
    Settle();
    const int maxTop = 20 - list.VisibleCount();
    // Leaves room for two notches, 2 * 3 = 6 items; otherwise the next check would see the clamp
    // instead of the step.
    ASSERT_GT(maxTop, 6);

    offscreen::Wheel(Middle(list), -2);  // towards the user: later items
    Settle();
    EXPECT_EQ(list.TopIndex(), 6);
    EXPECT_EQ(list.CurrentSelection(), 0) << "the wheel moves the view, not the selection";
    offscreen::Wheel(Middle(list), 1);
    Settle();
    EXPECT_EQ(list.TopIndex(), 3);
    // Far past either end stops at the end, even for absurd notch counts.
    offscreen::Wheel(Middle(list), -1000000000);
    Settle();
    // At three items a notch this is 3,000,000,000 items, more than a 32-bit int holds, so the
    // step must be limited without wrapping round.
    EXPECT_EQ(list.TopIndex(), maxTop);
    offscreen::Wheel(Middle(list), 1000000000);
    Settle();
    EXPECT_EQ(list.TopIndex(), 0);

    list.SetWheelItems(1);
    offscreen::Wheel(Middle(list), -1);
    Settle();
    EXPECT_EQ(list.TopIndex(), 1);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(ListBoxTest, EditingTheListKeepsTheSelectionOnItsItem)
{
    ASSERT_TRUE(host.Open());
    ListBox list;
    ASSERT_TRUE(list.Create(&host, Rect{10, 10, 170, 110}, style::Child | style::Visible, 105));
    list.AddString("a");
    list.AddString("c");
    list.SetCurrentSelection(1);
    // The selection is an index, so edits before it have to shift it: c goes from 1 to 2 here, and
    // back to 1 when a is deleted.
    EXPECT_EQ(list.InsertString(1, "b"), 1);
    EXPECT_EQ(list.CurrentSelection(), 2);
    EXPECT_EQ(list.GetString(2), "c");
    EXPECT_TRUE(list.DeleteString(0));
    EXPECT_EQ(list.CurrentSelection(), 1);
    EXPECT_TRUE(list.DeleteString(1));
    EXPECT_EQ(list.CurrentSelection(), -1);
    // Only b is left; an index beyond the end gives false, -1 or an empty string.
    EXPECT_FALSE(list.DeleteString(5));
    EXPECT_EQ(list.InsertString(9, "x"), -1);
    EXPECT_EQ(list.GetString(9), "");
    list.ResetContent();
    EXPECT_EQ(list.Count(), 0);
}

// Owner-drawn items 12 pixels high: grey, and red when selected.
class OwnerDrawHost : public Host {
public:
    int measured = 0;
    std::vector<int> drawn;

protected:
    void OnMeasureItem(MeasureItemInfo& info) override
    {
        ++measured;
        info.itemHeight = 12;
    }
    void OnDrawItem(DrawItemInfo& info) override
    {
        drawn.push_back(info.itemIndex);
        info.surface->Fill(
            info.rect, (info.state & draw_item::Selected) ? Rgb(255, 0, 0) : Rgb(90, 90, 90));
    }
};

TEST_F(ListBoxTest, OwnerDrawnItemsHaveTheMeasuredHeightAndAreDrawnByTheParent)
{
    OwnerDrawHost owner;
    ASSERT_TRUE(owner.Open());
    ListBox list;
    list.SetOwnerDraw(true);
    // The list is 60 pixels high and no border is set, so 60 / 12 = 5 items fit.
    ASSERT_TRUE(list.Create(&owner, Rect{10, 10, 110, 70}, style::Child | style::Visible, 100));
    for (int i = 0; i < 10; ++i)
        list.AddString("String" + std::to_string(i));
    list.SetCurrentSelection(2);
    Settle();
    EXPECT_EQ(owner.measured, 1);
    EXPECT_EQ(list.ItemHeight(), 12);
    EXPECT_EQ(list.VisibleCount(), 5);
    EXPECT_EQ(Pixel(On(list, Point{50, 2 * 12 + 6})), Rgb(255, 0, 0));
    EXPECT_EQ(Pixel(On(list, Point{50, 6})), Rgb(90, 90, 90));
    // Items 5 to 9 are out of view and not passed to the parent. Filling and selecting come before
    // the one Settle, so each visible item is painted once.
    EXPECT_EQ(owner.drawn, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ListBoxTest, TabsLineTheColumnsUp)
{
    ASSERT_TRUE(host.Open());
    ListBox list;
    ASSERT_TRUE(list.Create(&host, Rect{10, 10, 210, 110}, style::Child | style::Visible, 105));
    list.AddString("\tI");
    list.AddString("1. e4\t\tI");
    const int stops[] = {20, 40};
    list.SetTabStops(stops);
    Settle();
    // The bar of the first line stands at the first stop, the second line's after
    // two tabs at the second one (dialog units are quarters of the average width).
    const int average = list.GetFont().Metrics().averageCharWidth;
    const int h = list.ItemHeight();
    // Walks right along one pixel row to the first pixel that isn't white; a blank row gives -1,
    // which fails the lower bound.
    const auto firstInkFrom = [&](int from, int y) {
        for (int x = from; x < 200; ++x) {
            if (Pixel(On(list, Point{x, y})) != Rgb(255, 255, 255))
                return x;
        }
        return -1;
    };
    const int first = firstInkFrom(0, h / 2);
    // Text starts 2 pixels in. With an average width of 6, for example, stop 20 lies at 2 + 20 * 6
    // / 4 = 32; the 3 pixels of slack allow for the blank edge of the glyph.
    EXPECT_GE(first, 2 + 20 * average / 4);
    EXPECT_LE(first, 2 + 20 * average / 4 + 3);
    // Starts past the move, whose own ink would be found first. The move has to end before stop 20
    // for its two tabs to reach stop 40.
    const int afterMove = 2 + list.GetFont().Extent("1. e4").width + 1;
    const int second = firstInkFrom(afterMove, h + h / 2);
    EXPECT_GE(second, 2 + 40 * average / 4);
    EXPECT_LE(second, 2 + 40 * average / 4 + 3);
}

}  // namespace
}  // namespace platform
