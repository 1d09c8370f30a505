#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Weights on the usual 100..900 scale.
inline constexpr int FontWeightNormal = 400;
inline constexpr int FontWeightBold = 700;

// Screen resolution the point sizes are converted with.
inline constexpr int ScreenDpi = 96;

struct FontMetrics {
    int ascent = 0;            // baseline to the top of the cell
    int descent = 0;           // baseline to the bottom of the cell
    int height = 0;            // ascent + descent: the height of a line of text
    int averageCharWidth = 0;  // as dialogs measure it (the 52 Latin letters)
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// One rendered glyph: 8-bit coverage rows, placed relative to the pen position on
// the baseline (left to the right, top upwards).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* coverage = nullptr;  // width * height bytes, owned by the font
};

// A font of one family, em height in pixels and weight. The family names the
// dialogs and skins ask for ("Times New Roman", "MS Sans Serif", "System") are
// served by installed metric-compatible families; glyphs the face lacks come from
// a fallback face. Glyphs are rendered once and kept, so measuring and drawing
// allocate nothing once a text's characters have been seen.
// When no face can be opened at all the font is still usable: it measures with
// estimated metrics and draws nothing. Fonts are made on any thread but measured
// and drawn on the desktop thread only (the glyph cache has no lock).
class Font : public std::enable_shared_from_this<Font> {
public:
    // Em height in pixels (the character height, not the line height).
    static std::shared_ptr<Font> Create(
        std::string_view family, int pixelHeight, int weight = FontWeightNormal);
    // Size in tenths of a point at the screen resolution: 120 gives 16 pixels.
    static std::shared_ptr<Font> CreatePoint(
        std::string_view family, int tenthsOfPoint, int weight = FontWeightNormal);
    // The system font: what surfaces and controls draw with when nobody set one.
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A face could be opened: the font draws (with its own face or a fallback).
    bool IsValid() const { return face_ != nullptr; }
    const std::string& Family() const { return family_; }
    // The family of the face that really draws; empty when none could be opened. The
    // program's standard error says once per family when it is not Family() itself.
    const std::string& FaceFamily() const { return faceFamily_; }
    // Neither the family asked for nor its stand-in (SubstituteFamily) is installed:
    // FaceFamily() is whatever the desktop offered in their place.
    bool IsFallback() const { return isFallback_; }
    int PixelHeight() const { return pixelHeight_; }
    int Weight() const { return weight_; }
    const FontMetrics& Metrics() const { return metrics_; }

    // The glyph cache is not part of the font's value: measuring and drawing are
    // const, as the drawing contexts hold fonts by const reference.
    const Glyph& GlyphFor(char32_t cp) const;
    // Width of the text (sum of advances, no kerning) and the line height.
    TextExtent Extent(std::string_view utf8) const;

    // The installed family that stands in for a requested one, before matching.
    static std::string_view SubstituteFamily(std::string_view family);

private:
    struct Face;
    struct CachedGlyph {
        Glyph glyph;
        std::vector<std::uint8_t> pixels;
        bool loaded = false;
    };

    Font(std::string_view family, int pixelHeight, int weight);
    void Open();
    void Render(char32_t cp, CachedGlyph& slot) const;

    // Latin, Greek and Cyrillic sit in a flat table; other code points in a map.
    static constexpr char32_t FlatGlyphs = 0x500;

    std::string family_;
    std::string faceFamily_;
    bool isFallback_ = false;
    int pixelHeight_;
    int weight_;
    FontMetrics metrics_;
    std::unique_ptr<Face> face_;
    mutable std::unique_ptr<Face> fallback_;
    mutable bool fallbackTried_ = false;
    mutable std::vector<CachedGlyph> flat_;
    mutable std::unordered_map<char32_t, CachedGlyph> others_;
};

}  // namespace platform
