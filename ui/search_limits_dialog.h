#pragma once
// The Search Limits dialogs: the primary one picks the search type and its numbers on
// the layouts SEARCH1 to SEARCH4 (one per type, all on the face FSEARCH); under a
// tournament its SECONDARY button opens the secondary one, on SECONDARY1 to
// SECONDARY3 (None, Game in Fixed Time, Tournament). Both edit dialog records; the
// command turns the confirmed records into the two controls and hands them to the game.

#include <string>
#include <string_view>

#include "engine/time_control.h"
#include "platform/gfx/geometry.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window.h"
#include "skin/skinned_dialog.h"
#include "ui/search_limits_record.h"

// The radio buttons' ids: choice n is the button FirstControlId + n.
inline constexpr int SearchRadioCount = 4;
inline constexpr int SecondaryRadioCount = 3;

// One of the two dialogs; they differ in their layouts, their radio buttons and the
// button that confirms them.
class SearchLimitsDialogBase : public SkinnedDialog {
public:
    const SearchLimitsRecord& Record() const { return record_; }

protected:
    SearchLimitsDialogBase(SearchLimitsRecord& record, bool secondary, platform::Point origin,
        platform::Window* parent, const platform::ResourceModule* module);

    bool OnDialogOpen() override;
    // Switches the layout for a radio button; stores the record on confirmation.
    bool OnButtonHook(std::string_view pictureName, int id) override;
    // A click that neither switched nor confirmed.
    virtual bool OnOtherButton(std::string_view pictureName, int id)
    {
        (void)pictureName;
        (void)id;
        return false;
    }

private:
    // The layout of choice, its fields refilled from the stored record (not from what
    // was typed) and its radio button checked.
    void ShowChoice(int choice);
    void StoreTyped();

    SearchLimitsRecord& record_;
    bool secondary_;
};

class SecondaryLimitsDialog : public SearchLimitsDialogBase {
public:
    // record is edited in place when the dialog is confirmed (SECONDARY_OK, result 1).
    SecondaryLimitsDialog(SearchLimitsRecord& record, platform::Point origin,
        platform::Window* parent, const platform::ResourceModule* module = nullptr);
};

class SearchLimitsDialog : public SearchLimitsDialogBase {
public:
    // primary is edited in place on SOK (result 1); secondary by the secondary dialog,
    // which SECONDARY opens over this one.
    SearchLimitsDialog(SearchLimitsRecord& primary, SearchLimitsRecord& secondary,
        platform::Point origin, platform::Window* parent,
        const platform::ResourceModule* module = nullptr);

protected:
    bool OnOtherButton(std::string_view pictureName, int id) override;

private:
    SearchLimitsRecord& secondary_;
};

// What a confirmed change asks of the game: keep both controls, write their lines in
// the engine log, start new clock periods, and restart a search of the computer's own
// move under the new limits. The game document implements it.
class SearchLimitsTarget {
public:
    virtual void ApplySearchLimits(const TimeControl& primary, const TimeControl& secondary) = 0;

protected:
    ~SearchLimitsTarget() = default;
};

// The Search Limits command: the primary dialog on the controls in force, opened over
// parent with the main face's top-left corner at origin. On confirmation the target
// gets the new pair, once; on any other result nothing changes. The dialog's result.
int RunSearchLimits(platform::Window* parent, platform::Point origin, const TimeControl& primary,
    const TimeControl& secondary, SearchLimitsTarget& target,
    const platform::ResourceModule* module = nullptr);
