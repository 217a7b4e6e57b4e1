/*
 * Builds the plug-in window: one content component holds the top bar and the EQ panel, is laid out
 * once at the design size, and is scaled as a whole with the window. The constructor wires the top
 * bar's callbacks to the EQ panel and the tooltip window. It gives the panel the processor's
 * spectrum taps before restoring the saved spectrum choices, and stores later choices through the
 * panel's callback. resized() derives the scale from the width and saves it as the UI scale
 * preference, which sets the starting size of the next editor.
 */
#include "PluginEditor.h"

#include "EditorColours.h"
#include "EditorPrefs.h"

KelmAudioProcessorEditor::KelmAudioProcessorEditor (KelmAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , kelmProcessor (p)
    , topPanel (p)
    , outFilterRow ("EQ", p.apvts, OutFilterRow::eqParameterIds())
    , tooltipWindow (this, DragAwareTooltipWindow::defaultDelayMs)
{
    // Windows without a parent inside the editor (alert windows) draw with Kelm's look too.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (content);
    content.addAndMakeVisible (topPanel);
    content.addAndMakeVisible (outFilterRow);

    topPanel.onTooltipsToggled = [this] (bool on)
    {
        tooltipWindow.setMillisecondsBeforeTipAppears (on ? DragAwareTooltipWindow::defaultDelayMs
                                                          : DragAwareTooltipWindow::offDelayMs);
    };
    topPanel.onPresetLoaded = [this] { outFilterRow.repaint(); };
    topPanel.onControlsRefreshed = [this] { outFilterRow.repaint(); };
    outFilterRow.inputTap = &kelmProcessor.inputTap;
    outFilterRow.outputTap = &kelmProcessor.outputTap;
    topPanel.onBrandingToggled = [this] (bool show)
    {
        if (show != outFilterRow.showBranding)
        {
            outFilterRow.showBranding = show;
            outFilterRow.repaint();
        }
    };

    // The toggle callback handles later changes; this matches the panel to the logo button's state
    // at construction.
    if (const auto show = topPanel.logoButton.getToggleState(); show != outFilterRow.showBranding)
    {
        outFilterRow.showBranding = show;
        outFilterRow.repaint();
    }

    // The taps are already set, so restoring a shown spectrum here also arms its tap.
    auto& prefs = kelm::getAppPrefs();
    outFilterRow.setInputSpectrumVisible (kelm::readShowInSpec (prefs));
    outFilterRow.setOutputSpectrumVisible (kelm::readShowOutSpec (prefs));

    outFilterRow.onSpectrumVisibilityChanged = [this] (bool showInput, bool showOutput)
    {
        auto& settings = kelm::getAppPrefs();
        kelm::storePref (settings, kelm::prefKeys::showInSpec, showInput);
        kelm::storePref (settings, kelm::prefKeys::showOutSpec, showOutput);
        outFilterRow.setInputSpectrumVisible (showInput);
        outFilterRow.setOutputSpectrumVisible (showOutput);
    };

    baseWidth = kelm::designWidth;
    baseHeight = kelm::designHeight;
    content.setBounds (0, 0, baseWidth, baseHeight);
    const auto bands = kelm::layoutEditorBands (content.getLocalBounds());
    topPanel.setBounds (bands.topBar);
    outFilterRow.setBounds (bands.eqPanel);

    setResizable (true, true);
    kelm::applyWindowConstraints (*getConstrainer());

    // The window opens at the saved scale; setSize then triggers resized, which applies that scale
    // to the content.
    const auto size = kelm::windowSizeForScale (kelm::readUiScale (prefs));
    setSize (size.width, size.height);
}

KelmAudioProcessorEditor::~KelmAudioProcessorEditor()
{
    // Clear both uses of the look-and-feel before it goes, so no component or dialog
    // opened later is left pointing at it.
    setLookAndFeel (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void KelmAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (kelm::colours::editorBackground);
}

void KelmAudioProcessorEditor::resized()
{
    // A resize that arrives before the base size is set does nothing, so no scale is applied or
    // stored for content that has no layout yet.
    if (baseWidth == 0)
        return;

    const auto scale = kelm::scaleForWidth (getWidth());
    content.setTransform (juce::AffineTransform::scale (scale));
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, static_cast<double> (scale));
}
