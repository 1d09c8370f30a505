/*
 * Allocates, copies and clears pixel memory, and reads or writes single pixels with bounds checks.
 * Allocate is the one place that obtains memory: it clears first and records the layout only on
 * success, so IsEmpty, which looks at bits_ alone, tells whether there are pixels. Copying goes
 * through it too, and so ends with an empty bitmap when memory runs out.
 */
#include "platform/gfx/bitmap.h"

#include <cstring>
#include <new>

namespace platform {

namespace {
// Large enough for any desktop the program meets, small enough that the byte count
// cannot overflow.
constexpr int MaxSide = 1 << 15;
}  // namespace

Bitmap::Bitmap(int width, int height, int bitsPerPixel, RowOrder order)
{
    Allocate(width, height, bitsPerPixel, order);
}

Bitmap::Bitmap(const Bitmap& other) { *this = other; }

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this == &other)
        return *this;
    if (other.IsEmpty()) {
        Clear();
        info_ = other.info_;
        return *this;
    }
    // The same layout gives the same stride, so all rows and their padding copy as one block.
    if (Allocate(other.Width(), other.Height(), other.BitsPerPixel(), other.Order()))
        std::memcpy(bits_.get(), other.bits_.get(), info_.ByteSize());
    return *this;
}

bool Bitmap::Allocate(int width, int height, int bitsPerPixel, RowOrder order)
{
    Clear();
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return false;
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    PictureInfo info{width, height, bitsPerPixel, order};
    // The trailing () zeroes the pixels, and nothrow turns a lack of memory into a null pointer.
    bits_.reset(new (std::nothrow) std::uint8_t[info.ByteSize()]());
    if (!bits_)
        return false;
    info_ = info;
    return true;
}

void Bitmap::Clear()
{
    bits_.reset();
    info_ = PictureInfo{};
}

Color Bitmap::PixelAt(int x, int y) const
{
    if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return {};
    // Row hides the order in memory; within a pixel blue comes first.
    const std::uint8_t* p = Row(y) + x * info_.BytesPerPixel();
    return {p[2], p[1], p[0]};
}

std::uint8_t Bitmap::AlphaAt(int x, int y) const
{
    if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    if (info_.bitsPerPixel != 32)
        return 255;
    return Row(y)[x * 4 + 3];
}

void Bitmap::SetPixel(int x, int y, Color c, std::uint8_t alpha)
{
    if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    std::uint8_t* p = Row(y) + x * info_.BytesPerPixel();
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    if (info_.bitsPerPixel == 32)
        p[3] = alpha;
}

}  // namespace platform
