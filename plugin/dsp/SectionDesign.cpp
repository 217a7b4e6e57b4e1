/*
 * Computes biquad coefficients already divided by a0 for the high-pass, low-pass, bell, tilt and
 * DC-blocking sections. Each section starts from a corner frequency, either prewarped with tan or
 * used directly as an angle over the sample rate. Every corner except the DC blocker's fixed one
 * goes through designFrequency first, so none is designed above 0.49 of the sample rate. The high-
 * and low-pass share their denominator through passTerms, and both tilts share one shelf formula
 * that differs only in the sign of the gain exponent.
 */
#include "dsp/SectionDesign.h"

#include <algorithm>
#include <cmath>

namespace kelm::design
{
// Only clamps from above, and returns f unchanged below the cap. For example, 22050 Hz at 44.1 kHz
// becomes 0.49 * 44100 = 21609 Hz, while 20000 Hz passes through.
double designFrequency (float f, double fs) noexcept
{
    return std::min (static_cast<double> (f), maxCornerRatio * fs);
}

namespace
{
// Second-order Butterworth-style pass sections share K and the denominator.
struct PassTerms
{
    double k, n, a1, a2;
};

// k = tan(w/2) is the prewarped corner, and n is the reciprocal of the shared denominator 1 + k/Q
// + k². Because of that, a1 and a2 come out already divided by a0.
PassTerms passTerms (float f, float q, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const double Q = q;
    const double k = std::tan (designFrequency (f, fs) * twoPi / fs * 0.5);
    const double n = 1.0 / (1.0 + k / Q + k * k);
    return { k, n, 2.0 * (k * k - 1.0) * n, (1.0 - k / Q + k * k) * n };
}

// A shelf built from the amplitude A, with alpha scaled by a fixed slope, and all five terms
// divided by the a0 computed here. At A = 1 the numerator and denominator terms match (b0 = a0 = 2
// + s, b1 = a1 = -4cw, b2 = a2 = 2 - s), so the section passes audio unchanged.
BiquadCoeffs tilt (float f, double A, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const double w = designFrequency (f, fs) * twoPi / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) * shelfSlope;
    const double s = 2.0 * std::sqrt (A) * alpha;
    const double a0 = (A + 1.0) + (A - 1.0) * cw + s;
    return { ((A + 1.0) - (A - 1.0) * cw + s) / a0, 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0,
             ((A + 1.0) - (A - 1.0) * cw - s) / a0, -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0,
             ((A + 1.0) + (A - 1.0) * cw - s) / a0 };
}
} // namespace

BiquadCoeffs highPass (float f, float q, float sampleRate) noexcept
{
    const auto t = passTerms (f, q, sampleRate);
    // The numerator n·(1, −2, 1) puts a double zero at DC.
    return { t.n, -2.0 * t.n, t.n, t.a1, t.a2 };
}

BiquadCoeffs lowPass (float f, float q, float sampleRate) noexcept
{
    const auto t = passTerms (f, q, sampleRate);
    // The low-pass numerator is k²n·(1, 2, 1), a double zero at Nyquist, over the same denominator
    // as the high-pass.
    const double k2n = t.k * t.k * t.n;
    return { k2n, 2.0 * t.k * t.k * t.n, k2n, t.a1, t.a2 };
}

double bellAmplitude (float gainDb) noexcept
{
    // Divides by 40 rather than 20, so A is the square root of the linear gain. For example, +12
    // dB gives A = 10^0.3 ≈ 1.995.
    return std::pow (10.0, static_cast<double> (gainDb) / 40.0);
}

BiquadCoeffs bell (float f, float gainDb, float q, float sampleRate) noexcept
{
    return bellFromAmplitude (f, bellAmplitude (gainDb), q, sampleRate);
}

BiquadCoeffs bellFromAmplitude (float f, double A, float q, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const double w = designFrequency (f, fs) * twoPi / fs;
    // Peaking section with a0 = 1 + alpha/A divided out. The b1 and a1 terms are equal, so one
    // value fills both slots.
    const double alpha = std::sin (w) / (2.0 * static_cast<double> (q));
    const double d = 1.0 + alpha / A;
    const double b1 = -2.0 * std::cos (w) / d;
    return { (1.0 + alpha * A) / d, b1, (1.0 - alpha * A) / d, b1, (1.0 - alpha / A) / d };
}

BiquadCoeffs bassTilt (float f, float gainDb, float sampleRate) noexcept
{
    // Gains within ±0.01 dB return default coefficients (b0 = 1, all others 0), which pass audio
    // through unchanged.
    if (std::abs (gainDb) < tiltIdentityDb)
        return {};
    return tilt (f, std::pow (10.0, static_cast<double> (gainDb) / 20.0), sampleRate);
}

BiquadCoeffs trebleTilt (float f, float gainDb, float sampleRate) noexcept
{
    if (std::abs (gainDb) < tiltIdentityDb)
        return {};
    // Negating the exponent inverts A, turning the same shelf into its mirror. For example, +6 dB
    // here designs with A = 10^-0.3 ≈ 0.501.
    return tilt (f, std::pow (10.0, static_cast<double> (gainDb) / -20.0), sampleRate);
}

BiquadCoeffs dcBlocker (float sampleRate) noexcept
{
    const double fs = sampleRate;
    // The corner comes from the fixed dcBlockerTwoPiF and skips designFrequency. The sqrtTwo term
    // is 1/Q for Q = 1/√2, and the numerator n·(1, −2, 1) has the same shape as highPass.
    const double k = std::tan (dcBlockerTwoPiF / fs * 0.5);
    const double n = 1.0 / (sqrtTwo * k + 1.0 + k * k);
    return { n, -2.0 * n, n, 2.0 * (k * k - 1.0) * n, (1.0 - sqrtTwo * k + k * k) * n };
}
} // namespace kelm::design
