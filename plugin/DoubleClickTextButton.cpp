/*
 * A text button that reports double-clicks through a callback and lets chosen points fall through
 * to components beneath it.
 */
#include "DoubleClickTextButton.h"

void DoubleClickTextButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

bool DoubleClickTextButton::hitTest (int x, int y)
{
    if (passThroughTest && passThroughTest ({ x, y }))
        return false;

    return juce::TextButton::hitTest (x, y);
}
