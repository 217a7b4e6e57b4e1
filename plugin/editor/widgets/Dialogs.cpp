/*
 * Works out where a dialog goes and opens it there. runDialog takes the screen bounds of the
 * owner's editor from dialogCentre and places the dialog over them with placeDialog. It then
 * enters the modal state and places the dialog again. focusFieldWhenShown works on its own: it
 * focuses a text field after a timer, if the dialog still exists by then.
 */
#include "editor/widgets/Dialogs.h"

#include "editor/widgets/DialogPlacement.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelm::widgets
{
juce::Rectangle<int> dialogCentre (const juce::Component& owner)
{
    const juce::Component* editor = owner.findParentComponentOfClass<juce::AudioProcessorEditor>();
    return (editor != nullptr ? editor : &owner)->getScreenBounds();
}

void placeDialog (juce::Component& dialog, juce::Rectangle<int> centreOn)
{
    // When no display holds the rectangle, the dialog keeps whatever bounds it already had.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (centreOn))
        dialog.setBounds (
            dialogPlacement (centreOn, display->userArea, { dialog.getWidth(), dialog.getHeight() }));
}

void runDialog (juce::AlertWindow* dialog, juce::Component& owner, std::function<void (int)> onResult)
{
    const auto centreOn = dialogCentre (owner);
    placeDialog (*dialog, centreOn);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    placeDialog (*dialog, centreOn); // showing lays the dialog out once more, around its centre
}

void focusFieldWhenShown (juce::AlertWindow& dialog, const juce::String& field)
{
    juce::Timer::callAfterDelay (
        fieldFocusDelayMs,
        [safeDialog = juce::Component::SafePointer<juce::AlertWindow> (&dialog), field]
        {
            // The SafePointer reads null once the dialog has been deleted, for example when it is
            // dismissed before the delay runs out.
            if (safeDialog == nullptr)
                return;
            if (auto* editor = safeDialog->getTextEditor (field))
                editor->grabKeyboardFocus();
        });
}
} // namespace kelm::widgets
