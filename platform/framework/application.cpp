/*
 * Keeps the program object reachable through Current and drives it from start-up through the
 * message loop to exit. Run offers each message to PreTranslate before key translation and
 * dispatch, and closes the document before OnExit. The main window is held as a handle, looked up
 * afresh at each use, so its destruction is noticed without a stale pointer.
 */
#include "platform/framework/application.h"

#include <cerrno>
#include <cstdio>

#include "platform/backend/desktop.h"

namespace platform {

namespace {
Application* current = nullptr;
}

Application::Application()
{
    // The first object becomes the current one; another made during its lifetime does not replace
    // it.
    if (current == nullptr)
        current = this;
}

Application::~Application()
{
    // The template goes while Current still answers, because closing its frame runs
    // FrameWindow::OnDestroy, which asks for the application.
    template_.reset();
    if (current == this)
        current = nullptr;
}

Application* Application::Current() { return current; }

void Application::SetDocumentTemplate(std::unique_ptr<DocumentTemplate> documentTemplate)
{
    template_ = std::move(documentTemplate);
}

bool Application::NewDocument()
{
    if (!template_ || !template_->OpenNewDocument())
        return false;
    // A main window chosen earlier, for instance in OnStartUp, stays.
    if (MainWindow() == nullptr)
        SetMainWindow(template_->Frame());
    return true;
}

int Application::Run()
{
    if (!PlatformStarted() && !StartPlatform())
        return 1;
    if (!OnStartUp()) {
        if (template_)
            template_->CloseDocument();
        exitCode_ = 1;
        return OnExit();
    }
    // Until the main window is gone; with none, until a quit arrives.
    const bool hadMainWindow = mainWindow_ != 0;
    Message m;
    // The window is looked up again each round, since the message just dispatched may have
    // destroyed it.
    while (!hadMainWindow || MainWindow() != nullptr) {
        if (!NextMessage(m)) {
            exitCode_ = static_cast<int>(static_cast<std::int64_t>(m.first));
            break;
        }
        // A message that PreTranslate takes gets neither key translation nor dispatch.
        if (!PreTranslate(m)) {
            TranslateKeys(m);
            Dispatch(m);
        }
    }
    if (template_)
        template_->CloseDocument();
    // The quit the main window posted as it went, and whatever else is left for the
    // windows that are gone, is dropped here rather than met by a later loop.
    for (Message rest; TakeMessage(rest);) {
        if (rest.id == msg::Quit)
            break;
    }
    return OnExit();
}

std::string Application::Title() const
{
    if (!title_.empty())
        return title_;
    if (Window* main = MainWindow(); main != nullptr && !main->Text().empty())
        return main->Text();
    return program_invocation_short_name;
}

int ShowApplicationMessageBox(std::string_view text, MessageBoxIcon icon)
{
    Application* app = Application::Current();
    std::string caption =
        app != nullptr ? app->Title() : std::string(program_invocation_short_name);
    return ShowMessageBox(app != nullptr ? app->MainWindow() : nullptr, text, caption, icon);
}

std::string LoadStringResource(ResourceName id)
{
    const Resource* resource = FindResourceIn(nullptr, "STRING", id);
    if (resource == nullptr)
        return {};
    // The length is passed along, so the resource bytes need no closing zero.
    return std::string(
        reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size());
}

}  // namespace platform
