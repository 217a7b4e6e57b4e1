#pragma once

#include "editor/look/LookRules.h"
#include "editor/panel/PanelControls.h"
#include "editor/panel/PanelShapes.h"
#include "editor/prefs/UiScale.h"

#include <array>

/** Every text style the EQ panel draws, from its design font height and its face, so that
    its size on screen can be checked at the smallest editor scale. Text is measured by the
    height of its capitals and figures (the face's cap-height share of the font height),
    which is what a reader sees and is stricter than the font height. The wordmark, a
    picture of a word over a hundred pixels tall, is left out. */
namespace kelm::panel
{
/** No capital or figure of the panel's text is shorter than this on screen, in pixels. */
inline constexpr float minTextCapPixels = 8.0f;

struct TextStyle
{
    const char* what;
    float fontHeight;
    float capHeightShare;
};

inline constexpr std::array<TextStyle, 5> textStyles{ {
    { "axis labels", panelShapes::labelFontHeight, averiaCapHeightShare },
    { "read-outs", panelShapes::labelFontHeight, averiaCapHeightShare },
    { "mix captions", captionFontHeight, averiaCapHeightShare },
    { "tabs, Link, L/R–M/S and P/X", buttonFontHeight, averiaCapHeightShare },
    { "delta squares' text", symbolButtonFontScale* static_cast<float> (squareSize), unifontCapHeightShare },
} };

/** The height of the style's capitals and figures on screen at the editor scale. */
constexpr float capPixelsOnScreen (const TextStyle& style, float scale) noexcept
{
    return style.fontHeight * style.capHeightShare * scale;
}
} // namespace kelm::panel
