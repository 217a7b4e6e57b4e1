#include "editor/widgets/DialogPlacement.h"

namespace kelm::widgets
{
juce::Rectangle<int> dialogPlacement (juce::Rectangle<int> editorOnScreen, juce::Rectangle<int> userArea,
                                      juce::Point<int> dialogSize) noexcept
{
    const auto centred =
        juce::Rectangle<int> (dialogSize.x, dialogSize.y).withCentre (editorOnScreen.getCentre());
    // The right and bottom edges first, so that the left and top win when it does not fit.
    const int x =
        juce::jmax (userArea.getX(), juce::jmin (centred.getX(), userArea.getRight() - dialogSize.x));
    const int y =
        juce::jmax (userArea.getY(), juce::jmin (centred.getY(), userArea.getBottom() - dialogSize.y));
    return centred.withPosition (x, y);
}
} // namespace kelm::widgets
