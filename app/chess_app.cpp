#include "app/chess_app.h"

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
    // Nothing to keep of the display's mode or to start for the network: the program
    // never changes the mode and opens no sockets.
    settingsKey.OpenUserKey(ProgramKeyPath);
    // The sound thread; when it cannot start, sound requests go nowhere.
    if (soundThread.Start())
        SetCurrentSoundThread(&soundThread);
    // The template and the new document: GameDocument, the frame and its views.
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
    return Application::OnExit();
}
