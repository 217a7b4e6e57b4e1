#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm
{
/** One item of a popup menu, in display order: the menus are built as lists of these, so
    that what they offer and when can be checked without opening one. */
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool enabled = true;
    /** A separator comes before the item. */
    bool separatorBefore = false;
    bool ticked = false;
};

/** The popup menu with these rows, in their order. */
juce::PopupMenu buildMenu (juce::Span<const MenuRow> rows);
} // namespace kelm
