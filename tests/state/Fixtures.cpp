/*
 * Builds and writes the reference files that the fixture tests load. buildSession fills slots 3,
 * 12 and 127, each differing from the one before by one value, and ends with slot 3 loaded.
 * writeAll saves a fresh processor's state as the defaults blob, then a built session's state,
 * slot 12 as a preset file and the whole bank.
 */
#include "Fixtures.h"

namespace kelm::test::fixtures
{
namespace
{
// Takes a plain value and converts it through the parameter's range to the normalised form that
// setValueNotifyingHost expects. id must name an existing parameter, because the result of
// getParameter is used directly.
void setPlain (KelmAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

juce::String slot12Name()
{
    // The literal is split after the escapes because the letters that follow are hex digits and
    // would otherwise be read as part of the last escape.
    return juce::String::fromUTF8 ("Br\xc3\xbc"
                                   "cke & <Bass> \"12\"");
}

void buildSession (KelmAudioProcessor& processor)
{
    setPlain (processor, "outHpA", 80.0f);
    setPlain (processor, "outMidGA", -3.5f);
    setPlain (processor, "outMidFB", 1500.0f);
    setPlain (processor, "outEqModeXB", 1.0f);
    setPlain (processor, "outDeltaA", 2.0f);
    setPlain (processor, "msMode", 1.0f);
    setPlain (processor, "mix", 0.25f);
    setPlain (processor, "bypass", 1.0f);
    processor.saveToSlot (3);
    processor.renameSlot (3, "Warm Bass");

    // Slot 12 equals slot 3 except for outMidGA at 6. Slot 127 adds mix at 1, while bypass is not
    // stored in any slot.
    setPlain (processor, "outMidGA", 6.0f);
    processor.saveToSlot (12);
    processor.renameSlot (12, slot12Name());

    setPlain (processor, "mix", 1.0f);
    processor.saveToSlot (127);

    // Slot 3 is loaded last so that the saved session has it as the current slot.
    processor.loadFromSlot (3);
}

bool writeAll (const juce::File& dir)
{
    if (! dir.createDirectory())
        return false;
    juce::MemoryBlock blob;
    {
        KelmAudioProcessor defaults;
        defaults.getStateInformation (blob);
        if (! dir.getChildFile (defaultsBlob).replaceWithData (blob.getData(), blob.getSize()))
            return false;
    }
    KelmAudioProcessor session;
    buildSession (session);
    session.getStateInformation (blob);
    return dir.getChildFile (sessionBlob).replaceWithData (blob.getData(), blob.getSize())
           && session.exportSlotToFile (12, dir.getChildFile (presetFile))
           && session.exportBankToFile (dir.getChildFile (bankFile));
}

juce::File folder()
{
    return juce::File (KELM_STATE_FIXTURE_DIR);
}
} // namespace kelm::test::fixtures
