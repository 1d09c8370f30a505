// Reads the committed resources and the default skin library the way the program
// will: every picture decodes as a baseline JPEG of its listed size, the scripts keep
// their storage rules and name existing pictures, and the tables parse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jpeg_picture.h"

namespace fs = std::filesystem;

namespace {

// PALLOMAR_SOURCE_DIR has to be defined by the build. The three paths are initialised in the order
// written here, so Root must stay above the two built from it.
const fs::path Root = PALLOMAR_SOURCE_DIR;
const fs::path Resources = Root / "resources";
const fs::path Skin = Root / "skins" / "skin01";

// A file that cannot be opened gives an empty vector, not an exception, so a missing file shows up
// later as a failed size or content check.
std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through the binary read, so carriage returns and line feeds arrive unchanged for the tests
// that check line ends.
std::string ReadText(const fs::path& path)
{
    const auto b = ReadBytes(path);
    return {b.begin(), b.end()};
}

std::string Upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Resource lookups ignore case: "ply" finds PLY.jpg.
fs::path FindPicture(const fs::path& folder, const std::string& name)
{
    // directory_iterator throws on a folder that does not exist; with this check a missing folder
    // gives an empty path, the same as a missing picture. Case is ignored for the stem, while the
    // extension must be exactly ".jpg".
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".jpg" && Upper(e.path().stem().string()) == Upper(name))
                return e.path();
    return {};
}

// The defaulted comparison also supplies != and lets EXPECT_EQ compare width and height in one
// step.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Decoded pictures shared by the tests for the life of the process. A std::map keeps references to
// its elements valid while others are inserted, so a test can hold a lit picture and then fetch
// its normal twin.
std::map<std::string, JpegPicture> decoded;

const JpegPicture& Picture(const fs::path& folder, const std::string& name)
{
    // The folder is part of the key because the program's resources and the skin may use the same
    // name. The upper-cased name lets "digits" and "DIGITS" share one decode.
    const std::string key = folder.string() + "/" + Upper(name);
    auto it = decoded.find(key);
    // Failures are stored too: a missing or broken picture is looked up once, and later calls get
    // the same entry with ok == false and its error text.
    if (it == decoded.end()) {
        const fs::path path = FindPicture(folder, name);
        JpegPicture p;
        if (path.empty())
            p.error = "missing";
        else
            p = DecodeJpeg(ReadBytes(path));
        it = decoded.emplace(key, std::move(p)).first;
    }
    return it->second;
}

const JpegPicture& ExePicture(const std::string& name) { return Picture(Resources / "jpeg", name); }
const JpegPicture& SkinPicture(const std::string& name) { return Picture(Skin / "jpeg", name); }

// Splits at runs of whitespace, so column spacing in the scripts does not matter. A blank line
// gives an empty vector.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Splits at CR LF pairs; a lone CR or LF stays inside its line. The result has at least one
// element, and text that ends in a line end gives an empty last one: "a\r\nb\r\n" becomes "a",
// "b", "".
std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// Together with Words this trims a line and shrinks its gaps to single spaces: "  edit   PLY "
// becomes "edit PLY".
std::string Joined(const std::vector<std::string>& words)
{
    std::string s;
    for (const auto& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

// Element 0 is the script's first line, from which the layout tests take the face picture's name;
// the elements placed on that face start at index 1.
std::vector<std::string> ScriptLines(const std::string& name)
{
    std::vector<std::string> out;
    for (const auto& line : SplitCrLf(ReadText(Resources / "txt" / (name + ".txt"))))
        out.push_back(Joined(Words(line)));
    return out;
}

// Throws when the word does not start with a number, which gtest reports as a failure of the
// running test. Text after the digits is accepted: "12x" gives 12.
int Int(const std::string& s) { return std::stoi(s); }

// ---------------------------------------------------------------- pictures

struct PictureCase {
    const char* name;
    int width;
    int height;
    bool pair;  // a button: NAME lit, NAME_ normal
};

// A row with pair set stands for two files of the same size, NAME.jpg and NAME_.jpg. DIGITS and
// DIGITS_ have separate rows because they are a font and its mask: as a pair they would enter the
// brightness comparison, which expects the first picture to be the brighter one.
const PictureCase ExecutablePictures[] = {
    {"FACE2D", 800, 600, false},
    {"EXITDLG", 269, 158, false},
    {"BLACK_WHITE", 269, 277, false},
    {"LOAD_DLG", 383, 305, false},
    {"SAVE_DLG", 383, 305, false},
    {"PREFERENCES1", 472, 206, false},
    {"FSEARCH", 472, 206, false},
    {"MESSAGE", 255, 31, false},
    {"FSECONDARY", 360, 190, false},
    {"PROMOTION", 269, 210, false},
    {"FLEVEL", 269, 284, false},
    {"URL1", 145, 46, true},
    {"URL2", 140, 14, true},
    {"URL3", 140, 14, true},
    {"URL4", 140, 24, true},
    {"NEW_GAME", 99, 14, true},
    {"LOAD_GAME", 99, 14, true},
    {"SAVE_GAME", 99, 14, true},
    {"EXIT", 99, 14, true},
    {"UNDO_MOVE", 99, 14, true},
    {"REDO_MOVE", 99, 14, true},
    {"PREFERENCES", 102, 14, true},
    {"SEARCH", 102, 14, true},
    {"SOUND_FX", 102, 14, true},
    {"HILIGHT", 102, 14, true},
    {"VISUAL_FX", 102, 14, true},
    {"ROTATE_BOARD", 102, 14, true},
    {"PAUSE", 102, 14, true},
    {"LEVEL", 102, 14, true},
    {"HINT", 99, 14, true},
    {"OK_EXIT", 44, 29, true},
    {"CANCEL_EXIT", 45, 29, true},
    {"BLACK", 63, 97, true},
    {"WHITE", 63, 97, true},
    {"NEW_CANCEL", 61, 24, true},
    {"SAVE_CANCEL", 67, 22, true},
    {"CHECK_BOX_1", 19, 18, true},
    {"CHECK_BOX_2", 19, 18, true},
    {"CHECK_BOX_3", 19, 18, true},
    {"CHECK_BOX_4", 19, 18, true},
    {"CHECK_BOX_5", 19, 18, true},
    {"CHECK_BOX_6", 19, 18, true},
    {"RADIO_BUTT_1", 17, 18, true},
    {"RADIO_BUTT_2", 17, 18, true},
    {"RADIO_BUTT_3", 17, 18, true},
    {"RADIO_BUTT_4", 17, 18, true},
    {"RADIO_BUTT_5", 17, 18, true},
    {"RADIO_BUTT_6", 17, 18, true},
    {"RADIO_BUTT_7", 17, 18, true},
    {"RADIO_BUTT_8", 17, 18, true},
    {"PREF_OK", 31, 20, true},
    {"PREF_CANCEL", 53, 20, true},
    {"SOK", 31, 20, true},
    {"SCANCEL", 53, 20, true},
    {"SECONDARY", 130, 18, true},
    {"SECONDARY_OK", 31, 20, true},
    {"SECONDARY_CANCEL", 53, 20, true},
    {"SAVE_MSG", 141, 17, false},
    {"PLY", 127, 17, false},
    {"SECPERMOV", 127, 17, false},
    {"MINPERGAME", 127, 17, false},
    {"MOVES", 127, 17, false},
    {"MINUTES", 127, 17, false},
    {"DIGITS", 186, 12, false},
    {"DIGITS_", 186, 12, false},
};

TEST(ResourcePictures, EachIsABaselineJpegOfItsListedSize)
{
    for (const auto& c : ExecutablePictures) {
        for (const std::string& name : {std::string(c.name), std::string(c.name) + "_"}) {
            if (name.back() == '_' && !c.pair)
                continue;
            SCOPED_TRACE(name);
            const JpegPicture& p = ExePicture(name);
            // After a failed decode the size and flags mean nothing, so the test stops here
            // instead of adding follow-on failures.
            ASSERT_TRUE(p.ok) << p.error;
            EXPECT_TRUE(p.baseline);
            EXPECT_TRUE(p.fullChroma);  // clean edges on small pictures and labels
            // The extra parentheses keep the preprocessor from taking the commas inside the braces
            // as separators between macro arguments.
            EXPECT_EQ((Size{p.width, p.height}), (Size{c.width, c.height}));
        }
    }
}

TEST(ResourcePictures, LitButtonIsVisiblyBrighterThanItsNormalTwin)
{
    for (const auto& c : ExecutablePictures) {
        if (!c.pair)
            continue;
        SCOPED_TRACE(c.name);
        const JpegPicture& lit = ExePicture(c.name);
        const JpegPicture& normal = ExePicture(std::string(c.name) + "_");
        ASSERT_TRUE(lit.ok && normal.ok);
        // The margin is in luma levels from 0 to 255, averaged over the whole picture: a normal
        // button with a mean of 60 needs a lit twin above 68.
        EXPECT_GT(lit.MeanLuma(), normal.MeanLuma() + 8.0);
    }
}

TEST(ResourcePictures, EveryFileIsAListedPicture)
{
    // A stray or misspelt file would be built into the program but never found.
    std::set<std::string> listed;
    for (const auto& c : ExecutablePictures) {
        listed.insert(c.name);
        if (c.pair)
            listed.insert(std::string(c.name) + "_");
    }
    // Case counts here, unlike in FindPicture: a file called ply.jpg would load as PLY but fail
    // this check, so names on disk must match the table letter for letter.
    for (const auto& e : fs::directory_iterator(Resources / "jpeg")) {
        EXPECT_EQ(e.path().extension(), ".jpg") << e.path();
        EXPECT_TRUE(listed.count(e.path().stem().string())) << e.path();
    }
}

// ---------------------------------------------------------------- digit font

TEST(ResourceDigitFont, ScriptGivesTheCellOffsetsAndEveryCellEndsInABlankColumn)
{
    const std::string text = ReadText(Resources / "txt" / "DIGITS.txt");
    // The script holds the glyph and mask names, then pairs of a character and the x where its
    // cell starts. Extraction skips spaces and line ends, so the layout of the pairs is free.
    std::istringstream in(text);
    std::string glyphName, maskName;
    in >> glyphName >> maskName;
    EXPECT_EQ(glyphName, "digits");
    EXPECT_EQ(maskName, "digits_");
    std::string chars;
    std::vector<int> offsets;
    char ch;
    int offset;
    while (in >> ch >> offset) {
        chars += ch;
        offsets.push_back(offset);
    }
    EXPECT_EQ(chars, "ABCDEFGH1234567890-:O");
    // One offset for each of the 21 characters, in the same order; the loop below pairs chars[i]
    // with offsets[i].
    EXPECT_EQ(offsets,
        (std::vector<int>{0, 10, 19, 29, 39, 48, 55, 66, 76, 84, 93, 102, 111, 120, 129, 138, 147,
            156, 165, 172, 176}));

    const JpegPicture& glyphs = ExePicture(glyphName);
    const JpegPicture& mask = ExePicture(maskName);
    ASSERT_TRUE(glyphs.ok && mask.ok);
    // The picture's width serves as the end of the last cell, so 'O' runs from 176 to the right
    // edge and needs no special case.
    offsets.push_back(glyphs.width);
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        SCOPED_TRACE(std::string(1, chars[i]));
        // The last column of a cell is its gap. 'A' starts at 0 and 'B' at 10, so the gap is
        // column 9 and the glyph may use columns 0 to 8.
        const int gap = offsets[i + 1] - 1;
        int ink = 0;
        for (int y = 0; y < glyphs.height; ++y) {
            // The gap column is never drawn; it must stay black in DIGITS and white in DIGITS_.
            EXPECT_LT(glyphs.Luma(gap, y), 24);
            EXPECT_GT(mask.Luma(gap, y), 230);
            for (int x = offsets[i]; x < gap; ++x) {
                const bool lit = glyphs.Luma(x, y) > 128;
                // Counts lit pixels, as true adds 1; the check after the loops then catches a cell
                // left blank.
                ink += lit;
                // Where a glyph is drawn the mask clears the screen, and nowhere else.
                EXPECT_EQ(lit, mask.Luma(x, y) < 128) << x << "," << y;
                if (!lit) {
                    // Around the glyphs the font must leave the face as it is: noise ORed in
                    // or ANDed out would tint the clock's background.
                    const std::uint8_t* g = glyphs.At(x, y);
                    // The brightest channel is tested instead of luma, because a faint blue weighs
                    // only 114/1000 in luma and could slip under a luma limit.
                    EXPECT_LE(std::max({g[0], g[1], g[2]}), 4) << x << "," << y;
                    EXPECT_GE(mask.Luma(x, y), 250) << x << "," << y;
                }
            }
        }
        EXPECT_GT(ink, 4);
    }
}

// ---------------------------------------------------------------- layout scripts

const char* const ScriptNames[] = {"BUTTONS", "EXIT", "NEW_GAME", "PREFERENCES", "LOAD", "SAVE",
    "SEARCH1", "SEARCH2", "SEARCH3", "SEARCH4", "SECONDARY1", "SECONDARY2", "SECONDARY3", "MESSAGE",
    "PROMOTION", "LEVEL", "DIGITS"};

TEST(ResourceScripts, AreSingleByteWithCrLfLinesAndNoLineEndAtTheEnd)
{
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(Resources / "txt"))
        files.insert(e.path().stem().string());
    // Comparing whole sets catches both a listed script that is missing and an extra file in the
    // folder. A new script therefore has to be added to ScriptNames.
    EXPECT_EQ(files, (std::set<std::string>(std::begin(ScriptNames), std::end(ScriptNames))));
    for (const char* name : ScriptNames) {
        SCOPED_TRACE(name);
        const std::string text = ReadText(Resources / "txt" / (std::string(name) + ".txt"));
        ASSERT_FALSE(text.empty());
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // Tabs fail as well, since CR and LF are the only control characters let through. The
            // two checks below then require them to come as a pair in that order.
            EXPECT_TRUE(c < 0x80 && (c >= 0x20 || c == '\r' || c == '\n')) << "byte " << i;
            if (c == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "byte " << i;
            }
            if (c == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "byte " << i;
            }
        }
        // SplitCrLf would turn a final line end into an additional empty line, which the layout
        // tests would then treat as an element.
        EXPECT_NE(text.back(), '\n');
        EXPECT_NE(text.back(), ' ');
    }
}

// The secondary control's dialog: None, Game in fixed time, Tournament.
TEST(ResourceScripts, SecondaryScriptsCarryTheControlsEachChoiceNeeds)
{
    // The edit fields must match exactly, while the radio ids are the same in all three scripts.
    struct Case {
        const char* script;
        std::set<std::string> edits;
    };
    const Case cases[] = {
        {"SECONDARY1", {}}, {"SECONDARY2", {"PLY"}}, {"SECONDARY3", {"PLY", "MINUTES"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto lines = ScriptLines(c.script);
        std::set<int> radios;
        std::set<std::string> edits, buttons;
        for (const auto& line : lines) {
            const auto w = Words(line);
            // With the word "radio" in second place the picture name moves to w[2] and the control
            // id to w[3].
            if (w[0] == "jbut" && w[1] == "radio")
                radios.insert(Int(w[3]));
            // For a check box w[1] would be the word "check" and not a name; that does no harm, as
            // the set is only asked for SECONDARY_OK.
            if (w[0] == "jbut" && w[1] != "radio")
                buttons.insert(w[1]);
            if (w[0] == "edit")
                edits.insert(w[1]);
        }
        EXPECT_EQ(Words(lines[0])[1], "FSECONDARY");
        EXPECT_EQ(radios, (std::set<int>{2000, 2001, 2002}));
        EXPECT_EQ(edits, c.edits);
        EXPECT_TRUE(buttons.count("SECONDARY_OK"));
    }
}

// Right and bottom are exclusive, as in x + width. A 10 wide element at x = 90 has right = 100 and
// still fits a face 100 wide.
struct Rect {
    int left, top, right, bottom;
    bool Inside(const Size& s) const
    {
        return left >= 0 && top >= 0 && right <= s.width && bottom <= s.height;
    }
    // Strict comparisons let neighbours share an edge: rectangles spanning x 0 to 10 and 10 to 20
    // do not meet, because 10 < 10 is false.
    bool Meets(const Rect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Lets failure messages show a rectangle's coordinates.
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// The rectangles a script's elements take on their face, with every picture they name.
struct Placed {
    std::string what;
    Rect rect;
};

std::vector<Placed> PlaceElements(
    const std::vector<std::string>& lines, std::vector<std::string>& missing)
{
    std::vector<Placed> out;
    // A picture that cannot be decoded counts as 0 by 0, so placing goes on and its name is kept
    // for the report.
    auto size = [&](const std::string& name) {
        const JpegPicture& p = ExePicture(name);
        if (!p.ok)
            missing.push_back(name);
        return Size{p.width, p.height};
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        auto w = Words(lines[i]);
        if (w[0] == "jbut") {
            // Dropping the extra word gives check boxes and radio buttons the same positions as
            // plain buttons: name in w[1], x in w[3], y in w[4].
            if (w[1] == "check" || w[1] == "radio")
                w.erase(w.begin() + 1);
            const Size lit = size(w[1]);
            const Size normal = size(w[1] + "_");
            if (lit != normal)
                missing.push_back(w[1] + " and " + w[1] + "_ differ in size");
            const int x = Int(w[3]), y = Int(w[4]);
            // The script gives only the corner; the size comes from the pictures. EXIT, 99 by 14,
            // placed at (10, 20) takes (10, 20, 109, 34).
            out.push_back({w[1], {x, y, x + lit.width, y + normal.height}});
        } else if (w[0] == "image") {
            const Size s = size(w[1]);
            const int x = Int(w[2]), y = Int(w[3]);
            out.push_back({w[1], {x, y, x + s.width, y + s.height}});
        } else if (w[0] == "edit") {
            out.push_back({w[1], {Int(w[4]), Int(w[5]), Int(w[6]), Int(w[7])}});
        } else if (w[0] == "static") {
            out.push_back({w[1], {Int(w[2]), Int(w[3]), Int(w[4]), Int(w[5])}});
        } else if (w[0] == "display") {
            // The third number divides the size of the skin's flat board, in whole pixels: a side
            // of 505 with a divisor of 2 takes 252. A skin with another board size thus changes
            // the space needed on the face.
            const JpegPicture& board = SkinPicture("F");
            const int x = Int(w[1]), y = Int(w[2]), d = Int(w[3]);
            out.push_back({"board", {x, y, x + board.width / d, y + board.height / d}});
        } else if (w[0] == "log" || w[0] == "figs") {
            out.push_back({w[0], {Int(w[1]), Int(w[2]), Int(w[3]), Int(w[4])}});
        } else if (w[0] == "clock") {
            // A clock line holds two rectangles, which are placed separately and so must not
            // overlap each other either.
            out.push_back({"clock", {Int(w[1]), Int(w[2]), Int(w[3]), Int(w[4])}});
            out.push_back({"clock view", {Int(w[5]), Int(w[6]), Int(w[7]), Int(w[8])}});
        }
    }
    return out;
}

TEST(ResourceScripts, ElementsFitTheirFaceWithoutOverlapping)
{
    for (const char* name : ScriptNames) {
        // DIGITS describes the font's cells; its first line names no face.
        if (std::string(name) == "DIGITS")
            continue;
        SCOPED_TRACE(name);
        const auto lines = ScriptLines(name);
        const JpegPicture& face = ExePicture(Words(lines[0])[1]);
        ASSERT_TRUE(face.ok) << Words(lines[0])[1];
        std::vector<std::string> missing;
        const auto placed = PlaceElements(lines, missing);
        // The streamed part is evaluated only if the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(missing.empty()) << missing.front();
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_TRUE(placed[i].rect.Inside({face.width, face.height}))
                << placed[i].what << placed[i].rect;
            // Starting at i + 1 compares a pair once and never an element with itself.
            for (size_t j = i + 1; j < placed.size(); ++j) {
                // SEARCH4's two edit fields share the id but not the place.
                EXPECT_FALSE(placed[i].rect.Meets(placed[j].rect))
                    << placed[i].what << " / " << placed[j].what;
            }
        }
    }
}

// ---------------------------------------------------------------- skin library

std::vector<std::string> SkinLines(const std::string& name, bool& crlf)
{
    const std::string text = ReadText(Skin / "txt" / (name + ".txt"));
    // crlf ends up true only when the text closes with CR LF and no line holds a stray LF. These
    // tables need the final line end that the layout scripts must not have.
    crlf = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    auto lines = SplitCrLf(text);
    // The closing line end leaves an empty last element, which would upset the line counts the
    // tests check.
    if (crlf)
        lines.pop_back();
    // SplitCrLf has removed the proper pairs, so an LF still found inside a line had no CR before
    // it.
    for (const auto& l : lines)
        crlf = crlf && l.find('\n') == std::string::npos;
    return lines;
}

// strtod must consume the whole word: "1.5" passes and "1.5x" stops at the x. The empty string
// needs its own test because there the end pointer already stands on the terminator.
bool IsDecimal(const std::string& s)
{
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0';
}

TEST(SkinLibraryFiles, BoardNamesItsPicturesAndPutsEqualWholePixelSquaresOnTheBoard)
{
    bool crlf = false;
    const auto lines = SkinLines("BOARD", crlf);
    EXPECT_TRUE(crlf);
    // Five heading lines and 64 squares. The fixed indices below depend on this count, so a wrong
    // one ends the test.
    ASSERT_EQ(lines.size(), 69u);
    std::vector<std::vector<std::string>> w;
    for (const auto& l : lines)
        w.push_back(Words(l));
    // Reports a bad picture and still returns its size. ASSERT macros cannot be used here, since
    // they return without a value and this lambda returns a Size.
    auto exists = [](const std::string& name) {
        const JpegPicture& p = SkinPicture(name);
        EXPECT_TRUE(p.ok && p.baseline) << name << ": " << p.error;
        return Size{p.width, p.height};
    };
    // 1: picture P (and P_), 8 integers, 2 decimals.
    ASSERT_EQ(w[0].size(), 12u);
    exists(w[0][1]);
    exists(w[0][1] + "_");
    for (int i = 2; i < 10; ++i)
        EXPECT_NO_THROW(Int(w[0][i]));
    EXPECT_TRUE(IsDecimal(w[0][10]) && IsDecimal(w[0][11]));
    // 2: the flat board F and F_ and the squares' rectangle.
    ASSERT_EQ(w[1].size(), 6u);
    const Size board = exists(w[1][1]);
    EXPECT_EQ(exists(w[1][1] + "_"), board);
    const Rect squares{Int(w[1][2]), Int(w[1][3]), Int(w[1][4]), Int(w[1][5])};
    EXPECT_TRUE(squares.Inside(board)) << squares;
    // Division drops the remainder, and the next check finds it: a width of 448 gives 56 and 8 *
    // 56 = 448, while 450 also gives 56 and fails. The height is held to the same side, so the
    // squares are square.
    const int side = (squares.right - squares.left) / 8;
    EXPECT_EQ(squares.right - squares.left, 8 * side);
    EXPECT_EQ(squares.bottom - squares.top, 8 * side);
    EXPECT_EQ(side % 8 == 0 || side % 2 == 0, true);
    EXPECT_GE(board.width, 450);
    EXPECT_LE(board.width, 510);
    // 3: eight integers.
    ASSERT_EQ(w[2].size(), 9u);
    // 4: three mark sheets and their mask, cut at (0, 0).
    ASSERT_EQ(w[3].size(), 5u);
    const Size markMask = exists(w[3][4]);
    EXPECT_EQ(markMask, (Size{side, side}));
    // The marks are cut from the sheets' top left corner with the mask's size, so a sheet may be
    // larger than the mask but not smaller.
    for (int k = 1; k <= 3; ++k) {
        const Size s = exists(w[3][k]);
        EXPECT_TRUE(s.width >= markMask.width && s.height >= markMask.height) << w[3][k];
    }
    // 5 and 6..69: three sheets, and for each square a mask cut from them at (x, y).
    ASSERT_EQ(w[4].size(), 4u);
    std::vector<Size> sheets;
    for (int k = 1; k <= 3; ++k)
        sheets.push_back(exists(w[4][k]));
    std::set<std::pair<int, int>> corners;
    for (size_t i = 5; i < 69; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(w[i].size(), 4u);
        const Size mask = exists(w[i][1]);
        const int x = Int(w[i][2]), y = Int(w[i][3]);
        // The same corner is used on all three sheets, so the mask's rectangle has to lie within
        // the smallest of them.
        for (const Size& s : sheets)
            EXPECT_TRUE((Rect{x, y, x + mask.width, y + mask.height}).Inside(s));
        corners.insert({x, y});
    }
    // Two squares cut from the same corner would leave fewer than 64 entries in the set.
    EXPECT_EQ(corners.size(), 64u);
}

TEST(SkinLibraryFiles, BoardSeenFromBlackIsTheSameBoardTurned)
{
    const JpegPicture& f = SkinPicture("F");
    const JpegPicture& turned = SkinPicture("F_");
    ASSERT_TRUE(f.ok && turned.ok);
    // The squares are alike under a half turn (a1 and h8 are both dark) while the
    // coordinates differ, so compare the centres of the squares only.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Assumes a margin of 28 and squares of 56 pixels, which puts the centres at 56, 112
            // and so on up to 448. The numbers are not read from BOARD.txt, so a board with other
            // measures needs them changed here too.
            const int x = 28 + 56 * c + 28, y = 28 + 56 * r + 28;
            // A half turn sends (x, y) to (width - 1 - x, height - 1 - y); the two brightnesses
            // may differ by up to 24 levels.
            EXPECT_NEAR(f.Luma(x, y), turned.Luma(f.width - 1 - x, f.height - 1 - y), 24)
                << r << "," << c;
        }
    // a1 is dark from White's side: bottom-left square.
    EXPECT_LT(f.Luma(28 + 28, 28 + 7 * 56 + 28), f.Luma(28 + 28 + 56, 28 + 7 * 56 + 28));
}

TEST(SkinLibraryFiles, FiguresNameTwelvePiecesWithCleanMasksWhiteLightAndBlackDark)
{
    bool crlf = false;
    const auto lines = SkinLines("FIGURES", crlf);
    EXPECT_TRUE(crlf);
    // One heading line and twelve pieces.
    ASSERT_EQ(lines.size(), 13u);
    const auto first = Words(lines[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(IsDecimal(first[0]) && IsDecimal(first[1]));
    std::vector<int> bodyLuma;  // median brightness of each piece's body
    for (size_t i = 1; i < 13; ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_LT(lines[i].size(), 512u);
        const auto w = Words(lines[i]);
        // Words 1 to 7 are picture names and 8 to 13 integers.
        ASSERT_EQ(w.size(), 14u);
        for (int k = 8; k < 14; ++k)
            EXPECT_NO_THROW(Int(w[k]));
        // Each colour picture with its mask: volume, shadow, plain; then the shape.
        for (int k : {1, 3, 5}) {
            const JpegPicture& colour = SkinPicture(w[k]);
            const JpegPicture& mask = SkinPicture(w[k + 1]);
            ASSERT_TRUE(colour.ok && mask.ok) << w[k] << " " << w[k + 1];
            EXPECT_TRUE(mask.width >= colour.width && mask.height >= colour.height);
        }
        EXPECT_TRUE(SkinPicture(w[7]).ok) << w[7];
        const JpegPicture& plain = SkinPicture(w[5]);
        const JpegPicture& mask = SkinPicture(w[6]);
        EXPECT_EQ((Size{plain.width, plain.height}), (Size{56, 56}));  // one square of the board
        EXPECT_EQ(mask.components, 1);
        std::vector<int> body;  // the colour under the opaque part of the mask
        int partial = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const int a = mask.Luma(x, y);
                // The outermost pixels must be almost fully transparent, or a line would show
                // around the piece.
                if (x == 0 || y == 0 || x == mask.width - 1 || y == mask.height - 1) {
                    EXPECT_LE(a, 6) << "halo at " << x << "," << y;
                }
                // Values from 21 to 234 count as soft edge and those from 251 up as body. The
                // levels between belong to neither, so slightly uneven opaque areas do not pass
                // for antialiasing.
                if (a > 20 && a < 235)
                    ++partial;
                if (a > 250)
                    body.push_back(plain.Luma(x, y));
            }
        // Also guarantees that the median below has elements to choose from.
        ASSERT_GT(body.size(), 500u);  // a solid piece, not a sliver
        EXPECT_GT(partial, 40);        // antialiased edges
        // Puts the median in the middle place without sorting the rest; for an even count it is
        // the upper of the two, 30 from 10, 20, 30, 40. A few highlights or dark outlines hardly
        // move it, as they would a mean.
        std::nth_element(body.begin(), body.begin() + body.size() / 2, body.end());
        bodyLuma.push_back(body[body.size() / 2]);
    }
    // Sprite order: Black pawn to king, then White pawn to king.
    for (int i = 0; i < 6; ++i) {
        // The failed assertions above leave the test early, so bodyLuma holds all twelve values by
        // now and i + 6 is in range.
        EXPECT_LT(bodyLuma[i], 110) << "black sprite " << i;
        EXPECT_GT(bodyLuma[i + 6], 150) << "white sprite " << i;
    }
}

TEST(SkinLibraryFiles, EveryPictureIsNamedByBoardOrFigures)
{
    // Pictures named nowhere would only make the library bigger.
    bool crlf = false;
    std::set<std::string> named;
    const auto board = SkinLines("BOARD", crlf);
    ASSERT_EQ(board.size(), 69u);
    const auto p = Words(board[0]), f = Words(board[1]);
    // The names with "_" do not appear in the table; they follow from the plain ones.
    for (const auto& name : {p[1], p[1] + "_", f[1], f[1] + "_"})
        named.insert(Upper(name));
    for (size_t i = 3; i < 69; ++i) {
        const auto w = Words(board[i]);
        for (size_t k = 1; k < w.size() && (i < 5 || k == 1); ++k)
            named.insert(Upper(w[k]));
    }
    const auto figures = SkinLines("FIGURES", crlf);
    for (size_t i = 1; i < figures.size(); ++i) {
        const auto w = Words(figures[i]);
        for (size_t k = 1; k < 8 && k < w.size(); ++k)
            named.insert(Upper(w[k]));
    }
    // Both sides are upper-cased, so the case of a skin file's name is free, unlike that of the
    // program's pictures.
    for (const auto& e : fs::directory_iterator(Skin / "jpeg"))
        EXPECT_TRUE(named.count(Upper(e.path().stem().string()))) << e.path();
}

// ---------------------------------------------------------------- sounds, bitmap, tables

std::uint32_t Le32(const std::vector<std::uint8_t>& b, size_t at)
{
    // Bytes are promoted to int before the shift, and a top byte of 0x80 or more would not fit
    // there when shifted by 24; hence the cast. The caller makes sure that at + 3 is within the
    // data.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Low byte first: 34 12 reads as 0x1234.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(ResourceSounds, AreShortDistinctPcmWaves)
{
    std::vector<std::vector<std::uint8_t>> datas;
    for (const char* id : {"997", "998"}) {
        SCOPED_TRACE(id);
        const auto b = ReadBytes(Resources / "wave" / (std::string(id) + ".wav"));
        // Room for the 12 byte RIFF header, a 24 byte format chunk and an 8 byte data header, so
        // the fixed reads below stay inside the file.
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
        size_t at = 12;
        std::uint16_t format = 0, channels = 0, bits = 0;
        std::uint32_t rate = 0;
        std::vector<std::uint8_t> data;
        // Walks the chunks by their lengths, so others may stand before, between or after the two
        // that are read. A chunk needs its full 8 byte header to be looked at.
        while (at + 8 <= b.size()) {
            const std::string tag(b.begin() + at, b.begin() + at + 4);
            const std::uint32_t len = Le32(b, at + 4);
            // Must come before the chunk is copied, as the length is taken from the file.
            ASSERT_LE(at + 8 + len, b.size()) << tag;
            if (tag == "fmt ") {
                format = Le16(b, at + 8);
                channels = Le16(b, at + 10);
                rate = Le32(b, at + 12);
                bits = Le16(b, at + 22);
                EXPECT_EQ(Le16(b, at + 20), channels * bits / 8);  // block align
            } else if (tag == "data") {
                data.assign(b.begin() + at + 8, b.begin() + at + 8 + len);
            }
            // Chunks are padded to an even length and the pad byte is not counted: a length of 5
            // moves on by 8 + 5 + 1 = 14.
            at += 8 + len + (len & 1);
        }
        EXPECT_EQ(format, 1);  // PCM
        EXPECT_TRUE(channels == 1 || channels == 2);
        EXPECT_TRUE(bits == 8 || bits == 16);
        ASSERT_GT(rate, 8000u);
        // Bytes divided by bytes per second: 4410 bytes of 8-bit mono at 22050 Hz last 0.2
        // seconds.
        const double seconds = static_cast<double>(data.size()) / (rate * channels * bits / 8);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.5);
        // Fails for data made up wholly of zero bytes, and for a missing or empty data chunk,
        // where both sides are 0.
        EXPECT_NE(std::count(data.begin(), data.end(), 0), static_cast<long>(data.size()));
        datas.push_back(data);
    }
    ASSERT_EQ(datas.size(), 2u);
    EXPECT_NE(datas[0], datas[1]);
}

TEST(ResourceThumbBitmap, Is7By4With24BitsPerPixel)
{
    const auto b = ReadBytes(Resources / "bitmap" / "145.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The size in the header must agree with the real one, so a cut or padded file fails.
    EXPECT_EQ(Le32(b, 2), b.size());
    EXPECT_EQ(Le32(b, 10), 54u);  // pixels right after the two headers
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 18)), 7);
    // Height is a signed field: a positive 4 means the rows are stored bottom up, and a top-down
    // bitmap would give -4.
    EXPECT_EQ(static_cast<std::int32_t>(Le32(b, 22)), 4);
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), 24);
    EXPECT_EQ(Le32(b, 30), 0u);         // no compression
    EXPECT_EQ(b.size(), 54u + 4 * 24);  // rows of 21 bytes padded to 24
}

TEST(ResourceTables, AcceleratorsAreTheCharacterKeysInTableOrder)
{
    std::istringstream in(ReadText(Resources / "accelerators" / "141.txt"));
    std::vector<std::pair<std::string, int>> table;
    std::string line;
    while (std::getline(in, line)) {
        const auto w = Words(line);
        // Blank lines and lines starting with '#' are skipped. The empty test has to come first,
        // since w[0] does not exist on a blank line.
        if (w.empty() || w[0][0] == '#')
            continue;
        ASSERT_EQ(w.size(), 2u) << line;
        table.push_back({w[0], Int(w[1])});
    }
    const std::vector<std::pair<std::string, int>> expected = {{"Ctrl+F", 1031}, {"Ctrl+G", 2045},
        {"Ctrl+T", 1030}, {"Ctrl+S", 1035}, {"Ctrl+R", 1034}, {"Ctrl+N", 1036}, {"Ctrl+W", 1042},
        {"Ctrl+B", 1042}, {"Ctrl+H", 2056}};
    // Vectors compare element by element, so the order counts as well as the contents. Two keys
    // may share a command, as Ctrl+W and Ctrl+B do with 1042.
    EXPECT_EQ(table, expected);
}

TEST(ResourceTables, StringsAreWholeFilesWithoutLineEnd)
{
    // Compares the whole file byte for byte. The empty lines are part of the contents, so removing
    // one fails, as does a CR or a line end after the last entry.
    EXPECT_EQ(ReadText(Resources / "string" / "141.txt"),
        "chess\n\nChess\n\n\nChess.Document\nChess Document");
}

}  // namespace
