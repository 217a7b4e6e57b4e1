#pragma once

#include "PluginProcessor.h"
#include "UnifontButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The pure rules of the top bar: where everything sits, what a slot's item reads and
    how the Save As dialog reads its slot field. */
namespace kelm::topbar
{
/** The bounds of every control of the bar. */
struct Layout
{
    juce::Rectangle<int> prev, next, presetMenu, perfMode, undo, redo, logo, tooltips, power, menu, presetBox;
};

/** The controls of a bar `width` × `height`: 28 × 28 buttons centred on the height less
    4 px, two anchored at the left, two at 45 % of the width, three at the middle and
    three at the right; the selector from x 118 to 45 % of the width less 93 px (331 px
    at least for that edge), at most 22 px high. */
Layout layoutBar (int width, int height) noexcept;

/** A selector item: the slot number in three digits, two spaces and then the name, or
    "(empty)" for an unoccupied bank slot, or "(unnamed)" for an occupied one without a
    name. Slot 0 always shows `name`. */
juce::String slotItemText (int slot, bool occupied, const juce::String& name);

/** Reads the Save As dialog's slot field as a decimal integer: leading blanks skipped,
    an optional sign, then the digits up to the first non-digit; 0 without digits. A
    number too large for an int saturates. */
int parseSlotField (const juce::String& text) noexcept;

/** The slot the Save As dialog offers: the lowest unoccupied bank slot, 1 when all are
    occupied. */
int defaultSaveAsSlot (const KelmAudioProcessor& processor);
} // namespace kelm::topbar

/** The bar across the top of the editor: the loaded preset slot with its "* " modified
    marker, slot stepping and selection with the unsaved-changes guard, the main and
    preset-management menus, undo, redo, power (the inverse of "bypass") and three user
    options (tooltips, performance mode, logo). */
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
    /** Gives a button its text and colours and makes it a visible child. */
    void styleButton (juce::TextButton& button, const juce::String& text);

    // The menus and their handlers.
    void showPresetMgmtMenu();
    void showHamburgerMenu();
    void onSaveAsClicked();

    KelmAudioProcessor& processor;

    juce::TextButton prevButton, nextButton, menuButton, presetMenuButton, tooltipsButton, undoButton,
        redoButton, perfModeButton, logoButton;
    UnifontTextButton powerButton;
    juce::ComboBox presetBox;

    std::function<void (bool)> onTooltipsToggled;
    std::function<void()> onControlsRefreshed;
    std::function<void()> onPresetLoaded;
    std::function<void (bool)> onBrandingToggled;

    bool modifiedShown = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastDir;

private:
    /** Loads a slot and tells the editor. */
    void loadSlot (int slot);
    void onPresetBoxChanged();
    void onPowerClicked();
    /** Stores the live preset as the Save As dialog's fields ask. */
    void saveAs (const juce::String& slotField, const juce::String& name);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TopPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopPanel)
};
