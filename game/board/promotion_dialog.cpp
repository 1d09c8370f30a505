/*
 * Runs the promotion choice as a modal dialog and turns the checked radio button into a piece
 * type. An index from 0 to 3 links the buttons to the pieces: it is checked on opening, read back
 * on OK and translated once the dialog has closed.
 */
#include "game/board/promotion_dialog.h"

#include "rules/piece.h"

namespace {

// Same order as PromotionButtonIds and the radio labels below; reordering one alone would promote
// to a different piece than the one picked.
constexpr int ChoicePieces[4] = {Queen, Rook, Bishop, Knight};

platform::DialogTemplate BuiltInTemplate()
{
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.width = 125;
    t.height = 96;
    t.caption = "Замена";
    t.fontFamily = "System";
    t.fontPoints = 8;
    t.Add(ControlKind::Button, platform::CommandOk, 88, 7, 28, 14, "Ok", platform::ItemDefault);
    t.Add(ControlKind::Button, platform::CommandCancel, 88, 28, 28, 14, "Cancel");
    t.Add(ControlKind::GroupBox, -1, 14, 4, 59, 85, "Заменить на:");
    t.Add(ControlKind::Radio, PromotionButtonIds[0], 21, 19, 34, 12, "Ферзь", platform::ItemGroup);
    t.Add(ControlKind::Radio, PromotionButtonIds[1], 21, 36, 34, 12, "Ладья");
    t.Add(ControlKind::Radio, PromotionButtonIds[2], 21, 53, 34, 12, "Слон");
    t.Add(ControlKind::Radio, PromotionButtonIds[3], 21, 70, 34, 12, "Конь");
    return t;
}

}  // namespace

PromotionDialog::PromotionDialog()
{
    LoadTemplateOr(PromotionDialogId, BuiltInTemplate, "the promotion choice");
}

int PromotionDialog::ChosenPiece() const
{
    // An index outside 0 to 3 gives NoPiece, the same result as Cancel.
    return choice >= 0 && choice < 4 ? ChoicePieces[choice] : NoPiece;
}

int PromotionDialog::Choose(platform::Window* owner)
{
    PromotionDialog dialog;
    return dialog.DoModal(owner) == platform::CommandOk ? dialog.ChosenPiece() : NoPiece;
}

bool PromotionDialog::OnDialogOpen()
{
    if (choice >= 0 && choice < 4)
        CheckRadio(PromotionButtonIds[0], PromotionButtonIds[3], PromotionButtonIds[choice]);
    return true;
}

void PromotionDialog::OnOkCommand()
{
    const int checked = CheckedRadio(PromotionButtonIds[0], PromotionButtonIds[3]);
    // The ids are not consecutive, so the index is searched for: 125 gives 2, the bishop. Without
    // a match choice keeps its value.
    for (int i = 0; i < 4; ++i)
        if (checked == PromotionButtonIds[i])
            choice = i;
    FinishDialog(platform::CommandOk);
}
