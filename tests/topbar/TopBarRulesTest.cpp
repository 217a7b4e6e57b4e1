/*
 * Table-driven gtest cases for the pure rules of the editor's top bar and main menu. They cover
 * bar layout, slot item text, selector popup columns, slot field parsing, history shortcuts,
 * failure messages, default slots, the change guard, and the menu's enabled and ticked states.
 * Each test feeds fixed inputs to one free function, compares the result, and attaches the row's
 * input to any failure. Only ManualIsTheFirstInstalledReadme touches the file system, in a
 * temporary folder it deletes at the end.
 */
#include "editor/topbar/TopBarRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
using namespace kelm::topbar;

constexpr int barHeight = 38;

/** A bank at `current` whose occupied bank slots are `slots` (slot 0 always is). */
BankView bankWith (int current, std::initializer_list<int> slots)
{
    BankView bank;
    bank.currentSlot = current;
    // Slot 0 is marked occupied whatever `slots` holds, so a bank built here is never wholly
    // empty.
    bank.occupied[0] = true;
    for (const int slot : slots)
        bank.occupied[(size_t) slot] = true;
    return bank;
}

BankView fullBank (int current)
{
    auto bank = bankWith (current, {});
    bank.occupied.fill (true);
    return bank;
}

TEST (TopPanelRules, LayoutAtASmallHeightKeepsTheSelectorInside)
{
    struct Row
    {
        int height, buttonY, boxY, boxHeight;
    };
    // The buttons are centred on the height less 4 px; the selector shrinks with it.
    for (const auto& row : { Row{ 38, 5, 8, 22 }, Row{ 20, -4, 2, 16 }, Row{ 3, -12, 2, 0 } })
    {
        const auto layout = layoutBar (1220, row.height);
        EXPECT_EQ (layout.prev.getY(), row.buttonY) << row.height;
        EXPECT_EQ (layout.menu.getY(), row.buttonY) << row.height;
        EXPECT_EQ (layout.presetBox, juce::Rectangle<int> (118, row.boxY, 338, row.boxHeight)) << row.height;
    }
}

TEST (TopPanelRules, SelectorNeverEndsLeftOfItsMinimumEdge)
{
    // 45 % of 600 is 270, below the 331 px edge: the width stays 331 − 211.
    EXPECT_EQ (layoutBar (600, barHeight).presetBox.getWidth(), 120);
    // 45 % of 2440 is 1098, above the minimum edge, so the width is 1098 − 211 = 887. At 1220 the
    // same rule gives 549 − 211 = 338, the width in the layout test above.
    EXPECT_EQ (layoutBar (2440, barHeight).presetBox.getWidth(), 1098 - 211);
}

TEST (TopPanelRules, SlotItemText)
{
    struct Row
    {
        int slot;
        bool occupied;
        const char* name;
        const char* expected;
    };
    // Slot numbers are padded to three digits and followed by two spaces. An empty slot reads
    // "(empty)" whatever its name, and an occupied one with no name reads "(unnamed)".
    for (const auto& row : { Row{ 0, true, "Init", "000  Init" }, Row{ 7, false, "", "007  (empty)" },
                             Row{ 12, true, "", "012  (unnamed)" }, Row{ 127, true, "Lead", "127  Lead" } })
        EXPECT_EQ (slotItemText (row.slot, row.occupied, row.name), juce::String (row.expected)) << row.slot;
}

TEST (TopPanelRules, SelectorPopupColumnsAndWhereEachStarts)
{
    struct Row
    {
        int rows;
        int columns;
        int rowsPerColumn;
        std::vector<int> columnEnds; // the rows a new column follows
    };
    // A column holds at most 26 rows, and the rows are shared evenly over the fewest columns. For
    // 27 rows that means two columns of 14 each, with row 13 ending the first; 128 rows need five
    // columns of 26.
    const Row table[] = {
        { 128, 5, 26, { 25, 51, 77, 103 } }, // the selector: every slot and "Init"
        { 26, 1, 26, {} },
        { 27, 2, 14, { 13 } }, // shared out, not 26 and a column of one
        { 1, 1, 1, {} },
        { 0, 1, 0, {} },
    };
    for (const auto& row : table)
    {
        const auto split = selectorColumns (row.rows);
        EXPECT_EQ (split.columns, row.columns) << row.rows;
        EXPECT_EQ (split.rowsPerColumn, row.rowsPerColumn) << row.rows;
        std::vector<int> ends;
        // Starting at −1 and stopping at rows checks that indices outside the list never end a
        // column and that the last row does not either.
        for (int r = -1; r <= row.rows; ++r)
            if (endsSelectorColumn (r, row.rows))
                ends.push_back (r);
        EXPECT_EQ (ends, row.columnEnds) << row.rows;
    }
}

TEST (TopPanelRules, ParseSlotField)
{
    struct Row
    {
        const char* text;
        int expected;
    };
    // Leading blanks are skipped, and digits are read up to the first non-digit. A sign counts
    // only directly before a digit, text with no number gives 0, and a value beyond int saturates
    // at its maximum.
    for (const auto& row :
         { Row{ "12", 12 }, Row{ " 12", 12 }, Row{ "\t7", 7 }, Row{ "12abc", 12 }, Row{ "1 2", 1 },
           Row{ "abc", 0 }, Row{ "", 0 }, Row{ "-3", -3 }, Row{ "+9", 9 }, Row{ "- 5", 0 }, Row{ "007", 7 },
           Row{ "99999999999", std::numeric_limits<int>::max() } })
        EXPECT_EQ (parseSlotField (row.text), row.expected) << '"' << row.text << '"';
}

TEST (TopPanelRules, OnlyTheHistoryShortcutsAreTheEditorsKeys)
{
    struct Row
    {
        KeyChord key;
        HistoryKey expected;
    };
    // Key code, command, shift, further modifiers.
    const Row rows[] = {
        { { 'z', true, false, false }, HistoryKey::undo },  { { 'Z', true, false, false }, HistoryKey::undo },
        { { 'y', true, false, false }, HistoryKey::redo },  { { 'Z', true, true, false }, HistoryKey::redo },
        { { 'y', true, true, false }, HistoryKey::none },   { { 'z', true, false, true }, HistoryKey::none },
        { { 'z', false, false, true }, HistoryKey::none },  { { 'z', false, true, false }, HistoryKey::none },
        { { 'z', false, false, false }, HistoryKey::none }, { { 'x', true, false, false }, HistoryKey::none },
        { { ' ', true, false, false }, HistoryKey::none },
    };
    for (const auto& row : rows)
        EXPECT_EQ (historyKeyFor (row.key), row.expected)
            << (char) row.key.keyCode << row.key.command << row.key.shift << row.key.otherModifiers;
}

TEST (TopPanelRules, FailureTextGivesTheReasonElseTheFallback)
{
    // The prefix always leads. The reason follows it, or the fallback when the reason is empty,
    // and UTF-8 text passes through unchanged.
    EXPECT_EQ (failureText ("Export failed. ", "Disk full.", "Unknown."), "Export failed. Disk full.");
    EXPECT_EQ (failureText ("Export failed. ", {}, "Unknown."), "Export failed. Unknown.");
    EXPECT_EQ (failureText ("", "Not a preset.", "Fixed."), "Not a preset.");
    EXPECT_EQ (failureText ("", {}, "Fixed \xe2\x80\x94 text."),
               juce::String::fromUTF8 ("Fixed \xe2\x80\x94 text."));
}

TEST (TopPanelRules, DefaultSaveAsSlotIsTheLowestFreeOne)
{
    // The search starts at slot 1, since slot 0 is not a bank slot, and falls back to 1 when every
    // slot is taken. Example: with slots 1, 2 and 4 taken, it gives 3.
    EXPECT_EQ (defaultSaveAsSlot (bankWith (0, {})), 1);
    EXPECT_EQ (defaultSaveAsSlot (bankWith (4, { 1, 2, 4 })), 3);
    EXPECT_EQ (defaultSaveAsSlot (fullBank (0)), 1);
}

TEST (TopPanelRules, DefaultDestinationIsTheCurrentSlotUnlessItIsTaken)
{
    struct Row
    {
        const char* situation;
        BankView bank;
        int expected;
    };
    // The current slot is chosen only when it is a bank slot and empty; otherwise the lowest free
    // bank slot is. A full bank keeps a current bank slot, or offers slot 1 from slot 0.
    const Row rows[] = {
        { "slot 0 offers slot 1", bankWith (0, {}), 1 },
        { "slot 0 with slot 1 taken", bankWith (0, { 1, 2 }), 3 },
        { "an empty current slot", bankWith (9, { 1, 2 }), 9 },
        { "an occupied current slot", bankWith (9, { 1, 9 }), 2 },
        { "a full bank keeps the current slot", fullBank (9), 9 },
        { "a full bank at slot 0", fullBank (0), 1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (defaultDestinationSlot (row.bank), row.expected) << row.situation;
}

TEST (TopPanelRules, OnlyAModifiedPresetOutsidePerformanceModeIsGuarded)
{
    // Only the combination true, false asks for the guard.
    EXPECT_TRUE (slotChangeNeedsGuard (true, false));
    EXPECT_FALSE (slotChangeNeedsGuard (true, true));
    EXPECT_FALSE (slotChangeNeedsGuard (false, false));
    EXPECT_FALSE (slotChangeNeedsGuard (false, true));
}

TEST (TopPanelRules, BankSlotsAreOneTo127AndOutOfRangeSlotsAreEmpty)
{
    for (const int slot : { 1, 64, 127 })
        EXPECT_TRUE (isBankSlot (slot)) << slot;
    for (const int slot : { -1, 0, 128 })
        EXPECT_FALSE (isBankSlot (slot)) << slot;

    const auto bank = fullBank (0);
    EXPECT_TRUE (bank.isOccupied (0));
    EXPECT_TRUE (bank.isOccupied (127));
    EXPECT_FALSE (bank.isOccupied (-1));
    EXPECT_FALSE (bank.isOccupied (128));
}
} // namespace

//==============================================================================
TEST (MainMenuRules, LinksWithoutAnAddressAndAMissingManualAreDisabled)
{
    for (const bool manualFound : { false, true })
    {
        // The view's fields are, in order: manual found, window present, window width and design
        // width, as the size test below also uses them.
        const auto rows = mainMenuRows (MainMenuView{ manualFound, false, 0, 0 });
        ASSERT_EQ (rows.size(), 15u);
        for (const auto& row : rows)
        {
            // The video channel is announced and has no address yet.
            // Without a window to size the size items are disabled too.
            const bool expected = row.id == mainItem::manual
                                      ? manualFound
                                      : row.id != mainItem::video && sizePercentForItem (row.id) == 0;
            EXPECT_EQ (row.enabled, expected) << row.text;
        }
    }
    EXPECT_FALSE (isLinkConfigured (""));
    EXPECT_FALSE (isLinkConfigured (nullptr));
    EXPECT_TRUE (isLinkConfigured ("https://example.invalid/"));
}

TEST (MainMenuRules, ManualIsTheFirstInstalledReadme)
{
    // getNonexistentChildFile gives a path that does not exist yet, so leftovers from an earlier
    // run cannot satisfy the search.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kelm-manual-home", {});
    const auto locations = manualLocations (home);
    ASSERT_EQ (locations.size(), 3u);
    EXPECT_EQ (locations[0], home.getChildFile (".local/share/doc/Kelm/README.md"));
    EXPECT_EQ (locations[1], juce::File ("/usr/local/share/doc/kelm/README.md"));
    EXPECT_EQ (locations[2], juce::File ("/usr/share/doc/kelm/README.md"));

    // The search itself, over candidates in a folder of the test's own.
    const auto user = home.getChildFile ("user/README.md");
    const auto system = home.getChildFile ("system/README.md");
    const auto folderOnly = home.getChildFile ("folder/README.md");
    ASSERT_TRUE (folderOnly.createDirectory());
    // The folder comes first among the candidates, so firstExistingFile has to pass over it
    // because it is a directory, not a file.
    const std::vector<juce::File> candidates{ folderOnly, user, system };

    struct Row
    {
        const char* situation;
        bool userThere, systemThere;
        juce::File expected;
    };
    const Row rows[] = {
        { "none installed (a folder of that name does not count)", false, false, {} },
        { "system only", false, true, system },
        { "both: the earlier one", true, true, user },
    };
    for (const auto& row : rows)
    {
        // Both candidates are deleted before each row so that no row sees files an earlier row
        // created.
        user.deleteFile();
        system.deleteFile();
        ASSERT_TRUE (! row.userThere || user.create());
        ASSERT_TRUE (! row.systemThere || system.create());
        EXPECT_EQ (firstExistingFile (candidates), row.expected) << row.situation;
    }
    home.deleteRecursively();
}

TEST (MainMenuRules, SizeItemsTickTheCurrentWidthAndNeedAWindow)
{
    constexpr int design = 1220;
    struct Row
    {
        int windowWidth;
        int ticked; // percent, 0 for none
    };
    // A size is ticked only when the window width equals the design width times the percent
    // exactly. For example, 1525 is 125 % of 1220, while 1221 and 1219 tick nothing.
    for (const auto& row : { Row{ 915, 75 }, Row{ 1220, 100 }, Row{ 1525, 125 }, Row{ 1830, 150 },
                             Row{ 2440, 200 }, Row{ 1221, 0 }, Row{ 1219, 0 } })
    {
        const auto rows = mainMenuRows (MainMenuView{ false, true, row.windowWidth, design });
        std::vector<int> sizes, ticked;
        for (const auto& menuRow : rows)
        {
            if (const int percent = sizePercentForItem (menuRow.id); percent != 0)
            {
                sizes.push_back (percent);
                EXPECT_TRUE (menuRow.enabled);
                EXPECT_EQ (menuRow.text, "Size " + juce::String (percent) + " %");
                if (menuRow.ticked)
                    ticked.push_back (percent);
            }
        }
        // The five size items appear in this order whatever the width, each enabled and labelled
        // "Size N %".
        EXPECT_EQ (sizes, (std::vector<int>{ 75, 100, 125, 150, 200 }));
        EXPECT_EQ (ticked, row.ticked == 0 ? std::vector<int>{} : std::vector<int>{ row.ticked })
            << row.windowWidth;
    }

    // Without a window to size, the items are there but do nothing, so they are disabled.
    for (const auto& row : mainMenuRows (MainMenuView{ false, false, 1220, design }))
    {
        if (sizePercentForItem (row.id) != 0)
        {
            // Without a window, no size item is enabled or ticked, even when the width matches one
            // exactly.
            EXPECT_FALSE (row.enabled || row.ticked) << row.text;
        }
    }
    // Items that are not size items map to 0, which is why the checks above take 0 to mean "not a
    // size item".
    EXPECT_EQ (sizePercentForItem (mainItem::about), 0);
}
