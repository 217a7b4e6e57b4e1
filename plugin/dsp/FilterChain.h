#pragma once

#include "dsp/SectionDesign.h"
#include "dsp/StripSettings.h"

#include <cstring>

namespace kelm
{
/** One second-order section in transposed direct form II, run in double precision. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    void setCoefficients (const BiquadCoeffs& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
    }

    BiquadCoeffs coefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    void clear() noexcept { z1 = z2 = 0.0; }

    /** Every hand-over between sections goes through float. */
    float process (float in) noexcept
    {
        const double x = in;
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }
};

/** The design inputs a section was last computed from; a section whose inputs did
    not change keeps its coefficients, which are the same numbers a redesign gives. */
struct DesignKey
{
    float a = 0.0f, b = 0.0f, c = 0.0f, sampleRate = 0.0f;

    /** Bitwise, so that only inputs that give the very same coefficients match: -0 and
        +0 differ (a harmless redesign) and a NaN matches the same NaN. Four floats, no
        padding, so every byte compared is a value byte. */
    bool operator== (const DesignKey& o) const noexcept
    {
        static_assert (sizeof (DesignKey) == 4 * sizeof (float));
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bit patterns are the point
        return std::memcmp (this, &o, sizeof (DesignKey)) == 0;
    }
    bool operator!= (const DesignKey& o) const noexcept { return ! (*this == o); }
};

/** One strip's signal chain: the P topology (high-pass, bell in parallel with the
    low-pass) and the X topology (bass tilt, bell, treble tilt) side by side, then a
    fixed 10 Hz DC blocker and the delta stage. A plain value type without heap memory. */
struct Filter
{
    // P chain
    Biquad hp, bell, lp;
    float sampleRateP = 44100.0f;
    float hpFreq = 20.0f, hpQ = 0.707f, lpFreq = 20000.0f, lpQ = 0.707f;
    float midFreq = 632.456f, midGain = 0.0f, midQ = 0.7f;

    // X chain
    Biquad bassTilt, trebleTilt, bellX;
    float sampleRateX = 44100.0f;
    float bassFreq = 250.0f, bassGain = 0.0f, trebleFreq = 4000.0f, trebleGain = 0.0f;
    float midFreqX = 632.456f, midGainX = 0.0f, midQX = 0.7f;

    // output stage
    Biquad dcBlock;
    bool modeX = false;
    float sampleRateOut = 44100.0f;
    int deltaMode = 0;

    // design inputs of hp, bell, lp, bassTilt, trebleTilt, bellX
    DesignKey designed[6];
    // the bells' amplitude term, kept while only their frequency or Q moves
    DesignKey bellAmplitudeKey;
    double bellAmplitude = 1.0;

    /** Stores the sample rate and recomputes the sections; states are kept. */
    void prepare (float sampleRate) noexcept;

    /** Recomputes the running chain's sections whose design inputs differ from
        their last design. A section whose inputs are those `alike` (the other strip,
        already up to date) last designed from copies its coefficients instead. */
    void updateSections (const Filter* alike = nullptr) noexcept;

    /** The bell amplitude for a gain, recomputed only when the gain changes. */
    double amplitudeOf (float gainDb) noexcept;

    /** Clears the states of all seven sections. */
    void reset() noexcept;

    /** True when every section state is a finite number. */
    bool isStateFinite() const noexcept;

    float processSample (float input) noexcept
    {
        float y;
        if (! modeX)
        {
            const float a = hp.process (input);
            const float l = lp.process (a);
            const float b = bell.process (a);
            y = (b + l) - a;
        }
        else
        {
            y = trebleTilt.process (bellX.process (bassTilt.process (input)));
        }
        const float o = dcBlock.process (y);
        if (deltaMode == static_cast<int> (DeltaMode::delta))
            return input - o;
        if (deltaMode == static_cast<int> (DeltaMode::polarityFlip))
            return -o;
        return o;
    }

    void processSample (float input, float& output) noexcept { output = processSample (input); }
};

/** Copies one strip's raw parameter values into its filter, clamped in the chain's
    order (the high-pass corner never rises above the low-pass corner, and the
    low-pass never falls below the high-pass), switches topology (clearing the chain
    that becomes idle) and updates the coefficients, taking those of `alike` (the other
    strip, already updated) for sections with the same design inputs: linked strips
    design each change once. */
void applyParamsToChannel (Filter& filter, const StripSettings& settings,
                           const Filter* alike = nullptr) noexcept;

/** Gain that restores loudness at mid mix: 0 dB at 0 and 1, +6 dB at 0.5. */
float mixCompensation (float mix) noexcept;

/** Mono: channel 0 through strip A, y = (f * m + x * (1 - m)) * comp. */
void processMonoBlock (Filter& a, float* samples, int numSamples, float mix, float comp) noexcept;

/** Left/right: each channel through its strip with the mix law of processMonoBlock. */
void processStereoBlock (Filter& a, Filter& b, float* left, float* right, int numSamples, float mix,
                         float comp) noexcept;

/** Mid/side: strip A filters the mid, strip B the side; mix weighs processed mid
    against processed side, and the dry signal is not used. */
void processMidSideBlock (Filter& a, Filter& b, float* left, float* right, int numSamples, float mix,
                          float comp) noexcept;
} // namespace kelm
