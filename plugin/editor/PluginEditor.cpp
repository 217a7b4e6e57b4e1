#include "editor/PluginEditor.h"

#include "editor/look/Palette.h"
#include "editor/prefs/EditorPrefs.h"

namespace
{
/** Leaves the keyboard focus to the window itself: no control inside takes it on a
    click, so none of them uses up a key (Return on a button, arrows on the selector). */
void keepFocusOffControls (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        keepFocusOffControls (*child);
    }
}
} // namespace

KelmAudioProcessorEditor::KelmAudioProcessorEditor (KelmAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , kelmProcessor (p)
    , topPanel (p)
    , outFilterRow ("EQ", p.parameterState(), OutFilterRow::eqParameterIds(),
                    { &p.inputTap(), &p.outputTap() })
    , tooltipWindow (this, DragAwareTooltipWindow::defaultDelayMs)
{
    // Windows without a parent inside the editor (alert windows) draw with Kelm's look too.
    kelm::defaultLook::offer (lookAndFeel);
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
    topPanel.onBrandingToggled = [this] (bool show)
    {
        if (show != outFilterRow.showBranding)
        {
            outFilterRow.showBranding = show;
            outFilterRow.repaint();
        }
    };

    topPanel.mainMenu.onScaleChosen = [this] (float scale) { setScale (scale); };
    topPanel.mainMenu.windowWidth = [this] { return getWidth(); };

    if (const auto show = topPanel.logoButton.getToggleState(); show != outFilterRow.showBranding)
    {
        outFilterRow.showBranding = show;
        outFilterRow.repaint();
    }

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

    keepFocusOffControls (*this);
    setWantsKeyboardFocus (true);

    setScale (kelm::readUiScale (prefs));
}

void KelmAudioProcessorEditor::setScale (float scale)
{
    // resized() stores the scale the new width stands for.
    const auto size = kelm::windowSizeForScale (scale);
    setSize (size.width, size.height);
}

KelmAudioProcessorEditor::~KelmAudioProcessorEditor()
{
    // Clear both uses of the look-and-feel before it goes, so no component or dialog
    // opened later is left pointing at it. Another editor still open keeps the default
    // look a Kelm one.
    setLookAndFeel (nullptr);
    kelm::defaultLook::withdraw (lookAndFeel);
}

bool KelmAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    switch (kelm::topbar::historyKeyFor (key))
    {
        case kelm::topbar::HistoryKey::undo:
            topPanel.undoStep();
            return true;
        case kelm::topbar::HistoryKey::redo:
            topPanel.redoStep();
            return true;
        case kelm::topbar::HistoryKey::none:
            break;
    }
    // The arrow keys nudge the graph's last grabbed handle.
    return outFilterRow.nudgeKey (key);
}

void KelmAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kelm::palette::editorBackground));
}

void KelmAudioProcessorEditor::resized()
{
    if (baseWidth == 0)
        return;

    const auto scale = kelm::scaleForWidth (getWidth());
    content.setTransform (juce::AffineTransform::scale (scale));
    lookAndFeel.setTooltipScale (scale);
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, static_cast<double> (scale));
}
