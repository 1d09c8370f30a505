/*
 * Builds a document, its frame and its views in a fixed order and takes them down together. The
 * template owns the document, while a finished frame owns itself and reports its end through
 * FrameGone. Both ways of closing, from here or by the window's own destruction, thus leave no
 * document and no frame pointer behind.
 */
#include "platform/framework/document_template.h"

namespace platform {

DocumentTemplate::DocumentTemplate(
    int resourceId, DocumentFactory newDocument, FrameFactory newFrame, ViewFactory newView)
    : resourceId_(resourceId)
    , newDocument_(std::move(newDocument))
    , newFrame_(std::move(newFrame))
    , newView_(std::move(newView))
{
}

DocumentTemplate::~DocumentTemplate() { CloseDocument(); }

bool DocumentTemplate::OpenNewDocument()
{
    CloseDocument();
    // 1. The document.
    document_ = newDocument_ ? newDocument_() : nullptr;
    if (!document_)
        return false;
    document_->template_ = this;
    // 2. The frame and its views.
    std::unique_ptr<FrameWindow> frame = newFrame_ ? newFrame_() : nullptr;
    if (!frame) {
        document_.reset();
        return false;
    }
    FrameCreateContext context{document_.get(), this, newView_};
    if (!frame->BuildFrame(resourceId_, &context)) {
        frame.reset();
        document_.reset();
        return false;
    }
    frame_ = frame.release();
    // Set only after the unique pointer has let go; with both in force the frame would have two
    // owners.
    frame_->SetAutoDelete(true);
    // 3. The document's own start.
    if (!document_->OnStartDocument()) {
        CloseDocument();
        return false;
    }
    // 4. First initialisation of the views; the frame shows.
    if (frame_ != nullptr)
        frame_->StartViews(true);
    // A view's first update may close the frame; FrameGone has then cleared the pointer and the
    // answer is false.
    return frame_ != nullptr;
}

void DocumentTemplate::CloseDocument()
{
    if (frame_ != nullptr && frame_->Exists()) {
        frame_->Destroy();  // FrameGone deletes the document
    }
    frame_ = nullptr;
    document_.reset();
}

void DocumentTemplate::FrameGone(FrameWindow* frame)
{
    // A frame whose window goes before OpenNewDocument has stored it does not match, and the
    // document is left for that method to drop.
    if (frame != frame_)
        return;
    frame_ = nullptr;
    document_.reset();
}

}  // namespace platform
