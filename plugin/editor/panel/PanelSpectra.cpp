#include "editor/panel/OutFilterRow.h"

#include "editor/panel/GraphGeometry.h"
#include "editor/panel/SpectrumView.h"

// The input and output spectra: switching them, the analysis timer and drawing one.

namespace
{
/** How often the shown spectra take the audio thread's blocks and fall back. */
constexpr int spectrumTimerIntervalMs = 33;

/** Stores the visibility and arms or disarms the tap; switching on starts it afresh. */
void switchSpectrum (bool& shown, kelm::SpectrumTap* tap, bool shouldShow)
{
    shown = shouldShow;
    if (tap == nullptr)
        return;
    if (shouldShow)
        kelm::graph::switchSpectrumOn (*tap);
    else
        kelm::graph::switchSpectrumOff (*tap);
}
} // namespace

void OutFilterRow::setInputSpectrumVisible (bool shouldShow)
{
    switchSpectrum (showInputSpectrum, taps.input, shouldShow);
    ++spectrumGeneration;
    updateSpectrumTimer();
    repaint();
}

void OutFilterRow::setOutputSpectrumVisible (bool shouldShow)
{
    switchSpectrum (showOutputSpectrum, taps.output, shouldShow);
    ++spectrumGeneration;
    updateSpectrumTimer();
    repaint();
}

void OutFilterRow::updateSpectrumTimer()
{
    if (showInputSpectrum || showOutputSpectrum)
        startTimer (spectrumTimerIntervalMs);
    else
        stopTimer();
}

void OutFilterRow::timerCallback()
{
    // Both spectra tick on every call, whatever the first one did.
    bool changed = false;
    if (showInputSpectrum && taps.input != nullptr)
        changed = kelm::graph::tickSpectrum (*taps.input) || changed;
    if (showOutputSpectrum && taps.output != nullptr)
        changed = kelm::graph::tickSpectrum (*taps.output) || changed;

    // The spectra are drawn inside the plot only, so only the plot needs painting again.
    if (changed)
        ++spectrumGeneration;
    if (changed)
        repaint (kelm::graph::layoutForPanel (getWidth(), getHeight()).plot());
}
