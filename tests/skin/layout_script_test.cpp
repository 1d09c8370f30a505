/*
 * Checks how layout scripts become typed elements, from single lines through whole texts to the
 * scripts built into the program. Dialog scripts open with a face line, which is read separately
 * from the elements after it; the main layout returns its face and elements together. Much of the
 * checking is about damaged input: missing numbers, letters among numbers, unknown words, cut
 * texts and overlong lines should still give a usable result. The counts and positions for the
 * built-in scripts are fixed here, so editing those scripts means editing these tests.
 */
#include "skin/layout_script.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/resources/resource_module.h"
#include "tests/skin/skin_fixture.h"

// Lets a failed comparison print a button's fields. It stands outside the unnamed namespace
// because GoogleTest finds it through the namespace of ButtonElement, the global one.
std::ostream& operator<<(std::ostream& os, const ButtonElement& b)
{
    return os << (b.fromBitmaps ? "but" : "jbut") << " kind '" << b.kind << "' state " << b.state
              << " '" << b.picture << "' " << b.id << " " << b.x << " " << b.y;
}

namespace {

using platform::Rect;
using platform::Rgb;

// Picks the elements of one type in script order. They are copied, so the result stays valid when
// the argument is a temporary.
template <class T> std::vector<T> All(const std::vector<DialogElement>& elements)
{
    std::vector<T> found;
    for (const DialogElement& e : elements)
        if (const T* t = std::get_if<T>(&e))
            found.push_back(*t);
    return found;
}

// Looks the name up among the jpeg resources without decoding it, so it proves presence and not
// that the picture loads.
bool PictureExists(const std::string& name)
{
    return platform::FindResourceIn(nullptr, "jpeg", name) != nullptr;
}

TEST(ButtonLines, KindWordsPictureAndNumbers)
{
    struct Case {
        const char* line;
        ButtonElement expected;
    };
    // A leading check or radio sets the state to 0; without one it is -1. A second kind word
    // replaces the first, so "check left" ends as kind left with state 0. Once a number fails to
    // read, those after it are 0 too: "20x5 175 1" gives id 20 and position 0, 0. A number too
    // large for int becomes 2147483647 and reading goes on.
    const Case cases[] = {
        {"check CHECK_BOX_1 2007 134 47", {false, "check", 0, "CHECK_BOX_1", 2007, 134, 47}},
        {"radio RADIO_BUTT_1 2000 76  48", {false, "radio", 0, "RADIO_BUTT_1", 2000, 76, 48}},
        {"OK_EXIT 2000 57 74", {false, "", -1, "OK_EXIT", 2000, 57, 74}},
        {"check left ARROW 2010 1 2", {false, "left", 0, "ARROW", 2010, 1, 2}},
        {"type KIND 2012 5 6", {false, "type", -1, "KIND", 2012, 5, 6}},
        {"Check BOX 1 2 3", {false, "", -1, "Check", 0, 0, 0}},  // kind words match case
        {"SOK 2005", {false, "", -1, "SOK", 2005, 0, 0}},        // missing numbers read 0
        {"SOK 20x5 175 1", {false, "", -1, "SOK", 20, 0, 0}},    // letters stop the numbers
        {"SOK -5 99999999999 2", {false, "", -1, "SOK", -5, 2147483647, 2}},
        {"", {false, "", -1, "", 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseJbut(c.line), c.expected) << c.line;

    // The bitmap form: after check or radio one word is both kind and name.
    EXPECT_EQ(
        ParseBut("check left 3000 1 2"), (ButtonElement{true, "left", 0, "left", 3000, 1, 2}));
    // Without a kind word the bitmap form reads like the other one; just the fromBitmaps flag
    // differs.
    EXPECT_EQ(ParseBut("OK 3002 7 8"), (ButtonElement{true, "", -1, "OK", 3002, 7, 8}));
}

TEST(DialogScripts, EditLineWithDoubleAndTrailingBlanks)
{
    // The numbers after the name are the read-only flag, id, rectangle, text colour and
    // background. The double blank must not shift them, and the trailing blank and line end must
    // not add an element.
    const auto elements = ReadDialogElementsText(
        "face LOAD_DLG 215 165\r\nedit EDIT3 0 2003  53 129 343 149 222 246 14 0 29 23 \r\n");
    const auto edits = All<EditElement>(elements);
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].name, "EDIT3");
    EXPECT_EQ(edits[0].readOnly, 0);
    EXPECT_EQ(edits[0].id, 2003);
    EXPECT_EQ(edits[0].rect, (Rect{53, 129, 343, 149}));
    EXPECT_EQ(edits[0].textColor, Rgb(222, 246, 14));
    EXPECT_EQ(edits[0].background, Rgb(0, 29, 23));

    // The id is not a number, so everything after it reads as 0 although good numbers follow: the
    // rectangle is empty and the background black.
    const EditElement lettered = ParseEdit("EDIT1 1 abc 59 69 349 89 1 2 3 4 5 6");
    EXPECT_EQ(lettered.readOnly, 1);
    EXPECT_EQ(lettered.id, 0);
    EXPECT_EQ(lettered.rect, (Rect{}));
    EXPECT_EQ(lettered.background, Rgb(0, 0, 0));
    // Colour parts are held to 0 to 255: 300 becomes 255 and -4 becomes 0.
    EXPECT_EQ(ParseEdit("E 0 1 0 0 10 10 300 -4 9 0 0 0").textColor, Rgb(255, 0, 9));
}

TEST(DialogScripts, MessageScriptGivesItsFaceAndOneStatic)
{
    // Asked for in small letters here and in capitals below; both must find the same script.
    const std::optional<FaceLine> face = ReadDialogFace("message");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->picture, "message");
    EXPECT_EQ(face->x, 275);
    EXPECT_EQ(face->y, 250);
    const auto elements = ReadDialogElements("MESSAGE");
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 1u);
    const auto statics = All<StaticElement>(*elements);
    ASSERT_EQ(statics.size(), 1u);
    EXPECT_EQ(statics[0].name, "msg");
    EXPECT_EQ(statics[0].rect, (Rect{35, 3, 240, 10}));
    EXPECT_EQ(statics[0].color, Rgb(45, 255, 0));
}

TEST(DialogScripts, AMissingScriptIsReportedOnceAtTheFaceLine)
{
    skin_testing::MessageRecorder messages;
    EXPECT_FALSE(ReadDialogFace("nosuch"));
    // Fails silently. A caller that reads the face and then the elements thus produces one
    // message, not two.
    EXPECT_FALSE(ReadDialogElements("nosuch"));
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{"Cant find resourse nosuch,type TXT"});
}

// Every shipped dialog script: one element per line after the face, every picture it
// names is there.
TEST(DialogScripts, EveryShippedScriptParsesWithAllItsPictures)
{
    skin_testing::MessageRecorder messages;
    int scripts = 0;
    for (const platform::Resource& r : platform::ResourceModule::Program().All()) {
        // These two texts are not dialog scripts: BUTTONS is read by ReadMainLayout, and DIGITS is
        // the font that layout names.
        if (r.type != "TXT" || r.name == "BUTTONS" || r.name == "DIGITS")
            continue;
        ++scripts;
        const std::string name(r.name);
        const std::string_view text(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
        const std::optional<FaceLine> face = ReadDialogFace(name);
        ASSERT_TRUE(face) << name;
        EXPECT_TRUE(PictureExists(face->picture)) << name;
        const auto elements = ReadDialogElements(name);
        ASSERT_TRUE(elements) << name;
        // Line ends equal elements when the last line has none: a face line and two elements make
        // three lines but two line ends. A line end added at the bottom of a script, or a block
        // that spans several lines, would break this equality.
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        EXPECT_EQ(elements->size(), lines) << name;
        for (const ButtonElement& b : All<ButtonElement>(*elements)) {
            // A button needs two pictures, one under its name and one under the name with an
            // underscore added.
            EXPECT_TRUE(PictureExists(b.picture) && PictureExists(b.picture + "_"))
                << name << " " << b;
            EXPECT_GE(b.id, 2000) << name << " " << b;
            EXPECT_LE(b.id, 2100) << name << " " << b;
        }
        for (const ImageElement& i : All<ImageElement>(*elements))
            EXPECT_TRUE(PictureExists(i.picture)) << name << " " << i.picture;
    }
    // Also guards the loop itself: if no script were found, the checks inside it would pass
    // without running.
    EXPECT_EQ(scripts, 15);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(DialogScripts, SearchScriptsDifferInTheirEditFields)
{
    auto count = [](const char* script) {
        std::map<ControlKind, int> kinds;
        const std::vector<DialogElement> elements = *ReadDialogElements(script);
        for (const DialogElement& e : elements)
            ++kinds[KindOf(e)];
        return kinds;
    };
    const std::map<ControlKind, int> four = count("search4"), one = count("search1");
    // at throws for a kind the script lacks, so a missing control fails the test instead of
    // reading as 0.
    EXPECT_EQ(four.at(ControlKind::Edit), 2);
    EXPECT_EQ(one.at(ControlKind::Edit), 1);
    EXPECT_EQ(four.at(ControlKind::Button), 7);
    EXPECT_EQ(one.at(ControlKind::Button), 6);
    EXPECT_EQ(four.at(ControlKind::Image), 2);
    EXPECT_EQ(one.at(ControlKind::Image), 1);
    const auto edits = All<EditElement>(*ReadDialogElements("search4"));
    // Relies on script order: the minutes field is the second edit line.
    EXPECT_EQ(edits[1].name, "MINUTES");
    EXPECT_EQ(edits[1].rect, (Rect{315, 109, 390, 125}));
}

TEST(DialogScripts, CutLinesUnknownWordsAndLongLines)
{
    const std::string face = "face FSEARCH 171 212\r\n";
    // Cut off mid-line: what is there is read, the rest is 0.
    auto cut = ReadDialogElementsText(face + "jbut OK 20");
    ASSERT_EQ(All<ButtonElement>(cut).size(), 1u);
    EXPECT_EQ(All<ButtonElement>(cut)[0], (ButtonElement{false, "", -1, "OK", 20, 0, 0}));
    cut = ReadDialogElementsText(face + "static msg 35 3");
    ASSERT_EQ(All<StaticElement>(cut).size(), 1u);
    EXPECT_EQ(All<StaticElement>(cut)[0].rect, (Rect{35, 3, 0, 0}));
    // A face line cut short still counts as the face line and yields no element.
    EXPECT_EQ(ReadDialogElementsText("face FSEARCH 171").size(), 0u);

    // A line of an unknown word is skipped whole; letters in image's numbers are not a
    // reason to lose the next line.
    auto skipped = ReadDialogElementsText(
        face + "note jbut NOT 1 2 3\r\nimage ply x 65\r\njbut SOK 2005 156 175");
    // The jbut inside the note line must not become a button, so the single button found has to be
    // the one from the last line.
    ASSERT_EQ(All<ButtonElement>(skipped).size(), 1u);
    EXPECT_EQ(All<ButtonElement>(skipped)[0].picture, "SOK");
    ASSERT_EQ(All<ImageElement>(skipped).size(), 1u);
    EXPECT_EQ(All<ImageElement>(skipped)[0].x, 0);

    // Past 1023 characters a line is cut and its remainder read as the next words.
    const std::string longLine = "jbut A 2000 1 2" + std::string(1100, ' ') + "jbut B 2001 3 4";
    // The first button's text takes 15 characters and the blanks 1100, so the second jbut starts
    // at offset 1115, beyond the cut. It is then read as an element of its own.
    auto cutLong = ReadDialogElementsText(face + longLine + "\r\n");
    ASSERT_EQ(All<ButtonElement>(cutLong).size(), 2u);
    EXPECT_EQ(All<ButtonElement>(cutLong)[1], (ButtonElement{false, "", -1, "B", 2001, 3, 4}));
    // The cut falls inside the name. The pieces left over are runs of Q, which match no element
    // word, so one button remains.
    auto endless = ReadDialogElementsText(face + "jbut " + std::string(5000, 'Q'));
    EXPECT_EQ(All<ButtonElement>(endless).size(), 1u);
}

TEST(DialogScripts, EveryPrefixOfAShippedScriptReadsSafely)
{
    for (const char* name : {"SEARCH4", "SAVE", "MESSAGE"}) {
        const std::string_view text = *FindScript(name);
        // Runs from the empty text to the full length, so a cut falls at each possible place,
        // including inside words, numbers and line ends.
        for (std::size_t n = 0; n <= text.size(); ++n) {
            // An exact-size copy: a read past the end lands outside the allocation.
            std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
            std::copy_n(text.data(), n, copy.get());
            // The copy has no terminating zero, so the reader has to go by the view's length
            // alone.
            const auto elements = ReadDialogElementsText(std::string_view(copy.get(), n));
            EXPECT_LE(elements.size(), ReadDialogElementsText(text).size()) << name << " " << n;
        }
    }
}

TEST(DialogScripts, ScrollerBlocksGiveButtonsPicturesAndEntries)
{
    const auto elements = ReadDialogElementsText("face F 0 0\r\n"
                                                 "scroll{\r\n"
                                                 "jbut left L 2010 1 2\r\n"
                                                 "jbut right R 2011 3 4\r\n"
                                                 "image 5 10 20\r\n"
                                                 "scrollsize 3\r\n"
                                                 "oak a\r\n"
                                                 "oak b\r\n"
                                                 "pine a\r\n"
                                                 "}\r\n"
                                                 "jbut OK 2000 1 1");
    // The whole block counts as one element and the OK button after the closing brace as the
    // second; the buttons inside don't appear at the top level.
    ASSERT_EQ(elements.size(), 2u);
    const auto scrollers = All<ScrollerElement>(elements);
    ASSERT_EQ(scrollers.size(), 1u);
    const ScrollerElement& s = scrollers[0];
    ASSERT_EQ(s.buttons.size(), 2u);
    // Inside the block left is a kind without a state word before it, so the state stays -1. The
    // image line there carries a number where a dialog's own image line has a picture name.
    EXPECT_EQ(s.buttons[0], (ButtonElement{false, "left", -1, "L", 2010, 1, 2}));
    EXPECT_EQ(s.buttons[1].kind, "right");
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_EQ(s.images[0].number, 5);
    EXPECT_EQ(s.images[0].y, 20);
    // scrollsize 3 takes the next three lines whole, blanks included.
    EXPECT_EQ(s.entries, (std::vector<std::string>{"oak a", "oak b", "pine a"}));
    EXPECT_EQ(All<ButtonElement>(elements)[0].picture, "OK");
    // A count past the block's end stops at it.
    EXPECT_EQ(ParseScrollerBlock("scrollsize 1000000000\r\nonly\r\n").entries.size(), 1u);
}

TEST(DialogScripts, ElementsNoShippedScriptUsesReadTheirFields)
{
    const auto elements =
        ReadDialogElementsText("face F 0 0\r\n"
                               "listbox 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 BAR 21 22 23 24\r\n"
                               "progress P 2000 1 2\r\n"
                               "text T 1 2 3 4 PIC cap 5 6\r\n"
                               "view anything at  all\r\n"
                               "but check radio 3000 7 8");
    ASSERT_EQ(elements.size(), 5u);
    // std::get throws if the element has another type, so these lines check the order of the types
    // as well as the fields.
    const ListBoxElement list = std::get<ListBoxElement>(elements[0]);
    EXPECT_EQ(list.rect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(list.background, Rgb(5, 6, 7));
    EXPECT_EQ(list.text, Rgb(8, 9, 10));
    EXPECT_EQ(list.markedText, Rgb(11, 12, 13));
    EXPECT_EQ(list.selection, Rgb(14, 15, 16));
    EXPECT_EQ(list.scrollBarPicture, "BAR");
    EXPECT_EQ(list.scrollBarRect, (Rect{21, 22, 23, 24}));
    EXPECT_EQ(std::get<ProgressElement>(elements[1]), (ProgressElement{"P", 2000, 1, 2}));
    EXPECT_EQ(
        std::get<TextElement>(elements[2]), (TextElement{"T", {1, 2, 3, 4}, "PIC", "cap", 5, 6}));
    // The rest of the line is kept as written, with its double blank.
    EXPECT_EQ(std::get<ViewElement>(elements[3]).line, "anything at  all");
    // check sets the state to 0, then radio serves as both kind and name.
    EXPECT_EQ(std::get<ButtonElement>(elements[4]),
        (ButtonElement{true, "radio", 0, "radio", 3000, 7, 8}));
    EXPECT_EQ(KindOf(elements[3]), ControlKind::None);
}

TEST(MainLayoutScript, ButtonsGivesFaceButtonsAndTheFourViews)
{
    const std::optional<MainLayout> layout = ReadMainLayout("buttons");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->face, "FACE2D");
    // The branches below check fields just for elements that are present. The totals after the
    // loop catch a view that is missing, whose checks would otherwise be skipped unnoticed.
    int buttons = 0, views = 0;
    for (const MainElement& e : layout->elements) {
        if (const auto* b = std::get_if<ButtonElement>(&e)) {
            ++buttons;
            EXPECT_TRUE(PictureExists(b->picture) && PictureExists(b->picture + "_")) << *b;
        } else if (const auto* d = std::get_if<DisplayElement>(&e)) {
            ++views;
            EXPECT_EQ(d->x, 148);
            EXPECT_EQ(d->y, 11);
            EXPECT_EQ(d->divisor, 1);
            EXPECT_EQ(d->name, "board");
        } else if (const auto* c = std::get_if<ClockElement>(&e)) {
            ++views;
            EXPECT_EQ(c->clock, (Rect{56, 400, 131, 412}));
            EXPECT_EQ(c->digits, (Rect{56, 439, 131, 451}));
            EXPECT_EQ(c->font, "digits");
        } else if (const auto* l = std::get_if<LogElement>(&e)) {
            ++views;
            EXPECT_EQ(l->rect, (Rect{665, 250, 799, 399}));
            EXPECT_EQ(l->font, "digits");
        } else if (const auto* f = std::get_if<FiguresElement>(&e)) {
            ++views;  // the last line, without a line end, is read once
            EXPECT_EQ(f->rect, (Rect{140, 526, 653, 570}));
        }
    }
    EXPECT_EQ(buttons, 19);
    EXPECT_EQ(views, 4);
    // The face line is not among the elements, so index 0 is the first line after it.
    const ButtonElement& first = std::get<ButtonElement>(layout->elements[0]);
    EXPECT_EQ(first, (ButtonElement{false, "", -1, "URL1", 2070, 655, 49}));
    EXPECT_FALSE(ReadMainLayout("nosuch"));
}

TEST(MainLayoutScript, UnknownWordsArePassedOverOneByOneAndLongLinesCut)
{
    // Here an unknown word is dropped alone, so the display after remark on the same line is still
    // read; a dialog script would lose that whole line. The jbut line reaches figs at offset 315,
    // already past this reader's cut, so figs becomes a separate element.
    const MainLayout layout = ReadMainLayoutText("face FACE2D\r\nremark display 1 2 1 board\r\n"
                                                 "jbut A 2000 1 2" +
        std::string(300, ' ') + "figs 1 2 3 4\r\n");
    ASSERT_EQ(layout.elements.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<DisplayElement>(layout.elements[0]));
    EXPECT_EQ(std::get<ButtonElement>(layout.elements[1]).picture, "A");
    EXPECT_EQ(std::get<FiguresElement>(layout.elements[2]).rect, (Rect{1, 2, 3, 4}));
    EXPECT_TRUE(ReadMainLayoutText("").elements.empty());
    // A face word with nothing after it leaves the picture name empty.
    EXPECT_EQ(ReadMainLayoutText("face").face, "");
}

}  // namespace
