#pragma once
// The dialogs the game document opens: the preferences, the load and save slot
// lists and the Game Moves list, and the document's DialogPort over them. This
// header names no skin type, so that its users stay free of the skinned dialogs'.

#include <string>
#include <vector>

#include "game/ports.h"
#include "platform/gfx/geometry.h"
#include "platform/registry/registry_key.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window.h"

// Where a skinned dialog opens: over parent, its script's face position counted from
// origin, the main face's top-left corner on the desktop.
struct DialogPlace {
    platform::Window* parent = nullptr;
    platform::Point origin;
};

// The preferences dialog on switches: its five check boxes show their entries and,
// on PREF_OK, give their states back. The dialog's result (1 confirmed, 2 cancelled,
// 0 Escape, -1 when the script is missing); switches change only on 1.
int RunPreferencesDialog(PreferenceSwitches& switches, DialogPlace place,
    const platform::ResourceModule* module = nullptr);

enum class SlotForm { Load, Save };

// The slot list's edit fields EDIT1 to EDIT6, for the slots 0 to 5.
inline constexpr int FirstSlotFieldId = 2001;
inline constexpr int SlotFieldCount = 6;

// The slot list: each edit field shows its slot's title from key. The load form ends
// with the id (2001 to 2006) of the field the user confirms; the save form saves
// into it through save and stays open until SAVE_CANCEL or Escape.
int RunSlotDialog(SlotForm form, platform::RegistryKey& key, SlotSaver save, DialogPlace place,
    const platform::ResourceModule* module = nullptr);

// The Game Moves dialog (template 133) listing items, one full move an item, over
// parent; returns when it is closed.
int RunMovesDialog(const std::vector<std::string>& items, platform::Window* parent);

// The document's dialogs at place (the main window and its face's corner); the
// Game Moves list over movesParent (the board view), or over place's parent when
// there is none.
class FaceDialogs : public DialogPort {
public:
    explicit FaceDialogs(DialogPlace place, platform::Window* movesParent = nullptr)
        : place_(place)
        , movesParent_(movesParent)
    {
    }

    int ChooseSlotToLoad(platform::RegistryKey& key) override;
    void SaveToSlots(platform::RegistryKey& key, SlotSaver save) override;
    bool EditPreferences(PreferenceSwitches& switches) override;
    void ShowMoves(const std::vector<std::string>& items) override;

private:
    DialogPlace place_;
    platform::Window* movesParent_;
};
