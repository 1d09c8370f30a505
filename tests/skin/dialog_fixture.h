#pragma once
// The skinned windows on the offscreen desktop: an opener window standing for the
// main window (a plain grey window over the whole desktop, its face corner where the
// main face would be centred), the registry in a scratch folder, and helpers that
// press the dialogs' buttons.

#include <stdlib.h>

#include <string>

#include "platform/backend/offscreen.h"
#include "skin/skinned_dialog.h"
#include "tests/platform/controls/ui_fixture.h"
#include "tests/platform/scratch_folder.h"
#include "tests/skin/skin_fixture.h"

namespace skin_testing {

class SkinUiTest : public platform::testing::UiTest {
protected:
    static constexpr platform::Color OpenerColor = platform::control_color::Face;

    void SetUp() override
    {
        // The program's key lives in the scratch folder for the test.
        setenv("XDG_CONFIG_HOME", scratch_.Path().c_str(), 1);
        UiTest::SetUp();
        ASSERT_TRUE(opener_.Open(platform::DesktopRect()));
        const platform::Rect desktop = platform::DesktopRect();
        origin_ = platform::Point{(desktop.Width() - 800) / 2, (desktop.Height() - 600) / 2};
        Settle();
    }
    void TearDown() override
    {
        UiTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
    }

    // The middle of the dialog's first button of that picture name, on the desktop.
    static platform::Point ButtonMiddle(const SkinnedDialog& dialog, std::string_view name)
    {
        const ImageButton* button = dialog.FindButton(name, -1);
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr ? Middle(*button) : platform::Point{};
    }
    static void ClickButton(const SkinnedDialog& dialog, std::string_view name)
    {
        platform::offscreen::Click(ButtonMiddle(dialog, name));
    }

    // Ends a dialog from a step of the script.
    static void End(SkinnedDialog& dialog, int result) { dialog.FinishDialog(result); }

    ScratchFolder scratch_{"skin-dialog"};
    platform::testing::Host opener_;
    platform::Point origin_;
    MessageRecorder messages_;
};

}  // namespace skin_testing
