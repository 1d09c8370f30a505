#include "skin/skin_image.h"

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/gfx/color.h"
#include "skin/error_report.h"

namespace {

// libjpeg's own error handler ends the process. This one jumps back to the decoder
// call, and treats warnings (data cut short, corrupt entropy data) as failures too:
// libjpeg would otherwise carry on and hand back a half-grey picture.
struct JpegErrorHandler {
    jpeg_error_mgr base;
    std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorHandler*>(info->err)->back, 1);
}

void OnJpegMessage(j_common_ptr info, int level)
{
    if (level < 0)
        JumpBack(info);
}

void Silently(j_common_ptr) { }

// What the decoder hands back, filled in place so that nothing of it lives in the
// frame that the error handler jumps into.
struct Decoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    int stride = 0;
    bool ycc = false;  // four components stored with the YCC transform
    std::unique_ptr<std::uint8_t[]> pixels;
};

// 1. parameters; 2. output layout by component count; 3. the size check; 4. every
// row straight into the buffer. No object with a destructor lives in this frame:
// the error handler may jump back into it from inside libjpeg.
bool Decode(std::span<const std::uint8_t> bytes, Decoded& out)
{
    jpeg_decompress_struct info;
    JpegErrorHandler errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpBack;
    errors.base.emit_message = OnJpegMessage;
    errors.base.output_message = Silently;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        out.pixels.reset();
        return false;
    }
    jpeg_create_decompress(&info);
    // Progressive pictures keep whole-picture buffers inside libjpeg; a corrupt size
    // must fail there instead of claiming gigabytes.
    info.mem->max_memory_to_use = MaxSkinImageBytes;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    switch (info.num_components) {
    case 1:
    case 3:
        info.out_color_space = JCS_EXT_BGR;
        break;
    case 4:
        // Red, green, blue, alpha. libjpeg gives the four samples through as they are
        // stored; a YCC-coded picture comes back with its colours inverted.
        out.ycc = info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = JCS_CMYK;
        break;
    default:
        info.out_color_space = info.jpeg_color_space;
        break;
    }
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.channels = info.output_components;
    const std::int64_t stride = (std::int64_t{out.width} * out.channels + 3) & ~std::int64_t{3};
    if (out.width <= 0 || out.height <= 0 || stride * out.height > MaxSkinImageBytes)
        JumpBack(reinterpret_cast<j_common_ptr>(&info));
    out.stride = static_cast<int>(stride);
    out.pixels.reset(
        new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride) * out.height]);
    if (!out.pixels)
        JumpBack(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.get() + static_cast<std::size_t>(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// (r, g, b, a) to premultiplied (b, g, r, a), rounding as (c * a + 1) >> 8.
void Premultiply(Decoded& d)
{
    const unsigned invert = d.ycc ? 255 : 0;
    for (int y = 0; y < d.height; ++y) {
        std::uint8_t* p = d.pixels.get() + static_cast<std::size_t>(y) * d.stride;
        for (int x = 0; x < d.width; ++x, p += 4) {
            const unsigned r = p[0] ^ invert, g = p[1] ^ invert, b = p[2] ^ invert, a = p[3];
            p[0] = static_cast<std::uint8_t>((b * a + 1) >> 8);
            p[1] = static_cast<std::uint8_t>((g * a + 1) >> 8);
            p[2] = static_cast<std::uint8_t>((r * a + 1) >> 8);
        }
    }
}

}  // namespace

void SkinImage::Clear()
{
    pixels_.reset();
    width_ = height_ = channels_ = stride_ = 0;
    header_ = platform::PictureInfo{};
}

bool SkinImage::LoadJpegBytes(std::span<const std::uint8_t> bytes)
{
    Clear();
    Decoded d;
    if (!Decode(bytes, d))
        return false;
    if (d.channels == 4)
        Premultiply(d);
    width_ = d.width;
    height_ = d.height;
    channels_ = d.channels;
    stride_ = d.stride;
    pixels_ = std::move(d.pixels);
    header_.width = width_;
    header_.height = height_;
    header_.bitsPerPixel = channels_ == 3 || channels_ == 4 ? channels_ * 8 : 0;
    header_.order = platform::RowOrder::TopDown;
    return true;
}

bool SkinImage::LoadJpegResource(std::string_view name, const platform::ResourceModule* module)
{
    Clear();
    const platform::Resource* resource = platform::FindResourceIn(module, "jpeg", name);
    if (resource == nullptr || !LoadJpegBytes(resource->bytes)) {
        ReportSkinError("Error opening JPEG resource (" + std::string(name) + ")");
        return false;
    }
    return true;
}

bool SkinImage::LoadJpegFile(const std::string& path)
{
    Clear();
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    if (size <= 0 || size > MaxSkinImageBytes)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return LoadJpegBytes(bytes);
}

platform::PictureRef SkinImage::Picture() const
{
    if (!pixels_ || header_.bitsPerPixel == 0)
        return {};
    return {pixels_.get(), header_};
}

platform::Color SkinImage::PixelAt(int x, int y) const
{
    if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_ || channels_ < 3)
        return {};
    const std::uint8_t* p = pixels_.get() + static_cast<std::size_t>(y) * stride_ +
        static_cast<std::size_t>(x) * channels_;
    return platform::Rgb(p[2], p[1], p[0]);
}

void SkinImage::DrawAt(
    platform::Surface& dc, const platform::Rect& rect, platform::RasterOp op) const
{
    DrawPart(dc, rect, rect, op);
}

void SkinImage::DrawPart(platform::Surface& dc, const platform::Rect& dest,
    const platform::Rect& src, platform::RasterOp op) const
{
    dc.Stretch(dest, Picture(), src, op);
}

void SkinImage::DrawWhole(platform::Surface& dc, platform::RasterOp op) const
{
    const platform::Rect whole{0, 0, width_, height_};
    DrawPart(dc, whole, whole, op);
}

bool SkinImage::BlendPart(platform::Surface& dc, const platform::Rect& dest,
    const platform::Rect& src, std::uint8_t alpha) const
{
    return dc.Blend(dest, Picture(), src, alpha, platform::AlphaMode::Constant);
}

bool CopyFaceUnder(
    platform::MemorySurface& buffer, const SkinImage* face, const platform::Rect& faceRect)
{
    const int width = faceRect.Width();
    const int height = faceRect.Height();
    if (width <= 0 || height <= 0)
        return false;
    const platform::Size size = buffer.GetSize();
    if (buffer.IsNull() || size.width != width || size.height != height) {
        if (!buffer.Create(width, height, 32))
            return false;
    }
    buffer.Fill(platform::Rect{0, 0, width, height}, platform::Rgb(0, 0, 0));
    if (face == nullptr || face->IsEmpty())
        return true;
    const platform::Rect part =
        faceRect.Intersection(platform::Rect{0, 0, face->Width(), face->Height()});
    if (!part.IsEmpty())
        face->DrawPart(
            buffer, part.Offset(-faceRect.left, -faceRect.top), part, platform::RasterOp::Copy);
    return true;
}
