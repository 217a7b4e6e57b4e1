/*
 * Holds the fixed strings and numeric answers that PresetActions.cpp and PresetExchange.cpp use to
 * build their dialogs. Field names link addTextEditor to getTextEditorContents, and the answer
 * values link buttons to the results the callbacks test.
 */
#pragma once

// The texts and answers of the top bar's preset dialogs, confirmations, messages and
// file choosers. Every text is UTF-8.
namespace kelm::topbar::dialogs
{
/** The text fields of the dialogs, by name. */
inline constexpr const char* slotField = "slot";
// Shared by Save As and Rename, so both read the typed name with the same key.
inline constexpr const char* nameField = "name";
inline constexpr const char* nameLabel = "Name:";

// Also the single button of every warning built by makeMessage.
inline constexpr const char* ok = "OK";
inline constexpr const char* cancel = "Cancel";

/** What every dialog and confirmation returns. */
inline constexpr int accepted = 1;
// Also what the lone OK of a warning returns, since Return and Escape both press it.
inline constexpr int dismissed = 0;

inline constexpr const char* saveAsTitle = "Save preset as...";
// The range matches isBankSlot's check on the typed slot, which rejects anything else silently.
inline constexpr const char* saveAsMessage = "Pick a slot (1-127) and a name.";
inline constexpr const char* saveAsSlotLabel = "Slot (1-127):";
inline constexpr const char* saveAsSave = "Save";

inline constexpr const char* renameTitle = "Rename/Edit preset";
// %d becomes the slot being renamed, e.g. Rename/Edit slot 7.
inline constexpr const char* renameMessage = "Rename/Edit slot %d";

// Shared by the paste and import prompts; only the title differs.
inline constexpr const char* destinationMessage = "Destination slot (1-127):";
inline constexpr const char* pasteDestinationTitle = "Paste preset into slot...";
inline constexpr const char* importDestinationTitle = "Import preset into slot...";

inline constexpr const char* overwriteTitle = "Overwrite preset slot?";
/** Followed by the slot's name and overwriteMessageEnd. */
inline constexpr const char* overwriteMessageStart = "Overwrite slot %d (\"";
// Closes the quote and question opened by overwriteMessageStart around the slot's name.
inline constexpr const char* overwriteMessageEnd = "\")?";
inline constexpr const char* overwrite = "Overwrite";

inline constexpr const char* replaceBankTitle = "Replace entire preset bank?";
// %d is the processor's occupied-slot count when the confirmation opens: with 3 it reads "erase
// all 3 used slot(s)".
inline constexpr const char* replaceBankMessage =
    "This will erase all %d used slot(s) and replace them with the file's contents. Continue?";
inline constexpr const char* replace = "Replace";

inline constexpr const char* pasteTitle = "Paste";
inline constexpr const char* pasteNoPreset = "Clipboard does not contain a Kelm preset.";
// Given to failureText together with the import's own reason.
inline constexpr const char* pasteRejected =
    "Could not import the preset. The clipboard content may be from an incompatible version.";
inline constexpr const char* importPresetTitle = "Import preset";
inline constexpr const char* importPresetRejected =
    "Could not import preset. The file may be missing, malformed, or from an incompatible version.";
inline constexpr const char* exportPresetTitle = "Export preset";
inline constexpr const char* exportBankTitle = "Export bank";
/** Followed by the reason the write failed, or by exportFailedUnknown without one. */
inline constexpr const char* exportFailed = "Export failed. ";
// Used when the export gives no reason, after the exportFailed prefix.
inline constexpr const char* exportFailedUnknown = "The file could not be written.";
inline constexpr const char* importBankTitle = "Import bank";
inline constexpr const char* importBankRejected = "File is not a valid Kelm preset bank.";

// One filter for all four choosers; exported names end in .kelm.xml, which it matches.
inline constexpr const char* chooserFilter = "*.xml";
inline constexpr const char* importPresetChooser = "Import preset XML";
inline constexpr const char* exportPresetChooser = "Export preset to XML";
// The title itself warns that accepting the file replaces every slot, before the Replace
// confirmation follows.
inline constexpr const char* importBankChooser = "Import preset bank (replaces all slots)";
inline constexpr const char* exportBankChooser = "Export preset bank to XML";
} // namespace kelm::topbar::dialogs
