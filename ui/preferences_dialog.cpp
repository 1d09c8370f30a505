#include "ui/preferences_dialog.h"

PreferencesDialog::PreferencesDialog(PreferenceSwitches& switches, platform::Point origin,
    platform::Window* parent, const platform::ResourceModule* module)
    : SkinnedDialog("preferences", origin, parent, module)
    , switches_(switches)
{
}

int PreferencesDialog::SwitchOf(const ImageButton& button)
{
    // Plain buttons (state -1) and ids outside the switches, which a changed script
    // could give, stand for nothing.
    const int entry = button.Id() == ResumeBoxId ? ResumeEntry : button.Id() - SwitchIdBase;
    if (button.State() == -1 || entry < 0 || entry >= static_cast<int>(PreferenceSwitches().size()))
        return -1;
    return entry;
}

bool PreferencesDialog::OnDialogOpen()
{
    if (!SkinnedDialog::OnDialogOpen())
        return false;
    // Each check box from its entry.
    for (const auto& button : Buttons()) {
        const int entry = SwitchOf(*button);
        if (entry >= 0)
            button->SetState(switches_[static_cast<std::size_t>(entry)] ? 1 : 0);
    }
    return true;
}

bool PreferencesDialog::OnButtonHook(std::string_view pictureName, int)
{
    // PREF_OK: the boxes' states go back; the base then ends the dialog with 1.
    if (pictureName != "PREF_OK")
        return false;
    for (const auto& button : Buttons()) {
        const int entry = SwitchOf(*button);
        if (entry >= 0)
            switches_[static_cast<std::size_t>(entry)] = button->State() == 1;
    }
    return false;
}

int RunPreferencesDialog(
    PreferenceSwitches& switches, DialogPlace place, const platform::ResourceModule* module)
{
    // The dialog edits a copy, so that only a confirmed dialog changes anything.
    PreferenceSwitches edited = switches;
    PreferencesDialog dialog(edited, place.origin, place.parent, module);
    const int result = dialog.DoModal();
    if (result == platform::CommandOk)
        switches = edited;
    return result;
}
