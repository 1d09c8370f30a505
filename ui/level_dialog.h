#pragma once
// The Level dialog (script LEVEL): a radio button a playing level, weakest at the
// top, so that the checked button's place is the level's number (engine/level.h),
// and OK and Cancel.

#include <string_view>

#include "platform/resources/resource_module.h"
#include "skin/skinned_dialog.h"
#include "ui/game_dialogs.h"

inline constexpr char LevelScript[] = "level";
// The radio button of level n is FirstLevelRadioId + n.
inline constexpr int FirstLevelRadioId = 2000;

class LevelDialog : public SkinnedDialog {
public:
    LevelDialog(int level, DialogPlace place, const platform::ResourceModule* module = nullptr);

    // The level checked when the dialog opens; after OK, the one chosen.
    int level;

protected:
    bool OnDialogOpen() override;
    bool OnButtonHook(std::string_view pictureName, int id) override;
    void OnOkCommand() override;

private:
    void TakeChoice();
};

// The Level dialog at place on level: the level chosen on OK or Enter, -1 on Cancel,
// Escape or a missing script.
int ChooseLevel(int level, DialogPlace place, const platform::ResourceModule* module = nullptr);
