#pragma once
// The choice of the piece a pawn becomes on the last rank: the PROMOTION script's
// skinned dialog, four radio buttons (queen, rook, bishop, knight) with the queen
// checked when it opens, so that Enter makes a queen.

#include <string_view>

#include "platform/controls/dialog_template.h"
#include "platform/resources/resource_module.h"
#include "skin/skinned_dialog.h"
#include "ui/game_dialogs.h"

inline constexpr char PromotionScript[] = "promotion";
// The radio buttons' ids, in the order of the choice's index.
inline constexpr int PromotionRadioIds[4] = {2000, 2001, 2002, 2003};
// The framework template the choice falls back on when the script cannot be read,
// and its radio buttons in the same order.
inline constexpr int PromotionDialogId = 124;
inline constexpr int PromotionButtonIds[4] = {113, 119, 125, 128};
// That template built in, for a program whose resource is missing or damaged.
platform::DialogTemplate PromotionDialogBuiltIn();

class PromotionDialog : public SkinnedDialog {
public:
    explicit PromotionDialog(DialogPlace place, const platform::ResourceModule* module = nullptr);

    // The index of the checked button (0 queen, 1 rook, 2 bishop, 3 knight): set before
    // the dialog opens, read after OK.
    int choice = 0;

    // The piece type of the choice: Queen, Rook, Bishop or Knight.
    int ChosenPiece() const;
    // Opens it at place, over the main face: the piece type on OK or Enter, NoPiece on
    // Cancel or Escape. Without its script the template dialog asks the same.
    static int Choose(DialogPlace place);

protected:
    bool OnDialogOpen() override;
    bool OnButtonHook(std::string_view pictureName, int id) override;
    void OnOkCommand() override;

private:
    void TakeChoice();
};
