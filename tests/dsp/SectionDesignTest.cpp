/*
 * Tests the biquad section designers by comparing each digital magnitude response with a
 * frequency-warped analogue prototype across corners, gains, Qs and sample rates. It then pins
 * exact values at corners, at tilt pivots and at tilt ends, checks that negligible gains give
 * exact pass-through, and checks that corners near or above Nyquist stay stable. The
 * anonymous-namespace helpers map one kind string to both the analogue formula and the design
 * call, so each case row runs through both.
 */
#include "DspTestUtils.h"

#include <gtest/gtest.h>

using namespace kelm;
using kelm::test::magnitudeDb;

namespace
{
// The analogue prototypes the bilinear designs map onto, with the frequency
// warped so that the design corner lands exactly: W = tan(pi f / fs) / tan(pi f0 / fs).
using C = std::complex<double>;

// Bilinear pre-warping: at f equal to f0 the result is exactly 1, the normalised corner of every
// prototype below.
double warped (double f, double f0, double fs)
{
    return std::tan (M_PI * f / fs) / std::tan (M_PI * f0 / fs);
}

double db (C h)
{
    return 20.0 * std::log10 (std::abs (h));
}

// Evaluates the prototype at s = jW. Any kind other than hp, lp or bell is treated as a shelf, and
// the gain sign is flipped for everything but "bass".
double analogueDb (const char* kind, double f, double f0, double g, double q, double fs)
{
    const C s (0.0, warped (f, f0, fs));
    const std::string k (kind);
    if (k == "hp")
        return db (s * s / (s * s + s / q + 1.0));
    if (k == "lp")
        return db (1.0 / (s * s + s / q + 1.0));
    if (k == "bell")
    {
        // With A = 10^(g/40), at s = j the ratio is (jA/q)/(j/(Aq)) = A squared, so the corner
        // gain is exactly g dB; g = 9 gives the 9 dB checked below.
        const double A = std::pow (10.0, g / 40.0);
        return db ((s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0));
    }
    // The shelf tends to A at s = 0 and to 1/A as s grows, and at s = j the numerator and
    // denominator have equal size, so it pivots at 0 dB. For bass with g = 6, A is about 1.995: +6
    // dB low and -6 dB high.
    const double A = std::pow (10.0, (k == "bass" ? g : -g) / 20.0);
    const double r = std::sqrt (A) * std::sqrt (2.0);
    return db ((s * s + r * s + A) / (A * s * s + r * s + 1.0));
}

BiquadCoeffs designed (const char* kind, float f0, float g, float q, float fs)
{
    const std::string k (kind);
    if (k == "hp")
        return design::highPass (f0, q, fs);
    if (k == "lp")
        return design::lowPass (f0, q, fs);
    if (k == "bell")
        return design::bell (f0, g, q, fs);
    if (k == "bass")
        return design::bassTilt (f0, g, fs);
    return design::trebleTilt (f0, g, fs);
}
} // namespace

TEST (SectionDesign, MagnitudeMatchesItsAnaloguePrototype)
{
    struct Case
    {
        const char* kind;
        float f0, gain, q, fs;
    };
    const Case cases[] = {
        { "hp", 80, 0, 0.707f, 48000 },      { "hp", 1000, 0, 4.0f, 44100 },
        { "lp", 8000, 0, 0.707f, 48000 },    { "lp", 18000, 0, 10.0f, 96000 },
        { "lp", 20000, 0, 0.3f, 44100 },     { "bell", 1000, 6, 1.0f, 48000 },
        { "bell", 120, -12, 17.31f, 44100 }, { "bell", 15000, 12, 0.3f, 96000 },
        { "bass", 250, 6, 0, 48000 },        { "bass", 3000, -9, 0, 192000 },
        { "treb", 4000, 6, 0, 48000 },       { "treb", 60, -3, 0, 44100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.kind) + " at " + std::to_string (c.f0) + " Hz, fs "
                      + std::to_string (c.fs));
        const auto coeffs = designed (c.kind, c.f0, c.gain, c.q, c.fs);
        for (const double ratio : { 0.01, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 10.0 })
        {
            const double f = c.f0 * ratio;
            // Skips points near Nyquist, where tan grows without bound. For lp at 20000 Hz and fs
            // 44100 the limit is 19845 Hz, so only ratios below 1.0 are compared.
            if (f >= 0.45 * c.fs)
                continue;
            EXPECT_NEAR (magnitudeDb (coeffs, f, c.fs), analogueDb (c.kind, f, c.f0, c.gain, c.q, c.fs), 1e-6)
                << "at " << f << " Hz";
        }
    }
}

TEST (SectionDesign, DecisiveValuesAtTheCorner)
{
    // For hp and lp at s = j the response reduces to magnitude q, so Q 0.707 gives 20 log10 0.707,
    // about -3.01 dB.
    EXPECT_NEAR (magnitudeDb (design::highPass (100, 0.707f, 48000), 100, 48000), -3.01, 0.01);
    EXPECT_NEAR (magnitudeDb (design::lowPass (5000, 0.707f, 48000), 5000, 48000), -3.01, 0.01);
    EXPECT_NEAR (magnitudeDb (design::bell (1000, 9, 2, 48000), 1000, 48000), 9.0, 1e-9);
    // The DC blocker is pinned by two points: -3 dB at 10 Hz and flat at 1 kHz.
    EXPECT_NEAR (magnitudeDb (design::dcBlocker (48000), 10, 48000), -3.01, 0.01);
    EXPECT_NEAR (magnitudeDb (design::dcBlocker (48000), 1000, 48000), 0.0, 0.001);
}

TEST (SectionDesign, TiltsPivotAtZeroAndReachTheirGainAtTheEnds)
{
    const auto bass = design::bassTilt (250, 6, 48000);
    EXPECT_NEAR (magnitudeDb (bass, 20, 48000), 6.0, 0.1);
    EXPECT_NEAR (magnitudeDb (bass, 250, 48000), 0.0, 1e-9);
    EXPECT_NEAR (magnitudeDb (bass, 20000, 48000), -6.0, 0.1);

    const auto treble = design::trebleTilt (4000, 6, 48000);
    EXPECT_NEAR (magnitudeDb (treble, 20, 48000), -6.0, 0.1);
    EXPECT_NEAR (magnitudeDb (treble, 4000, 48000), 0.0, 1e-9);
    EXPECT_NEAR (magnitudeDb (treble, 20000, 48000), 6.0, 0.1);
}

TEST (SectionDesign, TinyTiltAndZeroBellAreIdentity)
{
    // A bass tilt of 0.005 dB and a treble tilt of -0.009 dB must give exact pass-through
    // coefficients, while a bass tilt of 0.01 dB must not.
    for (const auto& c : { design::bassTilt (250, 0.005f, 48000), design::trebleTilt (4000, -0.009f, 48000) })
    {
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
    EXPECT_NE (design::bassTilt (250, 0.01f, 48000).b1, 0.0);

    // A zero-gain bell must return every sample bit for bit, not merely within a tolerance.
    Biquad bell;
    bell.setCoefficients (design::bell (632.456f, 0, 0.7f, 44100));
    for (const float x : test::noise (256, 3))
        EXPECT_EQ (bell.process (x), x);
}

// Corners at or above half the sample rate make the bilinear formulas meaningless;
// they are designed at the highest safe corner instead, while every corner that
// the parameter range allows at 44.1 kHz and above uses the formula unchanged.
TEST (SectionDesign, CornersNearNyquistStayStableAtEverySampleRate)
{
    for (const float fs : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE ("fs " + std::to_string (fs));
        const bool rangeFits = fs >= 44100.0f;
        // Only from 44.1 kHz up is a 20000 Hz corner kept. At 22050 and 32000 Hz, whose Nyquist
        // frequencies are 11025 and 16000, it is moved.
        EXPECT_EQ (design::designFrequency (20000.0f, fs) == 20000.0, rangeFits);

        for (const auto& c : { design::lowPass (20000, 10, fs), design::highPass (20000, 0.3f, fs),
                               design::bell (20000, 12, 17.31f, fs), design::bell (20000, -12, 0.3f, fs),
                               design::bassTilt (20000, 12, fs), design::trebleTilt (20000, -12, fs) })
        {
            // Both poles inside the unit circle (the stability triangle).
            EXPECT_LT (std::abs (c.a2), 1.0);
            EXPECT_LT (std::abs (c.a1), 1.0 + c.a2);
        }

        Filter f = test::preparedFilter ({}, fs);
        EXPECT_NEAR (test::measuredGainDb (f, 1000, fs), 0.0, 0.05) << "default chain must be flat at 1 kHz";

        // A bell and a treble tilt at the top of their gain and frequency ranges, with the
        // narrowest Q, must keep the noise output finite and below 100.
        StripSettings boosted;
        boosted.midF = 20000;
        boosted.midG = 12;
        boosted.midQ = 17.31f;
        boosted.eqModeX = 1;
        boosted.trebTiltF = 20000;
        boosted.trebTiltG = 12;
        Filter g = test::preparedFilter (boosted, fs);
        float peak = 0;
        for (const float x : test::noise (static_cast<int> (fs), 7))
            peak = std::max (peak, std::abs (g.processSample (x)));
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 100.0f);
    }
}
