/*
 * Drives real buttons through synthetic mouse and keyboard input and checks three things: the
 * commands their parent receives, their pressed and checked state, and single pixels on the
 * offscreen desktop. A test opens a host window, creates the buttons as its children, queues input
 * and calls Settle so that the input is handled before anything is checked. The host's command
 * list is not cleared within a test, so later expectations still count the earlier clicks.
 */
#include "platform/controls/button.h"

#include "tests/platform/controls/ui_fixture.h"

namespace platform {
namespace {

using testing::CommandRecord;
using testing::Host;

class ButtonTest : public testing::UiTest { };

TEST_F(ButtonTest, ClickSendsTheCommandOnlyWhenReleasedInside)
{
    Host host;
    // ASSERT stops the test here on failure, since everything below needs an existing window.
    ASSERT_TRUE(host.Open());
    Button ok(ButtonKind::Push);
    ASSERT_TRUE(ok.Create(&host, Rect{10, 10, 90, 33}, style::Child | style::Visible, 7, "Ok"));
    Settle();

    offscreen::Click(Middle(ok));
    Settle();
    // Comparing the whole list also catches a click that is reported twice.
    EXPECT_EQ(host.commands, (std::vector<CommandRecord>{{7, notify::Clicked}}));

    // Pressed inside, dragged out and released: nothing. The press holds the mouse.
    offscreen::MouseMove(Middle(ok));
    offscreen::MouseDown(Middle(ok));
    Settle();
    EXPECT_EQ(Window::MouseCapture(), &ok);
    EXPECT_TRUE(ok.IsPressed());
    // The point is relative to the button, which is only 80 by 23 pixels, so (200, 200) is well
    // outside. The button still learns of the move because it holds the capture.
    offscreen::MouseMove(On(ok, Point{200, 200}));
    Settle();
    EXPECT_FALSE(ok.IsPressed());
    offscreen::MouseUp(On(ok, Point{200, 200}));
    Settle();
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(Window::MouseCapture(), nullptr);

    // Pressed outside and released inside: nothing either.
    offscreen::MouseDown(On(ok, Point{-5, -5}));
    // The press landed outside the button, so it never became pressed and the release inside has
    // no click to complete.
    offscreen::MouseMove(Middle(ok));
    offscreen::MouseUp(Middle(ok));
    Settle();
    EXPECT_EQ(host.commands.size(), 1u);

    // A disabled button ignores the mouse.
    ok.Enable(false);
    offscreen::Click(Middle(ok));
    Settle();
    EXPECT_EQ(host.commands.size(), 1u);
}

// Paints an owner-drawn button red while pressed and green otherwise.
class DrawingHost : public Host {
public:
    // One entry for each draw request, in order, so back() is the state most recently painted.
    std::vector<std::uint32_t> states;

protected:
    void OnDrawItem(DrawItemInfo& info) override
    {
        states.push_back(info.state);
        info.surface->Fill(
            info.rect, (info.state & draw_item::Pressed) ? Rgb(255, 0, 0) : Rgb(0, 255, 0));
    }
};

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParentAndLitOnlyWhileHeld)
{
    DrawingHost host;
    ASSERT_TRUE(host.Open());
    Button picture(ButtonKind::OwnerDraw);
    ASSERT_TRUE(picture.Create(&host, Rect{20, 20, 60, 50}, style::Child | style::Visible, 2042));
    Settle();
    const Point middle = Middle(picture);
    EXPECT_EQ(Pixel(middle), Rgb(0, 255, 0));

    offscreen::MouseMove(middle);
    offscreen::MouseDown(middle);
    Settle();
    EXPECT_EQ(Pixel(middle), Rgb(255, 0, 0));
    // back() needs at least one entry; the green pixel seen earlier already required a draw.
    EXPECT_TRUE(host.states.back() & draw_item::Pressed);
    offscreen::MouseUp(middle);
    Settle();
    EXPECT_EQ(Pixel(middle), Rgb(0, 255, 0));
    EXPECT_EQ(host.commands, (std::vector<CommandRecord>{{2042, notify::Clicked}}));
}

TEST_F(ButtonTest, RadioButtonsCheckOneOfTheirGroupAndCheckBoxesToggle)
{
    Host host;
    ASSERT_TRUE(host.Open());
    Button box(ButtonKind::GroupBox), queen(ButtonKind::Radio), rook(ButtonKind::Radio),
        bishop(ButtonKind::Radio);
    Button other(ButtonKind::Radio), check(ButtonKind::CheckBox);
    // The flags split the radio buttons by creation order: queen, rook and bishop form one group,
    // and the second start makes "other" begin a new one.
    queen.SetGroupStart(true);
    other.SetGroupStart(true);
    const std::uint32_t s = style::Child | style::Visible;
    ASSERT_TRUE(box.Create(&host, Rect{5, 5, 150, 120}, s, -1, "Заменить на:"));
    ASSERT_TRUE(queen.Create(&host, Rect{10, 20, 100, 36}, s, 113, "Ферзь"));
    ASSERT_TRUE(rook.Create(&host, Rect{10, 40, 100, 56}, s, 119, "Ладья"));
    ASSERT_TRUE(bishop.Create(&host, Rect{10, 60, 100, 76}, s, 125, "Слон"));
    ASSERT_TRUE(other.Create(&host, Rect{10, 130, 100, 146}, s, 200, "other"));
    ASSERT_TRUE(check.Create(&host, Rect{10, 150, 100, 166}, s, 201, "check"));
    // Checking from code sends no command: the list compared further down holds just the four
    // clicks.
    other.SetCheck(true);
    queen.SetCheck(true);
    Settle();

    offscreen::Click(Middle(rook));  // through the group box's area
    Settle();
    EXPECT_FALSE(queen.IsChecked());
    EXPECT_TRUE(rook.IsChecked());
    EXPECT_FALSE(bishop.IsChecked());
    EXPECT_TRUE(other.IsChecked()) << "another group is left alone";
    // The dot in the middle of the circle (13 pixels, centred on a 16-pixel height).
    EXPECT_EQ(Pixel(On(rook, Point{6, 7})), Rgb(0, 0, 0));
    // A 13-pixel circle in a 16-pixel height starts at row (16 - 13) / 2 = 1, so its centre is at
    // column 6 and row 1 + 6 = 7.
    EXPECT_EQ(Pixel(On(queen, Point{6, 7})), Rgb(255, 255, 255));
    offscreen::Click(Middle(rook));
    Settle();
    EXPECT_TRUE(rook.IsChecked()) << "clicking a checked radio button keeps it checked";

    offscreen::Click(Middle(check));
    Settle();
    EXPECT_TRUE(check.IsChecked());
    offscreen::Click(Middle(check));
    Settle();
    EXPECT_FALSE(check.IsChecked());
    // The second click on the rook is reported although it changes no state. The list is compared
    // before Space is pressed, so that click is not in it.
    EXPECT_EQ(host.commands, (std::vector<CommandRecord>{{119, 0}, {119, 0}, {201, 0}, {201, 0}}));

    // Space clicks the focused button.
    check.TakeFocus();
    // The second click left the box unchecked, so a single toggle by Space must check it.
    offscreen::PressKey(Key::Space);
    Settle();
    EXPECT_TRUE(check.IsChecked());
}

}  // namespace
}  // namespace platform
