/*
 * Shows a modal dialog that asks for a preset slot and a name, prefilled with the first empty slot
 * and a default name for it. Save runs saveAs, which parses the slot text, stores the processor
 * state in that slot, applies a non-blank name, marks the slot as current and sends a change
 * message. SafePointers to the panel and the dialog let the modal callback and the delayed focus
 * call do nothing once either component is gone.
 */
#include "TopPanel.h"

#include <limits>

// The Save As dialog of the top bar and the rules it reads its fields with.
namespace
{
namespace texts
{
constexpr const char* saveAsTitle = "Save preset as...";
constexpr const char* saveAsMessage = "Pick a slot (1-127) and a name.";
constexpr const char* saveAsSlotField = "slot";
constexpr const char* saveAsSlotLabel = "Slot (1-127):";
constexpr const char* saveAsNameField = "name";
constexpr const char* saveAsNameLabel = "Name:";
constexpr const char* saveAsSave = "Save";
constexpr const char* saveAsCancel = "Cancel";
} // namespace texts

namespace saveAsChoice
{
constexpr int save = 1;
constexpr int cancel = 0;
} // namespace saveAsChoice

/** How long the Save As dialog waits before its name field takes the keyboard focus. */
constexpr int nameFocusDelayMs = 150;
} // namespace

namespace kelm::topbar
{
// Reads an optional sign and a run of digits after leading whitespace, and stops at the first
// other character. "  +42x" gives 42, "-5" gives -5, text without digits gives 0, and
// "99999999999" saturates to 2147483647.
int parseSlotField (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 value = 0;
    // Capping at INT_MAX on every digit keeps value * 10 far below the int64 range, so long digit
    // runs cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    return (int) (negative ? -value : value);
}

// Returns the lowest slot from 1 to numSlots whose child is not valid; when every slot is taken it
// falls back to slot 1.
int defaultSaveAsSlot (const KelmAudioProcessor& processor)
{
    for (int slot = 1; slot <= presets::numSlots; ++slot)
        if (! processor.findSlotChild (slot).isValid())
            return slot;
    return 1;
}
} // namespace kelm::topbar

//==============================================================================
void TopPanel::onSaveAsClicked()
{
    const int slot = kelm::topbar::defaultSaveAsSlot (processor);
    auto* dialog = new juce::AlertWindow (texts::saveAsTitle, texts::saveAsMessage,
                                          juce::MessageBoxIconType::QuestionIcon);
    dialog->addTextEditor (texts::saveAsSlotField, juce::String (slot), texts::saveAsSlotLabel);
    // The suggested name is the prefix followed by the suggested slot number, so slot 3 gives the
    // prefix plus "3".
    dialog->addTextEditor (texts::saveAsNameField, kelm::presets::defaultSlotNamePrefix + juce::String (slot),
                           texts::saveAsNameLabel);
    // Return triggers Save and Escape triggers Cancel, so both keys close the dialog with a known
    // result code.
    dialog->addButton (texts::saveAsSave, saveAsChoice::save, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (texts::saveAsCancel, saveAsChoice::cancel, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    // The final true asks JUCE to delete the dialog when it is dismissed, so the panel never owns
    // or frees it.
    dialog->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [panel = juce::Component::SafePointer<TopPanel> (this), safeDialog] (int result)
            {
                // The dialog is deleted only after this returns.
                if (result != saveAsChoice::save || panel == nullptr || safeDialog == nullptr)
                    return;
                panel->saveAs (safeDialog->getTextEditorContents (texts::saveAsSlotField),
                               safeDialog->getTextEditorContents (texts::saveAsNameField));
            }),
        true);

    // Moves the keyboard focus to the name field after a short delay; the null check covers a
    // dialog that was dismissed before the timer fired.
    juce::Timer::callAfterDelay (nameFocusDelayMs,
                                 [safeDialog]
                                 {
                                     if (safeDialog == nullptr)
                                         return;
                                     if (auto* name = safeDialog->getTextEditor (texts::saveAsNameField))
                                         name->grabKeyboardFocus();
                                 });
}

// Slot text outside 1 to numSlots, such as "0", "200" or "abc", returns without saving anything.
void TopPanel::saveAs (const juce::String& slotField, const juce::String& name)
{
    const int slot = kelm::topbar::parseSlotField (slotField);
    if (slot < 1 || slot > kelm::presets::numSlots)
        return;

    processor.saveToSlot (slot);
    // A blank or whitespace-only name skips the rename and keeps whatever name the slot has after
    // saveToSlot.
    const auto trimmed = name.trim();
    if (trimmed.isNotEmpty())
        processor.renameSlot (slot, trimmed);
    // Passing nullptr as the undo manager means setting the current slot cannot be undone.
    processor.presetBank.setProperty (kelm::stateIds::currentSlot, slot, nullptr);
    processor.sendChangeMessage();
}
