#pragma once

#include <juce_core/juce_core.h>

/** Implemented by components that can be dragged, so that the editor's tooltip window
    can show a live tooltip while a mouse button is held on them. */
class DragTooltipProvider
{
public:
    virtual ~DragTooltipProvider() = default;

    /** True while a drag that has a live tooltip is in progress. */
    virtual bool isDraggingForTooltip() const = 0;

    /** The tooltip to show during that drag; re-read as the values change. */
    virtual juce::String getDragTooltip() const = 0;
};
