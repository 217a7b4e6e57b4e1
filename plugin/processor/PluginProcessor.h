#pragma once

#include "dsp/FilterChain.h"
#include "dsp/Parameters.h"
#include "processor/SpectrumTap.h"
#include "state/StateIds.h"
#include "state/XmlScan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>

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
    // blob. A blob that cannot be used whole changes nothing. Hosts may call both from
    // any thread but the audio thread (see stateLock).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Preset bank and slots (PluginProcessorPresets.cpp). Slot 0 is "Init", the
    // parameter defaults; slots 1 to 127 live in presetBank. Numbers out of range are
    // ignored.
    int getCurrentSlot() const;
    /** Makes slot n (0 to 127) current without loading it, as after storing a preset. */
    void setCurrentSlot (int n);
    juce::ValueTree findSlotChild (int n) const;
    juce::String getSlotName (int n) const;
    int getNumOccupiedSlots() const;
    void saveToSlot (int n);
    void loadFromSlot (int n);
    void renameSlot (int n, const juce::String& name);
    bool isPresetModified();
    void captureCleanSnapshot();

    // Undo history of parameter gestures and slot loads (PluginProcessorUndo.cpp).
    // Message thread only.
    void pushUndoSnapshot();
    void undo();
    void redo();
    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    size_t undoSteps() const noexcept { return undoStack.size(); }
    size_t redoSteps() const noexcept { return redoStack.size(); }

    /** While one lives, nothing records an undo step: for changes that send every
        parameter out again as it is, which leave nothing to undo. Message thread. */
    class UndoPause
    {
    public:
        explicit UndoPause (KelmAudioProcessor& p) noexcept
            : processor (p)
        {
            ++processor.undoPauses;
        }
        ~UndoPause() { --processor.undoPauses; }

    private:
        KelmAudioProcessor& processor;
        JUCE_DECLARE_NON_COPYABLE (UndoPause)
    };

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
        slot 0; a document that is not a bank changes nothing. Every import is refused,
        with nothing changed, when the saved state or the bank document it would lead to
        (with any slot or undo step loaded) could not be read back. */
    bool importBankFromFile (const juce::File& file, juce::String* failureReason = nullptr);
    bool importBankFromXmlString (const juce::String& text, juce::String* failureReason = nullptr);

    /** The parameters, for the editor's attachments and the format wrappers. */
    juce::AudioProcessorValueTreeState& parameterState() noexcept { return apvts; }
    const juce::AudioProcessorValueTreeState& parameterState() const noexcept { return apvts; }

    /** What the spectrum display reads: the input before the EQ and the output after it. */
    kelm::SpectrumTap& inputTap() noexcept { return tapBeforeEq; }
    kelm::SpectrumTap& outputTap() noexcept { return tapAfterEq; }

    /** A deep copy of the preset bank as it stands. */
    juce::ValueTree bankSnapshot() const;
    /** True once the state that the modified marker compares with has been taken. */
    bool hasCleanSnapshot() const;

    /** Strip 0 (A) or 1 (B) as the audio thread last left it; for checks that run on
        the audio thread or after it has stopped. */
    const kelm::Filter& stripFilter (int strip) const noexcept { return strip == 0 ? filterA : filterB; }

private:
    /** One undo or redo step: the whole parameter tree and the slot that was current. */
    struct UndoEntry
    {
        juce::ValueTree state;
        int slot = 0;
        /** What `state` takes in a saved state, once an import has needed to know. */
        std::optional<kelm::xmlscan::Extent> storedExtent{};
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

    /** The one owner of the preset bank, the clean snapshot, the undo history and every
        read or replacement of the parameter tree that Kelm makes (hosts save and restore
        from their own threads). Each of those operations holds it throughout; the audio
        thread never takes it.

        Lock order: stateLock, then the parameter state's own lock (copyState and
        replaceState take it), then a parameter's listener lock (replaceState and
        setValueNotifyingHost take it while they notify), then publishedLock. The gesture
        listener is called with a parameter's listener lock held, so it never takes
        stateLock: it builds its undo entry from publishedParameters and the parameters'
        atomic values under publishedLock, a leaf that is never held while anything else
        is called. The undo history itself is only ever touched on the message thread
        (gestures begun elsewhere are handed over there); host threads never touch it. */
    mutable juce::CriticalSection stateLock;

    juce::AudioProcessorValueTreeState apvts;
    kelm::SpectrumTap tapBeforeEq;
    kelm::SpectrumTap tapAfterEq;
    /** UndoPause objects alive. */
    int undoPauses = 0;
    kelm::Filter filterA, filterB;
    float sampleRate = 44100.0f;
    juce::ValueTree presetBank{ kelm::stateIds::presetBank };
    juce::ValueTree defaultState;
    juce::ValueTree cleanSnapshot;
    std::deque<UndoEntry> undoStack, redoStack;
    /** Attached to every parameter while the processor lives (see GestureListener). */
    std::unique_ptr<GestureListener> gestureListener = std::make_unique<GestureListener> (*this);

    /** Runs captureCleanSnapshot on the message thread, unless this processor is gone by then. */
    void postCleanSnapshotCapture();
    /** Records an undo step on the message thread, now or (from another thread) posted. */
    void recordGestureStep (UndoEntry entry);
    /** Records an undo step; message thread only. Takes no lock: the gesture listener
        calls it with a parameter's listener lock held. */
    void pushUndoEntry (UndoEntry entry);
    /** One undo or redo step: the back entry of `from` becomes the state, and the state
        it replaces goes to the back of `to`. */
    void stepThroughHistory (std::deque<UndoEntry>& from, std::deque<UndoEntry>& to);
    /** The current parameter tree and slot as an undo entry, as copyState() would give
        the tree, without the parameter state's lock (see stateLock). */
    UndoEntry gestureSnapshot() const;
    /** Replaces the live parameter tree with a cleaned copy of a tree from a preset or
        the saved state (or with an undo step's tree as it is) and publishes it. */
    void replaceParameters (juce::ValueTree newState, bool clean = true);
    /** Sets the bank's "currentSlot" and publishes it; stateLock held. */
    void storeCurrentSlot (int n);
    /** Stores a single-preset document into slot n (1 to 127); false when refused. */
    bool importSlotFromXml (int n, const juce::XmlElement* xml, juce::String* failureReason);
    /** Replaces the bank with a bank document; false when refused. */
    bool importBankFromXml (const juce::XmlElement* xml, juce::String* failureReason);
    /** True when the saved state with this bank, and with the current parameters, any
        slot of it, the defaults or any undo step loaded, and the bank's document could
        all be read back; otherwise false with the reason. stateLock held. */
    bool wouldBeReadBack (const juce::ValueTree& bank, const juce::String& what, juce::String* failureReason);

    /** The parameter tree as last replaced, which nothing changes afterwards, and the
        current slot: what the gesture listener builds its undo entries from. */
    mutable juce::SpinLock publishedLock;
    juce::ValueTree publishedParameters;
    std::atomic<int> publishedSlot{ 0 };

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
