#pragma once

#include "EditorHandle.h"
#include "editor/PluginEditor.h"
#include "editor/panel/GraphEditing.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

/** Helpers for driving real windows: pumping the message loop and finding and answering
    the alert windows the editor opens. */
namespace kelm::test
{
/** Runs the message loop for `ms` milliseconds. */
inline void pumpMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until `condition` holds or `timeoutMs` has passed; returns
    whether it held. The timeout is only a safety net, never a measured figure. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages (10);
    }
    return true;
}

/** Runs every message posted so far and what those post in turn, a few rounds deep. */
inline void settle()
{
    for (int round = 0; round < 4; ++round)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { done->store (true); });
        ASSERT_TRUE (pumpUntil ([&] { return done->load(); }));
    }
}

/** Opens the processor's editor in a real window with both spectra hidden (they would
    repaint the graph on their own) and lets it settle; null when none was made. */
inline EditorPtr<KelmAudioProcessorEditor> openQuietEditor (KelmAudioProcessor& processor)
{
    EditorPtr<KelmAudioProcessorEditor> editor (
        dynamic_cast<KelmAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (editor == nullptr)
        return editor;
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->outFilterRow.setInputSpectrumVisible (false);
    editor->outFilterRow.setOutputSpectrumVisible (false);
    settle();
    return editor;
}

/** A channel's strip as the processor holds it. */
inline StripSettings stripOf (KelmAudioProcessor& processor, int channel)
{
    return readStrip (
        [&processor, channel] (StripParam p)
        { return processor.parameterState().getRawParameterValue (stripParamId (p, channel))->load(); });
}

/** Channel A's handles where the panel draws them, from the processor's values. */
inline kelm::edit::Handles channelAHandles (const OutFilterRow& row, KelmAudioProcessor& processor)
{
    return kelm::edit::handlePositions (kelm::graph::layoutForPanel (row.getWidth(), row.getHeight()),
                                        stripOf (processor, 0));
}

/** A test with a processor of its own, whose parameters it reads and sets in plain
    values as a host does. */
class ProcessorTest : public testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameterState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float value (const juce::String& id)
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void set (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    KelmAudioProcessor processor;
};

/** Moves the mouse to `position` in `window` (a component on the desktop) as the
    window's X events would: through its peer, so the desktop's main mouse source, the
    component under the mouse and the tooltip window all follow. */
inline void moveMouse (juce::Component& window, juce::Point<int> position)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), {},
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

/** The left mouse button, the modifiers of an ordinary press, drag and release. */
inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };

/** Sends one mouse event at `position` in `window` through its peer, with the buttons and
    keys of `mods` held. As the X event handling does, it makes them the current modifiers
    first: the framework reads the keys (shift for a fine drag) and the tooltip window the
    held buttons from there. */
inline void sendMouse (juce::Component& window, juce::Point<int> position, juce::ModifierKeys mods,
                       juce::int64 time = juce::Time::currentTimeMillis())
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
}

/** Presses at `position`; `mods` names the button (the left one unless given) and any
    keys held. */
inline void pressMouse (juce::Component& window, juce::Point<int> position,
                        juce::ModifierKeys mods = leftButton)
{
    sendMouse (window, position, mods);
}

/** Moves the pointer to `position` with the button of the press still held. */
inline void dragMouse (juce::Component& window, juce::Point<int> position,
                       juce::ModifierKeys mods = leftButton)
{
    sendMouse (window, position, mods);
}

/** Lets go of every button at `position`. */
inline void releaseMouse (juce::Component& window, juce::Point<int> position)
{
    sendMouse (window, position, {});
}

/** Turns the mouse wheel by `deltaY` (a notch is about 0.2, upward positive) at `position`
    in `window`, with the keys of `mods` held. */
inline void wheelMouse (juce::Component& window, juce::Point<int> position, float deltaY,
                        juce::ModifierKeys mods = {})
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ModifierKeys::currentModifiers = mods;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                            juce::Time::currentTimeMillis(), wheel);
}

/** Two left clicks at `position` with one time stamp, so that they make a double-click
    however long the test machine takes between them. */
inline void doubleClickMouse (juce::Component& window, juce::Point<int> position)
{
    const auto time = juce::Time::currentTimeMillis();
    for (int click = 0; click < 2; ++click)
    {
        sendMouse (window, position, leftButton, time);
        sendMouse (window, position, {}, time);
    }
}

/** The popup menu's window on the desktop, or null. */
inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu")
            return window;
    return nullptr;
}

/** The open menu's item texts, top to bottom, as a screen reader reads them; separators
    are left out. */
inline juce::StringArray menuItemTexts (juce::Component& menuWindow)
{
    juce::StringArray texts;
    for (auto* item : menuWindow.getChildren())
        if (auto* handler = item->getAccessibilityHandler();
            handler != nullptr && handler->getTitle().isNotEmpty())
            texts.add (handler->getTitle());
    return texts;
}

/** Presses the open menu's item `text` as a screen reader would; false when it has none. */
inline bool pickMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* item : menuWindow.getChildren())
        if (auto* handler = item->getAccessibilityHandler();
            handler != nullptr && handler->getTitle() == text)
            return handler->getActions().invoke (juce::AccessibilityActionType::press);
    return false;
}

/** The message of an alert window (its description is the title, ". " and the message). */
inline juce::String alertMessage (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** The alert window currently on the desktop whose title is `title`, or null. */
inline juce::AlertWindow* findAlertWindow (const juce::String& title = {})
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (title.isEmpty() || alert->getName() == title)
                return alert;

    return nullptr;
}

/** The button labelled `text` on an alert window, or null. */
inline juce::Button* findAlertButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

/** Clicks the button `text` of the open alert window `title` and lets the window close. */
inline void answerAlert (const juce::String& title, const juce::String& text)
{
    ASSERT_TRUE (pumpUntil ([&] { return findAlertWindow (title) != nullptr; })) << title;
    auto* alert = findAlertWindow (title);
    auto* button = findAlertButton (*alert, text);
    ASSERT_NE (button, nullptr) << text;
    ASSERT_TRUE (button->isEnabled()) << text;
    button->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return findAlertWindow (title) == nullptr; })) << title;
}
} // namespace kelm::test
