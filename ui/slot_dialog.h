#pragma once
// The slot list of Load Game (script LOAD) and Save Game (script SAVE): six edit
// fields EDIT1 to EDIT6 (ids 2001 to 2006) for the slots 0 to 5 and SAVE_CANCEL;
// the save form also has the picture SAVE_MSG, shown while a save is confirmed.

#include <string>

#include "skin/skinned_dialog.h"
#include "ui/game_dialogs.h"

class SlotDialog : public SkinnedDialog {
public:
    // key holds the slots; save is called by the save form and may be empty in the
    // load form.
    SlotDialog(SlotForm form, platform::RegistryKey& key, SlotSaver save, platform::Point origin,
        platform::Window* parent, const platform::ResourceModule* module = nullptr);

    SlotForm Form() const { return form_; }
    // The text of the field last confirmed.
    const std::string& Title() const { return title_; }
    // How long the save form shows SAVE_MSG, in whole seconds of the wall clock.
    static constexpr int SavedMessageSeconds = 2;

protected:
    bool OnDialogOpen() override;
    // The edit fields' message 4000 (Enter, a double click) names the field.
    std::int64_t OnProgramMessage(
        std::uint32_t id, std::uint64_t first, std::int64_t second) override;
    // Enter that reaches the dialog manager: the focused field, if it is one.
    void OnOkCommand() override;

private:
    void Confirm(int fieldId);
    void ShowSavedMessage(bool shown);

    SlotForm form_;
    platform::RegistryKey& key_;
    SlotSaver save_;
    std::string title_;
};
