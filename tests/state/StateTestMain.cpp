/*
 * Runs the state tests under GoogleTest or, when given exactly `--write-fixtures` and a folder,
 * writes the saved-state fixtures into that folder, resolved against the working directory, and
 * exits 0 if writing succeeded and 1 if it failed.
 */
#include "Fixtures.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

// `KelmStateTests --write-fixtures <folder>` writes the saved-state fixtures instead of
// running the tests.
int main (int argc, char** argv)
{
    // Created before either path, so that both the fixture writer and the tests have JUCE's
    // message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 3 && std::strcmp (argv[1], "--write-fixtures") == 0)
    {
        const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        const bool ok = kelm::test::fixtures::writeAll (dir);
        std::cout << (ok ? "fixtures written to " : "could not write fixtures to ") << dir.getFullPathName()
                  << std::endl;
        return ok ? 0 : 1;
    }
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
