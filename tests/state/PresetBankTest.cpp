/*
 * Tests the processor's preset bank through its public calls: saving, loading, renaming, the
 * modified marker, and reading banks restored from hand-built trees. A slot is a Slot tree with
 * index and name properties that holds one KelmState preset. Slot 0 reads as Init, and bypass is
 * kept out of presets and left alone by loads. Banks are injected through restoreWithBank, so the
 * rules for duplicate, foreign, missing or malformed slot numbers are checked the way the
 * processor reads them.
 */
#include "StateTestSupport.h"

using namespace kelm;
using namespace kelm::test;

using PresetBank = StateFixture;

TEST_F (PresetBank, SaveStoresThePresetWithoutBypassAndKeepsAGivenName)
{
    ChangeCounter changes (processor);
    set ("outMidGA", 3.0f);
    set ("bypass", 1.0f);
    processor.saveToSlot (12);
    // One save sends exactly one change notification.
    EXPECT_EQ (changes.take(), 1);

    auto slot = processor.findSlotChild (12);
    ASSERT_TRUE (slot.isValid());
    EXPECT_EQ (slot["index"], juce::var (12));
    EXPECT_EQ (slot["name"].toString(), "Slot 12");
    EXPECT_EQ (processor.getCurrentSlot(), 12);
    ASSERT_EQ (slot.getNumChildren(), 1);
    const auto preset = slot.getChild (0);
    EXPECT_EQ (preset.getType().toString(), "KelmState");
    // numParameters - 1 means every parameter except bypass.
    EXPECT_EQ (preset.getNumChildren(), numParameters - 1);
    EXPECT_EQ (paramValue (preset, "bypass"), "<missing>");
    // The preset stores the plain value as text, so 3 reads back as "3.0".
    EXPECT_EQ (paramValue (preset, "outMidGA"), "3.0");

    processor.saveToSlot (20);
    // Saving slot 20 in between shows that re-saving slot 12 moves it to the end of the bank's
    // children, while the name given by the rename stays.
    processor.renameSlot (12, "  Warm  ");
    processor.saveToSlot (12);
    EXPECT_EQ (processor.getSlotName (12), "  Warm  "); // kept, not trimmed
    EXPECT_EQ (processor.bankSnapshot().getChild (processor.bankSnapshot().getNumChildren() - 1)["index"],
               juce::var (12));
    EXPECT_EQ (processor.getNumOccupiedSlots(), 2);
    EXPECT_EQ (processor.undoSteps(), 0u); // saving records no undo step
}

TEST_F (PresetBank, SlotNumbersOutOfRangeAreIgnored)
{
    // Slot 5 is filled and settle is run first, so the state captured as before is stable.
    processor.saveToSlot (5);
    settle();
    ChangeCounter changes (processor);
    const auto before = wholeState (processor);
    // Slot 0 is Init and can't be overwritten; 128 and below zero lie outside the bank.
    for (const int n : { 0, 128, -1, 1000 })
        processor.saveToSlot (n);
    for (const int n : { 128, -1 })
        processor.loadFromSlot (n);
    // Renaming slot 6, which is empty, is ignored just like renaming an out-of-range number.
    for (const int n : { 0, 128, -1, 6 })
        processor.renameSlot (n, "x");
    EXPECT_EQ (wholeState (processor), before);
    EXPECT_EQ (changes.take(), 0);

    // An unrenamed saved slot reads "Slot N", while empty and out-of-range slots read as an empty
    // string.
    EXPECT_EQ (processor.getSlotName (0), "Init");
    EXPECT_EQ (processor.getSlotName (5), "Slot 5");
    EXPECT_EQ (processor.getSlotName (6), "");
    EXPECT_EQ (processor.getSlotName (128), "");
    EXPECT_EQ (processor.getSlotName (-1), "");
}

TEST_F (PresetBank, LoadReplacesTheParametersButLeavesBypassAsItWas)
{
    set ("outHpB", 120.0f);
    processor.saveToSlot (4);
    set ("outHpB", 500.0f);
    set ("mix", 0.0f);

    // The loop runs once with bypass off and once with it on, to show that a load keeps either
    // setting.
    for (const float bypass : { 0.0f, 1.0f })
    {
        set ("bypass", bypass);
        processor.loadFromSlot (4);
        EXPECT_NEAR (raw ("outHpB"), 120.0f, 0.01f);
        // mix was still at its default of 1 when slot 4 was saved, so the load undoes setting it
        // to 0.
        EXPECT_EQ (raw ("mix"), 1.0f);
        EXPECT_EQ (raw ("bypass"), bypass);
        EXPECT_EQ (processor.getCurrentSlot(), 4);

        processor.loadFromSlot (0);
        // Slot 0 loads the defaults, and 20 is outHpB's default.
        EXPECT_EQ (raw ("outHpB"), 20.0f);
        EXPECT_EQ (raw ("bypass"), bypass);
        EXPECT_EQ (processor.getCurrentSlot(), 0);
    }
}

TEST_F (PresetBank, LoadingAnEmptyOrForeignSlotOnlySelectsIt)
{
    // Slot 6 holds a tree of another type (possible through a preset file).
    juce::ValueTree foreign{ "Slot" };
    foreign.setProperty ("index", 6, nullptr).setProperty ("name", "Foreign", nullptr);
    foreign.appendChild (juce::ValueTree ("Other"), nullptr);
    auto bank = processor.bankSnapshot();
    bank.appendChild (foreign, nullptr);
    // The bank is restored as part of a state, so slot 6 exists although no save made it.
    restoreWithBank (bank);

    for (const int n : { 5, 6 })
    {
        SCOPED_TRACE (n);
        set ("mix", 0.3f);
        // The snapshot is taken at 0.3 and the value then moved to 0.4, so the preset reads as
        // modified before the load.
        processor.captureCleanSnapshot();
        set ("mix", 0.4f);
        ASSERT_TRUE (processor.isPresetModified());
        ChangeCounter changes (processor);

        // Slot 5 is empty and slot 6 holds no KelmState, so the load changes no value and adds no
        // undo step. It only selects the slot and sends one change.
        processor.loadFromSlot (n);
        EXPECT_EQ (processor.getCurrentSlot(), n);
        EXPECT_NEAR (raw ("mix"), 0.4f, 1e-6f);
        EXPECT_EQ (processor.undoSteps(), 0u);
        EXPECT_EQ (changes.take(), 1);
        // The values as they stand belong to the slot until the next save or load, and
        // edits of them read as modified.
        EXPECT_FALSE (processor.isPresetModified());
        settle();
        EXPECT_FALSE (processor.isPresetModified());
        set ("mix", 0.5f);
        EXPECT_TRUE (processor.isPresetModified());
    }
}

TEST_F (PresetBank, ModifiedMarkerFollowsTheCleanSnapshot)
{
    // A fresh processor has "Init" loaded, and edits of it are edits like any other.
    EXPECT_FALSE (processor.isPresetModified());
    set ("outMidGB", 1.0f);
    EXPECT_TRUE (processor.isPresetModified());
    set ("outMidGB", 0.0f);
    EXPECT_FALSE (processor.isPresetModified());

    // Saving makes the current values the slot's values, which clears the marker.
    processor.saveToSlot (2);
    settle();
    EXPECT_FALSE (processor.isPresetModified());

    set ("bypass", 1.0f); // never part of a preset
    EXPECT_FALSE (processor.isPresetModified());
    set ("outTrebTiltGB", 2.0f);
    EXPECT_TRUE (processor.isPresetModified());
    set ("outTrebTiltGB", 0.0f);
    EXPECT_FALSE (processor.isPresetModified());

    set ("outTrebTiltGB", 2.0f);
    processor.loadFromSlot (2);
    EXPECT_FALSE (processor.isPresetModified()); // snapshot cleared by the load
    settle();
    EXPECT_FALSE (processor.isPresetModified());
    set ("outTrebTiltGB", -1.0f);
    EXPECT_TRUE (processor.isPresetModified());

    // Loading slot 0 brings back the defaults, and the marker stays clear once settled.
    processor.loadFromSlot (0);
    settle();
    EXPECT_FALSE (processor.isPresetModified());
}

// Hand-edited banks may hold two children with one number: the first is served, and
// saving replaces them all so the saved preset is the one found afterwards.
TEST_F (PresetBank, DuplicateNumbersServeTheFirstAndSavingReplacesThemAll)
{
    // Slot 9's preset is copied into two hand-built slots that share the number 9.
    processor.saveToSlot (9);
    const auto preset = processor.findSlotChild (9).getChild (0);
    juce::ValueTree bank{ "PresetBank" };
    for (const char* name : { "First", "Second" })
    {
        juce::ValueTree slot{ "Slot" };
        slot.setProperty ("index", 9, nullptr).setProperty ("name", name, nullptr);
        slot.appendChild (preset.createCopy(), nullptr);
        bank.appendChild (slot, nullptr);
    }
    restoreWithBank (bank);
    // Only the first duplicate is served, and the number counts as one occupied slot.
    EXPECT_EQ (processor.getSlotName (9), "First");
    EXPECT_EQ (processor.getNumOccupiedSlots(), 1);

    set ("mix", 0.6f);
    processor.saveToSlot (9);
    // The save leaves a single Slot child, which keeps the first duplicate's name.
    EXPECT_EQ (processor.bankSnapshot().getNumChildren(), 1);
    EXPECT_EQ (processor.getSlotName (9), "First");
    set ("mix", 0.0f);
    processor.loadFromSlot (9);
    EXPECT_NEAR (raw ("mix"), 0.6f, 1e-6f);
}

// Slots whose number is missing or not a whole number are kept but never served.
TEST_F (PresetBank, SlotNumbersAreReadStrictly)
{
    juce::ValueTree bank{ "PresetBank" };
    // The four slots have no number, plain text, a number followed by text, and a fraction; none
    // of them may be served.
    for (const char* index : { "", "abc", "3abc", "3.5" })
    {
        juce::ValueTree slot{ "Slot" };
        if (*index != 0)
            slot.setProperty ("index", index, nullptr);
        slot.setProperty ("name", index, nullptr);
        bank.appendChild (slot, nullptr);
    }
    juce::ValueTree text{ "Slot" };
    // Spaces around the number are accepted, so this slot is served as slot 3.
    text.setProperty ("index", " 3 ", nullptr).setProperty ("name", "Three", nullptr);
    bank.appendChild (text, nullptr);
    restoreWithBank (bank);

    EXPECT_EQ (processor.getSlotName (3), "Three");
    // A slot without an index is not read as slot 0.
    EXPECT_FALSE (processor.findSlotChild (0).isValid());
    EXPECT_EQ (processor.getNumOccupiedSlots(), 1);
}
