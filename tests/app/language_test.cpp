// The player's language reaches only the screen: what the program stores is the same
// in every language, and a game saved in one loads in the other.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/translation.h"
#include "tests/app/program_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LanguageTest : public ProgramTest {
protected:
    ~LanguageTest() override { platform::StopTranslating(); }
    void Speak(const char* language)
    {
        ASSERT_TRUE(platform::UseLanguage(language, {PALLOMAR_RUN_DIR "/locale"}));
    }
    // 1. e4 and the computer's reply, saved in slot 0, as the program stands after it.
    // The reply is searched without chance (the book draws one at random), so that both
    // languages get the same one.
    void PlayAndSave(const fs::path& registry, const char* title)
    {
        fs::create_directories(registry.parent_path());
        // A fresh game each time: the last run's game is not taken up.
        std::ofstream(registry) << "number \"Preferences/Randomize Moves\" = 0\n"
                                   "number \"Preferences/Use Book\" = 0\n"
                                   "number \"Preferences/Resume Game\" = 0\n";
        ASSERT_TRUE(Start());
        Drag(52, 36);
        ASSERT_TRUE(RunUntil([&] { return Game().Record().Count() == 2 && !Game().Thinking(); }));
        ASSERT_TRUE(Game().SaveGameToSlot(0, title));
        Stop();
    }
};

TEST_F(LanguageTest, TheSavedGameTheRegistryAndTheLogAreTheSameInRussianAndInEnglish)
{
    const fs::path registry = run_.Path() / "config/Quillfen/Pallomar/registry";
    Speak("ru");
    PlayAndSave(registry, "партия");
    const std::string russianRegistry = ReadAll(registry);
    const std::string russianLog = ReadAll(run_.Path() / "ZEPCHESS.LOG");
    ASSERT_NE(russianRegistry.find("партия"), std::string::npos) << russianRegistry;

    // The Russian game loads under English as it was saved.
    Speak("en");
    ASSERT_TRUE(Start());
    Game().LoadGame(0);
    ASSERT_TRUE(RunUntil([&] { return !Game().Thinking(); }));
    EXPECT_EQ(Game().Record().Count(), 2);
    EXPECT_EQ(Game().Record().Entry(0).text, "e4");
    EXPECT_TRUE(SkinMessages().empty()) << SkinMessages().front();
    Stop();

    PlayAndSave(registry, "партия");
    EXPECT_EQ(ReadAll(registry), russianRegistry);
    EXPECT_EQ(ReadAll(run_.Path() / "ZEPCHESS.LOG"), russianLog);
}

}  // namespace
