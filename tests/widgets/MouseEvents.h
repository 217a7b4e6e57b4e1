#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events for driving a component directly, without a window: the desktop's main
    mouse source, the component as both event and originating component. */
namespace kelm::test
{
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys leftButtonWithShift{ juce::ModifierKeys::leftButtonModifier
                                                     | juce::ModifierKeys::shiftModifier };

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             clicks,
             false };
}
} // namespace kelm::test
