/*
 * Turns a list of MenuRow into a JUCE popup menu, adding a separator before each row that asks for
 * one.
 */
#include "editor/widgets/PopupMenus.h"

namespace kelm
{
juce::PopupMenu buildMenu (juce::Span<const MenuRow> rows)
{
    juce::PopupMenu menu;
    for (const auto& row : rows)
    {
        if (row.separatorBefore)
            menu.addSeparator();
        menu.addItem (row.id, row.text, row.enabled, row.ticked);
    }
    return menu;
}
} // namespace kelm
