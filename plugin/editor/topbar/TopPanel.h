#pragma once

#include "editor/topbar/TopBarRules.h"
#include "editor/widgets/PopupMenus.h"
#include "editor/widgets/UnifontButtons.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The top bar's rules on what the components have: the processor's bank and JUCE's
    key presses. The pure rules they rest on are in TopBarRules.h. */
namespace kelm::topbar
{
/** The bank as the processor holds it now. */
BankView readBank (const KelmAudioProcessor& processor);

/** The history shortcut a key press is, by historyKeyFor (KeyChord); mouse buttons
    held at the time do not count. */
HistoryKey historyKeyFor (const juce::KeyPress& key) noexcept;

/** The file name an export proposes for a slot's preset: the slot's name with every
    space replaced by "_", then ".kelm.xml" ("My Warm Bass" gives My_Warm_Bass.kelm.xml).
    Path separators, control characters and the characters common file systems refuse
    become "_" too, a long name is shortened, and a name that would leave nothing, "."
    or ".." before the suffix gives way to the slot's default name ("Slot_12"). It rests
    on the state's preset file name rule, which is built with the processor. */
juce::String exportFileName (int slot, const juce::String& slotName);

/** The menus are built with kelm::buildMenu. */
using kelm::buildMenu;
} // namespace kelm::topbar

/** The bar across the top of the editor: the loaded preset slot with its "* " modified
    marker, slot stepping and selection with the unsaved-changes guard, the main and
    preset-management menus, undo, redo, power (the inverse of "bypass") and three user
    options (tooltips, performance mode, logo). */
class TopPanel : public juce::Component,
                 public juce::ChangeListener,
                 public juce::AudioProcessorValueTreeState::Listener,
                 public juce::Timer
{
public:
    explicit TopPanel (KelmAudioProcessor& processor);
    ~TopPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Rebuilds the selector's 128 items and the undo and redo buttons. */
    void refresh();
    /** Shows the current slot, with the "* " marker when `modified`. */
    void updateComboAppearance (bool modified);
    /** Steps one slot down (-1) or up (+1), clamped to 0 … 127. */
    void stepSlot (int delta);
    /** Asks what to do with unsaved changes before switching to `targetSlot`. */
    void showModifiedGuard (int targetSlot);
    /** One step back or forward in the processor's history, as the undo and redo buttons
        take it; nothing when that history is empty. */
    void undoStep();
    void redoStep();
    /** Gives a button its text and colours and makes it a visible child. */
    void styleButton (juce::TextButton& button, const juce::String& text);

    // The menus. Each shows itself asynchronously; the chosen item ID then goes to its
    // handler, which ignores 0 (dismissed) and unknown IDs.
    void showPresetMgmtMenu();
    void showHamburgerMenu();
    void handlePresetMenuItem (int itemId);
    void handleMainMenuItem (int itemId);

    // The preset-management actions. Dialogs, confirmations and file choosers are
    // asynchronous: each returns at once and finishes in a callback, which does nothing
    // once the panel is gone.
    void onSaveClicked();
    void onSaveAsClicked();
    void onRenameClicked();
    void onCopyClicked();
    void onPasteClicked();
    void onImportClicked();
    void onExportClicked();
    void onImportBankClicked();
    void onExportBankClicked();
    /** Asks for a slot 1 to 127 (with the Overwrite confirmation for an occupied one) and
        calls `onChosen` with it, only while this panel exists. */
    void promptDestinationSlot (const juce::String& title, std::function<void (int)> onChosen);

    // The main menu's actions.
    /** Sends every parameter's current value to the host and its listeners again,
        without recording an undo step. */
    void refreshControls();
    void showAboutBox();
    void openLink (const char* address);

    /** What a file chooser is asked for. */
    struct FileChooserRequest
    {
        juce::String title;
        juce::File initialFile;
        int flags = 0;
    };

    /** The folder the next file chooser starts in: `lastDir` while it exists, else the
        user's documents folder if there is one, else the home folder. */
    juce::File chooserFolder() const;

    /** When set, file choosers are not shown: this is asked instead and returns the file
        the user picked, or juce::File() for a cancelled chooser. The answer arrives
        asynchronously, as a chooser's does. */
    std::function<juce::File (const FileChooserRequest&)> chooseFileInstead;
    /** When set, links are handed to this instead of the default browser. */
    std::function<void (const juce::URL&)> openLinkInstead;

    KelmAudioProcessor& processor;

    juce::TextButton prevButton, nextButton, menuButton, presetMenuButton, tooltipsButton, undoButton,
        redoButton, perfModeButton, logoButton;
    UnifontTextButton powerButton;
    juce::ComboBox presetBox;

    std::function<void (bool)> onTooltipsToggled;
    std::function<void()> onControlsRefreshed;
    std::function<void()> onPresetLoaded;
    std::function<void (bool)> onBrandingToggled;

    bool modifiedShown = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastDir;

private:
    /** Loads a slot and tells the editor. */
    void loadSlot (int slot);
    void onPresetBoxChanged();
    /** Whether a switch to another slot (or a reload of this one) must ask first. Reads
        the processor itself, so an edit made since the marker's last poll counts too;
        when it asks, the marker is brought up to date at once. */
    bool guardSlotChange();
    void onPowerClicked();
    /** Stores the live preset as the Save As dialog's fields ask, after the Overwrite
        confirmation when the slot is occupied. */
    void saveAs (const juce::String& slotField, const juce::String& name);
    /** Stores the live preset in bank slot `slot`, names it `name` unless that is empty,
        and makes it the current slot. */
    void storeAs (int slot, const juce::String& name);
    /** Runs a dialog built with text fields modally and asynchronously; it deletes itself
        when dismissed. 150 ms after it opens, `focusField` takes the keyboard focus if
        the dialog still exists. `onAnswer` gets the result and the dialog, which lives
        until it returns, and is called only while this panel exists. */
    void runFieldDialog (juce::AlertWindow* dialog, const char* focusField,
                         std::function<void (TopPanel&, int, juce::AlertWindow&)> onAnswer);
    /** Asks before `slot`'s preset is replaced; calls `onConfirmed` on "Overwrite". */
    void confirmOverwrite (int slot, std::function<void (TopPanel&)> onConfirmed);
    /** Shows a warning message; the title is UTF-8. */
    void showWarning (const char* title, const juce::String& message);
    /** Shows a file chooser (the only one: it replaces any in flight) or asks
        `chooseFileInstead`. A returned file first becomes the last folder used, then
        goes to `onChosen`; a cancelled chooser changes nothing. */
    void launchFileChooser (const FileChooserRequest& request,
                            std::function<void (TopPanel&, const juce::File&)> onChosen);
    bool isSlotOccupied (int slot) const;
    /** Slot 0, or an occupied bank slot. */
    bool isCurrentPresetPresent() const;

    /** Copied into every posted bypass update, which runs only while the panel lives.
        Made on the message thread before the panel listens, so that copying it from the
        audio thread is safe: making a SafePointer there could race with the message
        thread making the component's first one. */
    juce::Component::SafePointer<TopPanel> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TopPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopPanel)
};
