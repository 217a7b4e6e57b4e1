#include "dsp/PackedStereo.h"

#include <algorithm>
#include <atomic>
#include <utility>

#if defined(__SSE2__)
#include "dsp/PackedLanes.h"
#define KELM_X86 1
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
using namespace packed;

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
