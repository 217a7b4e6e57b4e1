/*
 * A gtest fixture base that owns one KelmAudioProcessor, prepared at 48 kHz with 512-sample blocks
 * before each test. Tests set parameters in plain units through the normalised path a host uses,
 * read them back raw, and push buffers through processBlock with an empty MIDI buffer.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelm::test
{
/** A prepared processor with helpers to set parameters and run blocks. */
template <typename Base = testing::Test>
class ProcessorFixtureBase : public Base
{
protected:
    static constexpr double rate = 48000.0;

    void SetUp() override { processor.prepareToPlay (rate, 512); }

    void set (const juce::String& id, float plainValue)
    {
        auto* p = processor.parameterState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    float raw (const juce::String& id)
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** Gives another processor this one's parameter values. */
    void copyParametersTo (KelmAudioProcessor& other)
    {
        const auto& from = processor.getParameters();
        const auto& to = other.getParameters();
        // Copies by index and in normalised form, so both processors must list the same parameters
        // in the same order.
        for (int i = 0; i < from.size(); ++i)
            to[i]->setValueNotifyingHost (from[i]->getValue());
    }

    static juce::AudioBuffer<float> noiseBuffer (int channels, int samples, int seed = 1)
    {
        juce::AudioBuffer<float> b (channels, samples);
        // A fixed seed gives the same noise on every run, with each sample between −0.5 and 0.5.
        juce::Random random (seed);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, random.nextFloat() - 0.5f);
        return b;
    }

    KelmAudioProcessor processor;
};
using ProcessorFixture = ProcessorFixtureBase<>;
} // namespace kelm::test
