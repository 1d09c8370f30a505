/*
 * Asks which piece a pawn becomes and returns its type, or NoPiece when the dialog ends without
 * OK. Choose tries the skinned dialog first and falls back on a plain template dialog when the
 * script gave no template. Both keep the answer as an index from 0 to 3, which PieceOf turns into
 * a piece type, and both start at 0, the queen.
 */
#include "ui/promotion_dialog.h"

#include "rules/piece.h"

namespace {

// The order must match PromotionRadioIds and PromotionButtonIds, since one index is used for all
// three tables.
constexpr int ChoicePieces[4] = {Queen, Rook, Bishop, Knight};

// An index outside 0 to 3 gives NoPiece instead of reading past the table.
int PieceOf(int choice) { return choice >= 0 && choice < 4 ? ChoicePieces[choice] : NoPiece; }

}  // namespace

platform::DialogTemplate PromotionDialogBuiltIn()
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

namespace {

// The same choice in the framework's grey dialog: the last resort, so that a
// promotion can always be chosen.
class TemplatePromotionDialog : public platform::Dialog {
public:
    TemplatePromotionDialog()
    {
        LoadTemplateOr(PromotionDialogId, PromotionDialogBuiltIn, "the promotion choice");
    }
    int choice = 0;

protected:
    bool OnDialogOpen() override
    {
        // The first and last ids bound the radio group, and choice selects the one to check: 0
        // checks button 113, the queen.
        CheckRadio(PromotionButtonIds[0], PromotionButtonIds[3], PromotionButtonIds[choice]);
        return true;
    }
    void OnOkCommand() override
    {
        // The template's ids have gaps, so the checked id is looked up in the table: 125 is found
        // at index 2, the bishop. An id that is not in the table leaves choice as it was.
        const int checked = CheckedRadio(PromotionButtonIds[0], PromotionButtonIds[3]);
        for (int i = 0; i < 4; ++i)
            if (checked == PromotionButtonIds[i])
                choice = i;
        FinishDialog(platform::CommandOk);
    }
};

}  // namespace

PromotionDialog::PromotionDialog(DialogPlace place, const platform::ResourceModule* module)
    : SkinnedDialog(PromotionScript, place.origin, place.parent, module)
{
}

int PromotionDialog::ChosenPiece() const { return PieceOf(choice); }

int PromotionDialog::Choose(DialogPlace place)
{
    PromotionDialog dialog(place);
    // Tested before the dialog is run, so that a Cancel in the skinned dialog returns NoPiece and
    // does not bring up the plain one.
    if (dialog.HasTemplate())
        return dialog.DoModal() == platform::CommandOk ? dialog.ChosenPiece() : NoPiece;
    TemplatePromotionDialog plain;
    return plain.DoModal(place.parent) == platform::CommandOk ? PieceOf(plain.choice) : NoPiece;
}

bool PromotionDialog::OnDialogOpen()
{
    if (!SkinnedDialog::OnDialogOpen())
        return false;
    if (choice >= 0 && choice < 4)
        SetButtonState(PromotionRadioIds[choice], 1);
    return true;
}

bool PromotionDialog::OnButtonHook(std::string_view pictureName, int id)
{
    // A click on the checked kind keeps it: the dialog always holds a choice.
    for (int i = 0; i < 4; ++i) {
        if (id != PromotionRadioIds[i])
            continue;
        const ImageButton* button = FindButton({}, id);
        // True, for the button already checked, reports the click as dealt with; for another kind
        // the answer is false and the base goes on to handle it.
        return button != nullptr && button->State() == 1;
    }
    // OK: the checked kind is the choice; the base then ends the dialog with OK.
    if (pictureName.find("OK") != std::string_view::npos)
        TakeChoice();
    return false;
}

void PromotionDialog::OnOkCommand()
{
    // Enter, with no push button of the framework's to take it.
    TakeChoice();
    FinishDialog(platform::CommandOk);
}

void PromotionDialog::TakeChoice()
{
    // When none of the four is checked, the earlier choice stands; id 2003 gives 3, the knight.
    const int checked = CheckedButtonId();
    for (int i = 0; i < 4; ++i)
        if (checked == PromotionRadioIds[i])
            choice = i;
}
