/*
 * Pins down KelmSlider's behaviour by calling its mouse handlers directly. A double-click restores
 * defaultValue as one gesture, and shift turns on a tenth-speed velocity drag that is decided
 * again on every event. The dragging flag lasts from press to release and switches the tooltip to
 * the value. Stepped mode reports step indices through onStep and leaves the value alone. Hover
 * shows the value only near the thumb. ValueRecorder counts drag starts and ends around value
 * changes, which lets the tests check that a change belongs to a single host gesture.
 */
#include "editor/widgets/KelmSlider.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kelm::test::leftButton;
using kelm::test::leftButtonWithShift;
using kelm::test::mouseEventAt;

namespace
{
/** Records every value a slider reports to its listeners, and its drags: a value reported
    inside a drag is what an attached parameter takes as part of one gesture. */
struct ValueRecorder : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* slider) override
    {
        values.push_back (slider->getValue());
        // When this count equals values.size(), every change fell between a drag start and its
        // end.
        valuesInsideDrags += inDrag ? 1 : 0;
    }
    void sliderDragStarted (juce::Slider*) override
    {
        inDrag = true;
        ++drags;
    }
    void sliderDragEnded (juce::Slider*) override { inDrag = false; }

    std::vector<double> values;
    bool inDrag = false;
    int drags = 0, valuesInsideDrags = 0;
};

/** A 140 × 20 slider over 0 … 1, the size the stepped-mode rule is stated for. */
struct KelmSliderTest : testing::Test
{
    // The default fixture is 140 px over 0 … 1 with seven steps, so x 70 is step 3.
    KelmSliderTest()
    {
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, 140, 20);
    }

    void press (float x, juce::ModifierKeys mods = leftButton)
    {
        slider.mouseDown (mouseEventAt (slider, { x, 10.0f }, mods));
    }
    void drag (float x, juce::ModifierKeys mods = leftButton)
    {
        slider.mouseDrag (mouseEventAt (slider, { x, 10.0f }, mods));
    }
    // The release carries no modifiers, because the button is already up.
    void release (float x) { slider.mouseUp (mouseEventAt (slider, { x, 10.0f }, {})); }
    // A two-click event at the centre of the default 140 px width.
    void doubleClick() { slider.mouseDoubleClick (mouseEventAt (slider, { 70.0f, 10.0f }, leftButton, 2)); }

    /** Sets up the panel's mix knob: rotary, dragged both ways. */
    void makeMixKnob (double value)
    {
        // This changes the fixture to a 60 × 60 rotary knob that drags in both directions.
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setBounds (0, 0, 60, 60);
        // The value is set without notification, so a listener added later records none of this
        // setup.
        slider.setValue (value, juce::dontSendNotification);
        slider.setTooltip ("mix explained at length");
    }

    KelmSlider slider;
};
} // namespace

TEST_F (KelmSliderTest, StartsAsAPlainHorizontalSliderWithoutTextBox)
{
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (slider.dragging);
    // Seven steps is the default that the fixture's 140 px stepped-mode rule relies on.
    EXPECT_EQ (slider.numSteps, 7);
}

TEST_F (KelmSliderTest, DoubleClickRestoresTheDefaultBeforeReturning)
{
    makeMixKnob (0.2);
    slider.defaultValue = 0.5;
    // The framework's own double-click value must not take part.
    slider.setDoubleClickReturnValue (true, 0.9);
    ValueRecorder recorder;
    slider.addListener (&recorder);

    doubleClick();

    EXPECT_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (recorder.values, std::vector<double>{ 0.5 });
    // The reset is wrapped in a drag start and end, so an attached parameter sees one gesture.
    EXPECT_EQ (recorder.drags, 1) << "the reset is one gesture";
    EXPECT_EQ (recorder.valuesInsideDrags, 1);
    EXPECT_FALSE (recorder.inDrag);

    // A disabled slider keeps its value.
    slider.setValue (0.2, juce::dontSendNotification);
    slider.setEnabled (false);
    // When the slider is disabled, both the value and the drag count stay as they were.
    doubleClick();
    EXPECT_EQ (slider.getValue(), 0.2);
    EXPECT_EQ (recorder.drags, 1);
    slider.removeListener (&recorder);
}

TEST_F (KelmSliderTest, ShiftDecidesTheFineDragOnEveryPressAndDrag)
{
    press (10.0f);
    // A plain press leaves velocity mode off.
    EXPECT_FALSE (slider.getVelocityBasedMode());

    drag (20.0f, leftButtonWithShift);
    EXPECT_TRUE (slider.getVelocityBasedMode());
    // Sensitivity 0.1 with threshold 1 and offset 0 gives a tenth of the normal movement from the
    // very first pixel.
    EXPECT_DOUBLE_EQ (slider.getVelocitySensitivity(), 0.1);
    EXPECT_EQ (slider.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.0);
    EXPECT_TRUE (slider.getVelocityModeIsSwappable());

    // Shift is released in mid-drag, so this event already uses the normal drag.
    drag (30.0f);
    EXPECT_FALSE (slider.getVelocityBasedMode());
    release (30.0f);

    press (10.0f, leftButtonWithShift);
    EXPECT_TRUE (slider.getVelocityBasedMode());
    release (10.0f);
}

TEST_F (KelmSliderTest, ShiftDragIsFineAndReleasingShiftRestoresTheNormalDrag)
{
    // Each call resets the knob to 0.5, presses at 30 and drags to 35, 40, 45 and 50 with the same
    // modifiers. It returns the resulting change in value.
    const auto dragBy = [this] (juce::ModifierKeys mods)
    {
        makeMixKnob (0.5);
        press (30.0f, mods);
        for (auto x = 35.0f; x <= 50.0f; x += 5.0f)
            drag (x, mods);
        return slider.getValue() - 0.5;
    };

    const auto normalMove = dragBy (leftButton);
    release (50.0f);
    const auto fineMove = dragBy (leftButtonWithShift);

    EXPECT_GT (normalMove, 0.0);
    // Both drags cover the same 20 px, so the fine drag must move exactly a tenth as far.
    EXPECT_NEAR (fineMove, normalMove / 10.0, 1e-9);

    // Shift let go in mid-drag: the next event drags at the normal rate again.
    const auto beforeRelease = slider.getValue();
    drag (55.0f);
    // One normal 5 px step moves further than the whole fine 20 px drag, which is worth about 2
    // normal pixels.
    EXPECT_GT (slider.getValue() - beforeRelease, fineMove);
    release (55.0f);
}

// A slow fine drag moves the knob on every pixel, and pressing or letting go of ctrl or
// alt in mid-drag changes the rate from the next pixel on, never jumping.
TEST_F (KelmSliderTest, TheKnobsFineDragHasNoDeadZoneAndModifiersNeverMakeItJump)
{
    const auto ctrlShift = leftButtonWithShift.withFlags (juce::ModifierKeys::ctrlModifier);
    const auto altShift = leftButtonWithShift.withFlags (juce::ModifierKeys::altModifier);
    // getMouseDragSensitivity is the number of pixels across the range, and the range is 0 … 1, so
    // this is the value change per pixel at the normal rate.
    const double pixel = 1.0 / slider.getMouseDragSensitivity();

    makeMixKnob (0.5);
    ValueRecorder recorder;
    slider.addListener (&recorder);
    press (30.0f, leftButtonWithShift);
    for (int i = 1; i <= 10; ++i)
        drag (30.0f + (float) i, leftButtonWithShift);
    // Ten 1 px moves, each 0.1 × pixel, reach 0.5 + pixel. This shows there is no dead zone at the
    // start of the drag.
    EXPECT_NEAR (slider.getValue(), 0.5 + 10.0 * 0.1 * pixel, 1e-9) << "ten slow pixels, each a tenth";

    // Because the velocity mode is swappable, ctrl or alt added to shift gives the normal rate.
    for (const auto mods : { ctrlShift, altShift })
    {
        const auto before = slider.getValue();
        drag (41.0f, mods);
        EXPECT_NEAR (slider.getValue() - before, pixel, 1e-9) << "one pixel at the normal rate";
        const auto after = slider.getValue();
        // Back at x 40 with shift alone, the move is exactly a tenth of a pixel in reverse, with
        // no jump.
        drag (40.0f, leftButtonWithShift);
        EXPECT_NEAR (slider.getValue() - after, -0.1 * pixel, 1e-9) << "back to fine, one pixel";
    }
    release (40.0f);
    EXPECT_EQ (recorder.drags, 1);
    EXPECT_EQ (recorder.valuesInsideDrags, static_cast<int> (recorder.values.size())) << "all in one gesture";
    slider.removeListener (&recorder);
}

TEST_F (KelmSliderTest, DraggingLastsFromPressToReleaseAndDrivesTheTooltip)
{
    makeMixKnob (0.73);

    EXPECT_FALSE (slider.isDraggingForTooltip());
    // No display option is set, so the tooltip given to the slider shows even at the rotary thumb,
    // which sits at position 0.
    EXPECT_EQ (slider.getHoverTooltipAt ({ 0.0f, 30.0f }), "mix explained at length");

    // Pressing on the knob does not move it; while held, the tooltip is the value.
    slider.mouseDown (mouseEventAt (slider, { 30.0f, 30.0f }));
    EXPECT_TRUE (slider.dragging);
    EXPECT_TRUE (slider.isDraggingForTooltip());
    EXPECT_EQ (slider.getTooltip(), "0.73");

    slider.mouseUp (mouseEventAt (slider, { 30.0f, 30.0f }, {}));
    EXPECT_FALSE (slider.dragging);
    EXPECT_FALSE (slider.isDraggingForTooltip());
}

TEST_F (KelmSliderTest, DragTooltipShowsTheValueInTheChosenForm)
{
    enum class Form
    {
        plain,
        decibels,
        balance
    };

    struct Case
    {
        Form form;
        double value;
        const char* text;
    };

    // These cases show the edges: 0.001 in decibels reads -inf, and a balance of -0.004 rounds to
    // a bare 0.
    const Case cases[] = {
        { Form::decibels, 0.001, "-inf dB" }, { Form::decibels, 1.0, "0.0 dB" },
        { Form::balance, -0.004, "0" },       { Form::balance, -0.35, "35% L" },
        { Form::balance, 0.5, "50% R" },      { Form::plain, 0.5, "0.50" },
    };

    // The widened range keeps setValue from clamping the negative and balance cases.
    slider.setRange (-1.0, 2.0);

    for (const auto& c : cases)
    {
        // Each case turns on at most one of the two options; for plain, both are off.
        slider.showDecibels = c.form == Form::decibels;
        slider.showBalance = c.form == Form::balance;
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (slider.getDragTooltip(), c.text) << "value " << c.value;
    }
}

TEST_F (KelmSliderTest, CustomValueTextOverridesTheOptionsAndFallsBack)
{
    slider.showDecibels = true;
    slider.setValue (1.0, juce::dontSendNotification);

    slider.valueTextFallback = [] { return juce::String ("fallback"); };
    // With no valueText set, the fallback wins over showDecibels.
    EXPECT_EQ (slider.getDragTooltip(), "fallback");

    slider.valueText = [] { return juce::String ("custom"); };
    EXPECT_EQ (slider.getDragTooltip(), "custom");
    // valueText outranks the fallback, and hovering on the thumb uses it too.
    EXPECT_EQ (slider.getHoverTooltipAt ({ slider.getPositionOfValue (1.0), 10.0f }), "custom");
}

TEST_F (KelmSliderTest, SteppedModePicksStepsAndLeavesTheValueAlone)
{
    // defaultValue 0.9 should stay unused here, because stepped mode reports steps instead of
    // moving the value.
    slider.stepped = true;
    slider.defaultValue = 0.9;
    slider.setValue (0.25, juce::dontSendNotification);
    std::vector<int> steps;
    slider.onStep = [&steps] (int step) { steps.push_back (step); };

    press (70.0f);
    EXPECT_TRUE (slider.dragging);
    drag (-5.0f);
    drag (200.0f);
    release (200.0f);
    doubleClick();

    // The press at 70 of 140 in seven steps gives 3. The drags to -5 and 200 clamp to 0 and 6, and
    // the list then ends in 0.
    EXPECT_EQ (steps, (std::vector<int>{ 3, 0, 6, 0 }));
    EXPECT_EQ (slider.getValue(), 0.25);
    EXPECT_FALSE (slider.dragging);

    // No width: a press picks nothing. No callback: presses are harmless.
    slider.setBounds (0, 0, 0, 20);
    press (0.0f);
    release (0.0f);
    EXPECT_EQ (steps.size(), 4u);
    // Without onStep, the press, double-click and release still leave the value at 0.25.
    slider.onStep = nullptr;
    slider.setBounds (0, 0, 140, 20);
    press (70.0f);
    doubleClick();
    release (70.0f);
    EXPECT_EQ (slider.getValue(), 0.25);
}

TEST_F (KelmSliderTest, HoverShowsTheValueOnlyNearTheThumb)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        bool linear;
    };

    // For the rotary style, the thumb position for hover is taken as 0; the linear styles use
    // getPositionOfValue.
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, true },
        { juce::Slider::LinearVertical, true },
        { juce::Slider::LinearBar, true },
        { juce::Slider::LinearBarVertical, true },
        { juce::Slider::RotaryHorizontalVerticalDrag, false },
    };

    slider.setRange (-1.0, 1.0);
    slider.setValue (0.25, juce::dontSendNotification);
    slider.setTooltip ("plain");
    slider.showBalance = true;

    for (const auto& c : cases)
    {
        slider.setSliderStyle (c.style);
        // A height of 40 makes the reach 20 px, half the height.
        slider.setBounds (0, 0, 140, 40);
        // The thumb as the slider itself draws it; the vertical styles count from the
        // bottom, and the comparison is always with the mouse's x.
        const auto thumb = c.linear ? slider.getPositionOfValue (0.25) : 0.0f;
        const auto reach = 20.0f; // half the height
        SCOPED_TRACE (testing::Message() << "style " << c.style << ", thumb " << thumb);

        EXPECT_EQ (slider.getHoverTooltipAt ({ thumb, 5.0f }), "25% R");
        // floor and ceil keep these points within 20 px of a fractional thumb, so the boundary
        // itself counts as near.
        EXPECT_EQ (slider.getHoverTooltipAt ({ std::floor (thumb + reach), 5.0f }), "25% R");
        EXPECT_EQ (slider.getHoverTooltipAt ({ std::ceil (thumb - reach), 5.0f }), "25% R");
        // One whole pixel past the reach, the slider's own tooltip returns.
        EXPECT_EQ (slider.getHoverTooltipAt ({ std::ceil (thumb + reach) + 1.0f, 5.0f }), "plain");
        EXPECT_EQ (slider.getHoverTooltipAt ({ std::floor (thumb - reach) - 1.0f, 5.0f }), "plain");
    }

    // No option on: the tooltip set on the slider, even on the thumb.
    slider.showBalance = false;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // With no option on, the tooltip set on the slider wins even exactly on the thumb.
    EXPECT_EQ (slider.getHoverTooltipAt ({ slider.getPositionOfValue (0.25), 5.0f }), "plain");
}
