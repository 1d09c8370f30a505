#pragma once
// The display factor: the desktop the windows draw on, in desktop pixels, is shown
// on a display that many times larger. Factors are whole hundredths (135 for 1.35),
// so that every mapping between the two is exact integer arithmetic.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/geometry.h"

namespace platform {

// Smallest desktop the program is laid out for: the factor chosen for a display
// leaves at least this, the face with its margin around it.
constexpr Size MinimumDesktop{1024, 768};
// The face alone: a factor asked for is held down to leave at least this.
constexpr Size FaceDesktop{800, 600};

constexpr int UnscaledPercent = 100;
constexpr int MaximumScalePercent = 800;

// The largest factor that leaves a desktop of at least MinimumDesktop (100 for
// displays smaller than that).
int ScalePercentFor(Size display);
// A factor asked for (PALLOMAR_SCALE, the preference) as the display can take it:
// at least 100, at most the largest that leaves FaceDesktop. 0 asks for none, which
// gives ScalePercentFor.
int HeldScalePercent(Size display, int asked);
// "1", "1.35", "2.0" as hundredths; false for anything but a number from 1 to 8
// with at most two decimals.
bool ParseScale(std::string_view text, int& percent);
// 135 as "1.35", 200 as "2".
std::string ScaleText(int percent);

// The desktop of a display shown at that factor.
Size DesktopSizeFor(Size display, int percent);
// The desktop pixel that holds the centre of a display pixel: the one the display
// pixel shows the most of. Points left of or above the display stay outside.
Point DisplayToDesktop(Point display, int percent);
// The display pixels that show any part of a desktop area.
Rect DesktopToDisplay(const Rect& desktop, int percent);

// The presentation step at a factor: each display pixel is the average of the
// desktop pixels its area covers, weighed by how much of each it covers (an area
// filter: at a factor of 1 or more that is at most two by two of them). At a whole
// factor every display pixel lies inside one desktop pixel and shows it unchanged.
class DisplayScaler {
public:
    DisplayScaler() = default;
    DisplayScaler(Size display, Size desktop, int percent);

    int Percent() const { return percent_; }
    // Draws area (display coordinates, inside the display) of the framebuffer's
    // desktop: pixel (area.left, area.top) at out, rows pitch bytes apart, 32 bits
    // a pixel in the framebuffer's byte order.
    void Draw(
        const Bitmap& framebuffer, const Rect& area, std::uint8_t* out, std::ptrdiff_t pitch) const;

private:
    // A display column or row: the first desktop pixel it covers and that one's share
    // in 256ths; the next desktop pixel has the rest.
    struct Tap {
        int first = 0;
        std::uint32_t weight = 256;
    };
    static std::vector<Tap> Taps(int displayLength, int desktopLength, int percent);
    // The desktop row y across the display columns [left, right), into row.
    void ScaleRow(const Bitmap& framebuffer, int y, int left, int right, std::uint32_t* row) const;

    int percent_ = UnscaledPercent;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    mutable std::vector<std::uint32_t> upper_;
    mutable std::vector<std::uint32_t> lower_;
};

}  // namespace platform
