#pragma once

#include "editor/look/EditorColours.h"

#include <juce_graphics/juce_graphics.h>

/** The EQ panel's colours: the graph cell, its handles and labels, and the control
    column beside it. */
namespace kelm::panelColours
{
//==============================================================================
// The channels. Each keeps its colour whether it is edited or shown behind.

inline const juce::Colour channelA{ 0xffa0d8d0 };
inline const juce::Colour channelB{ 0xffe8d090 };
/** The other channel's curve: its own colour at this alpha. */
inline constexpr juce::uint8 otherCurveAlpha = 0xa6;

inline juce::Colour channelColour (int channel) noexcept
{
    return channel == 0 ? channelA : channelB;
}

//==============================================================================
// The control column on the panel's right.

inline const juce::Colour controlColumnFill{ 0xff121b20 };
inline const juce::Colour controlColumnBorder{ 0x99385460 };

//==============================================================================
// The plot.

/** The plot's background is this tint over the editor's background, on which the panel
    always sits. It is laid down as that opaque result, so that filling the plot replaces
    pixels instead of blending them. */
inline const juce::Colour plotTint{ 0x991c2c34 };
inline const juce::Colour plotBackground = kelm::colours::editorBackground.overlaidWith (plotTint);
/** The ranges the high-pass and low-pass cut away, in P mode. */
inline const juce::Colour cutRegion{ 0xff386878 };
inline const juce::Colour zeroDbLine{ 0x2ef0e0c0 };

/** The wordmark: its first glyphs in channel A's colour, the rest in channel B's, both
    at this alpha. */
inline constexpr juce::uint8 wordmarkAlpha = 0xcc;

inline const juce::Colour inputSpectrum{ 0xffc8d8d0 };
inline const juce::Colour outputSpectrum{ 0xff80d8d0 };

//==============================================================================
// Handles.

/** The other channel's handle discs and the lines of its pass handles. */
inline const juce::Colour otherHandle{ 0x99f0e0c0 };
/** The bar across each of the other channel's tilt discs. */
inline const juce::Colour otherTiltBar{ 0x991c2c34 };
inline const juce::Colour otherBellBars{ 0x59f0e0c0 };

/** The edited bell's band: this colour at the bell, fading to transparent at its ends. */
inline const juce::Colour bellBandMiddle{ 0x8c80b0c0 };
inline const juce::Colour bellLine{ 0xa6f0e0c0 };

/** The edited channel's handle discs and the lines of its pass handles. */
inline const juce::Colour editedHandle{ 0xfff0e0c0 };
inline const juce::Colour handleRing{ 0xff1c2c34 };
inline const juce::Colour editedBellBars{ 0xbff0e0c0 };

//==============================================================================
// Labels and the read-out.

inline const juce::Colour frequencyScale{ 0xa6e0f0e8 };
inline const juce::Colour levelScale{ 0xa6f0f5f0 };

inline const juce::Colour readoutFill{ 0xff1c2a32 };
inline const juce::Colour readoutBorder{ 0xff385460 };
inline const juce::Colour readoutText{ 0xffc8d8d0 };
} // namespace kelm::panelColours
