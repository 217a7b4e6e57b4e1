/*
 * Exercises the OutFilterRow EQ panel against a real processor's parameter state. The panel sits
 * in a desktop window and is driven by button clicks, direct parameter writes and writes from
 * other threads. The fixture opens the panel, optionally with spectrum taps, and gives both
 * channels distinct non-default values. It checks parameters against a relative tolerance or
 * against their defaults, and TearDown destroys the panel and then pumps the message loop. The
 * tests cover linking channels A and B, the L/R and M/S switch with its effects on link, mix and
 * delta, the delta cycle, copy and reset calls, tab rebinding of sliders, layout, and updates that
 * arrive after the panel is gone.
 */
#include "editor/panel/OutFilterRow.h"
#include "EditorTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using kelm::test::pumpUntil;
using kelm::test::settle;

// The delta button's labels: zeroGlyph when its channel's delta is 2, deltaGlyph for 0 and 1, as
// DeltaCycle checks after each click.
const juce::String deltaGlyph = juce::String::fromUTF8 ("Δ");
const juce::String zeroGlyph = juce::String::fromUTF8 ("Ø");

/** A click as the user makes it, delivered through the message loop. */
void click (juce::Button& button)
{
    // triggerClick posts the click to the message loop, so settle() must pump it before the caller
    // reads the parameters the click wrote.
    button.triggerClick();
    settle();
}

/** One filter role's stem with distinct values for channel A and channel B, none of
    them a default. */
struct RoleValues
{
    // Parameter id stem; idOf appends the channel suffix to name one channel's parameter.
    const char* stem;
    float a, b;
};

// Eleven roles; their order must match the panel's paramSliders, because
// TabsRebindTheHiddenSlidersAndKeepTheValues pairs slider k with entry k and moves slider 2 as
// outMidF.
const std::vector<RoleValues> filterValues{
    { "outHp", 40.0f, 90.0f },       { "outHpQ", 1.2f, 2.5f },
    { "outMidF", 1000.0f, 3000.0f }, { "outMidG", 3.0f, -4.0f },
    { "outMidQ", 1.5f, 4.0f },       { "outLp", 12000.0f, 9000.0f },
    { "outLpQ", 0.9f, 1.6f },        { "outBassTiltF", 150.0f, 320.0f },
    { "outBassTiltG", 2.0f, -2.5f }, { "outTrebTiltF", 5000.0f, 7000.0f },
    { "outTrebTiltG", -3.0f, 1.0f },
};

// Channel 0 gives suffix A and every other value gives B, e.g. idOf ("outHp", 1) is "outHpB".
juce::String idOf (const char* stem, int channel)
{
    return juce::String (stem) + (channel == 0 ? "A" : "B");
}

/** Counts the gestures that reach the host through one parameter. */
struct GestureProbe final : juce::AudioProcessorParameter::Listener
{
    // Listens from construction until destruction, so a probe must not outlive its parameter.
    explicit GestureProbe (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureProbe() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    // A gesture start bumps starts and an end bumps ends; value changes are ignored.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? starts : ends); }

    juce::AudioProcessorParameter& parameter;
    // Atomic because gesture callbacks come from whichever thread makes the change.
    std::atomic<int> starts{ 0 }, ends{ 0 };
};

//==============================================================================
/** A processor and its EQ panel in a real window at the design size. */
class OutFilterRowPanel : public kelm::test::ProcessorTest
{
protected:
    // The panel is destroyed first, and then the loop is pumped so that messages posted during its
    // teardown run while the processor still exists.
    void TearDown() override
    {
        row.reset();
        settle();
    }

    // The panel reads the current parameter values as it is built, so tests that check opening
    // behaviour write parameters before calling this.
    void open (OutFilterRow::SpectrumTaps taps = {})
    {
        row = std::make_unique<OutFilterRow> ("EQ", processor.parameterState(),
                                              OutFilterRow::eqParameterIds(), taps);
        // The design size; the exact bounds in ResizedPlacesTheControlsAndHidesBsWhileLinked
        // depend on it.
        row->setBounds (0, 0, 1220, 520);
        // A real desktop window, so that isVisible reflects a component that is actually showing.
        row->addToDesktop (0);
        row->setVisible (true);
        settle();
    }

    /** Gives both channels their distinct filter values, delta and mode. */
    void writeChannels (int deltaA = 1, int deltaB = 0, bool tiltA = true, bool tiltB = false)
    {
        for (const auto& role : filterValues)
        {
            set (idOf (role.stem, 0), role.a);
            set (idOf (role.stem, 1), role.b);
        }
        set ("outDeltaA", (float) deltaA);
        set ("outDeltaB", (float) deltaB);
        set ("outEqModeXA", tiltA ? 1.0f : 0.0f);
        set ("outEqModeXB", tiltB ? 1.0f : 0.0f);
    }

    void expectValue (const juce::String& id, float expected)
    {
        // The tolerance is 0.1% of the expected magnitude with a floor of 0.001, e.g. 12000 allows
        // ±12 and 0.9 allows ±0.001.
        EXPECT_NEAR (value (id), expected, 1.0e-3f * juce::jmax (1.0f, std::abs (expected))) << id;
    }

    void expectDefault (const juce::String& id)
    {
        auto& p = parameter (id);
        // getDefaultValue is normalised, so it is mapped back to the plain range that value() and
        // the other expectations use.
        expectValue (id, p.convertFrom0to1 (p.getDefaultValue()));
    }

    void switchMidSide (bool on)
    {
        set ("msMode", on ? 1.0f : 0.0f);
        // The panel learns of msMode asynchronously, so the loop is pumped until isMidSide agrees.
        // A failed ASSERT here only leaves this helper and the calling test continues.
        ASSERT_TRUE (pumpUntil ([&] { return row->isMidSide() == on; }));
        settle();
    }

    std::unique_ptr<OutFilterRow> row;
};

// At defaults both channels match, so the panel opens linked with B's controls hidden. Distinct
// values make it open unlinked without touching B.
TEST_F (OutFilterRowPanel, OpeningInLrLinksOnlyMatchingChannels)
{
    // Both channels at their defaults: the link holds.
    open();
    EXPECT_TRUE (row->isLinked());
    EXPECT_TRUE (row->controls().linkButton.getToggleState());
    EXPECT_FALSE (row->controls().tabA.isVisible());
    EXPECT_FALSE (row->controls().deltaButtonB.isVisible());
    EXPECT_FALSE (row->controls().eqModeButtonB.isVisible());
    // The panel is destroyed before the write so that the second open builds from the changed
    // values.
    row.reset();

    writeChannels();
    open();

    EXPECT_FALSE (row->isLinked());
    EXPECT_FALSE (row->controls().linkButton.getToggleState());
    EXPECT_TRUE (row->controls().linkButton.isEnabled());
    EXPECT_TRUE (row->controls().tabA.isVisible());
    EXPECT_TRUE (row->controls().tabB.isEnabled());
    EXPECT_TRUE (row->controls().deltaButtonB.isVisible());
    for (const auto& role : filterValues)
        expectValue (idOf (role.stem, 1), role.b);
    expectValue ("outDeltaB", 0.0f);
    expectValue ("outEqModeXB", 0.0f);

    EXPECT_EQ (row->controls().tabA.getButtonText(), "L");
    EXPECT_EQ (row->controls().tabB.getButtonText(), "R");
    EXPECT_EQ (row->controls().msButton.getButtonText(), "L/R");
    EXPECT_EQ (row->controls().mixLeftLabel.getText(), "Dry");
    EXPECT_EQ (row->controls().mixRightLabel.getText(), "Wet");
    EXPECT_EQ (row->controls().eqModeButtonA.getButtonText(), "X");
    EXPECT_EQ (row->controls().eqModeButtonB.getButtonText(), "P");
}

// Linking copies every parameter of A into B, including delta and mode. Unlinking restores B's
// filter roles but leaves B's delta and mode as A's.
TEST_F (OutFilterRowPanel, LinkClicksCopyAAndRestoreOnlyBsFilters)
{
    writeChannels();
    open();

    click (row->controls().linkButton);
    EXPECT_TRUE (row->isLinked());
    EXPECT_FALSE (row->controls().tabA.isVisible());
    for (const auto& role : filterValues)
        expectValue (idOf (role.stem, 1), role.a);
    expectValue ("outDeltaB", 1.0f);
    expectValue ("outEqModeXB", 1.0f);

    click (row->controls().linkButton);
    EXPECT_FALSE (row->isLinked());
    EXPECT_TRUE (row->controls().tabA.isVisible());
    for (const auto& role : filterValues)
        expectValue (idOf (role.stem, 1), role.b);
    expectValue ("outDeltaB", 1.0f);
    expectValue ("outEqModeXB", 1.0f);
    EXPECT_EQ (row->controls().eqModeButtonB.getButtonText(), "X");
}

// Opened in M/S, the link is off, disabled and drawn at alpha 0.4, and B keeps its own values.
TEST_F (OutFilterRowPanel, OpeningInMsLeavesTheLinkOffDisabledAndChannelBAlone)
{
    writeChannels();
    set ("msMode", 1.0f);
    open();

    EXPECT_TRUE (row->isMidSide());
    EXPECT_FALSE (row->isLinked());
    EXPECT_FALSE (row->controls().linkButton.getToggleState());
    EXPECT_FALSE (row->controls().linkButton.isEnabled());
    EXPECT_FLOAT_EQ (row->controls().linkButton.getAlpha(), 0.4f);
    for (const auto& role : filterValues)
        expectValue (idOf (role.stem, 1), role.b);
    expectValue ("outDeltaB", 0.0f);
    expectValue ("outEqModeXB", 0.0f);

    EXPECT_EQ (row->controls().tabA.getButtonText(), "M");
    EXPECT_EQ (row->controls().tabB.getButtonText(), "S");
    EXPECT_EQ (row->controls().tabB.getTooltip(), "Channel S. Double-click to reset S's filter to defaults.");
    EXPECT_EQ (row->controls().msButton.getButtonText(), "M/S");
    EXPECT_TRUE (row->controls().msButton.getToggleState());
    EXPECT_EQ (row->controls().mixLeftLabel.getText(), "Mono");
    EXPECT_EQ (row->controls().mixRightLabel.getText(), "Sides");
    // In M/S the mix knob's double-click target is the midpoint.
    EXPECT_EQ (row->controls().mixSlider.defaultValue, 0.5);

    // A later return to L/R does not relink a panel opened in M/S.
    switchMidSide (false);
    EXPECT_FALSE (row->isLinked());
    EXPECT_TRUE (row->controls().linkButton.isEnabled());
    EXPECT_FLOAT_EQ (row->controls().linkButton.getAlpha(), 1.0f);
}

// The panel opens linked at defaults, so this first click unlinks it, letting A hold a polarity
// flip (2) while B holds monitor (1).
TEST_F (OutFilterRowPanel, TheUsersSwitchToMsClearsAPolarityFlipAndKeepsAMonitor)
{
    open();
    click (row->controls().linkButton);
    set ("outDeltaA", 2.0f);
    set ("outDeltaB", 1.0f);
    settle();
    EXPECT_EQ (row->controls().deltaButtonA.getButtonText(), zeroGlyph);

    // A user's switch to M/S clears A's 2 to 0 but leaves B's 1 in place.
    click (row->controls().msButton);
    ASSERT_TRUE (pumpUntil ([&] { return row->isMidSide(); }));

    expectValue ("outDeltaA", 0.0f);
    expectValue ("outDeltaB", 1.0f);
    EXPECT_EQ (row->controls().deltaButtonA.getButtonText(), deltaGlyph);
    EXPECT_FALSE (row->controls().deltaButtonA.getToggleState());
    EXPECT_TRUE (row->controls().deltaButtonB.getToggleState());
}

TEST_F (OutFilterRowPanel, MsFromElsewhereKeepsAPolarityFlipAndShowsIt)
{
    // Here msMode is written directly rather than clicked, and A's 2 survives the switch and is
    // shown.
    open();
    set ("outDeltaA", 2.0f);
    switchMidSide (true);

    expectValue ("outDeltaA", 2.0f);
    EXPECT_EQ (row->controls().deltaButtonA.getButtonText(), zeroGlyph);
    EXPECT_TRUE (row->controls().deltaButtonA.getToggleState());

    // The user's next click offers M/S's cycle: off.
    click (row->controls().deltaButtonA);
    expectValue ("outDeltaA", 0.0f);
}

class ReturnToLr : public OutFilterRowPanel, public testing::WithParamInterface<bool>
{
};

// GetParam is whether the link was on when M/S began. The panel opens linked, so the false case
// clicks it off first.
TEST_P (ReturnToLr, RelinksOnlyWhenTheLinkWasOnAsMsBegan)
{
    const auto linkOnAsMsBegins = GetParam();
    open();
    if (! linkOnAsMsBegins)
        click (row->controls().linkButton);

    switchMidSide (true);
    // M/S always unlinks; returning to L/R restores the link state remembered from before M/S.
    EXPECT_FALSE (row->isLinked());

    switchMidSide (false);
    EXPECT_EQ (row->isLinked(), linkOnAsMsBegins);
    EXPECT_EQ (row->controls().linkButton.getToggleState(), linkOnAsMsBegins);
    EXPECT_TRUE (row->controls().linkButton.isEnabled());
}

INSTANTIATE_TEST_SUITE_P (LinkState, ReturnToLr, testing::Bool());

// values lists the expected outDeltaA after each click starting from 0: L/R steps 0, 1, 2, 0 and
// M/S steps 0, 1, 0.
struct DeltaCycleRow
{
    bool midSide;
    std::vector<int> values;
};

class DeltaCycle : public OutFilterRowPanel, public testing::WithParamInterface<DeltaCycleRow>
{
};

TEST_P (DeltaCycle, ClicksStepTheParameterAndTheButtonFollows)
{
    const auto& cycle = GetParam();
    open();
    if (cycle.midSide)
        switchMidSide (true);

    for (const auto expected : cycle.values)
    {
        click (row->controls().deltaButtonA);
        expectValue ("outDeltaA", (float) expected);
        // Linked in L/R, B takes every click; unlinked in M/S it stays off.
        expectValue ("outDeltaB", cycle.midSide ? 0.0f : (float) expected);
        EXPECT_EQ (row->controls().deltaButtonA.getButtonText(), expected == 2 ? zeroGlyph : deltaGlyph)
            << expected;
        EXPECT_EQ (row->controls().deltaButtonA.getToggleState(), expected > 0) << expected;
    }

    // Each listed cycle ends at 0, so this extra click leaves A at 1, giving the double-click
    // something to clear in both modes.
    click (row->controls().deltaButtonA);
    // The handler is called directly; it returns both channels' deltas to 0.
    row->controls().deltaButtonA.onDoubleClick();
    expectValue ("outDeltaA", 0.0f);
    expectValue ("outDeltaB", 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Modes, DeltaCycle,
                          testing::Values (DeltaCycleRow{ false, { 1, 2, 0 } },
                                           DeltaCycleRow{ true, { 1, 0, 1, 0 } }));

// Parameter writes come from another thread, as a host's would.
TEST_F (OutFilterRowPanel, HostChangesNeverReachBAndEndTheLinkOnceTheChannelsDiffer)
{
    open();
    ASSERT_TRUE (row->isLinked());
    // Kept so the last check shows B holds the host's 2000 rather than falling back to its
    // default.
    const auto defaultB = value ("outMidFB");

    // Both channels moved together keep the link.
    std::thread together (
        [this]
        {
            set ("outMidFA", 2000.0f);
            set ("outMidFB", 2000.0f);
        });
    together.join();
    settle();
    EXPECT_TRUE (row->isLinked());
    expectValue ("outMidFB", 2000.0f);

    // Only A moves this time, so the channels now differ.
    std::thread host ([this] { set ("outMidFA", 5000.0f); });
    host.join();
    // The link ends asynchronously after the write, hence the polling.
    EXPECT_TRUE (pumpUntil ([this] { return ! row->isLinked(); }));
    EXPECT_FALSE (row->controls().linkButton.getToggleState());
    EXPECT_TRUE (row->controls().tabB.isVisible());
    EXPECT_TRUE (row->controls().deltaButtonB.isVisible());
    settle();
    expectValue ("outMidFB", 2000.0f);
    EXPECT_NE (value ("outMidFB"), defaultB);
}

TEST_F (OutFilterRowPanel, MsSwitchSetsTheMixAndTheKnobsDoubleClickValue)
{
    open();
    // The probes attach before any click, so the counts include the writes made by each mode
    // switch.
    const GestureProbe msGestures (parameter ("msMode")), mixGestures (parameter ("mix"));

    const auto doubleClickKnob = [this]
    {
        auto& knob = row->controls().mixSlider;
        const auto now = juce::Time::getCurrentTime();
        // A synthesised mouse event with click count 2, sent straight to the knob. It must reset
        // mix to the current mode's target rather than a fixed default.
        knob.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, {}, now, 2,
                                                 false));
    };

    struct Step
    {
        bool ms;
        float mix;
    };
    // Switching to M/S writes mix 0.5, and switching back to L/R writes 1.0. Each value then
    // becomes the knob's double-click target.
    for (const auto step : { Step{ true, 0.5f }, Step{ false, 1.0f } })
    {
        // A snapshot taken before each step, so the checks below count only that step's gestures.
        const int msStarts = msGestures.starts, mixStarts = mixGestures.starts, mixEnds = mixGestures.ends;
        click (row->controls().msButton);
        ASSERT_TRUE (pumpUntil ([&] { return row->isMidSide() == step.ms; }));
        expectValue ("msMode", step.ms ? 1.0f : 0.0f);
        expectValue ("mix", step.mix);
        // Each write is a gesture of its own, so the host sees (and can undo) the switch.
        EXPECT_EQ (msGestures.starts - msStarts, 1);
        EXPECT_EQ (mixGestures.starts - mixStarts, 1);
        EXPECT_EQ (mixGestures.ends - mixEnds, 1);

        // Moves mix away first so the double-click's return to the target is visible.
        set ("mix", 0.2f);
        doubleClickKnob();
        expectValue ("mix", step.mix);
    }
    // By the end, each of the two switches has closed its msMode gesture.
    EXPECT_EQ (msGestures.ends.load(), 2);
}

// Thirteen parameters are the eleven filter roles plus delta and mode. The click unlinks the
// panel, which opened linked, before the distinct values are written.
TEST_F (OutFilterRowPanel, CopyTakesAllThirteenParameters)
{
    open();
    click (row->controls().linkButton);
    writeChannels (2, 0, false, true);

    // The copy runs from channel 1 (B) into channel 0 (A), so A ends with B's delta 0 and mode 1.
    row->copyChannelParams (1, 0);

    for (const auto& role : filterValues)
    {
        expectValue (idOf (role.stem, 0), role.b);
        expectValue (idOf (role.stem, 1), role.b);
    }
    expectValue ("outDeltaA", 0.0f);
    expectValue ("outEqModeXA", 1.0f);
}

TEST_F (OutFilterRowPanel, ResetsLeaveTheDeltaAndTheBellResetOnlyTheBell)
{
    open();
    click (row->controls().linkButton);
    writeChannels (1, 2, true, true);

    // Resets B's filter roles and mode to defaults but leaves B's delta at 2 and leaves A alone.
    row->resetChannelDefaults (1);
    for (const auto& role : filterValues)
    {
        expectValue (idOf (role.stem, 0), role.a);
        expectDefault (idOf (role.stem, 1));
    }
    expectDefault ("outEqModeXB");
    expectValue ("outDeltaB", 2.0f);
    expectValue ("outEqModeXA", 1.0f);

    // Resets only A's three outMid roles (frequency, gain and Q); the other roles and A's mode
    // keep their values.
    row->resetBellTrio (0);
    for (const auto& role : filterValues)
    {
        const juce::String stem (role.stem);
        if (stem.startsWith ("outMid"))
            expectDefault (idOf (role.stem, 0));
        else
            expectValue (idOf (role.stem, 0), role.a);
    }
    expectValue ("outEqModeXA", 1.0f);
}

// Deltas and modes match but the filters differ, so the panel opens unlinked.
TEST_F (OutFilterRowPanel, LinkDoubleClickResetsBothChannelsButNeitherDelta)
{
    writeChannels (1, 1, true, true);
    open();

    // The framework delivers both clicks before the double-click.
    click (row->controls().linkButton);
    click (row->controls().linkButton);
    // The two clicks link and then unlink, so the double-click handler runs from the unlinked
    // state. It resets both channels' filters and modes but neither delta.
    row->controls().linkButton.onDoubleClick();

    EXPECT_FALSE (row->isLinked());
    for (const auto& role : filterValues)
        for (int channel = 0; channel < 2; ++channel)
            expectDefault (idOf (role.stem, channel));
    expectDefault ("outEqModeXA");
    expectDefault ("outEqModeXB");
    expectValue ("outDeltaA", 1.0f);
    expectValue ("outDeltaB", 1.0f);
}

TEST_F (OutFilterRowPanel, LinkedModeClicksSwitchBothChannels)
{
    open();
    ASSERT_TRUE (row->isLinked());

    for (const auto tilt : { true, false })
    {
        // Linked, A's button writes both channels; from the default, the first click gives mode 1
        // ("X") and the second gives 0 ("P").
        click (row->controls().eqModeButtonA);
        expectValue ("outEqModeXA", tilt ? 1.0f : 0.0f);
        expectValue ("outEqModeXB", tilt ? 1.0f : 0.0f);
        EXPECT_EQ (row->controls().eqModeButtonA.getButtonText(), tilt ? "X" : "P");
        EXPECT_TRUE (row->isLinked());
    }

    // Unlinked, each channel's button switches its own channel only.
    click (row->controls().linkButton);
    // This click unlinks, after which B's button changes B only.
    click (row->controls().eqModeButtonB);
    expectValue ("outEqModeXA", 0.0f);
    expectValue ("outEqModeXB", 1.0f);
}

TEST_F (OutFilterRowPanel, TabsRebindTheHiddenSlidersAndKeepTheValues)
{
    open();

    // While linked, tab B is out of reach.
    row->controls().tabB.onClick();
    EXPECT_EQ (row->editedChannel(), 0);

    click (row->controls().linkButton);
    writeChannels (0, 2, false, true);

    // The shared sliders show the edited channel's values, while both channels' parameters stay
    // unchanged by the switch.
    const auto expectSlidersShow = [this] (int channel)
    {
        for (size_t k = 0; k < filterValues.size(); ++k)
        {
            const auto& role = filterValues[k];
            const auto expected = channel == 0 ? role.a : role.b;
            EXPECT_NEAR (row->paramSliders[k].getValue(), expected,
                         1.0e-3 * juce::jmax (1.0f, std::abs (expected)))
                << role.stem;
            expectValue (idOf (role.stem, 0), role.a);
            expectValue (idOf (role.stem, 1), role.b);
        }
    };

    click (row->controls().tabB);
    EXPECT_EQ (row->editedChannel(), 1);
    EXPECT_TRUE (row->controls().tabB.getToggleState());
    EXPECT_FALSE (row->controls().tabA.getToggleState());
    expectSlidersShow (1);

    click (row->controls().tabA);
    EXPECT_EQ (row->editedChannel(), 0);
    EXPECT_TRUE (row->controls().tabA.getToggleState());
    expectSlidersShow (0);

    // A graph edit goes through the slider to the edited channel only.
    click (row->controls().tabB);
    // Slider 2 is outMidF, and with tab B selected the write lands on B alone.
    row->paramSliders[2].setValue (4000.0);
    settle();
    expectValue ("outMidFB", 4000.0f);
    expectValue ("outMidFA", 1000.0f);
}

TEST_F (OutFilterRowPanel, ResizedPlacesTheControlsAndHidesBsWhileLinked)
{
    open();
    // Expected bounds at the 1220×520 design size; the hidden parameter sliders all cover the same
    // graph area.
    EXPECT_EQ (row->controls().linkButton.getBounds(), juce::Rectangle<int> (1048, 179, 94, 28));
    EXPECT_EQ (row->controls().mixSlider.getBounds(), juce::Rectangle<int> (1048, 213, 94, 94));
    EXPECT_EQ (row->controls().msButton.getBounds(), juce::Rectangle<int> (1048, 326, 94, 28));
    EXPECT_EQ (row->controls().mixRightLabel.getBounds(), juce::Rectangle<int> (1095, 303, 47, 22));
    EXPECT_EQ (row->controls().deltaButtonA.getBounds(), juce::Rectangle<int> (1073, 16, 44, 44));
    for (const auto& slider : row->paramSliders)
    {
        EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (58, 0, 962, 520));
        EXPECT_FALSE (slider.isVisible());
    }

    // Unlinking shows the tabs and B's mode button in their places.
    click (row->controls().linkButton);
    EXPECT_EQ (row->controls().tabA.getBounds(), juce::Rectangle<int> (7, 116, 44, 28));
    EXPECT_EQ (row->controls().tabB.getBounds(), juce::Rectangle<int> (7, 376, 44, 28));
    EXPECT_EQ (row->controls().eqModeButtonB.getBounds(), juce::Rectangle<int> (1073, 460, 44, 44));
    EXPECT_TRUE (row->controls().eqModeButtonB.isVisible());
}

TEST_F (OutFilterRowPanel, ChangesArrivingAfterThePanelIsGoneDoNothing)
{
    // Opens with both spectrum taps, which the test then enables so that destroying the panel can
    // be seen to switch them off.
    open ({ &processor.inputTap(), &processor.outputTap() });
    processor.inputTap().enabled.store (true);
    processor.outputTap().enabled.store (true);

    // Updates for every kind of parameter are posted, then the panel goes before they run.
    set ("outDeltaA", 1.0f);
    set ("outEqModeXB", 1.0f);
    set ("msMode", 1.0f);
    set ("outMidGA", 5.0f);
    std::thread host ([this] { set ("outLpB", 5000.0f); });
    host.join();
    row.reset();

    EXPECT_FALSE (processor.inputTap().enabled.load());
    EXPECT_FALSE (processor.outputTap().enabled.load());
    // Running the pending updates, and then making further writes, must not touch the destroyed
    // panel; the test passes if nothing fails here.
    settle();

    set ("msMode", 0.0f);
    set ("outDeltaB", 2.0f);
    settle();
}
} // namespace
