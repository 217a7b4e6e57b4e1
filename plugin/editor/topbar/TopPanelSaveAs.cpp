/*
 * runFieldDialog takes ownership of a prepared AlertWindow and enters its modal state with
 * deletion on dismissal. It delivers the button result and the window to onAnswer only while both
 * the panel and the window still exist. Save As builds a slot field and a name field and hands the
 * answer to saveAs, which checks the slot and confirms an overwrite. It then ends in storeAs,
 * which saves first and renames second.
 */
#include "editor/topbar/TopPanel.h"
#include "editor/topbar/TopPanelDialogs.h"

// The top bar's dialogs with text fields: how they run, and the Save As dialog with the
// rules it reads its fields with.
namespace dialogs = kelm::topbar::dialogs;

//==============================================================================
void TopPanel::runFieldDialog (juce::AlertWindow* dialog, const char* focusField,
                               std::function<void (TopPanel&, int, juce::AlertWindow&)> onAnswer)
{
    // The pointer is taken before the modal state starts, so both callbacks below can tell when
    // the window is gone.
    const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    // A dialog can outlive the editor; its answer then changes nothing.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [panel = juce::Component::SafePointer<TopPanel> (this), safeDialog,
                                  onAnswer = std::move (onAnswer)] (int result)
                                 {
                                     // The dialog is deleted only after this returns.
                                     if (panel != nullptr && safeDialog != nullptr)
                                         onAnswer (*panel, result, *safeDialog);
                                 }),
                             true);

    // Focus is moved into the named field after a delay. The dialog may have been dismissed by
    // then, which is why it is checked again.
    juce::Timer::callAfterDelay (dialogs::fieldFocusDelayMs,
                                 [safeDialog, focusField]
                                 {
                                     if (safeDialog == nullptr)
                                         return;
                                     // A focusField that names no field on this dialog is ignored.
                                     if (auto* field = safeDialog->getTextEditor (focusField))
                                         field->grabKeyboardFocus();
                                 });
}

void TopPanel::onSaveAsClicked()
{
    // The proposed slot comes from defaultSaveAsSlot on the bank as it is now. The default name is
    // derived from that number only and does not follow a slot typed in later.
    const int slot = kelm::topbar::defaultSaveAsSlot (kelm::topbar::readBank (processor));
    auto* dialog = new juce::AlertWindow (dialogs::saveAsTitle, dialogs::saveAsMessage,
                                          juce::MessageBoxIconType::QuestionIcon);
    dialog->addTextEditor (dialogs::slotField, juce::String (slot), dialogs::saveAsSlotLabel);
    dialog->addTextEditor (dialogs::nameField, kelm::presets::defaultSlotNamePrefix + juce::String (slot),
                           dialogs::nameLabel);
    dialog->addButton (dialogs::saveAsSave, dialogs::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (dialogs::cancel, dialogs::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    runFieldDialog (dialog, dialogs::nameField,
                    [] (TopPanel& panel, int result, juce::AlertWindow& answered)
                    {
                        // Both fields are read before the window is deleted, because it goes away
                        // only after the modal callback returns.
                        if (result == dialogs::accepted)
                            panel.saveAs (answered.getTextEditorContents (dialogs::slotField),
                                          answered.getTextEditorContents (dialogs::nameField));
                    });
}

void TopPanel::saveAs (const juce::String& slotField, const juce::String& name)
{
    const int slot = kelm::topbar::parseSlotField (slotField);
    // The slot is checked against 1 to numSlots, so slot 0 and anything that does not parse to
    // that range end the save silently.
    if (slot < 1 || slot > kelm::presets::numSlots)
        return;

    // The name is trimmed here, so a name of spaces only counts as empty and keeps the slot's
    // name.
    const auto trimmed = name.trim();
    // Replacing a stored preset cannot be undone: an occupied slot asks first.
    if (! isSlotOccupied (slot))
    {
        storeAs (slot, trimmed);
        return;
    }
    // The slot and the trimmed name are captured by value, so the confirmation writes exactly what
    // the dialog was answered with.
    confirmOverwrite (slot, [slot, trimmed] (TopPanel& panel) { panel.storeAs (slot, trimmed); });
}

void TopPanel::storeAs (int slot, const juce::String& name)
{
    // Saving makes the slot current and tells the listeners.
    processor.saveToSlot (slot);
    // The rename comes after the save, so it applies to the preset just stored; an empty name
    // leaves whatever name the save gave the slot.
    if (name.isNotEmpty())
        processor.renameSlot (slot, name);
}
