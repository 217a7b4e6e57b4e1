/*
 * Checks the pure geometry behind the editor's graph panel: how a panel size becomes a cell and a
 * plot, how frequency, level and Q map onto pixels, and where bells, labels, grid lines, readouts
 * and branding land. Every case builds a Layout with layoutForPanel and passes it to free mapping
 * functions. One fixed 858 × 301 layout serves most expectations, so the worked numbers trace
 * through it. Later cases reuse earlier mappings, such as frequencyToX for handle and grid
 * positions, so changing an axis moves many expectations at once. Label colours are checked
 * against Palette entries using the look rules' contrast limit.
 */
#include "editor/panel/GraphGeometry.h"

#include "editor/look/LookRules.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kelm::graph;

namespace
{
// A panel 858 × 301: cell 600 wide from x 58, plot 580 wide from x 68 to 648, the cell's
// right edge at 658. The odd height puts the 0 dB line at 150 while a half-height is 150.5.
const Layout graph = layoutForPanel (858, 301);
// Row of the 0 dB line, a whole pixel for the odd height 301; ±15 dB lie a half-height above and
// below it.
constexpr float centre = 150.0f;
// Half the panel height, 301 / 2; +15 dB therefore lands at 150 − 150.5 = −0.5, half a pixel above
// the top.
constexpr float half = 150.5f;

// Rounds to the nearest whole pixel, halves away from zero, to match label boxes placed on rounded
// axis positions.
int pixel (float v)
{
    return static_cast<int> (std::lround (v));
}
} // namespace

TEST (GraphLayout, CellAndPlotFollowThePanelSize)
{
    // The cell spans x 58 to 658, and the plot is inset 10 px on each side of it; both run the
    // full panel height.
    EXPECT_EQ (graph.cell(), juce::Rectangle<int> (58, 0, 600, 301));
    EXPECT_EQ (graph.plot(), juce::Rectangle<int> (68, 0, 580, 301));
    EXPECT_EQ (graph.plotRight(), 648);
    EXPECT_EQ (graph.cellRight(), 658);
    EXPECT_EQ (graph.centreY(), centre);
    EXPECT_EQ (graph.halfHeight(), half);

    // A cell narrower than both insets keeps a plot of no width, and is still drawn.
    const auto narrow = layoutForPanel (270, 100);
    // Panel 270 leaves a cell narrower than the two 10 px insets: plotWidth is held at 0, axisSpan
    // reports the unclamped −8, and the layout still counts as non-empty.
    EXPECT_FALSE (narrow.isEmpty());
    EXPECT_EQ (narrow.plotWidth(), 0);
    EXPECT_EQ (narrow.axisSpan(), -8.0f);

    // Width 258 or less, or zero height, yields an empty layout.
    EXPECT_TRUE (layoutForPanel (258, 100).isEmpty());
    EXPECT_TRUE (layoutForPanel (200, 100).isEmpty());
    EXPECT_TRUE (layoutForPanel (858, 0).isEmpty());
}

TEST (GraphAxes, FrequencyAxisSpansThePlotLogarithmically)
{
    struct Case
    {
        float freq, x;
    };
    // x = 68 + log10(f / 20) / 3 × 580, i.e. three decades over 580 px. For example, 200 Hz is one
    // decade in, giving 68 + 193.333 = 261.333, and 632.456 Hz, half-way in log terms, lands at
    // 358. Frequencies outside 20 Hz…20 kHz clamp to the plot's ends.
    const Case cases[] = {
        { 20.0f, 68.0f },     { 20000.0f, 648.0f }, { 632.456f, 358.0f }, // the geometric mean in the middle
        { 200.0f, 261.333f }, { 10.0f, 68.0f },                           // below 20 Hz sits on 20 Hz
        { 0.0f, 68.0f },      { 40000.0f, 648.0f },                       // above 20 kHz on 20 kHz
    };
    for (const auto& c : cases)
        EXPECT_NEAR (frequencyToX (graph, c.freq), c.x, 0.01f) << c.freq << " Hz";

    // A round trip through the inverse must return each x, fractional ones included, to within a
    // thousandth of a pixel.
    for (float x : { 68.0f, 100.5f, 358.0f, 600.0f, 648.0f })
        EXPECT_NEAR (frequencyToX (graph, xToFrequency (graph, x)), x, 1.0e-3f) << "x " << x;

    // The inverse runs on past the plot, unlike the forward mapping.
    EXPECT_NEAR (xToFrequency (graph, 58.0f), 20.0f * std::pow (10.0f, -30.0f / 580.0f), 1.0e-3f);
    // Panel 278 leaves a plot with zero span; the inverse then gives the same value as at the
    // plot's left edge of the main layout, 20 Hz.
    EXPECT_EQ (xToFrequency (layoutForPanel (278, 100), 100.0f), xToFrequency (graph, 68.0f)); // no span
}

TEST (GraphAxes, LevelAxisPutsFifteenDecibelsAHalfHeightFromTheWholePixelCentre)
{
    struct Case
    {
        float db, y;
    };
    // y = centre − dB / 15 × half, so +6 dB is 6 / 15 × 150.5 = 60.2 px above centre and −12 dB
    // lies 0.8 of a half-height below.
    const Case cases[] = { { 0.0f, centre },
                           { 15.0f, centre - half },
                           { -15.0f, centre + half },
                           { 6.0f, centre - 60.2f },
                           { -12.0f, centre + 0.8f * half } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (levelToY (graph, c.db), c.y) << c.db << " dB";

    // A level handle combines both axes: 20 kHz sits on the plot's right edge at 648, and −15 dB
    // at 300.5, half a pixel above the panel's 301 bottom.
    EXPECT_EQ (levelHandle (graph, 20000.0f, -15.0f), juce::Point<float> (648.0f, centre + half));
}

TEST (GraphHandles, PassHandleHeightShowsTheQ)
{
    struct Case
    {
        float q, y;
        const char* what;
    };
    // Q is first clamped to 0.3…10. The handle then moves log10(Q / 0.707) / log10(10 / 0.707) of
    // a half-height from centre. Q 2 rises (0.30103 + 0.15058) / 1.15058 of it, and Q 0.3 falls
    // about 0.3236. Q 10 would land at −0.5, so the result is held at 0, inside the cell.
    const Case cases[] = {
        { 0.707f, centre, "0.707 on the 0 dB line" },
        { 10.0f, 0.0f, "10 a half-height up, kept inside the cell" },
        { 40.0f, 0.0f, "above 10 held at the top" },
        { 0.3f, centre + 0.32362f * half, "0.3 about a third of a half-height down" },
        { 0.05f, centre + 0.32362f * half, "below 0.3 held with 0.3" },
        { 0.0f, centre + 0.32362f * half, "no Q at all" },
        { 2.0f, centre - (0.30103f + 0.15058f) / 1.15058f * half, "between" },
    };
    for (const auto& c : cases)
    {
        const auto p = passHandle (graph, 1000.0f, c.q);
        EXPECT_NEAR (p.y, c.y, 0.01f) << c.what;
        // The handle's x is the plain frequency mapping, whatever the Q.
        EXPECT_FLOAT_EQ (p.x, frequencyToX (graph, 1000.0f));
    }

    // An even height puts Q 10 exactly on the top edge without needing the clamp.
    EXPECT_NEAR (passHandle (layoutForPanel (858, 300), 20.0f, 10.0f).y, 0.0f, 1.0e-4f);
}

TEST (GraphBell, HalfWidthGrowsWithLowQTowardsAnArmLimitedByTheCellEdges)
{
    struct Case
    {
        float x, q, halfWidth;
        const char* what;
    };
    // Half-width runs from 14 px at Q 17.31 or above to an arm at Q 0.3 or below, interpolated in
    // log Q. Q 2.2788 is √(0.3 × 17.31), the geometric middle, so it gives half the spread. The
    // arm is a third of the distance to the nearer cell edge, less 8. At 358 both edges are 300
    // away, giving (300 − 8) / 3; at 600 the right edge is 58 away. At 80 the left edge is only 22
    // away, which would give under 5, yet the arm stays 15.
    const Case cases[] = {
        { 358.0f, 17.31f, 14.0f, "narrowest bell" },
        { 358.0f, 40.0f, 14.0f, "Q beyond the top" },
        { 358.0f, 0.3f, (300.0f - 8.0f) / 3.0f, "widest bell in the middle of the cell" },
        { 358.0f, 0.1f, (300.0f - 8.0f) / 3.0f, "Q beneath the bottom" },
        { 600.0f, 0.3f, (58.0f - 8.0f) / 3.0f, "near the right edge" },
        { 80.0f, 0.3f, 15.0f, "at the left edge the arm stays 15" },
        { 358.0f, 2.2788f, 14.0f + 0.5f * ((300.0f - 8.0f) / 3.0f - 14.0f), "half spread" },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (bellHalfWidth (graph, c.x, c.q), c.halfWidth, 0.01f) << c.what;
}

TEST (GraphBell, BandIsCutToThePlot)
{
    const float h = 301.0f;
    // The band has its own spread: 4 px either side at Q 17.31, growing to 0.45 of the plot width
    // plus 4, i.e. 265 px, at Q 0.3. It is then intersected with the plot 68…648 over the full 301
    // height. A band entirely outside the plot, such as 26…34, comes back empty, with zero width
    // and height.
    const float wide = 0.45f * 580.0f + 4.0f; // half-width at Q 0.3
    struct Case
    {
        float x, q;
        juce::Rectangle<float> band;
        const char* what;
    };
    const Case cases[] = {
        { 358.0f, 17.31f, { 354.0f, 0.0f, 8.0f, h }, "narrowest: four pixels either side" },
        { 358.0f, 0.3f, { 358.0f - wide, 0.0f, 2.0f * wide, h }, "widest, still inside" },
        { 100.0f, 0.3f, { 68.0f, 0.0f, 100.0f + wide - 68.0f, h }, "cut on the left" },
        { 640.0f, 0.3f, { 640.0f - wide, 0.0f, 648.0f - 640.0f + wide, h }, "cut on the right" },
        { 30.0f, 17.31f, {}, "wholly left of the plot" },
        { 660.0f, 17.31f, {}, "wholly right of the plot" },
    };
    for (const auto& c : cases)
    {
        const auto band = bellBand (graph, c.x, c.q);
        EXPECT_NEAR (band.getX(), c.band.getX(), 1.0e-3f) << c.what;
        EXPECT_NEAR (band.getWidth(), c.band.getWidth(), 1.0e-3f) << c.what;
        EXPECT_EQ (band.getHeight(), c.band.getHeight()) << c.what;
    }
}

TEST (GraphLabels, TicksAndLevelLabelsSitOnTheirAxisPositions)
{
    // In the 580 px plot 20 kHz's label would start right of the plot and is left out.
    struct Tick
    {
        const char* label;
        float freq;
    };
    // Candidates run from 20 Hz to 10 kHz. Each label box starts 3 px right of its tick, rounded,
    // and is 36 × 24 at y 274. Each tick is a 1 × 5 bar from y 296 down to the bottom at 301.
    const Tick tickRows[] = { { "20", 20.0f },   { "50", 50.0f },   { "100", 100.0f },
                              { "200", 200.0f }, { "500", 500.0f }, { "1k", 1000.0f },
                              { "2k", 2000.0f }, { "5k", 5000.0f }, { "10k", 10000.0f } };
    const auto ticks = frequencyTicks (graph);
    ASSERT_EQ (ticks.count, static_cast<int> (std::size (tickRows)));
    for (size_t i = 0; i < std::size (tickRows); ++i)
    {
        const auto& tick = ticks.ticks[i];
        // The log mapping is written out here, so the expected positions don't rely on
        // frequencyToX.
        const float x = 68.0f + std::log10 (tickRows[i].freq / 20.0f) / 3.0f * 580.0f;
        EXPECT_STREQ (tick.label, tickRows[i].label);
        EXPECT_EQ (tick.labelBox, juce::Rectangle<int> (pixel (x + 3.0f), 274, 36, 24)) << tick.label;
        EXPECT_NEAR (tick.tick.getX(), x, 1.0e-3f) << tick.label;
        EXPECT_EQ (tick.tick.withX (0.0f), juce::Rectangle<float> (0.0f, 296.0f, 1.0f, 5.0f));
    }

    struct Level
    {
        const char* label;
        float k;
    };
    // k is the offset in half-heights from centre: −12 dB lies 0.8 below and +12 dB 0.8 above.
    const Level levelRows[] = { { "-12", 0.8f }, { "-6", 0.4f }, { "+6", -0.4f }, { "+12", -0.8f } };
    const auto labels = levelLabels (graph);
    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_STREQ (labels[i].label, levelRows[i].label);
        // Level boxes are 40 × 24, start at x 604 (44 px left of the plot's right edge) and are
        // centred on their level row by the 12 px offset.
        EXPECT_EQ (labels[i].box,
                   juce::Rectangle<int> (604, pixel (centre + levelRows[i].k * half - 12.0f), 40, 24))
            << labels[i].label;
    }
}

// Whatever the panel's width, the labels kept lie inside the plot and apart from each
// other, on screen at every editor scale; a narrow plot drops labels instead of crowding.
TEST (GraphLabels, KeptLabelsLieInsideThePlotApartAtEveryScale)
{
    // Editor scales at which every box is checked after mapping into screen coordinates as floats.
    const float scales[] = { 0.75f, 1.0f, 1.5f, 2.0f };
    // Starts at the candidate count, so any width that drops a label lowers it.
    int fewest = numFrequencyLabelCandidates;
    // Widths step by 7 from 400 to 1220, so the plot width passes through many values that are not
    // round numbers.
    for (int width = 400; width <= 1220; width += 7)
    {
        const auto layout = layoutForPanel (width, 520);
        const auto ticks = frequencyTicks (layout);
        fewest = std::min (fewest, ticks.count);
        std::vector<juce::Rectangle<int>> boxes;
        for (const auto& tick : ticks)
            boxes.push_back (tick.labelBox);
        for (const auto& label : levelLabels (layout))
            boxes.push_back (label.box);

        for (const float scale : scales)
        {
            // Scales a box about the origin, keeping fractional edges for the containment and
            // overlap checks.
            const auto onScreen = [scale] (juce::Rectangle<int> r)
            { return r.toFloat().transformedBy (juce::AffineTransform::scale (scale)); };
            const auto plot = onScreen (layout.plot());
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                EXPECT_TRUE (plot.contains (onScreen (boxes[i]))) << width << " wide, box " << i;
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE (onScreen (boxes[i]).intersects (onScreen (boxes[j])))
                        << width << " wide at " << scale << ": boxes " << i << " and " << j;
            }
        }

        // Kept labels are apart by at least the gap, in order.
        for (int i = 1; i < ticks.count; ++i)
            EXPECT_GE (ticks.ticks[static_cast<size_t> (i)].labelBox.getX(),
                       ticks.ticks[static_cast<size_t> (i - 1)].labelBox.getRight() + frequencyLabelGap);
    }
    // At least one of the widths tried must keep fewer than all nine candidates.
    EXPECT_LT (fewest, 9) << "narrow plots leave labels out";
}

TEST (GraphGrid, LinesLieAtTheLabelledPositionsInsideThePlot)
{
    const auto lines = gridLines (graph);
    const auto ticks = frequencyTicks (graph);
    const auto labels = levelLabels (graph);
    const auto plot = graph.plot().toFloat();

    std::vector<float> majorXs, minorXs;
    std::vector<float> rows;
    for (const auto& line : lines)
    {
        EXPECT_TRUE (plot.contains (line.area)) << line.area.toString();
        // Vertical lines are told apart from horizontal ones by being narrower than tall.
        // Verticals span the full 301 height, and horizontals the 580 px plot width.
        if (line.area.getWidth() < line.area.getHeight())
        {
            EXPECT_EQ (line.area.getHeight(), 301.0f);
            (line.major ? majorXs : minorXs).push_back (line.area.getCentreX());
        }
        else
        {
            EXPECT_EQ (line.area.getWidth(), 580.0f);
            rows.push_back (line.area.getCentreY());
        }
    }

    // A major line at every labelled frequency but 20 Hz, which is the plot's edge.
    ASSERT_EQ (majorXs.size() + 1, static_cast<size_t> (ticks.count));
    // Major lines match the ticks shifted by one, skipping the 20 Hz tick on the plot's edge.
    for (size_t i = 0; i < majorXs.size(); ++i)
        EXPECT_NEAR (majorXs[i], ticks.ticks[i + 1].tick.getX(), 1.0e-3f) << ticks.ticks[i + 1].label;

    // Minors at 30, 40, 60 … 90 of each decade, never on a major, all vertical lines in order.
    EXPECT_EQ (minorXs.size(), 18u);
    EXPECT_NEAR (minorXs.front(), frequencyToX (graph, 30.0f), 1.0e-3f);
    EXPECT_NEAR (minorXs.back(), frequencyToX (graph, 9000.0f), 1.0e-3f);
    for (const float x : minorXs)
        for (const float m : majorXs)
            EXPECT_GT (std::abs (x - m), 5.0f);
    // The first numMajorFrequencyLines + numMinorFrequencyLines entries are the vertical lines,
    // strictly increasing in x.
    for (size_t i = 1; i < numMajorFrequencyLines + numMinorFrequencyLines; ++i)
        EXPECT_LT (lines[i - 1].area.getX(), lines[i].area.getX());

    // A horizontal line through the middle of each level label.
    ASSERT_EQ (rows.size(), labels.size());
    // Allows half a pixel, since the label boxes sit on rounded rows.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR (rows[i], labels[i].box.toFloat().getCentreY(), 0.5f) << labels[i].label;
}

TEST (GraphLabels, PlatesHugTheTextInItsBox)
{
    const juce::Rectangle<int> box{ 100, 200, 40, 24 };
    // For 20 × 21 text in a 40 × 24 box, the plate is the text width plus 3 px each side (26) and
    // the text height, centred vertically: 200 + (24 − 21) / 2 = 201.5. Without the flag it starts
    // at 100 − 3 = 97. With the flag the text sits against the right edge, so the plate starts at
    // 140 − 20 − 3 = 117.
    EXPECT_EQ (labelPlate (box, 20.0f, 21.0f, false), juce::Rectangle<float> (97.0f, 201.5f, 26.0f, 21.0f));
    EXPECT_EQ (labelPlate (box, 20.0f, 21.0f, true), juce::Rectangle<float> (117.0f, 201.5f, 26.0f, 21.0f));
}

// The axis labels keep a contrast of 4.5 over everything they can be drawn over: the
// plate under them darkens it first. The brightest backgrounds are the bell's band at its
// middle with both spectra filled over it, and, under a plate, anything at all (white).
TEST (GraphLabels, LabelsKeepTheirContrastOverEveryBackground)
{
    namespace colours = kelm::palette::panel;
    // Colours are composited in drawing order: the band over the plot background, then each
    // spectrum fill at its alpha.
    const auto band = colours::plotBackground.overlaidWith (colours::bellBandMiddle);
    const auto spectra = band.overlaidWith (colours::inputSpectrum.withAlpha (colours::spectrumFillAlpha))
                             .overlaidWith (colours::outputSpectrum.withAlpha (colours::spectrumFillAlpha));
    struct Background
    {
        const char* what;
        juce::Colour colour;
    };
    const Background backgrounds[] = {
        { "plot", colours::plotBackground },
        { "cut range", colours::cutRegion },
        { "bell band", band },
        { "bell band over a cut range", colours::cutRegion.overlaidWith (colours::bellBandMiddle) },
        { "major grid line over the band", band.overlaidWith (colours::gridMajor) },
        { "both spectra filled over the band", spectra },
        { "a spectrum's outline over the band",
          band.overlaidWith (colours::outputSpectrum.withAlpha (colours::spectrumOutlineAlpha)) },
        { "the edited channel's handle", colours::editedHandle },
        { "anything (white)", juce::Colours::white },
    };

    // Each label colour is measured over the background with the plate composited on top, as the
    // plate lies between the background and the text.
    for (const auto& label : { colours::frequencyScale, colours::levelScale })
        for (const auto& background : backgrounds)
            EXPECT_GE (kelm::contrastRatio (label, background.colour.overlaidWith (colours::labelPlate)),
                       kelm::minTextContrast)
                << background.what;

    // Without the plate the band with the spectra over it would be too bright.
    EXPECT_LT (kelm::contrastRatio (colours::levelScale, spectra), kelm::minTextContrast);
}

// Below 1 kHz the frequency shows whole hertz, so 440.4 reads 440; from 1 kHz it shows kHz with
// two decimals. Gain carries a sign, even +0.0, and one decimal, so −3.26 reads −3.3.
TEST (GraphReadout, TextShowsFrequencyAndSignedGain)
{
    EXPECT_EQ (readoutText (1000.0f, 0.0f), "Freq: 1.00 kHz    Gain: +0.0 dB");
    EXPECT_EQ (readoutText (440.4f, -3.26f), "Freq: 440 Hz    Gain: -3.3 dB");
    EXPECT_EQ (readoutText (20000.0f, 12.0f), "Freq: 20.00 kHz    Gain: +12.0 dB");
}

TEST (GraphReadout, BoxFollowsThePointerInsideTheCell)
{
    struct Case
    {
        int tw, th;
        juce::Point<float> pointer;
        juce::Point<float> box;
        const char* what;
    };
    // The box is 164 × 20 for text 150 × 14.
    const Case cases[] = {
        { 150, 14, { 100.0f, 50.0f }, { 114.0f, 64.0f }, "below and right of the pointer" },
        { 150,
          14,
          { 600.0f, 50.0f },
          { 658.0f - 164.0f, 64.0f },
          "near the right edge it ends on the cell's edge" },
        { 150, 14, { 100.0f, 295.0f }, { 114.0f, 301.0f - 20.0f }, "near the bottom it ends on the bottom" },
        { 150, 14, { 20.0f, 50.0f }, { 58.0f, 64.0f }, "left of the cell it starts on the cell's edge" },
        { 150, 14, { 100.0f, -30.0f }, { 114.0f, 0.0f }, "above the cell it starts on the top" },
        { 700, 400, { 300.0f, 50.0f }, { 58.0f, 0.0f }, "larger than the cell: held at the top left" },
    };
    for (const auto& c : cases)
    {
        const auto boxes = readoutBoxes (graph, c.tw, c.th, c.pointer);
        EXPECT_EQ (boxes.box.getPosition(), c.box) << c.what;
        EXPECT_EQ (boxes.box.getWidth(), static_cast<float> (c.tw + 14)) << c.what;
        EXPECT_EQ (boxes.box.getHeight(), static_cast<float> (c.th + 6)) << c.what;
        // The text rectangle sits inside the box at the 7 px and 3 px insets.
        EXPECT_EQ (boxes.text, juce::Rectangle<float> (c.box.x + 7.0f, c.box.y + 3.0f,
                                                       static_cast<float> (c.tw), static_cast<float> (c.th)))
            << c.what;
    }

    // Negative text sizes are treated as zero.
    EXPECT_EQ (readoutBoxes (graph, -5, -2, { 100.0f, 50.0f }).text.getWidth(), 0.0f);
    EXPECT_EQ (readoutBoxes (graph, -5, -2, { 100.0f, 50.0f }).text.getHeight(), 0.0f);
}

TEST (GraphBranding, WordmarkNarrowsToItsShareOfThePlot)
{
    // Base font height is 0.55 of a half-height.
    const float baseHeight = 0.55f * half;
    EXPECT_FLOAT_EQ (wordmarkBaseHeight (graph), baseHeight);

    const auto fits = wordmarkPlacement (graph, 100.0f);
    EXPECT_FLOAT_EQ (fits.fontHeight, baseHeight);
    EXPECT_FLOAT_EQ (fits.width, 100.0f);
    // A 100 px wordmark fits its share, so it keeps the base height and is centred at x 213, a
    // quarter of the plot in from its left. The baseline sits at three quarters of the panel
    // height plus 0.35 of the font height.
    EXPECT_FLOAT_EQ (fits.left, 68.0f + 145.0f - 50.0f);
    EXPECT_FLOAT_EQ (fits.baseline, 0.75f * 301.0f + 0.35f * baseHeight);

    // Twice the share of 0.35 of the plot width is too wide, so the font height halves and the
    // width shrinks to exactly the share; width and height scale together.
    const auto narrowed = wordmarkPlacement (graph, 2.0f * 0.35f * 580.0f);
    EXPECT_FLOAT_EQ (narrowed.fontHeight, 0.5f * baseHeight);
    EXPECT_FLOAT_EQ (narrowed.width, 0.35f * 580.0f);
    EXPECT_FLOAT_EQ (narrowed.left, 68.0f + 145.0f - 0.5f * 0.35f * 580.0f);
    EXPECT_FLOAT_EQ (narrowed.baseline, 0.75f * 301.0f + 0.35f * 0.5f * baseHeight);
}

TEST (GraphBranding, ImageIsFittedAndCentredInItsBox)
{
    // The image box spans 0.54…0.96 of the plot width and 0.06…0.44 of the panel height.
    const juce::Rectangle<float> box{ 68.0f + 0.54f * 580.0f, 0.06f * 301.0f, 0.42f * 580.0f,
                                      0.38f * 301.0f };

    // scale = min(box width / image width, box height / image height); the image keeps its aspect
    // and is centred along the axis with room to spare.
    const auto wide = imagePlacement (graph, 400.0f, 50.0f); // limited by the box's width
    EXPECT_EQ (wide.box, box);
    EXPECT_FLOAT_EQ (wide.scale, box.getWidth() / 400.0f);
    EXPECT_FLOAT_EQ (wide.drawn.getWidth(), box.getWidth());
    EXPECT_FLOAT_EQ (wide.drawn.getCentreY(), box.getCentreY());

    const auto tall = imagePlacement (graph, 50.0f, 400.0f); // limited by the box's height
    EXPECT_FLOAT_EQ (tall.scale, box.getHeight() / 400.0f);
    EXPECT_FLOAT_EQ (tall.drawn.getHeight(), box.getHeight());
    EXPECT_FLOAT_EQ (tall.drawn.getCentreX(), box.getCentreX());

    // A zero image width gives scale 0, and an empty layout gives an empty box.
    EXPECT_EQ (imagePlacement (graph, 0.0f, 50.0f).scale, 0.0f);
    EXPECT_TRUE (imagePlacement (layoutForPanel (858, 0), 50.0f, 50.0f).box.isEmpty());
}
