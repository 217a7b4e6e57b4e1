/*
 * Maps the EQ graph's frequencies and levels to panel pixels and back, and places what is drawn on
 * it: handles, the bell's width and band, grid lines, axis labels, the read-out box, the wordmark
 * and an image. Frequencies go through a log axis (axisPosition and positionFrequency), and levels
 * go linearly through levelRow. The Layout-taking functions add the plot's left edge and the
 * layout's span, centre row and half-height. Every function computes only from its arguments and
 * the constant tables here, so no call order is needed.
 */
#include "editor/panel/GraphGeometry.h"

#include "dsp/Parameters.h"
#include "editor/panel/ResponseCurves.h"

#include <algorithm>
#include <cmath>

namespace kelm::graph
{
namespace
{
/** The frequencies that may carry a label and their texts, low to high. */
constexpr std::array<float, numFrequencyLabelCandidates> labelFrequencies{
    20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f
};
// Index-matched with labelFrequencies: entry i is the text shown for labelFrequencies[i].
constexpr std::array<const char*, numFrequencyLabelCandidates> frequencyLabelTexts{ "20",  "50", "100", "200",
                                                                                    "500", "1k", "2k",  "5k",
                                                                                    "10k", "20k" };
/** The major grid lines: the labelled frequencies inside the plot's edges. */
constexpr std::array<float, numMajorFrequencyLines> majorLineFrequencies{
    50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f
};
/** The minor ones: the other whole multiples of 10, 100 and 1000 Hz from 30 Hz to 9 kHz. */
constexpr std::array<float, numMinorFrequencyLines> minorLineFrequencies{
    30.0f,  40.0f,  60.0f,  70.0f,   80.0f,   90.0f,   300.0f,  400.0f,  600.0f,
    700.0f, 800.0f, 900.0f, 3000.0f, 4000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f
};
// Both the level labels and the horizontal grid lines use these levels; entry i of levelLabelTexts
// names labelLevels[i].
constexpr std::array<float, numLevelLabels> labelLevels{ -12.0f, -6.0f, 6.0f, 12.0f };
constexpr std::array<const char*, numLevelLabels> levelLabelTexts{ "-12", "-6", "+6", "+12" };

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, not banker's
// rounding.
int roundedPixel (float v) noexcept
{
    return static_cast<int> (std::lround (v));
}
} // namespace

// Only the width loses panelReservedWidth; the height is the panel's as it is.
Layout layoutForPanel (int panelWidth, int panelHeight) noexcept
{
    return { panelWidth - panelReservedWidth, panelHeight };
}

// Frequencies below limits::minFreq go to position 0, and those above limits::maxFreq are held at
// maxFreq. Only the low side returns early, which also keeps log10 away from zero or negative
// input.
float axisPosition (float freq) noexcept
{
    if (freq < limits::minFreq)
        return 0.0f;
    return (std::log10 (std::min (freq, limits::maxFreq)) - log10AxisMinFreq) / axisDecades;
}

// Inverse of axisPosition but without holding: a t outside the axis gives frequencies beyond the
// axis ends.
float positionFrequency (float t) noexcept
{
    return std::pow (10.0f, log10AxisMinFreq + axisDecades * t);
}

// Dividing by the negative range makes positive gains go up the panel. With zeroY 100, halfHeight
// 80 and db equal to levelRangeDb, the row is 100 - 80 = 20.
float levelRow (float zeroY, float halfHeight, float db) noexcept
{
    return zeroY + (db / -levelRangeDb) * halfHeight;
}

float frequencyToX (const Layout& l, float freq) noexcept
{
    return static_cast<float> (plotLeft) + axisPosition (freq) * l.axisSpan();
}

float xToFrequency (const Layout& l, float x) noexcept
{
    const float span = l.axisSpan();
    // A zero-width span would divide by zero, so t falls back to 0, which is the axis's lowest
    // frequency.
    const float t = juce::exactlyEqual (span, 0.0f) ? 0.0f : (x - static_cast<float> (plotLeft)) / span;
    return positionFrequency (t);
}

float levelToY (const Layout& l, float db) noexcept
{
    return levelRow (l.centreY(), l.halfHeight(), db);
}

float yToLevel (const Layout& l, float y) noexcept
{
    const float half = l.halfHeight();
    // A zero or inverted half-height reads as 0 dB instead of dividing by it.
    if (half <= 0.0f)
        return 0.0f;
    return (y - l.centreY()) / half * -levelRangeDb;
}

juce::Point<float> levelHandle (const Layout& l, float freq, float db) noexcept
{
    return { frequencyToX (l, freq), levelToY (l, db) };
}

juce::Point<float> passHandle (const Layout& l, float freq, float q) noexcept
{
    // Q is floored at passHandleMinQ so log10 stays defined, then mapped to u on a log scale. u =
    // 0 sits on the centre row and u = 1 a half-height above it.
    const float u = (std::log10 (std::max (q, passHandleMinQ)) + passHandleLogOffset) / passHandleLogSpan;
    const float y = l.centreY() - u * l.halfHeight();
    // Unlike the level handles, the pass handle's row is held inside the graph, from 0 to its
    // height.
    return { frequencyToX (l, freq), std::clamp (y, 0.0f, static_cast<float> (l.height)) };
}

float bellSpread (float q) noexcept
{
    // Below the lowest Q the spread is 1 anyway; the floor only keeps log10 defined.
    const float position =
        (std::log10 (std::max (q, bellSpreadMinQ)) + bellSpreadLogOffset) / bellSpreadLogSpan;
    // The clamp keeps the spread in 0…1 however far Q lies outside the mapped range, so callers
    // can use it as an interpolation weight.
    return std::clamp (1.0f - position, 0.0f, 1.0f);
}

float bellHalfWidth (const Layout& l, float bellX, float q) noexcept
{
    // room is the distance from the bell to the nearer edge of the cell, so a bell near either
    // edge gets shorter arms.
    const float room =
        std::min (bellX - static_cast<float> (cellLeft), static_cast<float> (l.cellRight()) - bellX);
    // The arm never drops below bellMinArm, even when room minus the margin is small or negative.
    const float arm = std::max (bellMinArm, (room - bellArmMargin) / bellArmDivisor);
    // Interpolates from bellMinHalfWidth at spread 0 to the arm at spread 1.
    return bellSpread (q) * (arm - bellMinHalfWidth) + bellMinHalfWidth;
}

juce::Rectangle<float> bellBand (const Layout& l, float bellX, float q) noexcept
{
    // The band's half-width grows with the spread as a share of the plot width, plus a fixed
    // minimum.
    const float b =
        bellBandPlotShare * bellSpread (q) * static_cast<float> (l.plotWidth()) + bellBandMinHalfWidth;
    const float left = std::max (bellX - b, static_cast<float> (plotLeft));
    const float right = std::min (bellX + b, static_cast<float> (l.plotRight()));
    // When the bell lies so far outside the plot that the clipped edges cross, an empty rectangle
    // is returned.
    if (right - left < 0.0f)
        return {};
    return { left, 0.0f, right - left, static_cast<float> (l.height) };
}

FrequencyTicks frequencyTicks (const Layout& l) noexcept
{
    const float h = static_cast<float> (l.height);
    FrequencyTicks kept;
    // Greedy, low to high. A candidate is kept only if its box lies inside the plot horizontally
    // and not above the top. It must also start at least frequencyLabelGap right of the last kept
    // box. A skipped candidate does not block later ones.
    for (size_t i = 0; i < labelFrequencies.size(); ++i)
    {
        const float x = frequencyToX (l, labelFrequencies[i]);
        const juce::Rectangle<int> box{ roundedPixel (x + frequencyLabelOffset),
                                        roundedPixel (h - frequencyLabelRise), frequencyLabelWidth,
                                        frequencyLabelHeight };
        const bool inside = box.getX() >= plotLeft && box.getRight() <= l.plotRight() && box.getY() >= 0;
        const bool clear =
            kept.count == 0
            || box.getX() >= kept.ticks[static_cast<size_t> (kept.count - 1)].labelBox.getRight()
                                 + frequencyLabelGap;
        if (! inside || ! clear)
            continue;

        // The tick rises frequencyTickLength from the graph's bottom edge at the unrounded x,
        // while the label box uses rounded pixels.
        kept.ticks[static_cast<size_t> (kept.count++)] = { frequencyLabelTexts[i],
                                                           box,
                                                           { x, h - frequencyTickLength, frequencyTickWidth,
                                                             frequencyTickLength } };
    }
    return kept;
}

std::array<LevelLabel, numLevelLabels> levelLabels (const Layout& l) noexcept
{
    // Every level label is placed; none is dropped for crowding. Each box starts levelLabelInset
    // left of the plot's right edge.
    const float left = static_cast<float> (l.plotRight()) - levelLabelInset;
    std::array<LevelLabel, numLevelLabels> labels{};
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const float y = levelToY (l, labelLevels[i]);
        // Each box is centred vertically on its level's row, then rounded to whole pixels.
        labels[i] = { levelLabelTexts[i],
                      { roundedPixel (left), roundedPixel (y - 0.5f * static_cast<float> (levelLabelHeight)),
                        levelLabelWidth, levelLabelHeight } };
    }
    return labels;
}

juce::Rectangle<float> labelPlate (juce::Rectangle<int> box, float textWidth, float textHeight,
                                   bool rightAligned) noexcept
{
    const auto area = box.toFloat();
    // The plate has the text's size and is aligned to the box's right or left edge. It is centred
    // vertically on the box and widened by labelPlatePadX on each side.
    const float left = rightAligned ? area.getRight() - textWidth : area.getX();
    return juce::Rectangle<float> (left, area.getCentreY() - 0.5f * textHeight, textWidth, textHeight)
        .expanded (labelPlatePadX, 0.0f);
}

std::array<GridLine, numGridLines> gridLines (const Layout& l) noexcept
{
    std::array<GridLine, numGridLines> lines{};
    size_t next = 0;
    const float h = static_cast<float> (l.height);
    const auto vertical = [&] (float freq, bool major)
    {
        const float x = frequencyToX (l, freq);
        lines[next++] = { { x - 0.5f * gridLineWidth, 0.0f, gridLineWidth, h }, major };
    };

    // Both lists run low to high; merged, the vertical lines do too.
    size_t major = 0, minor = 0;
    // Two-way merge: when the lists tie, the minor frequency is taken first, since takeMajor needs
    // a strictly smaller major.
    while (major < majorLineFrequencies.size() || minor < minorLineFrequencies.size())
    {
        const bool takeMajor = minor == minorLineFrequencies.size()
                               || (major < majorLineFrequencies.size()
                                   && majorLineFrequencies[major] < minorLineFrequencies[minor]);
        if (takeMajor)
            vertical (majorLineFrequencies[major++], true);
        else
            vertical (minorLineFrequencies[minor++], false);
    }

    // The horizontal lines follow the vertical ones. They lie at the labelled levels, span the
    // plot width, are centred on their rows and are all marked major.
    for (const float db : labelLevels)
        lines[next++] = { { static_cast<float> (plotLeft), levelToY (l, db) - 0.5f * gridLineWidth,
                            static_cast<float> (l.plotWidth()), gridLineWidth },
                          true };
    return lines;
}

juce::String readoutText (float freq, float db)
{
    // The sign is always shown, with one decimal: 3 dB reads "+3.0 dB" and -1.25 dB reads "-1.2
    // dB" or "-1.3 dB" depending on float rounding.
    return "Freq: " + formatFreq (freq)
           + "    Gain: " + juce::String::formatted ("%+0.1f dB", static_cast<double> (db));
}

ReadoutBoxes readoutBoxes (const Layout& l, int textWidth, int textHeight,
                           juce::Point<float> pointer) noexcept
{
    const float boxWidth = static_cast<float> (textWidth + 2 * readoutPadX);
    const float boxHeight = static_cast<float> (textHeight + 2 * readoutPadY);
    const float left = static_cast<float> (cellLeft);
    const float x = pointer.x + readoutOffset;
    const float y = pointer.y + readoutOffset;

    // The box sits readoutOffset right of the pointer and is held inside the cell. With cellRight
    // 500, boxWidth 120 and x 450, bx is min(450, 380) = 380. A box wider than the cell is pinned
    // at cellLeft.
    const float bx =
        x < left ? left : std::min (x, std::max (static_cast<float> (l.cellRight()) - boxWidth, left));
    // The same holding vertically, from 0 to the graph's height; a box taller than the graph
    // starts at row 0.
    const float by =
        y < 0.0f ? 0.0f : std::min (y, std::max (static_cast<float> (l.height) - boxHeight, 0.0f));

    // The text rectangle is inset by the padding, and a negative text size becomes zero.
    return { { bx, by, boxWidth, boxHeight },
             { bx + static_cast<float> (readoutPadX), by + static_cast<float> (readoutPadY),
               static_cast<float> (std::max (textWidth, 0)),
               static_cast<float> (std::max (textHeight, 0)) } };
}

float wordmarkBaseHeight (const Layout& l) noexcept
{
    return wordmarkHeightShare * l.halfHeight();
}

Wordmark wordmarkPlacement (const Layout& l, float widthAtBaseHeight) noexcept
{
    const float plotWidth = static_cast<float> (l.plotWidth());
    const float maxWidth = wordmarkMaxWidthShare * plotWidth;
    float fontHeight = wordmarkBaseHeight (l);
    float width = widthAtBaseHeight;
    // A wordmark wider than its allowed share of the plot is scaled down uniformly, with font
    // height and width together, so its proportions stay.
    if (widthAtBaseHeight > maxWidth)
    {
        const float scale = maxWidth / widthAtBaseHeight;
        fontHeight *= scale;
        width *= scale;
    }
    // The x is the left edge that centres the wordmark at wordmarkCentreShare of the plot. The
    // baseline moves with the scaled font height.
    return { fontHeight, width,
             static_cast<float> (plotLeft) + plotWidth * wordmarkCentreShare - width * 0.5f,
             wordmarkBaselineShare * static_cast<float> (l.height) + wordmarkBaselineFontShare * fontHeight };
}

ImagePlacement imagePlacement (const Layout& l, float imageWidth, float imageHeight) noexcept
{
    const float plotWidth = static_cast<float> (l.plotWidth());
    const float h = static_cast<float> (l.height);
    const juce::Rectangle<float> box{ static_cast<float> (plotLeft) + imageLeftShare * plotWidth,
                                      imageTopShare * h, imageWidthShare * plotWidth,
                                      std::max (imageHeightShare * h, 0.0f) };

    // An image with no width or height gets scale 0 and an empty rectangle at the box's centre, so
    // the divisions below never see zero.
    if (imageWidth <= 0.0f || imageHeight <= 0.0f)
        return { box, 0.0f, box.withSizeKeepingCentre (0.0f, 0.0f) };

    // Taking the smaller ratio fits the whole image inside the box with its aspect kept, centred.
    const float scale = std::min (box.getWidth() / imageWidth, box.getHeight() / imageHeight);
    return { box, scale, box.withSizeKeepingCentre (imageWidth * scale, imageHeight * scale) };
}
} // namespace kelm::graph
