#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A text button with a double-click callback and an optional pass-through hit test.
    The framework delivers a double-click after the second click's press and release, so
    the button's ordinary click action has run twice by the time `onDoubleClick` runs. */
class DoubleClickTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** Called on a double-click, unless the button is disabled. */
    std::function<void()> onDoubleClick;
    /** Returns true for the points (button coordinates) where a click should fall
        through to whatever lies below the button. */
    std::function<bool (juce::Point<int>)> passThroughTest;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleClickTextButton)
};
