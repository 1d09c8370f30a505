// The flat board drawn from the shipped skin as the board view draws it: the board
// picture, the 64 square tiles, the pieces of the initial position centred on their
// squares. The picture is written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gfx/image_io.h"
#include "platform/gfx/surface.h"
#include "rules/piece.h"
#include "rules/square.h"
#include "skin/board_skin.h"
#include "tests/skin/board_skin_fixture.h"

namespace {

using platform::Color;
using platform::MemorySurface;
using platform::Point;
using platform::Rect;

// Square geometry of the flat board seen from White: column and row 1 to 8.
Rect SquareRect(const Rect& board, int square)
{
    const int w = board.Width(), h = board.Height();
    const int c = FileOf(square), r = RowOf(square);
    return {board.left + w * (c - 1) / 8, board.top + h * (r - 1) / 8, board.left + w * c / 8,
        board.top + h * r / 8};
}
Point SquareCentre(const Rect& board, int square)
{
    const double w = board.Width(), h = board.Height();
    return {static_cast<int>(board.left + w * (FileOf(square) - 0.5) / 8),
        static_cast<int>(board.top + h * (RowOf(square) - 0.5) / 8)};
}

Piece InitialPiece(int square)
{
    const int row = RowOf(square);
    const int file = FileOf(square);
    if (row == 1 || row == 8)
        return MakePiece(BackRank[file - 1], row == 1 ? Black : White);
    if (row == 2 || row == 7)
        return MakePiece(Pawn, row == 2 ? Black : White);
    return Empty;
}

int Brightness(Color c) { return c.r + c.g + c.b; }

using BoardRender = board_testing::SkinFolder;

TEST_F(BoardRender, InitialPositionFromTheShippedSkin)
{
    WriteShipped("skin/skin01.dll");
    BoardSkin skin;
    ASSERT_TRUE(LoadSkin(skin, SkinPaths{}));
    const SkinImage& picture = skin.BoardPicture(false);
    const Rect& board = skin.boardRect;
    MemorySurface s(picture.Width(), picture.Height(), 32);
    picture.DrawWhole(s, platform::RasterOp::Copy);
    MemorySurface bare(picture.Width(), picture.Height(), 32);
    picture.DrawWhole(bare, platform::RasterOp::Copy);

    // The tiles are cut from the board picture where their squares lie, so drawn over
    // it they change nothing; each covers its square of the board's geometry.
    for (int square = 0; square < 64; ++square) {
        const SquareTile& tile = skin.squares[static_cast<std::size_t>(square)];
        EXPECT_EQ(tile.Rect(), SquareRect(board, square)) << square;
        EXPECT_TRUE(tile.Draw(s, 1, Point{0, 0})) << square;
    }
    int changed = 0;
    for (int y = 0; y < picture.Height(); y += 3)
        for (int x = 0; x < picture.Width(); x += 3)
            changed +=
                std::abs(Brightness(s.PixelAt({x, y})) - Brightness(bare.PixelAt({x, y}))) > 6;
    EXPECT_EQ(changed, 0);

    for (int square = 0; square < 64; ++square) {
        const PieceSprite* sprite = skin.Sprite(InitialPiece(square));
        if (sprite == nullptr)
            continue;
        const Point c = SquareCentre(board, square);
        const int hw = board.Width() / 16, hh = board.Height() / 16;
        EXPECT_TRUE(sprite->Plain().Draw(s, Rect{c.x - hw, c.y - hh, c.x + hw, c.y + hh}));
    }
    const std::string folder = std::string(PALLOMAR_BINARY_DIR) + "/board_renders";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::SavePng(s.GetBitmap(), folder + "/initial_position.png"));

    // Empty squares show the board; a square's corner stays the board under a piece;
    // White's pieces are light and Black's dark.
    const auto at = [&](int square, int dx, int dy) {
        const Point c = SquareCentre(board, square);
        return s.PixelAt({c.x + dx, c.y + dy});
    };
    const auto bareAt = [&](int square, int dx, int dy) {
        const Point c = SquareCentre(board, square);
        return bare.PixelAt({c.x + dx, c.y + dy});
    };
    for (int square : {35 /* d5 */, 36 /* e4 */, 20 /* e6 */})
        EXPECT_EQ(at(square, 0, 0), bareAt(square, 0, 0)) << square;
    EXPECT_EQ(at(60, -27, -27), bareAt(60, -27, -27));
    EXPECT_NE(at(60, 0, 0), bareAt(60, 0, 0));                            // e1, the White king
    EXPECT_NE(at(4, 0, 0), bareAt(4, 0, 0));                              // e8, the Black king
    EXPECT_GT(Brightness(at(52, 0, 8)), Brightness(at(12, 0, 8)) + 150);  // e2 and e7 pawns
    EXPECT_GT(Brightness(at(59, 0, 8)), Brightness(at(3, 0, 8)) + 150);   // d1 and d8 queens

    // The board on the main face where the layout puts it, for a look at both together.
    SkinImage face;
    ASSERT_TRUE(face.LoadJpegResource("face2d"));
    MemorySurface onFace(face.Width(), face.Height(), 32);
    face.DrawWhole(onFace, platform::RasterOp::Copy);
    const Point display{148, 11};
    onFace.Copy(Rect::FromSize(display, s.GetSize()), s, Point{0, 0});
    EXPECT_TRUE(platform::SavePng(onFace.GetBitmap(), folder + "/board_on_face.png"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(PictureMessages().empty());
}

}  // namespace
