/*
 * Entry point for the editor tests. A test listing runs without any display; otherwise the tests
 * run under a temporary home and an X display, and main exits with 1 when no display is available.
 */
#include "XvfbDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Listing the tests (as CTest does to discover them) needs no window.
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    const kelm::test::TemporaryHome home;
    const kelm::test::XvfbDisplay display;

    if (! display.isAvailable())
    {
        std::fprintf (stderr, "No X display: %s\n", display.getError().c_str());
        return 1;
    }

    kelm::test::installHostXErrorHandler();
    int result = 0;
    {
        // The JUCE GUI scope closes before the display and home objects are destroyed at the end
        // of main.
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
