/*
 * Draws the strip's filter response as the EQ graph's curve. Each mode's chain is built once from
 * the audio path's section designs at curveDesignRate. buildCurve then walks the rounded curve
 * area one whole pixel column at a time: the column's frequency gives one ColumnTrig shared by
 * every section, the sections' decibel levels are summed, and curveLevelY turns the sum into a
 * row. strokeCurve and fillCurve paint the resulting path clipped to that same rounded area.
 */
#include "editor/panel/ResponseCurves.h"

#include "dsp/Parameters.h"
#include "dsp/SectionDesign.h"
#include "editor/panel/GraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelm::graph
{
namespace
{
// ω = 2πf / curveDesignRate in radians per sample, in double precision; for example, 12 kHz gives
// π/2, so cos ω = 0 and cos 2ω = −1.
CurveReal angularFrequency (float freq) noexcept
{
    return design::twoPi * static_cast<CurveReal> (freq) / static_cast<CurveReal> (curveDesignRate);
}

/** The audio path's section as the curve evaluates it (a0 = 1). */
Section sectionOf (const BiquadCoeffs& c) noexcept
{
    return { c.b0, c.b1, c.b2, 1.0, c.a1, c.a2 };
}

bool tiltIsIdentity (float gainDb) noexcept
{
    return std::abs (gainDb) < design::tiltIdentityDb;
}
} // namespace

ColumnTrig columnTrig (float freq) noexcept
{
    const CurveReal w = angularFrequency (freq);
    // Taken once per column, so evaluating each section needs only multiplies and adds; 2ω gets
    // its own cos and sin rather than coming from double-angle identities.
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

float sectionDb (const Section& s, const ColumnTrig& c) noexcept
{
    // Real and imaginary parts of b0 + b1·e^(−jω) + b2·e^(−2jω); the imaginary sign is dropped
    // because only the squared magnitude is used.
    const CurveReal nRe = s.b0 + s.b1 * c.cos1 + s.b2 * c.cos2;
    const CurveReal nIm = s.b1 * c.sin1 + s.b2 * c.sin2;
    const CurveReal dRe = s.a0 + s.a1 * c.cos1 + s.a2 * c.cos2;
    const CurveReal dIm = s.a1 * c.sin1 + s.a2 * c.sin2;
    const CurveReal floor = silentPowerRatio;
    // The denominator's power is floored so a pole on the unit circle cannot divide by zero; for
    // example, |N|² = 1e-22 over |D|² = 1 falls under the floor and reads silentDb rather than
    // −220 dB.
    const CurveReal ratio = (nRe * nRe + nIm * nIm) / std::max (dRe * dRe + dIm * dIm, floor);
    return ratio < floor ? silentDb : static_cast<float> (10.0 * std::log10 (ratio));
}

Section highPassSection (float freq, float q) noexcept
{
    return sectionOf (design::highPass (freq, q, curveDesignRate));
}

Section lowPassSection (float freq, float q) noexcept
{
    return sectionOf (design::lowPass (freq, q, curveDesignRate));
}

Section bellSection (float freq, float gainDb, float q) noexcept
{
    return sectionOf (design::bell (freq, gainDb, q, curveDesignRate));
}

Section bassTiltSection (float freq, float gainDb) noexcept
{
    return sectionOf (design::bassTilt (freq, gainDb, curveDesignRate));
}

Section trebleTiltSection (float freq, float gainDb) noexcept
{
    return sectionOf (design::trebleTilt (freq, gainDb, curveDesignRate));
}

float Chain::db (const ColumnTrig& c) const noexcept
{
    float sum = 0.0f;
    // Levels in decibels add because the sections are in cascade, so the chain's magnitude is the
    // product of theirs.
    for (int i = 0; i < count; ++i)
        sum += sectionDb (sections[static_cast<size_t> (i)], c);
    return sum;
}

Chain parametricChain (const StripSettings& s) noexcept
{
    Chain chain;
    // P mode always has exactly three sections, in this order.
    chain.add (highPassSection (s.hp, s.hpQ));
    chain.add (bellSection (s.midF, s.midG, s.midQ));
    chain.add (lowPassSection (s.lp, s.lpQ));
    return chain;
}

Chain tiltChain (const StripSettings& s) noexcept
{
    Chain chain;
    // A tilt whose |gain| is under design::tiltIdentityDb is left out, so the X chain holds three
    // to five sections and never exceeds maxSections.
    if (! tiltIsIdentity (s.bassTiltG))
        chain.add (bassTiltSection (s.bassTiltF, s.bassTiltG));
    chain.add (bellSection (s.midF, s.midG, s.midQ));
    if (! tiltIsIdentity (s.trebTiltG))
        chain.add (trebleTiltSection (s.trebTiltF, s.trebTiltG));

    // The fixed frame passes are added in every X chain, whatever the tilts.
    chain.add (highPassSection (limits::minFreq, framePassQ));
    chain.add (lowPassSection (limits::maxFreq, framePassQ));
    return chain;
}

Chain stripChain (const StripSettings& s) noexcept
{
    return s.isModeX() ? tiltChain (s) : parametricChain (s);
}

//==============================================================================
juce::Rectangle<int> curveArea (juce::Rectangle<float> area) noexcept
{
    // std::lround rounds halves away from zero; for example, x 10.5 becomes 11 and width 99.5
    // becomes 100.
    const auto rounded = [] (float v) { return static_cast<int> (std::lround (v)); };
    return { rounded (area.getX()), rounded (area.getY()), rounded (area.getWidth()),
             rounded (area.getHeight()) };
}

float curveColumnFrequency (juce::Rectangle<int> area, int x) noexcept
{
    // t is 0 at the left column and 1 at area.getRight(); for example, with width 200, column left
    // + 100 gives t = 0.5.
    const float t = static_cast<float> (x - area.getX()) / static_cast<float> (area.getWidth());
    const float f = positionFrequency (t);
    return f < curveLowestFreq ? curveLowestFreq : std::min (f, curveHighestFreq);
}

float curveColumnDb (const Chain& chain, juce::Rectangle<int> area, int x) noexcept
{
    return chain.db (curveColumnFrequency (area, x));
}

float curveLevelY (juce::Rectangle<int> area, float db) noexcept
{
    // Below the floor, as many levelRangeDb under the line as curveBelowFloorHalfHeights.
    const float limited =
        db < curveFloorDb ? curveBelowFloorHalfHeights * -levelRangeDb : std::min (db, curveCeilingDb);
    const float h = static_cast<float> (area.getHeight());
    // The middle line sits on a whole row: a height of 101 puts it 50 rows below the top, not
    // 50.5.
    return levelRow (static_cast<float> (area.getY()) + std::floor (h * 0.5f), h * 0.5f, limited);
}

void buildCurve (juce::Path& path, juce::Rectangle<float> area, const Chain& chain)
{
    path.clear();
    const auto r = curveArea (area);
    // A zero-width area leaves the path empty.
    if (r.getWidth() < 1)
        return;

    // The right edge is included, so an area w wide gets w + 1 points that reach both edges.
    for (int x = r.getX(); x <= r.getRight(); ++x)
    {
        const juce::Point<float> p{ static_cast<float> (x), curveLevelY (r, curveColumnDb (chain, r, x)) };
        if (x == r.getX())
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

void buildStripCurve (juce::Path& path, juce::Rectangle<float> area, const StripSettings& settings)
{
    buildCurve (path, area, stripChain (settings));
}

juce::PathStrokeType curveStroke (float thickness) noexcept
{
    return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> area, juce::Colour colour,
                  float thickness)
{
    // The saved state restores the clip and colour when the call returns, so the caller's graphics
    // state is unchanged.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (colour);
    g.strokePath (path, curveStroke (thickness));
}

void fillCurve (juce::Graphics& g, const juce::Path& stroked, juce::Rectangle<int> area, juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (colour);
    g.fillPath (stroked);
}

juce::String formatFreq (float hz)
{
    if (hz < 1000.0f)
        return juce::String (static_cast<int> (std::lround (hz))) + " Hz";
    // From 1 kHz on, two decimals of kilohertz; for example, 2500 Hz reads "2.50 kHz".
    return juce::String::formatted ("%.2f kHz", static_cast<double> (hz / 1000.0f));
}
} // namespace kelm::graph
