/*
 * Checks that DragAwareTooltipWindow gives ordinary hover tips while no mouse button is held,
 * gives only a DragTooltipProvider's drag text while a button is held, refuses every tip at its
 * off delay, and shows changed drag text as soon as it changes. The fixture puts a button and a
 * DragSource in a desktop window, with the tooltip window as its child, and waits until the
 * process is in the foreground. RecordingLookAndFeel logs each tip the window lays out, so
 * showing() can tell which text is on screen. Mouse input goes through the peer after the global
 * modifier flags are set, and TearDown releases any held button so that process-wide state does
 * not carry into the next test.
 */
#include "EditorTestSupport.h"
#include "editor/widgets/DragAwareTooltipWindow.h"
#include "editor/widgets/DragTooltipProvider.h"

#include <gtest/gtest.h>

namespace
{
using kelm::test::pumpUntil;

const juce::String buttonTip = "switches something";
const juce::String hoverTip = "hover text";
const juce::String dragTip = "drag text";

/** A component with a live tooltip while the mouse drags it. */
struct DragSource : juce::Component, juce::SettableTooltipClient, DragTooltipProvider
{
    // The drag state changes only through mouseDown and mouseUp, or when a test sets the field
    // directly.
    bool isDraggingForTooltip() const override { return dragging; }
    juce::String getDragTooltip() const override { return dragText; }
    void mouseDown (const juce::MouseEvent&) override { dragging = true; }
    void mouseUp (const juce::MouseEvent&) override { dragging = false; }

    bool dragging = false;
    // This is read on each query, so changing it changes the very next tip without any other call.
    juce::String dragText = dragTip;
};

/** Records the text of every tip the window places. */
struct RecordingLookAndFeel : juce::LookAndFeel_V4
{
    juce::Rectangle<int> getTooltipBounds (const juce::String& tip, juce::Point<int> position,
                                           juce::Rectangle<int> area) override
    {
        // Entries are appended in placement order, and showing() looks only at the newest one.
        placed.add (tip);
        return juce::LookAndFeel_V4::getTooltipBounds (tip, position, area);
    }

    juce::StringArray placed;
};

/** A window holding a button with a tooltip and a drag source, with the tooltip window
    as its child, on the X server and in the foreground so tips may show. */
class TooltipWindowTest : public testing::Test
{
protected:
    TooltipWindowTest()
    {
        window.setSize (400, 200);
        window.addAndMakeVisible (button);
        window.addAndMakeVisible (source);
        button.setBounds (20, 20, 120, 40);
        source.setBounds (200, 20, 160, 120);
        button.setTooltip (buttonTip);
        source.setTooltip (hoverTip);
        // The tooltip window keeps a pointer to this look and feel, so the destructor clears it
        // before the members are destroyed.
        tooltips.setLookAndFeel (&lookAndFeel);
    }

    void SetUp() override
    {
        window.addToDesktop (0);
        window.setVisible (true);
        kelm::test::pumpMessages (50);
        // Focus is grabbed and the process must reach the foreground, because tips are only
        // allowed to show then; the ASSERT ends the test early if that never happens.
        window.getPeer()->grabFocus();
        ASSERT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
    }

    void TearDown() override
    {
        // currentModifiers is static, so a button left held by a failed test would otherwise
        // change how the next test behaves.
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            release ({ 0, 0 });
    }

    ~TooltipWindowTest() override { tooltips.setLookAndFeel (nullptr); }

    /** Sends a mouse event at `position` through the window's peer, as its X events would. */
    void sendMouse (juce::Point<int> position, juce::ModifierKeys buttons)
    {
        window.getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttons,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::Time::currentTimeMillis());
    }

    /** Presses the left button at `position` (the window reads the held button from the
        current modifiers, as the X event handling sets them). */
    void press (juce::Point<int> position)
    {
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
        sendMouse (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<int> position)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        sendMouse (position, {});
    }

    bool showing (const juce::String& tip) const
    {
        // On an empty log, JUCE's StringArray index -1 yields an empty string, so this is false
        // for any non-empty tip until something has been placed.
        return tooltips.isVisible() && lookAndFeel.placed[lookAndFeel.placed.size() - 1] == tip;
    }

    juce::Component window;
    juce::TextButton button;
    DragSource source;
    RecordingLookAndFeel lookAndFeel;
    // Declared last so that it is built after window and lookAndFeel, with window as its parent.
    DragAwareTooltipWindow tooltips{ &window };
};

TEST_F (TooltipWindowTest, OrdinaryTipsWhileNoButtonIsHeld)
{
    // No button is held here, so each component gives its settable tooltip.
    EXPECT_EQ (tooltips.getTipFor (button), buttonTip);
    source.dragging = true;
    // Setting dragging alone does not bring up the drag tip; a mouse button must also be held.
    EXPECT_EQ (tooltips.getTipFor (source), hoverTip);
}

TEST_F (TooltipWindowTest, WhileAButtonIsHeldOnlyADraggedComponentHasATip)
{
    press ({ 0, 0 }); // outside both components: nothing is dragged by the press itself
    EXPECT_EQ (tooltips.getTipFor (button), juce::String());
    EXPECT_EQ (tooltips.getTipFor (source), juce::String()) << "not dragging";

    // With the button held and the source dragging, the drag text replaces the hover tip.
    source.dragging = true;
    EXPECT_EQ (tooltips.getTipFor (source), dragTip);
    source.dragText = "moved on";
    EXPECT_EQ (tooltips.getTipFor (source), "moved on") << "the drag tip follows the values";
}

TEST_F (TooltipWindowTest, OffDelayRefusesEveryTipUntilSwitchedOnAgain)
{
    // offDelayMs switches tips off completely rather than just delaying them.
    tooltips.setMillisecondsBeforeTipAppears (DragAwareTooltipWindow::offDelayMs);
    EXPECT_TRUE (tooltips.areTipsOff());
    EXPECT_EQ (tooltips.getTipFor (button), juce::String());

    press ({ 0, 0 });
    source.dragging = true;
    EXPECT_EQ (tooltips.getTipFor (source), juce::String()) << "no drag tip either";
    release ({ 0, 0 });

    // Calling it with the default argument gives a normal delay, which turns tips back on.
    tooltips.setMillisecondsBeforeTipAppears();
    EXPECT_FALSE (tooltips.areTipsOff());
    EXPECT_EQ (tooltips.getTipFor (button), buttonTip);

    // The second constructor argument can create the window with tips already off, even with no
    // parent.
    DragAwareTooltipWindow offFromTheStart (nullptr, DragAwareTooltipWindow::offDelayMs);
    EXPECT_EQ (offFromTheStart.getTipFor (button), juce::String());
}

TEST_F (TooltipWindowTest, DraggingShowsTheLiveDragTip)
{
    const auto onSource = source.getBounds().getCentre();
    // The mouse first moves onto the source so that the press lands on it; mouseDown then sets
    // dragging, which the ASSERT checks.
    kelm::test::moveMouse (window, onSource);
    press (onSource);
    ASSERT_TRUE (source.dragging);
    // A 5-pixel move with the left button held makes this a drag; the tip is expected once the
    // window's own timer has run.
    sendMouse (onSource + juce::Point<int> (5, 0),
               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (pumpUntil ([this] { return showing (dragTip); }));

    source.dragText = "moved on";
    EXPECT_TRUE (pumpUntil ([this] { return showing ("moved on"); })) << "a new value shows at once";

    // Releasing over the source calls mouseUp, which ends the drag.
    release (onSource + juce::Point<int> (5, 0));
    EXPECT_FALSE (source.dragging);
}
} // namespace
