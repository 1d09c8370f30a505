#include "platform/controls/edit_field.h"

#include "tests/platform/controls/ui_fixture.h"

namespace platform {
namespace {

using testing::Host;

class EditFieldTest : public testing::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(edit.Create(&host, Rect{10, 10, 210, 30}, style::Child | style::Visible, 2007));
        edit.TakeFocus();
        Settle();
    }
    void Type(std::string_view text)
    {
        offscreen::TypeText(text);
        Settle();
    }
    void Press(Key key, std::uint32_t modifiers = 0)
    {
        offscreen::PressKey(key, modifiers);
        Settle();
    }
    int Changes() const
    {
        int n = 0;
        for (const auto& c : host.commands)
            n += c.id == 2007 && c.code == notify::Changed;
        return n;
    }

    Host host;
    EditField edit;
};

TEST_F(EditFieldTest, TypingAndTheEditingKeys)
{
    Type("Nf3 e5");
    EXPECT_EQ(edit.EditText(), "Nf3 e5");
    EXPECT_EQ(edit.CaretPosition(), 6);
    EXPECT_EQ(Changes(), 6);

    struct Step {
        Key key;
        std::uint32_t modifiers;
        const char* typed;  // typed after the key, may be empty
        const char* text;
        int caret;
    };
    const Step steps[] = {
        {Key::Backspace, 0, "", "Nf3 e", 5}, {Key::Home, 0, "1. ", "1. Nf3 e", 3},
        {Key::Delete, 0, "", "1. f3 e", 3}, {Key::End, 0, "4", "1. f3 e4", 8},
        {Key::Left, 0, "", "1. f3 e4", 7},
        {Key::Left, modifier::Shift, "", "1. f3 e4", 6},  // selects "e"
        {Key::None, 0, "d", "1. f3 d4", 7},               // typing replaces the selection
        {Key::Right, 0, "", "1. f3 d4", 8},
        {Key::Right, 0, "", "1. f3 d4", 8},  // at the end already
        {Key::Home, modifier::Shift, "", "1. f3 d4", 0},
        {Key::Backspace, 0, "", "", 0},  // deletes the selection
        {Key::Backspace, 0, "", "", 0},  // nothing left
    };
    for (const Step& step : steps) {
        if (step.key != Key::None)
            Press(step.key, step.modifiers);
        if (*step.typed)
            Type(step.typed);
        EXPECT_EQ(edit.EditText(), step.text)
            << "after key " << static_cast<int>(step.key) << " and " << step.typed;
        EXPECT_EQ(edit.CaretPosition(), step.caret) << step.text;
    }
}

TEST_F(EditFieldTest, CyrillicIsEditedByWholeCharacters)
{
    Type("Шах!");
    EXPECT_EQ(edit.CaretPosition(), 4);
    Press(Key::Left);
    Press(Key::Backspace);  // the х, both of its bytes
    EXPECT_EQ(edit.EditText(), "Ша!");
    Press(Key::Home);
    Press(Key::Delete);
    EXPECT_EQ(edit.EditText(), "а!");
    Press(Key::Right, modifier::Shift);
    EXPECT_EQ(edit.SelectedText(), "а");
}

TEST_F(EditFieldTest, CtrlMovesSelectsAndDeletesByWords)
{
    Type("1. Nf3, Ход  коня");
    const std::uint32_t ctrl = modifier::Ctrl;
    const std::uint32_t ctrlShift = modifier::Ctrl | modifier::Shift;
    struct Step {
        Key key;
        std::uint32_t modifiers;
        const char* text;
        int caret;
        const char* selected;
    };
    // Words are runs of letters and digits (Cyrillic too) or of punctuation; the
    // spaces behind a word go with it.
    const Step steps[] = {
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 13, ""},
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 8, ""},
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 6, ""},  // the comma
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 3, ""},
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 1, ""},
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 0, ""},
        {Key::Left, ctrl, "1. Nf3, Ход  коня", 0, ""},  // at the start already
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 1, ""},
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 3, ""},
        {Key::Right, ctrlShift, "1. Nf3, Ход  коня", 6, "Nf3"},
        {Key::Right, ctrlShift, "1. Nf3, Ход  коня", 8, "Nf3, "},
        {Key::Left, ctrlShift, "1. Nf3, Ход  коня", 6, "Nf3"},
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 8, ""},  // drops the selection
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 13, ""},
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 17, ""},
        {Key::Right, ctrl, "1. Nf3, Ход  коня", 17, ""},  // at the end already
        {Key::Backspace, ctrl, "1. Nf3, Ход  ", 13, ""}, {Key::Backspace, ctrl, "1. Nf3, ", 8, ""},
        {Key::Left, 0, "1. Nf3, ", 7, ""}, {Key::Backspace, ctrl, "1. Nf3 ", 6, ""},
        {Key::Home, 0, "1. Nf3 ", 0, ""},
        {Key::Backspace, ctrl, "1. Nf3 ", 0, ""},  // nothing before the caret
    };
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_EQ(edit.EditText(), step.text)
            << "after key " << static_cast<int>(step.key) << "/" << step.modifiers;
        EXPECT_EQ(edit.CaretPosition(), step.caret) << step.text;
        EXPECT_EQ(edit.SelectedText(), step.selected) << step.text;
    }

    // With a selection, Ctrl+Backspace deletes just the selection; read-only refuses.
    edit.SetSelection(3, 6);
    Press(Key::Backspace, ctrl);
    EXPECT_EQ(edit.EditText(), "1.  ");
    edit.SetReadOnly(true);
    Press(Key::End);
    Press(Key::Backspace, ctrl);
    EXPECT_EQ(edit.EditText(), "1.  ");
}

TEST_F(EditFieldTest, TheLimitStopsTypingAndCutsPastes)
{
    edit.SetLimit(5);
    Type("1234567");
    EXPECT_EQ(edit.EditText(), "12345");
    int limits = 0;
    for (const auto& c : host.commands)
        limits += c.code == notify::LimitReached;
    EXPECT_EQ(limits, 2);
    // A selection makes room: replacing 2 characters by a 4-character paste keeps 5.
    edit.SetSelection(1, 3);
    SetClipboardText("абвг");
    Press(Key('V'), modifier::Ctrl);
    EXPECT_EQ(edit.EditText(), "1аб45");
    // Programmatic text ignores the limit.
    edit.SetEditText("1234567890");
    EXPECT_EQ(edit.EditText(), "1234567890");
}

TEST_F(EditFieldTest, CopyCutAndPasteGoThroughTheClipboard)
{
    Type("e2-e4");
    edit.SetSelection(0, 2);
    Press(Key('C'), modifier::Ctrl);
    EXPECT_EQ(ClipboardText(), "e2");
    Press(Key('X'), modifier::Ctrl);
    EXPECT_EQ(edit.EditText(), "-e4");
    Press(Key::End);
    Press(Key('V'), modifier::Ctrl);
    EXPECT_EQ(edit.EditText(), "-e4e2");
    // A pasted text keeps only its first line and no control characters.
    SetClipboardText("x\ty\r\nsecond line");
    Press(Key::Insert, modifier::Shift);
    EXPECT_EQ(edit.EditText(), "-e4e2xy");
    Press(Key('A'), modifier::Ctrl);
    EXPECT_EQ(edit.SelectedText(), "-e4e2xy");
    // Pasting nothing keeps the selection and its text.
    SetClipboardText("\r\nonly a second line");
    Press(Key('V'), modifier::Ctrl);
    EXPECT_EQ(edit.EditText(), "-e4e2xy");
}

TEST_F(EditFieldTest, ReadOnlyFieldKeepsItsTextButMovesAndCopies)
{
    edit.SetEditText("game1");
    edit.SetReadOnly(true);
    Type("zz");
    Press(Key::Backspace);
    Press(Key::End);
    Press(Key::Delete);
    SetClipboardText("pasted");
    Press(Key('V'), modifier::Ctrl);
    Press(Key('X'), modifier::Ctrl);
    EXPECT_EQ(edit.EditText(), "game1");
    EXPECT_EQ(edit.CaretPosition(), 5);
    Press(Key::Left, modifier::Shift);
    Press(Key('C'), modifier::Ctrl);
    EXPECT_EQ(ClipboardText(), "1");
    EXPECT_EQ(Changes(), 0);
}

TEST_F(EditFieldTest, ColoursComeFromTheParentAndTheMousePlacesTheCaret)
{
    host.editBackground = Rgb(0, 29, 23);
    host.editText = Rgb(222, 246, 14);
    edit.SetEditText("MMMM");
    edit.Invalidate();
    Settle();
    EXPECT_EQ(Pixel(On(edit, Point{150, 10})), Rgb(0, 29, 23));
    bool textInk = false;
    for (int x = 1; x < 40 && !textInk; ++x) {
        for (int y = 1; y < 19 && !textInk; ++y)
            textInk = Pixel(On(edit, Point{x, y})) == Rgb(222, 246, 14);
    }
    EXPECT_TRUE(textInk);

    // A click right of the text puts the caret at the end; a drag to the start selects it all.
    offscreen::Click(On(edit, Point{190, 10}));
    Settle();
    EXPECT_EQ(edit.CaretPosition(), 4);
    offscreen::MouseDown(On(edit, Point{190, 10}));
    offscreen::MouseMove(On(edit, Point{0, 10}));
    offscreen::MouseUp(On(edit, Point{0, 10}));
    Settle();
    EXPECT_EQ(edit.SelectedText(), "MMMM");
}

TEST_F(EditFieldTest, LongTextScrollsToKeepTheCaretInView)
{
    // Letters, then enough blanks to fill the field: with the caret at the end only
    // blanks (and the caret) show; back at the start the letters show again.
    const auto inkBetween = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 2; y < 18; ++y) {
                if (Pixel(On(edit, Point{x, y})) != Rgb(255, 255, 255))
                    return true;
            }
        }
        return false;
    };
    Type(std::string(40, 'W') + std::string(80, ' '));
    EXPECT_FALSE(inkBetween(2, 150));
    EXPECT_TRUE(inkBetween(150, 200)) << "the caret";
    Press(Key::Home);
    EXPECT_TRUE(inkBetween(2, 150));
    Type("a");
    EXPECT_EQ(edit.CaretPosition(), 1);
}

}  // namespace
}  // namespace platform
