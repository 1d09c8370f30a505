// The plain dialogs' templates built into the program are the resources' own, so a
// program whose resource is missing or damaged shows the same dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/controls/dialog_template.h"
#include "platform/resources/resource_module.h"
#include "ui/moves_dialog.h"
#include "ui/promotion_dialog.h"

namespace {

auto Fields(const platform::DialogItem& i)
{
    return std::tie(i.kind, i.id, i.x, i.y, i.width, i.height, i.text, i.flags);
}

void ExpectSame(const platform::DialogTemplate& builtIn, int resourceId)
{
    const platform::Resource* resource = platform::FindResourceIn(nullptr, "DIALOG", resourceId);
    ASSERT_NE(resource, nullptr);
    platform::DialogTemplate shipped;
    std::string error;
    ASSERT_TRUE(platform::ParseDialogTemplate(resource->bytes, shipped, error)) << error;
    EXPECT_EQ(std::tie(builtIn.width, builtIn.height, builtIn.caption, builtIn.fontFamily,
                  builtIn.fontPoints, builtIn.framed),
        std::tie(shipped.width, shipped.height, shipped.caption, shipped.fontFamily,
            shipped.fontPoints, shipped.framed));
    // The same controls, in whatever order each lists them.
    ASSERT_EQ(builtIn.items.size(), shipped.items.size());
    for (const platform::DialogItem& item : builtIn.items) {
        const bool found = std::ranges::any_of(
            shipped.items, [&](const platform::DialogItem& s) { return Fields(s) == Fields(item); });
        EXPECT_TRUE(found) << "control " << item.id << " \"" << item.text << "\"";
    }
}

}  // namespace

TEST(DialogTemplates, EachBuiltInTemplateIsItsResource)
{
    {
        SCOPED_TRACE("Game Moves");
        ExpectSame(MovesDialogBuiltIn(), MovesDialogId);
    }
    {
        SCOPED_TRACE("promotion");
        ExpectSame(PromotionDialogBuiltIn(), PromotionDialogId);
    }
}

// The choice is the index of the checked radio button: the resource lists them in
// the order of PromotionButtonIds.
TEST(DialogTemplates, ThePromotionResourceListsItsRadioButtonsInTheChoicesOrder)
{
    const platform::Resource* resource =
        platform::FindResourceIn(nullptr, "DIALOG", PromotionDialogId);
    ASSERT_NE(resource, nullptr);
    platform::DialogTemplate shipped;
    std::string error;
    ASSERT_TRUE(platform::ParseDialogTemplate(resource->bytes, shipped, error)) << error;
    std::vector<int> radios;
    for (const platform::DialogItem& item : shipped.items)
        if (item.kind == platform::ControlKind::Radio)
            radios.push_back(item.id);
    EXPECT_EQ(radios, std::vector<int>(std::begin(PromotionButtonIds), std::end(PromotionButtonIds)));
}
