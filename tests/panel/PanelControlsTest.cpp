/*
 * Pins the panel's control layout, text legibility and the delta button's behaviour.
 * layoutControls is checked against full tables of expected rectangles at two sizes. The
 * design-size boxes and every text style are then checked against the font and minimum cap
 * heights. nextDeltaValue, deltaFace and deltaTooltip are checked as pure functions of the value,
 * channel, link state and mode.
 */
#include "editor/panel/PanelControls.h"
#include "editor/panel/PanelText.h"

#include <gtest/gtest.h>

namespace
{
// The glyphs are built from UTF-8 explicitly, so the comparison does not depend on how a plain
// char literal would be read.
const juce::String deltaGlyph = juce::String::fromUTF8 ("Δ");
const juce::String zeroGlyph = juce::String::fromUTF8 ("Ø");

TEST (PanelControls, LayoutFollowsThePanelSize)
{
    struct Row
    {
        int width, height;
        // Expected boxes are written as x, y, width, height.
        juce::Rectangle<int> tabA, tabB, deltaA, modeA, deltaB, modeB, link, mix, mixLeft, mixRight, ms,
            graph;
    };
    // The design size, then an odd size where 3H/4 and 3(H/4) part ways.
    const Row rows[] = {
        { 1220,
          520,
          { 7, 116, 44, 28 },
          { 7, 376, 44, 28 },
          { 1073, 16, 44, 44 },
          { 1073, 66, 44, 44 },
          { 1073, 410, 44, 44 },
          { 1073, 460, 44, 44 },
          { 1048, 179, 94, 28 },
          { 1048, 213, 94, 94 },
          { 1048, 303, 47, 22 },
          { 1095, 303, 47, 22 },
          { 1048, 326, 94, 28 },
          { 58, 0, 962, 520 } },
        { 900,
          522,
          { 7, 116, 44, 28 },
          { 7, 377, 44, 28 },
          { 753, 16, 44, 44 },
          { 753, 66, 44, 44 },
          { 753, 412, 44, 44 },
          { 753, 462, 44, 44 },
          { 728, 180, 94, 28 },
          { 728, 214, 94, 94 },
          { 728, 304, 47, 22 },
          { 775, 304, 47, 22 },
          { 728, 327, 94, 28 },
          { 58, 0, 642, 522 } },
    };

    // At height 522, tab B centres on 377 + 14 = 391, which is 3·522/4 rounded down; 3·(522/4)
    // would give 390. At 520 both give 390 (376 + 14).
    for (const auto& row : rows)
    {
        const auto layout = kelm::panel::layoutControls (row.width, row.height);
        // Tags each failure with the width of the row being checked.
        SCOPED_TRACE (row.width);
        EXPECT_EQ (layout.tabA, row.tabA);
        EXPECT_EQ (layout.tabB, row.tabB);
        EXPECT_EQ (layout.deltaA, row.deltaA);
        EXPECT_EQ (layout.modeA, row.modeA);
        EXPECT_EQ (layout.deltaB, row.deltaB);
        EXPECT_EQ (layout.modeB, row.modeB);
        EXPECT_EQ (layout.link, row.link);
        EXPECT_EQ (layout.mix, row.mix);
        EXPECT_EQ (layout.mixLeft, row.mixLeft);
        EXPECT_EQ (layout.mixRight, row.mixRight);
        EXPECT_EQ (layout.ms, row.ms);
        EXPECT_EQ (layout.graph, row.graph);
    }
}

// Capitals and figures stay at least 8 px tall on screen at the smallest editor scale,
// in every text style of the panel, and each text's box holds its font.
TEST (PanelText, EveryStyleIsLegibleAtTheSmallestScale)
{
    // Each style's cap height, at the smallest UI scale, must reach minTextCapPixels.
    for (const auto& style : kelm::panel::textStyles)
        EXPECT_GE (kelm::panel::capPixelsOnScreen (style, kelm::minUiScale), kelm::panel::minTextCapPixels)
            << style.what << ": " << style.fontHeight << " high in the design";

    // The framework's text button draws inside a 4 px margin top and bottom.
    constexpr int buttonTextMargin = 4;
    const auto layout = kelm::panel::layoutControls (1220, 520);
    // After the 4 px margins each side, the shortest box (a 28 px tab) leaves 20 px, which must
    // hold buttonFontHeight.
    for (const auto& box : { layout.tabA, layout.link, layout.ms, layout.modeA })
        EXPECT_GE (static_cast<float> (box.getHeight() - 2 * buttonTextMargin), kelm::panel::buttonFontHeight)
            << box.toString();
    // At the design size the 22 px caption boxes must hold the caption font.
    EXPECT_GE (static_cast<float> (layout.mixLeft.getHeight()), kelm::panel::captionFontHeight);

    // The captions lie between the knob's arc and the M/S switch.
    EXPECT_LE (layout.mixLeft.getBottom(), layout.ms.getY());
    // The knob box ends at 213 + 94 = 307 and the captions start at 303, so captionRise must allow
    // at least 4 px of overlap; the captions end at 325, above the M/S switch at 326.
    EXPECT_GE (layout.mixLeft.getY(), layout.mix.getBottom() - kelm::panel::captionRise);
}

TEST (PanelControls, DeltaClicksCycleAndFacesFollowTheValue)
{
    struct Next
    {
        int current;
        bool midSide;
        int next;
    };
    // L/R cycles 0 → 1 → 2 → 0. M/S never reaches 2: from 1, and from a 2 left over from L/R, it
    // goes back to 0.
    for (const auto& row : { Next{ 0, false, 1 }, Next{ 1, false, 2 }, Next{ 2, false, 0 },
                             Next{ 0, true, 1 }, Next{ 1, true, 0 }, Next{ 2, true, 0 } })
        EXPECT_EQ (kelm::panel::nextDeltaValue (row.current, row.midSide), row.next)
            << row.current << (row.midSide ? " M/S" : " L/R");

    struct Face
    {
        int value;
        const juce::String& text;
        bool lit;
    };
    // Values up to 0 show an unlit Δ, 1 shows a lit Δ, and 2 or more shows a lit Ø, so
    // out-of-range values still get a face.
    for (const auto& row :
         { Face{ -1, deltaGlyph, false }, Face{ 0, deltaGlyph, false }, Face{ 1, deltaGlyph, true },
           Face{ 2, zeroGlyph, true }, Face{ 5, zeroGlyph, true } })
    {
        const auto face = kelm::panel::deltaFace (row.value);
        EXPECT_EQ (juce::String::fromUTF8 (face.text), row.text) << row.value;
        EXPECT_EQ (face.lit, row.lit) << row.value;
    }
}

TEST (PanelControls, DeltaTooltipsNameTheChannelUnlessLinked)
{
    struct Row
    {
        int channel;
        bool linked, midSide;
        const char* text;
    };
    // Linked tooltips drop the channel name and say both channels. Channel 1 is named R in L/R and
    // S in M/S, and M/S omits the polarity flip, as nextDeltaValue never reaches 2 there.
    for (const auto& row :
         { Row{ 0, true, false,
                "click to cycle — delta monitor / polarity flip (both channels). Double-click to reset." },
           Row{ 0, false, false,
                "Ch L: click to cycle — delta monitor / polarity flip. Double-click to reset." },
           Row{ 1, false, false,
                "Ch R: click to cycle — delta monitor / polarity flip. Double-click to reset." },
           Row{ 1, false, true, "Ch S: click to cycle — delta monitor. Double-click to reset." } })
        EXPECT_EQ (kelm::panel::deltaTooltip (row.channel, row.linked, row.midSide),
                   juce::String::fromUTF8 (row.text));
}

} // namespace
