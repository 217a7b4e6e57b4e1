// kelm-editor-bench: what opening and showing Kelm's editor costs. Prints, for a window
// at scale 1.0 and 2.0: the time to open the editor (construct with all four typefaces,
// lay out, put on screen, first full paint), the first open in the process apart from
// the later ones, the heap the open editor holds, and the time to paint the top panel.
// Then the time of one full paint of the EQ panel with the spectra off and on, what one
// tick of the spectrum timer costs, what a mouse move over empty graph costs (the move and
// the repaint it causes, measured as described at measureGraphHover), and how often an
// idle editor repaints.
//
//   kelm-editor-bench [--figures FILE]   also appends the main figures to FILE,
//                                        one "name value" a line
#include "EditorHandle.h"
#include "RepaintRecorder.h"
#include "XvfbDisplay.h"

#include "editor/PluginEditor.h"
#include "editor/panel/SpectrumView.h"
#include "editor/prefs/EditorPrefs.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int openRounds = 20;
constexpr int paintRounds = 200;
constexpr int tickRounds = 500;

/** The audio the spectra are given: a 1 kHz tone over white noise, at 48 kHz. */
constexpr double audioRate = 48000.0;
constexpr int audioBlock = 512;
constexpr double toneFreq = 1000.0;
constexpr float toneAmplitude = 0.25f;
constexpr float noiseAmplitude = 0.05f;

/** The idle editor is watched this long, after this long to settle. */
constexpr int idleSettleMs = 1000;
constexpr int idleWatchMs = 3000;

/** Where the main figures go as "name value" lines, when asked for. */
std::FILE* figures = nullptr;

void record (const char* name, float scale, double value)
{
    if (figures != nullptr)
        std::fprintf (figures, "%s.%.1f %.4f\n", name, (double) scale, value);
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

/** Opens an editor and paints it once, as a host showing it would. */
kelm::test::EditorPtr<juce::AudioProcessorEditor> openAndPaint (KelmAudioProcessor& processor)
{
    kelm::test::EditorPtr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    return editor;
}

/** A prepared processor with its editor open and painted once, and that editor's EQ panel. */
struct OpenPanel
{
    static kelm::test::EditorPtr<juce::AudioProcessorEditor> prepareAndOpen (KelmAudioProcessor& p)
    {
        p.setRateAndBufferSizeDetails (audioRate, audioBlock);
        p.prepareToPlay (audioRate, audioBlock);
        return openAndPaint (p);
    }

    KelmAudioProcessor processor;
    kelm::test::EditorPtr<juce::AudioProcessorEditor> editor = prepareAndOpen (processor);
    OutFilterRow& row = dynamic_cast<KelmAudioProcessorEditor&> (*editor).outFilterRow;
};

/** The median time of one full paint of `component`, children included, as the window
    paints it at `scale`. */
double medianPaint (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    std::vector<double> paints;
    for (int round = 0; round < paintRounds; ++round)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto start = Clock::now();
        component.paintEntireComponent (g, true);
        paints.push_back (millisecondsSince (start));
    }
    return median (paints);
}

void measure (float scale)
{
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, (double) scale);
    KelmAudioProcessor processor;

    std::vector<double> opens;
    double firstOpen = 0.0;
    size_t heapHeld = 0;

    for (int round = 0; round <= openRounds; ++round)
    {
        const auto heapBefore = heapInUse();
        const auto start = Clock::now();
        auto editor = openAndPaint (processor);
        const auto elapsed = millisecondsSince (start);
        const auto heapAfter = heapInUse();

        if (round == 0)
            firstOpen = elapsed;
        else
            opens.push_back (elapsed);

        heapHeld = heapAfter > heapBefore ? heapAfter - heapBefore : 0;
        editor.reset();
    }

    auto editor = openAndPaint (processor);
    auto* kelmEditor = dynamic_cast<KelmAudioProcessorEditor*> (editor.get());
    const auto topPanelPaint = medianPaint (kelmEditor->topPanel, scale);

    std::printf ("| %.1f | %d x %d | %.1f | %.1f | %.0f | %.3f |\n", (double) scale, editor->getWidth(),
                 editor->getHeight(), median (opens), firstOpen, (double) heapHeld / 1024.0, topPanelPaint);
    record ("editor.open_ms", scale, median (opens));
    record ("editor.first_open_ms", scale, firstOpen);
}
/** Plays one analysis block of the test audio through the processor, which hands it to
    every tap that is on. */
void playAnalysisBlock (KelmAudioProcessor& processor, juce::Random& noise, juce::int64& sample)
{
    juce::AudioBuffer<float> buffer (2, audioBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < kelm::graph::spectrumFftSize / audioBlock; ++block)
    {
        for (int i = 0; i < audioBlock; ++i, ++sample)
        {
            const auto v = toneAmplitude
                               * (float) std::sin (juce::MathConstants<double>::twoPi * toneFreq
                                                   * (double) sample / audioRate)
                           + noiseAmplitude * (2.0f * noise.nextFloat() - 1.0f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
    }
}

void setSpectra (OutFilterRow& row, bool on)
{
    row.setInputSpectrumVisible (on);
    row.setOutputSpectrumVisible (on);
}

void measurePanel (float scale)
{
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, (double) scale);
    OpenPanel open;
    auto& processor = open.processor;
    auto& row = open.row;

    setSpectra (row, false);
    const auto off = medianPaint (row, scale);

    // Both spectra on and showing the test audio.
    setSpectra (row, true);
    juce::Random noise (1);
    juce::int64 sample = 0;
    for (int block = 0; block < 8; ++block)
    {
        playAnalysisBlock (processor, noise, sample);
        row.timerCallback();
    }
    const auto on = medianPaint (row, scale);

    std::printf ("| %.1f | %d x %d | %.3f | %.3f |\n", (double) scale,
                 juce::roundToInt ((float) row.getWidth() * scale),
                 juce::roundToInt ((float) row.getHeight() * scale), off, on);
    record ("editor.panel_paint_ms", scale, off);
    record ("editor.panel_paint_spectra_ms", scale, on);
}

/** One tick of the spectrum timer with both spectra on: with a new block waiting in each
    tap (two transforms), and with none (every bin falls). */
void measureTicks()
{
    OpenPanel open;
    auto& processor = open.processor;
    auto& row = open.row;
    setSpectra (row, true);

    juce::Random noise (1);
    juce::int64 sample = 0;
    std::vector<double> analysing, falling;
    for (int round = 0; round < tickRounds; ++round)
    {
        playAnalysisBlock (processor, noise, sample);
        auto start = Clock::now();
        row.timerCallback();
        analysing.push_back (millisecondsSince (start) * 1000.0);

        start = Clock::now();
        row.timerCallback();
        falling.push_back (millisecondsSince (start) * 1000.0);
    }

    std::printf ("| with a new block in each tap | %.1f |\n", median (analysing));
    std::printf ("| without new blocks (bins fall) | %.1f |\n", median (falling));
}

/** Counts the paints of whatever part of the editor is repainted: it lies over the whole
    editor, transparent and deaf to the mouse. */
struct PaintCounter final : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** Repaints of an idle editor (no audio, the pointer away): with the spectra off, then
    on. Runs the message loop, which can be run only once: call this last. */
void measureIdleRepaints()
{
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, 1.0);
    OpenPanel open;
    auto& editor = open.editor;
    auto& row = open.row;
    setSpectra (row, false);

    PaintCounter counter;
    editor->addAndMakeVisible (counter);
    counter.setBounds (editor->getLocalBounds());

    int opening = 0, spectraOff = 0, spectraOn = 0;
    juce::Timer::callAfterDelay (idleSettleMs, [&] { opening = std::exchange (counter.paints, 0); });
    juce::Timer::callAfterDelay (idleSettleMs + idleWatchMs,
                                 [&]
                                 {
                                     spectraOff = std::exchange (counter.paints, 0);
                                     setSpectra (row, true);
                                 });
    juce::Timer::callAfterDelay (2 * idleSettleMs + idleWatchMs, [&] { counter.paints = 0; });
    juce::Timer::callAfterDelay (2 * (idleSettleMs + idleWatchMs),
                                 [&]
                                 {
                                     spectraOn = counter.paints;
                                     juce::MessageManager::getInstance()->stopDispatchLoop();
                                 });
    juce::MessageManager::getInstance()->runDispatchLoop();

    std::printf ("| paints while opening (first %d ms) | %d |\n", idleSettleMs, opening);
    std::printf ("| repaints over %d ms, spectra off | %d |\n", idleWatchMs, spectraOff);
    std::printf ("| repaints over %d ms, spectra on, no audio | %d |\n", idleWatchMs, spectraOn);
}

/** One mouse move over empty graph and the repaint it causes, at `scale`. The move goes
    through the window's peer, as an X event would, between two spots of empty graph so
    that the read-out moves every time. A recorder installed as the editor's cached image
    sees every area the move asks to have repainted, in the window's pixels; that region
    is then painted as the window's repaint manager paints it: a software renderer on an
    image of the region's bounds, clipped to the region's rectangles, painting the whole
    editor (which paints only what meets the clip). Left out is the blit of those
    rectangles to the X server, which is the same for any painter and grows with the area,
    printed beside the time. */
void measureGraphHover (float scale)
{
    /** Panel points on empty graph with the default filters, ten pixels apart. */
    const juce::Point<int> spots[] = { { 382, 208 }, { 392, 208 } };

    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, (double) scale);
    OpenPanel open;
    auto& editor = open.editor;
    auto& row = open.row;
    setSpectra (row, false);
    auto* peer = editor->getPeer();
    const auto peerScale = (float) peer->getPlatformScaleFactor();
    auto& recorder = kelm::test::RepaintRecorder::install (*editor);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * peerScale),
                       juce::roundToInt ((float) editor->getHeight() * peerScale), true);
    const auto panelPixels = (double) row.getWidth() * row.getHeight() * scale * scale;

    std::vector<double> moves, paints, shares;
    for (int round = 0; round < paintRounds; ++round)
    {
        recorder.clear();
        const auto spot = editor->getLocalPoint (&row, spots[round % 2]).toFloat();
        const auto start = Clock::now();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, spot, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        moves.push_back (millisecondsSince (start));

        auto region = recorder.region();
        region.scaleAll (peerScale);
        const auto total = region.getBounds();
        double pixels = 0.0;
        for (const auto& r : region)
            pixels += (double) r.getWidth() * r.getHeight();
        shares.push_back (pixels / panelPixels);

        const auto paintStart = Clock::now();
        if (! total.isEmpty())
        {
            auto clip = region;
            clip.offsetAll (-total.getX(), -total.getY());
            for (const auto& r : clip)
                image.clear (r);
            juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), clip);
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (peerScale));
            editor->paintEntireComponent (g, true);
        }
        paints.push_back (millisecondsSince (paintStart));
    }
    editor->setCachedComponentImage (nullptr);

    std::printf ("| %.1f | %.3f | %.3f | %.1f %% |%s\n", (double) scale, median (moves), median (paints),
                 100.0 * median (shares), row.hoverActive ? "" : " read-out never shown |");
    record ("editor.hover_move_ms", scale, median (moves));
    record ("editor.hover_repaint_ms", scale, median (paints));
    record ("editor.hover_repaint_share", scale, median (shares));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "--figures") == 0)
    {
        figures = std::fopen (argv[2], "a");
        if (figures == nullptr)
        {
            std::fprintf (stderr, "kelm-editor-bench: cannot write %s\n", argv[2]);
            return 2;
        }
    }
    else if (argc != 1)
    {
        std::fprintf (stderr, "usage: %s [--figures FILE]\n", argv[0]);
        return 2;
    }
    const kelm::test::TemporaryHome home;
    const kelm::test::XvfbDisplay display;
    if (! display.isAvailable())
    {
        std::fprintf (stderr, "kelm-editor-bench: no X display: %s\n", display.getError().c_str());
        return 1;
    }

    kelm::test::installHostXErrorHandler();
    const juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("Editor open = construct + lay out + show + first full paint (software renderer);\n"
                 "median of %d opens after the first; heap = bytes held by one open editor.\n\n",
                 openRounds);
    std::printf ("| scale | window | open, ms (median) | first open in process, ms | heap, KiB | top panel "
                 "paint, ms |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    measure (1.0f);
    measure (2.0f);

    std::printf ("\nEQ panel paint = one full paint of the panel and its controls (software renderer),\n"
                 "median of %d; spectra on = both spectra showing a tone over noise.\n\n",
                 paintRounds);
    std::printf ("| scale | panel, px | paint, spectra off, ms | paint, both spectra, ms |\n");
    std::printf ("|---|---|---|---|\n");
    measurePanel (1.0f);
    measurePanel (2.0f);

    std::printf ("\nSpectrum timer tick, both spectra on, median of %d.\n\n", tickRounds);
    std::printf ("| tick | µs |\n");
    std::printf ("|---|---|\n");
    measureTicks();

    std::printf (
        "\nMouse move over empty graph: the move (the panel's handler, read-out and repaint requests)\n"
        "and the repaint it causes (the requested region, painted as the window paints it), median\n"
        "of %d; area = the region's share of the EQ panel's pixels.\n\n",
        paintRounds);
    std::printf ("| scale | move, ms | repaint, ms | area |\n");
    std::printf ("|---|---|---|---|\n");
    measureGraphHover (1.0f);
    measureGraphHover (2.0f);

    std::printf ("\nIdle editor at scale 1.0: no audio, nothing touched.\n\n");
    std::printf ("| what | paints |\n");
    std::printf ("|---|---|\n");
    measureIdleRepaints();
    if (figures != nullptr)
        std::fclose (figures);
    return 0;
}
