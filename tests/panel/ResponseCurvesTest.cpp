/*
 * Checks the drawn equaliser curves against the audio path's filter designs and against the
 * graph's pixel mapping. The reference evaluates each BiquadCoeffs on the unit circle in double
 * precision and sums the decibels over a log sweep from 20 Hz to 20 kHz. tiltChain (X mode) and
 * parametricChain (P mode) are compared with that sum. Smaller tests pin sectionDb's flat and
 * degenerate cases, formatFreq's rounding, and the column-to-frequency and decibel-to-height maps.
 * The last test covers buildCurve and buildStripCurve: their point count, their reuse of storage
 * and their empty result.
 */
#include "editor/panel/ResponseCurves.h"
#include "AudioThreadGuard.h"
#include "dsp/SectionDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace kelm::graph;

namespace
{
// Both the curve and the audio designs are evaluated at this one rate.
constexpr double rate = 48000.0;

/** How closely the drawn curve follows the audio path's sections, over the whole axis:
    the curve is evaluated in double precision, so even at 20 Hz, where cos ω lies within
    1e-5 of 1, nothing cancels away (a single-precision curve was off by a tenth of a
    decibel there and ragged on screen). */
constexpr double tolerance = 0.001;

double toleranceAt (float)
{
    return tolerance;
}

/** The audio path's section at f, in double precision. */
std::complex<double> response (const kelm::BiquadCoeffs& c, double f)
{
    // z1 is e^(−jω) with ω = 2πf/rate; at 1 kHz that gives ω ≈ 0.1309 rad. The denominator's
    // leading 1 means a0 is normalised away.
    const auto z1 = std::polar (1.0, -kelm::design::twoPi * f / rate);
    const auto z2 = z1 * z1;
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

double db (std::complex<double> h)
{
    // Magnitude in decibels; a zero response gives minus infinity.
    return 20.0 * std::log10 (std::abs (h));
}

/** Log-spaced frequencies across the drawn range. */
std::vector<float> sweep()
{
    std::vector<float> f;
    // Gives 61 points at 20 · 1000^(i/60): i = 0 is 20 Hz, i = 30 is about 632.5 Hz and i = 60 is
    // 20 kHz.
    for (int i = 0; i <= 60; ++i)
        f.push_back (20.0f * std::pow (1000.0f, static_cast<float> (i) / 60.0f));
    return f;
}

/** A strip in X mode: bass tilt, bell and treble tilt. */
kelm::StripSettings tilt (float bassF, float bassG, float midF, float midG, float midQ, float trebF,
                          float trebG)
{
    kelm::StripSettings s;
    s.bassTiltF = bassF;
    s.bassTiltG = bassG;
    s.midF = midF;
    s.midG = midG;
    s.midQ = midQ;
    s.trebTiltF = trebF;
    s.trebTiltG = trebG;
    // Setting eqModeX to 1 selects X mode; parametric() leaves it at its default.
    s.eqModeX = 1.0f;
    return s;
}

/** A strip in P mode: high-pass, bell and low-pass. */
kelm::StripSettings parametric (float hp, float hpQ, float midF, float midG, float midQ, float lp, float lpQ)
{
    kelm::StripSettings s;
    s.hp = hp;
    s.hpQ = hpQ;
    s.midF = midF;
    s.midG = midG;
    s.midQ = midQ;
    s.lp = lp;
    s.lpQ = lpQ;
    return s;
}

struct PathPoints
{
    std::vector<juce::Point<float>> points;
    int subPaths = 0;
    bool closed = false;
};

PathPoints pointsOf (const juce::Path& path)
{
    PathPoints out;
    // Counts the sub-paths and records each element's first point, so a polyline yields one point
    // per vertex.
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++out.subPaths;
        if (it.elementType == juce::Path::Iterator::closePath)
            out.closed = true;
        else
            out.points.push_back ({ it.x1, it.y1 });
    }
    return out;
}
} // namespace

TEST (FormatFreq, WholeHertzBelowOneKilohertzAndTwoDecimalsAbove)
{
    struct Case
    {
        float hz;
        const char* text;
    };
    // 20.5 rounds half away from zero to 21. 999.6 is tested against 1 kHz before rounding, so it
    // reads "1000 Hz" rather than "1.00 kHz".
    const Case cases[] = {
        { 20.0f, "20 Hz" },      { 20.5f, "21 Hz" },    // halves away from zero
        { 999.4f, "999 Hz" },    { 999.6f, "1000 Hz" }, // rounds up only after the test against 1 kHz
        { 1000.0f, "1.00 kHz" }, { 1234.5f, "1.23 kHz" }, { 20000.0f, "20.00 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatFreq (c.hz), c.text) << c.hz;
}

TEST (CurveSections, BellAtZeroGainIsExactlyFlat)
{
    for (float q : { 0.3f, 1.0f, 17.31f })
        for (float bellFreq : { 20.0f, 1000.0f, 20000.0f })
        {
            const auto bell = bellSection (bellFreq, 0.0f, q);
            for (float f : sweep())
                ASSERT_EQ (sectionDb (bell, columnTrig (f)), 0.0f)
                    << bellFreq << " Hz, Q " << q << ", at " << f;
        }
}

TEST (CurveSections, SilentRatioReadsAsTwoHundredDecibelsDown)
{
    // A zero numerator reads as silentDb instead of minus infinity.
    const Section zero{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    EXPECT_EQ (sectionDb (zero, columnTrig (1000.0f)), silentDb);

    // A vanishing denominator is floored rather than dividing by zero.
    const Section pole{ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    EXPECT_FLOAT_EQ (sectionDb (pole, columnTrig (1000.0f)), 200.0f);
}

TEST (CurveSections, TiltsBelowTheIdentityThresholdContributeNothing)
{
    struct Case
    {
        float bassDb, trebleDb;
        bool contributes;
    };
    // The identity threshold lies at 0.01 dB. Smaller tilts leave the curve bit-for-bit unchanged,
    // while a tilt of 0.01 dB must move the curve by more than 0.005 dB at both 25 Hz and 18 kHz.
    const Case cases[] = {
        { 0.005f, 0.0f, false }, { -0.005f, 0.0f, false }, { 0.0f, 0.0099f, false }, { 0.01f, 0.0f, true },
        { -0.01f, 0.0f, true },  { 0.0f, 0.01f, true },    { 0.0f, -0.01f, true },
    };
    // Both tilts sit at 1 kHz and the bell is fixed at +3 dB, so only the tilt gains differ
    // between calls.
    const auto level = [] (float f, float bassDb, float trebleDb)
    { return tiltChain (tilt (1000.0f, bassDb, 1000.0f, 3.0f, 1.0f, 1000.0f, trebleDb)).db (f); };

    for (const auto& c : cases)
        for (float f : { 25.0f, 18000.0f })
        {
            const float change = level (f, c.bassDb, c.trebleDb) - level (f, 0.0f, 0.0f);
            if (c.contributes)
                EXPECT_GT (std::abs (change), 0.005f) << c.bassDb << " / " << c.trebleDb << " at " << f;
            else
                EXPECT_EQ (change, 0.0f) << c.bassDb << " / " << c.trebleDb << " at " << f;
        }
}

TEST (CurveChains, XModeMatchesTheAudioPathsDesignsAtTheDesignRate)
{
    // The settings reach the extremes: tilts at 20 Hz and 20 kHz, Q of 0.3 and 17.31, and
    // zero-gain tilts.
    const kelm::StripSettings settings[] = {
        tilt (200.0f, 6.0f, 1000.0f, -4.0f, 2.0f, 5000.0f, 3.0f),
        tilt (80.0f, -12.0f, 3000.0f, 12.0f, 0.3f, 12000.0f, -12.0f),
        tilt (20.0f, 12.0f, 20000.0f, -12.0f, 17.31f, 20000.0f, 12.0f),
        tilt (1000.0f, 0.0f, 15000.0f, 8.0f, 5.0f, 1000.0f, 0.0f),
    };
    const float fs = static_cast<float> (rate);

    for (const auto& s : settings)
    {
        // In X mode the audio path also runs fixed passes at 20 Hz and 20 kHz with framePassQ, so
        // the drawn curve must include them.
        const kelm::BiquadCoeffs audio[] = {
            kelm::design::bassTilt (s.bassTiltF, s.bassTiltG, fs),
            kelm::design::bell (s.midF, s.midG, s.midQ, fs),
            kelm::design::trebleTilt (s.trebTiltF, s.trebTiltG, fs),
            kelm::design::highPass (20.0f, framePassQ, fs),
            kelm::design::lowPass (20000.0f, framePassQ, fs),
        };
        for (float f : sweep())
        {
            double expected = 0.0;
            for (const auto& section : audio)
                expected += db (response (section, f));
            EXPECT_NEAR (tiltChain (s).db (f), expected, toleranceAt (f))
                << "bass " << s.bassTiltG << ", bell " << s.midF << " Hz, at " << f << " Hz";
        }
    }
}

TEST (CurveChains, ParametricModeIsTheCascadeOfTheAudioPathsSections)
{
    const kelm::StripSettings settings[] = {
        parametric (80.0f, 2.0f, 1000.0f, 9.0f, 0.7f, 8000.0f, 0.5f),
        parametric (300.0f, 0.3f, 150.0f, -12.0f, 17.31f, 3000.0f, 10.0f),
    };
    const float fs = static_cast<float> (rate);
    for (const auto& s : settings)
        for (float f : sweep())
        {
            const double expected = db (response (kelm::design::highPass (s.hp, s.hpQ, fs), f))
                                    + db (response (kelm::design::bell (s.midF, s.midG, s.midQ, fs), f))
                                    + db (response (kelm::design::lowPass (s.lp, s.lpQ, fs), f));
            EXPECT_NEAR (parametricChain (s).db (f), expected, toleranceAt (f))
                << "hp " << s.hp << ", lp " << s.lp << ", at " << f << " Hz";
        }
}

TEST (CurveChains, ParametricModeAgreesWithTheAudioWhereBellAndLowPassAreApart)
{
    // The audio path runs the bell and the low-pass side by side (bell + low-pass − 1);
    // the drawn cascade reads the same while one of them is flat wherever the other acts.
    const float fs = static_cast<float> (rate);
    const auto hp = kelm::design::highPass (30.0f, 0.707f, fs);
    const auto bell = kelm::design::bell (120.0f, 8.0f, 2.0f, fs);
    const auto lp = kelm::design::lowPass (19000.0f, 0.707f, fs);
    // Bound in decibels on the difference the parallel form leaves against the cascade.
    constexpr double crossTerm = 0.1; // what (bell − 1)(low-pass − 1) leaves at most

    for (float f : sweep())
    {
        // The audio response is hp · (bell + lp − 1), not the product of all three.
        const double audio = db (response (hp, f) * (response (bell, f) + response (lp, f) - 1.0));
        EXPECT_NEAR (
            parametricChain (parametric (30.0f, 0.707f, 120.0f, 8.0f, 2.0f, 19000.0f, 0.707f)).db (f), audio,
            crossTerm)
            << f << " Hz";
    }
}

TEST (CurveChains, FlatParametricSetupIsThreeDecibelsDownAtTheCorners)
{
    // With a Q of 0.707 each pass sits 3.01 dB down at its corner, and the 0 dB bell adds nothing
    // at 1 kHz.
    const auto level = [] (float f)
    { return parametricChain (parametric (20.0f, 0.707f, 1000.0f, 0.0f, 1.0f, 20000.0f, 0.707f)).db (f); };
    EXPECT_NEAR (level (20.0f), -3.01, 0.01);
    EXPECT_NEAR (level (20000.0f), -3.01, 0.01);
    EXPECT_NEAR (level (1000.0f), 0.0, tolerance);
}

TEST (CurveColumns, EndsAreTwentyHertzAndTwentyKilohertz)
{
    // Columns run from 68 to 648; the middle one, 358, is the geometric mean √(20 · 20000) ≈
    // 632.456 Hz.
    const juce::Rectangle<int> area{ 68, 10, 580, 201 };
    EXPECT_NEAR (curveColumnFrequency (area, 68), 20.0f, 1.0e-3f);
    EXPECT_NEAR (curveColumnFrequency (area, 648), 20000.0f, 0.5f);
    EXPECT_NEAR (curveColumnFrequency (area, 358), 632.456f, 0.01f);
    // Beyond the area the frequency is held within the evaluated range.
    EXPECT_EQ (curveColumnFrequency (area, -2000), curveLowestFreq);
    EXPECT_EQ (curveColumnFrequency (area, 2000), curveHighestFreq);
}

TEST (CurveColumns, LevelsMapFifteenDecibelsPerHalfHeightWithinTheirLimits)
{
    const juce::Rectangle<int> area{ 68, 10, 580, 201 }; // middle line 110, half-height 100.5
    struct Case
    {
        float db, halfHeights;
    };
    // Each half-height is 15 dB, and the level is clamped at ±60 dB (4 half-heights). −45 dB maps
    // to 3 half-heights, while −80 and −200 dB both clamp to 4.
    const Case cases[] = {
        { 0.0f, 0.0f },   { 15.0f, -1.0f }, { -15.0f, 1.0f }, { 60.0f, -4.0f },  { 80.0f, -4.0f },
        { -60.0f, 4.0f }, { -80.0f, 4.0f }, { -45.0f, 3.0f }, { -200.0f, 4.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (curveLevelY (area, c.db), 110.0f + c.halfHeights * 100.5f) << c.db << " dB";
}

TEST (CurvePath, OnePointPerColumnOverTheRoundedArea)
{
    const auto tilted = tilt (200.0f, 6.0f, 1000.0f, -4.0f, 2.0f, 5000.0f, 3.0f);
    const auto chain = tiltChain (tilted);
    const juce::Rectangle<float> area{ 67.6f, 9.5f, 579.6f, 200.6f };
    const auto r = curveArea (area);
    // The float area is rounded to whole pixels before columns are chosen.
    EXPECT_EQ (r, juce::Rectangle<int> (68, 10, 580, 201));

    juce::Path path;
    buildStripCurve (path, area, tilted);
    const auto drawn = pointsOf (path);
    // 581 points: one for each column from 68 to 648 inclusive.
    ASSERT_EQ (drawn.points.size(), 581u);
    EXPECT_EQ (drawn.subPaths, 1);
    for (int x : { 68, 200, 648 })
    {
        const auto p = drawn.points[static_cast<size_t> (x - 68)];
        EXPECT_EQ (p.x, static_cast<float> (x));
        // Each point's height is that column's level passed through curveLevelY on the rounded
        // area.
        EXPECT_FLOAT_EQ (p.y, curveLevelY (r, curveColumnDb (chain, r, x)));
    }

    // The same path is rebuilt from scratch in its own storage, and left empty for an
    // area under a pixel wide.
    {
        // AudioThreadGuard counts heap allocations in its scope; rebuilding into a path that
        // already holds 581 points must not allocate.
        kelm::test::AudioThreadGuard guard;
        buildCurve (path, area, chain);
        EXPECT_EQ (guard.allocations(), 0);
    }
    EXPECT_EQ (pointsOf (path).points.size(), 581u);
    juce::Path flat = path;
    // Default settings still give a full single sub-path of 581 points.
    buildStripCurve (flat, area, kelm::StripSettings{});
    EXPECT_EQ (pointsOf (flat).points.size(), 581u);
    EXPECT_EQ (pointsOf (flat).subPaths, 1);
    // An area 0.4 px wide has no whole column, so the path is left empty.
    buildCurve (path, { 68.0f, 10.0f, 0.4f, 200.0f }, chain);
    EXPECT_TRUE (path.isEmpty());
}
