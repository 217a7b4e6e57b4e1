#pragma once

// Forced into every source file of the debug test programs, ahead of JUCE's headers: a
// failed jassert, in JUCE or in Kelm, fails the running test (or, outside a test, the
// whole run) instead of only being logged. JUCE's modules include some C files too.
#ifdef __cplusplus
extern "C"
{
#endif
    void kelmTestAssertionFailed (const char* file, int line);
#ifdef __cplusplus
}
#endif

#define JUCE_LOG_CURRENT_ASSERTION kelmTestAssertionFailed (__FILE__, __LINE__);
