#include "ui/search_limits_dialog.h"

namespace {

constexpr int RadioCount(bool secondary)
{
    return secondary ? SecondaryRadioCount : SearchRadioCount;
}

// A choice the dialog has a layout for; anything else opens on the first.
int OpenableChoice(int choice, bool secondary)
{
    return choice >= 0 && choice < RadioCount(secondary) ? choice : 0;
}

// "SEARCH1" to "SEARCH4", "SECONDARY1" to "SECONDARY3".
std::string Layout(bool secondary, int choice)
{
    return (secondary ? "SECONDARY" : "SEARCH") +
        std::to_string(OpenableChoice(choice, secondary) + 1);
}

}  // namespace

SearchLimitsDialogBase::SearchLimitsDialogBase(SearchLimitsRecord& record, bool secondary,
    platform::Point origin, platform::Window* parent, const platform::ResourceModule* module)
    // Every layout of a dialog shares its face, so the dialog is built on the one it
    // opens with.
    : SkinnedDialog(Layout(secondary, record.choice), origin, parent, module)
    , record_(record)
    , secondary_(secondary)
{
}

bool SearchLimitsDialogBase::OnDialogOpen()
{
    if (!SkinnedDialog::OnDialogOpen())
        return false;
    record_.choice = OpenableChoice(record_.choice, secondary_);
    SetEditText("PLY", record_.text1);
    SetEditText("MINUTES", record_.text2);
    SetButtonState(FirstControlId + record_.choice, 1);
    return true;
}

void SearchLimitsDialogBase::ShowChoice(int choice)
{
    if (!Relayout(Layout(secondary_, choice)))
        return;
    SetEditText("PLY", record_.text1);
    SetEditText("MINUTES", record_.text2);
    SetButtonState(FirstControlId + choice, 1);
}

void SearchLimitsDialogBase::StoreTyped()
{
    // With no radio button checked the stored choice stays.
    const int checked = CheckedButtonId() - FirstControlId;
    if (checked >= 0 && checked < RadioCount(secondary_))
        record_.choice = checked;
    std::string typed;
    if (GetEditText("PLY", typed))
        SearchLimitsRecord::StoreText(record_.text1, typed);
    if (GetEditText("MINUTES", typed))
        SearchLimitsRecord::StoreText(record_.text2, typed);
}

bool SearchLimitsDialogBase::OnButtonHook(std::string_view pictureName, int id)
{
    // A radio button: its layout.
    const int choice = id - FirstControlId;
    if (choice >= 0 && choice < RadioCount(secondary_)) {
        ShowChoice(choice);
        return true;
    }
    // The dialog's own buttons.
    if (OnOtherButton(pictureName, id))
        return true;
    // Confirmation: the record takes what the dialog shows; the base ends the
    // dialog with 1, as for every name with OK in it.
    if (pictureName == (secondary_ ? "SECONDARY_OK" : "SOK"))
        StoreTyped();
    // Cancel and the rest: the base's handling.
    return false;
}

SecondaryLimitsDialog::SecondaryLimitsDialog(SearchLimitsRecord& record, platform::Point origin,
    platform::Window* parent, const platform::ResourceModule* module)
    : SearchLimitsDialogBase(record, true, origin, parent, module)
{
}

SearchLimitsDialog::SearchLimitsDialog(SearchLimitsRecord& primary, SearchLimitsRecord& secondary,
    platform::Point origin, platform::Window* parent, const platform::ResourceModule* module)
    : SearchLimitsDialogBase(primary, false, origin, parent, module)
    , secondary_(secondary)
{
}

bool SearchLimitsDialog::OnOtherButton(std::string_view pictureName, int)
{
    if (pictureName != "SECONDARY")
        return false;
    SecondaryLimitsDialog dialog(secondary_, Origin(), this, Module());
    dialog.DoModal();
    return true;
}

int RunSearchLimits(platform::Window* parent, platform::Point origin, const TimeControl& primary,
    const TimeControl& secondary, SearchLimitsTarget& target,
    const platform::ResourceModule* module)
{
    SearchLimitsRecord primaryRecord;
    SearchLimitsRecord secondaryRecord;
    ToDialogRecord(primary, false, primaryRecord);
    ToDialogRecord(secondary, true, secondaryRecord);
    SearchLimitsDialog dialog(primaryRecord, secondaryRecord, origin, parent, module);
    const int result = dialog.DoModal();
    // Only the confirming result changes the limits; Escape, cancel and a dialog that
    // could not open leave them.
    if (result != platform::CommandOk)
        return result;
    const SearchLimits limits = ConfirmedLimits(primaryRecord, secondaryRecord);
    target.ApplySearchLimits(limits.primary, limits.secondary);
    return result;
}
