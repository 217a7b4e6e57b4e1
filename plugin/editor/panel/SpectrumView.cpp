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
    const int last = xs + (xe - xs) / spectrumColumnStep * spectrumColumnStep;
    const auto rows = [&] (int x)
    {
        const float fx = static_cast<float> (x);
        return std::make_pair (
            spectrumLevelY (plot, spectrumColumnLevel (first, cellWidth, sampleRate, fx)),
            spectrumLevelY (plot, spectrumColumnLevel (second, cellWidth, sampleRate, fx)));
    };
    const auto to = [] (juce::Path& path, bool start, float x, float y)
    {
        if (start)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    };

    // Along the outlines left to right, then back along the lower one for the two parts.
    for (int x = xs; x <= xe; x += spectrumColumnStep)
    {
        const auto [a, b] = rows (x);
        const float fx = static_cast<float> (x);
        to (shared, x == xs, fx, std::max (a, b));
        to (firstOnly, x == xs, fx, a);
        to (secondOnly, x == xs, fx, b);
    }
    for (int x = last; x >= xs; x -= spectrumColumnStep)
    {
        const auto [a, b] = rows (x);
        const float fx = static_cast<float> (x);
        firstOnly.lineTo (fx, std::max (a, b));
        secondOnly.lineTo (fx, std::max (a, b));
    }
    shared.lineTo (static_cast<float> (xe), plot.getBottom());
    shared.lineTo (static_cast<float> (xs), plot.getBottom());
    for (auto* path : { &shared, &firstOnly, &secondOnly })
        path->closeSubPath();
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
