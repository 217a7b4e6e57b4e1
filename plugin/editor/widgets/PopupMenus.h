#pragma once

#include "editor/widgets/MenuRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm
{
/** The popup menu with these rows, in their order. */
juce::PopupMenu buildMenu (juce::Span<const MenuRow> rows);
} // namespace kelm
