#pragma once
// The preferences dialog (script PREFERENCES): six check boxes over six of the
// nine switches, PREF_OK and PREF_CANCEL.

#include "skin/skinned_dialog.h"
#include "ui/game_dialogs.h"

class PreferencesDialog : public SkinnedDialog {
public:
    // switches must outlive the dialog; it is written only when PREF_OK is clicked.
    PreferencesDialog(PreferenceSwitches& switches, platform::Point origin,
        platform::Window* parent, const platform::ResourceModule* module = nullptr);

    // A check box's id less this is its entry in the switches: CHECK_BOX_1 (2007)
    // is Show Comp. Move, CHECK_BOX_2 to CHECK_BOX_5 (2003 to 2006) are Can Resign,
    // Use Book, Think When Idle and Randomize Moves. CHECK_BOX_6 (2010, past the
    // dialog's buttons) is Resume Game.
    static constexpr int SwitchIdBase = 2001;
    static constexpr int ResumeBoxId = 2010;
    static constexpr int ResumeEntry = 8;

protected:
    bool OnDialogOpen() override;
    bool OnButtonHook(std::string_view pictureName, int id) override;

private:
    // The entry of a check box, or -1 for a button that stands for no switch.
    static int SwitchOf(const ImageButton& button);

    PreferenceSwitches& switches_;
};
