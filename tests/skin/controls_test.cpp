// The skinned controls on their own: the picture button's looks and hover glow, the
// edit field's message, the static's shadow, the list, progress bar and scroller.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/backend/offscreen.h"
#include "platform/controls/control.h"
#include "skin/image_button.h"
#include "skin/scroller.h"
#include "skin/skin_edit.h"
#include "skin/skin_list_box.h"
#include "skin/skin_progress.h"
#include "skin/skin_static.h"
#include "tests/skin/dialog_fixture.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Rgb;
using skin_testing::SkinUiTest;

// Gives the largest single-channel difference, not a sum, so a bound of 1 lets red, green and blue
// each be off by one. For example, (0, 29, 23) against (2, 29, 20) gives 3.
int Distance(Color a, Color b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Keeps its own copies of a button's two pictures, so what the button paints can be compared with
// the source pixels. button_ belongs to this class and opener_ to its base, so the button is
// destroyed before its parent.
class ControlsTest : public SkinUiTest {
protected:
    // A main-window button (glowing) of the shipped NEW_GAME pictures at (30, 40).
    ImageButton& MainButton()
    {
        lit_.LoadJpegResource("new_game");
        normal_.LoadJpegResource("new_game_");
        ButtonElement element = ParseJbut("NEW_GAME 2010 30 40");
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which doesn't compile
        // in a function that returns a reference. A failed Build is therefore reported here, but
        // the calling test runs on.
        EXPECT_TRUE(button_.Build(element, &opener_, Point{}, true));
        Settle();
        return button_;
    }
    // A pixel of the button where its two looks differ most.
    Point TellingPoint() const
    {
        // Reads both pictures at the lit one's coordinates, so lit_ and normal_ must be loaded
        // first and the normal picture must be at least as large. Since most starts at -1, the
        // first pixel is taken even when the two are identical, and on a tie the earliest in row
        // order stays.
        Point best;
        int most = -1;
        for (int y = 0; y < lit_.Height(); ++y) {
            for (int x = 0; x < lit_.Width(); ++x) {
                const int d = Distance(lit_.PixelAt(x, y), normal_.PixelAt(x, y));
                if (d > most) {
                    most = d;
                    best = Point{x, y};
                }
            }
        }
        return best;
    }

    SkinImage lit_;
    SkinImage normal_;
    ImageButton button_;
};

TEST_F(ControlsTest, MainWindowButtonLightsAtOnceAndFadesInFourToSevenTicks)
{
    ImageButton& button = MainButton();
    const Point p = TellingPoint();
    // The looks must differ by more than 40 here, or the checks within 1 below could pass with the
    // wrong look on screen.
    ASSERT_GT(Distance(lit_.PixelAt(p.x, p.y), normal_.PixelAt(p.x, p.y)), 40);
    EXPECT_LE(Distance(Pixel(On(button, p)), normal_.PixelAt(p.x, p.y)), 1);

    int fewest = 100, most = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Each of the 40 rounds gets its own std::rand sequence, so the fades can differ in
        // length, while one C library repeats the same rounds on every run.
        std::srand(seed);
        platform::offscreen::MouseMove(On(button, Point{5, 5}));
        Settle();
        ASSERT_EQ(button.GlowLevel(), 255);
        EXPECT_LE(Distance(Pixel(On(button, p)), lit_.PixelAt(p.x, p.y)), 1);
        // The pointer must first have lit the button and then leave it: y 60 counts as outside,
        // and leaving is what starts the glow timer.
        platform::offscreen::MouseMove(On(button, Point{5, 60}));
        Settle();
        ASSERT_TRUE(button.GlowTimerRunning());
        int ticks = 0;
        int level = 255;
        // The cap of 20 ticks keeps a timer that never stops from hanging the test; a glow still
        // lit by then fails the zero check after the loop.
        while (button.GlowTimerRunning() && ticks < 20) {
            platform::offscreen::Advance(GlowTimerPeriod);
            ++ticks;
            // Each tick takes 30 to 49 off, or puts the glow out below 60.
            const int drop = level - button.GlowLevel();
            // On the last tick the level jumps straight to 0, so the real step can't be read from
            // the drop. It is only checked that the largest step could have got below 60: from 108
            // it can, as 108 - 49 is 59, but from 109 it can't.
            if (button.GlowLevel() != 0)
                EXPECT_TRUE(drop >= 30 && drop <= 49) << drop;
            else
                EXPECT_LT(level - 49, 60);
            level = button.GlowLevel();
            if (level > 0) {
                // Mid-fade the pixel lies between the two looks.
                const Color shown = Pixel(On(button, p));
                // Either look may be the greener one, hence the min and max below; the one unit on
                // each side leaves room for rounding.
                const Color a = lit_.PixelAt(p.x, p.y), b = normal_.PixelAt(p.x, p.y);
                EXPECT_GE(shown.g, std::min(a.g, b.g) - 1);
                EXPECT_LE(shown.g, std::max(a.g, b.g) + 1);
            }
        }
        fewest = std::min(fewest, ticks);
        most = std::max(most, ticks);
        EXPECT_EQ(button.GlowLevel(), 0);
        EXPECT_LE(Distance(Pixel(On(button, p)), normal_.PixelAt(p.x, p.y)), 1);
    }
    // The largest steps give 206, 157, 108 and then 59, which is below 60, so four ticks. The
    // smallest give 225, 195, 165, 135, 105, 75 and then 45, so seven.
    EXPECT_GE(fewest, 4);
    EXPECT_LE(most, 7);
    EXPECT_LT(fewest, most);  // the step is random
}

TEST_F(ControlsTest, PointerBackDuringTheFadeLightsFullyAndStopsTheTimer)
{
    ImageButton& button = MainButton();
    platform::offscreen::MouseMove(On(button, Point{5, 5}));
    Settle();
    platform::offscreen::MouseMove(On(button, Point{5, 60}));
    Settle();
    // Just one tick, which leaves the level between 206 and 225, so the fade is surely still under
    // way when the pointer returns.
    platform::offscreen::Advance(GlowTimerPeriod);
    ASSERT_LT(button.GlowLevel(), 255);
    ASSERT_GT(button.GlowLevel(), 0);
    platform::offscreen::MouseMove(On(button, Point{6, 6}));
    Settle();
    EXPECT_EQ(button.GlowLevel(), 255);
    EXPECT_FALSE(button.GlowTimerRunning());
    // Besides being fully lit, the button must hold the mouse capture once the pointer is back.
    EXPECT_EQ(platform::Window::MouseCapture(), &button);
}

TEST_F(ControlsTest, PlainButtonShowsItsLitLookOnlyWhileHeld)
{
    // Without glow, as in a dialog.
    lit_.LoadJpegResource("sok");
    // Both pictures have to be loaded before TellingPoint compares them.
    normal_.LoadJpegResource("sok_");
    ASSERT_TRUE(button_.Build(ParseJbut("SOK 2005 30 40"), &opener_, Point{}, false));
    Settle();
    const Point p = TellingPoint();
    // p lies inside the button, so this is a hover: with glow off it must change neither the level
    // nor the pixel.
    platform::offscreen::MouseMove(On(button_, p));
    Settle();
    EXPECT_EQ(button_.GlowLevel(), 0);
    EXPECT_LE(Distance(Pixel(On(button_, p)), normal_.PixelAt(p.x, p.y)), 1);
    platform::offscreen::MouseDown(On(button_, p));
    Settle();
    EXPECT_LE(Distance(Pixel(On(button_, p)), lit_.PixelAt(p.x, p.y)), 1);
    platform::offscreen::MouseUp(On(button_, p));
    Settle();
    EXPECT_LE(Distance(Pixel(On(button_, p)), normal_.PixelAt(p.x, p.y)), 1);
    // Press and release together must send one command, carrying the id from the button's text.
    // The ASSERT stops the test before an empty vector is indexed.
    ASSERT_EQ(opener_.commands.size(), 1u);
    EXPECT_EQ(opener_.commands[0].id, 2005);
}

TEST_F(ControlsTest, ButtonWithAMissingPictureIsNotMade)
{
    EXPECT_FALSE(button_.Build(ParseJbut("NO_SUCH 2005 30 40"), &opener_, Point{}, false));
    // A failed Build must leave no window behind, not a button without a picture.
    EXPECT_FALSE(button_.Exists());
    ASSERT_FALSE(messages_.Messages().empty());
    EXPECT_EQ(messages_.Messages()[0], "Error opening JPEG resource (NO_SUCH)");
}

// An opener that records the edit fields' message.
class EditHost : public platform::Window {
public:
    // Each message's two parameters in order of arrival; Enter in field 2003 adds {2003, 0}.
    std::vector<std::pair<std::uint64_t, std::int64_t>> activated;

    bool Open(const Rect& rect)
    {
        SetBackground(platform::control_color::Face);
        return Create(nullptr, rect, platform::style::Visible);
    }

protected:
    std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second) override
    {
        // Other program messages are answered with 0 and not recorded, so the size of the vector
        // counts activations alone.
        if (id == EditActivatedMessage)
            activated.emplace_back(first, second);
        return 0;
    }
};

TEST_F(ControlsTest, EditFieldTellsItsParentOfEnterAndDoubleClickAndKeepsTyping)
{
    EditHost host;
    ASSERT_TRUE(host.Open(Rect{100, 100, 500, 300}));
    SkinEdit edit;
    // In this text 2003 is the id that the message carries, 53 129 343 149 the rectangle, 20
    // pixels high, and the closing 0 29 23 the background colour read back at the end of the test.
    ASSERT_TRUE(edit.Build(ParseEdit("EDIT3 0 2003  53 129 343 149 222 246 14 0 29 23 "), &host));
    EXPECT_EQ(edit.FieldFont().Family(), "Times New Roman");
    EXPECT_EQ(edit.FieldFont().Metrics().height,
        platform::Font::CreatePoint("Times New Roman", 120)->Metrics().height);  // 20 px: 12 pt
    // Typed keys go to the window with the focus, so this must come before TypeText.
    edit.TakeFocus();
    platform::offscreen::TypeText("ab");
    platform::offscreen::PressKey(platform::Key::Left);
    Settle();
    // Letters and the Left key are ordinary editing and must not reach the parent as an
    // activation.
    EXPECT_TRUE(host.activated.empty());
    platform::offscreen::PressKey(platform::Key::Enter);
    Settle();
    ASSERT_EQ(host.activated.size(), 1u);
    EXPECT_EQ(host.activated[0], (std::pair<std::uint64_t, std::int64_t>{2003, 0}));
    // Enter must leave the text as typed, neither adding a line break nor clearing it.
    EXPECT_EQ(edit.EditText(), "ab");
    // Two clicks on one spot, with no Advance between them, count as a double click. The total
    // then goes from 1 to 2, so the pair adds one message, not one per click.
    platform::offscreen::Click(Middle(edit));
    platform::offscreen::Click(Middle(edit));
    Settle();
    EXPECT_EQ(host.activated.size(), 2u);
    // Its colours: the background brush fills the field.
    EXPECT_EQ(Pixel(On(edit, Point{edit.ClientRect().right - 2, 2})), Rgb(0, 29, 23));
}

TEST_F(ControlsTest, StaticDrawsItsTextCentredWithAShadowDownAndRight)
{
    // A 205-pixel-wide static over a plain face.
    SkinImage face;
    // Solid blue is 255 away from both the text colour and black by Distance, so bare background
    // falls into neither of the boxes measured below.
    ASSERT_TRUE(face.LoadJpegBytes(skin_testing::SolidJpeg(205, 40, 0, 0, 255)));
    SkinStatic text;
    const StaticElement element{"msg", Rect{0, 0, 205, 30}, Rgb(45, 255, 0)};
    ASSERT_TRUE(text.Build(element, &opener_, face, Point{50, 50}));
    text.SetStaticText("HIH");
    Settle();
    EXPECT_EQ(text.ClientRect().Width(), 205);
    // The boxes start inside out, so the first pixel found sets all four edges. Right and bottom
    // are exclusive: a first pixel at (3, 6) gives {3, 6, 4, 7}.
    Rect colour{1000, 1000, -1, -1}, shadow{1000, 1000, -1, -1};
    const auto grow = [](Rect& r, int x, int y) {
        r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
            std::max(r.bottom, y + 1)};
    };
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 205; ++x) {
            const Color c = Pixel(On(text, Point{x, y}));
            // Edge pixels blended with the blue by more than 40 belong to neither box.
            if (Distance(c, Rgb(45, 255, 0)) < 40)
                grow(colour, x, y);
            else if (Distance(c, Rgb(0, 0, 0)) < 40)
                grow(shadow, x, y);
        }
    }
    // If no text pixel was found the box is still inside out, with a width of -1001, and the edge
    // checks below would mean nothing.
    ASSERT_GT(colour.Width(), 5);
    // The coloured copy centred on x 102 from y 5, the black one a pixel further on.
    EXPECT_NEAR((colour.left + colour.right) / 2.0, 102.0, 1.0);
    EXPECT_GE(colour.top, 5);
    // Only the right and bottom edges are compared, because there the shadow sticks out past the
    // text; on the other sides the coloured copy can cover it.
    EXPECT_EQ(shadow.right, colour.right + 1);
    EXPECT_EQ(shadow.bottom, colour.bottom + 1);
    // Around the text the face shows.
    EXPECT_EQ(Pixel(On(text, Point{2, 2})), face.PixelAt(2, 2));
}

TEST_F(ControlsTest, ProgressBarSplitsAtItsShareOfTheWidth)
{
    // The name with the underscore is the filled part, blue here, and the plain name the rest,
    // red.
    auto module = skin_testing::Module({
        {"jpeg", "BAR", skin_testing::SolidJpeg(100, 10, 255, 0, 0)},
        {"jpeg", "BAR_", skin_testing::SolidJpeg(100, 10, 0, 0, 255)},
    });
    SkinProgress bar;
    ASSERT_TRUE(bar.Build(ParseProgress("BAR 2050 10 10"), &opener_, module.get()));
    bar.SetRange(4);
    bar.SetPosition(3);
    Settle();
    // 3 of 4 over a width of 100 is 75, so column 74 is the last filled one and 75 the first of
    // the rest. The margin of 8 allows for JPEG loss.
    EXPECT_EQ(bar.Split(), 75);
    EXPECT_LT(Distance(Pixel(On(bar, Point{74, 5})), Rgb(0, 0, 255)), 8);
    EXPECT_LT(Distance(Pixel(On(bar, Point{75, 5})), Rgb(255, 0, 0)), 8);
    // An empty range must give a split of 0 and not divide by zero, although the position was set
    // to 3.
    bar.SetRange(0);
    EXPECT_EQ(bar.Split(), 0);
}

TEST_F(ControlsTest, ListShowsItemsWithoutMarkersInTheirColoursAndTheBarDragsThePosition)
{
    auto module = skin_testing::Module({
        {"jpeg", "THUMB", skin_testing::SolidJpeg(10, 20, 255, 255, 255)},
    });
    SkinImage face;
    ASSERT_TRUE(face.LoadJpegBytes(skin_testing::SolidJpeg(400, 300, 0, 0, 0)));
    SkinListBox list;
    // The list covers 10 10 200 150 on a background of 0 0 80, and its bar covers 210 10 230 110,
    // so the bar is 20 wide and 100 high.
    ASSERT_TRUE(list.Build(ParseListBox("10 10 200 150 0 0 80 255 255 255 255 0 0 0 0 255 "
                                        "THUMB 210 10 230 110"),
        &opener_, face, module.get()));
    list.ResetContent();
    list.AddString("oak 0");
    list.AddString("oak 1");
    Settle();
    const int h = list.ItemHeight();
    ASSERT_GT(h, 4);
    // The trailing 0 and 1 of the items choose the colour: "oak 0" must show red in the first row
    // and "oak 1" white in the second. Each colour is counted in its own row only, so swapped
    // colours would fail.
    int marked = 0, plain = 0;
    int rightmost = 0;
    for (int y = 0; y < 2 * h; ++y) {
        for (int x = 0; x < 150; ++x) {
            const Color c = Pixel(On(list, Point{x, y}));
            if (Distance(c, Rgb(255, 0, 0)) < 60 && y < h)
                ++marked;
            if (Distance(c, Rgb(255, 255, 255)) < 60 && y >= h)
                ++plain;
            // Finds the last column that isn't background, in either row; a marker drawn as text
            // would push it to the right.
            if (Distance(c, Rgb(0, 0, 80)) > 60)
                rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GT(marked, 5);
    EXPECT_GT(plain, 5);
    // "oak" alone: the markers take no room.
    EXPECT_LT(rightmost, platform::Font::Default()->Extent("oak ").width);

    // 100-pixel bar, 20-pixel thumb, range 0 to 9: y 40 is position 4.
    SkinScrollBar& bar = list.ScrollBar();
    // The 10-pixel thumb is centred in the 20-pixel bar, (20 - 10) / 2 = 5 from the left, and
    // starts at the top.
    EXPECT_EQ(bar.ThumbRect(), (Rect{5, 0, 15, 20}));
    platform::offscreen::MouseDown(On(bar, Point{8, 5}));
    platform::offscreen::MouseMove(On(bar, Point{8, 40}));
    Settle();
    EXPECT_EQ(bar.LastPosition(), 4);
    EXPECT_EQ(list.CurrentSelection(), -1);  // four is past the two items
    // Still the same drag, as the button hasn't been released. Position 1 has an item, so the
    // selection comes back from -1.
    platform::offscreen::MouseMove(On(bar, Point{8, 10}));
    Settle();
    EXPECT_EQ(bar.LastPosition(), 1);
    EXPECT_EQ(list.CurrentSelection(), 1);
    platform::offscreen::MouseUp(On(bar, Point{8, 10}));
}

TEST(ScrollerSteps, StepsByFirstWordCyclically)
{
    struct Case {
        std::vector<std::string> entries;
        int from;
        int button;  // 0 back, 1 forward, 2 type
        int to;
    };
    // Back and forward go to the nearest entry with another first word, so back from "pine a"
    // lands on "oak b", not on the first oak. Type moves among entries sharing the first word,
    // from 0 to 1 and from 1 to 0. All wrap round; with a single first word, forward and back end
    // where they began, and an empty list stays at 0.
    const Case cases[] = {
        {{"oak a", "oak b", "pine a"}, 0, 1, 2},
        {{"oak a", "oak b", "pine a"}, 2, 0, 1},
        {{"oak a", "oak b", "pine a"}, 0, 2, 1},
        {{"oak a", "oak b", "pine a"}, 1, 2, 0},
        {{"oak a", "oak b", "pine a"}, 2, 1, 0},
        {{"oak a", "oak b"}, 0, 1, 0},
        {{"oak a", "oak b"}, 1, 0, 1},
        {{}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        ScrollerElement element;
        element.entries = c.entries;
        Scroller scroller;
        // Null parents suffice here, since stepping works on the entries and the button ids alone.
        scroller.Build(element, nullptr);
        scroller.AddButton(ParseJbut("left L 10 0 0"), nullptr);
        scroller.AddButton(ParseJbut("right R 11 0 0"), nullptr);
        scroller.AddButton(ParseJbut("type T 12 0 0"), nullptr);
        scroller.SetPosition(c.from);
        // Step returns whether the id belongs to one of the scroller's buttons, not whether the
        // position moved: it is true even for the empty list, and false for 13.
        EXPECT_TRUE(scroller.Step(10 + c.button));
        EXPECT_EQ(scroller.Position(), c.to) << c.from << " " << c.button;
        EXPECT_FALSE(scroller.Step(13));
    }
    Scroller scroller;
    ScrollerElement element;
    element.entries = {"oak a b", "pine"};
    scroller.Build(element, nullptr);
    // The split is at the first space only, so the second part keeps its own spaces, and an entry
    // of one word has an empty second part.
    EXPECT_EQ(scroller.EntryParts(0), (std::pair<std::string, std::string>{"oak", "a b"}));
    EXPECT_EQ(scroller.EntryParts(1), (std::pair<std::string, std::string>{"pine", ""}));
    // Positions are clamped, not wrapped as steps are: with two entries 9 becomes 1 and -3 becomes
    // 0.
    scroller.SetPosition(9);
    EXPECT_EQ(scroller.Position(), 1);
    scroller.SetPosition(-3);
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_FALSE(scroller.Step(10));  // no left button in this block
}

}  // namespace
