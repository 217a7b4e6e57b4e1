// The built Kelm.lv2 through the lilv host, wrapper included: run() never allocates,
// frees, locks or waits, whatever the block sizes and the automation; a patch:Set takes
// effect at its frame (within the wrapper's minimum piece of 16 samples); the plug-in
// tells the host about a parameter only when its value changed; and the bundle describes
// the parameters as written (units, scales, enumerations, toggles).

#include "AudioThreadGuard.h"
#include "Lv2Host.h"
#include "Lv2ParameterPath.h"
#include "dsp/Parameters.h"
#include "processor/Lv2Description.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;

std::string property (const std::string& id)
{
    return std::string (KELM_LV2_URI) + ":" + id;
}

class Lv2KelmRealtime : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        plugin = kelm::lv2::Plugin::load (world, KELM_LV2_URI, rate, maxBlock, &error);
        ASSERT_NE (plugin, nullptr) << error;
        for (const auto& row : kelm::parameterTable())
            urids.push_back (world.map (property (row.id)));
    }

    /** One block: what the host's audio thread does, and nothing else. */
    void process (int size)
    {
        const float* inputs[]{ in[0].data(), in[1].data() };
        float* outputs[]{ out[0].data(), out[1].data() };
        plugin->process (inputs, outputs, size);
    }

    /** One block; returns the patch:Set messages the plug-in sent back. */
    std::vector<kelm::lv2::PatchSet> run (int size)
    {
        process (size);
        return plugin->lastOutputPatchSets();
    }

    /** Runs a few blocks with pauses, so that the plug-in's message thread passes the
        audio thread's changes to the listeners; returns every message sent back. */
    std::vector<kelm::lv2::PatchSet> settle()
    {
        std::vector<kelm::lv2::PatchSet> sent;
        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            for (auto& p : run (256))
                sent.push_back (p);
        }
        return sent;
    }

    kelm::lv2::World world{ KELM_LV2_DIR };
    std::unique_ptr<kelm::lv2::Plugin> plugin;
    std::vector<uint32_t> urids;
    std::vector<float> in[2]{ std::vector<float> (maxBlock, 0.25f), std::vector<float> (maxBlock, -0.25f) };
    std::vector<float> out[2]{ std::vector<float> (maxBlock), std::vector<float> (maxBlock) };
};

// The plug-in is loaded with dlopen and resolves malloc and the pthread calls through the
// process's global scope: these have to be the test binary's counting ones.
TEST (Lv2Guard, ThePluginsCallsReachTheGuard)
{
    for (const auto& [name, ours] :
         { std::pair{ "malloc", reinterpret_cast<void*> (&malloc) },
           std::pair{ "free", reinterpret_cast<void*> (&free) },
           std::pair{ "pthread_mutex_lock", reinterpret_cast<void*> (&pthread_mutex_lock) } })
        EXPECT_EQ (dlsym (RTLD_DEFAULT, name), ours) << name;
}

// 3,000 blocks of 1 to 4096 samples in random order (the buffer grows and shrinks all the
// time), two patch:Set messages on every block, discrete parameters and the host bypass
// switching now and then.
TEST_F (Lv2KelmRealtime, RunNeverAllocatesOrLocks)
{
    const auto& table = kelm::parameterTable();
    std::mt19937 rng (4096);
    std::uniform_int_distribution<int> size (1, maxBlock);
    std::uniform_int_distribution<size_t> param (0, table.size() - 1);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    process (maxBlock);
    for (int block = 0; block < 3000; ++block)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto i = param (rng);
            if (static_cast<int> (i) == kelm::bypassIndex)
                continue;
            const auto& row = table[i];
            ASSERT_TRUE (plugin->queuePatchSet (urids[i], row.start + unit (rng) * (row.end - row.start)));
        }
        plugin->setControl ("enabled", block % 97 < 90 ? 1.0f : 0.0f);
        const int n = block < 20 ? 1 + block * 200 : size (rng); // first a steady growth

        kelm::test::AudioThreadGuard guard;
        process (n);
        ASSERT_EQ (guard.allocations(), 0) << "block " << block << " of " << n;
        ASSERT_EQ (guard.locks(), 0) << "block " << block << " of " << n;
    }
}

struct TimedChange
{
    int frame;
    const char* id;
    float value;
};

struct FrameCase
{
    const char* name;
    std::vector<TimedChange> changes;
    /** Where each change takes effect: its frame, or the start of the piece it falls in. */
    std::vector<int> effective;
};

/** The left channel of samples [0, length) through the processor run directly, split where
    the changes take effect, each value set as the LV2 wrapper sets it. */
std::vector<float> directReference (const std::vector<float> (&in)[2], const FrameCase& c)
{
    KelmAudioProcessor direct;
    direct.setRateAndBufferSizeDetails (rate, maxBlock);
    direct.prepareToPlay (rate, maxBlock);
    std::vector<float> out[2]{ in[0], in[1] };
    const int length = static_cast<int> (in[0].size());
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        for (; next < c.changes.size() && c.effective[next] <= start; ++next)
        {
            kelm::test::setAsFromPatchSet (*direct.parameterState().getParameter (c.changes[next].id),
                                           c.changes[next].value);
        }
        const int end = next < c.changes.size() ? c.effective[next] : length;
        float* channels[]{ out[0].data() + start, out[1].data() + start };
        juce::AudioBuffer<float> piece (channels, 2, end - start);
        direct.processBlock (piece, midi);
        start = end;
    }
    return out[0];
}

TEST_F (Lv2KelmRealtime, PatchSetTakesEffectAtItsFrame)
{
    const FrameCase cases[]{
        { "a step at 300", { { 300, "outMidGA", 12.0f } }, { 300 } },
        { "a step on the last frame", { { 1023, "outMidGA", 12.0f } }, { 1023 } },
        { "a step at 5: at the block start", { { 5, "outMidGA", 12.0f } }, { 0 } },
        { "exact where 16 or more apart, merged where closer",
          { { 0, "outMidGA", 12.0f },
            { 200, "outMidFA", 3000.0f },
            { 600, "outMidFA", 1500.0f },
            { 610, "outMidGA", -6.0f },
            { 700, "outMidFA", 300.0f } },
          { 0, 200, 600, 600, 700 } },
    };
    constexpr int length = 1024;
    std::vector<float> noise[2];
    std::mt19937 rng (1024);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& ch : noise)
        for (int i = 0; i < length; ++i)
            ch.push_back (dist (rng));

    const auto unchanged = directReference (noise, { "none", {}, {} });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp(); // a fresh instance
        for (const auto& change : c.changes)
            ASSERT_TRUE (plugin->queuePatchSet (property (change.id), change.value,
                                                static_cast<uint32_t> (change.frame)));
        std::vector<float> outL (length), outR (length);
        const float* inputs[]{ noise[0].data(), noise[1].data() };
        float* outputs[]{ outL.data(), outR.data() };
        plugin->process (inputs, outputs, length);

        EXPECT_EQ (outL, directReference (noise, c))
            << "differs from the processor split where the changes land";
        const auto first = std::mismatch (outL.begin(), outL.end(), unchanged.begin()).first - outL.begin();
        EXPECT_EQ (first, c.effective.front()) << "the first change shows elsewhere";
    }
}

TEST_F (Lv2KelmRealtime, TellsTheHostOnlyAboutValuesThatChanged)
{
    EXPECT_TRUE (run (256).empty());
    EXPECT_TRUE (settle().empty()) << "messages with nothing changed";

    // The host's own changes are not sent back, neither at once nor from the message thread.
    ASSERT_TRUE (plugin->queuePatchSet (property ("outMidFA"), 2500.0f));
    ASSERT_TRUE (plugin->queuePatchSet (property ("outHpA"), 5.0f)); // clamps to 20 Hz
    EXPECT_TRUE (run (64).empty());
    EXPECT_TRUE (settle().empty());

    // The host bypass (the enabled port) sets "bypass": one message when it switches.
    const auto bypassUri = property (kelm::paramIds::bypass);
    for (const float enabled : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (enabled);
        plugin->setControl ("enabled", enabled);
        const auto sent = run (64);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].property, bypassUri);
        EXPECT_EQ (sent[0].value, 1.0f - enabled);
        EXPECT_TRUE (settle().empty());
    }
}

TEST_F (Lv2KelmRealtime, DescribesUnitsScalesAndLabels)
{
    const auto described = plugin->parameters();
    const auto& table = kelm::parameterTable();
    ASSERT_EQ (described.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (table[i].id);
        const auto it = std::find_if (described.begin(), described.end(),
                                      [&] (const auto& p) { return p.uri == property (table[i].id); });
        ASSERT_NE (it, described.end());

        const auto expected = kelm::lv2Description (static_cast<int> (i));
        EXPECT_EQ (it->unit, expected.unit);
        std::vector<std::string> properties;
        if (expected.logarithmic)
            properties.emplace_back ("http://lv2plug.in/ns/ext/port-props#logarithmic");
        if (expected.toggled)
            properties.emplace_back ("http://lv2plug.in/ns/lv2core#toggled");
        if (! expected.scalePoints.empty())
        {
            properties.emplace_back ("http://lv2plug.in/ns/lv2core#enumeration");
            properties.emplace_back ("http://lv2plug.in/ns/lv2core#integer");
        }
        std::sort (properties.begin(), properties.end());
        EXPECT_EQ (it->properties, properties);
        ASSERT_EQ (it->scalePoints.size(), expected.scalePoints.size());
        for (size_t p = 0; p < expected.scalePoints.size(); ++p)
        {
            EXPECT_EQ (it->scalePoints[p].value, expected.scalePoints[p].value);
            EXPECT_EQ (it->scalePoints[p].label, expected.scalePoints[p].label);
        }
    }
}

// What hosts are meant to see, spelled out for a few parameters.
TEST (Lv2Description, NamesUnitsScalesAndLabels)
{
    const auto hz = "http://lv2plug.in/ns/extensions/units#hz";
    const auto db = "http://lv2plug.in/ns/extensions/units#db";
    using kelm::StripParam;
    for (int strip = 0; strip < kelm::numStrips; ++strip)
    {
        for (const auto p : { StripParam::hp, StripParam::midF, StripParam::lp, StripParam::bassTiltF,
                              StripParam::trebTiltF })
        {
            const auto d = kelm::lv2Description (kelm::parameterIndex (p, strip));
            EXPECT_EQ (d.unit, hz);
            EXPECT_TRUE (d.logarithmic);
        }
        for (const auto p : { StripParam::hpQ, StripParam::midQ, StripParam::lpQ })
            EXPECT_TRUE (kelm::lv2Description (kelm::parameterIndex (p, strip)).logarithmic);
        for (const auto p : { StripParam::midG, StripParam::bassTiltG, StripParam::trebTiltG })
            EXPECT_EQ (kelm::lv2Description (kelm::parameterIndex (p, strip)).unit, db);

        const auto labels = [&] (StripParam p)
        {
            std::vector<std::string> result;
            for (const auto& point : kelm::lv2Description (kelm::parameterIndex (p, strip)).scalePoints)
                result.push_back (std::to_string (static_cast<int> (point.value)) + "=" + point.label);
            return result;
        };
        EXPECT_EQ (labels (StripParam::delta),
                   (std::vector<std::string>{ "0=off", "1=delta", "2=polarity" }));
        EXPECT_EQ (labels (StripParam::eqModeX), (std::vector<std::string>{ "0=P", "1=X" }));
    }
    EXPECT_TRUE (kelm::lv2Description (kelm::bypassIndex).toggled);
    EXPECT_TRUE (kelm::lv2Description (kelm::msModeIndex).toggled);
    EXPECT_EQ (kelm::lv2Description (kelm::mixIndex).unit, "http://lv2plug.in/ns/extensions/units#coef");
}
} // namespace
