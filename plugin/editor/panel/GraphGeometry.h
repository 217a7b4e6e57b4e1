#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where everything on the EQ graph sits, in the panel's coordinates: the cell the graph
    fills, the plot inside it, the logarithmic frequency axis and the ±15 dB level axis,
    the handles, the bell's width and band, the axis labels, the hover read-out and the
    branding. Plain values and free functions, so the panel paints from them and the
    numbers can be checked without a component. */
namespace kelm::graph
{
//==============================================================================
// Cell and plot.

/** The graph cell's left edge in the panel. */
inline constexpr int cellLeft = 58;
/** The panel width the graph cell leaves to the controls beside it. */
inline constexpr int panelReservedWidth = 258;
/** The plot sits this far inside the cell on the left and on the right. */
inline constexpr int plotInset = 10;
/** The plot's left edge, where 20 Hz lies. */
inline constexpr int plotLeft = cellLeft + plotInset;

//==============================================================================
// Axes.

/** log10 of the lowest frequency on the axis (20 Hz). */
inline constexpr float log10AxisMinFreq = 1.30103f;
/** The axis spans 20 Hz … 20 kHz, three decades. */
inline constexpr float axisDecades = 3.0f;
/** The level axis runs from +levelRangeDb at the top to −levelRangeDb at the bottom. */
inline constexpr float levelRangeDb = 15.0f;

//==============================================================================
// Handles.

/** The pass handles show their Q in height: log10(Q) is shifted so Q 0.707 sits on the
    0 dB line (−log10 0.707) and scaled so Q 10 reaches a whole half-height above it
    (log10 (10 / 0.707)). */
inline constexpr float passHandleLogOffset = 0.15058057f;
inline constexpr float passHandleLogSpan = 1.1505805f;
/** The lowest Q a pass handle shows; lower values sit with it. */
inline constexpr float passHandleMinQ = 0.3f;

/** The bell's spread runs from 1 at Q 0.3 (−log10 0.3 is the offset) to 0 at Q 17.31
    (log10 (17.31 / 0.3) is the span). */
inline constexpr float bellSpreadMinQ = 0.3f;
inline constexpr float bellSpreadLogOffset = 0.5228787f;
inline constexpr float bellSpreadLogSpan = 1.7611759f;
/** The bell's drawn half-width never goes below this. */
inline constexpr float bellMinHalfWidth = 14.0f;
/** The shortest arm the bell's half-width grows towards at low Q. */
inline constexpr float bellMinArm = 15.0f;
/** The arm is a third of the room to the nearer cell edge, less this margin. */
inline constexpr float bellArmMargin = 8.0f;
inline constexpr float bellArmDivisor = 3.0f;
/** The highlighted band's half-width: this share of the plot width times the spread,
    plus a fixed few pixels. */
inline constexpr float bellBandPlotShare = 0.45f;
inline constexpr float bellBandMinHalfWidth = 4.0f;

//==============================================================================
// Axis labels and grid.

/** The frequencies that may carry a label, low to high: 20, 50, 100, 200, 500 Hz, 1, 2,
    5, 10 and 20 kHz. A label that would leave the plot or meet the label before it is
    left out (at the design size: 20 kHz, whose label would start right of the plot). */
inline constexpr int numFrequencyLabelCandidates = 10;
inline constexpr int numLevelLabels = 4;
/** A frequency label starts this far right of its tick. */
inline constexpr float frequencyLabelOffset = 3.0f;
/** A frequency label's top lies this far above the bottom of the cell. */
inline constexpr float frequencyLabelRise = 27.0f;
/** The boxes hold the widest label text ("500", "10k", "+12") at the label font. */
inline constexpr int frequencyLabelWidth = 36;
inline constexpr int frequencyLabelHeight = 24;
/** Labels kept on the frequency axis are at least this far apart, box to box. */
inline constexpr int frequencyLabelGap = 6;
/** The frequency ticks: one pixel wide, standing on the bottom of the cell. */
inline constexpr float frequencyTickWidth = 1.0f;
inline constexpr float frequencyTickLength = 5.0f;
/** A level label's left edge lies this far left of the plot's right edge. */
inline constexpr float levelLabelInset = 44.0f;
inline constexpr int levelLabelWidth = 40;
inline constexpr int levelLabelHeight = 24;

/** The grid: a faint vertical line at each labelled frequency inside the plot (major)
    and at the other whole multiples of each decade (minor: 30, 40, 60 … 9k Hz), and a
    horizontal line at each labelled level. Lines are a pixel wide, centred on their
    position. */
inline constexpr int numMajorFrequencyLines = 8;
inline constexpr int numMinorFrequencyLines = 18;
inline constexpr int numGridLines = numMajorFrequencyLines + numMinorFrequencyLines + numLevelLabels;
inline constexpr float gridLineWidth = 1.0f;

/** A label's plate reaches this far beyond its text on the left and right, and has
    corners this round. */
inline constexpr float labelPlatePadX = 3.0f;
inline constexpr float labelPlateCorner = 3.0f;

//==============================================================================
// Hover read-out.

/** The read-out box starts this far right of and below the pointer. */
inline constexpr float readoutOffset = 14.0f;
/** The text sits this far inside the box's left and right edges, */
inline constexpr int readoutPadX = 7;
/** and this far inside its top and bottom edges. */
inline constexpr int readoutPadY = 3;

//==============================================================================
// Branding.

/** The wordmark is centred at this share of the plot width from the plot's left edge. */
inline constexpr float wordmarkCentreShare = 0.25f;
/** The wordmark is at most this share of the plot width wide. */
inline constexpr float wordmarkMaxWidthShare = 0.35f;
/** Its font height before any narrowing: this share of the half-height. */
inline constexpr float wordmarkHeightShare = 0.55f;
/** Its baseline: this share of the height down, plus this share of the font height. */
inline constexpr float wordmarkBaselineShare = 0.75f;
inline constexpr float wordmarkBaselineFontShare = 0.35f;
/** The image's box as shares of the plot width (left, width) and of the height (top,
    height). */
inline constexpr float imageLeftShare = 0.54f;
inline constexpr float imageWidthShare = 0.42f;
inline constexpr float imageTopShare = 0.06f;
inline constexpr float imageHeightShare = 0.38f;

//==============================================================================
/** The graph's cell and plot for a panel: the cell is cellWidth × height from
    (cellLeft, 0), the plot the cell less plotInset on either side. */
struct Layout
{
    int cellWidth = 0;
    int height = 0;

    /** Nothing is drawn when the cell has no area. */
    bool isEmpty() const noexcept { return cellWidth <= 0 || height <= 0; }
    int plotWidth() const noexcept { return juce::jmax (cellWidth - 2 * plotInset, 0); }
    int plotRight() const noexcept { return plotLeft + plotWidth(); }
    int cellRight() const noexcept { return cellLeft + cellWidth; }
    juce::Rectangle<int> cell() const noexcept { return { cellLeft, 0, cellWidth, height }; }
    juce::Rectangle<int> plot() const noexcept { return { plotLeft, 0, plotWidth(), height }; }
    /** The pixels 20 Hz … 20 kHz span: the cell width less both insets, not limited to 0. */
    float axisSpan() const noexcept { return static_cast<float> (cellWidth - 2 * plotInset); }
    /** The 0 dB line: half the height, halved in whole pixels (on purpose: handles and
        hit tests sit on this row). */
    float centreY() const noexcept
    {
        // NOLINTNEXTLINE(bugprone-integer-division)
        return static_cast<float> (height / 2);
    }
    float halfHeight() const noexcept { return static_cast<float> (height) * 0.5f; }
};

/** The layout for a panel of the given size. */
Layout layoutForPanel (int panelWidth, int panelHeight) noexcept;

//==============================================================================
/** Where f lies along the axis, 0 at 20 Hz and 1 at 20 kHz: 0 below 20 Hz, and
    frequencies above 20 kHz are taken as 20 kHz. */
float axisPosition (float freq) noexcept;
/** The frequency at axis position t (0 at 20 Hz, 1 at 20 kHz), not limited: the one map
    from the axis to frequencies, which every column and pointer reading goes through. */
float positionFrequency (float t) noexcept;
/** The row of a level: levelRangeDb per `halfHeight` pixels, upwards from the 0 dB line
    at `zeroY`. The one map from levels to rows; the layout's is levelToY. */
float levelRow (float zeroY, float halfHeight, float db) noexcept;
float frequencyToX (const Layout&, float freq) noexcept;
/** The inverse of frequencyToX, not limited to 20 Hz … 20 kHz; 20 Hz when the axis has
    no span. */
float xToFrequency (const Layout&, float x) noexcept;
float levelToY (const Layout&, float db) noexcept;
/** The inverse of levelToY, not limited; 0 dB when the layout has no height. */
float yToLevel (const Layout&, float y) noexcept;
/** A bell or tilt handle: x from the frequency, y from the gain. */
juce::Point<float> levelHandle (const Layout&, float freq, float db) noexcept;
/** A high-pass or low-pass handle: x from the frequency, y showing the Q (0.707 on the
    0 dB line, 10 and above at the top), kept inside the cell. */
juce::Point<float> passHandle (const Layout&, float freq, float q) noexcept;

//==============================================================================
/** How wide the bell reads from its Q: 1 at Q 0.3 and below, 0 at Q 17.31 and above. */
float bellSpread (float q) noexcept;
/** The bell's drawn half-width at x: at least bellMinHalfWidth, growing with the spread
    towards an arm limited by the nearer cell edge. */
float bellHalfWidth (const Layout&, float bellX, float q) noexcept;
/** The highlighted band around the bell at x, cut to the plot's horizontal range; empty
    when nothing of it is left. */
juce::Rectangle<float> bellBand (const Layout&, float bellX, float q) noexcept;

//==============================================================================
struct FrequencyTick
{
    const char* label;
    juce::Rectangle<int> labelBox;
    juce::Rectangle<float> tick;
};

/** The frequency labels kept, low to high, each with its tick. */
struct FrequencyTicks
{
    std::array<FrequencyTick, numFrequencyLabelCandidates> ticks{};
    int count = 0;

    const FrequencyTick* begin() const noexcept { return ticks.data(); }
    const FrequencyTick* end() const noexcept { return ticks.data() + count; }
};

struct LevelLabel
{
    const char* label;
    juce::Rectangle<int> box;
};

/** The frequency labels and their ticks: each candidate's label starts just right of
    its tick; one that would not lie wholly inside the plot, or would come closer than
    frequencyLabelGap to the label kept before it, is left out. */
FrequencyTicks frequencyTicks (const Layout&) noexcept;
/** The −12, −6, +6 and +12 dB labels along the plot's right edge. */
std::array<LevelLabel, numLevelLabels> levelLabels (const Layout&) noexcept;

/** The plate under a label's text, textWidth wide and textHeight (the font height) high,
    in its box: vertically centred, from the box's left edge, or ending at its right edge
    for right-aligned text, plus labelPlatePadX either side. */
juce::Rectangle<float> labelPlate (juce::Rectangle<int> box, float textWidth, float textHeight,
                                   bool rightAligned) noexcept;

struct GridLine
{
    juce::Rectangle<float> area;
    bool major;
};

/** The grid's lines: the vertical ones low to high (majors and minors mixed), then the
    horizontal ones in the order of levelLabels. */
std::array<GridLine, numGridLines> gridLines (const Layout&) noexcept;

//==============================================================================
/** The hover read-out's text: "Freq: 1.00 kHz    Gain: +0.0 dB". */
juce::String readoutText (float freq, float db);

struct ReadoutBoxes
{
    juce::Rectangle<float> box, text;
};

/** The read-out's box and text box for text measuring textWidth (whole pixels, rounded
    up) by textHeight (the font height, truncated), with the pointer at `pointer`: below
    and right of the pointer, kept inside the cell on the right and at the bottom, and
    never left of the cell or above it. */
ReadoutBoxes readoutBoxes (const Layout&, int textWidth, int textHeight, juce::Point<float> pointer) noexcept;

//==============================================================================
/** The wordmark's font height before narrowing. */
float wordmarkBaseHeight (const Layout&) noexcept;

struct Wordmark
{
    float fontHeight, width, left, baseline;
};

/** The wordmark for text that lays out widthAtBaseHeight wide in the font of
    wordmarkBaseHeight(): narrowed (font and width together) to at most
    wordmarkMaxWidthShare of the plot, centred on its point and placed on its baseline. */
Wordmark wordmarkPlacement (const Layout&, float widthAtBaseHeight) noexcept;

struct ImagePlacement
{
    /** The box the image is fitted into, and the scale and bounds it is drawn at. */
    juce::Rectangle<float> box;
    float scale;
    juce::Rectangle<float> drawn;
};

/** The branding image of the given size fitted into its box, keeping its proportions
    and centred; a scale of 0 when the image has no size. */
ImagePlacement imagePlacement (const Layout&, float imageWidth, float imageHeight) noexcept;
} // namespace kelm::graph
