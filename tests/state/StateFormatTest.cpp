#include "Fixtures.h"
#include "StateTestSupport.h"

#include <set>

using namespace kelm;
using namespace kelm::test;

namespace
{
class StateFormat : public StateFixture
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restore (const std::string& xml)
    {
        const auto blob = makeBlob (xml);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }
};
} // namespace

TEST_F (StateFormat, BlobLayoutIsHeaderSingleLineXmlAndZeroByte)
{
    set ("mix", 0.5f);
    processor.saveToSlot (3);
    const auto blob = save();
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    const auto declared = static_cast<size_t> (bytes[4]) | static_cast<size_t> (bytes[5]) << 8
                          | static_cast<size_t> (bytes[6]) << 16 | static_cast<size_t> (bytes[7]) << 24;
    EXPECT_EQ (declared, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = blobText (blob);
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KelmState schemaVersion=\"1\">";
    EXPECT_EQ (text.substr (0, head.size()), head);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), numParameters + 1);
    // One PARAM per parameter, with its ID and real value, in the parameter tree's order.
    std::set<std::string> ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* param = xml->getChildElement (i);
        EXPECT_TRUE (param->hasTagName ("PARAM"));
        ids.insert (param->getStringAttribute ("id").toStdString());
        if (param->getStringAttribute ("id") == "mix")
        {
            EXPECT_EQ (param->getStringAttribute ("value"), "0.5");
        }
    }
    std::set<std::string> expectedIds;
    for (const auto& info : parameterTable())
        expectedIds.insert (info.id);
    EXPECT_EQ (ids, expectedIds);
    const auto* bank = xml->getChildElement (numParameters);
    EXPECT_TRUE (bank->hasTagName ("PresetBank"));
    EXPECT_EQ (bank->getIntAttribute ("currentSlot"), 3);
    EXPECT_EQ (bank->getChildElement (0)->getIntAttribute ("index"), 3);

    // Saving only reads: the live tree gets neither the version nor the bank.
    EXPECT_FALSE (processor.parameterState().copyState().hasProperty ("schemaVersion"));
    EXPECT_FALSE (processor.parameterState().copyState().getChildWithName ("PresetBank").isValid());
}

TEST_F (StateFormat, SaveThenRestoreReproducesParametersSlotsAndCurrentSlot)
{
    fixtures::buildSession (processor);
    const auto blob = save();

    KelmAudioProcessor other;
    ChangeCounter changes (other);
    other.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    for (const auto& info : parameterTable())
        EXPECT_EQ (other.parameterState().getRawParameterValue (info.id)->load(), raw (info.id)) << info.id;
    EXPECT_TRUE (other.bankSnapshot().isEquivalentTo (processor.bankSnapshot()));
    EXPECT_EQ (other.getCurrentSlot(), 3);
    EXPECT_EQ (other.getSlotName (12), fixtures::slot12Name());
    EXPECT_FALSE (other.parameterState().copyState().getChildWithName ("PresetBank").isValid());
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (other.undoSteps(), 0u);

    // Saving the restored state again gives the same blob.
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (blobText (again), blobText (blob));
}

// Values set through their normalised form (as hosts automate them) need not survive the
// way back through it: a restore still gives every parameter exactly the saved value,
// also where the restoring processor holds a value only approximately equal to it.
TEST_F (StateFormat, RestoredValuesAreExactlyTheSavedOnes)
{
    juce::Random random (7);
    KelmAudioProcessor other;
    for (int round = 0; round < 20; ++round)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        const auto blob = save();
        if (round % 2 == 1)
            for (int i = 0; i < numParameters; ++i) // a few steps off, "approximately equal"
                other.getParameters()[i]->setValueNotifyingHost (
                    std::nextafter (processor.getParameters()[i]->getValue(), 1.0f));
        other.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        for (const auto& info : parameterTable())
            EXPECT_EQ (other.parameterState().getRawParameterValue (info.id)->load(), raw (info.id))
                << info.id;
        juce::MemoryBlock again;
        other.getStateInformation (again);
        EXPECT_EQ (blobText (again), blobText (blob));
    }

    // A preset that mentions no parameter loads as the defaults, and the state holds
    // every value, so that it restores alike into a processor set otherwise.
    ASSERT_TRUE (processor.importSlotFromXmlString (2, "<Slot><KelmState/></Slot>"));
    processor.loadFromSlot (2);
    const auto blob = save();
    other.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (blobText (again), blobText (blob));

    // Loading a preset gives it exactly, too.
    set ("outBassTiltFA", 249.99995f);
    const float stored = raw ("outBassTiltFA");
    processor.saveToSlot (1);
    set ("outBassTiltFA", 100.0f);
    processor.loadFromSlot (1);
    EXPECT_EQ (raw ("outBassTiltFA"), stored);
}

TEST_F (StateFormat, RootTypeMatchesWithoutRegardToCase)
{
    const struct
    {
        const char* root;
        bool accepted;
    } cases[] = { { "KelmState", true },   { "kelmstate", true }, { "KELMSTATE", true },
                  { "KelmStates", false }, { "Slot", false },     { "PresetBank", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.root);
        set ("mix", 0.0f);
        restore (std::string ("<") + c.root + "><PARAM id=\"mix\" value=\"0.5\"/></" + c.root + ">");
        EXPECT_EQ (raw ("mix"), c.accepted ? 0.5f : 0.0f);
        // The live tree keeps its exact type, so slots saved from it load again.
        EXPECT_EQ (processor.parameterState().copyState().getType().toString(), "KelmState");
    }
    restore ("<kelmstate><PARAM id=\"mix\" value=\"0.5\"/></kelmstate>");
    processor.saveToSlot (1);
    set ("mix", 0.0f);
    processor.loadFromSlot (1);
    EXPECT_EQ (raw ("mix"), 0.5f);
}

TEST_F (StateFormat, EverySchemaVersionLoadsAlikeAndSavingWritesVersion1)
{
    for (const char* version : { "", " schemaVersion=\"0\"", " schemaVersion=\"1\"", " schemaVersion=\"7\"",
                                 " schemaVersion=\"abc\"" })
    {
        SCOPED_TRACE (version);
        set ("outMidGB", 0.0f);
        restore (std::string ("<KelmState") + version
                 + "><PARAM id=\"outMidGB\" value=\"4.5\"/></KelmState>");
        EXPECT_EQ (raw ("outMidGB"), 4.5f);
        const auto text = blobText (save());
        EXPECT_NE (text.find ("<KelmState schemaVersion=\"1\">"), std::string::npos);
    }
}

TEST_F (StateFormat, BankIsReplacedOnlyWhenTheStateCarriesOne)
{
    processor.saveToSlot (7);
    const auto bankBefore = processor.bankSnapshot().toXmlString();

    restore ("<KelmState><PARAM id=\"mix\" value=\"0.25\"/></KelmState>");
    EXPECT_EQ (raw ("mix"), 0.25f);
    EXPECT_EQ (processor.bankSnapshot().toXmlString(), bankBefore);

    // A bank without "currentSlot", or with one that names no slot, selects slot 0.
    for (const char* current : { "", " currentSlot=\"128\"", " currentSlot=\"-1\"", " currentSlot=\"abc\"",
                                 " currentSlot=\"3.5\"", " currentSlot=\"99999999999999999999\"" })
    {
        SCOPED_TRACE (current);
        processor.setCurrentSlot (7);
        restore (std::string ("<KelmState><PresetBank") + current
                 + "><Slot index=\"4\" name=\"Four\"><KelmState/></Slot></PresetBank></KelmState>");
        EXPECT_EQ (processor.bankSnapshot()["currentSlot"], juce::var (0));
        EXPECT_EQ (processor.getCurrentSlot(), 0);
        EXPECT_EQ (processor.getSlotName (4), "Four");
        EXPECT_EQ (processor.getSlotName (7), "");
    }

    restore ("<KelmState><PresetBank currentSlot=\"127\"/></KelmState>");
    EXPECT_EQ (processor.getCurrentSlot(), 127);
}

TEST_F (StateFormat, NoPresetBankIsLeftInTheParameterTree)
{
    restore ("<KelmState><PresetBank currentSlot=\"2\"><Slot index=\"2\" name=\"First\"><KelmState/></Slot>"
             "</PresetBank><PARAM id=\"mix\" value=\"0.75\"/><PresetBank currentSlot=\"9\"/></KelmState>");
    EXPECT_EQ (raw ("mix"), 0.75f);
    EXPECT_EQ (processor.getCurrentSlot(), 2);
    EXPECT_EQ (processor.getSlotName (2), "First");
    EXPECT_FALSE (processor.parameterState().copyState().getChildWithName ("PresetBank").isValid());
    EXPECT_EQ (juce::String (blobText (save())).indexOf ("currentSlot=\"9\""), -1);
}

// Values from outside are used only as numbers in range: text, NaN and infinity count as
// not mentioned, which gives the parameter its default; numbers out of range are clamped.
TEST_F (StateFormat, ParameterValuesFromOutsideAreCheckedBeforeUse)
{
    const struct
    {
        const char* value;
        float expected;
    } cases[] = { { "1500", 1500.0f },
                  { " 6.3e2 ", 630.0f },
                  { "99999", 20000.0f },
                  { "-5", 20.0f },
                  { "nan", 632.456f },
                  { "NaN", 632.456f },
                  { "inf", 632.456f },
                  { "1e999", 632.456f },
                  { "abc", 632.456f },
                  { "20Hz", 632.456f },
                  { "", 632.456f },
                  { "0x10", 632.456f },
                  // exponents too long for the number parser, and leading zeros that are fine
                  { "1e3086239453", 632.456f },
                  { "0.5e-9999980790", 632.456f },
                  { "2e0000000003", 2000.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        set ("outMidFA", 1000.0f);
        restore (
            std::string ("<KelmState><PARAM id=\"outMidFA\" value=\"") + c.value
            + "\"/><PARAM id=\"noSuchParameter\" value=\"1\"/><PARAM id=\"mix\" value=\"0.5\"/></KelmState>");
        EXPECT_NEAR (raw ("outMidFA"), c.expected, 0.01f);
        EXPECT_EQ (raw ("mix"), 0.5f);
        EXPECT_TRUE (std::isfinite (processor.parameterState().getParameter ("outMidFA")->getValue()));
    }

    // A child of another type is found by its "id" just the same, so it is checked too.
    restore ("<KelmState><P id=\"outMidFA\" value=\"1e3086239453\"/></KelmState>");
    EXPECT_NEAR (raw ("outMidFA"), 632.456f, 0.01f);
    restore ("<KelmState><P id=\"outMidFA\" value=\"99999\"/></KelmState>");
    EXPECT_NEAR (raw ("outMidFA"), 20000.0f, 0.01f);

    // The first of two PARAMs with the same ID counts; the second is dropped.
    restore ("<KelmState><PARAM id=\"mix\" value=\"0.1\"/><PARAM id=\"mix\" value=\"0.9\"/></KelmState>");
    EXPECT_NEAR (raw ("mix"), 0.1f, 1e-6f);
    int mixParams = 0;
    for (const auto& child : processor.parameterState().copyState())
        mixParams += child["id"].toString() == "mix" ? 1 : 0;
    EXPECT_EQ (mixParams, 1);
}

TEST_F (StateFormat, DeclaredLengthBeyondTheDataIsCutToTheDataPresent)
{
    const std::string xml = "<KelmState><PARAM id=\"mix\" value=\"0.5\"/></KelmState>";
    auto blob = makeBlob (xml);
    const juce::uint32 longer = static_cast<juce::uint32> (xml.size()) + 100000u;
    std::memcpy (static_cast<char*> (blob.getData()) + 4, &longer, 4);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (raw ("mix"), 0.5f);

    // An all-ones length reads as a very long text, cut the same way.
    set ("mix", 1.0f);
    std::memset (static_cast<char*> (blob.getData()) + 4, 0xff, 4);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (raw ("mix"), 0.5f);
}

TEST_F (StateFormat, RestoreCapturesACleanSnapshotOnTheMessageThread)
{
    fixtures::buildSession (processor);
    settle();
    const auto blob = save();
    set ("outLpB", 5000.0f);
    ASSERT_TRUE (processor.isPresetModified());

    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    // The capture is posted, not yet run; meanwhile the restored values read as clean,
    // not as changes against the snapshot from before the restore.
    EXPECT_FALSE (processor.isPresetModified());
    settle();
    EXPECT_FALSE (processor.isPresetModified());
    set ("outLpB", 5000.0f);
    EXPECT_TRUE (processor.isPresetModified());
}

TEST (StateLifetime, PostedCapturesOutliveTheirProcessorSafely)
{
    juce::MemoryBlock blob;
    {
        KelmAudioProcessor source;
        source.getStateInformation (blob);
    }
    for (int i = 0; i < 3; ++i)
    {
        auto processor = std::make_unique<KelmAudioProcessor>();
        processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        processor->saveToSlot (1);
        processor->loadFromSlot (1);
        processor.reset(); // three captures still posted
    }
    pumpMessages (50);
    SUCCEED();
}
