#include "editor/panel/HandleDialog.h"
#include "editor/panel/OutFilterRow.h"
#include "editor/widgets/PopupMenus.h"

#include <algorithm>
#include <optional>

// Editing the graph with the mouse: grabbing and dragging the edited channel's handles,
// double-click resets, the read-out over empty graph, the graph's menu (with the dialog
// that types a handle's values) and the handles' tooltips. The rules live in kelm::edit;
// this file reads the parameters, calls them and writes the results.
//
// A drag writes through the hidden sliders, whose attachments hand each value to the
// edited channel's parameter. The drag is one user edit: its gesture begins with the first
// step that changes a value, over every parameter the grabbed handle moves (channel B's
// too while linked), and ends with the release, so the host and the undo history see one
// edit. Double-click resets, the menu's copies and the values typed in a handle's dialog
// are one edit each as well.

namespace
{
using kelm::edit::Role;

size_t indexOf (Role role) noexcept
{
    return static_cast<size_t> (role);
}
} // namespace

//==============================================================================
kelm::graph::Layout OutFilterRow::graphLayout() const noexcept
{
    return kelm::graph::layoutForPanel (getWidth(), getHeight());
}

kelm::StripSettings OutFilterRow::editedValues() const
{
    return params.strip (editedChannel());
}

//==============================================================================
void OutFilterRow::mouseMove (const juce::MouseEvent& e)
{
    const auto values = editedValues();
    const auto readout = kelm::edit::readoutAt (graphLayout(), e.getPosition(), values, values.isModeX());

    if (! readout.active)
    {
        hideHoverReadout();
        return;
    }

    // The read-out is repainted only when it moves, and only where it was and now is.
    if (hoverActive && hoverPos == readout.pos)
        return;

    hoverActive = true;
    hoverFreq = readout.freq;
    hoverDb = readout.db;
    hoverPos = readout.pos;
    repaint (hoverArea);
    hoverArea = kelm::panel::GraphPainter::readoutArea (
        graphLayout(), kelm::graph::readoutText (hoverFreq, hoverDb), hoverPos);
    repaint (hoverArea);
}

void OutFilterRow::mouseExit (const juce::MouseEvent&)
{
    hideHoverReadout();
}

void OutFilterRow::hideHoverReadout()
{
    if (! hoverActive)
        return;

    hoverActive = false;
    repaint (hoverArea);
    hoverArea = {};
}

void OutFilterRow::mouseDown (const juce::MouseEvent& e)
{
    const auto layout = graphLayout();
    const auto position = e.getPosition();

    if (! kelm::edit::isInGraph (layout, position))
    {
        drag.zone = kelm::edit::HitZone::none;
        return;
    }

    // The menu leaves whatever a drag holds alone: a right-click grabs nothing.
    if (e.mods.isPopupMenu())
    {
        showGraphMenu (position, e.mods.isCommandDown());
        return;
    }

    endWheelBurst();
    dragEdit.reset();
    const auto values = editedValues();
    // Ctrl (Cmd on macOS) reaches the handle beneath the one drawn on top.
    drag = kelm::edit::beginDrag (layout, position, values, values.isModeX(), e.mods.isCommandDown());
    if (drag.zone != kelm::edit::HitZone::none)
    {
        lastGrabbed = drag.zone;
        // The grabbed handle's read-out takes the cursor's place.
        hoverActive = false;
        hoverArea = {};
        repaint();
    }
}

void OutFilterRow::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.zone == kelm::edit::HitZone::none)
        return;

    const auto step =
        kelm::edit::dragStep (graphLayout(), drag, e.getPosition(), e.mods.isShiftDown(), editedValues());
    const auto* const first = step.writes.data();
    const auto* const last = first + step.count;

    if (! dragEdit.has_value())
    {
        if (std::none_of (first, last, [this] (const auto& write) { return changesSlider (write); }))
            return;
        dragEdit.emplace (parametersOf (first, last));
    }

    for (const auto* write = first; write != last; ++write)
        writeSlider (*write);
    repaint();
}

void OutFilterRow::mouseUp (const juce::MouseEvent&)
{
    if (drag.zone != kelm::edit::HitZone::none)
        repaint();
    drag.zone = kelm::edit::HitZone::none;
    if (dragEdit.has_value())
    {
        dragEdit.reset();
        refreshLink();
    }
}

void OutFilterRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto values = editedValues();
    const auto reset =
        kelm::edit::doubleClickReset (graphLayout(), e.getPosition(), values, values.isModeX());
    if (! reset.has_value())
        return;

    if (reset->bellTrio)
    {
        resetBellTrio (editedChannel());
        return;
    }

    auto writes = newWrites();
    for (const auto param : reset->params)
        writes.reset (params.idsOf (param), editedChannel());
    commit (writes);
}

void OutFilterRow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (drag.zone != kelm::edit::HitZone::none)
        return;

    const auto values = editedValues();
    const auto zone = kelm::edit::zoneAt (graphLayout(), e.getPosition(), values, values.isModeX());
    // Some systems turn a shifted vertical wheel into a horizontal one.
    const float delta = ! juce::exactlyEqual (wheel.deltaY, 0.0f) ? wheel.deltaY : wheel.deltaX;
    const auto write =
        kelm::edit::wheelStep (zone, values, wheel.isReversed ? -delta : delta, e.mods.isShiftDown());
    if (! write.has_value())
        return;

    if (wheelEdit.has_value() && zone != wheelZone)
        endWheelBurst();
    wheelPause.startTimer (kelm::edit::wheelBurstPauseMs);
    if (! changesSlider (*write))
        return;

    if (! wheelEdit.has_value())
    {
        wheelEdit.emplace (parametersOf (&*write, &*write + 1));
        wheelZone = zone;
    }
    writeSlider (*write);
}

void OutFilterRow::endWheelBurst()
{
    wheelPause.stopTimer();
    wheelZone = kelm::edit::HitZone::none;
    if (wheelEdit.has_value())
    {
        wheelEdit.reset();
        refreshLink();
    }
}

//==============================================================================
namespace
{
std::optional<kelm::edit::Nudge> nudgeFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
        return kelm::edit::Nudge::left;
    if (code == juce::KeyPress::rightKey)
        return kelm::edit::Nudge::right;
    if (code == juce::KeyPress::upKey)
        return kelm::edit::Nudge::up;
    if (code == juce::KeyPress::downKey)
        return kelm::edit::Nudge::down;
    return std::nullopt;
}

bool isPassZone (kelm::edit::HitZone zone) noexcept
{
    return zone == kelm::edit::HitZone::highPass || zone == kelm::edit::HitZone::lowPass;
}

bool isTiltZone (kelm::edit::HitZone zone) noexcept
{
    return zone == kelm::edit::HitZone::bassTilt || zone == kelm::edit::HitZone::trebleTilt;
}
} // namespace

bool OutFilterRow::nudgeKey (const juce::KeyPress& key)
{
    const auto nudge = nudgeFor (key);
    const auto values = editedValues();
    // A pass filter's handle is not on the graph in X mode, nor a tilt's in P mode.
    const bool shown = values.isModeX() ? ! isPassZone (lastGrabbed) : ! isTiltZone (lastGrabbed);
    if (! nudge.has_value() || lastGrabbed == kelm::edit::HitZone::none || ! shown)
        return false;

    // A drag holds the handle; the key waits for it to end.
    if (drag.zone != kelm::edit::HitZone::none)
        return true;

    endWheelBurst();
    const auto write = kelm::edit::nudgeStep (lastGrabbed, values, *nudge, key.getModifiers().isShiftDown());
    if (write.has_value() && changesSlider (*write))
    {
        {
            const kelm::panel::UserEdit edit (parametersOf (&*write, &*write + 1));
            writeSlider (*write);
        }
        refreshLink();
    }
    return true;
}

//==============================================================================
bool OutFilterRow::changesSlider (const kelm::edit::SliderWrite& write) const
{
    const auto& slider = paramSliders[indexOf (write.role)];
    const auto limited = juce::jlimit (slider.getMinimum(), slider.getMaximum(), (double) write.value);
    return ! juce::exactlyEqual (limited, slider.getValue());
}

std::vector<juce::AudioProcessorParameter*>
    OutFilterRow::parametersOf (const kelm::edit::SliderWrite* first,
                                const kelm::edit::SliderWrite* last) const
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto* write = first; write != last; ++write)
    {
        const auto& ids = params.roleIds[indexOf (write->role)];
        parameters.push_back (params.find (ids.forChannel (editedChannel())));
        if (isLinked())
            parameters.push_back (params.find (ids.b));
    }
    return parameters;
}

void OutFilterRow::writeSlider (const kelm::edit::SliderWrite& write)
{
    // Through the hidden slider: it keeps the value in range, its attachment passes it to
    // the edited channel's parameter, and while linked channel B takes the same value.
    paramSliders[indexOf (write.role)].setValue (write.value, juce::sendNotificationSync);
    followLink (static_cast<int> (write.role));
}

//==============================================================================
void OutFilterRow::showGraphMenu (juce::Point<int> position, bool beneath)
{
    // Over a handle the menu offers to type its values: the handle a press there grabs.
    const auto values = editedValues();
    const auto handle = kelm::edit::zoneAt (graphLayout(), position, values, values.isModeX(), beneath);
    auto menu = kelm::buildMenu (
        kelm::edit::graphMenuItems (isMidSide(), showInputSpectrum, showOutputSpectrum, handle));

    // The menu may outlive the panel: the result is applied only while the panel exists.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [panel = juce::Component::SafePointer<OutFilterRow> (this), handle] (int result)
                        {
                            if (panel != nullptr)
                                panel->applyGraphMenuResult (result, handle);
                        });
}

void OutFilterRow::applyGraphMenuResult (int result, kelm::edit::HitZone handle)
{
    const auto action = kelm::edit::menuAction (result);

    switch (action.kind)
    {
        case kelm::edit::MenuAction::Kind::editHandle:
            editHandleValues (handle);
            break;
        case kelm::edit::MenuAction::Kind::copyChannel:
            copyChannelParams (action.from, action.to);
            break;
        case kelm::edit::MenuAction::Kind::showSpectra:
            if (onSpectrumVisibilityChanged)
                onSpectrumVisibilityChanged (action.showInput, action.showOutput);
            break;
        case kelm::edit::MenuAction::Kind::none:
            break;
    }
}

void OutFilterRow::editHandleValues (kelm::edit::HitZone handle)
{
    const auto fields = kelm::edit::handleFields (handle);
    if (! fields.has_value())
        return;

    const int channel = editedChannel();
    juce::StringArray shown;
    for (const auto param : fields->params)
        shown.add (
            kelm::edit::fieldText (param, params.realValueOf (params.idsOf (param).forChannel (channel))));

    // The dialog may outlive the panel: its values are written only while the panel exists.
    kelm::panel::openHandleDialog (*this, *fields, shown,
                                   [panel = juce::Component::SafePointer<OutFilterRow> (this),
                                    channel] (const std::vector<kelm::edit::SliderWrite>& typed)
                                   {
                                       if (panel != nullptr)
                                           panel->writeTypedValues (channel, typed);
                                   });
}

void OutFilterRow::writeTypedValues (int channel, const std::vector<kelm::edit::SliderWrite>& typed)
{
    // The values belong to the channel the dialog was opened for; the dialog holds the
    // editor's input while open, so that is still the edited one.
    if (channel != editedChannel())
        return;

    // One edit over all the fields: one gesture, one undo step, none when nothing changes.
    // A typed frequency is held where a drag would hold it.
    const auto values = editedValues();
    auto writes = newWrites();
    for (const auto& typedValue : typed)
    {
        const auto value = kelm::edit::heldBetweenNeighbours (typedValue, values);
        const auto& ids = params.roleIds[indexOf (value.role)];
        writes.write (ids, channel, params.normalisedOf (ids.forChannel (channel), value.value));
    }
    commit (writes);
}

//==============================================================================
juce::String OutFilterRow::handleTooltipAtMouse() const
{
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto mouse = getLocalPoint (nullptr, screen).roundToInt();
    const auto values = editedValues();
    return kelm::edit::handleTooltip (graphLayout(), mouse, values, values.isModeX());
}

juce::String OutFilterRow::getTooltip()
{
    return handleTooltipAtMouse();
}

bool OutFilterRow::isDraggingForTooltip() const
{
    return drag.zone != kelm::edit::HitZone::none;
}

juce::String OutFilterRow::getDragTooltip() const
{
    // The panel draws the grabbed handle's values beside it (dragReadout), wherever the
    // pointer goes; the tooltip window shows nothing during a drag, so they are not shown
    // twice.
    return {};
}

kelm::panel::GraphPainter::DragReadout OutFilterRow::dragReadout() const
{
    return dragReadout (editedValues());
}

kelm::panel::GraphPainter::DragReadout OutFilterRow::dragReadout (const kelm::StripSettings& values) const
{
    if (drag.zone == kelm::edit::HitZone::none)
        return {};

    const auto handles = kelm::edit::handlePositions (graphLayout(), values);
    return { true, kelm::edit::handleText (drag.zone, values),
             kelm::edit::handleAt (handles, drag.zone, drag.qSide) };
}
