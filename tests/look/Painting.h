#pragma once

#include "editor/look/KelmLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kelm::test
{
/** Makes `look` the default look-and-feel for the scope; the default goes back to the
    framework's own before `look` can be destroyed. */
struct DefaultLook
{
    explicit DefaultLook (KelmLookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    DefaultLook (const DefaultLook&) = delete;
    DefaultLook& operator= (const DefaultLook&) = delete;
};

/** A transparent image painted by `paint (g)`. */
template <typename Paint>
juce::Image paintedImage (int width, int height, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The component painted as it would be on screen, into an image of its size. */
inline juce::Image paintedImage (juce::Component& component)
{
    return paintedImage (component.getWidth(), component.getHeight(),
                         [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

/** Whether each channel of the pixel at (x, y) is within 8 of `colour`'s. */
inline bool pixelIs (const juce::Image& image, int x, int y, juce::Colour colour)
{
    const auto pixel = image.getPixelAt (x, y);
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 8; };
    return close (pixel.getAlpha(), colour.getAlpha()) && close (pixel.getRed(), colour.getRed())
           && close (pixel.getGreen(), colour.getGreen()) && close (pixel.getBlue(), colour.getBlue());
}

/** The number of pixels within 8 of `colour` on every channel. */
inline int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += pixelIs (image, x, y, colour) ? 1 : 0;
    return count;
}
} // namespace kelm::test
