#include "platform/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace platform {

namespace {

FT_Library Library()
{
    // Initialised once for the whole process. A failure is kept as null, so the message appears
    // once and later calls don't try again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            std::fprintf(stderr, "pallomar: the font engine could not start; text is not drawn\n");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
    // Weight of the face that was found, on fontconfig's scale rather than 100..900; Open compares
    // it to decide whether bold must be imitated.
    int fcWeight = FC_WEIGHT_REGULAR;
};

// Asks fontconfig for the installed face closest to family and weight.
bool MatchFace(std::string_view family, int weight, Match& out)
{
    // Fontconfig's caches are handed back at exit, so leak checkers stay quiet.
    static const bool ready = [] {
        if (FcInit() != FcTrue)
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!ready)
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    // A string_view need not end in a zero byte, which fontconfig expects, hence the copy.
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return false;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        // The strings belong to the found pattern, so they are copied out before it is destroyed
        // below.
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &out.index) != FcResultMatch)
            out.index = 0;
        if (FcPatternGetString(found, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
            out.family = reinterpret_cast<const char*>(matchedFamily);
        }
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &out.fcWeight) != FcResultMatch) {
            out.fcWeight = FC_WEIGHT_REGULAR;
        }
    }
    FcPatternDestroy(found);
    return ok;
}

// Says once per family asked for (every size and weight alike) which face draws it,
// when that is not the family itself. Called under Create's lock.
void ReportFace(std::string_view family, std::string_view substitute, std::string_view face)
{
    if (EqualIgnoringCase(family, face))
        return;
    static std::vector<std::string> told;
    for (const std::string& t : told)
        if (EqualIgnoringCase(t, family))
            return;
    told.emplace_back(family);
    const std::string asked(family), stand(substitute), real(face);
    // Asked for "Arial": drawn with "Liberation Sans", the first message applies; drawn with
    // something else, the third. A family without a table entry is its own substitute and gets the
    // second.
    if (EqualIgnoringCase(substitute, face))
        std::fprintf(
            stderr, "pallomar: font \"%s\" is drawn with \"%s\"\n", asked.c_str(), real.c_str());
    else if (EqualIgnoringCase(substitute, family))
        std::fprintf(stderr, "pallomar: font \"%s\" is not installed; drawn with \"%s\"\n",
            asked.c_str(), real.c_str());
    else
        std::fprintf(stderr,
            "pallomar: font \"%s\" is not installed, nor its stand-in \"%s\"; drawn with "
            "\"%s\"\n",
            asked.c_str(), stand.c_str(), real.c_str());
}

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    bool syntheticBold = false;
    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face(face);
    }

    // The matched face at a pixel height, or null when it cannot be opened or sized.
    static std::unique_ptr<Face> Load(const Match& match, int pixelHeight, bool syntheticBold)
    {
        FT_Library library = Library();
        FT_Face opened = nullptr;
        if (library == nullptr ||
            FT_New_Face(library, match.file.c_str(), match.index, &opened) != 0)
            return nullptr;
        auto loaded = std::make_unique<Face>();
        // Owned from here on, so the destructor releases the face if setting the size fails.
        loaded->face = opened;
        loaded->syntheticBold = syntheticBold;
        if (FT_Set_Pixel_Sizes(opened, 0, static_cast<FT_UInt>(pixelHeight)) != 0)
            return nullptr;
        return loaded;
    }
};

std::string_view Font::SubstituteFamily(std::string_view family)
{
    // The families dialogs and skins were designed with, and the installed faces
    // drawn with the same widths (or, for the bitmap fonts, close to them).
    struct Substitute {
        std::string_view requested, installed;
    };
    static constexpr Substitute table[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"MS Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"System", "DejaVu Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Substitute& s : table) {
        if (EqualIgnoringCase(s.requested, family))
            return s.installed;
    }
    // An unlisted family comes back as the caller's own view, valid only as long as the caller's
    // string.
    return family;
}

std::shared_ptr<Font> Font::Create(std::string_view family, int pixelHeight, int weight)
{
    // Clamped before the key is built, so heights 0 and 1 share one font.
    pixelHeight = std::clamp(pixelHeight, 1, 512);
    weight = std::clamp(weight, 100, 900);
    // Fonts are shared while somebody holds them, so every control of one kind
    // draws from one glyph cache.
    using Key = std::tuple<std::string, int, int>;
    static std::mutex mutex;
    // Weak entries don't keep a font alive. An expired one stays in the map until the same key is
    // asked for again and is then overwritten.
    static std::map<Key, std::weak_ptr<Font>> live;
    std::lock_guard lock(mutex);
    Key key{std::string(family), pixelHeight, weight};
    if (auto it = live.find(key); it != live.end()) {
        if (auto font = it->second.lock())
            return font;
    }
    // The constructor is private, out of reach of make_shared.
    std::shared_ptr<Font> font(new Font(family, pixelHeight, weight));
    font->Open();
    // Entered only after Open, and under the lock, so no other thread gets a half-opened font.
    live[key] = font;
    return font;
}

std::shared_ptr<Font> Font::CreatePoint(std::string_view family, int tenthsOfPoint, int weight)
{
    // Rounded to the nearest pixel, as desktops convert point sizes; sizes from
    // layout files are kept in a range the arithmetic (and the screen) can hold.
    tenthsOfPoint = std::clamp(tenthsOfPoint, 1, 10000);
    // 720 tenths of a point make an inch and 360 is half of that, for rounding: 80 gives (7680 +
    // 360) / 720 = 11 pixels.
    const int pixels = (tenthsOfPoint * ScreenDpi + 360) / 720;
    return Create(family, pixels, weight);
}

std::shared_ptr<Font> Font::Default()
{
    // The desktop's system font: bold, a line of about 16 pixels, what a drawing
    // context or a control draws with until it is given a font.
    static const std::shared_ptr<Font> font = Create("System", 12, FontWeightBold);
    return font;
}

Font::Font(std::string_view family, int pixelHeight, int weight)
    : family_(family)
    , pixelHeight_(pixelHeight)
    , weight_(weight)
    , flat_(FlatGlyphs)
{
}

Font::~Font() = default;

void Font::Open()
{
    const std::string_view wanted = SubstituteFamily(family_);
    Match match;
    if (Library() != nullptr && MatchFace(wanted, weight_, match)) {
        // Bold is imitated only when it was asked for and the match is lighter than demibold, such
        // as weight 700 served by a regular face.
        face_ =
            Face::Load(match, pixelHeight_, weight_ >= 600 && match.fcWeight < FC_WEIGHT_DEMIBOLD);
        if (face_) {
            faceFamily_ = match.family;
            isFallback_ = !EqualIgnoringCase(faceFamily_, wanted);
            ReportFace(family_, wanted, faceFamily_);
        }
    }
    if (!face_) {
        std::fprintf(stderr, "pallomar: no installed font for \"%s\"; its text is not drawn\n",
            family_.c_str());
        faceFamily_.clear();
        // Estimates of 0.9 and 0.2 of the em height, rounded: 16 pixels give ascent 14 and descent
        // 3.
        metrics_.ascent = (pixelHeight_ * 9 + 5) / 10;
        metrics_.descent = (pixelHeight_ * 2 + 5) / 10;
    } else {
        const FT_Size_Metrics& m = face_->face->size->metrics;
        // FreeType measures in 1/64 pixel. Adding 63 rounds up, so no part of a pixel is cut off:
        // 705 becomes 12. The descender is negative below the baseline, hence the sign change.
        metrics_.ascent = static_cast<int>((m.ascender + 63) >> 6);
        metrics_.descent = static_cast<int>((-m.descender + 63) >> 6);
    }
    metrics_.height = metrics_.ascent + metrics_.descent;
    // Dialog units are measured on the average width of the 52 Latin letters,
    // rounded to the nearest pixel.
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Renders the letters through the glyph cache, so the face must be settled by now.
    const int total = Extent(letters).width;
    // total / 26 is twice the average, and (x + 1) / 2 halves it with rounding: 338 gives 13, then
    // 7. The result is at least 1.
    metrics_.averageCharWidth = std::max(1, (total / 26 + 1) / 2);
}

void Font::Render(char32_t cp, CachedGlyph& slot) const
{
    // Set before anything can fail, so a glyph that can't be loaded stays cached as empty and
    // isn't tried again.
    slot.loaded = true;
    slot.glyph = Glyph{};
    if (cp < 0x20 || cp == 0x7F)
        return;  // control characters take no room
    if (!face_) {
        slot.glyph.advance = std::max(1, pixelHeight_ / 2);
        return;
    }
    Face* source = face_.get();
    FT_UInt index = FT_Get_Char_Index(source->face, cp);
    if (index == 0) {
        // The fallback face is looked for once per font, at the first missing character; if that
        // fails, fallback_ stays null.
        if (!fallbackTried_) {
            fallbackTried_ = true;
            Match match;
            if (MatchFace("DejaVu Sans", weight_, match))
                fallback_ = Face::Load(match, pixelHeight_, face_->syntheticBold);
        }
        if (fallback_) {
            const FT_UInt other = FT_Get_Char_Index(fallback_->face, cp);
            // When neither face has the character, index 0 remains and the main face draws its
            // missing-glyph shape.
            if (other != 0)
                source = fallback_.get(), index = other;
        }
    }
    FT_Face face = source->face;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return;
    FT_GlyphSlot g = face->glyph;
    // Emboldening works on the loaded glyph, so it comes before rendering; the advance is read
    // afterwards and includes the added width.
    if (source->syntheticBold)
        FT_GlyphSlot_Embolden(g);
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = g->bitmap;
    slot.glyph.advance = static_cast<int>((g->advance.x + 32) >> 6);
    slot.glyph.left = g->bitmap_left;
    slot.glyph.top = g->bitmap_top;
    // A space ends here: it keeps its advance, but has size 0 and null coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return;
    slot.glyph.width = static_cast<int>(bitmap.width);
    slot.glyph.height = static_cast<int>(bitmap.rows);
    slot.pixels.resize(static_cast<std::size_t>(slot.glyph.width) * slot.glyph.height);
    for (int row = 0; row < slot.glyph.height; ++row) {
        const int pitch = bitmap.pitch;
        // With a negative pitch the rows are stored bottom up: for 3 rows and pitch -8, the top
        // row starts at byte 16. The copy is always top down and without padding.
        const unsigned char* src = pitch >= 0
            ? bitmap.buffer + row * pitch
            : bitmap.buffer + (slot.glyph.height - 1 - row) * -pitch;
        std::memcpy(slot.pixels.data() + static_cast<std::size_t>(row) * slot.glyph.width, src,
            static_cast<std::size_t>(slot.glyph.width));
    }
    // Points into the slot's own pixels, so that vector must not be resized afterwards.
    slot.glyph.coverage = slot.pixels.data();
}

const Glyph& Font::GlyphFor(char32_t cp) const
{
    // The map's node storage keeps references valid as it grows.
    CachedGlyph& slot = cp < FlatGlyphs ? flat_[cp] : others_[cp];
    if (!slot.loaded)
        Render(cp, slot);
    return slot.glyph;
}

TextExtent Font::Extent(std::string_view utf8) const
{
    TextExtent extent{0, metrics_.height};
    // DecodeUtf8 moves pos forward; the loop has no step of its own. Empty text has width 0 but
    // still the full line height.
    for (std::size_t pos = 0; pos < utf8.size();)
        extent.width += GlyphFor(DecodeUtf8(utf8, pos)).advance;
    return extent;
}

}  // namespace platform
