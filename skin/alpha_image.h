#pragma once
// A cut-out picture: a colour picture and a greyscale mask merged once into a 32-bit
// premultiplied bitmap, drawn with the platform's per-pixel alpha blend.

#include <cstdint>
#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"
#include "skin/skin_image.h"

class AlphaImage {
public:
    // Two JPEG resources of the module (null: the program): the colour picture and
    // its mask, whose blue byte is the alpha. False, and no bitmap, when either does
    // not decode (each failure shows its message) or the mask has another size.
    bool BuildFromPair(std::string_view colourName, std::string_view maskName,
        std::uint8_t constantAlpha, const platform::ResourceModule* module = nullptr);
    // A tile the size of the mask cut out of the sheet at (x, y). The part of the tile
    // that falls outside the sheet is transparent. False, and no bitmap, only when the
    // sheet or the mask is empty.
    bool BuildFromSheet(
        const SkinImage& sheet, const SkinImage& mask, int x, int y, std::uint8_t constantAlpha);
    void Clear();

    bool IsEmpty() const { return bitmap_.IsEmpty(); }
    platform::Size Size() const { return {width_, height_}; }
    std::uint8_t ConstantAlpha() const { return constantAlpha_; }
    // Bottom-up rows of blue, green, red premultiplied by the fourth byte, alpha.
    const platform::Bitmap& GetBitmap() const { return bitmap_; }

    // The whole picture stretched into rect. A rectangle reaching left of or above
    // the surface's origin starts the source part-way in, in proportion; one lying
    // wholly left of or above it (right or bottom below 0) draws nothing and gives false.
    bool Draw(platform::Surface& dc, const platform::Rect& rect) const;

private:
    // Row i of the bitmap (0 the bottom line), column j: the colour at
    // (colourX + j, colourY + height - 1 - i), the alpha from the mask at (j, height - 1 - i).
    bool Merge(const SkinImage& colour, const SkinImage& mask, int colourX, int colourY);

    int width_ = 0;
    int height_ = 0;
    platform::Bitmap bitmap_;
    std::uint8_t constantAlpha_ = 255;
};
