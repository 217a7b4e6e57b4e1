#include "EditorTestSupport.h"
#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/LookRules.h"
#include "editor/look/Palette.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/panel/OutFilterRow.h"
#include "editor/panel/PanelText.h"
#include "editor/panel/ResponseCurves.h"
#include "editor/panel/SpectrumView.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
namespace graph = kelm::graph;
namespace colours = kelm::palette::panel;
using kelm::test::pumpMessages;
using kelm::test::pumpUntil;

/** The EQ panel's size in the editor. */
constexpr int panelWidth = 1220;
constexpr int panelHeight = 520;
const graph::Layout layout = graph::layoutForPanel (panelWidth, panelHeight);

/** The bodies of the tilt handles' two halves, as resources/yinyang.svg colours them. */
const juce::Colour yinBody{ 0xffd4a84a };
const juce::Colour yangBody{ 0xfffffde8 };

/** The plot's background as it lands on the editor's. */
const juce::Colour plotBase = juce::Colour (kelm::palette::editorBackground).overlaidWith (colours::plotTint);

testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto off = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (a - b) > tolerance; };
    if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen())
        || off (actual.getBlue(), expected.getBlue()) || off (actual.getAlpha(), expected.getAlpha()))
        return testing::AssertionFailure()
               << actual.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
    return testing::AssertionSuccess() << actual.toDisplayString (true);
}

/** A pixel that a 3 px stroke of the chain's curve covers entirely: in column x, where
    the curve's centre line crosses the column half way across. */
juce::Point<int> curvePixel (const graph::Chain& chain, int x)
{
    const auto area = graph::curveArea (layout.plot().toFloat());
    const auto y = [&] (int column)
    { return graph::curveLevelY (area, graph::curveColumnDb (chain, area, column)); };
    return { x, static_cast<int> (std::floor (0.5f * (y (x) + y (x + 1)))) };
}

/** The edited bell's band in column x for a bell at freq with the given Q: its middle
    colour faded by the column's distance from the bell. */
juce::Colour bandAt (int x, float freq, float q)
{
    const float bellX = graph::frequencyToX (layout, freq);
    const float reach =
        graph::bellBandPlotShare * graph::bellSpread (q) * static_cast<float> (layout.plotWidth())
        + graph::bellBandMinHalfWidth;
    const float fade = std::max (1.0f - std::abs (static_cast<float> (x) + 0.5f - bellX) / reach, 0.0f);
    return colours::bellBandMiddle.withMultipliedAlpha (fade);
}

/** The plot's background at a pixel over `base`, with the share of any grid line that
    covers it. */
juce::Colour plotWithGrid (juce::Point<int> pixel, juce::Colour base = plotBase)
{
    auto colour = base;
    const auto square = juce::Rectangle<int> (pixel.x, pixel.y, 1, 1).toFloat();
    for (const auto& line : graph::gridLines (layout))
    {
        const auto covered = line.area.getIntersection (square);
        if (! covered.isEmpty())
            colour =
                colour.overlaidWith ((line.major ? colours::gridMajor : colours::gridMinor)
                                         .withMultipliedAlpha (covered.getWidth() * covered.getHeight()));
    }
    return colour;
}

juce::Point<int> pixelAt (juce::Point<float> p)
{
    return { static_cast<int> (std::floor (p.x)), static_cast<int> (std::floor (p.y)) };
}

/** The panel, counting how often it is painted. */
struct CountingPanel final : OutFilterRow
{
    using OutFilterRow::OutFilterRow;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        OutFilterRow::paint (g);
    }

    int paints = 0;
};

//==============================================================================
/** A panel of a fresh processor at the editor's size, unlinked, with quiet settings:
    both channels in P mode with the pass filters at the ends and narrow flat bells; no
    branding and no spectra. Each test sets what it looks at. */
class PanelPaint : public testing::Test
{
protected:
    void SetUp() override
    {
        panel = std::make_unique<CountingPanel> ("EQ", processor.parameterState(),
                                                 OutFilterRow::eqParameterIds(), taps);
        panel->setBounds (0, 0, panelWidth, panelHeight);
        panel->setLinked (false);
        panel->showBranding = false;
        for (int channel : { 0, 1 })
            set ("outMidQ", channel, narrowQ);
    }

    void set (const char* stem, int channel, float value)
    {
        auto* parameter =
            processor.parameterState().getParameter (juce::String (stem) + (channel == 0 ? "A" : "B"));
        ASSERT_NE (parameter, nullptr) << stem;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The panel's own painting (no child components) over the editor's background. */
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (kelm::palette::editorBackground));
        panel->paint (g);
        return image;
    }

    static constexpr float narrowQ = 17.31f;

    KelmAudioProcessor processor;
    /** The taps the panel is made with: none unless a fixture sets them first. */
    OutFilterRow::SpectrumTaps taps;
    std::unique_ptr<CountingPanel> panel;
};

/** Channel A edited in P mode: a high-pass at 200 Hz whose resonance lifts the curve
    through its handle, and a bell at 2 kHz, +9 dB, under whose handle the curve peaks. */
class PanelPaintLayers : public PanelPaint
{
protected:
    void SetUp() override
    {
        PanelPaint::SetUp();
        set ("outHp", 0, hp);
        set ("outHpQ", 0, hpQ);
        set ("outMidF", 0, bellFreq);
        set ("outMidG", 0, bellGain);
        set ("outMidQ", 0, bellQ);
    }

    static constexpr float hp = 200.0f, hpQ = 2.0f, bellFreq = 2000.0f, bellGain = 9.0f, bellQ = 2.0f;
    graph::Chain chainA() { return graph::parametricChain (kelm::test::stripOf (processor, 0)); }
    const juce::Point<float> hpHandle = graph::passHandle (layout, hp, hpQ);
    const juce::Point<float> bellHandle = graph::levelHandle (layout, bellFreq, bellGain);
};

TEST_F (PanelPaintLayers, LaterLayersCoverEarlierOnes)
{
    const auto onHpCurve = curvePixel (chainA(), juce::roundToInt (hpHandle.x));
    const auto onBellCurve = curvePixel (chainA(), juce::roundToInt (bellHandle.x));
    // The curve runs through both handles' discs, well inside their rings.
    ASSERT_LT (onHpCurve.toFloat().getDistanceFrom (hpHandle), 6.0f);
    ASSERT_LT (onBellCurve.toFloat().getDistanceFrom (bellHandle), 6.0f);

    struct Probe
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour expected;
    };
    const Probe probes[] = {
        { "high-pass handle over the curve", onHpCurve, colours::editedHandle },
        { "bell handle over the curve", onBellCurve, colours::editedHandle },
        { "cut region left of the high-pass", { 150, 60 }, colours::cutRegion },
        { "no cut right of the high-pass", { 450, 60 }, plotBase },
        // The 0 dB line is centred on the half-height, 260: half of it on each row.
        { "0 dB line over the cut region",
          { 150, 259 },
          colours::cutRegion.overlaidWith (colours::zeroDbLine.withMultipliedAlpha (0.5f)) },
    };

    const auto image = paint();
    for (const auto& probe : probes)
        EXPECT_TRUE (near (image.getPixelAt (probe.at.x, probe.at.y), probe.expected))
            << probe.what << " at " << probe.at.toString();
}

// Bypassed, the strips are dimmed together and the plot behind them is not.
TEST_F (PanelPaintLayers, BypassDimsTheCurvesAndHandlesOnly)
{
    const auto onBellCurve = curvePixel (chainA(), juce::roundToInt (bellHandle.x));
    const juce::Point<int> cut{ 150, 60 };
    const auto engaged = paint();

    auto* bypass = processor.parameterState().getParameter (kelm::paramIds::bypass);
    bypass->setValueNotifyingHost (1.0f);
    const auto bypassed = paint();
    bypass->setValueNotifyingHost (0.0f);

    // Behind the disc: the plot, the band dimmed like the strips, the 2 kHz grid line.
    const auto behind =
        plotBase.overlaidWith (bandAt (onBellCurve.x, bellFreq, bellQ)
                                   .withMultipliedAlpha (kelm::palette::panel::bypassedStripsAlpha));
    const auto dimmed =
        plotWithGrid (onBellCurve, behind)
            .interpolatedWith (colours::editedHandle, kelm::palette::panel::bypassedStripsAlpha);
    EXPECT_TRUE (near (engaged.getPixelAt (onBellCurve.x, onBellCurve.y), colours::editedHandle));
    EXPECT_TRUE (near (bypassed.getPixelAt (onBellCurve.x, onBellCurve.y), dimmed))
        << bypassed.getPixelAt (onBellCurve.x, onBellCurve.y).toDisplayString (true);
    EXPECT_EQ (bypassed.getPixelAt (cut.x, cut.y), engaged.getPixelAt (cut.x, cut.y))
        << "the cut range is not dimmed";
    EXPECT_EQ (paint().getPixelAt (onBellCurve.x, onBellCurve.y),
               engaged.getPixelAt (onBellCurve.x, onBellCurve.y))
        << "engaged again, bright again";
}

TEST_F (PanelPaintLayers, ReadoutCoversTheHandlesAndStaysInsideTheCell)
{
    const auto bell = pixelAt (bellHandle);
    panel->hoverActive = true;
    panel->hoverFreq = 1500.0f;
    panel->hoverDb = -3.0f;

    // With the pointer up and left of the bell, the box starts just up and left of it.
    panel->hoverPos = bell - juce::Point<int> (19, 19);
    auto image = paint();
    EXPECT_TRUE (near (image.getPixelAt (bell.x, bell.y), colours::readoutFill));
    EXPECT_TRUE (near (image.getPixelAt (bell.x - 5, bell.y + 5), colours::readoutBorder));

    // Near the bottom right corner of the cell the box moves up and left to stay inside.
    const int right = layout.cellRight(), bottom = layout.height;
    panel->hoverPos = { right - 2, bottom - 2 };
    image = paint();
    EXPECT_TRUE (near (image.getPixelAt (right - 1, bottom - 12), colours::readoutBorder));
    EXPECT_TRUE (near (image.getPixelAt (right - 4, bottom - 12), colours::readoutFill));
}

//==============================================================================
TEST_F (PanelPaint, DecisivePixelsShowTheDesignedColours)
{
    // The colours as designed, written out rather than taken from the palette, so that a
    // wrong palette entry shows here: the editor's background, the plot's tint over it,
    // the cut regions, and the edited and the other channel's pass-filter handles.
    const juce::Colour background{ 0xff0c1318 };
    const auto plot = background.overlaidWith (juce::Colour (0x991c2c34));
    const juce::Colour cut{ 0xff386878 };
    const juce::Colour editedDisc{ 0xfff0e0c0 };
    const auto otherDisc = plot.overlaidWith (juce::Colour (0x99f0e0c0));

    // A edited with a high-pass at 100 Hz; B's high-pass at 1 kHz and its low-pass at
    // 5 kHz with a Q of 1, which lifts their handles well clear of both curves (the
    // translucent discs of the other channel show what lies under them).
    set ("outHp", 0, 100.0f);
    set ("outHp", 1, 1000.0f);
    set ("outLp", 1, 5000.0f);
    set ("outHpQ", 1, 1.0f);
    set ("outLpQ", 1, 1.0f);
    const auto handleA = pixelAt (graph::passHandle (layout, 100.0f, 0.707f));
    const auto handleB = pixelAt (graph::passHandle (layout, 1000.0f, 1.0f));
    const auto lowPassB = pixelAt (graph::passHandle (layout, 5000.0f, 1.0f));
    // Inside each disc, clear of its centre line and of its ring.
    const juce::Point<int> inDisc{ 2, -3 };

    struct Probe
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour expected;
    };
    const Probe probes[] = {
        { "edited high-pass disc, off its centre lines", handleA + inDisc, editedDisc },
        { "other high-pass disc, off its centre lines", handleB + inDisc, otherDisc },
        { "other low-pass disc, off its centre lines", lowPassB + inDisc, otherDisc },
        { "cut left of the edited high-pass", { handleA.x - 20, 40 }, cut },
        { "open plot right of the edited high-pass", { handleA.x + 40, 40 }, plot },
    };

    const auto image = paint();
    for (const auto& probe : probes)
        EXPECT_TRUE (near (image.getPixelAt (probe.at.x, probe.at.y), probe.expected))
            << probe.what << " at " << probe.at.toString();
}

TEST_F (PanelPaint, EditedChannelIsOpaqueAndThickTheOtherFaintEachInItsOwnMode)
{
    // A in X mode with a bass lift; B flat in P mode.
    set ("outEqModeX", 0, 1.0f);
    set ("outBassTiltG", 0, 6.0f);
    const auto chainA = graph::tiltChain (kelm::test::stripOf (processor, 0));
    const auto chainB = graph::parametricChain (kelm::test::stripOf (processor, 1));

    constexpr int column = 218; // about 60 Hz, clear of handles and bands
    const juce::Point<int> pixels[] = { curvePixel (chainA, column), curvePixel (chainB, column) };
    ASSERT_GT (std::abs (pixels[0].y - pixels[1].y), 10);

    for (int edited : { 0, 1 })
    {
        panel->selectChannel (edited);
        const auto image = paint();
        const int other = 1 - edited;
        const auto& e = pixels[edited];
        const auto& o = pixels[other];

        EXPECT_TRUE (near (image.getPixelAt (e.x, e.y), colours::channelColour (edited)))
            << "edited " << edited;
        const auto faint = image.getPixelAt (o.x, o.y);
        EXPECT_FALSE (near (faint, colours::channelColour (other), 12)) << "edited " << edited;
        EXPECT_FALSE (near (faint, plotBase, 12)) << "edited " << edited;
    }
}

TEST_F (PanelPaint, BellBandFadesOutFromTheBellAndFollowsIt)
{
    struct Row
    {
        float freq, q;
    };
    // The second band is narrower and cut at the plot's left edge.
    for (const auto& row : { Row{ 1000.0f, 1.0f }, Row{ 100.0f, 4.0f } })
    {
        set ("outMidF", 0, row.freq);
        set ("outMidQ", 0, row.q);
        const auto image = paint();

        const float bellX = graph::frequencyToX (layout, row.freq);
        const float reach =
            graph::bellBandPlotShare * graph::bellSpread (row.q) * static_cast<float> (layout.plotWidth())
            + graph::bellBandMinHalfWidth;
        for (float offset : { -150.0f, 50.0f, reach + 20.0f })
        {
            const int x = static_cast<int> (std::floor (bellX + offset));
            EXPECT_TRUE (near (image.getPixelAt (x, 20), plotBase.overlaidWith (bandAt (x, row.freq, row.q))))
                << row.freq << " Hz, " << offset << " px from the bell";
        }
    }
}

TEST_F (PanelPaint, TiltHandlesShowTheirOwnHalves)
{
    ASSERT_NE (panel->yinyang, nullptr);
    set ("outEqModeX", 0, 1.0f);
    set ("outBassTiltF", 0, 100.0f);
    set ("outBassTiltG", 0, 6.0f);
    set ("outTrebTiltF", 0, 5000.0f);
    set ("outTrebTiltG", 0, -6.0f);
    const auto bass = pixelAt (graph::levelHandle (layout, 100.0f, 6.0f));
    const auto treble = pixelAt (graph::levelHandle (layout, 5000.0f, -6.0f));

    const auto image = paint();
    // Half the radius out, left of the centre lies yin's body and right of it yang's.
    EXPECT_TRUE (near (image.getPixelAt (bass.x - 7, bass.y), yinBody)) << "yin at the bass tilt";
    EXPECT_TRUE (near (image.getPixelAt (treble.x + 7, treble.y), yangBody)) << "yang at the treble tilt";
    const auto rightOfBass = image.getPixelAt (bass.x + 7, bass.y);
    EXPECT_FALSE (near (rightOfBass, yangBody, 30)) << "only yin at the bass tilt";
    EXPECT_FALSE (near (rightOfBass, yinBody, 30));
}

TEST_F (PanelPaint, BrandingShowsTheImageAtSeventyPercentAndTheTwoColouredWordmark)
{
    // Painted once with the image the panel loaded, then with a plain white one instead.
    panel->showBranding = true;
    paint();
    const auto white = juce::Colours::white;
    panel->brandingImage = juce::Image (juce::Image::ARGB, 740, 371, false);
    panel->brandingImage.clear (panel->brandingImage.getBounds(), white);
    const auto imageCentre = pixelAt (graph::imagePlacement (layout, 740.0f, 371.0f).drawn.getCentre());

    // The wordmark's glyphs, first in channel A's colour and then in B's.
    const auto wordA = plotBase.overlaidWith (colours::channelA.withAlpha (colours::wordmarkAlpha));
    const auto wordB = plotBase.overlaidWith (colours::channelB.withAlpha (colours::wordmarkAlpha));

    for (bool shown : { true, false })
    {
        panel->showBranding = shown;
        const auto image = paint();

        EXPECT_TRUE (near (image.getPixelAt (imageCentre.x, imageCentre.y),
                           shown ? plotBase.overlaidWith (white.withAlpha (0.7f)) : plotBase))
            << "shown " << shown;

        // The lower left quarter of the plot below the curves, above the axis labels.
        int lastA = -1, firstB = panelWidth, countA = 0, countB = 0;
        for (int y = 330; y < 490; ++y)
            for (int x = graph::plotLeft; x < graph::plotLeft + layout.plotWidth() / 2; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (near (c, wordA))
                {
                    lastA = std::max (lastA, x);
                    ++countA;
                }
                else if (near (c, wordB))
                {
                    firstB = std::min (firstB, x);
                    ++countB;
                }
            }
        if (shown)
        {
            EXPECT_GT (countA, 100);
            EXPECT_GT (countB, 100);
            EXPECT_LT (lastA, firstB);
        }
        else
            EXPECT_EQ (countA + countB, 0);
    }
}

TEST_F (PanelPaint, PanelWithoutRoomForTheCellPaintsNothingThere)
{
    panel->hoverActive = true;
    panel->hoverPos = { 60, 100 };

    for (int width : { 258, 259 })
    {
        panel->setSize (width, panelHeight);
        juce::Image image (juce::Image::ARGB, width, panelHeight, true);
        {
            juce::Graphics g (image);
            panel->paint (g);
        }

        // Everything left of the control column belongs to the cell.
        const int columnLeft = width - 192;
        int painted = 0;
        for (int y = 0; y < panelHeight; ++y)
            for (int x = 0; x < columnLeft; ++x)
                painted += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

        if (width == 258)
            EXPECT_EQ (painted, 0);
        else
            EXPECT_GT (painted, 0) << "a cell one pixel wide still shows its handles and read-out";
    }
}

//==============================================================================
/** The quiet panel of a processor prepared at 48 kHz, its input spectrum shown. */
class PanelSpectrum : public PanelPaint
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        taps = { &processor.inputTap(), &processor.outputTap() };
        PanelPaint::SetUp();
        panel->setInputSpectrumVisible (true);
    }

    /** Plays blocks of a sine through the processor, the same on both channels (an
        amplitude of 0 is silence); by default one analysis block's worth. */
    void play (float amplitude, int blocks = graph::spectrumFftSize / blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto v = amplitude
                               * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * sineFreq
                                                               * static_cast<double> (sample) / rate));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor.processBlock (buffer, midi);
        }
    }

    float loudestBin()
    {
        return *std::max_element (std::begin (processor.inputTap().spectrumDb),
                                  std::end (processor.inputTap().spectrumDb));
    }

    bool allBinsAtTheFloor()
    {
        return std::all_of (std::begin (processor.inputTap().spectrumDb),
                            std::end (processor.inputTap().spectrumDb),
                            [] (float db) { return juce::exactlyEqual (db, graph::spectrumFloorDb); });
    }

    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr double sineFreq = 1000.0;
    juce::int64 sample = 0;
};

TEST_F (PanelSpectrum, SineShowsItsLevelAtItsColumn)
{
    struct Row
    {
        float amplitude, db;
    };
    const int column = juce::roundToInt (graph::frequencyToX (layout, static_cast<float> (sineFreq)));
    // 20 px is about 3.5 dB on the display's 90 dB over 520 px.
    constexpr int margin = 20;

    for (const auto& row : { Row{ 1.0f, 0.0f }, Row{ 0.001f, -60.0f } })
    {
        panel->setInputSpectrumVisible (true);
        const auto before = paint();
        play (row.amplitude);
        panel->timerCallback();
        const auto after = paint();

        const float level = graph::spectrumColumnLevel (processor.inputTap().spectrumDb, layout.cellWidth,
                                                        rate, static_cast<float> (column));
        EXPECT_NEAR (level, row.db, 3.0f) << row.amplitude;

        // The fill reaches up to the level there: 0 dB at the top, −60 dB two thirds down.
        const int y = juce::roundToInt (row.db / graph::spectrumFloorDb * static_cast<float> (layout.height));
        EXPECT_FALSE (near (after.getPixelAt (column, y + margin), before.getPixelAt (column, y + margin), 8))
            << row.amplitude;
        if (y - margin >= 0)
        {
            EXPECT_TRUE (near (after.getPixelAt (column, y - margin), before.getPixelAt (column, y - margin)))
                << row.amplitude;
        }
    }
}

TEST_F (PanelSpectrum, SilenceSettlesOnTheFloorAndThenRepaintsNothing)
{
    panel->addToDesktop (0);
    panel->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return panel->paints > 0; }));

    // No messages run while the ticks are counted, so the panel's own timer stays out.
    play (1.0f);
    panel->timerCallback();
    ASSERT_GT (loudestBin(), -3.0f);

    for (int tick = 1; tick <= 60; ++tick)
    {
        play (0.0f);
        panel->timerCallback();
        if (tick == 59)
        {
            EXPECT_FALSE (allBinsAtTheFloor());
        }
    }
    EXPECT_TRUE (allBinsAtTheFloor());

    // The falling spectrum asked for paints; once they are done, silence asks for none.
    panel->paints = 0;
    EXPECT_TRUE (pumpUntil ([this] { return panel->paints > 0; }));
    pumpMessages (100);
    panel->paints = 0;
    for (int tick = 0; tick < 10; ++tick)
    {
        play (0.0f);
        panel->timerCallback();
        pumpMessages (40);
    }
    EXPECT_EQ (panel->paints, 0);
    EXPECT_TRUE (panel->isTimerRunning());
}

TEST_F (PanelSpectrum, SwitchingOnStartsAfresh)
{
    auto& tap = processor.inputTap();
    const std::pair<const char*, std::function<void()>> switches[] = {
        { "off and on again",
          [this]
          {
              panel->setInputSpectrumVisible (false);
              panel->setInputSpectrumVisible (true);
          } },
        { "on while on", [this] { panel->setInputSpectrumVisible (true); } },
    };

    for (const auto& [what, switchOn] : switches)
    {
        play (1.0f);
        panel->timerCallback();
        ASSERT_GT (loudestBin(), -3.0f) << what;
        play (1.0f, graph::spectrumFftSize / blockSize + 1); // a block waiting and the ring part full
        ASSERT_TRUE (tap.ready.load());
        ASSERT_NE (tap.fifoIndex.load(), 0);

        switchOn();
        EXPECT_TRUE (allBinsAtTheFloor()) << what;
        EXPECT_FALSE (tap.ready.load()) << what;
        EXPECT_EQ (tap.fifoIndex.load(), 0) << what;
        EXPECT_TRUE (tap.enabled.load()) << what;
    }
}

TEST_F (PanelSpectrum, TimerRunsWhileEitherSpectrumIsShown)
{
    struct Row
    {
        bool input, output, running;
    };
    for (const auto& row : { Row{ true, false, true }, Row{ false, true, true }, Row{ true, true, true },
                             Row{ false, false, false } })
    {
        panel->setInputSpectrumVisible (row.input);
        panel->setOutputSpectrumVisible (row.output);
        EXPECT_EQ (panel->isTimerRunning(), row.running) << row.input << row.output;
        EXPECT_EQ (processor.inputTap().enabled.load(), row.input);
        EXPECT_EQ (processor.outputTap().enabled.load(), row.output);
    }

    // A shown spectrum without a tap keeps the timer going and is simply skipped.
    panel = std::make_unique<CountingPanel> ("EQ", processor.parameterState(), OutFilterRow::eqParameterIds(),
                                             OutFilterRow::SpectrumTaps{ &processor.inputTap(), nullptr });
    panel->setBounds (0, 0, panelWidth, panelHeight);
    panel->setOutputSpectrumVisible (true);
    EXPECT_TRUE (panel->isTimerRunning());
    panel->timerCallback();
    paint();
}
//==============================================================================
// The panel's text sizes are checked from their design heights and the faces'
// cap-height shares (PanelText.h); here the shares are held to the faces' real outlines,
// and the controls to the heights listed.
TEST (PanelText, CapHeightSharesMatchTheFacesOutlines)
{
    KelmLookAndFeel look;
    struct Face
    {
        const char* name;
        juce::Typeface::Ptr typeface;
        float share;
    };
    const Face faces[] = { { "Averia", look.averiaTypeface, kelm::averiaCapHeightShare },
                           { "Unifont", look.unifontTypeface, kelm::unifontCapHeightShare } };
    constexpr float height = 100.0f;

    for (const auto& face : faces)
    {
        ASSERT_NE (face.typeface, nullptr) << face.name;
        const juce::Font font (juce::FontOptions (face.typeface).withHeight (height));
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "ABDEFHIKLMNPRTXZ0123456789", 0.0f, 0.0f);

        float lowestTop = height;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            juce::Path outline;
            glyphs.getGlyph (i).createPath (outline);
            lowestTop = std::min (lowestTop, -outline.getBounds().getY());
        }
        // The share is the lowest top, not a looser figure below it.
        EXPECT_GE (lowestTop, face.share * height - 0.05f) << face.name;
        EXPECT_LE (lowestTop, (face.share + 0.01f) * height) << face.name;
    }
}

TEST_F (PanelPaint, ControlsDrawTheirTextAtTheListedHeights)
{
    KelmLookAndFeel look;
    auto& column = panel->controls();
    for (juce::TextButton* button : std::initializer_list<juce::TextButton*>{
             &column.tabA, &column.linkButton, &column.msButton, &column.eqModeButtonA })
        EXPECT_EQ (look.getTextButtonFont (*button, button->getHeight()).getHeight(),
                   kelm::panel::buttonFontHeight)
            << button->getButtonText();
    for (auto* caption : { &column.mixLeftLabel, &column.mixRightLabel })
        EXPECT_EQ (caption->getFont().getHeight(), kelm::panel::captionFontHeight);
}
} // namespace
