#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
enum class Mode
{
    p,
    x,
    midSide
};

enum class Input
{
    /** Stereo noise at -12 dBFS peak. */
    noise,
    /** Stereo noise whose every sample lies below FLT_MIN: all denormal. */
    denormal,
    /** A noise burst fading through the denormal range into exact zeros, then 20 s of
        silence while the filters ring down, again and again. */
    tailIntoSilence
};

constexpr double sampleRate = 48000.0;

/** Stereo audio read a block at a time: left and right, then `silence` samples of
    zeros, then from the start again. Every case copies its next block from one of
    these before each call, as a host hands over new audio, so that no case filters
    its own output over and over. */
struct Tape
{
    std::vector<float> left, right;
    size_t silence = 0;
    size_t position = 0;

    void fill (juce::AudioBuffer<float>& buffer) noexcept
    {
        const size_t n = static_cast<size_t> (buffer.getNumSamples());
        const size_t period = left.size() + silence;
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        for (size_t done = 0; done < n;)
        {
            size_t chunk;
            if (position < left.size())
            {
                chunk = std::min (n - done, left.size() - position);
                std::memcpy (l + done, left.data() + position, chunk * sizeof (float));
                std::memcpy (r + done, right.data() + position, chunk * sizeof (float));
            }
            else
            {
                chunk = std::min (n - done, period - position);
                std::memset (l + done, 0, chunk * sizeof (float));
                std::memset (r + done, 0, chunk * sizeof (float));
            }
            done += chunk;
            position += chunk;
            if (position == period)
                position = 0;
        }
    }
};

Tape makeTape (Input input)
{
    constexpr size_t length = 48000;
    Tape tape;
    tape.left.resize (length);
    tape.right.resize (length);
    juce::Random random (1);
    for (size_t i = 0; i < length; ++i)
    {
        for (auto* channel : { &tape.left, &tape.right })
        {
            const float white = random.nextFloat() - 0.5f; // -0.5 ... 0.5
            float v = white * 0.5f;
            if (input == Input::denormal)
                v = white * 1.98f * FLT_MIN;
            else if (input == Input::tailIntoSilence)
            {
                // 0.1 s at full level, then a fall of 1040 dB per second: into the
                // denormal range (below 1.2e-38) at about 0.82 s, exact zeros from 0.96 s.
                const double t = static_cast<double> (i) / sampleRate;
                v *= static_cast<float> (std::pow (10.0, -52.0 * std::max (0.0, t - 0.1)));
            }
            (*channel)[i] = v;
        }
    }
    if (input == Input::tailIntoSilence)
        tape.silence = static_cast<size_t> (20.0 * sampleRate);
    return tape;
}

void reportPerStereoSample (benchmark::State& state, int blockSize)
{
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter (static_cast<double> (blockSize) * 1e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A processor set up like a typical mix move: a high-pass, one bell at +6 dB and a
// low-pass (tilts in the X topology); analysers off. Each call gets a new block of the
// input, copied in before the call (the copy is timed in every case alike).
void processBlockBench (benchmark::State& state, Mode mode, bool automated, Input input)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = static_cast<int> (state.range (0));
    KelmAudioProcessor processor;
    const auto set = [&] (const char* id, float v)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    };
    for (const auto* strip : { "A", "B" })
    {
        const juce::String s (strip);
        set (("outHp" + s).toRawUTF8(), 40.0f);
        set (("outMidF" + s).toRawUTF8(), 1000.0f);
        set (("outMidG" + s).toRawUTF8(), 6.0f);
        set (("outLp" + s).toRawUTF8(), 15000.0f);
        set (("outBassTiltG" + s).toRawUTF8(), 3.0f);
        set (("outTrebTiltG" + s).toRawUTF8(), -3.0f);
        set (("outEqModeX" + s).toRawUTF8(), mode == Mode::x ? 1.0f : 0.0f);
    }
    set ("msMode", mode == Mode::midSide ? 1.0f : 0.0f);
    set ("mix", mode == Mode::midSide ? 0.5f : 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto tape = makeTape (input);
    juce::MidiBuffer midi;
    auto* moving = processor.parameterState().getParameter ("outMidFA");
    int block = 0;

    for (auto _ : state)
    {
        tape.fill (buffer);
        if (automated)
            moving->setValueNotifyingHost ((block++ & 1) != 0 ? 0.55f : 0.56f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerStereoSample (state, blockSize);
}

// The same P chain as processBlockBench, called without processBlock and with
// denormal numbers allowed on the thread: what the input costs a filter kernel that
// nothing protects. It shows whether an input reaches the denormal range at all.
void unprotectedKernelBench (benchmark::State& state, Input input)
{
    const int blockSize = static_cast<int> (state.range (0));
    kelm::StripSettings settings;
    settings.hp = 40.0f;
    settings.midF = 1000.0f;
    settings.midG = 6.0f;
    settings.lp = 15000.0f;
    kelm::Filter a, b;
    for (auto* f : { &a, &b })
    {
        f->prepare (static_cast<float> (sampleRate));
        kelm::applyParamsToChannel (*f, settings);
    }
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto tape = makeTape (input);

    const bool wereDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    for (auto _ : state)
    {
        tape.fill (buffer);
        kelm::processStereoBlock (a, b, buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize,
                                  1.0f, 1.0f);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (wereDisabled);
    reportPerStereoSample (state, blockSize);
}

void blockSizes (benchmark::internal::Benchmark* b)
{
    for (const int n : { 32, 64, 512, 4096 })
        b->Arg (n);
}
} // namespace

BENCHMARK_CAPTURE (processBlockBench, P_static, Mode::p, false, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, P_automated, Mode::p, true, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, X_static, Mode::x, false, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, X_automated, Mode::x, true, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, MS_static, Mode::midSide, false, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, MS_automated, Mode::midSide, true, Input::noise)->Apply (blockSizes);

// Denormal input against the P_static figures above.
BENCHMARK_CAPTURE (processBlockBench, P_denormal_input, Mode::p, false, Input::denormal)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, P_tail_into_silence, Mode::p, false, Input::tailIntoSilence)
    ->Apply (blockSizes);
BENCHMARK_CAPTURE (unprotectedKernelBench, unprotected_noise, Input::noise)->Apply (blockSizes);
BENCHMARK_CAPTURE (unprotectedKernelBench, unprotected_denormal_input, Input::denormal)->Apply (blockSizes);
BENCHMARK_CAPTURE (unprotectedKernelBench, unprotected_tail_into_silence, Input::tailIntoSilence)
    ->Apply (blockSizes);

BENCHMARK_MAIN();
