/*
 * Pure layout and text rules for the panel's controls: rectangles computed from the panel size
 * with integer arithmetic, the delta click cycle, the delta button faces, and channel names and
 * tooltips assembled from fixed English pieces. Nothing here holds state or touches a component,
 * so each function's result depends only on its arguments.
 */
#include "editor/panel/PanelControls.h"

#include "dsp/Parameters.h"
#include "dsp/StripSettings.h"
#include "editor/look/LookRules.h"

#include <array>

namespace kelm::panel
{
namespace
{
/** Every text is UTF-8. */
namespace texts
{
constexpr const char* leftName = "L";
constexpr const char* rightName = "R";
constexpr const char* midName = "M";
constexpr const char* sideName = "S";

// The mid/side description leaves out the flip, matching nextDeltaValue, which never reaches
// polarity flip in M/S.
constexpr const char* monitorOnly = "delta monitor";
constexpr const char* monitorAndFlip = "delta monitor / polarity flip";
// This piece and cycleOne hold a non-ASCII dash, so they go through utf8; the other pieces are
// plain ASCII and convert to juce::String directly.
constexpr const char* cycleBoth = "click to cycle — ";
constexpr const char* cycleBothEnd = " (both channels). Double-click to reset.";
constexpr const char* channelPrefix = "Ch ";
constexpr const char* cycleOne = ": click to cycle — ";
constexpr const char* cycleOneEnd = ". Double-click to reset.";
constexpr const char* tabTipStart = "Channel ";
constexpr const char* tabTipMiddle = ". Double-click to reset ";
constexpr const char* tabTipEnd = "'s filter to defaults.";
} // namespace texts

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

ControlsLayout layoutControls (int width, int height) noexcept
{
    ControlsLayout layout;
    // Integer division truncates: for a height of 400, tab A's top is 100 − 14 = 86 and tab B's is
    // 300 − 14 = 286, so each tab's centre sits a quarter or three quarters down.
    layout.tabA = { tabX, height / 4 - tabHeight / 2, tabWidth, tabHeight };
    layout.tabB = { tabX, 3 * height / 4 - tabHeight / 2, tabWidth, tabHeight };

    const auto squareX = width - squareColumnFromRight;
    layout.deltaA = { squareX, deltaATop, squareSize, squareSize };
    layout.modeA = { squareX, modeATop, squareSize, squareSize };
    // Channel B's squares are measured up from the bottom edge, so they follow the panel's height:
    // at 400 tall, delta B's top is 290 and mode B's is 340.
    layout.deltaB = { squareX, height - deltaBFromBottom, squareSize, squareSize };
    layout.modeB = { squareX, height - modeBFromBottom, squareSize, squareSize };

    const auto knobX = width - knobColumnFromRight;
    const auto middle = height / 2;
    // At a height of 400, the middle is 200, the mix knob spans 153 … 247, and the captions' top
    // is 247 − 4 = 243, inside the knob's bottom edge.
    const auto captionY = middle + knobSize / 2 - captionRise;
    layout.link = { knobX, middle - linkAboveCentre, knobSize, wideButtonHeight };
    layout.mix = { knobX, middle - knobSize / 2, knobSize, knobSize };
    layout.mixLeft = { knobX, captionY, captionWidth, captionHeight };
    layout.mixRight = { width - rightCaptionFromRight, captionY, captionWidth, captionHeight };
    layout.ms = { knobX, middle + msBelowCentre, knobSize, wideButtonHeight };

    // The hidden sliders' area runs from the graph cell's left edge over the full height, narrowed
    // by the width reserved for the controls.
    layout.graph = { graph::cellLeft, 0, width - graph::panelReservedWidth, height };
    return layout;
}

int nextDeltaValue (int current, bool midSide) noexcept
{
    // Normal goes to delta; delta goes to polarity flip only in L/R; delta in M/S, polarity flip,
    // and any other value all go back to normal.
    if (current == static_cast<int> (DeltaMode::normal))
        return static_cast<int> (DeltaMode::delta);
    if (current == static_cast<int> (DeltaMode::delta) && ! midSide)
        return static_cast<int> (DeltaMode::polarityFlip);
    return static_cast<int> (DeltaMode::normal);
}

DeltaFace deltaFace (int value) noexcept
{
    static constexpr std::array<const char*, limits::maxDeltaMode + 1> faces{ deltaText, deltaText,
                                                                              zeroText };
    // The value is clamped before indexing, so an out-of-range value can't read past the table;
    // the button is lit for any positive value, including clamped ones above the top.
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

    // While linked, one text covers both channels, so no channel name is added.
    if (linked)
        return utf8 (texts::cycleBoth) + description + texts::cycleBothEnd;

    return texts::channelPrefix + channelName (channel, midSide) + utf8 (texts::cycleOne) + description
           + texts::cycleOneEnd;
}

juce::String tabTooltip (const juce::String& name)
{
    // The name appears twice, once after the prefix and once before the possessive ending.
    return texts::tabTipStart + name + texts::tabTipMiddle + name + texts::tabTipEnd;
}
} // namespace kelm::panel
