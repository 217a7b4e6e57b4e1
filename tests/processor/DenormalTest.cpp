#include "ProcessorFixture.h"

#include <cfloat>
#include <cmath>

// A filter whose input stops keeps ringing in its states; without flushing, that tail
// sinks through the subnormal range, where every operation costs many times its normal
// price. processBlock flushes subnormals to zero, so the tail ends in exact silence and
// no subnormal value ever leaves the processor.

using kelm::test::ProcessorFixture;

namespace
{
int countSubnormals (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            count += std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
    return count;
}

bool isExactSilence (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (ch, i) != 0.0f)
                return false;
    return true;
}
} // namespace

class Denormals : public ProcessorFixture
{
};

TEST_F (Denormals, ATailFadesIntoExactSilenceWithoutSubnormals)
{
    // The caller's thread allows subnormals: the flush must come from processBlock itself.
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    struct Case
    {
        const char* name;
        bool tilts;
        bool midSide;
    };
    for (const auto& c : { Case{ "P, L/R", false, false }, Case{ "X, L/R", true, false },
                           Case{ "P, M/S at mix 0.3", false, true } })
    {
        SCOPED_TRACE (c.name);
        KelmAudioProcessor fresh;
        fresh.prepareToPlay (rate, 512);
        for (const auto* suffix : { "A", "B" })
        {
            auto* mode = fresh.parameterState().getParameter (juce::String ("outEqModeX") + suffix);
            mode->setValueNotifyingHost (c.tilts ? 1.0f : 0.0f);
            // A bell near the bottom of the range rings longest.
            auto* bell = fresh.parameterState().getParameter (juce::String ("outMidF") + suffix);
            bell->setValueNotifyingHost (bell->convertTo0to1 (25.0f));
            auto* gain = fresh.parameterState().getParameter (juce::String ("outMidG") + suffix);
            gain->setValueNotifyingHost (gain->convertTo0to1 (9.0f));
        }
        fresh.parameterState().getParameter ("msMode")->setValueNotifyingHost (c.midSide ? 1.0f : 0.0f);
        if (c.midSide)
            fresh.parameterState().getParameter ("mix")->setValueNotifyingHost (0.3f);

        juce::MidiBuffer midi;
        auto burst = noiseBuffer (2, 512);
        fresh.processBlock (burst, midi);

        // Six seconds of silence: the lowest poles take well under that to decay below
        // the smallest normal float, and without a flush the tail would then crawl
        // through the subnormal range for a good while longer.
        int subnormals = 0;
        juce::AudioBuffer<float> block (2, 512);
        for (int i = 0; i < static_cast<int> (6.0 * rate) / 512; ++i)
        {
            block.clear();
            fresh.processBlock (block, midi);
            subnormals += countSubnormals (block);
        }
        EXPECT_EQ (subnormals, 0);
        EXPECT_TRUE (isExactSilence (block));
    }
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());
}

TEST_F (Denormals, SubnormalInputReadsAsSilence)
{
    juce::AudioBuffer<float> input (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * FLT_MIN * 0.25f);
    process (input);
    EXPECT_EQ (countSubnormals (input), 0);
    EXPECT_TRUE (isExactSilence (input));
}
