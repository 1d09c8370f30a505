/*
 * Turns a script into a lookup from character to a column range of one glyph picture, then draws
 * or measures text through it. Characters and offsets run in parallel with one closing offset
 * more, so a cell ends where the next offset begins. Drawing and measuring share the same lookup
 * and glyph width, so their results agree.
 */
#include "skin/digit_font.h"

#include <algorithm>

#include "skin/error_report.h"
#include "skin/layout_script.h"

void DigitFont::Load(std::string_view scriptName, const platform::ResourceModule* module)
{
    const std::optional<std::string_view> script = FindScript(scriptName, module);
    if (!script) {
        ReportSkinError("can't find resources: " + std::string(scriptName));
        // Loading empty text drops whatever an earlier script left in the font.
        LoadText({}, module);
        return;
    }
    LoadText(*script, module);
}

void DigitFont::LoadText(std::string_view script, const platform::ResourceModule* module)
{
    glyphs_.Clear();
    mask_.Clear();
    characters_.clear();
    offsets_.clear();
    ScriptReader r(script);
    // 1. the two picture names; 2. character and offset pairs to the end.
    const std::string glyphName = r.ReadWord();
    const std::string maskName = r.ReadWord();
    r.Consume(2);
    if (!glyphName.empty())
        glyphs_.LoadJpegResource(glyphName, module);
    if (!maskName.empty())
        mask_.LoadJpegResource(maskName, module);
    // Offsets are cut to the picture, so no cell reaches past its right edge.
    const int limit = std::min(glyphs_.Width(), 65535);
    while (!r.AtEnd()) {
        r.ClearFailure();
        char c = 0;
        bool haveNumber = false;
        const bool haveChar = r.ReadChar(c);
        const int offset = r.ReadInt(&haveNumber);
        // A pair is stored only when both halves were read, which keeps characters and offsets in
        // step.
        if (haveChar && haveNumber) {
            characters_.push_back(c);
            offsets_.push_back(static_cast<std::uint16_t>(std::clamp(offset, 0, limit)));
        }
        r.Consume(2);
    }
    // Closes the last cell, so GlyphWidth can read offset i + 1 for the last character too.
    offsets_.push_back(static_cast<std::uint16_t>(limit));
}

int DigitFont::IndexOf(char c) const
{
    const std::size_t at = characters_.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Offsets 10 and 19 give 8 columns; equal or descending offsets give 0.
int DigitFont::GlyphWidth(int i) const { return std::max(0, offsets_[i + 1] - offsets_[i] - 1); }

static char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void DigitFont::Draw(int x, int y, std::string_view text, platform::Surface& dc) const
{
    const int h = glyphs_.Height();
    for (char c : text) {
        const int i = IndexOf(Capital(c));
        if (i < 0)
            continue;
        const int w = GlyphWidth(i);
        const platform::Rect src{offsets_[i], 0, offsets_[i] + w, h};
        const platform::Rect dest{x, y, x + w, y + h};
        // The AND must come first: it blackens the target where the mask is black, so the OR then
        // puts the glyph there without mixing in the background.
        mask_.DrawPart(dc, dest, src, platform::RasterOp::And);
        glyphs_.DrawPart(dc, dest, src, platform::RasterOp::Or);
        x += w;
    }
}

int DigitFont::Width(std::string_view text) const
{
    int width = 0;
    for (char c : text) {
        const int i = IndexOf(Capital(c));
        if (i >= 0)
            width += GlyphWidth(i);
    }
    return width;
}
