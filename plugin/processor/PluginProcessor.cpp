/*
 * Builds the processor: its parameters from parameterTable, its stereo buses, the atomic values
 * the audio thread reads and the per-block filtering. The constructor looks up every parameter's
 * raw value once and records the defaults as defaultState, publishedParameters and the clean
 * snapshot with slot 0 selected. processBlock feeds the input tap, runs processFilters unless
 * bypass is on, then feeds the output tap, so with bypass on both taps see the same signal.
 * processFilters pushes each strip's settings into filterA and filterB, picks mono, mid/side or
 * stereo processing, and resets a filter whose state is no longer finite.
 */
#include "processor/PluginProcessor.h"

using namespace kelm;

namespace
{
// Integer and boolean kinds return inside the switch; floating, and any other value, reaches the
// float parameter after it.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& info)
{
    const juce::ParameterID id{ info.id, 0 };
    switch (info.kind)
    {
        case ParamKind::integer:
            // The casts truncate: a table default of 2.7 would become 2.
            return std::make_unique<juce::AudioParameterInt> (id, info.name, static_cast<int> (info.start),
                                                              static_cast<int> (info.end),
                                                              static_cast<int> (info.defaultValue));
        case ParamKind::boolean:
            // A boolean is on by default only when its table default is above 0.5.
            return std::make_unique<juce::AudioParameterBool> (id, info.name, info.defaultValue > 0.5f);
        case ParamKind::floating:
            break;
    }
    // An interval of 0 makes the range continuous; the skew comes from the table.
    return std::make_unique<juce::AudioParameterFloat> (
        id, info.name, juce::NormalisableRange<float> (info.start, info.end, 0.0f, info.skew),
        info.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KelmAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Parameters are added in table order, which becomes their host index, the number
    // lv2Description sorts by.
    for (const auto& info : parameterTable())
        layout.add (makeParameter (info));
    return layout;
}

KelmAudioProcessor::KelmAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, stateIds::kelmState, createParameterLayout())
{
    // Each pointer stays valid while apvts lives, so the audio thread reads values without an ID
    // lookup.
    for (int strip = 0; strip < numStrips; ++strip)
        for (int i = 0; i < numStripParams; ++i)
            strips[static_cast<size_t> (strip)].raw[static_cast<size_t> (i)] =
                apvts.getRawParameterValue (stripParamId (static_cast<StripParam> (i), strip));
    bypassParameter = apvts.getParameter (paramIds::bypass);
    bypassValue = apvts.getRawParameterValue (paramIds::bypass);
    msModeValue = apvts.getRawParameterValue (paramIds::msMode);
    mixValue = apvts.getRawParameterValue (paramIds::mix);

    // Prepared at the 44100 default so the filters have coefficients before the host calls
    // prepareToPlay.
    filterA.prepare (sampleRate);
    filterB.prepare (sampleRate);
    // Taken before any saved state is set, so it holds the layout's defaults.
    defaultState = apvts.copyState();
    publishedParameters = defaultState.createCopy();
    presetBank.setProperty (stateIds::currentSlot, 0, nullptr);
    // "Init" is loaded: edits of it read as modified like edits of any other preset.
    captureCleanSnapshot();
}

KelmAudioProcessor::~KelmAudioProcessor() = default;

bool KelmAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Only stereo in to stereo out is accepted.
    return out == juce::AudioChannelSet::stereo() && layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorParameter* KelmAudioProcessor::getBypassParameter() const
{
    return bypassParameter; // looked up once: some wrappers ask on every block
}

void KelmAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = static_cast<float> (newSampleRate);
    filterA.prepare (sampleRate);
    filterB.prepare (sampleRate);
}

void KelmAudioProcessor::releaseResources()
{
    filterA.reset();
    filterB.reset();
}

StripSettings KelmAudioProcessor::StripValues::read() const noexcept
{
    // Relaxed loads: each value is read on its own, so one block may mix old and new values of
    // different parameters.
    const auto v = [this] (StripParam p)
    { return raw[static_cast<size_t> (p)]->load (std::memory_order_relaxed); };
    return readStrip (v);
}

int KelmAudioProcessor::StripValues::deltaMode() const noexcept
{
    // Truncates the stored float: 2.0 gives mode 2, labelled "polarity" in the LV2 description.
    return static_cast<int> (raw[static_cast<size_t> (StripParam::delta)]->load (std::memory_order_relaxed));
}

void KelmAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    tapBeforeEq.feed (buffer.getArrayOfReadPointers(), numChannels, numSamples);

    // Bypass counts as on above 0.5, matching the boolean parameter.
    if (bypassValue->load (std::memory_order_relaxed) <= 0.5f)
        processFilters (buffer);

    tapAfterEq.feed (buffer.getArrayOfReadPointers(), numChannels, numSamples);
}

void KelmAudioProcessor::processFilters (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Settings are applied even for an empty block, since the early return comes only after them.
    applyParamsToChannel (filterA, strips[0].read());
    filterA.deltaMode = strips[0].deltaMode();
    applyParamsToChannel (filterB, strips[1].read(), &filterA);
    filterB.deltaMode = strips[1].deltaMode();

    // Mid/side needs two channels; a mono buffer ignores the mode.
    const bool midSide = numChannels >= 2 && msModeValue->load (std::memory_order_relaxed) > 0.5f;
    const float mix = mixValue->load (std::memory_order_relaxed);
    // compensatedMix starts at -1, outside the mix range, so the first block always computes the
    // compensation.
    if (! juce::exactlyEqual (mix, compensatedMix)) // the power function only when the mix moves
    {
        compensatedMix = mix;
        compensation = mixCompensation (mix);
    }
    const float comp = compensation;

    if (numSamples == 0 || numChannels == 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    // Mono uses only filterA; with more than two channels only channels 0 and 1 are processed.
    if (numChannels == 1)
        processMonoBlock (filterA, channels[0], numSamples, mix, comp);
    else if (midSide)
        processMidSideBlock (filterA, filterB, channels[0], channels[1], numSamples, mix, comp);
    else
        processStereoBlock (filterA, filterB, channels[0], channels[1], numSamples, mix, comp);

    // A non-finite input sample would otherwise leave a strip silent (NaN) for the
    // rest of the session; the next block starts that strip from silence instead.
    for (auto* f : { &filterA, &filterB })
        if (! f->isStateFinite())
            f->reset();
}
