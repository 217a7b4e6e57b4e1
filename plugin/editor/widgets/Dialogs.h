#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelm::widgets
{
/** The bounds on the screen a dialog is centred on: those of the editor holding `owner`,
    or of `owner` itself outside an editor. */
juce::Rectangle<int> dialogCentre (const juce::Component& owner);

/** Puts `dialog` where dialogPlacement puts it over `centreOn`, inside the display that
    shows `centreOn`. */
void placeDialog (juce::Component& dialog, juce::Rectangle<int> centreOn);

/** Opens `dialog`, which it takes over, modally and asynchronously where dialogPlacement
    puts it over the editor holding `owner` (over `owner` itself outside an editor). The
    dialog deletes itself when dismissed, after `onResult` has had its result. */
void runDialog (juce::AlertWindow* dialog, juce::Component& owner, std::function<void (int)> onResult);

/** How long a dialog waits before its text field takes the keyboard focus. */
inline constexpr int fieldFocusDelayMs = 150;

/** Gives the dialog's text field `field` the keyboard focus once the dialog is shown
    (fieldFocusDelayMs later), if the dialog is still there. */
void focusFieldWhenShown (juce::AlertWindow& dialog, const juce::String& field);
} // namespace kelm::widgets
