#pragma once
// The dialogs the game document opens: the preferences, the load and save slot
// lists and the Game Moves list. This header names no skin type, so the document's
// header stays free of the skinned dialogs'.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The main window (none in a program without one) and the corner of the 800 by 600
// main face centred on the desktop, as the main frame places it.
DialogPlace MainFacePlace();

// The eight switches of the preferences in field order (Preferences::Switches).
using PreferenceSwitches = std::array<std::int32_t, 8>;

// The preferences dialog on switches: its five check boxes show their entries and,
// on PREF_OK, give their states back. The dialog's result (1 confirmed, 2 cancelled,
// 0 Escape, -1 when the script is missing); switches change only on 1.
int RunPreferencesDialog(PreferenceSwitches& switches, DialogPlace place,
    const platform::ResourceModule* module = nullptr);

enum class SlotForm { Load, Save };

// The slot list's edit fields EDIT1 to EDIT6, for the slots 0 to 5.
inline constexpr int FirstSlotFieldId = 2001;
inline constexpr int SlotFieldCount = 6;

// Writes the game into a slot (0 to 5) under title; false when it could not, the
// writer having told the user.
using SlotSaver = std::function<bool(int slot, const std::string& title)>;

// The slot list: each edit field shows its slot's title from key. The load form ends
// with the id (2001 to 2006) of the field the user confirms; the save form saves
// into it through save and stays open until SAVE_CANCEL or Escape.
int RunSlotDialog(SlotForm form, platform::RegistryKey& key, SlotSaver save, DialogPlace place,
    const platform::ResourceModule* module = nullptr);

// The Game Moves dialog (template 133) listing items, one full move an item, over
// parent; returns when it is closed.
int RunMovesDialog(const std::vector<std::string>& items, platform::Window* parent);
