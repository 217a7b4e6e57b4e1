/*
 * Computes the magnitude response of the EQ's biquad sections at display frequencies and turns it
 * into a drawable curve. Section builders give coefficients for high-pass, low-pass, bell and tilt
 * filters. A Chain sums the dB of its sections at a frequency, using the cos and sin terms held in
 * ColumnTrig. parametricChain and tiltChain assemble the two modes. buildCurve samples one
 * frequency per pixel column on a logarithmic axis, maps each dB to a y and joins the points into
 * a path, which strokeCurve draws clipped to the area.
 */
#include "ResponseCurves.h"

#include "GraphGeometry.h"
#include "Parameters.h"
#include "dsp/SectionDesign.h"

#include <algorithm>
#include <cmath>

namespace kelm::graph
{
namespace
{
constexpr float twoPi = static_cast<float> (design::twoPi);
constexpr float pi = 0.5f * twoPi;
constexpr float shelfSlope = static_cast<float> (design::shelfSlope);

// Radians per sample at curveDesignRate.
float angularFrequency (float freq) noexcept
{
    return twoPi * freq / curveDesignRate;
}

/** The high-pass and low-pass share K = tan (π f / rate), the normaliser n and the
    denominator; kOverQ is K / Q. */
struct PassTerms
{
    float k, n, a1, a2;
};

// Worked: for K = 1 and Q = 0.707 (kOverQ ≈ 1.414), n ≈ 3.414, a1 = 0 and a2 ≈ 0.172.
PassTerms passTerms (float k, float kOverQ) noexcept
{
    const float n = 1.0f + kOverQ + k * k;
    return { k, n, 2.0f * (k * k - 1.0f) / n, (1.0f - kOverQ + k * k) / n };
}

// The bilinear-transform prewarp: K grows without bound as freq nears half of curveDesignRate.
float passK (float freq) noexcept
{
    return std::tan (pi * freq / curveDesignRate);
}

Section highPassFrom (const PassTerms& t) noexcept
{
    // Numerator 1, −2, 1 over n puts a zero at DC, so the high-pass is silent at 0 Hz; a0 is 1
    // because passTerms already divided the denominator by n.
    return { 1.0f / t.n, -2.0f / t.n, 1.0f / t.n, 1.0f, t.a1, t.a2 };
}

Section lowPassFrom (const PassTerms& t) noexcept
{
    const float k2 = t.k * t.k;
    // K² weighting of 1, 2, 1 puts the low-pass zeros at half the design rate.
    return { k2 / t.n, 2.0f * k2 / t.n, k2 / t.n, 1.0f, t.a1, t.a2 };
}

Section tiltSection (float freq, float A) noexcept
{
    const float w = angularFrequency (freq);
    const float c = std::cos (w);
    const float alpha = shelfSlope * std::sin (w);
    const float beta = 2.0f * std::sqrt (A) * alpha;
    const float n = (A + 1.0f) + (A - 1.0f) * c + beta;
    // Every coefficient is divided by n, so a0 comes out as 1.
    return { ((A + 1.0f) - (A - 1.0f) * c + beta) / n,  2.0f * ((A - 1.0f) - (A + 1.0f) * c) / n,
             ((A + 1.0f) - (A - 1.0f) * c - beta) / n,  1.0f,
             -2.0f * ((A - 1.0f) + (A + 1.0f) * c) / n, ((A + 1.0f) + (A - 1.0f) * c - beta) / n };
}

bool tiltIsIdentity (float gainDb) noexcept
{
    // A tilt of smaller magnitude than tiltIdentityDb counts as flat.
    return std::abs (gainDb) < design::tiltIdentityDb;
}
} // namespace

ColumnTrig columnTrig (float freq) noexcept
{
    const float w = angularFrequency (freq);
    return { std::cos (w), std::sin (w), std::cos (2.0f * w), std::sin (2.0f * w) };
}

float sectionDb (const Section& s, const ColumnTrig& c) noexcept
{
    // Numerator and denominator are evaluated on the unit circle from the precomputed cos and sin
    // of w and 2w. Only squared magnitudes are used, so the sign of the imaginary parts does not
    // matter.
    const float nRe = s.b0 + s.b1 * c.cos1 + s.b2 * c.cos2;
    const float nIm = s.b1 * c.sin1 + s.b2 * c.sin2;
    const float dRe = s.a0 + s.a1 * c.cos1 + s.a2 * c.cos2;
    const float dIm = s.a1 * c.sin1 + s.a2 * c.sin2;
    // The denominator power is floored at silentPowerRatio before dividing, and a ratio below that
    // floor reads as silentDb rather than an unbounded negative log.
    const float ratio = (nRe * nRe + nIm * nIm) / std::max (dRe * dRe + dIm * dIm, silentPowerRatio);
    return ratio < silentPowerRatio ? silentDb : 10.0f * std::log10 (ratio);
}

Section highPassSection (float freq, float q) noexcept
{
    const float k = passK (freq);
    return highPassFrom (passTerms (k, k / q));
}

Section lowPassSection (float freq, float q) noexcept
{
    const float k = passK (freq);
    return lowPassFrom (passTerms (k, k / q));
}

Section bellSection (float freq, float gainDb, float q) noexcept
{
    // A is 10^(dB/40), the square root of the linear gain, split between numerator and
    // denominator; +12 dB gives A ≈ 1.995. a0 is left unnormalised, which sectionDb handles
    // because it uses a0.
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float w = angularFrequency (freq);
    const float alpha = std::sin (w) / (2.0f * q);
    const float b1 = -2.0f * std::cos (w);
    return { 1.0f + alpha * A, b1, 1.0f - alpha * A, 1.0f + alpha / A, b1, 1.0f - alpha / A };
}

Section bassTiltSection (float freq, float gainDb) noexcept
{
    return tiltIsIdentity (gainDb) ? Section{} : tiltSection (freq, std::pow (10.0f, gainDb / 20.0f));
}

Section trebleTiltSection (float freq, float gainDb) noexcept
{
    // The treble tilt passes the reciprocal of the linear gain: +6 dB gives A ≈ 0.501 here,
    // against ≈ 1.995 for the bass.
    return tiltIsIdentity (gainDb) ? Section{} : tiltSection (freq, std::pow (10.0f, -gainDb / 20.0f));
}

float Chain::db (const ColumnTrig& c) const noexcept
{
    float sum = 0.0f;
    // Sections in cascade multiply, so their dB add.
    for (int i = 0; i < count; ++i)
        sum += sectionDb (sections[static_cast<size_t> (i)], c);
    return sum;
}

Chain parametricChain (const ParametricSettings& p) noexcept
{
    Chain chain;
    chain.add (highPassSection (p.hpFreq, p.hpQ));
    chain.add (bellSection (p.bellFreq, p.bellGainDb, p.bellQ));
    chain.add (lowPassSection (p.lpFreq, p.lpQ));
    return chain;
}

Chain tiltChain (const TiltSettings& p) noexcept
{
    Chain chain;
    // Flat tilts are left out of the chain rather than added as sections.
    if (! tiltIsIdentity (p.bassGainDb))
        chain.add (bassTiltSection (p.bassFreq, p.bassGainDb));
    chain.add (bellSection (p.bellFreq, p.bellGainDb, p.bellQ));
    if (! tiltIsIdentity (p.trebleGainDb))
        chain.add (trebleTiltSection (p.trebleFreq, p.trebleGainDb));

    const float kLow = passK (limits::minFreq);
    // A fixed high-pass at limits::minFreq and low-pass at limits::maxFreq frame the tilt
    // response. framePassInverseQ is multiplied into K, so it acts as 1/Q.
    chain.add (highPassFrom (passTerms (kLow, kLow * framePassInverseQ)));
    const float kHigh = passK (limits::maxFreq);
    chain.add (lowPassFrom (passTerms (kHigh, kHigh * framePassInverseQ)));
    return chain;
}

float totalDb (float f, float hpFreq, float lpFreq, float bellFreq, float bellGainDb, float bellQ, float hpQ,
               float lpQ) noexcept
{
    // Each call builds the whole chain again before evaluating it at f.
    return parametricChain ({ hpFreq, lpFreq, bellFreq, bellGainDb, bellQ, hpQ, lpQ }).db (f);
}

float xModeDb (float f, float bassFreq, float bassGainDb, float bellFreq, float bellGainDb, float bellQ,
               float trebleFreq, float trebleGainDb) noexcept
{
    return tiltChain ({ bassFreq, bassGainDb, bellFreq, bellGainDb, bellQ, trebleFreq, trebleGainDb }).db (f);
}

//==============================================================================
juce::Rectangle<int> curveArea (juce::Rectangle<float> area) noexcept
{
    // Rounds each field half away from zero, so a width of 99.5 becomes 100.
    const auto rounded = [] (float v) { return static_cast<int> (std::lround (v)); };
    return { rounded (area.getX()), rounded (area.getY()), rounded (area.getWidth()),
             rounded (area.getHeight()) };
}

float curveColumnFrequency (juce::Rectangle<int> area, int x) noexcept
{
    // t runs from 0 at the left edge towards 1 at the right. The frequency is then clamped to
    // curveLowestFreq … curveHighestFreq.
    const float t = static_cast<float> (x - area.getX()) / static_cast<float> (area.getWidth());
    const float f = std::pow (10.0f, log10AxisMinFreq + axisDecades * t);
    return f < curveLowestFreq ? curveLowestFreq : std::min (f, curveHighestFreq);
}

float curveColumnDb (const Chain& chain, juce::Rectangle<int> area, int x) noexcept
{
    return chain.db (curveColumnFrequency (area, x));
}

float curveLevelY (juce::Rectangle<int> area, float db) noexcept
{
    // Below curveFloorDb the point goes to a fixed offset. Otherwise dB, capped at curveCeilingDb,
    // is divided by −levelRangeDb, so boosts rise above the centre line. If levelRangeDb were 24,
    // +12 dB would give −0.5 half-heights, a quarter of the height above the centre.
    const float halfHeights =
        db < curveFloorDb ? curveBelowFloorHalfHeights : std::min (db, curveCeilingDb) / -levelRangeDb;
    const float h = static_cast<float> (area.getHeight());
    // The centre line is floored to a whole pixel; a height of 101 puts it 50 px below the top.
    return static_cast<float> (area.getY()) + std::floor (h * 0.5f) + halfHeights * (h * 0.5f);
}

void buildCurve (juce::Path& path, juce::Rectangle<float> area, const Chain& chain)
{
    path.clear();
    const auto r = curveArea (area);
    // A width rounding to zero or less leaves the path empty.
    if (r.getWidth() < 1)
        return;

    // Includes the right edge, so an area w columns wide gives w + 1 points.
    for (int x = r.getX(); x <= r.getRight(); ++x)
    {
        const juce::Point<float> p{ static_cast<float> (x), curveLevelY (r, curveColumnDb (chain, r, x)) };
        if (x == r.getX())
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

void buildParametricCurve (juce::Path& path, juce::Rectangle<float> area, const ParametricSettings& settings)
{
    buildCurve (path, area, parametricChain (settings));
}

void buildTiltCurve (juce::Path& path, juce::Rectangle<float> area, const TiltSettings& settings)
{
    buildCurve (path, area, tiltChain (settings));
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> area, juce::Colour colour,
                  float thickness)
{
    // The saved state restores the clip and colour after stroking, so the clip to area does not
    // carry into later painting.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (colour);
    g.strokePath (
        path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::String formatFreq (float hz)
{
    // Below 1000 Hz the value shows as whole hertz, so 440.4 shows 440 Hz and 999.6 shows 1000 Hz.
    // From 1000 Hz it shows kHz with two decimals, so 2500 shows 2.50 kHz.
    if (hz < 1000.0f)
        return juce::String (static_cast<int> (std::lround (hz))) + " Hz";
    return juce::String::formatted ("%.2f kHz", static_cast<double> (hz / 1000.0f));
}
} // namespace kelm::graph
