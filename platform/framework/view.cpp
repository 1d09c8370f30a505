/*
 * Links a view to its frame and its document. A press makes the view the frame's active one, and a
 * command is offered to the view first and to its document second. OnDestroy gives up both links,
 * and OnFinalDestroy may then delete the view.
 */
#include "platform/framework/view.h"

#include "platform/framework/document.h"
#include "platform/framework/frame_window.h"

namespace platform {

View::~View()
{
    if (document_ != nullptr)
        document_->RemoveView(this);
}

void View::AttachDocument(Document* document)
{
    if (document_ == document)
        return;
    if (document_ != nullptr)
        document_->RemoveView(this);
    // document_ is not assigned here: Document, a friend of this class, keeps it.
    if (document != nullptr)
        document->AddView(this);
}

FrameWindow* View::ParentFrame() const
{
    for (Window* w = Parent(); w != nullptr; w = w->Parent()) {
        if (auto* frame = dynamic_cast<FrameWindow*>(w))
            return frame;
    }
    return nullptr;
}

void View::OnUpdate(View*, std::int64_t) { Invalidate(); }

void View::OnPaint(Surface& surface, const Rect&) { OnDrawView(surface); }

bool View::OnCommand(int commandId, int code, Window*)
{
    if (HandleCommand(commandId, code))
        return true;
    return document_ != nullptr && document_->HandleCommand(commandId, code);
}

MouseActivation View::OnMouseActivate(Window* topLevel)
{
    const MouseActivation answer = Window::OnMouseActivate(topLevel);
    if (FrameWindow* frame = ParentFrame())
        frame->SetActiveView(this);
    return answer;
}

void View::OnDestroy()
{
    if (FrameWindow* frame = ParentFrame(); frame != nullptr && frame->ActiveView() == this) {
        frame->SetActiveView(nullptr);
    }
    if (document_ != nullptr)
        document_->RemoveView(this);
}

void View::OnFinalDestroy()
{
    // Needs a view made with new, and no member may be touched afterwards.
    if (autoDelete_)
        delete this;
}

}  // namespace platform
