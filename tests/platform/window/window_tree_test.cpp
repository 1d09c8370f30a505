/*
 * Checks how windows come into being and go away: in which order a tree is taken down, when an
 * object may be deleted, and what a handle finds afterwards. A window object and its window have
 * separate lives, so the tests destroy one and then question the other through Exists, FromHandle
 * or the shared log. Destruction reports twice, with "destroy" at the start and "final" once the
 * window is finished, and the object may delete itself in the second call. When a window is
 * destroyed from its own handler, that second call waits until the handler has returned.
 */
#include <memory>

#include "probe_window.h"

namespace platform::testing {
namespace {

using Tree = OffscreenTest;

TEST_F(Tree, DestroyNotifiesTheWindowThenItsChildrenAndFinishesChildrenFirst)
{
    std::vector<std::string> log;
    Probe top("top", log), child("child", log), grandchild("grand", log);
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 200, 200}, style::Visible));
    ASSERT_TRUE(child.Create(&top, {10, 10, 100, 100}, style::Child | style::Visible, 5));
    ASSERT_TRUE(grandchild.Create(&child, {5, 5, 20, 20}, style::Child | style::Visible));
    // The child's corner (10, 10) is added to each edge: 10 + 5 = 15 and 10 + 20 = 30.
    EXPECT_EQ(grandchild.ScreenRect(), (Rect{15, 15, 30, 30}));
    EXPECT_EQ(top.ChildWithId(5), &child);
    // Taken while the window exists, so that the lookup after Destroy has an old handle to try.
    WindowHandle old = grandchild.Handle();

    log.clear();
    top.Destroy();
    // Downwards for "destroy", so a window hears of it before its children do, and back upwards
    // for "final", so children are finished while their parent is not yet.
    EXPECT_EQ(log,
        (std::vector<std::string>{"top:destroy", "child:destroy", "grand:destroy", "grand:final",
            "child:final", "top:final"}));
    EXPECT_FALSE(child.Exists());
    EXPECT_EQ(Window::FromHandle(old), nullptr);
    child.Destroy();  // twice is harmless
}

TEST_F(Tree, CreationFailsWithoutAParentOrWhenOnCreateRefuses)
{
    // A refusal in OnCreate must make Create fail and leave no window behind.
    struct Refusing : Window {
        bool OnCreate() override { return false; }
    } refusing;
    EXPECT_FALSE(refusing.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    EXPECT_FALSE(refusing.Exists());
    Window orphan;
    // style::Child needs a parent, so a null one is refused, whereas a top-level window takes
    // null.
    EXPECT_FALSE(orphan.Create(nullptr, {0, 0, 10, 10}, style::Child));
}

// Owns itself, as framework windows do: deletes itself once it is gone.
class SelfOwned : public Probe {
public:
    using Probe::Probe;
    // Logs before the delete because Note uses members. Nothing may touch the object afterwards,
    // and it has to come from new.
    void OnFinalDestroy() override
    {
        Note("final");
        delete this;
    }
};

TEST_F(Tree, AHandlerThatDestroysItsOwnWindowFinishesBeforeTheWindowIsDeleted)
{
    std::vector<std::string> log;
    // The test has no delete of its own: OnFinalDestroy does it. That makes the order of
    // "still-here" and "final" essential, since Note would otherwise run on a deleted object.
    auto* w = new SelfOwned("self", log);
    ASSERT_TRUE(w->Create(nullptr, {0, 0, 50, 50}, style::Visible));
    w->onMouseDown = [w] {
        w->Destroy();
        w->Note("still-here");  // the object must still be alive
    };
    ProcessPending();
    log.clear();
    offscreen::MouseDown({10, 10});
    ProcessPending();
    EXPECT_EQ(log,
        (std::vector<std::string>{"self:down", "self:destroy", "self:still-here", "self:final"}));
}

// A dialog laying itself out again drops the control whose click asked for it.
TEST_F(Tree, AControlDroppedFromItsOwnClickIsDeletedWhenTheClickReturns)
{
    std::vector<std::string> log;
    class Noted : public Probe {
    public:
        using Probe::Probe;
        // The log entry marks the moment of deletion; the name and the log reference belong to the
        // base class and are still alive here.
        ~Noted() override { Note("deleted"); }
    };
    Probe face("face", log);
    ASSERT_TRUE(face.Create(nullptr, {0, 0, 100, 100}, style::Visible));
    std::vector<std::unique_ptr<Window>> controls;
    auto button = std::make_unique<Noted>("button", log);
    // Stays usable after ownership has moved into controls and on to DestroyAndDelete.
    Noted* b = button.get();
    ASSERT_TRUE(b->Create(&face, {10, 10, 40, 40}, style::Child | style::Visible));
    controls.push_back(std::move(button));
    // This callable is itself a member of the button, so deleting the button at once would destroy
    // the code's own captures while it runs. The move leaves a null pointer in controls, and clear
    // then drops the empty slot.
    b->onMouseDown = [&] {
        Window::DestroyAndDelete(std::move(controls[0]));
        controls.clear();
        b->Note("still-here");
    };
    ProcessPending();
    log.clear();
    offscreen::MouseDown({20, 20});
    ProcessPending();
    EXPECT_EQ(Only(log, "button"),
        (std::vector<std::string>{"button:down", "button:destroy", "button:still-here",
            "button:final", "button:deleted"}));

    // Outside any of its handlers it goes at once, its handlers run as for Destroy.
    log.clear();
    auto other = std::make_unique<Noted>("other", log);
    ASSERT_TRUE(other->Create(&face, {50, 50, 60, 60}, style::Child | style::Visible));
    // No handler of this window is running, so all four entries must be there when the call
    // returns, without a pump.
    Window::DestroyAndDelete(std::move(other));
    EXPECT_EQ(Only(log, "other"),
        (std::vector<std::string>{
            "other:create", "other:destroy", "other:final", "other:deleted"}));
}

TEST_F(Tree, OwnedWindowsGoWithTheirOwnerAndHandlesAreNotReused)
{
    std::vector<std::string> log;
    Probe main("main", log), popup("popup", log), later("later", log);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 100, 100}, style::Visible));
    // Not a style::Child window, so main is its owner rather than its parent, and still takes it
    // along when destroyed.
    ASSERT_TRUE(popup.Create(&main, {10, 10, 50, 50}, style::Visible));
    EXPECT_EQ(popup.Owner(), &main);
    WindowHandle stale = popup.Handle();
    main.Destroy();
    EXPECT_FALSE(popup.Exists());
    ASSERT_TRUE(later.Create(nullptr, {0, 0, 10, 10}, 0));  // takes the freed slot
    // Even in a reused slot the new window gets a different handle, so the old one finds nothing
    // instead of the wrong window.
    EXPECT_NE(later.Handle(), stale);
    EXPECT_EQ(Window::FromHandle(stale), nullptr);
    EXPECT_EQ(Window::FromHandle(later.Handle()), &later);
}

TEST_F(Tree, DeletingAnObjectRemovesItsWindowAndChildren)
{
    // Declared outside the block so that the object outlives top and can be asked whether its
    // window went with the parent's.
    std::vector<std::string> log;
    Probe child("child", log);
    WindowHandle topHandle;
    {
        Window top;
        ASSERT_TRUE(top.Create(nullptr, {0, 0, 100, 100}, style::Visible));
        ASSERT_TRUE(child.Create(&top, {0, 0, 10, 10}, style::Child | style::Visible));
        topHandle = top.Handle();
    }
    EXPECT_EQ(Window::FromHandle(topHandle), nullptr);
    EXPECT_FALSE(child.Exists());
    EXPECT_EQ(Only(log, "child:destroy").size(), 1u);
}

TEST_F(Tree, StoppingThePlatformDestroysWhatIsLeft)
{
    std::vector<std::string> log;
    Probe top("top", log);
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 100, 100}, style::Visible));
    StopPlatform();
    EXPECT_FALSE(top.Exists());
    EXPECT_EQ(Only(log, "top:destroy").size(), 1u);
    EXPECT_FALSE(top.Create(nullptr, {0, 0, 10, 10}, 0));  // no desktop any more
    // TearDown stops the platform once more, so the test hands it back running.
    ASSERT_TRUE(StartPlatform(BackendKind::Offscreen));
}

}  // namespace
}  // namespace platform::testing
