#pragma once

#include <juce_graphics/juce_graphics.h>

/** Every colour Kelm draws, in one place. First the inks, then what each part of the
    editor paints with them: a role is an ink, or an ink at an alpha. No other file writes
    a colour value. */
namespace kelm::palette
{
/** An ink at the given alpha (0 transparent, 0xff opaque). */
constexpr juce::uint32 withAlpha (juce::uint32 ink, juce::uint8 alpha) noexcept
{
    return (ink & 0x00ffffffu) | (static_cast<juce::uint32> (alpha) << 24);
}

namespace ink
{
// The darks, from the window behind everything up to the lit buttons.
inline constexpr juce::uint32 night = 0xff0c1318;
inline constexpr juce::uint32 well = 0xff121b20;
inline constexpr juce::uint32 slate = 0xff1c2a32;
inline constexpr juce::uint32 slateBlue = 0xff1c2c34;
inline constexpr juce::uint32 boxEdge = 0xff272f34;
inline constexpr juce::uint32 steel = 0xff283840;
inline constexpr juce::uint32 knobWell = 0xff2c4450;
inline constexpr juce::uint32 raised = 0xff303d44;
inline constexpr juce::uint32 line = 0xff385460;
inline constexpr juce::uint32 deepTeal = 0xff386878;
inline constexpr juce::uint32 umber = 0xff3e3418;

// The lights.
inline constexpr juce::uint32 mist = 0xffc8d8d0;
inline constexpr juce::uint32 teal = 0xff80d8d0;
inline constexpr juce::uint32 darkTeal = 0xff50a8a0;
inline constexpr juce::uint32 knobTeal = 0xff4a8a8a;
inline constexpr juce::uint32 haze = 0xff80b0c0;
inline constexpr juce::uint32 sea = 0xffa0d8d0;
inline constexpr juce::uint32 straw = 0xffe8d090;
inline constexpr juce::uint32 amber = 0xffd4a84a;
inline constexpr juce::uint32 cream = 0xfff0e0c0;
inline constexpr juce::uint32 frost = 0xffe4ecf8;
inline constexpr juce::uint32 paleMint = 0xffe0f0e8;
inline constexpr juce::uint32 paper = 0xfff0f5f0;
inline constexpr juce::uint32 alertRed = 0xffff2a00;
inline constexpr juce::uint32 alertTeal = 0xff00b0b9;
} // namespace ink

//==============================================================================
/** The window behind both panels, the top bar and the margins. */
inline constexpr juce::uint32 editorBackground = ink::night;

/** Tooltips and the rotary knob's centre mark, drawn by the look-and-feel. */
namespace look
{
inline constexpr juce::uint32 tooltipBackground = ink::slate;
inline constexpr juce::uint32 tooltipOutline = ink::line;
inline constexpr juce::uint32 tooltipText = ink::mist;
inline constexpr juce::uint32 rotaryCentreMark = ink::frost;
/** The alert windows' icons: a warning triangle and the round information sign. */
inline constexpr juce::uint32 alertWarningIcon = withAlpha (ink::alertRed, 0x66);
inline constexpr juce::uint32 alertInfoIcon = withAlpha (ink::alertTeal, 0x66);
} // namespace look

//==============================================================================
/** The top bar's buttons and preset box. */
namespace bar
{
inline constexpr juce::uint32 button = ink::slate;
inline constexpr juce::uint32 buttonOnStyled = ink::raised;
inline constexpr juce::uint32 textOff = ink::mist;
inline constexpr juce::uint32 textOnStyled = ink::teal;
/** A lit button: the styled "on" colours are replaced by these on every button. */
inline constexpr juce::uint32 buttonOn = ink::teal;
inline constexpr juce::uint32 textOn = ink::well;
inline constexpr juce::uint32 boxBackground = ink::well;
inline constexpr juce::uint32 boxText = ink::mist;
inline constexpr juce::uint32 boxOutline = ink::boxEdge;
inline constexpr juce::uint32 boxArrow = ink::mist;
} // namespace bar

//==============================================================================
/** The EQ panel: the graph cell, its handles and labels, and the control column's box. */
namespace panel
{
// The channels. Each keeps its colour whether it is edited or shown behind.
inline const juce::Colour channelA{ ink::sea };
inline const juce::Colour channelB{ ink::straw };
/** The other channel's curve: its own colour at this alpha. */
inline constexpr juce::uint8 otherCurveAlpha = 0xa6;

inline juce::Colour channelColour (int channel) noexcept
{
    return channel == 0 ? channelA : channelB;
}

/** The plot's background is this tint over the editor's background, on which the panel
    always sits. It is laid down as that opaque result, so that filling the plot replaces
    pixels instead of blending them. */
inline const juce::Colour plotTint{ withAlpha (ink::slateBlue, 0x99) };
inline const juce::Colour plotBackground = juce::Colour (editorBackground).overlaidWith (plotTint);
/** The ranges the high-pass and low-pass cut away, in P mode. */
inline const juce::Colour cutRegion{ ink::deepTeal };
inline const juce::Colour zeroDbLine{ withAlpha (ink::cream, 0x2e) };
/** The grid under the spectra and curves: faint lines at the labelled frequencies and
    levels, fainter ones at the other multiples of each decade. */
inline const juce::Colour gridMajor{ withAlpha (ink::mist, 0x1c) };
inline const juce::Colour gridMinor{ withAlpha (ink::mist, 0x0e) };

/** The wordmark: its first glyphs in channel A's colour, the rest in channel B's, both
    at this alpha. */
inline constexpr juce::uint8 wordmarkAlpha = 0xcc;

inline const juce::Colour inputSpectrum{ ink::mist };
inline const juce::Colour outputSpectrum{ ink::teal };
/** Each spectrum is filled in its colour at this alpha and outlined at this one. */
inline constexpr juce::uint8 spectrumFillAlpha = 0x29;
inline constexpr juce::uint8 spectrumOutlineAlpha = 0x8C;

/** The other channel's handle discs and the lines of its pass handles. */
inline const juce::Colour otherHandle{ withAlpha (ink::cream, 0x99) };
/** The bar across each of the other channel's tilt discs. */
inline const juce::Colour otherTiltBar{ withAlpha (ink::slateBlue, 0x99) };
inline const juce::Colour otherBellBars{ withAlpha (ink::cream, 0x59) };

/** The edited bell's band: this colour at the bell, fading to transparent at its ends. */
inline const juce::Colour bellBandMiddle{ withAlpha (ink::haze, 0x8c) };
inline const juce::Colour bellLine{ withAlpha (ink::cream, 0xa6) };

/** The edited channel's handle discs and the lines of its pass handles. */
inline const juce::Colour editedHandle{ ink::cream };
inline const juce::Colour handleRing{ ink::slateBlue };
inline const juce::Colour editedBellBars{ withAlpha (ink::cream, 0xbf) };

/** The axis labels (and the frequency ticks) stand on a plate that darkens whatever lies
    under them, the bell's band, the spectra or a curve, so that they keep their contrast
    over any of it. */
inline const juce::Colour frequencyScale{ ink::mist };
inline const juce::Colour levelScale{ ink::mist };
inline const juce::Colour labelPlate{ withAlpha (ink::well, 0xcc) };

inline const juce::Colour readoutFill{ ink::slate };
inline const juce::Colour readoutBorder{ ink::line };
inline const juce::Colour readoutText{ ink::mist };

/** While the plug-in is bypassed both strips (curves and handles) are drawn at this
    opacity over the plot. */
inline constexpr float bypassedStripsAlpha = 0.35f;

inline const juce::Colour controlColumnFill{ ink::well };
inline const juce::Colour controlColumnBorder{ withAlpha (ink::line, 0x99) };
} // namespace panel

//==============================================================================
/** The control column on the EQ panel's right: tabs, Link, the M/S switch, the mix knob
    and the delta and P/X squares. */
namespace column
{
/** A button's colours: unlit fill, lit fill, text, lit text. */
struct ButtonColours
{
    juce::uint32 background, on, text, textOn;
};

inline constexpr ButtonColours tabA{ ink::steel, ink::sea, ink::amber, ink::steel };
inline constexpr ButtonColours tabB{ ink::steel, ink::straw, ink::amber, ink::steel };
inline constexpr ButtonColours link{ ink::steel, ink::darkTeal, ink::amber, ink::steel };
inline constexpr ButtonColours msSwitch{ ink::slate, ink::teal, ink::mist, ink::well };
/** The delta and P/X squares. */
inline constexpr ButtonColours square{ ink::umber, ink::amber, ink::amber, ink::night };

inline constexpr juce::uint32 knobBackground = ink::knobWell;
inline constexpr juce::uint32 knobTrack = ink::knobTeal;
inline constexpr juce::uint32 knobThumb = ink::frost;
inline constexpr juce::uint32 caption = ink::mist;
} // namespace column
} // namespace kelm::palette
