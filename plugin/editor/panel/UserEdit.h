#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace kelm::panel
{
/** One edit the user makes in the panel, over every parameter it may write. A host
    gesture begins on each of them before any is written, and all of them end together
    when the edit goes: the host records the edit as one touch, and the processor, which
    takes one undo step per group of overlapping gestures, as one step. Null entries and
    repeats are skipped. */
class UserEdit
{
public:
    explicit UserEdit (std::initializer_list<juce::AudioProcessorParameter*> toWrite)
        : UserEdit (std::vector<juce::AudioProcessorParameter*> (toWrite))
    {
    }

    explicit UserEdit (const std::vector<juce::AudioProcessorParameter*>& toWrite)
    {
        for (auto* parameter : toWrite)
            if (parameter != nullptr
                && std::find (parameters.begin(), parameters.end(), parameter) == parameters.end())
                parameters.push_back (parameter);

        for (auto* parameter : parameters)
            parameter->beginChangeGesture();
    }

    ~UserEdit()
    {
        for (auto* parameter : parameters)
            parameter->endChangeGesture();
    }

    /** The parameters the edit holds a gesture on. */
    const std::vector<juce::AudioProcessorParameter*>& getParameters() const noexcept { return parameters; }

private:
    std::vector<juce::AudioProcessorParameter*> parameters;

    JUCE_DECLARE_NON_COPYABLE (UserEdit)
    JUCE_DECLARE_NON_MOVEABLE (UserEdit)
};
} // namespace kelm::panel
