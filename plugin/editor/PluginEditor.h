#pragma once

#include "editor/look/KelmLookAndFeel.h"
#include "editor/panel/OutFilterRow.h"
#include "editor/topbar/TopPanel.h"
#include "editor/widgets/DragAwareTooltipWindow.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Kelm's window. Both panels are laid out once on the 1220 × 636 design canvas held by
    `content`; the window scales that canvas uniformly and remembers the scale in the
    user's preferences for the next editor.

    The window takes the keyboard focus as a whole, when the user clicks in it and never
    on its own: its controls are worked with the mouse and hold no focus, so the only
    keys used inside it are the undo and redo shortcuts and the arrow keys that nudge the
    graph's last grabbed handle; every other key is left to the host. */
class KelmAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KelmAudioProcessorEditor (KelmAudioProcessor& processor);
    ~KelmAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, the arrow keys go to the EQ panel;
        any other key is not used. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Sizes the window to the design size times `scale`, as a stored scale opens it. */
    void setScale (float scale);

    KelmAudioProcessor& kelmProcessor;
    KelmLookAndFeel lookAndFeel;
    juce::Component content;
    int baseWidth = 0;
    int baseHeight = 0;
    TopPanel topPanel;
    OutFilterRow outFilterRow;
    DragAwareTooltipWindow tooltipWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelmAudioProcessorEditor)
};
