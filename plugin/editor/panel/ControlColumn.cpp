/*
 * Builds the column of buttons, the mix knob and its two captions that sit over the EQ panel, and
 * wires each click to an optional callback that carries the channel (0 for A, 1 for B) and, for
 * toggling buttons, the state after the click. The constructor runs three configure steps that set
 * texts, colours, radio group and click handlers, then attaches the knob to its parameter. The
 * show methods are the panel's way back in: they set toggle states and texts with
 * dontSendNotification, so showing a state never fires a callback. showLink stores linkShown,
 * which resized reads to hide the tabs and channel B's buttons.
 */
#include "editor/panel/ControlColumn.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/LookRules.h"
#include "editor/look/Palette.h"
#include "editor/widgets/WidgetRules.h"

#include <initializer_list>

namespace kelm::panel
{
namespace
{
namespace rowColours = kelm::palette::column;

/** Every text is UTF-8. */
namespace texts
{
constexpr const char* tabA = "A";
constexpr const char* tabB = "B";
constexpr const char* link = "Link";
constexpr const char* linkTip = "on: link channels. off: restore previous. double click reset just these to "
                                "their default";
constexpr const char* msTip =
    "L/R = normal stereo: the L tab EQs the left channel, the R tab the right. M/S = the tabs become M "
    "and S: M EQs the mid (center), S the side (stereo edges).";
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

/** Buttons drawn with the Unifont glyphs. */
constexpr const char* unifontId = "unifont";
} // namespace texts

// Both tabs share this radio group, so turning one on through setToggleState turns the other off.
constexpr int tabRadioGroup = 1001;
// Alpha for Link while showMidSide disables it; enabledAlpha restores it in L/R.
constexpr float disabledLinkAlpha = 0.4f;
constexpr float enabledAlpha = 1.0f;

// The texts hold UTF-8, so any with characters beyond ASCII, such as the dash in the mix tooltip,
// go through here rather than straight into juce::String.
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

// Writes the text only when it differs, so a show call that repeats the current state leaves the
// button untouched.
void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text);
}
} // namespace

ControlColumn::ControlColumn (juce::AudioProcessorValueTreeState& state, const juce::String& mixParameterId)
{
    // The column lets clicks on its own area fall through to what lies under it, while its child
    // controls still get theirs.
    setInterceptsMouseClicks (false, true);
    configureTabsAndLink();
    configureSquares();
    configureMix (state, mixParameterId);

    // These six text buttons carry the font height as a component property for the look and feel
    // to read; the two delta buttons are not in the list.
    for (auto* button : std::initializer_list<juce::TextButton*>{ &tabA, &tabB, &linkButton, &msButton,
                                                                  &eqModeButtonA, &eqModeButtonB })
        button->getProperties().set (kelm::textButtonFontHeightProperty, buttonFontHeight);
}

// mixAttachment is declared after mixSlider, so it is destroyed first, while the slider it watches
// still exists.
ControlColumn::~ControlColumn() = default;

void ControlColumn::configureTabsAndLink()
{
    tabA.setButtonText (texts::tabA);
    tabB.setButtonText (texts::tabB);
    setButtonColours (tabA, rowColours::tabA);
    setButtonColours (tabB, rowColours::tabB);
    for (auto* tab : { &tabA, &tabB })
    {
        // The channel is captured by value, so each tab's handlers report their own index.
        const int channel = tab == &tabA ? 0 : 1;
        // A click does not light the tab; it lights only when showLink says so, after the panel
        // has acted on onTabClick.
        tab->setClickingTogglesState (false);
        tab->setRadioGroupId (tabRadioGroup);
        // Callbacks are checked when the click happens, so a callback left unset just makes the
        // click do nothing.
        tab->onClick = [this, channel]
        {
            if (onTabClick)
                onTabClick (channel);
        };
        tab->onDoubleClick = [this, channel]
        {
            if (onTabDoubleClick)
                onTabDoubleClick (channel);
        };
        addAndMakeVisible (*tab);
    }
    // A is the lit tab until the first showLink.
    tabA.setToggleState (true, juce::dontSendNotification);

    linkButton.setButtonText (texts::link);
    // Link flips its own state on click, so onLinkClick receives the state after the click.
    linkButton.setClickingTogglesState (true);
    linkButton.setToggleState (false, juce::dontSendNotification);
    setButtonColours (linkButton, rowColours::link);
    linkButton.setTooltip (texts::linkTip);
    linkButton.onClick = [this]
    {
        if (onLinkClick)
            onLinkClick (linkButton.getToggleState());
    };
    linkButton.onDoubleClick = [this]
    {
        if (onLinkDoubleClick)
            onLinkDoubleClick();
    };
    addAndMakeVisible (linkButton);
}

void ControlColumn::configureSquares()
{
    for (auto* delta : { &deltaButtonA, &deltaButtonB })
    {
        const int channel = delta == &deltaButtonA ? 0 : 1;
        setButtonColours (*delta, rowColours::square);
        delta->setComponentID (texts::unifontId);
        delta->onClick = [this, channel]
        {
            if (onDeltaClick)
                onDeltaClick (channel);
        };
        delta->onDoubleClick = [this, channel]
        {
            if (onDeltaDoubleClick)
                onDeltaDoubleClick (channel);
        };
        addAndMakeVisible (*delta);
    }

    for (auto* mode : { &eqModeButtonA, &eqModeButtonB })
    {
        const int channel = mode == &eqModeButtonA ? 0 : 1;
        // The mode button flips its own state on click and reports it as `tilt`; its text stays P
        // until showMode sets it.
        mode->setClickingTogglesState (true);
        setButtonColours (*mode, rowColours::square);
        mode->setButtonText (texts::passMode);
        mode->setTooltip (texts::eqModeTip);
        // `mode` points at a member button, so the pointer stays valid as long as the lambda,
        // which that button owns.
        mode->onClick = [this, mode, channel]
        {
            if (onModeClick)
                onModeClick (channel, mode->getToggleState());
        };
        addAndMakeVisible (*mode);
    }
}

void ControlColumn::configureMix (juce::AudioProcessorValueTreeState& state,
                                  const juce::String& mixParameterId)
{
    setButtonColours (msButton, rowColours::msSwitch);
    // The switch flips itself on click; its text is set only by showMidSide.
    msButton.setClickingTogglesState (true);
    msButton.setTooltip (texts::msTip);
    msButton.onClick = [this]
    {
        if (onMidSideClick)
            onMidSideClick (msButton.getToggleState());
    };
    addAndMakeVisible (msButton);

    mixSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (rowColours::knobBackground));
    mixSlider.setColour (juce::Slider::trackColourId, juce::Colour (rowColours::knobTrack));
    mixSlider.setColour (juce::Slider::thumbColourId, juce::Colour (rowColours::knobThumb));
    mixSlider.setTooltip (utf8 (texts::mixTip));
    // The knob's readout is computed from its value and the switch's current state, so the same
    // value reads differently in L/R and M/S.
    mixSlider.valueText = [this]
    { return juce::String (kelm::widgets::mixText (mixSlider.getValue(), msButton.getToggleState())); };
    addAndMakeVisible (mixSlider);
    // The attachment keeps the knob and the mix parameter in step from here on; the slider is
    // configured first.
    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, mixParameterId, mixSlider);

    mixLeftLabel.setJustificationType (juce::Justification::centredLeft);
    mixRightLabel.setJustificationType (juce::Justification::centredRight);
    for (auto* label : { &mixLeftLabel, &mixRightLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (rowColours::caption));
        label->setFont (getAveriaFont (captionFontHeight, {}));
        label->setBorderSize ({});
        addAndMakeVisible (*label);
    }
}

//==============================================================================
void ControlColumn::showLink (bool linked, int editedChannel)
{
    // linkShown must be set before resized(), which reads it to hide or show tab and channel-B
    // controls at once; an editedChannel other than 0 or 1 leaves both tabs unlit.
    linkShown = linked;
    linkButton.setToggleState (linked, juce::dontSendNotification);
    tabB.setEnabled (! linked);
    tabA.setToggleState (editedChannel == 0, juce::dontSendNotification);
    tabB.setToggleState (editedChannel == 1, juce::dontSendNotification);
    resized();
}

void ControlColumn::showMidSide (bool ms)
{
    // Link is unusable and dimmed in M/S, and restored in L/R.
    linkButton.setEnabled (! ms);
    linkButton.setAlpha (ms ? disabledLinkAlpha : enabledAlpha);

    for (auto* tab : { &tabA, &tabB })
    {
        const auto name = channelName (tab == &tabA ? 0 : 1, ms);
        setTextIfChanged (*tab, name);
        tab->setTooltip (tabTooltip (name));
    }

    msButton.setToggleState (ms, juce::dontSendNotification);
    msButton.setButtonText (ms ? texts::msSwitch : texts::lrSwitch);
    mixLeftLabel.setText (ms ? texts::mono : texts::dry, juce::dontSendNotification);
    mixRightLabel.setText (ms ? texts::sides : texts::wet, juce::dontSendNotification);
    // The double-click value follows the mode: msMix in M/S, lrMix in L/R.
    mixSlider.defaultValue = ms ? msMix : lrMix;
}

void ControlColumn::showDelta (int channel, DeltaFace face)
{
    // Any channel other than 0 selects B.
    auto& button = channel == 0 ? deltaButtonA : deltaButtonB;
    button.setToggleState (face.lit, juce::dontSendNotification);
    setTextIfChanged (button, utf8 (face.text));
    // Repaints even when neither the toggle state nor the text changed.
    button.repaint();
}

void ControlColumn::showMode (int channel, bool tilt)
{
    auto& button = channel == 0 ? eqModeButtonA : eqModeButtonB;
    button.setToggleState (tilt, juce::dontSendNotification);
    setTextIfChanged (button, tilt ? texts::tiltMode : texts::passMode);
}

void ControlColumn::showDeltaTooltips (bool linked, bool midSide)
{
    deltaButtonA.setTooltip (deltaTooltip (0, linked, midSide));
    // While linked only A's tooltip is refreshed; B's button is hidden then.
    if (! linked)
        deltaButtonB.setTooltip (deltaTooltip (1, false, midSide));
}

void ControlColumn::resized()
{
    const auto layout = layoutControls (getWidth(), getHeight());

    tabA.setVisible (! linkShown);
    tabB.setVisible (! linkShown);
    // Hidden tabs keep their last bounds; only visible ones are placed.
    if (! linkShown)
    {
        tabA.setBounds (layout.tabA);
        tabB.setBounds (layout.tabB);
    }

    // Channel B's buttons are placed even while hidden, so they are already positioned when
    // linking ends.
    deltaButtonA.setBounds (layout.deltaA);
    eqModeButtonA.setBounds (layout.modeA);
    deltaButtonB.setBounds (layout.deltaB);
    eqModeButtonB.setBounds (layout.modeB);
    deltaButtonB.setVisible (! linkShown);
    eqModeButtonB.setVisible (! linkShown);

    mixSlider.setBounds (layout.mix);
    mixLeftLabel.setBounds (layout.mixLeft);
    mixRightLabel.setBounds (layout.mixRight);
    msButton.setBounds (layout.ms);
    linkButton.setBounds (layout.link);
}
} // namespace kelm::panel
