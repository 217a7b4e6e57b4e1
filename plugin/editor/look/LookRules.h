#pragma once

#include <juce_graphics/juce_graphics.h>

/** The numbers behind Kelm's look: its colours and sizes, where a tooltip goes, the
    parts of the sliders and the vector symbols the buttons draw. Plain values in JUCE's
    geometry types, so the look-and-feel and the buttons paint from them and the numbers
    can be checked without a component or a window.

    Angles are in radians, 0 at twelve o'clock and growing clockwise, as the rotary
    slider hands them over. */
namespace kelm
{
//==============================================================================
// Fonts.

/** The height the default sans-serif options start from when a face is missing, before
    the requested height replaces it. */
inline constexpr float fallbackFontBaseHeight = 14.0f;
/** The "unifont" text button's font is this much shorter than the button. */
inline constexpr int unifontButtonFontInset = 1;
/** The component ID that gives a text button the Unifont face. */
inline constexpr const char* unifontButtonId = "unifont";
/** The Unifont text button's font height as a share of the button's shorter side. */
inline constexpr float unifontButtonFontScale = 0.75f;
/** The double-click button's font height, for texts without a symbol, as a share of
    the button's shorter side. */
inline constexpr float symbolButtonFontScale = 0.7f;
/** How tall the capitals and figures of each embedded face stand, as a share of the font
    height (ascent plus descent, the height JUCE sizes a font by): the lowest top of the
    flat-topped capitals and of the figures, from the faces' outlines. Averia's figures
    are its shortest (the 4 at 1313 of 2444 units), Unifont's capitals and figures are 40
    of 64. This is the measure text size is checked by: the height a reader sees, stricter
    than the font height. */
inline constexpr float averiaCapHeightShare = 0.537f;
inline constexpr float unifontCapHeightShare = 0.625f;
/** A text button carrying this property (a number) gets its text in the default face at
    that font height instead of the framework's height from the button's size. */
inline constexpr const char* textButtonFontHeightProperty = "kelmFontHeight";
/** A width no line of button text reaches, so a line is never cut short. */
inline constexpr float unlimitedLineWidth = 1.0e10f;
/** A laid-out line shows text only when its box is longer than this on both sides. */
inline constexpr float minimumTextBoxSide = 0.5f;

//==============================================================================
// Contrast.

/** Text must stand at least this contrast ratio against whatever it is drawn over. */
inline constexpr float minTextContrast = 4.5f;

/** The relative luminance of an opaque colour (its alpha is ignored): the sRGB channels
    made linear and weighted 0.2126, 0.7152 and 0.0722, as the web's accessibility
    guidelines define it; 0 for black, 1 for white. */
float relativeLuminance (juce::Colour) noexcept;
/** The contrast ratio of two opaque colours, (lighter + 0.05) / (darker + 0.05): 1 for
    equal luminance up to 21 for black against white, whichever comes first. */
float contrastRatio (juce::Colour, juce::Colour) noexcept;

//==============================================================================
// Alert windows. JUCE's alert window keeps a column of this width on the left for its
// icon, draws the title and message from this y down, and lays its fields and buttons
// out below the message.

inline constexpr int alertIconColumn = 80;
inline constexpr int alertTextTop = 30;
inline constexpr int alertIconMargin = 12;
/** The message's area ends this far above the buttons. */
inline constexpr int alertTextBottomGap = 20;
/** The glyph on the icon ("!", "i" or "?") as a share of the icon's height. */
inline constexpr float alertIconGlyphScale = 0.75f;

/** Where an alert window's icon goes for a message `textHeight` high: a square in the
    icon column, level with the title and no taller than the title and message, so that
    it stays inside the window and clear of the fields' labels and the buttons below. */
juce::Rectangle<int> alertIconArea (int textHeight) noexcept;

//==============================================================================
// Tooltips.

/** The tooltip's font height at scale 1. The tooltip window is not inside the scaled
    content, so its text is scaled with the editor by hand (tooltipTextAt). */
inline constexpr float tooltipFontHeight = 20.0f;
/** Text wider than this, at scale 1, wraps onto more lines. */
inline constexpr float tooltipMaxTextWidth = 600.0f;

/** The tooltip's font height and the width its lines wrap at, for an editor at `scale`. */
struct TooltipText
{
    float fontHeight = tooltipFontHeight;
    float wrapWidth = tooltipMaxTextWidth;
};
TooltipText tooltipTextAt (float scale) noexcept;
inline constexpr float tooltipCornerSize = 5.0f;
inline constexpr float tooltipOutlineThickness = 1.0f;
/** Space between the box's edge and the text, left and right. */
inline constexpr int tooltipTextInsetX = 7;
/** Space between the box's edge and the text, top and bottom. */
inline constexpr int tooltipTextInsetY = 3;
/** Gap between the pointer and a box placed to its left. */
inline constexpr int tooltipGapLeftOfPointer = 12;
/** Gap between the pointer and a box placed to its right, clear of the cursor. */
inline constexpr int tooltipGapRightOfPointer = 24;
/** Gap between the pointer and a box placed above or below it. */
inline constexpr int tooltipGapVertical = 6;

/** Where a tooltip whose laid-out text measures textWidth × textHeight goes for a
    pointer at screenPos: the text plus its insets, rounded up to whole pixels, placed to the left of
    the pointer when the pointer is right of the parent area's centre, else to its right,
    above the pointer when it is below the centre, else below it; then moved (and if
    need be shrunk) to lie within the parent area. */
juce::Rectangle<int> tooltipBounds (float textWidth, float textHeight, juce::Point<int> screenPos,
                                    juce::Rectangle<int> parentArea) noexcept;

/** The tooltip's outline in a box width × height: inset half a pixel so the one-pixel
    line lies on whole pixels, never of negative size. */
juce::Rectangle<float> tooltipOutline (int width, int height) noexcept;

/** The area the tooltip's text is fitted into in a box width × height. */
juce::Rectangle<int> tooltipTextArea (int width, int height) noexcept;

//==============================================================================
// Linear slider, drawn along x whatever its style.

/** The track's thickness as a share of the slider's height. */
inline constexpr float linearTrackScale = 0.6f;
/** The thumb's radius as a share of the slider's height. */
inline constexpr float linearThumbRadiusScale = 0.4f;

struct LinearSliderShape
{
    /** The whole track. */
    juce::Rectangle<float> track;
    /** The part of the track from its start to the value, never of negative width. */
    juce::Rectangle<float> valueFill;
    /** The corner size of both track rectangles: half the track's thickness. */
    float trackCorner = 0.0f;
    /** The thumb's circle, as the box it is drawn in. */
    juce::Rectangle<float> thumb;
};

/** The parts of a linear slider in the area (x, y, width, height) with its value at
    sliderPos along x. */
LinearSliderShape linearSliderShape (float x, float y, float width, float height, float sliderPos) noexcept;

/** The thumb's centre along x: sliderPos, kept at least `radius` inside both ends of the
    track from x to x + width. On a track shorter than the thumb a value before
    x + radius gives x + radius and any other value x + width − radius. */
float linearThumbCentre (float x, float width, float radius, float sliderPos) noexcept;

//==============================================================================
// Rotary slider.

/** The space left free around the dial on each side. */
inline constexpr float rotaryInset = 4.0f;
/** The arc's line width as a share of the dial's radius, and its smallest width. */
inline constexpr float rotaryLineScale = 0.16f;
inline constexpr float rotaryMinLineWidth = 3.0f;
inline constexpr float rotaryCentreMarkThickness = 2.0f;
/** The pointer's width as a share of the dial's radius, and its smallest width. */
inline constexpr float rotaryPointerScale = 0.1f;
inline constexpr float rotaryMinPointerWidth = 2.5f;
/** The pointer's length as a share of the distance from the centre to the arc's inner
    edge. */
inline constexpr float rotaryPointerLengthScale = 0.65f;

/** The point `radius` from `centre` in the direction `angle`. */
juce::Point<float> pointAtAngle (juce::Point<float> centre, float radius, float angle) noexcept;

struct RotarySliderShape
{
    juce::Point<float> centre;
    /** Half the shorter side of the dial's area. */
    float radius = 0.0f;
    /** The arcs' line width. */
    float lineWidth = 0.0f;
    /** The radius of the arcs' centre line. */
    float arcRadius = 0.0f;
    /** Where the value arc and the pointer end. */
    float toAngle = 0.0f;
    /** The mark across the arc halfway between its ends, from its outer edge inwards. */
    juce::Line<float> centreMark;
    /** The pointer upright above the origin, before `pointerTransform`. */
    juce::Rectangle<float> pointer;
    float pointerCorner = 0.0f;
    /** Turns the pointer to `toAngle` and moves it onto the centre. */
    juce::AffineTransform pointerTransform;
};

/** The parts of a rotary slider in the area (x, y, width, height), its value at the
    proportion sliderPos of the way from startAngle to endAngle. */
RotarySliderShape rotarySliderShape (float x, float y, float width, float height, float sliderPos,
                                     float startAngle, float endAngle) noexcept;

//==============================================================================
// Button symbols.

/** The power symbol's size as a share of the button's shorter side. */
inline constexpr float powerSymbolScale = 0.65f;
/** The power symbol's line width as a share of its size, and its smallest width. */
inline constexpr float powerLineScale = 0.12f;
inline constexpr float symbolMinLineWidth = 1.5f;
/** The power symbol's arc leaves a gap at the top between these angles. */
inline constexpr float powerArcStart = 0.45f;
inline constexpr float powerArcEnd = 5.8331857f;
/** The stem's ends above the centre as shares of the symbol's size. */
inline constexpr float powerStemTopScale = 0.58f;
inline constexpr float powerStemBottomScale = 0.05f;

/** The power symbol drawn when a Unifont button's text shows nothing: an arc open at the
    top and a stem through the gap. */
struct PowerSymbol
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float lineWidth = 0.0f;
    float arcStart = powerArcStart;
    float arcEnd = powerArcEnd;
    juce::Line<float> stem;
};

/** The power symbol for a button width × height, centred. */
PowerSymbol powerSymbol (float width, float height) noexcept;

/** The double-click button's symbols: their line width as a share of the button's
    shorter side, and their size. */
inline constexpr float symbolLineScale = 0.1f;
inline constexpr float symbolSizeScale = 0.55f;
/** The delta's base half-width as a share of the symbol's size. */
inline constexpr float deltaHalfBaseScale = 0.62f;
/** The slash through the zero reaches this far out along each axis, as a share of the
    circle's radius. */
inline constexpr float zeroSlashReachScale = 0.7f * 1.18f;

/** The button texts drawn as symbols, in UTF-8: "Δ" (U+0394) and "Ø" (U+00D8). */
inline constexpr const char* deltaText = "\xce\x94";
inline constexpr const char* zeroText = "\xc3\x98";

/** The delta symbol: a closed triangle standing on its base. */
struct DeltaSymbol
{
    juce::Point<float> apex;
    juce::Point<float> baseRight;
    juce::Point<float> baseLeft;
    float lineWidth = 0.0f;
};

/** The delta for a button width × height, centred. */
DeltaSymbol deltaSymbol (float width, float height) noexcept;

/** The zero-polarity symbol: a circle with a slash rising from lower left to upper
    right, past the circle. */
struct ZeroSymbol
{
    juce::Point<float> centre;
    float radius = 0.0f;
    juce::Line<float> slash;
    float lineWidth = 0.0f;
};

/** The zero-polarity symbol for a button width × height, centred. */
ZeroSymbol zeroSymbol (float width, float height) noexcept;

/** Whether a laid-out line of text whose bounds (white space included) are `box` shows
    anything: longer than minimumTextBoxSide on both sides. */
bool textBoxShowsText (juce::Rectangle<float> box) noexcept;

/** Gap kept between a one-symbol button label and the button's sides. */
inline constexpr float symbolLabelMargin = 2.0f;

/** True for a button label of exactly one character: the symbol buttons ("☰", "📚",
    "↩", "P", …), which are drawn whole and centred rather than fitted between the
    standard text indents, where a wide glyph would be squeezed into an ellipsis. */
bool isSymbolLabel (const juce::String& text) noexcept;

/** The font height at which a symbol `textWidth` wide at `fontHeight` fits a button
    `buttonWidth` wide with `symbolLabelMargin` either side; never taller than given. */
float fittedSymbolHeight (float fontHeight, float textWidth, float buttonWidth) noexcept;
} // namespace kelm
