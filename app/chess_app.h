#pragma once
// The application object: the program's settings key and the sound thread around
// the framework's start-up and exit. The windows' part (the document template of
// the document, the main frame and the board view) comes from its creator, which is
// handed the settings key for them.

#include <functional>
#include <memory>

#include "game/sound_thread.h"
#include "platform/framework/application.h"
#include "platform/framework/document_template.h"
#include "platform/registry/registry_key.h"

class ChessApp : public platform::Application {
public:
    using TemplateFactory =
        std::function<std::unique_ptr<platform::DocumentTemplate>(platform::RegistryKey& settings)>;

    // Without a template the start-up ends after the services, with no document.
    explicit ChessApp(TemplateFactory makeTemplate = {});
    ~ChessApp() override;

    bool OnStartUp() override;
    int OnExit() override;

    SoundThread& Sounds() { return soundThread; }
    // The program's settings key: every setting, saved game and the board's rotation
    // live directly under it. Open from the start-up to the application's end.
    platform::RegistryKey& SettingsKey() { return settingsKey; }

private:
    TemplateFactory templateFactory;
    platform::RegistryKey settingsKey;
    SoundThread soundThread;
};
