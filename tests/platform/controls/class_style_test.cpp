#include "platform/controls/edit_field.h"
#include "platform/controls/static_text.h"
#include "ui_fixture.h"

namespace platform {
namespace {

using ClassStyleTest = testing::UiTest;

// The skinned controls make their windows with nothing but child and visible; what
// the desktop's control classes do by themselves must still happen.
TEST_F(ClassStyleTest, ControlsMadeWithPlainStylesKeepTheirClassStyles)
{
    Window face;
    face.SetBackground(Rgb(0, 0, 255));
    ASSERT_TRUE(face.Create(nullptr, {0, 0, 200, 100}, style::Visible));

    // A static 7 pixels high whose drawing is taller (the fading message's text):
    // it shows whole, clipped only by its parent.
    class Tall : public StaticText {
    protected:
        void OnPaint(Surface& s, const Rect&) override { s.Fill({0, 0, 30, 20}, Rgb(255, 0, 0)); }
    };
    Tall tall;
    ASSERT_TRUE(tall.Create(&face, {35, 3, 65, 10}, style::Child | style::Visible));
    ProcessPending();
    EXPECT_EQ(offscreen::PixelAt({40, 5}), Rgb(255, 0, 0));
    EXPECT_EQ(offscreen::PixelAt({40, 20}), Rgb(255, 0, 0));
    EXPECT_EQ(offscreen::PixelAt({40, 23}), Rgb(0, 0, 255));

    // An edit field hears a double click (the slot dialogs' fields report it).
    class Field : public EditField {
    public:
        int doubleClicks = 0;

    protected:
        void OnMouseDoubleClick(MouseButton b, Point p, std::uint32_t m) override
        {
            ++doubleClicks;
            EditField::OnMouseDoubleClick(b, p, m);
        }
    };
    Field field;
    ASSERT_TRUE(field.Create(&face, {10, 50, 150, 70}, style::Child | style::Visible));
    offscreen::Click({20, 60});
    offscreen::Click({20, 60});
    ProcessPending();
    EXPECT_EQ(field.doubleClicks, 1);
}

}  // namespace
}  // namespace platform
