#pragma once
// The application object: the program's registry key and the sound thread around
// the framework's start-up and exit. The windows' part (the document template of
// the document, the main frame and the board view) comes from its creator.

#include <functional>
#include <memory>

#include "game/sound_thread.h"
#include "platform/framework/application.h"
#include "platform/framework/document_template.h"

class ChessApp : public platform::Application {
public:
    using TemplateFactory = std::function<std::unique_ptr<platform::DocumentTemplate>()>;

    // Without a template the start-up ends after the services, with no document.
    explicit ChessApp(TemplateFactory makeTemplate = {});
    ~ChessApp() override;

    bool OnStartUp() override;
    int OnExit() override;

    SoundThread& Sounds() { return soundThread; }

private:
    TemplateFactory templateFactory;
    SoundThread soundThread;
};
