/*
 * Feeds literal text to ParseDialogTemplate and checks either the filled template or the error
 * message. Success must deliver the dialog line and the controls in their written order; failure
 * must return false, describe the fault and leave the caller's template as it was. No window is
 * created, so plain tests without the UI fixture are enough.
 */
#include "platform/controls/dialog_template.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DialogTemplate, ReadsTheDialogLineAndEveryControl)
{
    // The sample mixes in what the parser has to tolerate: CRLF line ends, a blank line, escaped
    // quotes and a last line without a line end.
    const std::string_view text = "dialog 125 96 \"Замена\" \"System\" 8\r\n"
                                  "groupbox -1 14 4 59 85 \"Заменить на:\"\r\n"
                                  "radio 113 21 19 34 12 \"Ферзь\" group\r\n"
                                  "\r\n"
                                  "button 1 88 7 28 14 \"Ok\" default\r\n"
                                  "listbox 105 10 11 108 71 border tabstops notify vscroll\r\n"
                                  "static 7 0 0 10 10 \"say \\\"hi\\\"\"";
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(text, t, error)) << error;
    EXPECT_EQ(t.width, 125);
    EXPECT_EQ(t.height, 96);
    EXPECT_EQ(t.caption, "Замена");
    EXPECT_EQ(t.fontFamily, "System");
    EXPECT_EQ(t.fontPoints, 8);
    // The blank line adds no item. ASSERT guards the indexing below, which would run past the end
    // of a shorter list.
    ASSERT_EQ(t.items.size(), 5u);
    EXPECT_EQ(t.items[0].kind, ControlKind::GroupBox);
    EXPECT_EQ(t.items[0].id, -1);
    EXPECT_EQ(t.items[0].text, "Заменить на:");
    EXPECT_EQ(t.items[1].kind, ControlKind::Radio);
    // Equality rather than a bit test, so a stray extra flag fails too.
    EXPECT_EQ(t.items[1].flags, ItemGroup);
    EXPECT_EQ(t.items[2].flags, ItemDefault);
    EXPECT_EQ(t.items[3].kind, ControlKind::ListBox);
    // The text is optional: here the flags follow the height directly and must not be taken for a
    // caption.
    EXPECT_EQ(t.items[3].text, "");
    EXPECT_EQ(t.items[3].flags, ItemBorder | ItemTabStops | ItemNotify | ItemVScroll);
    EXPECT_EQ(t.items[3].x, 10);
    EXPECT_EQ(t.items[3].height, 71);
    EXPECT_EQ(t.items[4].text, "say \"hi\"");
}

TEST(DialogTemplate, MalformedTextFailsWithTheLineAndLeavesTheTemplateAlone)
{
    struct Case {
        const char* text;
        // Matched as a substring, so the rest of the wording is free to change.
        const char* expected;  // part of the message
    };
    // Each entry breaks one rule, and lines are counted from 1. In the last one, C3 opens a
    // two-byte UTF-8 sequence but 28 is not a continuation byte, so the caption is invalid.
    const Case cases[] = {
        {"", "empty"},
        {"button 1 0 0 10 10", "line 1: expected the dialog line"},
        {"dialog 0 10 \"a\" \"b\" 8", "width and height"},
        {"dialog 10 10 a \"b\" 8", "caption"},
        {"dialog 10 10 \"a\" \"b\"", "font size"},
        {"dialog 10 10 \"a\" \"b\" 8 extra", "after the font size"},
        {"dialog 10 10 \"a\" \"b\" 8\nslider 1 0 0 1 1", "line 2: unknown control kind \"slider\""},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton x 0 0 1 1", "control id"},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton 1 0 0 -1 1", "width and height"},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton 1 0 0 1", "width and height"},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton 1 0 99999 1 1", "position"},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton 1 0 0 1 1 \"open", "closing quote"},
        {"dialog 10 10 \"a\" \"b\" 8\nbutton 1 0 0 1 1 \"t\" shiny", "unknown flag \"shiny\""},
        {"dialog 10 10 \"\xC3\x28\" \"b\" 8", "not UTF-8"},
    };
    for (const Case& c : cases) {
        DialogTemplate t;
        // A marker value: a parser that wrote into the template before it found the fault would
        // overwrite it.
        t.caption = "untouched";
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(std::string_view(c.text), t, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(t.caption, "untouched");
    }
}

TEST(DialogTemplate, TooManyControlsIsAFault)
{
    std::string text = "dialog 10 10 \"a\" \"b\" 8\n";
    // The <= makes DialogItemLimit + 1 controls, the smallest number that must be refused.
    for (std::size_t i = 0; i <= DialogItemLimit; ++i)
        text += "static -1 0 0 1 1\n";
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(text, t, error));
    EXPECT_NE(error.find("too many controls"), std::string::npos);
}

}  // namespace
}  // namespace platform
