#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// What the fuzz targets share: JUCE's message thread, the delivery of the processor's
// posted calls between inputs, and the checks that every input must pass.
namespace kelm::fuzz
{
/** Makes this thread JUCE's message thread, once per process, for the rest of it. */
void initialiseJuce();

/** Runs every message posted so far (snapshot captures, change broadcasts), so that
    nothing piles up in the queue from one input to the next. */
void deliverPostedMessages();

/** Reports a broken expectation and aborts, which libFuzzer records as a crash. */
[[noreturn]] void fail (const char* what, const juce::String& detail = {});

inline void require (bool condition, const char* what, const juce::String& detail = {})
{
    if (! condition)
        fail (what, detail);
}

/** The input as text, as the clipboard would hand it over: only valid UTF-8 is text. */
std::optional<juce::String> asText (const uint8_t* data, size_t size);

/** A file of this process that the targets overwrite with each input; removed at exit. */
juce::File scratchFile();
void writeScratchFile (const uint8_t* data, size_t size);

juce::MemoryBlock stateOf (juce::AudioProcessor& processor);

/** A processor with two slots in its bank (3 "Warm" and 9 under its default name), slot 9
    current and a parameter moved away from its default. */
std::unique_ptr<KelmAudioProcessor> makeFixtureProcessor();

/** True when the tree has a "PARAM" child whose "id" is "bypass". */
bool hasBypassParam (const juce::ValueTree& parameters);

/** The bank is a "PresetBank" with a current slot from 0 to 127 and only "Slot" children;
    the parameter tree holds no bank; every parameter is finite and in range. */
void checkProcessor (KelmAudioProcessor& processor);

/** Every slot operation that only reads, and processing a block, survive the bank as it is. */
void exerciseSlots (KelmAudioProcessor& processor);

/** The saved state restores into a fresh processor with the same parameters, bank and
    current slot, and that processor saves the same blob again. */
void checkStateRoundTrip (KelmAudioProcessor& processor);

/** What an import accepted can be kept: with "Init" and then each occupied slot (the
    first 15 of them) loaded in turn, and after undoing those loads, the saved state restores to the same bank and
    parameters; and the bank's document imports into a fresh processor as it is. */
void checkStoredAndReadBack (KelmAudioProcessor& processor);
} // namespace kelm::fuzz
