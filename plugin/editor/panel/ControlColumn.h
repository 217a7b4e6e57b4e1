#pragma once

#include "editor/panel/PanelControls.h"
#include "editor/widgets/DoubleClickTextButton.h"
#include "editor/widgets/KelmSlider.h"
#include "editor/widgets/UnifontButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelm::panel
{
/** The EQ panel's controls beside the graph: the channel tabs A and B, Link, the L/R–M/S
    switch, the mix knob with its two captions, and each channel's delta and P/X button.
    It covers the whole panel, in the panel's coordinates, and takes no clicks itself, so
    the graph under it gets every click that misses a control.

    It only shows what the panel tells it and reports what the user clicks; the panel
    decides what a click writes (the mix knob alone writes its parameter, through its
    attachment). */
class ControlColumn : public juce::Component
{
public:
    ControlColumn (juce::AudioProcessorValueTreeState& state, const juce::String& mixParameterId);
    ~ControlColumn() override;

    void resized() override;

    // What the user's clicks ask for, by channel (0 for A, 1 for B).
    std::function<void (int channel)> onTabClick, onTabDoubleClick;
    std::function<void (int channel)> onDeltaClick, onDeltaDoubleClick;
    /** The P/X button of the channel was clicked; it now shows `tilt`. */
    std::function<void (int channel, bool tilt)> onModeClick;
    /** Link was clicked and now shows `on`. */
    std::function<void (bool on)> onLinkClick;
    std::function<void()> onLinkDoubleClick;
    /** The L/R–M/S switch was clicked and now shows `midSide`. */
    std::function<void (bool midSide)> onMidSideClick;

    /** Link lit or not, the edited channel's tab lit, and channel B's controls hidden and
        its tab disabled while linked. */
    void showLink (bool linked, int editedChannel);
    /** The channel names on the tabs, Link usable only in L/R, the switch, the captions
        and the knob's double-click value (the delta tooltips are showDeltaTooltips'). */
    void showMidSide (bool ms);
    void showDelta (int channel, DeltaFace face);
    void showMode (int channel, bool tilt);
    void showDeltaTooltips (bool linked, bool midSide);

    DoubleClickTextButton tabA, tabB, linkButton;
    juce::TextButton msButton;
    KelmSlider mixSlider;
    juce::Label mixLeftLabel, mixRightLabel;
    UnifontDoubleClickTextButton deltaButtonA, deltaButtonB;
    juce::TextButton eqModeButtonA, eqModeButtonB;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    bool linkShown = false;

    void configureTabsAndLink();
    void configureSquares();
    void configureMix (juce::AudioProcessorValueTreeState& state, const juce::String& mixParameterId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlColumn)
};
} // namespace kelm::panel
