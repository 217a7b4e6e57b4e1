#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kelm::test
{
/** The built Kelm.vst3, loaded through JUCE's VST3 hosting; null (with a test
    failure) when the bundle holds no single plug-in or cannot be instantiated. */
inline std::unique_ptr<juce::AudioPluginInstance> loadHostedKelm (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, KELM_VST3_BUNDLE);
    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << KELM_VST3_BUNDLE << ", found " << types.size();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "cannot instantiate " << KELM_VST3_BUNDLE << ": " << error.toStdString();
    return instance;
}
} // namespace kelm::test
