/*
 * Chooses a display factor, maps points and areas between display and desktop pixels, and
 * stretches the desktop's picture to the display. A factor goes from text or a request through the
 * clamping functions to a desktop size, and the same display, desktop and factor then build a
 * DisplayScaler. Its constructor works out once which desktop pixels each display column and row
 * covers; Draw combines these tables for the area it is given. Draw is const but writes to two
 * mutable row buffers, so calls on one scaler must not overlap in time.
 */
#include "platform/backend/scaling.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Floor division for a positive divisor.
int FloorDiv(long long value, long long divisor)
{
    // C++ division rounds towards zero, so negative values are rounded away from it by hand: -1
    // over 100 gives -1, not 0.
    return static_cast<int>(value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor));
}

// Both ratios are rounded down, so the desktop never falls short of the wanted size unless the
// clamp to 100 raises the factor. A 1920 by 1080 display over 1024 by 768 gives 187 and 140, hence
// 140.
int LargestLeaving(Size display, Size desktop)
{
    const int byWidth = static_cast<int>(display.width * 100LL / desktop.width);
    const int byHeight = static_cast<int>(display.height * 100LL / desktop.height);
    return std::clamp(std::min(byWidth, byHeight), UnscaledPercent, MaximumScalePercent);
}

// a where weight is 256, b where it is 0: each channel (a * weight + b * (256 - weight))
// / 256 rounded, two channels a multiply, none carrying into the next (a channel's sum
// stays below 0xFF80).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    const std::uint32_t rest = 256 - weight;
    const std::uint32_t rb = ((a & 0xFF00FFu) * weight + (b & 0xFF00FFu) * rest + 0x800080u) >> 8;
    // Alpha and green are moved down for the multiplication, which leaves the results in their own
    // upper bytes; unlike red and blue they need no shift back.
    const std::uint32_t ag =
        ((a >> 8) & 0xFF00FFu) * weight + ((b >> 8) & 0xFF00FFu) * rest + 0x800080u;
    return (rb & 0xFF00FFu) | (ag & 0xFF00FF00u);
}

}  // namespace

int ScalePercentFor(Size display) { return LargestLeaving(display, MinimumDesktop); }

int HeldScalePercent(Size display, int asked)
{
    if (asked <= 0)
        return ScalePercentFor(display);
    // On a 1920 by 1080 display the face allows 240 across and 180 down, so a request for 200
    // becomes 180.
    return std::clamp(asked, UnscaledPercent, LargestLeaving(display, FaceDesktop));
}

bool ParseScale(std::string_view text, int& percent)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    int value = 0;
    std::size_t pos = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Checking after each digit stops a long run of digits before it can overflow. Leading
        // zeros pass, so "02" is 2.
        value = value * 10 + (text[pos] - '0');
        if (value > 8)
            return false;
    }
    value *= 100;
    if (pos < text.size()) {
        // What is left must be a dot and one or two digits, so "2." and "1.355" are refused.
        if (text[pos] != '.' || pos + 1 == text.size() || text.size() - pos > 3)
            return false;
        // The first decimal counts tens of hundredths and the second ones: "1.35" is 100 + 30 + 5.
        int scale = 10;
        for (++pos; pos < text.size(); ++pos, scale /= 10) {
            if (text[pos] < '0' || text[pos] > '9')
                return false;
            value += (text[pos] - '0') * scale;
        }
    }
    // This catches what the digit checks let through, such as "0.5" (50) and "8.01" (801). The
    // caller's percent is written only on success.
    if (value < UnscaledPercent || value > MaximumScalePercent)
        return false;
    percent = value;
    return true;
}

std::string ScaleText(int percent)
{
    std::string text = std::to_string(percent / 100);
    // The tens digit is written even when zero and a trailing zero is dropped: 105 gives "1.05"
    // and 130 gives "1.3".
    if (const int hundredths = percent % 100; hundredths != 0) {
        text += '.';
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

Size DesktopSizeFor(Size display, int percent)
{
    // Raising the factor to 100 also keeps a zero or negative one out of the division. The size is
    // rounded down: 1920 at 135 is 1422.
    percent = std::max(percent, UnscaledPercent);
    return {static_cast<int>(display.width * 100LL / percent),
        static_cast<int>(display.height * 100LL / percent)};
}

Point DisplayToDesktop(Point display, int percent)
{
    percent = std::max(percent, UnscaledPercent);
    // The centre of display pixel x is at x + 1/2, that is desktop (200x + 100) / 200p.
    auto down = [percent](int v) { return FloorDiv(200LL * v + 100, 2LL * percent); };
    return {down(display.x), down(display.y)};
}

Rect DesktopToDisplay(const Rect& desktop, int percent)
{
    if (desktop.IsEmpty())
        return {};
    percent = std::max(percent, UnscaledPercent);
    // Left and top round down, right and bottom up, so partly covered display pixels are included.
    // At 135 the desktop span [1, 2) becomes [1, 3), and neighbouring areas may share a display
    // pixel.
    auto down = [percent](int v) { return FloorDiv(static_cast<long long>(v) * percent, 100); };
    auto up = [percent](int v) { return -FloorDiv(-static_cast<long long>(v) * percent, 100); };
    return {down(desktop.left), down(desktop.top), up(desktop.right), up(desktop.bottom)};
}

// The tables are built from percent_, which must stay declared before columns_ and rows_ because
// members are initialised in that order. The desktop should be the one DesktopSizeFor gives for
// this display and factor.
DisplayScaler::DisplayScaler(Size display, Size desktop, int percent)
    : percent_(std::max(percent, UnscaledPercent))
    , columns_(Taps(display.width, desktop.width, percent_))
    , rows_(Taps(display.height, desktop.height, percent_))
{
}

std::vector<DisplayScaler::Tap> DisplayScaler::Taps(
    int displayLength, int desktopLength, int percent)
{
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(displayLength, 0)));
    for (int x = 0; x < displayLength; ++x) {
        Tap& tap = taps[static_cast<std::size_t>(x)];
        // Display pixel x covers desktop [100x / p, 100(x + 1) / p); in hundredths of a
        // display pixel, its first desktop pixel ends (first + 1) p - 100x into it.
        tap.first = static_cast<int>(100LL * x / percent);
        // At 150, display pixel 1 starts at 100 and desktop pixel 0 ends at 150, so 50 hundredths
        // are covered and the weight is 128.
        const long long covered = static_cast<long long>(tap.first + 1) * percent - 100LL * x;
        // The desktop size was rounded down, so the last display pixels can point past it. 1920 at
        // 180 has 1066 columns, yet display pixel 1919 gives 1066; it is held to 1065 at full
        // weight, so no pixel beyond the edge is read.
        if (tap.first >= desktopLength - 1) {
            tap.first = std::max(desktopLength - 1, 0);
            tap.weight = 256;
        } else if (covered < 100) {
            // Covered lies between 1 and 99 here, so the weight stays between 3 and 253 and cannot
            // be taken for the 256 that means one pixel alone.
            tap.weight = static_cast<std::uint32_t>((covered * 256 + 50) / 100);
        }
    }
    return taps;
}

void DisplayScaler::ScaleRow(
    const Bitmap& framebuffer, int y, int left, int right, std::uint32_t* row) const
{
    const auto* from = reinterpret_cast<const std::uint32_t*>(framebuffer.Row(y));
    for (int x = left; x < right; ++x) {
        const Tap& c = columns_[static_cast<std::size_t>(x)];
        *row++ = c.weight == 256 ? from[c.first] : Mix(from[c.first], from[c.first + 1], c.weight);
    }
}

void DisplayScaler::Draw(
    const Bitmap& framebuffer, const Rect& area, std::uint8_t* out, std::ptrdiff_t pitch) const
{
    const Rect display{0, 0, static_cast<int>(columns_.size()), static_cast<int>(rows_.size())};
    const Rect r = area.Intersection(display);
    if (r.IsEmpty() || framebuffer.BitsPerPixel() != 32)
        return;
    const auto width = static_cast<std::size_t>(r.Width());
    // The pointer belongs to the corner of the area as asked; where clipping moved that corner, it
    // moves along.
    out += static_cast<std::ptrdiff_t>(r.top - area.top) * pitch +
        static_cast<std::ptrdiff_t>(r.left - area.left) * 4;
    if (percent_ == UnscaledPercent) {
        for (int y = r.top; y < r.bottom; ++y, out += pitch)
            std::memcpy(
                out, framebuffer.Row(y) + static_cast<std::ptrdiff_t>(r.left) * 4, width * 4);
        return;
    }
    // Desktop rows scaled across, kept by the parity of their number: a display row
    // needs two neighbours, which never share a buffer, and the next display row
    // mostly needs the same ones.
    std::vector<std::uint32_t>* buffers[2] = {&upper_, &lower_};
    // No row is held at the start of a call, since the buffers may contain another picture or
    // another span of columns.
    int held[2] = {-1, -1};
    // The returned pointer stays good until a row of the same parity is asked for. At 150, display
    // rows 0, 1 and 2 need desktop rows 0, 0 with 1, and 1, so two rows are scaled for three
    // drawn.
    auto scaled = [&](int y) {
        const int k = y & 1;
        std::vector<std::uint32_t>& buffer = *buffers[k];
        if (held[k] != y) {
            buffer.resize(width);
            ScaleRow(framebuffer, y, r.left, r.right, buffer.data());
            held[k] = y;
        }
        return buffer.data();
    };
    for (int y = r.top; y < r.bottom; ++y, out += pitch) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        auto* to = reinterpret_cast<std::uint32_t*>(out);
        const std::uint32_t* upper = scaled(t.first);
        // With full weight the next desktop row is not touched; at the bottom edge there is none.
        if (t.weight == 256) {
            std::memcpy(to, upper, width * 4);
            continue;
        }
        const std::uint32_t* lower = scaled(t.first + 1);
        for (std::size_t x = 0; x < width; ++x)
            to[x] = Mix(upper[x], lower[x], t.weight);
    }
}

}  // namespace platform
