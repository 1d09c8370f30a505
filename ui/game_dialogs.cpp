#include "ui/game_dialogs.h"

#include "platform/controls/dialog.h"

int FaceDialogs::ChooseSlotToLoad(platform::RegistryKey& key)
{
    // Only a confirmed field names a slot; cancel, Escape (0) and a dialog that could
    // not open do not.
    const int chosen = RunSlotDialog(SlotForm::Load, key, {}, place_);
    return chosen >= FirstSlotFieldId && chosen < FirstSlotFieldId + SlotFieldCount
        ? chosen - FirstSlotFieldId
        : -1;
}

void FaceDialogs::SaveToSlots(platform::RegistryKey& key, SlotSaver save)
{
    RunSlotDialog(SlotForm::Save, key, std::move(save), place_);
}

bool FaceDialogs::EditPreferences(PreferenceSwitches& switches)
{
    return RunPreferencesDialog(switches, place_) == platform::CommandOk;
}

void FaceDialogs::ShowMoves(const std::vector<std::string>& items)
{
    RunMovesDialog(items, movesParent_ != nullptr ? movesParent_ : place_.parent);
}
