#pragma once

#include "dsp/StripSettings.h"
#include "editor/panel/GraphGeometry.h"
#include "processor/SpectrumTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kelm::panel
{
/** Paints the EQ graph in layers, back to front: the background (plot, cut ranges, grid,
    0 dB line and branding), the spectra, the other channel's strip, the edited channel's
    strip, then the scales and the read-outs (the cursor's, or the grabbed handle's). It keeps what one paint leaves for the next
    (paths, the resampled branding and the bell's band), so painting does not allocate
    once warm. */
class GraphPainter
{
public:
    /** The hover read-out as the panel shows it. */
    struct Readout
    {
        bool active = false;
        float freq = 0.0f, db = 0.0f;
        juce::Point<int> pos;
    };

    /** The grabbed handle's values while a drag holds it, beside the handle. */
    struct DragReadout
    {
        bool active = false;
        juce::String text;
        juce::Point<int> handle;
    };

    void paintBackground (juce::Graphics&, const graph::Layout&, const StripSettings& edited,
                          const juce::Image* branding);
    void paintSpectrum (juce::Graphics&, const graph::Layout&, const SpectrumTap&, double sampleRate,
                        juce::Colour base);
    void paintOtherStrip (juce::Graphics&, const graph::Layout&, const StripSettings&, int channel);
    void paintEditedStrip (juce::Graphics&, const graph::Layout&, const StripSettings&, int channel,
                           const juce::Drawable* yinyang);
    static void paintLabels (juce::Graphics&, const graph::Layout&, const Readout&, const DragReadout&);

private:
    /** The branding image (brandingFrom) resampled to the size in device pixels it was
        last drawn at, so that a repaint only blends it. */
    juce::Image brandingScaled, brandingFrom;
    /** The edited bell's band as last drawn, one image pixel per device pixel, and what
        it was drawn for (the band's x, y, width and height, the bell's x, the band's
        reach and the device scale); it is drawn afresh only when one of those changes. */
    juce::Image bellBandImage;
    std::array<float, 7> bellBandKey{};
    juce::Path curvePath, spectrumOutline, spectrumFill;
};
} // namespace kelm::panel
