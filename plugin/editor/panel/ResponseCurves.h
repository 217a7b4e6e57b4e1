#pragma once

#include "dsp/StripSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The EQ graph's response curves: the level of each second-order section at a fixed
    design rate, summed along the strip's chain, and the column paths the panel strokes.
    The sections are the audio path's own (dsp/SectionDesign.h) designed at 48 kHz, so
    the curve reads the same at any host rate. */
namespace kelm::graph
{
/** The sample rate the drawn sections are designed and evaluated at. */
inline constexpr float curveDesignRate = 48000.0f;
/** |D|² is floored here before dividing, and a power ratio below it reads silentDb. */
inline constexpr float silentPowerRatio = 1.0e-20f;
inline constexpr float silentDb = -200.0f;
/** The X mode curve is framed by a fixed high-pass at 20 Hz and low-pass at 20 kHz of
    this Q. */
inline constexpr float framePassQ = 0.707f;

/** The frequencies a curve column is evaluated at are kept within these. */
inline constexpr float curveLowestFreq = 5.0f;
inline constexpr float curveHighestFreq = 23500.0f;
/** Levels are drawn at most curveCeilingDb high; below curveFloorDb the curve drops to
    curveBelowFloorHalfHeights half-heights under the 0 dB line. */
inline constexpr float curveCeilingDb = 60.0f;
inline constexpr float curveFloorDb = -60.0f;
inline constexpr float curveBelowFloorHalfHeights = 4.0f;

/** The drawn sections are designed and evaluated in double precision: in single
    precision 1 − 2 cos ω + cos 2ω, the high-pass numerator, cancels to noise below about
    100 Hz at 48 kHz, and the curve's low end turns ragged. */
using CurveReal = double;

/** One second-order section, b over a, a0 not necessarily 1. */
struct Section
{
    CurveReal b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

/** cos and sin of ω and 2ω for one frequency, shared by every section of a column. */
struct ColumnTrig
{
    CurveReal cos1, sin1, cos2, sin2;
};

ColumnTrig columnTrig (float freq) noexcept;
/** 10·log10 (|N|² / |D|²) of one section; silentDb when the ratio is below silentPowerRatio. */
float sectionDb (const Section&, const ColumnTrig&) noexcept;

Section highPassSection (float freq, float q) noexcept;
Section lowPassSection (float freq, float q) noexcept;
Section bellSection (float freq, float gainDb, float q) noexcept;
/** The shelves normalised to 0 dB at the pivot, as the audio path's tilts. */
Section bassTiltSection (float freq, float gainDb) noexcept;
Section trebleTiltSection (float freq, float gainDb) noexcept;

/** The sections of one curve, designed once and evaluated at every column. */
struct Chain
{
    static constexpr int maxSections = 5;
    std::array<Section, maxSections> sections{};
    int count = 0;

    void add (const Section& s) noexcept
    {
        jassert (count < maxSections);
        sections[static_cast<size_t> (count++)] = s;
    }
    float db (const ColumnTrig&) const noexcept;
    float db (float freq) const noexcept { return db (columnTrig (freq)); }
};

/** High-pass, bell and low-pass in cascade: the strip in P mode. */
Chain parametricChain (const StripSettings&) noexcept;
/** Bass tilt, bell, treble tilt and the fixed 20 Hz high-pass and 20 kHz low-pass: the
    strip in X mode; a tilt below the audio path's identity threshold is left out (0 dB). */
Chain tiltChain (const StripSettings&) noexcept;
/** The strip's chain in its own mode. */
Chain stripChain (const StripSettings&) noexcept;

//==============================================================================
/** The whole-pixel area a curve is drawn in: the area's x, y, width and height each
    rounded. Nothing is drawn when it is less than a pixel wide. */
juce::Rectangle<int> curveArea (juce::Rectangle<float> area) noexcept;
/** The frequency of column x (area.getX() … area.getRight()): 20 Hz … 20 kHz
    logarithmically, kept within curveLowestFreq … curveHighestFreq. */
float curveColumnFrequency (juce::Rectangle<int> area, int x) noexcept;
/** The chain's level at column x. */
float curveColumnDb (const Chain&, juce::Rectangle<int> area, int x) noexcept;
/** Where a level is drawn: levelRangeDb per half-height around the area's middle line, at
    most curveCeilingDb high, and far below the area under curveFloorDb. */
float curveLevelY (juce::Rectangle<int> area, float db) noexcept;

/** Fills `path` (cleared first, so one path serves every repaint) with the chain's
    curve across the area, one point per column. */
void buildCurve (juce::Path& path, juce::Rectangle<float> area, const Chain&);
/** buildCurve with the strip's chain in its own mode. */
void buildStripCurve (juce::Path& path, juce::Rectangle<float> area, const StripSettings&);

/** How a curve is stroked at the given thickness. */
juce::PathStrokeType curveStroke (float thickness) noexcept;
/** Strokes a curve clipped to its area (curveArea of the area it was built for). */
void strokeCurve (juce::Graphics&, const juce::Path&, juce::Rectangle<int> area, juce::Colour,
                  float thickness);
/** Fills a curve already stroked (curveStroke) clipped to its area: the same pixels as
    strokeCurve, without stroking again. */
void fillCurve (juce::Graphics&, const juce::Path& stroked, juce::Rectangle<int> area, juce::Colour);

/** A frequency for the read-out: "20 Hz", "999 Hz" below 1 kHz (whole hertz, halves
    away from zero), "1.00 kHz", "20.00 kHz" from 1 kHz on. */
juce::String formatFreq (float hz);
} // namespace kelm::graph
