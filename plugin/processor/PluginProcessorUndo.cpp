#include "processor/PluginProcessor.h"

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
    // The parameter holds its listener lock during this call, so the values from before
    // the gesture are taken without stateLock (see there).
    processor.recordGestureStep (processor.gestureSnapshot());
}

KelmAudioProcessor::UndoEntry KelmAudioProcessor::gestureSnapshot() const
{
    juce::ValueTree published;
    {
        const juce::SpinLock::ScopedLockType lock (publishedLock);
        published = publishedParameters;
    }
    // As copyState() gives it: the last tree that replaced the state, which only values
    // have changed since, with every parameter's current value.
    auto state = published.createCopy();
    for (const auto* parameter : getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            if (auto child = state.getChildWithProperty (stateIds::id, ranged->getParameterID());
                child.isValid())
                child.setProperty (stateIds::value,
                                   apvts.getRawParameterValue (ranged->getParameterID())->load(), nullptr);
    return { std::move (state), publishedSlot.load() };
}

void KelmAudioProcessor::recordGestureStep (UndoEntry entry)
{
    // The history belongs to the message thread; a gesture begun elsewhere is recorded
    // there, with the values from before it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        pushUndoEntry (std::move (entry));
        return;
    }
    juce::MessageManager::callAsync (
        [weak = std::weak_ptr<bool> (alive), this, entry = std::move (entry)]() mutable
        {
            if (weak.lock() != nullptr)
                pushUndoEntry (std::move (entry));
        });
}

void KelmAudioProcessor::pushUndoSnapshot()
{
    const juce::ScopedLock lock (stateLock);
    if (undoPauses == 0)
        pushUndoEntry ({ apvts.copyState(), getCurrentSlot() });
}

void KelmAudioProcessor::pushUndoEntry (UndoEntry entry)
{
    if (undoPauses > 0)
        return;
    undoStack.push_back (std::move (entry));
    while (undoStack.size() > presets::maxUndoSteps)
        undoStack.pop_front();
    redoStack.clear();
    sendChangeMessage();
}

void KelmAudioProcessor::undo()
{
    stepThroughHistory (undoStack, redoStack);
}

void KelmAudioProcessor::redo()
{
    stepThroughHistory (redoStack, undoStack);
}

void KelmAudioProcessor::stepThroughHistory (std::deque<UndoEntry>& from, std::deque<UndoEntry>& to)
{
    {
        const juce::ScopedLock lock (stateLock);
        if (from.empty())
            return;
        // The current state goes to the other side as it is: no trimming, and the other
        // side is not cleared (only a new step clears the redo side).
        to.push_back ({ apvts.copyState(), getCurrentSlot() });
        auto entry = std::move (from.back());
        from.pop_back();
        replaceParameters (entry.state, false);
        storeCurrentSlot (entry.slot);
    }
    sendChangeMessage();
}
