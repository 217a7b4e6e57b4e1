#pragma once

#include "editor/widgets/DragTooltipProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The EQ panel's slider: a double-click restores `defaultValue`, shift gives a fine
    drag that can be switched on and off in mid-drag, and the value is shown as a live
    tooltip while dragging. The rotary knobs are dragged step by step: each movement adds
    to where the knob stands, a tenth as much with shift (ctrl, alt or command back to the
    normal rate while held), so changing modifiers in mid-drag never makes it jump. The
    linear style keeps JUCE's drag, with its velocity mode for shift. In stepped mode a press or drag picks one of
    `numSteps` steps across the width and hands it to `onStep` instead of moving the value. */
class KelmSlider : public juce::Slider, public DragTooltipProvider
{
public:
    KelmSlider();
    ~KelmSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;
    juce::String getTooltip() override;

    /** The hover tooltip for a pointer at `position` (slider coordinates): the value
        when the pointer is near the thumb and a value option is on, else the tooltip set
        with setTooltip. `getTooltip` calls it with the current mouse position. */
    juce::String getHoverTooltipAt (juce::Point<float> position);

    /** Stepped mode: receives the chosen step. */
    std::function<void (int)> onStep;
    /** Custom value text for the tooltips. */
    std::function<juce::String()> valueText;
    /** Used when `valueText` is empty. */
    std::function<juce::String()> valueTextFallback;
    /** The value a double-click restores. */
    double defaultValue = 0.0;
    /** The value is a linear gain, shown in dB. */
    bool showDecibels = false;
    /** The value is a balance −1 … +1, shown as a percentage left or right. */
    bool showBalance = false;
    /** Clicks and drags pick one of `numSteps` steps across the width. */
    bool stepped = false;
    /** The number of steps in stepped mode. */
    int numSteps = 7;
    /** A mouse button went down on the slider and has not come up yet. */
    bool dragging = false;

private:
    void pickStepAt (const juce::MouseEvent& e);
    /** The rotary drag styles, which this class drags itself. */
    bool dragsStepByStep() const noexcept;
    void dragStep (const juce::MouseEvent& e);

    /** Where the last drag event was, and where along its range the knob stands in this
        drag (kept unrounded, so that many small steps add up). */
    juce::Point<float> lastDragPosition;
    double dragProportion = 0.0;
    juce::String customValueText() const;
    juce::String optionValueText() const;
    double thumbPositionForValue();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelmSlider)
};
