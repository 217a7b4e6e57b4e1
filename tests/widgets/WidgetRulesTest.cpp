/*
 * Table-driven tests of the pure helpers behind the widgets. They cover step picking, the value
 * and mix texts, drag proportion, thumb hover geometry and dialog placement. Each loop compares a
 * helper's result with its row and prints the inputs on failure, so a failing row can be found
 * without a debugger.
 */
#include "editor/widgets/WidgetRules.h"
#include "editor/widgets/DialogPlacement.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelm::widgets;

TEST (StepUnderX, PicksTheNearestStepAcrossTheWidth)
{
    struct Case
    {
        double x, width;
        int numSteps, step;
    };

    // At 140 px and 7 steps the spacing is 140 / 6 ≈ 23.3, so x 70 lands on step 3. At 120 px the
    // spacing is 20: x 10 is 0.5 and rounds up to 1, while x 9 is 0.45 and gives 0. A zero width,
    // a single step or a step count below one all give 0.
    const Case cases[] = {
        { 70, 140, 7, 3 },                                         // middle
        { -5, 140, 7, 0 },                                         // left of the track
        { 200, 140, 7, 6 },                                        // right of the track
        { 0, 140, 7, 0 },   { 140, 140, 7, 6 }, { 10, 120, 7, 1 }, // exactly half a step rounds up
        { 9, 120, 7, 0 },   { 50, 100, 2, 1 },  { 70, 0, 7, 0 },   // no width
        { 70, 140, 1, 0 },                                         // a single step
        { 70, 140, 0, 0 },                                         // no steps at all
        { 70, 140, -3, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stepUnderX (c.x, c.width, c.numSteps), c.step)
            << "x " << c.x << ", width " << c.width << ", steps " << c.numSteps;
}

TEST (ValueText, FormatsDecibelsBalanceAndPlainValues)
{
    struct Case
    {
        std::string (*format) (double);
        double value;
        const char* text;
    };

    // Decibels are 20·log10: 0.5 gives -6.0, and 0.0011 gives -59.2. 0.001, which is -60, and
    // anything below it read as -inf. Balance rounds the percentage half away from zero, so
    // |value| under 0.005 reads "0". Plain values show two decimals.
    const Case cases[] = {
        { decibelText, 0.001, "-inf dB" }, { decibelText, 0.0, "-inf dB" },
        { decibelText, -1.0, "-inf dB" },  { decibelText, 0.0011, "-59.2 dB" },
        { decibelText, 1.0, "0.0 dB" },    { decibelText, 2.0, "6.0 dB" },
        { decibelText, 0.5, "-6.0 dB" },   { balanceText, -0.004, "0" },
        { balanceText, 0.004, "0" },       { balanceText, -0.35, "35% L" },
        { balanceText, 0.5, "50% R" },     { balanceText, 0.005, "1% R" }, // halves away from zero
        { balanceText, -0.005, "1% L" },   { balanceText, -1.0, "100% L" },
        { plainValueText, 0.5, "0.50" },   { plainValueText, 0.734, "0.73" },
        { plainValueText, -1.0, "-1.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << "value " << c.value;
}

TEST (ValueText, TheMixReadsAsAPercentageAndSaysWhatItWeighsInMidSide)
{
    struct Case
    {
        double mix;
        bool midSide;
        const char* text;
    };
    // The mix is shown as a rounded percentage clamped to 0 … 100, and mid/side adds "sides".
    const Case cases[] = {
        { 0.3, false, "30 %" },     { 0.7, true, "70 % sides" },  { 1.0, false, "100 %" },
        { 0.0, true, "0 % sides" }, { 0.005, false, "1 %" },      { 0.004, false, "0 %" },
        { -0.2, false, "0 %" },     { 1.5, true, "100 % sides" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mixText (c.mix, c.midSide), c.text) << c.mix << (c.midSide ? " M/S" : " L/R");
}

TEST (DragRule, AFineDragMovesATenthFromTheFirstPixel)
{
    struct Case
    {
        DragAxes axes;
        double dx, dy;
        bool fine;
        double proportion;
    };
    // 250 pixels cover the range, as for the knobs.
    const Case cases[] = {
        { DragAxes::both, 1.0, 0.0, false, 1.0 / 250.0 },
        { DragAxes::both, 1.0, 0.0, true, 0.1 / 250.0 },
        { DragAxes::both, 0.0, -1.0, true, 0.1 / 250.0 },
        { DragAxes::both, 3.0, 1.0, false, 2.0 / 250.0 },
        { DragAxes::horizontal, 2.0, -9.0, false, 2.0 / 250.0 },
        { DragAxes::vertical, 9.0, 2.0, true, -0.2 / 250.0 },
        { DragAxes::both, 0.0, 0.0, true, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (dragProportion (dragPixels (c.axes, c.dx, c.dy), 250.0, c.fine), c.proportion)
            << c.dx << ", " << c.dy;
    EXPECT_EQ (dragProportion (5.0, 0.0, false), 0.0) << "no pixels for the range";
}

TEST (HoverRule, ThumbProportionClampsAndCentresAnEmptyRange)
{
    // Values outside the range clamp to 0 or 1. In range, the given proportion (0.7) is returned
    // unchanged. An empty or inverted range centres at 0.5.
    EXPECT_EQ (thumbProportion (-1.0, 0.0, 1.0, 0.7), 0.0);
    EXPECT_EQ (thumbProportion (2.0, 0.0, 1.0, 0.7), 1.0);
    EXPECT_EQ (thumbProportion (0.4, 0.0, 1.0, 0.7), 0.7); // the slider's own (skewed) mapping
    EXPECT_EQ (thumbProportion (1.0, 1.0, 1.0, 0.0), 0.5);
    EXPECT_EQ (thumbProportion (1.0, 2.0, 1.0, 0.0), 0.5);
}

TEST (HoverRule, ThumbPositionRunsUpwardForVerticalTravelAndIsZeroWithoutATrack)
{
    // Horizontal travel gives 10 + 100 × 0.25 = 35. Vertical counts from the bottom: 10 + 100 ×
    // 0.75 = 85.
    EXPECT_DOUBLE_EQ (thumbPosition (ThumbTravel::horizontal, 10.0, 100.0, 0.25), 35.0);
    EXPECT_DOUBLE_EQ (thumbPosition (ThumbTravel::vertical, 10.0, 100.0, 0.25), 85.0);
    EXPECT_DOUBLE_EQ (thumbPosition (ThumbTravel::none, 10.0, 100.0, 0.25), 0.0);
}

TEST (HoverRule, NearMeansWithinHalfTheHeight)
{
    // Near means |x − thumb| ≤ height / 2: 10 ≤ 10 passes and 11 fails. A height of 15 allows 7.5,
    // and a zero height allows only the exact point.
    EXPECT_TRUE (isNearThumb (60, 50.0, 20));
    EXPECT_TRUE (isNearThumb (40, 50.0, 20));
    EXPECT_FALSE (isNearThumb (61, 50.0, 20));
    EXPECT_TRUE (isNearThumb (57, 50.0, 15)); // 7 <= 7.5
    EXPECT_FALSE (isNearThumb (58, 50.0, 15));
    EXPECT_TRUE (isNearThumb (0, 0.0, 0));
    EXPECT_FALSE (isNearThumb (1, 0.0, 0));
}

TEST (DialogRules, DialogsOpenCentredOnTheEditorAndInsideTheDisplay)
{
    const juce::Rectangle<int> area (0, 30, 1920, 1050); // below a 30 px panel
    const juce::Point<int> size (400, 200);
    struct Row
    {
        const char* situation;
        juce::Rectangle<int> editor, area;
        juce::Point<int> size;
        juce::Rectangle<int> expected;
    };
    // The editor's centre (710, 418) puts the dialog at (510, 318). Clamping to the right edge
    // gives 1920 − 400 = 1520, and to the bottom 1080 − 200 = 880. On the left display the centre
    // is (−890, 518), so the dialog sits at (−1090, 418).
    const Row rows[] = {
        { "centred on the editor", { 100, 100, 1220, 636 }, area, size, { 510, 318, 400, 200 } },
        { "editor off the left and top", { -1000, -600, 1220, 636 }, area, size, { 0, 30, 400, 200 } },
        { "editor off the right and bottom", { 1500, 900, 1220, 636 }, area, size, { 1520, 880, 400, 200 } },
        { "taller than the display: top at the area's top",
          { 100, 100, 1220, 636 },
          area,
          { 400, 2000 },
          { 510, 30, 400, 2000 } },
        { "wider than the display: left at the area's left",
          { 100, 100, 1220, 636 },
          area,
          { 3000, 200 },
          { 0, 318, 3000, 200 } },
        { "a second display to the left",
          { -1500, 200, 1220, 636 },
          { -1920, 0, 1920, 1080 },
          size,
          { -1090, 418, 400, 200 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (dialogPlacement (row.editor, row.area, row.size), row.expected) << row.situation;
}
