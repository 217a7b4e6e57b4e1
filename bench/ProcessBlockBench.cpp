#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

namespace
{
enum class Mode
{
    p,
    x,
    midSide
};

// Stereo noise through a processor set up like a typical mix move: a high-pass, one
// bell at +6 dB and a low-pass (tilts in the X topology); analysers off.
void processBlockBench (benchmark::State& state, Mode mode, bool automated)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = static_cast<int> (state.range (0));
    KelmAudioProcessor processor;
    const auto set = [&] (const char* id, float v)
    {
        auto* p = processor.apvts.getParameter (id);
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
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
    juce::MidiBuffer midi;
    auto* moving = processor.apvts.getParameter ("outMidFA");
    int block = 0;

    for (auto _ : state)
    {
        if (automated)
            moving->setValueNotifyingHost ((block++ & 1) != 0 ? 0.55f : 0.56f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter (static_cast<double> (blockSize) * 1e-9,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void blockSizes (benchmark::internal::Benchmark* b)
{
    for (const int n : { 32, 64, 512, 4096 })
        b->Arg (n);
}
} // namespace

BENCHMARK_CAPTURE (processBlockBench, P_static, Mode::p, false)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, P_automated, Mode::p, true)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, X_static, Mode::x, false)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, X_automated, Mode::x, true)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, MS_static, Mode::midSide, false)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockBench, MS_automated, Mode::midSide, true)->Apply (blockSizes);

BENCHMARK_MAIN();
