#pragma once
// The command ids the game document answers, and its texts.

#include <cstdint>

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
inline constexpr int CommandNone = 1046;
inline constexpr int CommandFlagFall = 1047;
inline constexpr int CommandSearchLimits = 2042;
inline constexpr int CommandGo = 2045;
// The face's UNDO_MOVE and REDO_MOVE buttons: two steps each, run only once the
// engine is idle.
inline constexpr int CommandUndoMoves = 2046;
inline constexpr int CommandRedoMoves = 2047;
inline constexpr int CommandPreferences = 2051;
inline constexpr int CommandPause = 2052;
inline constexpr int CommandHint = 2056;
// The document's own, only ever posted to itself: a new game in which the computer
// takes White (the new-game step and the computer's start in one command).
inline constexpr int CommandNewGameAsBlack = 3036;
// The turn goes on once a command has run: the computer's move, or the idle search.
inline constexpr int CommandResume = 3045;
// The commands held while the game was busy, sent again once it has unwound.
inline constexpr int CommandRunHeld = 3046;
// How long the computer's move is shown before it is played, in milliseconds.
inline constexpr std::uint32_t ShowMoveMilliseconds = 1500;

inline constexpr char CheckmateText[] = "Шах и мат!";
inline constexpr char StalemateText[] = "Пат!";
inline constexpr char DrawTextLine[] = "Ничья!";
inline constexpr char CheckText[] = "Шах!";
inline constexpr char NothingToTakeBackText[] = "Нечего отменять ;)";
inline constexpr char ClockStoppedText[] = "Часы остановлены";
inline constexpr char ClockStartedText[] = "Часы запущены";
inline constexpr char WhiteName[] = "Белые";
inline constexpr char BlackName[] = "Черные";
