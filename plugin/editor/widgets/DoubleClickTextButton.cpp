#include "editor/widgets/DoubleClickTextButton.h"

void DoubleClickTextButton::mouseDoubleClick (const juce::MouseEvent&)
{
    // The framework still delivers mouse events to a disabled button.
    if (isEnabled() && onDoubleClick)
        onDoubleClick();
}

bool DoubleClickTextButton::hitTest (int x, int y)
{
    if (passThroughTest && passThroughTest ({ x, y }))
        return false;

    return juce::TextButton::hitTest (x, y);
}
