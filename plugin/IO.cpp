/*
 * Runs per-channel filter strips over audio blocks in mono, stereo or mid-side form, with wet/dry
 * mixing and level compensation. applyParamsToChannel clamps the settings into a Filter and
 * switches between the regular chain (high-pass, bell, low-pass) and the X chain (bass tilt, bell,
 * treble tilt). Only sections whose design inputs changed are redesigned. With SSE2, when both
 * strips use the same chain, they run together in one register through PackedChain, which copies
 * filter state in and writes it back when destroyed.
 */
#include "IO.h"

#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
// Follows the compiler's __SSE2__ predefine; without it, only the scalar stereo paths are built.
#define KELM_PACKED_STEREO 1
#else
#define KELM_PACKED_STEREO 0
#endif

namespace kelm
{
namespace
{
enum SectionSlot
{
    hpSlot,
    bellSlot,
    lpSlot,
    bassSlot,
    trebleSlot,
    bellXSlot
};

// Recomputes a section's coefficients only when its key differs from the last one designed, then
// remembers the new key.
template <typename DesignFn>
void redesignIfChanged (Biquad& section, DesignKey& last, const DesignKey& now, DesignFn&& designFn) noexcept
{
    if (last != now)
    {
        section.setCoefficients (designFn());
        last = now;
    }
}

float clampTo (float v, float lo, float hi) noexcept
{
    return std::max (std::min (hi, v), lo);
}
} // namespace

void Filter::prepare (float sampleRate) noexcept
{
    sampleRateP = sampleRateX = sampleRateOut = sampleRate;
    // -1 matches no real key, so the next updateSections redesigns every section of the running
    // chain.
    for (auto& key : designed)
        key.sampleRate = -1.0f; // forces a full redesign
    dcBlock.setCoefficients (design::dcBlocker (sampleRateOut));
    updateSections();
}

void Filter::updateSections() noexcept
{
    // Only the running chain needs coefficients; the idle one is brought up to date
    // by the call that switches to it.
    if (! modeX)
    {
        redesignIfChanged (hp, designed[hpSlot], { hpFreq, hpQ, 0.0f, sampleRateP },
                           [this] { return design::highPass (hpFreq, hpQ, sampleRateP); });
        redesignIfChanged (bell, designed[bellSlot], { midFreq, midGain, midQ, sampleRateP },
                           [this] { return design::bell (midFreq, midGain, midQ, sampleRateP); });
        redesignIfChanged (lp, designed[lpSlot], { lpFreq, lpQ, 0.0f, sampleRateP },
                           [this] { return design::lowPass (lpFreq, lpQ, sampleRateP); });
    }
    else
    {
        redesignIfChanged (bassTilt, designed[bassSlot], { bassFreq, bassGain, 0.0f, sampleRateX },
                           [this] { return design::bassTilt (bassFreq, bassGain, sampleRateX); });
        redesignIfChanged (trebleTilt, designed[trebleSlot], { trebleFreq, trebleGain, 0.0f, sampleRateX },
                           [this] { return design::trebleTilt (trebleFreq, trebleGain, sampleRateX); });
        redesignIfChanged (bellX, designed[bellXSlot], { midFreqX, midGainX, midQX, sampleRateX },
                           [this] { return design::bell (midFreqX, midGainX, midQX, sampleRateX); });
    }
}

void Filter::reset() noexcept
{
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

void applyParamsToChannel (Filter& f, const StripSettings& s) noexcept
{
    // The high-pass is bounded by the previous low-pass, then the new low-pass is held at or above
    // the new high-pass. With a previous lpFreq of 5000, s.hp 8000 and s.lp 12000, the result is
    // 5000 and 12000.
    f.hpFreq = std::max (std::min (f.lpFreq, s.hp), limits::minFreq);
    f.hpQ = clampTo (s.hpQ, limits::minQ, limits::maxQ);
    // Both chains get the bell settings, so a mode switch finds its bell already set.
    f.midFreq = f.midFreqX = clampTo (s.midF, limits::minFreq, limits::maxFreq);
    f.midGain = f.midGainX = clampTo (s.midG, limits::minGain, limits::maxGain);
    f.midQ = f.midQX = clampTo (s.midQ, limits::minQ, limits::maxMidQ);
    f.lpFreq = std::max (std::min (limits::maxFreq, s.lp), f.hpFreq);
    f.lpQ = clampTo (s.lpQ, limits::minQ, limits::maxQ);
    f.bassFreq = clampTo (s.bassTiltF, limits::minFreq, limits::maxFreq);
    f.bassGain = clampTo (s.bassTiltG, limits::minGain, limits::maxGain);
    f.trebleFreq = clampTo (s.trebTiltF, limits::minFreq, limits::maxFreq);
    f.trebleGain = clampTo (s.trebTiltG, limits::minGain, limits::maxGain);

    const bool newModeX = s.eqModeX > 0.5f;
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
    // Runs after the switch so the newly active chain gets coefficients for the current settings.
    f.updateSections();
}

float mixCompensation (float mix) noexcept
{
    constexpr float maxCompensationDb = 12.0f;
    constexpr float silenceDb = -100.0f;
    // The boost peaks in the middle of the mix range. Mix 0.25 gives 3 dB, about 1.413; 0.5 gives
    // 6 dB, about 1.995; 0 or 1 gives 1. Zero is returned only for a mix far outside 0..1.
    const float db = std::min (1.0f - mix, mix) * maxCompensationDb;
    return db > silenceDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

void processMonoBlock (Filter& a, float* x, int n, float m, float comp) noexcept
{
    const float dry = 1.0f - m;
    for (int i = 0; i < n; ++i)
        x[i] = (a.processSample (x[i]) * m + x[i] * dry) * comp;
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

void processMidSideScalar (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    // Here m balances mid against side rather than wet against dry. Strip a filters the mid and
    // strip b the side, and their sum and difference rebuild left and right.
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

#if KELM_PACKED_STEREO
// Both strips run side by side in the two lanes of one SSE register: lane 0 is
// strip A, lane 1 strip B. Each lane performs exactly the scalar operations, in
// the same order and precision, so the output is bit-identical to
// Filter::processSample; the two recursions simply share instructions.
struct PackedSection
{
    // Lane 0 holds strip A's value and lane 1 strip B's, in double precision.
    __m128d b0, b1, b2, a1, a2, z1, z2;

    PackedSection (const Biquad& l, const Biquad& r) noexcept
        : b0 (_mm_set_pd (r.b0, l.b0))
        , b1 (_mm_set_pd (r.b1, l.b1))
        , b2 (_mm_set_pd (r.b2, l.b2))
        , a1 (_mm_set_pd (r.a1, l.a1))
        , a2 (_mm_set_pd (r.a2, l.a2))
        , z1 (_mm_set_pd (r.z1, l.z1))
        , z2 (_mm_set_pd (r.z2, l.z2))
    {
    }

    __m128 process (__m128 in) noexcept
    {
        // Transposed direct form II: the float input is widened, y = b0 x + z1, both state terms
        // are updated from x and y, and y is narrowed back to float.
        const __m128d x = _mm_cvtps_pd (in);
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        return _mm_cvtpd_ps (y);
    }

    void storeState (Biquad& l, Biquad& r) const noexcept
    {
        l.z1 = _mm_cvtsd_f64 (z1);
        r.z1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z1, z1));
        l.z2 = _mm_cvtsd_f64 (z2);
        r.z2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (z2, z2));
    }
};

// Bitwise blend: lanes whose mask bits are all ones take ifSet, the rest take ifClear.
inline __m128 select (__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
}

inline __m128 laneMask (bool lane0, bool lane1) noexcept
{
    const auto bits = [] (bool on) { return on ? -1 : 0; };
    // _mm_set_epi32 lists lanes from high to low, so lane 0 is the last argument; lanes 2 and 3
    // stay clear.
    return _mm_castsi128_ps (_mm_set_epi32 (0, 0, bits (lane1), bits (lane0)));
}

inline __m128 pair (float lane0, float lane1) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (lane0), _mm_set_ss (lane1));
}

inline float lane1Of (__m128 v) noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

/** Runs both strips over n samples; `io` supplies each sample pair and takes the
    filtered pair back. The topology is fixed for the block.

    The chain is software-pipelined: each iteration runs the last stage on sample
    i - (stages - 1), ..., the first stage on sample i. Every section still sees its
    samples in order, so the arithmetic is unchanged; but the long per-sample chain
    of dependent sections no longer has to be overlapped by the processor alone. */
template <bool modeX, typename IO>
class PackedChain
{
public:
    // Regular chain: high-pass, then bell and low-pass in one stage, then the DC blocker. X chain:
    // bass tilt, bell, treble tilt, then the DC blocker.
    static constexpr int stages = modeX ? 4 : 3;

    // Copies both strips' coefficients and state into registers. The two masks let each strip keep
    // its own output mode.
    PackedChain (Filter& a, Filter& b, IO& samples) noexcept
        : fa (a)
        , fb (b)
        , io (samples)
        , s1 (first (a), first (b))
        , s2 (second (a), second (b))
        , s3 (third (a), third (b))
        , dc (a.dcBlock, b.dcBlock)
        , deltaMask (laneMask (isMode (a, DeltaMode::delta), isMode (b, DeltaMode::delta)))
        , flipMask (laneMask (isMode (a, DeltaMode::polarityFlip), isMode (b, DeltaMode::polarityFlip)))
    {
    }

    // The Filters see the advanced state only once the chain is destroyed, which runPacked does on
    // return.
    ~PackedChain()
    {
        s1.storeState (first (fa), first (fb));
        s2.storeState (second (fa), second (fb));
        s3.storeState (third (fa), third (fb));
        dc.storeState (fa.dcBlock, fb.dcBlock);
    }

    void run (int n) noexcept
    {
        // With 3 stages and n = 5 there are 7 iterations: two guarded fill steps, three unguarded
        // steps and two guarded drain steps. Because fill is capped at total, n = 0 processes
        // nothing.
        const int total = n + stages - 1;
        const int fill = std::min (stages - 1, total);
        int i = 0;
        for (; i < fill; ++i)
            step<true> (i, n, std::make_integer_sequence<int, stages>{});
        for (; i < n; ++i)
            step<false> (i, n, std::make_integer_sequence<int, stages>{});
        for (; i < total; ++i)
            step<true> (i, n, std::make_integer_sequence<int, stages>{});
    }

private:
    static Biquad& first (Filter& f) noexcept { return modeX ? f.bassTilt : f.hp; }
    static Biquad& second (Filter& f) noexcept { return modeX ? f.bellX : f.bell; }
    static Biquad& third (Filter& f) noexcept { return modeX ? f.trebleTilt : f.lp; }
    static bool isMode (const Filter& f, DeltaMode mode) noexcept
    {
        return f.deltaMode == static_cast<int> (mode);
    }

    template <bool guarded, int... k>
    void step (int i, int n, std::integer_sequence<int, k...>) noexcept
    {
        // Last stage first: each stage reads its pipeline register before the
        // stage in front of it overwrites it with the next sample.
        (stage<stages - 1 - k, guarded> (i - (stages - 1 - k), n), ...);
    }

    template <int k, bool guarded>
    void stage (int index, int n) noexcept
    {
        // Skips stages whose sample lies before the block or past its end, which only happens
        // during fill and drain.
        if (guarded && (index < 0 || index >= n))
            return;

        if constexpr (k == 0)
        {
            input[0] = io.load (index);
            value[0] = s1.process (input[0]);
        }
        else if constexpr (k == stages - 1)
        {
            // The chain output is DC-blocked. Delta mode then emits input minus that output,
            // polarity-flip mode emits its negation through the sign bit, and otherwise it passes
            // unchanged.
            const __m128 in = input[k - 1];
            const __m128 o = dc.process (value[k - 1]);
            const __m128 out = select (deltaMask, _mm_sub_ps (in, o),
                                       select (flipMask, _mm_xor_ps (o, _mm_set1_ps (-0.0f)), o));
            io.store (index, in, out);
        }
        else
        {
            // The dry input travels with its sample so the last stage has it for delta mode and
            // for the mix in io.store.
            input[k] = input[k - 1];
            if constexpr (modeX)
            {
                value[k] = (k == 1 ? s2 : s3).process (value[k - 1]);
            }
            else
            {
                // The regular chain runs low-pass and bell in parallel on the high-pass output and
                // forms bell + low-pass - input.
                const __m128 a = value[k - 1];
                const __m128 l = s3.process (a);
                const __m128 b = s2.process (a);
                value[k] = _mm_sub_ps (_mm_add_ps (b, l), a);
            }
        }
    }

    Filter& fa;
    Filter& fb;
    IO& io;
    PackedSection s1, s2, s3, dc;
    const __m128 deltaMask, flipMask;
    // value[k] is stage k's output, and input[k] the dry sample it belongs to.
    __m128 value[static_cast<size_t> (stages)] {};
    __m128 input[static_cast<size_t> (stages)] {};
};

template <bool modeX, typename IO>
void runPacked (Filter& fa, Filter& fb, int n, IO&& io) noexcept
{
    PackedChain<modeX, std::remove_reference_t<IO>> chain (fa, fb, io);
    chain.run (n);
}

template <typename IO>
void runPacked (Filter& fa, Filter& fb, int n, IO&& io) noexcept
{
    // One template instance fixes the topology for both strips, so both must share modeX; the
    // block functions check this first.
    if (fa.modeX)
        runPacked<true> (fa, fb, n, io);
    else
        runPacked<false> (fa, fb, n, io);
}

struct LeftRightIO
{
    float* l;
    float* r;
    __m128 wet, dry, comp;

    __m128 load (int i) const noexcept { return pair (l[i], r[i]); }

    void store (int i, __m128 x, __m128 f) const noexcept
    {
        // Per lane, the same mix as the scalar path: (filtered × wet + input × dry) × comp.
        const __m128 y = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (f, wet), _mm_mul_ps (x, dry)), comp);
        l[i] = _mm_cvtss_f32 (y);
        r[i] = lane1Of (y);
    }
};

struct MidSideIO
{
    float* l;
    float* r;
    __m128 gains; // processed mid gain in lane 0, processed side gain in lane 1

    __m128 load (int i) const noexcept { return pair ((l[i] + r[i]) * 0.5f, (l[i] - r[i]) * 0.5f); }

    void store (int i, __m128, __m128 f) const noexcept
    {
        // The dry input is unused; mid and side are scaled, then summed and differenced back into
        // left and right.
        const __m128 g = _mm_mul_ps (f, gains);
        const float pm = _mm_cvtss_f32 (g);
        const float ps = lane1Of (g);
        l[i] = pm + ps;
        r[i] = pm - ps;
    }
};
#endif
} // namespace

void processStereoBlock (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
#if KELM_PACKED_STEREO
    // Strips on different chains cannot share one pipeline, so they take the scalar loop.
    if (a.modeX == b.modeX)
    {
        runPacked (a, b, n, LeftRightIO{ l, r, _mm_set1_ps (m), _mm_set1_ps (1.0f - m), _mm_set1_ps (comp) });
        return;
    }
#endif
    processStereoScalar (a, b, l, r, n, m, comp);
}

void processMidSideBlock (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
#if KELM_PACKED_STEREO
    if (a.modeX == b.modeX)
    {
        runPacked (a, b, n, MidSideIO{ l, r, pair ((1.0f - m) * comp, m * comp) });
        return;
    }
#endif
    processMidSideScalar (a, b, l, r, n, m, comp);
}
} // namespace kelm
