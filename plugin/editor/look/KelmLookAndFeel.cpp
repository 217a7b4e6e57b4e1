/*
 * Loads the embedded fonts into typefaces, maps font names back to them, and draws Kelm's sliders,
 * symbol buttons, tooltips and alert boxes. The free font getters read their typefaces from
 * whichever KelmLookAndFeel is the current JUCE default, falling back to a default sans-serif face
 * when it is not one. Because of that, they depend on defaultLook::offer having run. offer and
 * withdraw keep a list of live looks so that removing one hands the default to the most recently
 * offered one still present. Tooltip sizing and tooltip drawing both build the same text layout
 * from the stored tooltip scale.
 */
#include "editor/look/KelmLookAndFeel.h"

#include "editor/look/LookRules.h"
#include "editor/look/Palette.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
// A missing or empty font entry yields a null typeface. Later lookups skip a null slot, and
// optionsFor replaces it with the fallback face.
juce::Typeface::Ptr load (const KelmLookAndFeel::FontFile& file)
{
    if (file.data == nullptr || file.size == 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (file.data, file.size);
}

// BinaryData sizes are int; this converts them to the std::size_t that FontFile holds.
std::size_t sizeOf (int binaryDataSize) noexcept
{
    return static_cast<std::size_t> (binaryDataSize);
}

/** `typeface` at `height` without extra kerning or squeezing; the default sans-serif
    face at that height when there is no typeface. */
juce::FontOptions optionsFor (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface != nullptr)
        return juce::FontOptions (typeface).withKerningFactor (0.0f).withHorizontalScale (1.0f).withHeight (
            height);

    // fallbackFontBaseHeight only seeds the options; withHeight then replaces it with the
    // requested height.
    return juce::FontOptions (kelm::fallbackFontBaseHeight, juce::Font::plain).withHeight (height);
}

/** The given slot of the default look-and-feel; null when that is not a KelmLookAndFeel. */
juce::Typeface::Ptr defaultSlot (juce::Typeface::Ptr KelmLookAndFeel::*slot)
{
    // Reads from whatever look JUCE holds as the default at call time, so the result follows offer
    // and withdraw. The member pointer lets this one function serve every typeface slot.
    if (auto* look = dynamic_cast<KelmLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        return look->*slot;

    return nullptr;
}
} // namespace

// Points each slot at font bytes compiled into the binary; the constructor then loads them.
KelmLookAndFeel::FontFiles KelmLookAndFeel::FontFiles::embedded() noexcept
{
    FontFiles files;
    files.averia = { BinaryData::AveriaGruesaLibreRegular_ttf,
                     sizeOf (BinaryData::AveriaGruesaLibreRegular_ttfSize) };
    files.barlow = { BinaryData::BarlowCondensedRegular_ttf,
                     sizeOf (BinaryData::BarlowCondensedRegular_ttfSize) };
    files.amarna = { BinaryData::AmarnaRegular_ttf, sizeOf (BinaryData::AmarnaRegular_ttfSize) };
    files.unifont = { BinaryData::unifont_otf, sizeOf (BinaryData::unifont_otfSize) };
    files.unifontUpper = { BinaryData::unifont_upper_otf, sizeOf (BinaryData::unifont_upper_otfSize) };
    return files;
}

KelmLookAndFeel::KelmLookAndFeel()
    : KelmLookAndFeel (FontFiles::embedded())
{
}

KelmLookAndFeel::KelmLookAndFeel (const FontFiles& files)
{
    // Any font that fails to load leaves its slot null, and every later use checks for that.
    averiaTypeface = load (files.averia);
    barlowTypeface = load (files.barlow);
    amarnaTypeface = load (files.amarna);
    unifontTypeface = load (files.unifont);
    unifontUpperTypeface = load (files.unifontUpper);

    setDefaultSansSerifTypeface (averiaTypeface);

    // The tooltip colours are set on the look itself, so tooltipLayout and drawTooltip read them
    // back through findColour.
    setColour (juce::TooltipWindow::backgroundColourId,
               juce::Colour (kelm::palette::look::tooltipBackground));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (kelm::palette::look::tooltipOutline));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (kelm::palette::look::tooltipText));
}

juce::Typeface::Ptr KelmLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    // Compares the font's typeface name against the loaded faces in this order, skipping null
    // slots. The first match wins, so two faces sharing a name resolve to the earlier one. Names
    // that match none go to JUCE's own lookup.
    for (const auto* slot :
         { &barlowTypeface, &unifontTypeface, &unifontUpperTypeface, &amarnaTypeface, &averiaTypeface })
        if (*slot != nullptr && (*slot)->getName() == name)
            return *slot;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Typeface::Ptr KelmLookAndFeel::unifontFaceFor (const juce::String& text) const
{
    // True only when the face has a nominal glyph for every code point in the text. A null face
    // covers nothing.
    const auto covers = [&text] (const juce::Typeface::Ptr& face)
    {
        if (face == nullptr)
            return false;
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (! face->getNominalGlyphForCodepoint (*c).has_value())
                return false;
        return true;
    };

    // Empty text needs no glyphs and gets the basic Unifont face, which is null if it failed to
    // load.
    if (text.isEmpty())
        return unifontTypeface;

    // Tries the basic face before the upper one and returns the first that covers every character.
    // Null means neither does, and the caller then falls back to another font.
    for (const auto* face : { &unifontTypeface, &unifontUpperTypeface })
        if (covers (*face))
            return *face;

    return nullptr;
}

juce::Font KelmLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Buttons carrying the Unifont ID get a face that covers their text, at the button height
    // minus a fixed inset. When no face covers the text, they fall through to the property and V4
    // rules below.
    if (button.getComponentID() == kelm::unifontButtonId)
        if (const auto face = unifontFaceFor (button.getButtonText()); face != nullptr)
            return juce::Font (juce::FontOptions (face).withHeight (
                static_cast<float> (buttonHeight - kelm::unifontButtonFontInset)));

    // A height stored in the button's properties selects Averia at that height; without it, JUCE's
    // V4 font is used.
    if (const auto* height = button.getProperties().getVarPointer (kelm::textButtonFontHeightProperty))
        return juce::Font (optionsFor (averiaTypeface, static_cast<float> (*height)));

    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void KelmLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto text = button.getButtonText();

    // Ordinary labels keep JUCE's V2 text drawing; only symbol labels take the measured, centred
    // path below.
    if (! kelm::isSymbolLabel (text))
    {
        juce::LookAndFeel_V2::drawButtonText (g, button, shouldDrawButtonAsHighlighted,
                                              shouldDrawButtonAsDown);
        return;
    }

    // A symbol is drawn whole and centred on the button, made smaller only when the
    // glyph is wider than the button.
    auto font = getTextButtonFont (button, button.getHeight());
    const auto textWidth = juce::GlyphArrangement::getStringWidth (font, text);
    font =
        font.withHeight (kelm::fittedSymbolHeight (font.getHeight(), textWidth, (float) button.getWidth()));

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The text colour follows the toggle state, and disabled buttons draw it at half alpha.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    g.drawText (text, button.getLocalBounds(), juce::Justification::centred, false);
}

void KelmLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float, float, juce::Slider::SliderStyle,
                                        juce::Slider& slider)
{
    // All geometry comes from linearSliderShape. The paint order (track, then value fill, then
    // thumb) decides what sits on top.
    const auto shape =
        kelm::linearSliderShape (static_cast<float> (x), static_cast<float> (y), static_cast<float> (width),
                                 static_cast<float> (height), sliderPos);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (shape.track, shape.trackCorner);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (shape.valueFill, shape.trackCorner);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (shape.thumb);
}

void KelmLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                        juce::Slider& slider)
{
    const auto shape =
        kelm::rotarySliderShape (static_cast<float> (x), static_cast<float> (y), static_cast<float> (width),
                                 static_cast<float> (height), sliderPos, rotaryStartAngle, rotaryEndAngle);
    // One stroke serves both arcs, so the background arc and the value arc share width and rounded
    // caps.
    const juce::PathStrokeType stroke (shape.lineWidth, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (shape.centre.x, shape.centre.y, shape.arcRadius, shape.arcRadius, 0.0f,
                              rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (background, stroke);

    // The value arc runs from the start angle only to shape.toAngle, painted over the full-range
    // background arc.
    juce::Path value;
    value.addCentredArc (shape.centre.x, shape.centre.y, shape.arcRadius, shape.arcRadius, 0.0f,
                         rotaryStartAngle, shape.toAngle, true);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (value, stroke);

    // The centre mark uses a fixed palette colour rather than one of the slider's colour IDs.
    g.setColour (juce::Colour (kelm::palette::look::rotaryCentreMark));
    g.drawLine (shape.centreMark, kelm::rotaryCentreMarkThickness);

    juce::Path pointer;
    pointer.addRoundedRectangle (shape.pointer, shape.pointerCorner);
    // The pointer is built as an untransformed rounded rectangle and then moved and turned into
    // place by the shape's transform.
    pointer.applyTransform (shape.pointerTransform);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer);
}

juce::TextLayout KelmLookAndFeel::tooltipLayout (const juce::String& tipText) const
{
    // Font height and wrap width both follow tooltipScale, which setTooltipScale updates as the
    // window is scaled.
    const auto sizes = kelm::tooltipTextAt (tooltipScale);
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (tipText, juce::Font (optionsFor (averiaTypeface, sizes.fontHeight)),
                 findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // Balanced line lengths spread the words evenly over lines no wider than the wrap width.
    layout.createLayoutWithBalancedLineLengths (text, sizes.wrapWidth);
    return layout;
}

juce::Rectangle<int> KelmLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                        juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    // Measured from the same layout that drawTooltip builds for the same text, so the window's
    // size matches the lines it will draw.
    return kelm::tooltipBounds (layout.getWidth(), layout.getHeight(), screenPos, parentArea);
}

void KelmLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    // The background fills the whole window, and the outline is drawn after it in the rectangle
    // from tooltipOutline.
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), kelm::tooltipCornerSize);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (kelm::tooltipOutline (width, height), kelm::tooltipCornerSize,
                            kelm::tooltipOutlineThickness);

    // The same lines the bounds were measured from, every one of them.
    tooltipLayout (text).draw (g, kelm::tooltipTextArea (width, height).toFloat());
}

namespace kelm::defaultLook
{
namespace
{
/** The looks on offer, the most recently offered last. */
std::vector<KelmLookAndFeel*>& looksOnOffer()
{
    // Holds raw pointers, so each look must be withdrawn before it is destroyed, as the editor's
    // destructor does.
    static std::vector<KelmLookAndFeel*> looks;
    return looks;
}
} // namespace

void offer (KelmLookAndFeel& look)
{
    auto& looks = looksOnOffer();
    // Removing the look first keeps it in the list at most once, and re-offering it moves it to
    // the end as the most recent.
    looks.erase (std::remove (looks.begin(), looks.end(), &look), looks.end());
    looks.push_back (&look);
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
}

void withdraw (KelmLookAndFeel& look)
{
    auto& looks = looksOnOffer();
    looks.erase (std::remove (looks.begin(), looks.end(), &look), looks.end());
    // The default changes only when the withdrawn look was the current default. It then goes to
    // the most recently offered look left, or to nullptr, which returns JUCE to its own default
    // look.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
}
} // namespace kelm::defaultLook

juce::Font getUnifontFont (float height)
{
    // Takes no look argument and uses the typeface of the current default look, or the fallback
    // face when there is none.
    return juce::Font (optionsFor (defaultSlot (&KelmLookAndFeel::unifontTypeface), height));
}

juce::Font getAmarnaFont (float height)
{
    return juce::Font (optionsFor (defaultSlot (&KelmLookAndFeel::amarnaTypeface), height));
}

juce::Font getAveriaFont (float height, const juce::String& style)
{
    // Null when the default look is not a KelmLookAndFeel or its Averia failed to load; then the
    // fallback face is used and the style argument applies.
    const auto typeface = defaultSlot (&KelmLookAndFeel::averiaTypeface);
    auto options = optionsFor (typeface, height);

    // Options built from a typeface keep that typeface's own style.
    if (typeface == nullptr && style.isNotEmpty())
        options = options.withStyle (style);

    return juce::Font (options);
}

void KelmLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                    juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    constexpr float outlineThickness = 2.0f;
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The outline is drawn on the full bounds first, then the background fills the bounds inset by
    // one pixel.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, outlineThickness);
    const auto inside = alert.getLocalBounds().reduced (1);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inside.toFloat(), cornerSize);

    int textLeft = inside.getX();
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon's box is sized from the text layout's height, rounded up to whole pixels.
        const auto area =
            kelm::alertIconArea (static_cast<int> (std::ceil (textLayout.getHeight()))).toFloat();
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;
        // A warning gets a triangle and every other icon type a circle. The glyph is "!" for a
        // warning, "i" for info and "?" otherwise.
        if (warning)
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                              area.getBottom());
        else
            icon.addEllipse (area);

        const char* glyph = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (
            juce::Font (juce::FontOptions (area.getHeight() * kelm::alertIconGlyphScale, juce::Font::bold)),
            glyph, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred,
            1);
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false); // the glyph is cut out of the shape
        g.setColour (juce::Colour (warning ? kelm::palette::look::alertWarningIcon
                                           : kelm::palette::look::alertInfoIcon));
        g.fillPath (icon);
        // The text moves right by the icon column only when an icon was drawn.
        textLeft += kelm::alertIconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text area starts at a fixed top and ends above the button row and a further gap.
    const juce::Rectangle<int> text (textLeft, kelm::alertTextTop, inside.getWidth(),
                                     inside.getHeight() - getAlertWindowButtonHeight()
                                         - kelm::alertTextBottomGap);
    textLayout.draw (g, text.toFloat());
}
