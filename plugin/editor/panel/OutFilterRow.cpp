/*
 * Binds the EQ panel to the parameter tree. Hidden sliders, one per role, are attached to the
 * edited channel's parameters and hold the values the graph edits. The control column's clicks
 * become grouped writes (newWrites, then commit), and LinkState decides what each link or M/S
 * click adds. Parameter listeners may fire on any thread, so each change is posted to the message
 * thread through `self` and only there resyncs buttons, repaints or checks the link again. After
 * every commit refreshLink ends the link once the channels differ, and showLinkState binds the
 * attachments again whenever the edited channel changes.
 */
#include "editor/panel/OutFilterRow.h"

#include "editor/look/Palette.h"
#include "editor/panel/PanelControls.h"
#include "editor/panel/PanelShapes.h"

#include <BinaryData.h>

// Structure and binding of the EQ panel: its children, the link between the channels,
// the L/R–M/S labelling, the channel copy and resets, the reaction to parameter changes,
// the layout, and the order in which the graph's layers are painted.

namespace
{
/** The hidden sliders' names and component IDs, by role. */
constexpr std::array<const char*, OutFilterRow::numRoles> roleNames{
    "HP", "HpQ", "F", "G", "Q", "LP", "LpQ", "BassTiltF", "BassTiltG", "TrebTiltF", "TrebTiltG"
};

/** The bell's frequency, gain and Q roles. */
constexpr std::array<kelm::edit::Role, 3> bellRoles{ kelm::edit::Role::bellFreq, kelm::edit::Role::bellGain,
                                                     kelm::edit::Role::bellQ };

// The polarity-flip delta as an int, to compare against a delta parameter's real value truncated
// to int.
constexpr int polarityFlip = static_cast<int> (kelm::DeltaMode::polarityFlip);

} // namespace

//==============================================================================
const juce::StringArray& OutFilterRow::eqParameterIds()
{
    // Stem by stem, strip A before strip B: outHpA, outHpB, outHpQA, outHpQB, …
    static const juce::StringArray list = []
    {
        // Built once, on the first call, and then shared by every caller.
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
    , params (state, parameterIds)
    , taps (spectrumTaps)
    , column (state, kelm::paramIds::mix)
{
    // A missing ID reads as empty: every step that would use it is skipped.
    jassert (parameterIds.size() == numParameterIds);
    setName (title);
    // `self` is what the posted callbacks copy and test for null before they touch the panel.
    self = this;

    configureHiddenSliders();
    configureControls();

    // Listens to both channels' delta and mode, the M/S switch, bypass and every role of both
    // channels; the destructor removes exactly this set.
    for (const auto* id : { &params.deltaIds.a, &params.deltaIds.b, &params.modeIds.a, &params.modeIds.b })
        apvts.addParameterListener (*id, this);
    apvts.addParameterListener (kelm::paramIds::msMode, this);
    apvts.addParameterListener (kelm::paramIds::bypass, this);
    // Kept as a raw value so paintGraph can read bypass without a lookup.
    bypassValue = apvts.getRawParameterValue (kelm::paramIds::bypass);
    for (const auto& ids : params.roleIds)
    {
        apvts.addParameterListener (ids.a, this);
        apvts.addParameterListener (ids.b, this);
    }

    // A new panel shows the link only when channel B already equals channel A, and only
    // in L/R; opening writes nothing.
    link = kelm::panel::LinkState (params.channelsMatch(), params.realValueOf (kelm::paramIds::msMode) > 0.5f,
                                   params.filterParams (1));
    // The link is settled first because rebindAttachments binds to editedChannel(), which a new
    // LinkState sets to channel A; the sync calls then make the column show what the parameters
    // hold.
    rebindAttachments();
    showLinkState();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();
    showMidSideLabels();

    // Both are loaded once here; paintGraph passes yinyang.get() and the branding image to the
    // painter.
    yinyang = juce::Drawable::createFromImageData (BinaryData::yinyang_svg,
                                                   static_cast<size_t> (BinaryData::yinyang_svgSize));
    brandingImage = juce::ImageCache::getFromMemory (BinaryData::CorvaneLight740x371_png,
                                                     BinaryData::CorvaneLight740x371_pngSize);
}

OutFilterRow::~OutFilterRow()
{
    // The timer stops before anything else is torn down, and each given tap's enabled flag is
    // cleared as the panel goes.
    stopTimer();
    for (auto* tap : { taps.input, taps.output })
        if (tap != nullptr)
            tap->enabled.store (false);

    for (const auto* id : { &params.deltaIds.a, &params.deltaIds.b, &params.modeIds.a, &params.modeIds.b })
        apvts.removeParameterListener (*id, this);
    apvts.removeParameterListener (kelm::paramIds::msMode, this);
    apvts.removeParameterListener (kelm::paramIds::bypass, this);
    for (const auto& ids : params.roleIds)
    {
        apvts.removeParameterListener (ids.a, this);
        apvts.removeParameterListener (ids.b, this);
    }
}

void OutFilterRow::configureHiddenSliders()
{
    // The sliders only hold values for their attachments: they take no clicks, stay invisible as
    // child components, draw in transparent colours, and any value change repaints the graph.
    for (size_t role = 0; role < paramSliders.size(); ++role)
    {
        auto& slider = paramSliders[role];
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setName (roleNames[role]);
        slider.setComponentID (roleNames[role]);
        // Mouse events pass through to the panel underneath.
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
    // Channel B's reset is refused while linked, where only A can be edited.
    column.onTabDoubleClick = [this] (int channel)
    {
        if (channel == 0 || ! isLinked())
            resetChannelDefaults (channel);
    };
    column.onLinkClick = [this] (bool on) { setLinked (on); };
    // Resets every role and the mode of both channels as one edit; deltas are left as they are.
    column.onLinkDoubleClick = [this]
    {
        auto writes = newWrites();
        for (int channel = 0; channel < kelm::numStrips; ++channel)
        {
            for (const auto& ids : params.roleIds)
                writes.reset (ids, channel);
            writes.reset (params.modeIds, channel);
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
void OutFilterRow::commit (const kelm::panel::EditWrites& writes)
{
    writes.commit();
    // A write may end the match between the channels, so the link is checked after every commit.
    refreshLink();
}

void OutFilterRow::refreshLink()
{
    // Only a linked state can be ended by values, so the match test is skipped otherwise.
    if (! isLinked())
        return;

    link.valuesArrived (params.channelsMatch());
    // The column and attachments are redrawn only when the check has just ended the link.
    if (! isLinked())
        showLinkState();
}

//==============================================================================
void OutFilterRow::rebindAttachments()
{
    // boundChannel records which channel the attachments serve; showLinkState compares it with the
    // edited channel.
    boundChannel = editedChannel();
    for (size_t role = 0; role < paramAttachments.size(); ++role)
    {
        // The old attachment is destroyed before a new one binds the same slider.
        paramAttachments[role].reset();
        const auto& id = params.roleIds[role].forChannel (boundChannel);
        // A role whose ID is missing keeps its slider unattached.
        if (params.find (id) != nullptr)
            paramAttachments[role] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                apvts, id, paramSliders[role]);
    }
}

void OutFilterRow::selectChannel (int channel)
{
    // Nothing changes for a refused click: a channel outside 0–1, or B while linked.
    if (link.userSelectsChannel (channel))
        showLinkState();
}

void OutFilterRow::followLink (int role)
{
    if (! isLinked())
        return;

    const auto index = static_cast<size_t> (role);
    // While linked, the slider's real value is written onto channel B's parameter, normalised by
    // B's own range.
    if (auto* b = params.find (params.roleIds[index].b))
        b->setValueNotifyingHost (b->convertTo0to1 (static_cast<float> (paramSliders[index].getValue())));
}

void OutFilterRow::setLinked (bool on)
{
    // LinkState receives B's values before anything is written, so linking saves them for a later
    // unlink.
    const auto linkWrites = link.userSetsLink (on, params.filterParams (1));

    auto writes = newWrites();
    if (linkWrites.copyAToB)
        writes.copyChannel (0, 1);
    // Only B's role values are restored from the saved copy; B's delta and mode keep what the link
    // copied.
    if (linkWrites.restoreB)
        for (size_t role = 0; role < params.roleIds.size(); ++role)
            if (auto* b = params.find (params.roleIds[role].b))
                writes.add (b, link.savedChannelB()[role]);

    commit (writes);
    showLinkState();
}

void OutFilterRow::showLinkState()
{
    const auto channel = editedChannel();
    column.showLink (isLinked(), channel);
    // The attachments are rebuilt only when the edited channel really changed.
    if (channel != boundChannel)
        rebindAttachments();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();

    updateDeltaTooltips();
    // Lays the column out again after showLink changed what it shows.
    resized();
    repaint();
}

void OutFilterRow::onMsModeChanged (bool ms)
{
    const auto wasLinked = isLinked();
    const auto wasMidSide = isMidSide();
    // Link and labels are redrawn only for what the arrived mode actually changed.
    link.modeArrived (ms, params.channelsMatch(), params.filterParams (1));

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
    // Same-channel or out-of-range pairs such as (1, 1) or (0, 2) write nothing.
    if (from == to || juce::jmin (from, to) < 0 || juce::jmax (from, to) > 1)
        return;

    // While linked the channels are equal, so either copy keeps them so.
    auto writes = newWrites();
    writes.copyChannel (from, to);
    commit (writes);
}

void OutFilterRow::resetChannelDefaults (int channel)
{
    auto writes = newWrites();
    // Roles and mode go back to their defaults; the channel's delta is left.
    for (const auto& ids : params.roleIds)
        writes.reset (ids, channel);
    writes.reset (params.modeIds, channel);
    commit (writes);
}

void OutFilterRow::resetBellTrio (int channel)
{
    auto writes = newWrites();
    for (const auto role : bellRoles)
        writes.reset (params.roleIds[static_cast<size_t> (role)], channel);
    commit (writes);
}

//==============================================================================
void OutFilterRow::clickDelta (int channel)
{
    const auto& id = params.deltaIds.forChannel (channel);
    // The current delta's real value, truncated to int, gives the next one; isMidSide() lets
    // nextDeltaValue account for M/S.
    const auto next = static_cast<float> (
        kelm::panel::nextDeltaValue (static_cast<int> (params.realValueOf (id)), isMidSide()));

    auto writes = newWrites();
    writes.write (params.deltaIds, channel, params.normalisedOf (id, next));
    commit (writes);
}

void OutFilterRow::resetDelta (int channel)
{
    auto writes = newWrites();
    // Real 0 converted through the delta's own range before writing.
    writes.write (params.deltaIds, channel, params.normalisedOf (params.deltaIds.forChannel (channel), 0.0f));
    commit (writes);
}

void OutFilterRow::clickEqMode (int channel, bool tilt)
{
    auto writes = newWrites();
    // The mode is written as the normalised end of its range, 1 for tilt and 0 otherwise.
    writes.write (params.modeIds, channel, tilt ? 1.0f : 0.0f);
    commit (writes);
}

void OutFilterRow::clickMsButton (bool ms)
{
    // Taken before LinkState changes, to tell whether the link must be redrawn afterwards.
    const auto wasLinked = isLinked();
    const auto linkWrites = link.userSetsMidSide (ms, params.filterParams (1));

    // The switch, its mix, the flips M/S does not offer and a renewed link: one edit.
    auto writes = newWrites();
    if (auto* msMode = params.find (kelm::paramIds::msMode))
        writes.add (msMode, ms ? 1.0f : 0.0f);
    if (auto* mix = params.find (kelm::paramIds::mix))
        writes.add (mix, ms ? kelm::panel::msMix : kelm::panel::lrMix);
    // Only a channel whose delta reads as a polarity flip has it cleared to 0.
    if (linkWrites.clearPolarityFlips)
        for (int channel = 0; channel < kelm::numStrips; ++channel)
            if (const auto& id = params.deltaIds.forChannel (channel);
                static_cast<int> (params.realValueOf (id)) == polarityFlip)
                if (auto* delta = params.find (id))
                    writes.add (delta, params.normalisedOf (id, 0.0f));
    // A renewed link copies all of A onto B in the same edit.
    if (linkWrites.copyAToB)
        writes.copyChannel (0, 1);

    commit (writes);
    // The labels always change with a user's switch; the link is redrawn only when it changed.
    showMidSideLabels();
    if (wasLinked != isLinked())
        showLinkState();
}

void OutFilterRow::syncEqModeXButtonFromParam()
{
    for (int channel = 0; channel < kelm::numStrips; ++channel)
        column.showMode (channel, params.realValueOf (params.modeIds.forChannel (channel)) > 0.5f);
    repaint();
}

void OutFilterRow::syncDeltaButtonsFromParam()
{
    for (int channel = 0; channel < kelm::numStrips; ++channel)
        column.showDelta (channel, kelm::panel::deltaFace (static_cast<int> (
                                       params.realValueOf (params.deltaIds.forChannel (channel)))));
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

    // Deltas and modes resync their buttons and check the link; bypass only repaints, since
    // paintGraph reads it; M/S goes through onMsModeChanged; any other listened ID, a role,
    // repaints and checks the link.
    if (parameterID == params.deltaIds.a || parameterID == params.deltaIds.b)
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
    else if (parameterID == params.modeIds.a || parameterID == params.modeIds.b)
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
    else if (parameterID == kelm::paramIds::bypass)
    {
        juce::MessageManager::callAsync (
            [panel]
            {
                if (panel != nullptr)
                    panel->repaint();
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
                    panel->onMsModeChanged (panel->params.realValueOf (kelm::paramIds::msMode) > 0.5f);
            });
    }
    else
    {
        // A role change redraws the curves and may end the link when B no longer equals A.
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
    // setBounds calls resized only when the size changes, so the column is laid out again
    // explicitly; showLinkState relies on this.
    column.setBounds (getLocalBounds());
    column.resized();

    // The hidden sliders cover the graph area.
    const auto graph = kelm::panel::layoutControls (getWidth(), getHeight()).graph;
    for (auto& slider : paramSliders)
        slider.setBounds (graph);
}

//==============================================================================
void OutFilterRow::paint (juce::Graphics& g)
{
    namespace shapes = kelm::panelShapes;
    namespace colours = kelm::palette::panel;

    // The control column's background, then the graph.
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    // The column's left edge is measured from the panel's right edge; the border is inset by half
    // its thickness so the stroke stays inside the fill, e.g. thickness 2 shrinks the outline by 1
    // on each side.
    const float columnLeft = width - shapes::controlColumnFromRight;
    const float inset = shapes::controlColumnBorderThickness * 0.5f;

    g.setColour (colours::controlColumnFill);
    g.fillRoundedRectangle (columnLeft, 0.0f, shapes::controlColumnWidth, height,
                            shapes::controlColumnCorner);
    g.setColour (colours::controlColumnBorder);
    // jmax keeps the outline's height non-negative on a panel shorter than the border.
    g.drawRoundedRectangle (columnLeft + inset, inset, shapes::controlColumnWidth - 2.0f * inset,
                            juce::jmax (height - 2.0f * inset, 0.0f), shapes::controlColumnCorner,
                            shapes::controlColumnBorderThickness);

    paintGraph (g);
}

void OutFilterRow::paintGraph (juce::Graphics& g)
{
    const auto layout = kelm::graph::layoutForPanel (getWidth(), getHeight());
    // An empty layout draws no graph at all.
    if (layout.isEmpty())
        return;

    // The raw values are looked up on the first paint only, each stored at its parameterIndex;
    // slot 0 being null marks the table as not yet filled.
    if (paintValues[0] == nullptr)
        for (int channel = 0; channel < kelm::numStrips; ++channel)
            for (int p = 0; p < kelm::numStripParams; ++p)
                paintValues[static_cast<size_t> (
                    kelm::parameterIndex (static_cast<kelm::StripParam> (p), channel))] =
                    apvts.getRawParameterValue (
                        kelm::stripParamId (static_cast<kelm::StripParam> (p), channel));

    // Reads a channel's strip straight from the atomics, without locking.
    const auto strip = [this] (int channel)
    {
        return kelm::readStrip (
            [this, channel] (kelm::StripParam p)
            {
                return paintValues[static_cast<size_t> (kelm::parameterIndex (p, channel))]->load (
                    std::memory_order_relaxed);
            });
    };
    // Anything other than channel 1 is drawn as channel A.
    const int edited = editedChannel() == 1 ? 1 : 0;
    const int other = 1 - edited;
    const auto ed = strip (edited);

    // While the plug-in is bypassed the strips sound as nothing: their curves and
    // handles are dimmed, all together, and the bell's band with them.
    const bool bypassed = bypassValue != nullptr && bypassValue->load (std::memory_order_relaxed) > 0.5f;
    painter.paintBackground (g, layout, ed, showBranding ? &brandingImage : nullptr, bypassed);
    const auto rate = apvts.processor.getSampleRate();
    painter.paintSpectra (g, layout, showInputSpectrum ? taps.input : nullptr,
                          showOutputSpectrum ? taps.output : nullptr, spectrumGeneration, rate);
    // One transparency layer dims both strips as a group, so where they overlap the dimming does
    // not stack.
    if (bypassed)
        g.beginTransparencyLayer (kelm::palette::panel::bypassedStripsAlpha);
    painter.paintOtherStrip (g, layout, strip (other), other);
    painter.paintEditedStrip (g, layout, ed, edited, yinyang.get());
    if (bypassed)
        g.endTransparencyLayer();
    // The hover read-out is built from the panel's hover fields; the drag read-out comes from the
    // edited strip.
    painter.paintLabels (g, layout, { hoverActive, hoverFreq, hoverDb, hoverPos }, dragReadout (ed));
}
