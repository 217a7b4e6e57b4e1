#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

// A preset bank worth saving, and the checks that a restored processor carries it
// unchanged: shared by the LV2 and VST3 state round trips.
namespace kelm::test
{
struct Setting
{
    const char* id;
    float value;
};

/** Sets plain values through their normalised form, as a host does; the ranges and the
    parameter order are those of a directly constructed processor. */
inline void setParameters (juce::AudioProcessor& target, const std::vector<Setting>& settings)
{
    const KelmAudioProcessor ranges;
    for (const auto& s : settings)
    {
        auto* parameter = ranges.parameterState().getParameter (s.id);
        ASSERT_NE (parameter, nullptr) << s.id;
        target.getParameters()[parameter->getParameterIndex()]->setValueNotifyingHost (
            parameter->convertTo0to1 (s.value));
    }
}

/** Parameters away from their defaults; slots 1, 5, 64 and 127 with different values and
    names that need escaping, are not ASCII or keep the default; slot 5 current, and the
    live values changed again after it was saved. */
inline void fillBank (KelmAudioProcessor& p)
{
    setParameters (p, { { "outMidGA", 6.5f }, { "outHpB", 80.0f }, { "msMode", 1.0f } });
    p.saveToSlot (1);
    p.renameSlot (1, "Kick & <Snare> \"2\"");
    setParameters (p, { { "outEqModeXA", 1.0f }, { "outBassTiltGA", -3.25f }, { "outDeltaB", 2.0f } });
    p.saveToSlot (64);
    p.renameSlot (64, juce::String::fromUTF8 ("\xc3\x9c"
                                              "berh\xc3\xb6hung \xe2\x99\xab"));
    setParameters (p, { { "mix", 0.3f }, { "outLpA", 9000.0f } });
    p.saveToSlot (127);
    setParameters (p, { { "outMidFB", 2500.0f }, { "outMidQB", 12.0f } });
    p.saveToSlot (5);
    p.renameSlot (5, "  spaced  ");
    setParameters (p, { { "outTrebTiltGB", 2.0f }, { "mix", 0.75f } });
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Every parameter, the current slot and every slot's document are equal. */
inline void expectSameState (KelmAudioProcessor& expected, KelmAudioProcessor& actual)
{
    for (const auto& row : kelm::parameterTable())
        EXPECT_EQ (expected.parameterState().getRawParameterValue (row.id)->load(),
                   actual.parameterState().getRawParameterValue (row.id)->load())
            << row.id;
    EXPECT_EQ (expected.getCurrentSlot(), actual.getCurrentSlot());
    EXPECT_EQ (expected.getNumOccupiedSlots(), actual.getNumOccupiedSlots());
    // A slot's document holds its number, its name and all of its values.
    for (int n = 0; n <= kelm::presets::numSlots; ++n)
        EXPECT_EQ (expected.slotToXmlString (n).toStdString(), actual.slotToXmlString (n).toStdString())
            << "slot " << n;
}
} // namespace kelm::test
