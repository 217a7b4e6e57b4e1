#pragma once

#include "editor/panel/GraphGeometry.h"

#include <juce_graphics/juce_graphics.h>

/** The pure rules of the EQ panel's controls: where the tabs, the right-hand column and
    the hidden sliders sit, what a delta click writes next, how a delta value reads on its
    button, the channel names and the delta buttons' tooltips. Free of components, so the
    rules can be checked without a window. */
namespace kelm::panel
{
//==============================================================================
// Geometry, in panel coordinates.

/** The channel tabs: at this x, centred a quarter and three quarters down. */
inline constexpr int tabX = 7;
inline constexpr int tabWidth = 44;
inline constexpr int tabHeight = 28;

/** The delta and P/X buttons: squares in a column this far left of the right edge. */
inline constexpr int squareColumnFromRight = 147;
inline constexpr int squareSize = 44;
/** Channel A's pair hangs from the top, channel B's stands on the bottom. */
inline constexpr int deltaATop = 16;
inline constexpr int modeATop = 66;
inline constexpr int deltaBFromBottom = 110;
inline constexpr int modeBFromBottom = 60;

/** The mix knob, Link above it and L/R–M/S below it, in a column this far left of the
    right edge, centred on the panel's half-height. */
inline constexpr int knobColumnFromRight = 172;
inline constexpr int knobSize = 94;
inline constexpr int wideButtonHeight = 28;
/** Link's top lies this far above the half-height, the M/S switch's this far below. */
inline constexpr int linkAboveCentre = 81;
inline constexpr int msBelowCentre = 66;

/** The captions at the knob's lower corners, either side of the gap its arc leaves at the
    bottom: their top lies this far above the knob's bottom edge, and the right one starts
    this far left of the panel's right edge. */
inline constexpr int captionWidth = 47;
inline constexpr int captionHeight = 22;
inline constexpr int captionRise = 4;
inline constexpr int rightCaptionFromRight = 125;

//==============================================================================
// Text. Every text of the panel's controls is at least 8 px tall in capitals and figures
// at the smallest editor scale (PanelText.h lists them).

/** The captions' font height, and the text buttons' (the tabs, Link, the L/R–M/S switch
    and the P/X squares). */
inline constexpr float captionFontHeight = 20.0f;
inline constexpr float buttonFontHeight = 20.0f;

//==============================================================================
/** The bounds of every control of the panel. */
struct ControlsLayout
{
    juce::Rectangle<int> tabA, tabB;
    juce::Rectangle<int> deltaA, modeA, deltaB, modeB;
    juce::Rectangle<int> link, mix, mixLeft, mixRight, ms;
    /** The graph area the hidden sliders cover. */
    juce::Rectangle<int> graph;
};

/** The controls of a panel `width` × `height` (integer arithmetic throughout). */
ControlsLayout layoutControls (int width, int height) noexcept;

/** The mix, normalised, that a switch to M/S or to L/R sets, and the knob's
    double-click value in each. */
inline constexpr float msMix = 0.5f;
inline constexpr float lrMix = 1.0f;

//==============================================================================
/** The delta mode a click writes after `current` (0 off, 1 delta monitor, 2 polarity
    flip): off, monitor, flip and round again in L/R; off and monitor only in M/S. */
int nextDeltaValue (int current, bool midSide) noexcept;

/** How a delta value reads on its button. */
struct DeltaFace
{
    /** UTF-8: "Δ" for off and delta monitor, "Ø" for polarity flip. */
    const char* text;
    /** The button is lit for any value above 0. */
    bool lit;
};

/** The face for a delta value; values outside 0 … 2 read as the nearer end. */
DeltaFace deltaFace (int value) noexcept;

/** Channel 0's and channel 1's names: "L" and "R", or "M" and "S" in M/S. */
juce::String channelName (int channel, bool midSide);

/** The tooltip of a channel's delta button: one text for both channels while linked,
    otherwise one naming the channel. */
juce::String deltaTooltip (int channel, bool linked, bool midSide);

/** A channel tab's tooltip. */
juce::String tabTooltip (const juce::String& name);
} // namespace kelm::panel
