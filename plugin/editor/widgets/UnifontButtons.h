#pragma once

#include "editor/widgets/DoubleClickTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button whose text is drawn in the Unifont face, sized to the button. When the
    text shows nothing in that face (empty, or only characters the face lacks) it draws
    a vector power symbol instead. */
class UnifontTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnifontTextButton)
};

/** A double-click button that draws "Δ" as an outlined triangle and "Ø" as a slashed
    circle, crisp at any size; any other text in the Unifont face. */
class UnifontDoubleClickTextButton : public DoubleClickTextButton
{
public:
    using DoubleClickTextButton::DoubleClickTextButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnifontDoubleClickTextButton)
};
