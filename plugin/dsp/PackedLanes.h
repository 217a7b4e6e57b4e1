#pragma once

// Building blocks of the packed stereo kernels: sections running in the lanes of
// SSE and AVX registers, the per-sample input and output of each stereo mode, and
// the pipeline schedule. x86 only; included by PackedStereo.cpp alone.

#include "dsp/FilterChain.h"

#include <immintrin.h>

#define KELM_AVX __attribute__ ((target ("avx")))

namespace kelm::packed
{
// Each lane of a packed section performs exactly the operations of Biquad::process,
// in the same order and precision, so every kernel is bit-identical to running
// Filter::processSample on each strip; the strips (and, with AVX, two pipeline
// stages) merely share instructions.
struct PackedSection
{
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

/** Four sections side by side: lanes 0 and 1 are one stage of strips A and B,
    lanes 2 and 3 another stage working on an earlier sample. */
struct WideSection
{
    __m256d b0, b1, b2, a1, a2, z1, z2;

    KELM_AVX WideSection (const Biquad& s0, const Biquad& s1, const Biquad& s2, const Biquad& s3) noexcept
        : b0 (_mm256_set_pd (s3.b0, s2.b0, s1.b0, s0.b0))
        , b1 (_mm256_set_pd (s3.b1, s2.b1, s1.b1, s0.b1))
        , b2 (_mm256_set_pd (s3.b2, s2.b2, s1.b2, s0.b2))
        , a1 (_mm256_set_pd (s3.a1, s2.a1, s1.a1, s0.a1))
        , a2 (_mm256_set_pd (s3.a2, s2.a2, s1.a2, s0.a2))
        , z1 (_mm256_set_pd (s3.z1, s2.z1, s1.z1, s0.z1))
        , z2 (_mm256_set_pd (s3.z2, s2.z2, s1.z2, s0.z2))
    {
    }

    KELM_AVX __m128 process (__m128 in) noexcept
    {
        const __m256d x = _mm256_cvtps_pd (in);
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), z1);
        z1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), z2);
        z2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));
        return _mm256_cvtpd_ps (y);
    }

    /** As process(), but only the lanes of the active halves keep their new
        state: used while the pipeline fills or drains, when one of the two paired
        stages has no sample. */
    KELM_AVX __m128 processHalves (__m128 in, bool lowActive, bool highActive) noexcept
    {
        if (lowActive && highActive)
            return process (in);
        if (! lowActive && ! highActive)
            return _mm_setzero_ps();
        const __m256d keep = lowActive ? _mm256_castsi256_pd (_mm256_set_epi64x (-1, -1, 0, 0))
                                       : _mm256_castsi256_pd (_mm256_set_epi64x (0, 0, -1, -1));
        const __m256d oldZ1 = z1, oldZ2 = z2;
        const __m128 out = process (in);
        z1 = _mm256_blendv_pd (z1, oldZ1, keep);
        z2 = _mm256_blendv_pd (z2, oldZ2, keep);
        return out;
    }

    KELM_AVX void storeState (Biquad& s0, Biquad& s1, Biquad& s2, Biquad& s3) const noexcept
    {
        alignas (32) double v1[4], v2[4];
        _mm256_store_pd (v1, z1);
        _mm256_store_pd (v2, z2);
        Biquad* s[] = { &s0, &s1, &s2, &s3 };
        for (int i = 0; i < 4; ++i)
        {
            s[i]->z1 = v1[i];
            s[i]->z2 = v2[i];
        }
    }
};

inline __m128 select (__m128 mask, __m128 ifSet, __m128 ifClear) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
}

inline __m128 laneMask (bool lane0, bool lane1) noexcept
{
    const auto bits = [] (bool on) { return on ? -1 : 0; };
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

struct LeftRightIO
{
    float* l;
    float* r;
    __m128 wet, dry, comp;

    __m128 load (int i) const noexcept { return pair (l[i], r[i]); }

    void store (int i, __m128 x, __m128 f) const noexcept
    {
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
        const __m128 g = _mm_mul_ps (f, gains);
        const float pm = _mm_cvtss_f32 (g);
        const float ps = lane1Of (g);
        l[i] = pm + ps;
        r[i] = pm - ps;
    }
};

/** The delta stage on both lanes, then the block's output law. */
struct Finisher
{
    __m128 deltaMask, flipMask;
    bool anyDelta;

    Finisher (const Filter& a, const Filter& b) noexcept
        : deltaMask (laneMask (is (a, DeltaMode::delta), is (b, DeltaMode::delta)))
        , flipMask (laneMask (is (a, DeltaMode::polarityFlip), is (b, DeltaMode::polarityFlip)))
        , anyDelta (a.deltaMode != 0 || b.deltaMode != 0)
    {
    }

    static bool is (const Filter& f, DeltaMode m) noexcept { return f.deltaMode == static_cast<int> (m); }

    template <bool withDelta, typename IO>
    void finish (IO& io, int index, __m128 in, __m128 o) const noexcept
    {
        if constexpr (withDelta)
            o = select (deltaMask, _mm_sub_ps (in, o),
                        select (flipMask, _mm_xor_ps (o, _mm_set1_ps (-0.0f)), o));
        io.store (index, in, o);
    }
};

/** The schedule of one topology: stage k works on sample i - offset[k] in step i.
    The gaps between stages (more than one step in places) let the wide kernel pair
    stages of different samples in one register without tying consecutive steps
    together through that shared instruction. */
template <bool modeX>
struct Schedule
{
    static constexpr int stages = modeX ? 4 : 3;
    static constexpr int offset[4] = { 0, 1, 4, 5 };
    static constexpr int offsetOf (int k) noexcept { return modeX ? offset[k] : (k == 2 ? 4 : offset[k]); }
    static constexpr int depth (int k) noexcept { return offsetOf (k + 1) - offsetOf (k); }
    static constexpr int latency = offsetOf (stages - 1);
};

/** What is in flight between stages: v[k][j] left stage k j + 1 steps ago (at the
    end of the step), x[j] is the input of the sample that entered j + 1 steps ago,
    carried for the delta stage and the mix. */
struct Pipeline
{
    __m128 x[5]{};
    __m128 v[3][3]{};

    template <int depth>
    static void push (__m128* fifo, __m128 value) noexcept
    {
        for (int j = depth - 1; j > 0; --j)
            fifo[j] = fifo[j - 1];
        fifo[0] = value;
    }
};
} // namespace kelm::packed
