/*
 * Implements the top bar component: it creates and styles the buttons and the slot selector,
 * places them through layoutBar, and keeps them in step with the processor. Three paths update it:
 * change broadcasts from the processor rebuild the selector and the undo/redo states, the bypass
 * parameter listener moves the power button through the message thread, and a 250 ms timer adds or
 * removes the modified marker. Every slot change ends in loadSlot; the arrows and the selector
 * first pass through guardSlotChange and, when it asks, the unsaved-changes dialog. The
 * constructor registers the listeners and starts the timer, and the destructor undoes both.
 */
#include "editor/topbar/TopPanel.h"

#include "editor/look/LookRules.h"
#include "editor/look/Palette.h"
#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/PresetDialogTexts.h"
#include "editor/topbar/ProcessorBank.h"
#include "editor/widgets/Dialogs.h"

namespace
{
namespace barColours = kelm::palette::bar;

/** Every text is UTF-8. */
namespace texts
{
constexpr const char* prev = "<";
constexpr const char* next = ">";
constexpr const char* menu = "☰";
constexpr const char* presetMenu = "📚";
constexpr const char* undo = "↩";
constexpr const char* redo = "↪";
constexpr const char* power = "⏻";
constexpr const char* tooltips = "?";
constexpr const char* perfMode = "P";
constexpr const char* logo = "L";

constexpr const char* presetMenuTip = "preset management";
constexpr const char* undoTip = "Undo, CTRL-Z";
constexpr const char* redoTip = "Redo, CTRL-Y";
constexpr const char* powerTip = "power — lit means the plugin is engaged; unlit is a true bypass.";
constexpr const char* tooltipsTip = "tooltips on/off.";
constexpr const char* perfModeTip = "performance mode -- skip the save/discard dialog when switching presets";
constexpr const char* logoTip = "logo on/off";

constexpr const char* modifiedMarker = "* ";

constexpr const char* guardTitle = "Preset modified";
constexpr const char* guardMessage = "This preset has been modified.";
constexpr const char* guardSaveAsNew = "Save as new preset";
constexpr const char* guardOverwrite = "Overwrite current";
constexpr const char* guardDiscard = "Discard";
} // namespace texts

/** What the unsaved-changes guard's buttons return. */
namespace guardChoice
{
constexpr int saveAsNew = 1;
constexpr int overwrite = 2;
constexpr int discard = 3;
constexpr int cancel = 0;
} // namespace guardChoice

constexpr int modifiedPollMs = 250;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

} // namespace

namespace kelm::topbar
{
// Reduces a JUCE key press to a KeyChord. Mouse buttons are dropped, and any raw flag other than
// command and shift becomes otherModifiers: Alt, or Ctrl on a Mac where command is ⌘. So
// Ctrl+Alt+Z is not taken as an undo.
HistoryKey historyKeyFor (const juce::KeyPress& key) noexcept
{
    const auto modifiers = key.getModifiers().withoutMouseButtons();
    const auto others =
        modifiers.getRawFlags() & ~(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    return historyKeyFor (
        KeyChord{ key.getKeyCode(), modifiers.isCommandDown(), modifiers.isShiftDown(), others != 0 });
}
} // namespace kelm::topbar

//==============================================================================
TopPanel::TopPanel (KelmAudioProcessor& p)
    : processor (p)
    , presetActions (p, *this)
    , presetMenu (p, presetActions, presetMenuButton)
    , mainMenu (p, *this, menuButton)
{
    // Set before anything else, since parameterChanged captures self rather than this for its
    // queued callbacks.
    self = this;

    // Buttons must exist and be styled before readButtonStates sets their toggles, and the power
    // button has its initial state before the bypass listener is added.
    createButtons();
    connectButtons();
    readButtonStates();
    processor.parameterState().addParameterListener (kelm::paramIds::bypass, this);
    createPresetBox();

    // Preset actions that load a slot go through loadSlot here, so onPresetLoaded fires for them
    // as it does for the arrows and the selector.
    presetActions.loadSlot = [this] (int slot) { loadSlot (slot); };
    // A forwarding lambda, so onControlsRefreshed can be assigned after construction; the check
    // skips it while it is unset.
    mainMenu.onControlsRefreshed = [this]
    {
        if (onControlsRefreshed)
            onControlsRefreshed();
    };

    processor.addChangeListener (this);

    startTimer (modifiedPollMs);
    // Runs last, once every control it fills exists, to populate the selector and the undo/redo
    // states.
    refresh();
}

TopPanel::~TopPanel()
{
    // Stopped and unregistered first, so no timer tick, parameter callback or change broadcast
    // reaches a panel that is being destroyed.
    stopTimer();
    processor.parameterState().removeParameterListener (kelm::paramIds::bypass, this);
    processor.removeChangeListener (this);
}

void TopPanel::createButtons()
{
    // unifont gives the button kelm::unifontButtonId as its component ID; toggles decides whether
    // a click flips its toggle state.
    struct ButtonRow
    {
        juce::TextButton& button;
        const char* text;
        const char* tooltip;
        bool unifont;
        bool toggles;
    };

    // Only power, tooltips, performance mode and logo toggle on click; the rest are plain push
    // buttons.
    const ButtonRow rows[] = {
        { prevButton, texts::prev, nullptr, false, false },
        { nextButton, texts::next, nullptr, false, false },
        { menuButton, texts::menu, nullptr, true, false },
        { presetMenuButton, texts::presetMenu, texts::presetMenuTip, true, false },
        { undoButton, texts::undo, texts::undoTip, true, false },
        { redoButton, texts::redo, texts::redoTip, true, false },
        { powerButton, texts::power, texts::powerTip, false, true },
        { tooltipsButton, texts::tooltips, texts::tooltipsTip, false, true },
        { perfModeButton, texts::perfMode, texts::perfModeTip, false, true },
        { logoButton, texts::logo, texts::logoTip, false, true },
    };

    for (const auto& row : rows)
    {
        styleButton (row.button, utf8 (row.text));
        // Set after styleButton, so these on-colours replace the styled ones it gives every
        // button.
        row.button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (barColours::buttonOn));
        row.button.setColour (juce::TextButton::textColourOnId, juce::Colour (barColours::textOn));
        if (row.unifont)
            row.button.setComponentID (kelm::unifontButtonId);
        if (row.tooltip != nullptr)
            row.button.setTooltip (utf8 (row.tooltip));
        row.button.setClickingTogglesState (row.toggles);
    }
}

void TopPanel::styleButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (barColours::button));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (barColours::buttonOnStyled));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (barColours::textOff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (barColours::textOnStyled));
    // This is where each bar button becomes a visible child of the panel.
    addAndMakeVisible (button);
}

void TopPanel::connectButtons()
{
    // stepSlot clamps to the slot range, so at either end these clicks do nothing.
    prevButton.onClick = [this] { stepSlot (-1); };
    nextButton.onClick = [this] { stepSlot (1); };
    // Menu buttons open their menus; the menus run the actions.
    menuButton.onClick = [this] { mainMenu.show(); };
    presetMenuButton.onClick = [this] { presetMenu.show(); };
    undoButton.onClick = [this] { undoStep(); };
    redoButton.onClick = [this] { redoStep(); };
    powerButton.onClick = [this] { onPowerClicked(); };
    tooltipsButton.onClick = [this]
    {
        if (onTooltipsToggled)
            onTooltipsToggled (tooltipsButton.getToggleState());
    };
    perfModeButton.onClick = [this]
    { kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::perfMode, perfModeButton.getToggleState()); };
    logoButton.onClick = [this]
    {
        const bool shown = logoButton.getToggleState();
        kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::showBranding, shown);
        if (onBrandingToggled)
            onBrandingToggled (shown);
    };
}

void TopPanel::readButtonStates()
{
    // A bypass value of 0.5 or more counts as bypassed, so the power button starts lit only below
    // it. dontSendNotification keeps these initial states from running the click handlers, which
    // would write the prefs or the parameter back.
    const auto bypass = processor.parameterState().getRawParameterValue (kelm::paramIds::bypass)->load();
    powerButton.setToggleState (bypass < 0.5f, juce::dontSendNotification);
    // Tooltips always start on; unlike perf mode and logo, this is not read from the prefs.
    tooltipsButton.setToggleState (true, juce::dontSendNotification);
    const auto& prefs = kelm::getAppPrefs();
    perfModeButton.setToggleState (kelm::readPerfMode (prefs), juce::dontSendNotification);
    logoButton.setToggleState (kelm::readShowBranding (prefs), juce::dontSendNotification);
}

void TopPanel::createPresetBox()
{
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (barColours::boxBackground));
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (barColours::boxText));
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (barColours::boxOutline));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (barColours::boxArrow));
    // Runs when the selector's selection is set with a notification, for example by the user
    // picking an item.
    presetBox.onChange = [this] { onPresetBoxChanged(); };
    addAndMakeVisible (presetBox);
}

void TopPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kelm::palette::editorBackground));
}

void TopPanel::resized()
{
    // All bounds come from the pure layout rules, so changing positions means changing the
    // geometry constants in TopBarRules.cpp.
    const auto layout = kelm::topbar::layoutBar (getWidth(), getHeight());
    prevButton.setBounds (layout.prev);
    nextButton.setBounds (layout.next);
    presetMenuButton.setBounds (layout.presetMenu);
    perfModeButton.setBounds (layout.perfMode);
    undoButton.setBounds (layout.undo);
    redoButton.setBounds (layout.redo);
    logoButton.setBounds (layout.logo);
    tooltipsButton.setBounds (layout.tooltips);
    powerButton.setBounds (layout.power);
    menuButton.setBounds (layout.menu);
    presetBox.setBounds (layout.presetBox);
}

//==============================================================================
void TopPanel::refresh()
{
    const auto bank = kelm::topbar::readBank (processor);

    // Quietly: a pending change notification would load the slot selected below.
    presetBox.clear (juce::dontSendNotification);
    // One row for each slot, slot 0 included. Item IDs are slot + 1 because a ComboBox ID of 0
    // means no selection.
    constexpr int rows = kelm::presets::numSlots + 1;
    for (int slot = 0; slot < rows; ++slot)
    {
        presetBox.addItem (
            kelm::topbar::slotItemText (slot, bank.isOccupied (slot), bank.names[(size_t) slot]), slot + 1);
        // A break only marks the item before it, so the box's items stay the slots in order;
        // the popup honours the breaks and so opens in columns rather than one long list.
        if (kelm::topbar::endsSelectorColumn (slot, rows))
            presetBox.getRootMenu()->addColumnBreak();
    }
    // Also quiet, for the same reason. The text shown is the plain item text, so any modified
    // marker is gone after a refresh.
    presetBox.setSelectedId (bank.currentSlot + 1, juce::dontSendNotification);

    const bool canUndo = processor.canUndo();
    // Both the enabled state and the toggle state follow availability, so an available undo shows
    // in the bar's on-colours.
    undoButton.setEnabled (canUndo);
    undoButton.setToggleState (canUndo, juce::dontSendNotification);
    const bool canRedo = processor.canRedo();
    redoButton.setEnabled (canRedo);
    redoButton.setToggleState (canRedo, juce::dontSendNotification);
}

void TopPanel::updateComboAppearance (bool modified)
{
    // Reselecting first puts back the item's own text, so the marker is added once instead of
    // stacking on every call. With modified false, this step alone removes the marker.
    presetBox.setSelectedId (processor.getCurrentSlot() + 1, juce::dontSendNotification);
    if (modified)
        presetBox.setText (texts::modifiedMarker + presetBox.getText(), juce::dontSendNotification);
}

void TopPanel::timerCallback()
{
    const bool modified = processor.isPresetModified();
    // modifiedShown caches what the box shows, so the box is rewritten only when the processor's
    // modified state flips.
    if (modified == modifiedShown)
        return;
    modifiedShown = modified;
    updateComboAppearance (modified);
}

void TopPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // refresh rebuilds every item and drops the marker, so the modified state is read again and
    // the marker is reapplied at once instead of waiting for the timer.
    refresh();
    modifiedShown = processor.isPresetModified();
    updateComboAppearance (modifiedShown);
}

void TopPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Only bypass is listened to, but the check keeps any other ID from moving the power button.
    if (parameterID != kelm::paramIds::bypass)
        return;
    // Hosts automate "bypass" from any thread; the button follows on the message thread.
    juce::MessageManager::callAsync (
        [panel = self, engaged = newValue < 0.5f]
        {
            if (panel != nullptr)
                panel->powerButton.setToggleState (engaged, juce::dontSendNotification);
        });
}

void TopPanel::undoStep()
{
    // Checked first, so a click that arrives after the history ran out does nothing.
    if (processor.canUndo())
        processor.undo();
}

void TopPanel::redoStep()
{
    if (processor.canRedo())
        processor.redo();
}

void TopPanel::onPowerClicked()
{
    // When the parameter is missing, the click has no effect and the button keeps its flipped
    // state.
    auto* bypass = processor.parameterState().getParameter (kelm::paramIds::bypass);
    if (bypass == nullptr)
        return;
    bypass->beginChangeGesture();
    // The click has already flipped the toggle: lit sends 0 (engaged) and unlit sends 1
    // (bypassed). The begin and end calls wrap the change in a single gesture for the host.
    bypass->setValueNotifyingHost (powerButton.getToggleState() ? 0.0f : 1.0f);
    bypass->endChangeGesture();
}

//==============================================================================
void TopPanel::loadSlot (int slot)
{
    // onPresetLoaded runs after the processor has loaded the slot, so its handler sees the new
    // state.
    processor.loadFromSlot (slot);
    if (onPresetLoaded)
        onPresetLoaded();
}

void TopPanel::stepSlot (int delta)
{
    const int current = processor.getCurrentSlot();
    // Clamped to 0 to numSlots. At slot 0, prev gives 0 again and returns with no guard and no
    // reload.
    const int target = juce::jlimit (0, kelm::presets::numSlots, current + delta);
    if (target == current)
        return;
    if (guardSlotChange())
    {
        showModifiedGuard (target);
        return;
    }
    loadSlot (target);
}

bool TopPanel::guardSlotChange()
{
    const bool modified = processor.isPresetModified();
    // With performance mode on, or with nothing modified, the change goes ahead without asking.
    if (! kelm::topbar::slotChangeNeedsGuard (modified, perfModeButton.getToggleState()))
        return false;
    // The marker may not have caught up with the edit yet; it shows what is being asked about.
    modifiedShown = true;
    updateComboAppearance (true);
    return true;
}

void TopPanel::onPresetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    // An ID of 0 means no item is selected, so nothing loads.
    if (id < 1)
        return;
    // Picking the loaded slot's own item reloads it, which drops unsaved changes as much
    // as switching does: it asks too. The box keeps showing the modified slot until the
    // guard has been answered.
    if (guardSlotChange())
    {
        // Item IDs are slot + 1, so id − 1 is the slot picked.
        showModifiedGuard (id - 1);
        return;
    }
    loadSlot (id - 1);
}

void TopPanel::showModifiedGuard (int targetSlot)
{
    // Captured now, so Overwrite saves into the slot that was loaded when the dialog opened.
    const int current = processor.getCurrentSlot();
    auto* dialog = new juce::AlertWindow (texts::guardTitle, texts::guardMessage,
                                          juce::MessageBoxIconType::QuestionIcon);
    dialog->addButton (texts::guardSaveAsNew, guardChoice::saveAsNew);
    dialog->addButton (texts::guardOverwrite, guardChoice::overwrite);
    dialog->addButton (texts::guardDiscard, guardChoice::discard);
    // Cancel leaves the edited preset loaded and the slot where it is, as Escape does.
    dialog->addButton (kelm::topbar::dialogs::cancel, guardChoice::cancel,
                       juce::KeyPress (juce::KeyPress::escapeKey));
    // Slot 0 is the parameter defaults and cannot be overwritten.
    if (current == 0)
        if (auto* overwrite = dialog->getButton (texts::guardOverwrite))
            overwrite->setEnabled (false);

    // The editor may close while the dialog is open; the answer then changes nothing.
    kelm::widgets::runDialog (
        dialog, *this,
        [panel = juce::Component::SafePointer<TopPanel> (this), current, targetSlot] (int result)
        {
            if (panel == nullptr)
                return;
            switch (result)
            {
                case guardChoice::saveAsNew:
                    // Save as new does not load targetSlot afterwards; only Overwrite and Discard
                    // switch slots.
                    panel->presetActions.saveAs();
                    break;
                case guardChoice::overwrite:
                    // Saves first and then loads the target, so the edits reach the old slot
                    // before it is left.
                    panel->processor.saveToSlot (current);
                    panel->loadSlot (targetSlot);
                    break;
                case guardChoice::discard:
                    panel->loadSlot (targetSlot);
                    break;
                // Cancel (0), and any other result, leave the edited preset loaded and the
                // selector unchanged.
                default:
                    break;
            }
        });
}
