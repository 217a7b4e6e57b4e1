#pragma once

#include "processor/SpectrumTap.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The message-thread side of the spectrum display: switching the tap on and off,
    turning each block the audio thread hands over into decibel bins with a slow
    release, and the outline and fill the EQ graph paints behind its curves. */
namespace kelm::graph
{
inline constexpr int spectrumFftSize = SpectrumTap::size;
/** The bins shown: the non-negative half of the transform. */
inline constexpr int spectrumBins = SpectrumTap::size / 2;
/** Scales a bin's magnitude so a full-scale sine reads 0 dB. */
inline constexpr float spectrumMagnitudeScale = 1.0f / static_cast<float> (spectrumBins);
inline constexpr float spectrumFloorDb = SpectrumTap::floorDb;
/** How far a bin falls per tick when the new block is lower or no block came. */
inline constexpr float spectrumReleaseDb = 1.5f;
/** The frequency read for columns left of the plot. */
inline constexpr float spectrumLeftFreq = 20.000002f;
/** The outline has a point every this many columns. */
inline constexpr int spectrumColumnStep = 2;
/** Nothing is drawn in a plot narrower than this. */
inline constexpr float spectrumMinWidth = 4.0f;
inline constexpr float spectrumOutlineThickness = 1.0f;

using SpectrumBins = float[spectrumBins];

/** Clears the history (every bin at the floor, the ring empty, no block waiting) and
    then lets the audio thread feed the tap. */
void switchSpectrumOn (SpectrumTap&) noexcept;
void switchSpectrumOff (SpectrumTap&) noexcept;

/** One display tick: takes the waiting block if there is one (window, transform, each
    bin rises to its new level at once or falls by spectrumReleaseDb) and hands the
    buffer back; without a block every bin falls towards the floor. Returns whether any
    bin changed. Does not allocate. */
bool tickSpectrum (SpectrumTap&) noexcept;

/** Where f falls among the bins at the given sample rate. */
double spectrumBinPosition (float freq, double sampleRate) noexcept;
/** The frequency shown at column x of a cell cellWidth wide: the graph's axis, held at
    20 kHz right of the plot and at spectrumLeftFreq left of it. */
float spectrumColumnFrequency (int cellWidth, float x) noexcept;
/** The level between the two bins around a bin position, linearly; positions beyond
    the last bin read the last bin. */
float spectrumLevelAt (const SpectrumBins&, double binPosition) noexcept;
/** The level shown at column x (sampleRate above 0). */
float spectrumColumnLevel (const SpectrumBins&, int cellWidth, double sampleRate, float x) noexcept;
/** Where a level is drawn in the plot: the floor at the bottom, 0 dB and above at the top. */
float spectrumLevelY (juce::Rectangle<float> plot, float db) noexcept;

/** An outline's heights: the y of its point k, at x = left + k * spectrumColumnStep. */
struct SpectrumTops
{
    float left = 0.0f;
    std::vector<float> y;
};

/** Finds the outline's heights (a point every spectrumColumnStep columns across the
    plot), clearing `tops` first so that it serves every repaint. Returns false, with
    `tops` empty, when there is no sample rate or the plot is narrower than
    spectrumMinWidth. */
bool buildSpectrumTops (SpectrumTops& tops, const SpectrumBins&, juce::Rectangle<float> plot, int cellWidth,
                        double sampleRate);
/** The outline's height at x, on the straight line between the points around it, and
    that of the first or last point beyond them. `tops` has at least one point. */
float spectrumTopAt (const SpectrumTops&, float x) noexcept;

/** The fills' colours: each spectrum's own, and the one where both lie. */
struct SpectrumFillColours
{
    juce::Colour first, second, shared;
};
SpectrumFillColours spectrumFillColours (juce::Colour firstBase, juce::Colour secondBase);

/** Fills the plot under one spectrum's outline, or under two shown together, one column
    of device pixels at a time: where both lie in the shared colour, and between the two
    outlines in the higher one's own, so that no pixel is filled twice. A column's edge
    is its outline's height at the column's centre, anti-aliased; the columns are counted
    from the plot's left edge, and only those inside the clip are drawn. Either spectrum
    may be null. Does not allocate. */
void paintSpectrumFills (juce::Graphics&, const SpectrumTops* first, const SpectrumTops* second,
                         juce::Rectangle<float> plot, const SpectrumFillColours&);
/** The colour of the shared fill: the second spectrum's fill over the first one's. */
juce::Colour sharedSpectrumFill (juce::Colour first, juce::Colour second);

/** Draws the outline of `tops` with a pen spectrumOutlineThickness wide, one column of
    device pixels at a time from the first point to the last: a column covers the
    outline's heights over the pen's width around the column (or the column's own, when
    wider), and half the pen above and below them, anti-aliased at its ends. Only the
    columns inside the clip are drawn. Does not allocate. */
void paintSpectrumOutline (juce::Graphics&, const SpectrumTops&, juce::Colour);
} // namespace kelm::graph
