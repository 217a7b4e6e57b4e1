/*
 * Resolves the editor's flat list of parameter IDs into per-stem A/B pairs and reads their values
 * from the processor's tree by ID. EditWrites gathers the parameter writes of one user edit: write
 * mirrors channel A onto B while linked, and reset and copyChannel feed the same list. commit then
 * drops writes that would change nothing and sends the rest to the host inside a single UserEdit.
 * An ID that is empty or absent from the tree resolves to null and is skipped at every step.
 */
#include "editor/panel/PanelParameters.h"

#include "editor/panel/GraphEditing.h"
#include "editor/panel/UserEdit.h"

#include <algorithm>

namespace kelm::panel
{
namespace
{
/** The A and B IDs of a stem among the editor's list (stem by stem, A before B). */
IdPair idPairOf (const juce::StringArray& ids, StripParam stem)
{
    // Two IDs per stem, A then B: stem 3 reads entries 6 and 7. juce::StringArray returns an empty
    // string for an index past its end, so a short list yields empty IDs instead of failing.
    const auto index = 2 * static_cast<int> (stem);
    return { ids[index], ids[index + 1] };
}
} // namespace

PanelParameters::PanelParameters (juce::AudioProcessorValueTreeState& treeState,
                                  const juce::StringArray& parameterIds)
    : state (treeState)
{
    for (size_t role = 0; role < roleIds.size(); ++role)
        roleIds[role] = idPairOf (parameterIds, edit::roleParams[role]);
    deltaIds = idPairOf (parameterIds, StripParam::delta);
    modeIds = idPairOf (parameterIds, StripParam::eqModeX);
}

const IdPair& PanelParameters::idsOf (StripParam param) const noexcept
{
    if (param == StripParam::delta)
        return deltaIds;
    if (param == StripParam::eqModeX)
        return modeIds;
    // Any stem other than delta and mode is looked up as a filter role, and that lookup's result
    // is dereferenced, so `param` must be one of the roles.
    return roleIds[static_cast<size_t> (*edit::roleOf (param))];
}

juce::RangedAudioParameter* PanelParameters::find (const juce::String& id) const
{
    // An empty ID returns null without consulting the tree.
    return id.isEmpty() ? nullptr : state.getParameter (id);
}

float PanelParameters::realValueOf (const juce::String& id) const
{
    // getValue is normalised; convertFrom0to1 maps it back into the parameter's real range.
    if (auto* parameter = find (id))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

float PanelParameters::normalisedOf (const juce::String& id, float realValue) const
{
    if (auto* parameter = find (id))
        return parameter->convertTo0to1 (realValue);
    return 0.0f;
}

StripSettings PanelParameters::strip (int channel) const
{
    return readStrip ([this, channel] (StripParam p)
                      { return realValueOf (idsOf (p).forChannel (channel)); });
}

ChannelParams PanelParameters::channelParams (int channel) const
{
    ChannelParams values{};
    const auto filters = filterParams (channel);
    // The layout is the filter roles first, then delta at numFilterRoles and mode after it, all
    // normalised; any parameter not found stays 0.
    std::copy (filters.begin(), filters.end(), values.begin());

    const auto normalised = [this, channel] (const IdPair& ids)
    {
        auto* parameter = find (ids.forChannel (channel));
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    };
    values[numFilterRoles] = normalised (deltaIds);
    values[numFilterRoles + 1] = normalised (modeIds);
    return values;
}

FilterParams PanelParameters::filterParams (int channel) const
{
    FilterParams values{};
    // Roles with no parameter keep their value-initialised 0.
    for (size_t role = 0; role < roleIds.size(); ++role)
        if (auto* parameter = find (roleIds[role].forChannel (channel)))
            values[role] = parameter->getValue();
    return values;
}

bool PanelParameters::channelsMatch() const
{
    return panel::channelsMatch (channelParams (0), channelParams (1));
}

//==============================================================================
EditWrites::EditWrites (const PanelParameters& params, bool isLinked)
    : parameters (params)
    , linked (isLinked)
{
}

void EditWrites::write (const IdPair& ids, int channel, float normalised)
{
    add (parameters.find (ids.forChannel (channel)), normalised);
    // Only a write to channel A is mirrored; while linked, a write to channel 1 goes to B alone.
    if (channel == 0 && linked)
        add (parameters.find (ids.b), normalised);
}

void EditWrites::reset (const IdPair& ids, int channel)
{
    // The default's normalised value: the value a preset holding the default loads to, so
    // a reset after loading one leaves it unmodified.
    if (auto* parameter = parameters.find (ids.forChannel (channel)))
        write (ids, channel, parameter->getDefaultValue());
}

void EditWrites::copyChannel (int from, int to)
{
    // Writes are pushed straight onto the list, bypassing link mirroring; a stem is skipped unless
    // both its source and target exist.
    const auto copy = [&] (const IdPair& ids)
    {
        auto* source = parameters.find (ids.forChannel (from));
        auto* target = parameters.find (ids.forChannel (to));
        if (source != nullptr && target != nullptr)
            writes.push_back ({ target, source->getValue() });
    };

    for (const auto& ids : parameters.roleIds)
        copy (ids);
    copy (parameters.deltaIds);
    // The copied values are the source's normalised values at the time of the call, not at commit.
    copy (parameters.modeIds);
}

void EditWrites::add (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter != nullptr)
        writes.push_back ({ parameter, normalised });
}

void EditWrites::commit() const
{
    // Only what changes is written, so a parameter already at its value keeps it exactly.
    // A parameter reads a value back through its range, so it may report the value
    // written or that value's round trip.
    std::vector<Write> changes;
    for (const auto& write : writes)
    {
        const auto& parameter = *write.parameter;
        const auto now = parameter.getValue();
        // If 0.3 maps to a real value whose own normalised value is 0.25, and the parameter
        // already reads 0.25, the write is dropped as no change.
        const auto readBack = parameter.convertTo0to1 (parameter.convertFrom0to1 (write.normalised));
        if (! juce::exactlyEqual (now, write.normalised) && ! juce::exactlyEqual (now, readBack))
            changes.push_back (write);
    }

    // With no changes, no UserEdit is created, so the host sees no gesture.
    if (changes.empty())
        return;

    std::vector<juce::AudioProcessorParameter*> changed;
    changed.reserve (changes.size());
    for (const auto& write : changes)
        changed.push_back (write.parameter);

    // The UserEdit lives across the loop below, so every change is made while it is in scope; it
    // is given the full list of changed parameters before the first value is set. Each write is
    // checked against the parameter's value as it stood before commit, so two writes to one
    // parameter can both pass, and the later one is set last.
    const UserEdit edit (changed);
    for (const auto& write : changes)
        write.parameter->setValueNotifyingHost (write.normalised);
}
} // namespace kelm::panel
