#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::test
{
/** Watches what a component asks to have repainted. Installed as the component's cached
    image, it sees every repaint request the component receives, its own and its
    children's, in the component's coordinates, before the request goes on to the
    parent or the window, which it always does. It caches nothing: the component paints
    as it would without it.

    The component owns it once installed (install() returns it for reading); it must stay
    the component's cached image while it is read. */
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& install (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    /** The areas asked for since the last clear(), the whole component included when
        it was repainted entirely. */
    const juce::RectangleList<int>& region() const noexcept { return requested; }
    bool wholeComponentRequested() const noexcept { return whole; }
    void clear() noexcept
    {
        requested.clear();
        whole = false;
    }

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        whole = true;
        requested.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        requested.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& c)
        : owner (c)
    {
    }

    juce::Component& owner;
    juce::RectangleList<int> requested;
    bool whole = false;
};
} // namespace kelm::test
