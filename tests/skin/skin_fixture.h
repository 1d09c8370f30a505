#pragma once
// Small JPEG pictures made on the spot, resource modules holding them, and a
// recorder of the skin's failure messages.

#include <jpeglib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/resource_container.h"
#include "platform/resources/resource_module.h"
#include "skin/error_report.h"

namespace skin_testing {

// Samples of pixel (x, y): components values (grey; red, green, blue; or four).
using SampleFn = std::function<void(int x, int y, JSAMPLE* out)>;

// A baseline JPEG at quality 100 of 1 to 4 components; 4 are stored as they are, or
// with ycc through the YCC transform (of their first three inverted, as libjpeg does).
inline std::vector<std::uint8_t> EncodeJpeg(
    int width, int height, int components, const SampleFn& sample, bool ycc = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE
        : components == 3                 ? JCS_RGB
        : components == 4                 ? JCS_CMYK
                                          : JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    if (ycc)
        jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 100, TRUE);
    // Full-resolution colour, so that sharp edges between colours stay exact enough.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            sample(x, static_cast<int>(info.next_scanline), row.data() + x * components);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

inline std::vector<std::uint8_t> SolidJpeg(
    int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return EncodeJpeg(width, height, 3, [=](int, int, JSAMPLE* out) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
    });
}

inline std::vector<std::uint8_t> GreyJpeg(int width, int height, std::uint8_t grey)
{
    return EncodeJpeg(width, height, 1, [=](int, int, JSAMPLE* out) { out[0] = grey; });
}

struct NamedBytes {
    std::string type;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

inline std::unique_ptr<platform::ResourceModule> Module(const std::vector<NamedBytes>& resources)
{
    std::vector<platform::ResourceInput> inputs;
    for (const NamedBytes& r : resources)
        inputs.push_back({r.type, r.name, platform::NoResourceId, r.bytes});
    return platform::ResourceModule::FromBytes(platform::BuildResourceContainer(inputs), "fixture");
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Collects the messages the skin would show, for as long as it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetSkinErrorReporter(&Record);
        Messages().clear();
    }
    ~MessageRecorder() { SetSkinErrorReporter(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Record(std::string_view text) { Messages().emplace_back(text); }
    SkinErrorReporter previous_ = nullptr;
};

}  // namespace skin_testing
