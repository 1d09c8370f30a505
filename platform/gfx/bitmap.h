#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace platform {

// Pixels are stored blue, green, red, and at 32 bits a fourth byte: the alpha of
// premultiplied pictures, unused otherwise. Rows are padded to a multiple of 4 bytes.
enum class RowOrder { TopDown, BottomUp };

struct PictureInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  // 24 or 32
    RowOrder order = RowOrder::TopDown;

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    int Stride() const { return (width * BytesPerPixel() + 3) & ~3; }
    std::size_t ByteSize() const { return static_cast<std::size_t>(Stride()) * height; }
};

// A device-independent picture that someone else owns: pixel memory and its layout.
// Rows are addressed from the top whatever the order in memory.
struct PictureRef {
    const std::uint8_t* bits = nullptr;
    PictureInfo info;

    bool IsEmpty() const { return bits == nullptr || info.width <= 0 || info.height <= 0; }
    const std::uint8_t* Row(int y) const
    {
        int memoryRow = info.order == RowOrder::TopDown ? y : info.height - 1 - y;
        return bits + static_cast<std::ptrdiff_t>(memoryRow) * info.Stride();
    }
};

// An owned picture of 24 or 32 bits per pixel, top-down or bottom-up.
class Bitmap {
public:
    Bitmap() = default;
    // Allocates zeroed pixels; a failed or empty allocation leaves an empty bitmap.
    Bitmap(int width, int height, int bitsPerPixel = 32, RowOrder order = RowOrder::TopDown);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Replaces the pixels by zeroed ones; false (and empty) when the size is absurd or
    // memory runs out.
    bool Allocate(int width, int height, int bitsPerPixel = 32, RowOrder order = RowOrder::TopDown);
    void Clear();

    bool IsEmpty() const { return !bits_; }
    int Width() const { return info_.width; }
    int Height() const { return info_.height; }
    Size GetSize() const { return {info_.width, info_.height}; }
    int BitsPerPixel() const { return info_.bitsPerPixel; }
    int Stride() const { return info_.Stride(); }
    RowOrder Order() const { return info_.order; }
    const PictureInfo& Info() const { return info_; }
    PictureRef Ref() const { return {bits_.get(), info_}; }

    std::uint8_t* Bits() { return bits_.get(); }
    const std::uint8_t* Bits() const { return bits_.get(); }
    // Row y counted from the top.
    std::uint8_t* Row(int y)
    {
        int memoryRow = info_.order == RowOrder::TopDown ? y : info_.height - 1 - y;
        return bits_.get() + static_cast<std::ptrdiff_t>(memoryRow) * Stride();
    }
    const std::uint8_t* Row(int y) const { return const_cast<Bitmap*>(this)->Row(y); }

    // Out-of-range points read black and ignore writes.
    Color PixelAt(int x, int y) const;
    std::uint8_t AlphaAt(int x, int y) const;  // 255 for 24-bit bitmaps
    void SetPixel(int x, int y, Color c, std::uint8_t alpha = 255);

private:
    std::unique_ptr<std::uint8_t[]> bits_;
    PictureInfo info_;
};

}  // namespace platform
