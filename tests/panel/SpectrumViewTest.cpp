#include "editor/panel/SpectrumView.h"
#include "AudioThreadGuard.h"
#include "editor/panel/GraphGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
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
    juce::Path outline, fill;
    ASSERT_TRUE (buildSpectrumPaths (outline, fill, tap->spectrumDb, plot(), graph.cellWidth, rate));
    EXPECT_TRUE (outline.getBounds().isFinite());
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

TEST_F (SpectrumFixture, PathsSpanThePlotEveryOtherColumnAndCloseAlongTheBottom)
{
    juce::Path outline, fill;
    ASSERT_TRUE (buildSpectrumPaths (outline, fill, tap->spectrumDb, plot(), graph.cellWidth, rate));

    const auto countPoints = [] (const juce::Path& p)
    {
        int points = 0;
        bool closed = false;
        juce::Point<float> last;
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::closePath)
                closed = true;
            else
            {
                ++points;
                last = { it.x1, it.y1 };
            }
        return std::make_tuple (points, closed, last);
    };

    const auto [outlinePoints, outlineClosed, outlineEnd] = countPoints (outline);
    EXPECT_EQ (outlinePoints, 291); // 68, 70, … 648
    EXPECT_FALSE (outlineClosed);
    EXPECT_EQ (outlineEnd, juce::Point<float> (648.0f, 301.0f));

    const auto [fillPoints, fillClosed, fillEnd] = countPoints (fill);
    EXPECT_EQ (fillPoints, 293);
    EXPECT_TRUE (fillClosed);
    EXPECT_EQ (fillEnd, juce::Point<float> (68.0f, 301.0f));

    // Rebuilding reuses the paths' storage, and leaves them empty when nothing is drawn.
    {
        kelm::test::AudioThreadGuard guard;
        buildSpectrumPaths (outline, fill, tap->spectrumDb, plot(), graph.cellWidth, rate);
        EXPECT_EQ (guard.allocations(), 0);
    }
    EXPECT_FALSE (buildSpectrumPaths (outline, fill, tap->spectrumDb, plot(), graph.cellWidth, 0.0));
    EXPECT_TRUE (outline.isEmpty() && fill.isEmpty());
    EXPECT_FALSE (
        buildSpectrumPaths (outline, fill, tap->spectrumDb, plot().withWidth (3.9f), graph.cellWidth, rate));
}

TEST (SpectrumPair, FillsTileTheAreaUnderTheHigherOutlineOnce)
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

    juce::Path shared, firstOnly, secondOnly, outlineA, fillA, outlineB, fillB;
    ASSERT_TRUE (
        buildSpectrumPairFills (shared, firstOnly, secondOnly, first, second, plot, graph.cellWidth, rate));
    ASSERT_TRUE (buildSpectrumPaths (outlineA, fillA, first, plot, graph.cellWidth, rate));
    ASSERT_TRUE (buildSpectrumPaths (outlineB, fillB, second, plot, graph.cellWidth, rate));

    // Drawn one by one and added up, the three fills cover every pixel as the two spectra's
    // own fills do together: at least as much as either covers, at most what both add up
    // to (where their edges share a pixel), and never a pixel twice. Drawn four times
    // larger, so that a sliver where two columns' lines cross spans whole pixels.
    constexpr float zoom = 4.0f;
    const int width = juce::roundToInt (plot.getRight() * zoom);
    const int height = juce::roundToInt (plot.getBottom() * zoom);
    const auto coverage = [&] (const juce::Path& path)
    {
        juce::Image image (juce::Image::SingleChannel, width, height, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        g.setColour (juce::Colours::white);
        g.fillPath (path);
        return image;
    };
    const juce::Image layers[] = { coverage (shared), coverage (firstOnly), coverage (secondOnly) };
    const juce::Image ownA = coverage (fillA), ownB = coverage (fillB);
    constexpr int rounding = 8;
    int covered = 0, wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int sum = 0;
            for (const auto& layer : layers)
                sum += layer.getPixelAt (x, y).getAlpha();
            const int a = ownA.getPixelAt (x, y).getAlpha(), b = ownB.getPixelAt (x, y).getAlpha();
            const int least = std::max (a, b), most = std::min (a + b, 255);
            covered += least == 255 ? 1 : 0;
            if ((sum < least - rounding || sum > most + rounding) && ++wrong <= 5)
                ADD_FAILURE() << "at " << static_cast<float> (x) / zoom << ", "
                              << static_cast<float> (y) / zoom << ": covered " << sum << ", expected "
                              << least << " to " << most;
        }
    EXPECT_EQ (wrong, 0);
    EXPECT_GT (covered, width * height / 10);

    // Each own fill has a part per stretch where its spectrum is the higher and no edges
    // where it is not: a column's points go to one of the two fills at most, and each
    // part adds its two crossings.
    int columns = 0, parts = 0, points = 0;
    for (juce::Path::Iterator it (outlineA); it.next();)
        ++columns;
    for (const auto* own : { &firstOnly, &secondOnly })
        for (juce::Path::Iterator it (*own); it.next();)
        {
            parts += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
            points += it.elementType == juce::Path::Iterator::closePath ? 0 : 1;
        }
    EXPECT_GT (parts, 4);
    EXPECT_LE (points, 2 * columns + 2 * parts);
}
