// kelm-stress: runs processors on real audio threads while the message thread does
// everything a host and a user do at the same time, for a fixed time, so that a
// sanitizer build (AddressSanitizer with UBSan, or ThreadSanitizer) sees the audio and
// message threads meet in every way they can.
//
//   kelm_stress [--seconds 20] [--seed 1] [--instances 2]
//
// Each instance has its own audio thread that processes stereo blocks of 0 to 8192
// samples (noise, sines, square waves, silence, denormals and bursts of NaN and
// infinity) with host automation of random parameters before the blocks, the bypass,
// M/S and P/X switches among them. The message thread meanwhile restarts the instances
// at sample rates from 22050 to 384000 Hz (stopping their audio threads around it, as
// a host does), saves and restores state (also from one instance into another), saves
// and loads preset slots, imports presets and banks (some of them at the limits of what
// the saved state can hold), undoes and redoes, moves parameters with gestures as the
// editor does, and opens and closes editors with both spectra shown in real windows
// on a private X server. A host thread of its own meanwhile saves and restores the
// instances' state at random, as hosts do for background saves and renders: every state
// it saves must restore, in a processor of its own, to exactly what was saved.
//
// Every block with finite input must come out finite, and within outputLimit unless the
// settings have just jumped (see AudioThread); a block with non-finite input is exempt,
// and the blocks after it must be clean again. Exits non-zero with a description of the
// first violation, a failed JUCE assertion or an X protocol error; prints a summary
// otherwise.
#include "EditorHandle.h"
#include "XvfbDisplay.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Options
{
    int seconds = 20;
    unsigned seed = 1;
    int instances = 2;
};

/** The most any output sample may reach while every input sample is finite and within
    ±1 and the settings hold still or follow automation curves. The P chain is the
    loudest: the high-pass and the low-pass at the same corner, both at Q 10, with a
    +12 dB bell there peak at a gain of about 116 (41 dB), and the sum of the magnitudes
    of that chain's impulse response, the most any input within ±1 can give, is about
    150 at every sample rate from 22050 to 384000 Hz. Delta mode adds the input (151);
    mid/side at mix 0.5 adds both strips at +6 dB, which at most doubles that (302). The
    X chain stays lower (two 12 dB tilts and a 12 dB bell: 36 dB, impulse response sum
    86). Jumps of the settings are another matter: see AudioThread. */
constexpr float outputLimit = 320.0f;

constexpr int maxBlockSize = 8192;
/** The audio threads run at most this many times as fast as real time. */
constexpr double paceFactor = 2.0;
using Clock = std::chrono::steady_clock;
constexpr std::array<double, 9> sampleRates{ 22050.0,  44100.0,  48000.0,  88200.0, 96000.0,
                                             176400.0, 192000.0, 352800.0, 384000.0 };
/** Slots 1 to this many are saved to and loaded from, so that loads often find a preset. */
constexpr int slotsUsed = 8;

using Random = std::mt19937;

int uniform (Random& random, int low, int high)
{
    return std::uniform_int_distribution<int> (low, high) (random);
}

float uniform (Random& random, float low, float high)
{
    return std::uniform_real_distribution<float> (low, high) (random);
}

bool chance (Random& random, double probability)
{
    return std::bernoulli_distribution (probability) (random);
}

//==============================================================================
/** The first broken expectation of the run, from any thread; the main loop stops on it. */
class Failure
{
public:
    void report (std::string message)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! failed.load())
            text = std::move (message);
        failed.store (true);
    }

    bool hasFailed() const noexcept { return failed.load(); }

    std::string message() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return text;
    }

private:
    mutable std::mutex mutex;
    std::string text;
    std::atomic<bool> failed{ false };
};

std::string format (const char* pattern, ...) __attribute__ ((format (printf, 1, 2)));

std::string format (const char* pattern, ...)
{
    char text[2048];
    va_list args;
    va_start (args, pattern);
    std::vsnprintf (text, sizeof (text), pattern, args);
    va_end (args);
    return text;
}

/** When the message thread last ran the host's timer. Messages are delivered in order,
    so a late beat means a long queue. An open editor posts a message for every parameter
    change it hears of, and under ThreadSanitizer the message thread works them off more
    slowly than the audio threads can automate, so the audio threads hold their
    automation back while the beat is late. */
class MessagePulse
{
public:
    void beat() noexcept { last.store (Clock::now().time_since_epoch().count()); }
    bool isLate() const noexcept { return Clock::now().time_since_epoch().count() - last.load() > maxLag; }

private:
    static constexpr Clock::rep maxLag =
        std::chrono::duration_cast<Clock::duration> (std::chrono::milliseconds (100)).count();
    std::atomic<Clock::rep> last{ Clock::now().time_since_epoch().count() };
};

//==============================================================================
enum class Signal
{
    noise,
    sine,
    square,
    silence,
    denormals,
    nonFinite
};

const char* nameOf (Signal signal)
{
    switch (signal)
    {
        case Signal::noise:
            return "noise";
        case Signal::sine:
            return "sine";
        case Signal::square:
            return "square wave";
        case Signal::silence:
            return "silence";
        case Signal::denormals:
            return "denormals";
        case Signal::nonFinite:
            return "NaN/inf burst";
    }
    return "?";
}

/** Fills stereo blocks with test signals. The sine and the square wave keep their phase
    from block to block and hold a frequency for a while, so they can build up in a
    resonance as a steady tone does. */
class SignalSource
{
public:
    explicit SignalSource (unsigned seed)
        : random (seed)
    {
    }

    Signal fill (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const auto signal = pick (numSamples);

        if (chance (random, 0.02))
            retune (sampleRate);
        const float amplitude = chance (random, 0.3f) ? 1.0f : uniform (random, 0.0f, 1.0f);
        const int stereo = uniform (random, 0, 2); // right = left, right = -left, or its own

        for (int i = 0; i < numSamples; ++i)
        {
            float l = 0.0f, r = 0.0f;
            switch (signal)
            {
                case Signal::noise:
                case Signal::nonFinite:
                    l = uniform (random, -amplitude, amplitude);
                    r = uniform (random, -amplitude, amplitude);
                    break;
                case Signal::sine:
                    l = amplitude * static_cast<float> (std::sin (phase));
                    r = amplitude * static_cast<float> (std::cos (phase));
                    break;
                case Signal::square:
                    l = phase < juce::MathConstants<double>::pi ? amplitude : -amplitude;
                    r = phase < juce::MathConstants<double>::halfPi ? amplitude : -amplitude;
                    break;
                case Signal::denormals:
                    l = uniform (random, -1.0f, 1.0f) * std::numeric_limits<float>::denorm_min() * 1000.0f;
                    r = -l;
                    break;
                case Signal::silence:
                    break;
            }
            phase = std::fmod (phase + phaseStep, juce::MathConstants<double>::twoPi);
            left[i] = l;
            right[i] = stereo == 0 ? l : (stereo == 1 ? -l : r);
        }

        if (signal == Signal::nonFinite)
            addBurst (buffer, numSamples);
        return signal;
    }

private:
    Signal pick (int numSamples)
    {
        const int roll = uniform (random, 0, 99);
        if (roll < 6 && numSamples > 0)
            return Signal::nonFinite;
        if (roll < 14)
            return Signal::silence;
        if (roll < 24)
            return Signal::denormals;
        if (roll < 40)
            return Signal::square;
        if (roll < 70)
            return Signal::sine;
        return Signal::noise;
    }

    /** A tone from 10 Hz to just below Nyquist, evenly spread over the octaves. */
    void retune (double sampleRate)
    {
        const double frequency = 10.0 * std::pow (sampleRate * 0.499 / 10.0, uniform (random, 0.0f, 1.0f));
        phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    }

    /** NaN, +inf or -inf in one or both channels, for up to 64 samples somewhere in the block. */
    void addBurst (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        constexpr std::array<float, 3> bad{ std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity() };
        const int length = uniform (random, 1, std::min (numSamples, 64));
        const int start = uniform (random, 0, numSamples - length);
        const int channels = uniform (random, 1, 3); // left, right or both
        for (int ch = 0; ch < 2; ++ch)
            if ((channels & (1 << ch)) != 0)
                for (int i = start; i < start + length; ++i)
                    buffer.setSample (ch, i, bad[static_cast<size_t> (uniform (random, 0, 2))]);
    }

    Random random;
    double phase = 0.0;
    double phaseStep = 0.05;
};

//==============================================================================
/** What every instance counts; written by its audio thread, read by the summary. */
struct AudioCounters
{
    std::atomic<long long> blocks{ 0 }, samples{ 0 }, ringingSamples{ 0 }, nonFiniteBlocks{ 0 }, jumps{ 0 },
        heldBack{ 0 };
    std::atomic<float> peak{ 0.0f }, ringingPeak{ 0.0f };
};

/** The design inputs of the chain a strip runs (P: high-pass, low-pass and bell; X: the
    tilts and the bell), each normalised by its parameter's range, so that an automation
    step can be told from a jump. */
struct ChainSettings
{
    bool modeX = false;
    std::array<float, 7> values{};
};

/** A strip's settings from one block to the next move by at most this much (normalised)
    unless they jump: the host automation below moves them by at most maxAutomationStep. */
constexpr float maxAutomationStep = 0.05f;
constexpr float jumpThreshold = 0.06f;
/** After a jump, the gain limit applies again once the slowest pole of the new design
    has decayed by this factor (140 dB). */
constexpr double ringOutDecay = 1.0e-7;

/** One instance's audio thread: automates, fills and processes blocks and checks every
    output sample, until it is stopped.

    The sections keep their state when their coefficients change. When the settings jump
    (a state restore, a slot load, an undo, a step in automation, or a bypass released
    after the settings moved), that state belongs to the old design and rings out through
    the new one far above outputLimit. So after a jump the output is only required to be
    finite until the slowest pole of the new design has decayed by ringOutDecay; the
    loudest of those stretches is reported in the summary. */
class AudioThread
{
public:
    AudioThread (KelmAudioProcessor& p, int instanceIndex, AudioCounters& c, Failure& f,
                 const MessagePulse& m)
        : processor (p)
        , index (instanceIndex)
        , counters (c)
        , failure (f)
        , pulse (m)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameters.push_back (ranged);
        for (const auto* id :
             { kelm::paramIds::bypass, kelm::paramIds::msMode, "outEqModeXA", "outEqModeXB" })
            switches.push_back (processor.parameterState().getParameter (id));

        const auto rangeOf = [this] (kelm::StripParam p) {
            return processor.parameterState()
                .getParameter (kelm::stripParamId (p, 0))
                ->getNormalisableRange();
        };
        using P = kelm::StripParam;
        for (const auto stem : { P::hp, P::hpQ, P::lp, P::lpQ, P::midF, P::midG, P::midQ })
            rangesP.push_back (rangeOf (stem));
        for (const auto stem :
             { P::bassTiltF, P::bassTiltG, P::trebTiltF, P::trebTiltG, P::midF, P::midG, P::midQ })
            rangesX.push_back (rangeOf (stem));
    }

    ~AudioThread() { stop(); }

    void start (double rate, int maxBlock, unsigned seed)
    {
        stop();
        sampleRate = rate;
        blockLimit = maxBlock;
        stopping.store (false);
        thread = std::thread ([this, seed] { run (seed); });
    }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

private:
    void run (unsigned seed)
    {
        Random random (seed);
        SignalSource source (seed ^ 0x5eedu);
        juce::AudioBuffer<float> storage (2, blockLimit);
        juce::MidiBuffer midi;
        // prepareToPlay came after releaseResources, which cleared every state.
        auto last = settingsOf (processor.stripFilter (0), processor.stripFilter (1));
        long long processed = 0, ringingUntil = 0;
        bool afterNonFinite = false;
        const auto started = Clock::now();
        std::chrono::duration<double> audioTime{ 0.0 };

        while (! stopping.load() && ! failure.hasFailed())
        {
            const int numSamples = pickBlockSize (random);
            if (pulse.isLate())
                ++counters.heldBack;
            else
                automate (random);
            const auto signal = source.fill (storage, numSamples, sampleRate);

            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, numSamples);
            processor.processBlock (block, midi);

            // The filters are this thread's: what they ran with is read without a race.
            const auto now = settingsOf (processor.stripFilter (0), processor.stripFilter (1));
            if (jumped (last[0], now[0]) || jumped (last[1], now[1]))
            {
                ++counters.jumps;
                ringingUntil = std::max (ringingUntil, processed + ringOutSamples());
            }
            last = now;
            const bool ringing = processed < ringingUntil;
            processed += numSamples;

            if (signal == Signal::nonFinite)
            {
                ++counters.nonFiniteBlocks;
                afterNonFinite = true;
            }
            else
            {
                check (block, signal, ringing, afterNonFinite);
                afterNonFinite = false;
            }

            ++counters.blocks;
            counters.samples += numSamples;
            if (ringing)
                counters.ringingSamples += numSamples;

            // Never ahead of a clock that runs paceFactor times as fast as real time, so
            // that the message thread gets its share of the machine, as it does in a host.
            audioTime += std::chrono::duration<double> (numSamples / (sampleRate * paceFactor));
            std::this_thread::sleep_until (started + std::chrono::duration_cast<Clock::duration> (audioTime));
        }
    }

    int pickBlockSize (Random& random) const
    {
        const int roll = uniform (random, 0, 99);
        if (roll < 5)
            return 0;
        if (roll < 10)
            return blockLimit;
        if (roll < 30)
            return uniform (random, 1, std::min (16, blockLimit));
        if (roll < 70)
            return uniform (random, 1, std::min (1024, blockLimit));
        return uniform (random, 1, blockLimit);
    }

    /** Host automation as the plug-in wrappers deliver it on the audio thread: the
        switches and the delta mode jump, the continuous parameters follow automation
        curves (steps of at most maxAutomationStep) and only now and then jump. Now and
        then with a gesture around it, as a change made by the plug-in itself would be. */
    void automate (Random& random)
    {
        const auto set = [&] (juce::AudioProcessorParameter* parameter, float value)
        {
            if (chance (random, 0.01))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (value);
                parameter->endChangeGesture();
                return;
            }
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        };
        const auto onOrOff = [&] (double probabilityOn)
        { return chance (random, probabilityOn) ? 1.0f : 0.0f; };

        // Bypass stays off most of the time, so that the filters run.
        if (chance (random, 0.02))
            set (switches[0], onOrOff (0.25));
        for (size_t i = 1; i < switches.size(); ++i)
            if (chance (random, 0.02))
                set (switches[i], onOrOff (0.5));

        if (! chance (random, 0.4))
            return;
        for (int n = uniform (random, 1, 3); n > 0; --n)
        {
            auto* parameter =
                parameters[static_cast<size_t> (uniform (random, 0, (int) parameters.size() - 1))];
            if (parameter == switches[0])
                continue;
            const bool continuous =
                parameter->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps();
            if (! continuous || chance (random, 0.002))
                set (parameter, chance (random, 0.25) ? onOrOff (0.5) : uniform (random, 0.0f, 1.0f));
            else
                set (parameter, juce::jlimit (0.0f, 1.0f,
                                              parameter->getValue()
                                                  + uniform (random, -maxAutomationStep, maxAutomationStep)));
        }
    }

    std::array<ChainSettings, 2> settingsOf (const kelm::Filter& a, const kelm::Filter& b) const
    {
        const auto of = [this] (const kelm::Filter& f)
        {
            ChainSettings s;
            s.modeX = f.modeX;
            const std::array<float, 7> p{ f.hpFreq, f.hpQ, f.lpFreq, f.lpQ, f.midFreq, f.midGain, f.midQ };
            const std::array<float, 7> x{ f.bassFreq, f.bassGain, f.trebleFreq, f.trebleGain,
                                          f.midFreqX, f.midGainX, f.midQX };
            for (size_t i = 0; i < s.values.size(); ++i)
                s.values[i] = f.modeX ? rangesX[i].convertTo0to1 (x[i]) : rangesP[i].convertTo0to1 (p[i]);
            return s;
        };
        return { of (a), of (b) };
    }

    /** A switch of topology is no jump: the chain that takes over starts from silence. */
    static bool jumped (const ChainSettings& before, const ChainSettings& after)
    {
        if (before.modeX != after.modeX)
            return false;
        for (size_t i = 0; i < before.values.size(); ++i)
            if (std::abs (after.values[i] - before.values[i]) > jumpThreshold)
                return true;
        return false;
    }

    /** Samples until the slowest pole of the running sections has decayed by ringOutDecay. */
    long long ringOutSamples() const
    {
        double slowest = 0.0;
        for (const auto* f : { &processor.stripFilter (0), &processor.stripFilter (1) })
            for (const auto* s :
                 f->modeX ? std::array<const kelm::Biquad*, 4>{ &f->bassTilt, &f->bellX, &f->trebleTilt,
                                                                &f->dcBlock }
                          : std::array<const kelm::Biquad*, 4>{ &f->hp, &f->bell, &f->lp, &f->dcBlock })
                slowest = std::max (slowest, largestPoleRadius (*s));
        if (slowest <= 0.0)
            return 0;
        if (slowest >= 1.0)
            return std::numeric_limits<long long>::max() / 2;
        return static_cast<long long> (std::ceil (std::log (ringOutDecay) / std::log (slowest)));
    }

    /** The larger magnitude of the roots of z² + a1 z + a2. */
    static double largestPoleRadius (const kelm::Biquad& s)
    {
        const double discriminant = s.a1 * s.a1 - 4.0 * s.a2;
        if (discriminant < 0.0)
            return std::sqrt (s.a2);
        const double root = std::sqrt (discriminant);
        return std::max (std::abs (-s.a1 + root), std::abs (-s.a1 - root)) * 0.5;
    }

    void check (const juce::AudioBuffer<float>& block, Signal signal, bool ringing, bool afterNonFinite)
    {
        auto& peakCounter = ringing ? counters.ringingPeak : counters.peak;
        float peak = peakCounter.load (std::memory_order_relaxed);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const float y = block.getSample (ch, i);
                if (std::isfinite (y) && (ringing || std::abs (y) <= outputLimit))
                {
                    peak = std::max (peak, std::abs (y));
                    continue;
                }
                failure.report (format (
                    "instance %d: output sample %d of channel %d is %g (limit ±%g) in a %d-sample block "
                    "of %s at %g Hz, block %lld%s%s\n  parameters: %s",
                    index, i, ch, static_cast<double> (y), static_cast<double> (outputLimit),
                    block.getNumSamples(), nameOf (signal), sampleRate, counters.blocks.load(),
                    afterNonFinite ? ", the first block after non-finite input" : "",
                    ringing ? ", ringing out after a jump" : "", describeParameters().toRawUTF8()));
                return;
            }
        }
        peakCounter.store (peak, std::memory_order_relaxed);
    }

    juce::String describeParameters() const
    {
        juce::StringArray values;
        for (auto* parameter : parameters)
            values.add (parameter->getParameterID() + "="
                        + juce::String (parameter->convertFrom0to1 (parameter->getValue()), 3));
        return values.joinIntoString (" ");
    }

    KelmAudioProcessor& processor;
    const int index;
    AudioCounters& counters;
    Failure& failure;
    const MessagePulse& pulse;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<juce::AudioProcessorParameter*> switches;
    std::vector<juce::NormalisableRange<float>> rangesP, rangesX;
    std::thread thread;
    std::atomic<bool> stopping{ true };
    double sampleRate = 44100.0;
    int blockLimit = maxBlockSize;
};

//==============================================================================
struct Tally
{
    long long restarts = 0, stateRoundTrips = 0, slotSaves = 0, slotLoads = 0, undoSteps = 0, gestures = 0,
              editorOpens = 0, importsAccepted = 0, importsRefused = 0;
};

/** One plug-in instance as a host keeps it: the processor, its audio thread and,
    while open, its editor. */
struct Instance
{
    Instance (int index, Failure& failure, const MessagePulse& pulse)
        : processor (std::make_unique<KelmAudioProcessor>())
        , audio (std::make_unique<AudioThread> (*processor, index, counters, failure, pulse))
    {
    }

    std::unique_ptr<KelmAudioProcessor> processor;
    AudioCounters counters;
    std::unique_ptr<AudioThread> audio;
    kelm::test::EditorPtr<KelmAudioProcessorEditor> editor;
    double sampleRate = 0.0;
};

/** A host's thread of its own that saves the instances' state and restores it, into the
    same or another instance, at random times while the message thread works. Each saved
    state is restored into a processor that only this thread uses and must save again to
    the very same blob. */
class HostStateThread
{
public:
    HostStateThread (Failure& f)
        : failure (f)
    {
    }

    ~HostStateThread() { stop(); }

    void start (std::vector<KelmAudioProcessor*> targets, unsigned seed)
    {
        processors = std::move (targets);
        stopping.store (false);
        thread = std::thread ([this, seed] { run (seed); });
    }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<long long> saves{ 0 }, restores{ 0 };

private:
    void run (unsigned seed)
    {
        Random random (seed);
        while (! stopping.load() && ! failure.hasFailed())
        {
            auto& source =
                *processors[static_cast<size_t> (uniform (random, 0, (int) processors.size() - 1))];
            juce::MemoryBlock blob, again;
            source.getStateInformation (blob);
            verifier.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            verifier.getStateInformation (again);
            ++saves;
            if (again != blob)
            {
                failure.report (
                    format ("a state saved on the host thread restores differently (%zu bytes, then "
                            "%zu)\n  saved:    ...%s...\n  restored: ...%s...",
                            blob.getSize(), again.getSize(), excerpt (blob, again).toRawUTF8(),
                            excerpt (again, blob).toRawUTF8()));
                return;
            }
            if (chance (random, 0.3))
            {
                auto& target =
                    *processors[static_cast<size_t> (uniform (random, 0, (int) processors.size() - 1))];
                target.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
                ++restores;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (uniform (random, 0, 5000)));
        }
    }

    /** A blob's text around its first difference from another, for messages. */
    static juce::String excerpt (const juce::MemoryBlock& blob, const juce::MemoryBlock& other)
    {
        const auto* text = static_cast<const char*> (blob.getData());
        const auto* otherText = static_cast<const char*> (other.getData());
        const auto common = std::min (blob.getSize(), other.getSize());
        size_t first = 0;
        while (first < common && text[first] == otherText[first])
            ++first;
        const auto start = first > 200 ? first - 200 : size_t{ 0 };
        // Bytes outside ASCII show as '?', as the cut may fall inside a character.
        std::string shown;
        for (auto i = start; i < std::min<size_t> (blob.getSize(), start + 400); ++i)
            shown += (text[i] >= ' ' && text[i] <= '~') ? text[i] : '?';
        return shown;
    }

    Failure& failure;
    std::vector<KelmAudioProcessor*> processors;
    KelmAudioProcessor verifier; // created on the message thread, then used by this thread alone
    std::thread thread;
    std::atomic<bool> stopping{ true };
};

/** Presets at the edges of what the saved state can hold: a slot sits two levels deeper
    in the saved state than in its document, and a loaded preset's root gains
    "schemaVersion". */
struct EdgeDocuments
{
    EdgeDocuments()
    {
        const auto nested = [] (int levels)
        {
            juce::String open, close;
            for (int i = 0; i < levels; ++i)
            {
                open << "<a>";
                close << "</a>";
            }
            return "<Slot name=\"Deep\"><KelmState>" + open + "<b/>" + close + "</KelmState></Slot>";
        };
        const auto attributes = [] (int count)
        {
            juce::String list;
            for (int i = 0; i < count; ++i)
                list << " a" << i << "=\"" << i << "\"";
            return "<Slot name=\"Wide\"><KelmState" + list
                   + "><PARAM id=\"mix\" value=\"0.5\"/></KelmState></Slot>";
        };
        fitting = { nested (28), attributes (31) };
        tooMuch = { nested (30), attributes (32) };
    }

    std::vector<juce::String> fitting, tooMuch;
};

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The message thread's side: a host's and a user's actions, picked at random. They
    run from a timer, among the editors' paints and the messages the audio threads post,
    as a host's do: JUCE delivers every message waiting before it returns from a pass of
    the message loop, so a loop run between actions could last far longer than asked
    while an editor paints slowly (under ThreadSanitizer) and automation keeps coming. */
class Host final : private juce::Timer
{
public:
    Host (const Options& o, Failure& f)
        : options (o)
        , failure (f)
        , random (o.seed)
    {
        for (int i = 0; i < options.instances; ++i)
            instances.push_back (std::make_unique<Instance> (i, failure, pulse));
        for (auto& instance : instances)
            restart (*instance);
        std::vector<KelmAudioProcessor*> processors;
        for (auto& instance : instances)
            processors.push_back (instance->processor.get());
        hostThread.start (std::move (processors), static_cast<unsigned> (random()));
    }

    ~Host() override
    {
        finish();
        pump (50);
        instances.clear();
        pump (50); // posted calls that outlive their processor must find it gone
    }

    void run()
    {
        end = Clock::now() + std::chrono::seconds (options.seconds);
        startTimer (5);
        while (! finished)
            pump (50);
    }

    void printSummary() const
    {
        long long blocks = 0, samples = 0, ringing = 0, nonFinite = 0, jumps = 0, heldBack = 0;
        float peak = 0.0f, ringingPeak = 0.0f;
        for (const auto& instance : instances)
        {
            const auto& c = instance->counters;
            blocks += c.blocks;
            samples += c.samples;
            ringing += c.ringingSamples;
            nonFinite += c.nonFiniteBlocks;
            jumps += c.jumps;
            heldBack += c.heldBack;
            peak = std::max (peak, c.peak.load());
            ringingPeak = std::max (ringingPeak, c.ringingPeak.load());
        }
        const double checked =
            samples > 0 ? 100.0 * static_cast<double> (samples - ringing) / static_cast<double> (samples)
                        : 0.0;
        std::printf ("kelm-stress: %d s, seed %u, instances: %d\n", options.seconds, options.seed,
                     options.instances);
        std::printf ("  audio:   %lld blocks, %lld samples, %lld with NaN/inf input, %lld without automation "
                     "while the message thread caught up\n",
                     blocks, samples, nonFinite, heldBack);
        std::printf (
            "  output:  peak %.2f (limit %g) on the %.0f%% of samples held to the limit; %lld jumps of the "
            "settings, peak %.3g while ringing out\n",
            static_cast<double> (peak), static_cast<double> (outputLimit), checked, jumps,
            static_cast<double> (ringingPeak));
        std::printf ("  message: %lld restarts, %lld state round trips, %lld slot saves, %lld slot loads, "
                     "%lld undo/redo steps, %lld gestures, %lld editor opens, %lld imports accepted, %lld "
                     "refused\n",
                     tally.restarts, tally.stateRoundTrips, tally.slotSaves, tally.slotLoads, tally.undoSteps,
                     tally.gestures, tally.editorOpens, tally.importsAccepted, tally.importsRefused);
        std::printf ("  host:    %lld states saved and checked, %lld restored on the host thread\n",
                     hostThread.saves.load(), hostThread.restores.load());
    }

private:
    void timerCallback() override
    {
        pulse.beat();
        if (kelm::test::getXErrorCount() > 0)
            failure.report ("an X protocol error (see above)");
        if (Clock::now() >= end || failure.hasFailed())
        {
            finish();
            return;
        }
        for (int n = uniform (random, 1, 3); n > 0; --n)
            act (*instances[static_cast<size_t> (uniform (random, 0, options.instances - 1))]);
    }

    /** Stops the audio, which posts no more messages then, and closes the editors. */
    void finish()
    {
        stopTimer();
        hostThread.stop();
        for (auto& instance : instances)
            instance->audio->stop();
        for (auto& instance : instances)
            instance->editor.reset();
        finished = true;
    }

    void act (Instance& instance)
    {
        auto& processor = *instance.processor;
        const int roll = uniform (random, 0, 99);
        if (roll < 5)
        {
            restart (instance);
        }
        else if (roll < 20)
        {
            // Often into another instance, as a copied and pasted plug-in state is.
            auto& target = *instances[static_cast<size_t> (uniform (random, 0, options.instances - 1))];
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            target.processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            ++tally.stateRoundTrips;
        }
        else if (roll < 30)
        {
            processor.saveToSlot (uniform (random, 1, slotsUsed));
            ++tally.slotSaves;
        }
        else if (roll < 42)
        {
            processor.loadFromSlot (uniform (random, 0, slotsUsed));
            ++tally.slotLoads;
        }
        else if (roll < 57)
        {
            const bool back = chance (random, 0.6);
            for (int n = uniform (random, 1, 4); n > 0; --n)
                back ? processor.undo() : processor.redo();
            ++tally.undoSteps;
        }
        else if (roll < 77)
        {
            moveWithGesture (processor);
        }
        else if (roll < 90)
        {
            instance.editor == nullptr ? openEditor (instance) : instance.editor.reset();
        }
        else if (roll < 97)
        {
            importSomething (processor);
        }
        // Otherwise the message loop only runs, which it does after every action anyway.
    }

    /** A preset from another instance or at the edges of what the state can hold, into a
        slot and then loaded, as the editor does; or another instance's whole bank. */
    void importSomething (KelmAudioProcessor& processor)
    {
        auto& other = *instances[static_cast<size_t> (uniform (random, 0, options.instances - 1))]->processor;
        const int roll = uniform (random, 0, 9);
        const int slot = uniform (random, 1, slotsUsed);
        bool accepted = false;
        if (roll < 2)
        {
            accepted = processor.importBankFromXmlString (other.bankToXmlString());
        }
        else
        {
            juce::String text;
            if (roll < 5)
                text = other.slotToXmlString (uniform (random, 0, slotsUsed));
            else if (roll < 8)
                text =
                    edges.fitting[static_cast<size_t> (uniform (random, 0, (int) edges.fitting.size() - 1))];
            else
                text =
                    edges.tooMuch[static_cast<size_t> (uniform (random, 0, (int) edges.tooMuch.size() - 1))];
            accepted = text.isNotEmpty() && processor.importSlotFromXmlString (slot, text);
            if (accepted)
                processor.loadFromSlot (slot);
            if (roll >= 8 && accepted)
                failure.report ("a preset the saved state cannot hold was imported");
        }
        ++(accepted ? tally.importsAccepted : tally.importsRefused);
    }

    /** Stops the audio thread, releases and prepares at a new sample rate, and starts it again. */
    void restart (Instance& instance)
    {
        auto& processor = *instance.processor;
        instance.audio->stop();
        if (instance.sampleRate > 0.0)
            processor.releaseResources();

        instance.sampleRate =
            sampleRates[static_cast<size_t> (uniform (random, 0, (int) sampleRates.size() - 1))];
        const int maxBlock = chance (random, 0.5) ? maxBlockSize : uniform (random, 1, maxBlockSize);
        processor.setRateAndBufferSizeDetails (instance.sampleRate, maxBlock);
        processor.prepareToPlay (instance.sampleRate, maxBlock);
        instance.audio->start (instance.sampleRate, maxBlock, static_cast<unsigned> (random()));
        ++tally.restarts;
    }

    /** A drag on a control: a gesture with a few values in it. */
    void moveWithGesture (KelmAudioProcessor& processor)
    {
        const auto& all = processor.getParameters();
        auto* parameter = all[uniform (random, 0, all.size() - 1)];
        parameter->beginChangeGesture();
        for (int n = uniform (random, 1, 4); n > 0; --n)
            parameter->setValueNotifyingHost (uniform (random, 0.0f, 1.0f));
        parameter->endChangeGesture();
        ++tally.gestures;
    }

    void openEditor (Instance& instance)
    {
        instance.editor.reset (
            dynamic_cast<KelmAudioProcessorEditor*> (instance.processor->createEditorIfNeeded()));
        if (instance.editor == nullptr)
        {
            failure.report ("createEditorIfNeeded gave no Kelm editor");
            return;
        }
        instance.editor->outFilterRow.setInputSpectrumVisible (true);
        instance.editor->outFilterRow.setOutputSpectrumVisible (true);
        instance.editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        instance.editor->setVisible (true);
        ++tally.editorOpens;
    }

    const Options& options;
    Failure& failure;
    MessagePulse pulse;
    Random random;
    std::vector<std::unique_ptr<Instance>> instances;
    HostStateThread hostThread{ failure };
    EdgeDocuments edges;
    Tally tally;
    Clock::time_point end;
    bool finished = false;
};

//==============================================================================
bool parseArguments (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return false;
        const long value = std::strtol (argv[++i], nullptr, 10);
        if (flag == "--seconds" && value >= 1)
            options.seconds = static_cast<int> (value);
        else if (flag == "--seed" && value >= 0)
            options.seed = static_cast<unsigned> (value);
        else if (flag == "--instances" && value >= 1 && value <= 16)
            options.instances = static_cast<int> (value);
        else
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseArguments (argc, argv, options))
    {
        std::fprintf (stderr, "usage: kelm_stress [--seconds N] [--seed N] [--instances 1-16]\n");
        return 64;
    }

    const kelm::test::TemporaryHome home;
    const kelm::test::XvfbDisplay display;
    if (! display.isAvailable())
    {
        std::fprintf (stderr, "kelm-stress: no X display: %s\n", display.getError().c_str());
        return 1;
    }
    kelm::test::installHostXErrorHandler();

    Failure failure;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        Host host (options, failure);
        host.run();
        host.printSummary();
    }

    if (failure.hasFailed())
    {
        std::fprintf (stderr, "kelm-stress: FAILED: %s\n", failure.message().c_str());
        return 1;
    }
    std::printf ("kelm-stress: passed\n");
    return 0;
}
