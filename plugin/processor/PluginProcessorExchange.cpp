/*
 * Moves single presets and whole banks between the processor and XML files or strings. Exports
 * copy the slot or bank under stateLock and write or format it after the lock is released. Imports
 * parse, build the new bank on a copy, then call wouldBeReadBack to check that the saved state and
 * the exported bank would still be accepted; only then is presetBank replaced and a change message
 * sent. Failures return false, with a reason for the user when the caller passed somewhere to put
 * it.
 */
#include "processor/PluginProcessor.h"

#include "state/StateDocuments.h"
#include "state/StateTrees.h"

using namespace kelm;

namespace
{
using SlotFinder = std::function<juce::ValueTree (int)>;

constexpr const char* noPresetInSlot = "This slot holds no preset.";
constexpr const char* slotOutOfRange = "Presets are stored in slots 1 to 127.";

/** Returns false, and gives the reason to a caller that asked for one. */
bool fail (juce::String* failureReason, const juce::String& reason)
{
    if (failureReason != nullptr)
        *failureReason = reason;
    return false;
}

// An ok result returns true without touching the reason; an error passes its message to fail.
bool succeeded (const juce::Result& result, juce::String* failureReason)
{
    return result.wasOk() || fail (failureReason, result.getErrorMessage());
}

/** The "Slot" tree to export for slot n; slot 0 is the defaults under the name "Init". */
juce::ValueTree buildSlotSnapshot (int n, const juce::ValueTree& defaultState, const SlotFinder& findSlot)
{
    // An invalid tree is what exportSlotToFile reports as noPresetInSlot and slotToXmlString as an
    // empty string.
    if (n < 0 || n > presets::numSlots)
        return {};
    if (n > 0)
        return findSlot (n).createCopy();

    juce::ValueTree slot{ stateIds::slot };
    slot.setProperty (stateIds::index, 0, nullptr);
    slot.setProperty (stateIds::name, presets::initSlotName, nullptr);
    auto preset = defaultState.createCopy();
    // Bypass is removed from the exported defaults, as from every imported slot, so a preset never
    // carries the bypass state.
    trees::stripParamsFromState (preset, { paramIds::bypass });
    slot.appendChild (preset, nullptr);
    return slot;
}

/** Stores a "Slot" tree from outside into slot n (1 to 127) of the bank. Every check
    comes before the bank changes, so a refused source leaves it untouched. */
bool writeSlotFromValueTree (int n, const juce::ValueTree& source, juce::ValueTree& bank,
                             const SlotFinder& findSlot, juce::String* failureReason = nullptr)
{
    // All checks run before the bank is touched, so a refusal leaves it as it was.
    if (n < 1 || n > presets::numSlots)
        return fail (failureReason, slotOutOfRange);
    if (! source.isValid() || ! source.hasType (stateIds::slot))
        return fail (failureReason, "The document is not a single preset: its root element is \""
                                        + source.getType().toString() + "\", not \"Slot\".");
    // Only the first child is taken as the settings; any others are ignored.
    const auto preset = source.getChild (0);
    if (! preset.isValid())
        return fail (failureReason, "The preset holds no settings.");

    // Every child with this number goes, so the new one is the one that is found.
    for (auto old = findSlot (n); old.isValid(); old = findSlot (n))
        bank.removeChild (old, nullptr);

    juce::ValueTree slot{ stateIds::slot };
    slot.setProperty (stateIds::index, n, nullptr);
    // A source without a name gets the default prefix followed by the number, e.g. slot 5 ends in
    // "5".
    slot.setProperty (stateIds::name,
                      source.hasProperty (stateIds::name) ? source.getProperty (stateIds::name).toString()
                                                          : presets::defaultSlotNamePrefix + juce::String (n),
                      nullptr);
    auto copy = preset.createCopy();
    trees::stripParamsFromState (copy, { paramIds::bypass });
    slot.appendChild (copy, nullptr);
    // Appended at the end, so the bank's child order need not follow slot numbers; bankDocument
    // restores that order.
    bank.appendChild (slot, nullptr);
    return true;
}

/** The bank document: every occupied slot 1 to 127 in slot order. */
juce::ValueTree bankDocument (const juce::ValueTree& bank)
{
    juce::ValueTree document{ stateIds::presetBank };
    // Walking the numbers sorts the document and leaves out Slot children whose index is outside 1
    // to numSlots.
    for (int n = 1; n <= presets::numSlots; ++n)
        if (const auto slot = trees::findSlot (bank, n); slot.isValid())
            document.appendChild (slot.createCopy(), nullptr);
    return document;
}
} // namespace

bool KelmAudioProcessor::wouldBeReadBack (const juce::ValueTree& bank, const juce::String& what,
                                          juce::String* failureReason)
{
    // stateLock is re-entrant, so importers that already hold it can call this.
    const juce::ScopedLock lock (stateLock);
    // Every parameter tree the saved state can hold while this bank is kept: the one
    // now, any slot or the defaults loaded, and any step of the history.
    // (A history step is measured once, the first time an import needs it.)
    std::vector<xmlscan::Extent> parameterTrees;
    // One parameter tree that cannot be measured makes the whole check refuse as malformed.
    bool measured = true;
    const auto add = [&] (const std::optional<xmlscan::Extent>& extent)
    {
        measured = measured && extent.has_value();
        if (extent.has_value())
            parameterTrees.push_back (*extent);
    };
    add (documents::measureStateParameters (apvts.copyState()));
    add (documents::measureStateParameters (trees::widestLoadedTree (defaultState)));
    // Only slots whose first child is a parameter state count as loadable presets.
    for (int n = 1; n <= presets::numSlots; ++n)
        if (const auto preset = trees::findSlot (bank, n).getChild (0); preset.hasType (stateIds::kelmState))
            add (documents::measureStateParameters (trees::widestLoadedTree (preset)));
    for (auto* history : { &undoStack, &redoStack })
    {
        for (auto& entry : *history)
        {
            // The entry is changed in place to cache its extent, which is why the loop takes
            // non-const references.
            if (! entry.storedExtent.has_value())
                entry.storedExtent = documents::measureStateParameters (entry.state);
            add (entry.storedExtent);
        }
    }

    if (const auto refusal =
            measured ? documents::checkStoredState (bank, parameterTrees) : xmlscan::Refusal::malformed;
        refusal != xmlscan::Refusal::none)
        return fail (failureReason, what + " cannot be kept: the plug-in's saved state would then have "
                                        + documents::describeExcess (refusal)
                                        + ", and could not be restored.");

    // A second, separate check: the bank must also survive export and import as a document.
    const auto xml = bankDocument (bank).createXml();
    if (const auto refusal = xml != nullptr ? documents::checkDocument (*xml) : xmlscan::Refusal::malformed;
        refusal != xmlscan::Refusal::none)
        return fail (failureReason, what + " cannot be kept: the exported bank would then have "
                                        + documents::describeExcess (refusal)
                                        + ", and could not be imported.");
    return true;
}

bool KelmAudioProcessor::exportSlotToFile (int n, const juce::File& file, juce::String* failureReason)
{
    juce::ValueTree snapshot;
    {
        // The snapshot is taken under the lock; writing the file happens after it is released.
        const juce::ScopedLock lock (stateLock);
        snapshot = buildSlotSnapshot (n, defaultState, [this] (int i) { return findSlotChild (i); });
    }
    if (! snapshot.isValid())
        return fail (failureReason, noPresetInSlot);
    const auto xml = snapshot.createXml();
    // writeFile's error message becomes the reason through succeeded.
    return xml != nullptr && succeeded (documents::writeFile (*xml, file), failureReason);
}

juce::String KelmAudioProcessor::slotToXmlString (int n) const
{
    juce::ValueTree snapshot;
    {
        const juce::ScopedLock lock (stateLock);
        snapshot = buildSlotSnapshot (n, defaultState, [this] (int i) { return findSlotChild (i); });
    }
    if (! snapshot.isValid())
        return {};
    const auto xml = snapshot.createXml();
    return xml != nullptr ? documents::toText (*xml) : juce::String();
}

bool KelmAudioProcessor::importSlotFromXml (int n, const juce::XmlElement* xml, juce::String* failureReason)
{
    // The parse functions already received failureReason, so a null document leaves their reason
    // as it stands.
    if (xml == nullptr)
        return false;
    const auto source = juce::ValueTree::fromXml (*xml);
    {
        const juce::ScopedLock lock (stateLock);
        // Tried on a copy of the bank first: the bank changes only if all of it can be kept.
        auto bank = presetBank.createCopy();
        if (! writeSlotFromValueTree (
                n, source, bank, [&bank] (int i) { return trees::findSlot (bank, i); }, failureReason)
            || ! wouldBeReadBack (bank, "This preset", failureReason))
            return false;
        // The live bank is replaced only after both checks passed.
        presetBank = bank;
    }
    // Sent after the lock is released.
    sendChangeMessage();
    return true;
}

bool KelmAudioProcessor::importSlotFromFile (int n, const juce::File& file, juce::String* failureReason)
{
    // The range is checked before parsing, so an out-of-range slot never reads the file.
    if (n < 1 || n > presets::numSlots)
        return fail (failureReason, slotOutOfRange);
    return importSlotFromXml (n, documents::parseFile (file, failureReason).get(), failureReason);
}

bool KelmAudioProcessor::importSlotFromXmlString (int n, const juce::String& text,
                                                  juce::String* failureReason)
{
    if (n < 1 || n > presets::numSlots)
        return fail (failureReason, slotOutOfRange);
    return importSlotFromXml (n, documents::parseText (text, failureReason).get(), failureReason);
}

std::unique_ptr<juce::XmlElement> KelmAudioProcessor::createBankXml() const
{
    const juce::ScopedLock lock (stateLock);
    return bankDocument (presetBank).createXml();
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

bool KelmAudioProcessor::importBankFromXml (const juce::XmlElement* xml, juce::String* failureReason)
{
    if (xml == nullptr)
        return false;
    const auto source = juce::ValueTree::fromXml (*xml);
    // Refused before any lock or copy, with the root element named in the reason.
    if (! source.isValid() || ! source.hasType (stateIds::presetBank))
        return fail (failureReason, "The document is not a preset bank: its root element is \""
                                        + source.getType().toString() + "\", not \"PresetBank\".");
    {
        const juce::ScopedLock lock (stateLock);
        juce::ValueTree bank{ stateIds::presetBank };
        // Bank properties are kept; currentSlot is then overwritten with 0.
        bank.copyPropertiesFrom (presetBank, nullptr);
        // Slot children are copied as they are, without the index check or bypass removal of a
        // single-preset import; other children are dropped.
        for (const auto& child : source)
            if (child.hasType (stateIds::slot))
                bank.appendChild (child.createCopy(), nullptr);
        bank.setProperty (stateIds::currentSlot, 0, nullptr);
        if (! wouldBeReadBack (bank, "This bank", failureReason))
            return false;
        presetBank = bank;
        // Publishes slot 0 as current, since the old slot number may name a different preset in
        // the new bank.
        storeCurrentSlot (0);
    }
    sendChangeMessage();
    return true;
}

bool KelmAudioProcessor::importBankFromFile (const juce::File& file, juce::String* failureReason)
{
    // A failed parse gives a null element, which importBankFromXml turns into false.
    return importBankFromXml (documents::parseFile (file, failureReason).get(), failureReason);
}

bool KelmAudioProcessor::importBankFromXmlString (const juce::String& text, juce::String* failureReason)
{
    return importBankFromXml (documents::parseText (text, failureReason).get(), failureReason);
}
