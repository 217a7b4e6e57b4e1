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

/** Both strips in the lanes of 128-bit registers, software-pipelined along the
    schedule: each step runs every stage on its own sample. Every section still
    sees its samples in order, so the arithmetic is unchanged, while the long
    chain of dependent sections no longer has to be overlapped by the processor
    alone. */
template <bool modeX, bool withDelta, typename IO>
class PackedChain
{
public:
    using S = Schedule<modeX>;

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
        that have no sample (while the pipeline fills or drains). */
    template <bool guarded>
    void steps (int from, int to, int n) noexcept
    {
        for (int i = from; i < to; ++i)
            step<guarded> (i, n);
    }

private:
    static Biquad& first (Filter& f) noexcept { return modeX ? f.bassTilt : f.hp; }
    static Biquad& second (Filter& f) noexcept { return modeX ? f.bellX : f.bell; }
    static Biquad& third (Filter& f) noexcept { return modeX ? f.trebleTilt : f.lp; }

    template <bool guarded>
    void step (int i, int n) noexcept
    {
        const auto active = [&] (int k)
        { return ! guarded || (i - S::offsetOf (k) >= 0 && i - S::offsetOf (k) < n); };
        const auto oldest = [&] (int k) { return p.v[k][S::depth (k) - 1]; };
        constexpr int last = S::stages - 1;
        __m128 out[3]{};

        if (active (last))
            fin.template finish<withDelta> (io, i - S::latency, p.x[S::latency - 1],
                                            dc.process (oldest (last - 1)));

        if constexpr (modeX)
        {
            if (active (2))
                out[2] = s3.process (oldest (1));
            if (active (1))
                out[1] = s2.process (oldest (0));
        }
        else if (active (1))
        {
            const __m128 a = oldest (0);
            const __m128 l = s3.process (a);
            const __m128 b = s2.process (a);
            out[1] = _mm_sub_ps (_mm_add_ps (b, l), a);
        }

        __m128 x{};
        if (active (0))
        {
            x = io.load (i);
            out[0] = s1.process (x);
        }

        Pipeline::push<S::latency> (p.x, x);
        Pipeline::push<S::depth (0)> (p.v[0], out[0]);
        Pipeline::push<S::depth (1)> (p.v[1], out[1]);
        if constexpr (modeX)
            Pipeline::push<S::depth (2)> (p.v[2], out[2]);
    }

    Filter& fa;
    Filter& fb;
    IO& io;
    const Finisher& fin;
    Pipeline& p;
    PackedSection s1, s2, s3, dc;
};

// With AVX two stages run in one 256-bit section, on different samples. P:
// (high-pass, DC blocker) and (low-pass and bell on the same input). X: (bass
// tilt, treble tilt) and (bell, DC blocker). The whole block runs here, filling
// and draining included, for blocks longer than the pipeline.
// Everything the loop touches lives in locals of run(): the output stores go
// through float pointers, which the compiler must otherwise assume may alias the
// sections' states and force them through memory on every sample. (Functions
// rather than lambdas, which would not inherit the AVX target.)
template <bool modeX, bool withDelta, typename IO>
struct WideBlock
{
    using S = Schedule<modeX>;

    struct Locals
    {
        WideSection first, second;
        Pipeline p;
        IO io;
        Finisher fin;
        int n;
    };

    static KELM_AVX void run (Filter& fa, Filter& fb, IO& io, const Finisher& fin, int n) noexcept
    {
        Locals s{ modeX ? WideSection (fa.bassTilt, fb.bassTilt, fa.trebleTilt, fb.trebleTilt)
                        : WideSection (fa.hp, fb.hp, fa.dcBlock, fb.dcBlock),
                  modeX ? WideSection (fa.bellX, fb.bellX, fa.dcBlock, fb.dcBlock)
                        : WideSection (fa.lp, fb.lp, fa.bell, fb.bell),
                  Pipeline{},
                  io,
                  fin,
                  n };

        for (int i = 0; i < S::latency; ++i)
            step<true> (s, i);
        for (int i = S::latency; i < n; ++i)
            step<false> (s, i);
        for (int i = n; i < n + S::latency; ++i)
            step<true> (s, i);

        if constexpr (modeX)
        {
            s.first.storeState (fa.bassTilt, fb.bassTilt, fa.trebleTilt, fb.trebleTilt);
            s.second.storeState (fa.bellX, fb.bellX, fa.dcBlock, fb.dcBlock);
        }
        else
        {
            s.first.storeState (fa.hp, fb.hp, fa.dcBlock, fb.dcBlock);
            s.second.storeState (fa.lp, fb.lp, fa.bell, fb.bell);
        }
    }

    template <bool guarded>
    static KELM_AVX bool active (const Locals& s, int i, int k) noexcept
    {
        return ! guarded || (i >= S::offsetOf (k) && i - S::offsetOf (k) < s.n);
    }

    template <bool guarded>
    static KELM_AVX __m128 runPair (WideSection& pair, __m128 in, bool low, bool high) noexcept
    {
        return guarded ? pair.processHalves (in, low, high) : pair.process (in);
    }

    template <bool guarded>
    static KELM_AVX void step (Locals& s, int i) noexcept
    {
        auto& p = s.p;
        const bool firstActive = active<guarded> (s, i, 0);
        const __m128 x = firstActive ? s.io.load (i) : _mm_setzero_ps();
        __m128 out;

        if constexpr (modeX)
        {
            // (bass tilt on i, treble tilt on i - 4), (bell on i - 1, DC blocker on i - 5)
            const __m128 r1 = runPair<guarded> (s.first, _mm_movelh_ps (x, p.v[1][S::depth (1) - 1]),
                                                firstActive, active<guarded> (s, i, 2));
            const __m128 r2 = runPair<guarded> (s.second, _mm_movelh_ps (p.v[0][0], p.v[2][0]),
                                                active<guarded> (s, i, 1), active<guarded> (s, i, 3));
            out = _mm_movehl_ps (r2, r2);
            Pipeline::push<S::depth (0)> (p.v[0], r1);
            Pipeline::push<S::depth (1)> (p.v[1], r2);
            Pipeline::push<S::depth (2)> (p.v[2], _mm_movehl_ps (r1, r1));
        }
        else
        {
            // (high-pass on i, DC blocker on i - 4), (low-pass and bell on i - 1)
            const __m128 a = p.v[0][0];
            const __m128 r1 = runPair<guarded> (s.first, _mm_movelh_ps (x, p.v[1][S::depth (1) - 1]),
                                                firstActive, active<guarded> (s, i, 2));
            __m128 y = _mm_setzero_ps();
            if (active<guarded> (s, i, 1))
            {
                const __m128 r2 = s.second.process (_mm_movelh_ps (a, a));
                y = _mm_sub_ps (_mm_add_ps (_mm_movehl_ps (r2, r2), r2), a); // (bell + low-pass) - a
            }
            out = _mm_movehl_ps (r1, r1);
            Pipeline::push<S::depth (0)> (p.v[0], r1);
            Pipeline::push<S::depth (1)> (p.v[1], y);
        }

        if (active<guarded> (s, i, S::stages - 1))
            s.fin.template finish<withDelta> (s.io, i - S::latency, p.x[S::latency - 1], out);
        Pipeline::push<S::latency> (p.x, x);
    }
};

template <bool modeX, bool withDelta, typename IO>
void runChain (Filter& fa, Filter& fb, IO& io, const Finisher& fin, int n, bool wide) noexcept
{
    using Chain = PackedChain<modeX, withDelta, IO>;
    constexpr int fill = Schedule<modeX>::latency;
    const int total = n + fill;

    if (wide && n > fill)
    {
        WideBlock<modeX, withDelta, IO>::run (fa, fb, io, fin, n);
        return;
    }

    Pipeline p;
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
