#pragma once

#include <span>
#include <string_view>

#include "platform/gfx/surface.h"
#include "platform/text/font.h"

namespace platform {

// The surface's font, or the default font when it has none.
const Font& FontOf(const Surface& surface);

// Draws one line of UTF-8 text with the surface's font, text colour, background
// mode and colour and alignment: (x, y) is the top of the text's cell at its left
// edge or, centred, at its middle. Control characters take no room. Returns the
// extent of the line.
TextExtent DrawTextLine(Surface& surface, int x, int y, std::string_view utf8);
TextExtent MeasureText(const Surface& surface, std::string_view utf8);

// Lines whose tabs jump to the next tab stop (pixels from the line's start,
// ascending); past the last stop, and with no stops, to the next multiple of
// defaultTab.
int TabbedTextWidth(
    const Font& font, std::string_view utf8, std::span<const int> tabStops, int defaultTab);
TextExtent DrawTabbedText(Surface& surface, int x, int y, std::string_view utf8,
    std::span<const int> tabStops, int defaultTab);

}  // namespace platform
