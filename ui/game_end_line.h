#pragma once
// The line the move list shows under the moves once the game is over: the result
// sign and the reason ("1-0 checkmate", "½-½ threefold repetition").

#include <memory>
#include <string>

#include "platform/gfx/surface.h"
#include "platform/text/font.h"
#include "rules/game_result.h"

// The line in the player's language; empty while the game goes on.
std::string GameEndLine(const GameResult& result);

// Draws the line with its own font (the digit font has no letters) at (x, y), the
// top of a line of height pixels, in the face's gold.
class GameEndLinePainter {
public:
    void Draw(platform::Surface& surface, int x, int y, int height, const std::string& line);

private:
    std::shared_ptr<platform::Font> font_;
    int fontHeight_ = 0;
};
