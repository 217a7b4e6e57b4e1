/*
 * Derives the numbers the look-and-feel and buttons paint from: tooltip text size and placement,
 * the parts of the linear and rotary sliders, the power, delta and zero symbols, symbol label
 * fitting, colour contrast and the alert icon's square. Every function is a pure calculation over
 * the constants in LookRules.h, so the functions share no state and need no call order. Where an
 * inset can exceed the box it is cut from, the size is clamped to zero instead of going negative.
 */
#include "editor/look/LookRules.h"

#include <algorithm>
#include <cmath>

namespace kelm
{
TooltipText tooltipTextAt (float scale) noexcept
{
    // The negated comparison also rejects NaN, and isfinite rejects infinity; either case falls
    // back to the scale-1 defaults. Scale 1.5 gives a 30-pixel font wrapping at 900.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return {};
    return { tooltipFontHeight * scale, tooltipMaxTextWidth * scale };
}

juce::Rectangle<int> tooltipBounds (float textWidth, float textHeight, juce::Point<int> screenPos,
                                    juce::Rectangle<int> parentArea) noexcept
{
    // Text measuring 100.2 × 20 becomes a box of 101 + 14 = 115 by 20 + 6 = 26.
    const auto w = static_cast<int> (std::ceil (textWidth)) + 2 * tooltipTextInsetX;
    const auto h = static_cast<int> (std::ceil (textHeight)) + 2 * tooltipTextInsetY;

    // With a parent spanning x 0 to 1000 (centre 500) and a 115-wide box, a pointer at 700 gives x
    // = 700 − 115 − 12 = 573; a pointer at 300 gives 324.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - tooltipGapLeftOfPointer
                                                         : screenPos.x + tooltipGapRightOfPointer;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - tooltipGapVertical
                                                         : screenPos.y + tooltipGapVertical;

    // This runs last, so a box pushed off an edge is moved back in, and one larger than the parent
    // is also shrunk.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

juce::Rectangle<float> tooltipOutline (int width, int height) noexcept
{
    const auto half = tooltipOutlineThickness * 0.5f;
    return { half, half, std::max (static_cast<float> (width) - tooltipOutlineThickness, 0.0f),
             std::max (static_cast<float> (height) - tooltipOutlineThickness, 0.0f) };
}

juce::Rectangle<int> tooltipTextArea (int width, int height) noexcept
{
    // A box narrower than both horizontal insets together (14) yields a zero-width area.
    return { tooltipTextInsetX, tooltipTextInsetY, std::max (width - 2 * tooltipTextInsetX, 0),
             std::max (height - 2 * tooltipTextInsetY, 0) };
}

LinearSliderShape linearSliderShape (float x, float y, float width, float height, float sliderPos) noexcept
{
    // At height 20 the track is 12 thick and the thumb radius is 8, so the 16-wide thumb stays
    // inside the slider's height.
    const auto thickness = linearTrackScale * height;
    const auto trackY = y + (height - thickness) * 0.5f;
    const auto radius = linearThumbRadiusScale * height;
    const auto thumbX = linearThumbCentre (x, width, radius, sliderPos);

    LinearSliderShape shape;
    shape.track = { x, trackY, width, thickness };
    // The fill ends at sliderPos itself, not at the clamped thumb centre.
    shape.valueFill = { x, trackY, std::max (sliderPos - x, 0.0f), thickness };
    shape.trackCorner = thickness * 0.5f;
    shape.thumb = { thumbX - radius, y + (height - 2.0f * radius) * 0.5f, 2.0f * radius, 2.0f * radius };
    return shape;
}

float linearThumbCentre (float x, float width, float radius, float sliderPos) noexcept
{
    // The lower bound is tested first, so on a track shorter than the thumb it wins for values
    // before x + radius.
    if (sliderPos < x + radius)
        return x + radius;

    return std::min (x + width - radius, sliderPos);
}

juce::Point<float> pointAtAngle (juce::Point<float> centre, float radius, float angle) noexcept
{
    // Sine for x and minus cosine for y make angle 0 point up on screen, where y grows downwards,
    // and π/2 point right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

RotarySliderShape rotarySliderShape (float x, float y, float width, float height, float sliderPos,
                                     float startAngle, float endAngle) noexcept
{
    const juce::Rectangle<float> bounds (x + rotaryInset, y + rotaryInset,
                                         std::max (width - 2.0f * rotaryInset, 0.0f),
                                         std::max (height - 2.0f * rotaryInset, 0.0f));

    RotarySliderShape shape;
    shape.centre = bounds.getCentre();
    shape.radius = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    // A radius of 10 would give a 1.6 line, so the 3-pixel minimum applies.
    shape.lineWidth = std::max (rotaryLineScale * shape.radius, rotaryMinLineWidth);
    // The arc's centre line sits half a line width in, so its outer edge touches the radius.
    shape.arcRadius = shape.radius - shape.lineWidth * 0.5f;
    shape.toAngle = startAngle + sliderPos * (endAngle - startAngle);

    const auto middle = (startAngle + endAngle) * 0.5f;
    // The mark runs from the arc's outer edge to half a line width inside its inner edge, crossing
    // the whole arc.
    shape.centreMark = { pointAtAngle (shape.centre, shape.arcRadius + shape.lineWidth * 0.5f, middle),
                         pointAtAngle (shape.centre, shape.arcRadius - shape.lineWidth, middle) };

    const auto pointerWidth = std::max (rotaryPointerScale * shape.radius, rotaryMinPointerWidth);
    // The pointer starts at the arc's inner edge (negative y is up before rotation) and covers 65%
    // of the way to the centre; it is rotated about the origin before being moved onto the centre.
    const auto reach = shape.arcRadius - shape.lineWidth * 0.5f;
    shape.pointer = { -pointerWidth * 0.5f, -reach, pointerWidth, rotaryPointerLengthScale * reach };
    shape.pointerCorner = pointerWidth * 0.5f;
    shape.pointerTransform = juce::AffineTransform::rotation (shape.toAngle).translated (shape.centre);
    return shape;
}

PowerSymbol powerSymbol (float width, float height) noexcept
{
    // A 40 × 30 button gives size 19.5, radius 9.75 and line width 2.34, with the stem running
    // from 11.31 to 0.975 above the centre.
    const auto size = powerSymbolScale * std::min (width, height);
    const juce::Point<float> centre (width * 0.5f, height * 0.5f);

    PowerSymbol symbol;
    symbol.centre = centre;
    symbol.radius = size * 0.5f;
    symbol.lineWidth = std::max (powerLineScale * size, symbolMinLineWidth);
    symbol.stem = { centre.x, centre.y - powerStemTopScale * size, centre.x,
                    centre.y - powerStemBottomScale * size };
    return symbol;
}

namespace
{
float symbolSide (float width, float height) noexcept
{
    return std::min (width, height);
}

float symbolLineWidth (float side) noexcept
{
    return std::max (symbolLineScale * side, symbolMinLineWidth);
}
} // namespace

DeltaSymbol deltaSymbol (float width, float height) noexcept
{
    const auto side = symbolSide (width, height);
    // A 40 × 30 button gives size 16.5, an apex 8.25 above centre, a base half-width of 10.23 and
    // line width 3.
    const auto size = symbolSizeScale * side;
    const auto cx = width * 0.5f;
    const auto cy = height * 0.5f;
    const auto halfBase = deltaHalfBaseScale * size;

    DeltaSymbol symbol;
    symbol.apex = { cx, cy - size * 0.5f };
    symbol.baseRight = { cx + halfBase, cy + size * 0.5f };
    symbol.baseLeft = { cx - halfBase, cy + size * 0.5f };
    symbol.lineWidth = symbolLineWidth (side);
    return symbol;
}

ZeroSymbol zeroSymbol (float width, float height) noexcept
{
    const auto side = symbolSide (width, height);
    const juce::Point<float> centre (width * 0.5f, height * 0.5f);

    ZeroSymbol symbol;
    symbol.centre = centre;
    symbol.radius = symbolSizeScale * side * 0.5f;
    // Each end lies reach·√2 ≈ 1.17 radii from the centre along the diagonal, so the slash
    // overhangs the circle.
    const auto reach = zeroSlashReachScale * symbol.radius;
    symbol.slash = { centre.x - reach, centre.y + reach, centre.x + reach, centre.y - reach };
    symbol.lineWidth = symbolLineWidth (side);
    return symbol;
}

bool textBoxShowsText (juce::Rectangle<float> box) noexcept
{
    return box.getWidth() > minimumTextBoxSide && box.getHeight() > minimumTextBoxSide;
}
bool isSymbolLabel (const juce::String& text) noexcept
{
    // juce::String counts characters, so a single emoji such as "📚" also counts as one.
    return text.length() == 1;
}

float fittedSymbolHeight (float fontHeight, float textWidth, float buttonWidth) noexcept
{
    const auto available = juce::jmax (0.0f, buttonWidth - 2.0f * symbolLabelMargin);

    // The zero-width test keeps the division below from dividing by zero. Font 20, text 30 wide
    // and button 24 give 20 × 20 / 30 ≈ 13.3.
    if (textWidth <= available || textWidth <= 0.0f)
        return fontHeight;

    return fontHeight * available / textWidth;
}
namespace
{
float linearChannel (juce::uint8 value) noexcept
{
    const float c = static_cast<float> (value) / 255.0f;
    // The standard sRGB decoding: a linear segment below the threshold, a 2.4 power curve above
    // it.
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float relativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen())
           + 0.0722f * linearChannel (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const float la = relativeLuminance (a);
    const float lb = relativeLuminance (b);
    // Black against white gives 1.05 / 0.05 = 21; equal colours give 1.
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Rectangle<int> alertIconArea (int textHeight) noexcept
{
    // The side is capped at 80 − 24 = 56, so a 100-high message gets a 56 square; a negative
    // height gives 0.
    const auto side = std::clamp (textHeight, 0, alertIconColumn - 2 * alertIconMargin);
    return { alertIconMargin, alertTextTop, side, side };
}
} // namespace kelm
