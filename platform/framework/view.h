#pragma once

#include <cstdint>

#include "platform/framework/command_target.h"
#include "platform/window/window.h"

namespace platform {

class Document;
class FrameWindow;

// A child window of a frame that shows (part of) a document. A press in it makes
// it the frame's active view; commands sent to its window go to the view, then to
// its document.
class View : public Window, public CommandTarget {
public:
    View() = default;
    ~View() override;

    Document* CurrentDocument() const { return document_; }
    // Joins the document's list of views (leaving the previous document's).
    void AttachDocument(Document* document);
    // The frame this view lives in, or null.
    FrameWindow* ParentFrame() const;

    // The first-initialisation step, once the frame and the document are complete.
    virtual void OnFirstUpdate() { OnUpdate(nullptr, 0); }
    // The document changed; the default repaints the view.
    virtual void OnUpdate(View* sender, std::int64_t hint);

    // Views made by the framework delete themselves when their window goes.
    void SetAutoDelete(bool on) { autoDelete_ = on; }

protected:
    // Draws the view; called by painting.
    virtual void OnDrawView(Surface& surface) { (void)surface; }
    void OnPaint(Surface& surface, const Rect& dirty) override;
    bool OnCommand(int commandId, int code, Window* from) override;
    MouseActivation OnMouseActivate(Window* topLevel) override;
    void OnDestroy() override;
    void OnFinalDestroy() override;

private:
    friend class Document;
    Document* document_ = nullptr;
    bool autoDelete_ = false;
};

}  // namespace platform
