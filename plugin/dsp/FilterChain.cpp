/*
 * Implements one strip's filter and the block loops that run strips over audio.
 * applyParamsToChannel clamps the raw settings, switches topology and calls updateSections, which
 * redesigns only the running chain's sections whose DesignKey changed, or copies the coefficients
 * from a linked strip designed from the same inputs. The block functions apply the wet/dry mix and
 * the loudness compensation. The stereo and mid/side blocks first try the packed kernels and run
 * sample-by-sample loops when those return false.
 */
#include "dsp/FilterChain.h"

#include "dsp/PackedStereo.h"
#include "dsp/Parameters.h"

#include <algorithm>
#include <cmath>

namespace kelm
{
namespace
{
// Indices into Filter::designed, in the same order as the sections listed beside that array.
enum SectionSlot
{
    hpSlot,
    bellSlot,
    lpSlot,
    bassSlot,
    trebleSlot,
    bellXSlot
};

// A NaN input comes out as hi, because both comparisons with NaN are false.
float clampTo (float v, float lo, float hi) noexcept
{
    return std::max (std::min (hi, v), lo);
}
} // namespace

void Filter::prepare (float sampleRate) noexcept
{
    sampleRateP = sampleRateX = sampleRateOut = sampleRate;
    for (auto& key : designed)
        key.sampleRate = -1.0f; // forces a full redesign
    // The DC blocker has no DesignKey and is designed only here, from the output rate.
    dcBlock.setCoefficients (design::dcBlocker (sampleRateOut));
    updateSections();
}

void Filter::updateSections (const Filter* alike) noexcept
{
    // A section whose design inputs changed takes the coefficients of the other strip's
    // section when that was just designed from the same inputs (the very numbers a design
    // gives), and is designed otherwise.
    const auto update =
        [this, alike] (Biquad Filter::*section, int slot, const DesignKey& now, auto&& designFn)
    {
        // An unchanged key leaves both the coefficients and the stored key alone.
        if (designed[slot] == now)
            return;
        const bool alikeHasIt = alike != nullptr && alike->designed[slot] == now;
        (this->*section).setCoefficients (alikeHasIt ? (alike->*section).coefficients() : designFn());
        designed[slot] = now;
    };

    // Only the running chain needs coefficients; the idle one is brought up to date
    // by the call that switches to it.
    if (! modeX)
    {
        // Sections with only two design inputs put 0 in the third key field.
        update (&Filter::hp, hpSlot, { hpFreq, hpQ, 0.0f, sampleRateP },
                [this] { return design::highPass (hpFreq, hpQ, sampleRateP); });
        update (&Filter::bell, bellSlot, { midFreq, midGain, midQ, sampleRateP },
                [this]
                { return design::bellFromAmplitude (midFreq, amplitudeOf (midGain), midQ, sampleRateP); });
        update (&Filter::lp, lpSlot, { lpFreq, lpQ, 0.0f, sampleRateP },
                [this] { return design::lowPass (lpFreq, lpQ, sampleRateP); });
    }
    else
    {
        update (&Filter::bassTilt, bassSlot, { bassFreq, bassGain, 0.0f, sampleRateX },
                [this] { return design::bassTilt (bassFreq, bassGain, sampleRateX); });
        update (&Filter::trebleTilt, trebleSlot, { trebleFreq, trebleGain, 0.0f, sampleRateX },
                [this] { return design::trebleTilt (trebleFreq, trebleGain, sampleRateX); });
        update (&Filter::bellX, bellXSlot, { midFreqX, midGainX, midQX, sampleRateX },
                [this]
                { return design::bellFromAmplitude (midFreqX, amplitudeOf (midGainX), midQX, sampleRateX); });
    }
}

double Filter::amplitudeOf (float gainDb) noexcept
{
    const DesignKey key{ gainDb, 0.0f, 0.0f, 1.0f };
    if (key != bellAmplitudeKey)
    {
        bellAmplitudeKey = key;
        bellAmplitude = design::bellAmplitude (gainDb);
    }
    return bellAmplitude;
}

void Filter::reset() noexcept
{
    // Only the states are cleared; the coefficients and the design keys stay as they are.
    for (auto* s : { &hp, &bell, &lp, &bassTilt, &trebleTilt, &bellX, &dcBlock })
        s->clear();
}

bool Filter::isStateFinite() const noexcept
{
    for (const auto* s : { &hp, &bell, &lp, &bassTilt, &trebleTilt, &bellX, &dcBlock })
        if (! std::isfinite (s->z1) || ! std::isfinite (s->z2))
            return false;
    return true;
}

void applyParamsToChannel (Filter& f, const StripSettings& s, const Filter* alike) noexcept
{
    // The high-pass is bounded by the previous lpFreq, and the new low-pass is then bounded by the
    // new high-pass. With an old lp of 20000, s.hp at 25000 and s.lp at 1000, both corners end up
    // at 20000.
    f.hpFreq = std::max (std::min (f.lpFreq, s.hp), limits::minFreq);
    f.hpQ = clampTo (s.hpQ, limits::minQ, limits::maxQ);
    // The mid settings go to both bells, so the P and X bells always share the same design inputs.
    f.midFreq = f.midFreqX = clampTo (s.midF, limits::minFreq, limits::maxFreq);
    f.midGain = f.midGainX = clampTo (s.midG, limits::minGain, limits::maxGain);
    f.midQ = f.midQX = clampTo (s.midQ, limits::minQ, limits::maxMidQ);
    f.lpFreq = std::max (std::min (limits::maxFreq, s.lp), f.hpFreq);
    f.lpQ = clampTo (s.lpQ, limits::minQ, limits::maxQ);
    f.bassFreq = clampTo (s.bassTiltF, limits::minFreq, limits::maxFreq);
    f.bassGain = clampTo (s.bassTiltG, limits::minGain, limits::maxGain);
    f.trebleFreq = clampTo (s.trebTiltF, limits::minFreq, limits::maxFreq);
    f.trebleGain = clampTo (s.trebTiltG, limits::minGain, limits::maxGain);

    const bool newModeX = s.isModeX();
    // The newly running chain keeps its old keys, so updateSections redesigns whichever of its
    // sections are stale.
    if (newModeX != f.modeX)
    {
        f.modeX = newModeX;
        // The chain that goes idle is cleared, so it restarts from silence next time.
        if (newModeX)
        {
            f.hp.clear();
            f.bell.clear();
            f.lp.clear();
        }
        else
        {
            f.bassTilt.clear();
            f.trebleTilt.clear();
            f.bellX.clear();
        }
    }
    f.updateSections (alike);
}

// A mix of 0.5 gives 6 dB, which is about 1.995. A mix of 0 or 1 gives 1. The result is 0 only
// when db is -100 or lower, which happens for a mix below about -8.33 or above about 9.33.
float mixCompensation (float mix) noexcept
{
    constexpr float maxCompensationDb = 12.0f;
    constexpr float silenceDb = -100.0f;
    const float db = std::min (1.0f - mix, mix) * maxCompensationDb;
    return db > silenceDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

// Filters the samples in place; the dry term uses the unfiltered sample read in the same
// expression.
void processMonoBlock (Filter& a, float* samples, int numSamples, float mix, float comp) noexcept
{
    const float dry = 1.0f - mix;
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (a.processSample (samples[i]) * mix + samples[i] * dry) * comp;
}

namespace
{
void processStereoScalar (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    const float dry = 1.0f - m;
    for (int i = 0; i < n; ++i)
    {
        const float fl = a.processSample (l[i]);
        const float fr = b.processSample (r[i]);
        l[i] = (fl * m + l[i] * dry) * comp;
        r[i] = (fr * m + r[i] * dry) * comp;
    }
}

// With m = 0 both outputs equal mid * comp; with m = 1 the left output is side * comp and the
// right output is its negation.
void processMidSideScalar (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    const float midGain = (1.0f - m) * comp;
    const float sideGain = m * comp;
    for (int i = 0; i < n; ++i)
    {
        const float mid = (l[i] + r[i]) * 0.5f;
        const float side = (l[i] - r[i]) * 0.5f;
        const float pm = a.processSample (mid) * midGain;
        const float ps = b.processSample (side) * sideGain;
        l[i] = pm + ps;
        r[i] = pm - ps;
    }
}

} // namespace

// runPacked returns false when only the scalar kernel is active or the two strips use different
// topologies.
void processStereoBlock (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    if (! processPackedLeftRight (a, b, l, r, n, m, comp))
        processStereoScalar (a, b, l, r, n, m, comp);
}

void processMidSideBlock (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    if (! processPackedMidSide (a, b, l, r, n, m, comp))
        processMidSideScalar (a, b, l, r, n, m, comp);
}
} // namespace kelm
