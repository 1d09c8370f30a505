/*
 * Compares the main screen's two clock texts with the desktop, pixel by pixel. The fixture starts
 * an offscreen desktop, paints the face in a window and takes the clock rectangles and font from
 * the main layout. A test then creates the clock over that window, shows times and checks the
 * desktop against a surface composed from the same face and font. Rectangles stay in face
 * coordinates and gain the face's origin when they meet the desktop. Two plain tests cover the
 * time text and a view reaching past its picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/gfx/surface.h"
#include "platform/window/window.h"
#include "skin/clock_display.h"
#include "skin/digit_font.h"
#include "skin/digits_view.h"
#include "skin/layout_script.h"
#include "skin/skin_image.h"
#include "tests/skin/skin_fixture.h"

namespace {

using platform::Color;
using platform::MemorySurface;
using platform::Point;
using platform::Rect;
using platform::Rgb;

TEST(ClockTime, FormatsHoursMinutesSecondsAndKeepsLargeHoursWhole)
{
    struct Case {
        int seconds;
        const char* text;
    };
    // 3723 is 1 * 3600 + 2 * 60 + 3. Hours are padded to two digits but not wrapped, so 360000
    // seconds need nine characters, and INT_MAX, which is 596523 * 3600 + 847, ends in 14:07. A
    // negative time reads as zero.
    const Case cases[] = {{3723, "01:02:03"}, {0, "00:00:00"}, {59, "00:00:59"}, {3599, "00:59:59"},
        {360000, "100:00:00"}, {359999, "99:59:59"}, {-5, "00:00:00"}, {INT_MAX, "596523:14:07"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatClockTime(c.seconds), c.text) << c.seconds;
}

// A stand-in for the main frame: a borderless window over the whole desktop with the
// face centred on the surround colour, as the frame paints it.
class FaceWindow : public platform::Window {
public:
    explicit FaceWindow(const SkinImage& face)
        : face_(face)
    {
    }
    // Corner that centres the face: an 800 x 600 face on a 1024 x 768 desktop would start at {112,
    // 84}. The tests add it to turn face coordinates into desktop ones.
    Point Origin() const
    {
        const Rect desktop = platform::DesktopRect();
        return {(desktop.Width() - face_.Width()) / 2, (desktop.Height() - face_.Height()) / 2};
    }

protected:
    // Reports the erase as handled, because OnPaint fills the whole client area itself.
    bool OnEraseBackground(platform::Surface&) override { return true; }
    void OnPaint(platform::Surface& surface, const Rect&) override
    {
        surface.Fill(ClientRect(), Rgb(0, 26, 20));
        const Rect whole{0, 0, face_.Width(), face_.Height()};
        // The source rectangle is in face coordinates and the target is the same one moved by
        // Origin(). The window starts at the desktop's corner, so its client coordinates are also
        // desktop coordinates.
        face_.DrawPart(surface, whole.Offset(Origin()), whole, platform::RasterOp::Copy);
    }

private:
    // Borrowed, not copied: the image must outlive the window. The fixture declares face_ before
    // frame_ for that order.
    const SkinImage& face_;
};

// Every test runs on its own offscreen desktop of the given size.
class ClockFaces : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Has to come before StartPlatform, so that the desktop comes up in the size under test.
        setenv("PALLOMAR_DESKTOP_SIZE", GetParam(), 1);
        ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
        platform::UseVirtualClock();
        ASSERT_TRUE(face_.LoadJpegResource("face2d"));
        frame_ = std::make_unique<FaceWindow>(face_);
        ASSERT_TRUE(frame_->Create(nullptr, platform::DesktopRect(), platform::style::Visible));
        const auto layout = ReadMainLayout("buttons");
        ASSERT_TRUE(layout.has_value());
        // Keeps the last clock element found. If the layout had none, layout_ would stay at its
        // defaults and the rectangle check below would stop the test.
        for (const MainElement& element : layout->elements)
            if (const auto* clock = std::get_if<ClockElement>(&element))
                layout_ = *clock;
        ASSERT_EQ(layout_.clock, (Rect{56, 400, 131, 412}));
        font_.Load(layout_.font);
        // Lets the frame paint, so the face is already on the desktop when a test creates the
        // clock.
        platform::ProcessPending();
    }
    void TearDown() override
    {
        // The clock goes before the frame that is its parent, and both go before the platform
        // stops. The variable is removed last so that later tests in this process don't inherit
        // the size.
        clock_.reset();
        frame_.reset();
        platform::StopPlatform();
        platform::UseRealClock();
        unsetenv("PALLOMAR_DESKTOP_SIZE");
    }

    // The face as it should look under both clock rectangles: the face, then the
    // texts drawn at the rectangles' corners in face coordinates.
    MemorySurface Expected(const std::string& own, const std::string& other) const
    {
        MemorySurface s(face_.Width(), face_.Height(), 32);
        face_.DrawWhole(s, platform::RasterOp::Copy);
        font_.Draw(layout_.clock.left, layout_.clock.top, own, s);
        font_.Draw(layout_.digits.left, layout_.digits.top, other, s);
        return s;
    }
    // Pixels of rect (face coordinates, widened by a margin) on the desktop that differ
    // from the expected face.
    int Mismatches(const MemorySurface& expected, const Rect& rect, int margin = 3) const
    {
        // With the default margin a 75 x 12 clock rectangle is checked as 81 x 18 pixels, so text
        // spilling over an edge counts as well.
        const Point origin = frame_->Origin();
        int count = 0;
        for (int y = rect.top - margin; y < rect.bottom + margin; ++y)
            for (int x = rect.left - margin; x < rect.right + margin; ++x)
                if (platform::offscreen::PixelAt({origin.x + x, origin.y + y}) !=
                    expected.PixelAt({x, y}))
                    ++count;
        return count;
    }
    static int Differences(const MemorySurface& a, const MemorySurface& b, const Rect& rect)
    {
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                count += a.PixelAt({x, y}) != b.PixelAt({x, y});
        return count;
    }

    skin_testing::MessageRecorder messages_;
    SkinImage face_;
    DigitFont font_;
    ClockElement layout_;
    std::unique_ptr<FaceWindow> frame_;
    // The object exists from the start, but gets its windows in CreateFromLayout. Holding it by
    // pointer lets TearDown destroy it while the platform still runs.
    std::unique_ptr<ClockDisplay> clock_ = std::make_unique<ClockDisplay>();
};

TEST_P(ClockFaces, BothClocksShowTheirTimesOverTheFaceUnderThem)
{
    ASSERT_TRUE(clock_->CreateFromLayout(frame_.get(), &face_, layout_, frame_->Origin()));
    EXPECT_EQ(clock_->ControlId(), 101);
    EXPECT_EQ(clock_->Text(), "clock");
    ASSERT_NE(clock_->Digits(), nullptr);
    EXPECT_EQ(clock_->Digits()->ControlId(), 101);
    EXPECT_EQ(clock_->RectInParent(), layout_.clock.Offset(frame_->Origin()));
    EXPECT_EQ(clock_->Digits()->RectInParent(), layout_.digits.Offset(frame_->Origin()));

    // Index 1 is the clock's own window and index 0 the digits view inside the same object.
    // Expected takes its texts in that order: own first, then the other.
    clock_->ShowTime(3723, 1);
    clock_->ShowTime(360000, 0);
    platform::ProcessPending();
    const MemorySurface expected = Expected("01:02:03", "100:00:00");
    EXPECT_EQ(Mismatches(expected, layout_.clock), 0);
    EXPECT_EQ(Mismatches(expected, layout_.digits), 0);
    // The texts are really there: 100:00:00 changes the face up to its last digit.
    MemorySurface plain(face_.Width(), face_.Height(), 32);
    face_.DrawWhole(plain, platform::RasterOp::Copy);
    // Columns 53 to 60 hold the ninth character. The expected picture uses the same font as the
    // clock, so a font that drew nothing would pass the comparisons above; these differences from
    // the bare face rule that out.
    const Rect lastDigit{layout_.digits.left + 53, layout_.digits.top, layout_.digits.left + 61,
        layout_.digits.bottom};
    EXPECT_GT(Differences(expected, plain, lastDigit), 0);
    EXPECT_GT(Differences(expected, plain, layout_.clock), 0);
    const std::string folder = std::string(PALLOMAR_BINARY_DIR) + "/skin_renders";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::SaveScreenshot(folder + "/clocks_" + GetParam() + ".png"));

    // A repaint of everything draws the same again; a shorter time leaves no trace.
    frame_->Invalidate();
    platform::ProcessPending();
    EXPECT_EQ(Mismatches(expected, layout_.digits), 0);
    // Eight characters replace nine, so the face has to reappear where the last digit stood. The
    // indexes are also set in the opposite order from before.
    clock_->ShowTime(5, 0);
    clock_->ShowTime(0, 1);
    platform::ProcessPending();
    const MemorySurface later = Expected("00:00:00", "00:00:05");
    EXPECT_EQ(Mismatches(later, layout_.clock), 0);
    EXPECT_EQ(Mismatches(later, layout_.digits), 0);

    // An empty text shows only the face.
    clock_->Digits()->SetText("");
    // No ProcessPending comes between SetText and this check, so it relies on the change reaching
    // the desktop without one.
    EXPECT_EQ(Mismatches(Expected("00:00:00", ""), layout_.digits), 0);
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_P(ClockFaces, ARepaintOfTheClockWindowAsksForBothTimes)
{
    ASSERT_TRUE(clock_->CreateFromLayout(
        frame_.get(), &face_, "56 400 131 412 56 439 131 451 digits", frame_->Origin()));
    std::vector<int> shown;
    // Notes each index before showing its time, so the vector records both the order and the
    // number of requests.
    clock_->SetRepaintHandler([&] {
        shown.push_back(1);
        clock_->ShowTime(61, 1);
        shown.push_back(0);
        clock_->ShowTime(7200, 0);
    });
    int firstUpdates = 0;
    clock_->SetFirstUpdateHandler([&] { ++firstUpdates; });
    clock_->OnFirstUpdate();
    EXPECT_EQ(firstUpdates, 1);
    clock_->Invalidate();
    platform::ProcessPending();
    // Exactly one round: calling ShowTime inside the handler must not bring on another repaint
    // request, which would append a further 1 and 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    const MemorySurface expected = Expected("00:01:01", "02:00:00");
    EXPECT_EQ(Mismatches(expected, layout_.clock), 0);
    EXPECT_EQ(Mismatches(expected, layout_.digits), 0);
}

// The two sizes centre the face at different origins, so a mix-up of face and desktop coordinates
// shows in at least one run.
INSTANTIATE_TEST_SUITE_P(DesktopSizes, ClockFaces, ::testing::Values("800x600", "1024x768"));

// A digits view whose rectangle reaches past the face draws black there and reads
// nothing outside the face.
TEST(DigitsView, ARectanglePastTheFaceIsBlackOutsideIt)
{
    ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
    SkinImage face;
    ASSERT_TRUE(face.LoadJpegResource("face2d"));
    platform::Window host;
    ASSERT_TRUE(host.Create(nullptr, Rect{0, 0, 400, 200}, platform::style::Visible));
    DigitsView view;
    // The rectangle is in face coordinates and the last point moves it into the host: {780, 590}
    // lands at {80, 90}. View pixel {25, 5} therefore stands for face pixel {805, 595}, and {30,
    // 20} for {810, 610}.
    ASSERT_TRUE(view.Create(&host, &face, "digits", Rect{780, 590, 880, 640}, Point{-700, -500}));
    view.SetText("12");
    platform::ProcessPending();
    const Point topLeft = view.ClientToDesktop({0, 0});
    EXPECT_EQ(
        platform::offscreen::PixelAt({topLeft.x + 25, topLeft.y + 5}), face.PixelAt(805, 595));
    EXPECT_EQ(platform::offscreen::PixelAt({topLeft.x + 30, topLeft.y + 20}), Rgb(0, 0, 0));
    view.Destroy();
    host.Destroy();
    platform::StopPlatform();
}

}  // namespace
