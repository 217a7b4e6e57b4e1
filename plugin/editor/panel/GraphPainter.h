#pragma once

#include "dsp/StripSettings.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/panel/PlotBackground.h"
#include "editor/panel/SpectrumView.h"
#include "processor/SpectrumTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>
#include <vector>

namespace kelm::panel
{
/** Paints the EQ graph in layers, back to front: the background (plot, cut ranges, the
    edited bell's band, grid, 0 dB line and branding), the spectra, the other channel's
    strip, the edited channel's strip, then the scales and the read-outs (the cursor's, or
    the grabbed handle's).

    What does not change from one paint to the next is kept and only drawn: the
    background as one opaque image in device pixels, made again only when the size, the
    scale, the cut ranges, the band or the branding change; each curve's outline, stroked
    again only when its filters or the size change; each spectrum's paths, built again only
    when its levels change. So a paint that only moves the read-out costs little more than
    the pixels it covers, and painting does not allocate once warm. */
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

    /** The background; the band is dimmed like the strips while `bypassed`. */
    void paintBackground (juce::Graphics&, const graph::Layout&, const StripSettings& edited,
                          const juce::Image* branding, bool bypassed);
    /** The input and output spectra, each when its tap is given; `generation` changes
        whenever their levels do. Shown together their fills cover each pixel once. */
    void paintSpectra (juce::Graphics&, const graph::Layout&, const SpectrumTap* input,
                       const SpectrumTap* output, juce::uint32 generation, double sampleRate);
    void paintOtherStrip (juce::Graphics&, const graph::Layout&, const StripSettings&, int channel);
    void paintEditedStrip (juce::Graphics&, const graph::Layout&, const StripSettings&, int channel,
                           const juce::Drawable* yinyang);
    void paintLabels (juce::Graphics&, const graph::Layout&, const Readout&, const DragReadout&);

    /** The area a read-out box covers in the panel, its border included, in whole pixels:
        what must be painted again when it appears, moves or goes. */
    static juce::Rectangle<int> readoutArea (const graph::Layout&, const juce::String& text,
                                             juce::Point<int> pointer);

private:
    /** A curve's outline, stroked, and what it was stroked for: the strip's values, the
        curve's area, the thickness and the device scale. */
    struct StrokedCurve
    {
        std::array<float, 18> key{};
        juce::Path stroked;
    };

    /** A spectrum's outline, as the heights of its points. */
    struct SpectrumOutline
    {
        graph::SpectrumTops tops;
        bool drawn = false;
    };

    void paintCurve (juce::Graphics&, StrokedCurve&, juce::Rectangle<float> plot, const StripSettings&,
                     juce::Colour, float thickness);
    PlotBackground background;
    /** The axis labels' glyphs and plates, laid out for the cell size labelsFor. */
    juce::GlyphArrangement frequencyGlyphs, levelGlyphs;
    std::vector<juce::Rectangle<float>> labelPlates;
    std::pair<int, int> labelsFor{ -1, -1 };
    std::array<StrokedCurve, 2> curves;
    std::array<SpectrumOutline, 2> spectra;
    /** What the spectra's outlines were found for. */
    std::array<double, 6> spectraKey{};

    juce::Path curvePath;
};
} // namespace kelm::panel
