#include "editor/look/LookRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float tolerance = 1.0e-4f;
const auto degree = juce::MathConstants<float>::pi / 180.0f;

void expectPoint (juce::Point<float> actual, float x, float y)
{
    EXPECT_NEAR (actual.x, x, tolerance);
    EXPECT_NEAR (actual.y, y, tolerance);
}

void expectRect (juce::Rectangle<float> actual, float x, float y, float w, float h)
{
    EXPECT_NEAR (actual.getX(), x, tolerance);
    EXPECT_NEAR (actual.getY(), y, tolerance);
    EXPECT_NEAR (actual.getWidth(), w, tolerance);
    EXPECT_NEAR (actual.getHeight(), h, tolerance);
}
} // namespace

TEST (TooltipBounds, SitsAwayFromThePointerTowardsTheParentsCentre)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    struct Row
    {
        const char* where;
        juce::Point<int> pointer;
        juce::Rectangle<int> expected;
    };
    // Text 100.7 × 20.9 needs whole pixels, none cut off: 101 + 14 by 21 + 6 = 115 × 27.
    const Row rows[] = {
        { "upper left: right and below", { 100, 100 }, { 124, 106, 115, 27 } },
        { "lower right: left and above", { 900, 700 }, { 773, 667, 115, 27 } },
        { "lower left: right and above", { 100, 700 }, { 124, 667, 115, 27 } },
        { "upper right: left and below", { 900, 100 }, { 773, 106, 115, 27 } },
        { "on the centre counts as upper left", { 500, 400 }, { 524, 406, 115, 27 } },
    };

    for (const auto& row : rows)
        EXPECT_EQ (kelm::tooltipBounds (100.7f, 20.9f, row.pointer, parent), row.expected) << row.where;
}

TEST (TooltipBounds, StaysWithinTheParentArea)
{
    const juce::Rectangle<int> parent (50, 20, 400, 300);

    // Below-right of the pointer a 314-wide box would end at 578, past the right edge.
    const auto pushedBack = kelm::tooltipBounds (300.0f, 20.0f, { 240, 40 }, parent);
    EXPECT_EQ (pushedBack, juce::Rectangle<int> (136, 46, 314, 26));

    // Wider than the area: as wide as the area, inside it.
    EXPECT_EQ (kelm::tooltipBounds (600.0f, 20.0f, { 60, 30 }, parent),
               juce::Rectangle<int> (50, 36, 400, 26));
}

TEST (TooltipBounds, OutlineAndTextAreaNeverGoNegative)
{
    expectRect (kelm::tooltipOutline (120, 30), 0.5f, 0.5f, 119.0f, 29.0f);
    expectRect (kelm::tooltipOutline (0, 0), 0.5f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ (kelm::tooltipTextArea (120, 30), juce::Rectangle<int> (7, 3, 106, 24));
    EXPECT_EQ (kelm::tooltipTextArea (10, 4), juce::Rectangle<int> (7, 3, 0, 0));
}

TEST (LinearSlider, ThumbNeverCloserThanItsRadiusToEitherEnd)
{
    // Track from 10 to 110, radius 8.
    struct Row
    {
        float sliderPos, centre;
    };
    const Row rows[] = { { -50.0f, 18.0f }, { 10.0f, 18.0f },   { 17.9f, 18.0f },   { 18.0f, 18.0f },
                         { 60.0f, 60.0f },  { 102.0f, 102.0f }, { 110.0f, 102.0f }, { 500.0f, 102.0f } };

    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (kelm::linearThumbCentre (10.0f, 100.0f, 8.0f, row.sliderPos), row.centre)
            << "sliderPos " << row.sliderPos;
}

TEST (LinearSlider, TrackFillAndThumbFollowTheHeight)
{
    // 100 × 20 at (10, 5): track 12 thick, thumb radius 8.
    const auto shape = kelm::linearSliderShape (10.0f, 5.0f, 100.0f, 20.0f, 60.0f);

    expectRect (shape.track, 10.0f, 9.0f, 100.0f, 12.0f);
    expectRect (shape.valueFill, 10.0f, 9.0f, 50.0f, 12.0f);
    EXPECT_FLOAT_EQ (shape.trackCorner, 6.0f);
    expectRect (shape.thumb, 52.0f, 7.0f, 16.0f, 16.0f);

    // At the very start the fill is empty and the thumb is held off the end.
    const auto atStart = kelm::linearSliderShape (10.0f, 5.0f, 100.0f, 20.0f, 10.0f);
    EXPECT_FLOAT_EQ (atStart.valueFill.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ (atStart.thumb.getX(), 10.0f);
}

TEST (RotarySlider, CentreMarkAndPointerAtTwelveOClockHalfwayRound)
{
    // 60 × 60: bounds (4, 4, 52, 52), radius 26, line 4.16, arc radius 23.92.
    const auto shape =
        kelm::rotarySliderShape (0.0f, 0.0f, 60.0f, 60.0f, 0.5f, -135.0f * degree, 135.0f * degree);

    expectPoint (shape.centre, 30.0f, 30.0f);
    EXPECT_NEAR (shape.radius, 26.0f, tolerance);
    EXPECT_NEAR (shape.lineWidth, 4.16f, tolerance);
    EXPECT_NEAR (shape.arcRadius, 23.92f, tolerance);
    EXPECT_NEAR (shape.toAngle, 0.0f, tolerance);

    // From the arc's outer edge to a line width inside its centre line.
    expectPoint (shape.centreMark.getStart(), 30.0f, 4.0f);
    expectPoint (shape.centreMark.getEnd(), 30.0f, 10.24f);

    // Width 2.6, from the arc's inner edge (21.84 out) 0.65 of the way in.
    expectRect (shape.pointer, -1.3f, -21.84f, 2.6f, 14.196f);
    EXPECT_NEAR (shape.pointerCorner, 1.3f, tolerance);
    expectPoint (juce::Point<float> (0.0f, -21.84f).transformedBy (shape.pointerTransform), 30.0f, 8.16f);
}

TEST (RotarySlider, PointerTurnsToTheValueAndSmallDialsKeepTheirMinimumWidths)
{
    // A quarter of the way from -135° to +135° is -67.5°.
    const auto shape =
        kelm::rotarySliderShape (10.0f, 20.0f, 28.0f, 40.0f, 0.25f, -135.0f * degree, 135.0f * degree);
    EXPECT_NEAR (shape.toAngle, -67.5f * degree, tolerance);

    // 28 × 40 at (10, 20): bounds (14, 24, 20, 32), radius 10; 1.6 and 1.0 are below the minimums.
    expectPoint (shape.centre, 24.0f, 40.0f);
    EXPECT_FLOAT_EQ (shape.lineWidth, 3.0f);
    EXPECT_FLOAT_EQ (shape.pointer.getWidth(), 2.5f);

    // The pointer's far end lies on the line from the centre towards the value.
    const auto tip = juce::Point<float> (0.0f, -7.0f).transformedBy (shape.pointerTransform);
    const auto expected = kelm::pointAtAngle (shape.centre, 7.0f, shape.toAngle);
    expectPoint (tip, expected.x, expected.y);
    EXPECT_LT (tip.x, shape.centre.x); // up and to the left
    EXPECT_LT (tip.y, shape.centre.y);

    // An area smaller than the insets leaves no negative size.
    EXPECT_FLOAT_EQ (kelm::rotarySliderShape (0.0f, 0.0f, 6.0f, 6.0f, 0.0f, 0.0f, 1.0f).radius, 0.0f);
}

TEST (ButtonSymbols, ZeroIsACircleWithARisingSlash)
{
    const auto zero = kelm::zeroSymbol (30.0f, 30.0f);

    expectPoint (zero.centre, 15.0f, 15.0f);
    EXPECT_NEAR (zero.radius, 8.25f, tolerance);
    EXPECT_NEAR (zero.lineWidth, 3.0f, tolerance);
    expectPoint (zero.slash.getStart(), 8.18550f, 21.81450f);
    expectPoint (zero.slash.getEnd(), 21.81450f, 8.18550f);
}

TEST (ButtonSymbols, DeltaStandsOnItsBaseAroundTheCentre)
{
    // 40 × 30: side 30, size 16.5, half base 10.23.
    const auto delta = kelm::deltaSymbol (40.0f, 30.0f);

    expectPoint (delta.apex, 20.0f, 6.75f);
    expectPoint (delta.baseRight, 30.23f, 23.25f);
    expectPoint (delta.baseLeft, 9.77f, 23.25f);
    EXPECT_NEAR (delta.lineWidth, 3.0f, tolerance);

    // Small buttons keep a visible line.
    EXPECT_FLOAT_EQ (kelm::deltaSymbol (10.0f, 10.0f).lineWidth, 1.5f);
    EXPECT_FLOAT_EQ (kelm::zeroSymbol (10.0f, 12.0f).lineWidth, 1.5f);
}

TEST (ButtonSymbols, PowerSymbolsStemRisesThroughTheArcsGap)
{
    // 60 × 40: side 40, size 26, line 3.12.
    const auto power = kelm::powerSymbol (60.0f, 40.0f);

    expectPoint (power.centre, 30.0f, 20.0f);
    EXPECT_NEAR (power.radius, 13.0f, tolerance);
    EXPECT_NEAR (power.lineWidth, 3.12f, tolerance);
    expectPoint (power.stem.getStart(), 30.0f, 4.92f);
    expectPoint (power.stem.getEnd(), 30.0f, 18.7f);

    // The gap is symmetric about twelve o'clock.
    EXPECT_NEAR (power.arcStart + power.arcEnd, juce::MathConstants<float>::twoPi, 1.0e-5f);
    EXPECT_FLOAT_EQ (kelm::powerSymbol (8.0f, 8.0f).lineWidth, 1.5f);
}

TEST (ButtonSymbols, TextShowsOnlyWhenItsBoxHasBothSides)
{
    struct Row
    {
        juce::Rectangle<float> box;
        bool shows;
    };
    const Row rows[] = { { { 0.0f, -26.0f, 15.0f, 30.0f }, true },
                         { {}, false },
                         { { 0.0f, -26.0f, 0.0f, 30.0f }, false },
                         { { 0.0f, 0.0f, 15.0f, 0.5f }, false },
                         { { 0.0f, 0.0f, 0.51f, 0.51f }, true } };

    for (const auto& row : rows)
        EXPECT_EQ (kelm::textBoxShowsText (row.box), row.shows) << row.box.toString();
}

TEST (SymbolLabels, OneCharacterIsASymbolAndShrinksOnlyWhenTooWide)
{
    EXPECT_TRUE (kelm::isSymbolLabel (juce::String::fromUTF8 ("\xf0\x9f\x93\x9a"))); // one code point
    EXPECT_TRUE (kelm::isSymbolLabel ("P"));
    EXPECT_FALSE (kelm::isSymbolLabel ("Link"));
    EXPECT_FALSE (kelm::isSymbolLabel ({}));

    struct Row
    {
        float height, textWidth, buttonWidth, expected;
    };
    for (const auto& row : { Row{ 27.0f, 20.0f, 28.0f, 27.0f }, Row{ 27.0f, 27.0f, 28.0f, 24.0f },
                             Row{ 16.0f, 0.0f, 28.0f, 16.0f }, Row{ 27.0f, 27.0f, 2.0f, 0.0f } })
        EXPECT_FLOAT_EQ (kelm::fittedSymbolHeight (row.height, row.textWidth, row.buttonWidth), row.expected)
            << row.textWidth << " in " << row.buttonWidth;
}

TEST (AlertIcon, StaysInItsColumnBesideTheTextAndNoTallerThanIt)
{
    struct Case
    {
        int textHeight, side;
    };
    const Case cases[] = { { 0, 0 }, { 24, 24 }, { 56, 56 }, { 57, 56 }, { 400, 56 }, { -5, 0 } };
    for (const auto& c : cases)
    {
        const auto area = kelm::alertIconArea (c.textHeight);
        EXPECT_EQ (area, juce::Rectangle<int> (kelm::alertIconMargin, kelm::alertTextTop, c.side, c.side))
            << c.textHeight;
        EXPECT_LE (area.getRight(), kelm::alertIconColumn - kelm::alertIconMargin);
        EXPECT_LE (area.getBottom(), kelm::alertTextTop + std::max (0, c.textHeight)) << "below the text";
    }
}

TEST (Contrast, RatioFollowsTheRelativeLuminanceOfBothColours)
{
    struct Case
    {
        juce::uint32 a, b;
        float ratio;
    };
    // Black on white is the largest; #767676 is the lightest grey that still reads at 4.5
    // on white, #777777 the first that does not.
    const Case cases[] = { { 0xff000000, 0xffffffff, 21.0f },
                           { 0xffffffff, 0xffffffff, 1.0f },
                           { 0xff767676, 0xffffffff, 4.54f },
                           { 0xff777777, 0xffffffff, 4.48f },
                           { 0xffff0000, 0xff000000, 5.25f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (kelm::contrastRatio (juce::Colour (c.a), juce::Colour (c.b)), c.ratio, 0.01f)
            << std::hex << c.a << " on " << c.b;
        EXPECT_FLOAT_EQ (kelm::contrastRatio (juce::Colour (c.a), juce::Colour (c.b)),
                         kelm::contrastRatio (juce::Colour (c.b), juce::Colour (c.a)));
    }
    // Alpha plays no part: the colours are taken as drawn.
    EXPECT_FLOAT_EQ (kelm::relativeLuminance (juce::Colour (0x00ffffff)), 1.0f);
}
