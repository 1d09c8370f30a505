// The skinned dialogs on the offscreen desktop: placement, results, check boxes and
// radio buttons, re-layout in place, edit fields, scrollers kept in the registry, the
// missing script, and the fading message.

#include "skin/skinned_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/backend/offscreen.h"
#include "platform/registry/registry_key.h"
#include "skin/fading_message.h"
#include "tests/skin/dialog_fixture.h"

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Rgb;
using platform::Window;
using skin_testing::SkinUiTest;

// The steps handed to Script run one after another while DoModal is on, so a test sets them before
// that call, and some step has to end the dialog. Values that exist only while the window does are
// copied to locals in a step and checked after DoModal returns.
class DialogTest : public SkinUiTest { };

TEST_F(DialogTest, OpensAtTheOriginPlusTheFaceLinesPositionWithItsControls)
{
    SkinnedDialog dialog("exit", origin_, &opener_);
    Rect at;
    std::size_t buttons = 0;
    // The rectangle is read in a step, as ScreenRect is empty once the dialog has closed.
    Script({[&] {
        at = dialog.ScreenRect();
        buttons = dialog.Buttons().size();
        ClickButton(dialog, "CANCEL_EXIT");
    }});
    EXPECT_EQ(dialog.DoModal(), 2);
    // (280, 140) is the position given in the script's face line; the size comes from the face
    // picture alone.
    EXPECT_EQ(at, Rect::FromSize(origin_ + Point{280, 140}, dialog.Face().GetSize()));
    EXPECT_EQ(dialog.Face().GetSize(), (platform::Size{269, 158}));
    EXPECT_EQ(buttons, 2u);
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(DialogTest, ButtonsEndTheDialogByTheirPictureNames)
{
    struct Case {
        const char* script;
        const char* button;
        int result;
    };
    // The OK and cancel names end with 1 and 2, the others with the button's own id. The name
    // decides before the id: SOK in the scroller script below has id 2013, and its dialog still
    // ends with 1.
    const Case cases[] = {
        {"exit", "OK_EXIT", 1},
        {"exit", "CANCEL_EXIT", 2},
        {"new_game", "BLACK", 2000},
        {"new_game", "WHITE", 2001},
        {"new_game", "NEW_CANCEL", 2},
        {"search1", "SOK", 1},
        {"search1", "SCANCEL", 2},
        {"search4", "SECONDARY", 2004},
        {"preferences", "PREF_OK", 1},
        {"load", "SAVE_CANCEL", 2},
    };
    for (const Case& c : cases) {
        SkinnedDialog dialog(c.script, origin_, &opener_);
        Script({[&] { ClickButton(dialog, c.button); }});
        EXPECT_EQ(dialog.DoModal(), c.result) << c.script << " " << c.button;
    }
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(DialogTest, EscapeCancelsUnlessTheHookKeepsTheDialogOpen)
{
    struct Keeper : SkinnedDialog {
        using SkinnedDialog::SkinnedDialog;
        int refusals = 1;
        // Returning true keeps the dialog open. The first call compares 1 with 0 and refuses,
        // leaving 0; the second compares 0 and lets the cancel through.
        bool OnCancelHook() override { return refusals-- > 0; }
    };
    Keeper dialog("exit", origin_, &opener_);
    bool openAfterFirst = false;
    // The two presses are in separate steps, so that the second step sees what the first press
    // did.
    Script({[] { platform::offscreen::PressKey(platform::Key::Escape); },
        [&] {
            openAfterFirst = dialog.Exists();
            platform::offscreen::PressKey(platform::Key::Escape);
        }});
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(openAfterFirst);
}

TEST_F(DialogTest, DialogButtonsNeverGlow)
{
    SkinnedDialog dialog("exit", origin_, &opener_);
    int level = -1;
    Color shown, normal;
    // The mouse moves in a step of its own, so the button has handled the move before its level
    // and pixel are read.
    Script({[&] { platform::offscreen::MouseMove(ButtonMiddle(dialog, "OK_EXIT")); },
        [&] {
            // An id of -1 leaves the search to the name; elsewhere an empty name leaves it to the
            // id.
            const ImageButton* ok = dialog.FindButton("OK_EXIT", -1);
            level = ok->GlowLevel();
            SkinImage picture;
            picture.LoadJpegResource("ok_exit_");
            const Point p{ok->ClientRect().Width() / 2, ok->ClientRect().Height() / 2};
            normal = picture.PixelAt(p.x, p.y);
            shown = Pixel(Middle(*ok));
            platform::offscreen::Advance(GlowTimerPeriod * 3);
            End(dialog, 7);
        }});
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(shown, normal);
}

TEST_F(DialogTest, CheckBoxesToggleAndShowTheirLookWithoutEndingTheDialog)
{
    SkinnedDialog dialog("preferences", origin_, &opener_);
    SkinImage lit, normal;
    lit.LoadJpegResource("check_box_1");
    normal.LoadJpegResource("check_box_1_");
    // The pixel where the two looks differ most.
    Point p;
    // Starting below zero lets the first pixel set p even if the two looks are equal there. The
    // strict comparison then keeps the first of several equally good pixels.
    int most = -1;
    for (int y = 0; y < lit.Height(); ++y)
        for (int x = 0; x < lit.Width(); ++x) {
            const Color a = lit.PixelAt(x, y), b = normal.PixelAt(x, y);
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (d > most) {
                most = d;
                p = Point{x, y};
            }
        }
    std::vector<int> states;
    std::vector<Color> looks;
    int noneChecked = -1;
    // Takes the state and the screen pixel together, so that a box which changes its state without
    // being repainted is caught as well.
    const auto look = [&] {
        const ImageButton* box = dialog.FindButton("CHECK_BOX_1", -1);
        states.push_back(box->State());
        looks.push_back(Pixel(On(*box, p)));
    };
    // Each step records first and clicks last, so a click is judged in the step after it. That
    // gives three records: before any click, after the first and after the second.
    Script({[&] {
                noneChecked = dialog.CheckedButtonId();
                look();
                ClickButton(dialog, "CHECK_BOX_1");
            },
        [&] {
            look();
            ClickButton(dialog, "CHECK_BOX_1");
        },
        [&] {
            look();
            ClickButton(dialog, "CHECK_BOX_3");
        },
        [&] {
            // CHECK_BOX_3 is now the one checked box, as CHECK_BOX_1 was clicked twice, and its id
            // comes back.
            EXPECT_EQ(dialog.CheckedButtonId(), 2004);
            ClickButton(dialog, "PREF_CANCEL");
        }});
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(noneChecked, 8);  // eight buttons, none checked
    EXPECT_EQ(states, (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0], normal.PixelAt(p.x, p.y));
    EXPECT_EQ(looks[1], lit.PixelAt(p.x, p.y));
    EXPECT_EQ(looks[2], normal.PixelAt(p.x, p.y));
}

TEST_F(DialogTest, RadioButtonsUncheckEveryOtherAndACheckedOneUnchecksItself)
{
    SkinnedDialog dialog("search1", origin_, &opener_);
    std::vector<std::vector<int>> states;
    std::vector<int> checked;
    const auto record = [&] {
        std::vector<int> now;
        // Reads the radio buttons by id, so the position in each record is the id less 2000.
        for (int id = 2000; id <= 2003; ++id)
            now.push_back(dialog.FindButton({}, id)->State());
        states.push_back(now);
        checked.push_back(dialog.CheckedButtonId());
    };
    Script({[&] { ClickButton(dialog, "RADIO_BUTT_1"); },
        [&] {
            record();
            ClickButton(dialog, "RADIO_BUTT_3");
        },
        [&] {
            record();
            ClickButton(dialog, "RADIO_BUTT_3");
        },
        [&] {
            record();
            // The state is set directly, without a click, and shows in the record taken in the
            // same step. An id that no button has gives false and changes nothing.
            EXPECT_TRUE(dialog.SetButtonState(2001, 1));
            EXPECT_FALSE(dialog.SetButtonState(2099, 1));
            record();
            ClickButton(dialog, "SOK");
        }});
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(states,
        (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}}));
    // With no button checked the answer is the number of buttons, 6 in this script, which cannot
    // be mistaken for an id from 2000 up.
    EXPECT_EQ(checked, (std::vector<int>{2000, 2002, 6, 2001}));
}

// A search-limit dialog that lays itself out again from a radio button's own click.
class Switching : public SkinnedDialog {
public:
    using SkinnedDialog::SkinnedDialog;
    std::function<void()> afterSwitch;

protected:
    bool OnButtonHook(std::string_view, int id) override
    {
        // False leaves the press to the dialog's own handling, so SOK still ends it. RADIO_BUTT_1
        // has id 2000, and for it true tells the dialog that the press is dealt with.
        if (id != 2000)
            return false;
        Relayout("search1");
        if (afterSwitch)
            afterSwitch();
        return true;
    }
};

TEST_F(DialogTest, RelayoutFromSearch4ToSearch1LeavesExactlySearch1sControls)
{
    Switching dialog("search4", origin_, &opener_);
    std::size_t buttons4 = 0, edits4 = 0, images4 = 0;
    std::size_t buttons1 = 0, edits1 = 0, images1 = 0, children1 = 0;
    std::string picture;
    std::string ply;
    Script({[&] {
                buttons4 = dialog.Buttons().size();
                edits4 = dialog.EditFields().size();
                images4 = dialog.Images().size();
                // Puts a text in the old field, so that a field carried over by the re-layout
                // would show it afterwards.
                dialog.SetEditText("PLY", "7");
                // From the radio button's own click: it is deleted once its handler returns.
                ClickButton(dialog, "RADIO_BUTT_1");
            },
        [&] {
            buttons1 = dialog.Buttons().size();
            edits1 = dialog.EditFields().size();
            images1 = dialog.Images().size();
            picture = dialog.Images()[0]->PictureName();
            // Counts the windows themselves and not the lists. An old control dropped from its
            // list but left on the dialog would push this above 6 + 1 + 1 = 8.
            for (Window* w = dialog.FirstChild(); w != nullptr; w = w->NextSibling())
                ++children1;
            dialog.GetEditText("PLY", ply);
            EXPECT_EQ(dialog.FindButton("SECONDARY", -1), nullptr);
            EXPECT_EQ(dialog.FindButton("RADIO_BUTT_1", -1)->State(), 0);  // a new button
            ClickButton(dialog, "SOK");
        }});
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(buttons4, 7u);
    EXPECT_EQ(edits4, 2u);
    EXPECT_EQ(images4, 2u);
    EXPECT_EQ(buttons1, 6u);
    EXPECT_EQ(edits1, 1u);
    EXPECT_EQ(images1, 1u);
    EXPECT_EQ(children1, 8u);
    EXPECT_EQ(picture, "ply");
    EXPECT_EQ(ply, "");  // a new field
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(DialogTest, RelayoutToAMissingScriptKeepsTheControls)
{
    Switching dialog("search1", origin_, &opener_);
    bool laidOut = true;
    std::size_t buttons = 0;
    Script({[&] {
        // A script that cannot be found returns false before any control is touched: the six
        // buttons stay and one message is reported.
        laidOut = dialog.Relayout("no_such_script");
        buttons = dialog.Buttons().size();
        End(dialog, 3);
    }});
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_FALSE(laidOut);
    EXPECT_EQ(buttons, 6u);
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0], "Cant find resourse no_such_script,type TXT");
}

TEST_F(DialogTest, EditAccessorsGoByNameAndUnknownNamesDoNothing)
{
    SkinnedDialog dialog("search4", origin_, &opener_);
    // The start values differ from the expected ones: found must be turned to false by the call,
    // while missing must keep its text, as an unknown name does not write to it.
    std::string ply, minutes, missing = "kept";
    bool found = true;
    Script({[&] {
        dialog.SetEditText("MINUTES", "40");
        dialog.SetEditText("NOPE", "1");
        dialog.GetEditText("PLY", ply);
        dialog.GetEditText("MINUTES", minutes);
        found = dialog.GetEditText("NOPE", missing);
        End(dialog, 1);
    }});
    dialog.DoModal();
    EXPECT_EQ(ply, "");
    EXPECT_EQ(minutes, "40");
    EXPECT_FALSE(found);
    EXPECT_EQ(missing, "kept");
}

// A slot dialog that takes the edit fields' message, as the load dialog does.
class SlotDialog : public SkinnedDialog {
public:
    using SkinnedDialog::SkinnedDialog;
    std::vector<int> activated;

protected:
    // The first argument carries the id of the field in which Enter was pressed; other messages
    // are ignored.
    std::int64_t OnProgramMessage(std::uint32_t id, std::uint64_t first, std::int64_t) override
    {
        if (id == EditActivatedMessage)
            activated.push_back(static_cast<int>(first));
        return 0;
    }
};

TEST_F(DialogTest, EnterInAnEditFieldSendsTheMessageAndDoesNotEndTheDialog)
{
    SlotDialog dialog("load", origin_, &opener_);
    std::string text;
    // The click gives the third field the focus, which the typed text and the Enter after it
    // depend on.
    Script({[&] { platform::offscreen::Click(Middle(*dialog.EditFields()[2])); },
        [&] { platform::offscreen::TypeText("x"); },
        [&] { platform::offscreen::PressKey(platform::Key::Enter); },
        [&] {
            dialog.GetEditText("EDIT3", text);
            ClickButton(dialog, "SAVE_CANCEL");
        }});
    // The 2 comes from SAVE_CANCEL in the last step. Had Enter ended the dialog, that step would
    // not have read the text or clicked.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.activated, (std::vector<int>{2003}));
    EXPECT_EQ(text, "x");
}

TEST_F(DialogTest, MissingScriptIsReportedAndTheDialogEndsAtOnceWithMinusOne)
{
    SkinnedDialog dialog("no_such_dialog", origin_, &opener_);
    // The message is there before DoModal is called, so the script is read in the constructor.
    // DoModal then returns -1 at once, leaving no window behind and the opener enabled.
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0], "Cant find resourse no_such_dialog,type TXT");
    EXPECT_FALSE(dialog.HasTemplate());
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Exists());
    EXPECT_TRUE(opener_.IsEnabled());
}

TEST_F(DialogTest, MessageScriptBuildsItsStaticAndInitialTextsReachIt)
{
    SkinnedDialog dialog("message", origin_, &opener_);
    // Set before DoModal, which creates the statics that take these texts.
    dialog.initialStaticTexts = {"Hello"};
    Rect rect;
    std::string text;
    Script({[&] {
        rect = dialog.Statics()[0]->RectInParent();
        text = dialog.Statics()[0]->Text();
        End(dialog, 1);
    }});
    dialog.DoModal();
    EXPECT_EQ(dialog.ScreenRect(), Rect{});  // gone
    EXPECT_EQ(rect, (Rect{35, 3, 240, 10}));
    EXPECT_EQ(text, "Hello");
    // The static's object can still be asked for its colour after its window has closed; its
    // rectangle and text were read in the step.
    EXPECT_EQ(dialog.Statics()[0]->TextColor(), Rgb(45, 255, 0));
}

// --- scrollers: a script of our own, with numbered pictures that follow the entry ---

std::unique_ptr<platform::ResourceModule> ScrollerModule()
{
    using skin_testing::SolidJpeg;
    // One scroller with three buttons, a picture and three entries, followed by a plain button
    // that closes the dialog. The first word of an entry matters for stepping: two entries share
    // "oak" and the third begins with "pine".
    const std::string script = "face SFACE 10 20\r\n"
                               "scroll{\r\n"
                               "jbut left LEFT 2010 0 0\r\n"
                               "jbut right RIGHT 2011 20 0\r\n"
                               "jbut type TYPE 2012 40 0\r\n"
                               "image 10 0 40\r\n"
                               "scrollsize 3\r\n"
                               "oak a\r\n"
                               "oak b\r\n"
                               "pine a\r\n"
                               "}\r\n"
                               "jbut SOK 2013 60 0";
    std::vector<platform::ResourceInput> inputs{
        {"TXT", "SCROLLY", platform::NoResourceId, skin_testing::Bytes(script)},
        {"jpeg", "SFACE", platform::NoResourceId, SolidJpeg(200, 100, 90, 90, 90)},
    };
    // Every button gets two pictures: white for the lit look and, with an underscore after the
    // name, black for the normal one.
    for (const char* name : {"LEFT", "RIGHT", "TYPE", "SOK"}) {
        inputs.push_back({"jpeg", name, platform::NoResourceId, SolidJpeg(16, 16, 255, 255, 255)});
        inputs.push_back(
            {"jpeg", std::string(name) + "_", platform::NoResourceId, SolidJpeg(16, 16, 0, 0, 0)});
    }
    // Pictures 10, 11, 12: one colour per entry.
    inputs.push_back({"jpeg", "", 10, SolidJpeg(30, 20, 255, 0, 0)});
    // The script's "image 10" names the picture of the first entry, and entry n shows number 10 +
    // n. The numbers must therefore run on without a gap.
    inputs.push_back({"jpeg", "", 11, SolidJpeg(30, 20, 0, 255, 0)});
    inputs.push_back({"jpeg", "", 12, SolidJpeg(30, 20, 0, 0, 255)});
    return platform::ResourceModule::FromBytes(
        platform::BuildResourceContainer(inputs), "scroller fixture");
}

TEST_F(DialogTest, ScrollerStepsAndItsPositionSurvivesCloseAndReopenThroughTheRegistry)
{
    auto module = ScrollerModule();
    ASSERT_NE(module, nullptr);
    std::vector<int> positions;
    std::vector<Color> pictures;
    // The pixel in the middle of the picture is taken along with the position, so a scroller that
    // moves without changing its picture would be noticed.
    const auto record = [&](const SkinnedDialog& d) {
        positions.push_back(d.ScrollerEntry(0)->position);
        pictures.push_back(Pixel(Middle(*d.Scrollers()[0]->Images()[0])));
    };
    {
        SkinnedDialog dialog("scrolly", origin_, &opener_, module.get());
        Script({[&] {
                    record(dialog);
                    ClickButton(dialog, "RIGHT");
                },
            [&] {
                record(dialog);
                ClickButton(dialog, "LEFT");
            },
            [&] {
                record(dialog);
                ClickButton(dialog, "TYPE");
            },
            [&] {
                record(dialog);
                ClickButton(dialog, "RIGHT");
            },
            [&] {
                record(dialog);
                ClickButton(dialog, "SOK");
            }});
        EXPECT_EQ(dialog.DoModal(), 1);
        // The value is named after the script, then the scroller's index, so dialogs built from
        // one script share a stored position.
        EXPECT_EQ(dialog.ScrollerValueName(0), "scrolly\\scroller0");
    }
    // RIGHT goes from "oak a" past "oak b" to "pine a", 0 to 2. LEFT goes back to the nearest oak,
    // 2 to 1. TYPE changes to the other oak, 1 to 0, and RIGHT leads to 2 again.
    EXPECT_EQ(positions, (std::vector<int>{0, 2, 1, 0, 2}));
    ASSERT_EQ(pictures.size(), 5u);
    // Pure red does not come back as 255: its luminance rounds to 76 and its red difference stops
    // at 127 above the middle, and 76 + 1.402 * 127 is about 254.
    EXPECT_EQ(pictures[0].r, 254);  // picture 10
    EXPECT_GT(pictures[1].b, 250);  // picture 12
    EXPECT_GT(pictures[2].g, 250);  // picture 11

    platform::RegistryKey key;
    key.OpenUserKey(ProgramKeyPath);
    // The default of -1 is no valid position, so a value that was not written cannot pass for one.
    EXPECT_EQ(key.ReadNumber("scrolly\\scroller0", -1), 2);

    SkinnedDialog again("scrolly", origin_, &opener_, module.get());
    std::optional<ScrollerEntryInfo> entry;
    Script({[&] {
        entry = again.ScrollerEntry(0);
        End(again, 1);
    }});
    again.DoModal();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->position, 2);
    EXPECT_EQ(entry->first, "pine");
    EXPECT_EQ(entry->rest, "a");
    EXPECT_FALSE(again.ScrollerEntry(1));

    // A value out of range is clamped to the entries.
    key.WriteNumber("scrolly\\scroller0", 99);
    // Made after 99 is written, so that it meets the bad value; with three entries the clamp gives
    // 2, the last.
    SkinnedDialog third("scrolly", origin_, &opener_, module.get());
    Script({[&] {
        entry = third.ScrollerEntry(0);
        End(third, 1);
    }});
    third.DoModal();
    EXPECT_EQ(entry->position, 2);
}

// --- the fading message ---

// Records, tick by tick, how far the fade is and what a face pixel shows.
class WatchedMessage : public FadingMessage {
public:
    using FadingMessage::FadingMessage;
    struct Tick {
        int alpha;
        Color pixel;
        bool textShown;
    };
    std::vector<Tick> ticks;
    // At -1 no tick asks for a repaint, since the count it is compared with is at least 1.
    int repaintAtTick = -1;
    bool eraseOnRepaint = true;

protected:
    void OnTimer(std::uint32_t timerId) override
    {
        // The base goes first, so a tick is recorded with the opacity it has just set. If the
        // window is gone by then there is no pixel to read and nothing is recorded.
        FadingMessage::OnTimer(timerId);
        if (!Exists())
            return;
        Tick t{Alpha(), platform::offscreen::PixelAt(ClientToDesktop(Point{5, 27})), false};
        // Searches the text's area for one pixel of exactly the text colour and stops at the
        // first. Text mixed even slightly with what lies behind it no longer matches, so this
        // turns false during the fade.
        for (int y = 3; y < 20 && !t.textShown; ++y)
            for (int x = 35; x < 240 && !t.textShown; ++x)
                t.textShown =
                    platform::offscreen::PixelAt(ClientToDesktop(Point{x, y})) == Rgb(45, 255, 0);
        ticks.push_back(t);
        // Asked for after the tick is recorded, so the effect shows from the next tick on.
        // UpdateNow makes the paint happen at once, within this tick.
        if (static_cast<int>(ticks.size()) == repaintAtTick) {
            Invalidate(eraseOnRepaint);
            UpdateNow();
        }
    }
};

TEST_F(DialogTest, FadingMessageShowsForTenTicksAndEndsOnTheThirtyFifth)
{
    WatchedMessage message("Check!", origin_, &opener_);
    SkinImage face;
    face.LoadJpegResource("message");
    EXPECT_EQ(message.DoModal(), 1);
    // The 35th tick ends it.
    ASSERT_EQ(message.ticks.size(), 35u);
    EXPECT_LT(message.ticks[34].alpha, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(message.ticks[i].alpha, 255);
        EXPECT_EQ(message.ticks[i].pixel, face.PixelAt(5, 27)) << i;
        EXPECT_TRUE(message.ticks[i].textShown) << i;
    }
    // Ten ticks at 255, then 10 less each time: tick i, counted from zero, has 255 - 10 * (i - 9).
    // That gives 245 at 10, 55 at 29, 15 at 33 and 5 at 34, where the message ends because it is
    // below 10.
    EXPECT_EQ(message.ticks[10].alpha, 245);
    EXPECT_EQ(message.ticks[33].alpha, 15);
    // At opacity 55 the face is mostly the opener behind it.
    const Color f = face.PixelAt(5, 27);
    const Color shown = message.ticks[29].pixel;
    EXPECT_EQ(message.ticks[29].alpha, 55);
    // The face has a share of 55 and the opener the other 200 of 255; the tolerance allows for
    // rounding in the blend.
    EXPECT_NEAR(shown.g, (f.g * 55 + OpenerColor.g * 200) / 255.0, 2.0);
    EXPECT_FALSE(message.ticks[20].textShown);
    EXPECT_FALSE(message.Exists());
}

TEST_F(DialogTest, RepaintDuringTheFadeAdvancesItButNotDuringTheFirstHalfSecond)
{
    struct Case {
        int repaintAtTick;
        bool erase;
        std::size_t ticksSeen;
    };
    // A repaint during the fade takes off another 10, with or without erasing. After the 15th tick
    // the opacity falls from 205 to 195, so 5 is reached on the 34th tick instead of the 35th.
    // After the 3rd tick the fade has not begun, and the repaint costs nothing.
    for (const Case c : {Case{3, true, 35}, Case{15, true, 34}, Case{15, false, 34}}) {
        WatchedMessage message("Mate", origin_, &opener_);
        message.repaintAtTick = c.repaintAtTick;
        message.eraseOnRepaint = c.erase;
        EXPECT_EQ(message.DoModal(), 1);
        EXPECT_EQ(message.ticks.size(), c.ticksSeen) << c.repaintAtTick;
        // The sixth tick comes after the repaint, so the text must have been painted again along
        // with the face.
        if (c.repaintAtTick == 3) {
            EXPECT_TRUE(message.ticks[5].textShown);
        }
    }
}

}  // namespace
