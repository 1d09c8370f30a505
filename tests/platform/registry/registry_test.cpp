#include "platform/registry/registry_key.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

TEST_F(RegistryTest, UnparsableFileIsKeptAsideAndTheKeyStartsEmpty)
{
    const std::string garbage = "number \"Preferences/Use Book\" = 0\nthis is not a value\n";
    WriteFile(file_, garbage);
    RegistryKey key(file_);
    EXPECT_EQ(key.ReadNumber("Preferences/Use Book", 1), 1);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(ReadFile(file_ + ".corrupt.1"), garbage);

    EXPECT_TRUE(key.WriteNumber("turned", 1));
    EXPECT_EQ(RegistryKey(file_).ReadNumber("turned", 0), 1);

    // A second damaged file does not overwrite the first one kept.
    WriteFile(file_, std::string("\x00\x01\x02", 3));
    EXPECT_EQ(key.ReadNumber("turned", 0), 0);
    EXPECT_TRUE(fs::exists(file_ + ".corrupt.2"));
    EXPECT_EQ(ReadFile(file_ + ".corrupt.1"), garbage);

    // Nor is a file far too large to be settings read into memory.
    key.WriteNumber("turned", 1);
    fs::resize_file(file_, 100 * 1024 * 1024);
    EXPECT_EQ(key.ReadNumber("turned", 0), 0);
    EXPECT_EQ(fs::file_size(file_ + ".corrupt.3"), 100u * 1024 * 1024);
}

TEST(RegistryText, RejectsMalformedLinesAndAcceptsCommentsAndBlanks)
{
    const char* bad[] = {
        "number \"a\" = 4294967296",
        "number \"a\" = -2147483649",
        "number \"a\" = ",
        "number \"a\" = 1 2",
        "text \"a\" = \"open",
        "text \"a\" = \"\\q\"",
        "text \"a\" = \"\\x4\"",
        "bytes \"a\" 1",
        "dword \"a\" = 1",
        "text a = \"b\"",
        "text \"a\" = \"raw\x01\"",
        "number \"a\" = 0x10",
    };
    for (const char* line : bad)
        EXPECT_FALSE(ParseRegistryText(line).has_value()) << line;

    auto values = ParseRegistryText("# comment\r\n\r\n  \t\nnumber \"a\" = 4294967295\r\n"
                                    "  text \"b\"=\"\\x41\\x62\"  \nnumber \"a\" = -2\n");
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->All().size(), 2u);
    EXPECT_EQ(values->Find("A")->data, (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(values->Find("b")->data, (std::vector<std::uint8_t>{'A', 'b'}));
}

// A writer killed at any moment leaves the old file or the new one, never a torn
// one: the file always parses and the big value is always whole.
TEST_F(RegistryTest, WriterKilledMidWriteLeavesAWholeFile)
{
    const std::string a(200000, 'a');
    const std::string b(300000, 'b');
    {
        RegistryKey key(file_);
        ASSERT_TRUE(key.WriteString("big", a));
    }
    int tornWrites = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RegistryKey key(file_);
            for (int i = 0;; ++i)
                key.WriteString("big", i % 2 ? a : b);
        }
        usleep(static_cast<useconds_t>(2000 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The temporary is there only while a write is under way.
        tornWrites += fs::exists(file_ + ".tmp");
        auto values = ParseRegistryText(ReadFile(file_));
        ASSERT_TRUE(values.has_value()) << "torn file in round " << round;
        RegistryKey key(file_);
        std::string big = key.ReadString("big", "");
        EXPECT_TRUE(big == a || big == b) << "round " << round << ", size " << big.size();
    }
    EXPECT_GT(tornWrites, 0) << "no writer was killed in the middle of a write";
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
