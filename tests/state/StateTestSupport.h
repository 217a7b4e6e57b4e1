#pragma once

#include "ProcessorFixture.h"

#include <functional>
#include <string>

namespace kelm::test
{
/** Runs the message loop until the condition holds or the time is up; true when it held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);
/** Runs the message loop for a while, so that posted calls and change messages arrive. */
void pumpMessages (int ms = 30);

/** The parameter tree and the bank as text: equal texts mean nothing changed. */
std::string wholeState (KelmAudioProcessor& processor);

/** A state blob around the given bytes, with their length declared. */
juce::MemoryBlock makeBlob (const std::string& xml);
std::string blobText (const juce::MemoryBlock& blob);

/** Counts the change messages a processor broadcasts. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        broadcaster.addChangeListener (this);
    }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    /** Delivers pending messages, then returns and clears the count. */
    int take()
    {
        pumpMessages();
        return std::exchange (count, 0);
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

/** A processor with helpers for gestures, slots and the message loop. */
class StateFixture : public ProcessorFixture
{
protected:
    /** Changes a parameter inside one gesture, as the editor's gesture-wrapped controls do. */
    void gesture (const juce::String& id, float plainValue)
    {
        auto* p = processor.parameterState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        p->endChangeGesture();
    }

    /** Lets the posted clean-snapshot capture run. */
    void settle() { pumpMessages(); }

    juce::String paramValue (const juce::ValueTree& preset, const juce::String& id)
    {
        for (const auto& child : preset)
            if (child.hasType ("PARAM") && child["id"].toString() == id)
                return child["value"].toString();
        return "<missing>";
    }

    juce::TemporaryFile tempFile{ ".xml" };
};
} // namespace kelm::test
