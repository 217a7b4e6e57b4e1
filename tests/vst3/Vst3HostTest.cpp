/*
 * Checks that the built VST3 bundle, loaded through JUCE's hosting, matches a KelmAudioProcessor
 * constructed in the same process. Two tests inspect the hosted plug-in's parameter list, bypass
 * parameter, bus layouts, latency and tail. The other tests render one seeded stereo input through
 * both processors and compare bit patterns: a parameterised test runs each Scene, another switches
 * scenes between blocks, and a third toggles the host bypass. Each render goes through render(),
 * which cuts the buffer in the repeating blockSplit pattern, so both sides see the same block
 * boundaries. Settings reach either processor through apply(), which converts plain values with
 * the direct processor's ranges.
 */
#include "HostedKelm.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

// The built Kelm.vst3 bundle, hosted through JUCE's VST3 hosting, must look and sound
// exactly like KelmAudioProcessor constructed directly in this process.

using kelm::StripParam;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 1024;

/** The block sizes, repeated in turn: a single sample, odd sizes and the maximum. */
const std::vector<int> blockSplit{ 256, 256, maxBlockSize, 1, 77, 512, 1000, 33 };
// 256+256+1024+1+77+512+1000+33 = 3159 samples. Because render() restarts the pattern after each
// cycle, every multiple of 3159 is a block start, which the scene and bypass tests rely on.
const int splitCycle = std::accumulate (blockSplit.begin(), blockSplit.end(), 0);

std::unique_ptr<juce::AudioPluginInstance> loadHostedKelm()
{
    // No entry in blockSplit exceeds maxBlockSize, so no block is ever larger than the size both
    // processors were prepared for.
    return kelm::test::loadHostedKelm (sampleRate, maxBlockSize);
}

/** Called before each block with the index of the block's first sample. */
using BlockHook = std::function<void (int firstSample)>;

/** Runs a copy of `input` through `processor` in blocks of `blockSplit`. */
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const BlockHook& beforeBlock = {})
{
    // The output begins as a copy of the input, and each block is processed in place within it.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const int total = output.getNumSamples();
    int first = 0;
    for (size_t block = 0; first < total; ++block)
    {
        // The pattern wraps with block % size, and the final block is clipped to the samples left.
        // For a length that is not a whole number of cycles, the last block is shorter than its
        // pattern entry.
        const int n = std::min (blockSplit[block % blockSplit.size()], total - first);
        // The hook runs before the block is processed, so any parameter change it makes covers the
        // whole coming block.
        if (beforeBlock)
            beforeBlock (first);
        // This buffer refers to output's own channel memory from sample first for n samples, so
        // processing writes straight into output.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), first, n);
        processor.processBlock (view, midi);
        first += n;
    }
    return output;
}

/** Stereo with different content per channel (so mid/side differs from left/right),
    a DC offset on the left and seeded noise on both. */
juce::AudioBuffer<float> makeInput()
{
    // Eight cycles give 25272 samples. In the scene-change test, the six scenes then run as cycles
    // 0..7, which map to scenes 0,1,2,3,4,5,0,1, so the switch back to the first scene is also
    // exercised.
    const int length = 8 * splitCycle;
    juce::AudioBuffer<float> buffer (2, length);
    // A fixed seed makes the input the same on every run, so a failing sample index can be
    // reproduced.
    juce::Random random (0x6b656c6d);
    const auto sine = [] (double hz, int i, double phase = 0.0)
    { return std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate + phase); };
    for (int i = 0; i < length; ++i)
    {
        const float noiseL = random.nextFloat() * 2.0f - 1.0f;
        const float noiseR = random.nextFloat() * 2.0f - 1.0f;
        // Left: a DC offset of 0.05, 110 Hz and 3 kHz tones, and noise. The peak magnitude is at
        // most 0.05+0.4+0.2+0.1 = 0.75.
        buffer.setSample (
            0, i, static_cast<float> (0.05 + 0.4 * sine (110.0, i) + 0.2 * sine (3000.0, i)) + 0.1f * noiseL);
        // Right: a 440 Hz tone shifted by one radian, a 9 kHz tone, and louder noise. The peak
        // magnitude is at most 0.6.
        buffer.setSample (
            1, i, static_cast<float> (0.3 * sine (440.0, i, 1.0) + 0.1 * sine (9000.0, i)) + 0.2f * noiseR);
    }
    return buffer;
}

/** Compares the bit patterns of samples [start, start + count) of both channels. */
testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& expected,
                                       const juce::AudioBuffer<float>& actual, int start = 0, int count = -1)
{
    // Differing shapes fail before any sample is read, so the loop below never indexes past either
    // buffer.
    if (expected.getNumChannels() != actual.getNumChannels()
        || expected.getNumSamples() != actual.getNumSamples())
        return testing::AssertionFailure() << "buffer shapes differ";
    // A negative count means up to the end. For example, start 6318 on 25272 samples gives a count
    // of 18954.
    if (count < 0)
        count = expected.getNumSamples() - start;

    int mismatches = 0;
    testing::Message first;
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = start; i < start + count; ++i)
        {
            const float e = expected.getSample (ch, i);
            const float a = actual.getSample (ch, i);
            // The bytes are compared, not float values, so -0.0 and 0.0 count as different. The
            // post-increment counts every mismatch, but only the first one is described.
            if (std::memcmp (&e, &a, sizeof (float)) != 0 && mismatches++ == 0)
                first << "channel " << ch << " sample " << i << ": expected " << e << ", got " << a;
        }

    if (mismatches == 0)
        return testing::AssertionSuccess() << "all " << count << " samples per channel identical";
    return testing::AssertionFailure() << mismatches << " samples differ, first at " << first;
}

struct Setting
{
    int index;
    float value;
};
using Settings = std::vector<Setting>;

// Entries are concatenated in order, and apply() sets them in that order. When an index appears
// twice, the later value wins; this is how defaults() + scene lets the scene override a default.
Settings operator+ (Settings a, const Settings& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The result holds one entry per strip per pair, strip 0's entries first.
Settings onBothStrips (std::initializer_list<std::pair<StripParam, float>> values)
{
    Settings result;
    for (int strip = 0; strip < kelm::numStrips; ++strip)
        for (auto [param, value] : values)
            result.push_back ({ kelm::parameterIndex (param, strip), value });
    return result;
}

// The position in parameterTable() serves as the parameter index in getParameters(). The first
// test checks that the hosted list follows the same order.
Settings defaults()
{
    Settings result;
    const auto& table = kelm::parameterTable();
    for (size_t i = 0; i < table.size(); ++i)
        result.push_back ({ static_cast<int> (i), table[i].defaultValue });
    return result;
}

/** Sets plain values through their normalised form, as a host does; the ranges are
    the directly constructed processor's. On that processor this is what the plug-in
    wrapper does with a host's change: set the value and tell its listeners. */
void apply (const Settings& settings, juce::AudioProcessor& target, const KelmAudioProcessor& ranges)
{
    // A fatal assertion here returns from apply() only, so the remaining settings are skipped but
    // the calling test continues.
    for (const auto& [index, value] : settings)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (ranges.getParameters()[index]);
        ASSERT_NE (ranged, nullptr) << "parameter " << index;
        // Plain values are converted to the normalised form through the direct processor's range,
        // so both targets receive exactly the same normalised number.
        target.getParameters()[index]->setValueNotifyingHost (ranged->convertTo0to1 (value));
    }
}

struct Scene
{
    const char* name;
    Settings settings;
};

// Without this overload, gtest would print the Scene's raw bytes in failure messages instead of
// its name.
void PrintTo (const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

// The shared band setup for both strips: an 80 Hz HP with Q 1.2, a +6 dB bell at 1 kHz, and an 8
// kHz LP.
const Settings bands = onBothStrips ({ { StripParam::hp, 80.0f },
                                       { StripParam::hpQ, 1.2f },
                                       { StripParam::midF, 1000.0f },
                                       { StripParam::midG, 6.0f },
                                       { StripParam::lp, 8000.0f } });

std::vector<Scene> scenes()
{
    // This gives strip 1's index for a parameter. MidSide uses it to give the second strip a
    // different bell after bands, so the two strips differ.
    const auto b = [] (StripParam p) { return kelm::parameterIndex (p, 1); };
    return {
        { "Defaults", {} },
        { "HpBellLp", bands },
        { "MidSide", bands
                         + Settings{ { kelm::msModeIndex, 1.0f },
                                     { b (StripParam::midF), 3000.0f },
                                     { b (StripParam::midG), -4.0f },
                                     { b (StripParam::midQ), 2.5f } } },
        { "DeltaAndPolarityFlip", bands
                                      + Settings{ { kelm::parameterIndex (StripParam::delta, 0), 1.0f },
                                                  { kelm::parameterIndex (StripParam::delta, 1), 2.0f } } },
        { "TopologyXWithTilts", onBothStrips ({ { StripParam::eqModeX, 1.0f },
                                                { StripParam::bassTiltF, 120.0f },
                                                { StripParam::bassTiltG, 4.0f },
                                                { StripParam::midF, 1000.0f },
                                                { StripParam::midG, 6.0f },
                                                { StripParam::trebTiltF, 6000.0f },
                                                { StripParam::trebTiltG, -3.0f } }) },
        { "HalfMix", bands + Settings{ { kelm::mixIndex, 0.5f } } },
    };
}

// Both processors are prepared with the same rate and maximum block, and render() never exceeds
// that block size.
void prepare (juce::AudioProcessor& processor)
{
    processor.prepareToPlay (sampleRate, maxBlockSize);
}
} // namespace

TEST (Vst3Host, ExposesParametersInHostOrderWithNamesDefaultsAndBypass)
{
    const auto hosted = loadHostedKelm();
    ASSERT_NE (hosted, nullptr);
    const KelmAudioProcessor direct;

    const auto& table = kelm::parameterTable();
    const auto& params = hosted->getParameters();
    ASSERT_EQ (params.size(), kelm::numParameters);
    for (int i = 0; i < kelm::numParameters; ++i)
    {
        SCOPED_TRACE (table[static_cast<size_t> (i)].id);
        EXPECT_EQ (params[i]->getName (128).toStdString(), table[static_cast<size_t> (i)].name);
        // Normalised defaults of the hosted and direct processors must match exactly, not just
        // approximately.
        EXPECT_EQ (params[i]->getValue(), direct.getParameters()[i]->getValue());
    }

    auto* bypass = hosted->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The host's bypass must be the same object as the one at bypassIndex in the ordinary
    // parameter list.
    EXPECT_EQ (bypass, params[kelm::bypassIndex]);
    EXPECT_EQ (bypass->getName (128), "Bypass");
}

TEST (Vst3Host, TakesOnlyStereoInAndOutAndReportsNoLatencyOrTail)
{
    const auto hosted = loadHostedKelm();
    ASSERT_NE (hosted, nullptr);

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    ASSERT_EQ (hosted->getBusCount (true), 1);
    ASSERT_EQ (hosted->getBusCount (false), 1);
    EXPECT_EQ (hosted->getChannelLayoutOfBus (true, 0), stereo);
    EXPECT_EQ (hosted->getChannelLayoutOfBus (false, 0), stereo);

    const auto layout = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (hosted->checkBusesLayoutSupported (layout (stereo, stereo)));
    for (const auto& [in, out] :
         { std::pair{ mono, mono }, std::pair{ mono, stereo }, std::pair{ stereo, mono } })
    {
        SCOPED_TRACE ((in.getDescription() + " in, " + out.getDescription() + " out").toStdString());
        EXPECT_FALSE (hosted->checkBusesLayoutSupported (layout (in, out)));
        // Each rejected layout must leave the stereo-in, stereo-out layout in place. This is
        // checked after every attempt.
        EXPECT_FALSE (hosted->setBusesLayout (layout (in, out)));
        EXPECT_TRUE (hosted->getBusesLayout() == layout (stereo, stereo));
    }

    // The channel counts, latency and tail are read after prepareToPlay.
    prepare (*hosted);
    EXPECT_EQ (hosted->getTotalNumInputChannels(), 2);
    EXPECT_EQ (hosted->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (hosted->getLatencySamples(), 0);
    EXPECT_EQ (hosted->getTailLengthSeconds(), 0.0);
}

class Vst3HostScene : public testing::TestWithParam<Scene>
{
};

TEST_P (Vst3HostScene, SoundsBitIdenticalToTheDirectProcessor)
{
    const auto hosted = loadHostedKelm();
    ASSERT_NE (hosted, nullptr);
    KelmAudioProcessor direct;
    const auto input = makeInput();

    for (auto* p : std::initializer_list<juce::AudioProcessor*>{ hosted.get(), &direct })
    {
        // apply() runs before prepare() on both processors, so preparation starts from the scene's
        // values.
        apply (GetParam().settings, *p, direct);
        prepare (*p);
    }
    const auto expected = render (direct, input);
    EXPECT_TRUE (bitIdentical (expected, render (*hosted, input)));

    // Guards against settings that reach neither processor.
    if (! GetParam().settings.empty())
    {
        // A default processor rendering the same input must differ from the expected output. If it
        // did not, a scene whose settings changed nothing would pass trivially.
        KelmAudioProcessor untouched;
        prepare (untouched);
        EXPECT_FALSE (bitIdentical (render (untouched, input), expected));
    }
}

// The scene name becomes the test name, so it must keep to letters, digits and underscores, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P (Scenes, Vst3HostScene, testing::ValuesIn (scenes()),
                          [] (const testing::TestParamInfo<Scene>& paramInfo)
                          { return std::string (paramInfo.param.name); });

TEST (Vst3Host, FollowsSceneChangesBetweenBlocksBitIdentically)
{
    const auto hosted = loadHostedKelm();
    ASSERT_NE (hosted, nullptr);
    KelmAudioProcessor direct;
    const auto input = makeInput();
    const auto all = scenes();

    // Each scene takes over from a full reset to the defaults, one block-split cycle each.
    const auto sceneChanges = [&] (juce::AudioProcessor& target)
    {
        // Each target gets its own closure and its own current. Starting current at -1 makes the
        // first block apply scene 0. Example: the block at sample 18954 gives 18954/3159 = 6, and
        // 6 % 6 = 0.
        return [&target, &direct, &all, current = -1] (int firstSample) mutable
        {
            const int scene = (firstSample / splitCycle) % static_cast<int> (all.size());
            if (scene != current)
                apply (defaults() + all[static_cast<size_t> (scene)].settings, target, direct);
            current = scene;
        };
    };

    // Here prepare() comes before any settings. All changes arrive from the hook while processing.
    prepare (*hosted);
    prepare (direct);
    const auto expected = render (direct, input, sceneChanges (direct));
    EXPECT_TRUE (bitIdentical (expected, render (*hosted, input, sceneChanges (*hosted))));
}

TEST (Vst3Host, HostBypassPassesTheInputThroughBitExactly)
{
    const auto hosted = loadHostedKelm();
    ASSERT_NE (hosted, nullptr);
    ASSERT_NE (hosted->getBypassParameter(), nullptr);
    KelmAudioProcessor direct;
    const auto input = makeInput();

    for (auto* p : std::initializer_list<juce::AudioProcessor*>{ hosted.get(), &direct })
    {
        apply (bands, *p, direct);
        prepare (*p);
    }

    // Processing, then bypassed for one block-split cycle, then processing again.
    const int bypassStart = splitCycle;
    // The bypass window is 3159..6318, exactly the second cycle, because each cycle starts a
    // block.
    const int bypassEnd = 2 * splitCycle;
    const auto toggling = [&] (juce::AudioProcessorParameter& bypass)
    {
        // The hook sets bypass on or off before every block, including blocks where its value does
        // not change.
        return [&bypass, bypassStart, bypassEnd] (int firstSample) {
            bypass.setValueNotifyingHost (firstSample >= bypassStart && firstSample < bypassEnd ? 1.0f
                                                                                                : 0.0f);
        };
    };

    const auto output = render (*hosted, input, toggling (*hosted->getBypassParameter()));
    EXPECT_TRUE (bitIdentical (input, output, bypassStart, bypassEnd - bypassStart));
    // These checks prove the plug-in is really processing outside the window, so the identity
    // inside it is not trivial.
    EXPECT_FALSE (bitIdentical (input, output, 0, bypassStart));
    EXPECT_FALSE (bitIdentical (input, output, bypassEnd));
    // The direct processor, given the same toggling through its own bypass parameter, must match
    // the hosted output including both transitions.
    EXPECT_TRUE (bitIdentical (render (direct, input, toggling (*direct.getBypassParameter())), output));
}
