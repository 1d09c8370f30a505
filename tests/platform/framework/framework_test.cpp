/*
 * Runs small application, document, frame and view classes through the framework and compares a
 * shared journal with the expected order of events. A document template builds the objects when a
 * new document is opened, so tests reach them through the template and steer them through the
 * global Takes sets and a static flag. A routed command passes from the active view to the
 * document, the frame and the application until one of them takes its id. Tests that call Run are
 * driven by scripted idle steps; those that call OnStartUp directly have no loop and close the
 * document themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/framework/application.h"
#include "platform/resources/resource_container.h"
#include "tests/platform/controls/ui_fixture.h"

namespace platform {
namespace {

// What happened, in order, across the objects of one run.
std::vector<std::string> journal;

// Each kind of object takes the commands in its set and notes them.
struct Takes {
    std::set<int> ids;
    std::string name;
    // The result decides whether the route stops: an id outside the set returns false, leaves no
    // entry and goes on to the next object.
    bool Take(int id)
    {
        if (!ids.count(id))
            return false;
        journal.push_back(name + " " + std::to_string(id));
        return true;
    }
};
// Global because the template constructs the documents, frames and views, so a test can set what
// they take before they exist.
Takes viewTakes{{}, "view"}, documentTakes{{}, "document"}, frameTakes{{}, "frame"},
    appTakes{{}, "app"};

class TestDocument : public Document {
public:
    TestDocument() { journal.push_back("document constructed"); }
    ~TestDocument() override { journal.push_back("document destroyed"); }
    bool OnStartDocument() override
    {
        journal.push_back("document new");
        return true;
    }
    bool HandleCommand(int id, int) override { return documentTakes.Take(id); }
};

class TestView : public View {
public:
    std::vector<std::string> keys;
    int updates = 0;
    bool HandleCommand(int id, int) override { return viewTakes.Take(id); }
    void OnFirstUpdate() override
    {
        journal.push_back("view initial update");
        View::OnFirstUpdate();
    }
    void OnUpdate(View* sender, std::int64_t hint) override
    {
        ++updates;
        View::OnUpdate(sender, hint);
    }

protected:
    bool OnCreate() override
    {
        journal.push_back("view created");
        return true;
    }
    void OnDrawView(Surface& surface) override { surface.Fill(ClientRect(), Rgb(0, 26, 20)); }
    void OnKeyDown(Key key, std::uint32_t) override
    {
        keys.push_back("down " + std::to_string(int(key)));
    }
    void OnChar(char32_t ch, std::uint32_t) override
    {
        keys.push_back("char " + std::to_string(int(ch)));
    }
};

class TestFrame : public FrameWindow {
public:
    // Static, since the frame is built and fails inside NewDocument, before a test could reach the
    // object.
    static inline bool failClient = false;
    // Not owned: the view deletes itself when its window is destroyed, and after that this pointer
    // must not be used.
    TestView* second = nullptr;
    bool HandleCommand(int id, int) override { return frameTakes.Take(id); }

protected:
    bool PreCreateWindow(FrameCreateParams& params) override
    {
        journal.push_back("frame pre-create");
        params.title = "Chess";
        params.rect = Rect{0, 0, 640, 480};
        return true;
    }
    bool OnCreateClient(FrameCreateContext* context) override
    {
        journal.push_back("frame create client");
        if (failClient)
            return false;
        View* main = CreateView(context);
        if (main == nullptr)
            return false;
        main->Move(Rect{0, 0, 320, 480});
        // A second view of the same document beside the first.
        auto view = std::make_unique<TestView>();
        view->AttachDocument(context->document);
        // Until Create succeeds the unique_ptr owns the view, so the early return frees it. After
        // that auto delete takes over, and ownership has to be released or the view would be
        // deleted twice.
        if (!view->Create(this, Rect{320, 0, 640, 480}, style::Child | style::Visible, 2))
            return false;
        view->SetAutoDelete(true);
        second = view.release();
        return true;
    }
};

class TestApp : public Application {
public:
    bool failInit = false;
    bool OnStartUp() override
    {
        journal.push_back("app init");
        SetDocumentTemplate(DocumentTemplate::Make<TestDocument, TestFrame, TestView>(141));
        // With failInit set, the && keeps NewDocument from being called at all.
        return !failInit && NewDocument();
    }
    int OnExit() override
    {
        journal.push_back("app exit");
        // The 40 shows that the exit code came through this override: a normal close gives 0 + 40
        // = 40, a failed start 1 + 40 = 41.
        return Application::OnExit() + 40;
    }
    bool HandleCommand(int id, int) override { return appTakes.Take(id); }
};

class FrameworkTest : public testing::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        journal.clear();
        // Id 5 is in all four sets and 1 in two, so the order of the route decides who gets them;
        // 2, 3 and 4 have one taker each and 6 has none.
        viewTakes.ids = {1, 5};
        documentTakes.ids = {1, 2, 5};
        frameTakes.ids = {3, 5};
        appTakes.ids = {4, 5};
        TestFrame::failClient = false;
        static const std::string accelerators = "Ctrl+F 1\r\nCtrl+G 2\r\nCtrl+W 3\r\nCtrl+B 3";
        static const std::string caption = "chess\n\nChess\n\n\nChess.Document\nChess Document";
        container_ = BuildResourceContainer({
            {"ACCELERATORS", "", 141,
                std::vector<std::uint8_t>(accelerators.begin(), accelerators.end())},
            {"STRING", "", 141, std::vector<std::uint8_t>(caption.begin(), caption.end())},
        });
        ResourceModule::SetProgramResources(container_);
    }
    void TearDown() override
    {
        ResourceModule::SetProgramResources({});
        UiTest::TearDown();
    }
    static TestFrame* Frame(TestApp& app)
    {
        return static_cast<TestFrame*>(app.Template()->Frame());
    }
    static TestView* FirstView(TestApp& app)
    {
        // This is whichever view is active, so it has to be fetched before a click or a Destroy
        // changes that.
        return static_cast<TestView*>(Frame(app)->ActiveView());
    }

    std::vector<std::uint8_t> container_;
};

TEST_F(FrameworkTest, StartUpBuildsDocumentFrameAndViewsInOrderAndClosingUnwindsThem)
{
    TestApp app;
    // The step runs once the message loop is out of work, so "running" in the journal marks the
    // end of start-up.
    Script({[&] {
        journal.push_back("running");
        offscreen::CloseRequest();  // the desktop asks the main window to close
    }});
    EXPECT_EQ(app.Run(), 40);
    // Both views are created before the document is started, and they get their first update only
    // after it. On closing, the document is destroyed before OnExit runs.
    EXPECT_EQ(journal,
        (std::vector<std::string>{"app init", "document constructed", "frame pre-create",
            "frame create client", "view created", "view created", "document new",
            "view initial update", "view initial update", "running", "document destroyed",
            "app exit"}));
    EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST_F(FrameworkTest, FailedStartUpSkipsTheLoopAndStillExits)
{
    TestApp app;
    app.failInit = true;
    EXPECT_EQ(app.Run(), 41);
    EXPECT_EQ(journal.back(), "app exit");

    journal.clear();
    TestFrame::failClient = true;
    TestApp broken;
    EXPECT_EQ(broken.Run(), 41);
    // The client area fails after the document is constructed: the document is destroyed again
    // without having been started, and OnExit still runs.
    EXPECT_EQ(journal,
        (std::vector<std::string>{"app init", "document constructed", "frame pre-create",
            "frame create client", "document destroyed", "app exit"}));
}

TEST_F(FrameworkTest, CommandsTravelActiveViewDocumentFrameApplication)
{
    TestApp app;
    ASSERT_TRUE(app.OnStartUp());
    TestFrame* frame = Frame(app);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app.MainWindow(), frame);
    struct Case {
        int id;
        const char* takenBy;  // null: nobody
    };
    const Case cases[] = {{1, "view 1"}, {2, "document 2"}, {3, "frame 3"}, {4, "app 4"},
        {5, "view 5"}, {6, nullptr}};
    for (const Case& c : cases) {
        journal.clear();
        const bool taken = frame->RouteCommand(c.id, 0);
        EXPECT_EQ(taken, c.takenBy != nullptr) << c.id;
        EXPECT_EQ(
            journal, c.takenBy ? std::vector<std::string>{c.takenBy} : std::vector<std::string>{})
            << c.id;
    }
    // A posted command (a button of the frame, the document's own re-post) goes the same way.
    journal.clear();
    PostToWindow(frame->Handle(), msg::Command, CommandParam(2));
    frame->Post(msg::Command, CommandParam(4));
    Settle();
    EXPECT_EQ(journal, (std::vector<std::string>{"document 2", "app 4"}));
    // Sent to a view's own window: the view, then its document, no further.
    journal.clear();
    // The frame would take 3, but the command stops at the view's document and leaves no entry.
    frame->second->SendCommand(3);
    frame->second->SendCommand(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"document 2"}));
    app.Template()->CloseDocument();
}

TEST_F(FrameworkTest, AClickMakesAViewActiveAndWithoutViewsTheDocumentStillHears)
{
    TestApp app;
    ASSERT_TRUE(app.OnStartUp());
    TestFrame* frame = Frame(app);
    TestView* first = FirstView(app);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(frame->second, first);
    offscreen::Click(Middle(*frame->second));
    Settle();
    EXPECT_EQ(frame->ActiveView(), frame->second);
    // The active view goes: the route carries on through the frame's document.
    frame->second->Destroy();
    EXPECT_EQ(frame->ActiveView(), nullptr);
    journal.clear();
    // The view set holds 1 as well, and the first view still exists; but it is not made active in
    // place of the destroyed one, so the document takes the command.
    EXPECT_TRUE(frame->RouteCommand(1, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"document 1"}));
    app.Template()->CloseDocument();
}

TEST_F(FrameworkTest, AcceleratorsTurnCtrlLettersIntoCommandsBeforeTheFocusedViewSeesThem)
{
    TestApp app;
    std::vector<std::string> keys;
    Script({[&] {
                FirstView(app)->TakeFocus();
                journal.clear();
                offscreen::PressKey(Key('F'), modifier::Ctrl);  // 1: the view takes it
            },
        [] { offscreen::PressKey(Key('W'), modifier::Ctrl); },  // 3: the frame
        [] { offscreen::PressKey(Key('F')); },                  // no accelerator
        [] { offscreen::PressKey(Key('Q'), modifier::Ctrl); },  // none either
        [&] {
            // Copied now, because closing destroys the view that holds them.
            keys = FirstView(app)->keys;
            PostToWindow(app.MainWindow()->Handle(), msg::Close);
        }});
    EXPECT_EQ(app.Run(), 40);
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "view 1");
    EXPECT_EQ(journal[1], "frame 3");
    // Neither Ctrl+F nor Ctrl+W reaches the view. The plain F is key 70; Ctrl+Q matches no
    // accelerator and arrives as key 81 and as control character 81 - 64 = 17.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 70", "down 81", "char 17"}));
}

TEST_F(FrameworkTest, RefreshViewsSkipsTheSenderAndGoneViewsLeaveTheList)
{
    TestApp app;
    ASSERT_TRUE(app.OnStartUp());
    TestFrame* frame = Frame(app);
    TestView* first = FirstView(app);
    Document* document = first->CurrentDocument();
    ASSERT_EQ(document->Views().size(), 2u);
    // Start-up may already have updated the views, so the checks compare with these counts and not
    // with 0.
    const int firstBefore = first->updates, secondBefore = frame->second->updates;
    document->RefreshViews(first);
    EXPECT_EQ(first->updates, firstBefore);
    EXPECT_EQ(frame->second->updates, secondBefore + 1);
    document->RefreshViews(nullptr);
    EXPECT_EQ(first->updates, firstBefore + 1);
    frame->second->Destroy();  // deletes itself
    EXPECT_EQ(document->Views().size(), 1u);
    document->RefreshViews(nullptr);
    // One update from the earlier refresh without a sender and one from this refresh, which must
    // no longer touch the destroyed view.
    EXPECT_EQ(first->updates, firstBefore + 2);
    app.Template()->CloseDocument();
    EXPECT_EQ(journal.back(), "document destroyed");
}

TEST_F(FrameworkTest, APlainFrameFillsItsClientAreaWithOneActiveView)
{
    auto documentTemplate = DocumentTemplate::Make<TestDocument, FrameWindow, TestView>(7);
    ASSERT_TRUE(documentTemplate->OpenNewDocument());
    FrameWindow* frame = documentTemplate->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ScreenRect(), DesktopRect());
    View* view = frame->ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->RectInParent(), frame->ClientRect());
    EXPECT_EQ(documentTemplate->CurrentDocument()->Views(), (std::vector<View*>{view}));
    EXPECT_TRUE(frame->Accelerators().Empty()) << "resource 7 has no accelerators";
    documentTemplate->CloseDocument();
    EXPECT_EQ(documentTemplate->CurrentDocument(), nullptr);
    EXPECT_EQ(journal.back(), "document destroyed");
}

TEST_F(FrameworkTest, StringResourcesAreWholeUtf8TextsAndMissingOnesAreEmpty)
{
    EXPECT_EQ(LoadStringResource(141), "chess\n\nChess\n\n\nChess.Document\nChess Document");
    // No string is stored under 144; that gives an empty text rather than a failure.
    EXPECT_EQ(LoadStringResource(144), "");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(FrameworkTest, TheApplicationsMessageBoxIsNamedAfterItAndOwnedByTheMainWindow)
{
    TestApp app;
    std::string caption;
    Window* owner = nullptr;
    // Runs as a scripted step while the box is waiting, since the call that shows it does not
    // return until Enter closes it. The text and the owner have to be read first, while the box
    // still exists.
    auto look = [&] {
        Window* box = Window::ActiveWindow();
        caption = box->Text();
        owner = box->Owner();
        offscreen::PressKey(Key::Enter);
    };
    // Before the main window exists (a skin that fails while the frame is being built).
    app.SetTitle("Chess");
    Script({look});
    EXPECT_EQ(ShowApplicationMessageBox("The skin could not be loaded."), 1);
    EXPECT_EQ(caption, "Chess");
    EXPECT_EQ(owner, nullptr);

    // Without a title of its own the main window's text names it.
    Window main;
    ASSERT_TRUE(main.Create(nullptr, {0, 0, 300, 200}, style::Visible, 0, "Main"));
    app.SetMainWindow(&main);
    app.SetTitle("");
    // The earlier step has been used up, so the second box needs its own or nothing would close
    // it.
    Script({look});
    EXPECT_EQ(
        ShowApplicationMessageBox("Нет файла skin\\board.dll", MessageBoxIcon::Information), 1);
    EXPECT_EQ(caption, "Main");
    EXPECT_EQ(owner, &main);
    EXPECT_TRUE(main.IsEnabled());
}

}  // namespace
}  // namespace platform
