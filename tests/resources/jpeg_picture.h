#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One JPEG file decoded to RGB rows, for checking the committed pictures.
struct JpegPicture {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int components = 0;             // in the file: 1 greyscale, 3 colour
    bool baseline = false;          // the frame marker is SOF0 and the scans are sequential
    bool fullChroma = false;        // no chroma subsampling: every component at full size
    std::vector<std::uint8_t> rgb;  // width * height * 3, top row first

    const std::uint8_t* At(int x, int y) const
    {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
    int Luma(int x, int y) const
    {
        const std::uint8_t* p = At(x, y);
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    }
    double MeanLuma() const;
};

JpegPicture DecodeJpeg(const std::vector<std::uint8_t>& bytes);
