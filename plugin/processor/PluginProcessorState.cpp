#include "processor/PluginProcessor.h"

#include "state/StateDocuments.h"
#include "state/StateTrees.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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

namespace
{
/** How far, in steps between neighbouring floats, the search for a normalised value
    that lands exactly on a stored value looks around the obvious one. */
constexpr int exactValueSearchSteps = 64;

/** A normalised value that gives the parameter exactly `target` as its value, as the
    parameter state reads it back (through the normalised value once more); nothing when
    none lies near. */
std::optional<float> normalisedLandingOn (const juce::RangedAudioParameter& parameter, float target)
{
    const auto lands = [&] (float normalised)
    {
        const float value = parameter.convertFrom0to1 (normalised);
        return juce::exactlyEqual (parameter.convertFrom0to1 (parameter.convertTo0to1 (value)), target);
    };
    const float guess = parameter.convertTo0to1 (target);
    float below = guess, above = guess;
    for (int step = 0; step <= exactValueSearchSteps; ++step)
    {
        if (below >= 0.0f && lands (below))
            return below;
        if (above <= 1.0f && lands (above))
            return above;
        below = std::nextafter (below, -1.0f);
        above = std::nextafter (above, 2.0f);
    }
    return std::nullopt;
}
} // namespace

void KelmAudioProcessor::replaceParameters (juce::ValueTree newState, bool clean)
{
    const juce::ScopedLock lock (stateLock);
    if (clean)
        trees::sanitiseParameterTree (newState);

    // The parameter state sets each value through its normalised form, which for a
    // skewed range can land a few steps away from the stored value (a tilt frequency
    // of 249.99995 Hz came back as 249.99985 Hz), and leaves a value that is only
    // approximately equal as it was. Each value is then set to exactly what was stored
    // (read now: the tree takes the values the parameters have), so that a restored
    // state saves what was saved and a loaded preset is the preset.
    // A parameter that the tree does not mention gets its default.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> storedValues;
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto stored = trees::readFiniteNumber (
                newState.getChildWithProperty (stateIds::id, ranged->getParameterID())
                    .getProperty (stateIds::value));
            storedValues.emplace_back (ranged, stored.has_value()
                                                   ? static_cast<float> (*stored)
                                                   : ranged->convertFrom0to1 (ranged->getDefaultValue()));
        }
    }

    apvts.replaceState (newState);

    // The parameter state only follows a parameter, and writes its value into the tree,
    // when the value moves by more than a rounding step; within one it keeps the old
    // value (and a parameter child that it adds for a parameter not mentioned gets no
    // value at all). So where setting the parameter does not give the exact value, the
    // value the audio thread reads is set directly, and the tree is given every value.
    for (const auto& [parameter, target] : storedValues)
    {
        auto& raw = *apvts.getRawParameterValue (parameter->getParameterID());
        if (juce::exactlyEqual (raw.load(), target))
            continue;
        if (const auto normalised = normalisedLandingOn (*parameter, target))
            parameter->setValueNotifyingHost (*normalised);
        if (! juce::exactlyEqual (raw.load(), target))
            raw.store (target);
    }
    auto exact = apvts.copyState();
    bool treeDiffers = false;
    for (const auto& [parameter, target] : storedValues)
    {
        auto child = exact.getChildWithProperty (stateIds::id, parameter->getParameterID());
        const juce::var value (target);
        if (child.isValid() && ! (child.hasProperty (stateIds::value) && child[stateIds::value] == value))
        {
            child.setProperty (stateIds::value, value, nullptr);
            treeDiffers = true;
        }
    }
    if (treeDiffers)
        apvts.replaceState (exact); // every value already matches: only the tree changes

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
