#include "editor/widgets/UnifontButtons.h"
#include "Painting.h"
#include "editor/look/LookRules.h"

#include <gtest/gtest.h>

#include <vector>

using kelm::test::countPixels;
using kelm::test::paintedImage;
using kelm::test::pixelIs;

namespace
{
const auto offBackground = juce::Colours::black;
const auto offText = juce::Colours::white;
const auto onBackground = juce::Colour (0xFF404040);
const auto onText = juce::Colours::lime;

/** The Kelm look as the default, and a button of the given size and text in plain
    colours to tell the background from the strokes. */
struct UnifontButtonsTest : testing::Test
{
    template <typename Button>
    void setUp (Button& button, const juce::String& text, int width, int height)
    {
        button.setButtonText (text);
        button.setBounds (0, 0, width, height);
        button.setColour (juce::TextButton::buttonColourId, offBackground);
        button.setColour (juce::TextButton::textColourOffId, offText);
        button.setColour (juce::TextButton::buttonOnColourId, onBackground);
        button.setColour (juce::TextButton::textColourOnId, onText);
    }

    KelmLookAndFeel look;
    kelm::test::DefaultLook installed{ look };
};

struct PixelRow
{
    const char* utf8Text;
    std::vector<juce::Point<int>> ink;   // pixels in the symbol's strokes
    std::vector<juce::Point<int>> clear; // background pixels the symbol leaves alone
    bool anyInk;
};

void expectPixels (const juce::Image& image, const PixelRow& row, juce::Colour inkColour,
                   juce::Colour background)
{
    for (auto p : row.ink)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, inkColour)) << row.utf8Text << " ink at " << p.toString();
    for (auto p : row.clear)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, background)) << row.utf8Text << " clear at " << p.toString();

    const auto inkPixels = countPixels (image, inkColour);
    if (row.anyInk)
        EXPECT_GT (inkPixels, 0) << row.utf8Text;
    else
        EXPECT_EQ (inkPixels, 0) << row.utf8Text;
}

// A 40 × 40 power symbol: centre (20, 20), arc radius 13 open at the top, line 3.12,
// stem from y 4.92 to 18.7.
const std::vector<juce::Point<int>> powerStrokes{ { 19, 32 }, { 6, 19 }, { 32, 19 }, { 19, 10 } };
const std::vector<juce::Point<int>> powerClear{ { 23, 6 }, { 19, 25 } };
} // namespace

TEST_F (UnifontButtonsTest, TextButtonDrawsThePowerSymbolOnlyWhenItsTextShowsNothing)
{
    const PixelRow rows[] = {
        { "", powerStrokes, powerClear, true },
        { "\xe2\x80\x8b", powerStrokes, powerClear, true }, // a zero-width space: no box at all
        // "A" is drawn in Unifont, 15 × 30 in the middle: nothing at the symbol's sides.
        { "A", {}, { { 6, 19 }, { 32, 19 } }, true },
    };

    for (const auto& row : rows)
    {
        UnifontTextButton button;
        setUp (button, juce::String::fromUTF8 (row.utf8Text), 40, 40);
        expectPixels (paintedImage (button), row, offText, offBackground);
    }
}

TEST_F (UnifontButtonsTest, TextButtonToggledOnUsesTheOnColours)
{
    UnifontTextButton button ("power");
    setUp (button, {}, 40, 40);
    button.setToggleState (true, juce::dontSendNotification);

    expectPixels (paintedImage (button), { "on", powerStrokes, powerClear, true }, onText, onBackground);
}

TEST_F (UnifontButtonsTest, DoubleClickButtonDrawsDeltaAndZeroAsStrokedSymbols)
{
    // 30 × 30, line 3. Delta: apex (15, 6.75), base at y 23.25 from x 4.77 to 25.23.
    // Zero: circle of radius 8.25 about (15, 15), slash along x + y = 30.
    const PixelRow rows[] = {
        { "\xce\x94",
          { { 14, 22 }, { 9, 14 }, { 20, 14 }, { 14, 7 } },
          { { 14, 17 }, { 4, 8 }, { 25, 8 } },
          true },
        { "\xc3\x98",
          { { 23, 14 }, { 14, 6 }, { 6, 14 }, { 14, 14 } },
          { { 18, 18 }, { 11, 11 }, { 4, 4 } },
          true },
        { "A", {}, { { 4, 14 } }, true },
        { "", {}, {}, false },
    };

    for (const auto& row : rows)
    {
        UnifontDoubleClickTextButton button;
        setUp (button, juce::String::fromUTF8 (row.utf8Text), 30, 30);
        expectPixels (paintedImage (button), row, offText, offBackground);
    }
}
