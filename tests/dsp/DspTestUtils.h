/*
 * Offers two ways to check a filter's gain: from one biquad's coefficients, or by running a sine
 * through a whole Filter and comparing powers. It also builds a Filter from settings and makes
 * repeatable noise, so tests can compare runs exactly.
 */
#pragma once

#include "dsp/FilterChain.h"

#include <cmath>
#include <complex>
#include <vector>

namespace kelm::test
{
inline double magnitudeDb (const BiquadCoeffs& c, double f, double fs)
{
    // z1 is e^(-jω) with ω = 2π f / fs, so the ratio below is the biquad's transfer function with
    // a0 taken as 1.
    const auto z1 = std::polar (1.0, -design::twoPi * f / fs);
    const auto z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

/** Steady-state gain of a running filter for a sine at f, in dB. */
inline double measuredGainDb (Filter filter, double f, double fs)
{
    const int settle = static_cast<int> (fs); // one second lets a 10 Hz corner settle
    // At 48 kHz that is 48000 settling samples, then 24000 measured ones. The filter is taken by
    // value, so the caller's filter keeps its state.
    const int measure = static_cast<int> (fs / 2);
    double inPower = 0, outPower = 0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = static_cast<float> (0.5 * std::sin (design::twoPi * f * i / fs));
        const float y = filter.processSample (x);
        if (i >= settle)
        {
            inPower += double (x) * x;
            outPower += double (y) * y;
        }
    }
    // The ratio is of powers, not amplitudes, hence 10 rather than 20 times the log.
    return 10.0 * std::log10 (outPower / inPower);
}

inline Filter preparedFilter (const StripSettings& s, float fs)
{
    Filter f;
    f.prepare (fs);
    applyParamsToChannel (f, s);
    return f;
}

inline std::vector<float> noise (int n, unsigned seed, float amplitude = 0.5f)
{
    std::vector<float> v (static_cast<size_t> (n));
    unsigned state = seed * 2654435761u + 1u;
    for (auto& x : v)
    {
        state = state * 1664525u + 1013904223u;
        // state >> 8 keeps 24 bits, 0 to 16777215. Divided by 8388608 that is 0 to just under 2,
        // so each sample lies in [-1, 1) times amplitude.
        x = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}
} // namespace kelm::test
