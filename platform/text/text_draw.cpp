/*
 * Measures and draws single lines of UTF-8 text on a surface, with or without tab stops. Measuring
 * and drawing walk the line alike: decode a code point, then either jump to a tab stop or move on
 * by the glyph's advance. Drawing measures first, since centring and the opaque background need
 * the full width before the first glyph, so both walks must move the pen by the same rules.
 */
#include "platform/text/text_draw.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace platform {

namespace {

// The stop must lie strictly beyond x, so a tab moves the pen on even when it already stands on a
// stop. With no stops and a defaultTab of 40, x = 50 gives (50 / 40 + 1) * 40 = 80, and x = 80
// gives 120.
int NextTab(int x, std::span<const int> tabStops, int defaultTab)
{
    for (int stop : tabStops) {
        if (stop > x)
            return stop;
    }
    // Keeps zero out of the division below; a defaultTab of zero or less counts as one pixel.
    const int step = std::max(1, defaultTab);
    return (x / step + 1) * step;
}

int LineWidth(const Font& font, std::string_view utf8, bool tabs, std::span<const int> tabStops,
    int defaultTab)
{
    int width = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (tabs && cp == '\t') {
            width = NextTab(width, tabStops, defaultTab);
        } else {
            width += font.GlyphFor(cp).advance;
        }
    }
    return width;
}

TextExtent DrawLine(Surface& surface, int x, int y, std::string_view utf8, bool tabs,
    std::span<const int> tabStops, int defaultTab)
{
    const Font& font = FontOf(surface);
    const SurfaceState& state = surface.State();
    const FontMetrics& m = font.Metrics();
    const int width = LineWidth(font, utf8, tabs, tabStops, defaultTab);
    // A null surface gets no drawing but still the line's extent, so the call then works as a
    // measurement.
    if (surface.IsNull())
        return TextExtent{width, m.height};
    const int left = state.textAlign == TextAlign::Center ? x - width / 2 : x;
    if (state.backgroundMode == BackgroundMode::Opaque) {
        surface.Fill(Rect{left, y, left + width, y + m.height}, state.backgroundColor);
    }
    const int baseline = y + m.ascent;
    // Counted from the line's start, not the surface's edge, so tabs advance alike wherever the
    // line is drawn.
    int pen = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (tabs && cp == '\t') {
            pen = NextTab(pen, tabStops, defaultTab);
            continue;
        }
        const Glyph& g = font.GlyphFor(cp);
        if (g.coverage != nullptr) {
            surface.DrawCoverage(Point{left + pen + g.left, baseline - g.top}, g.coverage, g.width,
                g.height, g.width, state.textColor);
        }
        pen += g.advance;
    }
    return TextExtent{width, m.height};
}

}  // namespace

const Font& FontOf(const Surface& surface)
{
    const Font* font = surface.State().font.get();
    return font != nullptr ? *font : *Font::Default();
}

TextExtent DrawTextLine(Surface& surface, int x, int y, std::string_view utf8)
{
    return DrawLine(surface, x, y, utf8, false, {}, 0);
}

TextExtent MeasureText(const Surface& surface, std::string_view utf8)
{
    return FontOf(surface).Extent(utf8);
}

int TabbedTextWidth(
    const Font& font, std::string_view utf8, std::span<const int> tabStops, int defaultTab)
{
    return LineWidth(font, utf8, true, tabStops, defaultTab);
}

TextExtent DrawTabbedText(Surface& surface, int x, int y, std::string_view utf8,
    std::span<const int> tabStops, int defaultTab)
{
    return DrawLine(surface, x, y, utf8, true, tabStops, defaultTab);
}

}  // namespace platform
