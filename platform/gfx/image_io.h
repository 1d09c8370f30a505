#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/bitmap.h"

namespace platform {

// A complete .bmp file (file header, 40-byte or later info header, 24 or 32 bits,
// uncompressed, either row order) into a bitmap keeping its bit count and row order.
// False with a reason in error for anything else or a truncated file.
bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap& out, std::string* error = nullptr);

// PNG files of a bitmap (written as 8-bit RGB) and back (read as 32 bits, top-down).
bool SavePng(const Bitmap& bitmap, const std::string& path);
bool LoadPng(const std::string& path, Bitmap& out);
// A PNG file's bytes, read the same way; false for anything that does not decode.
bool DecodePng(std::span<const std::uint8_t> file, Bitmap& out);

}  // namespace platform
