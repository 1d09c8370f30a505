#pragma once
// Every command id of the program, by who answers it: the face's buttons (the
// BUTTONS layout), the keys (the accelerator table) and the commands the game posts
// to itself. One table, so that no two commands share an id; a new command takes an
// id here. The ids are the layouts' own and stay as they are.

#include <span>

// --- the game document's (game/game_commands.cpp) ---
inline constexpr int CommandLoadGame = 1026;
inline constexpr int CommandSaveGame = 1027;
inline constexpr int CommandTakeBack = 1030;
inline constexpr int CommandForward = 1031;
inline constexpr int CommandRotate = 1034;
inline constexpr int CommandShowMoves = 1035;
inline constexpr int CommandNewGame = 1036;
inline constexpr int CommandComputerPlays = 1042;
inline constexpr int CommandUserMove = 1043;
inline constexpr int CommandThinkWhenIdle = 1044;
inline constexpr int CommandStopAndGo = 1045;
// No command: what the document holds when nothing waits.
inline constexpr int CommandNone = 1046;
inline constexpr int CommandFlagFall = 1047;
inline constexpr int CommandGo = 2045;
// The face's UNDO_MOVE and REDO_MOVE buttons: two steps each, run only once the
// engine is idle.
inline constexpr int CommandUndoMoves = 2046;
inline constexpr int CommandRedoMoves = 2047;
inline constexpr int CommandPreferences = 2051;
inline constexpr int CommandPause = 2052;
// The engine's move for the user, marked on the board and not played.
inline constexpr int CommandHint = 2056;
// The document's own, only ever posted to itself: a new game in which the computer
// takes White (the new-game step and the computer's start in one command).
inline constexpr int CommandNewGameAsBlack = 3036;
// The turn goes on once a command has run: the computer's move, or the idle search.
inline constexpr int CommandResume = 3045;
// The commands held while the game was busy, sent again once it has unwound.
inline constexpr int CommandRunHeld = 3046;

// --- the main window's (app/frame/main_window.cpp): its buttons and dialogs ---
inline constexpr int CommandExit = 2000;
inline constexpr int CommandLoadButton = 2008;
inline constexpr int CommandNewGameButton = 2010;
inline constexpr int CommandSaveButton = 2012;
inline constexpr int CommandSoundEffects = 2014;
inline constexpr int CommandRotateButton = 2029;
inline constexpr int CommandSearchLimits = 2042;
// The Level dialog; the chosen level goes to the document.
inline constexpr int CommandLevel = 2057;
// The four link buttons URL1 to URL4, in that order.
inline constexpr int CommandFirstLink = 2070;
inline constexpr int CommandLinkCount = 4;
inline constexpr int CommandLastLink = CommandFirstLink + CommandLinkCount - 1;

// --- the board view's (ui/board_view.cpp) ---
inline constexpr int CommandVisualEffects = 2015;
inline constexpr int CommandHighlight = 2055;

// The table of every id above, CommandNone apart, for the check that the layouts
// name only known commands.
inline constexpr int CommandIds[] = {CommandLoadGame, CommandSaveGame, CommandTakeBack,
    CommandForward, CommandRotate, CommandShowMoves, CommandNewGame, CommandComputerPlays,
    CommandUserMove, CommandThinkWhenIdle, CommandStopAndGo, CommandFlagFall, CommandGo,
    CommandUndoMoves, CommandRedoMoves, CommandPreferences, CommandPause, CommandHint, CommandNewGameAsBlack,
    CommandResume, CommandRunHeld, CommandExit, CommandLoadButton, CommandNewGameButton,
    CommandSaveButton, CommandSoundEffects, CommandRotateButton, CommandSearchLimits, CommandLevel,
    CommandFirstLink, CommandFirstLink + 1, CommandFirstLink + 2, CommandLastLink,
    CommandVisualEffects, CommandHighlight};
