#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/gfx/backing_store.h"
#include "platform/window/window.h"

namespace platform {
namespace {

std::vector<Rect> Sorted(std::vector<Rect> v)
{
    std::sort(v.begin(), v.end(), [](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return v;
}

std::vector<Rect> Sorted(const RectList& list) { return Sorted({list.begin(), list.end()}); }

TEST(RectList, KeepsAreasApartAndJoinsWhatOverlapsOrSharesAWholeEdge)
{
    struct Case {
        const char* what;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"far apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"inside another", {{0, 0, 20, 20}, {5, 5, 8, 8}}, {{0, 0, 20, 20}}},
        {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"corners touching", {{0, 0, 10, 10}, {10, 10, 20, 20}},
            {{0, 0, 10, 10}, {10, 10, 20, 20}}},
        {"a bridge joins both", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 2, 35, 8}}, {{0, 0, 40, 10}}},
        {"empty ones", {{5, 5, 5, 9}, {0, 0, 4, 4}, {3, 3, 1, 1}}, {{0, 0, 4, 4}}},
    };
    for (const Case& c : cases) {
        RectList list;
        for (const Rect& r : c.added)
            list.Add(r);
        EXPECT_EQ(Sorted(list), Sorted(c.expected)) << c.what;
    }
}

TEST(RectList, AFullListMergesTheTwoThatWasteTheFewestPixels)
{
    RectList list;
    for (int i = 0; i < 8; ++i)
        list.Add(Rect::FromSize({i * 100, 0}, {10, 10}));
    list.Add({712, 0, 722, 10});  // close to the one at 700
    // Far below the row: two neighbours on the row merge, which wastes less than
    // reaching down to it.
    list.Add({0, 200, 10, 210});
    ASSERT_EQ(list.Count(), RectList::Capacity);
    std::vector<Rect> all{list.begin(), list.end()};
    EXPECT_NE(std::find(all.begin(), all.end(), Rect{700, 0, 722, 10}), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), Rect{0, 200, 10, 210}), all.end());
    // Whatever merged, every rectangle added is covered and none overlap.
    for (int i = 0; i < 8; ++i) {
        Rect r = Rect::FromSize({i * 100, 0}, {10, 10});
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Rect& a) {
            return a.Intersection(r) == r;
        })) << i;
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].Intersects(all[j])) << i << " " << j;
}

// A 504 x 504 board of 63-pixel squares on an 800 x 600 face, as the game lays it out.
class Board : public Window {
public:
    Color color{0, 0, 0};
    std::vector<Rect> painted;

protected:
    void OnPaint(Surface& s, const Rect& dirty) override
    {
        painted.push_back(dirty);
        s.Fill(ClientRect(), color);
    }
};

class Invalidation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
        face.SetBackground(Rgb(90, 90, 90));
        ASSERT_TRUE(face.Create(nullptr, Rect::FromSize(FaceAt, {800, 600}), style::Visible));
        ASSERT_TRUE(board.Create(
            &face, Rect::FromSize(BoardAt, {504, 504}), style::Child | style::Visible));
        board.color = Rgb(10, 20, 30);
        ProcessPending();
        PresentNow();
        board.painted.clear();
    }
    void TearDown() override { StopPlatform(); }

    static Point Desktop(Point inBoard) { return inBoard + FaceAt + BoardAt; }

    static constexpr Point FaceAt{112, 84};
    static constexpr Point BoardAt{40, 48};
    static constexpr Rect A8{0, 0, 63, 63};
    static constexpr Rect H1{441, 441, 504, 504};
    Window face;
    Board board;
};

TEST_F(Invalidation, TwoMarkedSquaresRepaintAndReachTheScreenAloneNotTheBoardBetween)
{
    board.color = Rgb(200, 40, 40);
    board.Invalidate(A8, false);
    board.Invalidate(H1, false);
    ProcessPending();
    PresentNow();
    EXPECT_EQ(Sorted(board.painted), Sorted({A8, H1}));
    EXPECT_EQ(offscreen::PixelAt(Desktop({31, 31})), Rgb(200, 40, 40));
    EXPECT_EQ(offscreen::PixelAt(Desktop({472, 472})), Rgb(200, 40, 40));
    EXPECT_EQ(offscreen::PixelAt(Desktop({252, 252})), Rgb(10, 20, 30));  // e4 and d5's corner
    EXPECT_EQ(offscreen::PixelAt(Desktop({472, 31})), Rgb(10, 20, 30));   // h8
    Point o = FaceAt + BoardAt;
    EXPECT_EQ(Sorted(offscreen::LastPresented()), Sorted({A8.Offset(o), H1.Offset(o)}));

    // Drawing at once (a drag) puts only what it drew on the screen too.
    Surface s = board.GetSurface();
    s.Fill(A8.Offset(0, 441), Rgb(1, 2, 3));   // a1
    s.Fill(H1.Offset(0, -441), Rgb(1, 2, 3));  // h8
    PresentNow();
    EXPECT_EQ(Sorted(offscreen::LastPresented()),
        Sorted({A8.Offset(0, 441).Offset(o), H1.Offset(0, -441).Offset(o)}));
}

// A window that draws past its own rectangle would lose what lies between the areas if
// each were clipped on its own: it paints once, over their bounds.
TEST_F(Invalidation, AWindowDrawingWithItsParentsClippingPaintsOnceOverTheBounds)
{
    Board label;
    ASSERT_TRUE(label.Create(
        &face, {600, 48, 760, 80}, style::Child | style::Visible | style::ParentClipping));
    ProcessPending();
    label.painted.clear();
    label.Invalidate({0, 0, 10, 10}, false);
    label.Invalidate({100, 20, 110, 30}, false);
    ProcessPending();
    EXPECT_EQ(label.painted, (std::vector<Rect>{{0, 0, 110, 30}}));
}

}  // namespace
}  // namespace platform
