/*
 * Holds two filter strips of biquad sections, run in transposed direct form II with double state.
 * process redesigns every section of both strips from the block's settings through apply. It then
 * feeds each sample through strip a (mono, left or mid) and strip b (right or side) and blends the
 * result with the dry signal by the mix. Filter state carries over from block to block; dcBlock is
 * designed only once, in the constructor.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

namespace kelm::test
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Corners at or near Nyquist are designed at the highest stable corner.
double cornerOf (float f, double rate)
{
    return std::min ((double) f, design::maxCornerRatio * rate);
}
} // namespace

ReferenceEngine::ReferenceEngine (float sampleRate)
    : fs (sampleRate)
{
    for (auto& s : strips)
    {
        const double r = fs;
        // Uses the same high-pass form as designHp with a fixed corner and damping; nothing
        // redesigns or resets it later.
        const double K = std::tan (62.83185307179586 / r * 0.5);
        const double n = 1 / (1.41421356237 * K + 1 + K * K);
        s.dcBlock = { n, -2 * n, n, 2 * (K * K - 1) * n, (1 - 1.41421356237 * K + K * K) * n, 0, 0 };
    }
}

float ReferenceEngine::Section::run (float in)
{
    const double x = in;
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return (float) y;
}

float ReferenceEngine::Strip::sample (float input)
{
    float y;
    if (! modeX)
    {
        const float a = hp.run (input);
        const float l = lp.run (a);
        const float b = bell.run (a);
        // hp feeds lp and bell in parallel and a is subtracted once, so the low-passed signal
        // gains only the bell's change. With the bell flat, b equals a and y is just l.
        y = (b + l) - a;
    }
    else
    {
        y = trebleTilt.run (bellX.run (bassTilt.run (input)));
    }
    const float o = dcBlock.run (y);
    if (deltaMode == 1)
        return input - o;
    if (deltaMode == 2)
        return -o;
    return o;
}

void ReferenceEngine::designHp (Strip& s)
{
    const double r = fs;
    const double K = std::tan (cornerOf (s.hpFreq, r) * twoPi / r * 0.5);
    const double Q = s.hpQ;
    const double n = 1 / (1 + K / Q + K * K);
    s.hp.b0 = n;
    s.hp.b1 = -2 * n;
    s.hp.b2 = n;
    s.hp.a1 = 2 * (K * K - 1) * n;
    s.hp.a2 = (1 - K / Q + K * K) * n;
}

void ReferenceEngine::designLp (Strip& s)
{
    const double r = fs;
    const double K = std::tan (cornerOf (s.lpFreq, r) * twoPi / r * 0.5);
    const double Q = s.lpQ;
    const double n = 1 / (1 + K / Q + K * K);
    s.lp.b0 = K * K * n;
    s.lp.b1 = 2 * K * K * n;
    s.lp.b2 = K * K * n;
    s.lp.a1 = 2 * (K * K - 1) * n;
    s.lp.a2 = (1 - K / Q + K * K) * n;
}

void ReferenceEngine::designBell (Section& bell, const Strip& s)
{
    const double r = fs;
    // Dividing the gain by 40 makes A the square root of the linear gain: 12 dB gives A ≈ 1.995.
    // At 0 dB, A = 1, which makes numerator and denominator equal, so the bell passes the signal
    // unchanged.
    const double A = std::pow (10.0, (double) s.midGain / 40);
    const double w = cornerOf (s.midFreq, r) * twoPi / r;
    const double alpha = std::sin (w) / (2 * (double) s.midQ);
    const double d = 1 + alpha / A;
    bell.b0 = (1 + alpha * A) / d;
    bell.b1 = -2 * std::cos (w) / d;
    bell.b2 = (1 - alpha * A) / d;
    bell.a1 = -2 * std::cos (w) / d;
    bell.a2 = (1 - alpha / A) / d;
}

void ReferenceEngine::designTilt (Section& t, float f, double A, float g)
{
    if (std::abs (g) < 0.01f)
    {
        t.b0 = 1;
        t.b1 = t.b2 = t.a1 = t.a2 = 0;
        return;
    }
    const double r = fs;
    const double w = cornerOf (f, r) * twoPi / r;
    const double alpha = std::sin (w) * 0.70710678118;
    const double s = 2 * std::sqrt (A) * alpha;
    const double a0 = (A + 1) + (A - 1) * std::cos (w) + s;
    t.b0 = ((A + 1) - (A - 1) * std::cos (w) + s) / a0;
    t.b1 = 2 * ((A - 1) - (A + 1) * std::cos (w)) / a0;
    t.b2 = ((A + 1) - (A - 1) * std::cos (w) - s) / a0;
    t.a1 = -2 * ((A - 1) + (A + 1) * std::cos (w)) / a0;
    t.a2 = ((A + 1) + (A - 1) * std::cos (w) - s) / a0;
}

void ReferenceEngine::apply (Strip& s, const StripSettings& v)
{
    const auto clamp = [] (float x, float lo, float hi) { return std::max (std::min (hi, x), lo); };
    // hpFreq is bounded by the previous block's lpFreq, since lpFreq changes only further down and
    // is then bounded by the new hpFreq. Example: with lpFreq 5000, v.hp 8000 gives hpFreq 5000,
    // and v.lp 3000 then gives lpFreq 5000.
    s.hpFreq = std::max (std::min (s.lpFreq, v.hp), 20.0f);
    designHp (s);
    s.hpQ = clamp (v.hpQ, 0.3f, 10.0f);
    designHp (s);
    s.midFreq = clamp (v.midF, 20.0f, 20000.0f);
    designBell (s.bell, s);
    designBell (s.bellX, s);
    s.midGain = clamp (v.midG, -12.0f, 12.0f);
    designBell (s.bell, s);
    designBell (s.bellX, s);
    s.midQ = clamp (v.midQ, 0.3f, 17.31f);
    designBell (s.bell, s);
    designBell (s.bellX, s);
    s.lpFreq = std::max (std::min (20000.0f, v.lp), s.hpFreq);
    designLp (s);
    s.lpQ = clamp (v.lpQ, 0.3f, 10.0f);
    designLp (s);
    s.bassFreq = clamp (v.bassTiltF, 20.0f, 20000.0f);
    s.bassGain = clamp (v.bassTiltG, -12.0f, 12.0f);
    designTilt (s.bassTilt, s.bassFreq, std::pow (10.0, (double) s.bassGain / 20), s.bassGain);
    s.trebleFreq = clamp (v.trebTiltF, 20.0f, 20000.0f);
    s.trebleGain = clamp (v.trebTiltG, -12.0f, 12.0f);
    // Treble takes A from the negated gain: 6 dB gives A ≈ 1.995 for the bass shelf and ≈ 0.501
    // here.
    designTilt (s.trebleTilt, s.trebleFreq, std::pow (10.0, (double) s.trebleGain / -20), s.trebleGain);

    const bool newX = v.eqModeX > 0.5f;
    if (newX != s.modeX)
    {
        s.modeX = newX;
        // Switching topology zeroes the state of the sections that stop running, so a switch back
        // starts them from silence; dcBlock keeps its state.
        for (auto* idle : newX ? std::array<Section*, 3>{ &s.hp, &s.bell, &s.lp }
                               : std::array<Section*, 3>{ &s.bassTilt, &s.trebleTilt, &s.bellX })
            idle->z1 = idle->z2 = 0;
    }
}

void ReferenceEngine::process (const BlockParams& p, float* const* ch, int numChannels, int numSamples)
{
    // A bypassed block leaves the buffer and every strip's state and settings untouched.
    if (p.bypass)
        return;
    for (int i = 0; i < 2; ++i)
    {
        apply (strips[(size_t) i], p.strips[(size_t) i]);
        strips[(size_t) i].deltaMode = p.deltaMode[(size_t) i];
    }
    const float m = p.mix;
    // d is a gain in dB, largest at half mix: m = 0.5 gives d = 6 and comp ≈ 1.995, while m = 0 or
    // 1 gives comp = 1.
    const float d = std::min (1 - m, m) * 12;
    const float comp = d > -100 ? std::pow (10.0f, d * 0.05f) : 0.0f;
    auto& a = strips[0];
    auto& b = strips[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (numChannels == 1)
        {
            const float x = ch[0][i];
            // A mono buffer runs strip a only, so strip b does not advance; channels past the
            // second are never touched.
            ch[0][i] = (a.sample (x) * m + x * (1 - m)) * comp;
        }
        else if (! p.midSide)
        {
            const float xl = ch[0][i], xr = ch[1][i];
            ch[0][i] = (a.sample (xl) * m + xl * (1 - m)) * comp;
            ch[1][i] = (b.sample (xr) * m + xr * (1 - m)) * comp;
        }
        else
        {
            const float mid = (ch[0][i] + ch[1][i]) * 0.5f;
            const float side = (ch[0][i] - ch[1][i]) * 0.5f;
            // In mid-side mode the mix weights the processed mid by 1 − m and the processed side
            // by m, with no dry part. For example, m = 1 zeroes pa, leaving left as pb and right
            // as −pb.
            const float pa = a.sample (mid) * ((1 - m) * comp);
            const float pb = b.sample (side) * (m * comp);
            ch[0][i] = pa + pb;
            ch[1][i] = pa - pb;
        }
    }
}
} // namespace kelm::test
