/*
 * Turns the preset menu's Save, Save As and Rename items, and the destination-slot prompt used by
 * paste and import, into dialogs whose answers arrive later in callbacks. Each callback holds a
 * weak reference to these actions and does nothing once they are gone. Writing into an occupied
 * slot goes through confirmOverwrite first, while an empty slot is written at once. The two alert
 * builders at the top also serve PresetExchange.cpp, and lastDir is seeded here from the app
 * preferences for the file choosers there.
 */
#include "editor/topbar/PresetActions.h"

#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/PresetDialogTexts.h"
#include "editor/topbar/ProcessorBank.h"
#include "editor/widgets/Dialogs.h"

// Storing and naming slots: Save, Save As, Rename and the destination prompt, with the
// dialogs and confirmations they run. The exchange of presets and banks is in
// PresetExchange.cpp.
namespace dialogs = kelm::topbar::dialogs;

namespace kelm::topbar
{
juce::AlertWindow* makeConfirmation (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, const char* ok, const char* cancel)
{
    // The window is returned unowned; every caller in this file hands it straight to runDialog.
    auto* dialog = new juce::AlertWindow (title, message, icon);
    dialog->addButton (juce::String::fromUTF8 (ok), dialogs::accepted,
                       juce::KeyPress (juce::KeyPress::returnKey));
    // Return gives accepted (1) and Escape gives dismissed (0), so callers need to test only for
    // accepted.
    dialog->addButton (juce::String::fromUTF8 (cancel), dialogs::dismissed,
                       juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

juce::AlertWindow* makeMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                const juce::String& message)
{
    auto* dialog = new juce::AlertWindow (title, message, icon);
    // Both keys press the one button, so a message always answers dismissed (0); showWarning
    // ignores the result anyway.
    dialog->addButton (dialogs::ok, dialogs::dismissed, juce::KeyPress (juce::KeyPress::returnKey),
                       juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}
} // namespace kelm::topbar

PresetActions::PresetActions (KelmAudioProcessor& p, juce::Component& ownerComponent)
    : processor (p)
    , owner (ownerComponent)
{
    // Seeds lastDir from the folder launchFileChooser stored in the preferences. It goes through
    // the same start-folder rule as chooserFolder, so a stored folder that is gone is not kept.
    lastDir = kelm::chooserStartFolder (kelm::readLastFileChooserDir (kelm::getAppPrefs(), {}));
}

bool PresetActions::isSlotOccupied (int slot) const
{
    // Occupied means the processor finds a valid state child for the slot; this decides whether a
    // write needs the Overwrite confirmation.
    return processor.findSlotChild (slot).isValid();
}

bool PresetActions::isCurrentPresetPresent() const
{
    const int current = processor.getCurrentSlot();
    // Slot 0 counts as present without a lookup, so copy and export work on it even though it is
    // not a bank slot.
    return current == 0 || isSlotOccupied (current);
}

void PresetActions::loadFilledSlot (int slot)
{
    // With no loadSlot set, a pasted or imported slot is stored but not loaded.
    if (loadSlot)
        loadSlot (slot);
}

//==============================================================================
void PresetActions::runFieldDialog (juce::AlertWindow* dialog, const char* focusField,
                                    std::function<void (PresetActions&, int, juce::AlertWindow&)> onAnswer)
{
    // Taken before runDialog so the callback can tell whether the window itself was deleted before
    // the answer arrived.
    const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    // A dialog can outlive the editor; its answer then changes nothing.
    kelm::widgets::runDialog (dialog, owner,
                              [actions = juce::WeakReference<PresetActions> (this), safeDialog,
                               onAnswer = std::move (onAnswer)] (int result)
                              {
                                  // The dialog is deleted only after this returns.
                                  if (actions != nullptr && safeDialog != nullptr)
                                      onAnswer (*actions, result, *safeDialog);
                              });

    // Done after runDialog has the dialog: Save As focuses the name field, the destination prompt
    // the slot field.
    kelm::widgets::focusFieldWhenShown (*dialog, focusField);
}

void PresetActions::confirmOverwrite (int slot, std::function<void (PresetActions&)> onConfirmed)
{
    // For slot 12 named Bass this gives: Overwrite slot 12 ("Bass")?
    const auto message = juce::String::formatted (dialogs::overwriteMessageStart, slot)
                         + processor.getSlotName (slot) + dialogs::overwriteMessageEnd;
    kelm::widgets::runDialog (kelm::topbar::makeConfirmation (juce::MessageBoxIconType::QuestionIcon,
                                                              dialogs::overwriteTitle, message,
                                                              dialogs::overwrite, dialogs::cancel),
                              owner,
                              [actions = juce::WeakReference<PresetActions> (this),
                               onConfirmed = std::move (onConfirmed)] (int result)
                              {
                                  // Only the Overwrite button (accepted, 1) runs onConfirmed;
                                  // Cancel, Escape or vanished actions leave the slot untouched.
                                  if (actions != nullptr && result == dialogs::accepted)
                                      onConfirmed (*actions);
                              });
}

void PresetActions::showWarning (const char* title, const juce::String& message)
{
    // The empty callback ignores the result, since a warning has only one answer.
    kelm::widgets::runDialog (kelm::topbar::makeMessage (juce::MessageBoxIconType::WarningIcon,
                                                         juce::String::fromUTF8 (title), message),
                              owner, [] (int) {});
}

//==============================================================================
void PresetActions::save()
{
    const int slot = processor.getCurrentSlot();
    // A current slot outside the bank, such as slot 0, makes Save do nothing, without a message.
    if (! kelm::topbar::isBankSlot (slot))
        return;
    if (! isSlotOccupied (slot))
    {
        processor.saveToSlot (slot);
        return;
    }
    // The slot is captured now, so the save still goes to it even if the current slot changes
    // while the confirmation is open.
    confirmOverwrite (slot, [slot] (PresetActions& actions) { actions.processor.saveToSlot (slot); });
}

void PresetActions::saveAs()
{
    // The proposed slot comes from the bank's contents, and the name field is prefilled with the
    // default prefix plus that number. The name does not follow if the user edits the slot field.
    const int slot = kelm::topbar::defaultSaveAsSlot (kelm::topbar::readBank (processor));
    auto* dialog = new juce::AlertWindow (dialogs::saveAsTitle, dialogs::saveAsMessage,
                                          juce::MessageBoxIconType::QuestionIcon);
    dialog->addTextEditor (dialogs::slotField, juce::String (slot), dialogs::saveAsSlotLabel);
    dialog->addTextEditor (dialogs::nameField, kelm::presets::defaultSlotNamePrefix + juce::String (slot),
                           dialogs::nameLabel);
    dialog->addButton (dialogs::saveAsSave, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (dialog, dialogs::nameField,
                    [] (PresetActions& actions, int result, juce::AlertWindow& answered)
                    {
                        // Both fields are read here, while the dialog still exists; cancelling
                        // discards them.
                        if (result == dialogs::accepted)
                            actions.saveAsTyped (answered.getTextEditorContents (dialogs::slotField),
                                                 answered.getTextEditorContents (dialogs::nameField));
                    });
}

void PresetActions::saveAsTyped (const juce::String& slotField, const juce::String& name)
{
    const int slot = kelm::topbar::parseSlotField (slotField);
    // A slot field that parses to anything isBankSlot rejects ends Save As silently, with no
    // warning.
    if (! kelm::topbar::isBankSlot (slot))
        return;

    // Trimmed once and captured by value, so the confirmation stores exactly the name typed.
    const auto trimmed = name.trim();
    // Replacing a stored preset cannot be undone: an occupied slot asks first.
    if (! isSlotOccupied (slot))
    {
        storeAs (slot, trimmed);
        return;
    }
    confirmOverwrite (slot, [slot, trimmed] (PresetActions& actions) { actions.storeAs (slot, trimmed); });
}

void PresetActions::storeAs (int slot, const juce::String& name)
{
    // Saving makes the slot current and tells the listeners.
    processor.saveToSlot (slot);
    // Renaming follows saving so the name lands on the slot just filled; an empty name keeps
    // whatever name saving gave it.
    if (name.isNotEmpty())
        processor.renameSlot (slot, name);
}

void PresetActions::rename()
{
    const int slot = processor.getCurrentSlot();
    // Rename needs an occupied bank slot; for slot 0 or an empty slot no dialog opens.
    if (! kelm::topbar::isBankSlot (slot) || ! isSlotOccupied (slot))
        return;

    auto* dialog =
        new juce::AlertWindow (dialogs::renameTitle, juce::String::formatted (dialogs::renameMessage, slot),
                               juce::MessageBoxIconType::QuestionIcon);
    // Prefilled with the slot's current name, so accepting unchanged renames it to the same text.
    dialog->addTextEditor (dialogs::nameField, processor.getSlotName (slot), dialogs::nameLabel);
    dialog->addButton (dialogs::ok, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (dialog, dialogs::nameField,
                    [slot] (PresetActions& actions, int result, juce::AlertWindow& answered)
                    {
                        if (result != dialogs::accepted)
                            return;
                        // A blank name keeps the one the slot has.
                        const auto name = answered.getTextEditorContents (dialogs::nameField).trim();
                        if (name.isNotEmpty())
                            actions.processor.renameSlot (slot, name);
                    });
}

void PresetActions::promptDestinationSlot (const juce::String& title, std::function<void (int)> onChosen)
{
    // Only a proposal: the user may type any slot, and it is checked when the answer arrives.
    const int proposed = kelm::topbar::defaultDestinationSlot (kelm::topbar::readBank (processor));
    auto* dialog =
        new juce::AlertWindow (title, dialogs::destinationMessage, juce::MessageBoxIconType::QuestionIcon);
    dialog->addTextEditor (dialogs::slotField, juce::String (proposed), {});
    dialog->addButton (dialogs::ok, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (
        dialog, dialogs::slotField,
        [onChosen = std::move (onChosen)] (PresetActions& actions, int result, juce::AlertWindow& answered)
        {
            if (result != dialogs::accepted)
                return;
            const int slot =
                kelm::topbar::parseSlotField (answered.getTextEditorContents (dialogs::slotField));
            // An unparsable or out-of-range slot drops the paste or import without a message.
            if (! kelm::topbar::isBankSlot (slot))
                return;
            if (! actions.isSlotOccupied (slot))
            {
                onChosen (slot);
                return;
            }
            // onChosen is copied into the confirmation's callback because this lambda and its
            // dialog are gone by the time Overwrite is pressed.
            actions.confirmOverwrite (slot, [onChosen, slot] (PresetActions&) { onChosen (slot); });
        });
}
