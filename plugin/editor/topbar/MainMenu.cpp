#include "editor/topbar/MainMenu.h"

#include "editor/prefs/EditorPrefs.h"
#include "editor/topbar/PresetActions.h"
#include "editor/topbar/PresetDialogTexts.h"
#include "editor/topbar/ProductInfo.h"
#include "editor/topbar/TopBarRules.h"
#include "editor/widgets/Dialogs.h"
#include "editor/widgets/PopupMenus.h"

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
} // namespace

MainMenu::MainMenu (KelmAudioProcessor& p, juce::Component& ownerComponent, juce::Component& menuButton)
    : processor (p)
    , owner (ownerComponent)
    , button (menuButton)
{
    manualCandidates =
        kelm::topbar::manualLocations (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

void MainMenu::show()
{
    kelm::buildMenu (rows()).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                                            [menu = juce::WeakReference<MainMenu> (this)] (int itemId)
                                            {
                                                if (menu != nullptr)
                                                    menu->handleItem (itemId);
                                            });
}

std::vector<kelm::MenuRow> MainMenu::rows() const
{
    kelm::topbar::MainMenuView view;
    view.manualAvailable = kelm::topbar::firstExistingFile (manualCandidates).existsAsFile();
    view.sizeAvailable = onScaleChosen != nullptr;
    view.windowWidth = windowWidth ? windowWidth() : 0;
    view.designWidth = kelm::designWidth;
    return kelm::topbar::mainMenuRows (view);
}

void MainMenu::handleItem (int itemId)
{
    if (const int percent = kelm::topbar::sizePercentForItem (itemId); percent != 0)
    {
        if (onScaleChosen)
            onScaleChosen ((float) percent / 100.0f);
        return;
    }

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
        case item::manual:
            openManual();
            break;
        case item::video:
            openLink (kelm::links::videos);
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
        default:
            break;
    }
}

void MainMenu::openLink (const char* address)
{
    if (kelm::topbar::isLinkConfigured (address))
        openUrl (juce::URL (address));
}

void MainMenu::openManual()
{
    // As a file URL handed to the desktop's opener: the path is never part of a command.
    const auto readme = kelm::topbar::firstExistingFile (manualCandidates);
    if (readme.existsAsFile())
        openUrl (juce::URL (readme));
}

void MainMenu::openUrl (const juce::URL& url)
{
    if (openLinkInstead)
        openLinkInstead (url);
    else
        url.launchInDefaultBrowser(); // a browser that cannot be started is ignored
}

void MainMenu::refreshControls()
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

void MainMenu::showAboutBox()
{
    const auto message = juce::String (texts::aboutProduct) + kelm::product::version + "\n"
                         + juce::String::fromUTF8 (texts::aboutAuthors) + "\n"
                         + juce::String::fromUTF8 (texts::aboutRights) + "\n\n" + texts::aboutContact
                         + kelm::product::contactAddress;
    kelm::widgets::runDialog (
        kelm::topbar::makeMessage (juce::MessageBoxIconType::InfoIcon, texts::aboutTitle, message), owner,
        [] (int) {});
}
