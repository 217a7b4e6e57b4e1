// kelm-lv2-host: renders a multi-sine through Kelm's LV2 plug-in with a fixed EQ
// setting, writes the result to a WAV file and checks the tone levels against what
// that setting has to do to them.
//
//   kelm-lv2-host [OUTPUT.wav] [--uri URI]
//
// The plug-in is looked up on LV2_PATH, or in ~/.lv2 and the system folders.

#include "Lv2Host.h"
#include "WavWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 3;
/** Levels are read over the last second, long after the filters have settled. */
constexpr int analysisLength = static_cast<int> (sampleRate);

struct Setting
{
    const char* id;
    float value;
    const char* what;
};

// Both strips get the same curve, so left and right come out alike.
const Setting settings[]{
    { "outHp", 80.0f, "high-pass 80 Hz" },  { "outMidF", 1000.0f, "bell at 1 kHz" },
    { "outMidG", 6.0f, "bell gain +6 dB" }, { "outMidQ", 1.0f, "bell Q 1" },
    { "outLp", 8000.0f, "low-pass 8 kHz" },
};

struct Tone
{
    double frequency;
    /** The accepted change of level in dB from input to output. */
    double minChange, maxChange;
};

// Tones at whole-hertz frequencies complete whole cycles in the one-second window,
// so each level reads without leakage from the others.
const Tone tones[]{
    { 40.0, -100.0, -6.0 },    // an octave under the high-pass: well down
    { 250.0, -1.5, 1.5 },      // between the high-pass and the bell: about flat
    { 1000.0, 5.5, 6.5 },      // the bell's centre: +6 dB
    { 16000.0, -100.0, -6.0 }, // an octave over the low-pass: well down
};
constexpr float toneAmplitude = 0.1f;

std::vector<float> makeMultiSine (int numSamples, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> phase (0.0, 2.0 * M_PI);
    std::vector<float> signal (static_cast<size_t> (numSamples), 0.0f);
    for (const auto& tone : tones)
    {
        const double p = phase (rng);
        const double w = 2.0 * M_PI * tone.frequency / sampleRate;
        for (int n = 0; n < numSamples; ++n)
            signal[static_cast<size_t> (n)] += toneAmplitude * static_cast<float> (std::sin (w * n + p));
    }
    return signal;
}

/** The amplitude of one frequency over the last analysisLength samples, in dBFS. */
double toneLevelDb (const std::vector<float>& x, double frequency)
{
    const size_t start = x.size() - static_cast<size_t> (analysisLength);
    const double w = 2.0 * M_PI * frequency / sampleRate;
    double re = 0.0, im = 0.0;
    for (int n = 0; n < analysisLength; ++n)
    {
        const double v = x[start + static_cast<size_t> (n)];
        re += v * std::cos (w * n);
        im -= v * std::sin (w * n);
    }
    const double amplitude = 2.0 * std::hypot (re, im) / analysisLength;
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
}

int usage (const char* program)
{
    std::fprintf (stderr, "usage: %s [OUTPUT.wav] [--uri URI]\n", program);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    std::string outputPath = "kelm-demo.wav";
    std::string uri = KELM_LV2_URI;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--uri") == 0 && i + 1 < argc)
            uri = argv[++i];
        else if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0
                 || argv[i][0] == '-')
            return usage (argv[0]);
        else
            outputPath = argv[i];
    }

    kelm::lv2::World world;
    std::string error;
    auto plugin = kelm::lv2::Plugin::load (world, uri, sampleRate, blockSize, &error);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "kelm-lv2-host: %s\n", error.c_str());
        return 1;
    }
    if (plugin->numAudioInputs() != 2 || plugin->numAudioOutputs() != 2 || ! plugin->hasAtomInput())
    {
        std::fprintf (stderr, "kelm-lv2-host: %s is not a stereo effect with an atom input\n", uri.c_str());
        return 1;
    }
    std::printf ("Loaded %s (%s) from %s at %.0f Hz, blocks of %d\n", plugin->name().c_str(), uri.c_str(),
                 world.searchPath().c_str(), sampleRate, blockSize);

    const auto parameters = plugin->parameters();
    const auto hasParameter = [&] (const std::string& property)
    {
        for (const auto& p : parameters)
            if (p.uri == property)
                return true;
        return false;
    };

    std::printf ("Parameters set (patch:Set, plain values, strips A and B):\n");
    for (const auto& s : settings)
    {
        for (const char* strip : { "A", "B" })
        {
            const std::string property = uri + ":" + s.id + strip;
            if (! hasParameter (property) || ! plugin->queuePatchSet (property, s.value))
            {
                std::fprintf (stderr, "kelm-lv2-host: the plug-in has no parameter %s\n", property.c_str());
                return 1;
            }
        }
        std::printf ("  %-8s = %8.1f   (%s)\n", s.id, static_cast<double> (s.value), s.what);
    }

    const int numSamples = seconds * static_cast<int> (sampleRate);
    const auto inL = makeMultiSine (numSamples, 1);
    const auto inR = makeMultiSine (numSamples, 2);
    std::vector<float> outL (inL.size()), outR (inR.size());
    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        const int n = std::min (blockSize, numSamples - pos);
        const auto offset = static_cast<size_t> (pos);
        const float* in[]{ inL.data() + offset, inR.data() + offset };
        float* out[]{ outL.data() + offset, outR.data() + offset };
        plugin->process (in, out, n);
    }

    std::printf ("Signal: %d s multi-sine, %.0f dBFS per tone, levels over the last second\n", seconds,
                 20.0 * std::log10 (static_cast<double> (toneAmplitude)));
    std::printf ("  %9s  %9s  %9s  %9s  %9s  %s\n", "band (Hz)", "in (dB)", "out L", "out R", "change",
                 "expected");
    bool ok = true;
    for (const auto& tone : tones)
    {
        const double in = toneLevelDb (inL, tone.frequency);
        const double outLeft = toneLevelDb (outL, tone.frequency);
        const double outRight = toneLevelDb (outR, tone.frequency);
        const double changeL = outLeft - in;
        const double changeR = outRight - toneLevelDb (inR, tone.frequency);
        const bool pass = changeL >= tone.minChange && changeL <= tone.maxChange && changeR >= tone.minChange
                          && changeR <= tone.maxChange;
        ok = ok && pass;
        char expected[64];
        if (tone.minChange <= -100.0)
            std::snprintf (expected, sizeof (expected), "below %+.1f dB", tone.maxChange);
        else
            std::snprintf (expected, sizeof (expected), "%+.1f to %+.1f dB", tone.minChange, tone.maxChange);
        std::printf ("  %9.0f  %9.2f  %9.2f  %9.2f  %+9.2f  %s%s\n", tone.frequency, in, outLeft, outRight,
                     changeL, expected, pass ? "" : "   <-- FAIL");
    }

    if (! kelm::lv2::writeStereoFloatWav (outputPath, outL, outR, static_cast<int> (sampleRate), &error))
    {
        std::fprintf (stderr, "kelm-lv2-host: %s\n", error.c_str());
        return 1;
    }
    std::printf ("Wrote %s (stereo, 32-bit float, %d frames)\n", outputPath.c_str(), numSamples);

    if (! ok)
    {
        std::fprintf (stderr, "kelm-lv2-host: the output does not match the EQ setting\n");
        return 3;
    }
    std::printf ("OK: the output matches the EQ setting\n");
    return 0;
}
