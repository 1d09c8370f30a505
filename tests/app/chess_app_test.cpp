/*
 * Takes one ChessApp through start-up and exit on the offscreen backend, with its settings kept in
 * a scratch folder. The inner blocks set the order: the document is destroyed while the app still
 * holds the key it writes to, and the app is destroyed before the platform stops.
 */
#include "app/chess_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "game/game_document.h"
#include "platform/backend/desktop.h"
#include "tests/platform/scratch_folder.h"

TEST(ChessAppTest, StartUpOpensTheKeyAndTheSoundThreadAndExitJoinsIt)
{
    ScratchFolder config("app");
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    ASSERT_TRUE(platform::StartPlatform(platform::BackendKind::Offscreen));
    {
        ChessApp app;
        ASSERT_TRUE(app.OnStartUp());
        EXPECT_EQ(app.SettingsKey().File(), (config.Path() / "Quillfen/Pallomar/registry").string());
        EXPECT_TRUE(app.Sounds().Running());
        EXPECT_EQ(CurrentSoundThread(), &app.Sounds());
        {
            // The document's preferences reach the program's key at exit.
            GameDocument chess(app.SettingsKey());
            chess.Prefs().canResign = 1;
        }
        // Read only after the block above has destroyed the document.
        EXPECT_EQ(app.SettingsKey().ReadNumber("Preferences/Can Resign", 0), 1);
        app.OnExit();
        EXPECT_FALSE(app.Sounds().Running());
        EXPECT_EQ(CurrentSoundThread(), nullptr);
    }
    platform::StopPlatform();
    unsetenv("XDG_CONFIG_HOME");
}
