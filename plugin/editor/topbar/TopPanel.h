#pragma once

#include "editor/topbar/MainMenu.h"
#include "editor/topbar/PresetActions.h"
#include "editor/topbar/PresetMenu.h"
#include "editor/topbar/TopBarRules.h"
#include "editor/widgets/UnifontButtons.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelm::topbar
{
/** The history shortcut a key press is, by historyKeyFor (KeyChord); mouse buttons
    held at the time do not count. */
HistoryKey historyKeyFor (const juce::KeyPress& key) noexcept;
} // namespace kelm::topbar

/** The bar across the top of the editor: the loaded preset slot with its "* " modified
    marker, slot stepping and selection with the unsaved-changes guard, undo, redo, power
    (the inverse of "bypass") and three user options (tooltips, performance mode, logo).
    The two menus and the preset actions are parts of their own that the bar holds. */
class TopPanel : public juce::Component,
                 public juce::ChangeListener,
                 public juce::AudioProcessorValueTreeState::Listener,
                 public juce::Timer
{
public:
    explicit TopPanel (KelmAudioProcessor& processor);
    ~TopPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Rebuilds the selector's 128 items and the undo and redo buttons. */
    void refresh();
    /** Shows the current slot, with the "* " marker when `modified`. */
    void updateComboAppearance (bool modified);
    /** Steps one slot down (-1) or up (+1), clamped to 0 … 127. */
    void stepSlot (int delta);
    /** Asks what to do with unsaved changes before switching to `targetSlot`. */
    void showModifiedGuard (int targetSlot);
    /** One step back or forward in the processor's history, as the undo and redo buttons
        take it; nothing when that history is empty. */
    void undoStep();
    void redoStep();

    KelmAudioProcessor& processor;

    juce::TextButton prevButton, nextButton, menuButton, presetMenuButton, tooltipsButton, undoButton,
        redoButton, perfModeButton, logoButton;
    UnifontTextButton powerButton;
    juce::ComboBox presetBox;

    /** Save, Save As, rename, the clipboard and the files, with their dialogs. */
    PresetActions presetActions;
    /** The "📚" menu, which runs the preset actions. */
    PresetMenu presetMenu;
    /** The "☰" menu. */
    MainMenu mainMenu;

    std::function<void (bool)> onTooltipsToggled;
    std::function<void()> onControlsRefreshed;
    std::function<void()> onPresetLoaded;
    std::function<void (bool)> onBrandingToggled;

    bool modifiedShown = false;

private:
    /** Gives every button its text, colours, tooltip and toggling, in child order. */
    void createButtons();
    /** Gives a button its text and colours and makes it a visible child. */
    void styleButton (juce::TextButton& button, const juce::String& text);
    /** What the buttons do when clicked. */
    void connectButtons();
    /** The power and option buttons as the parameter and the preferences have them. */
    void readButtonStates();
    void createPresetBox();
    /** Loads a slot and tells the editor. */
    void loadSlot (int slot);
    void onPresetBoxChanged();
    /** Whether a switch to another slot (or a reload of this one) must ask first. Reads
        the processor itself, so an edit made since the marker's last poll counts too;
        when it asks, the marker is brought up to date at once. */
    bool guardSlotChange();
    void onPowerClicked();

    /** Copied into every posted bypass update, which runs only while the panel lives.
        Made on the message thread before the panel listens, so that copying it from the
        audio thread is safe: making a SafePointer there could race with the message
        thread making the component's first one. */
    juce::Component::SafePointer<TopPanel> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopPanel)
};
