/*
 * Runs modal dialogs and message boxes and checks their results, layout, focus and effect on the
 * owner. DoModal returns only when the dialog has ended, so a test first queues its input with
 * Script; the steps then run one by one while the dialog is open. Facts that exist only during
 * that time are copied into locals by the steps and checked afterwards. TestDialog supplies the
 * common behaviour: it checks a radio button on opening and turns a push button click into the
 * dialog's result.
 */
#include "platform/controls/dialog.h"

#include "platform/controls/button.h"
#include "platform/controls/edit_field.h"
#include "platform/controls/list_box.h"
#include "platform/controls/message_box.h"
#include "platform/resources/resource_container.h"
#include "tests/platform/controls/ui_fixture.h"

namespace platform {
namespace {

using testing::Host;

// Positions and sizes are in dialog units, not pixels. The radio ids have gaps, so code that works
// on the range 113 to 128 must cope with ids that no control has. Ids 1 and 2 are CommandOk and
// CommandCancel.
constexpr std::string_view PromotionText = "dialog 125 96 \"Замена\" \"System\" 8\n"
                                           "groupbox -1 14 4 59 85 \"Заменить на:\"\n"
                                           "radio 113 21 19 34 12 \"Ферзь\" group\n"
                                           "radio 119 21 36 34 12 \"Ладья\"\n"
                                           "radio 125 21 53 34 12 \"Слон\"\n"
                                           "radio 128 21 70 34 12 \"Конь\"\n"
                                           "button 1 88 7 28 14 \"Ok\" default\n"
                                           "button 2 88 28 28 14 \"Cancel\"\n";

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value; after a
// parse failure the caller gets a default template and the test goes on.
DialogTemplate Parse(std::string_view text)
{
    DialogTemplate t;
    std::string error;
    EXPECT_TRUE(ParseDialogTemplate(text, t, error)) << error;
    return t;
}

// Ends with the id of any button clicked; remembers what it saw on opening.
class TestDialog : public Dialog {
public:
    using Dialog::Dialog;
    int initialised = 0;
    // Stays -1 if no command ever arrives, which no radio id can be mistaken for.
    int checkedAtLastCommand = -1;
    // Starts as true, so a false can only come from OnDialogOpen having seen a disabled owner.
    bool ownerEnabledWhileOpen = true;
    // Not owned; left null by tests that don't look at the owner.
    Window* owner = nullptr;

protected:
    bool OnDialogOpen() override
    {
        ++initialised;
        // Checks the rook while the focus starts on the queen, so the tests can tell focus and
        // check apart.
        CheckRadio(113, 128, 119);
        if (owner != nullptr)
            ownerEnabledWhileOpen = owner->IsEnabled();
        return true;
    }
    bool OnCommand(int id, int code, Window* from) override
    {
        // Taken before the base class sees the command, since handling it may finish the dialog.
        checkedAtLastCommand = CheckedRadio(113, 128);
        if (Dialog::OnCommand(id, code, from))
            return true;
        // dynamic_cast gives null both for a null sender and for one that is not a button, which
        // makes the static_cast after it valid. Radio buttons are Buttons as well, so the kind is
        // tested too; otherwise picking a piece would close the dialog.
        if (code == notify::Clicked && dynamic_cast<Button*>(from) != nullptr &&
            static_cast<Button*>(from)->Kind() == ButtonKind::Push) {
            FinishDialog(id);
        }
        return true;
    }
};

class DialogTest : public testing::UiTest { };

TEST_F(DialogTest, EscapeCancelsAndTheOwnerIsDisabledOnlyWhileItRuns)
{
    Host owner;
    ASSERT_TRUE(owner.Open(Rect{0, 0, 800, 600}));
    TestDialog dialog(Parse(PromotionText));
    dialog.owner = &owner;
    // Must be queued before DoModal, which would otherwise wait with no input to end it.
    Script({[] { offscreen::PressKey(Key::Escape); }});
    EXPECT_EQ(dialog.DoModal(&owner), CommandCancel);
    EXPECT_EQ(dialog.initialised, 1);
    // Sampled in OnDialogOpen, so the owner has to be disabled before that call and not just once
    // input arrives.
    EXPECT_FALSE(dialog.ownerEnabledWhileOpen);
    EXPECT_TRUE(owner.IsEnabled());
    EXPECT_FALSE(dialog.Exists());
}

TEST_F(DialogTest, EnterGivesTheFocusedPushButtonElseTheDefaultButton)
{
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        int result;
        int checked;  // the radio button checked at the end (the rook to begin with)
    };
    // Arrow keys move from the focused button, not from the checked one: Down twice goes queen,
    // rook, bishop, and Up from the queen wraps to the knight at the end of the group. Tab leaves
    // the group as a whole, so the first Tab reaches Ok and not the rook.
    const Case cases[] = {
        {"Enter on the radio buttons", {[] { offscreen::PressKey(Key::Enter); }}, CommandOk, 119},
        {"Tab to Ok, Tab to Cancel, Enter",
            {[] { offscreen::PressKey(Key::Tab); }, [] { offscreen::PressKey(Key::Tab); },
                [] { offscreen::PressKey(Key::Enter); }},
            CommandCancel, 119},
        {"Down twice from the queen to the bishop, Escape",
            {[] { offscreen::PressKey(Key::Down); }, [] { offscreen::PressKey(Key::Down); },
                [] { offscreen::PressKey(Key::Escape); }},
            CommandCancel, 125},
        {"Up from the queen wraps to the knight, Enter",
            {[] { offscreen::PressKey(Key::Up); }, [] { offscreen::PressKey(Key::Enter); }},
            CommandOk, 128},
        {"Shift+Tab back to Cancel, Enter",
            {[] { offscreen::PressKey(Key::Tab, modifier::Shift); },
                [] { offscreen::PressKey(Key::Enter); }},
            CommandCancel, 119},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so focus and check start from the same place.
        TestDialog dialog(Parse(PromotionText));
        Script(c.steps);
        EXPECT_EQ(dialog.DoModal(nullptr), c.result) << c.name;
        EXPECT_EQ(dialog.checkedAtLastCommand, c.checked) << c.name;
        // Fails if the dialog ended early and left steps that were never run.
        EXPECT_TRUE(ScriptDone()) << c.name;
    }
}

TEST_F(DialogTest, TabOntoTheRadioGroupLandsOnTheCheckedButton)
{
    struct Step {
        Key key;
        std::uint32_t modifiers;
        int focus;  // the control focused afterwards
    };
    // The queen has the focus on opening, the rook is checked.
    const Step steps[] = {
        {Key::Tab, 0, CommandOk},
        {Key::Tab, 0, CommandCancel},
        {Key::Tab, 0, 119},
        {Key::Down, 0, 125},  // the bishop, now checked
        {Key::Tab, 0, CommandOk},
        {Key::Tab, modifier::Shift, 125},
        {Key::Tab, modifier::Shift, CommandCancel},
        {Key::None, 0, CommandCancel},  // the bishop unchecked: nothing in the group is
        {Key::Tab, 0, 113},
        {Key::Tab, 0, CommandOk},
    };
    TestDialog dialog(Parse(PromotionText));
    std::vector<int> focused;
    std::vector<std::function<void()>> script;
    for (const Step& step : steps) {
        // Pressing a key and noting the focus are two separate script steps, so the key has been
        // handled by the time the focus is read.
        script.push_back([&dialog, step] {
            // Key::None stands for no key press: the step unchecks the bishop instead. With
            // nothing checked, the next Tab onto the group lands on its first button, 113.
            if (step.key == Key::None)
                static_cast<Button*>(dialog.Item(125))->SetCheck(false);
            else
                offscreen::PressKey(step.key, step.modifiers);
        });
        script.push_back([&focused] {
            Window* focus = Window::Focus();
            // With no focused window -1 is recorded, so the list keeps one entry per step and
            // stays aligned with the expected one.
            focused.push_back(focus != nullptr ? focus->ControlId() : -1);
        });
    }
    // Ends the dialog after the last observation; without it DoModal would go on waiting.
    script.push_back([] { offscreen::PressKey(Key::Escape); });
    Script(script);
    EXPECT_EQ(dialog.DoModal(nullptr), CommandCancel);
    std::vector<int> expected;
    for (const Step& step : steps)
        expected.push_back(step.focus);
    EXPECT_EQ(focused, expected);
}

TEST_F(DialogTest, AFieldThatWantsEnterKeepsIt)
{
    DialogTemplate t;
    t.caption = "Save";
    t.width = 120;
    t.height = 40;
    // Add can be chained, and the controls are created in the order they are added. The field
    // comes first, so it has the focus when the dialog opens.
    t.Add(ControlKind::Edit, 2001, 5, 5, 80, 12, "", ItemBorder)
        .Add(ControlKind::Button, 7, 90, 5, 25, 14, "Go", ItemDefault);
    // The field reports Enter to the dialog itself, as a confirmed slot would.
    class FieldDialog : public TestDialog {
    public:
        using TestDialog::TestDialog;
        bool confirmed = false;

    protected:
        // Replaces TestDialog's version completely, so no radio button is checked; this template
        // has none.
        bool OnDialogOpen() override
        {
            // The cast relies on CreateItem below making an EditField for this id.
            static_cast<EditField*>(Item(2001))->SetWantsEnter(true);
            return true;
        }
        std::unique_ptr<Control> CreateItem(const DialogItem& item) override
        {
            if (item.kind != ControlKind::Edit)
                return Dialog::CreateItem(item);
            class EnterField : public EditField {
            protected:
                void OnKeyDown(Key key, std::uint32_t modifiers) override
                {
                    // Reports to the parent with a code of its own, 99, which the dialog's
                    // OnCommand looks for. Without SetWantsEnter the dialog would use the key for
                    // its default button, as the second half of the test shows.
                    if (key == Key::Enter)
                        Parent()->SendCommand(ControlId(), 99, this);
                    EditField::OnKeyDown(key, modifiers);
                }
            };
            auto field = std::make_unique<EnterField>();
            field->SetTabStop(true);
            return field;
        }
        bool OnCommand(int id, int code, Window* from) override
        {
            // Both id and code must match, since typing makes the same field send other commands;
            // those go on to TestDialog, which doesn't end the dialog for a sender that is not a
            // button.
            if (id == 2001 && code == 99) {
                confirmed = true;
                FinishDialog(2001);
                return true;
            }
            return TestDialog::OnCommand(id, code, from);
        }
    };
    FieldDialog dialog(t);
    Script({[] { offscreen::TypeText("game one"); }, [] { offscreen::PressKey(Key::Enter); }});
    EXPECT_EQ(dialog.DoModal(nullptr), 2001);
    EXPECT_TRUE(dialog.confirmed);

    // Without the wish the same key is the default button's command.
    TestDialog plain(t);
    Script({[] { offscreen::PressKey(Key::Enter); }});
    // TestDialog's own OnDialogOpen runs here, so CheckRadio must also accept a range in which no
    // control exists.
    EXPECT_EQ(plain.DoModal(nullptr), 7);
}

TEST_F(DialogTest, DialogUnitsFollowTheFontAndTheRadioGroupWorksInside)
{
    TestDialog dialog(Parse(PromotionText));
    // Neither an id nor -1, so a second step that never ran would be noticed.
    int checked = -2;
    Rect rook, box;
    Size base;
    Point origin;
    Script({[&] {
                // Read while the dialog is open, because its windows and their rectangles are gone
                // once DoModal has returned.
                base = dialog.BaseUnits();
                origin = dialog.ClientOrigin();
                rook = dialog.Item(119)->RectInParent();
                box = dialog.RectInParent();
                offscreen::Click(Middle(*dialog.Item(125)));
            },
        [&] {
            // Asked one step after the click on the bishop, when that click has been handled.
            checked = dialog.CheckedRadio(113, 128);
            offscreen::Click(Middle(*dialog.Item(CommandOk)));
        }});
    EXPECT_EQ(dialog.DoModal(nullptr), CommandOk);
    // The fonts of "System" 8: a line of 13 to 14 pixels, letters of 5 to 7.
    EXPECT_GE(base.height, 11);
    EXPECT_LE(base.height, 16);
    EXPECT_GE(base.width, 5);
    EXPECT_LE(base.width, 8);
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height; adding half the divisor rounds to the nearest pixel. With a base of 6 by 13, dx(21)
    // = 128 / 4 = 32 and dy(36) = 472 / 8 = 59.
    const auto dx = [&](int v) { return (v * base.width + 2) / 4; };
    const auto dy = [&](int v) { return (v * base.height + 4) / 8; };
    // The right and bottom edges are converted as positions, 21 + 34 = 55 and 36 + 12 = 48, not as
    // a converted size added to the corner. The two can differ by a pixel: with a base width of 7,
    // dx(55) is 96 but dx(21) + dx(34) is 37 + 60 = 97.
    EXPECT_EQ(
        rook, (Rect{origin.x + dx(21), origin.y + dy(36), origin.x + dx(55), origin.y + dy(48)}));
    // The client origin's x is the thickness of the side border, so it counts twice across. Down,
    // the origin's y covers the top border and the caption bar, and x serves again as the bottom
    // border.
    EXPECT_EQ(box.Width(), dx(125) + 2 * origin.x);
    EXPECT_EQ(box.Height(), dy(96) + origin.y + origin.x);
    EXPECT_EQ(checked, 125) << "the bishop, after starting on the rook";
    // Centred on the desktop without an owner.
    const Rect desktop = DesktopRect();
    EXPECT_EQ(box.left, (desktop.Width() - box.Width()) / 2);
}

TEST_F(DialogTest, TheSameTemplateBuiltInCodeLaysOutAlike)
{
    DialogTemplate t;
    t.caption = "Game Moves";
    t.width = 127;
    t.height = 111;
    t.fontFamily = "MS Sans Serif";
    t.fontPoints = 8;
    t.Add(ControlKind::Button, 1, 52, 91, 24, 14, "Ok", ItemDefault)
        .Add(ControlKind::ListBox, 105, 10, 11, 108, 71, "",
            ItemBorder | ItemTabStops | ItemNotify | ItemVScroll);
    const DialogTemplate parsed =
        Parse("dialog 127 111 \"Game Moves\" \"MS Sans Serif\" 8\n"
              "button 1 52 91 24 14 \"Ok\" default\n"
              "listbox 105 10 11 108 71 border tabstops notify vscroll\n");
    Rect fromCode, fromText;
    bool scrollBar = false;
    TestDialog a(t), b(parsed);
    // One script serves both dialogs: the first step closes a, so the second runs once b is open.
    // The two DoModal calls must keep this order.
    Script({[&] {
                fromCode = a.Item(105)->RectInParent();
                scrollBar = static_cast<ListBox*>(a.Item(105))->ScrollBarShown();
                offscreen::PressKey(Key::Enter);
            },
        [&] {
            fromText = b.Item(105)->RectInParent();
            offscreen::PressKey(Key::Enter);
        }});
    EXPECT_EQ(a.DoModal(nullptr), CommandOk);
    EXPECT_EQ(b.DoModal(nullptr), CommandOk);
    EXPECT_EQ(fromCode, fromText);
    EXPECT_TRUE(scrollBar) << "vscroll shows the bar even for an empty list";
}

TEST_F(DialogTest, DraggingTheCaptionBarMovesTheDialog)
{
    TestDialog dialog(Parse(PromotionText));
    Rect before, after;
    Script({[&] {
                before = dialog.RectInParent();
                const Point grip = On(dialog, Point{30, 10});
                offscreen::MouseMove(grip);
                offscreen::MouseDown(grip);
                // The release is at the same point as the move, so it adds no distance. The two
                // offsets differ in size and sign, which would expose swapped axes or a wrong
                // direction.
                offscreen::MouseMove(grip + Point{-40, 25});
                offscreen::MouseUp(grip + Point{-40, 25});
            },
        [&] {
            after = dialog.RectInParent();
            offscreen::PressKey(Key::Escape);
        }});
    EXPECT_EQ(dialog.DoModal(nullptr), CommandCancel);
    // Comparing whole rectangles also requires the size to be unchanged by the drag.
    EXPECT_EQ(after, before.Offset(-40, 25));
}

TEST_F(DialogTest, AFramelessDialogSizedInPixelsIsExactlyThatBig)
{
    DialogTemplate t;
    t.framed = false;
    TestDialog face(t);
    // Given in pixels, so no font takes part in the size; with no frame around it, the client area
    // is the whole window.
    face.SetClientPixels(Size{255, 31});
    Rect placed;
    Script({[&] {
        placed = face.RectInParent();
        offscreen::PressKey(Key::Escape);
    }});
    EXPECT_EQ(face.DoModal(nullptr), CommandCancel);
    EXPECT_EQ(placed.GetSize(), (Size{255, 31}));
    EXPECT_EQ(face.ClientOrigin(), (Point{0, 0}));
}

// A dialog with classes of its own in place of the plain controls: the template's
// flags still reach them.
class OwnClassesDialog : public Dialog {
public:
    using Dialog::Dialog;
    // Adds nothing to the base; it exists so that a dynamic_cast can tell which class the dialog
    // really created.
    class OwnEdit : public EditField { };
    class OwnList : public ListBox { };

protected:
    // Returns the controls without applying the item's flags. Border, read-only and tab stop
    // therefore have to be set by Dialog on whatever this returns, and that is what the test
    // checks.
    std::unique_ptr<Control> CreateItem(const DialogItem& item) override
    {
        if (item.kind == ControlKind::Edit)
            return std::make_unique<OwnEdit>();
        if (item.kind == ControlKind::ListBox)
            return std::make_unique<OwnList>();
        return Dialog::CreateItem(item);
    }
};

TEST_F(DialogTest, ControlsOfAnOverridingCreateItemKeepTheTemplatesFlags)
{
    const DialogTemplate t = Parse("dialog 160 80 \"Name\" \"MS Sans Serif\" 8\n"
                                   "static -1 4 4 40 10 \"Name:\"\n"
                                   "edit 10 50 4 100 12 border\n"
                                   "edit 11 50 20 100 12 readonly\n"
                                   "listbox 12 4 36 100 30 border notify\n"
                                   "button 1 110 60 40 14 \"Ok\" default\n");
    OwnClassesDialog dialog(t);
    std::string typed;
    // Each flag starts opposite to its expected value, so a step that never runs cannot pass;
    // secondBorder starts true because it should end up false.
    bool firstIsOwn = false, border = false, readOnly = false, secondBorder = true;
    bool listStop = false, defaultButton = false;
    bool tabReachedNext = false;
    Script({[&] {
                // The cast gives null if the dialog made a plain EditField, hence the null checks
                // before each use.
                auto* name = dynamic_cast<OwnClassesDialog::OwnEdit*>(dialog.Item(10));
                firstIsOwn = name != nullptr && Window::Focus() == name;
                border = name != nullptr && name->HasBorder();
                auto* other = static_cast<EditField*>(dialog.Item(11));
                readOnly = other->IsReadOnly();
                secondBorder = other->HasBorder();
                // The template line has no tabstops flag, yet the list must still be reachable
                // with Tab.
                listStop = static_cast<Control*>(dialog.Item(12))->IsTabStop();
                defaultButton = dialog.DefaultButton() == dialog.Item(CommandOk);
                offscreen::TypeText("Иван");
            },
        [&] {
            typed = static_cast<EditField*>(dialog.Item(10))->EditText();
            offscreen::PressKey(Key::Tab);
        },
        [&] {
            // Field 11 is read-only but still takes the focus. Enter there goes to the default
            // button, as the field has not asked for the key.
            tabReachedNext = Window::Focus() == dialog.Item(11);
            offscreen::PressKey(Key::Enter);
        }});
    EXPECT_EQ(dialog.DoModal(nullptr), CommandOk);
    EXPECT_TRUE(firstIsOwn) << "the first tab stop, an edit field of the dialog's own class";
    EXPECT_EQ(typed, "Иван");
    EXPECT_TRUE(border);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(secondBorder);
    EXPECT_TRUE(listStop);
    EXPECT_TRUE(defaultButton);
    EXPECT_TRUE(tabReachedNext);
}

TEST_F(DialogTest, ADialogOpensAtAGivenDesktopPointAndCentresByDefault)
{
    Host owner;
    ASSERT_TRUE(owner.Open(Rect{0, 0, 800, 600}));
    TestDialog dialog(Parse(PromotionText));
    Rect placed, centred;
    // The same dialog object is run twice, and each step closes one run, so this also checks that
    // a finished dialog can be opened again.
    Script({[&] {
                placed = dialog.ScreenRect();
                offscreen::PressKey(Key::Escape);
            },
        [&] {
            centred = dialog.ScreenRect();
            offscreen::PressKey(Key::Escape);
        }});
    // The point is in desktop coordinates and applies to this run only; the next call without one
    // centres the dialog again.
    EXPECT_EQ(dialog.DoModal(&owner, Point{112, 84}), CommandCancel);
    EXPECT_EQ(dialog.DoModal(&owner), CommandCancel);
    EXPECT_EQ(placed.TopLeft(), (Point{112, 84}));
    EXPECT_EQ(centred.GetSize(), placed.GetSize());
    // The owner covers 800 by 600 from the desktop's origin, so centring on it needs no further
    // offset.
    EXPECT_EQ(centred.left, (800 - centred.Width()) / 2);
    EXPECT_EQ(centred.top, (600 - centred.Height()) / 2);
}

TEST_F(DialogTest, AMalformedTemplateResourceFailsClearlyAndTheDialogDoesNotOpen)
{
    const std::vector<std::uint8_t> container = BuildResourceContainer({
        {"DIALOG", "", 124, std::vector<std::uint8_t>(PromotionText.begin(), PromotionText.end())},
        {"DIALOG", "", 133,
            {'d', 'i', 'a', 'l', 'o', 'g', ' ', '1', '2', '7', '\n', 'k', 'n', 'o', 'b'}},
    });
    // Set for the whole program and not for one dialog, so the test puts it back to empty further
    // down; otherwise later tests would find these entries.
    ResourceModule::SetProgramResources(container);
    Dialog good, bad;
    std::string error;
    EXPECT_TRUE(good.LoadTemplate(124, error)) << error;
    EXPECT_EQ(good.Template().caption, "Замена");
    EXPECT_EQ(good.Template().items.size(), 7u);
    EXPECT_FALSE(bad.LoadTemplate(133, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    // A missing resource is told apart from a malformed one: the message names the id that was not
    // found.
    EXPECT_FALSE(bad.LoadTemplate(999, error));
    EXPECT_NE(error.find("#999"), std::string::npos) << error;
    // With a built-in copy a broken resource gives way to it, a sound one does not.
    auto builtIn = [] {
        DialogTemplate t;
        t.caption = "built in";
        return t;
    };
    Dialog fallback;
    // This variant has no error to return: the builder supplies the template when the resource
    // cannot be used.
    fallback.LoadTemplateOr(133, builtIn, "the test dialog");
    EXPECT_EQ(fallback.Template().caption, "built in");
    good.LoadTemplateOr(124, builtIn, "the test dialog");
    EXPECT_EQ(good.Template().caption, "Замена");
    ResourceModule::SetProgramResources({});
    // A dialog without a proper template still opens as an empty box and closes.
    Script({[] { offscreen::PressKey(Key::Escape); }});
    // Both loads into this dialog failed, so it runs on the default template without any control;
    // Escape must work even without a Cancel button.
    EXPECT_EQ(bad.DoModal(nullptr), CommandCancel);
}

TEST_F(DialogTest, ADialogWhoseOwnerGoesEndsWithMinusOne)
{
    Host owner;
    ASSERT_TRUE(owner.Open());
    TestDialog dialog(Parse(PromotionText));
    // Posted from inside the dialog's own loop, so the owner is closed while DoModal is still
    // waiting on it. The result -1 tells this apart from a button's command.
    Script({[&] { owner.Post(msg::Close); }});  // the owner closes while the dialog runs
    EXPECT_EQ(dialog.DoModal(&owner), -1);
    EXPECT_FALSE(dialog.Exists());
    // The next dialog runs normally.
    TestDialog next(Parse(PromotionText));
    // Shows that the forced end left no state behind that would disturb the next modal run.
    Script({[] { offscreen::PressKey(Key::Enter); }});
    EXPECT_EQ(next.DoModal(nullptr), CommandOk);
}

TEST_F(DialogTest, FinishDialogWhileInitialisingNeverShowsIt)
{
    class Quick : public Dialog {
    protected:
        bool OnDialogOpen() override
        {
            // No script is queued, so if DoModal went into its loop despite this call, there would
            // be no input to end it.
            FinishDialog(42);
            return true;
        }
    };
    Quick quick;
    EXPECT_EQ(quick.DoModal(nullptr), 42);
    EXPECT_FALSE(quick.Exists());
}

TEST_F(DialogTest, MessageBoxWorksWithoutAnyWindowAndOverADialog)
{
    // Before any other window: the error icon's red shows in the middle of the desktop.
    bool sawRed = false;
    Script({[&] {
        const Rect d = DesktopRect();
        // Looks through an area of 500 by 120 pixels around the centre and stops at the first
        // match, so the test does not depend on the icon's exact place.
        for (int y = d.Height() / 2 - 60; y < d.Height() / 2 + 60 && !sawRed; ++y) {
            for (int x = d.Width() / 2 - 250; x < d.Width() / 2 + 250 && !sawRed; ++x) {
                sawRed = Pixel(Point{x, y}) == Rgb(210, 20, 20);
            }
        }
        offscreen::PressKey(Key::Enter);
    }});
    EXPECT_EQ(ShowMessageBox(
                  nullptr, "Cant find resourse FACE2D,type JPEG", "Error", MessageBoxIcon::Error),
        1);
    EXPECT_TRUE(sawRed);

    // From inside a dialog: the box disables the dialog, which runs on afterwards.
    class Asking : public TestDialog {
    public:
        using TestDialog::TestDialog;
        int boxResult = 0;

    protected:
        // The box runs its own modal loop inside this handler, which goes on only once the box is
        // closed. The outer dialog's DoModal is still waiting further up the stack.
        bool OnCommand(int id, int code, Window* from) override
        {
            if (id == 119 && code == notify::Clicked) {
                boxResult = ShowMessageBox(
                    this, "Too many clocks or timers!", "Warning", MessageBoxIcon::Warning);
                return true;
            }
            return TestDialog::OnCommand(id, code, from);
        }
    };
    Asking dialog(Parse(PromotionText));
    bool dialogDisabled = false;
    // The first step opens the box, the second runs in the box's loop while the click's handler
    // has not yet returned, and the third runs in the dialog's loop again.
    Script({[&] { offscreen::Click(Middle(*dialog.Item(119))); },
        [&] {
            dialogDisabled = !dialog.IsEnabled();
            offscreen::PressKey(Key::Escape);  // closes the box, as OK
        },
        [&] { offscreen::PressKey(Key::Escape); }});
    EXPECT_EQ(dialog.DoModal(nullptr), CommandCancel);
    EXPECT_EQ(dialog.boxResult, 1);
    EXPECT_TRUE(dialogDisabled);
}

TEST_F(DialogTest, AMessageBoxWithAnEndlessTextStaysOnTheDesktop)
{
    std::string text;
    // 500 lines are too tall for the desktop and the run of 5000 letters without a break is too
    // wide, so both directions are tested.
    for (int i = 0; i < 500; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(5000, 'x');
    Rect box;
    Script({[&] {
        // ShowMessageBox hands out no window object, so the box is found as the active window
        // while it is open.
        box = Window::ActiveWindow()->ScreenRect();
        offscreen::PressKey(Key::Enter);
    }});
    EXPECT_EQ(ShowMessageBox(nullptr, text, "Error", MessageBoxIcon::Information), 1);
    // A rectangle equals its intersection with the desktop only if it lies completely inside it.
    EXPECT_EQ(box.Intersection(DesktopRect()), box);
}

// A plain TEST without the UI fixture, so no desktop has been set up. The message must still reach
// someone, and -1 instead of 1 tells the caller that no user confirmed it.
TEST(MessageBoxWithoutDesktop, GoesToStandardErrorAndSaysItWasNotShown)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        ShowMessageBox(nullptr, "The settings could not be read.", "Error", MessageBoxIcon::Error),
        -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("The settings could not be read."),
        std::string::npos);
}

}  // namespace
}  // namespace platform
