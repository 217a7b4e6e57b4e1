/*
 * Builds and runs the dialog for typing a handle's values: one text editor per parameter of
 * `fields`, named and labelled by edit::fieldLabel and opened with the text of `shown` at the same
 * index, then OK and Cancel. OK's handler reads every field through edit::readHandleFields. A
 * refusal rewrites the message, places the dialog again and focuses the refused field. Success
 * stores the writes in a shared answer and ends the modal state. runDialog's callback passes that
 * answer to `onAccepted` only for the accepted result.
 */
#include "editor/panel/HandleDialog.h"

#include "editor/widgets/Dialogs.h"

#include <memory>

namespace kelm::panel
{
namespace
{
/** Every text is UTF-8. */
namespace texts
{
constexpr const char* titleEnd = " values";
constexpr const char* hint = "Units may be left out: 2k is 2000 Hz, -3 is -3 dB.";
constexpr const char* ok = "OK";
constexpr const char* cancel = "Cancel";
} // namespace texts

// Result codes tied to the two buttons; OK's handler also ends the modal state with `accepted`,
// which the runDialog callback tests.
constexpr int accepted = 1;
constexpr int dismissed = 0;
} // namespace

void openHandleDialog (juce::Component& owner, const edit::HandleFields& fields,
                       const juce::StringArray& shown,
                       std::function<void (const std::vector<edit::SliderWrite>&)> onAccepted)
{
    auto* dialog = new juce::AlertWindow (fields.name + texts::titleEnd, juce::String::fromUTF8 (texts::hint),
                                          juce::MessageBoxIconType::NoIcon);
    juce::StringArray names;
    for (const auto param : fields.params)
    {
        const auto label = edit::fieldLabel (param);
        // names grows by one per field, so names.size() is this field's own index into `shown`.
        dialog->addTextEditor (label, shown[names.size()], label);
        names.add (label);
    }
    // Return presses OK and Escape presses Cancel.
    dialog->addButton (texts::ok, accepted, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (texts::cancel, dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    // OK closes the dialog only when every field reads; the answer waits here for the
    // dialog's result.
    auto answer = std::make_shared<std::vector<edit::SliderWrite>>();
    // This handler takes over OK's click, so the dialog closes on OK only through the
    // exitModalState below, after every field has read.
    if (auto* okButton = dialog->getButton (texts::ok))
        okButton->onClick = [safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog), fields,
                             shown, names, answer]
        {
            // The SafePointer reads null once the dialog has been deleted, so a late click does
            // nothing.
            if (safeDialog == nullptr)
                return;
            juce::StringArray typed;
            for (const auto& name : names)
                typed.add (safeDialog->getTextEditorContents (name));

            auto read = edit::readHandleFields (fields, typed, shown);
            if (read.problem.isNotEmpty())
            {
                // The screen bounds are taken before the message changes, so placeDialog can keep
                // the dialog where it was.
                const auto centre = safeDialog->getScreenBounds();
                safeDialog->setMessage (read.problem);
                // A longer message may grow the dialog; it stays where it was, on screen.
                widgets::placeDialog (*safeDialog, centre);
                // problemField indexes names, and each editor is found by its label.
                if (auto* field = safeDialog->getTextEditor (names[read.problemField]))
                    field->grabKeyboardFocus();
                return;
            }
            *answer = std::move (read.writes);
            safeDialog->exitModalState (accepted);
        };

    // The callback holds its own copy of the shared answer, so the writes stored by OK are still
    // there when the result arrives.
    widgets::runDialog (dialog, owner,
                        [answer, onAccepted = std::move (onAccepted)] (int result)
                        {
                            if (result == accepted)
                                onAccepted (*answer);
                        });
    // With no fields there is no editor to focus.
    if (! names.isEmpty())
        widgets::focusFieldWhenShown (*dialog, names[0]);
}
} // namespace kelm::panel
