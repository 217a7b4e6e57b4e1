#pragma once

#include "dsp/StripSettings.h"
#include "editor/panel/LinkState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace kelm::panel
{
/** A strip parameter's IDs for channel A and channel B. */
struct IdPair
{
    juce::String a, b;
    const juce::String& forChannel (int channel) const noexcept { return channel == 0 ? a : b; }
};

/** The strip parameters the EQ panel works on, found in the processor's tree by the IDs
    the editor hands over: their IDs for both channels and their values. A missing ID
    reads as empty, and every step that would use it is skipped. */
class PanelParameters
{
public:
    /** `parameterIds`: stem by stem in host order, strip A before strip B (outHpA,
        outHpB, outHpQA, …). */
    PanelParameters (juce::AudioProcessorValueTreeState& state, const juce::StringArray& parameterIds);

    juce::AudioProcessorValueTreeState& state;
    /** The hidden sliders' roles (edit::Role order), then the delta and the mode. */
    std::array<IdPair, numFilterRoles> roleIds;
    IdPair deltaIds, modeIds;

    const IdPair& idsOf (StripParam) const noexcept;
    /** The parameter `id` names, or null when the tree has none. */
    juce::RangedAudioParameter* find (const juce::String& id) const;
    /** The parameter's real value; 0 when it cannot be found. */
    float realValueOf (const juce::String& id) const;
    /** The normalised value of a real one for the parameter `id`; 0 when not found. */
    float normalisedOf (const juce::String& id, float realValue) const;

    /** A channel's strip, in real values. */
    StripSettings strip (int channel) const;
    /** The thirteen or eleven normalised values of a channel, for the link rules. */
    ChannelParams channelParams (int channel) const;
    FilterParams filterParams (int channel) const;
    bool channelsMatch() const;
};

/** The parameter writes of one user edit, made as one host gesture over them all (so one
    undo step). While `linked`, what is written to channel A goes to channel B too. */
class EditWrites
{
public:
    EditWrites (const PanelParameters& params, bool isLinked);

    /** `normalised` to the parameter of `ids` for `channel`. */
    void write (const IdPair& ids, int channel, float normalised);
    /** The parameter of `ids` for `channel` back to its default. */
    void reset (const IdPair& ids, int channel);
    /** The thirteen parameters of one channel onto the other. */
    void copyChannel (int from, int to);
    /** `normalised` to `parameter`, alone; nothing for null. */
    void add (juce::RangedAudioParameter* parameter, float normalised);

    /** Writes what changes, as one user edit; an edit that changes nothing records
        nothing. */
    void commit() const;

private:
    struct Write
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };

    const PanelParameters& parameters;
    const bool linked;
    std::vector<Write> writes;
};
} // namespace kelm::panel
