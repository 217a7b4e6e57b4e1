/*
 * Checks `processBlock` against `ReferenceEngine`, a literal per-sample implementation, and
 * against closed-form mix laws for the left/right and mid/side modes. It also covers the mono bus,
 * bypass, the spectrum taps' hand-over, the bus layouts, recovery from non-finite input, and
 * silence. `ProcessBlockBase` supplies the helpers. `currentParams` snapshots the processor's
 * parameters so the reference can run the same settings, `reference` and `filteredOnly` build
 * expected output from them, and `processedByACopyWithMix` runs a separate processor. The
 * parameterised walk chooses a stereo kernel in `SetUp` before the base fixture builds the
 * processor, and puts the old kernel back in `TearDown`.
 */
#include "ProcessorFixture.h"
#include "ReferenceEngine.h"
#include "dsp/PackedStereo.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace kelm;
using kelm::test::ReferenceEngine;

namespace
{
// Compares raw bytes, not float values. A NaN therefore matches the same NaN bits, while -0 and +0
// count as different. A difference in shape gives false before any bytes are read.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t) a.getNumSamples()))
            return false;
    return true;
}
} // namespace

// Templated on the gtest base so the same helpers serve both the plain `TEST_F` fixture and the
// parameterised walk. The `using` declarations are needed because members of a dependent base are
// not found by unqualified lookup.
template <typename Base>
class ProcessBlockBase : public kelm::test::ProcessorFixtureBase<Base>
{
    using Fixture = kelm::test::ProcessorFixtureBase<Base>;

protected:
    using Fixture::processor;
    using Fixture::rate;
    using Fixture::raw;
    using Fixture::set;

    // Copies every strip's parameters into the reference's block settings for each block. The
    // brace list relies on the field order of the reference's strip struct, so reordering either
    // side silently swaps settings.
    ReferenceEngine::BlockParams currentParams()
    {
        ReferenceEngine::BlockParams p;
        for (int s = 0; s < numStrips; ++s)
        {
            const auto v = [&] (StripParam sp) { return raw (stripParamId (sp, s)); };
            auto& st = p.strips[(size_t) s];
            st = { v (StripParam::hp),        v (StripParam::hpQ),       v (StripParam::midF),
                   v (StripParam::midG),      v (StripParam::midQ),      v (StripParam::lp),
                   v (StripParam::lpQ),       v (StripParam::bassTiltF), v (StripParam::bassTiltG),
                   v (StripParam::trebTiltF), v (StripParam::trebTiltG), v (StripParam::eqModeX) };
            // The delta parameter is integer-stepped, so the truncating cast gives its step 0, 1
            // or 2.
            p.deltaMode[(size_t) s] = (int) v (StripParam::delta);
        }
        // The switches are stored as floats, and anything above 0.5 counts as on.
        p.bypass = raw ("bypass") > 0.5f;
        p.midSide = raw ("msMode") > 0.5f;
        p.mix = raw ("mix");
        return p;
    }

    /** Output of the literal reference for one block at the current parameters. */
    juce::AudioBuffer<float> reference (ReferenceEngine& engine, const juce::AudioBuffer<float>& in)
    {
        // Works on a copy because the engine processes in place.
        juce::AudioBuffer<float> out (in);
        // Runs the reference with denormals flushed, so results near zero do not depend on the
        // floating-point mode the caller left behind.
        const juce::ScopedNoDenormals noDenormals;
        engine.process (currentParams(), out.getArrayOfWritePointers(), out.getNumChannels(),
                        out.getNumSamples());
        return out;
    }

    /** A fresh processor with this one's parameters but the given mix, run on `in`. */
    juce::AudioBuffer<float> processedByACopyWithMix (const juce::AudioBuffer<float>& in, float mix)
    {
        // A new processor carries no filter history from earlier blocks, so its output depends
        // only on the copied parameters and `in`.
        KelmAudioProcessor p;
        p.prepareToPlay (rate, in.getNumSamples());
        this->copyParametersTo (p);
        // `mix` is passed straight through as the normalised value.
        p.parameterState().getParameter ("mix")->setValueNotifyingHost (mix);
        auto out = in;
        juce::MidiBuffer midi;
        p.processBlock (out, midi);
        return out;
    }

    /** The processor's output for the current parameters, with mix forced to 1. */
    juce::AudioBuffer<float> filteredOnly (const juce::AudioBuffer<float>& in)
    {
        // A new engine starts from silence, matching the new processor in
        // `processedByACopyWithMix`. `currentParams` reads `mix` from this processor, so it is
        // forced to 1 for the run and then restored.
        ReferenceEngine engine ((float) rate);
        const float mix = raw ("mix");
        set ("mix", 1.0f);
        auto out = reference (engine, in);
        set ("mix", mix);
        return out;
    }
};

using ProcessBlock = ProcessBlockBase<testing::Test>;

// One walk configuration: the bus width, the rate to prepare at, and the seed for the parameter
// and noise sequence.
struct Walk
{
    int channels;
    double sampleRate;
    int seed;
};

class ProcessBlockWalk : public ProcessBlockBase<testing::TestWithParam<std::tuple<Walk, StereoKernel>>>
{
protected:
    void SetUp() override
    {
        // The kernel limit is set before the base `SetUp`, so the processor is built and prepared
        // under it. The returned previous limit is kept for `TearDown`.
        previousKernel = limitStereoKernel (std::get<1> (GetParam()));
        ProcessBlockBase::SetUp();
    }
    // Restores the limit so later tests run with the kernel they would otherwise get.
    void TearDown() override { limitStereoKernel (previousKernel); }

    StereoKernel previousKernel{};
};

// Random parameter walks over every mode, block size and channel count: the
// optimised block path must give exactly the literal per-sample result.
TEST_P (ProcessBlockWalk, MatchesTheLiteralPerSampleAlgorithmBitForBit)
{
    const auto w = std::get<0> (GetParam());
    {
        // Prepared for 4096 samples, the largest block size in `sizes`.
        processor.prepareToPlay (w.sampleRate, 4096);
        // The engine lives for the whole walk, so its filter state must track the processor's
        // block after block.
        ReferenceEngine engine ((float) w.sampleRate);
        juce::Random random (w.seed);
        const auto& params = processor.getParameters();

        for (int block = 0; block < 120; ++block)
        {
            // Changes 0 to 3 randomly chosen parameters to random normalised values before each
            // block.
            for (int k = random.nextInt (4); k-- > 0;)
                params[random.nextInt (numParameters)]->setValueNotifyingHost (random.nextFloat());
            // Turns bypass off two times in three, so the walk does not spend most of its blocks
            // bypassed once bypass is hit.
            if (raw ("bypass") > 0.5f && random.nextInt (3) != 0)
                set ("bypass", 0.0f);

            // The sizes include an empty block, single samples, odd lengths and the prepared
            // maximum.
            const int sizes[] = { 0, 1, 7, 32, 64, 333, 512, 4096 };
            const int n = sizes[random.nextInt (8)];
            // The noise seed differs for every block and every walk.
            const auto in = noiseBuffer (w.channels, n, block + 100 * w.seed);
            const auto expected = reference (engine, in);
            auto actual = in;
            process (actual);
            ASSERT_TRUE (bitIdentical (actual, expected)) << "block " << block << ", " << n << " samples";
        }
    }
}

// Six walks times three kernels gives 18 instantiations.
INSTANTIATE_TEST_SUITE_P (
    SampleRatesAndBuses, ProcessBlockWalk,
    testing::Combine (testing::Values (Walk{ 2, 48000, 1 }, Walk{ 2, 44100, 2 }, Walk{ 2, 22050, 3 },
                                       Walk{ 1, 96000, 4 }, Walk{ 2, 192000, 5 }, Walk{ 2, 32000, 6 }),
                      testing::Values (StereoKernel::scalar, StereoKernel::sse2, StereoKernel::avx)));

// Compares each output sample with (filtered × wet + dry input × dry) × comp. For example, at mix
// 0.25 a filtered sample of 0.2 with an input of 0.4 must give (0.05 + 0.3) × 1.41254 ≈ 0.4944.
TEST_F (ProcessBlock, LeftRightMixLawAndCompensation)
{
    set ("outMidGA", 9.0f);
    set ("outHpB", 300.0f);
    const auto in = noiseBuffer (2, 1024);
    // The filtered-only signal at mix 1, which each case blends against the dry input.
    const auto f = filteredOnly (in);

    struct Case
    {
        float mix, wet, dry, comp;
    };
    for (const auto& c : { Case{ 1.0f, 1, 0, 1 }, Case{ 0.0f, 0, 1, 1 }, Case{ 0.5f, 0.5f, 0.5f, 1.99526f },
                           Case{ 0.25f, 0.25f, 0.75f, 1.41254f } })
    {
        SCOPED_TRACE (c.mix);
        const auto out = processedByACopyWithMix (in, c.mix);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1024; ++i)
            {
                const float expected = (f.getSample (ch, i) * c.wet + in.getSample (ch, i) * c.dry) * c.comp;
                ASSERT_NEAR (out.getSample (ch, i), expected, 1e-5f) << ch << ":" << i;
            }
        if (c.mix == 0.0f)
        {
            // At mix 0 the result must be the input byte for byte, not just within tolerance.
            EXPECT_TRUE (bitIdentical (out, in)) << "mix 0 is the dry input";
        }
    }
}

// In mid/side mode, mid = (L+R)/2 goes through strip A and side = (L−R)/2 through strip B. The
// outputs are L = m + s and R = m − s, and the mix sets the weight given to each part.
TEST_F (ProcessBlock, MidSideWeighsProcessedMidAgainstSide)
{
    set ("msMode", 1.0f);
    set ("outMidGA", 6.0f);
    set ("outBassTiltGB", 4.0f);
    set ("outEqModeXB", 1.0f);
    const auto in = noiseBuffer (2, 1024, 9);

    // Processed mid and side, taken from the strips alone.
    Filter a = processor.stripFilter (0), b = processor.stripFilter (1);
    // The settings mirror the parameters set above and leave everything else at its default, so
    // `pm` and `ps` are what each strip alone makes of the mid and side.
    StripSettings sa, sb;
    sa.midG = 6;
    sb.bassTiltG = 4;
    sb.eqModeX = 1;
    applyParamsToChannel (a, sa);
    applyParamsToChannel (b, sb);
    std::vector<float> pm (1024), ps (1024);
    {
        const juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < 1024; ++i)
        {
            pm[(size_t) i] = a.processSample ((in.getSample (0, i) + in.getSample (1, i)) * 0.5f);
            ps[(size_t) i] = b.processSample ((in.getSample (0, i) - in.getSample (1, i)) * 0.5f);
        }
    }

    struct Case
    {
        float mix, midGain, sideGain;
    };
    // The weights applied to processed mid and side at mix 1, 0 and 0.5.
    for (const auto& c : { Case{ 1.0f, 0, 1 }, Case{ 0.0f, 1, 0 }, Case{ 0.5f, 0.99763f, 0.99763f } })
    {
        SCOPED_TRACE (c.mix);
        const auto out = processedByACopyWithMix (in, c.mix);
        for (int i = 0; i < 1024; ++i)
        {
            const float m = pm[(size_t) i] * c.midGain, s = ps[(size_t) i] * c.sideGain;
            ASSERT_NEAR (out.getSample (0, i), m + s, 2e-5f) << i;
            ASSERT_NEAR (out.getSample (1, i), m - s, 2e-5f) << i;
        }
    }
}

// On a one-channel bus only strip A runs. Strip B's cut and the mid/side switch must have no
// effect, and the match must be exact.
TEST_F (ProcessBlock, MonoBusUsesStripAOnlyAndIgnoresMidSide)
{
    set ("outMidGA", 8.0f);
    set ("outMidGB", -8.0f);
    set ("msMode", 1.0f);
    const auto in = noiseBuffer (1, 2048, 5);

    Filter a = processor.stripFilter (0);
    StripSettings sa;
    sa.midG = 8;
    applyParamsToChannel (a, sa);
    auto out = in;
    process (out);
    const juce::ScopedNoDenormals noDenormals;
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), a.processSample (in.getSample (0, i))) << i;
}

// Bypass must pass the input through untouched even with a 12 dB bell set. A block of exactly one
// ring length fills both taps, and each must receive the mono sum (L+R)/2 of the unchanged input.
TEST_F (ProcessBlock, BypassIsBitExactAndFeedsBothTaps)
{
    set ("bypass", 1.0f);
    set ("outMidGA", 12.0f);
    processor.inputTap().enabled = true;
    processor.outputTap().enabled = true;
    const auto in = noiseBuffer (2, SpectrumTap::size, 3);
    auto out = in;
    process (out);
    EXPECT_TRUE (bitIdentical (out, in));
    for (auto* tap : { &processor.inputTap(), &processor.outputTap() })
    {
        ASSERT_TRUE (tap->ready.load());
        for (int i = 0; i < SpectrumTap::size; ++i)
            ASSERT_EQ (tap->fftData[i], (in.getSample (0, i) + in.getSample (1, i)) * 0.5f);
    }
}

// The 300-sample slices do not divide the ring size, so the ring wraps partway through a slice.
TEST_F (ProcessBlock, TapsHandOverWholeBlocksAndDropOnesNotYetTaken)
{
    set ("outMidGA", 12.0f);
    auto& in = processor.inputTap();
    auto& out = processor.outputTap();
    in.enabled = true;
    out.enabled = true;

    const auto first = noiseBuffer (2, SpectrumTap::size, 1);
    auto processed = first;
    // Odd block sizes: the ring wraps in the middle of a block.
    for (int start = 0; start < SpectrumTap::size;)
    {
        const int n = std::min (300, SpectrumTap::size - start);
        // The slice points into `processed` at offset `start`, so processing happens in place, and
        // `processed` ends up holding the full output for the checks.
        juce::AudioBuffer<float> part (processed.getArrayOfWritePointers(), 2, start, n);
        process (part);
        start += n;
    }
    ASSERT_TRUE (in.ready.load());
    ASSERT_TRUE (out.ready.load());
    // After exactly one ring's worth of samples, the write index is back at the start.
    EXPECT_EQ (in.fifoIndex.load(), 0);
    EXPECT_EQ (in.fftData[100], (first.getSample (0, 100) + first.getSample (1, 100)) * 0.5f);
    EXPECT_EQ (out.fftData[100], (processed.getSample (0, 100) + processed.getSample (1, 100)) * 0.5f);

    // While the reader still holds the block, the next full ring is dropped.
    const float kept = in.fftData[7];
    // Ten samples more than a ring. The ring keeps filling while `ready` is still set, but it does
    // not overwrite `fftData`, and the write index ends 10 past the wrap.
    const auto second = noiseBuffer (2, SpectrumTap::size + 10, 2);
    auto secondOut = second;
    process (secondOut);
    EXPECT_EQ (in.fftData[7], kept);
    EXPECT_EQ (in.fifoIndex.load(), 10);

    // Once taken, the next wrap hands over again.
    in.ready = false;
    const auto third = noiseBuffer (2, SpectrumTap::size, 3);
    auto thirdOut = third;
    // The ring resumes at index 10. It holds the last 10 samples of `second` in slots 0 to 9, and
    // the third block fills from slot 10 until the next wrap hands it over.
    process (thirdOut);
    EXPECT_TRUE (in.ready.load());
    const auto mono = [] (const juce::AudioBuffer<float>& b, int i)
    { return (b.getSample (0, i) + b.getSample (1, i)) * 0.5f; };
    EXPECT_EQ (in.fftData[0], mono (second, SpectrumTap::size)); // the ring carries on where it was
    EXPECT_EQ (in.fftData[10], mono (third, 0));

    // A disabled tap is not fed at all.
    in.enabled = false;
    in.ready = false;
    auto fourth = noiseBuffer (2, 2 * SpectrumTap::size, 4);
    process (fourth);
    EXPECT_FALSE (in.ready.load());
    EXPECT_EQ (in.fifoIndex.load(), 10);
}

// Only stereo in to stereo out is accepted. Mono, surround and mismatched widths are all rejected.
TEST_F (ProcessBlock, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    for (const auto& c :
         { Case{ Set::stereo(), Set::stereo(), true }, Case{ Set::mono(), Set::stereo(), false },
           Case{ Set::stereo(), Set::mono(), false }, Case{ Set::mono(), Set::mono(), false },
           Case{ Set::create5point1(), Set::create5point1(), false },
           Case{ Set::stereo(), Set::quadraphonic(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
}

// After a block with NaN and infinity in both channels, both strips start again from
// silence: the next block comes out exactly as from a fresh processor, in every mode
// and in mono.
TEST_F (ProcessBlock, RecoversFromNonFiniteInputInEveryMode)
{
    struct Mode
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int channels = 2;
    };
    // Each mode lists parameter settings as plain values, and an optional channel count, which
    // defaults to stereo.
    const Mode modes[]{
        { "L/R, P", {} },
        { "L/R, X", { { "outEqModeXA", 1.0f }, { "outEqModeXB", 1.0f }, { "outBassTiltGA", 6.0f } } },
        { "M/S, P", { { "msMode", 1.0f } } },
        { "M/S, X on the side, mix 0.3", { { "msMode", 1.0f }, { "outEqModeXB", 1.0f }, { "mix", 0.3f } } },
        { "delta and polarity", { { "outDeltaA", 1.0f }, { "outDeltaB", 2.0f } } },
        { "L/R, mix 0.5", { { "mix", 0.5f } } },
        { "mono, X", { { "outEqModeXA", 1.0f }, { "outTrebTiltGA", -6.0f } }, 1 },
    };
    const float bad[]{ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() };

    for (const auto& mode : modes)
    {
        for (const float badValue : bad)
        {
            SCOPED_TRACE (std::string (mode.name) + ", bad sample " + std::to_string (badValue));
            KelmAudioProcessor hit;
            KelmAudioProcessor fresh;
            // Both processors get identical settings plus a 6 dB bell on strip A, so the filters
            // hold state that non-finite input could corrupt. The settings are applied before
            // `prepareToPlay`.
            for (auto* p : { &hit, &fresh })
            {
                for (const auto& [id, value] : mode.settings)
                {
                    auto* parameter = p->parameterState().getParameter (id);
                    ASSERT_NE (parameter, nullptr) << id;
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                }
                auto* bell = p->parameterState().getParameter ("outMidGA");
                bell->setValueNotifyingHost (bell->convertTo0to1 (6.0f));
                p->prepareToPlay (rate, 4096);
            }

            juce::MidiBuffer midi;
            auto broken = noiseBuffer (mode.channels, 256);
            for (int ch = 0; ch < mode.channels; ++ch)
                broken.setSample (ch, 10 + 10 * ch, badValue);
            hit.processBlock (broken, midi);

            auto afterwards = noiseBuffer (mode.channels, 4096, 8);
            auto reference = afterwards;
            hit.processBlock (afterwards, midi);
            fresh.processBlock (reference, midi);
            EXPECT_TRUE (bitIdentical (afterwards, reference));
            for (int ch = 0; ch < mode.channels; ++ch)
                EXPECT_GT (afterwards.getMagnitude (ch, 0, 4096), 0.01f) << ch;
        }
    }
}

TEST_F (ProcessBlock, SilenceStaysSilentInEveryMode)
{
    // `set` is never undone, so each pass adds its mode to those set before it, and the last pass
    // combines all three.
    for (const auto* id : { "outEqModeXA", "msMode", "outDeltaB" })
    {
        set (id, 1.0f);
        juce::AudioBuffer<float> silent (2, 512);
        silent.clear();
        process (silent);
        EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f) << id;
    }
}
