#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/accelerator_table.h"
#include "platform/framework/command_target.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window.h"

namespace platform {

class Document;
class DocumentTemplate;
class View;

// What the frame's window is created with; PreCreateWindow may change it.
struct FrameCreateParams {
    Rect rect;  // desktop coordinates
    std::uint32_t styleBits = style::Visible;
    std::string title;
};

// What a frame is built for: the document and how to make its view.
struct FrameCreateContext {
    Document* document = nullptr;
    DocumentTemplate* documentTemplate = nullptr;
    std::function<std::unique_ptr<View>()> newView;
};

// The top-level window of a document: it creates its views, keeps the active one,
// routes commands (active view, document, frame, application) and applies its
// keyboard accelerators before any window sees the key.
class FrameWindow : public Window, public CommandTarget {
public:
    FrameWindow() = default;
    ~FrameWindow() override;

    // PreCreateWindow, then the window (OnCreate, which runs OnCreateClient). The
    // accelerators of resourceId are loaded when there are any.
    bool BuildFrame(ResourceName resourceId, FrameCreateContext* context);

    View* ActiveView() const;
    void SetActiveView(View* view);
    Document* ActiveDocument() const;

    AcceleratorTable& Accelerators() { return accelerators_; }
    // Reads an ACCELERATORS resource; false, with the table unchanged, on failure.
    bool LoadAcceleratorTable(ResourceName name, std::string& error);

    // Sends the command along the route; true when someone took it.
    bool RouteCommand(int commandId, int code);
    // The first-initialisation of every view in the frame, an active view if it has
    // none, and showing the frame.
    void StartViews(bool makeVisible = true);

    bool FilterMessage(const Message& m) override;

    // Frames made by the framework delete themselves (and close their document)
    // when their window goes.
    void SetAutoDelete(bool on) { autoDelete_ = on; }

protected:
    virtual bool PreCreateWindow(FrameCreateParams& params)
    {
        (void)params;
        return true;
    }
    bool OnCreate() override;
    // Builds the client area: by default one view from the context, filling it.
    virtual bool OnCreateClient(FrameCreateContext* context);
    // Makes the context's view as a child of the frame, attached to its document.
    View* CreateView(FrameCreateContext* context, int controlId = DefaultViewId);
    static constexpr int DefaultViewId = 0xE900;

    bool OnCommand(int commandId, int code, Window* from) override;
    void OnSize(Size size) override;  // the default view keeps filling the client area
    void OnDestroy() override;
    void OnFinalDestroy() override;

private:
    FrameCreateContext* createContext_ = nullptr;
    Document* document_ = nullptr;
    DocumentTemplate* template_ = nullptr;
    WindowHandle activeView_ = 0;
    AcceleratorTable accelerators_;
    bool autoDelete_ = false;
};

}  // namespace platform
