#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelm::widgets
{
/** Where a dialog of `dialogSize` opens: centred on the editor's bounds on the screen,
    then moved as little as needed to lie within the display's `userArea`; a dialog
    larger than that area keeps its top-left corner at the area's, so its title is never
    above the screen's top. */
juce::Rectangle<int> dialogPlacement (juce::Rectangle<int> editorOnScreen, juce::Rectangle<int> userArea,
                                      juce::Point<int> dialogSize) noexcept;
} // namespace kelm::widgets
