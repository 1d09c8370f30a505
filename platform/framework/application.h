#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/message_box.h"
#include "platform/framework/command_target.h"
#include "platform/framework/document_template.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window.h"

namespace platform {

// The program object: start-up and exit steps around the message loop, the
// document template, the main window and the end of the route of commands.
// One exists at a time.
class Application : public CommandTarget {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();

    // 1. Starts the desktop if nobody did; 2. OnStartUp; 3. the message loop
    // until the main window is destroyed (or a quit arrives); 4. the open document
    // is closed; 5. OnExit, whose answer is returned. When OnStartUp fails
    // the loop is skipped and the exit code is 1.
    int Run();

    // Start-up: register the template, make the main window. False ends the program.
    virtual bool OnStartUp() { return true; }
    // Exit: after the main window and the document are gone.
    virtual int OnExit() { return exitCode_; }

    Window* MainWindow() const { return Window::FromHandle(mainWindow_); }
    // The program's name as its own message boxes show it: what SetTitle gave, else
    // the main window's text, else the executable's file name.
    std::string Title() const;
    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetMainWindow(Window* window) { mainWindow_ = window != nullptr ? window->Handle() : 0; }

    void SetDocumentTemplate(std::unique_ptr<DocumentTemplate> documentTemplate);
    DocumentTemplate* Template() const { return template_.get(); }
    // The standard processing of an empty command line: a new document; its frame
    // becomes the main window when there is none.
    bool NewDocument();

protected:
    int exitCode_ = 0;

private:
    std::unique_ptr<DocumentTemplate> template_;
    WindowHandle mainWindow_ = 0;
    std::string title_;
};

// The application's own message box: the caption is the application's title (the
// executable's name when no application exists), the owner the main window once
// there is one (none before, as while the main window is being built), and without
// an icon of the caller's choosing it warns. Returns what ShowMessageBox returns.
int ShowApplicationMessageBox(std::string_view text, MessageBoxIcon icon = MessageBoxIcon::Warning);

// The text of a STRING resource of the program; empty when there is none.
std::string LoadStringResource(ResourceName id);

}  // namespace platform
