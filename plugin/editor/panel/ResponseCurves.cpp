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
constexpr CurveReal twoPi = design::twoPi;
constexpr CurveReal pi = 0.5 * twoPi;
constexpr CurveReal shelfSlope = design::shelfSlope;

CurveReal angularFrequency (float freq) noexcept
{
    return twoPi * static_cast<CurveReal> (freq) / static_cast<CurveReal> (curveDesignRate);
}

/** The high-pass and low-pass share K = tan (π f / rate), the normaliser n and the
    denominator; kOverQ is K / Q. */
struct PassTerms
{
    CurveReal k, n, a1, a2;
};

PassTerms passTerms (CurveReal k, CurveReal kOverQ) noexcept
{
    const CurveReal n = 1.0 + kOverQ + k * k;
    return { k, n, 2.0 * (k * k - 1.0) / n, (1.0 - kOverQ + k * k) / n };
}

CurveReal passK (float freq) noexcept
{
    return std::tan (pi * static_cast<CurveReal> (freq) / static_cast<CurveReal> (curveDesignRate));
}

Section highPassFrom (const PassTerms& t) noexcept
{
    return { 1.0 / t.n, -2.0 / t.n, 1.0 / t.n, 1.0, t.a1, t.a2 };
}

Section lowPassFrom (const PassTerms& t) noexcept
{
    const CurveReal k2 = t.k * t.k;
    return { k2 / t.n, 2.0 * k2 / t.n, k2 / t.n, 1.0, t.a1, t.a2 };
}

Section tiltSection (float freq, CurveReal A) noexcept
{
    const CurveReal w = angularFrequency (freq);
    const CurveReal c = std::cos (w);
    const CurveReal alpha = shelfSlope * std::sin (w);
    const CurveReal beta = 2.0 * std::sqrt (A) * alpha;
    const CurveReal n = (A + 1.0) + (A - 1.0) * c + beta;
    return { ((A + 1.0) - (A - 1.0) * c + beta) / n, 2.0 * ((A - 1.0) - (A + 1.0) * c) / n,
             ((A + 1.0) - (A - 1.0) * c - beta) / n, 1.0,
             -2.0 * ((A - 1.0) + (A + 1.0) * c) / n, ((A + 1.0) + (A - 1.0) * c - beta) / n };
}

bool tiltIsIdentity (float gainDb) noexcept
{
    return std::abs (gainDb) < design::tiltIdentityDb;
}
} // namespace

ColumnTrig columnTrig (float freq) noexcept
{
    const CurveReal w = angularFrequency (freq);
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

float sectionDb (const Section& s, const ColumnTrig& c) noexcept
{
    const CurveReal nRe = s.b0 + s.b1 * c.cos1 + s.b2 * c.cos2;
    const CurveReal nIm = s.b1 * c.sin1 + s.b2 * c.sin2;
    const CurveReal dRe = s.a0 + s.a1 * c.cos1 + s.a2 * c.cos2;
    const CurveReal dIm = s.a1 * c.sin1 + s.a2 * c.sin2;
    const CurveReal floor = silentPowerRatio;
    const CurveReal ratio = (nRe * nRe + nIm * nIm) / std::max (dRe * dRe + dIm * dIm, floor);
    return ratio < floor ? silentDb : static_cast<float> (10.0 * std::log10 (ratio));
}

Section highPassSection (float freq, float q) noexcept
{
    const CurveReal k = passK (freq);
    return highPassFrom (passTerms (k, k / q));
}

Section lowPassSection (float freq, float q) noexcept
{
    const CurveReal k = passK (freq);
    return lowPassFrom (passTerms (k, k / q));
}

Section bellSection (float freq, float gainDb, float q) noexcept
{
    const CurveReal A = std::pow (10.0, gainDb / 40.0);
    const CurveReal w = angularFrequency (freq);
    const CurveReal alpha = std::sin (w) / (2.0 * q);
    const CurveReal b1 = -2.0 * std::cos (w);
    return { 1.0 + alpha * A, b1, 1.0 - alpha * A, 1.0 + alpha / A, b1, 1.0 - alpha / A };
}

Section bassTiltSection (float freq, float gainDb) noexcept
{
    return tiltIsIdentity (gainDb) ? Section{} : tiltSection (freq, std::pow (10.0, gainDb / 20.0));
}

Section trebleTiltSection (float freq, float gainDb) noexcept
{
    return tiltIsIdentity (gainDb) ? Section{} : tiltSection (freq, std::pow (10.0, -gainDb / 20.0));
}

float Chain::db (const ColumnTrig& c) const noexcept
{
    float sum = 0.0f;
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
    if (! tiltIsIdentity (p.bassGainDb))
        chain.add (bassTiltSection (p.bassFreq, p.bassGainDb));
    chain.add (bellSection (p.bellFreq, p.bellGainDb, p.bellQ));
    if (! tiltIsIdentity (p.trebleGainDb))
        chain.add (trebleTiltSection (p.trebleFreq, p.trebleGainDb));

    const CurveReal kLow = passK (limits::minFreq);
    chain.add (highPassFrom (passTerms (kLow, kLow * framePassInverseQ)));
    const CurveReal kHigh = passK (limits::maxFreq);
    chain.add (lowPassFrom (passTerms (kHigh, kHigh * framePassInverseQ)));
    return chain;
}

float totalDb (float f, float hpFreq, float lpFreq, float bellFreq, float bellGainDb, float bellQ, float hpQ,
               float lpQ) noexcept
{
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
    const auto rounded = [] (float v) { return static_cast<int> (std::lround (v)); };
    return { rounded (area.getX()), rounded (area.getY()), rounded (area.getWidth()),
             rounded (area.getHeight()) };
}

float curveColumnFrequency (juce::Rectangle<int> area, int x) noexcept
{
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
    const float halfHeights =
        db < curveFloorDb ? curveBelowFloorHalfHeights : std::min (db, curveCeilingDb) / -levelRangeDb;
    const float h = static_cast<float> (area.getHeight());
    return static_cast<float> (area.getY()) + std::floor (h * 0.5f) + halfHeights * (h * 0.5f);
}

void buildCurve (juce::Path& path, juce::Rectangle<float> area, const Chain& chain)
{
    path.clear();
    const auto r = curveArea (area);
    if (r.getWidth() < 1)
        return;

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
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    g.setColour (colour);
    g.strokePath (
        path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::String formatFreq (float hz)
{
    if (hz < 1000.0f)
        return juce::String (static_cast<int> (std::lround (hz))) + " Hz";
    return juce::String::formatted ("%.2f kHz", static_cast<double> (hz / 1000.0f));
}
} // namespace kelm::graph
