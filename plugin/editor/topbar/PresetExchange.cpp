/*
 * Moves slot presets and the whole bank in and out of the processor through the clipboard and XML
 * files. Every file action goes through launchFileChooser, which records the chosen folder as
 * lastDir and in the preferences before handing the file on. Imports of a single preset then ask
 * for a destination slot, and a bank import asks before replacing everything. Success on paste or
 * import loads the filled slot; any failure shows a warning built with failureText from the
 * processor's reason.
 */
#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/PresetActions.h"
#include "editor/topbar/PresetDialogTexts.h"
#include "editor/topbar/TopBarRules.h"
#include "editor/widgets/Dialogs.h"

#include "state/StateDocuments.h"

// Presets and banks exchanged with the world: a slot through the clipboard, a slot or
// the whole bank as files, and the file choosers that pick them.
namespace dialogs = kelm::topbar::dialogs;

namespace
{
// Open choosers select existing files for the two imports.
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// warnAboutOverwriting makes the save chooser ask before replacing a file, so exports need no
// confirmation of their own.
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;

/** Characters that common file systems refuse in a file name, besides the path
    separators and control characters the preset file name rule already replaces. */
constexpr const char* refusedFileNameCharacters = "<>:\"|?*";
constexpr char fileNameReplacement = '_';
} // namespace

juce::String kelm::topbar::exportFileName (int slot, const juce::String& slotName)
{
    const juce::String refused (refusedFileNameCharacters);
    // Each refused character maps to the same-position "_" in an equal-length replacement string,
    // so A<B>? becomes A_B__.
    const auto cleaned = slotName.replaceCharacters (
        refused,
        juce::String::repeatedString (juce::String::charToString (fileNameReplacement), refused.length()));
    const auto fileName = documents::presetFileName (cleaned);

    // Strips the suffix to test what the name part became: a slot named ".." leaves the stem "..",
    // which is rejected.
    const auto stem = fileName.dropLastCharacters (juce::String (presets::presetFileSuffix).length());
    if (stem.isNotEmpty() && stem != "." && stem != "..")
        return fileName;
    // The fallback name is built from the default prefix and slot number, so it is never empty.
    return documents::presetFileName (presets::defaultSlotNamePrefix + juce::String (slot));
}

//==============================================================================
void PresetActions::copy()
{
    if (! isCurrentPresetPresent())
        return;
    // An empty XML string leaves the clipboard as it was.
    const auto text = processor.slotToXmlString (processor.getCurrentSlot());
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (text);
}

void PresetActions::paste()
{
    // An empty clipboard does nothing, without a warning.
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    if (text.isEmpty())
        return;
    // A quick look only; the import decides whether the text really is a preset.
    if (! text.contains ("<" + kelm::stateIds::slot.toString()))
    {
        // Text without a slot element is refused here before any destination prompt opens.
        showWarning (dialogs::pasteTitle, juce::String::fromUTF8 (dialogs::pasteNoPreset));
        return;
    }

    // The prompt calls back only while these actions exist.
    promptDestinationSlot (dialogs::pasteDestinationTitle,
                           [this, text] (int slot)
                           {
                               juce::String reason;
                               // On success the filled slot is loaded; on failure the slot's
                               // contents are up to the import, and only a warning is shown.
                               if (processor.importSlotFromXmlString (slot, text, &reason))
                                   loadFilledSlot (slot);
                               else
                                   showWarning (dialogs::pasteTitle, kelm::topbar::failureText (
                                                                         "", reason, dialogs::pasteRejected));
                           });
}

//==============================================================================
void PresetActions::launchFileChooser (const FileChooserRequest& request,
                                       std::function<void (PresetActions&, const juce::File&)> onChosen)
{
    // An empty File stands for a cancelled chooser. It returns before lastDir or the preferences
    // change, so cancelling keeps the old folder.
    auto finish = [actions = juce::WeakReference<PresetActions> (this),
                   onChosen = std::move (onChosen)] (const juce::File& file)
    {
        if (actions == nullptr || file == juce::File())
            return;
        actions->lastDir = file.getParentDirectory();
        // The folder is stored before onChosen runs, so it is kept even if the import or export
        // then fails.
        kelm::storeLastFileChooserDir (kelm::getAppPrefs(), actions->lastDir);
        onChosen (*actions, file);
    };

    // One chooser at a time: a new one closes the one in flight.
    fileChooser.reset();
    if (chooseFileInstead)
    {
        // chooseFileInstead is asked right away, but its answer is delivered later through the
        // message loop, keeping the same order as a real chooser.
        juce::MessageManager::callAsync ([finish, file = chooseFileInstead (request)] { finish (file); });
        return;
    }

    // Kept in a member so the chooser lives until its result arrives; it uses the native dialog
    // and no parent component.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile,
                                                       dialogs::chooserFilter, true, false, nullptr);
    fileChooser->launchAsync (request.flags,
                              [finish] (const juce::FileChooser& chooser) { finish (chooser.getResult()); });
}

juce::File PresetActions::chooserFolder() const
{
    // Read afresh for each chooser, so it follows lastDir after every pick.
    return kelm::chooserStartFolder (lastDir);
}

void PresetActions::importPreset()
{
    launchFileChooser ({ dialogs::importPresetChooser, chooserFolder(), openFlags },
                       [] (PresetActions& actions, const juce::File& file)
                       {
                           // The slot prompt comes only after a file was picked; cancelling either
                           // step imports nothing.
                           actions.promptDestinationSlot (
                               dialogs::importDestinationTitle,
                               [&actions, file] (int slot)
                               {
                                   juce::String reason;
                                   if (actions.processor.importSlotFromFile (slot, file, &reason))
                                       actions.loadFilledSlot (slot);
                                   else
                                       actions.showWarning (dialogs::importPresetTitle,
                                                            kelm::topbar::failureText (
                                                                "", reason, dialogs::importPresetRejected));
                               });
                       });
}

void PresetActions::exportPreset()
{
    if (! isCurrentPresetPresent())
        return;
    const int slot = processor.getCurrentSlot();
    // Proposes the current slot's name, made file-safe, in the start folder.
    const auto initialFile =
        chooserFolder().getChildFile (kelm::topbar::exportFileName (slot, processor.getSlotName (slot)));
    // The slot is captured when the chooser opens, so the export writes that slot even if the
    // current one changes meanwhile.
    launchFileChooser ({ dialogs::exportPresetChooser, initialFile, saveFlags },
                       [slot] (PresetActions& actions, const juce::File& file)
                       {
                           juce::String reason;
                           if (! actions.processor.exportSlotToFile (slot, file, &reason))
                               actions.showWarning (dialogs::exportPresetTitle,
                                                    kelm::topbar::failureText (dialogs::exportFailed, reason,
                                                                               dialogs::exportFailedUnknown));
                       });
}

void PresetActions::importBank()
{
    // Both bank choosers propose the same default file name in the start folder.
    const auto initialFile = chooserFolder().getChildFile (kelm::presets::defaultBankFileName);
    launchFileChooser ({ dialogs::importBankChooser, initialFile, openFlags },
                       [] (PresetActions& actions, const juce::File& file)
                       { actions.confirmBankImport (file); });
}

void PresetActions::confirmBankImport (const juce::File& file)
{
    // The count is read when the confirmation opens, not when Replace is pressed.
    const auto message =
        juce::String::formatted (dialogs::replaceBankMessage, processor.getNumOccupiedSlots());
    kelm::widgets::runDialog (
        kelm::topbar::makeConfirmation (juce::MessageBoxIconType::WarningIcon, dialogs::replaceBankTitle,
                                        message, dialogs::replace, dialogs::cancel),
        owner,
        [actions = juce::WeakReference<PresetActions> (this), file] (int result)
        {
            if (actions == nullptr || result != dialogs::accepted)
                return;
            // A file that is not a bank changes nothing.
            juce::String reason;
            // A file that is not a valid bank leaves the current bank in place and only shows the
            // warning.
            if (! actions->processor.importBankFromFile (file, &reason))
                actions->showWarning (dialogs::importBankTitle,
                                      kelm::topbar::failureText ("", reason, dialogs::importBankRejected));
        });
}

void PresetActions::exportBank()
{
    // Failures from the bank export reuse the shared export-failed texts, with a bank title.
    const auto initialFile = chooserFolder().getChildFile (kelm::presets::defaultBankFileName);
    launchFileChooser ({ dialogs::exportBankChooser, initialFile, saveFlags },
                       [] (PresetActions& actions, const juce::File& file)
                       {
                           juce::String reason;
                           if (! actions.processor.exportBankToFile (file, &reason))
                               actions.showWarning (dialogs::exportBankTitle,
                                                    kelm::topbar::failureText (dialogs::exportFailed, reason,
                                                                               dialogs::exportFailedUnknown));
                       });
}
