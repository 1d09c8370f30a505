#include "platform/registry/registry_key.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own configuration folder, as the program sees it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        file_ = RegistryKey::UserKeyFile("Software\\Quillfen\\Pallomar");
    }
    ScratchFolder scratch_{"registry"};
    const fs::path& root_ = scratch_.Path();
    std::string file_;
};

TEST_F(RegistryTest, KeyLivesInTheConfigFolderAndIsCreatedOnFirstWrite)
{
    EXPECT_EQ(file_, (root_ / "Quillfen/Pallomar/registry").string());
    RegistryKey key;
    key.OpenUserKey("Software\\Quillfen\\Pallomar");
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", 1), 1);
    EXPECT_FALSE(fs::exists(root_ / "Quillfen"));
    EXPECT_TRUE(key.WriteNumber("Preferences/Use Book", 0));
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", 1), 0);
}

TEST_F(RegistryTest, EveryTypeAndAwkwardNamesSurviveTheFile)
{
    std::vector<std::uint8_t> allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<std::uint8_t>(b));
    const std::string names[] = {"Preferences/Use Book", "skin\\board", "LOAD\\scroller0",
        "quote \" = and\nnewline", "Шахматы", "", "#not a comment"};
    const std::string texts[] = {"skin\\skin01.dll", "", "Шах и мат!", "tab\tcr\r\"q\"\x01\x7f",
        std::string("nul\0inside", 10), "\xff\xfe not UTF-8 \xc3", "  "};
    {
        RegistryKey key(file_);
        for (std::size_t i = 0; i < std::size(names); ++i) {
            ASSERT_TRUE(key.WriteString(names[i], texts[i])) << i;
            ASSERT_TRUE(key.WriteNumber(names[i] + " n", -static_cast<int>(i) * 1000003));
            ASSERT_TRUE(key.WriteBytes(names[i] + " b", allBytes));
        }
        ASSERT_TRUE(key.WriteNumber("max", INT32_MIN));
    }
    RegistryKey key(file_);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(key.ReadString(names[i], "default"), texts[i]) << i;
        EXPECT_EQ(key.ReadNumber(names[i] + " n", 7), -static_cast<int>(i) * 1000003) << i;
        EXPECT_EQ(key.ReadBytes(names[i] + " b"), allBytes) << i;
    }
    EXPECT_EQ(key.ReadNumber("max", 0), INT32_MIN);

    // People can read it.
    std::string text = ReadFile(file_);
    EXPECT_NE(
        text.find("text \"Preferences/Use Book\" = \"skin\\\\skin01.dll\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("text \"Шахматы\" = \"nul\\x00inside\"\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, ReadersFollowTheSizeQueries)
{
    RegistryKey key(file_);
    key.WriteString("short text", "ab");   // 3 bytes with its zero
    key.WriteString("long text", "abcd");  // 5 bytes
    key.WriteBytes("five bytes", std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    key.WriteBytes("empty bytes", std::vector<std::uint8_t>{});
    key.WriteNumber("seven", 7);

    // A number read asks for 4 bytes whatever the type, and fails on more.
    EXPECT_EQ(key.ReadNumber("short text", -1), 'a' | 'b' << 8);
    EXPECT_EQ(key.ReadNumber("long text", -1), -1);
    EXPECT_EQ(key.ReadNumber("five bytes", -1), -1);
    EXPECT_EQ(key.ReadNumber("missing", -1), -1);
    EXPECT_EQ(key.ReadString("seven", "x"), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(key.ReadString("missing", "fallback"), "fallback");
    EXPECT_TRUE(key.ReadBytes("empty bytes").empty());
    EXPECT_TRUE(key.ReadBytes("missing").empty());

    std::uint32_t size = 0;
    RegistryType type;
    ASSERT_TRUE(key.QueryValue("long text", nullptr, &size, &type));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, RegistryType::Text);
    char small[4];
    size = sizeof small;
    EXPECT_FALSE(key.QueryValue("long text", small, &size));
    EXPECT_EQ(size, 5u);

    // A number is 4 bytes or nothing.
    EXPECT_FALSE(key.SetValue("odd number", RegistryType::Number, "abc", 3));
    EXPECT_EQ(key.ReadNumber("odd number", 9), 9);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    RegistryKey key(file_);
    key.WriteNumber("Preferences/Use Book", 1);
    key.WriteNumber("PREFERENCES/use book", 0);
    EXPECT_EQ(key.ReadNumber("preferences/USE BOOK", 5), 0);
    std::string text = ReadFile(file_);
    EXPECT_NE(text.find("\"Preferences/Use Book\" = 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("PREFERENCES"), std::string::npos) << text;
}

TEST_F(RegistryTest, ReadsSeeAnotherProgramsWrites)
{
    RegistryKey first(file_);
    RegistryKey second(file_);
    first.WriteNumber("turned", 1);
    EXPECT_EQ(second.ReadNumber("turned", 0), 1);
    second.WriteString("skin\\board", "b.dll");
    EXPECT_EQ(first.ReadString("skin\\board", ""), "b.dll");
    EXPECT_EQ(first.ReadNumber("turned", 0), 1);
}

// A damaged line costs only itself: the other values stay, in the program and in
// the file, and the file as it was is kept aside so that nothing is lost.
TEST_F(RegistryTest, DamagedLinesAreLeftOutAndTheFileAsItWasIsKeptAside)
{
    const std::string good = "number \"Preferences/Use Book\" = 0\n"
                             "bytes \"game1\" = \"1. e4 e5\\r\\n\"\n";
    struct Case {
        const char* what;
        std::string text;
        bool keptAside;
    };
    const Case cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + good, false},
        {"a number out of range", good + "number \"turned\" = 4294967296\n", true},
        {"an edit gone wrong", "this is not a value\n" + good, true},
        {"a mark and a bad line", "\xEF\xBB\xBFnumber \"x\" = 0x10\r\n" + good, true},
    };
    int asides = 0;
    for (const Case& c : cases) {
        WriteFile(file_, c.text);
        RegistryKey key(file_);
        EXPECT_EQ(key.ReadNumber("Preferences/Use Book", 1), 0) << c.what;
        EXPECT_EQ(key.ReadString("game1", ""), "1. e4 e5\r\n") << c.what;
        EXPECT_EQ(key.ReadNumber("turned", 7), 7) << c.what;
        if (c.keptAside) {
            ++asides;
            EXPECT_EQ(ReadFile(file_ + ".corrupt." + std::to_string(asides)), c.text) << c.what;
            EXPECT_NE(key.Problem().find(".corrupt." + std::to_string(asides)), std::string::npos)
                << key.Problem();
            // The file now holds exactly the values that parsed, so it is set aside once.
            EXPECT_TRUE(ParseRegistryText(ReadFile(file_)).skippedLines.empty()) << c.what;
        } else {
            EXPECT_EQ(ReadFile(file_), c.text) << c.what;
        }
        EXPECT_TRUE(key.WriteNumber("turned", 1)) << c.what;
        EXPECT_EQ(RegistryKey(file_).ReadNumber("Preferences/Use Book", 1), 0) << c.what;
        EXPECT_FALSE(fs::exists(file_ + ".corrupt." + std::to_string(asides + 1))) << c.what;
    }

    // Only a file with no readable line at all starts the key empty.
    RegistryKey key(file_);
    WriteFile(file_, std::string("\x00\x01\x02", 3));
    EXPECT_EQ(key.ReadNumber("turned", 0), 0);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(
        ReadFile(file_ + ".corrupt." + std::to_string(++asides)), std::string("\x00\x01\x02", 3));

    // Nor is a file far too large to be settings read into memory.
    key.WriteNumber("turned", 1);
    fs::resize_file(file_, 100 * 1024 * 1024);
    EXPECT_EQ(key.ReadNumber("turned", 0), 0);
    EXPECT_EQ(fs::file_size(file_ + ".corrupt." + std::to_string(++asides)), 100u * 1024 * 1024);
    EXPECT_EQ(ReadFile(file_ + ".corrupt.1"), cases[1].text);  // no earlier file overwritten
}

TEST(RegistryText, SkipsMalformedLinesAndAcceptsCommentsAndBlanks)
{
    const char* bad[] = {
        "number \"a\" = 4294967296", "number \"a\" = -2147483649",
        "number \"a\" = ", "number \"a\" = 1 2", "text \"a\" = \"open", "text \"a\" = \"\\q\"",
        "text \"a\" = \"\\x4\"", "bytes \"a\" 1", "dword \"a\" = 1", "text a = \"b\"",
        "text \"a\" = \"raw\x01\"", "number \"a\" = 0x10",
        "\xEF\xBB\xBFnumber \"a\" = 1",  // a mark inside the text is no mark
    };
    for (const char* line : bad) {
        RegistryText parsed = ParseRegistryText(std::string("number \"z\" = 1\n") + line + "\n");
        EXPECT_EQ(parsed.skippedLines, std::vector<std::string>{line}) << line;
        EXPECT_EQ(parsed.values.All().size(), 1u) << line;
    }

    RegistryText parsed = ParseRegistryText("\xEF\xBB\xBF# comment\r\n\r\n  \t\n"
                                            "number \"a\" = 4294967295\r\n"
                                            "  text \"b\"=\"\\x41\\x62\"  \nnumber \"a\" = -2\n");
    EXPECT_TRUE(parsed.skippedLines.empty());
    ASSERT_EQ(parsed.values.All().size(), 2u);
    EXPECT_EQ(parsed.values.Find("A")->data, (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(parsed.values.Find("b")->data, (std::vector<std::uint8_t>{'A', 'b'}));

    // An old editor's carriage returns alone end lines too, also mixed with the others.
    for (const char* text : {"number \"a\" = 1\rtext \"b\" = \"x\"\r\rnumber \"c\" = 3\r",
             "number \"a\" = 1\r\ntext \"b\" = \"x\"\rnumber \"c\" = 3\n",
             "# comment\rnumber \"a\" = 1\rtext \"b\" = \"x\"\n\rnumber \"c\" = 3"}) {
        RegistryText lines = ParseRegistryText(text);
        EXPECT_TRUE(lines.skippedLines.empty()) << text;
        EXPECT_EQ(lines.values.All().size(), 3u) << text;
        ASSERT_NE(lines.values.Find("c"), nullptr) << text;
        EXPECT_EQ(lines.values.Find("c")->data[0], 3) << text;
    }
}

// Many thousand names and one value of many megabytes read and write like any
// other key (the start-up figures with such files are in the registry benchmark).
TEST_F(RegistryTest, ManyNamesAndAHugeValueKeepEveryValue)
{
    constexpr int Names = 20000;
    std::string text;
    for (int i = 0; i < Names; ++i)
        text += "number \"LOAD\\\\scroller" + std::to_string(i) + "\" = " + std::to_string(i) + "\n";
    const std::string huge(8 * 1024 * 1024, 'x');
    text += "bytes \"game1\" = \"" + huge + "\"\n";
    WriteFile(file_, text);
    RegistryKey key(file_);
    EXPECT_EQ(key.ReadNumber("load\\SCROLLER19999", -1), 19999);
    EXPECT_EQ(key.ReadNumber("LOAD\\scroller0", -1), 0);
    ASSERT_TRUE(key.WriteNumber("load\\scroller7", -7));
    ASSERT_TRUE(key.WriteNumber("turned", 1));
    RegistryKey again(file_);
    EXPECT_EQ(again.ReadNumber("LOAD\\scroller7", 0), -7);
    EXPECT_EQ(again.ReadNumber("LOAD\\scroller8", 0), 8);
    EXPECT_EQ(again.ReadNumber("turned", 0), 1);
    EXPECT_EQ(again.ReadBytes("game1").size(), huge.size());
    RegistryText parsed = ParseRegistryText(ReadFile(file_));
    EXPECT_TRUE(parsed.skippedLines.empty());
    EXPECT_EQ(parsed.values.All().size(), Names + 2u);
    EXPECT_EQ(parsed.values.All()[7].name, "LOAD\\scroller7");  // kept in place and spelling
}

// A huge value is kept as its place in the file until it is read; a write of another
// value and the file another program puts in its place keep it byte for byte, escapes
// and all.
TEST_F(RegistryTest, AHugeValueReadLaterOrNeverIsWrittenBackIntact)
{
    std::string huge(4 * 1024 * 1024, 'y');
    for (std::size_t i = 0; i < huge.size(); i += 4099)
        huge[i] = static_cast<char>(i % 251);  // control bytes, quotes, backslashes, UTF-8 halves
    RegistryValues values;
    values.Set(RegistryValue{"game2", RegistryType::Bytes, {huge.begin(), huge.end()}});
    values.Set(RegistryValue{"note", RegistryType::Text, {'a', '"', '\\'}});
    WriteFile(file_, FormatRegistryText(values));

    const std::vector<std::uint8_t> expected(huge.begin(), huge.end());
    {
        RegistryKey key(file_);
        EXPECT_EQ(key.ReadNumber("turned", -1), -1);
        ASSERT_TRUE(key.WriteNumber("turned", 1));  // the huge value is not read first
        EXPECT_EQ(key.ReadString("note", ""), "a\"\\");
        EXPECT_EQ(key.ReadBytes("game2"), expected);
    }
    RegistryKey again(file_);
    EXPECT_EQ(again.ReadNumber("turned", 0), 1);
    ASSERT_TRUE(again.WriteString("note", "b"));
    EXPECT_EQ(again.ReadBytes("game2"), expected);
    RegistryText parsed = ParseRegistryText(ReadFile(file_));
    EXPECT_TRUE(parsed.skippedLines.empty());
    ASSERT_NE(parsed.values.Find("game2"), nullptr);
    EXPECT_EQ(parsed.values.Find("game2")->data, expected);

    // Parsed lazily or not, the values are the same.
    auto text = std::make_shared<const std::string>(ReadFile(file_));
    EXPECT_TRUE(ParseRegistryText(text).values == parsed.values);
}

// Lines longer than the piece the file is read in: a value is checked as it goes
// by, an escape may be cut anywhere, and any other line is held whole.
TEST(RegistryText, LinesLongerThanAPieceReadAsShortOnes)
{
    const std::size_t Long = 3 * 1024 * 1024;
    std::string escapes;  // every cut of \xHH, \\ and \n at some piece's end
    while (escapes.size() < Long)
        escapes += "\\x41\\\\\\nz";
    std::string decoded;
    for (std::size_t i = 0; i < escapes.size(); i += 9)
        decoded += "A\\\nz";
    const std::string plain(Long, 'p');
    struct Case {
        const char* what;
        std::string text;
        std::size_t skipped;
        std::string value;  // of "a"; empty: none
    };
    const Case cases[] = {
        {"escapes", "bytes \"a\" = \"" + escapes + "\"  \r\nnumber \"n\" = 1", 0, decoded},
        {"carriage return alone", "text \"a\" = \"" + plain + "\"\rnumber \"n\" = 1\n", 0, plain},
        {"long name", "text \"" + plain + "\" = \"v\"\ntext \"a\" = \"x\"\nnumber \"n\" = 1", 0,
            "x"},
        {"long blanks", "number \"n\" = " + std::string(Long, ' ') + "1\ntext \"a\" = \"x\"", 0,
            "x"},
        {"bad escape", "text \"a\" = \"" + plain + "\\q" + plain + "\"\nnumber \"n\" = 1", 1, ""},
        {"control byte", "text \"a\" = \"" + plain + "\x01\"\nnumber \"n\" = 1", 1, ""},
        {"line end inside", "text \"a\" = \"" + plain + "\nnumber \"n\" = 1", 1, ""},
        {"after the quote", "text \"a\" = \"" + plain + "\" x " + plain + "\rnumber \"n\" = 1", 1,
            ""},
        {"no closing quote", "number \"n\" = 1\ntext \"a\" = \"" + plain, 1, ""},
    };
    for (const Case& c : cases) {
        for (bool lazy : {false, true}) {
            RegistryText parsed = lazy
                ? ParseRegistryText(std::make_shared<const std::string>(c.text))
                : ParseRegistryText(std::string_view(c.text));
            EXPECT_EQ(parsed.skippedLines.size(), c.skipped) << c.what;
            ASSERT_NE(parsed.values.Find("n"), nullptr) << c.what;
            EXPECT_EQ(parsed.values.Find("n")->data[0], 1) << c.what;
            const RegistryValue* a = parsed.values.Find("a");
            ASSERT_EQ(a != nullptr, !c.value.empty()) << c.what;
            if (a != nullptr) {
                EXPECT_TRUE(a->data == std::vector<std::uint8_t>(c.value.begin(), c.value.end()))
                    << c.what;
            }
        }
    }
}

// A value whose bytes are gone from its file when it is first read is missing, not
// empty, and the values refuse to be written anywhere.
TEST(RegistryText, AValueWhoseBytesAreGoneIsLostAndNotWritten)
{
    struct Gone : RegistrySource {
        bool Read(std::uint64_t, std::size_t, std::string&) const override { return false; }
    };
    std::string_view text = "text \"a\" = \"x\"\nnumber \"n\" = 2\n";
    auto read = [text](char* room, std::size_t size) mutable -> long {
        const std::size_t n = std::min(size, text.size());
        std::memcpy(room, text.data(), n);
        text.remove_prefix(n);
        return static_cast<long>(n);
    };
    std::optional<RegistryText> parsed = ParseRegistryFile(read, std::make_shared<Gone>());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->values.Find("n")->data[0], 2);
    EXPECT_FALSE(parsed->values.Lost());
    EXPECT_EQ(parsed->values.Find("a"), nullptr);
    EXPECT_TRUE(parsed->values.Lost());
    EXPECT_FALSE(parsed->values.DecodeAll());
}

// Another program cutting the file short in place, or rewriting it, while a huge
// value is still only a place in it: the key reads what the file now holds.
TEST_F(RegistryTest, AFileCutShortInPlaceIsReadAgain)
{
    WriteFile(file_, "number \"n\" = 1\nbytes \"game2\" = \"" + std::string(5 << 20, 'g') + "\"\n");
    RegistryKey key(file_);
    EXPECT_EQ(key.ReadNumber("n", 0), 1);
    {
        std::ofstream in_place(file_, std::ios::binary | std::ios::in | std::ios::out);
        in_place << "text \"game2\" = \"short\"\n#";  // the rest is a comment
    }
    EXPECT_EQ(key.ReadString("game2", "none"), "short");
    fs::resize_file(file_, 24);
    EXPECT_EQ(key.ReadString("game2", "none"), "short");
    EXPECT_EQ(key.ReadNumber("n", 0), 0);
    ASSERT_TRUE(key.WriteNumber("n", 3));
    EXPECT_EQ(ParseRegistryText(ReadFile(file_)).values.Find("game2")->data.size(), 5u);
}

// A text or bytes read asks for the size and then for the bytes; another program
// writing meanwhile must not make the second answer disagree with the first.
TEST_F(RegistryTest, ReadsDuringAnotherProgramsWritesNeverMissAValue)
{
    constexpr int Writes = 400;
    {
        RegistryKey key(file_);
        // Other values make each reading of the file take a while, as a real one does.
        for (int i = 0; i < 200; ++i)
            key.WriteString("LOAD\\scroller" + std::to_string(i), std::string(100, 'x'));
        key.WriteString("skin\\board", "a");
        key.WriteBytes("game1", std::vector<std::uint8_t>(1, 1));
    }
    std::atomic<bool> done = false;
    std::thread writer([&] {
        RegistryKey key(file_);
        for (int i = 0; i < Writes; ++i) {
            bool longer = i % 2 == 0;
            key.WriteString("skin\\board", longer ? "skin\\skin01.dll" : "a");
            key.WriteBytes("game1", std::vector<std::uint8_t>(longer ? 300 : 1, 1));
        }
        done = true;
    });
    RegistryKey key(file_);
    int reads = 0;
    int misses = 0;
    while (!done) {
        misses += key.ReadString("skin\\board", "missing") == "missing";
        misses += key.ReadBytes("game1").empty();
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(misses, 0) << "in " << reads << " pairs of reads";
}

TEST_F(RegistryTest, WritesGoThroughASymbolicLinkToItsTarget)
{
    fs::path kept = root_ / "kept";
    fs::create_directories(kept);
    fs::create_directories(fs::path(file_).parent_path());
    WriteFile(kept / "registry", "number \"turned\" = 1\n");
    fs::create_symlink("../../kept/registry", file_);
    {
        RegistryKey key(file_);
        EXPECT_EQ(key.ReadNumber("turned", 0), 1);
        EXPECT_TRUE(key.WriteNumber("Preferences/Use Book", 0));
    }
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(RegistryKey((kept / "registry").string()).ReadNumber("Preferences/Use Book", 1), 0);
    EXPECT_EQ(RegistryKey((kept / "registry").string()).ReadNumber("turned", 0), 1);

    // A damaged target is kept aside beside itself, and the link still leads to it.
    WriteFile(kept / "registry", "number \"turned\" = 2\nnot a value\n");
    EXPECT_EQ(RegistryKey(file_).ReadNumber("turned", 0), 2);
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_TRUE(fs::exists(kept / "registry.corrupt.1"));

    // A link whose target does not exist yet: the first write makes the target.
    fs::remove(file_);
    fs::create_symlink(kept / "new", file_);
    EXPECT_TRUE(RegistryKey(file_).WriteNumber("turned", 3));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(RegistryKey((kept / "new").string()).ReadNumber("turned", 0), 3);
    for (const auto& entry : fs::directory_iterator(fs::path(file_).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

// Something other than a file at the path is not waited for, not read without end
// and not replaced by a write; the problem is told in words.
TEST_F(RegistryTest, NoRegularFileAtThePathIsNeitherReadNorReplaced)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* told;
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
            "named pipe"},
        {"a link to an endless device",
            [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, "device"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, "folder"},
    };
    fs::create_directories(fs::path(file_).parent_path());
    for (const Case& c : cases) {
        c.make(file_);
        fs::file_status before = fs::symlink_status(file_);
        RegistryKey key(file_);
        EXPECT_EQ(key.ReadNumber("turned", 5), 5) << c.what;
        EXPECT_EQ(key.ReadString("skin\\board", "fallback"), "fallback") << c.what;
        EXPECT_FALSE(key.WriteNumber("turned", 1)) << c.what;
        EXPECT_NE(key.Problem().find(c.told), std::string::npos) << key.Problem();
        EXPECT_EQ(fs::symlink_status(file_).type(), before.type()) << c.what;
        fs::remove(file_);
    }
}

// With no home in the environment the store is where the user's home really is,
// never below whatever folder the program started in.
TEST_F(RegistryTest, WithoutAHomeInTheEnvironmentThePasswordDatabaseGivesIt)
{
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "relative", 1);
    struct passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(RegistryKey::UserKeyFile("Software\\Quillfen\\Pallomar"),
        (fs::path(user->pw_dir) / ".config/Quillfen/Pallomar/registry").string());
    unsetenv("HOME");
    EXPECT_EQ(RegistryKey::UserKeyFile("Software\\Quillfen\\Pallomar"),
        (fs::path(user->pw_dir) / ".config/Quillfen/Pallomar/registry").string());
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);

    // A user the password database does not know has no home: the key stays closed.
    if (getuid() != 0)
        GTEST_SKIP() << "becoming an unknown user needs root";
    uid_t unknown = 54321;
    while (getpwuid(unknown) != nullptr)
        ++unknown;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        if (setuid(unknown) != 0)
            _exit(2);
        RegistryKey key;
        key.OpenUserKey("Software\\Quillfen\\Pallomar");
        bool closed = RegistryKey::UserKeyFile("Software\\Quillfen\\Pallomar").empty() &&
            !key.IsOpen() && !key.WriteNumber("turned", 1) && key.ReadNumber("turned", 4) == 4;
        _exit(closed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A writer killed in the middle of a write, with half the new file written or the
// whole of it not yet in place, leaves the old file whole; the next write replaces
// the torn temporary and goes through.
TEST_F(RegistryTest, WriterKilledMidWriteLeavesTheOldFileWhole)
{
    const std::string a(200000, 'a');
    const std::string b(300000, 'b');
    {
        RegistryKey key(file_);
        ASSERT_TRUE(key.WriteString("big", a));
        ASSERT_TRUE(key.WriteNumber("turned", 1));
    }
    const std::string before = ReadFile(file_);
    for (RegistryWriteStage stage : {RegistryWriteStage::HalfWritten,
             RegistryWriteStage::BeforeRename}) {
        const int at = static_cast<int>(stage);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static RegistryWriteStage killAt;
            killAt = stage;
            SetRegistryWriteHook([](RegistryWriteStage reached) {
                if (reached == killAt)
                    raise(SIGKILL);
            });
            RegistryKey key(file_);
            key.WriteString("big", b);
            _exit(0);  // not killed: the write did not pass the stage
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stage " << at;
        EXPECT_TRUE(fs::exists(file_ + ".tmp")) << "stage " << at;
        EXPECT_EQ(ReadFile(file_), before) << "stage " << at;
        RegistryKey key(file_);
        EXPECT_EQ(key.ReadString("big", ""), a) << "stage " << at;
        EXPECT_TRUE(key.Problem().empty()) << key.Problem();
    }
    RegistryKey key(file_);
    ASSERT_TRUE(key.WriteString("big", b));
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
    RegistryKey again(file_);
    EXPECT_EQ(again.ReadString("big", ""), b);
    EXPECT_EQ(again.ReadNumber("turned", 0), 1);
}

TEST_F(RegistryTest, TwoWritersKeepEachOthersValues)
{
    constexpr int PerWriter = 60;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            RegistryKey key(file_);
            bool ok = true;
            for (int i = 0; i < PerWriter; ++i) {
                ok = key.WriteNumber("writer" + std::to_string(w) + "/" + std::to_string(i), i) &&
                    ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key(file_);
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < PerWriter; ++i) {
            EXPECT_EQ(
                key.ReadNumber("writer" + std::to_string(w) + "/" + std::to_string(i), -1), i);
        }
    }
}

}  // namespace
}  // namespace platform
