#pragma once

#include <juce_core/juce_core.h>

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
} // namespace kelm
