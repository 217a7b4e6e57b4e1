/*
 * Moves presets and whole banks between the processor and XML, as text or as files. Exports build
 * a "Slot" or bank tree and pass its XML to the documents helpers; slot 0 is built from the
 * default state. Imports parse the XML, convert it to a ValueTree and check its type before they
 * touch presetBank, and they send a change message only when they store something. Single-slot
 * exports and imports strip the bypass parameter from the preset. Bank imports copy each Slot
 * child as it stands and reset the current slot to 0.
 */
#include "PluginProcessor.h"

#include "state/StateDocuments.h"
#include "state/StateTrees.h"

using namespace kelm;

namespace
{
using SlotFinder = std::function<juce::ValueTree (int)>;

// Both an out-of-range number and an empty slot give an invalid snapshot, so this message is
// reported for either.
constexpr const char* noPresetInSlot = "This slot holds no preset.";

/** Returns false, and gives the reason to a caller that asked for one. */
bool fail (juce::String* failureReason, const juce::String& reason)
{
    if (failureReason != nullptr)
        *failureReason = reason;
    return false;
}

bool succeeded (const juce::Result& result, juce::String* failureReason)
{
    // Because of short-circuiting, fail runs only on an error, and its false becomes the result.
    return result.wasOk() || fail (failureReason, result.getErrorMessage());
}

/** The "Slot" tree to export for slot n; slot 0 is the defaults under the name "Init". */
juce::ValueTree buildSlotSnapshot (int n, const juce::ValueTree& defaultState, const SlotFinder& findSlot)
{
    if (n < 0 || n > presets::numSlots)
        return {};
    if (n > 0)
        return findSlot (n).createCopy();

    juce::ValueTree slot{ stateIds::slot };
    slot.setProperty (stateIds::index, 0, nullptr);
    slot.setProperty (stateIds::name, presets::initSlotName, nullptr);
    auto preset = defaultState.createCopy();
    trees::stripParamsFromState (preset, { paramIds::bypass });
    slot.appendChild (preset, nullptr);
    return slot;
}

/** Stores a "Slot" tree from outside into slot n (1 to 127) of the bank. Every check
    comes before the bank changes, so a refused source leaves it untouched. */
bool writeSlotFromValueTree (int n, const juce::ValueTree& source, juce::ValueTree& bank,
                             const SlotFinder& findSlot)
{
    if (n < 1 || n > presets::numSlots || ! source.isValid() || ! source.hasType (stateIds::slot))
        return false;
    // Only the first child is taken as the preset; any further children are dropped.
    const auto preset = source.getChild (0);
    if (! preset.isValid())
        return false;

    // Every child with this number goes, so the new one is the one that is found.
    for (auto old = findSlot (n); old.isValid(); old = findSlot (n))
        bank.removeChild (old, nullptr);

    juce::ValueTree slot{ stateIds::slot };
    slot.setProperty (stateIds::index, n, nullptr);
    // A source without a name gets the default prefix followed by the number; for example, slot 7
    // gets the prefix plus "7".
    slot.setProperty (stateIds::name,
                      source.hasProperty (stateIds::name) ? source.getProperty (stateIds::name).toString()
                                                          : presets::defaultSlotNamePrefix + juce::String (n),
                      nullptr);
    auto copy = preset.createCopy();
    trees::stripParamsFromState (copy, { paramIds::bypass });
    slot.appendChild (copy, nullptr);
    bank.appendChild (slot, nullptr);
    return true;
}
} // namespace

bool KelmAudioProcessor::exportSlotToFile (int n, const juce::File& file, juce::String* failureReason)
{
    const auto snapshot = buildSlotSnapshot (n, defaultState, [this] (int i) { return findSlotChild (i); });
    if (! snapshot.isValid())
        return fail (failureReason, noPresetInSlot);
    const auto xml = snapshot.createXml();
    // A tree that cannot become XML fails without giving a reason.
    return xml != nullptr && succeeded (documents::writeFile (*xml, file), failureReason);
}

juce::String KelmAudioProcessor::slotToXmlString (int n) const
{
    const auto snapshot = buildSlotSnapshot (n, defaultState, [this] (int i) { return findSlotChild (i); });
    if (! snapshot.isValid())
        return {};
    const auto xml = snapshot.createXml();
    return xml != nullptr ? documents::toText (*xml) : juce::String();
}

bool KelmAudioProcessor::importSlotFromXml (int n, const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return false;
    const bool stored = writeSlotFromValueTree (n, juce::ValueTree::fromXml (*xml), presetBank,
                                                [this] (int i) { return findSlotChild (i); });
    if (stored)
        sendChangeMessage();
    return stored;
}

bool KelmAudioProcessor::importSlotFromFile (int n, const juce::File& file, juce::String*)
{
    // Slot 0 holds the defaults and cannot be written. These imports fill in no reason text, so a
    // refusal only returns false.
    if (n < 1 || n > presets::numSlots)
        return false;
    return importSlotFromXml (n, documents::parseFile (file).get());
}

bool KelmAudioProcessor::importSlotFromXmlString (int n, const juce::String& text, juce::String*)
{
    if (n < 1 || n > presets::numSlots)
        return false;
    return importSlotFromXml (n, documents::parseText (text).get());
}

std::unique_ptr<juce::XmlElement> KelmAudioProcessor::createBankXml() const
{
    juce::ValueTree bank{ stateIds::presetBank };
    // Slots are collected in number order, whatever order the bank's children are in, and each
    // number is looked up once.
    for (int n = 1; n <= presets::numSlots; ++n)
        if (const auto slot = findSlotChild (n); slot.isValid())
            bank.appendChild (slot.createCopy(), nullptr);
    return bank.createXml();
}

bool KelmAudioProcessor::exportBankToFile (const juce::File& file, juce::String* failureReason) const
{
    const auto xml = createBankXml();
    return xml != nullptr && succeeded (documents::writeFile (*xml, file), failureReason);
}

juce::String KelmAudioProcessor::bankToXmlString() const
{
    const auto xml = createBankXml();
    return xml != nullptr ? documents::toText (*xml) : juce::String();
}

bool KelmAudioProcessor::importBankFromXml (const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return false;
    const auto source = juce::ValueTree::fromXml (*xml);
    if (! source.isValid() || ! source.hasType (stateIds::presetBank))
        return false;

    // Past the type check, the bank is replaced wholesale: non-Slot children are dropped, and each
    // Slot is copied without checking its index or content.
    presetBank.removeAllChildren (nullptr);
    for (const auto& child : source)
        if (child.hasType (stateIds::slot))
            presetBank.appendChild (child.createCopy(), nullptr);
    // Slot 0 is selected because the previously current slot may not exist in the new bank.
    presetBank.setProperty (stateIds::currentSlot, 0, nullptr);
    sendChangeMessage();
    return true;
}

bool KelmAudioProcessor::importBankFromFile (const juce::File& file, juce::String*)
{
    return importBankFromXml (documents::parseFile (file).get());
}

bool KelmAudioProcessor::importBankFromXmlString (const juce::String& text, juce::String*)
{
    return importBankFromXml (documents::parseText (text).get());
}
