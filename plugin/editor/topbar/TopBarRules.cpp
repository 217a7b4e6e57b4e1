/*
 * Computes the top bar's pure rules from plain values: control bounds from the bar size, selector
 * item texts and column breaks, slot-field parsing, default slots for the dialogs, the undo/redo
 * key mapping, and the rows of both menus. Nothing here touches the processor; callers pass a
 * BankView or a MainMenuView built elsewhere. The geometry constants feed only layoutBar, the
 * texts feed the item builders, and lowestFreeSlot serves both default-slot rules, which read its
 * 0 as "no free slot".
 */
#include "editor/topbar/TopBarRules.h"

#include "editor/topbar/ProductInfo.h"

#include <limits>

namespace
{
/** Every text is UTF-8. */
namespace texts
{
// Zero-padded to three digits and followed by two spaces, so slot 7 reads "007  ".
constexpr const char* slotNumberFormat = "%03d  ";
constexpr const char* emptySlot = "(empty)";
constexpr const char* unnamedSlot = "(unnamed)";

constexpr const char* save = "Save";
constexpr const char* saveAs = "Save As...";
constexpr const char* rename = "Rename/Edit...";
constexpr const char* copy = "Copy";
constexpr const char* paste = "Paste";
constexpr const char* importPreset = "Import preset...";
constexpr const char* exportPreset = "Export preset...";
constexpr const char* importBank = "Import bank...";
constexpr const char* exportBank = "Export bank...";

constexpr const char* makerBlog = "Corvane";
constexpr const char* productPage = "Kelm";
constexpr const char* help = "Help";
constexpr const char* manual = "Manual";
constexpr const char* video = "Kelm on YouTube (TBA)";
constexpr const char* community = "Community";
constexpr const char* reportBug = "Report a bug or suggest a feature";
constexpr const char* updates = "Check for updates";
constexpr const char* refreshControls = "Refresh controls";
constexpr const char* sizePrefix = "Size ";
constexpr const char* sizeSuffix = " %";
constexpr const char* about = "About";
} // namespace texts

namespace geometry
{
constexpr int buttonSize = 28;
/** The buttons and the selector are centred on the bar less this. */
constexpr int heightInset = 4;
// Subtracted from half the usable height to give every button's top edge.
constexpr int buttonCentreOffset = 12;
constexpr int prevX = 58;
constexpr int nextX = 87;
/** The preset-management and performance buttons hang left of 45 % of the width. */
constexpr float presetEdgeRatio = 0.45f;
// Both are measured leftwards from 45 % of the width. With width 800 the edge is 360, so the
// preset menu lands at x 270 and the performance button at x 301.
constexpr int presetMenuFromEdge = 90;
constexpr int perfModeFromEdge = 59;
/** Undo, redo and logo sit around the middle. */
constexpr float middleRatio = 0.5f;
// With width 800 the middle is 400, putting undo at x 371, redo at 402 and the logo at 442.
constexpr int undoFromMiddle = -29;
constexpr int redoFromMiddle = 2;
constexpr int logoFromMiddle = 42;
/** The right-hand buttons, measured back from the right edge. */
constexpr int menuFromRight = 86;
constexpr int powerFromRight = 117;
constexpr int tooltipsFromRight = 148;
// The box starts at x 118 and is max(preset edge, 331) − 211 wide, so it never gets narrower than
// 120 px.
constexpr int boxX = 118;
constexpr int boxY = 2;
constexpr int boxMaxHeight = 22;
constexpr int boxMinEdge = 331;
constexpr int boxEdgeGap = 211;
} // namespace geometry

juce::Rectangle<int> buttonAt (int x, int y)
{
    return { x, y, geometry::buttonSize, geometry::buttonSize };
}

/** The lowest unoccupied bank slot, or 0 when the bank is full. */
int lowestFreeSlot (const kelm::topbar::BankView& bank) noexcept
{
    // Starts at 1 because slot 0, the defaults, is never free. Returning 0 for a full bank works
    // as a sentinel, since 0 is never a bank slot.
    for (int slot = 1; slot <= kelm::presets::numSlots; ++slot)
        if (! bank.isOccupied (slot))
            return slot;
    return 0;
}
} // namespace

namespace kelm::topbar
{
Layout layoutBar (int width, int height) noexcept
{
    using namespace geometry;
    // Clamped at 0, so a bar shorter than the inset gives no negative heights. With height 40, b
    // is 36, the buttons sit at y 6, and the box is 22 high at y 9.
    const int b = juce::jmax (0, height - heightInset);
    const int y = b / 2 - buttonCentreOffset;
    // Truncated toward zero, so width 801 gives a preset edge of 360.
    const int presetEdge = (int) ((float) width * presetEdgeRatio);
    const int middle = (int) ((float) width * middleRatio);
    const int boxHeight = juce::jmin (b, boxMaxHeight);

    Layout layout;
    layout.prev = buttonAt (prevX, y);
    layout.next = buttonAt (nextX, y);
    layout.presetMenu = buttonAt (presetEdge - presetMenuFromEdge, y);
    layout.perfMode = buttonAt (presetEdge - perfModeFromEdge, y);
    layout.undo = buttonAt (middle + undoFromMiddle, y);
    layout.redo = buttonAt (middle + redoFromMiddle, y);
    layout.logo = buttonAt (middle + logoFromMiddle, y);
    layout.menu = buttonAt (width - menuFromRight, y);
    layout.power = buttonAt (width - powerFromRight, y);
    layout.tooltips = buttonAt (width - tooltipsFromRight, y);
    // Width 600 puts the edge at 270, below 331, so the box is 331 − 211 = 120 wide; width 800
    // gives 360 − 211 = 149.
    layout.presetBox = { boxX, (b - boxHeight) / 2 + boxY, juce::jmax (presetEdge, boxMinEdge) - boxEdgeGap,
                         boxHeight };
    return layout;
}

bool BankView::isOccupied (int slot) const noexcept
{
    // The range is checked before indexing, so a negative or too-large slot reads false and never
    // touches the array.
    return slot >= 0 && slot <= presets::numSlots && occupied[(size_t) slot];
}

bool isBankSlot (int slot) noexcept
{
    return slot >= 1 && slot <= presets::numSlots;
}

juce::String slotItemText (int slot, bool occupied, const juce::String& name)
{
    const auto number = juce::String::formatted (texts::slotNumberFormat, slot);
    // Slot 0 skips the empty and unnamed texts: its name is shown as given, even when it is empty.
    if (slot == 0)
        return number + name;
    if (! occupied)
        return number + texts::emptySlot;
    return number + (name.isEmpty() ? juce::String (texts::unnamedSlot) : name);
}

SelectorColumns selectorColumns (int rows) noexcept
{
    // Zero or negative rows give the default of one column and zero rows per column, which
    // endsSelectorColumn reads as no breaks at all.
    if (rows <= 0)
        return {};
    // Ceiling divisions. 128 rows need (128 + 25) / 26 = 5 columns, then (128 + 4) / 5 = 26 per
    // column; 27 rows give 2 columns of 14, the last holding 13.
    const int columns = (rows + selectorRowsPerColumnMax - 1) / selectorRowsPerColumnMax;
    return { columns, (rows + columns - 1) / columns };
}

bool endsSelectorColumn (int row, int rows) noexcept
{
    // The last row never ends a column, so no break trails the final item. Row 25 of 128 ends the
    // first column because (25 + 1) % 26 is 0.
    if (row < 0 || row >= rows - 1)
        return false;
    const int perColumn = selectorColumns (rows).rowsPerColumn;
    return perColumn > 0 && (row + 1) % perColumn == 0;
}

int parseSlotField (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    // At most one sign is taken, so "--3" stops at the second '-' and reads 0.
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated in 64 bits and clamped to INT_MAX after each digit, so the next multiply cannot
    // overflow. "-99999999999" comes out as −2147483647, and "  +12ab" as 12.
    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    return (int) (negative ? -value : value);
}

int defaultSaveAsSlot (const BankView& bank) noexcept
{
    const int free = lowestFreeSlot (bank);
    // A full bank offers slot 1, so the dialog then points at an occupied slot.
    return free != 0 ? free : 1;
}

int defaultDestinationSlot (const BankView& bank) noexcept
{
    // Slot 0 maps to 1, because the defaults are never a destination. If slot 1 is empty, it is
    // offered as it is.
    const int current = juce::jmax (1, bank.currentSlot);
    if (! bank.isOccupied (current))
        return current;
    // With the bank full the current slot stays the offer.
    const int free = lowestFreeSlot (bank);
    return free != 0 ? free : current;
}

bool slotChangeNeedsGuard (bool presetModified, bool performanceMode) noexcept
{
    return presetModified && ! performanceMode;
}

HistoryKey historyKeyFor (const KeyChord& key) noexcept
{
    // Without the command key, or with Alt or any other extra modifier, the key is not treated as
    // history.
    if (! key.command || key.otherModifiers)
        return HistoryKey::none;
    // Letters arrive in either case, depending on the shift key.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.keyCode);

    // Shift with Y matches neither branch and falls through to none.
    if (! key.shift && letter == 'Z')
        return HistoryKey::undo;
    if ((! key.shift && letter == 'Y') || (key.shift && letter == 'Z'))
        return HistoryKey::redo;
    return HistoryKey::none;
}

juce::String failureText (const char* lead, const juce::String& reason, const char* fallback)
{
    // A reason from the operation always wins; the fallback only fills in for an empty reason.
    return juce::String::fromUTF8 (lead) + (reason.isNotEmpty() ? reason : juce::String::fromUTF8 (fallback));
}

std::vector<MenuRow> presetMenuRows (const BankView& bank)
{
    const int current = bank.currentSlot;
    const bool inBank = current != 0;
    // Slot 0 counts as present, but inBank is false there, so Save, Rename, Paste and Import
    // preset are disabled on the defaults while Copy and Export stay enabled. On an empty bank
    // slot it is the other way round for Rename, Copy and Export.
    const bool present = ! inBank || bank.isOccupied (current);

    // Rows are listed in menu order, which is not ID order: Copy (6) and Paste (7) come before
    // Import preset (4).
    return {
        { presetItem::save, texts::save, inBank, false },
        { presetItem::saveAs, texts::saveAs, true, false },
        { presetItem::rename, texts::rename, inBank && present, false },
        { presetItem::copy, texts::copy, present, true },
        { presetItem::paste, texts::paste, inBank, false },
        { presetItem::importPreset, texts::importPreset, inBank, true },
        { presetItem::exportPreset, texts::exportPreset, present, false },
        { presetItem::importBank, texts::importBank, true, true },
        { presetItem::exportBank, texts::exportBank, true, false },
    };
}

bool isLinkConfigured (const char* address) noexcept
{
    // A null pointer counts as not configured, just as an empty address does.
    return address != nullptr && *address != 0;
}

std::vector<MenuRow> mainMenuRows (const MainMenuView& view)
{
    // Each link row takes its enabled state from its address in ProductInfo.h, so clearing an
    // address disables its item without touching this list.
    std::vector<MenuRow> rows{
        { mainItem::makerBlog, texts::makerBlog, isLinkConfigured (links::makerBlog), false },
        { mainItem::productPage, texts::productPage, isLinkConfigured (links::productPage), false },
        { mainItem::help, texts::help, isLinkConfigured (links::wiki), false },
        { mainItem::manual, texts::manual, view.manualAvailable, false },
        { mainItem::video, texts::video, isLinkConfigured (links::videos), false },
        { mainItem::community, texts::community, isLinkConfigured (links::discussions), false },
        { mainItem::reportBug, texts::reportBug, isLinkConfigured (links::bugTracker), false },
        { mainItem::updates, texts::updates, isLinkConfigured (links::installers), false },
    };
    // Only the first size row, 75 %, gets true in the fourth field; every later size row gets
    // false.
    bool first = true;
    for (const int percent : sizePercents)
    {
        // An exact match against the rounded width: a 1000 px window with design width 800 ticks
        // 125 %, while 999 px ticks nothing. Ticks are also dropped when sizing is unavailable.
        const bool ticked = view.windowWidth == widthForPercent (view.designWidth, percent);
        // The ID is sizeBase plus the percentage, for example 1125 for 125 %, which
        // sizePercentForItem maps back.
        rows.push_back ({ mainItem::sizeBase + percent,
                          texts::sizePrefix + juce::String (percent) + texts::sizeSuffix, view.sizeAvailable,
                          first, view.sizeAvailable && ticked });
        first = false;
    }
    rows.push_back ({ mainItem::refreshControls, texts::refreshControls, true, true });
    rows.push_back ({ mainItem::about, texts::about, true, true });
    return rows;
}

int sizePercentForItem (int itemId) noexcept
{
    // Only the listed percentages map back: 1125 gives 125, while 1050 or any ordinary item ID
    // gives 0.
    for (const int percent : sizePercents)
        if (itemId == mainItem::sizeBase + percent)
            return percent;
    return 0;
}

int widthForPercent (int designWidth, int percent) noexcept
{
    // Design width 800 gives 600 at 75 % and 1000 at 125 %.
    return juce::roundToInt ((float) designWidth * ((float) percent / 100.0f));
}

std::vector<juce::File> manualLocations (const juce::File& home)
{
    // The user's copy comes first, so it wins over a system one; the system folders follow in
    // their listed order.
    std::vector<juce::File> candidates{
        home.getChildFile (manual::userDocFolder).getChildFile (manual::fileName)
    };
    for (const auto* folder : manual::systemDocFolders)
        candidates.push_back (juce::File (folder).getChildFile (manual::fileName));
    return candidates;
}

juce::File firstExistingFile (const std::vector<juce::File>& candidates)
{
    // Only existing regular files count; a directory with the README's path is skipped.
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return {};
}
} // namespace kelm::topbar
