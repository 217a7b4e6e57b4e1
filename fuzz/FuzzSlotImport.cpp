#include "FuzzSupport.h"

// Any bytes offered as a single-preset document, as clipboard text and as a file: a
// refused document leaves the bank as it was; an accepted one becomes exactly one slot
// with the requested number, without "bypass", and exports to a document that imports
// to the same slot again. Text and file must agree where they hold the same document.
// Whatever is accepted can be kept: with any slot loaded the saved state restores, and
// the bank's document imports again.

using namespace kelm;
using namespace kelm::fuzz;

namespace
{
constexpr int textSlot = 3;   // occupied in the fixture: the import replaces it
constexpr int fileSlot = 127; // empty in the fixture

int countSlotsNumbered (const juce::ValueTree& bank, int n)
{
    int count = 0;
    for (const auto& child : bank)
        count +=
            child.hasType (stateIds::slot) && child[stateIds::index].toString() == juce::String (n) ? 1 : 0;
    return count;
}

/** The bank without the slots numbered n. */
juce::ValueTree withoutSlot (const juce::ValueTree& bank, int n)
{
    auto copy = bank.createCopy();
    for (int i = copy.getNumChildren(); --i >= 0;)
        if (copy.getChild (i)[stateIds::index].toString() == juce::String (n))
            copy.removeChild (i, nullptr);
    return copy;
}

bool importAndCheck (KelmAudioProcessor& processor, int n, const std::function<bool()>& import)
{
    const auto bankBefore = processor.bankSnapshot();
    const auto parametersBefore = processor.parameterState().copyState();
    const int currentBefore = processor.getCurrentSlot();
    const bool accepted = import();
    deliverPostedMessages();

    require (processor.parameterState().copyState().isEquivalentTo (parametersBefore),
             "an import changed the parameters");
    require (processor.getCurrentSlot() == currentBefore, "an import changed the current slot");
    checkProcessor (processor);
    if (! accepted)
    {
        require (processor.bankSnapshot().isEquivalentTo (bankBefore), "a refused import changed the bank");
        return false;
    }

    const auto bank = processor.bankSnapshot();
    const auto slot = processor.findSlotChild (n);
    require (slot.isValid() && bank.getChild (bank.getNumChildren() - 1).isEquivalentTo (slot),
             "the imported slot is not the bank's last child");
    require (countSlotsNumbered (bank, n) == 1, "the slot number occurs more than once");
    require (slot.getNumChildren() == 1 && ! hasBypassParam (slot.getChild (0)),
             "the imported slot holds more than its preset, or bypass");
    require (withoutSlot (bank, n).isEquivalentTo (withoutSlot (bankBefore, n)),
             "an import changed other slots");

    // What the slot exports imports to the same slot again.
    const auto exported = processor.slotToXmlString (n);
    require (processor.importSlotFromXmlString (n, exported), "an imported slot's own document is refused",
             exported);
    require (processor.findSlotChild (n).isEquivalentTo (slot), "an imported slot does not survive export",
             exported);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    {
        auto processor = makeFixtureProcessor();

        const auto text = asText (data, size);
        const bool textAccepted =
            text.has_value()
            && importAndCheck (*processor, textSlot,
                               [&] { return processor->importSlotFromXmlString (textSlot, *text); });

        writeScratchFile (data, size);
        const bool fileAccepted = importAndCheck (
            *processor, fileSlot, [&] { return processor->importSlotFromFile (fileSlot, scratchFile()); });

        // A file's UTF-8 byte order mark is skipped; as text it is a character.
        if (text.has_value() && ! (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data)))
        {
            require (textAccepted == fileAccepted, "text and file disagree about the same document");
            if (textAccepted)
            {
                const auto fromText = processor->findSlotChild (textSlot);
                const auto fromFile = processor->findSlotChild (fileSlot);
                // A document without a name gets the default name of each slot.
                const auto nameOf = [] (const juce::ValueTree& slot, int n)
                {
                    const auto name = slot[stateIds::name].toString();
                    return name == presets::defaultSlotNamePrefix + juce::String (n) ? juce::String() : name;
                };
                require (nameOf (fromText, textSlot) == nameOf (fromFile, fileSlot)
                             && fromText.getChild (0).isEquivalentTo (fromFile.getChild (0)),
                         "text and file import the same document differently");
            }
        }

        if (textAccepted || fileAccepted)
        {
            checkStateRoundTrip (*processor);
            exerciseSlots (*processor);
            checkStoredAndReadBack (*processor);
        }
    }
    deliverPostedMessages();
    return 0;
}
