/*
 * Keeps a bank of numbered preset slots as children of presetBank, each child holding an index, a
 * name and a copy of the parameter tree without bypass. Slot 0 stands for the default state and is
 * never stored; bank slots run from 1 to numSlots. Every read and write takes stateLock, and
 * changes that listeners should see end in sendChangeMessage, sent once the lock is released where
 * the method itself locks. Saving and loading also reset the clean snapshot that isPresetModified
 * compares against, capturing it asynchronously so that it sees the values after the change.
 */
#include "processor/PluginProcessor.h"

#include "state/StateTrees.h"

#include <bitset>

using namespace kelm;

namespace
{
bool isBankSlot (int n)
{
    return n >= 1 && n <= presets::numSlots;
}

/** A copy of the parameter tree without "bypass", which never belongs to a preset. */
juce::ValueTree presetOf (juce::AudioProcessorValueTreeState& apvts)
{
    auto state = apvts.copyState();
    trees::stripParamsFromState (state, { paramIds::bypass });
    return state;
}
} // namespace

int KelmAudioProcessor::getCurrentSlot() const
{
    const juce::ScopedLock lock (stateLock);
    const auto slot = trees::readInt (presetBank.getProperty (stateIds::currentSlot));
    // A missing, negative or too large stored value reads as slot 0.
    return slot.has_value() && *slot >= 0 && *slot <= presets::numSlots ? *slot : 0;
}

void KelmAudioProcessor::setCurrentSlot (int n)
{
    if (n < 0 || n > presets::numSlots)
        return;
    {
        const juce::ScopedLock lock (stateLock);
        // storeCurrentSlot locks again; juce::ScopedLock on a CriticalSection is reentrant, so the
        // nesting is allowed.
        storeCurrentSlot (n);
    }
    sendChangeMessage();
}

void KelmAudioProcessor::storeCurrentSlot (int n)
{
    const juce::ScopedLock lock (stateLock);
    presetBank.setProperty (stateIds::currentSlot, n, nullptr);
    // publishedSlot mirrors the property for gestureSnapshot, which reads the slot without taking
    // stateLock.
    publishedSlot.store (n);
}

juce::ValueTree KelmAudioProcessor::findSlotChild (int n) const
{
    const juce::ScopedLock lock (stateLock);
    return trees::findSlot (presetBank, n);
}

juce::String KelmAudioProcessor::getSlotName (int n) const
{
    // Slot 0 has a fixed name and no child in the bank.
    if (n == 0)
        return presets::initSlotName;
    if (! isBankSlot (n))
        return {};
    const juce::ScopedLock lock (stateLock);
    // An empty slot gives an invalid tree, whose missing property reads as an empty name.
    return findSlotChild (n).getProperty (stateIds::name).toString();
}

int KelmAudioProcessor::getNumOccupiedSlots() const
{
    // Indexed by slot number, so several children with the same index count once; bit 0 stays
    // unused.
    std::bitset<presets::numSlots + 1> occupied;
    const juce::ScopedLock lock (stateLock);
    for (const auto& child : presetBank)
    {
        if (! child.hasType (stateIds::slot))
            continue;
        // A child without a readable index gets -1 and is skipped.
        const int n = trees::readInt (child.getProperty (stateIds::index)).value_or (-1);
        if (isBankSlot (n))
            occupied.set (static_cast<std::size_t> (n));
    }
    return static_cast<int> (occupied.count());
}

void KelmAudioProcessor::saveToSlot (int n)
{
    if (! isBankSlot (n))
        return;

    const juce::ScopedLock lock (stateLock);
    const auto existing = findSlotChild (n);
    // An existing slot keeps its name; a new slot 5 is named the prefix followed by "5".
    const auto name = existing.isValid() ? existing.getProperty (stateIds::name).toString()
                                         : presets::defaultSlotNamePrefix + juce::String (n);
    // Every child with this number goes, so the new one is the one that is found.
    for (auto old = existing; old.isValid(); old = findSlotChild (n))
        presetBank.removeChild (old, nullptr);

    juce::ValueTree slot{ stateIds::slot };
    slot.setProperty (stateIds::index, n, nullptr);
    slot.setProperty (stateIds::name, name, nullptr);
    slot.appendChild (presetOf (apvts), nullptr);
    presetBank.appendChild (slot, nullptr);
    // The slot just saved becomes the current one.
    storeCurrentSlot (n);

    // The saved values become the clean ones once the capture runs.
    postCleanSnapshotCapture();
    sendChangeMessage();
}

void KelmAudioProcessor::loadFromSlot (int n)
{
    if (n < 0 || n > presets::numSlots)
        return;

    const juce::ScopedLock lock (stateLock);
    // Until the capture runs, isPresetModified reports false.
    cleanSnapshot = {};
    auto* bypass = apvts.getParameter (paramIds::bypass);
    // The bypass value is read before the parameters are replaced, so that it can be restored
    // afterwards and a load never changes bypass.
    const float bypassRaw = bypassValue->load();

    juce::ValueTree preset;
    if (n == 0)
    {
        preset = defaultState;
    }
    else
    {
        // The preset is the slot's first child, used only if it has the state type; otherwise
        // nothing is loaded.
        const auto stored = findSlotChild (n).getChild (0);
        if (stored.isValid() && stored.hasType (stateIds::kelmState))
            preset = stored;
    }

    if (preset.isValid())
    {
        // The values from before the load go onto the undo history.
        pushUndoSnapshot();
        // A copy is handed over, so the tree stored in the slot is not the one the parameter state
        // takes over and edits.
        replaceParameters (preset.createCopy());
        bypass->setValueNotifyingHost (bypass->convertTo0to1 (bypassRaw));
        postCleanSnapshotCapture();
    }
    else
    {
        // Nothing is loaded, so the values as they stand are the slot's until the next
        // save or load, and edits of them read as modified.
        captureCleanSnapshot();
    }
    // The slot becomes current even when it was empty and nothing was loaded.
    storeCurrentSlot (n);
    sendChangeMessage();
}

void KelmAudioProcessor::renameSlot (int n, const juce::String& name)
{
    if (! isBankSlot (n))
        return;
    {
        const juce::ScopedLock lock (stateLock);
        auto slot = findSlotChild (n);
        // Renaming an empty slot does nothing and sends no message.
        if (! slot.isValid())
            return;
        slot.setProperty (stateIds::name, name, nullptr);
    }
    sendChangeMessage();
}

bool KelmAudioProcessor::isPresetModified()
{
    const juce::ScopedLock lock (stateLock);
    if (! cleanSnapshot.isValid())
        return false;
    // Both sides lack bypass, so toggling bypass never marks the preset as modified.
    return ! trees::samePreset (presetOf (apvts), cleanSnapshot);
}

void KelmAudioProcessor::captureCleanSnapshot()
{
    const juce::ScopedLock lock (stateLock);
    cleanSnapshot = presetOf (apvts);
}

bool KelmAudioProcessor::hasCleanSnapshot() const
{
    const juce::ScopedLock lock (stateLock);
    return cleanSnapshot.isValid();
}

juce::ValueTree KelmAudioProcessor::bankSnapshot() const
{
    const juce::ScopedLock lock (stateLock);
    // A deep copy, so the caller cannot change the live bank through it.
    return presetBank.createCopy();
}
