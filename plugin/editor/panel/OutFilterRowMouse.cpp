#include "editor/panel/OutFilterRow.h"
#include "editor/widgets/PopupMenus.h"

#include <algorithm>
#include <optional>

// Editing the graph with the mouse: grabbing and dragging the edited channel's handles,
// double-click resets, the read-out over empty graph, the copy and spectrum menu and the
// handles' tooltips. The rules live in kelm::edit; this file reads the parameters, calls
// them and writes the results.
//
// A drag writes through the hidden sliders, whose attachments hand each value to the
// edited channel's parameter. The drag is one user edit: its gesture begins with the first
// step that changes a value, over every parameter the grabbed handle moves (channel B's
// too while linked), and ends with the release, so the host and the undo history see one
// edit. Double-click resets and the menu's copies are one edit each as well.

namespace
{
using kelm::edit::Role;

/** The hidden slider that carries a filter parameter; none for delta and mode. */
std::optional<Role> roleOf (kelm::StripParam param) noexcept
{
    switch (param)
    {
        case kelm::StripParam::hp:
            return Role::hp;
        case kelm::StripParam::hpQ:
            return Role::hpQ;
        case kelm::StripParam::midF:
            return Role::bellFreq;
        case kelm::StripParam::midG:
            return Role::bellGain;
        case kelm::StripParam::midQ:
            return Role::bellQ;
        case kelm::StripParam::lp:
            return Role::lp;
        case kelm::StripParam::lpQ:
            return Role::lpQ;
        case kelm::StripParam::bassTiltF:
            return Role::bassTiltFreq;
        case kelm::StripParam::bassTiltG:
            return Role::bassTiltGain;
        case kelm::StripParam::trebTiltF:
            return Role::trebleTiltFreq;
        case kelm::StripParam::trebTiltG:
            return Role::trebleTiltGain;
        case kelm::StripParam::delta:
        case kelm::StripParam::eqModeX:
            break;
    }
    return std::nullopt;
}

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

kelm::edit::ChannelValues OutFilterRow::editedValues() const
{
    std::array<float, numRoles> byRole{};
    for (size_t role = 0; role < byRole.size(); ++role)
        byRole[role] = realValueOf (roleIds[role].forChannel (editedChannel()));
    return kelm::edit::valuesFromRoles (byRole);
}

bool OutFilterRow::editedIsModeX() const
{
    return kelm::edit::isModeX (realValueOf (modeIds.forChannel (editedChannel())));
}

//==============================================================================
void OutFilterRow::mouseMove (const juce::MouseEvent& e)
{
    const auto readout =
        kelm::edit::readoutAt (graphLayout(), e.getPosition(), editedValues(), editedIsModeX());

    if (! readout.active)
    {
        if (hoverActive)
        {
            hoverActive = false;
            repaint();
        }
        return;
    }

    // The read-out is repainted only when it moves.
    if (hoverActive && hoverPos == readout.pos)
        return;

    hoverActive = true;
    hoverFreq = readout.freq;
    hoverDb = readout.db;
    hoverPos = readout.pos;
    repaint();
}

void OutFilterRow::mouseExit (const juce::MouseEvent&)
{
    if (hoverActive)
    {
        hoverActive = false;
        repaint();
    }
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
        showGraphMenu();
        return;
    }

    dragEdit.reset();
    drag = kelm::edit::beginDrag (layout, position, editedValues(), editedIsModeX());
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
        const auto changes = std::any_of (first, last,
                                          [this] (const kelm::edit::SliderWrite& write)
                                          {
                                              const auto& slider = paramSliders[indexOf (write.role)];
                                              const auto limited =
                                                  juce::jlimit (slider.getMinimum(), slider.getMaximum(),
                                                                (double) write.value);
                                              return ! juce::exactlyEqual (limited, slider.getValue());
                                          });
        if (! changes)
            return;

        std::vector<juce::AudioProcessorParameter*> parameters;
        for (const auto* write = first; write != last; ++write)
        {
            const auto& ids = roleIds[indexOf (write->role)];
            parameters.push_back (findParameter (ids.forChannel (editedChannel())));
            if (isLinked())
                parameters.push_back (findParameter (ids.b));
        }
        dragEdit.emplace (parameters);
    }

    // Through the hidden slider: it keeps the value in range, its attachment passes it to
    // the edited channel's parameter, and while linked channel B takes the same value.
    for (const auto* write = first; write != last; ++write)
    {
        paramSliders[indexOf (write->role)].setValue (write->value, juce::sendNotificationSync);
        followLink (static_cast<int> (write->role));
    }
}

void OutFilterRow::mouseUp (const juce::MouseEvent&)
{
    drag.zone = kelm::edit::HitZone::none;
    if (dragEdit.has_value())
    {
        dragEdit.reset();
        refreshLink();
    }
}

void OutFilterRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto reset =
        kelm::edit::doubleClickReset (graphLayout(), e.getPosition(), editedValues(), editedIsModeX());
    if (! reset.has_value())
        return;

    if (reset->bellTrio)
    {
        resetBellTrio (editedChannel());
        return;
    }

    Writes writes;
    for (const auto param : reset->params)
        if (const auto role = roleOf (param))
            addReset (writes, roleIds[indexOf (*role)], editedChannel());
    commit (writes);
}

//==============================================================================
void OutFilterRow::showGraphMenu()
{
    auto menu =
        kelm::buildMenu (kelm::edit::graphMenuItems (isMidSide(), showInputSpectrum, showOutputSpectrum));

    // The menu may outlive the panel: the result is applied only while the panel exists.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [panel = juce::Component::SafePointer<OutFilterRow> (this)] (int result)
                        {
                            if (panel != nullptr)
                                panel->applyGraphMenuResult (result);
                        });
}

void OutFilterRow::applyGraphMenuResult (int result)
{
    const auto action = kelm::edit::menuAction (result);

    switch (action.kind)
    {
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

//==============================================================================
juce::String OutFilterRow::handleTooltipAtMouse() const
{
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto mouse = getLocalPoint (nullptr, screen).roundToInt();
    return kelm::edit::handleTooltip (graphLayout(), mouse, editedValues(), editedIsModeX());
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
    return handleTooltipAtMouse();
}
