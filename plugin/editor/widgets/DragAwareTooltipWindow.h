#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

/** The editor's tooltip window. While a mouse button is held it shows the live tooltip
    of a component being dragged (a DragTooltipProvider) and nothing over any other
    component; otherwise the components' ordinary tooltips.

    Tooltips are switched off by a delay of offDelayMs. The framework adds the delay to a
    32-bit millisecond counter, which wraps after about 24.8 days of uptime and would let
    tips through again, so the window refuses every tip while its delay is offDelayMs. */
class DragAwareTooltipWindow : public juce::TooltipWindow
{
public:
    /** The delay before a tip appears while tooltips are on. */
    static constexpr int defaultDelayMs = 700;
    /** The delay that stands for "tooltips off". */
    static constexpr int offDelayMs = std::numeric_limits<int>::max();

    explicit DragAwareTooltipWindow (juce::Component* parent = nullptr, int delay = defaultDelayMs);

    /** Changes the delay, as juce::TooltipWindow's does, and with it whether tips are off.
        Call it on this class: the base class's version cannot be observed. */
    void setMillisecondsBeforeTipAppears (int newTimeMs = defaultDelayMs) noexcept;

    /** True while the delay is offDelayMs. */
    bool areTipsOff() const noexcept { return delayMs == offDelayMs; }

    juce::String getTipFor (juce::Component&) override;

private:
    int delayMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAwareTooltipWindow)
};
