// The program's one table of command ids against what names them: the face's
// buttons in the BUTTONS layout and the keys of the main window's accelerator table.

#include "game/command_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <variant>

#include "platform/framework/accelerator_table.h"
#include "platform/resources/resource_module.h"
#include "skin/layout_script.h"

namespace {

// A search that reaches the end means the id is not in the table.
bool Known(int id) { return std::ranges::find(CommandIds, id) != std::end(CommandIds); }

}  // namespace

TEST(CommandIdsTest, NoTwoCommandsShareAnIdAndNoneIsTheHeldNothing)
{
    // A set drops repeats, so one id listed twice leaves it smaller than the table.
    const std::set<int> distinct(std::begin(CommandIds), std::end(CommandIds));
    EXPECT_EQ(distinct.size(), std::size(CommandIds));
    EXPECT_FALSE(Known(CommandNone));
}

TEST(CommandIdsTest, EveryButtonOfTheFaceAndEveryKeyGivesAKnownCommand)
{
    const std::optional<MainLayout> layout = ReadMainLayout("buttons");
    ASSERT_TRUE(layout);
    int buttons = 0;
    std::set<int> seen;
    for (const MainElement& element : layout->elements) {
        if (const auto* button = std::get_if<ButtonElement>(&element)) {
            ++buttons;
            EXPECT_TRUE(Known(button->id)) << button->picture << " " << button->id;
            // insert gives false for an id already in the set, which catches two buttons sharing
            // one known id; the check above would pass both.
            EXPECT_TRUE(seen.insert(button->id).second) << "two buttons give " << button->id;
        }
    }
    // Pins the count, so a layout read with buttons lost, or with none at all, can't pass just
    // because the loop had less to check.
    EXPECT_EQ(buttons, 19);

    const platform::Resource* resource = platform::FindResourceIn(nullptr, "ACCELERATORS", 141);
    ASSERT_NE(resource, nullptr);
    platform::AcceleratorTable keys;
    std::string error;
    ASSERT_TRUE(keys.Parse(resource->bytes, error)) << error;
    // An empty table would let the loop below pass without checking a key.
    ASSERT_FALSE(keys.Empty());
    for (const platform::Accelerator& key : keys.Entries())
        EXPECT_TRUE(Known(key.command)) << key.command;
}
