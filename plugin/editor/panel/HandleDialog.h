#pragma once

#include "editor/panel/ValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kelm::panel
{
/** Opens the dialog that types a handle's values, asynchronously, centred on the editor
    holding `owner`: one field per value of `fields`, each opening with its text of
    `shown`, and OK and Cancel. OK reads the fields (edit::readHandleFields); when a text
    is refused the dialog stays open with the field and the reason in its message and that
    field focused, and otherwise it closes and `onAccepted` gets the values to write.
    Cancel and Escape close it writing nothing. The dialog may outlive `owner`, so
    `onAccepted` must not rely on it. */
void openHandleDialog (juce::Component& owner, const edit::HandleFields& fields,
                       const juce::StringArray& shown,
                       std::function<void (const std::vector<edit::SliderWrite>&)> onAccepted);
} // namespace kelm::panel
