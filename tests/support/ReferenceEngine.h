#pragma once

#include "dsp/FilterChain.h"

#include <array>

namespace kelm::test
{
/** The block algorithm written out literally, one sample at a time: every section
    is redesigned every block in the clamp order, and every sample takes the
    topology, delta and mix decisions anew. The optimised processor must match it
    bit for bit. */
class ReferenceEngine
{
public:
    struct BlockParams
    {
        std::array<StripSettings, 2> strips;
        std::array<int, 2> deltaMode{ 0, 0 };
        bool bypass = false;
        bool midSide = false;
        float mix = 1.0f;
    };

    explicit ReferenceEngine (float sampleRate);

    void process (const BlockParams& params, float* const* channels, int numChannels, int numSamples);

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        float run (float in);
    };

    struct Strip
    {
        Section hp, bell, lp, bassTilt, trebleTilt, bellX, dcBlock;
        float hpFreq = 20, hpQ = 0.707f, lpFreq = 20000, lpQ = 0.707f, midFreq = 632.456f, midGain = 0,
              midQ = 0.7f;
        float bassFreq = 250, bassGain = 0, trebleFreq = 4000, trebleGain = 0;
        bool modeX = false;
        int deltaMode = 0;
        float sample (float input);
    };

    void apply (Strip& s, const StripSettings& v);
    void designHp (Strip& s);
    void designLp (Strip& s);
    void designBell (Section& bell, const Strip& s);
    void designTilt (Section& t, float f, double A, float g);

    float fs;
    std::array<Strip, 2> strips;
};
} // namespace kelm::test
