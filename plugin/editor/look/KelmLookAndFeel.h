#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

/** Kelm's look: the V4 default colour scheme with the embedded faces, the tooltip's
    colours, flat horizontal linear sliders and arc-style rotary sliders.

    The embedded faces are loaded once, in the constructor. A face whose data does not
    hold a font leaves its slot null; everything that reads a slot falls back to the
    default sans-serif face then. Unifont comes in two faces: the Basic Multilingual
    Plane, and the upper planes (emoji such as "📚"). */
class KelmLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** A font file in memory. */
    struct FontFile
    {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    /** The font files for the five slots. */
    struct FontFiles
    {
        FontFile averia, barlow, amarna, unifont, unifontUpper;

        /** The faces compiled into the plug-in. */
        static FontFiles embedded() noexcept;
    };

    /** Loads the embedded faces. */
    KelmLookAndFeel();
    /** Loads the given font files. The Averia face becomes the default sans-serif face. */
    explicit KelmLookAndFeel (const FontFiles& files);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
    /** JUCE's alert box with its icon inside the window, beside the title and message
        (JUCE's own reaches past the top-left corner and over the fields' labels). */
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    /** The loaded faces; null where the data held no font. */
    juce::Typeface::Ptr averiaTypeface;
    juce::Typeface::Ptr barlowTypeface;
    juce::Typeface::Ptr amarnaTypeface;
    juce::Typeface::Ptr unifontTypeface;
    juce::Typeface::Ptr unifontUpperTypeface;

    /** Tooltips are laid out for an editor at this scale (the tooltip window is not
        inside the editor's scaled content). */
    void setTooltipScale (float scale) noexcept { tooltipScale = scale; }

    /** The Unifont face that has a glyph for every character of `text`: the Basic
        Multilingual Plane's, else the upper planes'; null when neither has them all.
        Empty text gets the Basic Multilingual Plane's. */
    juce::Typeface::Ptr unifontFaceFor (const juce::String& text) const;

private:
    float tooltipScale = 1.0f;
    /** A tip's text in the tooltip face, wrapped into balanced lines. */
    juce::TextLayout tooltipLayout (const juce::String& tipText) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelmLookAndFeel)
};

/** The process-wide default look-and-feel while Kelm editors are open. Alert windows,
    which have no parent inside an editor, and the font getters below read the default,
    and every instance's editor shares it, so it must stay a Kelm look as long as any
    editor is open: each editor offers its own look when it opens and withdraws it when
    it closes, and the default is then handed to the look of the most recently opened
    editor still open, or back to the framework's own after the last. Message thread only. */
namespace kelm::defaultLook
{
/** Makes `look` the default; it stays on offer until withdrawn. */
void offer (KelmLookAndFeel& look);
/** Takes `look` off offer; if it is the default, another look on offer (or none)
    becomes the default before `look` can be destroyed. */
void withdraw (KelmLookAndFeel& look);
} // namespace kelm::defaultLook

/** The Unifont face at `height` when the default look-and-feel is a KelmLookAndFeel with
    Unifont loaded; otherwise the default sans-serif face at that height. */
juce::Font getUnifontFont (float height);

/** The Amarna face at `height`, with the same fallback as getUnifontFont. */
juce::Font getAmarnaFont (float height);

/** The Averia face at `height`, with the same fallback as getUnifontFont. A non-empty
    `style` ("Bold") applies to the fallback only: the embedded face has a single style. */
juce::Font getAveriaFont (float height, const juce::String& style);
