#pragma once

#include <string>

/** The pure rules behind the EQ panel's slider: which step a press picks, how a value
    reads in a tooltip and where the thumb sits for the hover tooltip. No JUCE here, so
    the rules can be checked without a component. */
namespace kelm::widgets
{
/** The step under x on a track `width` pixels wide with `numSteps` steps: x is taken as
    a proportion of the width limited to 0 … 1 and rounded, halves away from zero, to the
    nearest of the steps 0 … numSteps − 1. Gives 0 when there is no width or no step. */
int stepUnderX (double x, double width, int numSteps) noexcept;

/** A linear gain in decibels with one decimal, "-6.0 dB"; "-inf dB" at or below 0.001. */
std::string decibelText (double gain);

/** A balance −1 … +1 as a whole percentage to the left or right, "35% L" or "50% R";
    "0" when it rounds to the centre. */
std::string balanceText (double balance);

/** A plain value with two decimals, "0.50". */
std::string plainValueText (double value);

/** The mix knob's value as a whole percentage, halves away from zero: "30 %" in L/R,
    where it is the share of the equalised signal, and "70 % sides" in M/S, where it
    weighs the sides against the mid. */
std::string mixText (double mix, bool midSide);

/** How a knob is dragged: along x, along y (upwards is more) or both at once. */
enum class DragAxes
{
    horizontal,
    vertical,
    both
};

/** The movement of one drag step that counts for the knob: the x distance, the upward
    y distance, or their sum. */
double dragPixels (DragAxes axes, double dx, double dy) noexcept;

/** The fine drag's share of the normal movement. */
inline constexpr double fineDragScale = 0.1;

/** How far along its range a knob moves for `pixels` of drag when `pixelsForFullRange`
    cover the whole range: a fine drag moves a tenth as far, from the first pixel on.
    No movement when the range has no pixels. */
double dragProportion (double pixels, double pixelsForFullRange, bool fine) noexcept;

/** How a slider's thumb travels: along x, along y (from the bottom up) or not along a
    straight track at all (the rotary styles and the others). */
enum class ThumbTravel
{
    horizontal,
    vertical,
    none
};

/** Where a value lies along its range for the thumb: 0 below the start, 1 above the end,
    0.5 for an empty range; inside the range `proportionInside`, the slider's own mapping
    of the value (linear, or skewed when the range has a skew). */
double thumbProportion (double value, double rangeStart, double rangeEnd, double proportionInside) noexcept;

/** The thumb's coordinate along the track: the track's start plus its length times the
    proportion, the proportion counted from the far end for vertical travel; 0 for
    sliders without a straight track. */
double thumbPosition (ThumbTravel travel, double trackStart, double trackLength, double proportion) noexcept;

/** Whether the pointer at mouseX is close enough to the thumb for the hover tooltip to
    show the value: within half the slider's height. */
bool isNearThumb (int mouseX, double thumbPosition, int sliderHeight) noexcept;
} // namespace kelm::widgets
