#pragma once
// The choice of the piece a pawn becomes on the last rank: four radio buttons, the rook
// checked when it opens.

#include "platform/controls/dialog.h"

inline constexpr int PromotionDialogId = 124;
// The radio buttons, in the order of the choice's index.
inline constexpr int PromotionButtonIds[4] = {113, 119, 125, 128};

class PromotionDialog : public platform::Dialog {
public:
    // The template resource, or the same dialog built here when the resource is
    // missing or damaged, so that a promotion can always be chosen.
    PromotionDialog();

    // The index of the checked button (0 queen, 1 rook, 2 bishop, 3 knight): set before
    // the dialog opens, read after OK.
    int choice = 1;

    // The piece type of the choice: Queen, Rook, Bishop or Knight.
    int ChosenPiece() const;
    // Opens it over owner: the piece type on OK, NoPiece on Cancel (or when the
    // dialog could not open).
    static int Choose(platform::Window* owner);

protected:
    bool OnDialogOpen() override;
    void OnOkCommand() override;
};
