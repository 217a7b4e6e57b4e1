#pragma once

#include "IO.h"
#include "Parameters.h"
#include "SpectrumTap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace kelm
{
namespace stateIds
{
inline const juce::Identifier kelmState{ "KelmState" };
inline const juce::Identifier presetBank{ "PresetBank" };
inline const juce::Identifier currentSlot{ "currentSlot" };
} // namespace stateIds
} // namespace kelm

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

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState apvts;
    kelm::SpectrumTap inputTap;
    kelm::SpectrumTap outputTap;
    bool suppressUndo = false;
    kelm::Filter filterA, filterB;
    float sampleRate = 44100.0f;
    juce::ValueTree presetBank{ kelm::stateIds::presetBank };
    juce::ValueTree defaultState;
    juce::ValueTree cleanSnapshot;

private:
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
