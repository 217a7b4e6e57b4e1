#pragma once

// Forced into every source file of the fuzz build, ahead of JUCE's headers: a failed
// jassert, in JUCE or in our code, ends the run as a crash with its location instead
// of being ignored as in a release build. JUCE's modules include some C files too.
#ifdef __cplusplus
extern "C"
{
#endif
    void kelmFuzzAssertionFailed (const char* file, int line);
#ifdef __cplusplus
}
#endif

#define JUCE_LOG_CURRENT_ASSERTION kelmFuzzAssertionFailed (__FILE__, __LINE__);
