#include "editor/panel/SpectrumView.h"
#include "AudioThreadGuard.h"
#include "editor/panel/GraphGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace kelm::graph;

namespace
{
constexpr double rate = 48000.0;

/** A tap switched on, as the display finds it after the user turns the spectrum on. */
struct SpectrumFixture : ::testing::Test
{
    std::unique_ptr<kelm::SpectrumTap> tap = std::make_unique<kelm::SpectrumTap>();
    const Layout graph = layoutForPanel (858, 301);

    void SetUp() override { switchSpectrumOn (*tap); }

    /** Hands one full block of a sine over, through the audio thread's own feed. */
    void feedSine (float amplitude, double freq)
    {
        std::vector<float> block (static_cast<size_t> (spectrumFftSize));
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = amplitude
                       * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * freq
                                                       * static_cast<double> (i) / rate));
        const float* channels[] = { block.data() };
        tap->feed (channels, 1, static_cast<int> (block.size()));
        ASSERT_TRUE (tap->ready.load());
    }

    float levelAt (float freq) const
    {
        return spectrumColumnLevel (tap->spectrumDb, graph.cellWidth, rate, frequencyToX (graph, freq));
    }

    juce::Rectangle<float> plot() const { return graph.plot().toFloat(); }
};
} // namespace

TEST_F (SpectrumFixture, FullScaleSineReadsZeroDecibelsAtItsFrequency)
{
    feedSine (1.0f, 1000.0);
    EXPECT_TRUE (tickSpectrum (*tap));
    EXPECT_FALSE (tap->ready.load()); // handed back to the audio thread

    const float peak = *std::max_element (std::begin (tap->spectrumDb), std::end (tap->spectrumDb));
    EXPECT_NEAR (peak, 0.0f, 1.0f);
    // Between bins 42 and 43, two thirds of the way: the window's scalloping costs a little.
    EXPECT_NEAR (levelAt (1000.0f), 0.0f, 1.5f);
    EXPECT_LT (levelAt (100.0f), -60.0f);
    EXPECT_LT (levelAt (10000.0f), -60.0f);
}

TEST_F (SpectrumFixture, SixtyDecibelsDownPeaksTwoThirdsOfTheWayDown)
{
    feedSine (0.001f, 1000.0);
    tickSpectrum (*tap);
    const float peak = *std::max_element (std::begin (tap->spectrumDb), std::end (tap->spectrumDb));
    EXPECT_NEAR (spectrumLevelY (plot(), peak), 2.0f / 3.0f * 301.0f, 1.0f / 90.0f * 301.0f);
}

TEST_F (SpectrumFixture, BinsFallByTheReleaseUntilTheFloor)
{
    std::fill (std::begin (tap->spectrumDb), std::end (tap->spectrumDb), 0.0f);
    for (int tick = 1; tick <= 60; ++tick)
    {
        ASSERT_TRUE (tickSpectrum (*tap)) << "tick " << tick;
        ASSERT_EQ (tap->spectrumDb[7], -1.5f * static_cast<float> (tick)) << "tick " << tick;
    }
    EXPECT_EQ (tap->spectrumDb[1023], -90.0f);
    EXPECT_FALSE (tickSpectrum (*tap));

    // Partway down, a bin lands exactly on the floor rather than below it.
    tap->spectrumDb[3] = -89.0f;
    EXPECT_TRUE (tickSpectrum (*tap));
    EXPECT_EQ (tap->spectrumDb[3], -90.0f);
}

TEST_F (SpectrumFixture, NewBlockRaisesBinsAtOnceButLowersThemOnlyByTheRelease)
{
    std::fill (std::begin (tap->spectrumDb), std::end (tap->spectrumDb), -40.0f);
    feedSine (1.0f, 1000.0);
    tickSpectrum (*tap);
    EXPECT_GT (tap->spectrumDb[43], -1.0f);   // rose to the sine at once
    EXPECT_EQ (tap->spectrumDb[900], -41.5f); // the block is far lower here: released
}

TEST_F (SpectrumFixture, InfiniteInputLeavesTheBinsAndTheOutlineFinite)
{
    // An infinite bin would stay infinite while it falls, and the outline drawn between
    // two of them would have NaN points.
    std::vector<float> block (static_cast<size_t> (spectrumFftSize), 0.25f);
    block[100] = std::numeric_limits<float>::infinity();
    const float* channels[] = { block.data() };
    tap->feed (channels, 1, static_cast<int> (block.size()));
    tickSpectrum (*tap);

    EXPECT_TRUE (std::all_of (std::begin (tap->spectrumDb), std::end (tap->spectrumDb),
                              [] (float db) { return std::isfinite (db); }));
    SpectrumTops tops;
    ASSERT_TRUE (buildSpectrumTops (tops, tap->spectrumDb, plot(), graph.cellWidth, rate));
    EXPECT_TRUE (std::all_of (tops.y.begin(), tops.y.end(), [] (float y) { return std::isfinite (y); }));
}

TEST_F (SpectrumFixture, TicksDoNotAllocate)
{
    feedSine (1.0f, 1000.0);
    kelm::test::AudioThreadGuard guard;
    tickSpectrum (*tap); // a block waiting
    tickSpectrum (*tap); // none
    EXPECT_EQ (guard.allocations(), 0);
}

TEST_F (SpectrumFixture, SwitchingOnClearsTheHistory)
{
    std::fill (std::begin (tap->spectrumDb), std::end (tap->spectrumDb), -3.0f);
    tap->fifoIndex = 100;
    tap->ready = true;
    switchSpectrumOff (*tap);
    EXPECT_FALSE (tap->enabled.load());
    EXPECT_EQ (tap->spectrumDb[10], -3.0f); // switching off keeps what is shown

    switchSpectrumOn (*tap);
    EXPECT_TRUE (tap->enabled.load());
    EXPECT_EQ (tap->fifoIndex.load(), 0);
    EXPECT_FALSE (tap->ready.load());
    EXPECT_TRUE (std::all_of (std::begin (tap->spectrumDb), std::end (tap->spectrumDb),
                              [] (float db) { return db == -90.0f; }));
}

TEST (SpectrumColumns, BinPositionsAndInterpolation)
{
    EXPECT_NEAR (spectrumBinPosition (20000.0f, 48000.0), 853.333, 1.0e-3);
    EXPECT_NEAR (spectrumBinPosition (1000.0f, 48000.0), 42.667, 1.0e-3);

    SpectrumBins db{};
    db[0] = -10.0f;
    db[10] = -60.0f;
    db[11] = -40.0f;
    db[1022] = -50.0f;
    db[1023] = -20.0f;
    struct Case
    {
        double position;
        float level;
    };
    const Case cases[] = {
        { 10.0, -60.0f },   { 10.25, -55.0f },  { 1022.5, -35.0f },
        { 1023.0, -20.0f }, { 1023.7, -20.0f }, // past the last bin: the last bin
        { 5000.0, -20.0f }, { -3.0, -10.0f },   { 0.0, -10.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (spectrumLevelAt (db, c.position), c.level) << "position " << c.position;

    // At 22.05 kHz the plot's right end lies past the last bin and reads it.
    const Layout graph = layoutForPanel (858, 301);
    EXPECT_GT (spectrumBinPosition (spectrumColumnFrequency (graph.cellWidth, 648.0f), 22050.0), 1023.0);
    EXPECT_FLOAT_EQ (spectrumColumnLevel (db, graph.cellWidth, 22050.0, 648.0f), -20.0f);

    EXPECT_EQ (spectrumColumnFrequency (graph.cellWidth, 60.0f), spectrumLeftFreq);
    EXPECT_NEAR (spectrumColumnFrequency (graph.cellWidth, 900.0f), 20000.0f, 0.5f);
}

TEST (SpectrumColumns, LevelsFillThePlotFromTheFloorUp)
{
    const juce::Rectangle<float> plot{ 68.0f, 10.0f, 580.0f, 300.0f };
    struct Case
    {
        float db, y;
    };
    const Case cases[] = { { -90.0f, 310.0f },
                           { -120.0f, 310.0f },
                           { 0.0f, 10.0f },
                           { 6.0f, 10.0f },
                           { -30.0f, 110.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (spectrumLevelY (plot, c.db), c.y) << c.db << " dB";
}

TEST_F (SpectrumFixture, OutlineHeightsSpanThePlotEveryOtherColumn)
{
    SpectrumTops tops;
    ASSERT_TRUE (buildSpectrumTops (tops, tap->spectrumDb, plot(), graph.cellWidth, rate));
    EXPECT_EQ (tops.y.size(), 291u); // 68, 70, … 648
    EXPECT_EQ (tops.left, 68.0f);
    EXPECT_EQ (tops.y.back(), 301.0f); // the floor, at the plot's bottom

    // Rebuilding reuses the storage, and leaves the heights empty when nothing is drawn.
    {
        kelm::test::AudioThreadGuard guard;
        buildSpectrumTops (tops, tap->spectrumDb, plot(), graph.cellWidth, rate);
        EXPECT_EQ (guard.allocations(), 0);
    }
    EXPECT_FALSE (buildSpectrumTops (tops, tap->spectrumDb, plot(), graph.cellWidth, 0.0));
    EXPECT_TRUE (tops.y.empty());
    EXPECT_FALSE (buildSpectrumTops (tops, tap->spectrumDb, plot().withWidth (3.9f), graph.cellWidth, rate));
}

TEST (SpectrumOutline, ColumnsCoverTheOutlineWithHalfThePenAroundIt)
{
    // Flat at 50, a straight fall to 20 between x = 14 and 16, flat again to x = 20.
    const SpectrumTops tops{ 10.0f, { 50.0f, 50.0f, 50.0f, 20.0f, 20.0f, 20.0f } };
    constexpr float scale = 2.0f;
    const auto draw = [&] (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, 60, 120, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);
        paintSpectrumOutline (g, tops, juce::Colours::white);
        return image;
    };
    const auto full = draw ({ 0, 0, 30, 60 });
    const auto filled = [&] (const juce::Image& image, float x, float y)
    { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)).getAlpha(); };
    struct Case
    {
        float x, y;
        int alpha;
    };
    const Case cases[] = {
        { 11.0f, 49.5f, 255 },
        { 11.0f, 50.0f, 255 },
        { 11.0f, 49.0f, 0 },
        { 11.0f, 50.5f, 0 }, // half a pen
        // The column 15 to 15.5 reaches a quarter further on each side: the fall from 38.75
        // to 23.75 there, and half a pen beyond.
        { 15.0f, 23.5f, 255 },
        { 15.0f, 38.5f, 255 },
        { 15.0f, 22.5f, 0 },
        { 15.0f, 40.0f, 0 },
        { 9.5f, 50.0f, 0 },
        { 20.0f, 20.0f, 0 }, // past the ends
    };
    for (const auto& c : cases)
        EXPECT_EQ (filled (full, c.x, c.y), c.alpha) << c.x << ", " << c.y;

    // A repaint of a region draws the columns a full paint draws there, and no others.
    const auto part = draw ({ 13, 0, 3, 60 });
    for (int px = 0; px < 60; ++px)
        for (int py = 0; py < 120; ++py)
        {
            const bool inside = px >= 26 && px < 32;
            ASSERT_EQ (part.getPixelAt (px, py), inside ? full.getPixelAt (px, py) : juce::Colour())
                << px << ", " << py;
        }
}

TEST (SpectrumColumns, HeightsBetweenPointsLieOnTheLineJoiningThem)
{
    const SpectrumTops tops{ 10.0f, { 100.0f, 80.0f, 90.0f } }; // at x = 10, 12, 14
    struct Case
    {
        float x, y;
    };
    const Case cases[] = { { 10.0f, 100.0f },
                           { 11.0f, 90.0f },
                           { 12.5f, 82.5f },
                           { 14.0f, 90.0f },
                           { 3.0f, 100.0f },
                           { 20.0f, 90.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 100.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (spectrumTopAt (tops, c.x), c.y) << "x " << c.x;
}

TEST (SpectrumPair, FillsCoverThePlotUnderTheHigherOutlineOnceInTheRightColour)
{
    // Two spectra that cross many times, touch along a stretch and each lie higher at
    // one edge of the plot.
    const Layout graph = layoutForPanel (858, 301);
    const auto plot = graph.plot().toFloat();
    SpectrumBins first{}, second{};
    for (int i = 0; i < spectrumBins; ++i)
    {
        const float octaves = std::log2 (static_cast<float> (i + 1));
        first[i] = -40.0f + 25.0f * std::sin (octaves * 2.3f);
        second[i] = i > 300 && i < 420 ? first[i] : -50.0f + 3.0f * octaves;
    }
    SpectrumTops topsA, topsB;
    ASSERT_TRUE (buildSpectrumTops (topsA, first, plot, graph.cellWidth, rate));
    ASSERT_TRUE (buildSpectrumTops (topsB, second, plot, graph.cellWidth, rate));

    // Half-transparent colours on a clear image, drawn at a device scale of 2 with only
    // part of the plot in the clip, as a repaint of a region draws it: a pixel filled
    // twice, or in the wrong colour, does not hold the expected colour.
    constexpr float scale = 2.0f;
    const SpectrumFillColours colours{ juce::Colour (0x80ff0000), juce::Colour (0x8000ff00),
                                       juce::Colour (0x800000ff) };
    const auto near = [] (juce::Colour c, juce::Colour expected)
    {
        const auto close = [] (int x, int y) { return std::abs (x - y) <= 2; };
        return close (c.getAlpha(), expected.getAlpha()) && close (c.getRed(), expected.getRed())
               && close (c.getGreen(), expected.getGreen()) && close (c.getBlue(), expected.getBlue());
    };
    const auto clip = plot.withTrimmedLeft (7.0f).withTrimmedRight (5.0f).toNearestInt();
    const int width = juce::roundToInt (plot.getRight() * scale);
    const int height = juce::roundToInt (plot.getBottom() * scale);
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);
        paintSpectrumFills (g, &topsA, &topsB, plot, colours);
    }

    int checked = 0, wrong = 0, ownA = 0, ownB = 0;
    for (int px = 0; px < width; ++px)
    {
        const float centre = (static_cast<float> (px) + 0.5f) / scale;
        const bool inClip =
            centre > static_cast<float> (clip.getX()) && centre < static_cast<float> (clip.getRight());
        const float a = spectrumTopAt (topsA, centre), b = spectrumTopAt (topsB, centre);
        for (int py = 0; py < height; ++py)
        {
            // Pixels the outlines' heights cut through are anti-aliased: not checked.
            const float top = static_cast<float> (py) / scale, end = static_cast<float> (py + 1) / scale;
            const auto cut = [&] (float y) { return y > top && y < end; };
            if (cut (a) || cut (b) || cut (plot.getBottom()))
                continue;
            juce::Colour expected = juce::Colours::transparentBlack;
            if (inClip && top >= std::max (a, b) && end <= plot.getBottom())
                expected = colours.shared;
            else if (inClip && top >= std::min (a, b) && end <= plot.getBottom())
                expected = a < b ? colours.first : colours.second;
            ownA += expected == colours.first ? 1 : 0;
            ownB += expected == colours.second ? 1 : 0;
            ++checked;
            if (! near (image.getPixelAt (px, py), expected) && ++wrong <= 5)
                ADD_FAILURE() << "at " << centre << ", " << top << ": "
                              << image.getPixelAt (px, py).toString() << ", expected " << expected.toString();
        }
    }
    EXPECT_EQ (wrong, 0);
    EXPECT_GT (ownA, 1000);
    EXPECT_GT (ownB, 1000);
    EXPECT_GT (checked, width * height / 2);

    // Filling does not allocate: it runs on every repaint.
    juce::Graphics g (image);
    kelm::test::AudioThreadGuard guard;
    paintSpectrumFills (g, &topsA, &topsB, plot, colours);
    paintSpectrumFills (g, &topsA, nullptr, plot, colours);
    paintSpectrumOutline (g, topsA, colours.first);
    EXPECT_EQ (guard.allocations(), 0);
}
