// The saved state through the built Kelm.vst3, hosted through JUCE's VST3 hosting: a
// state restored into the hosted plug-in and saved back must carry the parameters,
// every slot of the preset bank and the current slot unchanged. VST3 has no slot
// operations, so the state to restore comes from the processor constructed directly.

#include "BankScene.h"
#include "HostedKelm.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using kelm::test::expectSameState;
using kelm::test::fillBank;
using kelm::test::setParameters;
using kelm::test::Setting;
using kelm::test::stateOf;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
{
    auto instance = kelm::test::loadHostedKelm (sampleRate, blockSize);
    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

/** The bytes of the processor's own blob at the start of a VST3 component state, which
    the plug-in's wrapper follows with data of its own: header, text, closing zero. */
size_t blobLength (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 8)
        return 0;
    const auto textLength =
        juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    return std::min<size_t> (componentState.getSize(), 8 + size_t (textLength) + 1);
}

/** The host's state document: the plug-in's component and controller states in base-64. */
std::unique_ptr<juce::XmlElement> hostDocumentOf (juce::AudioPluginInstance& hosted)
{
    const auto hostState = stateOf (hosted);
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                   static_cast<int> (hostState.getSize()));
}

juce::MemoryBlock componentStateIn (const juce::XmlElement& document)
{
    juce::MemoryBlock state;
    if (const auto* component = document.getChildByName ("IComponent"))
        state.fromBase64Encoding (component->getAllSubText());
    return state;
}

/** A host state of the hosted plug-in whose component state holds the blob, followed by
    the wrapper's own data as the plug-in wrote it into its current state. */
juce::MemoryBlock hostStateHolding (juce::AudioPluginInstance& hosted, const juce::MemoryBlock& blob)
{
    auto document = hostDocumentOf (hosted);
    if (document == nullptr || document->getChildByName ("IComponent") == nullptr)
    {
        ADD_FAILURE() << "the hosted plug-in saves no component state";
        return {};
    }
    const auto own = componentStateIn (*document);
    auto replaced = blob;
    replaced.append (static_cast<const char*> (own.getData()) + blobLength (own),
                     own.getSize() - blobLength (own));

    auto* component = document->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (*document, hostState);
    return hostState;
}

/** Loads the blob inside the hosted plug-in's saved state into a processor. */
std::unique_ptr<KelmAudioProcessor> savedStateAsProcessor (juce::AudioPluginInstance& hosted)
{
    const auto document = hostDocumentOf (hosted);
    if (document == nullptr)
    {
        ADD_FAILURE() << "the hosted plug-in's state is not the host's document";
        return nullptr;
    }
    const auto componentState = componentStateIn (*document);
    auto processor = std::make_unique<KelmAudioProcessor>();
    processor->setStateInformation (componentState.getData(), static_cast<int> (blobLength (componentState)));
    return processor;
}

juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i,
                              (i % 17 == 0 ? 0.9f : -0.1f)
                                  + 0.2f * static_cast<float> ((i * 7919 + ch) % 101) / 101.0f);
    return buffer;
}

juce::AudioBuffer<float> runBlock (juce::AudioProcessor& processor)
{
    auto buffer = testSignal();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * blockSize) != 0)
            return false;
    return true;
}
} // namespace

TEST (Vst3State, ParametersSetByTheHostAreInTheSavedState)
{
    const std::vector<Setting> settings{ { "outMidFA", 2500.0f }, { "outMidGA", -7.5f }, { "outHpQB", 2.0f },
                                         { "outDeltaA", 2.0f },   { "msMode", 1.0f },    { "mix", 0.5f } };
    const auto hosted = loadPrepared();
    ASSERT_NE (hosted, nullptr);
    setParameters (*hosted, settings);
    runBlock (*hosted);

    KelmAudioProcessor expected;
    setParameters (expected, settings);
    const auto saved = savedStateAsProcessor (*hosted);
    ASSERT_NE (saved, nullptr);
    expectSameState (expected, *saved);
}

TEST (Vst3State, BankAndParametersSurviveRestoreAndSave)
{
    KelmAudioProcessor original;
    fillBank (original);
    const auto blob = stateOf (original);

    const auto hosted = loadPrepared();
    ASSERT_NE (hosted, nullptr);
    const auto hostState = hostStateHolding (*hosted, blob);
    hosted->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    const auto played = runBlock (*hosted);

    const auto saved = savedStateAsProcessor (*hosted);
    ASSERT_NE (saved, nullptr);
    expectSameState (original, *saved);
    EXPECT_TRUE (stateOf (*saved) == blob) << "the restored state saves differently";

    // The restored values reach the audio, not only the saved state.
    saved->prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (sameSamples (played, runBlock (*saved)));
    EXPECT_FALSE (sameSamples (played, testSignal()));
}
