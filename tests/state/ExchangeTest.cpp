/*
 * Checks the text form of preset and bank exchange: the exact layout slotToXmlString and
 * bankToXmlString write and the export functions store, and what the imports keep, rename, drop or
 * refuse. The fixture adds a builder for a one-slot document and a splitter that cuts text at line
 * feeds while keeping every CR. A separate test checks how documents::presetFileName turns slot
 * names into file names.
 */
#include "StateTestSupport.h"

#include "state/StateDocuments.h"

#include <set>

using namespace kelm;
using namespace kelm::test;

namespace
{
class Exchange : public StateFixture
{
protected:
    // The index and name go into the Slot attributes; params are placed inside KelmState
    // unchanged.
    static juce::String slotDocument (int index, const juce::String& name, const juce::String& params)
    {
        return "<Slot index=\"" + juce::String (index) + "\" name=\"" + name + "\"><KelmState>" + params
               + "</KelmState></Slot>";
    }

    // Splitting on line feeds only keeps each carriage return, and a text ending in CRLF yields a
    // last, empty entry.
    juce::StringArray lines (const juce::String& text)
    {
        juce::StringArray result;
        result.addTokens (text, "\n", "");
        return result;
    }
};
} // namespace

// One element per line, CRLF line ends, the declaration, then a blank line.
TEST_F (Exchange, SlotZeroExportsTheDefaultsAsInitInTheTextForm)
{
    // Both live values differ from what slot 0 writes: mix goes out at its default and bypass not
    // at all.
    set ("mix", 0.5f);
    set ("bypass", 1.0f);
    ASSERT_TRUE (processor.exportSlotToFile (0, tempFile.getFile()));
    const auto text = tempFile.getFile().loadFileAsString();
    EXPECT_EQ (text, processor.slotToXmlString (0));

    const auto l = lines (text);
    // Declaration, blank line and Slot make three, KelmState one, one PARAM per parameter but
    // bypass, two closing tags, and the empty entry after the final CRLF.
    ASSERT_EQ (l.size(), 3 + 1 + (numParameters - 1) + 2 + 1);
    for (int i = 0; i < l.size() - 1; ++i)
        EXPECT_TRUE (l[i].endsWith ("\r")) << i;
    EXPECT_EQ (l[l.size() - 1], ""); // the text ends with CRLF
    EXPECT_EQ (l[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r");
    EXPECT_EQ (l[1], "\r");
    EXPECT_EQ (l[2], "<Slot index=\"0\" name=\"Init\">\r");
    EXPECT_EQ (l[3], "  <KelmState>\r");
    // One PARAM line per parameter except "bypass", in the parameter tree's order.
    std::set<std::string> ids;
    int row = 4;
    // The PARAM lines end at the first line without that prefix, which must then be the closing
    // KelmState tag.
    for (; l[row].startsWith ("    <PARAM id=\""); ++row)
    {
        EXPECT_TRUE (l[row].endsWith ("\"/>\r")) << l[row];
        ids.insert (l[row]
                        .fromFirstOccurrenceOf ("id=\"", false, false)
                        .upToFirstOccurrenceOf ("\"", false, false)
                        .toStdString());
    }
    std::set<std::string> expectedIds;
    for (const auto& info : parameterTable())
        if (info.id != "bypass")
            expectedIds.insert (info.id);
    EXPECT_EQ (ids, expectedIds);
    EXPECT_EQ (l[row], "  </KelmState>\r");
    EXPECT_EQ (l[row + 1], "</Slot>\r");
    EXPECT_TRUE (text.contains ("id=\"mix\" value=\"1.0\"")); // defaults, not the live values
}

// Attributes go on after 60 columns of attributes, on a line indented past the tag name.
TEST_F (Exchange, LongAttributeListsWrapAfter60Columns)
{
    const juce::String doc =
        "<Slot name=\"W\"><KelmState alpha=\"aaaaaaaaaaaaaaaaaaaa\" beta=\"bbbbbbbbbbbbbbbbbbbb\" "
        "gamma=\"cc\" delta=\"dd\"/></Slot>";
    ASSERT_TRUE (processor.importSlotFromXmlString (8, doc));
    const auto l = lines (processor.slotToXmlString (8));
    ASSERT_GE (l.size(), 6);
    EXPECT_EQ (l[2], "<Slot index=\"8\" name=\"W\">\r");
    // With the spaces between them, the attributes reach 56 columns after beta and 67 after gamma;
    // delta, the first past 60, starts the next line.
    EXPECT_EQ (l[3],
               "  <KelmState alpha=\"aaaaaaaaaaaaaaaaaaaa\" beta=\"bbbbbbbbbbbbbbbbbbbb\" gamma=\"cc\"\r");
    // Thirteen spaces, two of indent plus the width of "<KelmState ", put delta under alpha.
    EXPECT_EQ (l[4], "             delta=\"dd\"/>\r");
}

TEST_F (Exchange, EmptySlotsExportNothing)
{
    tempFile.getFile().deleteFile();
    // Slot 5 is empty here and 128 and -1 lie outside the slots; none gives a file or any text.
    for (const int n : { 5, 128, -1 })
    {
        EXPECT_FALSE (processor.exportSlotToFile (n, tempFile.getFile()));
        EXPECT_EQ (processor.slotToXmlString (n), "");
    }
    EXPECT_FALSE (tempFile.getFile().exists());

    processor.saveToSlot (5);
    // The temp file is a plain file, so no path beneath it can be written.
    const auto unwritable = tempFile.getFile().getChildFile ("no-such-folder").getChildFile ("x.kelm.xml");
    EXPECT_FALSE (processor.exportSlotToFile (5, unwritable));
    const auto folder = tempFile.getFile().getSiblingFile ("kelm-empty-folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (processor.exportSlotToFile (5, folder));
    EXPECT_FALSE (processor.exportBankToFile (folder));
    EXPECT_TRUE (folder.isDirectory());
    folder.deleteRecursively();
}

TEST_F (Exchange, ImportStoresUnderTheTargetNumberWithTheDocumentsName)
{
    set ("outMidGA", -6.0f);
    processor.saveToSlot (9);
    processor.renameSlot (9, "Nine");
    processor.saveToSlot (3);
    processor.saveToSlot (4);
    const auto text = processor.slotToXmlString (9);
    const int currentSlot = processor.getCurrentSlot();
    ChangeCounter changes (processor);

    // Importing slot 9's text into the occupied slot 3 replaces it under index 3, takes the name
    // Nine from the document and broadcasts once.
    ASSERT_TRUE (processor.importSlotFromXmlString (3, text));
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (processor.getSlotName (3), "Nine");
    EXPECT_EQ (processor.findSlotChild (3)["index"], juce::var (3));
    // Slots 3, 4 and 9: the import replaced slot 3 rather than adding one.
    EXPECT_EQ (processor.getNumOccupiedSlots(), 3);
    EXPECT_EQ (processor.getCurrentSlot(), currentSlot); // neither selected nor loaded

    // A document without a name gets "Slot 5", an empty name stays empty, and the Extra element is
    // dropped, leaving one child.
    ASSERT_TRUE (processor.importSlotFromXmlString (5, "<Slot><KelmState/></Slot>"));
    EXPECT_EQ (processor.getSlotName (5), "Slot 5");
    ASSERT_TRUE (processor.importSlotFromXmlString (6, "<Slot name=\"\"><KelmState/><Extra/></Slot>"));
    EXPECT_EQ (processor.getSlotName (6), "");
    EXPECT_EQ (processor.findSlotChild (6).getNumChildren(), 1);

    // Through a file, from a document taken from slot 0.
    ASSERT_TRUE (processor.exportSlotToFile (0, tempFile.getFile()));
    ASSERT_TRUE (processor.importSlotFromFile (127, tempFile.getFile()));
    EXPECT_EQ (processor.getSlotName (127), "Init");
    // Slot 0 exported the defaults, so loading slot 127 sets outMidGA to 0 although -6 was live.
    processor.loadFromSlot (127);
    EXPECT_EQ (raw ("outMidGA"), 0.0f);
}

TEST_F (Exchange, BypassIsTakenOutOfImportedPresets)
{
    const auto doc = slotDocument (1, "B",
                                   "<PARAM id=\"bypass\" value=\"1\"/><PARAM id=\"mix\" value=\"0.5\"/>"
                                   "<PARAM id=\"bypass\" value=\"1\"/>");
    // Both bypass PARAMs are stripped on import, so loading leaves bypass at 0 while mix keeps
    // 0.5.
    ASSERT_TRUE (processor.importSlotFromXmlString (2, doc));
    const auto preset = processor.findSlotChild (2).getChild (0);
    EXPECT_EQ (paramValue (preset, "bypass"), "<missing>");
    EXPECT_EQ (paramValue (preset, "mix"), "0.5");
    processor.loadFromSlot (2);
    EXPECT_EQ (raw ("bypass"), 0.0f);
}

// A slot holding a tree of another type is stored, then refused by loading.
TEST_F (Exchange, ForeignPresetTreesAreStoredButNotLoaded)
{
    ASSERT_TRUE (processor.importSlotFromXmlString (
        7, "<Slot name=\"F\"><Other><PARAM id=\"mix\" value=\"0\"/></Other></Slot>"));
    // Loading selects slot 7 but applies nothing from the Other tree: mix stays at its default 1.0
    // and no undo step is recorded.
    processor.loadFromSlot (7);
    EXPECT_EQ (processor.getCurrentSlot(), 7);
    EXPECT_EQ (raw ("mix"), 1.0f);
    EXPECT_EQ (processor.undoSteps(), 0u);
}

TEST_F (Exchange, BankExportListsOccupiedSlotsInOrderAndImportReplacesTheBank)
{
    processor.saveToSlot (40);
    processor.saveToSlot (2);
    processor.renameSlot (2, "Two");
    auto withUnrelated = processor.bankSnapshot();
    withUnrelated.appendChild (juce::ValueTree ("Unrelated"), nullptr);
    restoreWithBank (withUnrelated);
    ASSERT_TRUE (processor.exportBankToFile (tempFile.getFile()));
    const auto text = tempFile.getFile().loadFileAsString();
    EXPECT_EQ (text, processor.bankToXmlString());
    const auto l = lines (text);
    EXPECT_EQ (l[2], "<PresetBank>\r");
    // Slot 2 comes before slot 40 though saved later, and slot 40 carries its default name.
    EXPECT_EQ (l[3], "  <Slot index=\"2\" name=\"Two\">\r");
    EXPECT_TRUE (text.contains ("<Slot index=\"40\" name=\"Slot 40\">"));
    EXPECT_FALSE (text.contains ("Unrelated"));
    EXPECT_FALSE (text.contains ("currentSlot"));

    KelmAudioProcessor other;
    other.saveToSlot (100);
    other.setCurrentSlot (100);
    const auto parameters = other.parameterState().copyState().toXmlString();
    ChangeCounter changes (other);
    ASSERT_TRUE (other.importBankFromFile (tempFile.getFile()));
    // The import replaces the whole bank with one broadcast: slot 100 is gone and the selection
    // returns to 0, while parameters and undo history stay untouched.
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (other.getNumOccupiedSlots(), 2);
    EXPECT_EQ (other.getSlotName (2), "Two");
    EXPECT_EQ (other.getSlotName (100), "");
    EXPECT_EQ (other.getCurrentSlot(), 0);
    EXPECT_EQ (other.parameterState().copyState().toXmlString(), parameters);
    EXPECT_EQ (other.undoSteps(), 0u);
}

TEST_F (Exchange, BankImportKeepsOnlySlotChildrenAsTheyAre)
{
    processor.saveToSlot (1);
    ASSERT_TRUE (processor.importBankFromXmlString (
        "<PresetBank currentSlot=\"5\"><Slot index=\"3\" name=\"A\"/>"
        "<Other index=\"4\"/><Slot index=\"999\" name=\"B\"/></PresetBank>"));
    // currentSlot is ignored, Other is dropped, and Slot 999 is kept as it is though outside the
    // slot range, giving two children.
    EXPECT_EQ (processor.bankSnapshot().getNumChildren(), 2);
    EXPECT_EQ (processor.getCurrentSlot(), 0);
    EXPECT_EQ (processor.getSlotName (3), "A");
    EXPECT_EQ (processor.getSlotName (1), "");

    // An empty bank exports as a bare element, and importing it empties the bank.
    KelmAudioProcessor empty;
    const auto text = empty.bankToXmlString();
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PresetBank/>\r\n");
    ASSERT_TRUE (processor.importBankFromXmlString (text));
    EXPECT_EQ (processor.bankSnapshot().getNumChildren(), 0);
}

TEST_F (Exchange, LargeButHarmlessDocumentsAreAccepted)
{
    // A bank with thousands of slots, most of them out of range, is taken as it is.
    juce::String bank = "<PresetBank>";
    for (int i = 0; i < 5000; ++i)
        bank << "<Slot index=\"" << i << "\" name=\"S" << i << "\"><KelmState/></Slot>";
    bank << "</PresetBank>";
    ASSERT_TRUE (processor.importBankFromXmlString (bank));
    EXPECT_EQ (processor.bankSnapshot().getNumChildren(), 5000);
    // Only indexes 1 to 127 count as occupied slots, so 127 of the 5000 children do.
    EXPECT_EQ (processor.getNumOccupiedSlots(), 127);
    EXPECT_EQ (processor.getSlotName (127), "S127");

    // A name of a million characters survives a round trip.
    const juce::String longName = juce::String::repeatedString ("n", 1000000);
    ASSERT_TRUE (processor.importSlotFromXmlString (1, slotDocument (1, longName, "")));
    EXPECT_EQ (processor.getSlotName (1), longName);
    KelmAudioProcessor other;
    ASSERT_TRUE (other.importSlotFromXmlString (2, processor.slotToXmlString (1)));
    EXPECT_EQ (other.getSlotName (2), longName);
}

TEST (PresetFileName, SpacesBecomeUnderscoresAndTheNameStaysInItsFolder)
{
    // Spaces, slashes, backslashes, tabs and newlines become underscores while dots and non-ASCII
    // letters stay, so "../../etc/passwd" stays a single name inside the folder.
    const struct
    {
        const char* slotName;
        const char* fileName;
    } cases[] = { { "My Warm Bass", "My_Warm_Bass.kelm.xml" },
                  { "Init", "Init.kelm.xml" },
                  { "", ".kelm.xml" },
                  { "  two  spaces ", "__two__spaces_.kelm.xml" },
                  { "../../etc/passwd", ".._.._etc_passwd.kelm.xml" },
                  { "back\\slash", "back_slash.kelm.xml" },
                  { "tab\tand\nnewline", "tab_and_newline.kelm.xml" },
                  { "Br\xc3\xbc"
                    "cke",
                    "Br\xc3\xbc"
                    "cke.kelm.xml" } };
    for (const auto& c : cases)
        EXPECT_EQ (documents::presetFileName (juce::String::fromUTF8 (c.slotName)),
                   juce::String::fromUTF8 (c.fileName))
            << c.slotName;

    // Too long for a file name: shortened to 255 bytes, never inside a character.
    const auto longName = documents::presetFileName (juce::String::repeatedString ("a", 300));
    // The 300 a characters are cut to 246 so that, with the 9 bytes of ".kelm.xml", the name is
    // 255 bytes.
    EXPECT_EQ (longName.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (longName.endsWith (".kelm.xml"));
    const auto wide =
        documents::presetFileName (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), 200));
    EXPECT_EQ (wide.getNumBytesAsUTF8(), 255u); // 123 two-byte characters
    EXPECT_TRUE (wide.endsWith (".kelm.xml"));
}
