#pragma once

#include "editor/topbar/PresetActions.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset-management menu ("📚"): what it offers for the bank as it stands, and
    which of the preset actions each item runs. */
class PresetMenu
{
public:
    /** The menu opens under `button`; both outlive it. */
    PresetMenu (const KelmAudioProcessor& processor, PresetActions& actions, juce::Component& button);

    /** Shows the menu asynchronously; the chosen item goes to handleItem while this
        menu exists. */
    void show();
    /** Runs the action of item `itemId`; 0 (dismissed) and unknown IDs do nothing. */
    void handleItem (int itemId);

private:
    const KelmAudioProcessor& processor;
    PresetActions& actions;
    juce::Component& button;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
    JUCE_DECLARE_NON_COPYABLE (PresetMenu)
};
