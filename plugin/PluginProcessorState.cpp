#include "PluginProcessor.h"

#include "state/StateDocuments.h"
#include "state/StateTrees.h"

using namespace kelm;

void KelmAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (stateLock);
        state = apvts.copyState();
        for (auto bank = state.getChildWithName (stateIds::presetBank); bank.isValid();
             bank = state.getChildWithName (stateIds::presetBank))
            state.removeChild (bank, nullptr);
        if (presetBank.isValid())
            state.appendChild (presetBank.createCopy(), nullptr);
    }
    // From here on the copy is this call's own.
    state.setProperty (stateIds::schemaVersion, presets::schemaVersion, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelmAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The blob is checked before its XML is parsed; see documents::parseStateBlob.
    const auto xml = documents::parseStateBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateIds::kelmState.toString()))
        return;

    // A root that differs only in letter case is read as the parameter tree itself, so
    // that the live tree and the slots saved from it keep the exact type.
    xml->setTagName (stateIds::kelmState);
    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;

    juce::ValueTree bank;
    if (const auto stored = state.getChildWithName (stateIds::presetBank); stored.isValid())
    {
        bank = stored.createCopy();
        // "currentSlot" names a slot 0 to 127; anything else reads as missing.
        const auto slot = trees::readInt (bank.getProperty (stateIds::currentSlot));
        const bool usable = slot.has_value() && *slot >= 0 && *slot <= presets::numSlots;
        bank.setProperty (stateIds::currentSlot, usable ? *slot : 0, nullptr);
    }

    // No migration depends on the schema version: every version, or none, is read alike.
    [[maybe_unused]] const int schemaVersion =
        trees::readInt (state.getProperty (stateIds::schemaVersion)).value_or (0);

    {
        const juce::ScopedLock lock (stateLock);
        if (bank.isValid())
        {
            presetBank = bank;
            publishedSlot.store (getCurrentSlot());
        }
        replaceParameters (state); // also takes every "PresetBank" child out of the tree
        // The restored values are the clean ones: until their capture has run, the preset
        // reads as not modified rather than being compared with what came before.
        cleanSnapshot = {};
    }
    postCleanSnapshotCapture();
    sendChangeMessage();
}

void KelmAudioProcessor::replaceParameters (juce::ValueTree newState, bool clean)
{
    const juce::ScopedLock lock (stateLock);
    if (clean)
        trees::sanitiseParameterTree (newState);
    apvts.replaceState (newState);
    // A copy of its own: the live tree changes with every flushed value. The old one is
    // let go after the lock, as the last owner frees it.
    auto published = apvts.copyState();
    {
        const juce::SpinLock::ScopedLockType publishing (publishedLock);
        std::swap (publishedParameters, published);
    }
}

void KelmAudioProcessor::postCleanSnapshotCapture()
{
    juce::MessageManager::callAsync (
        [weak = std::weak_ptr<bool> (alive), this]
        {
            if (weak.lock() != nullptr)
                captureCleanSnapshot();
        });
}
