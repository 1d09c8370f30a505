#include "ui/slot_dialog.h"

#include "game/saved_games.h"
#include "platform/window/blocking_wait.h"

namespace {

std::string FieldName(int fieldId) { return "EDIT" + std::to_string(fieldId - FirstSlotFieldId + 1); }

bool IsSlotField(int fieldId)
{
    return fieldId >= FirstSlotFieldId && fieldId < FirstSlotFieldId + SlotFieldCount;
}

}  // namespace

SlotDialog::SlotDialog(SlotForm form, platform::RegistryKey& key, SlotSaver save,
    platform::Point origin, platform::Window* parent, const platform::ResourceModule* module)
    : SkinnedDialog(form == SlotForm::Load ? "load" : "save", origin, parent, module)
    , form_(form)
    , key_(key)
    , save_(std::move(save))
{
}

bool SlotDialog::OnDialogOpen()
{
    const bool focusFirst = SkinnedDialog::OnDialogOpen();
    // Each slot's title in its field; an empty slot leaves its field empty.
    for (int slot = 0; slot < SlotFieldCount; ++slot) {
        const std::string title = SlotTitle(key_, slot);
        if (!title.empty())
            SetEditText(FieldName(FirstSlotFieldId + slot), title);
    }
    ShowSavedMessage(false);
    return focusFirst;
}

std::int64_t SlotDialog::OnProgramMessage(
    std::uint32_t id, std::uint64_t first, std::int64_t second)
{
    if (id != EditActivatedMessage)
        return SkinnedDialog::OnProgramMessage(id, first, second);
    Confirm(static_cast<int>(first));
    return 0;
}

void SlotDialog::OnOkCommand()
{
    // The slot list has no OK: Enter confirms the field that has the focus, if any.
    platform::Window* focus = Focus();
    for (const auto& field : EditFields()) {
        if (field.get() == focus) {
            Confirm(field->ControlId());
            return;
        }
    }
}

void SlotDialog::Confirm(int fieldId)
{
    if (!IsSlotField(fieldId))
        return;
    // The title as the field holds it.
    title_.clear();
    GetEditText(FieldName(fieldId), title_);
    // The load form names the slot by its field.
    if (form_ == SlotForm::Load) {
        FinishDialog(fieldId);
        return;
    }
    // The save form saves and stays open. The picture says the game was saved, so
    // it shows only once the write has succeeded; a failed one has told the user why.
    if (!save_ || !save_(fieldId - FirstSlotFieldId, title_))
        return;
    ShowSavedMessage(true);
    // The picture is on the screen before the wait, which handles no messages.
    platform::BlockForWallSeconds(SavedMessageSeconds);
    ShowSavedMessage(false);
}

void SlotDialog::ShowSavedMessage(bool shown)
{
    for (const auto& image : Images()) {
        if (image->PictureName() != "SAVE_MSG")
            continue;
        image->Show(shown);
        // Hiding uncovers the face, which the dialog paints.
        if (!shown)
            Invalidate(image->RectInParent(), true);
        UpdateNow();
    }
}

int RunSlotDialog(SlotForm form, platform::RegistryKey& key, SlotSaver save, DialogPlace place,
    const platform::ResourceModule* module)
{
    SlotDialog dialog(form, key, std::move(save), place.origin, place.parent, module);
    return dialog.DoModal();
}
