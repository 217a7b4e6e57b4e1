/*
 * Checks the two hooks of DoubleClickTextButton, driven with mouse events built without a window.
 * onDoubleClick runs from mouseDoubleClick only when it is set and neither the button nor a parent
 * is disabled. passThroughTest is a predicate on points in the button's own coordinates; where it
 * returns true, the parent's getComponentAt skips the button, so the sibling beneath it gets the
 * click.
 */
#include "editor/widgets/DoubleClickTextButton.h"
#include "MouseEvents.h"

#include <gtest/gtest.h>

using kelm::test::mouseEventAt;

TEST (DoubleClickTextButton, DoubleClickCallsTheCallbackWhenSetAndEnabled)
{
    DoubleClickTextButton button ("tab");
    button.setBounds (0, 0, 40, 20);
    const auto event = mouseEventAt (button, { 5.0f, 5.0f }, kelm::test::leftButton, 2);

    // onDoubleClick is still unset here, so this call only has to return without effect.
    button.mouseDoubleClick (event); // no callback: nothing happens

    int calls = 0;
    button.onDoubleClick = [&calls] { ++calls; };
    button.mouseDoubleClick (event);
    EXPECT_EQ (calls, 1);

    // The framework still hands a disabled button its double-clicks, itself or through a
    // disabled parent; they do nothing.
    button.setEnabled (false);
    button.mouseDoubleClick (event);
    juce::Component parent;
    // Second path: the button itself is enabled again, but its parent is disabled.
    parent.addChildComponent (button);
    button.setEnabled (true);
    parent.setEnabled (false);
    button.mouseDoubleClick (event);
    EXPECT_EQ (calls, 1);
    // Detaches the button so the parent holds no pointer to it when the test ends.
    parent.removeChildComponent (&button);
}

TEST (DoubleClickTextButton, PassThroughTestLetsClicksReachTheComponentBelow)
{
    juce::Component parent, below;
    DoubleClickTextButton button ("link");
    parent.setBounds (0, 0, 100, 50);
    below.setBounds (0, 0, 100, 50);
    button.setBounds (20, 0, 60, 50);
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (button);
    parent.setVisible (true);

    // With no test set, the whole 20 … 80 span belongs to the button.
    EXPECT_EQ (parent.getComponentAt (25, 10), &button);
    EXPECT_EQ (parent.getComponentAt (70, 10), &button);

    // The test sees the button's own coordinates.
    button.passThroughTest = [] (juce::Point<int> p) { return p.x < 30; };
    // The button starts at x 20, so parent x 25 and 49 are button x 5 and 29, both under 30 and
    // passed through. Parent x 50 is button x 30, which the predicate rejects, so the button keeps
    // it.
    EXPECT_EQ (parent.getComponentAt (25, 10), &below);
    EXPECT_EQ (parent.getComponentAt (49, 10), &below);
    EXPECT_EQ (parent.getComponentAt (50, 10), &button);
    EXPECT_EQ (parent.getComponentAt (10, 10), &below); // outside the button anyway
}
