/*
 * Checks that the saved state, preset and bank files in the fixture folder still load with the
 * values they were written with. Each test first changes the processor, for example by setting
 * outHpA or filling slot 50. The assertions can then only pass if the restore or import really
 * replaces that state. restoreFile reads a fixture into memory and hands it to
 * setStateInformation. expectSlot3Values holds the values that buildSession put into slot 3.
 */
#include "Fixtures.h"
#include "StateTestSupport.h"

using namespace kelm;
using namespace kelm::test;

// Files saved by this version under tests/state/fixtures must keep loading, with the
// values they were saved with.
namespace
{
class FixtureFiles : public StateFixture
{
protected:
    // A failed read ends this helper with a fatal failure naming the file, so no restore runs on
    // missing data.
    void restoreFile (const char* name)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (fixtures::folder().getChildFile (name).loadFileAsData (blob)) << name;
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    /** The parameter values of slot 3 of the session, as the fixtures hold them. */
    void expectSlot3Values()
    {
        // The 0.01 tolerance allows for values that passed through a parameter's normalised form.
        // buildSession never sets outLpA, so its 20000 checks a value that was left as it was.
        const struct
        {
            const char* id;
            float value;
        } expected[] = { { "outHpA", 80.0f },     { "outMidGA", -3.5f }, { "outMidFB", 1500.0f },
                         { "outEqModeXB", 1.0f }, { "outDeltaA", 2.0f }, { "msMode", 1.0f },
                         { "mix", 0.25f },        { "outLpA", 20000.0f } };
        for (const auto& e : expected)
            EXPECT_NEAR (raw (e.id), e.value, 0.01f) << e.id;
    }
};
} // namespace

TEST_F (FixtureFiles, SessionStateLoads)
{
    // outHpA at 300 and a filled slot 50 exist only to be overwritten: after the restore, slot 50
    // must read as empty.
    set ("outHpA", 300.0f);
    processor.saveToSlot (50);
    restoreFile (fixtures::sessionBlob);

    expectSlot3Values();
    EXPECT_EQ (raw ("bypass"), 1.0f);
    // buildSession ends by loading slot 3, and it fills three slots: 3, 12 and 127.
    EXPECT_EQ (processor.getCurrentSlot(), 3);
    EXPECT_EQ (processor.getNumOccupiedSlots(), 3);
    EXPECT_EQ (processor.getSlotName (3), "Warm Bass");
    EXPECT_EQ (processor.getSlotName (12), fixtures::slot12Name());
    // Slot 127 was saved without a rename, so it carries the generated name.
    EXPECT_EQ (processor.getSlotName (127), "Slot 127");
    EXPECT_EQ (processor.getSlotName (50), "");
    settle();
    EXPECT_FALSE (processor.isPresetModified());

    processor.loadFromSlot (12);
    EXPECT_NEAR (raw ("outMidGA"), 6.0f, 0.01f);
    // bypass stays 1 because loading a slot leaves bypass as it was.
    EXPECT_EQ (raw ("bypass"), 1.0f);
    processor.loadFromSlot (127);
    EXPECT_EQ (raw ("mix"), 1.0f);
    processor.loadFromSlot (3);
    expectSlot3Values();
}

// Slot 50 is filled before the defaults blob is restored, so the restore must replace the bank
// with an empty one whose current slot is 0.
TEST_F (FixtureFiles, DefaultStateLoadsAndEmptiesTheBank)
{
    processor.saveToSlot (50);
    set ("outHpA", 300.0f);
    restoreFile (fixtures::defaultsBlob);
    for (const auto& info : parameterTable())
        EXPECT_NEAR (raw (info.id), info.defaultValue, 1e-3f) << info.id;
    EXPECT_EQ (processor.getNumOccupiedSlots(), 0);
    EXPECT_EQ (processor.getCurrentSlot(), 0);
}

TEST_F (FixtureFiles, PresetAndBankFilesImport)
{
    ASSERT_TRUE (processor.importSlotFromFile (40, fixtures::folder().getChildFile (fixtures::presetFile)));
    EXPECT_EQ (processor.getSlotName (40), fixtures::slot12Name());
    processor.loadFromSlot (40);
    EXPECT_NEAR (raw ("outMidGA"), 6.0f, 0.01f);
    EXPECT_NEAR (raw ("mix"), 0.25f, 1e-6f);

    ASSERT_TRUE (processor.importBankFromFile (fixtures::folder().getChildFile (fixtures::bankFile)));
    EXPECT_EQ (processor.getNumOccupiedSlots(), 3);
    // Importing a bank replaces the whole bank, so the slot 40 imported above is gone.
    EXPECT_EQ (processor.getSlotName (40), "");
    EXPECT_EQ (processor.getSlotName (3), "Warm Bass");
    processor.loadFromSlot (3);
    expectSlot3Values();
}
