// Runs the built Kelm.lv2 bundle through the lilv host and compares it with the
// processor run directly in this process. The bundle carries its own copy of JUCE and
// of the processor (its JUCE symbols are hidden), so the two copies do not meet.

#include "Lv2Host.h"
#include "Lv2ParameterPath.h"
#include "dsp/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;

struct Change
{
    const char* id;
    float value;
};

/** One run() call: the patch:Set messages that go with it, the enabled port and the length. */
struct Block
{
    int size;
    std::vector<Change> changes = {};
    bool enabled = true;
};

struct Schedule
{
    const char* name;
    std::vector<Block> blocks;
};

struct Stereo
{
    std::vector<float> left, right;
};

int totalLength (const Schedule& s)
{
    int n = 0;
    for (const auto& b : s.blocks)
        n += b.size;
    return n;
}

Stereo makeNoise (int numSamples)
{
    std::mt19937 rng (20240611);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    Stereo s;
    for (auto* ch : { &s.left, &s.right })
    {
        ch->resize (static_cast<size_t> (numSamples));
        for (auto& x : *ch)
            x = dist (rng);
    }
    return s;
}

/** Where two signals first differ, with the largest difference, or an empty string when bit-identical. */
std::string describeDifference (const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return "lengths differ";
    long first = -1;
    float largest = 0.0f;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        if (std::memcmp (&actual[i], &expected[i], sizeof (float)) != 0)
        {
            if (first < 0)
                first = static_cast<long> (i);
            largest = std::max (largest, std::abs (actual[i] - expected[i]));
        }
    }
    if (first < 0)
        return {};
    return "first difference at sample " + std::to_string (first) + " ("
           + std::to_string (actual[size_t (first)]) + " vs " + std::to_string (expected[size_t (first)])
           + "), largest " + std::to_string (largest);
}

class Lv2Kelm : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (loadFreshInstance()); }

    bool loadFreshInstance()
    {
        std::string error;
        plugin = kelm::lv2::Plugin::load (world, KELM_LV2_URI, rate, maxBlock, &error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin != nullptr;
    }

    static std::string property (const char* id) { return std::string (KELM_LV2_URI) + ":" + id; }

    Stereo runLv2 (const Schedule& s, const Stereo& in)
    {
        Stereo out{ std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
        size_t pos = 0;
        for (const auto& block : s.blocks)
        {
            for (const auto& c : block.changes)
                EXPECT_TRUE (plugin->queuePatchSet (property (c.id), c.value)) << c.id;
            EXPECT_TRUE (plugin->setControl ("enabled", block.enabled ? 1.0f : 0.0f));
            const float* inputs[]{ in.left.data() + pos, in.right.data() + pos };
            float* outputs[]{ out.left.data() + pos, out.right.data() + pos };
            plugin->process (inputs, outputs, block.size);
            pos += static_cast<size_t> (block.size);
        }
        return out;
    }

    /** The same blocks through the processor, with every parameter set the way the LV2 wrapper
        sets it (setAsFromPatchSet), and the bypass parameter set from the enabled port before
        every block. */
    static Stereo runDirect (const Schedule& s, const Stereo& in)
    {
        KelmAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
        auto* bypass = processor.getBypassParameter();

        Stereo out = in;
        juce::MidiBuffer midi;
        size_t pos = 0;
        for (const auto& block : s.blocks)
        {
            for (const auto& c : block.changes)
            {
                auto* param = processor.parameterState().getParameter (c.id);
                if (param == nullptr)
                {
                    ADD_FAILURE() << "no parameter " << c.id;
                    continue;
                }
                kelm::test::setAsFromPatchSet (*param, c.value);
            }
            bypass->setValueNotifyingHost (block.enabled ? 0.0f : 1.0f);

            float* channels[]{ out.left.data() + pos, out.right.data() + pos };
            juce::AudioBuffer<float> buffer (channels, 2, block.size);
            processor.processBlock (buffer, midi);
            pos += static_cast<size_t> (block.size);
        }
        return out;
    }

    kelm::lv2::World world{ KELM_LV2_DIR };
    std::unique_ptr<kelm::lv2::Plugin> plugin;
};

const std::vector<Change> strongEq{
    { "outHpA", 40.0f },    { "outHpB", 40.0f },    { "outMidFA", 1000.0f }, { "outMidFB", 1000.0f },
    { "outMidGA", 6.0f },   { "outMidGB", 6.0f },   { "outMidQA", 1.0f },    { "outMidQB", 1.0f },
    { "outLpA", 15000.0f }, { "outLpB", 15000.0f },
};

const Schedule schedules[]{
    { "defaults, blocks growing and shrinking", { { 4096 }, { 32 }, { 1 }, { 1000 }, { 4096 }, { 7 } } },
    { "EQ set, then retuned between blocks",
      { { 4096, strongEq },
        { 64 },
        { 64, { { "outMidFA", 2500.0f }, { "outMidGB", -4.5f } } },
        // Longer than the block before: the wrapper grows its buffer here.
        { 1000 },
        { 17, { { "outLpA", 9000.5f }, { "outHpQB", 2.0f }, { "outMidQA", 12.0f } } },
        { 333 },
        { 4096, { { "outBassTiltGA", 3.0f }, { "outTrebTiltGB", -2.0f }, { "outTrebTiltFB", 6000.0f } } } } },
    { "discrete parameters, mid/side and mix",
      { { 512, strongEq },
        { 512, { { "msMode", 1.0f }, { "outDeltaA", 1.0f }, { "outEqModeXB", 1.0f } } },
        { 256, { { "mix", 0.5f } } },
        { 2048, { { "outDeltaA", 2.0f }, { "mix", 0.25f } } },
        { 128, { { "msMode", 0.0f } } } } },
    { "out-of-range values clamp",
      { { 256, { { "outHpA", 5.0f }, { "outMidGA", 40.0f }, { "outMidGB", -40.0f }, { "mix", -1.0f } } },
        { 1024, { { "mix", 2.0f }, { "outLpB", 1.0e6f } } } } },
    { "host bypass through the enabled port",
      { { 1024, strongEq }, { 512, {}, false }, { 64, {}, false }, { 2048, {}, true }, { 100, {}, false } } },
};

TEST_F (Lv2Kelm, OutputIsBitIdenticalToTheProcessorRunDirectly)
{
    for (const auto& s : schedules)
    {
        SCOPED_TRACE (s.name);
        ASSERT_TRUE (loadFreshInstance());
        const auto in = makeNoise (totalLength (s));
        const auto viaLv2 = runLv2 (s, in);
        const auto direct = runDirect (s, in);
        EXPECT_EQ (describeDifference (viaLv2.left, direct.left), "") << "left";
        EXPECT_EQ (describeDifference (viaLv2.right, direct.right), "") << "right";
        // A schedule that compares equal because nothing was processed would prove nothing.
        if (std::any_of (s.blocks.begin(), s.blocks.end(),
                         [] (const Block& b) { return ! b.changes.empty(); }))
        {
            EXPECT_NE (describeDifference (viaLv2.left, in.left), "") << "the EQ did not change the signal";
        }
    }
}

TEST_F (Lv2Kelm, EnabledOffPassesTheInputThroughUnchanged)
{
    const Schedule s{ "bypass",
                      { { 1024, strongEq }, { 512, {}, false }, { 4096, {}, false }, { 33, {}, true } } };
    const auto in = makeNoise (totalLength (s));
    const auto out = runLv2 (s, in);

    size_t pos = 0;
    for (const auto& block : s.blocks)
    {
        const auto range = [pos, &block] (const std::vector<float>& v)
        { return std::vector<float> (v.begin() + long (pos), v.begin() + long (pos) + block.size); };
        for (const auto& [o, i] : { std::pair{ &out.left, &in.left }, std::pair{ &out.right, &in.right } })
        {
            const auto diff = describeDifference (range (*o), range (*i));
            if (block.enabled)
                EXPECT_NE (diff, "") << "the enabled block at " << pos << " passed the input unchanged";
            else
                EXPECT_EQ (diff, "") << "the bypassed block at " << pos;
        }
        pos += static_cast<size_t> (block.size);
    }
}

TEST_F (Lv2Kelm, DescribesEveryParameterOfTheTable)
{
    const auto described = plugin->parameters();
    ASSERT_EQ (described.size(), kelm::parameterTable().size());
    for (const auto& row : kelm::parameterTable())
    {
        SCOPED_TRACE (row.id);
        const auto it = std::find_if (described.begin(), described.end(),
                                      [&] (const auto& p) { return p.uri == property (row.id.c_str()); });
        ASSERT_NE (it, described.end());
        // The bundle's text prints six significant digits.
        const auto near = [] (float a, float b)
        { return std::abs (a - b) <= 1.0e-5f * std::max (1.0f, std::abs (b)); };
        EXPECT_TRUE (near (it->minimum, row.start)) << it->minimum;
        EXPECT_TRUE (near (it->maximum, row.end)) << it->maximum;
        EXPECT_TRUE (near (it->defaultValue, row.defaultValue)) << it->defaultValue;
    }
}

TEST (Lv2Host, ReportsAMissingPluginInsteadOfLoadingOne)
{
    kelm::lv2::World world{ KELM_LV2_DIR };
    EXPECT_TRUE (world.hasPlugin (KELM_LV2_URI));
    std::string error;
    EXPECT_EQ (kelm::lv2::Plugin::load (world, "urn:corvane:no-such-plugin", rate, maxBlock, &error),
               nullptr);
    EXPECT_NE (error.find ("urn:corvane:no-such-plugin"), std::string::npos) << error;
    EXPECT_EQ (kelm::lv2::Plugin::load (world, KELM_LV2_URI, rate, 0, &error), nullptr);
}

// A host frees an instance on its own thread while the plug-in's message thread runs the
// processor's timers, which copy changed parameter values into the state tree. Freeing
// must wait for a running timer callback instead of destroying the tree under it: each
// instance here is freed while such copies are due, at a random moment of the timers'
// cycle.
TEST (Lv2Host, FreeingAnInstanceWhileItsTimersRunIsSafe)
{
    kelm::lv2::World world{ KELM_LV2_DIR };
    const auto& table = kelm::parameterTable();
    std::vector<uint32_t> urids;
    for (const auto& row : table)
        urids.push_back (world.map (std::string (KELM_LV2_URI) + ":" + row.id));
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> pauseMs (0, 20);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> in (256, 0.1f), out[2]{ std::vector<float> (256), std::vector<float> (256) };
    const float* inputs[]{ in.data(), in.data() };
    float* outputs[]{ out[0].data(), out[1].data() };

    for (int round = 0; round < 60; ++round)
    {
        std::string error;
        auto plugin = kelm::lv2::Plugin::load (world, KELM_LV2_URI, rate, 256, &error);
        ASSERT_NE (plugin, nullptr) << error;
        // Every parameter changes every few milliseconds for long enough that the timers
        // run at their fastest, each tick with the whole tree to update; then the instance
        // is freed at a random point of their cycle.
        const auto blocks = 30 + pauseMs (rng);
        for (int block = 0; block < blocks; ++block)
        {
            for (size_t i = 0; i < table.size(); ++i)
            {
                if (static_cast<int> (i) == kelm::bypassIndex)
                    continue;
                ASSERT_TRUE (plugin->queuePatchSet (
                    urids[i], table[i].start + unit (rng) * (table[i].end - table[i].start)));
            }
            plugin->process (inputs, outputs, 256);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        plugin.reset();
    }
}
} // namespace
