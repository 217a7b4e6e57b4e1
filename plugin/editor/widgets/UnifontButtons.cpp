/*
 * Paints two button types. Both first draw the look-and-feel background for their toggle state and
 * set the matching text colour. They then draw their label in the Unifont face, at a size scaled
 * from the button's shorter side. The plain button draws a vector power symbol instead when the
 * laid-out text has no visible box. The double-click button replaces two exact labels with vector
 * symbols whose geometry comes from the look rules.
 */
#include "editor/widgets/UnifontButtons.h"

#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/LookRules.h"

#include <algorithm>

namespace
{
/** The look-and-feel's background for the button's toggle state, then the matching
    text colour for what the button draws on top. */
void paintBackgroundAndSetTextColour (juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                      bool down)
{
    const auto on = button.getToggleState();
    // The toggle state picks both the background colour and the text colour, so a button that is
    // on gets the matching on pair.
    button.getLookAndFeel().drawButtonBackground (
        g, button,
        button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
        highlighted, down);
    // The colour stays set on the Graphics, so the text or vector symbol drawn afterwards uses it.
    g.setColour (
        button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
}

float shorterSide (const juce::Component& component)
{
    // The shorter side keeps the font inside a wide or tall button; a button 80 by 24 gives 24.
    return static_cast<float> (std::min (component.getWidth(), component.getHeight()));
}

void drawPowerSymbol (juce::Graphics& g, float width, float height)
{
    const auto symbol = kelm::powerSymbol (width, height);

    juce::Path arc;
    arc.addCentredArc (symbol.centre.x, symbol.centre.y, symbol.radius, symbol.radius, 0.0f, symbol.arcStart,
                       symbol.arcEnd, true);
    g.strokePath (arc, juce::PathStrokeType (symbol.lineWidth, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
    g.drawLine (symbol.stem, symbol.lineWidth);
}

void drawDelta (juce::Graphics& g, float width, float height)
{
    const auto symbol = kelm::deltaSymbol (width, height);

    juce::Path triangle;
    triangle.addTriangle (symbol.apex, symbol.baseRight, symbol.baseLeft);
    g.strokePath (triangle, juce::PathStrokeType (symbol.lineWidth, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
}

void drawZero (juce::Graphics& g, float width, float height)
{
    const auto symbol = kelm::zeroSymbol (width, height);

    // A square whose side is twice the radius, centred on the symbol's centre, bounds the circle.
    g.drawEllipse (
        juce::Rectangle<float> (2.0f * symbol.radius, 2.0f * symbol.radius).withCentre (symbol.centre),
        symbol.lineWidth);
    g.drawLine (symbol.slash, symbol.lineWidth);
}
} // namespace

void UnifontTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                     bool shouldDrawButtonAsDown)
{
    paintBackgroundAndSetTextColour (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // An empty button gives no size to scale the font from, so only the background is drawn.
    if (getLocalBounds().isEmpty())
        return;

    const auto font = getUnifontFont (kelm::unifontButtonFontScale * shorterSide (*this));
    const auto label = getButtonText();

    juce::GlyphArrangement line;
    // Laid out on one unbounded line, so the bounding box covers every glyph the font renders;
    // textBoxShowsText judges from that box whether any text would appear.
    line.addCurtailedLineOfText (font, label, 0.0f, 0.0f, kelm::unlimitedLineWidth, false);

    if (kelm::textBoxShowsText (line.getBoundingBox (0, -1, true)))
    {
        g.setFont (font);
        g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // Reached for empty text or for text with no visible glyphs in this face.
    drawPowerSymbol (g, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

void UnifontDoubleClickTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                bool shouldDrawButtonAsDown)
{
    paintBackgroundAndSetTextColour (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto label = getButtonText();
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    // Labels are compared with the UTF-8 constants decoded, so only exact matches get the vector
    // symbols.
    if (label == juce::String::fromUTF8 (kelm::deltaText))
        drawDelta (g, width, height);
    else if (label == juce::String::fromUTF8 (kelm::zeroText))
        drawZero (g, width, height);
    else if (label.isNotEmpty() && ! getLocalBounds().isEmpty())
    {
        // Uses the symbol scale here rather than the plain button's text scale.
        g.setFont (getUnifontFont (kelm::symbolButtonFontScale * shorterSide (*this)));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
    }
}
