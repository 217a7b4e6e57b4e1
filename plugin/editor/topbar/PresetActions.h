#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelm::topbar
{
/** The file name an export proposes for a slot's preset: the slot's name with every
    space replaced by "_", then ".kelm.xml" ("My Warm Bass" gives My_Warm_Bass.kelm.xml).
    Path separators, control characters and the characters common file systems refuse
    become "_" too, a long name is shortened, and a name that would leave nothing, "."
    or ".." before the suffix gives way to the slot's default name ("Slot_12"). It rests
    on the state's preset file name rule, which is built with the processor. */
juce::String exportFileName (int slot, const juce::String& slotName);

/** A question with two answers: `ok` (result 1, the Return key) and `cancel` (result 0,
    the Escape key). The texts are UTF-8. */
juce::AlertWindow* makeConfirmation (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, const char* ok, const char* cancel);

/** A message with one "OK" button, which Return and Escape both press (result 0). */
juce::AlertWindow* makeMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                const juce::String& message);
} // namespace kelm::topbar

/** What the preset-management menu's items do: saving, Save As and renaming slots, the
    clipboard, and presets and banks exchanged as files, with their dialogs. Dialogs,
    confirmations and file choosers are asynchronous: each action returns at once and
    finishes in a callback, which does nothing once these actions are gone. */
class PresetActions
{
public:
    /** The dialogs belong to `owner`, which outlives these actions. */
    PresetActions (KelmAudioProcessor& processor, juce::Component& owner);

    void save();
    void saveAs();
    void rename();
    void copy();
    void paste();
    void importPreset();
    void exportPreset();
    void importBank();
    void exportBank();

    /** Asks for a slot 1 to 127 (with the Overwrite confirmation for an occupied one) and
        calls `onChosen` with it, only while these actions exist. */
    void promptDestinationSlot (const juce::String& title, std::function<void (int)> onChosen);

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
    /** Loads a slot that a paste or an import has just filled. */
    std::function<void (int)> loadSlot;

    /** The folder of the last file chosen, kept in the preferences too. */
    juce::File lastDir;

private:
    /** Stores the live preset as the Save As dialog's fields ask, after the Overwrite
        confirmation when the slot is occupied. */
    void saveAsTyped (const juce::String& slotField, const juce::String& name);
    /** Stores the live preset in bank slot `slot`, names it `name` unless that is empty,
        and makes it the current slot. */
    void storeAs (int slot, const juce::String& name);
    /** Runs a dialog built with text fields modally and asynchronously; it deletes itself
        when dismissed. 150 ms after it opens, `focusField` takes the keyboard focus if
        the dialog still exists. `onAnswer` gets the result and the dialog, which lives
        until it returns, and is called only while these actions exist. */
    void runFieldDialog (juce::AlertWindow* dialog, const char* focusField,
                         std::function<void (PresetActions&, int, juce::AlertWindow&)> onAnswer);
    /** Asks before `slot`'s preset is replaced; calls `onConfirmed` on "Overwrite". */
    void confirmOverwrite (int slot, std::function<void (PresetActions&)> onConfirmed);
    /** Asks before the whole bank is replaced by `file`'s, then imports it. */
    void confirmBankImport (const juce::File& file);
    /** Shows a warning message; the title is UTF-8. */
    void showWarning (const char* title, const juce::String& message);
    /** Shows a file chooser (the only one: it replaces any in flight) or asks
        `chooseFileInstead`. A returned file first becomes the last folder used, then
        goes to `onChosen`; a cancelled chooser changes nothing. */
    void launchFileChooser (const FileChooserRequest& request,
                            std::function<void (PresetActions&, const juce::File&)> onChosen);
    void loadFilledSlot (int slot);
    bool isSlotOccupied (int slot) const;
    /** Slot 0, or an occupied bank slot. */
    bool isCurrentPresetPresent() const;

    KelmAudioProcessor& processor;
    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetActions)
    JUCE_DECLARE_NON_COPYABLE (PresetActions)
};
