/*
 * Paints the EQ plot's background: a fill, the cut regions in P mode, the edited bell's faded
 * band, grid lines, the 0 dB line, and the wordmark with the optional branding image. paint
 * renders all of that through draw into an opaque device-resolution image and only redraws it when
 * a 13-value key or the branding image changes. Between redraws it copies that image onto the
 * screen. The bell band and the rescaled branding image keep caches of their own, stored in
 * PlotBackground members passed by reference.
 */
#include "editor/panel/PlotBackground.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/Palette.h"
#include "editor/panel/PanelShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace graph = kelm::graph;
namespace colours = kelm::palette::panel;
namespace shapes = kelm::panelShapes;

void paintWordmark (juce::Graphics& g, const graph::Layout& layout)
{
    const juce::String text (shapes::wordmarkText);
    constexpr float unlimitedWidth = 1.0e10f;

    // The text is first laid out at the base height at the origin only to measure its width; the
    // placement then gives the real font height, left edge and baseline, and the text is laid out
    // again there. The very large width keeps addCurtailedLineOfText from truncating the word.
    auto font = getAmarnaFont (graph::wordmarkBaseHeight (layout));
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, unlimitedWidth, false);
    const auto place = graph::wordmarkPlacement (layout, glyphs.getBoundingBox (0, -1, true).getWidth());

    font.setHeight (place.fontHeight);
    glyphs.clear();
    glyphs.addCurtailedLineOfText (font, text, place.left, place.baseline, unlimitedWidth, false);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        // Each glyph is drawn on its own so that the first few take channel A's colour and the
        // rest channel B's, all at the wordmark alpha.
        g.setColour ((i < shapes::wordmarkFirstColourGlyphs ? colours::channelA : colours::channelB)
                         .withAlpha (colours::wordmarkAlpha));
        glyphs.getGlyph (i).draw (g);
    }
}

/** The image fitted into its box at 70 % opacity. It is resampled once for the device
    pixels it covers and kept in `scaled` (with `scaledFrom`, the image it was made
    from); each paint then only blends that copy, placed on whole device pixels. */
void paintBrandingImage (juce::Graphics& g, const graph::Layout& layout, const juce::Image& image,
                         juce::Image& scaled, juce::Image& scaledFrom)
{
    const auto place = graph::imagePlacement (layout, static_cast<float> (image.getWidth()),
                                              static_cast<float> (image.getHeight()));
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The copy's size is in device pixels: a box 120 × 60 at a scale of 2 gives a 240 × 120 copy.
    // A zero size after rounding draws nothing.
    const int width = juce::roundToInt (place.drawn.getWidth() * deviceScale);
    const int height = juce::roundToInt (place.drawn.getHeight() * deviceScale);
    if (width <= 0 || height <= 0)
        return;

    // The copy is remade only when the source image or the device size changes; juce::Image
    // equality compares whether both refer to the same pixel data.
    if (scaledFrom != image || scaled.getWidth() != width || scaled.getHeight() != height)
    {
        scaled = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
        scaledFrom = image;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (shapes::brandingImageOpacity);
    // Scaling by 1/deviceScale maps one copy pixel to one device pixel, which is why low-quality
    // resampling is enough here.
    g.drawImageTransformed (scaled, juce::AffineTransform::scale (1.0f / deviceScale)
                                        .translated (place.drawn.getX(), place.drawn.getY()));
    g.setOpacity (1.0f);
}

/** The edited bell's band: transparent at both ends, bellBandMiddle at the bell, fading
    linearly in between, cut to `band`: a horizontal gradient. Every row of it is the
    same, so it is laid out once per band in `image`, a device pixel per pixel (`key`
    tells which band that is), and each paint only blends that image, row by row. */
void paintBellBand (juce::Graphics& g, juce::Rectangle<float> band, float centreX, float reach,
                    juce::Image& image, std::array<float, 7>& key)
{
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float left = band.getX() * deviceScale;
    const float right = band.getRight() * deviceScale;
    const int firstColumn = static_cast<int> (std::floor (left));
    // Edges are rounded outward to whole device columns: a band from 10.25 to 20.5 at scale 2
    // covers device 20.5 … 41, so the first column is 20 and the width is 21.
    const int width = static_cast<int> (std::ceil (right)) - firstColumn;
    const int height = juce::roundToInt (band.getHeight() * deviceScale);
    if (width <= 0 || height <= 0)
        return;

    const std::array<float, 7> wanted{ band.getX(), band.getY(), band.getWidth(), band.getHeight(),
                                       centreX,     reach,       deviceScale };
    // The key holds every input the pixels depend on, including the device scale, so any change
    // rebuilds them. The image is reallocated only when its size changes; otherwise its pixels are
    // overwritten.
    if (wanted != key || ! image.isValid())
    {
        if (image.getWidth() != width || image.getHeight() != height)
            image = juce::Image (juce::Image::ARGB, width, height, false);

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        auto* firstRow = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (0));
        for (int i = 0; i < width; ++i)
        {
            // Columns the band only partly covers, at its cut ends, get that share.
            const float columnLeft = static_cast<float> (firstColumn + i);
            // In the example above, column 20 spans 20 … 21 but the band starts at 20.5, so its
            // coverage is 0.5 and its alpha is halved.
            const float coverage = std::min (columnLeft + 1.0f, right) - std::max (columnLeft, left);
            const float middle = (columnLeft + 0.5f) / deviceScale;
            // The fade is measured at the column's centre in logical pixels: full alpha at
            // centreX, falling linearly to zero at `reach` away and clamped there.
            const float fade = std::max (1.0f - std::abs (middle - centreX) / reach, 0.0f);
            firstRow[i] = colours::bellBandMiddle.withMultipliedAlpha (fade * coverage).getPixelARGB();
        }
        // Every row equals the first, so the remaining rows are copied instead of recomputed;
        // every pixel gets written, so the image needs no clearing.
        for (int y = 1; y < height; ++y)
            std::copy (firstRow, firstRow + width,
                       reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y)));
        key = wanted;
    }

    // The image lies on whole device pixels; drawn at that scale it is only blended.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    // The image starts at the first whole device column, not at the band's fractional left edge,
    // so its columns line up with device pixels.
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale (1.0f / deviceScale)
                                .translated (static_cast<float> (firstColumn) / deviceScale, band.getY()));
}
} // namespace

namespace kelm::panel
{
void PlotBackground::paint (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ed,
                            const juce::Image* branding, bool bypassed)
{
    // The plot's device pixels, whole ones, and what the background shows in them.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto plot = layout.plot().toFloat();
    // The plot is widened outward to whole device pixels, the same way the bell band is.
    const int left = static_cast<int> (std::floor (plot.getX() * deviceScale));
    const int top = static_cast<int> (std::floor (plot.getY() * deviceScale));
    const int width = static_cast<int> (std::ceil (plot.getRight() * deviceScale)) - left;
    const int height = static_cast<int> (std::ceil (plot.getBottom() * deviceScale)) - top;
    if (width <= 0 || height <= 0)
        return;

    const bool cuts = ! ed.isModeX();
    // In X mode the cut positions are fixed at −1, so moving the high-pass or low-pass there
    // doesn't invalidate the cache. The bypass state, the presence of branding and the device
    // rectangle are in the key too, since each changes the pixels.
    const std::array<float, 13> wanted{ static_cast<float> (layout.cellWidth),
                                        static_cast<float> (layout.height),
                                        deviceScale,
                                        cuts ? graph::frequencyToX (layout, ed.hp) : -1.0f,
                                        cuts ? graph::frequencyToX (layout, ed.lp) : -1.0f,
                                        graph::frequencyToX (layout, ed.midF),
                                        graph::bellSpread (ed.midQ),
                                        bypassed ? 1.0f : 0.0f,
                                        branding != nullptr ? 1.0f : 0.0f,
                                        static_cast<float> (left),
                                        static_cast<float> (top),
                                        static_cast<float> (width),
                                        static_cast<float> (height) };
    const juce::Image noBranding;
    const auto& brandingShown = branding != nullptr ? *branding : noBranding;
    // The branding image is compared by identity as well, since swapping one image for another
    // leaves the key unchanged.
    if (wanted != key || ! image.isValid() || brandingShown != imageBranding)
    {
        if (image.getWidth() != width || image.getHeight() != height)
            image = juce::Image (juce::Image::RGB, width, height, false);
        image.clear (image.getBounds(), juce::Colour (palette::editorBackground));

        juce::Graphics layer (image);
        // This maps logical coordinates onto the image: scale to device pixels, then shift so that
        // device pixel (left, top) lands on the image's origin.
        layer.addTransform (juce::AffineTransform::scale (deviceScale)
                                .translated (static_cast<float> (-left), static_cast<float> (-top)));
        layer.reduceClipRegion (layout.plot());
        draw (layer, layout, ed, branding, bypassed);
        key = wanted;
        imageBranding = brandingShown;
        // The origin is stored so that later paints, which skip this block, still place the image
        // where it was drawn.
        origin = { left, top };
    }

    // Opaque and on whole device pixels, the image is copied rather than blended.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (layout.plot());
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    // This is the inverse of the layer's mapping: image pixel (0, 0) lands at device pixel (left,
    // top), drawn at one image pixel per device pixel.
    g.drawImageTransformed (image, juce::AffineTransform::translation (static_cast<float> (origin.x),
                                                                       static_cast<float> (origin.y))
                                       .scaled (1.0f / deviceScale));
}

void PlotBackground::draw (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ed,
                           const juce::Image* branding, bool bypassed)
{
    const auto plot = layout.plot().toFloat();
    const float h = static_cast<float> (layout.height);
    const float plotLeft = plot.getX();
    const float plotRight = plot.getRight();

    g.setColour (colours::plotBackground);
    g.fillRect (plot);

    if (! ed.isModeX())
    {
        const float hpX = graph::frequencyToX (layout, ed.hp);
        const float lpX = graph::frequencyToX (layout, ed.lp);
        g.setColour (colours::cutRegion);
        // P mode shades from the plot's left edge to the high-pass and from the low-pass to the
        // right edge, over the full height; the fill runs left to right, so a cut to the left of
        // the plot's edge gives a negative width.
        g.fillRect (juce::Rectangle<float> (plotLeft, 0.0f, hpX - plotLeft, h));
        g.fillRect (juce::Rectangle<float> (lpX, 0.0f, plotRight - lpX, h));
    }

    // The edited bell's band, dimmed with the strips while bypassed.
    const float bellX = graph::frequencyToX (layout, ed.midF);
    if (const auto band = graph::bellBand (layout, bellX, ed.midQ); ! band.isEmpty())
    {
        // The band's half-width grows with the bell's spread as a share of the plot width, plus a
        // minimum, so a very narrow bell still shows a visible fade.
        const float reach = graph::bellBandPlotShare * graph::bellSpread (ed.midQ) * plot.getWidth()
                            + graph::bellBandMinHalfWidth;
        if (bypassed)
            g.beginTransparencyLayer (colours::bypassedStripsAlpha);
        paintBellBand (g, band, bellX, reach, bellBandImage, bellBandKey);
        if (bypassed)
            g.endTransparencyLayer();
    }

    for (const auto& line : graph::gridLines (layout))
    {
        g.setColour (line.major ? colours::gridMajor : colours::gridMinor);
        g.fillRect (line.area);
    }

    g.setColour (colours::zeroDbLine);
    // A 1-pixel line centred on the half-height.
    g.fillRect (juce::Rectangle<float> (plotLeft, layout.halfHeight() - 0.5f, plot.getWidth(), 1.0f));

    // The wordmark is drawn whenever a branding image is passed, even one that is not valid; only
    // the picture itself requires a valid image. Both come after the grid, so they are drawn over
    // it.
    if (branding != nullptr)
    {
        paintWordmark (g, layout);
        if (branding->isValid())
            paintBrandingImage (g, layout, *branding, brandingScaled, brandingFrom);
    }
}
} // namespace kelm::panel
