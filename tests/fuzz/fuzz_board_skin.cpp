// BOARD and FIGURES come from skin libraries anyone can make: the skin loader must
// take any text, with any numbers, without reading outside its pictures. The input
// is BOARD, a zero byte, then FIGURES (without the zero byte, both are the input).
// The library's pictures are the program's digit font, under the shipped skin's names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/skin_library.h"
#include "platform/gfx/surface.h"
#include "platform/resources/resource_container.h"
#include "platform/resources/resource_module.h"
#include "skin/error_report.h"

namespace {

std::vector<platform::ResourceInput> Pictures()
{
    const platform::Resource* glyphs = platform::ResourceModule::Program().Find("JPEG", "digits");
    const platform::Resource* mask = platform::ResourceModule::Program().Find("JPEG", "digits_");
    if (glyphs == nullptr || mask == nullptr)
        std::abort();
    const std::vector<std::uint8_t> colour(glyphs->bytes.begin(), glyphs->bytes.end());
    const std::vector<std::uint8_t> alpha(mask->bytes.begin(), mask->bytes.end());
    std::vector<platform::ResourceInput> inputs;
    for (const char* name : {"F", "F_", "MARK1", "MARK2", "MARK3", "SQUARE", "SHADOW"})
        inputs.push_back({"JPEG", name, platform::NoResourceId, colour});
    inputs.push_back({"JPEG", "MARKMASK", platform::NoResourceId, alpha});
    for (const char* piece :
        {"BP", "BN", "BB", "BR", "BQ", "BK", "WP", "WN", "WB", "WR", "WQ", "WK"}) {
        inputs.push_back({"JPEG", piece, platform::NoResourceId, colour});
        inputs.push_back({"JPEG", std::string(piece) + "_MASK", platform::NoResourceId, alpha});
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<platform::ResourceInput> pictures = Pictures();
    SetSkinErrorReporter([](std::string_view) {});
    SetSkinLibraryReporter([](std::string_view, std::string_view) {});
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view board = input.substr(0, zero);
    const std::string_view figures =
        zero == std::string_view::npos ? input : input.substr(zero + 1);

    std::vector<platform::ResourceInput> inputs = pictures;
    inputs.push_back({"TXT", "BOARD", platform::NoResourceId, {board.begin(), board.end()}});
    inputs.push_back({"TXT", "FIGURES", platform::NoResourceId, {figures.begin(), figures.end()}});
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
    // Drawing every tile and sprite reads only inside their pictures.
    platform::MemorySurface surface(64, 64);
    skin.markTile.Draw(surface, 2, {0, 0});
    for (const SquareTile& tile : skin.squares)
        tile.Draw(surface, 1, {tile.X(), tile.Y()});
    for (const PieceSprite& sprite : skin.sprites)
        sprite.Plain().Draw(surface, platform::Rect{-5, -5, 40, 40});
    return 0;
}
