#include "editor/topbar/ProductInfo.h"
#include "editor/topbar/TopPanel.h"
#include "editor/topbar/TopPanelDialogs.h"

#include "state/StateDocuments.h"

// The top bar's two menus: what they offer and when, and where each chosen item goes;
// the main menu's own actions (links, "Refresh controls", the about box).
namespace
{
/** Every text is UTF-8. */
namespace texts
{
constexpr const char* aboutTitle = "About Kelm";
constexpr const char* aboutProduct = "Kelm v";
constexpr const char* aboutAuthors = "by Kelm Dev / Corvane";
// The plug-in as distributed is covered by the AGPLv3 (it links JUCE under it), so the
// notice names that licence rather than reserving every right.
constexpr const char* aboutRights = "\xc2\xa9 2026 Corvane. Free software under the GNU AGPL v3.";
constexpr const char* aboutContact = "Contact: ";
} // namespace texts

/** Characters that common file systems refuse in a file name, besides the path
    separators and control characters the preset file name rule already replaces. */
constexpr const char* refusedFileNameCharacters = "<>:\"|?*";
constexpr char fileNameReplacement = '_';
} // namespace

namespace kelm::topbar
{
juce::String exportFileName (int slot, const juce::String& slotName)
{
    const juce::String refused (refusedFileNameCharacters);
    const auto cleaned = slotName.replaceCharacters (
        refused,
        juce::String::repeatedString (juce::String::charToString (fileNameReplacement), refused.length()));
    const auto fileName = documents::presetFileName (cleaned);

    const auto stem = fileName.dropLastCharacters (juce::String (presets::presetFileSuffix).length());
    if (stem.isNotEmpty() && stem != "." && stem != "..")
        return fileName;
    return documents::presetFileName (presets::defaultSlotNamePrefix + juce::String (slot));
}
} // namespace kelm::topbar

//==============================================================================
void TopPanel::showPresetMgmtMenu()
{
    kelm::topbar::buildMenu (kelm::topbar::presetMenuRows (kelm::topbar::readBank (processor)))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetMenuButton),
                        [panel = juce::Component::SafePointer<TopPanel> (this)] (int itemId)
                        {
                            if (panel != nullptr)
                                panel->handlePresetMenuItem (itemId);
                        });
}

void TopPanel::showHamburgerMenu()
{
    kelm::topbar::buildMenu (kelm::topbar::mainMenuRows())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                        [panel = juce::Component::SafePointer<TopPanel> (this)] (int itemId)
                        {
                            if (panel != nullptr)
                                panel->handleMainMenuItem (itemId);
                        });
}

void TopPanel::handlePresetMenuItem (int itemId)
{
    namespace item = kelm::topbar::presetItem;
    switch (itemId)
    {
        case item::save:
            onSaveClicked();
            break;
        case item::saveAs:
            onSaveAsClicked();
            break;
        case item::rename:
            onRenameClicked();
            break;
        case item::copy:
            onCopyClicked();
            break;
        case item::paste:
            onPasteClicked();
            break;
        case item::importPreset:
            onImportClicked();
            break;
        case item::exportPreset:
            onExportClicked();
            break;
        case item::importBank:
            onImportBankClicked();
            break;
        case item::exportBank:
            onExportBankClicked();
            break;
        default:
            break;
    }
}

void TopPanel::handleMainMenuItem (int itemId)
{
    namespace item = kelm::topbar::mainItem;
    switch (itemId)
    {
        case item::makerBlog:
            openLink (kelm::links::makerBlog);
            break;
        case item::productPage:
            openLink (kelm::links::productPage);
            break;
        case item::help:
            openLink (kelm::links::wiki);
            break;
        case item::community:
            openLink (kelm::links::discussions);
            break;
        case item::reportBug:
            openLink (kelm::links::bugTracker);
            break;
        case item::updates:
            openLink (kelm::links::installers);
            break;
        case item::refreshControls:
            refreshControls();
            break;
        case item::about:
            showAboutBox();
            break;
        case item::video: // announced, not yet there
        default:
            break;
    }
}

//==============================================================================
void TopPanel::openLink (const char* address)
{
    const juce::URL url (address);
    if (openLinkInstead)
        openLinkInstead (url);
    else
        url.launchInDefaultBrowser(); // a browser that cannot be started is ignored
}

void TopPanel::refreshControls()
{
    // Every value goes out again as it is, so there is nothing to undo. The value is
    // announced rather than set: setting a skewed parameter to its own normalised value
    // goes through the range and back and lands a few ulps away (a tilt frequency of
    // 249.99995 Hz became 249.99985 Hz), which would change the preset and light the
    // modified marker.
    {
        const KelmAudioProcessor::UndoPause pause (processor);
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->sendValueChangedMessageToListeners (ranged->getValue());
    }

    processor.sendChangeMessage();
    if (onControlsRefreshed)
        onControlsRefreshed();
}

void TopPanel::showAboutBox()
{
    const auto message = juce::String (texts::aboutProduct) + kelm::product::version + "\n"
                         + juce::String::fromUTF8 (texts::aboutAuthors) + "\n"
                         + juce::String::fromUTF8 (texts::aboutRights) + "\n\n" + texts::aboutContact
                         + kelm::product::contactAddress;
    // Through showAsync with a callback, so the box never runs a modal loop of its own.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::InfoIcon,
                                                                          texts::aboutTitle, message,
                                                                          kelm::topbar::dialogs::ok, this),
                                  std::function<void (int)>());
}
