#pragma once
// What the game asks of its windows. Each view registers itself when it is first
// initialised; until then the game runs without it (tests use stand-ins).

#include <string_view>

#include "rules/move.h"

// The board view.
class BoardViewPort {
public:
    virtual void ShowMoveMarks(Move move) = 0;  // mark both squares and repaint at once
    virtual void ClearMarks() = 0;              // no repaint
    virtual void RepaintNow() = 0;              // invalidate, erase and update at once
    virtual bool Rotated() const = 0;
    virtual void SetRotated(bool rotated) = 0;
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
