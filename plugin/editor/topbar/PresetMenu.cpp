/*
 * Shows the preset menu under its button and sends the chosen item to the matching PresetActions
 * method. The rows are rebuilt from the bank each time the menu opens, and a weak reference makes
 * sure a late answer is dropped once the menu is gone.
 */
#include "editor/topbar/PresetMenu.h"

#include "editor/topbar/ProcessorBank.h"
#include "editor/widgets/PopupMenus.h"

PresetMenu::PresetMenu (const KelmAudioProcessor& p, PresetActions& presetActions,
                        juce::Component& menuButton)
    : processor (p)
    , actions (presetActions)
    , button (menuButton)
{
}

void PresetMenu::show()
{
    // Rows come from the bank as it is now, so they reflect the slots at the moment of opening.
    kelm::buildMenu (kelm::topbar::presetMenuRows (kelm::topbar::readBank (processor)))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [menu = juce::WeakReference<PresetMenu> (this)] (int itemId)
                        {
                            // The menu can be destroyed while the popup is open; its answer is
                            // then dropped.
                            if (menu != nullptr)
                                menu->handleItem (itemId);
                        });
}

void PresetMenu::handleItem (int itemId)
{
    namespace item = kelm::topbar::presetItem;
    switch (itemId)
    {
        case item::save:
            actions.save();
            break;
        case item::saveAs:
            actions.saveAs();
            break;
        case item::rename:
            actions.rename();
            break;
        case item::copy:
            actions.copy();
            break;
        case item::paste:
            actions.paste();
            break;
        case item::importPreset:
            actions.importPreset();
            break;
        case item::exportPreset:
            actions.exportPreset();
            break;
        case item::importBank:
            actions.importBank();
            break;
        case item::exportBank:
            actions.exportBank();
            break;
        // Dismissal (0) and any unknown ID fall through here and do nothing.
        default:
            break;
    }
}
