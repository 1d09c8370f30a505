/*
 * Sets up a scratch folder in which a test places a good, altered or broken skin library and then
 * runs the loader on it. SetUp redirects the configuration folder and installs a reporter that
 * stores messages in a process-wide list; TearDown undoes both. An altered library is made by
 * parsing the shipped one into editable inputs, changing those, and building a container from them
 * again. The message list outlives a single test, so it is cleared before each one.
 */
#pragma once
// A scratch start folder for the board skin tests: the shipped skin library copied
// in (or changed on the way), a registry of its own, and the messages the loader
// would show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources/resource_container.h"
#include "platform/resources/resource_module.h"
#include "platform/text/ascii.h"
#include "skin/board_skin.h"
#include "tests/platform/scratch_folder.h"
#include "tests/skin/skin_fixture.h"

namespace board_testing {

struct Shown {
    std::string text;
    std::string caption;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend void PrintTo(const Shown& shown, std::ostream* out)
    {
        *out << '"' << shown.text << "\" (" << shown.caption << ')';
    }
};

// The reporter set in SetUp captures nothing, so it reaches the list through this function's
// static object.
inline std::vector<Shown>& ShownMessages()
{
    static std::vector<Shown> shown;
    return shown;
}

inline std::vector<std::uint8_t> ShippedSkin()
{
    // A file that cannot be opened gives an empty vector, which SetUp turns into a failure.
    std::ifstream in(std::string(PALLOMAR_RUN_DIR) + "/skin/skin01.dll", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Resources = std::vector<platform::ResourceInput>;

inline Resources ShippedResources()
{
    const std::vector<std::uint8_t> bytes = ShippedSkin();
    const auto parsed = platform::ParseResourceContainer(bytes);
    Resources inputs;
    if (!parsed)
        return inputs;
    // Each record is copied into strings and a vector of its own, so the result does not depend on
    // the local bytes.
    for (const platform::Resource& r : *parsed)
        inputs.push_back({std::string(r.type), std::string(r.name), r.id,
            std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end())});
    return inputs;
}

// Gives the first match or null. The pointer goes into inputs, so adding or erasing entries can
// invalidate it.
inline platform::ResourceInput* FindInput(Resources& inputs, std::string_view name)
{
    for (platform::ResourceInput& r : inputs)
        if (platform::EqualIgnoringCase(r.name, name))
            return &r;
    return nullptr;
}

class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
        std::filesystem::create_directories(folder_.Path() / "skin");
        ShownMessages().clear();
        // The reporter that was active before is kept, so that TearDown can put it back.
        previous_ = SetSkinLibraryReporter([](std::string_view text, std::string_view caption) {
            ShownMessages().push_back({std::string(text), std::string(caption)});
        });
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_FALSE(ShippedSkin().empty()) << "the build puts skin01.dll into the run folder";
    }
    void TearDown() override
    {
        SetSkinLibraryReporter(previous_);
        unsetenv("XDG_CONFIG_HOME");
    }

    // Writes bytes under a path relative to the start folder ("\" separates folders).
    void Write(std::string path, const std::vector<std::uint8_t>& bytes)
    {
        for (char& c : path)
            if (c == '\\')
                c = '/';
        // The stream creates no folders: a parent other than the start folder or skin must exist
        // already.
        std::ofstream out(folder_.Path() / path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    }
    void WriteShipped(const std::string& path) { Write(path, ShippedSkin()); }
    // The shipped library with a change made to its resources.
    void WriteChanged(const std::string& path, const std::function<void(Resources&)>& change)
    {
        Resources inputs = ShippedResources();
        change(inputs);
        Write(path, platform::BuildResourceContainer(inputs));
    }
    static std::vector<Shown>& Messages() { return ShownMessages(); }
    static std::vector<std::string>& PictureMessages()
    {
        return skin_testing::MessageRecorder::Messages();
    }

    ScratchFolder folder_{"board-skin", true};
    skin_testing::MessageRecorder pictureMessages_;
    SkinLibraryReporter previous_ = nullptr;
};

}  // namespace board_testing
