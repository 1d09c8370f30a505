// BOARD and FIGURES come from skin libraries anyone can make: the skin loader must
// take any text, with any numbers, without reading outside its pictures. The input
// is BOARD, a zero byte, then FIGURES (without the zero byte, both are the input).
// The library's pictures, under the shipped skin's names, are small ones made once
// (a board of 16 x 16, square sheets, marks and pieces of 4 x 4 with their masks; the
// mark's mask is 8 x 8, so its cut-out reaches past its sheets), so that a run is a
// parse and small decodes and cut-outs in memory, over a thousand a second; the
// rectangles of a skin's text reach outside them as easily as before.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/resources/resource_container.h"
#include "platform/resources/resource_module.h"
#include "skin/board_skin.h"
#include "skin/error_report.h"
#include "tests/skin/skin_fixture.h"

namespace {

// Colour that changes across the picture, so that cut-outs and masks differ by place.
std::vector<std::uint8_t> Picture(int size, int seed)
{
    return skin_testing::EncodeJpeg(size, size, 3, [seed](int x, int y, JSAMPLE* out) {
        out[0] = static_cast<JSAMPLE>(x * 4 + seed);
        out[1] = static_cast<JSAMPLE>(y * 4);
        out[2] = static_cast<JSAMPLE>((x ^ y) * 8 + seed);
    });
}

// A mask: opaque in its middle, clear at its edges.
std::vector<std::uint8_t> Mask(int size)
{
    return skin_testing::EncodeJpeg(size, size, 3, [size](int x, int y, JSAMPLE* out) {
        const bool inside = x > size / 4 && x < size * 3 / 4 && y > size / 4 && y < size * 3 / 4;
        out[0] = out[1] = out[2] = inside ? 255 : 0;
    });
}

std::vector<platform::ResourceInput> Pictures()
{
    std::vector<platform::ResourceInput> inputs;
    inputs.push_back({"JPEG", "F", platform::NoResourceId, Picture(16, 0)});
    inputs.push_back({"JPEG", "F_", platform::NoResourceId, Picture(16, 50)});
    int seed = 0;
    for (const char* name : {"MARK1", "MARK2", "MARK3", "SQUARE", "SHADOW"})
        inputs.push_back({"JPEG", name, platform::NoResourceId, Picture(4, seed += 20)});
    inputs.push_back({"JPEG", "MARKMASK", platform::NoResourceId, Mask(8)});
    const std::vector<std::uint8_t> pieceMask = Mask(4);
    for (const char* piece :
        {"BP", "BN", "BB", "BR", "BQ", "BK", "WP", "WN", "WB", "WR", "WQ", "WK"}) {
        inputs.push_back({"JPEG", piece, platform::NoResourceId, Picture(4, seed += 10)});
        inputs.push_back({"JPEG", std::string(piece) + "_MASK", platform::NoResourceId, pieceMask});
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The pictures are made once; a run puts its two texts in the last two places.
    static std::vector<platform::ResourceInput> inputs = [] {
        std::vector<platform::ResourceInput> made = Pictures();
        made.push_back({"TXT", "BOARD", platform::NoResourceId, {}});
        made.push_back({"TXT", "FIGURES", platform::NoResourceId, {}});
        return made;
    }();
    static platform::MemorySurface surface(12, 12);
    SetSkinErrorReporter([](std::string_view) {});
    SetSkinLibraryReporter([](std::string_view, std::string_view) {});
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view board = input.substr(0, zero);
    const std::string_view figures =
        zero == std::string_view::npos ? input : input.substr(zero + 1);

    inputs[inputs.size() - 2].bytes.assign(board.begin(), board.end());
    inputs[inputs.size() - 1].bytes.assign(figures.begin(), figures.end());
    const auto library =
        platform::ResourceModule::FromBytes(platform::BuildResourceContainer(inputs), "fuzz");
    if (!library)
        std::abort();

    BoardSkin skin;
    const bool loaded = ReadSkin(skin, *library, *library, *library);
    // What the board view relies on: a drawable skin has its rectangle on its picture.
    const platform::Rect picture{0, 0, skin.boardPicture.Width(), skin.boardPicture.Height()};
    if (loaded &&
        (skin.boardRect.IsEmpty() || skin.boardRect.Intersection(picture) != skin.boardRect))
        std::abort();
    // Drawing every tile and sprite reads only inside their pictures; the surface is
    // smaller than the board picture and each sprite is stretched over its edge.
    skin.markTile.Draw(surface, 2, {0, 0});
    for (const SquareTile& tile : skin.squares)
        tile.Draw(surface, 1, {tile.X(), tile.Y()});
    for (const PieceSprite& sprite : skin.sprites)
        sprite.Plain().Draw(surface, platform::Rect{-2, -2, 7, 7});
    return 0;
}
