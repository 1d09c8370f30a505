/*
 * Shows a modal box whose size follows its text. ShowMessageBox translates both strings, then
 * builds the dialog on the stack and runs it, or prints the text when the platform has not
 * started. The dialog's constructor does the measuring with its own font before a window exists:
 * it wraps and cuts the lines, sets the client size and keeps the offsets. OnDialogOpen then
 * places the icon, text and button from those figures, so a change to the layout has to be made in
 * both.
 */
#include "platform/controls/message_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/dialog.h"
#include "platform/text/lines.h"
#include "platform/text/text_draw.h"
#include "platform/text/translation.h"
#include "platform/text/utf8.h"
#include "platform/window/desktop_services.h"

namespace platform {

namespace {

constexpr int Margin = 11;
constexpr int IconSize = 32;
constexpr int MaxTextWidth = 420;
constexpr Size ButtonSize{75, 23};

// Splits text into lines no wider than width, breaking at blanks where it can.
std::vector<std::string> WrapLines(const Font& font, std::string_view text, int width)
{
    std::vector<std::string> lines;
    std::string_view rest = text;
    std::string_view paragraph;
    while (TakeLine(rest, paragraph)) {
        std::string line;
        std::size_t lastBlank = std::string::npos;
        // Adds one whole UTF-8 character at a time, so that a break does not fall inside one.
        for (std::size_t pos = 0; pos < paragraph.size();) {
            const std::size_t at = pos;
            const char32_t cp = DecodeUtf8(paragraph, pos);
            line.append(paragraph.substr(at, pos - at));
            // One past the blank. For "ab cd" it is 3: when the d overflows, "ab" is stored
            // without the blank and "cd" goes on as the next line.
            if (cp == ' ')
                lastBlank = line.size();
            if (font.Extent(line).width > width && line.size() > 1) {
                if (lastBlank != std::string::npos) {
                    lines.push_back(line.substr(0, lastBlank - 1));
                    line.erase(0, lastBlank);
                } else {
                    // One word wider than the box: break it where it overflows.
                    const std::size_t cut = line.size() - (pos - at);
                    // The character that overflowed starts the next line.
                    lines.push_back(line.substr(0, cut));
                    line.erase(0, cut);
                }
                // The offset belonged to the line just cut.
                lastBlank = std::string::npos;
            }
        }
        // Stores what is left of the paragraph; an empty paragraph gives an empty line, which
        // keeps blank lines in the text.
        lines.push_back(line);
    }
    if (lines.empty())
        lines.emplace_back();  // an empty text still takes one line
    return lines;
}

// The icon of the box, drawn from circles and a triangle.
class IconView : public Control {
public:
    explicit IconView(MessageBoxIcon icon)
        : icon_(icon)
    {
    }

protected:
    bool OnEraseBackground(Surface&) override { return true; }
    void OnPaint(Surface& surface, const Rect&) override
    {
        surface.Fill(ClientRect(), control_color::Face);
        // This is 15.5, between the two middle pixels, so that the shapes come out symmetric.
        const double c = (IconSize - 1) / 2.0;
        for (int y = 0; y < IconSize; ++y) {
            for (int x = 0; x < IconSize; ++x) {
                const double dx = x - c, dy = y - c;
                bool inside = false;
                Color color{};
                // The triangle compares squares in place of absolute distances. Row 3 has a
                // half-width of 0.55 and takes columns 15 and 16; row 30 has 15.4 and takes
                // columns 1 to 30.
                if (icon_ == MessageBoxIcon::Warning) {
                    // Point up; half-width grows with the height.
                    inside = y >= 2 && y <= 30 &&
                        (x - c) * (x - c) <= ((y - 2) * 0.55) * ((y - 2) * 0.55);
                    color = Rgb(255, 210, 0);
                } else {
                    inside = dx * dx + dy * dy <= 15.0 * 15.0;
                    color = icon_ == MessageBoxIcon::Error ? Rgb(210, 20, 20) : Rgb(20, 70, 200);
                }
                if (inside)
                    surface.SetPixel(Point{x, y}, color);
            }
        }
        const Color mark = icon_ == MessageBoxIcon::Warning ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
        switch (icon_) {
        case MessageBoxIcon::Information:
            surface.Fill(Rect{14, 7, 18, 11}, mark);
            surface.Fill(Rect{14, 13, 18, 25}, mark);
            break;
        case MessageBoxIcon::Warning:
            surface.Fill(Rect{14, 10, 18, 22}, mark);
            surface.Fill(Rect{14, 24, 18, 28}, mark);
            break;
        case MessageBoxIcon::Error:
            // Two strokes three pixels wide, one moving right and one left by a pixel a row; they
            // cross at rows 14 and 15.
            for (int i = 0; i < 14; ++i) {
                surface.Fill(Rect{9 + i, 9 + i, 12 + i, 10 + i}, mark);
                surface.Fill(Rect{20 - i, 9 + i, 23 - i, 10 + i}, mark);
            }
            break;
        case MessageBoxIcon::None:
            break;
        }
    }

private:
    MessageBoxIcon icon_;
};

// Lines of text drawn at the top left.
class TextBlock : public Control {
public:
    explicit TextBlock(std::vector<std::string> lines)
        : lines_(std::move(lines))
    {
    }

protected:
    bool OnEraseBackground(Surface&) override { return true; }
    void OnPaint(Surface& surface, const Rect&) override
    {
        surface.Fill(ClientRect(), control_color::Face);
        const Font& font = GetFont();
        surface.SetFont(font.shared_from_this());
        surface.SetInkColor(control_color::WindowText);
        surface.SetBackgroundMode(BackgroundMode::Transparent);
        surface.SetTextAlignment(TextAlign::Left);
        // Steps by the same font height that the dialog multiplies by the line count, so the block
        // just holds its lines.
        int y = 0;
        for (const std::string& line : lines_) {
            DrawTextLine(surface, 0, y, line);
            y += font.Metrics().height;
        }
    }

private:
    std::vector<std::string> lines_;
};

class MessageBoxDialog : public Dialog {
public:
    MessageBoxDialog(std::string_view text, std::string_view caption, MessageBoxIcon icon)
        : text_(text)
        , icon_(icon)
    {
        DialogTemplate t;
        t.caption = std::string(caption);
        t.fontFamily = "MS Sans Serif";
        t.fontPoints = 8;
        SetTemplate(std::move(t));
        // The layout needs the font before the window exists.
        font_ = Font::CreatePoint("MS Sans Serif", 80);
        lines_ = WrapLines(*font_, text_, MaxTextWidth);
        // A text taller than the desktop is cut, so that the box and its button stay
        // on the screen.
        const int lineHeight = std::max(1, font_->Metrics().height);
        // A desktop 600 high with lines of 13 gives 480 / 13 = 36 lines; at least one is kept.
        const std::size_t fit =
            static_cast<std::size_t>(std::max(1, (DesktopRect().Height() - 120) / lineHeight));
        if (lines_.size() > fit) {
            lines_.resize(fit);
            lines_.back() += "…";
        }
        // Measured after the cut, so that the width includes the ellipsis.
        int textWidth = 0;
        for (const std::string& line : lines_)
            textWidth = std::max(textWidth, font_->Extent(line).width);
        textHeight_ = static_cast<int>(lines_.size()) * font_->Metrics().height;
        const int iconRoom = icon_ == MessageBoxIcon::None ? 0 : IconSize + Margin;
        const int captionWidth = font_->Extent(caption).width + 40;
        // The widest need wins: with an icon and text 200 wide, the first is 11 + 43 + 200 + 11 =
        // 265, while the button needs 97.
        const int width = std::max(
            {Margin + iconRoom + textWidth + Margin, ButtonSize.width + 2 * Margin, captionWidth});
        // The taller of text and icon. Text 39 high with an icon gives a body of 39 and a client
        // height of 11 + 39 + 11 + 23 + 11 = 95.
        const int body = std::max(textHeight_, icon_ == MessageBoxIcon::None ? 0 : IconSize);
        SetClientPixels(Size{width, Margin + body + Margin + ButtonSize.height + Margin});
        textLeft_ = Margin + iconRoom;
        bodyHeight_ = body;
    }

protected:
    bool OnDialogOpen() override
    {
        const Point o = ClientOrigin();
        const Rect client = ClientRect();
        if (icon_ != MessageBoxIcon::None) {
            iconView_ = std::make_unique<IconView>(icon_);
            iconView_->Create(this,
                Rect::FromSize(Point{o.x + Margin, o.y + Margin}, Size{IconSize, IconSize}),
                style::Child | style::Visible);
        }
        // Centres the text beside a taller icon: one line of 13 in a body of 32 starts 9 lower.
        const int textTop = o.y + Margin + (bodyHeight_ - textHeight_) / 2;
        textBlock_ = std::make_unique<TextBlock>(lines_);
        // Must be the font used for measuring, or the wrapped lines might not fit the rectangle.
        textBlock_->SetFont(font_, false);
        textBlock_->Create(this,
            Rect{o.x + textLeft_, textTop, client.right - o.x - Margin, textTop + textHeight_},
            style::Child | style::Visible);
        okButton_ = std::make_unique<Button>(ButtonKind::Push);
        okButton_->SetFont(font_, false);
        okButton_->SetDefault(true);
        okButton_->SetTabStop(true);
        const int buttonTop = o.y + Margin + bodyHeight_ + Margin;
        // The origin's offset comes off both sides: a client width of 271 with an offset of 3
        // leaves 265, and the button starts at 3 + 95 = 98.
        const int clientWidth = client.Width() - 2 * o.x;
        okButton_->Create(this,
            Rect::FromSize(
                Point{o.x + (clientWidth - ButtonSize.width) / 2, buttonTop}, ButtonSize),
            style::Child | style::Visible, CommandOk, Translate("OK"));
        okButton_->TakeFocus();
        return false;
    }
    // Escape closes the box as OK does: it has no other answer.
    void OnCancelCommand() override { FinishDialog(CommandOk); }

private:
    std::string text_;
    MessageBoxIcon icon_;
    std::shared_ptr<Font> font_;
    std::vector<std::string> lines_;
    int textHeight_ = 0;
    int textLeft_ = 0;
    int bodyHeight_ = 0;
    // Declared after font_, so the controls are destroyed before it and before the Dialog base.
    std::unique_ptr<IconView> iconView_;
    std::unique_ptr<TextBlock> textBlock_;
    std::unique_ptr<Button> okButton_;
};

}  // namespace

int ShowMessageBox(Window* owner, std::string_view untranslatedText,
    std::string_view untranslatedCaption, MessageBoxIcon icon)
{
    const std::string text = Translate(untranslatedText);
    const std::string caption = Translate(untranslatedCaption);
    // Tested after the translation, so that the printed text is translated as well.
    if (!PlatformStarted()) {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
            static_cast<int>(text.size()), text.data());
        return -1;
    }
    MessageBoxDialog box(text, caption, icon);
    return box.DoModal(owner);
}

}  // namespace platform
