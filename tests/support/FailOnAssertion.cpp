#include "FailOnAssertion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

extern "C" void kelmTestAssertionFailed (const char* file, int line)
{
    std::fprintf (stderr, "JUCE assertion failed at %s:%d\n", file, line);
    std::fflush (stderr);

    // Inside a test the failure is that test's; anywhere else (the leak detector runs
    // after main has returned) the process must not exit with success.
    if (testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        ADD_FAILURE_AT (file, line) << "JUCE assertion";
    else
        std::_Exit (3);
}
