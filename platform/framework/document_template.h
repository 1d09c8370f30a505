#pragma once

#include <functional>
#include <memory>

#include "platform/framework/document.h"
#include "platform/framework/frame_window.h"
#include "platform/framework/view.h"

namespace platform {

// Binds one document class, one frame class and one view class under a resource
// id (the frame's accelerators). It holds at most one document at a time.
class DocumentTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    DocumentTemplate(
        int resourceId, DocumentFactory newDocument, FrameFactory newFrame, ViewFactory newView);
    template <class D, class F, class V>
    static std::unique_ptr<DocumentTemplate> Make(int resourceId)
    {
        return std::make_unique<DocumentTemplate>(
            resourceId, [] { return std::make_unique<D>(); }, [] { return std::make_unique<F>(); },
            [] { return std::make_unique<V>(); });
    }
    ~DocumentTemplate();
    DocumentTemplate(const DocumentTemplate&) = delete;
    DocumentTemplate& operator=(const DocumentTemplate&) = delete;

    int ResourceId() const { return resourceId_; }
    Document* CurrentDocument() const { return document_.get(); }
    FrameWindow* Frame() const { return frame_; }

    // A new document, closing the current one: 1. the document is constructed;
    // 2. the frame is built (PreCreateWindow, OnCreate, OnCreateClient with the
    // views); 3. OnStartDocument; 4. every view's first initialisation and the frame
    // shown. False, with everything made so far taken down, when a step fails.
    bool OpenNewDocument();
    // Destroys the frame's window (and its views), then the document.
    void CloseDocument();

private:
    friend class FrameWindow;
    void FrameGone(FrameWindow* frame);  // the frame's window has been destroyed

    int resourceId_;
    DocumentFactory newDocument_;
    FrameFactory newFrame_;
    ViewFactory newView_;
    std::unique_ptr<Document> document_;
    FrameWindow* frame_ = nullptr;  // owns itself once its window exists
};

}  // namespace platform
