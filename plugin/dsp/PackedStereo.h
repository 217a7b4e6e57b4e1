#pragma once

#include "dsp/FilterChain.h"

namespace kelm
{
/** The ways a stereo block can be run; each gives the very same samples. */
enum class StereoKernel : int
{
    scalar = 0, // one strip after the other, sample by sample
    sse2 = 1,   // both strips in the two lanes of 128-bit registers
    avx = 2     // four sections in 256-bit registers, two pipeline stages at once
};

/** The fastest kernel this processor runs, within the current limit. */
StereoKernel activeStereoKernel() noexcept;

/** Caps the kernel used from now on (tests and benchmarks compare them); returns
    the previous cap. */
StereoKernel limitStereoKernel (StereoKernel cap) noexcept;

/** Runs a left/right or mid/side block with a packed kernel when both strips use
    the same topology; returns false (and touches nothing) otherwise. */
bool processPackedLeftRight (Filter& a, Filter& b, float* left, float* right, int numSamples, float mix,
                             float comp) noexcept;
bool processPackedMidSide (Filter& a, Filter& b, float* left, float* right, int numSamples, float mix,
                           float comp) noexcept;
} // namespace kelm
