#include "BankScene.h" // stateOf
#include "StateTestSupport.h"

#include "state/StateDocuments.h"

using namespace kelm;
using namespace kelm::test;

// Whatever an import accepts, the plug-in can save and restore and the bank exports to a
// document that imports again. Documents are refused on arrival when they go beyond the
// limits themselves, and an import is refused as well when the state or the bank
// document it leads to would go beyond them: a slot is stored a few levels deeper than
// its document and is loaded into the parameter tree, and presets add up in the bank.
namespace
{
/** A preset whose parameter tree holds a chain of `levels` elements around an empty one. */
std::string nestedPreset (int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i)
    {
        open += "<a>";
        close = "</a>" + close;
    }
    return "<KelmState>" + open + "<b/>" + close + "</KelmState>";
}

std::string presetWithAttributes (int count)
{
    std::string attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return "<KelmState" + attributes + "><PARAM id=\"mix\" value=\"0.5\"/></KelmState>";
}

std::string presetWithElements (int count)
{
    std::string elements;
    for (int i = 0; i < count; ++i)
        elements += "<e/>";
    return "<KelmState>" + elements + "</KelmState>";
}

std::string presetWithBytes (std::size_t bytes)
{
    return "<KelmState text=\"" + std::string (bytes, 'x') + "\"/>";
}

std::string slotDocument (const std::string& preset)
{
    return "<Slot name=\"Imported\">" + preset + "</Slot>";
}

/** Presets imported into slots 20, 21, ... one after the other: all are accepted but the last. */
struct Case
{
    const char* what;
    std::vector<std::string> accepted;
    std::string refused;
};

std::vector<Case> cases()
{
    constexpr std::size_t mebibyte = 1024 * 1024;
    return {
        // As a slot document 30 levels deep, as a slot in the saved state 32 deep.
        { "nesting", { nestedPreset (28) }, nestedPreset (30) },
        // Loaded into the parameter tree, the root gains "schemaVersion" in the saved state.
        { "attributes", { presetWithAttributes (31) }, presetWithAttributes (32) },
        // Each is stored in the bank and may be loaded as well.
        { "elements", { presetWithElements (35000) }, presetWithElements (35000) },
        { "bytes", { presetWithBytes (6 * mebibyte) }, presetWithBytes (6 * mebibyte) },
    };
}

enum class Route
{
    clipboard,
    file,
    bank
};

class StoredLimits : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        processor.saveToSlot (3);
        settle();
    }

    /** Imports the presets into slots 20 onwards along the route: one by one into slots,
        or all in one bank. */
    bool import (Route route, const std::vector<std::string>& presets, juce::String& reason)
    {
        if (route == Route::bank)
        {
            std::string bank = "<PresetBank>";
            for (size_t i = 0; i < presets.size(); ++i)
                bank += "<Slot index=\"" + std::to_string (20 + i) + "\" name=\"Imported\">" + presets[i]
                        + "</Slot>";
            return processor.importBankFromXmlString (juce::String (bank + "</PresetBank>"), &reason);
        }
        const auto& preset = presets.back();
        const int slot = 20 + static_cast<int> (presets.size()) - 1;
        if (route == Route::clipboard)
            return processor.importSlotFromXmlString (slot, juce::String (slotDocument (preset)), &reason);
        tempFile.getFile().replaceWithText (slotDocument (preset));
        return processor.importSlotFromFile (slot, tempFile.getFile(), &reason);
    }

    /** Every slot loaded in turn saves a state that restores whole, and the bank exports
        to a document that imports whole. */
    void expectStoredAndReadBack()
    {
        for (int n = 0; n <= presets::numSlots; ++n)
        {
            if (n > 0 && ! processor.findSlotChild (n).isValid())
                continue;
            SCOPED_TRACE ("slot " + std::to_string (n) + " loaded");
            processor.loadFromSlot (n);
            KelmAudioProcessor restored;
            const auto blob = stateOf (processor);
            restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            EXPECT_TRUE (restored.bankSnapshot().isEquivalentTo (processor.bankSnapshot()));
            for (const auto& row : parameterTable())
                EXPECT_EQ (restored.parameterState().getRawParameterValue (row.id)->load(), raw (row.id))
                    << row.id;
        }
        KelmAudioProcessor other;
        juce::String reason;
        EXPECT_TRUE (other.importBankFromXmlString (processor.bankToXmlString(), &reason)) << reason;
        EXPECT_EQ (other.bankToXmlString(), processor.bankToXmlString());
    }
};
} // namespace

TEST_F (StoredLimits, ImportsThatCouldNotBeSavedAndRestoredAreRefused)
{
    for (const auto route : { Route::clipboard, Route::file, Route::bank })
    {
        for (const auto& c : cases())
        {
            SCOPED_TRACE (std::string (c.what) + " through route "
                          + std::to_string (static_cast<int> (route)));
            processor.importBankFromXmlString ("<PresetBank/>");
            processor.saveToSlot (3);
            settle();

            std::vector<std::string> presets;
            for (const auto& preset : c.accepted)
            {
                presets.push_back (preset);
                juce::String reason;
                ASSERT_TRUE (import (route, presets, reason)) << reason;
            }
            expectStoredAndReadBack();

            presets.push_back (c.refused);
            const auto before = wholeState (processor);
            ChangeCounter changes (processor);
            juce::String reason;
            EXPECT_FALSE (import (route, presets, reason));
            EXPECT_TRUE (reason.isNotEmpty());
            EXPECT_EQ (wholeState (processor), before);
            EXPECT_EQ (changes.take(), 0);
        }
    }
}

// The reason names what the plug-in could not keep, in words for the user.
TEST_F (StoredLimits, RefusalsSayWhy)
{
    const struct
    {
        const char* what;
        std::string document;
        const char* reasonContains;
    } cases[] = {
        { "not XML", "no XML here", "not well-formed XML" },
        { "a bank", "<PresetBank/>", "not a single preset" },
        { "no settings", "<Slot name=\"x\"/>", "holds no settings" },
        { "too many attributes on arrival", presetWithAttributes (40), "more than 32 attributes" },
        { "too deep in the saved state", slotDocument (nestedPreset (30)),
          "saved state would then have elements "
          "nested more than 32 levels deep" },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        EXPECT_FALSE (processor.importSlotFromXmlString (5, juce::String (c.document), &reason)) << c.what;
        EXPECT_TRUE (reason.contains (c.reasonContains)) << c.what << ": " << reason;
    }

    juce::String reason;
    EXPECT_FALSE (
        processor.importBankFromFile (tempFile.getFile().getSiblingFile ("kelm-missing.xml"), &reason));
    EXPECT_TRUE (reason.contains ("could not be read")) << reason;
    EXPECT_FALSE (processor.importBankFromXmlString (juce::String (slotDocument ("<KelmState/>")), &reason));
    EXPECT_TRUE (reason.contains ("not a preset bank")) << reason;
}
