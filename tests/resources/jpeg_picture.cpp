/*
 * Decodes a JPEG held in memory into packed RGB with libjpeg and notes how the file was coded.
 * DecodeJpeg checks the leading bytes, has DecodeInto run the library, then narrows the baseline
 * flag with the marker found by FrameMarker. A libjpeg error goes through OnError, which jumps
 * back into DecodeInto, so failure reaches the caller as ok == false with a message and the
 * process lives on.
 */
#include "jpeg_picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// base has to stay the first member: OnError casts the jpeg_error_mgr pointer that libjpeg holds
// back to an ErrorTrap.
struct ErrorTrap {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    // error_exit must not return to libjpeg, so the text is formatted first and control then
    // leaves by the jump.
    std::longjmp(trap->jump, 1);
}

// The marker that starts the frame (0xC0 baseline, 0xC2 progressive, ...), found by
// walking the segments from the start of the file; 0 when there is none.
int FrameMarker(const std::vector<std::uint8_t>& b)
{
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF)
            return 0;
        const int marker = b[i + 1];
        // C4, C8 and CC fall inside the range but do not start a frame.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        if (marker == 0xDA)
            return 0;
        // The length counts its own two bytes but not the marker's: FF E0 00 10 moves i on by 2 +
        // 16 = 18.
        i += 2 + ((b[i + 2] << 8) | b[i + 3]);
    }
    return 0;
}

// Kept apart from DecodeJpeg so that nothing with a destructor lives across setjmp.
bool DecodeInto(const std::vector<std::uint8_t>& bytes, JpegPicture& out, char* error)
{
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    cinfo.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = OnError;
    trap.message[0] = '\0';
    if (setjmp(trap.jump)) {
        std::snprintf(error, JMSG_LENGTH_MAX, "%s", trap.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.components = cinfo.num_components;
    out.baseline = !cinfo.progressive_mode && !cinfo.arith_code && cinfo.data_precision == 8;
    out.fullChroma = true;
    for (int i = 0; i < cinfo.num_components; ++i)
        out.fullChroma = out.fullChroma &&
            cinfo.comp_info[i].h_samp_factor == cinfo.max_h_samp_factor &&
            cinfo.comp_info[i].v_samp_factor == cinfo.max_v_samp_factor;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[static_cast<size_t>(cinfo.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

double JpegPicture::MeanLuma() const
{
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += Luma(x, y);
    return width * height > 0 ? sum / (width * height) : 0;
}

JpegPicture DecodeJpeg(const std::vector<std::uint8_t>& bytes)
{
    JpegPicture out;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        out.error = "not a JPEG file";
        return out;
    }
    char error[JMSG_LENGTH_MAX] = {};
    out.ok = DecodeInto(bytes, out, error);
    if (!out.ok) {
        out.error = error;
        return out;
    }
    // Eight-bit extended sequential files (0xC1) pass the test in DecodeInto, so the marker has
    // the last word.
    out.baseline = out.baseline && FrameMarker(bytes) == 0xC0;
    return out;
}
