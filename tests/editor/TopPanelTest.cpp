/*
 * Exercises TopPanel, the editor's top bar: the layout of its controls, the preset selector's
 * items and popup, the step buttons, the modified marker, undo and redo, the unsaved-changes guard
 * with each of its answers, Save As, power gestures and the option preferences; a last fixture
 * checks where dialogs are placed on screen. Each test owns a KelmAudioProcessor and a TopPanel on
 * the desktop, with stored preferences cleared first. The tests drive the processor or the bar's
 * buttons, then pump the message loop until the bar's asynchronous updates arrive. TearDown closes
 * any menus and alert windows before destroying the panel, so that no modal callback runs against
 * a panel that has gone.
 */
#include "editor/topbar/TopPanel.h"
#include "EditorTestSupport.h"
#include "editor/prefs/EditorPrefs.h"
#include "editor/widgets/DialogPlacement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using kelm::test::answerAlert;
using kelm::test::findAlertWindow;
using kelm::test::findMenuWindow;
using kelm::test::pumpMessages;
using kelm::test::pumpUntil;

// The bar's height in its setBounds call; the layout expectations below depend on it.
constexpr int barHeight = 38;
// The parameter most tests edit, save and compare.
constexpr const char* valueId = "mix";
constexpr const char* guardTitle = "Preset modified";
constexpr const char* saveAsTitle = "Save preset as...";

/** Counts what reaches the host through one parameter, from any thread. */
struct ParameterProbe final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterProbe (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        // The probe registers here and unregisters in its destructor, so it must not outlive the
        // parameter.
        parameter.addListener (this);
    }
    ~ParameterProbe() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    // A single callback counts both directions, split by the starting flag.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
    // These are atomic because PowerFollowsHostAutomationWithoutAnswering sets the parameter from
    // another thread.
    std::atomic<int> values{ 0 }, gestureStarts{ 0 }, gestureEnds{ 0 };
};

//==============================================================================
TEST (TopPanelKeys, KeyPressesReachTheHistoryRuleWithTheirModifiers)
{
    using kelm::topbar::HistoryKey;
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    struct Row
    {
        juce::KeyPress key;
        HistoryKey expected;
    };
    // Each row pairs a key press with the history action it should produce: command+z is undo,
    // shifted command+Z is redo, and adding alt or leaving out command gives none.
    const Row rows[] = {
        // A held mouse button does not change the shortcut.
        { juce::KeyPress ('z', command | juce::ModifierKeys::leftButtonModifier, 0), HistoryKey::undo },
        { juce::KeyPress ('Z', command | shift, 0), HistoryKey::redo },
        { juce::KeyPress ('z', command | alt, 0), HistoryKey::none },
        { juce::KeyPress ('z', shift, 0), HistoryKey::none },
        { juce::KeyPress (juce::KeyPress::returnKey), HistoryKey::none },
    };
    // The key's description is printed with any failure, so the row that failed can be identified.
    for (const auto& row : rows)
        EXPECT_EQ (kelm::topbar::historyKeyFor (row.key), row.expected) << row.key.getTextDescription();
}

//==============================================================================
/** A bar 1220 × 38 in a window of its own, with no stored preferences. */
class TopPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto& prefs = kelm::getAppPrefs();
        // Removing both keys makes each test start from the defaults, perf mode off and branding
        // on, as OptionButtonsStoreTheirPreferences checks.
        prefs.removeValue (kelm::prefKeys::perfMode);
        prefs.removeValue (kelm::prefKeys::showBranding);
        panel = std::make_unique<TopPanel> (processor);
        // Counts only loads that the bar reports; helpers reset it so each test counts just its
        // own loads.
        panel->onPresetLoaded = [this] { ++presetsLoaded; };
        panel->setBounds (0, 0, kelm::designWidth, barHeight);
        // The panel needs a peer for its popups and dialogs to open.
        panel->addToDesktop (0);
        panel->setVisible (true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // The lookup repeats after each close, so stacked dialogs are closed one at a time.
        for (auto* dialog = findAlertWindow(); dialog != nullptr; dialog = findAlertWindow())
        {
            // The SafePointer becomes null only when the dialog is deleted, so the wait below
            // covers its actual removal and not just the request to exit.
            const juce::Component::SafePointer<juce::Component> closing (dialog);
            dialog->exitModalState (0);
            pumpUntil ([&] { return closing == nullptr; });
        }
        // The panel goes before the processor, and pumping lets any pending messages run while the
        // fixture still exists.
        panel.reset();
        pumpMessages (100);
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        return *processor.parameterState().getParameter (id);
    }

    /** Sets a value as host automation does: no gesture, so no undo step. */
    void automate (const char* id, float plain)
    {
        // convertTo0to1 maps the plain value into the parameter's normalised range before it is
        // sent.
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (plain));
    }

    // Reads the current plain value straight from the state's atomic, with no message pumping.
    float value (const char* id) { return processor.parameterState().getRawParameterValue (id)->load(); }

    float storedValue (int slot, const char* id)
    {
        // A slot's first child is its preset, and each parameter is a child found by its id; if
        // there is none, the empty property converts to 0.
        const auto preset = processor.findSlotChild (slot).getChild (0);
        return (float) preset.getChildWithProperty (kelm::stateIds::id, id)
            .getProperty (kelm::stateIds::value);
    }

    void click (juce::Button& button)
    {
        // JUCE delivers triggerClick as a posted message, so its effects only appear after
        // pumping.
        button.triggerClick();
        pumpMessages (100);
    }

    /** Slots 3, 4 and 9 hold mix 0.25; slot 3 is loaded and then changed to mix 0.5. */
    void makeSlotThreeModified()
    {
        // The value is saved before the load so that slot 3 loads as clean; the wait for a clean
        // snapshot makes sure the later 0.5 counts as an edit.
        automate (valueId, 0.25f);
        for (const int slot : { 3, 4, 9 })
            processor.saveToSlot (slot);
        processor.loadFromSlot (3);
        ASSERT_TRUE (pumpUntil ([this] { return processor.hasCleanSnapshot(); }));
        automate (valueId, 0.5f);
        ASSERT_TRUE (pumpUntil ([this] { return panel->modifiedShown; }));
        // Reset here because the setup load above may already have been counted.
        presetsLoaded = 0;
    }

    /** Steps up from the current slot and waits for the guard. */
    juce::AlertWindow* openGuard()
    {
        // Stepping up from slot 3 goes to slot 4, and the edit makes the bar ask first.
        click (panel->nextButton);
        pumpUntil ([] { return findAlertWindow (guardTitle) != nullptr; });
        // Returns null if the guard never appeared; callers ASSERT on this before using it.
        return findAlertWindow (guardTitle);
    }

    KelmAudioProcessor processor;
    std::unique_ptr<TopPanel> panel;
    int presetsLoaded = 0;
};

TEST_F (TopPanelTest, ControlsSitWhereTheLayoutPutsThemInChildOrder)
{
    struct Row
    {
        const char* text;
        int x;
    };
    // Rows are in child order. Every button is 28 × 28 at y 5, and only its x differs.
    const Row rows[] = { { "<", 58 },  { ">", 87 },     { "☰", 1134 }, { "📚", 459 }, { "↩", 581 },
                         { "↪", 612 }, { "⏻", 1103 }, { "?", 1072 }, { "P", 490 }, { "L", 652 } };

    // Ten buttons come first, and the preset box is the eleventh and last child.
    ASSERT_EQ (panel->getNumChildComponents(), 11);
    for (int i = 0; i < 10; ++i)
    {
        const auto text = juce::String::fromUTF8 (rows[i].text);
        auto* button = dynamic_cast<juce::TextButton*> (panel->getChildComponent (i));
        ASSERT_NE (button, nullptr) << i;
        EXPECT_EQ (button->getButtonText(), text) << i;
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (rows[i].x, 5, 28, 28)) << text;
    }
    EXPECT_EQ (panel->getChildComponent (10), &panel->presetBox);
    EXPECT_EQ (panel->presetBox.getBounds(), juce::Rectangle<int> (118, 8, 338, 22));
}

TEST_F (TopPanelTest, ItemsNameEveryOccupiedSlotAndMarkTheEmptyOnes)
{
    processor.saveToSlot (2);
    processor.renameSlot (2, juce::String::fromUTF8 ("Bass \xe2\x99\xab"));
    processor.saveToSlot (5);
    processor.renameSlot (5, {});
    // Item ids are the slot plus one, so id 6 means the bar has caught up to the last save, slot
    // 5.
    ASSERT_TRUE (pumpUntil ([this] { return panel->presetBox.getSelectedId() == 6; }));

    auto& box = panel->presetBox;
    // One item for each slot from 0 to 127. An unoccupied slot reads "(empty)", an occupied slot
    // with a blank name reads "(unnamed)", and numbers are zero-padded to three digits.
    ASSERT_EQ (box.getNumItems(), 128);
    EXPECT_EQ (box.getItemText (0), "000  Init");
    EXPECT_EQ (box.getItemText (1), "001  (empty)");
    EXPECT_EQ (box.getItemText (2), juce::String::fromUTF8 ("002  Bass \xe2\x99\xab"));
    EXPECT_EQ (box.getItemText (5), "005  (unnamed)");
    EXPECT_EQ (box.getItemText (127), "127  (empty)");
    EXPECT_EQ (box.getItemId (127), 128);
}

TEST_F (TopPanelTest, PresetPopupOpensInColumnsAndPicksTheChosenSlot)
{
    processor.saveToSlot (40);
    processor.loadFromSlot (0);
    // Id 1 is slot 0, so the selector has caught up with the load.
    ASSERT_TRUE (pumpUntil ([this] { return panel->presetBox.getSelectedId() == 1; }));
    presetsLoaded = 0;

    panel->presetBox.showPopup();
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() != nullptr; }));
    auto* menu = findMenuWindow();
    ASSERT_EQ (menu->getNumChildComponents(), 128); // one row per slot, in slot order
    const auto row = [menu] (int slot) { return menu->getChildComponent (slot)->getBounds(); };
    // 128 rows in columns of 26 make four full columns (104 rows) and a fifth of 24; each column's
    // first row must sit to the right of the row before, at the same top as row 0, and each full
    // column must end level with row 25.
    EXPECT_LE (menu->getHeight(), 600);
    // Five columns side by side, each starting at the top, the first four of 26 rows.
    for (const int first : { 26, 52, 78, 104 })
    {
        EXPECT_GT (row (first).getX(), row (first - 1).getX()) << first;
        EXPECT_EQ (row (first).getY(), row (0).getY()) << first;
        EXPECT_EQ (row (first - 1).getBottom(), row (25).getBottom()) << first;
    }
    EXPECT_LE (menu->getWidth(), kelm::designWidth) << "wide";

    // The popup opens on the loaded slot; slot 40 is forty rows on, in the second column.
    for (int i = 0; i < 40; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Return picks the highlighted row; the checks that follow show it went through the normal
    // load path.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this] { return processor.getCurrentSlot() == 40; }));
    EXPECT_EQ (presetsLoaded, 1);
    EXPECT_TRUE (pumpUntil ([this] { return panel->presetBox.getText() == "040  Slot 40"; }));
}

TEST_F (TopPanelTest, SteppingPastEitherEndDoesNothing)
{
    click (panel->prevButton);
    EXPECT_EQ (processor.getCurrentSlot(), 0);

    // From this slot, the next button has nothing to step to, so the slot, the load count and the
    // undo history all stay the same.
    processor.loadFromSlot (kelm::presets::numSlots); // empty: selects it, loads nothing
    pumpMessages (100);
    click (panel->nextButton);
    EXPECT_EQ (processor.getCurrentSlot(), kelm::presets::numSlots);
    EXPECT_EQ (presetsLoaded, 0);
    EXPECT_EQ (processor.undoSteps(), 0u);

    // Stepping back does load, and it is counted once.
    click (panel->prevButton);
    EXPECT_EQ (processor.getCurrentSlot(), kelm::presets::numSlots - 1);
    EXPECT_EQ (presetsLoaded, 1);
}

TEST_F (TopPanelTest, ModifiedMarkerFollowsChangesAndUndo)
{
    automate (valueId, 0.25f);
    processor.saveToSlot (3);
    auto& box = panel->presetBox;
    // The clean snapshot is taken before the bar hears of the save.
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "003  Slot 3"; }));
    ASSERT_TRUE (processor.hasCleanSnapshot());

    // The gesture's undo step reaches the bar first; the change itself only the poll sees.
    parameter (valueId).beginChangeGesture();
    ASSERT_TRUE (pumpUntil ([this] { return panel->undoButton.isEnabled(); }));
    EXPECT_EQ (box.getText(), "003  Slot 3");
    parameter (valueId).setValueNotifyingHost (0.5f);
    parameter (valueId).endChangeGesture();
    // The "* " prefix marks the edit; the selected id becomes 0 because the box text no longer
    // matches an item.
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "* 003  Slot 3"; }));
    EXPECT_EQ (box.getSelectedId(), 0);

    click (panel->undoButton);
    ASSERT_TRUE (pumpUntil ([&] { return box.getText() == "003  Slot 3"; }));
    // Undo restores the saved value, so the marker clears and item 4 (slot 3) is selected again.
    EXPECT_EQ (box.getSelectedId(), 4);
    EXPECT_FALSE (panel->modifiedShown);
}

TEST_F (TopPanelTest, UndoAndRedoButtonsFollowTheHistory)
{
    const auto expectButtons = [this] (bool canUndo, bool canRedo)
    {
        EXPECT_EQ (panel->undoButton.isEnabled(), canUndo);
        // The toggle state of each button follows its enabled state.
        EXPECT_EQ (panel->undoButton.getToggleState(), canUndo);
        EXPECT_EQ (panel->redoButton.isEnabled(), canRedo);
        EXPECT_EQ (panel->redoButton.getToggleState(), canRedo);
    };
    expectButtons (false, false);

    parameter (valueId).beginChangeGesture();
    parameter (valueId).setValueNotifyingHost (0.5f);
    parameter (valueId).endChangeGesture();
    ASSERT_TRUE (pumpUntil ([this] { return panel->undoButton.isEnabled(); }));
    expectButtons (true, false);

    click (panel->undoButton);
    ASSERT_TRUE (pumpUntil ([this] { return panel->redoButton.isEnabled(); }));
    expectButtons (false, true);
    // Undo brings back the value from before the gesture.
    EXPECT_EQ (value (valueId), 1.0f);

    click (panel->redoButton);
    ASSERT_TRUE (pumpUntil ([this] { return panel->undoButton.isEnabled(); }));
    expectButtons (true, false);
    EXPECT_EQ (value (valueId), 0.5f);
}

//==============================================================================
TEST_F (TopPanelTest, GuardDiscardLoadsTheNextSlot)
{
    makeSlotThreeModified();
    auto* guard = openGuard();
    ASSERT_NE (guard, nullptr);
    // The four answers are Overwrite current, Discard, Save as new preset and Cancel.
    EXPECT_EQ (guard->getNumButtons(), 4);
    EXPECT_TRUE (guard->getButton ("Overwrite current")->isEnabled());
    EXPECT_TRUE (guard->getButton ("Cancel")->isEnabled());
    EXPECT_EQ (processor.getCurrentSlot(), 3); // nothing happens before the answer

    answerAlert (guardTitle, "Discard");
    // These checks run straight after the answer with no pumping, so the answer takes effect
    // before answerAlert returns.
    EXPECT_EQ (processor.getCurrentSlot(), 4);
    EXPECT_EQ (value (valueId), 0.25f);
    // Discarding does not write the edit back to slot 3.
    EXPECT_EQ (storedValue (3, valueId), 0.25f);
    EXPECT_EQ (presetsLoaded, 1);
}

TEST_F (TopPanelTest, GuardCancelAndEscapeKeepTheModifiedSlot)
{
    makeSlotThreeModified();
    for (const bool byKey : { false, true })
    {
        auto* guard = openGuard();
        ASSERT_NE (guard, nullptr);
        // On the second pass, Escape sent to the guard must act the same as Cancel.
        if (byKey)
            static_cast<juce::Component*> (guard)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            answerAlert (guardTitle, "Cancel");
        ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (guardTitle) == nullptr; }));
        EXPECT_EQ (processor.getCurrentSlot(), 3) << byKey;
        EXPECT_EQ (value (valueId), 0.5f) << byKey;
        EXPECT_EQ (storedValue (3, valueId), 0.25f) << byKey;
        EXPECT_TRUE (panel->presetBox.getText().startsWith ("* ")) << byKey;
    }
    EXPECT_EQ (presetsLoaded, 0);
}

TEST_F (TopPanelTest, GuardSaveAsNewOpensSaveAsAndKeepsTheModifiedSlot)
{
    makeSlotThreeModified();
    auto* guard = openGuard();
    ASSERT_NE (guard, nullptr);
    answerAlert (guardTitle, "Save as new preset");

    ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (saveAsTitle) != nullptr; }));
    auto* saveAs = findAlertWindow (saveAsTitle);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), saveAs);
    EXPECT_EQ (saveAs->getTextEditorContents ("slot"), "1"); // 3, 4 and 9 are taken
    EXPECT_EQ (saveAs->getTextEditorContents ("name"), "Slot 1");
    EXPECT_EQ (processor.getCurrentSlot(), 3);
    EXPECT_EQ (value (valueId), 0.5f);
    EXPECT_TRUE (panel->presetBox.getText().startsWith ("* 003"));
    EXPECT_EQ (presetsLoaded, 0);
}

TEST_F (TopPanelTest, GuardOverwriteSavesTheCurrentSlotThenLoadsTheChosenOne)
{
    makeSlotThreeModified();
    // Choosing slot 9 in the selector asks first and keeps showing slot 3 meanwhile.
    panel->presetBox.setSelectedId (10, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (guardTitle) != nullptr; }));
    EXPECT_TRUE (panel->presetBox.getText().startsWith ("* 003"));

    answerAlert (guardTitle, "Overwrite current");
    // Overwrite saves the edit into slot 3 before slot 9 and its stored 0.25 are loaded.
    EXPECT_EQ (storedValue (3, valueId), 0.5f);
    EXPECT_EQ (processor.getCurrentSlot(), 9);
    EXPECT_EQ (value (valueId), 0.25f);
    EXPECT_EQ (presetsLoaded, 1);
}

TEST_F (TopPanelTest, GuardCannotOverwriteSlotZero)
{
    processor.loadFromSlot (0);
    ASSERT_TRUE (pumpUntil ([this] { return processor.hasCleanSnapshot(); }));
    automate (valueId, 0.5f);
    ASSERT_TRUE (pumpUntil ([this] { return panel->modifiedShown; }));

    auto* guard = openGuard();
    ASSERT_NE (guard, nullptr);
    // Slot 0 cannot be overwritten, so that answer is disabled while Discard stays available.
    EXPECT_FALSE (guard->getButton ("Overwrite current")->isEnabled());
    EXPECT_TRUE (guard->getButton ("Discard")->isEnabled());
}

/** The two ways of switching slots: a step button, or an item picked in the selector. */
struct SwitchPath
{
    const char* name;
    std::function<void (TopPanel&)> switchTo4;
};

// Both entries switch from slot 3 to slot 4: the next button, or id 5 in the selector.
const SwitchPath switchPaths[] = {
    { "step", [] (TopPanel& bar) { bar.nextButton.triggerClick(); } },
    { "selector", [] (TopPanel& bar) { bar.presetBox.setSelectedId (5, juce::sendNotificationSync); } },
};

TEST_F (TopPanelTest, PerformanceModeLoadsWithoutAskingOnEitherPath)
{
    for (const auto& path : switchPaths)
    {
        SCOPED_TRACE (path.name);
        makeSlotThreeModified();
        // The toggle is set without notification, so it only changes the bar's behaviour; it is
        // cleared at the end so the next path starts off.
        panel->perfModeButton.setToggleState (true, juce::dontSendNotification);
        path.switchTo4 (*panel);
        pumpMessages (100);
        EXPECT_EQ (findAlertWindow(), nullptr);
        EXPECT_EQ (processor.getCurrentSlot(), 4);
        EXPECT_EQ (value (valueId), 0.25f);
        EXPECT_EQ (presetsLoaded, 1);
        panel->perfModeButton.setToggleState (false, juce::dontSendNotification);
    }
}

TEST_F (TopPanelTest, GuardAsksBeforeTheMarkerHasCaughtUpOnEitherPath)
{
    automate (valueId, 0.25f);
    for (const int slot : { 3, 4 })
        processor.saveToSlot (slot);
    // No poll: the marker never learns of the edit on its own.
    panel->stopTimer();

    for (const auto& path : switchPaths)
    {
        SCOPED_TRACE (path.name);
        processor.loadFromSlot (3);
        // The reload has to clear both the snapshot and the marker before the next edit, so each
        // path starts from a clean slot 3.
        ASSERT_TRUE (pumpUntil ([this] { return processor.hasCleanSnapshot() && ! panel->modifiedShown; }));
        automate (valueId, 0.5f);
        ASSERT_FALSE (panel->modifiedShown);

        path.switchTo4 (*panel);
        ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (guardTitle) != nullptr; }));
        EXPECT_EQ (processor.getCurrentSlot(), 3);
        EXPECT_EQ (panel->presetBox.getText(), "* 003  Slot 3"); // the marker catches up at once
        answerAlert (guardTitle, "Discard");
        EXPECT_EQ (processor.getCurrentSlot(), 4);
        EXPECT_EQ (value (valueId), 0.25f);
    }
}

TEST_F (TopPanelTest, PickingTheLoadedSlotAgainAsksBeforeDroppingTheEdits)
{
    makeSlotThreeModified();
    // Id 4 is slot 3, the slot already loaded, and picking it still guards the unsaved edit.
    panel->presetBox.setSelectedId (4, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (guardTitle) != nullptr; }));
    EXPECT_EQ (value (valueId), 0.5f);
    EXPECT_TRUE (panel->presetBox.getText().startsWith ("* 003"));

    answerAlert (guardTitle, "Discard");
    EXPECT_EQ (processor.getCurrentSlot(), 3);
    EXPECT_EQ (value (valueId), 0.25f);
    EXPECT_EQ (presetsLoaded, 1);
}

TEST_F (TopPanelTest, ClosingTheEditorWhileTheGuardIsOpenLeavesTheAnswerUnused)
{
    makeSlotThreeModified();
    auto* guard = openGuard();
    ASSERT_NE (guard, nullptr);
    // The panel is destroyed while its guard is still open; answering afterwards must leave the
    // slot and the edited value as they were.
    panel.reset();

    answerAlert (guardTitle, "Discard");
    EXPECT_EQ (processor.getCurrentSlot(), 3);
    EXPECT_EQ (value (valueId), 0.5f);
}

TEST_F (TopPanelTest, SaveAsStoresTheTypedSlotAndName)
{
    struct Row
    {
        const char* slotField;
        const char* name;
        const char* overwriteAnswer; // null: no question is asked
        int savedSlot;               // 0: nothing is saved
        const char* savedName;
    };
    // The occupied slot 12 is overwritten only after the question and keeps its name.
    const Row rows[] = {
        { " 12abc", "  Lead  ", nullptr, 12, "Lead" },
        { "12", "Other", "Cancel", 0, "" },
        { "12", "", "Overwrite", 12, "Lead" },
        { "20", "   ", nullptr, 20, "Slot 20" },
        { "0", "Nothing", nullptr, 0, "" },
        { "128", "Nothing", nullptr, 0, "" },
        { "abc", "Nothing", nullptr, 0, "" },
    };

    for (const auto& row : rows)
    {
        // Each row starts from slot 0 with an edit, and the bank snapshot lets a rejected save be
        // shown to change nothing.
        processor.loadFromSlot (0);
        automate (valueId, 0.5f);
        pumpMessages (100);
        const auto bankBefore = processor.bankSnapshot();

        panel->presetActions.saveAs();
        ASSERT_TRUE (pumpUntil ([] { return findAlertWindow (saveAsTitle) != nullptr; })) << row.slotField;
        auto* dialog = findAlertWindow (saveAsTitle);
        dialog->getTextEditor ("slot")->setText (row.slotField);
        dialog->getTextEditor ("name")->setText (row.name);
        answerAlert (saveAsTitle, "Save");
        if (row.overwriteAnswer != nullptr)
            answerAlert ("Overwrite preset slot?", row.overwriteAnswer);
        pumpMessages (100);
        EXPECT_EQ (findAlertWindow(), nullptr) << row.slotField;

        if (row.savedSlot == 0)
        {
            EXPECT_TRUE (processor.bankSnapshot().isEquivalentTo (bankBefore)) << row.slotField;
            EXPECT_EQ (processor.getCurrentSlot(), 0) << row.slotField;
            continue;
        }
        EXPECT_EQ (processor.getCurrentSlot(), row.savedSlot) << row.slotField;
        EXPECT_EQ (processor.getSlotName (row.savedSlot), row.savedName) << row.slotField;
        EXPECT_EQ (storedValue (row.savedSlot, valueId), 0.5f) << row.slotField;
        // The selector follows the save with id savedSlot + 1 and the matching item text.
        ASSERT_TRUE (pumpUntil ([&] { return panel->presetBox.getSelectedId() == row.savedSlot + 1; }));
        EXPECT_EQ (panel->presetBox.getText(),
                   kelm::topbar::slotItemText (row.savedSlot, true, row.savedName));
    }
}

//==============================================================================
TEST_F (TopPanelTest, PowerClickSendsOneGestureEach)
{
    ParameterProbe probe (parameter ("bypass"));
    // The button being on means the bypass parameter is 0.
    EXPECT_TRUE (panel->powerButton.getToggleState());

    // Each click sends exactly one gesture start and one end around the bypass change, and turning
    // power off sets bypass to 1.
    click (panel->powerButton);
    EXPECT_FALSE (panel->powerButton.getToggleState());
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_EQ (probe.gestureStarts, 1);
    EXPECT_EQ (probe.gestureEnds, 1);

    click (panel->powerButton);
    EXPECT_TRUE (panel->powerButton.getToggleState());
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (probe.gestureStarts, 2);
    EXPECT_EQ (probe.gestureEnds, 2);
}

TEST_F (TopPanelTest, PowerFollowsHostAutomationWithoutAnswering)
{
    ParameterProbe probe (parameter ("bypass"));

    // The change comes from another thread, and the button catches up on the message thread.
    std::thread host ([this] { parameter ("bypass").setValueNotifyingHost (1.0f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([this] { return ! panel->powerButton.getToggleState(); }));

    parameter ("bypass").setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([this] { return panel->powerButton.getToggleState(); }));
    pumpMessages (100);

    // Only the host's two changes arrive, so updating the button never sends a value or starts a
    // gesture of its own.
    EXPECT_EQ (probe.values, 2); // the host's own two changes
    EXPECT_EQ (probe.gestureStarts, 0);
}

TEST_F (TopPanelTest, OptionButtonsStoreTheirPreferences)
{
    // Both start true, so a callback that reports false is seen.
    bool tooltipsShown = true, brandingShown = true;
    panel->onTooltipsToggled = [&] (bool on) { tooltipsShown = on; };
    panel->onBrandingToggled = [&] (bool on) { brandingShown = on; };
    EXPECT_FALSE (panel->perfModeButton.getToggleState());
    EXPECT_TRUE (panel->logoButton.getToggleState());

    click (panel->perfModeButton);
    click (panel->logoButton);
    click (panel->tooltipsButton);
    EXPECT_FALSE (brandingShown);
    EXPECT_FALSE (tooltipsShown);

    // Written through to the file at once, under the temporary home folder.
    auto& prefs = kelm::getAppPrefs();
    EXPECT_TRUE (prefs.getFile().isAChildOf (juce::File ("~")));
    // Reading the file into a separate PropertiesFile shows the values are stored on disk and not
    // only in memory.
    const juce::PropertiesFile onDisk (prefs.getFile(), kelm::appPrefsOptions());
    EXPECT_TRUE (kelm::readPerfMode (onDisk));
    EXPECT_FALSE (kelm::readShowBranding (onDisk));

    // A second panel on the same processor picks up the stored preferences when it is built.
    const TopPanel reopened (processor);
    EXPECT_TRUE (reopened.perfModeButton.getToggleState());
    EXPECT_FALSE (reopened.logoButton.getToggleState());
    EXPECT_TRUE (reopened.tooltipsButton.getToggleState());
}
} // namespace

//==============================================================================
class EditorDialogs : public kelm::test::ProcessorTest
{
};

TEST_F (EditorDialogs, OpenCentredOnTheEditorWholeAndOnTheScreen)
{
    auto editor = kelm::test::openQuietEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& bar = editor->topPanel;
    const auto bankFile = juce::File::createTempFile (".xml");
    ASSERT_TRUE (bankFile.replaceWithText ("<PresetBank/>"));
    // The file chooser is replaced by the temporary bank file, so the import dialog opens without
    // a chooser.
    bar.presetActions.chooseFileInstead = [&bankFile] (const PresetActions::FileChooserRequest&)
    { return bankFile; };

    processor.saveToSlot (3); // so that Save asks before it overwrites

    struct Row
    {
        const char* title;
        std::function<void()> open;
        const char* dismiss;
    };
    // Each row opens one dialog, and its dismiss answer cancels it, leaving slot 3 current.
    const Row rows[] = {
        { "Overwrite preset slot?", [&bar] { bar.presetActions.save(); }, "Cancel" },
        { "Replace entire preset bank?", [&bar] { bar.presetActions.importBank(); }, "Cancel" },
        { guardTitle, [&bar] { bar.showModifiedGuard (4); }, "Cancel" },
        { "About Kelm", [&bar] { bar.mainMenu.handleItem (kelm::topbar::mainItem::about); }, "OK" },
    };

    // With the editor in the middle of the display and half off its top-left corner.
    for (const auto editorAt : { juce::Point<int> (200, 150), juce::Point<int> (-900, -500) })
    {
        editor->setTopLeftPosition (editorAt);
        pumpMessages();
        const auto editorOnScreen = editor->getScreenBounds();
        // The user area of the display holding the editor is the area each dialog must stay
        // inside.
        const auto userArea =
            juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorOnScreen)->userArea;

        for (const auto& row : rows)
        {
            row.open();
            ASSERT_TRUE (pumpUntil ([&row] { return findAlertWindow (row.title) != nullptr; })) << row.title;
            pumpMessages();
            auto* dialog = findAlertWindow (row.title);
            const auto bounds = dialog->getScreenBounds();
            const auto where = juce::String (row.title) + " at " + editorAt.toString();

            // A dialog must lie wholly in the user area, match dialogPlacement for its own size,
            // and contain all of its buttons.
            EXPECT_TRUE (userArea.contains (bounds)) << where << ": " << bounds.toString();
            EXPECT_EQ (bounds, kelm::widgets::dialogPlacement (editorOnScreen, userArea,
                                                               { bounds.getWidth(), bounds.getHeight() }))
                << where;
            for (int i = 0; i < dialog->getNumButtons(); ++i)
                EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->getButton (i)->getBounds()))
                    << where << ": " << dialog->getButton (i)->getButtonText();

            answerAlert (row.title, row.dismiss);
            ASSERT_TRUE (pumpUntil ([&row] { return findAlertWindow (row.title) == nullptr; })) << where;
        }
    }
    EXPECT_EQ (processor.getCurrentSlot(), 3); // every dialog was cancelled
    // The temporary bank file is removed only when the test gets this far; a failed ASSERT leaves
    // it behind.
    bankFile.deleteFile();
}
