/*
 * Checks how messages travel from sender to handler and how the loops that deliver them begin and
 * end. Post puts a message in the queue of the window's thread, where a loop takes it later; Send
 * runs the handler at once and returns its result. A modal loop is a further loop inside RunModal,
 * which ends through EndModal, through the loss of its window or through a quit. The tests place
 * their reactions in the probes' callbacks, since only those run while a loop holds the thread.
 */
#include <atomic>
#include <thread>

#include "platform/window/message_queue.h"
#include "probe_window.h"

namespace platform::testing {
namespace {

using Loop = OffscreenTest;
constexpr std::uint32_t Ping = msg::ProgramMessage + 1;

TEST_F(Loop, NothingWaitingMeansNoMessage)
{
    Message m;
    // Returns at once on an empty queue instead of sleeping, which lets a handler drain the queue
    // and carry on.
    EXPECT_FALSE(TakeMessage(m));
}

TEST_F(Loop, ProgramMessagesReachTheirHandlerSentOrPosted)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    // Only the sender of a sent message sees this result: 21 gives 42. For a posted one, Post has
    // already returned true to say it was queued.
    w.onUser = [](std::uint32_t, std::uint64_t first) {
        return static_cast<std::int64_t>(first * 2);
    };
    EXPECT_EQ(w.Send(4000, 21), 42);
    EXPECT_TRUE(w.Post(4000, 3));
    ProcessPending();
    EXPECT_EQ(Only(log, "w:user"), (std::vector<std::string>{"w:user4000/21", "w:user4000/3"}));
}

// A posted message is taken after its sender has returned: what a pointer in it
// pointed at may be gone. Such messages are only sent.
TEST_F(Loop, AMessageThatCarriesAPointerCannotBePosted)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    for (std::uint32_t id :
        {msg::EraseBackground, msg::DrawItem, msg::MeasureItem, msg::ControlColor}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(msg::CarriesPointer(id));
#ifdef NDEBUG
        // With NDEBUG the assertion is compiled out, and the refusal shows as a false result.
        EXPECT_FALSE(w.Post(id, 0, 1));
        EXPECT_FALSE(PostToWindow(w.Handle(), id, 0, 1));
#else
        // EXPECT_DEATH runs the call in a child process, so the abort does not end the test run
        // and this process's queue stays untouched.
        EXPECT_DEATH(w.Post(id, 0, 1), "carries a pointer");
        EXPECT_DEATH(PostToWindow(w.Handle(), id, 0, 1), "carries a pointer");
#endif
    }
    Message m;
    // A refused message must leave nothing behind in the queue.
    EXPECT_FALSE(TakeMessage(m));
    // Numbers and handles go either way.
    EXPECT_FALSE(msg::CarriesPointer(msg::Command));
    EXPECT_FALSE(msg::CarriesPointer(msg::ProgramMessage));
    EXPECT_TRUE(w.Post(msg::ProgramMessage, 1, 2));
}

TEST_F(Loop, APostedCommandRunsBehindWhatWaitsAndASentOneAtOnce)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    log.clear();
    EXPECT_TRUE(w.Post(4000, 1));
    EXPECT_TRUE(w.PostCommand(1043));
    EXPECT_TRUE(w.SendCommand(1047));
    // Checked before anything is pumped: the sent command has run while the two posted messages
    // still wait.
    EXPECT_EQ(log, (std::vector<std::string>{"w:command1047"}));
    ProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"w:command1047", "w:user4000/1", "w:command1043"}));
    w.Destroy();
    // A destroyed window has no address to post to, so the call reports failure.
    EXPECT_FALSE(w.PostCommand(2045));
}

TEST_F(Loop, MessagesForADestroyedWindowAreLost)
{
    std::vector<std::string> log;
    auto first = std::make_unique<Probe>("first", log);
    ASSERT_TRUE(first->Create(nullptr, {0, 0, 10, 10}, 0));
    // Kept past the window's life to show that a stale handle finds nobody.
    WindowHandle gone = first->Handle();
    first->Post(Ping, 1);
    first->Post(Ping, 2);
    // Destroys the window while two messages for it are still waiting.
    first.reset();
    // With the slot in use again, neither the waiting messages nor the later post may be mistaken
    // for this window's.
    Probe second("second", log);  // reuses the slot of the first
    ASSERT_TRUE(second.Create(nullptr, {0, 0, 10, 10}, 0));
    EXPECT_FALSE(PostToWindow(gone, Ping, 3));
    ProcessPending();
    EXPECT_TRUE(Only(log, "first:user").empty());
    EXPECT_TRUE(Only(log, "second:user").empty());
}

TEST_F(Loop, AHandlerCanPumpMessagesItselfLikeTheSearch)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    // The handler is entered again from its own loop. Message 1 posts 2 and 3 and pumps them, and
    // only then notes "outer-done"; had they waited for the handler to return, that note would
    // come before them.
    w.onUser = [&](std::uint32_t, std::uint64_t first) -> std::int64_t {
        if (first == 1) {
            w.Post(Ping, 2);
            w.Post(Ping, 3);
            // One message per "move searched", until none waits.
            Message m;
            while (TakeMessage(m)) {
                // Must precede Dispatch: this step makes the character messages out of key
                // messages.
                TranslateKeys(m);
                Dispatch(m);
            }
            w.Note("outer-done");
        }
        return 0;
    };
    w.Post(Ping, 1);
    ProcessPending();
    EXPECT_EQ(Only(log, "w:"),
        (std::vector<std::string>{"w:create", "w:user" + std::to_string(Ping) + "/1",
            "w:user" + std::to_string(Ping) + "/2", "w:user" + std::to_string(Ping) + "/3",
            "w:outer-done"}));
}

TEST_F(Loop, KeyCharactersComeBeforeTextAlreadyWaiting)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, style::Visible));
    w.TakeFocus();
    // All the input waits before any key is translated. Backspace's character, 8, must go in front
    // of the waiting "b", 98; added at the end of the queue it would arrive after it. Ctrl+S gives
    // 19, as S is the 19th letter.
    offscreen::KeyDown(Key::Backspace);
    offscreen::TypeText("b");
    offscreen::PressKey(KeyOfChar('s'), modifier::Ctrl);
    ProcessPending();
    EXPECT_EQ(Only(log, "w:char"), (std::vector<std::string>{"w:char8", "w:char98", "w:char19"}));
}

TEST_F(Loop, PostingFromOtherThreadsKeepsOrderAndWakesTheWaiter)
{
    std::vector<std::string> log;
    Probe w("w", log);
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    int received = 0;
    std::uint64_t expected = 0;
    bool inOrder = true;
    w.onUser = [&](std::uint32_t, std::uint64_t first) -> std::int64_t {
        // Once a number is out of order the result stays false, and expected is no longer
        // advanced.
        inOrder = inOrder && first == expected++;
        // The quit is posted by the last message itself, so the loop cannot end before all 1000
        // have been handled.
        if (++received == 1000)
            PostQuit(7);
        return 0;
    };
    WindowHandle target = w.Handle();
    // The thread gets a copy of the handle and never touches the window object, which belongs to
    // the thread running the loop.
    std::thread poster([target] {
        for (std::uint64_t i = 0; i < 1000; ++i)
            PostToWindow(target, Ping, i);
    });
    int code = RunLoop();  // sleeps until the posts come, then ends with the quit
    poster.join();
    EXPECT_EQ(code, 7);
    EXPECT_EQ(received, 1000);
    EXPECT_TRUE(inOrder);
}

TEST(ThreadQueue, AWorkerWaitsForItsMessagesUntilQuit)
{
    // Shared ownership keeps the queue alive after the worker has ended, which the final post
    // relies on.
    std::shared_ptr<MessageQueue> queue;
    std::atomic<int> sum{0};
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        // Has to be called on the worker, because it returns the queue of the calling thread.
        queue = MessageQueue::Current();
        // Set only after queue is assigned: the test's thread waits for this flag before it reads
        // the pointer, so the two never race on it.
        ready = true;
        Message m;
        while (queue->Wait(m))
            if (m.id == 100)
                sum += static_cast<int>(m.first);
    });
    while (!ready)
        std::this_thread::yield();
    for (int i = 1; i <= 600; ++i)
        queue->Post(100, static_cast<std::uint64_t>(i));  // grows the ring
    // Must not overtake the posts before it: the worker has to add up all 600 numbers, 180300 in
    // total, before Wait returns false.
    queue->PostQuit(0);
    worker.join();
    EXPECT_EQ(sum.load(), 600 * 601 / 2);
    EXPECT_TRUE(queue->Post(100, 1));  // its thread is gone: harmless
}

// --- modal loops ---

TEST_F(Loop, AModalLoopDisablesTheOwnerAndReturnsTheResult)
{
    std::vector<std::string> log;
    Probe main("main", log), dialog("dialog", log);
    Probe field("field", log);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 300, 300}, style::Visible));
    ASSERT_TRUE(field.Create(&main, {0, 0, 50, 20}, style::Child | style::Visible));
    field.TakeFocus();
    // Not a child window: main is its owner, the window that RunModal disables.
    ASSERT_TRUE(dialog.Create(&main, {50, 50, 150, 150}, 0));
    bool ownerDisabledDuring = false;
    dialog.onUser = [&](std::uint32_t, std::uint64_t first) -> std::int64_t {
        // Recorded inside the handler because the owner is enabled again by the time RunModal
        // returns.
        ownerDisabledDuring = !main.IsEnabled() && dialog.InModalLoop();
        dialog.EndModal(static_cast<int>(first));
        return 0;
    };
    // Posted beforehand because RunModal does not return until the dialog ends; the waiting
    // message is what ends it, with 42.
    dialog.Post(Ping, 42);
    EXPECT_EQ(dialog.RunModal(), 42);
    EXPECT_TRUE(ownerDisabledDuring);
    EXPECT_TRUE(main.IsEnabled());
    EXPECT_FALSE(dialog.IsShownFlag());
    EXPECT_EQ(Window::ActiveWindow(), &main);
    EXPECT_EQ(Window::Focus(), &field);  // back where it was before the dialog
}

TEST_F(Loop, ModalLoopsNestAndClicksOnDisabledOwnersGoNowhere)
{
    std::vector<std::string> log;
    Probe main("main", log), outer("outer", log), inner("inner", log);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 300, 300}, style::Visible));
    ASSERT_TRUE(outer.Create(&main, {100, 100, 200, 200}, 0));
    ASSERT_TRUE(inner.Create(&outer, {120, 120, 180, 180}, 0));
    int innerResult = 0;
    bool bothDisabled = false;
    outer.onUser = [&](std::uint32_t, std::uint64_t) -> std::int64_t {
        inner.Post(Ping);
        // Blocks here in a second loop, so outer can end with 2 only after inner has returned 1.
        innerResult = inner.RunModal();
        outer.EndModal(2);
        return 0;
    };
    inner.onUser = [&](std::uint32_t, std::uint64_t) -> std::int64_t {
        bothDisabled = !main.IsEnabled() && !outer.IsEnabled();
        // Just the third click lands on an enabled window. (10,10) is on main, and (105,105) is on
        // outer but outside inner, which starts at (120,120).
        offscreen::Click({10, 10});    // on the main window
        offscreen::Click({105, 105});  // on the outer dialog
        offscreen::Click({150, 150});  // on the inner dialog
        inner.Post(Ping + 1);
        return 0;
    };
    inner.onMouseDown = [&] { inner.EndModal(1); };
    outer.Post(Ping);
    EXPECT_EQ(outer.RunModal(), 2);
    EXPECT_EQ(innerResult, 1);
    EXPECT_TRUE(bothDisabled);
    EXPECT_TRUE(Only(log, "main:down").empty());
    EXPECT_TRUE(Only(log, "outer:down").empty());
    EXPECT_EQ(Only(log, "inner:down").size(), 1u);
    EXPECT_TRUE(main.IsEnabled());
    EXPECT_TRUE(outer.IsEnabled());
}

TEST_F(Loop, AModalLoopEndsWhenItsWindowIsDestroyedOrTheProgramQuits)
{
    std::vector<std::string> log;
    Probe main("main", log);
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 300, 300}, style::Visible));
    {
        Probe dialog("dialog", log);
        ASSERT_TRUE(dialog.Create(&main, {0, 0, 50, 50}, 0));
        dialog.onUser = [&](std::uint32_t, std::uint64_t) -> std::int64_t {
            // No result was ever given, so RunModal reports -1.
            dialog.Destroy();
            return 0;
        };
        dialog.Post(Ping);
        EXPECT_EQ(dialog.RunModal(), -1);
        EXPECT_TRUE(main.IsEnabled());
    }
    {
        Probe dialog("dialog2", log);
        ASSERT_TRUE(dialog.Create(&main, {0, 0, 50, 50}, 0));
        // Already waiting when the loop starts. The modal loop must end on it without using it up,
        // or the program's main loop would never learn of the quit and its code 3.
        PostQuit(3);
        EXPECT_EQ(dialog.RunModal(), -1);
        EXPECT_TRUE(main.IsEnabled());
        Message m;
        EXPECT_FALSE(NextMessage(m));  // the quit is still there for the main loop
        EXPECT_EQ(m.first, 3u);
    }
    {
        Probe dialog("dialog3", log);
        ASSERT_TRUE(dialog.Create(&main, {0, 0, 50, 50}, 0));
        // The result must be remembered, not reset when RunModal begins; otherwise the loop would
        // wait for an end that has already been given.
        dialog.EndModal(9);  // ended before it ran: returns at once
        EXPECT_EQ(dialog.RunModal(), 9);
    }
}

// The idle handler runs inside the loop's wait: the loop must see the end it made
// without a further message coming.
TEST_F(Loop, AModalLoopEndedOrDestroyedByTheIdleHandlerReturnsAtOnce)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "ended");
        std::vector<std::string> log;
        Probe main("main", log), dialog("dialog", log);
        ASSERT_TRUE(main.Create(nullptr, {0, 0, 300, 300}, style::Visible));
        ASSERT_TRUE(dialog.Create(&main, {50, 50, 150, 150}, 0));
        int idleCalls = 0;
        offscreen::SetIdleHandler([&] {
            // The first idle call ends the dialog and posts no message. A loop that missed this
            // would keep idling until the tenth call wakes it, so the count below fails instead of
            // the test hanging.
            if (++idleCalls == 1) {
                if (destroy)
                    dialog.Destroy();
                else
                    dialog.EndModal(7);
            } else if (idleCalls == 10) {
                main.Post(msg::None);  // wakes a loop that missed its end
            }
            return true;
        });
        EXPECT_EQ(dialog.RunModal(), destroy ? -1 : 7);
        EXPECT_EQ(idleCalls, 1);
        EXPECT_TRUE(main.IsEnabled());
        // The handler refers to this round's dialog, window and counter, so it has to be removed
        // before they go out of scope.
        offscreen::SetIdleHandler(nullptr);
    }
}

}  // namespace
}  // namespace platform::testing
