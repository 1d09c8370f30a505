#pragma once
// The board skin: the pictures of the board and of the pieces, read from skin
// libraries beside the program. A skin library is a resource container read as
// data, never run: its BOARD text names the board pictures and gives the board's
// geometry, its FIGURES text names the pictures of the twelve piece kinds.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/registry/registry_key.h"
#include "platform/resources/resource_module.h"
#include "rules/piece.h"
#include "skin/alpha_image.h"
#include "skin/skin_image.h"

// Where each library is named in the program's registry key, and the path every one
// has when the registry names none.
inline constexpr std::string_view BoardLibraryValue = "skin\\board";
inline constexpr std::string_view PlainLibraryValue = "skin\\plain";
inline constexpr std::string_view VolumeLibraryValue = "skin\\volume";
inline constexpr std::string_view DefaultSkinPath = "skin\\skin01.dll";
// Loaded by this bare name (the current folder, then beside the program), else as
// DefaultSkinPath from the installed data folders, when a named library does not
// load or cannot be drawn.
inline constexpr std::string_view FallbackSkinName = "skin01.dll";

inline constexpr int SpriteCount = 12;
inline constexpr int SquareTileCount = 64;
// Longest FIGURES line; the rest of a longer one is read as the next line.
inline constexpr std::size_t FiguresLineLimit = 512;
// Every integer of BOARD and FIGURES is brought into this range, so that positions
// plus picture sizes never overflow.
inline constexpr int MaxSkinCoordinate = 1 << 16;

// The sprite of a piece code: (type - 1) + 6 for White, so 0 to 5 are Black's pawn
// to king and 6 to 11 White's; -1 for an empty square and NoPiece.
constexpr int SpriteIndex(int piece)
{
    return IsPiece(piece) ? TypeOf(piece) - 1 + (SideOf(piece) == White ? 6 : 0) : -1;
}

// --- the two texts, as data ---

struct BoardSquareLine {
    std::string mask;
    int x = 0;
    int y = 0;
};

// What BOARD says, line by line (each line's first word is a label, read and
// ignored). Missing trailing numbers read 0, missing names read empty.
struct BoardText {
    std::string volumePicture;  // line 1: P (and P_)
    std::array<int, 8> volumeNumbers{};
    std::array<double, 2> volumeScale{};
    std::string flatPicture;  // line 2: F (and F_), the board rectangle
    platform::Rect boardRect;
    std::array<platform::Point, 4> outline{};  // line 3
    std::array<std::string, 4> mark;           // line 4: three sheets and a mask
    std::array<std::string, 3> squareSheets;   // line 5
    std::vector<BoardSquareLine> squares;      // lines 6 on, at most 64
    int lineCount = 0;                         // lines that were there, up to 69
};
BoardText ParseBoardText(std::string_view text);

// One FIGURES piece line: eight words, then six integers.
struct FigureLine {
    std::string name;
    std::string volumeColour, volumeMask;
    std::string shadowColour, shadowMask;
    std::string plainColour, plainMask;
    std::string shapePicture;
    platform::Point volumeAnchor, shadowAnchor, shapeAnchor;
};
FigureLine ParseFigureLine(std::string_view line);

struct FiguresText {
    std::array<double, 2> scale{};   // line 1
    std::vector<FigureLine> pieces;  // lines 2 to 13, at most 12
};
FiguresText ParseFiguresText(std::string_view text);

// --- the pictures ---

// Decodes each picture of one library once, by name (any case): a skin names the
// same sheet for many tiles. A picture that does not decode is reported once and
// stays empty.
class SkinPictures {
public:
    explicit SkinPictures(const platform::ResourceModule* library)
        : library_(library)
    {
    }
    const SkinImage& Get(std::string_view name);
    // The picture itself, decoded now if it was not yet; the next Get decodes it again.
    SkinImage Take(std::string_view name);
    // The picture name followed by an underscore.
    const SkinImage& Twin(std::string_view name) { return Get(std::string(name) + "_"); }
    const platform::ResourceModule* Library() const { return library_; }

private:
    const platform::ResourceModule* library_;
    std::map<std::string, SkinImage> pictures_;
};

// One square's picture in three looks, each cut out of its sheet under the mask.
class SquareTile {
public:
    // Look N is the part of sheet N under the mask, placed at (x, y) of the sheet.
    // False when any look could not be built (an empty sheet or mask).
    bool Build(const SkinImage& sheet1, const SkinImage& sheet2, const SkinImage& sheet3,
        const SkinImage& mask, int x, int y);
    // Look k (1 to 3) with its per-pixel alpha into Rect() moved by (-origin.x,
    // -origin.y). False for another k or an empty look.
    bool Draw(platform::Surface& dc, int look, platform::Point origin) const;
    // (x, y, x + mask width, y + mask height).
    platform::Rect Rect() const;
    void MoveTo(int x, int y);
    const AlphaImage& Look(int look) const { return looks_[static_cast<std::size_t>(look - 1)]; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    std::array<AlphaImage, 3> looks_;
    platform::Size size_;
    int x_ = 0;
    int y_ = 0;
};
using MarkTile = SquareTile;

// One piece kind's pictures.
struct PieceSprite {
    AlphaImage volume;  // in relief
    AlphaImage shadow;  // at the constant opacity 128
    AlphaImage plain;   // flat: what the flat board and the captured-pieces strip draw
    SkinImage shape;
    platform::Point volumeAnchor, shadowAnchor, shapeAnchor;
    std::string name;

    // From a FIGURES line: volume, shadow and shape from the volume library, plain
    // from the plain library. True when the plain picture was built.
    bool Load(std::string_view line, const platform::ResourceModule* volumeLibrary,
        const platform::ResourceModule* plainLibrary);
    bool Load(const FigureLine& line, SkinPictures& volumeLibrary, SkinPictures& plainLibrary);
    const AlphaImage& Plain() const { return plain; }
};

// Everything the skin gives the board view.
struct BoardSkin {
    std::array<PieceSprite, SpriteCount> sprites;
    MarkTile markTile;
    SkinImage boardPicture;
    SkinImage boardPictureTurned;
    platform::Rect boardRect;
    // Read and built, not drawn by the flat board.
    SkinImage volumePicture, volumePictureTurned;
    std::array<int, 8> volumeNumbers{};
    std::array<double, 2> volumeScale{};
    std::array<platform::Point, 4> outline{};
    std::array<SquareTile, SquareTileCount> squares;
    std::array<double, 2> figuresScale{};

    // The board as seen from Black when rotated; the White view when the turned
    // picture is missing.
    const SkinImage& BoardPicture(bool rotated) const
    {
        return rotated && !boardPictureTurned.IsEmpty() ? boardPictureTurned : boardPicture;
    }
    // The sprite of a piece code; null for codes without one.
    const PieceSprite* Sprite(int piece) const
    {
        const int i = SpriteIndex(piece);
        return i < 0 ? nullptr : &sprites[static_cast<std::size_t>(i)];
    }
    // A board picture with a board rectangle on it and all twelve flat pieces.
    bool CanDraw() const;
};

// --- loading ---

struct SkinPaths {
    std::string board{DefaultSkinPath};
    std::string plain{DefaultSkinPath};
    std::string volume{DefaultSkinPath};
};
// The three paths from the program's key (its default without one).
SkinPaths ReadSkinPaths(platform::RegistryKey& programKey);
// The same from the user's key Software\Quillfen\Pallomar.
SkinPaths ReadSkinPaths();

// Fills skin from the three libraries:
// - a relative path is looked for in the start folder, then in the installed data
//   folders (platform/files/program_folders.h);
// - a library that does not load: "Нет файла PATH" with the real path tried (and
//   the folders searched when none holds it), then "skin01.dll" by its bare name;
//   when that fails too, "Загрузка skin01.dll неудалась";
// - BOARD or FIGURES missing: the platform's text for the error in a box captioned
//   "Error";
// - a board rectangle reaching outside its picture is cut to it (and told);
// - a library whose BOARD or FIGURES cannot be drawn from (no board picture, fewer
//   than twelve pieces, a flat piece picture missing) is told and replaced by
//   "skin01.dll".
// False, after the messages, when the skin still cannot be drawn; the caller must
// not start without it. The libraries are freed before it returns.
bool LoadSkin(BoardSkin& skin, const SkinPaths& paths);
// Steps 2 and 3 of the above on libraries already at hand, with the same messages but
// no fallback: false when the skin cannot be drawn from them.
bool ReadSkin(BoardSkin& skin, const platform::ResourceModule& boardLibrary,
    const platform::ResourceModule& plainLibrary, const platform::ResourceModule& volumeLibrary);

// The skin's messages go to the application's message box; a caption of "Error"
// asks for the platform's error box. Tests and fuzz targets put their own in place.
using SkinLibraryReporter = void (*)(std::string_view text, std::string_view caption);
SkinLibraryReporter SetSkinLibraryReporter(SkinLibraryReporter reporter);
