/*
 * Checks that a text of key lines is parsed into a lookup from keys to commands, and that a bad
 * line rejects the whole text. Parse returns whether it succeeded and describes a failure in the
 * error string; Find then gives the command for a key with exactly those modifiers, or 0 for none.
 */
#include "platform/framework/accelerator_table.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AcceleratorTable, TheGameTableMapsCtrlLettersInOrder)
{
    AcceleratorTable table;
    std::string error;
    // The text mixes what Parse must accept: a comment, an empty line, lower case names, modifiers
    // in either order, and a last line without a line end.
    ASSERT_TRUE(table.Parse(std::string_view("# keys of the main frame\r\n"
                                             "Ctrl+F 1031\r\n"
                                             "Ctrl+G 2045\r\n"
                                             "\r\n"
                                             "ctrl+w 1042\r\n"
                                             "Ctrl+B 1042\r\n"
                                             "Shift+Ctrl+F 7\r\n"
                                             "F5 9"),
        error))
        << error;
    using namespace modifier;
    struct Case {
        Key key;
        std::uint32_t modifiers;
        int command;
    };
    const Case cases[] = {
        {Key('F'), Ctrl, 1031},
        {Key('G'), Ctrl, 2045},
        {Key('W'), Ctrl, 1042},
        {Key('B'), Ctrl, 1042},
        {Key('F'), Ctrl | Shift, 7},
        {Key('F'), 0, 0},
        {Key('F'), Ctrl | Alt, 0},
        {Key('Q'), Ctrl, 0},
        {Key::F5, 0, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Find(c.key, c.modifiers), c.command)
            << static_cast<int>(c.key) << " modifiers " << c.modifiers;
    }
}

TEST(AcceleratorTable, MalformedLinesFailWithTheirNumberAndKeepTheOldTable)
{
    const char* bad[] = {"Ctrl+F", "Ctrl+F x", "Ctrl+F 0", "Ctrl+F 70000", "Hyper+F 1", "Ctrl+FF 1",
        "Ctrl+ 1", "F13 1", "Ctrl+F 12abc"};
    for (const char* line : bad) {
        AcceleratorTable table({{Key('T'), modifier::Ctrl, 1030}});
        std::string error;
        const std::string text = std::string("Ctrl+G 2045\n") + line;
        EXPECT_FALSE(table.Parse(std::string_view(text), error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << " -> " << error;
        EXPECT_EQ(table.Find(Key('T'), modifier::Ctrl), 1030) << line;
    }
}

}  // namespace
}  // namespace platform
