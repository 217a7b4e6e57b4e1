#include "PluginProcessor.h"

using namespace kelm;

KelmAudioProcessor::GestureListener::GestureListener (KelmAudioProcessor& owner)
    : processor (owner)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

KelmAudioProcessor::GestureListener::~GestureListener()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void KelmAudioProcessor::GestureListener::parameterValueChanged (int, float) {}

void KelmAudioProcessor::GestureListener::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! gestureIsStarting)
        return;
    // The history belongs to the message thread; a gesture begun elsewhere is recorded there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.pushUndoSnapshot();
    else
        processor.postUndoSnapshot();
}

void KelmAudioProcessor::postUndoSnapshot()
{
    juce::MessageManager::callAsync (
        [weak = std::weak_ptr<bool> (alive), this]
        {
            if (weak.lock() != nullptr)
                pushUndoSnapshot();
        });
}

void KelmAudioProcessor::pushUndoSnapshot()
{
    if (suppressUndo)
        return;
    undoStack.push_back ({ apvts.copyState(), getCurrentSlot() });
    while (undoStack.size() > presets::maxUndoSteps)
        undoStack.pop_front();
    redoStack.clear();
    sendChangeMessage();
}

void KelmAudioProcessor::undo()
{
    if (undoStack.empty())
        return;
    redoStack.push_back ({ apvts.copyState(), getCurrentSlot() });
    auto entry = std::move (undoStack.back());
    undoStack.pop_back();
    apvts.replaceState (entry.state);
    presetBank.setProperty (stateIds::currentSlot, entry.slot, nullptr);
    sendChangeMessage();
}

void KelmAudioProcessor::redo()
{
    if (redoStack.empty())
        return;
    undoStack.push_back ({ apvts.copyState(), getCurrentSlot() });
    auto entry = std::move (redoStack.back());
    redoStack.pop_back();
    apvts.replaceState (entry.state);
    presetBank.setProperty (stateIds::currentSlot, entry.slot, nullptr);
    sendChangeMessage();
}
