#include "editor/panel/GraphPainter.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/Palette.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/panel/PanelShapes.h"
#include "editor/panel/ResponseCurves.h"

#include "editor/panel/SpectrumView.h"

namespace
{
namespace graph = kelm::graph;
namespace colours = kelm::palette::panel;
namespace shapes = kelm::panelShapes;

juce::Rectangle<float> centredSquare (juce::Point<float> centre, float size) noexcept
{
    return juce::Rectangle<float> (size, size).withCentre (centre);
}

/** A disc with a ring inside its edge, as the edited channel's handles and the other
    channel's pass handles have. */
void paintRingedDisc (juce::Graphics& g, juce::Point<float> centre, float discSize, float ringSize,
                      juce::Colour disc)
{
    g.setColour (disc);
    g.fillEllipse (centredSquare (centre, discSize));
    g.setColour (colours::handleRing);
    g.drawEllipse (centredSquare (centre, ringSize), shapes::ringThickness);
}

/** A bell's bars: the right arm and cap, then the left arm and cap. */
void paintBellBars (juce::Graphics& g, juce::Point<float> bell, float halfWidth, float armThickness,
                    float capWidth, juce::Colour colour)
{
    const float armTop = bell.y - armThickness * 0.5f;
    const float capTop = bell.y - shapes::bellCapHeight * 0.5f;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (bell.x, armTop, halfWidth, armThickness));
    g.fillRect (juce::Rectangle<float> (bell.x + halfWidth - capWidth * 0.5f, capTop, capWidth,
                                        shapes::bellCapHeight));
    g.fillRect (juce::Rectangle<float> (bell.x - halfWidth, armTop, halfWidth, armThickness));
    g.fillRect (juce::Rectangle<float> (bell.x - halfWidth - capWidth * 0.5f, capTop, capWidth,
                                        shapes::bellCapHeight));
}

/** A line the whole height of the cell, centred on x. */
void paintFullHeightLine (juce::Graphics& g, const graph::Layout& layout, float x, float width,
                          juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x - width * 0.5f, 0.0f, width, static_cast<float> (layout.height)));
}

void paintWordmark (juce::Graphics& g, const graph::Layout& layout)
{
    const juce::String text (shapes::wordmarkText);
    constexpr float unlimitedWidth = 1.0e10f;

    auto font = getAmarnaFont (graph::wordmarkBaseHeight (layout));
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, unlimitedWidth, false);
    const auto place = graph::wordmarkPlacement (layout, glyphs.getBoundingBox (0, -1, true).getWidth());

    font.setHeight (place.fontHeight);
    glyphs.clear();
    glyphs.addCurtailedLineOfText (font, text, place.left, place.baseline, unlimitedWidth, false);

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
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
    const int width = juce::roundToInt (place.drawn.getWidth() * deviceScale);
    const int height = juce::roundToInt (place.drawn.getHeight() * deviceScale);
    if (width <= 0 || height <= 0)
        return;

    if (scaledFrom != image || scaled.getWidth() != width || scaled.getHeight() != height)
    {
        scaled = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
        scaledFrom = image;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (shapes::brandingImageOpacity);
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
    const int width = static_cast<int> (std::ceil (right)) - firstColumn;
    const int height = juce::roundToInt (band.getHeight() * deviceScale);
    if (width <= 0 || height <= 0)
        return;

    const std::array<float, 7> wanted{ band.getX(), band.getY(), band.getWidth(), band.getHeight(),
                                       centreX,     reach,       deviceScale };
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
            const float coverage = std::min (columnLeft + 1.0f, right) - std::max (columnLeft, left);
            const float middle = (columnLeft + 0.5f) / deviceScale;
            const float fade = std::max (1.0f - std::abs (middle - centreX) / reach, 0.0f);
            firstRow[i] = colours::bellBandMiddle.withMultipliedAlpha (fade * coverage).getPixelARGB();
        }
        for (int y = 1; y < height; ++y)
            std::copy (firstRow, firstRow + width,
                       reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y)));
        key = wanted;
    }

    // The image lies on whole device pixels; drawn at that scale it is only blended.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale (1.0f / deviceScale)
                                .translated (static_cast<float> (firstColumn) / deviceScale, band.getY()));
}

/** Fills `path` with the channel's response in its own mode and strokes it in the plot. */
void paintCurve (juce::Graphics& g, juce::Path& path, juce::Rectangle<float> plot,
                 const kelm::StripSettings& strip, juce::Colour colour, float thickness)
{
    graph::buildStripCurve (path, plot, strip);
    graph::strokeCurve (g, path, graph::curveArea (plot), colour, thickness);
}

/** A label's text on its plate. */
void paintLabel (juce::Graphics& g, const juce::Font& font, const char* text, juce::Rectangle<int> box,
                 bool rightAligned, juce::Colour colour)
{
    const juce::String label (text);
    const auto plate = graph::labelPlate (box, juce::GlyphArrangement::getStringWidth (font, label),
                                          font.getHeight(), rightAligned);
    g.setColour (colours::labelPlate);
    g.fillRoundedRectangle (plate, graph::labelPlateCorner);
    g.setColour (colour);
    g.drawText (label, box, rightAligned ? juce::Justification::right : juce::Justification::left, false);
}

void paintAxisLabels (juce::Graphics& g, const graph::Layout& layout)
{
    const auto font = getAveriaFont (shapes::labelFontHeight, {});
    g.setFont (font);

    for (const auto& tick : graph::frequencyTicks (layout))
    {
        g.setColour (colours::frequencyScale);
        g.fillRect (tick.tick);
        paintLabel (g, font, tick.label, tick.labelBox, false, colours::frequencyScale);
    }

    for (const auto& label : graph::levelLabels (layout))
        paintLabel (g, font, label.label, label.box, true, colours::levelScale);
}

/** A read-out box with `text`, below and right of `pointer` and kept inside the cell. */
void paintReadout (juce::Graphics& g, const graph::Layout& layout, const juce::String& text,
                   juce::Point<int> pointer)
{
    const auto font = getAveriaFont (shapes::labelFontHeight, {});
    const int textWidth = juce::GlyphArrangement::getStringWidthInt (font, text);
    const int textHeight = static_cast<int> (font.getHeight());
    const auto boxes = graph::readoutBoxes (layout, textWidth, textHeight, pointer.toFloat());
    const float inset = shapes::readoutBorderThickness * 0.5f;

    g.setColour (colours::readoutFill);
    g.fillRoundedRectangle (boxes.box, shapes::readoutCorner);
    g.setColour (colours::readoutBorder);
    g.drawRoundedRectangle (boxes.box.getX() + inset, boxes.box.getY() + inset,
                            juce::jmax (boxes.box.getWidth() - 2.0f * inset, 0.0f),
                            juce::jmax (boxes.box.getHeight() - 2.0f * inset, 0.0f), shapes::readoutCorner,
                            shapes::readoutBorderThickness);
    g.setColour (colours::readoutText);
    g.setFont (font);
    g.drawFittedText (text, boxes.text.toNearestInt(), juce::Justification::centred, 1);
}
/** One half of the yin-yang drawing, centred on `centre`: a tilt handle. */
void paintYinyangHandle (juce::Graphics& g, const juce::Drawable* yinyang, const char* part,
                         juce::Point<float> centre)
{
    if (yinyang == nullptr)
        return;

    for (auto* child : yinyang->getChildren())
    {
        if (child->getComponentID() != part)
            continue;
        if (auto* half = dynamic_cast<juce::Drawable*> (child))
        {
            const float offset = shapes::yinyangCentre * shapes::yinyangScale;
            half->draw (g, 1.0f,
                        juce::AffineTransform::scale (shapes::yinyangScale)
                            .translated (centre.x - offset, centre.y - offset));
            return;
        }
    }
}
} // namespace

namespace kelm::panel
{
namespace
{
namespace colours = kelm::palette::panel;
namespace shapes = kelm::panelShapes;
} // namespace

void GraphPainter::paintBackground (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ed,
                                    const juce::Image* branding)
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
        g.fillRect (juce::Rectangle<float> (plotLeft, 0.0f, hpX - plotLeft, h));
        g.fillRect (juce::Rectangle<float> (lpX, 0.0f, plotRight - lpX, h));
    }

    for (const auto& line : graph::gridLines (layout))
    {
        g.setColour (line.major ? colours::gridMajor : colours::gridMinor);
        g.fillRect (line.area);
    }

    g.setColour (colours::zeroDbLine);
    g.fillRect (juce::Rectangle<float> (plotLeft, layout.halfHeight() - 0.5f, plot.getWidth(), 1.0f));

    if (branding != nullptr)
    {
        paintWordmark (g, layout);
        if (branding->isValid())
            paintBrandingImage (g, layout, *branding, brandingScaled, brandingFrom);
    }
}

void GraphPainter::paintSpectrum (juce::Graphics& g, const graph::Layout& layout, const SpectrumTap& tap,
                                  double sampleRate, juce::Colour base)
{
    if (graph::buildSpectrumPaths (spectrumOutline, spectrumFill, tap.spectrumDb, layout.plot().toFloat(),
                                   layout.cellWidth, sampleRate))
        graph::paintSpectrum (g, spectrumOutline, spectrumFill, base);
}

void GraphPainter::paintOtherStrip (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ot,
                                    int channel)
{
    // Faint: curve, mode handles, bell bars (no disc at its bell).
    paintCurve (g, curvePath, layout.plot().toFloat(), ot,
                colours::channelColour (channel).withAlpha (colours::otherCurveAlpha),
                shapes::otherCurveThickness);

    if (ot.isModeX())
    {
        for (const auto& tilt : { graph::levelHandle (layout, ot.bassTiltF, ot.bassTiltG),
                                  graph::levelHandle (layout, ot.trebTiltF, ot.trebTiltG) })
        {
            g.setColour (colours::otherHandle);
            g.fillEllipse (centredSquare (tilt, shapes::otherDiscDiameter));
            g.setColour (colours::otherTiltBar);
            g.fillRect (juce::Rectangle<float> (shapes::otherTiltBarWidth, shapes::otherTiltBarHeight)
                            .withCentre (tilt));
        }
    }
    else
    {
        for (const auto& pass :
             { graph::passHandle (layout, ot.hp, ot.hpQ), graph::passHandle (layout, ot.lp, ot.lpQ) })
        {
            paintFullHeightLine (g, layout, pass.x, shapes::otherPassLineWidth, colours::otherHandle);
            paintRingedDisc (g, pass, shapes::otherDiscDiameter, shapes::otherRingDiameter,
                             colours::otherHandle);
        }
    }

    const auto bell = graph::levelHandle (layout, ot.midF, ot.midG);
    paintBellBars (g, bell, graph::bellHalfWidth (layout, bell.x, ot.midQ), shapes::otherBellArmThickness,
                   shapes::otherBellCapWidth, colours::otherBellBars);
}

void GraphPainter::paintEditedStrip (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ed,
                                     int channel, const juce::Drawable* yinyang)
{
    // The bell's band and line, the curve, the mode handles, the bell.
    const auto plot = layout.plot().toFloat();
    const auto bell = graph::levelHandle (layout, ed.midF, ed.midG);
    if (const auto band = graph::bellBand (layout, bell.x, ed.midQ); ! band.isEmpty())
    {
        const float reach = graph::bellBandPlotShare * graph::bellSpread (ed.midQ) * plot.getWidth()
                            + graph::bellBandMinHalfWidth;
        paintBellBand (g, band, bell.x, reach, bellBandImage, bellBandKey);
    }
    paintFullHeightLine (g, layout, bell.x, shapes::bellLineWidth, colours::bellLine);

    paintCurve (g, curvePath, plot, ed, colours::channelColour (channel), shapes::editedCurveThickness);

    if (ed.isModeX())
    {
        paintYinyangHandle (g, yinyang, "yin", graph::levelHandle (layout, ed.bassTiltF, ed.bassTiltG));
        paintYinyangHandle (g, yinyang, "yang", graph::levelHandle (layout, ed.trebTiltF, ed.trebTiltG));
    }
    else
    {
        for (const auto& pass :
             { graph::passHandle (layout, ed.hp, ed.hpQ), graph::passHandle (layout, ed.lp, ed.lpQ) })
        {
            paintFullHeightLine (g, layout, pass.x, shapes::editedPassLineWidth, colours::editedHandle);
            paintRingedDisc (g, pass, shapes::editedDiscDiameter, shapes::editedRingDiameter,
                             colours::editedHandle);
        }
    }

    paintRingedDisc (g, bell, shapes::editedDiscDiameter, shapes::editedRingDiameter, colours::editedHandle);
    paintBellBars (g, bell, graph::bellHalfWidth (layout, bell.x, ed.midQ), shapes::editedBellArmThickness,
                   shapes::editedBellCapWidth, colours::editedBellBars);
}

void GraphPainter::paintLabels (juce::Graphics& g, const graph::Layout& layout, const Readout& readout,
                                const DragReadout& drag)
{
    paintAxisLabels (g, layout);
    if (drag.active)
        paintReadout (g, layout, drag.text, drag.handle);
    else if (readout.active)
        paintReadout (g, layout, graph::readoutText (readout.freq, readout.db), readout.pos);
}
} // namespace kelm::panel
