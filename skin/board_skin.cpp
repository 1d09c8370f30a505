#include "skin/board_skin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/controls/message_box.h"
#include "platform/files/program_folders.h"
#include "platform/framework/application.h"
#include "platform/text/ascii.h"
#include "skin/program_key.h"
#include "skin/error_report.h"
#include "skin/layout_script.h"

namespace {

// --- reading the texts ---

// The text's lines: each ends at a line feed, a carriage return or both, and a line
// longer than limit is cut there, its rest read as the next line. Blank lines are
// passed over.
std::vector<std::string_view> SplitLines(std::string_view text, std::size_t limit)
{
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && end - at < limit && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n')
            ++at;
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            lines.push_back(line);
    }
    return lines;
}

int ReadCoordinate(ScriptReader& reader)
{
    return std::clamp(reader.ReadInt(), -MaxSkinCoordinate, MaxSkinCoordinate);
}

platform::Point ReadPoint(ScriptReader& reader)
{
    const int x = ReadCoordinate(reader);
    const int y = ReadCoordinate(reader);
    return {x, y};
}

// A decimal number as one word; 0 when the word is not a finite number.
double ReadDecimal(ScriptReader& reader)
{
    const std::string word = reader.ReadWord();
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || !std::isfinite(value))
        return 0;
    (void)end;
    return value;
}

// --- messages ---

SkinLibraryReporter reporter = nullptr;

void Report(std::string_view text, std::string_view caption = {})
{
    if (reporter != nullptr) {
        reporter(text, caption);
        return;
    }
    if (caption.empty())
        platform::ShowApplicationMessageBox(text);
    else
        platform::ShowMessageBox(nullptr, text, caption, platform::MessageBoxIcon::Information);
}

template <class... Args> std::string Format(const char* format, Args... args)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Holds back the picture loader's messages while a skin loads and passes on each
// distinct one afterwards, at most a few: a broken library should cost the user
// one or two boxes, not a hundred.
class PictureMessages {
public:
    static constexpr std::size_t Shown = 4;

    PictureMessages() { previous_ = SetSkinErrorReporter(&Collect); }
    ~PictureMessages()
    {
        SetSkinErrorReporter(previous_);
        std::vector<std::string> messages;
        messages.swap(Collected());
        const std::size_t shown = std::min(messages.size(), Shown);
        for (std::size_t i = 0; i < shown; ++i)
            ReportSkinError(messages[i]);
        if (messages.size() > shown)
            ReportSkinError(Format(
                "%zu more pictures of the board skin did not open", messages.size() - shown));
    }
    PictureMessages(const PictureMessages&) = delete;
    PictureMessages& operator=(const PictureMessages&) = delete;

private:
    static std::vector<std::string>& Collected()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Collect(std::string_view text)
    {
        std::vector<std::string>& messages = Collected();
        if (std::find(messages.begin(), messages.end(), text) == messages.end())
            messages.emplace_back(text);
    }

    SkinErrorReporter previous_ = nullptr;
};

// --- the libraries ---

struct OpenedLibrary {
    std::unique_ptr<platform::ResourceModule> module;
    bool fallback = false;  // this is skin01.dll found by its bare name
};

// A library path of the registry: an absolute one as it stands, a relative one in
// the start folder, then in the installed data folders. Empty when none holds it.
std::string FindLibrary(std::string_view path, const std::vector<std::string>& folders)
{
    return platform::FindFileIn(folders, path);
}

std::string FolderList(const std::vector<std::string>& folders)
{
    std::string list;
    for (const std::string& folder : folders)
        list += (list.empty() ? "" : ", ") + folder;
    return list;
}

std::unique_ptr<platform::ResourceModule> LoadFallback()
{
    // By its bare name as it always was (the start folder, then beside the program),
    // then where an install puts it.
    std::unique_ptr<platform::ResourceModule> module =
        platform::LoadResourceLibrary(FallbackSkinName);
    if (!module) {
        const std::string installed = FindLibrary(
            DefaultSkinPath, platform::DataFolders(platform::FolderEnvironment::Current()));
        if (!installed.empty())
            module = platform::LoadResourceLibrary(installed);
    }
    if (!module)
        Report("Загрузка skin01.dll неудалась");
    return module;
}

OpenedLibrary OpenLibrary(const std::string& path)
{
    const platform::FolderEnvironment environment = platform::FolderEnvironment::Current();
    const std::vector<std::string> folders = platform::DataFolders(environment);
    std::string found = FindLibrary(path, folders);
    // One in the start folder keeps the relative path it is named by.
    if (found.starts_with(environment.startFolder + "/"))
        found.erase(0, environment.startFolder.size() + 1);
    if (!found.empty()) {
        if (std::unique_ptr<platform::ResourceModule> module =
                platform::LoadResourceLibrary(found))
            return {std::move(module), false};
        // A file that is there but empty, damaged or unreadable is told as what it is.
        std::error_code error;
        if (std::filesystem::is_regular_file(found, error) && std::filesystem::is_empty(found, error))
            Report(Format("The file %s is not a resource library: it is empty.", found.c_str()));
        else
            Report(platform::LastErrorText());
    } else if (!path.empty() && platform::WithSlashes(path).front() == '/') {
        Report(Format("Нет файла %s", path.c_str()));
    } else {
        // The message names the path the way the disk does, and where it was looked for.
        Report("Нет файла " + platform::WithSlashes(path) + "\nИскали в: " + FolderList(folders));
    }
    return {LoadFallback(), true};
}

std::optional<std::string_view> FindText(
    const platform::ResourceModule& library, std::string_view name)
{
    const platform::Resource* resource = library.Find("TXT", name);
    if (resource == nullptr) {
        Report(platform::LastErrorText(), "Error");
        return std::nullopt;
    }
    return std::string_view(
        reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size());
}

// Steps 2 of loading: BOARD and the pictures it names. False when the board cannot
// be drawn from what this library holds.
bool ReadBoard(BoardSkin& skin, const platform::ResourceModule& library)
{
    const std::optional<std::string_view> text = FindText(library, "BOARD");
    if (!text)
        return false;
    const BoardText board = ParseBoardText(*text);
    SkinPictures pictures(&library);

    skin.volumeNumbers = board.volumeNumbers;
    skin.volumeScale = board.volumeScale;
    skin.outline = board.outline;
    skin.markTile.Build(pictures.Get(board.mark[0]), pictures.Get(board.mark[1]),
        pictures.Get(board.mark[2]), pictures.Get(board.mark[3]), 0, 0);
    const SkinImage& sheet1 = pictures.Get(board.squareSheets[0]);
    const SkinImage& sheet2 = pictures.Get(board.squareSheets[1]);
    const SkinImage& sheet3 = pictures.Get(board.squareSheets[2]);
    for (std::size_t i = 0; i < board.squares.size(); ++i) {
        const BoardSquareLine& square = board.squares[i];
        skin.squares[i].Build(
            sheet1, sheet2, sheet3, pictures.Get(square.mask), square.x, square.y);
    }
    // The sheets are usually the board picture itself: once the tiles are cut, the
    // decoded pictures move into the skin (a picture named twice is decoded twice).
    if (!board.flatPicture.empty()) {
        skin.boardPicture = pictures.Take(board.flatPicture);
        skin.boardPictureTurned = pictures.Take(board.flatPicture + "_");
    }
    if (!board.volumePicture.empty()) {
        skin.volumePicture = pictures.Take(board.volumePicture);
        skin.volumePictureTurned = pictures.Take(board.volumePicture + "_");
    }

    if (skin.boardPicture.IsEmpty()) {
        Report(Format("BOARD of %s names no board picture that opens (\"%s\")",
            library.Origin().c_str(), board.flatPicture.c_str()));
        return false;
    }
    // The squares must lie on the picture: a rectangle reaching past it is cut to it,
    // and one that misses it altogether gives way to the whole picture.
    const platform::Rect picture{0, 0, skin.boardPicture.Width(), skin.boardPicture.Height()};
    skin.boardRect = board.boardRect.Intersection(picture);
    if (skin.boardRect != board.boardRect) {
        if (skin.boardRect.IsEmpty())
            skin.boardRect = picture;
        Report(Format("BOARD of %s: the board rectangle (%d, %d, %d, %d) does not lie on "
                      "picture %s (%d x %d); (%d, %d, %d, %d) is used",
            library.Origin().c_str(), board.boardRect.left, board.boardRect.top,
            board.boardRect.right, board.boardRect.bottom, board.flatPicture.c_str(), picture.right,
            picture.bottom, skin.boardRect.left, skin.boardRect.top, skin.boardRect.right,
            skin.boardRect.bottom));
    }
    if (board.squares.size() < SquareTileCount) {
        Report(Format("BOARD of %s has %zu square lines of %d", library.Origin().c_str(),
            board.squares.size(), SquareTileCount));
    }
    return true;
}

// Step 3: FIGURES from the volume library, the flat pictures from the plain one.
bool ReadPieces(BoardSkin& skin, const platform::ResourceModule& plainLibrary,
    const platform::ResourceModule& volumeLibrary)
{
    const std::optional<std::string_view> text = FindText(volumeLibrary, "FIGURES");
    if (!text)
        return false;
    const FiguresText figures = ParseFiguresText(*text);
    skin.figuresScale = figures.scale;
    // One library in both roles decodes each picture once.
    SkinPictures volume(&volumeLibrary);
    SkinPictures plainOwn(&plainLibrary);
    SkinPictures& plain = &plainLibrary == &volumeLibrary ? volume : plainOwn;
    std::string missing;
    for (std::size_t i = 0; i < figures.pieces.size(); ++i) {
        if (!skin.sprites[i].Load(figures.pieces[i], volume, plain))
            missing += (missing.empty() ? "" : ", ") + figures.pieces[i].name;
    }
    if (figures.pieces.size() < SpriteCount) {
        Report(Format("FIGURES of %s has %zu piece lines of %d", volumeLibrary.Origin().c_str(),
            figures.pieces.size(), SpriteCount));
        return false;
    }
    if (!missing.empty()) {
        Report(Format("The flat pictures of %s lack pieces: %s", plainLibrary.Origin().c_str(),
            missing.c_str()));
        return false;
    }
    return true;
}

}  // namespace

// --- the texts ---

BoardText ParseBoardText(std::string_view text)
{
    BoardText board;
    const std::vector<std::string_view> lines = SplitLines(text, DialogLineLimit);
    board.lineCount = static_cast<int>(std::min<std::size_t>(lines.size(), 5 + SquareTileCount));
    for (int n = 0; n < board.lineCount; ++n) {
        ScriptReader reader(lines[static_cast<std::size_t>(n)]);
        reader.ReadWord();  // the label
        switch (n) {
        case 0:
            board.volumePicture = reader.ReadWord();
            for (int& number : board.volumeNumbers)
                number = ReadCoordinate(reader);
            for (double& scale : board.volumeScale)
                scale = ReadDecimal(reader);
            break;
        case 1: {
            board.flatPicture = reader.ReadWord();
            const platform::Point topLeft = ReadPoint(reader);
            const platform::Point bottomRight = ReadPoint(reader);
            board.boardRect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
            break;
        }
        case 2:
            for (platform::Point& corner : board.outline)
                corner = ReadPoint(reader);
            break;
        case 3:
            for (std::string& name : board.mark)
                name = reader.ReadWord();
            break;
        case 4:
            for (std::string& name : board.squareSheets)
                name = reader.ReadWord();
            break;
        default: {
            BoardSquareLine square;
            square.mask = reader.ReadWord();
            const platform::Point at = ReadPoint(reader);
            square.x = at.x;
            square.y = at.y;
            board.squares.push_back(std::move(square));
        }
        }
    }
    return board;
}

FigureLine ParseFigureLine(std::string_view line)
{
    FigureLine figure;
    ScriptReader reader(line.substr(0, std::min(line.size(), FiguresLineLimit)));
    for (std::string* word :
        {&figure.name, &figure.volumeColour, &figure.volumeMask, &figure.shadowColour,
            &figure.shadowMask, &figure.plainColour, &figure.plainMask, &figure.shapePicture})
        *word = reader.ReadWord();
    figure.volumeAnchor = ReadPoint(reader);
    figure.shadowAnchor = ReadPoint(reader);
    figure.shapeAnchor = ReadPoint(reader);
    return figure;
}

FiguresText ParseFiguresText(std::string_view text)
{
    FiguresText figures;
    const std::vector<std::string_view> lines = SplitLines(text, FiguresLineLimit);
    if (lines.empty())
        return figures;
    ScriptReader first(lines[0]);
    for (double& scale : figures.scale)
        scale = ReadDecimal(first);
    for (std::size_t i = 1; i < lines.size() && figures.pieces.size() < SpriteCount; ++i)
        figures.pieces.push_back(ParseFigureLine(lines[i]));
    return figures;
}

// --- the pictures ---

const SkinImage& SkinPictures::Get(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = platform::AsciiLower(c);
    auto [at, added] = pictures_.try_emplace(key);
    if (added && !name.empty())
        at->second.LoadJpegResource(name, library_);
    return at->second;
}

SkinImage SkinPictures::Take(std::string_view name)
{
    Get(name);
    std::string key(name);
    for (char& c : key)
        c = platform::AsciiLower(c);
    auto at = pictures_.find(key);
    SkinImage picture = std::move(at->second);
    pictures_.erase(at);
    return picture;
}

bool SquareTile::Build(const SkinImage& sheet1, const SkinImage& sheet2, const SkinImage& sheet3,
    const SkinImage& mask, int x, int y)
{
    x_ = x;
    y_ = y;
    size_ = mask.GetSize();
    bool built = true;
    const SkinImage* sheets[3] = {&sheet1, &sheet2, &sheet3};
    for (std::size_t i = 0; i < looks_.size(); ++i)
        built = looks_[i].BuildFromSheet(*sheets[i], mask, x, y, 255) && built;
    return built;
}

bool SquareTile::Draw(platform::Surface& dc, int look, platform::Point origin) const
{
    if (look < 1 || look > 3 || Look(look).IsEmpty())
        return false;
    return Look(look).Draw(dc, Rect().Offset(-origin.x, -origin.y));
}

platform::Rect SquareTile::Rect() const { return {x_, y_, x_ + size_.width, y_ + size_.height}; }

void SquareTile::MoveTo(int x, int y)
{
    x_ = x;
    y_ = y;
}

bool PieceSprite::Load(std::string_view line, const platform::ResourceModule* volumeLibrary,
    const platform::ResourceModule* plainLibrary)
{
    SkinPictures volumePictures(volumeLibrary);
    SkinPictures plainPictures(plainLibrary);
    return Load(ParseFigureLine(line), volumePictures, plainPictures);
}

namespace {

// A colour picture and its mask of the same size merged into a cut-out.
bool BuildPair(
    AlphaImage& image, const SkinImage& colour, const SkinImage& mask, std::uint8_t alpha)
{
    if (colour.IsEmpty() || colour.GetSize() != mask.GetSize()) {
        image.Clear();
        return false;
    }
    return image.BuildFromSheet(colour, mask, 0, 0, alpha);
}

}  // namespace

bool PieceSprite::Load(
    const FigureLine& line, SkinPictures& volumeLibrary, SkinPictures& plainLibrary)
{
    name = line.name;
    BuildPair(
        volume, volumeLibrary.Get(line.volumeColour), volumeLibrary.Get(line.volumeMask), 255);
    BuildPair(
        shadow, volumeLibrary.Get(line.shadowColour), volumeLibrary.Get(line.shadowMask), 128);
    const bool built =
        BuildPair(plain, plainLibrary.Get(line.plainColour), plainLibrary.Get(line.plainMask), 255);
    // Last, as it takes its picture out of the library's decoded ones.
    shape.Clear();
    if (!line.shapePicture.empty())
        shape = volumeLibrary.Take(line.shapePicture);
    volumeAnchor = line.volumeAnchor;
    shadowAnchor = line.shadowAnchor;
    shapeAnchor = line.shapeAnchor;
    return built;
}

bool BoardSkin::CanDraw() const
{
    if (boardPicture.IsEmpty() || boardRect.IsEmpty())
        return false;
    return std::all_of(sprites.begin(), sprites.end(),
        [](const PieceSprite& sprite) { return !sprite.plain.IsEmpty(); });
}

// --- loading ---

SkinPaths ReadSkinPaths(platform::RegistryKey& programKey)
{
    SkinPaths paths;
    paths.board = programKey.ReadString(BoardLibraryValue, DefaultSkinPath);
    paths.plain = programKey.ReadString(PlainLibraryValue, DefaultSkinPath);
    paths.volume = programKey.ReadString(VolumeLibraryValue, DefaultSkinPath);
    return paths;
}

SkinPaths ReadSkinPaths()
{
    platform::RegistryKey key;
    key.OpenUserKey(ProgramKeyPath);
    return ReadSkinPaths(key);
}

bool LoadSkin(BoardSkin& skin, const SkinPaths& paths)
{
    skin = BoardSkin{};
    PictureMessages pictureMessages;

    // 1-2. The board library and its BOARD; a library the board cannot be drawn
    //      from gives way to the fallback.
    {
        OpenedLibrary board = OpenLibrary(paths.board);
        if (!board.module)
            return false;
        if (!ReadBoard(skin, *board.module)) {
            if (board.fallback)
                return false;
            board.module = LoadFallback();
            skin = BoardSkin{};
            if (!board.module || !ReadBoard(skin, *board.module))
                return false;
        }
    }

    // 3. The plain and the volume library, FIGURES from the volume library. One path
    //    in both roles is loaded once.
    OpenedLibrary plain = OpenLibrary(paths.plain);
    if (!plain.module)
        return false;
    OpenedLibrary volumeOwn;
    if (paths.volume != paths.plain || plain.fallback) {
        volumeOwn = OpenLibrary(paths.volume);
        if (!volumeOwn.module)
            return false;
    }
    const OpenedLibrary& volume = volumeOwn.module ? volumeOwn : plain;
    if (!ReadPieces(skin, *plain.module, *volume.module)) {
        if (plain.fallback && volume.fallback)
            return false;
        std::unique_ptr<platform::ResourceModule> fallback = LoadFallback();
        skin.sprites = {};
        if (!fallback || !ReadPieces(skin, *fallback, *fallback))
            return false;
    }
    return skin.CanDraw();
}

bool ReadSkin(BoardSkin& skin, const platform::ResourceModule& boardLibrary,
    const platform::ResourceModule& plainLibrary, const platform::ResourceModule& volumeLibrary)
{
    skin = BoardSkin{};
    PictureMessages pictureMessages;
    return ReadBoard(skin, boardLibrary) && ReadPieces(skin, plainLibrary, volumeLibrary) &&
        skin.CanDraw();
}

SkinLibraryReporter SetSkinLibraryReporter(SkinLibraryReporter replacement)
{
    SkinLibraryReporter before = reporter;
    reporter = replacement;
    return before;
}
