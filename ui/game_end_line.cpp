/*
 * Turns a finished game's result into one translated line of text, and paints it in a bold font
 * that is rebuilt only when the line height calls for another size.
 */
#include "ui/game_end_line.h"

#include <algorithm>

#include "game/game_end.h"
#include "platform/text/text_draw.h"
#include "platform/text/translation.h"

std::string GameEndLine(const GameResult& result)
{
    if (!result.Finished())
        return {};
    return std::string(ResultSign(result.outcome)) + " " +
        platform::Translate(EndReasonText(result.reason));
}

void GameEndLinePainter::Draw(
    platform::Surface& surface, int x, int y, int height, const std::string& line)
{
    // Three pixels less than the line, kept within 8 to 14: a height of 12 gives 9, a height of 30
    // gives 14.
    const int size = std::clamp(height - 3, 8, 14);
    if (!font_ || fontHeight_ != size) {
        font_ = platform::Font::Create("DejaVu Sans", size, platform::FontWeightBold);
        fontHeight_ = size;
    }
    surface.SetFont(font_);
    surface.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface.SetInkColor(platform::Rgb(222, 190, 110));
    platform::DrawTextLine(surface, x, y + 1, line);
    surface.SetFont(nullptr);
}
