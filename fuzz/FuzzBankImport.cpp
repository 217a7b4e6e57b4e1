#include "FuzzSupport.h"

// Any bytes offered as a bank document, as text and as a file: a refused document
// leaves the bank as it was; an accepted one replaces it with "Slot" children only,
// selects slot 0 and changes no parameter. The bank then exports to a document that
// imports to the same bank, survives a saved state (with any of its slots loaded), and
// serves every slot operation.

using namespace kelm;
using namespace kelm::fuzz;

namespace
{
bool importAndCheck (KelmAudioProcessor& processor, const std::function<bool()>& import)
{
    const auto bankBefore = processor.bankSnapshot();
    const auto parametersBefore = processor.parameterState().copyState();
    const bool accepted = import();
    deliverPostedMessages();

    require (processor.parameterState().copyState().isEquivalentTo (parametersBefore),
             "a bank import changed the parameters");
    checkProcessor (processor);
    if (! accepted)
    {
        require (processor.bankSnapshot().isEquivalentTo (bankBefore),
                 "a refused bank import changed the bank");
        return false;
    }
    require (processor.getCurrentSlot() == 0, "a bank import did not select slot 0");

    // Export keeps one slot per number from 1 to 127, in order; from there on, export
    // and import are each other's inverse.
    const auto exported = processor.bankToXmlString();
    auto other = std::make_unique<KelmAudioProcessor>();
    require (other->importBankFromXmlString (exported), "an imported bank's own document is refused",
             exported);
    require (other->bankToXmlString() == exported, "an imported bank does not survive export", exported);
    other.reset();
    deliverPostedMessages();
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

        writeScratchFile (data, size);
        const bool fileAccepted =
            importAndCheck (*processor, [&] { return processor->importBankFromFile (scratchFile()); });
        const auto bankFromFile = processor->bankSnapshot();

        const auto text = asText (data, size);
        if (text.has_value())
        {
            auto fromText = makeFixtureProcessor();
            const bool textAccepted =
                importAndCheck (*fromText, [&] { return fromText->importBankFromXmlString (*text); });

            // A file's UTF-8 byte order mark is skipped; as text it is a character.
            if (! (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data)))
            {
                require (textAccepted == fileAccepted, "text and file disagree about the same bank");
                require (fromText->bankSnapshot().isEquivalentTo (bankFromFile),
                         "text and file import the same bank differently");
            }
        }

        if (fileAccepted)
        {
            checkStateRoundTrip (*processor);
            exerciseSlots (*processor);
            checkStoredAndReadBack (*processor);
        }
    }
    deliverPostedMessages();
    return 0;
}
