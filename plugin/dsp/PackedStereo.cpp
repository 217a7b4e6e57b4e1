#include "PackedStereo.h"

#include <algorithm>
#include <atomic>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#define KELM_X86 1
#define KELM_AVX __attribute__ ((target ("avx")))
#else
#define KELM_X86 0
#endif

namespace kelm
{
namespace
{
std::atomic<int> kernelCap{ static_cast<int> (StereoKernel::avx) };

StereoKernel supportedKernel() noexcept
{
#if KELM_X86
    static const bool hasAvx = __builtin_cpu_supports ("avx");
    return hasAvx ? StereoKernel::avx : StereoKernel::sse2;
#else
    return StereoKernel::scalar;
#endif
}
} // namespace

StereoKernel activeStereoKernel() noexcept
{
    return static_cast<StereoKernel> (
        std::min (static_cast<int> (supportedKernel()), kernelCap.load (std::memory_order_relaxed)));
}

StereoKernel limitStereoKernel (StereoKernel cap) noexcept
{
    return static_cast<StereoKernel> (kernelCap.exchange (static_cast<int> (cap)));
}

#if KELM_X86
namespace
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

/** Values between pipeline stages: value[k] leaves stage k, input[k] is the input
    sample of that same sample, carried along for the delta stage and the mix. */
struct Pipeline
{
    __m128 value[3]{};
    __m128 input[3]{};
};

/** Both strips in the lanes of 128-bit registers, software-pipelined: each step
    runs the last stage on sample i - (stages - 1), ..., the first on sample i.
    Every section still sees its samples in order, so the arithmetic is unchanged,
    while the long chain of dependent sections no longer has to be overlapped by
    the processor alone. */
template <bool modeX, bool withDelta, typename IO>
class PackedChain
{
public:
    static constexpr int stages = modeX ? 4 : 3;

    PackedChain (Filter& a, Filter& b, IO& samples, const Finisher& finisher, Pipeline& pipeline) noexcept
        : fa (a)
        , fb (b)
        , io (samples)
        , fin (finisher)
        , p (pipeline)
        , s1 (first (a), first (b))
        , s2 (second (a), second (b))
        , s3 (third (a), third (b))
        , dc (a.dcBlock, b.dcBlock)
    {
    }

    ~PackedChain()
    {
        s1.storeState (first (fa), first (fb));
        s2.storeState (second (fa), second (fb));
        s3.storeState (third (fa), third (fb));
        dc.storeState (fa.dcBlock, fb.dcBlock);
    }

    PackedChain (const PackedChain&) = delete;
    PackedChain& operator= (const PackedChain&) = delete;

    /** Steps from..to-1 of a block of n samples; guarded steps skip the stages
        that have no sample yet (filling) or no more (draining). */
    template <bool guarded>
    void steps (int from, int to, int n) noexcept
    {
        for (int i = from; i < to; ++i)
            step<guarded> (i, n, std::make_integer_sequence<int, stages>{});
    }

private:
    static Biquad& first (Filter& f) noexcept { return modeX ? f.bassTilt : f.hp; }
    static Biquad& second (Filter& f) noexcept { return modeX ? f.bellX : f.bell; }
    static Biquad& third (Filter& f) noexcept { return modeX ? f.trebleTilt : f.lp; }

    template <bool guarded, int... k>
    void step (int i, int n, std::integer_sequence<int, k...>) noexcept
    {
        // Last stage first: each stage reads its register before the stage in
        // front of it overwrites it with the next sample.
        (stage<stages - 1 - k, guarded> (i - (stages - 1 - k), n), ...);
    }

    template <int k, bool guarded>
    void stage (int index, int n) noexcept
    {
        if (guarded && (index < 0 || index >= n))
            return;

        if constexpr (k == 0)
        {
            p.input[0] = io.load (index);
            p.value[0] = s1.process (p.input[0]);
        }
        else if constexpr (k == stages - 1)
        {
            fin.template finish<withDelta> (io, index, p.input[k - 1], dc.process (p.value[k - 1]));
        }
        else
        {
            p.input[k] = p.input[k - 1];
            if constexpr (modeX)
            {
                p.value[k] = (k == 1 ? s2 : s3).process (p.value[k - 1]);
            }
            else
            {
                const __m128 a = p.value[k - 1];
                const __m128 l = s3.process (a);
                const __m128 b = s2.process (a);
                p.value[k] = _mm_sub_ps (_mm_add_ps (b, l), a);
            }
        }
    }

    Filter& fa;
    Filter& fb;
    IO& io;
    const Finisher& fin;
    Pipeline& p;
    PackedSection s1, s2, s3, dc;
};

// With AVX two stages run in one 256-bit section. P: (high-pass on sample i, DC
// blocker on i - 2) and (low-pass and bell on i - 1). X: (bass tilt on i, treble
// tilt on i - 2) and (bell on i - 1, DC blocker on i - 3). Runs steps from..n-1,
// which all have every stage busy; the pipeline registers carry over from and to
// the 128-bit chain that fills and drains.
template <bool withDelta, typename IO>
KELM_AVX void wideStepsP (Filter& fa, Filter& fb, IO& io, const Finisher& fin, Pipeline& p, int from, int n)
{
    WideSection hpDc (fa.hp, fb.hp, fa.dcBlock, fb.dcBlock);
    WideSection lpBell (fa.lp, fb.lp, fa.bell, fb.bell);
    __m128 a = p.value[0], y = p.value[1], x1 = p.input[0], x2 = p.input[1];

    for (int i = from; i < n; ++i)
    {
        const __m128 x = io.load (i);
        const __m128 r1 = hpDc.process (_mm_movelh_ps (x, y));
        const __m128 r2 = lpBell.process (_mm_movelh_ps (a, a));
        y = _mm_sub_ps (_mm_add_ps (_mm_movehl_ps (r2, r2), r2), a); // (bell + low-pass) - high-passed
        fin.template finish<withDelta> (io, i - 2, x2, _mm_movehl_ps (r1, r1));
        x2 = x1;
        x1 = x;
        a = r1;
    }

    p.value[0] = a;
    p.value[1] = y;
    p.input[0] = x1;
    p.input[1] = x2;
    hpDc.storeState (fa.hp, fb.hp, fa.dcBlock, fb.dcBlock);
    lpBell.storeState (fa.lp, fb.lp, fa.bell, fb.bell);
}

template <bool withDelta, typename IO>
KELM_AVX void wideStepsX (Filter& fa, Filter& fb, IO& io, const Finisher& fin, Pipeline& p, int from, int n)
{
    WideSection tilts (fa.bassTilt, fb.bassTilt, fa.trebleTilt, fb.trebleTilt);
    WideSection bellDc (fa.bellX, fb.bellX, fa.dcBlock, fb.dcBlock);
    __m128 v1 = p.value[0], v2 = p.value[1], v3 = p.value[2];
    __m128 x1 = p.input[0], x2 = p.input[1], x3 = p.input[2];

    for (int i = from; i < n; ++i)
    {
        const __m128 x = io.load (i);
        const __m128 r1 = tilts.process (_mm_movelh_ps (x, v2));
        const __m128 r2 = bellDc.process (_mm_movelh_ps (v1, v3));
        fin.template finish<withDelta> (io, i - 3, x3, _mm_movehl_ps (r2, r2));
        x3 = x2;
        x2 = x1;
        x1 = x;
        v1 = r1;
        v2 = r2;
        v3 = _mm_movehl_ps (r1, r1);
    }

    p.value[0] = v1;
    p.value[1] = v2;
    p.value[2] = v3;
    p.input[0] = x1;
    p.input[1] = x2;
    p.input[2] = x3;
    tilts.storeState (fa.bassTilt, fb.bassTilt, fa.trebleTilt, fb.trebleTilt);
    bellDc.storeState (fa.bellX, fb.bellX, fa.dcBlock, fb.dcBlock);
}

template <bool modeX, bool withDelta, typename IO>
void runChain (Filter& fa, Filter& fb, IO& io, const Finisher& fin, int n, bool wide) noexcept
{
    using Chain = PackedChain<modeX, withDelta, IO>;
    constexpr int fill = Chain::stages - 1;
    const int total = n + fill;
    Pipeline p;

    if (wide && n > fill)
    {
        Chain (fa, fb, io, fin, p).template steps<true> (0, fill, n);
        if constexpr (modeX)
            wideStepsX<withDelta> (fa, fb, io, fin, p, fill, n);
        else
            wideStepsP<withDelta> (fa, fb, io, fin, p, fill, n);
        Chain (fa, fb, io, fin, p).template steps<true> (n, total, n);
        return;
    }

    Chain chain (fa, fb, io, fin, p);
    const int filled = std::min (fill, total);
    chain.template steps<true> (0, filled, n);
    chain.template steps<false> (filled, std::max (filled, n), n);
    chain.template steps<true> (std::max (filled, n), total, n);
}

template <typename IO>
bool runPacked (Filter& fa, Filter& fb, int n, IO io) noexcept
{
    const auto kernel = activeStereoKernel();
    if (kernel == StereoKernel::scalar || fa.modeX != fb.modeX)
        return false;

    const bool wide = kernel == StereoKernel::avx;
    const Finisher fin (fa, fb);
    if (fa.modeX)
        fin.anyDelta ? runChain<true, true> (fa, fb, io, fin, n, wide)
                     : runChain<true, false> (fa, fb, io, fin, n, wide);
    else
        fin.anyDelta ? runChain<false, true> (fa, fb, io, fin, n, wide)
                     : runChain<false, false> (fa, fb, io, fin, n, wide);
    return true;
}
} // namespace

bool processPackedLeftRight (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    return runPacked (a, b, n,
                      LeftRightIO{ l, r, _mm_set1_ps (m), _mm_set1_ps (1.0f - m), _mm_set1_ps (comp) });
}

bool processPackedMidSide (Filter& a, Filter& b, float* l, float* r, int n, float m, float comp) noexcept
{
    return runPacked (a, b, n, MidSideIO{ l, r, pair ((1.0f - m) * comp, m * comp) });
}
#else
bool processPackedLeftRight (Filter&, Filter&, float*, float*, int, float, float) noexcept
{
    return false;
}

bool processPackedMidSide (Filter&, Filter&, float*, float*, int, float, float) noexcept
{
    return false;
}
#endif
} // namespace kelm
