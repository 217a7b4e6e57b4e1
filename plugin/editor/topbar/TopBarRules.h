#pragma once

#include "editor/widgets/MenuRows.h"
#include "state/StateIds.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The pure rules of the top bar: where everything sits, what a slot's item reads, how
    the dialogs read their slot fields and which slots they offer, what the two menus
    hold, and which keys are the editor's. They take values; the components build those
    from the processor. */
namespace kelm::topbar
{
/** The bounds of every control of the bar. */
struct Layout
{
    juce::Rectangle<int> prev, next, presetMenu, perfMode, undo, redo, logo, tooltips, power, menu, presetBox;
};

/** The controls of a bar `width` × `height`: 28 × 28 buttons centred on the height less
    4 px, two anchored at the left, two at 45 % of the width, three at the middle and
    three at the right; the selector from x 118 to 45 % of the width less 93 px (331 px
    at least for that edge), at most 22 px high. */
Layout layoutBar (int width, int height) noexcept;

/** The preset bank as the bar's menus and dialogs see it: the current slot, which slots
    hold a preset and their names. */
struct BankView
{
    int currentSlot = 0;
    /** By slot number, 0 to numSlots. Slot 0, the parameter defaults, always holds one. */
    std::array<bool, presets::numSlots + 1> occupied{};
    /** The names of the occupied slots, by slot number; empty for the others. */
    std::array<juce::String, presets::numSlots + 1> names;

    /** Whether `slot` holds a preset; false for a number out of range. */
    bool isOccupied (int slot) const noexcept;
};

/** Whether `slot` is one of the bank's, 1 to 127 (slot 0 is not). */
bool isBankSlot (int slot) noexcept;

/** A selector item: the slot number in three digits, two spaces and then the name, or
    "(empty)" for an unoccupied bank slot, or "(unnamed)" for an occupied one without a
    name. Slot 0 always shows `name`. */
juce::String slotItemText (int slot, bool occupied, const juce::String& name);

/** The most rows one column of the selector's popup holds. The popup's rows are as high
    as the box's text (20 px in the bar), so all 128 slots then open in 5 columns about
    530 px high instead of one list taller than most screens. */
inline constexpr int selectorRowsPerColumnMax = 26;

/** How the selector's popup lays out its rows: in columns filled top to bottom, each full
    but the last. */
struct SelectorColumns
{
    int columns = 1;
    int rowsPerColumn = 0;
};

/** The columns for `rows` rows: as few as keep each column at most
    selectorRowsPerColumnMax rows tall, the rows shared out as evenly as that allows
    (128 rows: 5 columns of 26, the last 24). One empty column when there are no rows. */
SelectorColumns selectorColumns (int rows) noexcept;

/** Whether a new column of the selector's popup starts after row `row` (from 0) of
    `rows`: after the last row of every column but the last. */
bool endsSelectorColumn (int row, int rows) noexcept;

/** Reads the Save As dialog's slot field as a decimal integer: leading blanks skipped,
    an optional sign, then the digits up to the first non-digit; 0 without digits. A
    number too large for an int saturates. */
int parseSlotField (const juce::String& text) noexcept;

/** The slot the Save As dialog offers: the lowest unoccupied bank slot, 1 when all are
    occupied. */
int defaultSaveAsSlot (const BankView& bank) noexcept;

/** The slot the destination prompt offers: the current slot (1 for slot 0), or, when
    that one is occupied, the lowest unoccupied bank slot if there is one. */
int defaultDestinationSlot (const BankView& bank) noexcept;

/** Whether switching slots must first ask what to do with unsaved changes: only when
    the loaded preset is modified and performance mode is off. Stepping and picking in
    the selector both go by this. */
bool slotChangeNeedsGuard (bool presetModified, bool performanceMode) noexcept;

/** What a key press does in the editor. */
enum class HistoryKey
{
    none,
    undo,
    redo
};

/** A key press as the history shortcuts read it: the key's code and which modifier keys
    are held, mouse buttons left out. */
struct KeyChord
{
    int keyCode = 0;
    /** The command key (Ctrl, or ⌘ on a Mac). */
    bool command = false;
    bool shift = false;
    /** Any further modifier key, such as Alt (or Ctrl on a Mac). */
    bool otherModifiers = false;
};

/** Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo (the command key on a Mac). Any other
    key, or one of these with further modifiers, is not the editor's. */
HistoryKey historyKeyFor (const KeyChord& key) noexcept;

/** The message of a failure report: `lead`, then the reason the operation gave, or
    `fallback` when it gave none. The texts are UTF-8. */
juce::String failureText (const char* lead, const juce::String& reason, const char* fallback);

/** The item IDs of the preset-management menu. */
namespace presetItem
{
inline constexpr int save = 1;
inline constexpr int saveAs = 2;
inline constexpr int rename = 3;
inline constexpr int importPreset = 4;
inline constexpr int exportPreset = 5;
inline constexpr int copy = 6;
inline constexpr int paste = 7;
inline constexpr int importBank = 8;
inline constexpr int exportBank = 9;
} // namespace presetItem

/** The item IDs of the main menu. */
namespace mainItem
{
inline constexpr int makerBlog = 1;
inline constexpr int productPage = 2;
inline constexpr int help = 3;
inline constexpr int video = 4;
inline constexpr int community = 5;
inline constexpr int reportBug = 6;
inline constexpr int updates = 7;
inline constexpr int about = 8;
inline constexpr int refreshControls = 9;
inline constexpr int manual = 10;
/** The size items are this plus their percentage. */
inline constexpr int sizeBase = 1000;
} // namespace mainItem

/** The window sizes the main menu offers, in percent of the design size. */
inline constexpr int sizePercents[] = { 75, 100, 125, 150, 200 };

/** The percentage a main-menu item sets the window to, or 0 for any other item. */
int sizePercentForItem (int itemId) noexcept;

/** The window width at `percent` of `designWidth`: the product in float, rounded, as the
    window is sized for a stored scale. */
int widthForPercent (int designWidth, int percent) noexcept;

/** The preset-management menu as it opens with this bank: its items and their enabled
    states. */
std::vector<MenuRow> presetMenuRows (const BankView& bank);
/** What the main menu's items depend on when it opens. */
struct MainMenuView
{
    /** Whether an installed README was found for "Manual". */
    bool manualAvailable = false;
    /** Whether the window can be sized from the menu; without it the size items are
        disabled. */
    bool sizeAvailable = false;
    /** The window's width now and at 100 %: the size item of the current scale is
        ticked. */
    int windowWidth = 0;
    int designWidth = 0;
};

/** Whether a link has an address to open: an empty one is not configured yet. */
bool isLinkConfigured (const char* address) noexcept;

/** The main menu: the links (each enabled only when its address is configured), "Manual"
    (enabled when the README was found), the window sizes (the current one ticked),
    "Refresh controls" and "About". */
std::vector<MenuRow> mainMenuRows (const MainMenuView& view);

/** The places an installed README may be, in the order they are tried: below the user's
    `home` folder first, then below the system prefixes. */
std::vector<juce::File> manualLocations (const juce::File& home);

/** The first of `candidates` that is an existing file, or juce::File() when none is. */
juce::File firstExistingFile (const std::vector<juce::File>& candidates);
} // namespace kelm::topbar
