#pragma once

#include "dsp/StripSettings.h"
#include "editor/panel/GraphGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kelm::panel
{
/** The EQ graph's background: the plot, the cut ranges, the edited bell's band, the grid,
    the 0 dB line and the branding. It is laid out as one opaque image, a pixel per device
    pixel, and each paint only copies that image; it is laid out again only when the size,
    the device scale, the cut ranges, the band, the bypass or the branding change. */
class PlotBackground
{
public:
    /** Paints the background; the band is dimmed like the strips while `bypassed`. */
    void paint (juce::Graphics&, const graph::Layout&, const StripSettings& edited,
                const juce::Image* branding, bool bypassed);

private:
    /** Lays the background out through `g`, which maps the panel onto the image. */
    void draw (juce::Graphics& g, const graph::Layout&, const StripSettings& edited,
               const juce::Image* branding, bool bypassed);

    /** The background as last laid out, from `origin`, its top left device pixel, and what
        it was laid out for (the branding image apart). */
    juce::Image image, imageBranding;
    juce::Point<int> origin;
    std::array<float, 13> key{};
    /** The branding image resampled to the size in device pixels it was last drawn at. */
    juce::Image brandingScaled, brandingFrom;
    /** The edited bell's band as last drawn, one image pixel per device pixel, and what
        it was drawn for (the band's x, y, width and height, the bell's x, the band's
        reach and the device scale). */
    juce::Image bellBandImage;
    std::array<float, 7> bellBandKey{};
};
} // namespace kelm::panel
