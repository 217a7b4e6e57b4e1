/*
 * Drives the preset bar through its menu handlers and checks what reaches the processor, the
 * clipboard, files, preferences and dialogs. Each fixture test builds a real panel on the desktop
 * around the fixture's processor. It swaps the file chooser for the `nextFile` answer and link
 * opening for the `links` list, so every action runs without a user. Helpers type into the
 * resulting alert windows by field name and click their buttons, with message pumping in between.
 * Expected refusal texts come from a separate scratch processor, so the fixture's bank is never
 * touched to compute them.
 */
#include "EditorTestSupport.h"
#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/ProcessorBank.h"
#include "editor/topbar/ProductInfo.h"
#include "editor/topbar/TopPanel.h"
#include "editor/widgets/PopupMenus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace
{
using kelm::test::alertMessage;
using kelm::test::answerAlert;
using kelm::test::findAlertWindow;
using kelm::test::pumpMessages;
using kelm::test::pumpUntil;
namespace presetItem = kelm::topbar::presetItem;
namespace mainItem = kelm::topbar::mainItem;

constexpr int barHeight = 38;
constexpr const char* valueId = "mix";
constexpr const char* overwriteTitle = "Overwrite preset slot?";
constexpr const char* replaceBankTitle = "Replace entire preset bank?";

// Pumps until a dialog with this title appears, then looks it up once more; if the wait gives up
// the lookup returns null, which callers assert against.
juce::AlertWindow* waitForAlert (const juce::String& title)
{
    pumpUntil ([&] { return findAlertWindow (title) != nullptr; });
    return findAlertWindow (title);
}

/** Types into the text fields of the open dialog `title`, then clicks `button`. */
void fillAndAnswer (const char* title, std::initializer_list<std::pair<const char*, juce::String>> fields,
                    const char* button)
{
    // The ASSERT macros inside this void helper only return from the helper, so the calling test
    // keeps running after a missing dialog or field.
    auto* dialog = waitForAlert (title);
    ASSERT_NE (dialog, nullptr) << title;
    for (const auto& [field, text] : fields)
    {
        auto* editor = dialog->getTextEditor (field);
        ASSERT_NE (editor, nullptr) << field;
        editor->setText (text);
    }
    answerAlert (title, button);
}

/** What a refused import reports: the reason the processor gives for the same input
    (into a fresh processor's slot 7), or the fixed text when it gives none. */
template <typename Import>
juce::String refusalReport (Import&& import, const char* fixedText)
{
    // The scratch processor starts with an empty bank, so its reason matches what the fixture's
    // processor gives for the same input into a free slot.
    KelmAudioProcessor scratch;
    juce::String reason;
    // A failed EXPECT here is recorded but still returns a report, so the caller's comparison also
    // runs.
    EXPECT_FALSE (import (scratch, reason));
    return kelm::topbar::failureText ("", reason, fixedText);
}

/** Counts what reaches the host through one parameter. */
struct ParameterProbe final : juce::AudioProcessorParameter::Listener
{
    // Registers at once; the probe must be constructed after the state it compares against is
    // captured, or it would count earlier notifications.
    explicit ParameterProbe (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    // Unregisters so the parameter, which outlives the probe, never calls a destroyed listener.
    ~ParameterProbe() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    // Atomic so a count stays well defined whichever thread notifies.
    std::atomic<int> values{ 0 }, gestures{ 0 };
};

//==============================================================================
TEST (ExportFileName, EveryNameStaysOneValidFileInTheChosenFolder)
{
    // One case per row: the slot and name passed to exportFileName and the exact file name
    // expected.
    struct Row
    {
        int slot;
        const char* name;
        const char* expected;
    };
    // Separators, reserved characters and control characters each become one underscore; a name
    // that is empty, "." or ".." falls back to Slot_<slot>. "..\n" becomes ".._" after
    // replacement, which is no longer a bare dot name, so it keeps its text.
    const Row rows[] = {
        { 12, "My Warm Bass", "My_Warm_Bass.kelm.xml" },
        { 0, "Init", "Init.kelm.xml" },
        { 12, "", "Slot_12.kelm.xml" },
        { 12, ".", "Slot_12.kelm.xml" },
        { 7, "..", "Slot_7.kelm.xml" },
        { 12, "../../etc/passwd", ".._.._etc_passwd.kelm.xml" },
        { 12, "C:\\presets\\x", "C__presets_x.kelm.xml" },
        { 12, "a<b>c\"d|e?f*", "a_b_c_d_e_f_.kelm.xml" },
        { 12, "tab\there\nnew\x01\x7f", "tab_here_new__.kelm.xml" },
        { 12, "..\n", ".._.kelm.xml" },
    };

    // The folder need not exist; getChildFile only builds paths.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("chosen");
    for (const auto& row : rows)
    {
        const auto fileName = kelm::topbar::exportFileName (row.slot, row.name);
        EXPECT_EQ (fileName, juce::String (row.expected)) << row.name;
        // Resolving the name against the folder must give a direct child, so no separator or
        // dot-dot in a name can reach another directory.
        EXPECT_EQ (folder.getChildFile (fileName).getParentDirectory(), folder) << row.name;
    }
}

//==============================================================================
/** A bar in a window of its own whose file choosers answer with `nextFile` and whose
    links are collected instead of opened; a fresh folder for the files. */
class PresetMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the stored chooser folder so every test starts from the default start folder.
        kelm::getAppPrefs().removeValue (kelm::prefKeys::lastFileChooserDir);
        // A fresh, uniquely named temp folder per test, so files written by one test never feed
        // another.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("kelm-preset-menu", {});
        ASSERT_TRUE (folder.createDirectory());
        // Built last, because the panel reads preferences when it is created.
        panel = makePanel();
    }

    void TearDown() override
    {
        // Closes alerts one at a time and waits until each is destroyed, since closing one dialog
        // may leave or open another.
        for (auto* dialog = findAlertWindow(); dialog != nullptr; dialog = findAlertWindow())
        {
            const juce::Component::SafePointer<juce::Component> closing (dialog);
            dialog->exitModalState (0);
            pumpUntil ([&] { return closing == nullptr; });
        }
        juce::PopupMenu::dismissAllActiveMenus();
        // The panel goes before the folder is deleted, and the pump lets messages queued for it
        // run out first.
        panel.reset();
        pumpMessages (100);
        folder.deleteRecursively();
        kelm::getAppPrefs().removeValue (kelm::prefKeys::lastFileChooserDir);
    }

    std::unique_ptr<TopPanel> makePanel()
    {
        auto bar = std::make_unique<TopPanel> (processor);
        // Records every chooser request and answers with `nextFile`; an empty File stands for a
        // cancelled chooser.
        bar->presetActions.chooseFileInstead = [this] (const PresetActions::FileChooserRequest& request)
        {
            requests.push_back (request);
            return nextFile;
        };
        bar->mainMenu.openLinkInstead = [this] (const juce::URL& url)
        { links.push_back (url.toString (false)); };
        // Counts loads reported by the bar, so tests can tell a load that came through the menu.
        bar->onPresetLoaded = [this] { ++presetsLoaded; };
        bar->setBounds (0, 0, kelm::designWidth, barHeight);
        bar->addToDesktop (0);
        bar->setVisible (true);
        return bar;
    }

    // Calls the menu handler directly, skipping the popup, then pumps so dialogs and deferred work
    // can start.
    void choose (int itemId)
    {
        panel->presetMenu.handleItem (itemId);
        pumpMessages (50);
    }

    void automate (float plain)
    {
        // The parameter takes a normalized value, so the plain mix is converted first; value()
        // then reads it back in plain units.
        auto& parameter = *processor.parameterState().getParameter (valueId);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    float value() { return processor.parameterState().getRawParameterValue (valueId)->load(); }

    float storedValue (int slot)
    {
        // Reads the slot's first child and finds the entry whose id is the mix parameter, giving
        // the stored plain value.
        const auto preset = processor.findSlotChild (slot).getChild (0);
        return (float) preset.getChildWithProperty (kelm::stateIds::id, valueId)
            .getProperty (kelm::stateIds::value);
    }

    /** Stores mix `plain` in `slot` under `name`; the slot becomes the current one. */
    void store (int slot, float plain, const juce::String& name)
    {
        // The value is set before saving so the slot stores it; renaming follows the save, once
        // the slot is occupied.
        automate (plain);
        processor.saveToSlot (slot);
        processor.renameSlot (slot, name);
    }

    // Writes fixed text into the test folder and returns the file for use as the chooser's answer.
    juce::File writeFile (const char* name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Declared before `panel`, so it is destroyed after the panel that refers to it.
    KelmAudioProcessor processor;
    std::unique_ptr<TopPanel> panel;
    juce::File folder;
    juce::File nextFile;
    std::vector<PresetActions::FileChooserRequest> requests;
    std::vector<juce::String> links;
    int presetsLoaded = 0;
};

// Checks id, text, enabled state and separators of the preset menu for slot 0, an occupied slot
// and an empty slot.
TEST_F (PresetMenuTest, ItemsAreEnabledByTheCurrentSlot)
{
    struct Row
    {
        const char* situation;
        int slot;
        bool occupied;
        const char* enabled; // per item in display order
    };
    // Display order: Save, Save As, Rename, | Copy, Paste, | Import, Export, | Import bank, Export bank.
    const Row rows[] = { { "slot 0", 0, true, "010100111" },
                         { "occupied slot", 3, true, "111111111" },
                         { "empty slot", 12, false, "110011011" } };
    // Ids in display order: Copy and Paste carry 6 and 7 but are shown before Import (4) and
    // Export (5).
    const int ids[] = { 1, 2, 3, 6, 7, 4, 5, 8, 9 };
    const char* const textsInOrder[] = {
        "Save",          "Save As...",       "Rename/Edit...",   "Copy",
        "Paste",         "Import preset...", "Export preset...", "Import bank...",
        "Export bank..."
    };
    // Copy, Import and Import bank each open a new group, so exactly these three follow a
    // separator.
    const std::set<int> separatorBefore = { 6, 4, 8 };

    for (const auto& row : rows)
    {
        // Slot 0 is taken as occupied without a save, and the empty-slot row saves nothing. Rows
        // share the processor, so slot 3 stays saved when slot 12 is tested.
        if (row.occupied && row.slot != 0)
            processor.saveToSlot (row.slot);
        processor.loadFromSlot (row.slot);

        // The menu is built from a snapshot of the bank, not from the shown panel. For the empty
        // slot 12, "110011011" enables Save, Save As, Paste, Import and both bank items, but not
        // Rename, Copy or Export.
        const auto menu = kelm::buildMenu (kelm::topbar::presetMenuRows (kelm::topbar::readBank (processor)));
        int index = 0;
        bool separatorSeen = false;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                separatorSeen = true;
                continue;
            }
            ASSERT_LT (index, 9) << row.situation;
            EXPECT_EQ (item.itemID, ids[index]) << row.situation;
            EXPECT_EQ (item.text, textsInOrder[index]) << row.situation;
            EXPECT_EQ (item.isEnabled, row.enabled[index] == '1') << row.situation << ' ' << item.text;
            EXPECT_FALSE (item.isTicked);
            // Resets the flag per item, so a separator counts only for the item right after it.
            EXPECT_EQ (separatorSeen, separatorBefore.count (item.itemID) == 1) << item.text;
            separatorSeen = false;
            ++index;
        }
        EXPECT_EQ (index, 9) << row.situation;
    }
}

// Opens the real popup menus and chooses with the keyboard, so the path from menu window to
// handler is covered.
TEST_F (PresetMenuTest, ShownMenusHandTheChosenItemToTheirHandlers)
{
    // The first enabled item of each, chosen with the keyboard in the real menu window.
    const auto chooseFirstItem = []
    {
        // The popup becomes the modal component once shown; Down moves to the first enabled item
        // and Return picks it.
        ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        auto* menu = juce::Component::getCurrentlyModalComponent();
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };

    panel->mainMenu.show();
    chooseFirstItem();
    ASSERT_TRUE (pumpUntil ([this] { return ! links.empty(); }));
    // The main menu's first item opens the maker blog link.
    EXPECT_EQ (links, std::vector<juce::String>{ kelm::links::makerBlog });

    // At slot 0 "Save" is disabled, so the first choice is "Save As...".
    panel->presetMenu.show();
    chooseFirstItem();
    EXPECT_NE (waitForAlert ("Save preset as..."), nullptr);
}

// At slot 0 Save does nothing. An unnamed slot 12 is stored at once, but once it is named, Save
// asks before overwriting.
TEST_F (PresetMenuTest, SaveStoresAtOnceInAnEmptySlotAndAsksInAnOccupiedOne)
{
    choose (presetItem::save); // slot 0 cannot be saved
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_EQ (processor.getNumOccupiedSlots(), 0);

    // Slot 12 is still empty here, so Save stores 0.5 without a question.
    processor.loadFromSlot (12);
    automate (0.5f);
    choose (presetItem::save);
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_EQ (storedValue (12), 0.5f);

    // The rename makes slot 12 occupied with a name, so the next Save asks.
    processor.renameSlot (12, "Lead");
    automate (0.75f);
    choose (presetItem::save);
    auto* question = waitForAlert (overwriteTitle);
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (alertMessage (*question), "Overwrite slot 12 (\"Lead\")?");
    // Cancelling keeps the earlier 0.5; the second attempt overwrites with 0.75 and keeps the
    // name.
    answerAlert (overwriteTitle, "Cancel");
    EXPECT_EQ (storedValue (12), 0.5f);

    choose (presetItem::save);
    answerAlert (overwriteTitle, "Overwrite");
    EXPECT_EQ (storedValue (12), 0.75f);
    EXPECT_EQ (processor.getSlotName (12), "Lead");
}

TEST_F (PresetMenuTest, SaveAsWithAFullBankProposesSlotOneAndAsksBeforeOverwriting)
{
    // Fills every slot so no slot is free, and Save As falls back to proposing slot 1.
    for (int slot = 1; slot <= kelm::presets::numSlots; ++slot)
        processor.saveToSlot (slot);
    processor.loadFromSlot (0);

    struct Row
    {
        const char* slotField;
        const char* overwriteAnswer; // null: no question is asked
        int savedSlot;               // 0: nothing changes
    };
    // " 12" is read as slot 12, and so is "12abc", whose overwrite is then cancelled. "0", "128"
    // and "twelve" are refused without a question, and the bank stays as it was.
    const Row rows[] = { { " 12", "Overwrite", 12 },
                         { "12abc", "Cancel", 0 },
                         { "0", nullptr, 0 },
                         { "128", nullptr, 0 },
                         { "twelve", nullptr, 0 } };
    // Raising mix by 0.1 per row gives each save a different value; the check compares with
    // value(), so rounding inside the parameter does not matter.
    float mix = 0.1f;
    for (const auto& row : rows)
    {
        mix += 0.1f;
        automate (mix);
        pumpMessages (50);
        const auto bankBefore = processor.bankSnapshot();

        choose (presetItem::saveAs);
        auto* dialog = waitForAlert ("Save preset as...");
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("slot"), "1");
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "Slot 1");
        // The name field, the second one, takes the focus a moment after the dialog opens.
        auto* name = dialog->getTextEditor ("name");
        // The slot field is filled only after the focus moves, so that delayed move cannot
        // interfere with the typing.
        EXPECT_TRUE (pumpUntil ([name] { return name->hasKeyboardFocus (false); })) << row.slotField;
        fillAndAnswer ("Save preset as...", { { "slot", row.slotField } }, "Save");
        if (row.overwriteAnswer != nullptr)
        {
            auto* question = waitForAlert (overwriteTitle);
            ASSERT_NE (question, nullptr) << row.slotField;
            EXPECT_EQ (alertMessage (*question),
                       "Overwrite slot 12 (\"" + processor.getSlotName (12) + "\")?");
            answerAlert (overwriteTitle, row.overwriteAnswer);
        }
        pumpMessages (50);

        EXPECT_EQ (findAlertWindow(), nullptr) << row.slotField;
        if (row.savedSlot == 0)
        {
            EXPECT_TRUE (processor.bankSnapshot().isEquivalentTo (bankBefore)) << row.slotField;
            continue;
        }
        // A saved row makes the target the current slot; going back to slot 0 lets the next row
        // see the same proposal.
        EXPECT_EQ (storedValue (row.savedSlot), value()) << row.slotField;
        EXPECT_EQ (processor.getCurrentSlot(), row.savedSlot) << row.slotField;
        processor.loadFromSlot (0);
    }
}

// Rename does nothing on an empty slot; on an occupied one, a blank field keeps the old name and
// surrounding spaces are trimmed.
TEST_F (PresetMenuTest, RenameKeepsTheNameWhenTheFieldIsBlank)
{
    processor.loadFromSlot (5);
    choose (presetItem::rename); // an empty slot has nothing to rename
    EXPECT_EQ (findAlertWindow(), nullptr);

    store (5, 0.25f, "Lead");
    struct Row
    {
        const char* typed;
        const char* name;
    };
    // Rows run in order, so the second row's dialog opens with "Lead" still in place after the
    // blank first row.
    for (const auto& row : { Row{ "   ", "Lead" }, Row{ "  Warm Pad ", "Warm Pad" } })
    {
        choose (presetItem::rename);
        auto* dialog = waitForAlert ("Rename/Edit preset");
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (alertMessage (*dialog), "Rename/Edit slot 5");
        EXPECT_EQ (dialog->getTextEditorContents ("name"), processor.getSlotName (5));
        fillAndAnswer ("Rename/Edit preset", { { "name", row.typed } }, "OK");
        EXPECT_EQ (processor.getSlotName (5), row.name) << '"' << row.typed << '"';
    }
}

//==============================================================================
TEST_F (PresetMenuTest, CopyThenPasteLoadsThePresetIntoTheChosenSlot)
{
    // Copy puts the slot's XML on the system clipboard, with its slot element.
    store (3, 0.25f, "Lead");
    choose (presetItem::copy);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("<Slot"));

    // Changes the live value so the later check shows the pasted preset was loaded, not merely
    // stored.
    automate (0.75f);
    choose (presetItem::paste);
    auto* prompt = waitForAlert ("Paste preset into slot...");
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (alertMessage (*prompt), "Destination slot (1-127):");
    // The prompt proposes the first free slot, which is 1 while slot 3 is taken.
    EXPECT_EQ (prompt->getTextEditorContents ("slot"), "1"); // slot 3 is taken
    fillAndAnswer ("Paste preset into slot...", { { "slot", "5" } }, "OK");

    // The paste loads into slot 5 after the dialog closes, so the test waits for the slot change.
    ASSERT_TRUE (pumpUntil ([this] { return processor.getCurrentSlot() == 5; }));
    EXPECT_EQ (processor.getSlotName (5), "Lead");
    EXPECT_EQ (value(), 0.25f);
    EXPECT_EQ (presetsLoaded, 1);
}

// Empty clipboard text gives no prompt and no message. Text without a slot element is refused at
// once. Text that mentions one is prompted for, then reported when the import fails.
TEST_F (PresetMenuTest, PasteOffersOnlyTextThatMentionsASlotAndReportsARefusal)
{
    struct Row
    {
        const char* clipboard;
        bool prompts;
        const char* message; // null: none
    };
    const Row rows[] = {
        { "", false, nullptr },
        { "<Preset index=\"3\"/>", false, "Clipboard does not contain a Kelm preset." },
        { "notes <Slot but nothing more", true,
          "Could not import the preset. The clipboard content may be from an incompatible version." },
    };
    // The current slot is 9 and the bank is empty; neither may change in any row.
    processor.loadFromSlot (9);

    for (const auto& row : rows)
    {
        // Computed before the clipboard is set, from the same text imported on a scratch
        // processor.
        const auto expected =
            row.prompts
                ? refusalReport ([&] (KelmAudioProcessor& scratch, juce::String& reason)
                                 { return scratch.importSlotFromXmlString (7, row.clipboard, &reason); },
                                 row.message)
                : juce::String (row.message);
        juce::SystemClipboard::copyTextToClipboard (row.clipboard);
        choose (presetItem::paste);
        if (row.prompts)
            fillAndAnswer ("Paste preset into slot...", { { "slot", "7" } }, "OK");
        else
            EXPECT_EQ (findAlertWindow ("Paste preset into slot..."), nullptr) << row.clipboard;

        if (row.message == nullptr)
        {
            pumpMessages (50);
            EXPECT_EQ (findAlertWindow(), nullptr) << row.clipboard;
        }
        else
        {
            // The report's title is "Paste" in both refusal cases, whether or not a prompt came
            // first.
            auto* report = waitForAlert ("Paste");
            ASSERT_NE (report, nullptr) << row.clipboard;
            EXPECT_EQ (alertMessage (*report), expected);
            answerAlert ("Paste", "OK");
        }
        EXPECT_EQ (processor.getNumOccupiedSlots(), 0) << row.clipboard;
        EXPECT_EQ (processor.getCurrentSlot(), 9) << row.clipboard;
    }
}

// A broken file is reported and leaves its slot empty. Importing over the occupied slot 4 asks
// first: Cancel keeps it, and Overwrite replaces and loads it.
TEST_F (PresetMenuTest, ImportIntoAnOccupiedSlotAsksBeforeReplacingIt)
{
    store (3, 0.25f, "Lead");
    const auto presetFile = folder.getChildFile ("lead.kelm.xml");
    // Exports slot 3 now, so the file holds "Lead" at 0.25 before slot 4 and the live value
    // change.
    ASSERT_TRUE (processor.exportSlotToFile (3, presetFile));
    store (4, 0.75f, "Keep");
    // Reset so only loads from the imports below are counted.
    presetsLoaded = 0;

    // A file that is not a preset is reported and the slot stays empty.
    nextFile = writeFile ("broken.kelm.xml", "<Slot index=");
    choose (presetItem::importPreset);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import preset XML");
    EXPECT_EQ (requests[0].flags & juce::FileBrowserComponent::openMode,
               juce::FileBrowserComponent::openMode);
    // The file is chosen first, then the destination slot is asked for.
    fillAndAnswer ("Import preset into slot...", { { "slot", "6" } }, "OK");
    auto* report = waitForAlert ("Import preset");
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (alertMessage (*report),
               refusalReport ([&] (KelmAudioProcessor& scratch, juce::String& reason)
                              { return scratch.importSlotFromFile (7, nextFile, &reason); },
                              "Could not import preset. The file may be missing, malformed, or from an "
                              "incompatible version."));
    answerAlert ("Import preset", "OK");
    EXPECT_FALSE (processor.findSlotChild (6).isValid());

    nextFile = presetFile;
    for (const char* answer : { "Cancel", "Overwrite" })
    {
        choose (presetItem::importPreset);
        // The previous choice was a file in the test folder, so its folder becomes the chooser's
        // start.
        EXPECT_EQ (requests.back().initialFile, folder); // the folder of the last file chosen
        fillAndAnswer ("Import preset into slot...", { { "slot", "4" } }, "OK");
        auto* question = waitForAlert (overwriteTitle);
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (alertMessage (*question), "Overwrite slot 4 (\"Keep\")?");
        answerAlert (overwriteTitle, answer);
    }
    pumpMessages (50);
    // Only the Overwrite answer took effect: slot 4 now holds the imported name and value, which
    // are also live, and one load was reported.
    EXPECT_EQ (processor.getSlotName (4), "Lead");
    EXPECT_EQ (storedValue (4), 0.25f);
    EXPECT_EQ (value(), 0.25f);
    EXPECT_EQ (presetsLoaded, 1);
}

// The export chooser starts at lastDir with a name built by exportFileName and warns before
// overwriting; a write failure is reported with the processor's own reason.
TEST_F (PresetMenuTest, ExportProposesTheSlotNameInTheLastFolderAndReportsAFailure)
{
    store (3, 0.25f, "My Warm Bass");
    panel->presetActions.lastDir = folder;
    nextFile = folder.getChildFile ("picked.kelm.xml");

    choose (presetItem::exportPreset);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Export preset to XML");
    EXPECT_EQ (requests[0].initialFile, folder.getChildFile ("My_Warm_Bass.kelm.xml"));
    EXPECT_NE (requests[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    // The file is written after the chooser answers, so the test waits for it before reading it
    // back into a separate processor.
    ASSERT_TRUE (pumpUntil ([this] { return nextFile.existsAsFile(); }));
    KelmAudioProcessor other;
    EXPECT_TRUE (other.importSlotFromFile (1, nextFile));
    EXPECT_EQ (other.getSlotName (1), "My Warm Bass");

    // A folder that cannot exist: its parent is a file. The report gives the reason the
    // write failed, not a guess.
    nextFile = writeFile ("plain", "not a folder").getChildFile ("x.kelm.xml");
    juce::String reason;
    // Gets the reason the same write gives directly, to compare with the dialog's text.
    ASSERT_FALSE (processor.exportSlotToFile (3, nextFile, &reason));
    ASSERT_TRUE (reason.isNotEmpty());
    choose (presetItem::exportPreset);
    auto* report = waitForAlert ("Export preset");
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (alertMessage (*report), "Export failed. " + reason);
    // The report carries only that reason, with no guessed cause added.
    EXPECT_FALSE (alertMessage (*report).contains ("disk space"));
}

//==============================================================================
TEST_F (PresetMenuTest, BankImportAsksFirstAndLeavesTheBankWhenTheFileIsNoBank)
{
    // Three used slots, so the question must say "all 3".
    for (const int slot : { 3, 4, 9 })
        store (slot, 0.25f, "Keep " + juce::String (slot));
    const auto bankBefore = processor.bankSnapshot();

    struct Row
    {
        const char* answer;
        const char* fileText;
        bool reported;
    };
    // The first row cancels, so its file is never read and no report appears.
    const Row rows[] = { { "Cancel", "<PresetBank/>", false },
                         { "Replace", "<Slot index=\"1\"/>", true },
                         { "Replace", "<PresetBank", true } };
    for (const auto& row : rows)
    {
        nextFile = writeFile ("bank.xml", row.fileText);
        choose (presetItem::importBank);
        auto* question = waitForAlert (replaceBankTitle);
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (alertMessage (*question),
                   "This will erase all 3 used slot(s) and replace them with the file's contents. Continue?");
        answerAlert (replaceBankTitle, row.answer);

        if (row.reported)
        {
            auto* report = waitForAlert ("Import bank");
            ASSERT_NE (report, nullptr) << row.fileText;
            EXPECT_EQ (alertMessage (*report),
                       refusalReport ([&] (KelmAudioProcessor& scratch, juce::String& reason)
                                      { return scratch.importBankFromFile (nextFile, &reason); },
                                      "File is not a valid Kelm preset bank."));
            answerAlert ("Import bank", "OK");
        }
        EXPECT_TRUE (processor.bankSnapshot().isEquivalentTo (bankBefore)) << row.fileText;
    }
    // The bank chooser starts in the folder of the last file chosen, proposing default_bank.xml.
    EXPECT_EQ (requests.back().initialFile, folder.getChildFile ("default_bank.xml"));
}

// An exported bank is written with an XML header; importing an empty bank clears every slot, and
// re-importing the export restores the exact string.
TEST_F (PresetMenuTest, BankExportThenImportRestoresTheBankAndAnEmptyBankEmptiesIt)
{
    for (const int slot : { 3, 4, 9 })
        store (slot, 0.25f, "Keep " + juce::String (slot));
    // Taken before the later changes, so the final comparison proves they were undone.
    const auto exported = processor.bankToXmlString();

    nextFile = folder.getChildFile ("bank.xml");
    choose (presetItem::exportBank);
    ASSERT_TRUE (pumpUntil ([this] { return nextFile.existsAsFile(); }));
    EXPECT_TRUE (nextFile.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Changes after the export: a new slot 20 with live value 0.5, and a new name for slot 3.
    store (20, 0.5f, "Later");
    processor.renameSlot (3, "Renamed");
    // bank.xml restores the export, then empty.xml empties the bank; both leave slot 0 current and
    // the live value at 0.5.
    for (const auto* fileName : { "bank.xml", "empty.xml" })
    {
        if (juce::String (fileName) == "empty.xml")
            writeFile (fileName, "<PresetBank/>");
        nextFile = folder.getChildFile (fileName);
        choose (presetItem::importBank);
        answerAlert (replaceBankTitle, "Replace");
        pumpMessages (50);

        // The bank is replaced and slot 0 selected; what plays stays as it was.
        EXPECT_EQ (processor.getCurrentSlot(), 0) << fileName;
        EXPECT_EQ (value(), 0.5f) << fileName;
        EXPECT_EQ (findAlertWindow(), nullptr) << fileName;
    }
    // The empty bank file was imported last, so no slot remains.
    EXPECT_EQ (processor.bankSnapshot().getNumChildren(), 0);

    nextFile = folder.getChildFile ("bank.xml");
    choose (presetItem::importBank);
    answerAlert (replaceBankTitle, "Replace");
    pumpMessages (50);
    // Byte-for-byte the same as the string taken before the export, so the new slot and the rename
    // are gone.
    EXPECT_EQ (processor.bankToXmlString(), exported);

    // Same unwritable path as in the preset export test, now for the whole bank.
    nextFile = writeFile ("plain", "not a folder").getChildFile ("bank.xml");
    juce::String reason;
    ASSERT_FALSE (processor.exportBankToFile (nextFile, &reason));
    choose (presetItem::exportBank);
    auto* report = waitForAlert ("Export bank");
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (alertMessage (*report), "Export failed. " + reason);
}

// The last chooser folder is kept in the app preferences and used by later panels, with a fallback
// when it is unset or deleted.
TEST_F (PresetMenuTest, TheLastFolderUsedOutlivesThePanel)
{
    // Without a folder used before: the documents folder if the user has one, else home.
    const auto documents = kelm::chooserStartFolder ({});
    ASSERT_TRUE (documents.isDirectory());
    EXPECT_EQ (panel->presetActions.lastDir, documents);

    // A cancelled chooser changes neither lastDir nor the preference.
    nextFile = juce::File(); // cancelled
    choose (presetItem::exportBank);
    EXPECT_EQ (panel->presetActions.lastDir, documents);
    EXPECT_FALSE (kelm::getAppPrefs().containsKey (kelm::prefKeys::lastFileChooserDir));

    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    nextFile = sub.getChildFile ("bank.xml");
    choose (presetItem::exportBank);
    // A chosen file sets lastDir to its folder and stores that folder's full path.
    EXPECT_EQ (panel->presetActions.lastDir, sub);
    EXPECT_EQ (kelm::getAppPrefs().getValue (kelm::prefKeys::lastFileChooserDir), sub.getFullPathName());

    // A new panel reads the stored folder back.
    panel = makePanel();
    EXPECT_EQ (panel->presetActions.lastDir, sub);
    nextFile = juce::File();
    choose (presetItem::importBank);
    EXPECT_EQ (requests.back().initialFile, sub.getChildFile ("default_bank.xml"));

    // A folder that goes away while the panel is open is not offered either.
    ASSERT_TRUE (sub.deleteRecursively());
    choose (presetItem::importPreset);
    EXPECT_EQ (requests.back().initialFile, documents);
    choose (presetItem::exportBank);
    EXPECT_EQ (requests.back().initialFile, documents.getChildFile ("default_bank.xml"));

    panel = makePanel();
    EXPECT_EQ (panel->presetActions.lastDir, documents);
}

//==============================================================================
TEST_F (PresetMenuTest, RefreshControlsChangesNoValueUndoStepOrMarker)
{
    store (3, 0.25f, "Lead");
    processor.loadFromSlot (3);
    // Waits for the loaded slot's clean snapshot, so the modified flag has a baseline to compare
    // with.
    ASSERT_TRUE (pumpUntil ([this] { return processor.hasCleanSnapshot(); }));

    int refreshed = 0;
    panel->onControlsRefreshed = [&refreshed] { ++refreshed; };
    for (const bool modified : { false, true })
    {
        if (modified)
            automate (0.5f);
        // The bar shows the modified marker by polling, so the test waits for it to match before
        // capturing.
        ASSERT_TRUE (pumpUntil ([&] { return panel->modifiedShown == modified; }));
        const auto stateBefore = processor.parameterState().copyState();
        const auto undoSteps = processor.undoSteps();
        const auto markerText = panel->presetBox.getText();
        // Created after the captures above, so only the refresh's notifications are counted.
        ParameterProbe probe (*processor.parameterState().getParameter (valueId));

        panel->mainMenu.handleItem (mainItem::refreshControls);
        // Long enough for the bar's poll to run, so a wrongly changed marker would show up.
        pumpMessages (300); // past the bar's poll of the marker

        // One value notification for the mix parameter, sent again without a begin or end gesture.
        EXPECT_EQ (probe.values, 1) << modified; // sent again
        EXPECT_EQ (probe.gestures, 0) << modified;
        EXPECT_TRUE (processor.parameterState().copyState().isEquivalentTo (stateBefore)) << modified;
        EXPECT_EQ (processor.undoSteps(), undoSteps) << modified;
        EXPECT_EQ (processor.isPresetModified(), modified);
        EXPECT_EQ (panel->presetBox.getText(), markerText) << modified;
    }
    // One refresh per pass of the loop.
    EXPECT_EQ (refreshed, 2);
}

// The set of enabled main menu items must equal the set of items that act. Each link item opens
// its own link, each size item reports its scale, and the rest refresh or show About.
TEST_F (PresetMenuTest, EveryEnabledMainMenuItemActsAndTheOthersDoNothing)
{
    // An installed README for "Manual", in the test's own folder.
    const auto readme = folder.getChildFile ("doc/README.md");
    ASSERT_TRUE (readme.create());
    // The first candidate is missing, so Manual must skip it and open the README that exists.
    panel->mainMenu.manualCandidates = { folder.getChildFile ("missing/README.md"), readme };
    int refreshed = 0;
    panel->onControlsRefreshed = [&refreshed] { ++refreshed; };
    std::vector<float> scales;
    panel->mainMenu.onScaleChosen = [&scales] (float scale) { scales.push_back (scale); };

    struct Expected
    {
        int id;
        juce::String link; // empty: the item acts otherwise
    };
    // Items without a link must either refresh the controls or open the About box.
    const Expected actions[] = {
        { mainItem::makerBlog, kelm::links::makerBlog },
        { mainItem::productPage, kelm::links::productPage },
        { mainItem::help, kelm::links::wiki },
        { mainItem::manual, juce::URL (readme).toString (false) },
        { mainItem::community, kelm::links::discussions },
        { mainItem::reportBug, kelm::links::bugTracker },
        { mainItem::updates, kelm::links::installers },
        { mainItem::refreshControls, {} },
        { mainItem::about, {} },
    };

    const auto rows = panel->mainMenu.rows();
    std::set<int> enabled;
    for (const auto& row : rows)
        if (row.enabled)
            enabled.insert (row.id);
    std::set<int> acting;
    for (const auto& action : actions)
        acting.insert (action.id);
    // Size items have ids sizeBase + percent, one per entry of sizePercents.
    for (const int percent : kelm::topbar::sizePercents)
        acting.insert (mainItem::sizeBase + percent);
    EXPECT_EQ (enabled, acting);

    for (const int percent : kelm::topbar::sizePercents)
    {
        panel->mainMenu.handleItem (mainItem::sizeBase + percent);
        // The scale is the percent over 100; a percent of 125 would give 1.25.
        EXPECT_EQ (scales.back(), (float) percent / 100.0f);
    }

    for (const auto& action : actions)
    {
        links.clear();
        const int refreshedBefore = refreshed;
        panel->mainMenu.handleItem (action.id);
        // Lets the About box open before the check looks for it.
        pumpMessages (50);
        if (action.link.isNotEmpty())
            EXPECT_EQ (links, std::vector<juce::String>{ action.link }) << action.id;
        else
            EXPECT_TRUE (refreshed > refreshedBefore || findAlertWindow ("About Kelm") != nullptr)
                << action.id;
    }
    // The About box opened in the loop is still up and is closed here.
    answerAlert ("About Kelm", "OK");

    // Dismissed, unknown and not yet configured items do nothing; so does "Manual" once
    // the README is gone.
    links.clear();
    ASSERT_TRUE (readme.deleteFile());
    // 0 is a dismissed menu, 42 and -1 match no item, video is not set up, and Manual now has no
    // README to open.
    for (const int id : { 0, mainItem::video, mainItem::manual, 42, -1 })
        panel->mainMenu.handleItem (id);
    pumpMessages (50);
    EXPECT_TRUE (links.empty());
    EXPECT_EQ (findAlertWindow(), nullptr);
}

// The About message has five lines: the version first, two more lines, a blank line, then the
// contact line.
TEST_F (PresetMenuTest, AboutBoxStartsWithTheVersion)
{
    panel->mainMenu.handleItem (mainItem::about);
    auto* about = waitForAlert ("About Kelm");
    ASSERT_NE (about, nullptr);

    const auto lines = juce::StringArray::fromLines (alertMessage (*about));
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "Kelm v1.0.0");
    EXPECT_TRUE (lines[1].contains ("Kelm Dev") && lines[1].contains ("Corvane")) << lines[1];
    EXPECT_TRUE (lines[2].contains ("2026")) << lines[2];
    EXPECT_TRUE (lines[3].isEmpty());
    EXPECT_TRUE (lines[4].startsWith ("Contact")) << lines[4];
    answerAlert ("About Kelm", "OK");
}

// For each action, the panel is destroyed while its dialog is open, or before its chooser answer
// is used. Answering afterwards changes no slot, value, file or dialog.
TEST_F (PresetMenuTest, AnswersArrivingAfterThePanelClosedChangeNothing)
{
    struct Row
    {
        const char* what;
        int item;
        const char* title; // null: the chooser's answer is still on its way
        const char* button;
    };
    // Export bank has no dialog: its chooser answer, the empty bank file, arrives with no panel
    // left and must not be written over.
    const Row rows[] = {
        { "save over an occupied slot", presetItem::save, overwriteTitle, "Overwrite" },
        { "rename", presetItem::rename, "Rename/Edit preset", "OK" },
        { "paste", presetItem::paste, "Paste preset into slot...", "OK" },
        { "import bank", presetItem::importBank, replaceBankTitle, "Replace" },
        { "export bank", presetItem::exportBank, nullptr, nullptr },
    };

    for (const auto& row : rows)
    {
        // A fresh panel per row, since each row destroys the previous one.
        panel = makePanel();
        // Makes slot 3 current and occupied with a stored 0.25, then changes the live value, so
        // Save asks before overwriting.
        store (3, 0.25f, "Lead");
        automate (0.5f);
        // Paste needs slot text on the clipboard to open its prompt.
        juce::SystemClipboard::copyTextToClipboard (processor.slotToXmlString (3));
        nextFile = writeFile ("empty.xml", "<PresetBank/>");
        const auto bankBefore = processor.bankSnapshot();

        panel->presetMenu.handleItem (row.item);
        if (row.title != nullptr)
        {
            ASSERT_NE (waitForAlert (row.title), nullptr) << row.what;
            // Only the rename dialog has a name field; changing it shows an answer that would
            // rename if it still took effect.
            if (auto* name = findAlertWindow (row.title)->getTextEditor ("name"))
                name->setText ("Changed");
        }
        // The dialogs stay open after the panel is gone, so they can still be answered below.
        panel.reset();
        if (row.title != nullptr)
            answerAlert (row.title, row.button);
        pumpMessages (300); // past the dialogs' focus delay

        EXPECT_TRUE (processor.bankSnapshot().isEquivalentTo (bankBefore)) << row.what;
        EXPECT_EQ (storedValue (3), 0.25f) << row.what;
        // The chooser's file still holds its text, so nothing was exported into it.
        EXPECT_EQ (nextFile.loadFileAsString(), "<PresetBank/>") << row.what;
        EXPECT_EQ (findAlertWindow(), nullptr) << row.what;
    }
}
} // namespace
