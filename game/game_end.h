#pragma once
// How the game in play stands: over by a rule its moves show (mate, stalemate, a
// draw by rule), or by a flag fall, which only the game sees. An ended game takes no
// more moves until a new game, a take back or a load.

#include "game/game_record.h"
#include "rules/game_result.h"
#include "rules/square.h"

// The record's moves up to its cursor, played from the initial position, judged.
GameResult JudgeRecord(const GameRecord& record);
// The side whose flag fell loses on time.
GameResult TimeForfeitOf(Side loser);
// The side that resigned loses.
GameResult ResignationOf(Side loser);
// The fading message that declares an ending: the mate, stalemate, draw or
// resignation text; empty while the game goes on and for a flag fall.
const char* EndMessage(const GameResult& result);
// The reason as the move list shows it after the result sign (a text of the
// catalogues); empty for None.
const char* EndReasonText(GameEnd reason);

inline constexpr char CheckmateReasonText[] = "мат";
inline constexpr char StalemateReasonText[] = "пат";
inline constexpr char RepetitionReasonText[] = "троекратное повторение";
inline constexpr char FiftyMovesReasonText[] = "правило 50 ходов";
inline constexpr char MaterialReasonText[] = "мало материала";
inline constexpr char TimeForfeitReasonText[] = "время";
inline constexpr char ResignationReasonText[] = "сдался";
