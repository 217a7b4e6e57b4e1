// kelm-editor-bench: what opening Kelm's editor costs. Prints, for a window at scale
// 1.0 and 2.0: the time to open the editor (construct with all four typefaces, lay
// out, put on screen, first full paint), the first open in the process apart from the
// later ones, the heap the open editor holds, and the time to paint the top panel.
#include "EditorHandle.h"
#include "XvfbDisplay.h"

#include "EditorPrefs.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int openRounds = 20;
constexpr int paintRounds = 200;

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
    auto& panel = kelmEditor->topPanel;
    const auto width = juce::roundToInt ((float) panel.getWidth() * scale);
    const auto height = juce::roundToInt ((float) panel.getHeight() * scale);
    juce::Image image (juce::Image::ARGB, width, height, true);

    std::vector<double> paints;
    for (int round = 0; round < paintRounds; ++round)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto start = Clock::now();
        panel.paintEntireComponent (g, true);
        paints.push_back (millisecondsSince (start));
    }

    std::printf ("| %.1f | %d x %d | %.1f | %.1f | %.0f | %.3f |\n", (double) scale, editor->getWidth(),
                 editor->getHeight(), median (opens), firstOpen, (double) heapHeld / 1024.0, median (paints));
}
} // namespace

int main()
{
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
    return 0;
}
