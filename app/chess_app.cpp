#include "app/chess_app.h"

#include "platform/backend/startup_services.h"
#include "platform/controls/message_box.h"
#include "skin/program_key.h"

ChessApp::ChessApp(TemplateFactory makeTemplate)
    : templateFactory(std::move(makeTemplate))
{
}

ChessApp::~ChessApp()
{
    soundThread.Quit();
    if (CurrentSoundThread() == &soundThread)
        SetCurrentSoundThread(nullptr);
    // The document saves its preferences into the key as it goes.
    SetDocumentTemplate(nullptr);
    settingsKey.Close();
}

bool ChessApp::OnStartUp()
{
    // 1. The settings read are not used; a failure is only reported.
    platform::DisplaySettings settings;
    if (!platform::ReadDisplaySettings(settings))
        platform::ShowMessageBox(
            nullptr, "Could Not Enum Display Settings", "Error", platform::MessageBoxIcon::None);
    // 2. The settings key.
    settingsKey.OpenUserKey(ProgramKeyPath);
    // 3. The sound thread; when it cannot start, sound requests go nowhere.
    if (soundThread.Start())
        SetCurrentSoundThread(&soundThread);
    // 4. Without sockets the program cannot start.
    if (!platform::StartSockets()) {
        std::string text = platform::LoadStringResource(144);
        platform::ShowApplicationMessageBox(
            text.empty() ? "Windows sockets initialization failed." : text);
        return false;
    }
    // 6, 7. The template and the new document: GameDocument, the frame and its views.
    if (!templateFactory)
        return true;
    SetDocumentTemplate(templateFactory(settingsKey));
    return NewDocument();
}

int ChessApp::OnExit()
{
    // The sound thread is asked to quit and joined: nothing plays once the
    // program's resources and queues are going.
    soundThread.Quit();
    if (CurrentSoundThread() == &soundThread)
        SetCurrentSoundThread(nullptr);
    platform::RestoreDisplaySettings();
    platform::StopSockets();
    return Application::OnExit();
}
