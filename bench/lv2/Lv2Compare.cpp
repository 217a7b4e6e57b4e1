// kelm-lv2-compare: Kelm's LV2 plug-in next to other LV2 equalisers, all run through
// the same host loop, timed in turns (round-robin over the plug-ins, several
// repetitions, median) so that whatever else the machine does hits them alike.
//
//   kelm-lv2-compare [--kelm-lv2-path DIR] [--seconds S] [--reps N] [--uri URI] [--figures FILE]
//
// Each plug-in is set up the same way: a high-pass at 40 Hz, a bell of +6 dB at 1 kHz
// and a low-pass at 15 kHz, analysers and displays off, everything else neutral. In
// the "sweep" mode the bell frequency changes before every block (Kelm through
// patch:Set, the others through their control port).

#include "Lv2Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 4096;
constexpr int blockSizes[]{ 32, 64, 512, 4096 };
constexpr float bellFrequency = 1000.0f;
// This is 10^(6/20), so 20·log10(1.9952623) ≈ 6.000 dB; it goes to the peers whose gain control
// takes a factor rather than decibels.
constexpr float sixDbGain = 1.9952623f; // +6 dB as a linear factor, for the plug-ins that take one

// Holds one control-port setting, sent by its port symbol before timing starts.
struct Control
{
    const char* symbol;
    float value;
};

// Describes how to set up one peer: each control is applied by symbol after loading, and the peer
// is skipped if any of them, or the bell symbol, cannot be found.
struct PeerSetup
{
    const char* label;
    const char* uri;
    std::vector<Control> controls;
    /** The control port of the bell's frequency, changed every block in the sweep mode. */
    const char* bellFrequencySymbol;
    const char* note;
};

// The order here is the column order after Kelm in every printed table.
const std::vector<PeerSetup> peers{
    { "fil4",
      "http://gareus.org/oss/lv2/fil4#stereo",
      { { "enable", 1 },
        { "HighPass", 1 },
        { "HPfreq", 40 },
        { "LowPass", 1 },
        { "LPfreq", 15000 },
        { "sec1", 0 },
        { "sec2", 0 },
        { "sec4", 0 },
        { "LSsec", 0 },
        { "HSsec", 0 },
        { "sec3", 1 },
        { "freq3", 1000 },
        { "gain3", 6 },
        { "q3", 1 } },
      "freq3",
      "x42 fil4 stereo: HP, section 3 as the bell, LP; other sections off" },
    { "LSP x16",
      "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo",
      { { "mode", 0 },
        { "fft", 0 },
        { "ft_0", 2 },
        { "f_0", 40 },
        { "ft_1", 1 },
        { "f_1", 1000 },
        { "g_1", sixDbGain },
        { "q_1", 1 },
        { "ft_2", 4 },
        { "f_2", 15000 } },
      "f_1",
      "LSP parametric x16 stereo (Debian 12 has no x8), IIR mode, analyser off: filters 0-2 as "
      "HP, bell, LP; 13 off" },
    { "Calf EQ8",
      "http://calf.sourceforge.net/plugins/Equalizer8Band",
      { { "hp_active", 1 },
        { "hp_freq", 40 },
        { "hp_mode", 0 },
        { "lp_active", 1 },
        { "lp_freq", 15000 },
        { "lp_mode", 0 },
        { "p1_active", 1 },
        { "p1_freq", 1000 },
        { "p1_level", sixDbGain },
        { "p1_q", 1 },
        { "analyzer", 0 } },
      "p1_freq",
      "Calf Equalizer 8 Band, 12 dB/oct HP and LP (the 5-band one has no HP or LP)" },
    { "ZamEQ2 x2",
      "urn:zamaudio:ZamEQ2",
      { { "boost1", 6 }, { "f1", 1000 }, { "bw1", 1 } },
      "f1",
      "ZamEQ2, mono, two instances: the bell only (it has no HP or LP)" },
    { "EQ10Q 4",
      "http://eq10q.sourceforge.net/eq/eq4qs",
      { { "filter1_enable", 1 },
        { "filter1_type", 6 }, // 2nd-order high-pass
        { "filter1_freq", 40 },
        { "filter1_q", 0.707f },
        { "filter2_enable", 1 },
        { "filter2_type", 11 }, // peak
        { "filter2_freq", 1000 },
        { "filter2_gain", 6 },
        { "filter2_q", 1 },
        { "filter3_enable", 1 },
        { "filter3_type", 2 }, // 2nd-order low-pass
        { "filter3_freq", 15000 },
        { "filter3_q", 0.707f },
        { "filter4_enable", 0 } },
      "filter2_freq",
      "EQ10Q 4-band stereo: HP, peak, LP; band 4 off" },
};

// One plug-in under test together with how to move its bell. main puts Kelm at index 0, and the
// ratio tables and figures rely on that.
struct Contender
{
    std::string label;
    std::string note;
    std::unique_ptr<kelm::lv2::StereoPlugin> plugin;
    // Chooses the path setBellFrequency takes. bellHandle is only read when this is false, and it
    // stays -1 until findControl succeeds.
    bool viaPatchSet = false;
    int bellHandle = -1;
    std::vector<uint32_t> bellUrids; // Kelm: one per strip

    // For Kelm this queues one patch:Set per strip URID, so both strips move together. For a peer
    // it is a single control write. In sweep mode this call sits inside the timed loop, so its
    // cost is counted.
    void setBellFrequency (float hz) noexcept
    {
        if (viaPatchSet)
            for (const auto urid : bellUrids)
                plugin->queuePatchSet (urid, hz);
        else
            plugin->setControl (bellHandle, hz);
    }
};

/** A stereo noise input, long enough that the blocks walk through different samples. */
struct Signal
{
    // One second of audio plus one largest block, so that after timeRun's wrap check any block up
    // to maxBlock fits. That is 52096 samples.
    static constexpr int length = 48000 + maxBlock;
    std::vector<float> inL, inR, outL, outR;

    // The outputs start zeroed and serve only as write targets. Their contents are never read.
    Signal()
        : inL (length)
        , inR (length)
        , outL (length)
        , outR (length)
    {
        // A fixed seed, so every Signal holds the same noise and every contender sees identical
        // input.
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.1f, 0.1f);
        for (int i = 0; i < length; ++i)
        {
            inL[size_t (i)] = dist (rng);
            inR[size_t (i)] = dist (rng);
        }
    }
};

/** Runs frames samples in blocks of blockSize and returns the nanoseconds per stereo sample. */
double timeRun (Contender& c, Signal& s, int blockSize, bool sweep, int frames,
                const std::vector<float>& sweepTable)
{
    // offset walks through the buffer and wraps. step indexes the sweep table cyclically, one
    // entry per block.
    size_t offset = 0, step = 0;
    const auto start = std::chrono::steady_clock::now();
    // main passes frames as a whole number of blocks. For example, 5 s at 512 gives 239616 frames,
    // which is exactly 468 blocks.
    for (int done = 0; done < frames; done += blockSize)
    {
        if (sweep)
            c.setBellFrequency (sweepTable[step++ % sweepTable.size()]);
        // The wrap starts over when the next block would run past the end. With 4096, offset 49152
        // + 4096 = 53248 > 52096 resets to 0, so each block size walks a different stretch of
        // noise.
        if (offset + size_t (blockSize) > size_t (Signal::length))
            offset = 0;
        c.plugin->process (s.inL.data() + offset, s.inR.data() + offset, s.outL.data() + offset,
                           s.outR.data() + offset, blockSize);
        offset += size_t (blockSize);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // This divides by stereo sample frames, not by single channels, so the figure is the cost of
    // one left/right pair.
    return std::chrono::duration<double, std::nano> (elapsed).count() / frames;
}

/** The gain at 1 kHz of the configured plug-in, to show each one does what it was set to. */
double gainAt1kHz (Contender& c)
{
    // One 1 kHz period is 48 samples at 48 kHz, so 24000 samples hold exactly 500 periods.
    const int frames = 24000; // 500 whole cycles of 1 kHz at 48 kHz
    // The signal is twice frames long: the first half lets the filters settle, and only the second
    // half is measured.
    std::vector<float> in (size_t (2 * frames)), outL (in.size()), outR (in.size());
    for (size_t n = 0; n < in.size(); ++n)
        in[n] = 0.1f * float (std::sin (2.0 * M_PI * 1000.0 * double (n) / sampleRate));
    // The signal goes in 512-sample blocks. 48000 = 93·512 + 384, so the last block is 384 samples
    // long. The same mono sine feeds both inputs.
    for (size_t pos = 0; pos < in.size(); pos += 512)
        c.plugin->process (in.data() + pos, in.data() + pos, outL.data() + pos, outR.data() + pos,
                           int (std::min<size_t> (512, in.size() - pos)));
    // This correlates the second half with a 1 kHz cosine and sine. The magnitude does not depend
    // on the plug-in's phase shift, and whole periods avoid leakage from the window.
    const auto level = [frames] (const std::vector<float>& x)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < frames; ++n)
        {
            const double phase = 2.0 * M_PI * 1000.0 * n / sampleRate;
            re += x[size_t (frames + n)] * std::cos (phase);
            im += x[size_t (frames + n)] * std::sin (phase);
        }
        return std::hypot (re, im);
    };
    // Only the left output is compared with the input over the same window. A magnitude ratio of
    // 1.995 prints as +6.00 dB.
    return 20.0 * std::log10 (level (outL) / level (in));
}

// v is taken by value, so sorting leaves the caller's runs untouched. With 21 reps this returns
// v[10]; an even count averages the two middle values. main's reps ≥ 1 check means v is never
// empty.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Returns 2, which main uses as its exit status for bad arguments.
int usage (const char* program)
{
    std::fprintf (
        stderr,
        "usage: %s [--kelm-lv2-path DIR] [--seconds S] [--reps N] [--uri URI] [--figures FILE]\n"
        "  --kelm-lv2-path DIR  where Kelm.lv2 is (default: LV2_PATH, else ~/.lv2 and the system folders,\n"
        "                       else this build's bundle folder)\n"
        "  --seconds S          audio per timed run, default 5\n"
        "  --reps N             timed runs per plug-in, block size and mode, default 21\n"
        "  --uri URI            Kelm's plug-in URI, default " KELM_LV2_URI "\n"
        "  --figures FILE       also append Kelm's and the fastest peer's figures to FILE,\n"
        "                       one \"name value [peer]\" a line\n",
        program);
    return 2;
}

// Searches the user's .lv2 folder first when HOME is set, then the two system folders. Any
// LV2_PATH setting is ignored here.
std::string systemLv2Path()
{
    const char* home = std::getenv ("HOME");
    return (home != nullptr ? std::string (home) + "/.lv2:" : std::string())
           + "/usr/local/lib/lv2:/usr/lib/lv2";
}
} // namespace

// Exits with 1 if Kelm fails to load or the figures file cannot be opened, and with 2 on bad
// arguments. A peer that fails is only reported as skipped.
int main (int argc, char** argv)
{
    std::string kelmPath, kelmUri = KELM_LV2_URI, figuresPath;
    double seconds = 5.0;
    int reps = 21;
    for (int i = 1; i < argc; ++i)
    {
        // An option given as the last argument without its value falls through to usage, as does
        // any unknown argument.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp (argv[i], "--kelm-lv2-path") == 0 && hasValue)
            kelmPath = argv[++i];
        else if (std::strcmp (argv[i], "--seconds") == 0 && hasValue)
            seconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--reps") == 0 && hasValue)
            reps = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--uri") == 0 && hasValue)
            kelmUri = argv[++i];
        else if (std::strcmp (argv[i], "--figures") == 0 && hasValue)
            figuresPath = argv[++i];
        else
            return usage (argv[0]);
    }
    // atof and atoi return 0 for text that is not a number, so this check also rejects such
    // values.
    if (seconds <= 0.0 || reps < 1)
        return usage (argv[0]);

#if defined(__SSE__)
    // Flush denormals to zero on this thread, as audio hosts do on their processing threads.
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

    // Kelm comes from its own search path; the peers from the system's, whatever LV2_PATH says.
    auto kelmWorld = std::make_unique<kelm::lv2::World> (kelmPath);
    // The build's own bundle folder is tried only when no path was given and the default search
    // does not find the URI; an explicit path is never replaced.
    if (kelmPath.empty() && ! kelmWorld->hasPlugin (kelmUri))
        kelmWorld = std::make_unique<kelm::lv2::World> (KELM_BUILD_LV2_DIR);
    kelm::lv2::World peerWorld (systemLv2Path());

    std::vector<Contender> contenders;
    std::string error;
    {
        // Kelm is loaded first so that it lands at contenders[0].
        Contender kelm;
        kelm.label = "Kelm";
        kelm.plugin = kelm::lv2::StereoPlugin::load (*kelmWorld, kelmUri, sampleRate, maxBlock, &error);
        if (kelm.plugin == nullptr)
        {
            std::fprintf (stderr, "kelm-lv2-compare: %s\n", error.c_str());
            return 1;
        }
        kelm.note = "Kelm from " + kelmWorld->searchPath()
                    + ": HP 40 Hz, bell +6 dB Q 1 at 1 kHz, LP 15 kHz "
                      "on both strips (patch:Set)";
        kelm.viaPatchSet = true;
        // These match the peers' set-up: HP at 40 Hz, a bell of +6 dB with Q 1 at 1 kHz, and LP at
        // 15 kHz.
        const Control settings[]{ { "outHp", 40 },
                                  { "outMidF", bellFrequency },
                                  { "outMidG", 6 },
                                  { "outMidQ", 1 },
                                  { "outLp", 15000 } };
        // Each property URI is the plug-in URI, a colon, the symbol and the strip letter, for
        // example kelmUri + ":outMidFA".
        for (const char* strip : { "A", "B" })
        {
            for (const auto& s : settings)
                kelm.plugin->queuePatchSet (kelmWorld->map (kelmUri + ":" + s.symbol + strip), s.value);
            // These URIDs are kept so that setBellFrequency can later move the bells of both
            // strips.
            kelm.bellUrids.push_back (kelmWorld->map (kelmUri + ":outMidF" + strip));
        }
        contenders.push_back (std::move (kelm));
    }

    std::vector<std::string> skipped;
    for (const auto& p : peers)
    {
        Contender c;
        c.label = p.label;
        c.note = p.note;
        c.plugin = kelm::lv2::StereoPlugin::load (peerWorld, p.uri, sampleRate, maxBlock, &error);
        if (c.plugin == nullptr)
        {
            skipped.push_back (std::string (p.label) + ": " + error);
            continue;
        }
        // setControl is called before the && test, so every control is attempted even after one
        // has failed.
        bool ok = true;
        for (const auto& ctl : p.controls)
            ok = c.plugin->setControl (ctl.symbol, ctl.value) && ok;
        // findControl returns a negative handle when the symbol is not a port of the plug-in.
        c.bellHandle = c.plugin->findControl (p.bellFrequencySymbol);
        if (! ok || c.bellHandle < 0)
        {
            skipped.push_back (std::string (p.label) + ": its ports are not the expected ones (" + p.uri
                               + ")");
            continue;
        }
        contenders.push_back (std::move (c));
    }

    std::printf ("LV2 equalisers, %.0f Hz, %d timed runs of %.1f s of stereo noise per cell, in turns\n\n",
                 sampleRate, reps, seconds);
    std::printf ("%-10s %-10s %s\n", "plug-in", "1 kHz gain", "set-up");
    for (auto& c : contenders)
    {
        // The gain measurement runs audio through each plug-in before any timing, and it leaves
        // the filter state warmed.
        std::printf ("%-10s %+7.2f dB %s\n", c.label.c_str(), gainAt1kHz (c), c.note.c_str());
        // A longest block first: a plug-in that sizes buffers on the first run does it now.
        Signal s;
        // One maxBlock run is made per contender before the timed turns.
        c.plugin->process (s.inL.data(), s.inR.data(), s.outL.data(), s.outR.data(), maxBlock);
    }
    for (const auto& s : skipped)
        std::printf ("skipped    %s\n", s.c_str());

    // A sweep of the bell between 500 Hz and 2 kHz, a new value every block.
    std::vector<float> sweepTable (256);
    // The table holds 1000·2^sin(2πk/256): k=0 gives 1000 Hz, k=64 gives 2000 Hz and k=192 gives
    // 500 Hz. One full sweep takes 256 blocks.
    for (size_t k = 0; k < sweepTable.size(); ++k)
        sweepTable[k] = bellFrequency * float (std::pow (2.0, std::sin (2.0 * M_PI * double (k) / 256.0)));

    // n counts Kelm plus every peer that loaded.
    const size_t n = contenders.size();
    const char* modes[]{ "static", "sweep" };
    Signal signal;
    constexpr size_t numSizes = std::size (blockSizes);
    // runs[mode][block size][contender]: ns per stereo sample of every counted run. Every
    // turn visits every cell, so a busy moment of the machine spreads over all of them.
    std::vector<std::vector<std::vector<std::vector<double>>>> runs (
        2, std::vector<std::vector<std::vector<double>>> (numSizes, std::vector<std::vector<double>> (n)));
    // The uncounted turn -1 runs every cell once before any run is recorded.
    for (int rep = -1; rep < reps; ++rep) // turn -1 warms up and is not counted
    {
        // Cells 0 to 3 are static at the four block sizes, and cells 4 to 7 are sweep.
        for (size_t cell = 0; cell < 2 * numSizes; ++cell)
        {
            const size_t mode = cell / numSizes, b = cell % numSizes;
            const int blockSize = blockSizes[b];
            // The run length is rounded down to whole blocks, with at least one block. At 5 s and
            // 4096 this is 58·4096 = 237568 frames.
            const int frames = std::max (blockSize, int (seconds * sampleRate) / blockSize * blockSize);
            for (size_t k = 0; k < n; ++k)
            {
                // The starting contender rotates. For example, with n = 6 in cell 0, turn -1
                // starts at 0 and turn 0 starts at 1, so no plug-in is always first after another.
                const size_t index =
                    (k + cell + size_t (rep + 1)) % n; // a different one goes first each time
                auto& c = contenders[index];
                // A sweep cell leaves the bell wherever it stopped, so static cells first reset it
                // to 1 kHz, outside the timed region.
                if (mode == 0)
                    c.setBellFrequency (bellFrequency);
                const double ns = timeRun (c, signal, blockSize, mode == 1, frames, sweepTable);
                // Runs are stored under index, not k, so each column stays with its contender
                // despite the rotation.
                if (rep >= 0)
                    runs[mode][b][index].push_back (ns);
            }
        }
    }
    // results[mode][block size][contender]: the median
    std::vector<std::vector<std::vector<double>>> results (2, std::vector<std::vector<double>> (numSizes));
    // Each row keeps contender order, so row[0] is Kelm.
    for (size_t mode = 0; mode < 2; ++mode)
        for (size_t b = 0; b < numSizes; ++b)
            for (size_t k = 0; k < n; ++k)
                results[mode][b].push_back (median (runs[mode][b][k]));

    std::printf ("\nns per stereo sample (median)\n%-7s %6s", "mode", "block");
    for (const auto& c : contenders)
        std::printf (" %10s", c.label.c_str());
    std::printf ("\n");
    for (int mode = 0; mode < 2; ++mode)
    {
        for (size_t b = 0; b < numSizes; ++b)
        {
            std::printf ("%-7s %6d", modes[mode], blockSizes[b]);
            for (const double v : results[size_t (mode)][b])
                std::printf (" %10.2f", v);
            std::printf ("\n");
        }
    }

    // The ratio table needs at least one peer besides Kelm.
    if (n > 1)
    {
        std::printf ("\nKelm / peer time ratio (below 1: Kelm is faster)\n%-7s %6s", "mode", "block");
        for (size_t k = 1; k < n; ++k)
            std::printf (" %10s", contenders[k].label.c_str());
        std::printf ("  %s\n", "fastest peer");
        for (int mode = 0; mode < 2; ++mode)
        {
            for (size_t b = 0; b < numSizes; ++b)
            {
                const auto& row = results[size_t (mode)][b];
                std::printf ("%-7s %6d", modes[mode], blockSizes[b]);
                for (size_t k = 1; k < n; ++k)
                    std::printf (" %10.2f", row[0] / row[k]);
                // The search starts after element 0 so that Kelm is never its own fastest peer.
                // The offset is also the index into contenders.
                const auto fastest = size_t (std::min_element (row.begin() + 1, row.end()) - row.begin());
                std::printf ("  %.2f (%s)\n", row[0] / row[fastest], contenders[fastest].label.c_str());
            }
        }
    }

    if (! figuresPath.empty())
    {
        // The file is opened for appending, so repeated runs add lines rather than overwrite.
        auto* out = std::fopen (figuresPath.c_str(), "a");
        if (out == nullptr)
        {
            std::fprintf (stderr, "kelm-lv2-compare: cannot write %s\n", figuresPath.c_str());
            return 1;
        }
        // This counts only the peers that loaded; skipped ones are left out.
        std::fprintf (out, "lv2.peers %zu\n", n - 1);
        for (size_t mode = 0; mode < 2; ++mode)
            for (size_t b = 0; b < numSizes; ++b)
            {
                const auto& row = results[mode][b];
                std::fprintf (out, "lv2.%s.%d.kelm_ns %.3f\n", modes[mode], blockSizes[b], row[0]);
                // Without any peer, only Kelm's figure is written for each cell.
                if (n > 1)
                {
                    const auto fastest = size_t (std::min_element (row.begin() + 1, row.end()) - row.begin());
                    std::fprintf (out, "lv2.%s.%d.fastest_peer_ns %.3f %s\n", modes[mode], blockSizes[b],
                                  row[fastest], contenders[fastest].label.c_str());
                }
            }
        std::fclose (out);
    }
    return 0;
}
