// The parameter path the patched plug-in wrappers take on the audio thread (patches/juce):
// a value set there reaches the processor's raw values and the state at once, without a
// lock, an allocation or a listener call; the listeners hear it when the wrapper passes the
// change on from the message thread.

#include "AudioThreadGuard.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct Heard : juce::AudioProcessorValueTreeState::Listener, juce::AudioProcessorParameter::Listener
{
    void parameterChanged (const juce::String& id, float value) override
    {
        ++treeCalls;
        lastId = id;
        lastValue = value;
    }
    void parameterValueChanged (int, float) override { ++parameterCalls; }
    void parameterGestureChanged (int, bool) override {}

    int treeCalls = 0, parameterCalls = 0;
    juce::String lastId;
    float lastValue = 0.0f;
};

float savedValue (KelmAudioProcessor& processor, const char* id)
{
    const auto state = processor.parameterState().copyState();
    for (const auto& child : state)
        if (child.getProperty ("id").toString() == id)
            return static_cast<float> (child.getProperty ("value"));
    ADD_FAILURE() << "no " << id << " in the state";
    return 0.0f;
}

TEST (AudioThreadParameter, ReachesTheRawValueAndStateAtOnceAndTheListenersWhenPassedOn)
{
    KelmAudioProcessor processor;
    const char* id = "outMidFA";
    auto* param = processor.parameterState().getParameter (id);
    auto* raw = processor.parameterState().getRawParameterValue (id);
    Heard heard;
    processor.parameterState().addParameterListener (id, &heard);
    param->addListener (&heard);

    const float normalised = param->convertTo0to1 (2500.0f);
    {
        kelm::test::AudioThreadGuard guard;
        param->setValueOnAudioThread (normalised);
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 0);
    }
    const float expected = param->convertFrom0to1 (param->getValue());
    EXPECT_EQ (raw->load(), expected);
    EXPECT_NEAR (expected, 2500.0f, 0.01f);
    EXPECT_EQ (heard.treeCalls + heard.parameterCalls, 0) << "a listener was called on the audio thread";
    EXPECT_EQ (savedValue (processor, id), expected) << "the state lags behind the audio";

    param->sendValueChangedMessageToListeners (param->getValue());
    EXPECT_EQ (heard.parameterCalls, 1);
    EXPECT_EQ (heard.treeCalls, 1);
    EXPECT_EQ (heard.lastId, id);
    EXPECT_EQ (heard.lastValue, expected);

    // The ordinary path still notifies once per change, and not for an unchanged value.
    param->setValueNotifyingHost (param->convertTo0to1 (1000.0f));
    param->setValueNotifyingHost (param->convertTo0to1 (1000.0f));
    EXPECT_EQ (heard.treeCalls, 2);

    param->removeListener (&heard);
    processor.parameterState().removeParameterListener (id, &heard);
}

TEST (AudioThreadParameter, APlainValueArrivesAsSentOrHeldToTheRange)
{
    // A host's value in the parameter's own units reaches the raw value and the state
    // exactly, with no trip through the skewed range that would round it.
    KelmAudioProcessor processor;
    const char* id = "outMidFB";
    auto* param = dynamic_cast<juce::AudioParameterFloat*> (processor.parameterState().getParameter (id));
    ASSERT_NE (param, nullptr);
    auto* raw = processor.parameterState().getRawParameterValue (id);
    Heard heard;
    processor.parameterState().addParameterListener (id, &heard);

    const struct
    {
        float sent, held;
    } cases[] = { { 1234.5678f, 1234.5678f },
                  { 20000.0f, 20000.0f },
                  { 1.0e9f, 20000.0f },
                  { -5.0f, 20.0f } };
    for (const auto& c : cases)
    {
        {
            kelm::test::AudioThreadGuard guard;
            param->setPlainValueOnAudioThread (c.sent);
            EXPECT_EQ (guard.allocations(), 0);
            EXPECT_EQ (guard.locks(), 0);
        }
        EXPECT_EQ (param->get(), c.held) << c.sent;
        EXPECT_EQ (raw->load(), c.held) << c.sent;
        EXPECT_EQ (savedValue (processor, id), c.held) << c.sent;
    }
    EXPECT_EQ (heard.treeCalls, 0) << "a listener was called on the audio thread";

    param->sendValueChangedMessageToListeners (param->convertTo0to1 (param->get()));
    EXPECT_EQ (heard.treeCalls, 1);
    EXPECT_EQ (heard.lastValue, 20.0f);
    processor.parameterState().removeParameterListener (id, &heard);
}
} // namespace
