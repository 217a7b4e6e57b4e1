/*
 * Tests the per-channel Filter and the stereo block kernels. Responses are measured through
 * DspTestUtils. Further tests cover the clamping of parameters and of the two corners, reuse of
 * section designs when inputs are unchanged or shared with another strip, and state clearing on a
 * switch between the P and X chains. They also cover the delta modes and bit-exact agreement of
 * each stereo kernel with sample-by-sample processing.
 */
#include "DspTestUtils.h"
#include "dsp/PackedStereo.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kelm;
using namespace kelm::test;

namespace
{
constexpr float rate = 48000.0f;

// Exact comparison: a reused design must give the very same coefficients as a fresh one, not
// merely close ones.
bool sameCoefficients (const Biquad& a, const Biquad& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}
} // namespace

TEST (Filter, DefaultChainIsFlatBetweenItsCorners)
{
    const Filter f = preparedFilter ({}, rate);
    // 632.456 Hz is the geometric mean of the 20 Hz and 20 kHz corners, sqrt(20 × 20000).
    for (const double hz : { 100.0, 632.456, 1000.0, 5000.0 })
        EXPECT_NEAR (measuredGainDb (f, hz, rate), 0.0, 0.02) << hz << " Hz";
    EXPECT_LT (measuredGainDb (f, 20000, rate), -2.5); // 20 kHz low-pass
    EXPECT_LT (measuredGainDb (f, 12, rate), -6.0);    // 20 Hz high-pass plus 10 Hz DC blocker
}

TEST (Filter, CornerClampsKeepHighPassBelowLowPassInTheirOrder)
{
    Filter f;
    f.prepare (rate);
    StripSettings s;
    s.lp = 2000;
    applyParamsToChannel (f, s);
    ASSERT_EQ (f.lpFreq, 2000.0f);

    // The high-pass is clamped to the low-pass corner already stored in the filter, so 5000 lands
    // on 2000.
    s.hp = 5000; // above the stored low-pass corner
    applyParamsToChannel (f, s);
    EXPECT_EQ (f.hpFreq, 2000.0f);
    EXPECT_EQ (f.lpFreq, 2000.0f);

    s = {};
    s.hp = 3000;
    s.lp = 20000;
    // The high-pass clamp runs before the low-pass is updated, so this first call still sees the
    // stored 2000. The second call sees 20000, so 3000 passes.
    applyParamsToChannel (f, s);
    // The high-pass reads the low-pass corner stored by the previous call (2000).
    EXPECT_EQ (f.hpFreq, 2000.0f);
    applyParamsToChannel (f, s);
    EXPECT_EQ (f.hpFreq, 3000.0f);

    // The low-pass is clamped upward to the stored high-pass corner, so 500 becomes 3000.
    s.lp = 500; // below the stored high-pass corner: raised to it
    applyParamsToChannel (f, s);
    EXPECT_EQ (f.hpFreq, 3000.0f);
    EXPECT_EQ (f.lpFreq, 3000.0f);
}

TEST (Filter, ParameterRangesAreGuarded)
{
    StripSettings s;
    s.hpQ = 50;
    s.midF = 1;
    s.midG = 40;
    s.midQ = 30;
    s.lpQ = 0.01f;
    s.bassTiltG = -99;
    s.trebTiltF = 99999;
    // Each out-of-range setting must land on the bound the assertions name. A 1 Hz mid frequency
    // moves both the P and the X bell to 20 Hz.
    const Filter f = preparedFilter (s, rate);
    EXPECT_EQ (f.hpQ, 10.0f);
    EXPECT_EQ (f.midFreq, 20.0f);
    EXPECT_EQ (f.midFreqX, 20.0f);
    EXPECT_EQ (f.midGain, 12.0f);
    EXPECT_EQ (f.midQX, 17.31f);
    EXPECT_EQ (f.lpQ, 0.3f);
    EXPECT_EQ (f.bassGain, -12.0f);
    EXPECT_EQ (f.trebleFreq, 20000.0f);
}

TEST (Filter, BellBoostInParallelSurvivesALowLowPass)
{
    StripSettings s;
    s.midF = 4000;
    s.midG = 12;
    s.midQ = 2;
    s.lp = 1000;
    const Filter f = preparedFilter (s, rate);
    // The bell runs beside the low-pass, not after it, so most of the 12 dB boost at 4 kHz
    // survives a 1 kHz low-pass.
    EXPECT_GT (measuredGainDb (f, 4000, rate), 8.0);    // the boost is not low-passed
    EXPECT_LT (measuredGainDb (f, 15000, rate), -10.0); // far above both, only the bell skirt is left
}

TEST (Filter, KeepingUnchangedSectionsGivesTheSameCoefficientsAsAFreshDesign)
{
    StripSettings first, second;
    first.midG = 5;
    first.bassTiltG = 3;
    second = first;
    second.midF = 2000;
    second.hp = 150;
    second.trebTiltG = -4;

    Filter incremental;
    incremental.prepare (rate);
    // The first call designs every section. The second then changes only some of them, and those
    // must match a fresh design exactly.
    applyParamsToChannel (incremental, first);
    applyParamsToChannel (incremental, second);
    const Filter fresh = preparedFilter (second, rate);

    // The DC blocker is included here because a change of sample rate must redesign it too.
    const Biquad Filter::*sections[] = { &Filter::hp,       &Filter::bell,       &Filter::lp,
                                         &Filter::bassTilt, &Filter::trebleTilt, &Filter::bellX,
                                         &Filter::dcBlock };
    for (auto section : sections)
        EXPECT_TRUE (sameCoefficients (incremental.*section, fresh.*section));

    // Re-preparing at a new rate must redesign every section rather than keep the 48 kHz
    // coefficients.
    incremental.prepare (96000);
    const Filter fresh96 = preparedFilter (second, 96000);
    for (auto section : sections)
        EXPECT_TRUE (sameCoefficients (incremental.*section, fresh96.*section));
}

TEST (Filter, TheOtherStripsDesignsAreTakenOnlyForTheSameInputs)
{
    // Strip B is brought up to date with strip A as its alike, over a run of changes in
    // which the two agree on some sections and not on others; after every step each of
    // B's sections must hold exactly what a design of B's own settings gives.
    StripSettings a, b;
    a.midG = 5;
    b = a;
    struct Step
    {
        const char* what;
        void (*change) (StripSettings& a, StripSettings& b);
    };
    const Step steps[] = {
        { "linked bell move", [] (StripSettings& x, StripSettings& y) { x.midF = y.midF = 1500.0f; } },
        { "A's bell alone", [] (StripSettings& x, StripSettings&) { x.midF = 900.0f; } },
        { "same frequency, other gain",
          [] (StripSettings& x, StripSettings& y)
          {
              y.midF = x.midF;
              y.midG = -3.0f;
          } },
        { "gain back, other Q",
          [] (StripSettings& x, StripSettings& y)
          {
              y.midG = x.midG;
              y.midQ = 4.0f;
          } },
        { "linked corners", [] (StripSettings& x, StripSettings& y) { x.hp = y.hp = 90.0f; } },
        { "B in X, A in P",
          [] (StripSettings&, StripSettings& y)
          {
              y.eqModeX = 1;
              y.bassTiltG = 2.0f;
          } },
        { "both in X, tilts alike",
          [] (StripSettings& x, StripSettings&)
          {
              x.eqModeX = 1;
              x.bassTiltG = 2.0f;
          } },
        { "both back to P", [] (StripSettings& x, StripSettings& y) { x.eqModeX = y.eqModeX = 0; } },
    };

    Filter fa, fb;
    fa.prepare (rate);
    fb.prepare (rate);
    const Biquad Filter::*sections[] = { &Filter::hp,       &Filter::bell,       &Filter::lp,
                                         &Filter::bassTilt, &Filter::trebleTilt, &Filter::bellX };
    for (const auto& step : steps)
    {
        step.change (a, b);
        applyParamsToChannel (fa, a);
        // Passing &fa lets B take A's section designs. This must happen only where B's inputs
        // match A's, since each section is compared against a design of B's settings alone.
        applyParamsToChannel (fb, b, &fa);
        const Filter alone = preparedFilter (b, rate);
        const bool x = b.isModeX();
        for (size_t i = 0; i < std::size (sections); ++i)
        {
            // Indices 0 to 2 are the P chain's sections and 3 to 5 are the X chain's. Only the
            // chain that B is running is checked, since the idle chain's coefficients are not kept
            // up to date.
            if ((i >= 3) == x) // the running chain's sections
            {
                EXPECT_TRUE (sameCoefficients (fb.*sections[i], alone.*sections[i]))
                    << step.what << ", section " << i;
            }
        }
    }

    // A different sample rate never matches, even with the same settings.
    Filter f96;
    f96.prepare (96000.0f);
    // fa was prepared at 48 kHz, so nothing may be taken from it even though the settings are
    // identical.
    applyParamsToChannel (f96, b, &fa);
    const Filter alone96 = preparedFilter (b, 96000.0f);
    EXPECT_TRUE (sameCoefficients (f96.hp, alone96.hp));
    EXPECT_TRUE (sameCoefficients (f96.bell, alone96.bell));
}

TEST (Filter, SwitchingTopologyStartsTheNewChainFromSilence)
{
    StripSettings s;
    s.midG = 12;
    s.midQ = 10;
    s.bassTiltG = 6;
    Filter f = preparedFilter (s, rate);

    // Ring both chains, then switch to X and back to P.
    for (const float x : noise (512, 1))
        f.processSample (x);
    s.eqModeX = 1;
    // Switching to X must clear the P chain's state so that a later switch back starts from
    // silence.
    applyParamsToChannel (f, s);
    EXPECT_EQ (f.hp.z1, 0.0);
    EXPECT_EQ (f.bell.z2, 0.0);
    EXPECT_EQ (f.lp.z1, 0.0);
    for (const float x : noise (512, 2))
        f.processSample (x);
    // The X chain ran after the switch, so the zeros checked below come from the switch back to P,
    // not from an idle chain.
    EXPECT_NE (f.bassTilt.z1, 0.0);
    const double dcState = f.dcBlock.z1;

    s.eqModeX = 0;
    applyParamsToChannel (f, s);
    EXPECT_EQ (f.bassTilt.z1, 0.0);
    EXPECT_EQ (f.trebleTilt.z2, 0.0);
    EXPECT_EQ (f.bellX.z1, 0.0);
    EXPECT_EQ (f.dcBlock.z1, dcState); // never cleared by a switch

    // Silence in gives the P chain's response to nothing but the DC blocker's tail.
    Filter quiet = f;
    quiet.dcBlock.clear();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (quiet.processSample (0.0f), 0.0f);
}

TEST (Filter, DeltaModesInTheNeutralXChain)
{
    StripSettings s;
    s.eqModeX = 1;
    const auto input = noise (2048, 4);

    Filter normal = preparedFilter (s, rate);
    Filter delta = normal;
    Filter flip = normal;
    delta.deltaMode = 1;
    flip.deltaMode = 2;
    Biquad dc;
    // With eqModeX set and the other settings at their defaults, the X chain is flat, so its
    // output equals the DC blocker alone.
    dc.setCoefficients (design::dcBlocker (rate));

    for (const float x : input)
    {
        const float o = normal.processSample (x);
        EXPECT_EQ (o, dc.process (x)); // every section but the DC blocker is the identity
        // Delta mode 1 gives what the filter removes (input minus output); mode 2 gives the
        // inverted output.
        EXPECT_EQ (delta.processSample (x), x - o);
        EXPECT_EQ (flip.processSample (x), -o);
    }
}

class StereoKernels : public testing::TestWithParam<StereoKernel>
{
protected:
    // limitStereoKernel returns the previous choice, which TearDown restores so the kernel limit
    // does not leak into other tests.
    void SetUp() override { previous = limitStereoKernel (GetParam()); }
    void TearDown() override { limitStereoKernel (previous); }
    StereoKernel previous{};
};

TEST_P (StereoKernels, MatchSampleBySampleProcessing)
{
    struct Case
    {
        bool xA, xB;
        int deltaA, deltaB;
        bool midSide;
        float mix;
    };
    // The cases mix P and X chains, every pair of delta modes, stereo and mid-side, and mixes from
    // fully dry to fully wet.
    const Case cases[] = {
        { false, false, 0, 0, false, 1.0f }, { true, true, 1, 2, false, 0.3f },
        { false, false, 2, 1, true, 0.5f },  { true, true, 0, 0, true, 1.0f },
        { false, true, 1, 0, false, 0.7f },  { true, false, 2, 2, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "xA " << c.xA << " xB " << c.xB << " delta " << c.deltaA
                                         << c.deltaB << " ms " << c.midSide << " mix " << c.mix);
        StripSettings a, b;
        a.eqModeX = c.xA ? 1.0f : 0.0f;
        b.eqModeX = c.xB ? 1.0f : 0.0f;
        a.midG = 7;
        a.hp = 120;
        a.lp = 9000;
        a.bassTiltG = 4;
        b.midG = -5;
        b.midF = 3000;
        b.trebTiltG = -6;
        Filter fa = preparedFilter (a, rate), fb = preparedFilter (b, rate);
        fa.deltaMode = c.deltaA;
        fb.deltaMode = c.deltaB;
        // ra and rb start from the same state as fa and fb and give the sample-by-sample
        // reference.
        Filter ra = fa, rb = fb;

        auto left = noise (1000, 10), right = noise (1000, 11);
        auto refL = left, refR = right;
        // Block sizes run 1, 3, 7, 15 and so on from starts 0, 1, 4, 11, with the last block cut
        // to what remains of the 1000 samples.
        const float comp = mixCompensation (c.mix);
        // Blocks shorter than, equal to and longer than the kernels' pipelines.
        for (int start = 0, n = 1; start < 1000; start += n, n = std::min (n * 2 + 1, 1000 - start))
        {
            if (c.midSide)
                processMidSideBlock (fa, fb, left.data() + start, right.data() + start, n, c.mix, comp);
            else
                processStereoBlock (fa, fb, left.data() + start, right.data() + start, n, c.mix, comp);
        }

        for (size_t i = 0; i < refL.size(); ++i)
        {
            if (c.midSide)
            {
                // Mid goes through A, scaled by (1 - mix) × comp; side goes through B, scaled by
                // mix × comp. Then L = m + s and R = m - s.
                const float pm = ra.processSample ((refL[i] + refR[i]) * 0.5f) * ((1.0f - c.mix) * comp);
                const float ps = rb.processSample ((refL[i] - refR[i]) * 0.5f) * (c.mix * comp);
                refL[i] = pm + ps;
                refR[i] = pm - ps;
            }
            else
            {
                // In stereo each channel blends wet × mix with dry × (1 - mix) before
                // compensation, and A and B filter left and right.
                refL[i] = (ra.processSample (refL[i]) * c.mix + refL[i] * (1.0f - c.mix)) * comp;
                refR[i] = (rb.processSample (refR[i]) * c.mix + refR[i] * (1.0f - c.mix)) * comp;
            }
        }
        // memcmp requires bit-exact equality, so a kernel may not reorder the arithmetic.
        EXPECT_EQ (std::memcmp (left.data(), refL.data(), left.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (right.data(), refR.data(), right.size() * sizeof (float)), 0);
        // Matching filter state shows that the kernels advance each filter just as processSample
        // does.
        EXPECT_EQ (fa.bell.z1, ra.bell.z1);
        EXPECT_EQ (fb.dcBlock.z2, rb.dcBlock.z2);
    }
}

// Each kernel limit runs the whole case table.
INSTANTIATE_TEST_SUITE_P (AllKernels, StereoKernels,
                          testing::Values (StereoKernel::scalar, StereoKernel::sse2, StereoKernel::avx));
