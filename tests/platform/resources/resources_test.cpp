/*
 * Checks how resources are packed into a container, parsed back, and found by type and by name or
 * id. One small sample container feeds the lookup tests from memory and the library tests from a
 * scratch folder, while the packer tests run a separate program and load the file it wrote. A
 * failed call is judged by its null result and by the sentence LastErrorText gives right after it,
 * so no other call that may fail should come between the two.
 */
#include "platform/resources/resource_module.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

#include "tests/platform/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Named entries carry NoResourceId and numbered ones an empty name, so both kinds of key are
// covered. FACE2D and FACE2D_ differ by one trailing character, which a lookup by prefix would
// confuse. The empty BOOKW stays last because the truncation test counts on it.
std::vector<std::uint8_t> SampleContainer()
{
    return BuildResourceContainer({
        {"JPEG", "FACE2D", NoResourceId, Bytes("face picture")},
        {"JPEG", "FACE2D_", NoResourceId, Bytes("turned")},
        {"TXT", "BOARD", NoResourceId, Bytes("board\r\nlines")},
        {"WAVE", "", 997, Bytes("RIFF white")},
        {"WAVE", "", 998, Bytes("RIFF black")},
        {"BOOK", "BOOKW", NoResourceId, {}},
    });
}

// Creates the missing parent folders and replaces a file that is already there. The stream is a
// temporary, closed at the end of its statement, so a caller can load the file right away.
void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string Text(const Resource* r)
{
    return r == nullptr ? "<none>" : std::string(r->bytes.begin(), r->bytes.end());
}

TEST(ResourceLookup, FindsByNameAndIdWithoutRegardToCase)
{
    auto module = ResourceModule::FromBytes(SampleContainer(), "sample.dll");
    ASSERT_NE(module, nullptr);
    struct Case {
        const char* type;
        ResourceName name;
        const char* found;
    };
    // An id can be asked for as a number, as "#998" or as "998". FACE2 fails although it begins
    // FACE2D, FACE2D fails under the wrong type, and "#" without digits matches nothing.
    const Case cases[] = {
        {"jpeg", "face2d", "face picture"},
        {"JPEG", "Face2D_", "turned"},
        {"Txt", "board", "board\r\nlines"},
        {"WAVE", 997, "RIFF white"},
        {"wave", "#998", "RIFF black"},
        {"WAVE", "998", "RIFF black"},
        {"book", "BOOKW", ""},
        {"JPEG", "FACE2", "<none>"},
        {"TXT", "FACE2D", "<none>"},
        {"WAVE", 999, "<none>"},
        {"WAVE", "#", "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(module->Find(c.type, c.name)), c.found) << c.type << " " << c.name.Text();
    }
    // The failed lookup sets the error text, which repeats the name given to FromBytes above.
    EXPECT_EQ(module->Find("TXT", "FIGURES"), nullptr);
    EXPECT_EQ(LastErrorText(),
        "The resource FIGURES of type TXT was not found in the library sample.dll.");
}

TEST(ResourceLookup, ProgramResourcesCanBeReplacedByTests)
{
    // Kept in a local that lives until the built-in set is back, so the bytes exist for as long as
    // they are in use.
    std::vector<std::uint8_t> container = SampleContainer();
    ResourceModule::SetProgramResources(container);
    EXPECT_EQ(Text(FindResourceIn(nullptr, "wave", 998)), "RIFF black");
    // An empty set brings the built-in resources back. Without this, later tests in the same
    // process would still look into the sample.
    ResourceModule::SetProgramResources({});
    // The built-in set parses whatever it holds.
    EXPECT_EQ(ResourceModule::Program().Origin(), "the program");
    EXPECT_EQ(FindResourceIn(nullptr, "NOSUCHTYPE", "X"), nullptr);
    EXPECT_EQ(LastErrorText(), "The resource X of type NOSUCHTYPE was not found in the program.");
}

// The build packs every file of resources/<type>/ into the program, found again
// by its folder and name.
TEST(ResourceLookup, ProgramCarriesEveryFileOfTheResourcesFolder)
{
    std::size_t files = 0;
    for (const auto& folder : fs::directory_iterator(fs::path(PALLOMAR_SOURCE_DIR) / "resources")) {
        // Only files inside a type folder count; a file lying directly in resources/ has no type.
        if (!folder.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (!file.is_regular_file() || file.path().filename().string().starts_with("."))
                continue;
            ++files;
            std::string type = folder.path().filename().string();
            // The stem drops the extension, so wave/997.wav would be asked for as "997", which the
            // lookup also accepts as an id.
            const Resource* r = FindResourceIn(nullptr, type, file.path().stem().string());
            // Has to be an ASSERT, since the next line reads through r.
            ASSERT_NE(r, nullptr) << LastErrorText();
            EXPECT_EQ(r->bytes.size(), fs::file_size(file.path())) << file.path();
        }
    }
    // Every file was found above; comparing the counts also catches packed entries that no file
    // accounts for.
    EXPECT_EQ(ResourceModule::Program().All().size(), files);
}

// The default skin is built into the run folder, where the game asks for
// "skin\skin01.dll", with every picture and text of skins/skin01/.
TEST(ResourceLookup, RunFolderHoldsTheDefaultSkin)
{
    fs::path source = fs::path(PALLOMAR_SOURCE_DIR) / "skins/skin01";
    ASSERT_TRUE(fs::exists(source / "txt/BOARD.txt"));
    std::size_t files = 0;
    // Adds 1 for a file and 0 for a folder. Hidden files count here, unlike in the test of the
    // resources folder.
    for (const auto& file : fs::recursive_directory_iterator(source))
        files += file.is_regular_file();
    auto skin = LoadResourceLibrary(std::string(PALLOMAR_RUN_DIR) + "/skin/skin01.dll");
    ASSERT_NE(skin, nullptr) << LastErrorText();
    EXPECT_EQ(skin->All().size(), files);
    EXPECT_NE(skin->Find("txt", "board"), nullptr);
    EXPECT_NE(skin->Find("TXT", "Figures"), nullptr);
}

TEST(ResourceContainer, RejectsTruncatedAndForeignBytesAtEveryLength)
{
    std::vector<std::uint8_t> container = SampleContainer();
    // Stops one byte short of the whole container, so each pass parses a real cut, beginning with
    // no bytes at all.
    for (std::size_t length = 0; length < container.size(); ++length) {
        std::span<const std::uint8_t> cut(container.data(), length);
        std::string why;
        auto parsed = ParseResourceContainer(cut, &why);
        // The last block is empty, so only the very end may be cut without harm.
        if (parsed) {
            // A cut may parse only if no resource reaches past it. The comparison takes r.bytes to
            // be a view into the buffer that was parsed.
            for (const Resource& r : *parsed) {
                EXPECT_LE(r.bytes.data() + r.bytes.size(), container.data() + length);
            }
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
    // first(40) requires at least 40 bytes, hence the size check before it.
    EXPECT_FALSE(ParseResourceContainer(
        container.size() > 40 ? std::span(container).first(40) : std::span(container))
                     .has_value());
    EXPECT_FALSE(ParseResourceContainer(Bytes("MZ\x90\x00 a program, not a library")).has_value());
}

// Libraries are looked up as the skin loader asks for them, from the current folder.
class LibraryTest : public ::testing::Test {
protected:
    // The true makes the scratch folder the current one, so relative library paths are resolved
    // inside it.
    ScratchFolder scratch_{"library", true};
    // Must follow scratch_, because members are initialised in the order of their declaration.
    const fs::path& root_ = scratch_.Path();
};

TEST_F(LibraryTest, BackslashPathIsAFolderPath)
{
    WriteFile(root_ / "skin/skin01.dll", SampleContainer());
    auto library = LoadResourceLibrary("skin\\skin01.dll");
    ASSERT_NE(library, nullptr) << LastErrorText();
    EXPECT_EQ(Text(library->Find("TXT", "BOARD")), "board\r\nlines");
    EXPECT_EQ(library->Origin(), "skin/skin01.dll");

    // A path with a folder is not searched for elsewhere.
    WriteFile(root_ / "skin01.dll", SampleContainer());
    // A skin01.dll now lies in the current folder, so falling back to the bare file name would
    // wrongly succeed here.
    EXPECT_EQ(LoadResourceLibrary("other\\skin01.dll"), nullptr);
    EXPECT_EQ(LastErrorText(),
        "The resource library other/skin01.dll was not found in the current folder " +
            root_.string() + ".");
}

TEST_F(LibraryTest, BareNameIsLookedForHereThenBesideTheProgram)
{
    // Nothing has been written yet, so both places are tried and the sentence has to name both.
    EXPECT_EQ(LoadResourceLibrary("skin01.dll"), nullptr);
    EXPECT_NE(LastErrorText().find("skin01.dll was not found in the current folder " +
                  root_.string() + " nor beside the program in " + ExecutableFolder()),
        std::string::npos)
        << LastErrorText();

    // This file goes into the real folder of the test program, so its name is one that nothing
    // else there should have.
    fs::path beside = fs::path(ExecutableFolder()) / "pallomar-test-beside.dll";
    WriteFile(beside, SampleContainer());
    auto library = LoadResourceLibrary("pallomar-test-beside.dll");
    // Removed before the assertion, which would leave the test early and the file behind. The
    // lookup below then works on a library whose file is already gone.
    fs::remove(beside);
    ASSERT_NE(library, nullptr) << LastErrorText();
    EXPECT_EQ(Text(library->Find("wave", 997)), "RIFF white");

    WriteFile(root_ / "skin01.dll", SampleContainer());
    EXPECT_NE(LoadResourceLibrary("skin01.dll"), nullptr);
}

TEST_F(LibraryTest, DamagedLibrariesFailWithAReadableSentence)
{
    std::vector<std::uint8_t> container = SampleContainer();
    struct Case {
        std::size_t length;
        const char* says;
    };
    // Each cut fails at a later stage: nothing to recognise, a whole header with only 10 bytes
    // after it, then a whole table with an entry that points past the shortened end.
    const Case cases[] = {
        {0, "does not start like a resource library"},
        {ContainerHeaderSize + 10, "table of resources is cut short"},
        {container.size() - 12, "lies outside the file"},
    };
    for (const Case& c : cases) {
        WriteFile(root_ / "skin/broken.dll", std::span(container).first(c.length));
        EXPECT_EQ(LoadResourceLibrary("skin\\broken.dll"), nullptr);
        EXPECT_NE(
            LastErrorText().find("skin/broken.dll is not a resource library"), std::string::npos)
            << LastErrorText();
        EXPECT_NE(LastErrorText().find(c.says), std::string::npos) << LastErrorText();
    }
}

// Something other than a file at a skin's path is not waited for and not read
// without end: it is refused in words.
TEST_F(LibraryTest, NoRegularFileAtThePathIsRefused)
{
    fs::create_directories(root_ / "skin");
    fs::create_directories(root_ / "skin/folder.dll");
    // Opening a pipe for reading blocks until a writer comes, so a loader that opened it first
    // would hang the test. The relative path works because the fixture has entered root_.
    ASSERT_EQ(mkfifo("skin/pipe.dll", 0600), 0);
    // The link has to be judged by what it leads to; /dev/zero would supply bytes for ever.
    fs::create_symlink("/dev/zero", root_ / "skin/zero.dll");
    const std::pair<const char*, const char*> cases[] = {
        {"skin\\folder.dll", "it is a folder, not a regular file"},
        {"skin\\pipe.dll", "it is a named pipe, not a regular file"},
        {"skin\\zero.dll", "it is a device, not a regular file"},
    };
    for (const auto& [path, says] : cases) {
        EXPECT_EQ(LoadResourceLibrary(path), nullptr) << path;
        EXPECT_NE(LastErrorText().find(says), std::string::npos) << LastErrorText();
    }
}

// The packer turns a folder laid out by type into a container the lookup reads.
class PackerTest : public LibraryTest {
protected:
    // Runs the packer through the shell and returns the status of std::system, which is 0 only on
    // success. The paths stand in single quotes and so must not contain one. The packer's messages
    // go to root_/errors, which each run overwrites.
    int Respack(const std::string& mode, const fs::path& folder, const fs::path& output)
    {
        std::string command = std::string("'") + RESPACK_PATH + "' " + mode + " '" +
            folder.string() + "' '" + output.string() + "' 2>'" + (root_ / "errors").string() + "'";
        return std::system(command.c_str());
    }
    // Holds the messages of the latest run only.
    std::string Errors()
    {
        std::ifstream in(root_ / "errors");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(PackerTest, PacksTypedFoldersWithNamesAndIds)
{
    WriteFile(root_ / "in/jpeg/FACE2D.jpg", Bytes("jpeg bytes"));
    WriteFile(root_ / "in/wave/997.wav", Bytes("wave bytes"));
    WriteFile(root_ / "in/txt/BUTTONS.txt", Bytes("jbut\r\n"));
    // Lies outside any type folder and must be left out, which is why three resources are expected
    // and not four.
    WriteFile(root_ / "in/README.md", Bytes("not a resource"));
    ASSERT_EQ(Respack("pack", root_ / "in", root_ / "out/all.pack"), 0) << Errors();
    auto library = LoadResourceLibrary((root_ / "out/all.pack").string());
    ASSERT_NE(library, nullptr) << LastErrorText();
    EXPECT_EQ(library->All().size(), 3u);
    EXPECT_EQ(Text(library->Find("jpeg", "face2d")), "jpeg bytes");
    EXPECT_EQ(Text(library->Find("WAVE", 997)), "wave bytes");
    EXPECT_EQ(Text(library->Find("TXT", "buttons")), "jbut\r\n");

    // Another file on disk but the same resource as FACE2D.jpg, since neither case nor extension
    // counts. The packer must refuse it instead of picking one.
    WriteFile(root_ / "in/jpeg/face2d.jpeg", Bytes("twin"));
    EXPECT_NE(Respack("pack", root_ / "in", root_ / "out/twice.pack"), 0);
    EXPECT_NE(Errors().find("a second resource"), std::string::npos) << Errors();
}

TEST_F(PackerTest, SkinNeedsEveryPictureItsTextsName)
{
    std::string board =
        "label P 1 2 3 4 5 6 7 8 0.5 0.5\r\nlabel F 10 10 490 490\r\nlabel 1 2 3 4 5 6 7 8\r\n"
        "label A B C D\r\nlabel E G H\r\n";
    for (int i = 0; i < 64; ++i)
        board += "label M " + std::to_string(i) + " 0\r\n";
    std::string figures = "1.0 1.0\r\n";
    // Each of the twelve lines names the same seven pictures, so a single absent file is enough to
    // fail the skin.
    for (int i = 0; i < 12; ++i)
        figures += "piece V VM S SM PC PM SH 0 0 0 0 0 0\r\n";
    WriteFile(root_ / "skin/BOARD.txt", Bytes(board));
    WriteFile(root_ / "skin/FIGURES.txt", Bytes(figures));
    // Every picture the two texts name, except SH, together with P_ and F_.
    for (const char* picture : {"P", "P_", "F", "F_", "A", "B", "C", "D", "E", "G", "H", "M", "V",
             "VM", "S", "SM", "PC", "PM"}) {
        WriteFile(root_ / "skin" / (std::string(picture) + ".jpg"), Bytes(picture));
    }
    EXPECT_NE(Respack("skin", root_ / "skin", root_ / "out/skin01.dll"), 0);
    EXPECT_NE(Errors().find("FIGURES names the picture SH"), std::string::npos) << Errors();
    // A refused skin must leave no output file that could be loaded later.
    EXPECT_FALSE(fs::exists(root_ / "out/skin01.dll"));

    // Supplies SH in another case, name and extension alike, so the second run also shows that the
    // packer ignores case.
    WriteFile(root_ / "skin/sh.JPG", Bytes("shape"));
    ASSERT_EQ(Respack("skin", root_ / "skin", root_ / "out/skin01.dll"), 0) << Errors();
    auto library = LoadResourceLibrary((root_ / "out/skin01.dll").string());
    ASSERT_NE(library, nullptr) << LastErrorText();
    // The text must come back byte for byte, with its line ends unchanged.
    EXPECT_EQ(Text(library->Find("TXT", "board")), board);
    EXPECT_EQ(Text(library->Find("JPEG", "SH")), "shape");
}

}  // namespace
}  // namespace platform
