#pragma once
// What the game asks of its windows. Each view registers itself when it is first
// initialised; until then the game runs without it (tests use stand-ins).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/preferences.h"
#include "platform/registry/registry_key.h"
#include "rules/move.h"

// The board view.
class BoardViewPort {
public:
    virtual void ShowMoveMarks(Move move) = 0;  // mark both squares and repaint at once
    virtual void ClearMarks() = 0;              // no repaint
    virtual void RepaintNow() = 0;              // invalidate, erase and update at once
    // The pawn on move.start reaches the last rank: the piece type it becomes
    // (Queen, Rook, Bishop or Knight), or NoPiece when the choice is cancelled.
    virtual int ChoosePromotion(Move move) = 0;

protected:
    ~BoardViewPort() = default;
};

// The two clock faces: side 1 (White) and 0 (Black).
class ClockDisplayPort {
public:
    virtual void ShowTime(int seconds, int side) = 0;

protected:
    ~ClockDisplayPort() = default;
};

// The main frame's fading message.
class FramePort {
public:
    // Shows text and returns when it is gone.
    virtual void ShowMessage(std::string_view text) = 0;

protected:
    ~FramePort() = default;
};

// The face's sign of whose turn it is and that the computer searches its move.
class TurnSignPort {
public:
    // The turn or the game's state may have changed: repaint when the sign did.
    virtual void TurnChanged() = 0;

protected:
    ~TurnSignPort() = default;
};

// Writes the game into a slot (0 to 5) under title; false when it could not, the
// writer having told the user.
using SlotSaver = std::function<bool(int slot, const std::string& title)>;

// The dialogs the game's commands open, over the main face.
class DialogPort {
public:
    // The load form of the slot list with each slot's title from key: the slot (0 to
    // 5) the user confirms, or -1 for a cancel, Escape or a dialog that could not open.
    virtual int ChooseSlotToLoad(platform::RegistryKey& key) = 0;
    // The save form: it saves into the slots through save itself and stays open until
    // the user closes it.
    virtual void SaveToSlots(platform::RegistryKey& key, SlotSaver save) = 0;
    // The preferences dialog on switches: true when the user confirmed it, the
    // switches then holding the choice; they stay as they were otherwise.
    virtual bool EditPreferences(PreferenceSwitches& switches) = 0;
    // The Game Moves list, one full move an item; returns when it is closed.
    virtual void ShowMoves(const std::vector<std::string>& items) = 0;

protected:
    ~DialogPort() = default;
};
