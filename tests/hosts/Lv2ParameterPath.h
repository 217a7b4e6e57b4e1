#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelm::test
{
/** Sets a parameter to a host's plain value the way the LV2 wrapper does for a patch:Set: a
    float parameter takes it as it is, held to its range, any other normalised by its range;
    either only when it is not approximately the current value. */
inline void setAsFromPatchSet (juce::RangedAudioParameter& param, float plain)
{
    if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (&param))
    {
        const float held = floating->range.snapToLegalValue (plain);
        if (! juce::approximatelyEqual (held, floating->get()))
            floating->setPlainValueOnAudioThread (held);
        return;
    }
    const float normalised = param.convertTo0to1 (plain);
    if (! juce::approximatelyEqual (normalised, param.getValue()))
        param.setValueNotifyingHost (normalised);
}
} // namespace kelm::test
