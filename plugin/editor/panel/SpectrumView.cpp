#include "editor/panel/SpectrumView.h"

#include "editor/look/Palette.h"
#include "editor/panel/GraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelm::graph
{
namespace
{
constexpr int lastBin = spectrumBins - 1;

float binLevel (float magnitude) noexcept
{
    // A block with NaN or infinity in it gives non-finite bins; they read as the floor,
    // since an infinite level would never fall and cannot be drawn.
    const float m = magnitude * spectrumMagnitudeScale;
    return m > 0.0f && std::isfinite (m) ? std::max (20.0f * std::log10 (m), spectrumFloorDb)
                                         : spectrumFloorDb;
}
} // namespace

void switchSpectrumOn (SpectrumTap& tap) noexcept
{
    std::fill (std::begin (tap.spectrumDb), std::end (tap.spectrumDb), spectrumFloorDb);
    tap.fifoIndex.store (0);
    tap.ready.store (false);
    tap.enabled.exchange (true);
}

void switchSpectrumOff (SpectrumTap& tap) noexcept
{
    tap.enabled.exchange (false);
}

bool tickSpectrum (SpectrumTap& tap) noexcept
{
    bool changed = false;
    const auto update = [&] (int bin, float level)
    {
        float& db = tap.spectrumDb[bin];
        changed = changed || ! juce::exactlyEqual (level, db);
        db = level;
    };

    if (tap.ready.load (std::memory_order_acquire))
    {
        tap.window.multiplyWithWindowingTable (tap.fftData, static_cast<size_t> (spectrumFftSize));
        tap.fft.performFrequencyOnlyForwardTransform (tap.fftData, false);
        for (int i = 0; i < spectrumBins; ++i)
            update (i, std::max (binLevel (tap.fftData[i]), tap.spectrumDb[i] - spectrumReleaseDb));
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
    return static_cast<double> (freq) * spectrumFftSize / sampleRate;
}

float spectrumColumnFrequency (int cellWidth, float x) noexcept
{
    const float span = static_cast<float> (cellWidth - 2 * plotInset);
    const float t = span > 0.0f ? (x - static_cast<float> (plotLeft)) / span : -1.0f;
    if (t < 0.0f)
        return spectrumLeftFreq;
    return positionFrequency (std::min (t, 1.0f));
}

float spectrumLevelAt (const SpectrumBins& db, double binPosition) noexcept
{
    // Positions past the last bin all read it, and negative ones the first, so limiting
    // the position first changes nothing but keeps the conversion to int defined.
    const double b = binPosition >= 0.0 ? std::min (binPosition, static_cast<double> (spectrumBins)) : 0.0;
    const int i = std::max (static_cast<int> (b), 0);
    const int lower = std::min (i, lastBin);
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
    const float n = std::clamp ((db - spectrumFloorDb) / -spectrumFloorDb, 0.0f, 1.0f);
    return plot.getBottom() - n * plot.getHeight();
}

bool buildSpectrumPaths (juce::Path& outline, juce::Path& fill, const SpectrumBins& db,
                         juce::Rectangle<float> plot, int cellWidth, double sampleRate)
{
    outline.clear();
    fill.clear();
    if (sampleRate <= 0.0 || plot.getWidth() < spectrumMinWidth)
        return false;

    const int xs = static_cast<int> (plot.getX());
    const int xe = static_cast<int> (plot.getRight());
    for (int x = xs; x <= xe; x += spectrumColumnStep)
    {
        const float fx = static_cast<float> (x);
        const juce::Point<float> p{ fx, spectrumLevelY (
                                            plot, spectrumColumnLevel (db, cellWidth, sampleRate, fx)) };
        if (x == xs)
        {
            outline.startNewSubPath (p);
            fill.startNewSubPath (p);
        }
        else
        {
            outline.lineTo (p);
            fill.lineTo (p);
        }
    }

    // The fill is built point by point alongside the outline rather than copied from
    // it, so both paths keep their storage between repaints.
    fill.lineTo (static_cast<float> (xe), plot.getBottom());
    fill.lineTo (static_cast<float> (xs), plot.getBottom());
    fill.closeSubPath();
    return true;
}

bool buildSpectrumPairFills (juce::Path& shared, juce::Path& firstOnly, juce::Path& secondOnly,
                             const SpectrumBins& first, const SpectrumBins& second,
                             juce::Rectangle<float> plot, int cellWidth, double sampleRate)
{
    shared.clear();
    firstOnly.clear();
    secondOnly.clear();
    if (sampleRate <= 0.0 || plot.getWidth() < spectrumMinWidth)
        return false;

    const int xs = static_cast<int> (plot.getX());
    const int xe = static_cast<int> (plot.getRight());
    const int columns = (xe - xs) / spectrumColumnStep + 1;
    struct Column
    {
        float x, a, b;
    };
    const auto column = [&] (int k)
    {
        const float x = static_cast<float> (xs + k * spectrumColumnStep);
        return Column{ x, spectrumLevelY (plot, spectrumColumnLevel (first, cellWidth, sampleRate, x)),
                       spectrumLevelY (plot, spectrumColumnLevel (second, cellWidth, sampleRate, x)) };
    };
    // Where the outlines cross between two columns, on the straight lines drawn between them.
    const auto crossing = [] (const Column& from, const Column& to)
    {
        const float gapFrom = from.b - from.a;
        const float t = gapFrom / (gapFrom - (to.b - to.a));
        return juce::Point<float> (from.x + t * (to.x - from.x), from.a + t * (to.a - from.a));
    };

    // The shared fill runs under the lower outline, through the points where they cross.
    Column previous = column (0);
    shared.startNewSubPath (previous.x, std::max (previous.a, previous.b));
    for (int k = 1; k < columns; ++k)
    {
        const Column c = column (k);
        if ((previous.b - previous.a) * (c.b - c.a) < 0.0f)
            shared.lineTo (crossing (previous, c));
        shared.lineTo (c.x, std::max (c.a, c.b));
        previous = c;
    }
    shared.lineTo (static_cast<float> (xe), plot.getBottom());
    shared.lineTo (static_cast<float> (xs), plot.getBottom());
    shared.closeSubPath();

    // Each spectrum's own fill has a closed part for every stretch where it is the higher
    // one, from crossing to crossing (or the plot's edge), and nothing elsewhere: the
    // stretches where it lies lower cost no edges to fill.
    const auto addStretches = [&] (juce::Path& path, bool firstOnTop)
    {
        const auto upper = [firstOnTop] (const Column& c) { return firstOnTop ? c.a : c.b; };
        const auto lower = [firstOnTop] (const Column& c) { return firstOnTop ? c.b : c.a; };
        const auto closeAlongLower = [&] (int from, int to)
        {
            for (int j = from; j >= to; --j)
            {
                const Column c = column (j);
                path.lineTo (c.x, lower (c));
            }
            path.closeSubPath();
        };

        int stretchStart = -1;
        Column last{};
        for (int k = 0; k < columns; ++k)
        {
            const Column c = column (k);
            const bool above = upper (c) < lower (c);
            if (above && stretchStart < 0)
            {
                if (k == 0)
                    path.startNewSubPath (c.x, upper (c));
                else
                    path.startNewSubPath (crossing (last, c));
                stretchStart = k;
            }
            if (above)
                path.lineTo (c.x, upper (c));
            else if (stretchStart >= 0)
            {
                path.lineTo (crossing (last, c));
                closeAlongLower (k - 1, stretchStart);
                stretchStart = -1;
            }
            last = c;
        }
        if (stretchStart >= 0)
            closeAlongLower (columns - 1, stretchStart);
    };
    addStretches (firstOnly, true);
    addStretches (secondOnly, false);
    return true;
}

juce::Colour sharedSpectrumFill (juce::Colour first, juce::Colour second)
{
    return first.withAlpha (palette::panel::spectrumFillAlpha)
        .overlaidWith (second.withAlpha (palette::panel::spectrumFillAlpha));
}

juce::PathStrokeType spectrumOutlineStroke() noexcept
{
    return { spectrumOutlineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

void paintSpectrum (juce::Graphics& g, const juce::Path& strokedOutline, const juce::Path& fill,
                    juce::Colour base)
{
    g.setColour (base.withAlpha (palette::panel::spectrumFillAlpha));
    g.fillPath (fill);
    g.setColour (base.withAlpha (palette::panel::spectrumOutlineAlpha));
    g.fillPath (strokedOutline);
}
} // namespace kelm::graph
