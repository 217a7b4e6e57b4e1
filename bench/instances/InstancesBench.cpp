// kelm-instances-bench: many Kelm processors in one process, as a session with one
// instance on each of many tracks. All run on one thread, one block each in turn, the
// way a host's audio thread runs a session's tracks.
//
//   kelm-instances-bench [--instances N] [--block N] [--seconds S] [--paced-seconds S]
//                        [--automated-share F] [--figures FILE]
//
// Prints the share of one core the instances need for real time (processing time over
// the duration of the audio processed), first as fast as the machine goes, then paced
// like a sound card (one round of blocks per block period, the thread asleep in between,
// so each round starts with caches other work has used), and the memory they hold: heap
// per instance (mallinfo2) and the growth of the resident set.

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr float bellFrequency = 1000.0f;

struct Options
{
    int instances = 100;
    int block = 64;
    double seconds = 10.0;
    double pacedSeconds = 5.0;
    double automatedShare = 0.25;
    std::string figures;
};

/** One track: its instance, its own audio buffer and, when automated, the two bell
    frequencies it moves every block. */
struct Track
{
    std::unique_ptr<KelmAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::RangedAudioParameter* moving[2]{};
    size_t inputOffset = 0;
};

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mmapped ones
}

/** The resident set in KiB, from /proc/self/status. */
long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atol (line.c_str() + 6);
    return -1;
}

/** The process's CPU time in seconds: this thread's work, plus whatever JUCE's own
    threads do meanwhile (next to nothing: they sleep). */
double cpuSeconds()
{
    return static_cast<double> (std::clock()) / CLOCKS_PER_SEC;
}

void configure (KelmAudioProcessor& processor)
{
    const auto set = [&] (const juce::String& id, float v)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    };
    for (const juce::String strip : { "A", "B" })
    {
        set ("outHp" + strip, 40.0f);
        set ("outMidF" + strip, bellFrequency);
        set ("outMidG" + strip, 6.0f);
        set ("outMidQ" + strip, 1.0f);
        set ("outLp" + strip, 15000.0f);
    }
}

/** What one run of rounds measured. */
struct Run
{
    int rounds = 0;
    std::vector<double> cpuPerRound{};  // CPU time, seconds, one per round
    std::vector<double> wallPerRound{}; // elapsed time, seconds, one per round
    int overlongRounds = 0;             // rounds whose processing took longer than a block period
    int lateRounds = 0;                 // paced: rounds that ended after the next one was due
};

class Session
{
public:
    explicit Session (const Options& o)
        : options (o)
    {
        // Stereo noise at -20 dBFS, long enough for every track to read its own stretch.
        const size_t length = static_cast<size_t> (sampleRate) + static_cast<size_t> (o.block);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.1f, 0.1f);
        for (auto* channel : { &inputL, &inputR })
        {
            channel->resize (length);
            for (auto& v : *channel)
                v = dist (rng);
        }
        // A sweep of the bell between 500 Hz and 2 kHz, a new value every block.
        sweep.resize (256);
        for (size_t k = 0; k < sweep.size(); ++k)
            sweep[k] = bellFrequency
                       * static_cast<float> (std::pow (2.0, std::sin (2.0 * M_PI * double (k) / 256.0)));

        tracks.resize (static_cast<size_t> (o.instances));
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            tracks[t].buffer.setSize (2, o.block);
            tracks[t].inputOffset = (t * 997) % static_cast<size_t> (sampleRate);
        }
    }

    /** Creates and prepares every instance and notes the memory they take. */
    void create()
    {
        const auto heapBefore = heapInUse();
        const auto rssBefore = residentKiB();
        size_t heapAfterFirst = 0;
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            auto& track = tracks[t];
            track.processor = std::make_unique<KelmAudioProcessor>();
            configure (*track.processor);
            track.processor->setRateAndBufferSizeDetails (sampleRate, options.block);
            track.processor->prepareToPlay (sampleRate, options.block);
            if (isAutomated (t))
            {
                track.moving[0] = track.processor->parameterState().getParameter ("outMidFA");
                track.moving[1] = track.processor->parameterState().getParameter ("outMidFB");
                ++numAutomated;
            }
            if (t == 0)
                heapAfterFirst = heapInUse();
        }
        heapFirst = static_cast<double> (heapAfterFirst - heapBefore);
        heapEach = tracks.size() > 1 ? static_cast<double> (heapInUse() - heapAfterFirst)
                                           / static_cast<double> (tracks.size() - 1)
                                     : heapFirst;
        heapAll = static_cast<double> (heapInUse() - heapBefore);
        rssBase = rssBefore;
        rssCreated = residentKiB() - rssBefore;
    }

    /** Runs `rounds` rounds of one block per instance; paced: one round per block period. */
    Run run (int rounds, bool paced)
    {
        Run r;
        r.rounds = rounds;
        r.cpuPerRound.reserve (static_cast<size_t> (rounds));
        r.wallPerRound.reserve (static_cast<size_t> (rounds));
        const auto period = std::chrono::duration_cast<Clock::duration> (
            std::chrono::duration<double> (options.block / sampleRate));
        auto due = Clock::now();
        juce::MidiBuffer midi;
        for (int round = 0; round < rounds; ++round)
        {
            if (paced)
            {
                std::this_thread::sleep_until (due);
                due += period;
            }
            feedInput();
            const float hz = sweep[static_cast<size_t> (step++) % sweep.size()];

            const double cpuStart = cpuSeconds();
            const auto start = Clock::now();
            for (auto& track : tracks)
            {
                if (track.moving[0] != nullptr)
                    for (auto* p : track.moving)
                        p->setValueNotifyingHost (p->convertTo0to1 (hz));
                track.processor->processBlock (track.buffer, midi);
            }
            const auto end = Clock::now();
            r.cpuPerRound.push_back (cpuSeconds() - cpuStart);
            r.wallPerRound.push_back (std::chrono::duration<double> (end - start).count());
            if (end - start > period)
                ++r.overlongRounds;
            if (paced && end > due)
                ++r.lateRounds;
        }
        return r;
    }

    /** The largest magnitude in any track's last block: shows the audio is real and finite. */
    float outputPeak() const
    {
        float peak = 0.0f;
        for (const auto& track : tracks)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float m = track.buffer.getMagnitude (ch, 0, options.block);
                peak = std::isfinite (m) ? std::max (peak, m) : INFINITY;
            }
        return peak;
    }

    const Options& options;
    std::vector<Track> tracks;
    int numAutomated = 0;
    double heapFirst = 0.0, heapEach = 0.0, heapAll = 0.0;
    long rssBase = 0, rssCreated = 0;

private:
    bool isAutomated (size_t t) const
    {
        // Spread evenly: track t is automated when the running count of automated
        // tracks steps up at t.
        const auto share = options.automatedShare;
        return std::floor (double (t + 1) * share) > std::floor (double (t) * share);
    }

    /** The host's hand-over of new input to every track (not timed). */
    void feedInput()
    {
        const size_t n = static_cast<size_t> (options.block);
        for (auto& track : tracks)
        {
            std::memcpy (track.buffer.getWritePointer (0), inputL.data() + track.inputOffset,
                         n * sizeof (float));
            std::memcpy (track.buffer.getWritePointer (1), inputR.data() + track.inputOffset,
                         n * sizeof (float));
            track.inputOffset = (track.inputOffset + n) % static_cast<size_t> (sampleRate);
        }
    }

    std::vector<float> inputL, inputR, sweep;
    int step = 0;
};

double quantile (std::vector<double> v, double q)
{
    std::sort (v.begin(), v.end());
    const auto i = static_cast<size_t> (q * static_cast<double> (v.size() - 1) + 0.5);
    return v[std::min (i, v.size() - 1)];
}

struct Shares
{
    double cpu, wall, medianRound, p99Round, maxRound, maxRoundWall;
};

Shares sharesOf (const Run& r, const Options& o)
{
    const double blockSeconds = o.block / sampleRate;
    const double audioSeconds = r.rounds * blockSeconds;
    double cpu = 0.0, wall = 0.0;
    for (const double c : r.cpuPerRound)
        cpu += c;
    for (const double w : r.wallPerRound)
        wall += w;
    return { cpu / audioSeconds,
             wall / audioSeconds,
             quantile (r.cpuPerRound, 0.5) / blockSeconds,
             quantile (r.cpuPerRound, 0.99) / blockSeconds,
             *std::max_element (r.cpuPerRound.begin(), r.cpuPerRound.end()) / blockSeconds,
             *std::max_element (r.wallPerRound.begin(), r.wallPerRound.end()) / blockSeconds };
}

void printRun (const char* label, const Run& r, const Options& o)
{
    const auto s = sharesOf (r, o);
    std::printf ("| %s | %.1f | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %d |\n", label,
                 r.rounds * o.block / sampleRate, 100.0 * s.cpu, 100.0 * s.wall, 100.0 * s.medianRound,
                 100.0 * s.p99Round, 100.0 * s.maxRound, 100.0 * s.maxRoundWall, r.overlongRounds);
}

int usage (const char* program)
{
    std::fprintf (stderr,
                  "usage: %s [--instances N] [--block N] [--seconds S] [--paced-seconds S]\n"
                  "          [--automated-share F] [--figures FILE]\n"
                  "  --instances N        Kelm processors in the session, default 100\n"
                  "  --block N            samples per block at 48 kHz, default 64\n"
                  "  --seconds S          audio run as fast as possible, default 10\n"
                  "  --paced-seconds S    audio run paced like a sound card, default 5 (0: none)\n"
                  "  --automated-share F  share of instances whose bell frequencies move every\n"
                  "                       block, default 0.25\n"
                  "  --figures FILE       also append the figures to FILE, one \"name value\" a line\n",
                  program);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        const std::string arg = argv[i];
        if (arg == "--instances" && hasValue)
            o.instances = std::atoi (argv[++i]);
        else if (arg == "--block" && hasValue)
            o.block = std::atoi (argv[++i]);
        else if (arg == "--seconds" && hasValue)
            o.seconds = std::atof (argv[++i]);
        else if (arg == "--paced-seconds" && hasValue)
            o.pacedSeconds = std::atof (argv[++i]);
        else if (arg == "--automated-share" && hasValue)
            o.automatedShare = std::atof (argv[++i]);
        else if (arg == "--figures" && hasValue)
            o.figures = argv[++i];
        else
            return usage (argv[0]);
    }
    if (o.instances < 1 || o.block < 1 || o.seconds <= 0.0 || o.pacedSeconds < 0.0 || o.automatedShare < 0.0
        || o.automatedShare > 1.0)
        return usage (argv[0]);

    const juce::ScopedJuceInitialiser_GUI juce;
    Session session (o);
    session.create();

    const int rounds = std::max (1, static_cast<int> (o.seconds * sampleRate) / o.block);
    const int pacedRounds = static_cast<int> (o.pacedSeconds * sampleRate) / o.block;
    session.run (std::max (1, rounds / 10), false); // warm-up, not counted
    const auto fast = session.run (rounds, false);
    const auto paced = pacedRounds > 0 ? session.run (pacedRounds, true) : Run{};
    const long rssRunning = residentKiB() - session.rssBase;
    const float peak = session.outputPeak();

    std::printf (
        "%d Kelm instances in one process, %.0f Hz, block %d, one thread; %d of them (%.0f %%) with\n"
        "both bell frequencies moving every block (500 Hz to 2 kHz); each: HP 40 Hz, bell +6 dB at\n"
        "1 kHz, LP 15 kHz on both strips, analysers off; stereo noise at -20 dBFS. Output peak of\n"
        "the last blocks: %.2f.\n\n",
        o.instances, sampleRate, o.block, session.numAutomated, 100.0 * session.numAutomated / o.instances,
        static_cast<double> (peak));
    std::printf (
        "Share of one core for real time: processing time / duration of the audio processed.\n"
        "CPU = the process's CPU time; wall = elapsed time (includes time the machine gave to\n"
        "other work). A round = one block of every instance, against one block period (%.3f ms).\n\n",
        1000.0 * o.block / sampleRate);
    std::printf ("| run | audio, s | CPU | wall | round CPU, median | round CPU, 99th pct | round CPU, max | "
                 "round wall, max | rounds longer than a period |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|\n");
    printRun ("as fast as possible", fast, o);
    if (pacedRounds > 0)
        printRun ("paced like a sound card", paced, o);

    if (pacedRounds > 0)
        std::printf ("\nPaced: %d of %d rounds ended after the next one was due (the thread woke late, the\n"
                     "machine ran other work during the round, or the round took longer than a period).\n",
                     paced.lateRounds, paced.rounds);

    std::printf ("\n| memory | KiB |\n|---|---|\n");
    std::printf ("| heap, first instance (with what it sets up once) | %.1f |\n", session.heapFirst / 1024.0);
    std::printf ("| heap, each further instance | %.1f |\n", session.heapEach / 1024.0);
    std::printf ("| heap, all %d | %.0f |\n", o.instances, session.heapAll / 1024.0);
    std::printf ("| resident set growth, all created and prepared | %ld |\n", session.rssCreated);
    std::printf ("| resident set growth, after running | %ld |\n", rssRunning);

    if (! o.figures.empty())
    {
        const auto f = sharesOf (fast, o);
        const auto p = pacedRounds > 0 ? sharesOf (paced, o) : Shares{ -1, -1, -1, -1, -1, -1 };
        if (auto* out = std::fopen (o.figures.c_str(), "a"))
        {
            std::fprintf (out, "instances.count %d\n", o.instances);
            std::fprintf (out, "instances.block %d\n", o.block);
            std::fprintf (out, "instances.automated %d\n", session.numAutomated);
            std::fprintf (out, "instances.fast.cpu_share %.6f\n", f.cpu);
            std::fprintf (out, "instances.fast.wall_share %.6f\n", f.wall);
            std::fprintf (out, "instances.paced.cpu_share %.6f\n", p.cpu);
            std::fprintf (out, "instances.paced.wall_share %.6f\n", p.wall);
            std::fprintf (out, "instances.heap_each_kib %.1f\n", session.heapEach / 1024.0);
            std::fprintf (out, "instances.rss_growth_kib %ld\n", rssRunning);
            std::fclose (out);
        }
    }
    return std::isfinite (peak) && peak > 0.0f ? 0 : 1;
}
