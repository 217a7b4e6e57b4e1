/*
 * Takes one snapshot of the processor's bank for the pure top-bar rules.
 */
#include "editor/topbar/ProcessorBank.h"

namespace kelm::topbar
{
BankView readBank (const KelmAudioProcessor& processor)
{
    BankView bank;
    bank.currentSlot = processor.getCurrentSlot();
    for (int slot = 0; slot <= presets::numSlots; ++slot)
    {
        // Slot 0 counts as occupied without a lookup. A bank slot counts only when the processor
        // finds a child for it.
        const bool occupied = slot == 0 || processor.findSlotChild (slot).isValid();
        bank.occupied[(size_t) slot] = occupied;
        if (occupied)
            bank.names[(size_t) slot] = processor.getSlotName (slot);
    }
    return bank;
}
} // namespace kelm::topbar
