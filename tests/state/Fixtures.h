#pragma once

#include "processor/PluginProcessor.h"

// The saved files under tests/state/fixtures were written by this code. Later versions
// must keep reading them; `KelmStateTests --write-fixtures <folder>` writes them again.
namespace kelm::test::fixtures
{
inline constexpr const char* defaultsBlob = "state-defaults.bin";
inline constexpr const char* sessionBlob = "state-session.bin";
inline constexpr const char* presetFile = "slot12.kelm.xml";
inline constexpr const char* bankFile = "bank.xml";

/** The name given to slot 12 of the session: non-ASCII letters and XML's special characters. */
juce::String slot12Name();

/** Builds the session saved in sessionBlob: slots 3, 12 and 127, slot 3 loaded, bypass on. */
void buildSession (KelmAudioProcessor& processor);

/** Writes all four fixture files into the folder; false when any write fails. */
bool writeAll (const juce::File& folder);

juce::File folder();
} // namespace kelm::test::fixtures
