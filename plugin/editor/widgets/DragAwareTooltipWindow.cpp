/*
 * A tooltip window that keeps its own copy of the delay so it can tell when tips are off, and that
 * filters tips by mouse-button state.
 */
#include "editor/widgets/DragAwareTooltipWindow.h"

#include "editor/widgets/DragTooltipProvider.h"

DragAwareTooltipWindow::DragAwareTooltipWindow (juce::Component* parent, int delay)
    : juce::TooltipWindow (parent, delay)
    , delayMs (delay)
{
}

void DragAwareTooltipWindow::setMillisecondsBeforeTipAppears (int newTimeMs) noexcept
{
    // Stored before forwarding, so areTipsOff and the base class agree on the delay.
    delayMs = newTimeMs;
    juce::TooltipWindow::setMillisecondsBeforeTipAppears (newTimeMs);
}

juce::String DragAwareTooltipWindow::getTipFor (juce::Component& c)
{
    if (areTipsOff())
        return {};

    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        // Only a provider that reports an active drag gets a tip while a button is held.
        if (const auto* provider = dynamic_cast<const DragTooltipProvider*> (&c))
            if (provider->isDraggingForTooltip())
                return provider->getDragTooltip();
        return {};
    }

    return juce::TooltipWindow::getTipFor (c);
}
