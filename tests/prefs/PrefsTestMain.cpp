#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The preferences live under the user's home folder. Every run gets a fresh, empty home
// of its own before anything asks for them, so the real Kelm.settings is never touched.
int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/kelm-prefs-home-XXXXXX";

    if (mkdtemp (homeTemplate) == nullptr || setenv ("HOME", homeTemplate, 1) != 0)
    {
        std::perror ("cannot set up a temporary home folder");
        return 1;
    }

    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (std::string (homeTemplate)).deleteRecursively();
    return result;
}
