/*
 * Checks the skin loader from its text parsers up to whole libraries. The first tests feed the
 * board and figure texts to the parsers directly, both as shipped and deliberately malformed. The
 * fixture tests then put a library into a scratch start folder, call LoadSkin, and compare the
 * filled skin and the messages shown with what is expected. The last ones damage the library,
 * first in chosen ways with exact messages, then at random from a fixed seed.
 */
#include "skin/board_skin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/files/program_folders.h"
#include "platform/registry/registry_key.h"
#include "platform/text/ascii.h"
#include "rules/piece.h"
#include "tests/skin/board_skin_fixture.h"

namespace {

using board_testing::Resources;
using board_testing::Shown;
using platform::Point;
using platform::Rect;

// Binary mode keeps the line ends as stored, which the line-end checks below rely on. A missing
// file gives an empty string.
std::string SourceText(const char* name)
{
    std::ifstream in(
        std::string(PALLOMAR_SOURCE_DIR) + "/skins/skin01/txt/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SpriteIndex, BlackPiecesFirstThenWhiteAndNoneForEmptyCodes)
{
    // The expected values fit six places per colour: the White queen is 10 and the White king 11,
    // while Black starts at 0 with the pawn. A colour bit on a code without a piece must still
    // give -1, or it would index the sprites wrongly.
    EXPECT_EQ(SpriteIndex(MakePiece(Queen, White)), 10);
    EXPECT_EQ(SpriteIndex(MakePiece(Knight, Black)), 1);
    EXPECT_EQ(SpriteIndex(MakePiece(Pawn, Black)), 0);
    EXPECT_EQ(SpriteIndex(MakePiece(King, White)), 11);
    EXPECT_EQ(SpriteIndex(Empty), -1);
    EXPECT_EQ(SpriteIndex(NoPiece), -1);
    EXPECT_EQ(SpriteIndex(NoPiece | WhiteBit), -1);
    EXPECT_EQ(SpriteIndex(WhiteBit), -1);
}

TEST(SkinTexts, TheShippedBoardGivesItsPicturesRectangleAndSquares)
{
    const std::string text = SourceText("BOARD.txt");
    const BoardText board = ParseBoardText(text);
    // 69 fits the five leading lines (volume, flat, outline, mark, squares) plus 64 square lines.
    EXPECT_EQ(board.lineCount, 69);
    EXPECT_EQ(board.volumePicture, "F");
    EXPECT_EQ(board.volumeNumbers[2], 476);
    EXPECT_DOUBLE_EQ(board.volumeScale[1], 1.0);
    EXPECT_EQ(board.flatPicture, "F");
    EXPECT_EQ(board.boardRect, (Rect{28, 28, 476, 476}));
    EXPECT_EQ(board.outline[2], (Point{476, 476}));
    EXPECT_EQ(board.mark, (std::array<std::string, 4>{"MARK1", "MARK2", "MARK3", "MARKMASK"}));
    ASSERT_EQ(board.squares.size(), 64u);
    EXPECT_EQ(board.squares[0].x, 28);
    EXPECT_EQ(board.squares[63].mask, "SQUARE");
    // The board is 476 - 28 = 448 pixels wide, so a square takes 56, and the last one starts at 28
    // + 7 * 56 = 420.
    EXPECT_EQ(board.squares[63].x, 420);
    EXPECT_EQ(board.squares[63].y, 420);

    // Line feeds alone, or carriage returns alone, read the same.
    std::string lf, cr;
    // lf loses the carriage returns and cr loses the line feeds, so each copy has a single kind of
    // line end.
    for (char c : text) {
        if (c != '\r')
            lf += c;
        if (c != '\n')
            cr += c;
    }
    for (const std::string& other : {lf, cr}) {
        const BoardText same = ParseBoardText(other);
        EXPECT_EQ(same.boardRect, board.boardRect);
        ASSERT_EQ(same.squares.size(), 64u);
        EXPECT_EQ(same.squares[63].y, 420);
    }
}

TEST(SkinTexts, ShortLinesLettersHugeNumbersAndExtraLinesAreBounded)
{
    // Each line is short or wrong in its own way: volume has no fields, flat has a number too
    // large for an int and then a letter, outline has one point, mark has one name, and the last
    // square has only its own name.
    const BoardText board = ParseBoardText("volume\r\nflat F -99999999999 x 5 5\r\n"
                                           "outline 1 2\r\nmark A\r\n\r\nsquares S\r\n"
                                           "a8 M 2147483647 -2147483648\r\nb8");
    EXPECT_EQ(board.volumePicture, "");
    EXPECT_EQ(board.flatPicture, "F");
    // A number field of letters reads 0, and so does every number after it.
    EXPECT_EQ(board.boardRect, (Rect{-MaxSkinCoordinate, 0, 0, 0}));
    EXPECT_EQ(board.outline[0], (Point{1, 2}));
    // Points that the line does not reach stay at zero.
    EXPECT_EQ(board.outline[1], (Point{0, 0}));
    EXPECT_EQ(board.mark[0], "A");
    EXPECT_EQ(board.mark[3], "");
    EXPECT_EQ(board.squareSheets[0], "S");  // the blank line is passed over
    // A line with nothing but a square name still counts as a square; its mask is empty.
    ASSERT_EQ(board.squares.size(), 2u);
    // 2147483647 fits an int, yet it is cut to the coordinate limit, as is the negative number
    // after it.
    EXPECT_EQ(board.squares[0].x, MaxSkinCoordinate);
    EXPECT_EQ(board.squares[0].y, -MaxSkinCoordinate);
    EXPECT_EQ(board.squares[1].mask, "");

    std::string many = SourceText("BOARD.txt");
    // The shipped text already fills the 64 squares, so these 100 extra lines must add nothing.
    for (int i = 0; i < 100; ++i)
        many += "z9 SQUARE 1 1\r\n";
    EXPECT_EQ(ParseBoardText(many).squares.size(), 64u);
}

TEST(SkinTexts, FiguresLinesGiveNamesPicturesAndAnchors)
{
    const FiguresText figures = ParseFiguresText(SourceText("FIGURES.txt"));
    EXPECT_DOUBLE_EQ(figures.scale[0], 1.0);
    ASSERT_EQ(figures.pieces.size(), 12u);
    // Place 10 is also what SpriteIndex gives for the White queen, so the order of the lines in
    // the text has to match the sprite order.
    const FigureLine& queen = figures.pieces[10];
    EXPECT_EQ(queen.name, "WhiteQueen");
    EXPECT_EQ(queen.plainColour, "WQ");
    EXPECT_EQ(queen.plainMask, "WQ_MASK");
    EXPECT_EQ(queen.shadowColour, "SHADOW");
    EXPECT_EQ(queen.shadowAnchor, (Point{3, 3}));

    // A line is read up to 512 characters; the rest of a longer one is the next line.
    const std::string longName(600, 'n');
    const FiguresText cut = ParseFiguresText("1 1\r\n" + longName +
        " a b c d e f g 1 2 3 4 5 6\r\n"
        "BlackKnight BN BN_MASK SHADOW BN_MASK BN BN_MASK BN_MASK 0 0 3 3 0 0\r\n");
    // The 600 letters split into 512 and 88, so one overlong line yields two pieces, and
    // BlackKnight makes the third.
    ASSERT_EQ(cut.pieces.size(), 3u);
    EXPECT_EQ(cut.pieces[0].name, std::string(512, 'n'));
    // The first part is all name, so nothing is left for its picture fields.
    EXPECT_EQ(cut.pieces[0].volumeColour, "");
    EXPECT_EQ(cut.pieces[1].name, std::string(88, 'n'));
    // The second part carries the seven names a to g and the numbers 1 to 6; the shape takes the
    // last name and the last pair.
    EXPECT_EQ(cut.pieces[1].shapePicture, "g");
    EXPECT_EQ(cut.pieces[1].shapeAnchor, (Point{5, 6}));
    EXPECT_EQ(cut.pieces[2].name, "BlackKnight");
    EXPECT_TRUE(ParseFiguresText("").pieces.empty());
}

using SkinLoading = board_testing::SkinFolder;

TEST_F(SkinLoading, AnEmptyRegistryNamesTheDefaultLibraryThreeTimes)
{
    platform::RegistryKey key;
    key.OpenUserKey("Software\\Quillfen\\Pallomar");
    const SkinPaths empty = ReadSkinPaths(key);
    EXPECT_EQ(empty.board, "skin\\skin01.dll");
    EXPECT_EQ(empty.plain, "skin\\skin01.dll");
    EXPECT_EQ(empty.volume, "skin\\skin01.dll");
    // Only two of the three paths are written, which shows that each falls back to the default on
    // its own.
    ASSERT_TRUE(key.WriteString("skin\\board", "skin\\wood.dll"));
    ASSERT_TRUE(key.WriteString("skin\\volume", "skin\\glass.dll"));
    // Called without a key, it must find the values just written through the open one.
    const SkinPaths named = ReadSkinPaths();
    EXPECT_EQ(named.board, "skin\\wood.dll");
    EXPECT_EQ(named.plain, "skin\\skin01.dll");
    EXPECT_EQ(named.volume, "skin\\glass.dll");
}

TEST_F(SkinLoading, TheShippedSkinFillsEverything)
{
    WriteShipped("skin/skin01.dll");
    BoardSkin skin;
    // The registry is still empty here, so the paths are the default ones, where the library was
    // just written.
    ASSERT_TRUE(LoadSkin(skin, ReadSkinPaths()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(PictureMessages().empty());
    EXPECT_TRUE(skin.CanDraw());
    EXPECT_EQ(skin.boardRect, (Rect{28, 28, 476, 476}));
    EXPECT_EQ(skin.boardPicture.GetSize(), skin.boardPictureTurned.GetSize());
    // Comparing addresses shows that the member itself is handed out, not a copy of equal size.
    EXPECT_EQ(&skin.BoardPicture(true), &skin.boardPictureTurned);
    EXPECT_FALSE(skin.volumePicture.IsEmpty());
    // Looks are numbered from 1, not 0.
    for (int look = 1; look <= 3; ++look)
        EXPECT_FALSE(skin.markTile.Look(look).IsEmpty()) << look;
    EXPECT_EQ(skin.markTile.Rect(), (Rect{0, 0, 56, 56}));
    EXPECT_EQ(skin.squares[63].Rect(), (Rect{420, 420, 476, 476}));
    EXPECT_FALSE(skin.squares[63].Look(2).IsEmpty());
    EXPECT_EQ(skin.Sprite(MakePiece(Queen, White))->name, "WhiteQueen");
    EXPECT_EQ(skin.Sprite(MakePiece(Knight, Black))->name, "BlackKnight");
    EXPECT_EQ(skin.Sprite(Empty), nullptr);
    for (const PieceSprite& sprite : skin.sprites) {
        EXPECT_FALSE(sprite.plain.IsEmpty()) << sprite.name;
        EXPECT_FALSE(sprite.volume.IsEmpty()) << sprite.name;
        EXPECT_EQ(sprite.shadow.ConstantAlpha(), 128) << sprite.name;
        EXPECT_FALSE(sprite.shape.IsEmpty()) << sprite.name;
        EXPECT_EQ(sprite.shadowAnchor, (Point{3, 3}));
    }
}

// Broken libraries: what the user is told, and whether the skin still loads (from
// skin01.dll by its bare name when there is one in the start folder).
TEST_F(SkinLoading, BrokenLibrariesAreToldAndGiveWayToTheFallback)
{
    // The inner lambda captures by copy, because it is stored in the case table and runs long
    // after this call has returned.
    const auto replaceText = [](const char* name, std::string text) {
        return [=](Resources& r) {
            // The result is used without a null check, so name must be a resource of the shipped
            // library.
            board_testing::FindInput(r, name)->bytes.assign(text.begin(), text.end());
        };
    };
    const auto remove = [](const char* name) {
        return [=](Resources& r) {
            std::erase_if(r, [&](const platform::ResourceInput& input) {
                return platform::EqualIgnoringCase(input.name, name);
            });
        };
    };
    std::string board = SourceText("BOARD.txt");
    std::string offBoard = board;
    // 20 is the length of the text searched for. If the shipped line changes, find gives npos and
    // replace throws.
    offBoard.replace(offBoard.find("flat F 28 28 476 476"), 20, "flat F -50 28 9999 476");
    std::string missingBoardPicture = board;
    missingBoardPicture.replace(missingBoardPicture.find("flat F"), 6, "flat Q");
    std::string figures = SourceText("FIGURES.txt");
    // Everything before BlackKing is kept: the leading scale line and five piece lines.
    const std::string fiveFigures = figures.substr(0, figures.find("BlackKing"));

    // Inside this test Empty means the damage and hides the piece code of the same name.
    enum Damage { Whole, Truncated, Empty, Folder };
    // One broken library and what must follow from it. The damage is applied only when change is
    // set, so cases that need a file but no altered resources pass a lambda that does nothing.
    // Both message lists are compared in order.
    struct Case {
        const char* what;
        std::function<void(Resources&)> change;  // null: no library at skin\x.dll
        Damage damage;
        bool fallback;  // skin01.dll in the start folder
        bool loads;
        std::vector<Shown> shown;
        std::vector<std::string> pictures;
    };
    // Not found: the path with "/" and the folders searched; found but unreadable:
    // what is wrong with it.
    std::string searched;
    // Built from the same environment the loader runs in, after SetUp has changed it, so that the
    // folder list in the message matches.
    for (const std::string& folder :
        platform::DataFolders(platform::FolderEnvironment::Current()))
        searched += (searched.empty() ? "" : ", ") + folder;
    const std::string noFile = "Нет файла skin/x.dll\nИскали в: " + searched;
    const std::string failed = "Загрузка skin01.dll неудалась";
    const std::string truncated = "The file skin/x.dll is not a resource library: resource 2 "
                                  "lies outside the file (the file is truncated).";
    const std::string empty = "The file skin/x.dll is not a resource library: it is empty.";
    // A library that cannot be opened is told three times when the fallback exists, once for each
    // path. Without a fallback, loading stops at the first failure, so one such message is
    // followed by the final one. A rectangle off the picture is not fatal: -50 becomes 0, 9999
    // becomes 504, and the skin loads without a fallback.
    const std::vector<Case> cases = {
        {"missing file", nullptr, Whole, true, true, {{noFile, ""}, {noFile, ""}, {noFile, ""}},
            {}},
        {"missing file and fallback", nullptr, Whole, false, false, {{noFile, ""}, {failed, ""}},
            {}},
        {"truncated library", [](Resources&) {}, Truncated, true, true,
            {{truncated, ""}, {truncated, ""}, {truncated, ""}}, {}},
        {"empty library", [](Resources&) {}, Empty, true, true,
            {{empty, ""}, {empty, ""}, {empty, ""}}, {}},
        // A folder is no library file: the search goes on past it and tells where it looked.
        {"a folder in its place", [](Resources&) {}, Folder, true, true,
            {{noFile, ""}, {noFile, ""}, {noFile, ""}}, {}},
        {"no BOARD", remove("BOARD"), Whole, true, true,
            {{"The resource BOARD of type TXT was not found in the library "
              "skin/x.dll.",
                "Error"}},
            {}},
        {"no FIGURES", remove("FIGURES"), Whole, true, true,
            {{"The resource FIGURES of type TXT was not found in the library "
              "skin/x.dll.",
                "Error"}},
            {}},
        {"no FIGURES and no fallback", remove("FIGURES"), Whole, false, false,
            {{"The resource FIGURES of type TXT was not found in the library "
              "skin/x.dll.",
                 "Error"},
                {failed, ""}},
            {}},
        {"board rectangle off the picture", replaceText("BOARD", offBoard), Whole, false, true,
            {{"BOARD of skin/x.dll: the board rectangle (-50, 28, 9999, 476) does not lie on "
              "picture F (504 x 504); (0, 28, 504, 476) is used",
                ""}},
            {}},
        {"board picture missing", replaceText("BOARD", missingBoardPicture), Whole, true, true,
            {{"BOARD of skin/x.dll names no board picture that opens (\"Q\")", ""}},
            {"Error opening JPEG resource (Q)", "Error opening JPEG resource (Q_)"}},
        {"five figures", replaceText("FIGURES", fiveFigures), Whole, true, true,
            {{"FIGURES of skin/x.dll has 5 piece lines of 12", ""}}, {}},
        {"a flat piece missing", remove("WQ"), Whole, true, true,
            {{"The flat pictures of skin/x.dll lack pieces: WhiteQueen", ""}},
            {"Error opening JPEG resource (WQ)"}},
        {"a flat piece missing, no fallback", remove("WQ"), Whole, false, false,
            {{"The flat pictures of skin/x.dll lack pieces: WhiteQueen", ""}, {failed, ""}},
            {"Error opening JPEG resource (WQ)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all also clears the directory that the folder case leaves behind. Without this, a
        // case with no change would find the library of the case before it.
        std::filesystem::remove_all(folder_.Path() / "skin/x.dll");
        std::filesystem::remove(folder_.Path() / "skin01.dll");
        if (c.fallback)
            WriteShipped("skin01.dll");
        if (c.change) {
            WriteChanged("skin/x.dll", c.change);
            const std::filesystem::path library = folder_.Path() / "skin/x.dll";
            // At 5000 bytes the start can still be read but resource 2 ends beyond the file, which
            // is what the expected message reports.
            if (c.damage == Truncated || c.damage == Empty)
                std::filesystem::resize_file(library, c.damage == Empty ? 0 : 5000);
            if (c.damage == Folder) {
                std::filesystem::remove(library);
                std::filesystem::create_directory(library);
            }
        }
        Messages().clear();
        PictureMessages().clear();
        // A new skin for each case, so pictures from an earlier load cannot make CanDraw true.
        BoardSkin skin;
        const SkinPaths paths{"skin\\x.dll", "skin\\x.dll", "skin\\x.dll"};
        EXPECT_EQ(LoadSkin(skin, paths), c.loads);
        EXPECT_EQ(skin.CanDraw(), c.loads);
        EXPECT_EQ(Messages(), c.shown);
        EXPECT_EQ(PictureMessages(), c.pictures);
        if (c.loads) {
            EXPECT_FALSE(skin.boardRect.IsEmpty());
        }
    }
}

// Bytes of the shipped library changed at random: the loader reads only what is
// there, whatever the damage (the sanitizer build checks every read).
TEST_F(SkinLoading, RandomDamageNeverReadsOutOfBounds)
{
    // Read once; each round damages a new copy, so changes do not add up.
    const std::vector<std::uint8_t> shipped = board_testing::ShippedSkin();
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    int loaded = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> bytes = shipped;
        // Between 1 and 64 bytes are overwritten; some may hit the same place or keep their old
        // value.
        const int changes = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header, the entry table and the texts, where damage counts most.
            const std::size_t span = random() % 4 == 0 ? bytes.size() : 4096;
            // The new value is drawn before the position, since the right side of an assignment is
            // evaluated first. The shipped library must have at least 4096 bytes for the index to
            // stay inside.
            bytes[random() % span] = static_cast<std::uint8_t>(random());
        }
        // Rounds 0, 5, 10 and so on to 35 are also cut short, to any length from zero to one byte
        // less than the whole.
        if (round % 5 == 0)
            bytes.resize(random() % bytes.size());
        Write("skin/x.dll", bytes);
        BoardSkin skin;
        if (LoadSkin(skin, {"skin\\x.dll", "skin\\x.dll", "skin\\x.dll"}))
            ++loaded;
        // A skin that cannot be drawn must have left at least one message of either kind.
        EXPECT_TRUE(skin.CanDraw() || !Messages().empty() || !PictureMessages().empty());
        // Cleared so that messages from this round cannot satisfy the check in the next.
        Messages().clear();
        PictureMessages().clear();
    }
    // At least one round has to fail, which shows that the damage really reaches the loader.
    EXPECT_LT(loaded, 40);
}

}  // namespace
