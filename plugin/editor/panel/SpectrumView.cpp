/*
 * Runs the spectrum display on the message thread. tickSpectrum takes a block the audio thread
 * marked ready, windows and transforms it in place, and merges each bin into spectrumDb with an
 * instant rise and a fall of spectrumReleaseDb per tick; clearing ready then hands the buffer
 * back. Painting reads spectrumDb through the graph's frequency axis. buildSpectrumTops samples a
 * height every spectrumColumnStep columns, and spectrumTopAt interpolates between those points.
 * The fill and outline painters walk device-pixel columns counted from a fixed origin, so a
 * partial repaint lands on the same columns as a full one.
 */
#include "editor/panel/SpectrumView.h"

#include "editor/look/Palette.h"
#include "editor/panel/GraphGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelm::graph
{
namespace
{
// The highest index that interpolation may read.
constexpr int lastBin = spectrumBins - 1;

float binLevel (float magnitude) noexcept
{
    // A block with NaN or infinity in it gives non-finite bins; they read as the floor,
    // since an infinite level would never fall and cannot be drawn.
    const float m = magnitude * spectrumMagnitudeScale;
    // A magnitude of 0 would take log10 of 0, so it reads the floor; any finite level below
    // spectrumFloorDb is raised to it. For example, m = 0.1 gives −20 dB.
    return m > 0.0f && std::isfinite (m) ? std::max (20.0f * std::log10 (m), spectrumFloorDb)
                                         : spectrumFloorDb;
}

/** The columns of device pixels that cover `from` to `to`, counted from `origin`: column c
    starts at x (c) and is `width` wide. Counting from a fixed origin makes a repaint of a
    region draw its columns where a full paint does. */
struct DeviceColumns
{
    // origin is in logical pixels, scale is device pixels per logical pixel, and width is one
    // device column in logical pixels; first … end is a half-open range of columns.
    float origin, scale, width;
    int first, end;

    // For example, with origin 10 and scale 2, column 3 starts at 11.5.
    float x (int column) const noexcept { return origin + static_cast<float> (column) / scale; }
};

DeviceColumns deviceColumns (juce::Graphics& g, float origin, float from, float to)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Flooring first and ceiling end keep a partly covered device column at either side; for
    // example, origin 10, scale 2, from 10.7 to 12.2 gives columns 1 to 5 exclusive.
    return { origin, scale, 1.0f / scale, static_cast<int> (std::floor ((from - origin) * scale)),
             static_cast<int> (std::ceil ((to - origin) * scale)) };
}
} // namespace

void switchSpectrumOn (SpectrumTap& tap) noexcept
{
    // Every reset store comes before the exchange that sets enabled, and the default sequentially
    // consistent ordering keeps them ahead of it.
    std::fill (std::begin (tap.spectrumDb), std::end (tap.spectrumDb), spectrumFloorDb);
    tap.fifoIndex.store (0);
    tap.ready.store (false);
    tap.enabled.exchange (true);
}

void switchSpectrumOff (SpectrumTap& tap) noexcept
{
    // Only the flag changes; the bins keep their last levels.
    tap.enabled.exchange (false);
}

bool tickSpectrum (SpectrumTap& tap) noexcept
{
    bool changed = false;
    // Compares exactly, so a tick on which every bin stays at the floor reports no change and
    // needs no repaint.
    const auto update = [&] (int bin, float level)
    {
        float& db = tap.spectrumDb[bin];
        changed = changed || ! juce::exactlyEqual (level, db);
        db = level;
    };

    // The acquire load keeps the reads of fftData below from moving ahead of it.
    if (tap.ready.load (std::memory_order_acquire))
    {
        tap.window.multiplyWithWindowingTable (tap.fftData, static_cast<size_t> (spectrumFftSize));
        tap.fft.performFrequencyOnlyForwardTransform (tap.fftData, false);
        for (int i = 0; i < spectrumBins; ++i)
            update (i, std::max (binLevel (tap.fftData[i]), tap.spectrumDb[i] - spectrumReleaseDb));
        // The release store clears ready only after the transform has finished with fftData.
        tap.ready.store (false, std::memory_order_release);
    }
    else
    {
        for (int i = 0; i < spectrumBins; ++i)
            update (i, std::max (tap.spectrumDb[i] - spectrumReleaseDb, spectrumFloorDb));
    }
    return changed;
}

double spectrumBinPosition (float freq, double sampleRate) noexcept
{
    // Bin k is centred at k·sampleRate / spectrumFftSize, so this is a fractional bin index; half
    // the sample rate maps to spectrumBins.
    return static_cast<double> (freq) * spectrumFftSize / sampleRate;
}

float spectrumColumnFrequency (int cellWidth, float x) noexcept
{
    const float span = static_cast<float> (cellWidth - 2 * plotInset);
    // A cell no wider than both insets has no span, so every column reads spectrumLeftFreq.
    const float t = span > 0.0f ? (x - static_cast<float> (plotLeft)) / span : -1.0f;
    if (t < 0.0f)
        return spectrumLeftFreq;
    // Columns right of the plot are held at t = 1.
    return positionFrequency (std::min (t, 1.0f));
}

float spectrumLevelAt (const SpectrumBins& db, double binPosition) noexcept
{
    // Positions past the last bin all read it, and negative ones the first, so limiting
    // the position first changes nothing but keeps the conversion to int defined.
    const double b = binPosition >= 0.0 ? std::min (binPosition, static_cast<double> (spectrumBins)) : 0.0;
    const int i = std::max (static_cast<int> (b), 0);
    const int lower = std::min (i, lastBin);
    // upper is lower + 1 up to lastBin. From lastBin on, both indices are lastBin, so the result
    // is the last bin. For example, b = 10.25 reads a quarter of the way from bin 10 to bin 11.
    const int upper = std::min (i, lastBin - 1) + 1;
    const float fraction = static_cast<float> (std::clamp (b - lower, 0.0, 1.0));
    return db[lower] + fraction * (db[upper] - db[lower]);
}

float spectrumColumnLevel (const SpectrumBins& db, int cellWidth, double sampleRate, float x) noexcept
{
    return spectrumLevelAt (db, spectrumBinPosition (spectrumColumnFrequency (cellWidth, x), sampleRate));
}

float spectrumLevelY (juce::Rectangle<float> plot, float db) noexcept
{
    // Linear in decibels: a level halfway between the floor and 0 dB lands at mid-height, and
    // levels above 0 dB are held at the top.
    const float n = std::clamp ((db - spectrumFloorDb) / -spectrumFloorDb, 0.0f, 1.0f);
    return plot.getBottom() - n * plot.getHeight();
}

bool buildSpectrumTops (SpectrumTops& tops, const SpectrumBins& db, juce::Rectangle<float> plot,
                        int cellWidth, double sampleRate)
{
    tops.y.clear();
    if (sampleRate <= 0.0 || plot.getWidth() < spectrumMinWidth)
        return false;

    // x starts at the plot's truncated left and steps by spectrumColumnStep, so y[k] belongs to x
    // = left + k·step. For example, a plot from 10.6 to 50.3 gives x = 10, 12, …, 50: 21 points.
    const int xs = static_cast<int> (plot.getX());
    const int xe = static_cast<int> (plot.getRight());
    tops.left = static_cast<float> (xs);
    for (int x = xs; x <= xe; x += spectrumColumnStep)
        tops.y.push_back (
            spectrumLevelY (plot, spectrumColumnLevel (db, cellWidth, sampleRate, static_cast<float> (x))));
    return true;
}

float spectrumTopAt (const SpectrumTops& tops, float x) noexcept
{
    // Position is in point units; for example, left 10 and x 15 give 2.5, halfway between points 2
    // and 3. A NaN position fails the test below and reads the first point.
    const float position = (x - tops.left) / static_cast<float> (spectrumColumnStep);
    const int last = static_cast<int> (tops.y.size()) - 1;
    if (! (position > 0.0f))
        return tops.y.front();
    if (position >= static_cast<float> (last))
        return tops.y.back();
    const int k = static_cast<int> (position);
    const float t = position - static_cast<float> (k);
    const auto at = [&tops] (int i) { return tops.y[static_cast<size_t> (i)]; };
    return at (k) + t * (at (k + 1) - at (k));
}

SpectrumFillColours spectrumFillColours (juce::Colour firstBase, juce::Colour secondBase)
{
    return { firstBase.withAlpha (palette::panel::spectrumFillAlpha),
             secondBase.withAlpha (palette::panel::spectrumFillAlpha),
             sharedSpectrumFill (firstBase, secondBase) };
}

void paintSpectrumFills (juce::Graphics& g, const SpectrumTops* first, const SpectrumTops* second,
                         juce::Rectangle<float> plot, const SpectrumFillColours& colours)
{
    // A missing spectrum lies at the plot's bottom, under the other.
    if (first != nullptr && first->y.empty())
        first = nullptr;
    if (second != nullptr && second->y.empty())
        second = nullptr;
    if (first == nullptr && second == nullptr)
        return;

    // Only the clipped part of the plot is walked, but the columns are still counted from
    // plot.getX().
    const auto area = plot.getIntersection (g.getClipBounds().toFloat());
    if (area.isEmpty())
        return;
    const auto columns = deviceColumns (g, plot.getX(), area.getX(), area.getRight());
    const float bottom = plot.getBottom();
    const auto topOf = [bottom] (const SpectrumTops* tops, float x)
    { return tops != nullptr ? std::min (spectrumTopAt (*tops, x), bottom) : bottom; };

    // One colour at a time: each pass fills, in every column, the span `span` gives.
    const auto fillColumns = [&] (juce::Colour colour, auto span)
    {
        g.setColour (colour);
        for (int column = columns.first; column < columns.end; ++column)
        {
            const float x = columns.x (column);
            const float centre = x + 0.5f * columns.width;
            const auto [top, end] = span (topOf (first, centre), topOf (second, centre));
            if (end > top)
                g.fillRect (juce::Rectangle<float> (x, top, columns.width, end - top));
        }
    };
    using Span = std::pair<float, float>;
    if (first != nullptr && second != nullptr)
        fillColumns (colours.shared, [bottom] (float a, float b) { return Span (std::max (a, b), bottom); });
    if (first != nullptr)
        fillColumns (colours.first, [] (float a, float b) { return Span (a, b); });
    if (second != nullptr)
        fillColumns (colours.second, [] (float a, float b) { return Span (b, a); });
}

juce::Colour sharedSpectrumFill (juce::Colour first, juce::Colour second)
{
    return first.withAlpha (palette::panel::spectrumFillAlpha)
        .overlaidWith (second.withAlpha (palette::panel::spectrumFillAlpha));
}

void paintSpectrumOutline (juce::Graphics& g, const SpectrumTops& tops, juce::Colour colour)
{
    if (tops.y.empty())
        return;
    const float step = static_cast<float> (spectrumColumnStep);
    const int lastPoint = static_cast<int> (tops.y.size()) - 1;
    // The x of the last point; no column is drawn past it.
    const float right = tops.left + step * static_cast<float> (lastPoint);
    const auto clip = g.getClipBounds().toFloat();
    const float from = std::max (tops.left, clip.getX());
    const float to = std::min (right, clip.getRight());
    if (! (to > from))
        return;

    const auto columns = deviceColumns (g, tops.left, from, to);
    const float width = columns.width;
    const float halfPen = 0.5f * spectrumOutlineThickness;
    // How far a column reaches beyond its own width on each side: the pen's width in all.
    const float reach = std::max (0.0f, halfPen - 0.5f * width);
    const auto pointX = [&] (int k) { return tops.left + step * static_cast<float> (k); };
    g.setColour (colour);
    for (int column = columns.first; column < columns.end; ++column)
    {
        const float x = columns.x (column);
        const float windowLeft = std::max (x - reach, tops.left);
        const float windowRight = std::min (x + width + reach, right);
        const float atLeft = spectrumTopAt (tops, windowLeft), atRight = spectrumTopAt (tops, windowRight);
        // The outline is straight between points, so its extremes over the window lie at the
        // window's ends or at the points inside it.
        float high = std::min (atLeft, atRight);
        float low = std::max (atLeft, atRight);
        // The points inside the window: the outline turns only there.
        const int k0 = std::max (0, static_cast<int> (std::ceil ((windowLeft - tops.left) / step)));
        for (int k = k0; k <= lastPoint && pointX (k) <= windowRight; ++k)
        {
            high = std::min (high, tops.y[static_cast<size_t> (k)]);
            low = std::max (low, tops.y[static_cast<size_t> (k)]);
        }
        // The column covers the highest height minus half the pen to the lowest plus half the pen.
        // Its width is cut at the last point so the outline stops there.
        g.fillRect (juce::Rectangle<float> (x, high - halfPen, std::min (width, right - x),
                                            low - high + 2.0f * halfPen));
    }
}
} // namespace kelm::graph
