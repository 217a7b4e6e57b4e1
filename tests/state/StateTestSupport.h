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

    /** Restores a saved state whose bank is `bank`, as a session saved with a
        hand-edited bank comes back. */
    void restoreWithBank (const juce::ValueTree& bank)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
        ASSERT_NE (xml, nullptr);
        xml->deleteAllChildElementsWithTagName ("PresetBank");
        xml->addChildElement (bank.createXml().release());
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        processor.setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
        // The restore keeps every child as it is, whatever its number or type.
        ASSERT_EQ (processor.bankSnapshot().getNumChildren(), bank.getNumChildren());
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
