/*
 * Extends the JUCE slider with three drag modes, chosen on each press. Stepped mode hands a step
 * index to onStep and never moves the value. Rotary styles add movement to an unrounded proportion
 * in dragStep. Linear styles defer to JUCE, with velocity mode switched by shift on every drag
 * event. The dragging flag, set in mouseDown and cleared in mouseUp, selects the live drag
 * tooltip. Otherwise the hover tooltip locates the thumb through the WidgetRules functions and
 * shows the value only near it.
 */
#include "editor/widgets/KelmSlider.h"

#include "editor/widgets/WidgetRules.h"

namespace
{
// The fine drag with shift: a tenth of the normal velocity, from the first pixel, and
// ctrl, alt or command swap back to the normal drag while held.
constexpr double fineDragSensitivity = 0.1;
constexpr int fineDragThreshold = 1;
constexpr double fineDragOffset = 0.0;

// Styles that JUCE reports as neither horizontal nor vertical, such as the rotary ones, give none,
// and their thumb position is then 0.
kelm::widgets::ThumbTravel thumbTravelOf (const juce::Slider& slider)
{
    if (slider.isHorizontal())
        return kelm::widgets::ThumbTravel::horizontal;
    if (slider.isVertical())
        return kelm::widgets::ThumbTravel::vertical;
    return kelm::widgets::ThumbTravel::none;
}
} // namespace

KelmSlider::KelmSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

KelmSlider::~KelmSlider() = default;

void KelmSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;

    // Stepped mode never calls the base mouseDown, so the value and its gesture notifications stay
    // untouched; only onStep reacts.
    if (stepped)
    {
        pickStepAt (e);
        return;
    }

    if (dragsStepByStep())
    {
        setVelocityBasedMode (false);
        lastDragPosition = e.position;
        // dragProportion starts at the knob's current place along its range, so the first dragStep
        // adds to it rather than jumping.
        dragProportion = valueToProportionOfLength (getValue());
        juce::Slider::mouseDown (e); // begins the drag (the gesture); a rotary press moves nothing
        return;
    }

    // Shift at the press only sets the mode for the base press; mouseDrag sets it again on every
    // event, so shift can change in mid-drag.
    setVelocityBasedMode (e.mods.isShiftDown());
    juce::Slider::mouseDown (e);
}

void KelmSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (stepped)
    {
        pickStepAt (e);
        return;
    }

    if (dragsStepByStep())
    {
        dragStep (e);
        return;
    }

    if (e.mods.isShiftDown())
    {
        setVelocityBasedMode (true);
        // The fine parameters are applied again on every shifted event, so they hold however
        // velocity mode was entered.
        setVelocityModeParameters (fineDragSensitivity, fineDragThreshold, fineDragOffset, true,
                                   juce::ModifierKeys::ctrlAltCommandModifiers);
    }
    else
    {
        setVelocityBasedMode (false);
    }

    juce::Slider::mouseDrag (e);
}

void KelmSlider::mouseUp (const juce::MouseEvent& e)
{
    // Cleared on every release, so the next tooltip read goes back to the hover rules.
    dragging = false;
    juce::Slider::mouseUp (e);
}

void KelmSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The framework still delivers mouse events to a disabled slider.
    if (! isEnabled())
        return;

    // In stepped mode a double-click picks step 0 through onStep instead of restoring
    // defaultValue.
    if (stepped)
    {
        if (onStep)
            onStep (0);
        return;
    }

    // One drag's worth of notifications around the reset, so that an attached parameter
    // takes it as one gesture.
    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (defaultValue, juce::sendNotificationSync);
}

bool KelmSlider::isDraggingForTooltip() const
{
    return dragging;
}

juce::String KelmSlider::getDragTooltip() const
{
    // Custom text wins over the dB and balance options; with no option set the value shows as
    // plain two-decimal text, for example 0.5 as 0.50.
    if (valueText || valueTextFallback)
        return customValueText();

    if (! showDecibels && ! showBalance)
        return kelm::widgets::plainValueText (getValue());

    return optionValueText();
}

juce::String KelmSlider::getTooltip()
{
    // While dragging, the pointer position is ignored and the live value shows wherever the
    // pointer is.
    if (dragging)
        return getDragTooltip();

    // getTooltip receives no event, so the main mouse source's screen position is converted to
    // slider coordinates.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return getHoverTooltipAt (getLocalPoint (nullptr, mouse));
}

juce::String KelmSlider::getHoverTooltipAt (juce::Point<float> position)
{
    const auto mouseX = juce::roundToInt (position.x);

    // Only the x distance counts; on a slider 20 px high, a pointer within 10 px of the thumb's x
    // qualifies.
    if (kelm::widgets::isNearThumb (mouseX, thumbPositionForValue(), getHeight()))
    {
        if (valueText || valueTextFallback)
            return customValueText();

        if (showDecibels || showBalance)
            return optionValueText();
    }

    // Away from the thumb, or with no value option set, the text given to setTooltip is returned.
    return juce::Slider::getTooltip();
}

bool KelmSlider::dragsStepByStep() const noexcept
{
    const auto style = getSliderStyle();
    return style == juce::Slider::RotaryHorizontalVerticalDrag || style == juce::Slider::RotaryHorizontalDrag
           || style == juce::Slider::RotaryVerticalDrag;
}

void KelmSlider::dragStep (const juce::MouseEvent& e)
{
    // The framework still delivers mouse events to a disabled slider.
    if (! isEnabled() || ! (getMaximum() > getMinimum()))
        return;

    const auto style = getSliderStyle();
    const auto axes = style == juce::Slider::RotaryHorizontalDrag ? kelm::widgets::DragAxes::horizontal
                      : style == juce::Slider::RotaryVerticalDrag ? kelm::widgets::DragAxes::vertical
                                                                  : kelm::widgets::DragAxes::both;
    // Each event adds only its movement since the previous event, so a change of shift alters the
    // rate of later steps and never rescales earlier ones.
    const auto moved = e.position - lastDragPosition;
    lastDragPosition = e.position;

    // Fine only when shift is the sole modifier of these four; shift with ctrl, for example, drags
    // at the normal rate.
    const bool fine =
        e.mods.isShiftDown() && ! e.mods.isCtrlDown() && ! e.mods.isAltDown() && ! e.mods.isCommandDown();
    const auto pixels = kelm::widgets::dragPixels (axes, moved.x, moved.y);
    // Worked: with a drag sensitivity of 250 px, 25 px up on a vertical knob adds 0.1, or 0.01
    // when fine. The sum is clamped to 0 … 1, so dragging past an end builds up no excess to undo.
    dragProportion = juce::jlimit (
        0.0, 1.0, dragProportion + kelm::widgets::dragProportion (pixels, getMouseDragSensitivity(), fine));
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void KelmSlider::pickStepAt (const juce::MouseEvent& e)
{
    // Nothing happens without a width or without a receiver for the step.
    if (getWidth() > 0 && onStep)
        onStep (kelm::widgets::stepUnderX (e.x, getWidth(), numSteps));
}

juce::String KelmSlider::customValueText() const
{
    // Callers check that one of the two is set; valueText takes precedence.
    return valueText ? valueText() : valueTextFallback();
}

juce::String KelmSlider::optionValueText() const
{
    const auto value = getValue();
    return showDecibels ? kelm::widgets::decibelText (value) : kelm::widgets::balanceText (value);
}

double KelmSlider::thumbPositionForValue()
{
    const auto travel = thumbTravelOf (*this);

    if (travel == kelm::widgets::ThumbTravel::none)
        return 0.0;

    const auto track = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    const auto horizontal = travel == kelm::widgets::ThumbTravel::horizontal;
    const auto value = getValue();
    const auto start = getMinimum();
    const auto end = getMaximum();
    // The slider's own mapping is used only for a value inside a non-empty range; otherwise
    // thumbProportion returns 0, 1 or 0.5 and ignores this value.
    const auto inside =
        start < end && value >= start && value <= end ? valueToProportionOfLength (value) : 0.0;

    // The track comes from the look-and-feel's layout, so the computed thumb coordinate matches
    // the track as drawn.
    return kelm::widgets::thumbPosition (travel, horizontal ? track.getX() : track.getY(),
                                         horizontal ? track.getWidth() : track.getHeight(),
                                         kelm::widgets::thumbProportion (value, start, end, inside));
}
