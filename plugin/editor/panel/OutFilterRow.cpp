#include "editor/panel/OutFilterRow.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/LookRules.h"
#include "editor/panel/PanelControls.h"

#include <BinaryData.h>

// Structure and binding of the EQ panel: its children, the link between the channels,
// the L/R–M/S labelling, the channel copy and resets, the reaction to parameter changes
// and the layout.

namespace
{
namespace rowColours
{
/** The background, lit background, text and lit text of a button. */
struct ButtonColours
{
    juce::uint32 background, on, text, textOn;
};

constexpr ButtonColours tabA{ 0xff283840, 0xffa0d8d0, 0xffd4a84a, 0xff283840 };
constexpr ButtonColours tabB{ 0xff283840, 0xffe8d090, 0xffd4a84a, 0xff283840 };
constexpr ButtonColours link{ 0xff283840, 0xff50a8a0, 0xffd4a84a, 0xff283840 };
constexpr ButtonColours msSwitch{ 0xff1c2a32, 0xff80d8d0, 0xffc8d8d0, 0xff121b20 };
/** The delta and P/X buttons. */
constexpr ButtonColours square{ 0xff3e3418, 0xffd4a84a, 0xffd4a84a, 0xff0c1318 };

constexpr juce::uint32 knobBackground = 0xff2c4450;
constexpr juce::uint32 knobTrack = 0xff4a8a8a;
constexpr juce::uint32 knobThumb = 0xffe4ecf8;
constexpr juce::uint32 caption = 0xffc8d8d0;
} // namespace rowColours

/** Every text is UTF-8. */
namespace texts
{
constexpr const char* tabA = "A";
constexpr const char* tabB = "B";
constexpr const char* link = "Link";
constexpr const char* linkTip = "on: link channels. off: restore previous. double click reset just these to "
                                "their default";
constexpr const char* msTip = "L/R = normal stereo. M/S = left tab EQs the mid (center), right tab the side "
                              "(stereo edges).";
constexpr const char* mixTip =
    "mix — L/R mode: dry against EQ'd, default 100%. M/S mode: mono (left end) to "
    "sides (right end), default 50% = neutral. Level stays flat across the travel.";
constexpr const char* eqModeTip = "P=HP/LP Pass filters, X=tilt EQ";
constexpr const char* passMode = "P";
constexpr const char* tiltMode = "X";
constexpr const char* lrSwitch = "L/R";
constexpr const char* msSwitch = "M/S";
constexpr const char* dry = "Dry";
constexpr const char* wet = "Wet";
constexpr const char* mono = "Mono";
constexpr const char* sides = "Sides";

constexpr const char* leftName = "L";
constexpr const char* rightName = "R";
constexpr const char* midName = "M";
constexpr const char* sideName = "S";

constexpr const char* monitorOnly = "delta monitor";
constexpr const char* monitorAndFlip = "delta monitor / polarity flip";
constexpr const char* cycleBoth = "click to cycle — ";
constexpr const char* cycleBothEnd = " (both channels). Double-click to reset.";
constexpr const char* channelPrefix = "Ch ";
constexpr const char* cycleOne = ": click to cycle — ";
constexpr const char* cycleOneEnd = ". Double-click to reset.";
constexpr const char* tabTipStart = "Channel ";
constexpr const char* tabTipMiddle = ". Double-click to reset ";
constexpr const char* tabTipEnd = "'s filter to defaults.";

/** Buttons drawn with the Unifont glyphs. */
constexpr const char* unifontId = "unifont";
} // namespace texts

/** The hidden sliders' names and component IDs, by role. */
constexpr std::array<const char*, OutFilterRow::numRoles> roleNames{
    "HP", "HpQ", "F", "G", "Q", "LP", "LpQ", "BassTiltF", "BassTiltG", "TrebTiltF", "TrebTiltG"
};

/** The parameter stem of each role. */
constexpr std::array<kelm::StripParam, OutFilterRow::numRoles> roleStems{
    kelm::StripParam::hp,        kelm::StripParam::hpQ,       kelm::StripParam::midF,
    kelm::StripParam::midG,      kelm::StripParam::midQ,      kelm::StripParam::lp,
    kelm::StripParam::lpQ,       kelm::StripParam::bassTiltF, kelm::StripParam::bassTiltG,
    kelm::StripParam::trebTiltF, kelm::StripParam::trebTiltG
};

/** The bell's frequency, gain and Q roles. */
constexpr std::array<int, 3> bellRoles{ 2, 3, 4 };

constexpr int tabRadioGroup = 1001;
constexpr float disabledLinkAlpha = 0.4f;
constexpr float enabledAlpha = 1.0f;
constexpr float captionFontHeight = 12.0f;
/** The mix a switch to M/S or L/R sets, normalised, and the knob's double-click value. */
constexpr float msMix = 0.5f;
constexpr float lrMix = 1.0f;
constexpr int polarityFlip = 2;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

void setButtonColours (juce::TextButton& button, const rowColours::ButtonColours& colours)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (colours.background));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (colours.on));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (colours.text));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (colours.textOn));
}

void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

/** The A and B IDs of a stem among the editor's list (stem by stem, A before B). */
OutFilterRow::IdPair idPairOf (const juce::StringArray& ids, kelm::StripParam stem)
{
    const auto index = 2 * static_cast<int> (stem);
    return { ids[index], ids[index + 1] };
}
} // namespace

//==============================================================================
namespace kelm::panel
{
ControlsLayout layoutControls (int width, int height) noexcept
{
    ControlsLayout layout;
    layout.tabA = { tabX, height / 4 - tabHeight / 2, tabWidth, tabHeight };
    layout.tabB = { tabX, 3 * height / 4 - tabHeight / 2, tabWidth, tabHeight };

    const auto squareX = width - squareColumnFromRight;
    layout.deltaA = { squareX, deltaATop, squareSize, squareSize };
    layout.modeA = { squareX, modeATop, squareSize, squareSize };
    layout.deltaB = { squareX, height - deltaBFromBottom, squareSize, squareSize };
    layout.modeB = { squareX, height - modeBFromBottom, squareSize, squareSize };

    const auto knobX = width - knobColumnFromRight;
    const auto middle = height / 2;
    const auto captionY = middle + knobSize / 2;
    layout.link = { knobX, middle - linkAboveCentre, knobSize, wideButtonHeight };
    layout.mix = { knobX, middle - knobSize / 2, knobSize, knobSize };
    layout.mixLeft = { knobX, captionY, captionWidth, captionHeight };
    layout.mixRight = { width - rightCaptionFromRight, captionY, captionWidth, captionHeight };
    layout.ms = { knobX, middle + msBelowCentre, knobSize, wideButtonHeight };

    layout.graph = { graph::cellLeft, 0, width - graph::panelReservedWidth, height };
    return layout;
}

int nextDeltaValue (int current, bool midSide) noexcept
{
    if (current == 0)
        return 1;
    if (current == 1 && ! midSide)
        return polarityFlip;
    return 0;
}

DeltaFace deltaFace (int value) noexcept
{
    static constexpr std::array<const char*, limits::maxDeltaMode + 1> faces{ deltaText, deltaText,
                                                                              zeroText };
    return { faces[static_cast<size_t> (juce::jlimit (0, limits::maxDeltaMode, value))], value > 0 };
}

juce::String channelName (int channel, bool midSide)
{
    if (midSide)
        return channel == 0 ? texts::midName : texts::sideName;
    return channel == 0 ? texts::leftName : texts::rightName;
}

juce::String deltaTooltip (int channel, bool linked, bool midSide)
{
    const juce::String description (midSide ? texts::monitorOnly : texts::monitorAndFlip);

    if (linked)
        return utf8 (texts::cycleBoth) + description + texts::cycleBothEnd;

    return texts::channelPrefix + channelName (channel, midSide) + utf8 (texts::cycleOne) + description
           + texts::cycleOneEnd;
}

juce::String tabTooltip (const juce::String& name)
{
    return texts::tabTipStart + name + texts::tabTipMiddle + name + texts::tabTipEnd;
}
} // namespace kelm::panel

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
                            const juce::StringArray& parameterIds)
    : apvts (state)
    , title (titleText)
{
    // A missing ID reads as empty: every step that would use it is skipped.
    jassert (parameterIds.size() == numParameterIds);
    setName (title);
    self = this;

    for (size_t role = 0; role < roleStems.size(); ++role)
        roleIds[role] = idPairOf (parameterIds, roleStems[role]);
    deltaIds = idPairOf (parameterIds, kelm::StripParam::delta);
    modeIds = idPairOf (parameterIds, kelm::StripParam::eqModeX);

    configureHiddenSliders();
    configureButtons();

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

    configureMixControls();
    showMidSideLabels();

    yinyang = juce::Drawable::createFromImageData (BinaryData::yinyang_svg,
                                                   static_cast<size_t> (BinaryData::yinyang_svgSize));
    brandingImage = juce::ImageCache::getFromMemory (BinaryData::CorvaneLight740x371_png,
                                                     BinaryData::CorvaneLight740x371_pngSize);
}

OutFilterRow::~OutFilterRow()
{
    stopTimer();
    for (auto* tap : { inputTap, outputTap })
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

void OutFilterRow::configureButtons()
{
    tabA.setButtonText (texts::tabA);
    tabB.setButtonText (texts::tabB);
    setButtonColours (tabA, rowColours::tabA);
    setButtonColours (tabB, rowColours::tabB);
    for (auto* tab : { &tabA, &tabB })
    {
        tab->setClickingTogglesState (false);
        tab->setRadioGroupId (tabRadioGroup);
    }
    tabA.setToggleState (true, juce::dontSendNotification);
    tabA.onClick = [this] { selectChannel (0); };
    tabB.onClick = [this] { selectChannel (1); };
    tabA.onDoubleClick = [this] { resetChannelDefaults (0); };
    tabB.onDoubleClick = [this]
    {
        if (! isLinked())
            resetChannelDefaults (1);
    };
    addAndMakeVisible (tabA);
    addAndMakeVisible (tabB);

    linkButton.setButtonText (texts::link);
    linkButton.setClickingTogglesState (true);
    linkButton.setToggleState (false, juce::dontSendNotification);
    setButtonColours (linkButton, rowColours::link);
    linkButton.setTooltip (texts::linkTip);
    linkButton.onClick = [this] { setLinked (linkButton.getToggleState()); };
    linkButton.onDoubleClick = [this]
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
    addAndMakeVisible (linkButton);

    for (auto* delta : { &deltaButtonA, &deltaButtonB })
    {
        setButtonColours (*delta, rowColours::square);
        delta->setComponentID (texts::unifontId);
        addAndMakeVisible (*delta);
    }
    updateDeltaTooltips();
    deltaButtonA.onClick = [this] { clickDelta (0); };
    deltaButtonB.onClick = [this] { clickDelta (1); };
    deltaButtonA.onDoubleClick = [this] { resetDelta (0); };
    deltaButtonB.onDoubleClick = [this] { resetDelta (1); };

    for (auto* mode : { &eqModeButtonA, &eqModeButtonB })
    {
        mode->setClickingTogglesState (true);
        setButtonColours (*mode, rowColours::square);
        mode->setButtonText (texts::passMode);
        mode->setTooltip (texts::eqModeTip);
        addAndMakeVisible (*mode);
    }
    eqModeButtonA.onClick = [this] { clickEqMode (0); };
    eqModeButtonB.onClick = [this] { clickEqMode (1); };
}

void OutFilterRow::configureMixControls()
{
    setButtonColours (msButton, rowColours::msSwitch);
    msButton.setClickingTogglesState (true);
    msButton.setTooltip (texts::msTip);
    msButton.setToggleState (isMidSide(), juce::dontSendNotification);
    msButton.onClick = [this] { clickMsButton(); };
    addAndMakeVisible (msButton);

    mixSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (rowColours::knobBackground));
    mixSlider.setColour (juce::Slider::trackColourId, juce::Colour (rowColours::knobTrack));
    mixSlider.setColour (juce::Slider::thumbColourId, juce::Colour (rowColours::knobThumb));
    mixSlider.setTooltip (utf8 (texts::mixTip));
    addAndMakeVisible (mixSlider);
    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        apvts, kelm::paramIds::mix, mixSlider);

    mixLeftLabel.setJustificationType (juce::Justification::centredLeft);
    mixRightLabel.setJustificationType (juce::Justification::centredRight);
    for (auto* label : { &mixLeftLabel, &mixRightLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (rowColours::caption));
        label->setFont (getAveriaFont (captionFontHeight, {}));
        addAndMakeVisible (*label);
    }
}

//==============================================================================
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
    const auto linked = isLinked();
    linkButton.setToggleState (linked, juce::dontSendNotification);
    tabB.setEnabled (! linked);

    const auto channel = editedChannel();
    tabA.setToggleState (channel == 0, juce::dontSendNotification);
    tabB.setToggleState (channel == 1, juce::dontSendNotification);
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
    const auto ms = isMidSide();

    linkButton.setEnabled (! ms);
    linkButton.setAlpha (ms ? disabledLinkAlpha : enabledAlpha);

    for (auto* tab : { &tabA, &tabB })
    {
        const auto name = kelm::panel::channelName (tab == &tabA ? 0 : 1, ms);
        setTextIfChanged (*tab, name);
        tab->setTooltip (kelm::panel::tabTooltip (name));
    }
    updateDeltaTooltips();

    msButton.setToggleState (ms, juce::dontSendNotification);
    msButton.setButtonText (ms ? texts::msSwitch : texts::lrSwitch);
    mixLeftLabel.setText (ms ? texts::mono : texts::dry, juce::dontSendNotification);
    mixRightLabel.setText (ms ? texts::sides : texts::wet, juce::dontSendNotification);
    mixSlider.defaultValue = ms ? msMix : lrMix;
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

void OutFilterRow::clickEqMode (int channel)
{
    const auto& button = channel == 0 ? eqModeButtonA : eqModeButtonB;

    Writes writes;
    addWrite (writes, modeIds, channel, button.getToggleState() ? 1.0f : 0.0f);
    commit (writes);
}

void OutFilterRow::clickMsButton()
{
    const auto ms = msButton.getToggleState();
    const auto wasLinked = isLinked();
    const auto linkWrites = link.userSetsMidSide (ms, filterParams (1));

    // The switch, its mix, the flips M/S does not offer and a renewed link: one edit.
    Writes writes;
    if (auto* msMode = findParameter (kelm::paramIds::msMode))
        writes.push_back ({ msMode, ms ? 1.0f : 0.0f });
    if (auto* mix = findParameter (kelm::paramIds::mix))
        writes.push_back ({ mix, ms ? msMix : lrMix });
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
    {
        auto& button = channel == 0 ? eqModeButtonA : eqModeButtonB;
        const auto tilt = realValueOf (modeIds.forChannel (channel)) > 0.5f;
        button.setToggleState (tilt, juce::dontSendNotification);
        setTextIfChanged (button, tilt ? texts::tiltMode : texts::passMode);
    }
    repaint();
}

void OutFilterRow::syncDeltaButtonsFromParam()
{
    for (int channel = 0; channel < kelm::numStrips; ++channel)
    {
        auto& button = channel == 0 ? deltaButtonA : deltaButtonB;
        const auto face =
            kelm::panel::deltaFace (static_cast<int> (realValueOf (deltaIds.forChannel (channel))));
        button.setToggleState (face.lit, juce::dontSendNotification);
        setTextIfChanged (button, utf8 (face.text));
        button.repaint();
    }
}

void OutFilterRow::updateDeltaTooltips()
{
    deltaButtonA.setTooltip (kelm::panel::deltaTooltip (0, isLinked(), isMidSide()));
    if (! isLinked())
        deltaButtonB.setTooltip (kelm::panel::deltaTooltip (1, false, isMidSide()));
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
    const auto layout = kelm::panel::layoutControls (getWidth(), getHeight());

    const auto linked = isLinked();
    tabA.setVisible (! linked);
    tabB.setVisible (! linked);
    if (! linked)
    {
        tabA.setBounds (layout.tabA);
        tabB.setBounds (layout.tabB);
    }

    deltaButtonA.setBounds (layout.deltaA);
    eqModeButtonA.setBounds (layout.modeA);
    deltaButtonB.setBounds (layout.deltaB);
    eqModeButtonB.setBounds (layout.modeB);
    deltaButtonB.setVisible (! linked);
    eqModeButtonB.setVisible (! linked);

    mixSlider.setBounds (layout.mix);
    mixLeftLabel.setBounds (layout.mixLeft);
    mixRightLabel.setBounds (layout.mixRight);
    msButton.setBounds (layout.ms);
    linkButton.setBounds (layout.link);

    for (auto& slider : paramSliders)
        slider.setBounds (layout.graph);
}
