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
    // Gestures that overlap make one edit: an edit of several parameters opens a gesture
    // on each of them before it writes, and only the first one records the step.
    if (! gestureIsStarting)
    {
        for (auto open = openGestures.load(); open > 0;)
            if (openGestures.compare_exchange_weak (open, open - 1))
                break;
        return;
    }
    if (openGestures.fetch_add (1) > 0)
        return;
    // The history belongs to the message thread; a gesture begun elsewhere is recorded there.
    // The parameter holds its listener lock during this call, and replaceState takes the
    // state's lock before that one, so the state is copied here without its lock.
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.pushUndoEntry (processor.copyStateWithoutLock());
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
    if (! suppressUndo)
        pushUndoEntry (apvts.copyState());
}

juce::ValueTree KelmAudioProcessor::copyStateWithoutLock() const
{
    // As copyState() does: the live tree with every parameter's current value in it
    // (the tree itself takes them only when the state's timer next runs).
    auto state = apvts.state.createCopy();
    for (const auto* parameter : getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (auto child = state.getChildWithProperty (stateIds::id, ranged->getParameterID());
                child.isValid())
                child.setProperty (stateIds::value,
                                   apvts.getRawParameterValue (ranged->getParameterID())->load(), nullptr);
    return state;
}

void KelmAudioProcessor::pushUndoEntry (juce::ValueTree state)
{
    if (suppressUndo)
        return;
    undoStack.push_back ({ std::move (state), getCurrentSlot() });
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
