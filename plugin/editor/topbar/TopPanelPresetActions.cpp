/*
 * Each menu item here runs through one or two asynchronous steps before the processor is touched:
 * a file chooser, a slot prompt, or an overwrite confirmation. Every callback that can outlive the
 * panel checks a SafePointer first and is then handed the live panel. The item is dropped when the
 * panel has gone, the dialog is cancelled, or the slot is not a bank slot. Writes to an occupied
 * slot always go through confirmOverwrite. A failure the processor reports comes back as a warning
 * box built from its reason text.
 */
#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/TopPanel.h"
#include "editor/topbar/TopPanelDialogs.h"

// What the preset-management menu's items do: saving and renaming slots, the clipboard,
// and presets and banks exchanged as files.
namespace dialogs = kelm::topbar::dialogs;

namespace
{
// Opening needs an existing file, while saving may name a new one and asks the chooser to warn
// before an existing file is replaced.
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

// A slot counts as occupied only when the processor holds a stored child for it.
bool TopPanel::isSlotOccupied (int slot) const
{
    return processor.findSlotChild (slot).isValid();
}

bool TopPanel::isCurrentPresetPresent() const
{
    // Slot 0 counts as present even without a stored child, so copy and export also work on it.
    const int current = processor.getCurrentSlot();
    return current == 0 || isSlotOccupied (current);
}

void TopPanel::showWarning (const char* title, const juce::String& message)
{
    // Through showAsync with a callback, so the box never runs a modal loop of its own.
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                juce::String::fromUTF8 (title), message, dialogs::ok, this),
        std::function<void (int)>());
}

void TopPanel::confirmOverwrite (int slot, std::function<void (TopPanel&)> onConfirmed)
{
    // The question names both the slot number and the name the slot holds now.
    const auto message = juce::String::formatted (dialogs::overwriteMessageStart, slot)
                         + processor.getSlotName (slot) + dialogs::overwriteMessageEnd;
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, dialogs::overwriteTitle,
                                        message, dialogs::overwrite, dialogs::cancel, this,
                                        juce::ModalCallbackFunction::create (
                                            [panel = juce::Component::SafePointer<TopPanel> (this),
                                             onConfirmed = std::move (onConfirmed)] (int result)
                                            {
                                                // The action runs only on the accept button and only
                                                // while the panel lives. It receives that live panel
                                                // rather than the one captured when the box opened.
                                                if (panel != nullptr && result == dialogs::accepted)
                                                    onConfirmed (*panel);
                                            }));
}

//==============================================================================
void TopPanel::onSaveClicked()
{
    // Only a bank slot can be saved in place, so any other current slot makes Save do nothing.
    const int slot = processor.getCurrentSlot();
    if (! kelm::topbar::isBankSlot (slot))
        return;
    if (! isSlotOccupied (slot))
    {
        // An empty slot has nothing to lose, so it is written without asking.
        processor.saveToSlot (slot);
        return;
    }
    // The slot is captured now, so a confirmation answered after the current slot has changed
    // still writes to the slot it asked about.
    confirmOverwrite (slot, [slot] (TopPanel& panel) { panel.processor.saveToSlot (slot); });
}

void TopPanel::onRenameClicked()
{
    const int slot = processor.getCurrentSlot();
    // Renaming is offered only for a stored bank slot.
    if (! kelm::topbar::isBankSlot (slot) || ! isSlotOccupied (slot))
        return;

    // The window is created with new and owned by the modal manager: runFieldDialog enters its
    // modal state with deletion on dismissal.
    auto* dialog =
        new juce::AlertWindow (dialogs::renameTitle, juce::String::formatted (dialogs::renameMessage, slot),
                               juce::MessageBoxIconType::QuestionIcon);
    // The field starts with the slot's current name, so accepting it unchanged renames the slot to
    // what it already was.
    dialog->addTextEditor (dialogs::nameField, processor.getSlotName (slot), dialogs::nameLabel);
    dialog->addButton (dialogs::ok, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (dialog, dialogs::nameField,
                    [slot] (TopPanel& panel, int result, juce::AlertWindow& answered)
                    {
                        // Cancel, Escape or any result other than accepted leaves the slot
                        // untouched.
                        if (result != dialogs::accepted)
                            return;
                        // A blank name keeps the one the slot has.
                        const auto name = answered.getTextEditorContents (dialogs::nameField).trim();
                        if (name.isNotEmpty())
                            panel.processor.renameSlot (slot, name);
                    });
}

void TopPanel::promptDestinationSlot (const juce::String& title, std::function<void (int)> onChosen)
{
    // The field is pre-filled with the slot that defaultDestinationSlot picks from the bank as it
    // is now; the user may type any other.
    const int proposed = kelm::topbar::defaultDestinationSlot (kelm::topbar::readBank (processor));
    auto* dialog =
        new juce::AlertWindow (title, dialogs::destinationMessage, juce::MessageBoxIconType::QuestionIcon);
    dialog->addTextEditor (dialogs::slotField, juce::String (proposed), {});
    dialog->addButton (dialogs::ok, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (
        dialog, dialogs::slotField,
        [onChosen = std::move (onChosen)] (TopPanel& panel, int result, juce::AlertWindow& answered)
        {
            // Nothing is chosen on cancel, and the chooser's callback is never called then.
            if (result != dialogs::accepted)
                return;
            const int slot =
                kelm::topbar::parseSlotField (answered.getTextEditorContents (dialogs::slotField));
            // A typed value that does not parse to a bank slot is dropped silently, with no
            // warning.
            if (! kelm::topbar::isBankSlot (slot))
                return;
            if (! panel.isSlotOccupied (slot))
            {
                // An empty destination is used at once.
                onChosen (slot);
                return;
            }
            // onChosen is copied into the confirmation's callback because that callback runs
            // later, after this lambda has returned.
            panel.confirmOverwrite (slot, [onChosen, slot] (TopPanel&) { onChosen (slot); });
        });
}

//==============================================================================
void TopPanel::onCopyClicked()
{
    // Copying needs a present preset; an empty bank slot leaves the clipboard as it was.
    if (! isCurrentPresetPresent())
        return;
    // An empty serialisation is not copied, so a failed conversion never clears what the clipboard
    // held.
    const auto text = processor.slotToXmlString (processor.getCurrentSlot());
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (text);
}

void TopPanel::onPasteClicked()
{
    // An empty clipboard, or one with no text, ends the paste without a message.
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    if (text.isEmpty())
        return;
    // A quick look only; the import decides whether the text really is a preset.
    if (! text.contains ("<" + kelm::stateIds::slot.toString()))
    {
        // Text without a slot element tag is refused here, before the destination prompt opens.
        showWarning (dialogs::pasteTitle, juce::String::fromUTF8 (dialogs::pasteNoPreset));
        return;
    }

    // The prompt calls back only while this panel exists.
    promptDestinationSlot (dialogs::pasteDestinationTitle,
                           [this, text] (int slot)
                           {
                               // The text is captured by value, so what the clipboard holds by the
                               // time the slot is chosen does not matter.
                               juce::String reason;
                               // Only a successful import loads the slot; on failure the warning
                               // is built by failureText from the import's reason, with the
                               // pasteRejected text as fallback.
                               if (processor.importSlotFromXmlString (slot, text, &reason))
                                   loadSlot (slot);
                               else
                                   showWarning (dialogs::pasteTitle, kelm::topbar::failureText (
                                                                         "", reason, dialogs::pasteRejected));
                           });
}

//==============================================================================
void TopPanel::launchFileChooser (const FileChooserRequest& request,
                                  std::function<void (TopPanel&, const juce::File&)> onChosen)
{
    // finish is the single exit for both the real chooser and the replacement hook.
    auto finish = [panel = juce::Component::SafePointer<TopPanel> (this),
                   onChosen = std::move (onChosen)] (const juce::File& file)
    {
        // A cancelled chooser gives an empty File, which ends the action without touching the
        // remembered folder.
        if (panel == nullptr || file == juce::File())
            return;
        // The folder is remembered on the panel and in the app preferences before the action runs,
        // so it is kept even when the action then fails.
        panel->lastDir = file.getParentDirectory();
        kelm::storeLastFileChooserDir (kelm::getAppPrefs(), panel->lastDir);
        onChosen (*panel, file);
    };

    // One chooser at a time: a new one closes the one in flight.
    fileChooser.reset();
    // With chooseFileInstead set, the file is obtained at once, but finish still runs on a later
    // message-loop turn, as it does after a real chooser.
    if (chooseFileInstead)
    {
        juce::MessageManager::callAsync ([finish, file = chooseFileInstead (request)] { finish (file); });
        return;
    }

    // The chooser is kept as a member so it outlives this call while it is open. It uses the
    // native dialog, does not treat file packages as folders and has no parent component.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile,
                                                       dialogs::chooserFilter, true, false, nullptr);
    fileChooser->launchAsync (request.flags,
                              [finish] (const juce::FileChooser& chooser) { finish (chooser.getResult()); });
}

juce::File TopPanel::chooserFolder() const
{
    // The starting folder is derived from the last folder a chooser returned.
    return kelm::chooserStartFolder (lastDir);
}

void TopPanel::onImportClicked()
{
    // Import picks the file first and the destination slot second, so a cancelled chooser never
    // asks for a slot.
    launchFileChooser ({ dialogs::importPresetChooser, chooserFolder(), openFlags },
                       [] (TopPanel& panel, const juce::File& file)
                       {
                           panel.promptDestinationSlot (
                               dialogs::importDestinationTitle,
                               [&panel, file] (int slot)
                               {
                                   juce::String reason;
                                   // A successful import loads the slot; a failed one leaves the
                                   // bank as it was and shows the reason.
                                   if (panel.processor.importSlotFromFile (slot, file, &reason))
                                       panel.loadSlot (slot);
                                   else
                                       panel.showWarning (dialogs::importPresetTitle,
                                                          kelm::topbar::failureText (
                                                              "", reason, dialogs::importPresetRejected));
                               });
                       });
}

void TopPanel::onExportClicked()
{
    // Only a present preset can be exported, so an empty bank slot does nothing.
    if (! isCurrentPresetPresent())
        return;
    const int slot = processor.getCurrentSlot();
    // The proposed file name comes from the slot's name via exportFileName and sits in the
    // remembered folder.
    const auto initialFile =
        chooserFolder().getChildFile (kelm::topbar::exportFileName (slot, processor.getSlotName (slot)));
    launchFileChooser ({ dialogs::exportPresetChooser, initialFile, saveFlags },
                       [slot] (TopPanel& panel, const juce::File& file)
                       {
                           juce::String reason;
                           // The slot was captured when the chooser opened, so a later change of
                           // the current slot does not change what is written.
                           if (! panel.processor.exportSlotToFile (slot, file, &reason))
                               panel.showWarning (dialogs::exportPresetTitle,
                                                  kelm::topbar::failureText (dialogs::exportFailed, reason,
                                                                             dialogs::exportFailedUnknown));
                       });
}

void TopPanel::onImportBankClicked()
{
    // Both bank choosers start on the default bank file name in the remembered folder.
    const auto initialFile = chooserFolder().getChildFile (kelm::presets::defaultBankFileName);
    launchFileChooser (
        { dialogs::importBankChooser, initialFile, openFlags },
        [] (TopPanel& panel, const juce::File& file)
        {
            // The confirmation reports how many slots are occupied now, since all of them are
            // replaced.
            const auto message =
                juce::String::formatted (dialogs::replaceBankMessage, panel.processor.getNumOccupiedSlots());
            // This box runs after the chooser and is answered later still, so it takes its own
            // SafePointer rather than trusting the reference it was given.
            juce::AlertWindow::showOkCancelBox (
                juce::MessageBoxIconType::WarningIcon, dialogs::replaceBankTitle, message, dialogs::replace,
                dialogs::cancel, &panel,
                juce::ModalCallbackFunction::create (
                    [safePanel = juce::Component::SafePointer<TopPanel> (&panel), file] (int result)
                    {
                        if (safePanel == nullptr || result != dialogs::accepted)
                            return;
                        // A file that is not a bank changes nothing.
                        juce::String reason;
                        if (! safePanel->processor.importBankFromFile (file, &reason))
                            safePanel->showWarning (
                                dialogs::importBankTitle,
                                kelm::topbar::failureText ("", reason, dialogs::importBankRejected));
                    }));
        });
}

void TopPanel::onExportBankClicked()
{
    // An overwrite of an existing file is confirmed by the chooser itself through saveFlags, not
    // by a box of the panel's own.
    const auto initialFile = chooserFolder().getChildFile (kelm::presets::defaultBankFileName);
    launchFileChooser ({ dialogs::exportBankChooser, initialFile, saveFlags },
                       [] (TopPanel& panel, const juce::File& file)
                       {
                           juce::String reason;
                           if (! panel.processor.exportBankToFile (file, &reason))
                               panel.showWarning (dialogs::exportBankTitle,
                                                  kelm::topbar::failureText (dialogs::exportFailed, reason,
                                                                             dialogs::exportFailedUnknown));
                       });
}
