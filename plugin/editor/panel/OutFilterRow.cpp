#include "editor/panel/OutFilterRow.h"

#include "editor/panel/PanelColours.h"
#include "editor/panel/PanelControls.h"
#include "editor/panel/PanelShapes.h"

#include <BinaryData.h>

// Structure and binding of the EQ panel: its children, the link between the channels,
// the L/R–M/S labelling, the channel copy and resets, the reaction to parameter changes
// and the layout.

namespace
{
/** The hidden sliders' names and component IDs, by role. */
constexpr std::array<const char*, OutFilterRow::numRoles> roleNames{
    "HP", "HpQ", "F", "G", "Q", "LP", "LpQ", "BassTiltF", "BassTiltG", "TrebTiltF", "TrebTiltG"
};

/** The bell's frequency, gain and Q roles. */
constexpr std::array<kelm::edit::Role, 3> bellRoles{ kelm::edit::Role::bellFreq, kelm::edit::Role::bellGain,
                                                     kelm::edit::Role::bellQ };

constexpr int polarityFlip = static_cast<int> (kelm::DeltaMode::polarityFlip);

/** The A and B IDs of a stem among the editor's list (stem by stem, A before B). */
OutFilterRow::IdPair idPairOf (const juce::StringArray& ids, kelm::StripParam stem)
{
    const auto index = 2 * static_cast<int> (stem);
    return { ids[index], ids[index + 1] };
}
} // namespace

//==============================================================================
const juce::StringArray& OutFilterRow::eqParameterIds()
{
    // Stem by stem, strip A before strip B: outHpA, outHpB, outHpQA, outHpQB, …
    static const juce::StringArray list = []
    {
        juce::StringArray result;
        for (const auto* stem : kelm::stripParamStems)
            for (const auto* suffix : kelm::stripSuffixes)
                result.add (juce::String (stem) + suffix);
        return result;
    }();
    return list;
}

OutFilterRow::OutFilterRow (const juce::String& titleText, juce::AudioProcessorValueTreeState& state,
                            const juce::StringArray& parameterIds, SpectrumTaps spectrumTaps)
    : apvts (state)
    , title (titleText)
    , taps (spectrumTaps)
    , column (state, kelm::paramIds::mix)
{
    // A missing ID reads as empty: every step that would use it is skipped.
    jassert (parameterIds.size() == numParameterIds);
    setName (title);
    self = this;

    for (size_t role = 0; role < roleIds.size(); ++role)
        roleIds[role] = idPairOf (parameterIds, kelm::edit::roleParams[role]);
    deltaIds = idPairOf (parameterIds, kelm::StripParam::delta);
    modeIds = idPairOf (parameterIds, kelm::StripParam::eqModeX);

    configureHiddenSliders();
    configureControls();

    for (const auto* id : { &deltaIds.a, &deltaIds.b, &modeIds.a, &modeIds.b })
        apvts.addParameterListener (*id, this);
    apvts.addParameterListener (kelm::paramIds::msMode, this);
    for (const auto& ids : roleIds)
    {
        apvts.addParameterListener (ids.a, this);
        apvts.addParameterListener (ids.b, this);
    }

    // A new panel shows the link only when channel B already equals channel A, and only
    // in L/R; opening writes nothing.
    link = kelm::panel::LinkState (channelsMatch(), realValueOf (kelm::paramIds::msMode) > 0.5f,
                                   filterParams (1));
    rebindAttachments();
    showLinkState();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();
    showMidSideLabels();

    yinyang = juce::Drawable::createFromImageData (BinaryData::yinyang_svg,
                                                   static_cast<size_t> (BinaryData::yinyang_svgSize));
    brandingImage = juce::ImageCache::getFromMemory (BinaryData::CorvaneLight740x371_png,
                                                     BinaryData::CorvaneLight740x371_pngSize);
}

OutFilterRow::~OutFilterRow()
{
    stopTimer();
    for (auto* tap : { taps.input, taps.output })
        if (tap != nullptr)
            tap->enabled.store (false);

    for (const auto* id : { &deltaIds.a, &deltaIds.b, &modeIds.a, &modeIds.b })
        apvts.removeParameterListener (*id, this);
    apvts.removeParameterListener (kelm::paramIds::msMode, this);
    for (const auto& ids : roleIds)
    {
        apvts.removeParameterListener (ids.a, this);
        apvts.removeParameterListener (ids.b, this);
    }
}

void OutFilterRow::configureHiddenSliders()
{
    for (size_t role = 0; role < paramSliders.size(); ++role)
    {
        auto& slider = paramSliders[role];
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setName (roleNames[role]);
        slider.setComponentID (roleNames[role]);
        slider.setInterceptsMouseClicks (false, false);

        for (const auto colourId :
             { juce::Slider::backgroundColourId, juce::Slider::trackColourId, juce::Slider::thumbColourId,
               juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId,
               juce::Slider::textBoxOutlineColourId })
            slider.setColour (colourId, juce::Colours::transparentBlack);

        slider.onValueChange = [this] { repaint(); };
        addChildComponent (slider);
    }
}

void OutFilterRow::configureControls()
{
    column.onTabClick = [this] (int channel) { selectChannel (channel); };
    column.onTabDoubleClick = [this] (int channel)
    {
        if (channel == 0 || ! isLinked())
            resetChannelDefaults (channel);
    };
    column.onLinkClick = [this] (bool on) { setLinked (on); };
    column.onLinkDoubleClick = [this]
    {
        Writes writes;
        for (int channel = 0; channel < kelm::numStrips; ++channel)
        {
            for (const auto& ids : roleIds)
                addReset (writes, ids, channel);
            addReset (writes, modeIds, channel);
        }
        commit (writes);
    };
    column.onDeltaClick = [this] (int channel) { clickDelta (channel); };
    column.onDeltaDoubleClick = [this] (int channel) { resetDelta (channel); };
    column.onModeClick = [this] (int channel, bool tilt) { clickEqMode (channel, tilt); };
    column.onMidSideClick = [this] (bool ms) { clickMsButton (ms); };
    addAndMakeVisible (column);
}

//==============================================================================
const OutFilterRow::IdPair& OutFilterRow::idsOf (kelm::StripParam param) const noexcept
{
    if (param == kelm::StripParam::delta)
        return deltaIds;
    if (param == kelm::StripParam::eqModeX)
        return modeIds;
    return roleIds[static_cast<size_t> (*kelm::edit::roleOf (param))];
}

juce::RangedAudioParameter* OutFilterRow::findParameter (const juce::String& id) const
{
    return id.isEmpty() ? nullptr : apvts.getParameter (id);
}

float OutFilterRow::realValueOf (const juce::String& id) const
{
    if (auto* parameter = findParameter (id))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

float OutFilterRow::normalisedOf (const juce::String& id, float realValue) const
{
    if (auto* parameter = findParameter (id))
        return parameter->convertTo0to1 (realValue);
    return 0.0f;
}

//==============================================================================
void OutFilterRow::addWrite (Writes& writes, const IdPair& ids, int channel, float normalised) const
{
    if (auto* parameter = findParameter (ids.forChannel (channel)))
        writes.push_back ({ parameter, normalised });
    if (channel == 0 && isLinked())
        if (auto* partner = findParameter (ids.b))
            writes.push_back ({ partner, normalised });
}

void OutFilterRow::addReset (Writes& writes, const IdPair& ids, int channel) const
{
    // The default's normalised value: the value a preset holding the default loads to, so
    // a reset after loading one leaves it unmodified.
    if (auto* parameter = findParameter (ids.forChannel (channel)))
        addWrite (writes, ids, channel, parameter->getDefaultValue());
}

void OutFilterRow::addCopy (Writes& writes, int from, int to) const
{
    const auto copy = [&] (const IdPair& ids)
    {
        auto* source = findParameter (ids.forChannel (from));
        auto* target = findParameter (ids.forChannel (to));
        if (source != nullptr && target != nullptr)
            writes.push_back ({ target, source->getValue() });
    };

    for (const auto& ids : roleIds)
        copy (ids);
    copy (deltaIds);
    copy (modeIds);
}

void OutFilterRow::commit (const Writes& writes)
{
    // Only what changes is written: an edit that changes nothing records nothing, and a
    // parameter already at its value keeps it exactly.
    // A parameter reads a value back through its range, so it may report the value
    // written or that value's round trip.
    Writes changes;
    for (const auto& write : writes)
    {
        const auto& parameter = *write.parameter;
        const auto now = parameter.getValue();
        const auto readBack = parameter.convertTo0to1 (parameter.convertFrom0to1 (write.normalised));
        if (! juce::exactlyEqual (now, write.normalised) && ! juce::exactlyEqual (now, readBack))
            changes.push_back (write);
    }

    if (! changes.empty())
    {
        std::vector<juce::AudioProcessorParameter*> parameters;
        parameters.reserve (changes.size());
        for (const auto& write : changes)
            parameters.push_back (write.parameter);

        const kelm::panel::UserEdit edit (parameters);
        for (const auto& write : changes)
            write.parameter->setValueNotifyingHost (write.normalised);
    }
    refreshLink();
}

kelm::panel::ChannelParams OutFilterRow::channelParams (int channel) const
{
    kelm::panel::ChannelParams values{};
    const auto filters = filterParams (channel);
    std::copy (filters.begin(), filters.end(), values.begin());

    const auto normalised = [this, channel] (const IdPair& ids)
    {
        auto* parameter = findParameter (ids.forChannel (channel));
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    };
    values[kelm::panel::numFilterRoles] = normalised (deltaIds);
    values[kelm::panel::numFilterRoles + 1] = normalised (modeIds);
    return values;
}

kelm::panel::FilterParams OutFilterRow::filterParams (int channel) const
{
    kelm::panel::FilterParams values{};
    for (size_t role = 0; role < roleIds.size(); ++role)
        if (auto* parameter = findParameter (roleIds[role].forChannel (channel)))
            values[role] = parameter->getValue();
    return values;
}

bool OutFilterRow::channelsMatch() const
{
    return kelm::panel::channelsMatch (channelParams (0), channelParams (1));
}

void OutFilterRow::refreshLink()
{
    if (! isLinked())
        return;

    link.valuesArrived (channelsMatch());
    if (! isLinked())
        showLinkState();
}

//==============================================================================
void OutFilterRow::rebindAttachments()
{
    boundChannel = editedChannel();
    for (size_t role = 0; role < paramAttachments.size(); ++role)
    {
        paramAttachments[role].reset();
        const auto& id = roleIds[role].forChannel (boundChannel);
        if (findParameter (id) != nullptr)
            paramAttachments[role] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                apvts, id, paramSliders[role]);
    }
}

void OutFilterRow::selectChannel (int channel)
{
    if (link.userSelectsChannel (channel))
        showLinkState();
}

void OutFilterRow::followLink (int role)
{
    if (! isLinked())
        return;

    const auto index = static_cast<size_t> (role);
    if (auto* b = findParameter (roleIds[index].b))
        b->setValueNotifyingHost (b->convertTo0to1 (static_cast<float> (paramSliders[index].getValue())));
}

void OutFilterRow::setLinked (bool on)
{
    const auto linkWrites = link.userSetsLink (on, filterParams (1));

    Writes writes;
    if (linkWrites.copyAToB)
        addCopy (writes, 0, 1);
    if (linkWrites.restoreB)
        for (size_t role = 0; role < roleIds.size(); ++role)
            if (auto* b = findParameter (roleIds[role].b))
                writes.push_back ({ b, link.savedChannelB()[role] });

    commit (writes);
    showLinkState();
}

void OutFilterRow::showLinkState()
{
    const auto channel = editedChannel();
    column.showLink (isLinked(), channel);
    if (channel != boundChannel)
        rebindAttachments();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();

    updateDeltaTooltips();
    resized();
    repaint();
}

void OutFilterRow::onMsModeChanged (bool ms)
{
    const auto wasLinked = isLinked();
    const auto wasMidSide = isMidSide();
    link.modeArrived (ms, channelsMatch(), filterParams (1));

    if (wasMidSide != isMidSide())
        showMidSideLabels();
    if (wasLinked != isLinked())
        showLinkState();
}

void OutFilterRow::showMidSideLabels()
{
    column.showMidSide (isMidSide());
    updateDeltaTooltips();
    repaint();
}

//==============================================================================
void OutFilterRow::copyChannelParams (int from, int to)
{
    if (from == to || juce::jmin (from, to) < 0 || juce::jmax (from, to) > 1)
        return;

    // While linked the channels are equal, so either copy keeps them so.
    Writes writes;
    addCopy (writes, from, to);
    commit (writes);
}

void OutFilterRow::resetChannelDefaults (int channel)
{
    Writes writes;
    for (const auto& ids : roleIds)
        addReset (writes, ids, channel);
    addReset (writes, modeIds, channel);
    commit (writes);
}

void OutFilterRow::resetBellTrio (int channel)
{
    Writes writes;
    for (const auto role : bellRoles)
        addReset (writes, roleIds[static_cast<size_t> (role)], channel);
    commit (writes);
}

//==============================================================================
void OutFilterRow::clickDelta (int channel)
{
    const auto& id = deltaIds.forChannel (channel);
    const auto next =
        static_cast<float> (kelm::panel::nextDeltaValue (static_cast<int> (realValueOf (id)), isMidSide()));

    Writes writes;
    addWrite (writes, deltaIds, channel, normalisedOf (id, next));
    commit (writes);
}

void OutFilterRow::resetDelta (int channel)
{
    Writes writes;
    addWrite (writes, deltaIds, channel, normalisedOf (deltaIds.forChannel (channel), 0.0f));
    commit (writes);
}

void OutFilterRow::clickEqMode (int channel, bool tilt)
{
    Writes writes;
    addWrite (writes, modeIds, channel, tilt ? 1.0f : 0.0f);
    commit (writes);
}

void OutFilterRow::clickMsButton (bool ms)
{
    const auto wasLinked = isLinked();
    const auto linkWrites = link.userSetsMidSide (ms, filterParams (1));

    // The switch, its mix, the flips M/S does not offer and a renewed link: one edit.
    Writes writes;
    if (auto* msMode = findParameter (kelm::paramIds::msMode))
        writes.push_back ({ msMode, ms ? 1.0f : 0.0f });
    if (auto* mix = findParameter (kelm::paramIds::mix))
        writes.push_back ({ mix, ms ? kelm::panel::msMix : kelm::panel::lrMix });
    if (linkWrites.clearPolarityFlips)
        for (int channel = 0; channel < kelm::numStrips; ++channel)
            if (const auto& id = deltaIds.forChannel (channel);
                static_cast<int> (realValueOf (id)) == polarityFlip)
                if (auto* delta = findParameter (id))
                    writes.push_back ({ delta, normalisedOf (id, 0.0f) });
    if (linkWrites.copyAToB)
        addCopy (writes, 0, 1);

    commit (writes);
    showMidSideLabels();
    if (wasLinked != isLinked())
        showLinkState();
}

void OutFilterRow::syncEqModeXButtonFromParam()
{
    for (int channel = 0; channel < kelm::numStrips; ++channel)
        column.showMode (channel, realValueOf (modeIds.forChannel (channel)) > 0.5f);
    repaint();
}

void OutFilterRow::syncDeltaButtonsFromParam()
{
    for (int channel = 0; channel < kelm::numStrips; ++channel)
        column.showDelta (
            channel, kelm::panel::deltaFace (static_cast<int> (realValueOf (deltaIds.forChannel (channel)))));
}

void OutFilterRow::updateDeltaTooltips()
{
    column.showDeltaTooltips (isLinked(), isMidSide());
}

//==============================================================================
void OutFilterRow::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread: only the IDs are read here; the work runs on the message thread, and
    // only while the panel still exists.
    auto panel = self;

    if (parameterID == deltaIds.a || parameterID == deltaIds.b)
    {
        juce::MessageManager::callAsync (
            [panel]
            {
                if (panel != nullptr)
                {
                    panel->syncDeltaButtonsFromParam();
                    panel->refreshLink();
                }
            });
    }
    else if (parameterID == modeIds.a || parameterID == modeIds.b)
    {
        juce::MessageManager::callAsync (
            [panel]
            {
                if (panel != nullptr)
                {
                    panel->syncEqModeXButtonFromParam();
                    panel->refreshLink();
                }
            });
    }
    else if (parameterID == kelm::paramIds::msMode)
    {
        // The mode as it stands when the update runs: a quick succession of switches then
        // settles on the last one, never on a stale one.
        juce::MessageManager::callAsync (
            [panel]
            {
                if (panel != nullptr)
                    panel->onMsModeChanged (panel->realValueOf (kelm::paramIds::msMode) > 0.5f);
            });
    }
    else
    {
        juce::MessageManager::callAsync (
            [panel]
            {
                if (panel != nullptr)
                {
                    panel->repaint();
                    panel->refreshLink();
                }
            });
    }
}

//==============================================================================
void OutFilterRow::resized()
{
    column.setBounds (getLocalBounds());
    column.resized();

    const auto graph = kelm::panel::layoutControls (getWidth(), getHeight()).graph;
    for (auto& slider : paramSliders)
        slider.setBounds (graph);
}

//==============================================================================
void OutFilterRow::paint (juce::Graphics& g)
{
    namespace shapes = kelm::panelShapes;
    namespace colours = kelm::panelColours;

    // The control column's background, then the graph.
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float columnLeft = width - shapes::controlColumnFromRight;
    const float inset = shapes::controlColumnBorderThickness * 0.5f;

    g.setColour (colours::controlColumnFill);
    g.fillRoundedRectangle (columnLeft, 0.0f, shapes::controlColumnWidth, height,
                            shapes::controlColumnCorner);
    g.setColour (colours::controlColumnBorder);
    g.drawRoundedRectangle (columnLeft + inset, inset, shapes::controlColumnWidth - 2.0f * inset,
                            juce::jmax (height - 2.0f * inset, 0.0f), shapes::controlColumnCorner,
                            shapes::controlColumnBorderThickness);

    paintGraph (g);
}

void OutFilterRow::paintGraph (juce::Graphics& g)
{
    const auto layout = kelm::graph::layoutForPanel (getWidth(), getHeight());
    if (layout.isEmpty())
        return;

    if (paintValues[0] == nullptr)
        for (int channel = 0; channel < kelm::numStrips; ++channel)
            for (int p = 0; p < kelm::numStripParams; ++p)
                paintValues[static_cast<size_t> (
                    kelm::parameterIndex (static_cast<kelm::StripParam> (p), channel))] =
                    apvts.getRawParameterValue (
                        kelm::stripParamId (static_cast<kelm::StripParam> (p), channel));

    const auto strip = [this] (int channel)
    {
        return kelm::readStrip (
            [this, channel] (kelm::StripParam p)
            {
                return paintValues[static_cast<size_t> (kelm::parameterIndex (p, channel))]->load (
                    std::memory_order_relaxed);
            });
    };
    const int edited = editedChannel() == 1 ? 1 : 0;
    const int other = 1 - edited;
    const auto ed = strip (edited);

    painter.paintBackground (g, layout, ed, showBranding ? &brandingImage : nullptr);
    const auto rate = apvts.processor.getSampleRate();
    if (showInputSpectrum && taps.input != nullptr)
        painter.paintSpectrum (g, layout, *taps.input, rate, kelm::panelColours::inputSpectrum);
    if (showOutputSpectrum && taps.output != nullptr)
        painter.paintSpectrum (g, layout, *taps.output, rate, kelm::panelColours::outputSpectrum);
    painter.paintOtherStrip (g, layout, strip (other), other);
    painter.paintEditedStrip (g, layout, ed, edited, yinyang.get());
    kelm::panel::GraphPainter::paintLabels (g, layout, { hoverActive, hoverFreq, hoverDb, hoverPos });
}
