#include "ui/level_dialog.h"

#include "engine/level.h"

LevelDialog::LevelDialog(int chosen, DialogPlace place, const platform::ResourceModule* module)
    : SkinnedDialog(LevelScript, place.origin, place.parent, module)
    , level(chosen)
{
}

bool LevelDialog::OnDialogOpen()
{
    if (!SkinnedDialog::OnDialogOpen())
        return false;
    if (level >= 0 && level < LevelCount)
        SetButtonState(FirstLevelRadioId + level, 1);
    return true;
}

bool LevelDialog::OnButtonHook(std::string_view pictureName, int id)
{
    // A click on the checked level keeps it: the dialog always holds a choice.
    if (id >= FirstLevelRadioId && id < FirstLevelRadioId + LevelCount) {
        const ImageButton* button = FindButton({}, id);
        return button != nullptr && button->State() == 1;
    }
    // OK: the checked level is the choice; the base then ends the dialog with OK.
    if (pictureName.find("OK") != std::string_view::npos)
        TakeChoice();
    return false;
}

void LevelDialog::OnOkCommand()
{
    // Enter, with no push button of the framework's to take it.
    TakeChoice();
    FinishDialog(platform::CommandOk);
}

void LevelDialog::TakeChoice()
{
    const int checked = CheckedButtonId() - FirstLevelRadioId;
    if (checked >= 0 && checked < LevelCount)
        level = checked;
}

int ChooseLevel(int level, DialogPlace place, const platform::ResourceModule* module)
{
    LevelDialog dialog(level, place, module);
    if (!dialog.HasTemplate())
        return -1;
    return dialog.DoModal() == platform::CommandOk ? dialog.level : -1;
}
