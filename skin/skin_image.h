#pragma once
// One decoded skin picture: a JPEG resource (or, for the start-up picture, a JPEG
// file) in memory as top-down blue-green-red rows, drawn with the platform's blits.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_module.h"

// The largest pixel buffer a picture may need (stride x height). A picture whose
// header asks for more is refused, so a corrupt size never reaches the allocator.
inline constexpr std::int64_t MaxSkinImageBytes = std::int64_t{1} << 28;

class SkinImage {
public:
    SkinImage() = default;
    virtual ~SkinImage() = default;
    SkinImage(const SkinImage&) = delete;
    SkinImage& operator=(const SkinImage&) = delete;
    SkinImage(SkinImage&&) noexcept = default;
    SkinImage& operator=(SkinImage&&) noexcept = default;

    // The JPEG resource of that name (any case) from the module, null meaning the
    // program. On any failure the picture is left empty, the message box "Error
    // opening JPEG resource (NAME)" is shown and the result is false.
    bool LoadJpegResource(std::string_view name, const platform::ResourceModule* module = nullptr);
    // A JPEG file; fails silently.
    bool LoadJpegFile(const std::string& path);
    // JPEG bytes from anywhere; fails silently. The two loaders above end here.
    bool LoadJpegBytes(std::span<const std::uint8_t> bytes);
    void Clear();

    bool IsEmpty() const { return !pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    platform::Size GetSize() const { return {width_, height_}; }
    // 3 for ordinary pictures, 4 for pictures with (premultiplied) alpha; other
    // counts are kept as decoded and never drawn.
    int Channels() const { return channels_; }
    int Stride() const { return stride_; }
    const std::uint8_t* Pixels() const { return pixels_.get(); }
    // The layout the blits need: 24 or 32 bits, top-down. Empty when the picture
    // cannot be drawn (empty, or a channel count other than 3 and 4).
    platform::PictureRef Picture() const;

    // The first three bytes of pixel (x, y) read as blue, green, red; black outside
    // the picture.
    platform::Color PixelAt(int x, int y) const;

    // The part of the picture under rect (picture coordinates) onto the same
    // rectangle of the surface, one to one.
    void DrawAt(platform::Surface& dc, const platform::Rect& rect, platform::RasterOp op) const;
    // The source rectangle of the picture into the destination rectangle, stretched
    // when the sizes differ. Source rows count from the top of the picture.
    void DrawPart(platform::Surface& dc, const platform::Rect& dest, const platform::Rect& src,
        platform::RasterOp op) const;
    // The whole picture at (0, 0).
    void DrawWhole(platform::Surface& dc, platform::RasterOp op) const;
    // The source rectangle blended over the destination (stretched) at the constant
    // opacity alpha. Allocates nothing.
    bool BlendPart(platform::Surface& dc, const platform::Rect& dest, const platform::Rect& src,
        std::uint8_t alpha) const;

private:
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int stride_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
    platform::PictureInfo header_;  // bitsPerPixel 0 when not drawable
};

// The background of a view over the face: buffer takes faceRect's size (kept when it
// already has it, so a repaint allocates nothing) and the part of the face under
// faceRect, one to one; what lies off the face, or all with no face, is black. False
// when faceRect is empty or the buffer cannot be made.
bool CopyFaceUnder(
    platform::MemorySurface& buffer, const SkinImage* face, const platform::Rect& faceRect);
