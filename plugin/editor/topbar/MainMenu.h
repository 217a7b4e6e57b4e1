#pragma once

#include "editor/widgets/MenuRows.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The main menu ("☰"): the project's web pages, the installed manual, "Refresh
    controls" and the about box. */
class MainMenu
{
public:
    /** The menu opens under `button`; the about box belongs to `owner`. Both outlive the
        menu. */
    MainMenu (KelmAudioProcessor& processor, juce::Component& owner, juce::Component& button);

    /** Shows the menu asynchronously; the chosen item goes to handleItem while this
        menu exists. */
    void show();
    /** Runs item `itemId`; 0 (dismissed) and unknown IDs do nothing. */
    void handleItem (int itemId);

    /** Sends every parameter's current value to the host and its listeners again,
        without recording an undo step. */
    void refreshControls();
    void showAboutBox();
    /** The menu's rows as it would open now. */
    std::vector<kelm::MenuRow> rows() const;
    /** Opens `address` unless it is empty (not configured). */
    void openLink (const char* address);
    /** Opens the first installed README of `manualCandidates`; nothing when none exists. */
    void openManual();

    /** Where "Manual" looks for the README, in order: the installed places by default. */
    std::vector<juce::File> manualCandidates;

    /** When set, links are handed to this instead of the default browser. */
    std::function<void (const juce::URL&)> openLinkInstead;
    /** Sets the window's scale (1.0 is the design size); the size items are offered
        only when this is set. */
    std::function<void (float)> onScaleChosen;
    /** The window's width now, for the tick on the current size. */
    std::function<int()> windowWidth;
    /** Called after "Refresh controls" has sent every value again. */
    std::function<void()> onControlsRefreshed;

private:
    void openUrl (const juce::URL& url);

    KelmAudioProcessor& processor;
    juce::Component& owner;
    juce::Component& button;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainMenu)
    JUCE_DECLARE_NON_COPYABLE (MainMenu)
};
