/*
 * Builds a top-level window with its views, routes commands and turns accelerator keys into
 * commands. BuildFrame lends its context to OnCreate for the length of the Create call, and
 * OnCreateClient makes the view from it; StartViews gives the views their first update later, once
 * the document has started. Accelerators and ordinary commands share RouteCommand. At the end
 * OnDestroy stops the program's loop if this was the main window, and OnFinalDestroy tells the
 * template and may delete the object.
 */
#include "platform/framework/frame_window.h"

#include <cstdio>

#include "platform/framework/application.h"
#include "platform/framework/document.h"
#include "platform/framework/document_template.h"
#include "platform/framework/view.h"
#include "platform/window/desktop_services.h"

namespace platform {

FrameWindow::~FrameWindow() = default;

bool FrameWindow::BuildFrame(ResourceName resourceId, FrameCreateContext* context)
{
    if (context != nullptr) {
        document_ = context->document;
        template_ = context->documentTemplate;
    }
    // A program without an accelerator table simply has no accelerators.
    if (FindResourceIn(nullptr, "ACCELERATORS", resourceId) != nullptr) {
        std::string error;
        // A faulty table is only reported; the frame is still built, because a failed load leaves
        // the accelerators as they were.
        if (!LoadAcceleratorTable(resourceId, error))
            std::fprintf(stderr, "pallomar: %s\n", error.c_str());
    }
    FrameCreateParams params;
    params.rect = DesktopRect();
    // The rectangle is already filled in, so an override need only change what it wants different.
    // Refusing here ends the build before any window exists.
    if (!PreCreateWindow(params))
        return false;
    // The context is a local object of the caller, so the pointer is good only while Create runs
    // and is cleared right after.
    createContext_ = context;
    // The frame has no parent, so the child bit is taken out whatever PreCreateWindow left in the
    // style.
    const bool created =
        Create(nullptr, params.rect, params.styleBits & ~style::Child, 0, params.title);
    createContext_ = nullptr;
    return created;
}

bool FrameWindow::LoadAcceleratorTable(ResourceName name, std::string& error)
{
    const Resource* resource = FindResourceIn(nullptr, "ACCELERATORS", name);
    if (resource == nullptr) {
        error = "accelerator table " + name.Text() + " not found: " + LastErrorText();
        return false;
    }
    return accelerators_.Parse(resource->bytes, error);
}

bool FrameWindow::OnCreate() { return OnCreateClient(createContext_); }

bool FrameWindow::OnCreateClient(FrameCreateContext* context)
{
    if (context == nullptr || !context->newView)
        return true;
    return CreateView(context) != nullptr;
}

View* FrameWindow::CreateView(FrameCreateContext* context, int controlId)
{
    if (context == nullptr || !context->newView)
        return nullptr;
    std::unique_ptr<View> view = context->newView();
    if (!view)
        return nullptr;
    // The document is attached before the window is made, so the view can already reach it during
    // its creation. If Create fails, the unique pointer deletes the view.
    view->AttachDocument(context->document);
    if (!view->Create(this, ClientRect(), style::Child | style::Visible, controlId))
        return nullptr;
    // From here the view's window decides its lifetime, and the caller gets a pointer it must not
    // delete.
    view->SetAutoDelete(true);
    return view.release();
}

// Only the handle is kept, so a view destroyed in the meantime gives null here.
View* FrameWindow::ActiveView() const { return dynamic_cast<View*>(FromHandle(activeView_)); }

void FrameWindow::SetActiveView(View* view) { activeView_ = view != nullptr ? view->Handle() : 0; }

Document* FrameWindow::ActiveDocument() const
{
    // The active view's document comes first; the one the frame was built with serves when no view
    // is active or the view has none.
    if (View* view = ActiveView(); view != nullptr && view->CurrentDocument() != nullptr)
        return view->CurrentDocument();
    return document_;
}

bool FrameWindow::RouteCommand(int commandId, int code)
{
    // Active view, then document, then frame, then application. A handler may
    // close the frame: each step looks its target up afresh.
    const WindowHandle self = Handle();
    if (View* view = ActiveView(); view != nullptr && view->HandleCommand(commandId, code))
        return true;
    // A handler may have destroyed and deleted this frame even though it answered false. The
    // comparison uses the copied handle and the pointer value alone and reads no member, so it
    // holds in that case too.
    if (FromHandle(self) != this)
        return false;
    if (Document* document = ActiveDocument();
        document != nullptr && document->HandleCommand(commandId, code)) {
        return true;
    }
    if (FromHandle(self) != this)
        return false;
    if (HandleCommand(commandId, code))
        return true;
    // Fetched without touching a member, since the frame's own handler may have closed the frame
    // as well.
    Application* app = Application::Current();
    return app != nullptr && app->HandleCommand(commandId, code);
}

bool FrameWindow::OnCommand(int commandId, int code, Window*)
{
    return RouteCommand(commandId, code);
}

void FrameWindow::OnSize(Size size)
{
    // Only the child with the default id fills the frame; views created under other ids are not
    // moved here.
    if (Window* view = ChildWithId(DefaultViewId))
        view->Move(Rect::FromSize(Point{}, size));
}

bool FrameWindow::FilterMessage(const Message& m)
{
    // A disabled frame leaves its accelerators alone and lets the key go the usual way. For a key
    // message, first carries the key and second the modifiers.
    if (m.id == msg::KeyDown && !accelerators_.Empty() && IsEnabled()) {
        const int command =
            accelerators_.Find(static_cast<Key>(m.first), static_cast<std::uint32_t>(m.second));
        if (command != 0) {
            // The key counts as used even when no target takes the command, so it does not reach a
            // window as typing.
            RouteCommand(command, 0);
            return true;
        }
    }
    return Window::FilterMessage(m);
}

void FrameWindow::StartViews(bool makeVisible)
{
    // Every view inside the frame, depth first in creation order.
    std::vector<WindowHandle> views;
    // A std::function is used because it calls itself. With children A and B, where A holds A1,
    // the views come out as A, A1, B.
    const std::function<void(Window*)> collect = [&](Window* parent) {
        for (Window* w = parent->FirstChild(); w != nullptr; w = w->NextSibling()) {
            if (dynamic_cast<View*>(w) != nullptr)
                views.push_back(w->Handle());
            collect(w);
        }
    };
    collect(this);
    // An active view set earlier is kept; otherwise the first one found takes the role.
    if (ActiveView() == nullptr && !views.empty())
        SetActiveView(dynamic_cast<View*>(FromHandle(views.front())));
    // A first update may destroy other views, so each handle is looked up again and those that are
    // gone are skipped.
    for (WindowHandle handle : views) {
        if (auto* view = dynamic_cast<View*>(FromHandle(handle)))
            view->OnFirstUpdate();
    }
    if (makeVisible && Exists()) {
        Show(true);
        Activate();
    }
}

void FrameWindow::OnDestroy()
{
    // The end of the main window ends the program's loop.
    if (Application* app = Application::Current(); app != nullptr && app->MainWindow() == this)
        PostQuit(0);
}

void FrameWindow::OnFinalDestroy()
{
    // The pointers are cleared before FrameGone runs, because that call deletes the document if
    // this is the template's current frame.
    DocumentTemplate* documentTemplate = template_;
    template_ = nullptr;
    document_ = nullptr;
    if (documentTemplate != nullptr)
        documentTemplate->FrameGone(this);
    // This must stay the last step, as no member may be touched after the deletion.
    if (autoDelete_)
        delete this;
}

}  // namespace platform
