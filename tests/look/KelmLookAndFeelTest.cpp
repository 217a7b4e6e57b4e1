/*
 * Tests the look-and-feel that loads embedded typefaces into named slots. Font requests resolve to
 * those typefaces by family name, and any other family goes to LookAndFeel_V4. The free font
 * getters give the default face until a Kelm look is the default, and after that the embedded
 * faces. The drawing tests paint into images with paintedImage and sample single pixels with
 * pixelIs, using the tooltip and slider geometry worked out in LookRules. One case swaps two font
 * files for non-font data to show that empty slots fall back to the default face.
 */
#include "editor/look/KelmLookAndFeel.h"
#include "Painting.h"
#include "editor/look/LookRules.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>

using kelm::test::DefaultLook;
using kelm::test::paintedImage;
using kelm::test::pixelIs;

namespace
{
// Gives "(none)" for a null typeface, so name comparisons can report a missing slot without
// dereferencing null.
juce::String nameOf (const juce::Typeface::Ptr& typeface)
{
    return typeface != nullptr ? typeface->getName() : juce::String ("(none)");
}

// The font a getter is expected to give when no embedded face applies: only a height, no family
// named.
juce::Font defaultFaceAt (float height)
{
    return juce::Font (juce::FontOptions (height));
}

/** The embedded font files with Averia and Unifont replaced by data that is no font. */
KelmLookAndFeel::FontFiles withoutAveriaAndUnifont()
{
    // Starts from the real embedded files, so only the two replaced slots differ from a normal
    // look.
    auto files = KelmLookAndFeel::FontFiles::embedded();
    // PNG bytes are readable memory of a known size but cannot be parsed as a font, so both slots
    // should load nothing.
    const KelmLookAndFeel::FontFile image{ BinaryData::CorvaneLight740x371_png,
                                           static_cast<std::size_t> (
                                               BinaryData::CorvaneLight740x371_pngSize) };
    files.averia = image;
    files.unifont = image;
    return files;
}
} // namespace

TEST (KelmLookAndFeel, LoadsTheEmbeddedFacesAndMakesAveriaTheDefaultSansSerif)
{
    KelmLookAndFeel look;

    EXPECT_EQ (nameOf (look.averiaTypeface), "Averia Gruesa Libre");
    EXPECT_EQ (nameOf (look.barlowTypeface), "Barlow Condensed");
    EXPECT_EQ (nameOf (look.amarnaTypeface), "Amarna");
    EXPECT_EQ (nameOf (look.unifontTypeface), "Unifont");
    EXPECT_EQ (nameOf (look.unifontUpperTypeface), "Unifont Upper");

    // A font given only a height names the default sans-serif family. The assert guards that
    // premise, so the next check shows that the look maps that family to Averia.
    const juce::Font defaultSans (juce::FontOptions (12.0f));
    ASSERT_EQ (defaultSans.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (look.getTypefaceForFont (defaultSans), look.averiaTypeface);

    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xFF1C2A32));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xFF385460));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xFFC8D8D0));
    // A colour the look does not set must stay exactly as LookAndFeel_V4 defines it.
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId),
               juce::LookAndFeel_V4().findColour (juce::TextButton::buttonColourId));
}

TEST (KelmLookAndFeel, ResolvesTheEmbeddedFamiliesByNameAndOthersThroughTheBase)
{
    KelmLookAndFeel look;
    struct Row
    {
        const char* family;
        juce::Typeface::Ptr expected;
    };
    // Each embedded family requested by name must return the very typeface object held in its
    // slot; the check compares pointers.
    const Row rows[] = { { "Barlow Condensed", look.barlowTypeface },
                         { "Unifont", look.unifontTypeface },
                         { "Amarna", look.amarnaTypeface },
                         { "Averia Gruesa Libre", look.averiaTypeface } };

    for (const auto& row : rows)
        EXPECT_EQ (
            look.getTypefaceForFont (juce::Font (juce::FontOptions (row.family, 14.0f, juce::Font::plain))),
            row.expected)
            << row.family;

    // Names are compared, not pointers, because separate lookups through the base class may give
    // distinct typeface objects for the same family.
    const juce::Font other (juce::FontOptions ("DejaVu Sans Mono", 14.0f, juce::Font::plain));
    EXPECT_EQ (nameOf (look.getTypefaceForFont (other)),
               nameOf (juce::LookAndFeel_V4().getTypefaceForFont (other)));
}

TEST (FontGetters, GiveTheDefaultFaceUntilAKelmLookIsTheDefault)
{
    // With no Kelm look as the default, each getter gives the default face at the requested
    // height; the Averia getter still applies a requested style.
    EXPECT_EQ (getUnifontFont (20.0f), defaultFaceAt (20.0f));
    EXPECT_EQ (getAmarnaFont (13.0f), defaultFaceAt (13.0f));
    EXPECT_EQ (getAveriaFont (20.0f, {}), defaultFaceAt (20.0f));
    EXPECT_EQ (getAveriaFont (20.0f, "Bold"), juce::Font (juce::FontOptions (20.0f).withStyle ("Bold")));

    KelmLookAndFeel look;
    // From here the getters are expected to return the installed look's own typefaces.
    const DefaultLook installed (look);

    struct Row
    {
        const char* getter;
        juce::Font font;
        juce::Typeface::Ptr expected;
    };
    const Row rows[] = { { "Unifont", getUnifontFont (20.0f), look.unifontTypeface },
                         { "Amarna", getAmarnaFont (13.0f), look.amarnaTypeface },
                         { "Averia", getAveriaFont (17.5f, {}), look.averiaTypeface } };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.font.getTypefacePtr(), row.expected) << row.getter;
        EXPECT_EQ (row.font.getTypefaceName(), nameOf (row.expected)) << row.getter;
    }
    // The requested heights must survive the switch to the embedded faces.
    EXPECT_FLOAT_EQ (rows[0].font.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (rows[1].font.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (rows[2].font.getHeight(), 17.5f);

    // The embedded face has one style: a style asked for changes nothing.
    EXPECT_EQ (getAveriaFont (20.0f, "Bold"), getAveriaFont (20.0f, {}));
}

TEST (KelmLookAndFeel, ASlotWithoutAFontFallsBackToTheDefaultFace)
{
    // Only the two replaced slots end up null; a failed load in one slot does not stop the others.
    KelmLookAndFeel look (withoutAveriaAndUnifont());
    EXPECT_EQ (look.averiaTypeface, nullptr);
    EXPECT_EQ (look.unifontTypeface, nullptr);
    EXPECT_EQ (nameOf (look.amarnaTypeface), "Amarna"); // the other slots still load

    const DefaultLook installed (look);
    // With its slot empty, a getter falls back exactly as it does when no Kelm look is the
    // default, while Amarna still resolves to its embedded face.
    EXPECT_EQ (getUnifontFont (20.0f), defaultFaceAt (20.0f));
    EXPECT_EQ (getAveriaFont (20.0f, "Bold"), juce::Font (juce::FontOptions (20.0f).withStyle ("Bold")));
    EXPECT_EQ (getAmarnaFont (20.0f).getTypefacePtr(), look.amarnaTypeface);

    juce::TextButton button;
    button.setComponentID ("unifont");
    // The "unifont" component ID has no effect when the Unifont slot is empty; the button gets the
    // base font.
    EXPECT_EQ (look.getTextButtonFont (button, 24), juce::LookAndFeel_V4().getTextButtonFont (button, 24));

    // Tooltips still get a box, laid out in the default face.
    EXPECT_FALSE (look.getTooltipBounds ("Gain", { 10, 10 }, { 0, 0, 800, 600 }).isEmpty());
}

TEST (KelmLookAndFeel, UnifontButtonsGetTheUnifontFaceOneLessThanTheirHeight)
{
    KelmLookAndFeel look;
    juce::TextButton button;

    // A button without the ID gets the base class's font unchanged.
    const auto standard = look.getTextButtonFont (button, 24);
    EXPECT_EQ (standard, juce::LookAndFeel_V4().getTextButtonFont (button, 24));

    button.setComponentID ("unifont");
    // The ID selects the Unifont face at one pixel less than the button height: 24 gives 23.
    const auto unifont = look.getTextButtonFont (button, 24);
    EXPECT_EQ (unifont.getTypefacePtr(), look.unifontTypeface);
    EXPECT_FLOAT_EQ (unifont.getHeight(), 23.0f);
}

TEST (KelmLookAndFeel, SymbolLabelsAreDrawnWholeOnSmallButtons)
{
    // A 27 px Unifont "☰" is wider than the room the standard text indents leave on a
    // 28 px button; it must still show its three bars, not an ellipsis.
    KelmLookAndFeel look;
    const DefaultLook installed (look);
    juce::TextButton button (juce::String::fromUTF8 ("\xe2\x98\xb0"));
    button.setComponentID ("unifont");
    button.setBounds (0, 0, 28, 28);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto image =
        paintedImage (28, 28, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });

    // Tracks the longest run of mostly opaque pixels along any row. The symbol's bars are
    // horizontal strokes, so a run of at least 14 pixels (half the button) shows they were drawn,
    // not shortened to an ellipsis.
    int widestRun = 0;
    for (int y = 0; y < 28; ++y)
    {
        int run = 0;
        for (int x = 0; x < 28; ++x)
        {
            run = image.getPixelAt (x, y).getAlpha() > 128 ? run + 1 : 0;
            widestRun = std::max (widestRun, run);
        }
    }
    EXPECT_GE (widestRun, 14) << "the bars of the symbol are missing";
}

TEST (KelmLookAndFeel, TooltipBoxHugsTheTextAndKeepsClearOfThePointer)
{
    KelmLookAndFeel look;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);

    // In the lower right of the screen the box goes left of and above the pointer: right edge 12
    // px left of it, bottom edge 6 px above it.
    const auto lowerRight = look.getTooltipBounds ("Frequency", { 1800, 1000 }, screen);
    EXPECT_EQ (lowerRight.getRight(), 1800 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 1000 - 6);

    const auto upperLeft = look.getTooltipBounds ("Frequency", { 100, 100 }, screen);
    // In the upper left it goes right and below: 100 + 24 = 124 across, 100 + 6 = 106 down.
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (124, 106));
    EXPECT_EQ (upperLeft.getWidth(), lowerRight.getWidth());
    // The 14 px and 6 px are the horizontal and vertical padding around the measured text.
    EXPECT_GT (upperLeft.getWidth(), 14 + 40); // nine letters at 20 px
    EXPECT_GT (upperLeft.getHeight(), 6 + 15);

    // A long text wraps at 600 px instead of running across the screen.
    const auto longText = juce::String::repeatedString ("Shelf gain in decibels ", 12);
    const auto wrapped = look.getTooltipBounds (longText, { 100, 100 }, screen);
    // 614 is the 600 px wrap width plus the 14 px of horizontal padding.
    EXPECT_LE (wrapped.getWidth(), 614);
    EXPECT_GT (wrapped.getWidth(), 400);
    // The single-line height minus its 6 px padding is one line of text, so the wrapped box must
    // hold more than three lines.
    EXPECT_GT (wrapped.getHeight(), 3 * (upperLeft.getHeight() - 6));

    // Near the screen's edge the box stays on the screen.
    EXPECT_TRUE (screen.contains (look.getTooltipBounds (longText, { 1900, 5 }, screen)));
}

TEST (KelmLookAndFeel, TooltipIsARoundedOutlinedBoxWithTheTextInItsColour)
{
    KelmLookAndFeel look;
    const auto image =
        paintedImage (200, 40, [&look] (juce::Graphics& g) { look.drawTooltip (g, "Gain", 200, 40); });

    // Pixel (0, 0) lies outside the rounded corner and is left unpainted. The middle of the left
    // and top edges shows the outline colour. More than 20 pixels in the text colour show that the
    // text was drawn in it.
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack)); // rounded corner
    EXPECT_TRUE (pixelIs (image, 0, 20, juce::Colour (0xFF385460)));      // outline
    EXPECT_TRUE (pixelIs (image, 100, 0, juce::Colour (0xFF385460)));
    EXPECT_TRUE (pixelIs (image, 10, 20, juce::Colour (0xFF1C2A32))); // background beside the text
    EXPECT_GT (kelm::test::countPixels (image, juce::Colour (0xFFC8D8D0)), 20);
}

TEST (KelmLookAndFeel, LinearSliderPaintsTrackValueAndThumb)
{
    KelmLookAndFeel look;
    juce::Slider slider;
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::lime);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::blue);

    const auto image = paintedImage (100, 20,
                                     [&] (juce::Graphics& g) {
                                         look.drawLinearSlider (g, 0, 0, 100, 20, 60.0f, 0.0f, 100.0f,
                                                                juce::Slider::LinearHorizontal, slider);
                                     });

    // For a 20 px height the track spans y 4 to 16 and the thumb (radius 8) spans y 2 to 18. At
    // sliderPos 60 the track is filled left of x 60 and background to the right. Row 3 is reached
    // only by the thumb, and row 1 by nothing.
    EXPECT_TRUE (pixelIs (image, 30, 10, juce::Colours::lime));            // value part of the track
    EXPECT_TRUE (pixelIs (image, 85, 10, juce::Colours::red));             // rest of the track
    EXPECT_TRUE (pixelIs (image, 60, 3, juce::Colours::blue));             // thumb, above the track
    EXPECT_TRUE (pixelIs (image, 30, 1, juce::Colours::transparentBlack)); // above the track
}

TEST (KelmLookAndFeel, RotarySliderPaintsArcsMarkAndPointer)
{
    KelmLookAndFeel look;
    juce::Slider slider;
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::lime);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::blue);
    const auto degree = juce::MathConstants<float>::pi / 180.0f;

    // 60 × 60, halfway from -135° to +135°: centre (30, 30), arc radius 23.92, line 4.16.
    const auto image = paintedImage (
        60, 60,
        [&] (juce::Graphics& g)
        { look.drawRotarySlider (g, 0, 0, 60, 60, 0.5f, -135.0f * degree, 135.0f * degree, slider); });

    // Value 0.5 puts the value angle at twelve o'clock, so the value arc covers the left half and
    // the background arc the right half. The sweep from -135° to +135° leaves the bottom open,
    // which is why the pixel near six o'clock stays transparent.
    EXPECT_TRUE (pixelIs (image, 6, 29, juce::Colours::lime));              // nine o'clock: value arc
    EXPECT_TRUE (pixelIs (image, 53, 29, juce::Colours::red));              // three o'clock: the rest
    EXPECT_TRUE (pixelIs (image, 29, 5, juce::Colour (0xFFE4ECF8)));        // centre mark across the arc
    EXPECT_TRUE (pixelIs (image, 29, 15, juce::Colours::blue));             // pointer, up from the centre
    EXPECT_TRUE (pixelIs (image, 29, 53, juce::Colours::transparentBlack)); // the gap at six
}
