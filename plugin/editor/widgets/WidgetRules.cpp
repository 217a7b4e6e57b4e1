/*
 * Implements the slider rules with the standard library only. It covers step picking, value text
 * built through a locale-independent fixed-point helper, drag arithmetic and thumb placement.
 */
#include "editor/widgets/WidgetRules.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace kelm::widgets
{
namespace
{
/** Fixed-point text with the given decimals, always with a '.' whatever the locale. */
std::string fixed (double value, int decimals)
{
    std::ostringstream out;
    // The classic locale gives '.' as the decimal mark and no digit grouping, whatever the global
    // locale is.
    out.imbue (std::locale::classic());
    out.setf (std::ios_base::fixed);
    out.precision (decimals);
    out << value;
    return out.str();
}
} // namespace

int stepUnderX (double x, double width, int numSteps) noexcept
{
    // The negated comparison also treats a NaN width as no width.
    if (! (width > 0.0) || numSteps < 2 || std::isnan (x))
        return 0;

    const auto proportion = std::clamp (x / width, 0.0, 1.0);
    // Worked: with 7 steps, x 50 on a 100-px track gives 0.5 × 6 = 3; x 58 gives 3.48, which
    // rounds to 3.
    const auto step = static_cast<int> (std::round ((numSteps - 1) * proportion));
    return std::clamp (step, 0, numSteps - 1);
}

std::string decibelText (double gain)
{
    // Zero and negative gains never reach log10. For example, 0.5 gives 20·log10 0.5 ≈ −6.02,
    // shown as -6.0 dB.
    if (gain <= 0.001)
        return "-inf dB";

    return fixed (20.0 * std::log10 (gain), 1) + " dB";
}

std::string mixText (double mix, bool midSide)
{
    // NaN shows as 0 %, and values outside 0 … 1 are clamped first, so 1.3 shows 100 %.
    const auto percent = std::isnan (mix) ? 0.0 : std::round (std::clamp (mix, 0.0, 1.0) * 100.0);
    return fixed (percent, 0) + (midSide ? " % sides" : " %");
}

double dragPixels (DragAxes axes, double dx, double dy) noexcept
{
    switch (axes)
    {
        case DragAxes::horizontal:
            return dx;
        case DragAxes::vertical:
            return -dy;
        case DragAxes::both:
            break;
    }
    // Right and up both add: 5 px right and 3 px up (dy −3) give 8.
    return dx - dy;
}

double dragProportion (double pixels, double pixelsForFullRange, bool fine) noexcept
{
    if (! (pixelsForFullRange > 0.0))
        return 0.0;
    return pixels / pixelsForFullRange * (fine ? fineDragScale : 1.0);
}

std::string balanceText (double balance)
{
    // Worked: −0.347 gives 35 and shows 35% L; 0.004 rounds to 0 and shows 0.
    const auto percent = std::round (std::abs (balance) * 100.0);

    if (! (percent >= 1.0)) // rounds to the centre (or is not a number at all)
        return "0";

    return fixed (percent, 0) + (balance < 0.0 ? "% L" : "% R");
}

std::string plainValueText (double value)
{
    return fixed (value, 2);
}

double thumbProportion (double value, double rangeStart, double rangeEnd, double proportionInside) noexcept
{
    if (rangeEnd <= rangeStart)
        return 0.5;
    if (value < rangeStart)
        return 0.0;
    if (value > rangeEnd)
        return 1.0;
    return proportionInside;
}

double thumbPosition (ThumbTravel travel, double trackStart, double trackLength, double proportion) noexcept
{
    switch (travel)
    {
        case ThumbTravel::horizontal:
            return trackStart + proportion * trackLength;
        case ThumbTravel::vertical:
            // Screen y grows downward, so proportion 1 lands at trackStart, the top of the track.
            return trackStart + (1.0 - proportion) * trackLength;
        case ThumbTravel::none:
            break;
    }

    return 0.0;
}

bool isNearThumb (int mouseX, double thumbPosition, int sliderHeight) noexcept
{
    // For a height of 20, positions up to 10 px either side of the thumb count.
    return std::abs (mouseX - thumbPosition) <= sliderHeight / 2.0;
}
} // namespace kelm::widgets
