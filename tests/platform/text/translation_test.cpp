/*
 * Checks how the player's language follows from the locale variables, and what Translate returns
 * with no catalogue, the English one and the Russian one. The language in use outlives a single
 * call: UseLanguage sets it, Translate and CurrentLanguage depend on it, and the fixture's
 * destructor clears it so that one test's choice cannot reach the next. The last test reads the
 * program's own sources and sends every Cyrillic literal it finds through the English catalogue.
 */
#include "platform/text/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Catalogues{PALLOMAR_RUN_DIR "/locale"};

class Translation : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so no language is left set.
    ~Translation() override { StopTranslating(); }
};

TEST(PlayerLanguage, RussianLocalesSpeakRussianEveryOtherAndNoneEnglish)
{
    struct Case {
        LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* language;
    };
    // The language is the whole code before the territory or encoding: "ru_UA" counts as Russian,
    // while "rus_XX" must not match on its first two letters.
    const Case cases[] = {
        {{"", "", "", "ru_RU.UTF-8"}, "ru"},
        {{"", "", "", "ru_UA"}, "ru"},
        {{"", "", "", "ru"}, "ru"},
        {{"", "", "", ""}, "en"},
        {{"", "", "", "C"}, "en"},
        {{"", "", "", "C.UTF-8"}, "en"},
        {{"", "", "", "POSIX"}, "en"},
        {{"", "", "", "de_DE.UTF-8"}, "en"},
        {{"", "", "", "rus_XX"}, "en"},
        // LC_ALL over LC_MESSAGES over LANG.
        {{"", "C", "ru_RU.UTF-8", "ru_RU.UTF-8"}, "en"},
        {{"", "", "ru_RU.UTF-8", "en_GB.UTF-8"}, "ru"},
        {{"", "", "en_US.UTF-8", "ru_RU.UTF-8"}, "en"},
        // LANGUAGE's first language with a catalogue, unless the locale is C.
        {{"de:ru:en", "", "", "de_DE.UTF-8"}, "ru"},
        {{"en_GB:ru", "", "", "ru_RU.UTF-8"}, "en"},
        {{"fr:de", "", "", "ru_RU.UTF-8"}, "ru"},
        {{"ru", "", "", "C"}, "en"},
        {{"ru", "", "", ""}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variables.language + "|" + c.variables.all + "|" + c.variables.messages +
            "|" + c.variables.lang);
        EXPECT_EQ(PlayerLanguage(c.variables), c.language);
    }
}

TEST_F(Translation, EnglishGivesClearEnglishRussianTheTextsAsWrittenNoneChangesNothing)
{
    struct Case {
        const char* text;
        const char* english;  // Russian: the text itself
    };
    // Some rows hold a part that varies, such as a path or a move, which must come through
    // unchanged. The side in "Белые loses on time!" is itself translated. "Нет файла" without a
    // path is no match and stays Russian even in English.
    const Case cases[] = {
        {"Шах!", "Check!"},
        {"Шах и мат!", "Checkmate!"},
        {"Пат!", "Stalemate!"},
        {"Ничья!", "Draw!"},
        {"Звуковые эффекты включены", "Sound effects on"},
        {"Звуковые эффекты выключены", "Sound effects off"},
        {"Error saving file!", "Error saving file!"},
        {"Белые loses on time!", "White loses on time!"},
        {"Нет файла /usr/share/pallomar/skin/skin01.dll",
            "File not found: /usr/share/pallomar/skin/skin01.dll"},
        {"Нет файла skin/x.dll\nИскали в: /a, /b", "File not found: skin/x.dll\nSearched in: /a, /b"},
        {"Illegal or invalid move: Kx9", "Illegal or invalid move: Kx9"},
        {"Cant find resourse MESSAGE,type TXT", "Resource MESSAGE of type TXT not found"},
        {"Замена", "Promotion"},
        // Not the catalogue's: as it stands, a part that only looks like a pattern too.
        {"e2-e4", "e2-e4"},
        {"Нет файла", "Нет файла"},
        {"", ""},
    };
    // No language has been chosen yet, so each text must come back as given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Translate(c.text), c.text);
    }
    ASSERT_TRUE(UseLanguage("en", Catalogues));
    EXPECT_EQ(CurrentLanguage(), "en");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Translate(c.text), c.english);
    }
    // Replaces the English catalogue. Texts written in English stay too: "Cant find resourse..."
    // is reworded only in English.
    ASSERT_TRUE(UseLanguage("ru", Catalogues));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Translate(c.text), c.text);
    }
    // A language with no catalogue keeps the one in use.
    EXPECT_FALSE(UseLanguage("de", Catalogues));
    // Here the language is known but the folder has no catalogue. Asking for "en" while "ru" is in
    // use would reveal a switch made before the failure.
    EXPECT_FALSE(UseLanguage("en", {"/nonexistent"}));
    EXPECT_EQ(CurrentLanguage(), "ru");
}

// Every Russian text of the program's sources and dialog templates has clear English
// in the English catalogue: a text added without one would reach an English player
// in Russian.
TEST_F(Translation, EveryRussianTextOfTheSourcesHasEnglish)
{
    ASSERT_TRUE(UseLanguage("en", Catalogues));
    // Group 1 is the text between the quotes. A backslash is taken together with the character
    // after it, so an escaped quote does not end the literal.
    const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    // Matches UTF-8 bytes, not characters: a lead byte D0 or D1 and a continuation byte cover
    // U+0400 to U+047F. "Д", for one, is D0 94.
    const std::regex cyrillic("[\xD0\xD1][\x80-\xBF]");
    std::set<std::string> untranslated;
    int seen = 0;
    for (const char* layer : {"app", "ui", "engine", "game", "platform", "skin", "resources/dialog"}) {
        for (const auto& entry :
            fs::recursive_directory_iterator(fs::path(PALLOMAR_SOURCE_DIR) / layer)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".txt")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                const std::size_t code = line.find_first_not_of(" \t");
                if (code == std::string::npos || line.compare(code, 2, "//") == 0)
                    continue;
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end;
                     ++it) {
                    std::string text = (*it)[1];
                    if (!std::regex_search(text, cyrillic))
                        continue;
                    ++seen;
                    // The source holds a backslash and an "n" where the running program has a line
                    // feed, and the catalogue is asked for the latter.
                    for (std::size_t at; (at = text.find("\\n")) != std::string::npos;)
                        text.replace(at, 2, "\n");
                    // One Cyrillic letter left over is enough, so a half-translated text is
                    // reported too.
                    if (std::regex_search(Translate(text), cyrillic))
                        untranslated.insert(entry.path().filename().string() + ": " + text);
                }
            }
        }
    }
    // Without this the test would pass when the scan found no literals at all.
    EXPECT_GT(seen, 20);
    for (const std::string& text : untranslated)
        ADD_FAILURE() << "no English for " << text;
}

}  // namespace
}  // namespace platform
