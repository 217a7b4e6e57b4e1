#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelm::test
{
/** Deletes an editor the way a plug-in wrapper does: the processor is told first. */
struct EditorDeleter
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};

template <typename EditorType>
using EditorPtr = std::unique_ptr<EditorType, EditorDeleter>;
} // namespace kelm::test
