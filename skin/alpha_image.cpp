/*
 * Merges a colour picture and a mask into one premultiplied 32-bit bitmap ahead of time, so that
 * drawing is a single blend call. Both builders clear the old picture, store the constant alpha
 * and end in Merge, which does the pixel work; the pair version first decodes its two pictures and
 * needs them equal in size. The size is set only once the bitmap is allocated, so a failed build
 * leaves it at zero.
 */
#include "skin/alpha_image.h"

void AlphaImage::Clear()
{
    bitmap_.Clear();
    width_ = height_ = 0;
}

bool AlphaImage::Merge(const SkinImage& colour, const SkinImage& mask, int colourX, int colourY)
{
    const int w = mask.Width();
    const int h = mask.Height();
    if (colour.IsEmpty() || mask.IsEmpty() || colour.Channels() < 3 || mask.Channels() < 3)
        return false;
    if (!bitmap_.Allocate(w, h, 32, platform::RowOrder::BottomUp))
        return false;
    width_ = w;
    height_ = h;
    for (int i = 0; i < h; ++i) {
        const int maskY = h - 1 - i;
        // Widened to 64 bits because a large tile offset plus the row could overflow an int.
        const std::int64_t sheetY = std::int64_t{colourY} + maskY;
        // Row() counts from the top: bitmap row i from the bottom is picture row maskY.
        std::uint8_t* out = bitmap_.Row(maskY);
        const std::uint8_t* m = mask.Pixels() + static_cast<std::size_t>(maskY) * mask.Stride();
        const bool rowInside = sheetY >= 0 && sheetY < colour.Height();
        const std::uint8_t* c = rowInside
            ? colour.Pixels() + static_cast<std::size_t>(sheetY) * colour.Stride()
            : nullptr;
        for (int j = 0; j < w; ++j, out += 4, m += mask.Channels()) {
            const std::int64_t sheetX = std::int64_t{colourX} + j;
            // The loop header still advances out and m, so later pixels stay aligned.
            if (!rowInside || sheetX < 0 || sheetX >= colour.Width())
                continue;  // left transparent: the bitmap starts zeroed
            const std::uint8_t* p = c + static_cast<std::size_t>(sheetX) * colour.Channels();
            const unsigned a = m[0];
            // Division rounds down: colour 200 under alpha 128 gives 25600 / 255 = 100. No result
            // exceeds a, as premultiplied colour requires.
            out[0] = static_cast<std::uint8_t>(p[0] * a / 255);
            out[1] = static_cast<std::uint8_t>(p[1] * a / 255);
            out[2] = static_cast<std::uint8_t>(p[2] * a / 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return true;
}

bool AlphaImage::BuildFromPair(std::string_view colourName, std::string_view maskName,
    std::uint8_t constantAlpha, const platform::ResourceModule* module)
{
    Clear();
    constantAlpha_ = constantAlpha;
    SkinImage colour, mask;
    // Both loads run before the test, so a failed colour picture does not keep the mask from being
    // tried.
    const bool colourLoaded = colour.LoadJpegResource(colourName, module);
    const bool maskLoaded = mask.LoadJpegResource(maskName, module);
    if (!colourLoaded || !maskLoaded || colour.GetSize() != mask.GetSize())
        return false;
    return Merge(colour, mask, 0, 0);
}

bool AlphaImage::BuildFromSheet(
    const SkinImage& sheet, const SkinImage& mask, int x, int y, std::uint8_t constantAlpha)
{
    Clear();
    constantAlpha_ = constantAlpha;
    return Merge(sheet, mask, x, y);
}

bool AlphaImage::Draw(platform::Surface& dc, const platform::Rect& rect) const
{
    if (rect.right < 0 || rect.bottom < 0)
        return false;
    // A rectangle starting left of (above) 0 is drawn from 0, skipping the share of
    // the picture that lies beyond, truncated towards 0.
    int destX = rect.left, srcX = 0;
    if (rect.left < 0) {
        // Width 100 drawn from -50 to 150 gives 5000 / 200 = 25, so columns 25 to 100 fill 0 to
        // 150 at the same scale. The divisor is at least 1, as right is not negative here.
        srcX = static_cast<int>(
            -(std::int64_t{width_} * rect.left) / (std::int64_t{rect.right} - rect.left));
        destX = 0;
    }
    int destY = rect.top, srcY = 0;
    if (rect.top < 0) {
        srcY = static_cast<int>(
            -(std::int64_t{height_} * rect.top) / (std::int64_t{rect.bottom} - rect.top));
        destY = 0;
    }
    return dc.Blend(platform::Rect{destX, destY, rect.right, rect.bottom}, bitmap_.Ref(),
        platform::Rect{srcX, srcY, width_, height_}, constantAlpha_, platform::AlphaMode::PerPixel);
}
