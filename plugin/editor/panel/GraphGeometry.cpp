#include "editor/panel/GraphGeometry.h"

#include "dsp/Parameters.h"
#include "editor/panel/ResponseCurves.h"

#include <algorithm>
#include <cmath>

namespace kelm::graph
{
namespace
{
/** The tick frequencies and the level labels' gains, in drawing order. */
constexpr std::array<float, numFrequencyTicks> tickFrequencies{ 100.0f, 1000.0f, 10000.0f };
constexpr std::array<const char*, numFrequencyTicks> tickLabels{ "100", "1k", "10k" };
constexpr std::array<float, numLevelLabels> labelLevels{ -12.0f, -6.0f, 6.0f, 12.0f };
constexpr std::array<const char*, numLevelLabels> levelLabelTexts{ "-12", "-6", "+6", "+12" };

int roundedPixel (float v) noexcept
{
    return static_cast<int> (std::lround (v));
}
} // namespace

Layout layoutForPanel (int panelWidth, int panelHeight) noexcept
{
    return { panelWidth - panelReservedWidth, panelHeight };
}

float axisPosition (float freq) noexcept
{
    if (freq < limits::minFreq)
        return 0.0f;
    return (std::log10 (std::min (freq, limits::maxFreq)) - log10AxisMinFreq) / axisDecades;
}

float positionFrequency (float t) noexcept
{
    return std::pow (10.0f, log10AxisMinFreq + axisDecades * t);
}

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
    const float u = (std::log10 (std::max (q, passHandleMinQ)) + passHandleLogOffset) / passHandleLogSpan;
    const float y = l.centreY() - u * l.halfHeight();
    return { frequencyToX (l, freq), std::clamp (y, 0.0f, static_cast<float> (l.height)) };
}

float bellSpread (float q) noexcept
{
    // Below the lowest Q the spread is 1 anyway; the floor only keeps log10 defined.
    const float position =
        (std::log10 (std::max (q, bellSpreadMinQ)) + bellSpreadLogOffset) / bellSpreadLogSpan;
    return std::clamp (1.0f - position, 0.0f, 1.0f);
}

float bellHalfWidth (const Layout& l, float bellX, float q) noexcept
{
    const float room =
        std::min (bellX - static_cast<float> (cellLeft), static_cast<float> (l.cellRight()) - bellX);
    const float arm = std::max (bellMinArm, (room - bellArmMargin) / bellArmDivisor);
    return bellSpread (q) * (arm - bellMinHalfWidth) + bellMinHalfWidth;
}

juce::Rectangle<float> bellBand (const Layout& l, float bellX, float q) noexcept
{
    const float b =
        bellBandPlotShare * bellSpread (q) * static_cast<float> (l.plotWidth()) + bellBandMinHalfWidth;
    const float left = std::max (bellX - b, static_cast<float> (plotLeft));
    const float right = std::min (bellX + b, static_cast<float> (l.plotRight()));
    if (right - left < 0.0f)
        return {};
    return { left, 0.0f, right - left, static_cast<float> (l.height) };
}

std::array<FrequencyTick, numFrequencyTicks> frequencyTicks (const Layout& l) noexcept
{
    const float h = static_cast<float> (l.height);
    std::array<FrequencyTick, numFrequencyTicks> ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        const float x = frequencyToX (l, tickFrequencies[i]);
        ticks[i] = { tickLabels[i],
                     { roundedPixel (x + frequencyLabelOffset), roundedPixel (h - frequencyLabelRise),
                       frequencyLabelWidth, frequencyLabelHeight },
                     { x, h - frequencyTickLength, frequencyTickWidth, frequencyTickLength } };
    }
    return ticks;
}

std::array<LevelLabel, numLevelLabels> levelLabels (const Layout& l) noexcept
{
    const float left = static_cast<float> (l.plotRight()) - levelLabelInset;
    std::array<LevelLabel, numLevelLabels> labels{};
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const float y = levelToY (l, labelLevels[i]);
        labels[i] = { levelLabelTexts[i],
                      { roundedPixel (left), roundedPixel (y - 0.5f * static_cast<float> (levelLabelHeight)),
                        levelLabelWidth, levelLabelHeight } };
    }
    return labels;
}

juce::String readoutText (float freq, float db)
{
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

    const float bx =
        x < left ? left : std::min (x, std::max (static_cast<float> (l.cellRight()) - boxWidth, left));
    const float by =
        y < 0.0f ? 0.0f : std::min (y, std::max (static_cast<float> (l.height) - boxHeight, 0.0f));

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
    if (widthAtBaseHeight > maxWidth)
    {
        const float scale = maxWidth / widthAtBaseHeight;
        fontHeight *= scale;
        width *= scale;
    }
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

    if (imageWidth <= 0.0f || imageHeight <= 0.0f)
        return { box, 0.0f, box.withSizeKeepingCentre (0.0f, 0.0f) };

    const float scale = std::min (box.getWidth() / imageWidth, box.getHeight() / imageHeight);
    return { box, scale, box.withSizeKeepingCentre (imageWidth * scale, imageHeight * scale) };
}
} // namespace kelm::graph
