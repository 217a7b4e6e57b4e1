/*
 * Paints the EQ graph's layers from the kelm::graph geometry. The methods cover the spectra, the
 * other channel's faint strip, the edited channel's curve and handles, and the axis labels with
 * the hover or drag read-out; the background is handed to the `background` member. Work that only
 * changes with its inputs is cached on the painter between paints and rebuilt when its key
 * changes. The spectra are keyed on the tap generation, size and sample rate, each stroked curve
 * on the strip values, area, thickness and device scale, and the label glyphs on the cell size.
 * readoutArea measures with the same font and boxes as the painted read-out, so the mouse code can
 * repaint exactly where it was and now is.
 */
#include "editor/panel/GraphPainter.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/Palette.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/panel/PanelShapes.h"
#include "editor/panel/ResponseCurves.h"

namespace
{
namespace graph = kelm::graph;
namespace colours = kelm::palette::panel;
namespace shapes = kelm::panelShapes;

// Sizes are diameters: a size × size box around the centre, which fillEllipse and drawEllipse turn
// into a circle.
juce::Rectangle<float> centredSquare (juce::Point<float> centre, float size) noexcept
{
    return juce::Rectangle<float> (size, size).withCentre (centre);
}

/** A disc with a ring inside its edge, as the edited channel's handles and the other
    channel's pass handles have. */
void paintRingedDisc (juce::Graphics& g, juce::Point<float> centre, float discSize, float ringSize,
                      juce::Colour disc)
{
    // The disc is filled first so the ring's stroke lies over it; drawEllipse centres its stroke
    // on the ring diameter's edge.
    g.setColour (disc);
    g.fillEllipse (centredSquare (centre, discSize));
    g.setColour (colours::handleRing);
    g.drawEllipse (centredSquare (centre, ringSize), shapes::ringThickness);
}

/** A bell's bars: the right arm and cap, then the left arm and cap. */
void paintBellBars (juce::Graphics& g, juce::Point<float> bell, float halfWidth, float armThickness,
                    float capWidth, juce::Colour colour)
{
    // Arms and caps are centred vertically on the bell's row: with armThickness 4 the arm spans
    // bell.y − 2 … bell.y + 2.
    const float armTop = bell.y - armThickness * 0.5f;
    const float capTop = bell.y - shapes::bellCapHeight * 0.5f;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (bell.x, armTop, halfWidth, armThickness));
    // Each cap is centred on the outer end of its arm: halfWidth 20 and capWidth 4 put the right
    // cap at bell.x + 18 … bell.x + 22.
    g.fillRect (juce::Rectangle<float> (bell.x + halfWidth - capWidth * 0.5f, capTop, capWidth,
                                        shapes::bellCapHeight));
    // The left arm mirrors the right one, running from bell.x − halfWidth back to bell.x.
    g.fillRect (juce::Rectangle<float> (bell.x - halfWidth, armTop, halfWidth, armThickness));
    g.fillRect (juce::Rectangle<float> (bell.x - halfWidth - capWidth * 0.5f, capTop, capWidth,
                                        shapes::bellCapHeight));
}

/** A line the whole height of the cell, centred on x. */
void paintFullHeightLine (juce::Graphics& g, const graph::Layout& layout, float x, float width,
                          juce::Colour colour)
{
    g.setColour (colour);
    // Spans the cell from the top to layout.height, centred on x: width 2 at x 100 covers 99 …
    // 101.
    g.fillRect (juce::Rectangle<float> (x - width * 0.5f, 0.0f, width, static_cast<float> (layout.height)));
}
/** Lays out a label's text in its box as Graphics::drawText would, and its plate. */
void layOutLabel (juce::GlyphArrangement& glyphs, std::vector<juce::Rectangle<float>>& plates,
                  const juce::Font& font, const char* text, juce::Rectangle<int> box, bool rightAligned)
{
    const juce::String label (text);
    // The glyph count before adding marks where this label's glyphs start, so justifyGlyphs moves
    // only them and not the labels already in the arrangement.
    const int first = glyphs.getNumGlyphs();
    // The text is laid out at the origin, cut to the box width without an ellipsis, then moved
    // into the box by the justification below.
    glyphs.addCurtailedLineOfText (font, label, 0.0f, 0.0f, static_cast<float> (box.getWidth()), false);
    glyphs.justifyGlyphs (first, glyphs.getNumGlyphs() - first, static_cast<float> (box.getX()),
                          static_cast<float> (box.getY()), static_cast<float> (box.getWidth()),
                          static_cast<float> (box.getHeight()),
                          rightAligned ? juce::Justification::right : juce::Justification::left);
    // The plate is sized from the text's measured width and the font height, so it hugs the text
    // rather than filling the box.
    plates.push_back (graph::labelPlate (box, juce::GlyphArrangement::getStringWidth (font, label),
                                         font.getHeight(), rightAligned));
}

/** The read-out's boxes for `text` in `font` with the pointer at `pointer`. */
graph::ReadoutBoxes readoutBoxesFor (const graph::Layout& layout, const juce::Font& font,
                                     const juce::String& text, juce::Point<int> pointer)
{
    const int textWidth = juce::GlyphArrangement::getStringWidthInt (font, text);
    // The font height is truncated to whole pixels, as readoutBoxes expects; the width comes
    // rounded up from getStringWidthInt.
    const int textHeight = static_cast<int> (font.getHeight());
    return graph::readoutBoxes (layout, textWidth, textHeight, pointer.toFloat());
}

/** A read-out box with `text`, below and right of `pointer` and kept inside the cell. */
void paintReadout (juce::Graphics& g, const graph::Layout& layout, const juce::String& text,
                   juce::Point<int> pointer)
{
    const auto font = getAveriaFont (shapes::labelFontHeight, {});
    const auto boxes = readoutBoxesFor (layout, font, text, pointer);
    // Insetting by half the border thickness keeps the stroke, which is centred on its rectangle,
    // inside the filled box; jmax stops a tiny box from giving a negative size.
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
    // At most one line, centred in the text box that readoutBoxes left inside the padding.
    g.drawFittedText (text, boxes.text.toNearestInt(), juce::Justification::centred, 1);
}
/** One half of the yin-yang drawing, centred on `centre`: a tilt handle. */
void paintYinyangHandle (juce::Graphics& g, const juce::Drawable* yinyang, const char* part,
                         juce::Point<float> centre)
{
    // With no drawing nothing is painted, so the tilt handle goes undrawn.
    if (yinyang == nullptr)
        return;

    for (auto* child : yinyang->getChildren())
    {
        // Only the first child whose component ID matches `part` is drawn; the loop returns once
        // it has drawn it.
        if (child->getComponentID() != part)
            continue;
        if (auto* half = dynamic_cast<juce::Drawable*> (child))
        {
            // The drawing is scaled first, then translated by centre − scaled centre, so the
            // drawing's own centre (yinyangCentre, scaled) lands exactly on `centre`.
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
                                    const juce::Image* branding, bool bypassed)
{
    // All background painting, including the bell's band, the branding and the bypass look, is
    // done by the background member.
    background.paint (g, layout, ed, branding, bypassed);
}

void GraphPainter::paintSpectra (juce::Graphics& g, const graph::Layout& layout, const SpectrumTap* input,
                                 const SpectrumTap* output, juce::uint32 generation, double sampleRate)
{
    const std::array<const SpectrumTap*, 2> taps{ input, output };
    // The cache key: the taps' generation, the cell size, the sample rate and which taps are
    // present; if none of them changes, the tops built last time are painted again.
    const std::array<double, 6> wanted{
        static_cast<double> (generation),    static_cast<double> (layout.cellWidth),
        static_cast<double> (layout.height), sampleRate,
        input != nullptr ? 1.0 : 0.0,        output != nullptr ? 1.0 : 0.0
    };
    const auto plot = layout.plot().toFloat();
    if (wanted != spectraKey)
    {
        // A spectrum is drawn only when its tap exists and buildSpectrumTops reports that it built
        // tops.
        for (size_t i = 0; i < taps.size(); ++i)
            spectra[i].drawn = taps[i] != nullptr
                               && graph::buildSpectrumTops (spectra[i].tops, taps[i]->spectrumDb, plot,
                                                            layout.cellWidth, sampleRate);
        spectraKey = wanted;
    }

    const std::array<juce::Colour, 2> bases{ colours::inputSpectrum, colours::outputSpectrum };
    // Both fills are painted in one call, which is given both spectra (a null pointer for an
    // undrawn one); then each drawn spectrum's outline goes over them in its base colour at the
    // outline alpha.
    graph::paintSpectrumFills (g, spectra[0].drawn ? &spectra[0].tops : nullptr,
                               spectra[1].drawn ? &spectra[1].tops : nullptr, plot,
                               graph::spectrumFillColours (bases[0], bases[1]));
    for (size_t i = 0; i < spectra.size(); ++i)
        if (spectra[i].drawn)
            graph::paintSpectrumOutline (g, spectra[i].tops,
                                         bases[i].withAlpha (colours::spectrumOutlineAlpha));
}

// The other channel uses curves[0] and the edited one curves[1], so each keeps its own stroke
// cache instead of both being rebuilt on every paint.
void GraphPainter::paintOtherStrip (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ot,
                                    int channel)
{
    // Faint: curve, mode handles, bell bars (no disc at its bell).
    paintCurve (g, curves[0], layout.plot().toFloat(), ot,
                colours::channelColour (channel).withAlpha (colours::otherCurveAlpha),
                shapes::otherCurveThickness);

    // In X mode the tilt handles are shown, otherwise the high- and low-pass handles; the bell is
    // shown in both.
    if (ot.isModeX())
    {
        for (const auto& tilt : { graph::levelHandle (layout, ot.bassTiltF, ot.bassTiltG),
                                  graph::levelHandle (layout, ot.trebTiltF, ot.trebTiltG) })
        {
            g.setColour (colours::otherHandle);
            g.fillEllipse (centredSquare (tilt, shapes::otherDiscDiameter));
            g.setColour (colours::otherTiltBar);
            // A small bar centred across each faint disc marks it as a tilt handle.
            g.fillRect (juce::Rectangle<float> (shapes::otherTiltBarWidth, shapes::otherTiltBarHeight)
                            .withCentre (tilt));
        }
    }
    else
    {
        for (const auto& pass :
             { graph::passHandle (layout, ot.hp, ot.hpQ), graph::passHandle (layout, ot.lp, ot.lpQ) })
        {
            // The pass handle's line is drawn before its disc so the disc covers it.
            paintFullHeightLine (g, layout, pass.x, shapes::otherPassLineWidth, colours::otherHandle);
            paintRingedDisc (g, pass, shapes::otherDiscDiameter, shapes::otherRingDiameter,
                             colours::otherHandle);
        }
    }

    const auto bell = graph::levelHandle (layout, ot.midF, ot.midG);
    // The other channel's bell gets its bars but no disc.
    paintBellBars (g, bell, graph::bellHalfWidth (layout, bell.x, ot.midQ), shapes::otherBellArmThickness,
                   shapes::otherBellCapWidth, colours::otherBellBars);
}

void GraphPainter::paintEditedStrip (juce::Graphics& g, const graph::Layout& layout, const StripSettings& ed,
                                     int channel, const juce::Drawable* yinyang)
{
    // The bell's line (its band is the background's), the curve, the mode handles, the bell.
    const auto plot = layout.plot().toFloat();
    const auto bell = graph::levelHandle (layout, ed.midF, ed.midG);
    // The bell's full-height line goes first so the curve and handles are drawn over it.
    paintFullHeightLine (g, layout, bell.x, shapes::bellLineWidth, colours::bellLine);

    paintCurve (g, curves[1], plot, ed, colours::channelColour (channel), shapes::editedCurveThickness);

    if (ed.isModeX())
    {
        // The bass tilt is drawn with the drawing's "yin" half and the treble tilt with its "yang"
        // half.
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

    // The bell's disc is drawn before its bars, so the bars lie across it.
    paintRingedDisc (g, bell, shapes::editedDiscDiameter, shapes::editedRingDiameter, colours::editedHandle);
    paintBellBars (g, bell, graph::bellHalfWidth (layout, bell.x, ed.midQ), shapes::editedBellArmThickness,
                   shapes::editedBellCapWidth, colours::editedBellBars);
}

void GraphPainter::paintLabels (juce::Graphics& g, const graph::Layout& layout, const Readout& readout,
                                const DragReadout& drag)
{
    // The labels are laid out once per size; a paint fills their plates and draws them.
    if (labelsFor != std::make_pair (layout.cellWidth, layout.height))
    {
        const auto font = getAveriaFont (shapes::labelFontHeight, {});
        frequencyGlyphs.clear();
        levelGlyphs.clear();
        labelPlates.clear();
        for (const auto& tick : graph::frequencyTicks (layout))
            layOutLabel (frequencyGlyphs, labelPlates, font, tick.label, tick.labelBox, false);
        for (const auto& label : graph::levelLabels (layout))
            layOutLabel (levelGlyphs, labelPlates, font, label.label, label.box, true);
        labelsFor = { layout.cellWidth, layout.height };
    }

    g.setColour (colours::frequencyScale);
    // The ticks are not cached: they are recomputed from the layout on each paint.
    for (const auto& tick : graph::frequencyTicks (layout))
        g.fillRect (tick.tick);
    g.setColour (colours::labelPlate);
    // Plates outside the clip region are skipped, so a small repaint such as the read-out's area
    // fills only the plates it touches.
    for (const auto& plate : labelPlates)
        if (g.clipRegionIntersects (plate.getSmallestIntegerContainer()))
            g.fillRoundedRectangle (plate, graph::labelPlateCorner);
    // The text is drawn after all the plates so that it sits on them.
    g.setColour (colours::frequencyScale);
    frequencyGlyphs.draw (g);
    g.setColour (colours::levelScale);
    levelGlyphs.draw (g);

    // A drag's read-out, placed at the grabbed handle, takes precedence over the hover read-out at
    // the pointer.
    if (drag.active)
        paintReadout (g, layout, drag.text, drag.handle);
    else if (readout.active)
        paintReadout (g, layout, graph::readoutText (readout.freq, readout.db), readout.pos);
}

void GraphPainter::paintCurve (juce::Graphics& g, StrokedCurve& curve, juce::Rectangle<float> plot,
                               const StripSettings& strip, juce::Colour colour, float thickness)
{
    // The physical pixel scale is part of the key, so the stroke is rebuilt when the window moves
    // to a display with a different scale.
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto area = graph::curveArea (plot);
    // Every strip value the curve depends on, the curve area, the thickness and the scale; the
    // arrays are compared exactly, so any change at all causes a rebuild.
    const std::array<float, 18> wanted{ strip.hp,
                                        strip.hpQ,
                                        strip.midF,
                                        strip.midG,
                                        strip.midQ,
                                        strip.lp,
                                        strip.lpQ,
                                        strip.bassTiltF,
                                        strip.bassTiltG,
                                        strip.trebTiltF,
                                        strip.trebTiltG,
                                        strip.eqModeX,
                                        static_cast<float> (area.getX()),
                                        static_cast<float> (area.getY()),
                                        static_cast<float> (area.getWidth()),
                                        static_cast<float> (area.getHeight()),
                                        thickness,
                                        deviceScale };
    // An empty stroke is rebuilt as well, so the first paint builds the curve even if the stored
    // key already matches.
    if (wanted != curve.key || curve.stroked.isEmpty())
    {
        graph::buildStripCurve (curvePath, plot, strip);
        curve.stroked.clear();
        // The stroke is made at the device scale, so its curves are flattened finely enough for
        // the physical pixels.
        graph::curveStroke (thickness).createStrokedPath (curve.stroked, curvePath, {}, deviceScale);
        curve.key = wanted;
    }
    graph::fillCurve (g, curve.stroked, area, colour);
}

juce::Rectangle<int> GraphPainter::readoutArea (const graph::Layout& layout, const juce::String& text,
                                                juce::Point<int> pointer)
{
    // The same font and box computation that paintReadout uses, so the area matches what is
    // painted.
    const auto boxes = readoutBoxesFor (layout, getAveriaFont (shapes::labelFontHeight, {}), text, pointer);
    // Rounded out to whole pixels and grown by one on each side, so that anti-aliased edges of the
    // border are repainted too.
    return boxes.box.getSmallestIntegerContainer().expanded (1);
}
} // namespace kelm::panel
