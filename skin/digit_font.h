#pragma once
// The small bitmap font of the clocks and the move list: the characters of one
// picture side by side, named by a script (DIGITS) of character and x offset lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/skin_image.h"

class DigitFont {
public:
    // Reads the script (TXT resource) and decodes its two pictures, glyphs and mask.
    // A missing script shows "can't find resources: NAME" and leaves a font without
    // characters, which draws nothing.
    void Load(std::string_view scriptName, const platform::ResourceModule* module = nullptr);
    // The same from script text already at hand (the pictures still come from module).
    void LoadText(std::string_view script, const platform::ResourceModule* module = nullptr);

    // Draws text with its top-left corner at (x, y): letters as capitals, characters
    // the font lacks skipped without taking room. Each glyph is the mask ANDed, then
    // the glyph ORed over it.
    void Draw(int x, int y, std::string_view text, platform::Surface& dc) const;
    // How wide Draw makes text.
    int Width(std::string_view text) const;
    int Height() const { return glyphs_.Height(); }

    const std::string& Characters() const { return characters_; }
    // One offset per character, then the glyph picture's width.
    const std::vector<std::uint16_t>& Offsets() const { return offsets_; }
    const SkinImage& Glyphs() const { return glyphs_; }

private:
    // Index of c (already upper-case) in the font; -1 when it has none.
    int IndexOf(char c) const;
    // Character i's drawn width: its cell less the gap column, never below 0.
    int GlyphWidth(int i) const;

    SkinImage glyphs_;
    SkinImage mask_;
    std::string characters_;
    std::vector<std::uint16_t> offsets_;
};
