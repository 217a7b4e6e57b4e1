/*
 * Exercises the plugin editor in real windows: first-run size and defaults, a stored scale read
 * back and clamped, resizing by the corner and by the size items, and repeated opening and
 * closing. It also covers tooltips, two editors sharing one preferences store and one default
 * look, keyboard undo and redo, stored display options, glyph coverage of the button faces, and
 * tooltip sizing. The fixture empties the preferences before each test, so each test starts as a
 * first run. Checks read the settings file back with a fresh reader, so only values written to
 * disk count.
 */
#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "editor/look/KelmLookAndFeel.h"
#include "editor/look/LookRules.h"
#include "editor/prefs/EditorPrefs.h"
#include "editor/widgets/UnifontButtons.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using kelm::test::pumpMessages;

/** Empties the process's preferences and removes Kelm.settings, as on a first run. */
void forgetPreferences()
{
    // The preferences object is shared by the process, so deleting only the file would leave an
    // earlier test's values in memory.
    auto& prefs = kelm::getAppPrefs();
    prefs.clear();
    prefs.getFile().deleteFile();
}

/** The preferences as stored on disk, read by a fresh reader. */
std::unique_ptr<juce::PropertiesFile> storedPreferences()
{
    // A new PropertiesFile on the same file and options sees only what has been saved, so these
    // checks fail when a value was set but never written.
    return std::make_unique<juce::PropertiesFile> (kelm::getAppPrefs().getFile(), kelm::appPrefsOptions());
}

/** The editor as it shows on screen. */
juce::Image snapshotOf (juce::Component& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), false);
}

/** The number of pixels in which two images of one size differ. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Compares by exact colour and reads only within a's size, so callers check that the bounds
    // match before calling.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return count;
}

/** An editor of `processor` in a real window on the X server. */
kelm::test::EditorPtr<KelmAudioProcessorEditor> openEditor (KelmAudioProcessor& processor)
{
    kelm::test::EditorPtr<KelmAudioProcessorEditor> editor (
        dynamic_cast<KelmAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (editor == nullptr)
        return {};

    // The 50 ms pump lets messages posted while opening run before the test looks.
    editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
    editor->setVisible (true);
    pumpMessages (50);
    return editor;
}

class EditorWindow : public testing::Test
{
protected:
    void SetUp() override { forgetPreferences(); }

    KelmAudioProcessor processor;
};

TEST_F (EditorWindow, FirstRunOpensAtTheDesignSizeWithDefaultsAndStoresTheScale)
{
    // The fixture's clearing leaves no file, so this is a real first run.
    ASSERT_FALSE (kelm::getAppPrefs().getFile().exists());

    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isShowing());
    // 1220 by 636 is the design canvas, the window size at scale 1.
    EXPECT_EQ (editor->getWidth(), 1220);
    EXPECT_EQ (editor->getHeight(), 636);

    EXPECT_TRUE (editor->outFilterRow.showInputSpectrum);
    EXPECT_TRUE (editor->outFilterRow.showOutputSpectrum);
    // Both taps are armed, matching both spectra being shown by default.
    EXPECT_TRUE (processor.inputTap().enabled.load());
    EXPECT_TRUE (processor.outputTap().enabled.load());
    EXPECT_TRUE (editor->outFilterRow.showBranding);
    EXPECT_FALSE (editor->topPanel.perfModeButton.getToggleState());
    EXPECT_TRUE (editor->topPanel.tooltipsButton.getToggleState());

    // The panels sit in their bands of the design canvas, whatever the window size.
    EXPECT_EQ (editor->topPanel.getBounds(), juce::Rectangle<int> (0, 20, 1220, 38));
    EXPECT_EQ (editor->outFilterRow.getBounds(), juce::Rectangle<int> (0, 58, 1220, 520));

    const auto stored = storedPreferences();
    // Opening alone writes the scale, 1.0, to disk.
    ASSERT_TRUE (stored->containsKey (kelm::prefKeys::uiScale));
    EXPECT_EQ (stored->getDoubleValue (kelm::prefKeys::uiScale), 1.0);
}

// One stored scale string, the window size the editor must open at, and the scale it must write
// back.
struct StoredScaleRow
{
    const char* stored;
    int width;
    int height;
    double storedBack;
};

class StoredScale : public EditorWindow, public testing::WithParamInterface<StoredScaleRow>
{
};

TEST_P (StoredScale, OpensAtTheClampedRoundedSizeAndStoresWidthOverDesignWidth)
{
    const auto row = GetParam();
    kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, row.stored);

    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), row.width);
    EXPECT_EQ (editor->getHeight(), row.height);
    EXPECT_FLOAT_EQ ((float) storedPreferences()->getDoubleValue (kelm::prefKeys::uiScale),
                     (float) row.storedBack);

    // The canvas is scaled, never re-laid out.
    EXPECT_EQ (editor->content.getBounds(), juce::Rectangle<int> (0, 0, 1220, 636));
    EXPECT_EQ (editor->content.getTransform(), juce::AffineTransform::scale ((float) row.storedBack));
}

// 3.0 clamps to 2.0 (2440 by 1272) and 0.5 clamps to 0.75 (915 by 477). 1.001 rounds to 1221 by
// 637, and 1221/1220 is stored back rather than 1.001. An unparsable string falls back to 1.0.
INSTANTIATE_TEST_SUITE_P (Table, StoredScale,
                          testing::Values (StoredScaleRow{ "3.0", 2440, 1272, 2.0 },
                                           StoredScaleRow{ "0.5", 915, 477, 0.75 },
                                           StoredScaleRow{ "1.001", 1221, 637, (double) (1221.0f / 1220.0f) },
                                           StoredScaleRow{ "not a number", 1220, 636, 1.0 }));

TEST_F (EditorWindow, TheCornerResizerKeepsTheRatioAndTheLimits)
{
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);

    // The last ResizableCornerComponent among the editor's direct children is the one tested.
    const juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = found;

    ASSERT_NE (corner, nullptr);
    // An 18-pixel square in the bottom-right corner of the 1220 by 636 window, at 1202, 618.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (1220 - 18, 636 - 18, 18, 18));
    EXPECT_TRUE (corner->isAlwaysOnTop());

    struct Row
    {
        juce::Rectangle<int> asked;
        int width, height;
    };
    // 5000 clamps to the 2.0 maximum and 100 to the 0.75 minimum. 1464 by 636 keeps the width
    // (scale 1.2) and takes height 636 times 1.2, which is 763.2, rounded to 763.
    for (const auto& row : { Row{ { 0, 0, 5000, 5000 }, 2440, 1272 }, Row{ { 0, 0, 100, 100 }, 915, 477 },
                             Row{ { 0, 0, 1464, 636 }, 1464, 763 } })
    {
        // Calls the constrainer as a corner drag does, with only the bottom and right edges
        // moving.
        editor->getConstrainer()->setBoundsForComponent (editor.get(), row.asked, false, false, true, true);
        pumpMessages();
        EXPECT_EQ (editor->getWidth(), row.width) << row.asked.toString();
        EXPECT_EQ (editor->getHeight(), row.height) << row.asked.toString();
        // A dragged size is stored as width over 1220 and compared as a float, unlike the exact
        // menu scales below.
        EXPECT_FLOAT_EQ ((float) storedPreferences()->getDoubleValue (kelm::prefKeys::uiScale),
                         (float) row.width / 1220.0f);
    }
}

TEST_F (EditorWindow, TheSizeItemsSetTheScaleExactlyAndTickTheCurrentOne)
{
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& menu = editor->topPanel.mainMenu;
    namespace mainItem = kelm::topbar::mainItem;

    // Maps each ticked menu row back to its size percent, so an empty list means no size item is
    // ticked.
    const auto tickedSizes = [&menu]
    {
        std::vector<int> ticked;
        for (const auto& row : menu.rows())
            if (row.ticked)
                ticked.push_back (kelm::topbar::sizePercentForItem (row.id));
        return ticked;
    };
    EXPECT_EQ (tickedSizes(), std::vector<int>{ 100 });

    // A drag of the corner to an odd size ticks none; each size item then sets its size
    // exactly, stores its scale and takes the tick.
    editor->getConstrainer()->setBoundsForComponent (editor.get(), { 0, 0, 1333, 700 }, false, false, true,
                                                     true);
    pumpMessages();
    // The window must not have snapped back to 100%, or the empty-tick check after it would prove
    // nothing.
    ASSERT_NE (editor->getWidth(), 1220);
    EXPECT_TRUE (tickedSizes().empty());

    struct Row
    {
        int percent, width, height;
    };
    // 125% gives 1525 by 795 and 75% gives 915 by 477, exactly the design size times the percent.
    // The last row returns to 100%, so the tick is also seen moving back.
    for (const auto& row : { Row{ 100, 1220, 636 }, Row{ 75, 915, 477 }, Row{ 125, 1525, 795 },
                             Row{ 150, 1830, 954 }, Row{ 200, 2440, 1272 }, Row{ 100, 1220, 636 } })
    {
        // Size item ids are sizeBase plus the percent.
        menu.handleItem (mainItem::sizeBase + row.percent);
        pumpMessages();
        EXPECT_EQ (editor->getWidth(), row.width) << row.percent;
        EXPECT_EQ (editor->getHeight(), row.height) << row.percent;
        // Menu scales are stored as exact doubles, the percent over 100.
        EXPECT_EQ (storedPreferences()->getDoubleValue (kelm::prefKeys::uiScale), row.percent / 100.0)
            << row.percent;
        EXPECT_EQ (editor->content.getTransform(), juce::AffineTransform::scale (row.percent / 100.0f))
            << row.percent;
        EXPECT_EQ (tickedSizes(), std::vector<int>{ row.percent });
    }

    // The next editor opens at the size picked last.
    menu.handleItem (mainItem::sizeBase + 150);
    // Releases the editor so that openEditor makes a new one, which must read the stored 150% and
    // open 1830 wide.
    editor.reset();
    editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1830);
}

TEST_F (EditorWindow, OpensAndClosesRepeatedlyWithoutLeavingItsLookAndFeelBehind)
{
    // Each round must end with the default look no longer a KelmLookAndFeel. Switching tooltips
    // off before closing must not carry into the next editor.
    for (int round = 0; round < 5; ++round)
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        // While the editor is open, its own look is the process-wide default.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->lookAndFeel);

        editor->topPanel.tooltipsButton.triggerClick();
        editor.reset();
        pumpMessages();

        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_EQ (dynamic_cast<KelmLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }

    // Whatever the last editor did with tooltips, a new one starts with them on.
    auto editor = openEditor (processor);
    EXPECT_TRUE (editor->topPanel.tooltipsButton.getToggleState());
}

TEST_F (EditorWindow, TooltipsCanBeSwitchedOffAndOnAgain)
{
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& tooltipsButton = editor->topPanel.tooltipsButton;
    auto& power = editor->topPanel.powerButton;
    // Moves to the window centre first and waits, so that the move onto the power button is a
    // fresh entry for the tooltip window.
    const auto hoverPower = [&]
    {
        kelm::test::moveMouse (*editor, editor->getLocalBounds().getCentre());
        kelm::test::pumpMessages (100);
        kelm::test::moveMouse (*editor, editor->getLocalPoint (&power, power.getLocalBounds().getCentre()));
    };
    const auto tipShown = [&] { return editor->tooltipWindow.isVisible(); };

    // Tooltips show only while the process is in the foreground: give the window the
    // keyboard focus, as a window manager would when the user clicks it.
    editor->getPeer()->grabFocus();
    ASSERT_TRUE (kelm::test::pumpUntil ([] { return juce::Process::isForegroundProcess(); }));

    tooltipsButton.triggerClick();
    kelm::test::pumpMessages();
    ASSERT_FALSE (tooltipsButton.getToggleState());
    hoverPower();
    // Waits the full 2000 ms; a true result from pumpUntil would mean a tip appeared.
    EXPECT_FALSE (kelm::test::pumpUntil (tipShown, 2000)) << "a tooltip appeared while tooltips were off";

    tooltipsButton.triggerClick();
    kelm::test::pumpMessages();
    ASSERT_TRUE (tooltipsButton.getToggleState());
    hoverPower();
    ASSERT_TRUE (kelm::test::pumpUntil (tipShown)) << "no tooltip after switching tooltips on again";
    // The tip shown must be the power button's own text.
    EXPECT_EQ (editor->tooltipWindow.getTipFor (power), power.getTooltip());
}

TEST_F (EditorWindow, TwoProcessorsShareOnePreferencesObject)
{
    // Both processors use the same preferences, so a size set through the first editor is the one
    // the second processor's next editor opens at.
    KelmAudioProcessor other;

    {
        auto first = openEditor (processor);
        auto second = openEditor (other);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);

        // 1464 by 763 is scale 1.2. The inner scope closes both editors before the reopen.
        first->setSize (1464, 763);
        pumpMessages();
    }

    auto next = openEditor (other);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->getWidth(), 1464);
    EXPECT_EQ (next->getHeight(), 763);
}

TEST_F (EditorWindow, ClosingOneOfTwoEditorsLeavesTheOtherItsLook)
{
    // Either the editor opened first or the one opened last (whose look is the default)
    // closes; the other must keep drawing with Kelm's faces.
    for (const bool closeFirst : { true, false })
    {
        SCOPED_TRACE (closeFirst ? "closing the first" : "closing the second");
        KelmAudioProcessor other;
        auto first = openEditor (processor);
        auto second = openEditor (other);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        auto& closing = closeFirst ? first : second;
        auto& staying = closeFirst ? second : first;

        // Both editors settle first (their panels follow the processors through posted
        // updates and a polling timer), so that only the closing can change the picture.
        pumpMessages (400);
        // The snapshots taken before and after the close must match pixel for pixel.
        const auto before = snapshotOf (*staying);
        closing.reset();
        pumpMessages (100);

        // The staying editor's look is the default, whichever editor closed.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &staying->lookAndFeel);
        const auto after = snapshotOf (*staying);
        ASSERT_EQ (after.getBounds(), before.getBounds());
        EXPECT_EQ (differingPixels (before, after), 0);

        staying.reset();
        // With both editors closed, the default look is no longer Kelm's.
        EXPECT_EQ (dynamic_cast<KelmLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}

TEST_F (EditorWindow, CtrlZAndCtrlYStepThroughTheHistoryAndNoOtherKeyIsUsed)
{
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    // Opening takes no keyboard focus away from the host.
    EXPECT_FALSE (editor->hasKeyboardFocus (true));

    auto& mix = *processor.parameterState().getParameter ("mix");
    // Each edit is one gesture, so it makes one undo step. From mix's default of 1.0, the two
    // edits give 0.5 and then 0.25.
    const auto edit = [&mix] (float normalised)
    {
        mix.beginChangeGesture();
        mix.setValueNotifyingHost (normalised);
        mix.endChangeGesture();
    };
    edit (0.5f);
    edit (0.25f);
    ASSERT_TRUE (kelm::test::pumpUntil ([this] { return processor.undoSteps() == 2; }));

    // The user clicks a control: the window, not the control, takes the focus.
    editor->getPeer()->grabFocus();
    ASSERT_TRUE (kelm::test::pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
    auto& logo = editor->topPanel.logoButton;
    const auto onLogo = editor->getLocalPoint (&logo, logo.getLocalBounds().getCentre());
    kelm::test::pressMouse (*editor, onLogo);
    kelm::test::releaseMouse (*editor, onLogo);
    pumpMessages();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());

    auto* peer = editor->getPeer();
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Row
    {
        juce::KeyPress key;
        float mixAfter;
    };
    // Traced from 0.25: command-z undoes to 0.5, and command-Z without shift also undoes, to 1.0.
    // Command-y then redoes to 0.5, command-shift-Z redoes to 0.25, and a final command-y finds
    // nothing to redo.
    const Row history[] = { { juce::KeyPress ('z', command, 0), 0.5f },
                            { juce::KeyPress ('Z', command, 0), 1.0f },
                            { juce::KeyPress ('y', command, 0), 0.5f },
                            { juce::KeyPress ('Z', command | shift, 0), 0.25f },
                            { juce::KeyPress ('y', command, 0), 0.25f } }; // nothing left to redo
    for (const auto& row : history)
    {
        // Keys go through the peer as the windowing system would deliver them, and each must be
        // reported as used.
        EXPECT_TRUE (peer->handleKeyPress (row.key)) << row.key.getTextDescription();
        // The value is polled through the message loop rather than read once right after the key.
        EXPECT_TRUE (
            kelm::test::pumpUntil ([&] { return juce::exactlyEqual (mix.getValue(), row.mixAfter); }))
            << row.key.getTextDescription();
    }

    // Snapshots of the parameter tree and the logo's toggle let the checks below prove that no
    // unused key changed anything.
    const auto stateBefore = processor.parameterState().copyState();
    const auto logoBefore = logo.getToggleState();
    // Plain z, command-s and command-alt-z are among the keys that must go unused, so only the
    // exact undo and redo chords count.
    const juce::KeyPress otherKeys[] = {
        juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::spaceKey),
        juce::KeyPress (juce::KeyPress::upKey),
        juce::KeyPress (juce::KeyPress::downKey),
        juce::KeyPress (juce::KeyPress::escapeKey),
        juce::KeyPress (juce::KeyPress::deleteKey),
        juce::KeyPress (juce::KeyPress::F1Key),
        juce::KeyPress ('a'),
        juce::KeyPress ('z'),
        juce::KeyPress ('s', command, 0),
        juce::KeyPress ('z', command | juce::ModifierKeys::altModifier, 0),
    };
    for (const auto& key : otherKeys)
        EXPECT_FALSE (peer->handleKeyPress (key)) << key.getTextDescription();
    pumpMessages();
    EXPECT_TRUE (processor.parameterState().copyState().isEquivalentTo (stateBefore));
    EXPECT_EQ (logo.getToggleState(), logoBefore);
    // Slot 0 and no open alert window show that no key switched the slot or opened an alert.
    EXPECT_EQ (processor.getCurrentSlot(), 0);
    EXPECT_EQ (kelm::test::findAlertWindow(), nullptr);
}

TEST_F (EditorWindow, BrandingAndSpectraFollowTheStoredOptions)
{
    auto& prefs = kelm::getAppPrefs();
    // Stored before opening: branding and the input spectrum are off, and the output spectrum is
    // left unset and so is shown.
    kelm::storePref (prefs, kelm::prefKeys::showBranding, false);
    kelm::storePref (prefs, kelm::prefKeys::showInSpec, false);

    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->outFilterRow.showBranding);
    EXPECT_FALSE (editor->outFilterRow.showInputSpectrum);
    // The hidden input spectrum leaves its tap disarmed.
    EXPECT_FALSE (processor.inputTap().enabled.load());
    EXPECT_TRUE (editor->outFilterRow.showOutputSpectrum);

    // The logo button switches branding back on and stores it.
    editor->topPanel.logoButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (editor->outFilterRow.showBranding);
    EXPECT_TRUE (storedPreferences()->getBoolValue (kelm::prefKeys::showBranding));

    // The panel's spectrum picker stores both choices and applies them.
    editor->outFilterRow.onSpectrumVisibilityChanged (true, false);
    // The picker's arguments are input visibility, then output visibility, as these checks show.
    EXPECT_TRUE (editor->outFilterRow.showInputSpectrum);
    EXPECT_FALSE (editor->outFilterRow.showOutputSpectrum);
    EXPECT_FALSE (processor.outputTap().enabled.load());
    const auto stored = storedPreferences();
    EXPECT_TRUE (stored->getBoolValue (kelm::prefKeys::showInSpec));
    EXPECT_FALSE (stored->getBoolValue (kelm::prefKeys::showOutSpec));

    // Closing the editor disarms both taps.
    editor.reset();
    // Only the input tap is checked here, since the picker had already disarmed the output tap.
    EXPECT_FALSE (processor.inputTap().enabled.load());
}
} // namespace

namespace
{
/** Every button of `parent`, however deep. */
void collectButtons (juce::Component& parent, std::vector<juce::TextButton*>& buttons)
{
    // Recurses into every child, buttons included, so buttons nested inside other components are
    // also found.
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
        collectButtons (*child, buttons);
    }
}
} // namespace

TEST_F (EditorWindow, EveryButtonSymbolIsDrawnFromAnEmbeddedFace)
{
    // A glyph missing from the embedded faces would come from whatever font the system
    // has, or show as a box where none has it.
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& look = editor->lookAndFeel;
    const juce::Typeface::Ptr embedded[] = { look.averiaTypeface, look.barlowTypeface, look.amarnaTypeface,
                                             look.unifontTypeface, look.unifontUpperTypeface };

    std::vector<juce::TextButton*> buttons;
    collectButtons (*editor, buttons);
    ASSERT_GE (buttons.size(), 10u);

    juce::StringArray symbolsSeen;
    for (auto* button : buttons)
    {
        const auto text = button->getButtonText();
        // A Unifont button draws its text in the Unifont face, the others in the face
        // the look gives their text.
        const auto face = dynamic_cast<UnifontTextButton*> (button) != nullptr
                              ? getUnifontFont ((float) button->getHeight()).getTypefacePtr()
                              : look.getTextButtonFont (*button, button->getHeight()).getTypefacePtr();
        ASSERT_NE (face, nullptr) << text;
        // The face must be one of the five embedded faces by pointer identity, not by name.
        EXPECT_NE (std::find (std::begin (embedded), std::end (embedded), face), std::end (embedded))
            << text << " is drawn in " << face->getName();
        // Every code point of the label, one at a time, must have a glyph in that face.
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            EXPECT_TRUE (face->getNominalGlyphForCodepoint (*c).has_value())
                << text << ": U+" << juce::String::toHexString ((int) *c) << " is not in " << face->getName();
        // Symbol labels are gathered for the check that the top bar's five symbols appear.
        if (kelm::isSymbolLabel (text))
            symbolsSeen.add (text);
    }

    // The top bar's symbols are among them, the books in the upper planes' face.
    for (const auto* symbol : { "☰", "📚", "↩", "↪", "⏻" })
        EXPECT_TRUE (symbolsSeen.contains (juce::String::fromUTF8 (symbol))) << symbol;
    // The preset menu button's font at height 28 must come from the upper-planes Unifont face.
    EXPECT_EQ (look.getTextButtonFont (editor->topPanel.presetMenuButton, 28).getTypefacePtr(),
               look.unifontUpperTypeface);
}

TEST_F (EditorWindow, TooltipsScaleWithTheEditorAndShowEveryLine)
{
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& look = editor->lookAndFeel;
    const auto tip = editor->outFilterRow.controls().mixSlider.getTooltip();
    // A tip over 100 characters is long enough to wrap.
    ASSERT_GT (tip.length(), 100);
    // A large area with the pointer near its corner keeps the box from being limited by the area's
    // edges.
    const juce::Rectangle<int> area (0, 0, 4000, 3000);
    const juce::Point<int> pointer (10, 10);

    // Box heights, measured at each scale the editor takes.
    struct Row
    {
        float scale;
        int height;
    };
    std::vector<Row> rows;
    for (const auto scale : { 0.75f, 1.0f, 2.0f })
    {
        editor->setScale (scale);
        pumpMessages (20);
        rows.push_back ({ scale, look.getTooltipBounds (tip, pointer, area).getHeight() });
    }
    // Heights are taken relative to the scale-1 row, rows[1]. At scale 2 a height near double
    // passes, within 0.15.
    for (const auto& row : rows)
        EXPECT_NEAR ((float) row.height / (float) rows[1].height, row.scale, 0.15f) << row.scale;

    // The long tip wraps onto several lines, and all of them are painted: the box's lower
    // half holds text as its upper half does.
    editor->setScale (1.0f);
    const auto box = look.getTooltipBounds (tip, pointer, area);
    // The box must be taller than two lines of tooltip text.
    ASSERT_GT (box.getHeight(), 2 * (int) kelm::tooltipFontHeight);
    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (image);
        look.drawTooltip (g, tip, box.getWidth(), box.getHeight());
    }
    // Only pixels exactly in the text colour count, so anti-aliased edges and the background are
    // ignored.
    const auto textColour = look.findColour (juce::TooltipWindow::textColourId);
    const auto textPixels = [&] (int top, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == textColour ? 1 : 0;
        return count;
    };
    const auto middle = box.getHeight() / 2;
    EXPECT_GT (textPixels (0, middle), 50);
    // The lower half stops at the text inset, so the box's bottom margin adds nothing to the
    // count.
    EXPECT_GT (textPixels (middle, box.getHeight() - kelm::tooltipTextInsetY), 50);
}
