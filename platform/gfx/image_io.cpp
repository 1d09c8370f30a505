/*
 * Reads BMP files from memory, writes bitmaps as PNG files and reads PNGs back through libpng.
 * Each reader clears out first, so a failure leaves an empty bitmap and not an old picture.
 * DecodeBmp checks the header fields against the file's length before it allocates or copies.
 * LoadPng and DecodePng differ in how the read begins and share FinishPngRead, while SavePng uses
 * libpng's lower-level interface, whose errors jump back to the setjmp point.
 */
#include "platform/gfx/image_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at)
{
    // The caller makes sure that at + 3 is inside the file. Only the top byte needs the cast: 128
    // or more shifted by 24 does not fit an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
        (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap& out, std::string* error)
{
    out.Clear();
    constexpr std::size_t FileHeader = 14;
    // The fields read below all lie inside these 54 bytes, so Le16 and Le32 need no checks of
    // their own.
    if (file.size() < FileHeader + 40)
        return Fail(error, "too short for a bitmap file");
    if (file[0] != 'B' || file[1] != 'M')
        return Fail(error, "not a bitmap file (no BM signature)");
    std::uint32_t pixelsAt = Le32(file, 10);
    std::uint32_t headerSize = Le32(file, FileHeader);
    if (headerSize < 40 || headerSize > file.size() - FileHeader)
        return Fail(error, "unknown bitmap header");
    auto width = static_cast<std::int32_t>(Le32(file, FileHeader + 4));
    auto height = static_cast<std::int32_t>(Le32(file, FileHeader + 8));
    std::uint16_t planes = Le16(file, FileHeader + 12);
    std::uint16_t bits = Le16(file, FileHeader + 14);
    std::uint32_t compression = Le32(file, FileHeader + 16);
    if (planes != 1)
        return Fail(error, "bitmap with more than one plane");
    if (bits != 24 && bits != 32)
        return Fail(error, "only 24- and 32-bit bitmaps are read");
    // 32-bit pictures may say "bit fields" for the usual blue-green-red masks.
    if (compression != 0 && !(compression == 3 && bits == 32))
        return Fail(error, "compressed bitmap");
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return Fail(error, "bitmap without pixels");
    // A negative height marks rows stored from the top.
    RowOrder order = height < 0 ? RowOrder::TopDown : RowOrder::BottomUp;
    int rows = height < 0 ? -height : height;
    if (width > 32768 || rows > 32768)
        return Fail(error, "bitmap too large");
    PictureInfo info{width, rows, bits, order};
    // After the first test the subtraction cannot wrap. A 24-bit picture 3 wide and 2 high has
    // rows of 9 bytes padded to 12, so it needs 24 bytes.
    if (pixelsAt > file.size() || file.size() - pixelsAt < info.ByteSize())
        return Fail(error, "bitmap file cut short");
    if (!out.Allocate(width, rows, bits, order))
        return Fail(error, "no memory for the bitmap");
    // BMP rows are padded to 4 bytes just as Stride pads them, so one block copy does.
    std::memcpy(out.Bits(), file.data() + pixelsAt, info.ByteSize());
    return true;
}

bool SavePng(const Bitmap& bitmap, const std::string& path)
{
    if (bitmap.IsEmpty())
        return false;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Built before setjmp, because a jump out of libpng must not skip the destructor of an object
    // made after it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, bitmap.Width(), bitmap.Height(), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int bpp = bitmap.Info().BytesPerPixel();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* s = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, s += bpp) {
            // PNG wants red first; a fourth source byte is dropped.
            row[x * 3 + 0] = s[2];
            row[x * 3 + 1] = s[1];
            row[x * 3 + 2] = s[0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes may still sit in the stdio buffer, so a full disk can first show here.
    return std::fflush(f.get()) == 0;
}

namespace {

// The rest of a read begun on image: its pixels as 32 bits, top-down.
bool FinishPngRead(png_image& image, Bitmap& out)
{
    // The byte order of a 32-bit Bitmap, so libpng decodes straight into its memory.
    image.format = PNG_FORMAT_BGRA;
    if (!out.Allocate(static_cast<int>(image.width), static_cast<int>(image.height), 32)) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, out.Bits(), out.Stride(), nullptr)) {
        png_image_free(&image);
        out.Clear();
        return false;
    }
    return true;
}

}  // namespace

bool LoadPng(const std::string& path, Bitmap& out)
{
    out.Clear();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    return FinishPngRead(image, out);
}

bool DecodePng(std::span<const std::uint8_t> file, Bitmap& out)
{
    out.Clear();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // An empty span may hold a null pointer, so it is turned away first.
    if (file.empty() || !png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    return FinishPngRead(image, out);
}

}  // namespace platform
