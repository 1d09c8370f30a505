#pragma once
// The game document's commands (their ids in game/command_ids.h) and its texts.

#include <cstdint>

#include "game/command_ids.h"

// How long the computer's move is shown before it is played, in milliseconds.
inline constexpr std::uint32_t ShowMoveMilliseconds = 1500;

inline constexpr char CheckmateText[] = "Шах и мат!";
inline constexpr char StalemateText[] = "Пат!";
inline constexpr char DrawTextLine[] = "Ничья!";
inline constexpr char CheckText[] = "Шах!";
// The computer gives up a lost game (the Can Resign preference).
inline constexpr char ComputerResignsText[] = "Компьютер сдаётся.";
inline constexpr char NothingToTakeBackText[] = "Нечего отменять ;)";
inline constexpr char ClockStoppedText[] = "Часы остановлены";
inline constexpr char ClockStartedText[] = "Часы запущены";
inline constexpr char WhiteName[] = "Белые";
inline constexpr char BlackName[] = "Черные";
