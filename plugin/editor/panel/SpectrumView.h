#pragma once

#include "processor/SpectrumTap.h"

#include <juce_graphics/juce_graphics.h>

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

/** Builds the outline (a point every spectrumColumnStep columns across the plot) and
    the fill (the outline closed along the plot's bottom) into the given paths, clearing
    them first so they serve every repaint. Returns false, with both paths empty, when
    there is no sample rate or the plot is narrower than spectrumMinWidth. */
bool buildSpectrumPaths (juce::Path& outline, juce::Path& fill, const SpectrumBins&,
                         juce::Rectangle<float> plot, int cellWidth, double sampleRate);
/** The fills of two spectra shown together, built so that no pixel is filled twice:
    `shared` runs under the lower of the two outlines down to the plot's bottom, and
    `firstOnly` and `secondOnly` from each outline down to the lower one, with a closed
    part for each stretch where that spectrum is the higher and no edges elsewhere. Where
    the outlines cross between two columns, the fills meet at the crossing. Same columns
    and same failures as buildSpectrumPaths. */
bool buildSpectrumPairFills (juce::Path& shared, juce::Path& firstOnly, juce::Path& secondOnly,
                             const SpectrumBins& first, const SpectrumBins& second,
                             juce::Rectangle<float> plot, int cellWidth, double sampleRate);
/** The colour of the shared fill: the second spectrum's fill over the first one's. */
juce::Colour sharedSpectrumFill (juce::Colour first, juce::Colour second);

/** How the outline is stroked. */
juce::PathStrokeType spectrumOutlineStroke() noexcept;
/** Fills the spectrum and its outline, already stroked (spectrumOutlineStroke), in the
    base colour at the display's alphas. */
void paintSpectrum (juce::Graphics&, const juce::Path& strokedOutline, const juce::Path& fill,
                    juce::Colour base);
} // namespace kelm::graph
