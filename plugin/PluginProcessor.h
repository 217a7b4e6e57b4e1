#pragma once

#include "IO.h"
#include "Parameters.h"
#include "SpectrumTap.h"
#include "StateIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>

class KelmAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    KelmAudioProcessor();
    ~KelmAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "Kelm"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    juce::AudioProcessorParameter* getBypassParameter() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // Saved state (PluginProcessorState.cpp): the parameters and the preset bank in one
    // blob. A blob that cannot be used whole changes nothing.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Preset bank and slots (PluginProcessorPresets.cpp). Slot 0 is "Init", the
    // parameter defaults; slots 1 to 127 live in presetBank. Numbers out of range are
    // ignored.
    int getCurrentSlot() const;
    juce::ValueTree findSlotChild (int n) const;
    juce::String getSlotName (int n) const;
    int getNumOccupiedSlots() const;
    void saveToSlot (int n);
    void loadFromSlot (int n);
    void renameSlot (int n, const juce::String& name);
    bool isPresetModified();
    void captureCleanSnapshot();

    // Undo history of parameter gestures and slot loads (PluginProcessorUndo.cpp).
    void pushUndoSnapshot();
    void undo();
    void redo();

    // Exchange of single presets and whole banks as XML (PluginProcessorExchange.cpp).
    // Every operation that can fail may also say why, in words for the user, through
    // `failureReason` when it is given.
    bool exportSlotToFile (int n, const juce::File& file, juce::String* failureReason = nullptr);
    juce::String slotToXmlString (int n) const;
    bool importSlotFromFile (int n, const juce::File& file, juce::String* failureReason = nullptr);
    bool importSlotFromXmlString (int n, const juce::String& text, juce::String* failureReason = nullptr);
    /** The bank document: every occupied slot 1 to 127 in slot order. */
    std::unique_ptr<juce::XmlElement> createBankXml() const;
    bool exportBankToFile (const juce::File& file, juce::String* failureReason = nullptr) const;
    juce::String bankToXmlString() const;
    /** Replaces the whole bank with the "Slot" children of a bank document and selects
        slot 0; a document that is not a bank changes nothing. */
    bool importBankFromFile (const juce::File& file, juce::String* failureReason = nullptr);
    bool importBankFromXmlString (const juce::String& text, juce::String* failureReason = nullptr);

    /** One undo or redo step: the whole parameter tree and the slot that was current. */
    struct UndoEntry
    {
        juce::ValueTree state;
        int slot = 0;
    };

    /** Records an undo step when a parameter gesture begins while no other gesture is
        open: gestures that overlap (begun on several parameters before the first ends)
        are one edit and one step. */
    class GestureListener final : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureListener (KelmAudioProcessor& owner);
        ~GestureListener() override;

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        KelmAudioProcessor& processor;
        /** Gestures begun and not yet ended, over all parameters. */
        std::atomic<int> openGestures{ 0 };
        JUCE_DECLARE_NON_COPYABLE (GestureListener)
    };

    juce::AudioProcessorValueTreeState apvts;
    kelm::SpectrumTap inputTap;
    kelm::SpectrumTap outputTap;
    bool suppressUndo = false;
    kelm::Filter filterA, filterB;
    float sampleRate = 44100.0f;
    juce::ValueTree presetBank{ kelm::stateIds::presetBank };
    juce::ValueTree defaultState;
    juce::ValueTree cleanSnapshot;
    std::deque<UndoEntry> undoStack, redoStack;
    /** Attached to every parameter while the processor lives (see GestureListener). */
    std::unique_ptr<GestureListener> gestureListener = std::make_unique<GestureListener> (*this);

private:
    /** Runs captureCleanSnapshot on the message thread, unless this processor is gone by then. */
    void postCleanSnapshotCapture();
    /** Posts an undo step recorded for a gesture begun off the message thread. */
    void postUndoSnapshot();
    /** Records an undo step that restores `state` and the current slot. */
    void pushUndoEntry (juce::ValueTree state);
    /** The parameter tree as apvts.copyState() gives it, without the state's lock: only
        for the message thread, where every change of the tree is made. */
    juce::ValueTree copyStateWithoutLock() const;
    /** Replaces the live parameter tree with a cleaned copy of a tree from a preset or the saved state. */
    void replaceParameters (juce::ValueTree newState);
    /** Stores a single-preset document into slot n (1 to 127); false when refused. */
    bool importSlotFromXml (int n, const juce::XmlElement* xml);
    /** Replaces the bank with a bank document; false when refused. */
    bool importBankFromXml (const juce::XmlElement* xml);

    /** Expires with this processor; posted calls hold a weak reference to it. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    /** Raw parameter values, looked up once by ID; the audio thread reads them directly. */
    struct StripValues
    {
        std::array<std::atomic<float>*, kelm::numStripParams> raw{};
        kelm::StripSettings read() const noexcept;
        int deltaMode() const noexcept;
    };

    void processFilters (juce::AudioBuffer<float>& buffer) noexcept;

    std::array<StripValues, kelm::numStrips> strips;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    std::atomic<float>* msModeValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    float compensatedMix = -1.0f;
    float compensation = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelmAudioProcessor)
};
