/*
 * Puts windows on an offscreen desktop, lets them paint and reads single pixels back to see who
 * drew what, where and in which order. The fixture starts the platform afresh for each test. A
 * test creates windows, pumps the queue with ProcessPending or draws at once through UpdateNow or
 * a Surface, then compares PixelAt and, where order matters, the log shared by its Probe windows.
 * Rectangles are left, top, right, bottom with the last two excluded; child rectangles count from
 * the parent, while PixelAt takes desktop coordinates.
 */
#include <filesystem>

#include "platform/gfx/image_io.h"
#include "probe_window.h"

namespace platform::testing {
namespace {

using Painting = OffscreenTest;

constexpr Color Red = Rgb(255, 0, 0);
constexpr Color Blue = Rgb(0, 0, 255);
constexpr Color Green = Rgb(0, 255, 0);

TEST_F(Painting, InvalidWindowsEraseThenPaintWhenTheQueueIsEmpty)
{
    std::vector<std::string> log;
    Probe w("w", log);
    w.SetBackground(Blue);
    ASSERT_TRUE(w.Create(nullptr, {10, 10, 60, 60}, style::Visible));
    // Posted before anything is pumped and logged ahead of erase and paint: painting waits until
    // no posted message is left. In the log 1024 is the id of ProgramMessage and 0 its first
    // argument.
    w.Post(msg::ProgramMessage);
    ProcessPending();
    EXPECT_EQ(Only(log, "w:"),
        (std::vector<std::string>{
            "w:create", "w:active", "w:focus", "w:user1024/0", "w:erase", "w:paint"}));
    EXPECT_EQ(offscreen::PixelAt({10, 10}), Blue);
    // (10, 10) is the window's first pixel; (9, 9) lies just outside and still shows the black
    // desktop.
    EXPECT_EQ(offscreen::PixelAt({9, 9}), Rgb(0, 0, 0));

    log.clear();
    // Validate withdraws the request before the pump sees it, so neither an erase nor a paint is
    // logged.
    w.Invalidate(false);
    w.Validate();
    ProcessPending();
    EXPECT_TRUE(log.empty());
    w.Invalidate(false);  // no erase this time
    ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"w:paint"}));
}

TEST_F(Painting, ChildrenPaintOverTheirParentAndAreClippedToThemselves)
{
    std::vector<std::string> log;
    Probe parent("parent", log), child("child", log), loose("loose", log);
    parent.onPaint = [](Surface& s) { s.Fill({0, 0, 100, 100}, Red); };
    // On the desktop this fill reaches from (-40, -40) to (110, 110); without clipping it would
    // cover the whole parent.
    child.onPaint = [](Surface& s) { s.Fill({-50, -50, 100, 100}, Blue); };  // spills over
    loose.onPaint = [](Surface& s) { s.Fill({0, 0, 10, 20}, Green); };       // taller than itself
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 100, 100}, style::Visible));
    ASSERT_TRUE(child.Create(&parent, {10, 10, 30, 30}, style::Child | style::Visible));
    // ParentClipping lets the window draw outside its own bounds: the fill runs from y 50 to 70,
    // past the window's bottom at 57, so (55, 68) turns green.
    ASSERT_TRUE(loose.Create(
        &parent, {50, 50, 60, 57}, style::Child | style::Visible | style::ParentClipping));
    ProcessPending();
    EXPECT_EQ(offscreen::PixelAt({10, 10}), Blue);
    EXPECT_EQ(offscreen::PixelAt({29, 29}), Blue);
    EXPECT_EQ(offscreen::PixelAt({30, 30}), Red);
    EXPECT_EQ(offscreen::PixelAt({9, 9}), Red);
    EXPECT_EQ(offscreen::PixelAt({55, 68}), Green);  // drawn below its 7-pixel height

    // Repainting the parent repaints the children over it.
    log.clear();
    parent.Invalidate();
    ProcessPending();
    // Parent first, then the children in creation order, each erased right before it paints; the
    // other way round the parent's fill would end up on top.
    EXPECT_EQ(log,
        (std::vector<std::string>{"parent:erase", "parent:paint", "child:erase", "child:paint",
            "loose:erase", "loose:paint"}));
    EXPECT_EQ(offscreen::PixelAt({20, 20}), Blue);
}

TEST_F(Painting, UpdateNowPaintsAtOnceAndSurfacesDrawOutsideThePaintCycle)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 40, 40}, style::Visible));
    w.onPaint = [](Surface& s) { s.Fill({0, 0, 40, 40}, Green); };
    // Must paint before it returns, as nothing pumps the queue between this call and the checks.
    w.UpdateNow();
    EXPECT_EQ(Only(log, "w:paint").size(), 1u);
    EXPECT_EQ(offscreen::PixelAt({5, 5}), Green);
    {
        Surface s = w.GetSurface();
        // Covers x and y from 0 to 4, so (4, 4) turns red while (5, 5) keeps the green of the
        // paint.
        s.Fill({0, 0, 5, 5}, Red);
    }
    EXPECT_EQ(offscreen::PixelAt({4, 4}), Red);
    EXPECT_EQ(offscreen::PixelAt({5, 5}), Green);
}

// Drawing now (a drag, a glow frame) is not painted over again afterwards: it must
// leave alone whatever lies above the window.
TEST_F(Painting, ASurfaceForDrawingNowLeavesChildrenAndSiblingsAboveAlone)
{
    // Creation order stacks the siblings: below, then board, then label on top. On the desktop
    // board spans 20 to 120 both ways, overlapping below at 20 to 30 and label at 100 to 120;
    // piece, inside board, spans 30 to 50.
    Window main, board, piece, label, below;
    main.SetBackground(Red);
    board.SetBackground(Blue);
    piece.SetBackground(Green);
    label.SetBackground(Rgb(9, 9, 9));
    below.SetBackground(Rgb(7, 7, 7));
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 200}, style::Visible));
    ASSERT_TRUE(below.Create(&main, {0, 0, 30, 30}, style::Child | style::Visible));
    ASSERT_TRUE(board.Create(&main, {20, 20, 120, 120}, style::Child | style::Visible));
    ASSERT_TRUE(piece.Create(&board, {10, 10, 30, 30}, style::Child | style::Visible));
    ASSERT_TRUE(label.Create(&main, {100, 100, 150, 150}, style::Child | style::Visible));
    ProcessPending();

    // Spans the whole main window, yet changes just the parts that no child covers, such as (160,
    // 160).
    main.GetSurface().Fill({0, 0, 200, 200}, Rgb(1, 2, 3));
    EXPECT_EQ(offscreen::PixelAt({10, 10}), Rgb(7, 7, 7)) << "a child of the main window";
    EXPECT_EQ(offscreen::PixelAt({50, 50}), Blue);
    EXPECT_EQ(offscreen::PixelAt({35, 35}), Green) << "a grandchild";
    EXPECT_EQ(offscreen::PixelAt({160, 160}), Rgb(1, 2, 3));

    // Local 0 to 100 is all of the board. Its child and the label above are spared, while below,
    // lying under it, gives way at (25, 25).
    board.GetSurface().Fill({0, 0, 100, 100}, Rgb(4, 5, 6));
    EXPECT_EQ(offscreen::PixelAt({50, 50}), Rgb(4, 5, 6));
    EXPECT_EQ(offscreen::PixelAt({35, 35}), Green) << "its own child";
    EXPECT_EQ(offscreen::PixelAt({110, 110}), Rgb(9, 9, 9)) << "the sibling above it";
    EXPECT_EQ(offscreen::PixelAt({25, 25}), Rgb(4, 5, 6)) << "over the sibling below it";

    piece.GetSurface().Fill({0, 0, 20, 20}, Rgb(8, 8, 8));
    EXPECT_EQ(offscreen::PixelAt({35, 35}), Rgb(8, 8, 8));

    // A hidden sibling above takes nothing away; the paint cycle still paints whole.
    label.Show(false);
    // Checked before the queue is pumped, so the blue at (110, 110) comes from this fill and not
    // from a repaint.
    board.GetSurface().Fill({0, 0, 100, 100}, Blue);
    EXPECT_EQ(offscreen::PixelAt({110, 110}), Blue);
    label.Show(true);
    // Brings back the backgrounds that the direct fills replaced: piece was last (8, 8, 8) and is
    // green again.
    main.Invalidate();
    ProcessPending();
    EXPECT_EQ(offscreen::PixelAt({110, 110}), Rgb(9, 9, 9));
    EXPECT_EQ(offscreen::PixelAt({35, 35}), Green);
}

// A window repainted under a sibling that overlaps it (a message over the board) must
// not paint over it: the sibling is not repainted with it.
TEST_F(Painting, AWindowRepaintedUnderASiblingLeavesTheSiblingsPixels)
{
    const Color Label = Rgb(9, 9, 9);
    // Chooses which window under the label changes and how its paint is triggered. Board and
    // square both reach 120, so the overlap with the label is (100, 100) to (120, 120) in each
    // case.
    struct Case {
        const char* name;
        bool square;     // the board's child, under the label above the board
        bool updateNow;  // painted at once rather than by the cycle
    };
    for (const Case& c : {Case{"board", false, false}, Case{"square", true, false},
             Case{"board at once", false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Probe main("main", log), board("board", log), square("square", log), label("label", log);
        main.SetBackground(Red);
        board.SetBackground(Blue);
        square.SetBackground(Green);
        label.SetBackground(Label);
        ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 200}, style::Visible));
        ASSERT_TRUE(board.Create(&main, {20, 20, 120, 120}, style::Child | style::Visible));
        ASSERT_TRUE(square.Create(&board, {70, 70, 100, 100}, style::Child | style::Visible));
        ASSERT_TRUE(label.Create(&main, {100, 100, 150, 150}, style::Child | style::Visible));
        ProcessPending();
        ASSERT_EQ(offscreen::PixelAt({110, 110}), Label);

        // Each erases and then fills all it has with a new colour.
        const Color Fresh = Rgb(4, 5, 6);
        Probe& changed = c.square ? square : board;
        // Far larger than the window: for the square it reaches desktop (-10, -10) to (290, 290),
        // over the whole label, so it is clipping that has to keep the label's pixels.
        changed.onPaint = [&](Surface& s) { s.Fill({-100, -100, 200, 200}, Fresh); };
        log.clear();
        changed.Invalidate();
        if (c.updateNow)
            changed.UpdateNow();
        else
            ProcessPending();
        // An empty list shows that the label was not painted again, so its pixels survived rather
        // than being restored.
        EXPECT_EQ(Only(log, "label:"), std::vector<std::string>{});
        EXPECT_EQ(offscreen::PixelAt({110, 110}), Label) << "under the label";
        // The overlap's top right corner: the last column of the changed window and the first row
        // of the label.
        EXPECT_EQ(offscreen::PixelAt({119, 100}), Label);
        // The square lies at (90, 90) to (120, 120) on the desktop.
        EXPECT_EQ(offscreen::PixelAt(c.square ? Point{95, 95} : Point{119, 85}), Fresh)
            << "beside the label";
        EXPECT_EQ(offscreen::PixelAt(c.square ? Point{119, 95} : Point{85, 119}), Fresh);
    }
}

TEST_F(Painting, AWindowsSurfaceIsASourceAtItsOwnOrigin)
{
    Window main, child;
    main.SetBackground(Red);
    child.SetBackground(Blue);
    ASSERT_TRUE(main.Create(nullptr, {100, 100, 300, 300}, style::Visible));
    ASSERT_TRUE(child.Create(&main, {20, 30, 60, 70}, style::Child | style::Visible));
    ProcessPending();
    // A snapshot of the screen behind a dialog, taken from the main window's surface.
    MemorySurface snapshot(50, 50);
    // The source point counts from main's own corner, not the desktop's: snapshot (0, 0) comes
    // from (15, 25) in main, and (5, 5) from (20, 30), the child's first pixel. What main's
    // surface yields thus includes its child.
    snapshot.Copy({0, 0, 50, 50}, main.GetSurface(), {15, 25});
    EXPECT_EQ(snapshot.PixelAt({0, 0}), Red);
    EXPECT_EQ(snapshot.PixelAt({5, 5}), Blue);
    MemorySurface own(10, 10);
    own.Copy({0, 0, 10, 10}, child.GetSurface(), {0, 0});
    EXPECT_EQ(own.PixelAt({0, 0}), Blue);
    // Blending it back half-way over the main window.
    Surface onMain = main.GetSurface();
    // The source weighs 128 of 255: its blue gives 255 * 128 / 255 = 128, and the red beneath
    // keeps 255 * 127 / 255 = 127. Main starts at (100, 100), so (105, 105) is in the middle of
    // the blended square.
    ASSERT_TRUE(
        onMain.Blend({0, 0, 10, 10}, own.Picture(), {0, 0, 10, 10}, 128, AlphaMode::Constant));
    EXPECT_EQ(offscreen::PixelAt({105, 105}), Rgb(127, 0, 128));
}

TEST_F(Painting, TopLevelWindowsComposeInZOrder)
{
    std::vector<std::string> log;
    Probe main("main", log), dialog("dialog", log);
    main.SetBackground(Red);
    dialog.SetBackground(Blue);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 200}, style::Visible));
    // Without style::Child the first argument becomes the owner, and the dialog is a top-level
    // window stacked above it.
    ASSERT_TRUE(dialog.Create(&main, {50, 50, 100, 100}, style::Visible));
    ProcessPending();
    main.Invalidate();  // the main window repaints under the dialog
    ProcessPending();
    EXPECT_EQ(offscreen::PixelAt({60, 60}), Blue);
    main.Activate();  // an owner stays below what it owns
    EXPECT_EQ(offscreen::PixelAt({60, 60}), Blue);
    dialog.Destroy();
    // No pump comes between Destroy and this check: the uncovered red must show as soon as the
    // dialog is gone.
    EXPECT_EQ(offscreen::PixelAt({60, 60}), Red);

    auto path = (std::filesystem::temp_directory_path() / "pallomar_window_shot.png").string();
    ASSERT_TRUE(SaveScreenshot(path));
    Bitmap shot;
    ASSERT_TRUE(LoadPng(path, shot));
    // The shot takes in the whole desktop rather than one window, so desktop points index it
    // directly.
    EXPECT_EQ(shot.GetSize(), (Size{1024, 768}));
    EXPECT_EQ(shot.PixelAt(60, 60), Red);
    std::filesystem::remove(path);
}

TEST_F(Painting, AnOwnerActivatedStaysBelowEveryWindowItOwns)
{
    Window main, first, second;
    main.SetBackground(Red);
    first.SetBackground(Green);
    second.SetBackground(Blue);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 200}, style::Visible));
    ASSERT_TRUE(first.Create(&main, {10, 10, 50, 50}, style::Visible));
    ASSERT_TRUE(second.Create(&main, {30, 30, 80, 80}, style::Visible));
    ProcessPending();
    main.Activate();
    // The two owned windows overlap from 30 to 50. Raising first turns (40, 40) green; activating
    // main afterwards must keep that order and leave main beneath both.
    first.BringToTop();
    main.Activate();
    EXPECT_EQ(offscreen::PixelAt({5, 5}), Red);
    EXPECT_EQ(offscreen::PixelAt({15, 15}), Green);
    EXPECT_EQ(offscreen::PixelAt({40, 40}), Green);  // the order among them is kept
    EXPECT_EQ(offscreen::PixelAt({60, 60}), Blue);
}

TEST_F(Painting, AWindowThatIgnoresItsPaintIsNotAskedAgainForEver)
{
    struct Deaf : Window {
        std::int64_t HandleMessage(const Message& m) override
        {
            if (m.id == msg::Paint)
                return 0;  // neither paints nor validates
            return Window::HandleMessage(m);
        }
    } deaf;
    ASSERT_TRUE(deaf.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    // The bound catches a paint offered again and again because the window did not validate.
    EXPECT_LT(ProcessPending(), 5);
    // The request is dropped although the handler left it unanswered.
    EXPECT_FALSE(deaf.NeedsPaint());

    // One that asks for the next frame while it paints gets it.
    std::vector<std::string> log;
    Probe animated("animated", log);
    int frames = 0;
    // Frames 1 to 3 each ask for another and the fourth does not, so a single ProcessPending ends
    // at 4. A request made during a paint has to outlive that paint.
    animated.onPaint = [&](Surface&) {
        if (++frames < 4)
            animated.Invalidate(false);
    };
    ASSERT_TRUE(animated.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    ProcessPending();
    EXPECT_EQ(frames, 4);
}

TEST_F(Painting, HiddenWindowsNeitherPaintNorShow)
{
    std::vector<std::string> log;
    Probe w("w", log);
    w.SetBackground(Green);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}, 0));
    ProcessPending();
    EXPECT_TRUE(Only(log, "w:paint").empty());
    EXPECT_EQ(offscreen::PixelAt({1, 1}), Rgb(0, 0, 0));
    w.Show(true);
    ProcessPending();
    EXPECT_EQ(offscreen::PixelAt({1, 1}), Green);
    // Hiding uncovers the desktop without a pump, unlike showing, which needs a paint first.
    w.Show(false);
    EXPECT_EQ(offscreen::PixelAt({1, 1}), Rgb(0, 0, 0));
}

TEST_F(Painting, APrivateDrawingContextRemembersItsState)
{
    Window own, plain;
    ASSERT_TRUE(own.Create(nullptr, {0, 0, 10, 10}, style::Visible | style::OwnSurface));
    ASSERT_TRUE(plain.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    // Each surface ends with its pass of the loop, so whatever a later surface reports was kept by
    // the window.
    for (Window* w : {&own, &plain}) {
        Surface s = w->GetSurface();
        s.SetInkColor(Red);
        s.SetBackgroundMode(BackgroundMode::Transparent);
    }
    EXPECT_EQ(own.GetSurface().State().textColor, Red);
    EXPECT_EQ(own.GetSurface().State().backgroundMode, BackgroundMode::Transparent);
    // Without OwnSurface a new surface starts from the defaults, black text among them.
    EXPECT_EQ(plain.GetSurface().State().textColor, Rgb(0, 0, 0));
}

TEST_F(Painting, AWindowDestroyedWhileItPaintsIsSafe)
{
    std::vector<std::string> log;
    // Probe does not delete itself on its final call, so the object is still there to be asked for
    // finalDestroyed and is deleted by hand below.
    auto* w = new Probe("w", log);
    ASSERT_TRUE(w->Create(nullptr, {0, 0, 30, 30}, style::Visible));
    w->onPaint = [w](Surface& s) {
        w->Destroy();
        s.Fill({0, 0, 30, 30}, Red);  // the pixels stay alive while the surface does
    };
    ProcessPending();
    EXPECT_TRUE(w->finalDestroyed);
    EXPECT_EQ(offscreen::PixelAt({5, 5}), Rgb(0, 0, 0));  // gone from the desktop
    delete w;
}

}  // namespace
}  // namespace platform::testing
