// Bitmap resources are whole .bmp files: any bytes must decode safely, and what
// decodes must be readable to its last pixel.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gfx/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::Bitmap bitmap;
    if (!platform::DecodeBmp(std::span<const std::uint8_t>(data, size), bitmap)) {
        if (!bitmap.IsEmpty())
            std::abort();
        return 0;
    }
    unsigned sum = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        sum += bitmap.PixelAt(bitmap.Width() - 1, y).r;
    return static_cast<int>(sum & 0);
}
