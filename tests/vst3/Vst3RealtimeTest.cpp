// The built Kelm.vst3 driven through its IAudioProcessor, as a host's audio thread drives
// it: parameter changes take effect at their sample offsets (within the wrapper's minimum
// piece of 16 samples), and process() never allocates, frees, locks or waits, whatever the
// block sizes and the automation.

#include "AudioThreadGuard.h"
#include "HostedKelm.h"
#include "processor/PluginProcessor.h"

// Set before the include so only the SDK's interface declarations are pulled in, not its source
// files.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double rate = 48000.0;
// The largest block the random test sends, and the size the hosted instance is prepared for.
constexpr int maxBlock = 4096;
/** The wrapper's shortest piece: a change lands at most this many samples minus one early. */
constexpr int minPiece = 16;

/** A parameter's points for one block, in a fixed array: reading it allocates nothing. */
class PointQueue final : public Vst::IParamValueQueue
{
public:
    // No further interfaces are offered, and reference counting is a no-op. Each queue lives
    // inside its ParameterChanges and is never deleted through release().
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        // Out-of-range indices return kResultFalse instead of reading past count.
        if (index < 0 || index >= count)
            return kResultFalse;
        offset = points[static_cast<size_t> (index)].offset;
        value = points[static_cast<size_t> (index)].value;
        return kResultTrue;
    }
    // The plug-in cannot add points; this queue is read-only input.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };
    Vst::ParamID id = 0;
    int32 count = 0;
    // add() writes without checking capacity, so each parameter needs at most 16 points per block.
    // The random test stays within this, at most 3 picks × 3 points = 9.
    std::array<Point, 16> points{};
};

class ParameterChanges final : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < used ? &queues[static_cast<size_t> (index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override
    {
        return nullptr;
    }

    // Only the count is reset. add() reinitialises a queue's id and count when it claims that
    // queue.
    void clear() { used = 0; }

    /** Points of one parameter must come in the order of their offsets. */
    void add (Vst::ParamID id, int32 offset, double value)
    {
        // A linear search over the queues in use. If none matches, the next free slot is claimed,
        // which allows at most 32 distinct parameters per block.
        auto* q = std::find_if (queues.begin(), queues.begin() + used, [id] (auto& x) { return x.id == id; });
        if (q == queues.begin() + used)
        {
            q->id = id;
            q->count = 0;
            ++used;
        }
        q->points[static_cast<size_t> (q->count++)] = { offset, value };
    }

private:
    std::array<PointQueue, 32> queues;
    int32 used = 0;
};

/** The hosted Kelm.vst3's own IAudioProcessor, prepared by JUCE's hosting. */
class Vst3Processor : public testing::Test
{
protected:
    void SetUp() override
    {
        hosted = kelm::test::loadHostedKelm (rate, maxBlock);
        ASSERT_NE (hosted, nullptr);
        // prepareToPlay through JUCE sets the processor up, so the tests can call process()
        // directly.
        hosted->prepareToPlay (rate, maxBlock);
        struct ComponentOf final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                component = static_cast<Vst::IComponent*> (client.getIComponentPtr());
            }
            Vst::IComponent* component = nullptr;
        } visitor;
        hosted->getExtensions (visitor);
        auto* component = visitor.component;
        ASSERT_NE (component, nullptr);
        void* p = nullptr;
        // Per VST3 rules, a successful queryInterface adds a reference. TearDown() releases it.
        ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, &p), kResultOk);
        processor = static_cast<Vst::IAudioProcessor*> (p);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->release();
        processor = nullptr;
    }

    Vst::ParamID idOf (int index) const
    {
        const auto* param =
            dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted->getParameters()[index]);
        // Reads the hosted parameter's ID text as the VST3 ParamID number. A parameter that is not
        // a HostedAudioProcessorParameter yields 0.
        return param != nullptr ? static_cast<Vst::ParamID> (param->getParameterID().getLargeIntValue()) : 0;
    }

    /** One process() call on samples [start, start + n) of in and out. */
    tresult process (std::vector<float> (&in)[2], std::vector<float> (&out)[2], int start, int n)
    {
        // The pointer arrays and SDK structs live on the stack, so building a call makes no heap
        // allocation.
        float* ins[]{ in[0].data() + start, in[1].data() + start };
        float* outs[]{ out[0].data() + start, out[1].data() + start };
        Vst::AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = ins;
        Vst::AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outs;
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // Only input changes are supplied; output changes and the process context stay null.
        data.inputParameterChanges = &changes;
        return processor->process (data);
    }

    static void fillNoise (std::vector<float> (&in)[2], int length)
    {
        // The same seed gives the same noise on every call, so each case hears identical input.
        std::mt19937 rng (16);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& ch : in)
        {
            ch.resize (static_cast<size_t> (length));
            for (auto& x : ch)
                x = dist (rng);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> hosted;
    Vst::IAudioProcessor* processor = nullptr;
    ParameterChanges changes;
};

struct Point
{
    int offset;
    int index; // host parameter index
    float value;
};

struct AccuracyCase
{
    const char* name;
    std::vector<Point> points;
    /** Where each point takes effect: its own offset, or the start of the piece it falls in. */
    std::vector<int> effective;
};

/** Samples [0, length) through the processor run directly, split where the changes take effect. */
std::vector<float> reference (const std::vector<float> (&in)[2], int length, const AccuracyCase& c)
{
    KelmAudioProcessor direct;
    // The direct processor is prepared like the hosted one, at 48 kHz with a 4096-sample maximum.
    direct.setRateAndBufferSizeDetails (rate, maxBlock);
    direct.prepareToPlay (rate, maxBlock);
    std::vector<float> out[2]{ in[0], in[1] };
    juce::MidiBuffer midi;
    int start = 0;
    size_t next = 0;
    while (start < length)
    {
        // All points due at or before start are applied, and a later one at the same place
        // overwrites an earlier one. Example: steps at 300 and 310 with effective 300,300 are both
        // set at start 300, so -6 dB holds from 300.
        while (next < c.points.size() && c.effective[next] <= start)
        {
            const auto& p = c.points[next++];
            direct.getParameters()[p.index]->setValueNotifyingHost (p.value);
        }
        // Each piece runs up to the next effective point, or to the end.
        const int end = next < c.points.size() ? c.effective[next] : length;
        float* channels[]{ out[0].data() + start, out[1].data() + start };
        juce::AudioBuffer<float> piece (channels, 2, end - start);
        direct.processBlock (piece, midi);
        start = end;
    }
    // Only the left channel is returned and compared.
    return out[0];
}

TEST_F (Vst3Processor, ParameterChangesTakeEffectAtTheirOffsets)
{
    constexpr int length = 1024;
    const int gainA = kelm::parameterIndex (kelm::StripParam::midG, 0);
    const int freqA = kelm::parameterIndex (kelm::StripParam::midF, 0);
    // These are normalised values passed to the parameter directly, not plain dB.
    const float plus12 = 1.0f, minus6 = 0.25f; // normalised gains of +12 and -6 dB
    const AccuracyCase cases[]{
        { "a step at 300", { { 300, gainA, plus12 } }, { 300 } },
        { "a step on the last sample", { { 1023, gainA, plus12 } }, { 1023 } },
        { "a step at 5: at the block start", { { 5, gainA, plus12 } }, { 0 } },
        { "two steps 10 apart: the second where the first is",
          { { 300, gainA, plus12 }, { 310, gainA, minus6 } },
          { 300, 300 } },
        { "two parameters: exact where 16 or more apart, merged where closer",
          { { 0, gainA, plus12 },
            { 200, freqA, 0.7f },
            { 600, freqA, 0.5f },
            { 610, gainA, minus6 },
            { 700, freqA, 0.3f } },
          { 0, 200, 600, 600, 700 } },
    };

    std::vector<float> in[2];
    fillNoise (in, length);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TearDown(); // a fresh instance for every case
        SetUp();
        changes.clear();
        for (const auto& p : c.points)
            changes.add (idOf (p.index), p.offset, p.value);
        std::vector<float> out[2]{ std::vector<float> (length), std::vector<float> (length) };
        ASSERT_EQ (process (in, out, 0, length), kResultTrue);

        const auto expected = reference (in, length, c);
        EXPECT_EQ (out[0], expected) << "the output differs from the processor split where the changes land";
        // The first change shows exactly where it lands, not earlier.
        const auto unchanged = reference (in, length, { "none", {}, {} });
        // The first sample that differs from a render with no changes must be the first effective
        // offset, which shows the change did not land earlier.
        const auto first =
            std::mismatch (out[0].begin(), out[0].end(), unchanged.begin()).first - out[0].begin();
        EXPECT_EQ (first, c.effective.front());
        // The lateness bound: for example, 5 - 0 = 5, which is less than 16.
        EXPECT_LT (c.points.front().offset - c.effective.front(), minPiece);
    }
}

// 2,000 blocks of 1 to 4096 samples in random order, each with changes to three parameters,
// one to three points each at offsets inside the block.
TEST_F (Vst3Processor, ProcessNeverAllocatesOrLocks)
{
    std::vector<float> in[2];
    fillNoise (in, maxBlock);
    std::vector<float> out[2]{ std::vector<float> (maxBlock), std::vector<float> (maxBlock) };
    std::mt19937 rng (3);
    std::uniform_int_distribution<int> size (1, maxBlock);
    std::uniform_int_distribution<int> param (0, kelm::numParameters - 1);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int block = 0; block < 2000; ++block)
    {
        // The first 20 sizes grow 1, 201, ... 3801. After that, sizes are drawn at random.
        const int n = block < 20 ? 1 + block * 200 : size (rng); // first a steady growth
        changes.clear();
        for (int c = 0; c < 3; ++c)
        {
            const int index = param (rng);
            // Bypass is changed only on every 50th block; other picks of it are skipped.
            if (index == kelm::bypassIndex && block % 50 != 0)
                continue;
            const auto id = idOf (index);
            // Each block uses 1 to 3 points per pick, following block % 3. Their offsets are
            // sorted into increasing order.
            std::vector<int> offsets (static_cast<size_t> (1 + block % 3));
            for (auto& o : offsets)
                o = std::uniform_int_distribution<int> (0, n - 1) (rng);
            std::sort (offsets.begin(), offsets.end());
            for (const int o : offsets)
                changes.add (id, o, unit (rng));
        }

        // The guard is created after the changes are built, so it measures the process() call that
        // follows.
        kelm::test::AudioThreadGuard guard;
        const auto result = process (in, out, 0, n);
        // The counts are read right after process(), before any assertion runs.
        const int allocations = guard.allocations(), locks = guard.locks();
        ASSERT_EQ (result, kResultTrue);
        ASSERT_EQ (allocations, 0) << "block " << block << " of " << n;
        ASSERT_EQ (locks, 0) << "block " << block << " of " << n;
    }
}
} // namespace
