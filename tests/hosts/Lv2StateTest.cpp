// The saved state through the LV2 state interface, the way a session host handles it
// with lilv: a state restored into the built Kelm.lv2 and saved back must carry the
// parameters, every slot of the preset bank and the current slot unchanged. The bank
// has no LV2 controls, so the state to restore comes from the processor run directly.

#include "Lv2State.h"
#include "BankScene.h"
#include "Lv2Host.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using kelm::test::expectSameState;
using kelm::test::fillBank;
using kelm::test::setParameters;
using kelm::test::Setting;
using kelm::test::stateOf;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
const std::string stateKey = std::string (KELM_LV2_URI) + ":StateString";

class Lv2KelmState : public testing::Test
{
protected:
    std::unique_ptr<kelm::lv2::Plugin> load()
    {
        std::string error;
        auto plugin = kelm::lv2::Plugin::load (world, KELM_LV2_URI, rate, blockSize, &error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** One block of a test signal; returns the output of both channels, left then right. */
    static std::vector<float> runBlock (kelm::lv2::Plugin& plugin)
    {
        const auto in = testSignal();
        std::vector<float> out (in.size());
        const float* inputs[]{ in.data(), in.data() + blockSize };
        float* outputs[]{ out.data(), out.data() + blockSize };
        plugin.process (inputs, outputs, blockSize);
        return out;
    }

    static std::vector<float> runBlock (KelmAudioProcessor& processor)
    {
        auto samples = testSignal();
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        float* channels[]{ samples.data(), samples.data() + blockSize };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return samples;
    }

    static std::vector<float> testSignal()
    {
        std::vector<float> samples (2 * blockSize);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i % 17 == 0 ? 0.9f : -0.1f) + 0.2f * static_cast<float> ((i * 7919) % 101) / 101.0f;
        return samples;
    }

    /** Saves the instance's state through lilv and loads the blob inside it into a processor. */
    std::unique_ptr<KelmAudioProcessor> savedStateAsProcessor (kelm::lv2::Plugin& plugin)
    {
        const auto turtle = kelm::lv2::saveState (plugin);
        const auto property = kelm::lv2::findStateProperty (world, turtle, stateKey);
        if (! property.has_value())
        {
            ADD_FAILURE() << "no " << stateKey << " in the saved state:\n" << turtle;
            return nullptr;
        }
        EXPECT_EQ (property->type, kelm::lv2::stringType);

        juce::MemoryBlock blob;
        EXPECT_TRUE (blob.fromBase64Encoding (property->value)) << property->value;
        auto processor = std::make_unique<KelmAudioProcessor>();
        processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        return processor;
    }

    kelm::lv2::World world{ KELM_LV2_DIR };
};

TEST_F (Lv2KelmState, ParametersSetThroughPatchSetAreInTheSavedState)
{
    const std::vector<Setting> settings{ { "outMidFA", 2500.0f }, { "outMidGA", -7.5f }, { "outHpQB", 2.0f },
                                         { "outDeltaA", 2.0f },   { "msMode", 1.0f },    { "mix", 0.5f } };
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    for (const auto& s : settings)
        ASSERT_TRUE (plugin->queuePatchSet (std::string (KELM_LV2_URI) + ":" + s.id, s.value)) << s.id;
    runBlock (*plugin);

    KelmAudioProcessor expected;
    setParameters (expected, settings);
    const auto saved = savedStateAsProcessor (*plugin);
    ASSERT_NE (saved, nullptr);
    expectSameState (expected, *saved);
}

TEST_F (Lv2KelmState, BankAndParametersSurviveRestoreAndSave)
{
    KelmAudioProcessor original;
    fillBank (original);
    const auto turtle = kelm::lv2::makeState (
        world, KELM_LV2_URI,
        { { stateKey, kelm::lv2::stringType, stateOf (original).toBase64Encoding().toStdString() } });
    ASSERT_FALSE (turtle.empty());

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (kelm::lv2::restoreState (*plugin, turtle));
    const auto played = runBlock (*plugin);

    const auto saved = savedStateAsProcessor (*plugin);
    ASSERT_NE (saved, nullptr);
    expectSameState (original, *saved);
    EXPECT_TRUE (stateOf (*saved) == stateOf (original)) << "the restored state saves differently";

    // The restored values reach the audio, not only the saved state.
    const auto expected = runBlock (*saved);
    EXPECT_EQ (std::memcmp (played.data(), expected.data(), expected.size() * sizeof (float)), 0);
    EXPECT_NE (played, testSignal());
}

} // namespace
