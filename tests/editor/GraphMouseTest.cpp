#include "EditorTestSupport.h"
#include "RepaintRecorder.h"

#include "editor/PluginEditor.h"
#include "editor/panel/GraphEditing.h"
#include "editor/panel/GraphPainter.h"
#include "editor/prefs/EditorPrefs.h"
#include "editor/widgets/DialogPlacement.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The EQ graph edited with real mouse events: a whole editor in a window on the X server,
// driven through the window's peer as its X events would drive it.

namespace
{
using kelm::test::findMenuWindow;
using kelm::test::pumpUntil;
using kelm::test::settle;

/** Counts what reaches the host through every parameter of a processor. */
struct HostProbe final : juce::AudioProcessorParameter::Listener
{
    explicit HostProbe (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostProbe() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessor& processor;
    std::atomic<int> changes{ 0 }, gestures{ 0 };
};

/** Counts its paints; lies over part of the editor, transparent and deaf to the mouse. */
struct PaintCounter final : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** Panel points that lie in no control: over the right-hand column and the tab strip. */
const juce::Point<int> rightColumnGap{ 1030, 5 };
const juce::Point<int> tabStripGap{ 20, 5 };

/** The graph menu's item over the bell, and the dialog it opens. */
constexpr const char* editBell = "Edit Bell values...";
constexpr const char* bellDialog = "Bell values";
constexpr float bellQ = 0.707f;

/** At the design size the plot is 942 pixels wide for three decades, and the level axis
    runs 15 dB per 260 pixels. */
constexpr int pixelsPerDecade = 314;
constexpr int pixelsPer3Db = 52;

class GraphMouse : public kelm::test::ProcessorTest
{
protected:
    void SetUp() override
    {
        kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, 1.0);
        editor = kelm::test::openQuietEditor (processor);
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (auto* dialog = kelm::test::findAlertWindow(); dialog != nullptr;
             dialog = kelm::test::findAlertWindow())
        {
            const juce::Component::SafePointer<juce::Component> closing (dialog);
            dialog->exitModalState (0);
            EXPECT_TRUE (pumpUntil ([&] { return closing == nullptr; }));
        }
        if (editor != nullptr && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            kelm::test::releaseMouse (*editor, {});
        juce::ModifierKeys::currentModifiers = {};
        EXPECT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }));
        editor.reset();
        settle();
    }

    OutFilterRow& row() { return editor->outFilterRow; }

    /** A panel point in the editor window. */
    juce::Point<int> at (juce::Point<int> panelPoint) { return editor->getLocalPoint (&row(), panelPoint); }

    /** Channel A's handles at the design size, where the panel draws them. */
    kelm::edit::Handles handles() { return kelm::test::channelAHandles (row(), processor); }

    /** Puts the X server's pointer at a panel point, where the panel's tooltip looks for
        the mouse. */
    void warpPointer (juce::Point<int> panelPoint)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (at (panelPoint)));
    }

    /** Moves the mouse to a panel point, the X server's pointer too. */
    void move (juce::Point<int> panelPoint)
    {
        warpPointer (panelPoint);
        kelm::test::moveMouse (*editor, at (panelPoint));
    }

    /** Right-clicks a panel point: the menu's window, or null when none opens. The button
        stays down until the test lets go. */
    juce::Component* openMenuAt (juce::Point<int> panelPoint)
    {
        EXPECT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }));
        move (panelPoint);
        kelm::test::pressMouse (*editor, at (panelPoint),
                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        return findMenuWindow();
    }

    /** Right-clicks channel A's bell and picks the item that types its values: the dialog,
        or null. */
    juce::AlertWindow* openBellDialog()
    {
        const auto bell = handles().bell;
        auto* menu = openMenuAt (bell);
        EXPECT_NE (menu, nullptr);
        if (menu == nullptr)
            return nullptr;
        EXPECT_TRUE (kelm::test::pickMenuItem (*menu, editBell));
        kelm::test::releaseMouse (*editor, at (bell));
        EXPECT_TRUE (pumpUntil ([] { return kelm::test::findAlertWindow (bellDialog) != nullptr; }));
        return kelm::test::findAlertWindow (bellDialog);
    }

    /** Types into the dialog's fields, "Frequency", "Gain" and "Q" in turn. */
    static void type (juce::AlertWindow& dialog, std::initializer_list<const char*> texts)
    {
        const char* fields[] = { "Frequency", "Gain", "Q" };
        int i = 0;
        for (const auto* text : texts)
        {
            auto* field = dialog.getTextEditor (fields[i++]);
            ASSERT_NE (field, nullptr);
            field->setText (juce::String::fromUTF8 (text));
        }
    }

    static void click (juce::AlertWindow& dialog, const char* button)
    {
        auto* b = kelm::test::findAlertButton (dialog, button);
        ASSERT_NE (b, nullptr) << button;
        b->triggerClick();
    }

    /** Channel A's bell and channel B's, linked: 1 kHz, 0 dB, Q 0.707 (shown rounded). */
    void setLinkedBell()
    {
        for (const auto* channel : { "A", "B" })
        {
            set (juce::String ("outMidF") + channel, 1000.0f);
            set (juce::String ("outMidG") + channel, 0.0f);
            set (juce::String ("outMidQ") + channel, bellQ);
        }
        settle();
        ASSERT_TRUE (row().isLinked());
    }

    /** Gives the window the keyboard focus, as a window manager would on a click: the
        framework shows hover tooltips only in the foreground. */
    void bringToFront()
    {
        editor->getPeer()->grabFocus();
        ASSERT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }));
    }

    kelm::test::EditorPtr<KelmAudioProcessorEditor> editor;
};

//==============================================================================
TEST_F (GraphMouse, DraggingTheBellIsOneEditForTheHostAndTheUndoHistory)
{
    set ("outMidFA", 1000.0f);
    set ("outMidGA", 0.0f);
    set ("outMidFB", 1000.0f);
    set ("outMidGB", 0.0f);
    settle();
    ASSERT_TRUE (row().isLinked());
    processor.captureCleanSnapshot();
    ASSERT_TRUE (pumpUntil ([this] { return ! editor->topPanel.presetBox.getText().startsWith ("* "); }));
    bringToFront();
    const auto undoSteps = processor.undoSteps();
    HostProbe host (processor);

    const auto bell = handles().bell;
    move (bell);
    kelm::test::pressMouse (*editor, at (bell));
    EXPECT_TRUE (row().isDraggingForTooltip());

    // A decade to the right and 3 dB up.
    const auto target = bell + juce::Point<int> (pixelsPerDecade, -pixelsPer3Db);
    warpPointer (target);
    kelm::test::dragMouse (*editor, at (target));
    const auto dragText = row().dragReadout().text;
    EXPECT_TRUE (dragText.startsWith ("Freq: ")) << dragText;
    EXPECT_TRUE (dragText.contains ("Gain: +3.0 dB")) << "the read-out follows the values: " << dragText;
    EXPECT_EQ (editor->tooltipWindow.getTipFor (row()), juce::String()) << "drawn by the panel, not twice";

    kelm::test::releaseMouse (*editor, at (target));
    EXPECT_FALSE (row().isDraggingForTooltip());
    EXPECT_FALSE (row().dragReadout().active);
    EXPECT_TRUE (editor->tooltipWindow.getTipFor (row()).startsWith ("Freq: ")) << "the hover tip is back";

    EXPECT_NEAR (value ("outMidFA"), 10000.0f, 100.0f);
    EXPECT_NEAR (value ("outMidGA"), 3.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (value ("outMidFB"), value ("outMidFA")) << "the link follows the drag";
    EXPECT_FLOAT_EQ (value ("outMidGB"), value ("outMidGA"));

    EXPECT_GT (host.changes.load(), 0);
    EXPECT_EQ (host.gestures.load(), 8) << "a gesture begun and ended on each bell frequency and gain";
    settle();
    EXPECT_EQ (processor.undoSteps(), undoSteps + 1) << "so it records one undo step";
    EXPECT_TRUE (pumpUntil ([this] { return editor->topPanel.presetBox.getText().startsWith ("* "); }))
        << editor->topPanel.presetBox.getText();

    processor.undo();
    EXPECT_FLOAT_EQ (value ("outMidFA"), 1000.0f);
    EXPECT_FLOAT_EQ (value ("outMidGB"), 0.0f);
}

struct FineDragRow
{
    bool shift;
    float freqFactor, qFactor;
};

class FineDrag : public GraphMouse, public testing::WithParamInterface<FineDragRow>
{
};

TEST_P (FineDrag, ShiftScalesTheMovementByATenth)
{
    const auto& r = GetParam();
    set ("outHpA", 100.0f);
    set ("outHpQA", 1.0f);
    settle();

    // A decade to the right and one Q doubling (70 pixels) up.
    const auto hp = handles().highPass;
    const auto target = hp + juce::Point<int> (pixelsPerDecade, -70);
    const auto held = r.shift ? kelm::test::leftButton.withFlags (juce::ModifierKeys::shiftModifier)
                              : kelm::test::leftButton;
    move (hp);
    kelm::test::pressMouse (*editor, at (hp), held);
    kelm::test::dragMouse (*editor, at (target), held);
    kelm::test::releaseMouse (*editor, at (target));

    // The frequency lands on a whole pixel, a 0.74 % step of the axis.
    EXPECT_NEAR (value ("outHpA") / 100.0f, r.freqFactor, 0.0074f * r.freqFactor);
    EXPECT_NEAR (value ("outHpQA"), r.qFactor, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Shift, FineDrag,
                          testing::Values (FineDragRow{ false, 10.0f, 2.0f },
                                           FineDragRow{ true, std::pow (10.0f, 0.1f), std::exp2 (0.1f) }));

//==============================================================================
struct ReadoutRow
{
    const char* name;
    kelm::edit::HitZone zone;
    juce::Point<int> movement;
    bool shift, tooltipsOn;
    const char* names;
    const char* contains;
};

class DragReadout : public GraphMouse, public testing::WithParamInterface<ReadoutRow>
{
};

TEST_P (DragReadout, StaysOnTheGrabbedHandleWithItsLiveValues)
{
    const auto& r = GetParam();
    set ("outHpA", 100.0f);
    set ("outHpQA", 1.0f);
    set ("outMidFA", 1000.0f);
    set ("outMidGA", 0.0f);
    set ("outMidQA", 1.0f);
    settle();
    editor->topPanel.onTooltipsToggled (r.tooltipsOn);

    const auto grabbed = r.zone == kelm::edit::HitZone::bell ? handles().bell : handles().highPass;
    const auto target = grabbed + r.movement;
    const auto held = r.shift ? kelm::test::leftButton.withFlags (juce::ModifierKeys::shiftModifier)
                              : kelm::test::leftButton;
    move (grabbed);
    kelm::test::pressMouse (*editor, at (grabbed), held);
    warpPointer (target);
    kelm::test::dragMouse (*editor, at (target), held);
    ASSERT_TRUE (row().isDraggingForTooltip());
    EXPECT_EQ (kelm::edit::zoneAt (kelm::graph::layoutForPanel (row().getWidth(), row().getHeight()), target,
                                   kelm::test::stripOf (processor, 0), false),
               kelm::edit::HitZone::none)
        << "the pointer has left the handle";

    const auto readout = row().dragReadout();
    ASSERT_TRUE (readout.active);
    EXPECT_TRUE (readout.text.startsWith (r.names)) << readout.text;
    EXPECT_EQ (readout.text, kelm::edit::handleText (r.zone, kelm::test::stripOf (processor, 0)))
        << "the live values";
    EXPECT_TRUE (readout.text.contains (r.contains)) << readout.text;
    EXPECT_EQ (readout.handle, r.zone == kelm::edit::HitZone::bell ? handles().bell : handles().highPass);

    // It is drawn beside the handle: the picture there changes when the drag ends.
    const auto area = juce::Rectangle<int> (readout.handle, readout.handle + juce::Point<int> (120, 40));
    const auto during = row().createComponentSnapshot (area);
    kelm::test::releaseMouse (*editor, at (target));
    const auto after = row().createComponentSnapshot (area);
    bool differs = false;
    for (int y = 0; y < area.getHeight() && ! differs; ++y)
        for (int x = 0; x < area.getWidth() && ! differs; ++x)
            differs = during.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (differs);
}

INSTANTIATE_TEST_SUITE_P (
    Drags, DragReadout,
    testing::Values (
        // Shift moves the high-pass a tenth as far as the pointer: 20 pixels, to 116 Hz.
        ReadoutRow{ "Shift", kelm::edit::HitZone::highPass, { 200, 100 }, true, true, "HP: ", "HP: 11" },
        // Past the top the bell's gain stops at +12 dB, far from the pointer.
        ReadoutRow{
            "Clamped", kelm::edit::HitZone::bell, { 0, -400 }, false, true, "Freq: ", "Gain: +12.0 dB" },
        ReadoutRow{ "TooltipsOff",
                    kelm::edit::HitZone::bell,
                    { 0, -400 },
                    false,
                    false,
                    "Freq: ",
                    "Gain: +12.0 dB" }),
    [] (const testing::TestParamInfo<ReadoutRow>& row) { return std::string (row.param.name); });

//==============================================================================
TEST_F (GraphMouse, EachWheelBurstOverAHandleIsOneUndoStep)
{
    set ("outMidFA", 1000.0f);
    set ("outMidQA", 1.0f);
    settle();
    const auto undoSteps = processor.undoSteps();
    const auto bell = handles().bell;
    move (bell);

    // A burst is over once the wheel has rested for the pause.
    const auto burst = [&] (float delta, int events)
    {
        HostProbe host (processor);
        for (int i = 0; i < events; ++i)
        {
            kelm::test::wheelMouse (*editor, at (bell), delta);
            kelm::test::pumpMessages (10);
        }
        // A gesture begun and ended on the bell's Q, channel B's too while linked.
        const int gestures = row().isLinked() ? 4 : 2;
        EXPECT_TRUE (pumpUntil ([&] { return host.gestures.load() == gestures; })) << host.gestures.load();
        settle();
    };

    burst (0.2f, 4);
    EXPECT_NEAR (value ("outMidQA"), std::exp2 (0.8f), 1.0e-3f);
    EXPECT_EQ (processor.undoSteps(), undoSteps + 1);

    burst (-0.2f, 2);
    EXPECT_NEAR (value ("outMidQA"), std::exp2 (0.4f), 1.0e-3f);
    EXPECT_EQ (processor.undoSteps(), undoSteps + 2) << "two bursts apart, two steps";

    processor.undo();
    EXPECT_NEAR (value ("outMidQA"), std::exp2 (0.8f), 1.0e-3f) << "one undo takes back the whole burst";

    // Over empty graph the wheel does nothing.
    const auto steps = processor.undoSteps();
    kelm::test::wheelMouse (*editor, at ({ 400, 60 }), 0.2f);
    settle();
    EXPECT_NEAR (value ("outMidQA"), std::exp2 (0.8f), 1.0e-3f);
    EXPECT_EQ (processor.undoSteps(), steps);
}

//==============================================================================
TEST_F (GraphMouse, ArrowKeysNudgeTheLastGrabbedHandleOneUndoStepEach)
{
    set ("outMidFA", 1000.0f);
    set ("outMidGA", 0.0f);
    settle();
    bringToFront();
    auto* peer = editor->getPeer();
    const juce::KeyPress right (juce::KeyPress::rightKey);
    EXPECT_FALSE (peer->handleKeyPress (right)) << "no handle grabbed yet: the host gets the key";

    // A click on the bell grabs it, moves nothing and gives the window the focus.
    const auto bell = handles().bell;
    move (bell);
    kelm::test::pressMouse (*editor, at (bell));
    kelm::test::releaseMouse (*editor, at (bell));
    settle();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());
    const auto undoSteps = processor.undoSteps();

    EXPECT_TRUE (peer->handleKeyPress (right));
    settle();
    EXPECT_NEAR (value ("outMidFA"), 1000.0f * std::exp2 (1.0f / 12.0f), 0.5f);
    EXPECT_EQ (processor.undoSteps(), undoSteps + 1);

    EXPECT_TRUE (
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    settle();
    EXPECT_NEAR (value ("outMidGA"), 0.05f, 1.0e-3f) << "shift: a tenth of a step";
    EXPECT_EQ (processor.undoSteps(), undoSteps + 2) << "each press its own step";

    processor.undo();
    EXPECT_NEAR (value ("outMidGA"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (value ("outMidFA"), 1000.0f * std::exp2 (1.0f / 12.0f), 0.5f);
}

//==============================================================================
struct ResetRow
{
    const char* name;
    bool modeX;
    std::function<juce::Point<int> (const kelm::edit::Handles&)> where;
    std::vector<const char*> reset, kept;
};

class DoubleClick : public GraphMouse, public testing::WithParamInterface<ResetRow>
{
};

TEST_P (DoubleClick, ResetsTheFilterUnderThePointerOnly)
{
    const auto& r = GetParam();
    // None of them a default.
    const std::map<std::string, float> values{
        { "outHpA", 100.0f },         { "outHpQA", 1.0f },         { "outLpA", 8000.0f },
        { "outLpQA", 1.5f },          { "outMidFA", 1000.0f },     { "outMidGA", 4.0f },
        { "outMidQA", 2.0f },         { "outBassTiltFA", 200.0f }, { "outBassTiltGA", 3.0f },
        { "outTrebTiltFA", 5000.0f }, { "outTrebTiltGA", -3.0f },
    };
    for (const auto& [id, v] : values)
        set (id, v);
    set ("outEqModeXA", r.modeX ? 1.0f : 0.0f);
    settle();

    const auto undoSteps = processor.undoSteps();
    kelm::test::doubleClickMouse (*editor, at (r.where (handles())));
    EXPECT_EQ (processor.undoSteps(), undoSteps + 1) << "the clicks move nothing, the reset is one edit";

    for (const auto* id : r.reset)
    {
        const auto& entry = kelm::parameterTable()[static_cast<size_t> (
            processor.parameterState().getParameter (id)->getParameterIndex())];
        EXPECT_EQ (value (id), entry.defaultValue) << id << ": exactly the default";
    }
    for (const auto* id : r.kept)
        EXPECT_NEAR (value (id), values.at (id), 1.0e-3f * std::abs (values.at (id))) << id;
}

INSTANTIATE_TEST_SUITE_P (
    Spots, DoubleClick,
    testing::Values (ResetRow{ "EmptyGraph",
                               false,
                               [] (const kelm::edit::Handles&) { return juce::Point<int> (400, 60); },
                               { "outMidFA", "outMidGA", "outMidQA" },
                               { "outHpA", "outLpA", "outLpQA" } },
                     ResetRow{ "LowPass",
                               false,
                               [] (const kelm::edit::Handles& h) { return h.lowPass; },
                               { "outLpA", "outLpQA" },
                               { "outHpA", "outMidFA", "outMidGA" } },
                     ResetRow{ "TrebleTilt",
                               true,
                               [] (const kelm::edit::Handles& h) { return h.trebleTilt; },
                               { "outTrebTiltFA", "outTrebTiltGA" },
                               { "outBassTiltFA", "outMidFA", "outLpA" } }),
    [] (const testing::TestParamInfo<ResetRow>& spot) { return std::string (spot.param.name); });

//==============================================================================
TEST_F (GraphMouse, RightClickOpensTheMenuOverTheGraphOnlyAndGrabsNothing)
{
    set ("outHpA", 100.0f);
    settle();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // On a handle: the menu, and the handle stays where it is.
    const auto hp = handles().highPass;
    move (hp);
    kelm::test::pressMouse (*editor, at (hp), right);
    EXPECT_NE (findMenuWindow(), nullptr);
    EXPECT_FALSE (row().isDraggingForTooltip());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    kelm::test::releaseMouse (*editor, at (hp));
    EXPECT_FLOAT_EQ (value ("outHpA"), 100.0f);
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }));

    // Outside the graph: none. The menu would be on the desktop as soon as the press is.
    for (const auto spot : { rightColumnGap, tabStripGap })
    {
        move (spot);
        kelm::test::pressMouse (*editor, at (spot), right);
        EXPECT_EQ (findMenuWindow(), nullptr) << spot.toString();
        kelm::test::releaseMouse (*editor, at (spot));
    }
}

TEST_F (GraphMouse, MenuChoicesPickTheSpectraAndCopyTheChannels)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    /** Opens the menu at a spot of empty graph and picks the item `fromBottom` places up
        from the end with the up key, which lands on the last item first whether or not the
        pointer highlighted one. Each choice uses its own spot, so that two never make a
        double-click. */
    const auto choose = [&] (juce::Point<int> spot, int fromBottom)
    {
        ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }));
        move (spot);
        kelm::test::pressMouse (*editor, at (spot), right);
        auto* menu = findMenuWindow();
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i < fromBottom; ++i)
            menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        kelm::test::releaseMouse (*editor, at (spot));
    };

    // "display both", above "display off".
    choose ({ 400, 60 }, 2);
    EXPECT_TRUE (pumpUntil ([this] { return row().showInputSpectrum && row().showOutputSpectrum; }));

    // "Copy Ch L ==> Ch R", the first of six, with the channels apart.
    row().controls().linkButton.triggerClick();
    settle();
    ASSERT_FALSE (row().isLinked());
    set ("outMidGA", 5.0f);
    set ("outMidGB", -5.0f);
    choose ({ 450, 60 }, 6);
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (value ("outMidGB") - 5.0f) < 1.0e-3f; }));
    EXPECT_FLOAT_EQ (value ("outMidGA"), 5.0f);
}

//==============================================================================
TEST_F (GraphMouse, HandlesShowTheirValuesInTheTooltip)
{
    set ("outHpA", 120.0f);
    set ("outHpQA", 0.707f);
    set ("outMidFA", 1000.0f);
    settle();
    bringToFront();

    move (handles().highPass);
    EXPECT_EQ (editor->tooltipWindow.getTipFor (row()),
               juce::String::fromUTF8 ("HP: 120 Hz    Q: 0.71    (drag ↔ freq, ↕ Q)"));

    const juce::Point<int> emptyGraph{ 400, 60 };
    move (emptyGraph);
    EXPECT_EQ (editor->tooltipWindow.getTipFor (row()), juce::String()) << "the read-out instead";

    // A press on empty graph grabs nothing, so no tip while the button is held.
    kelm::test::pressMouse (*editor, at (emptyGraph));
    EXPECT_FALSE (row().isDraggingForTooltip());
    EXPECT_EQ (editor->tooltipWindow.getTipFor (row()), juce::String());
    kelm::test::releaseMouse (*editor, at (emptyGraph));
}

TEST_F (GraphMouse, TheReadOutRepaintsOnlyWhileItMoves)
{
    set ("outHpA", 40.0f);
    set ("outHpQA", 0.707f);
    set ("outMidFA", 5000.0f);
    set ("outMidGA", 0.0f);
    settle();

    PaintCounter graphCover, sentinel;
    editor->addAndMakeVisible (graphCover);
    editor->addAndMakeVisible (sentinel);
    graphCover.setBounds (editor->getLocalArea (
        &row(), kelm::graph::layoutForPanel (row().getWidth(), row().getHeight()).cell()));
    sentinel.setBounds (0, 0, 8, 8);

    // The paints of the graph a move to `editorPoint` causes: every repaint asked for
    // before the sentinel's is painted no later than the sentinel.
    const auto graphPaintsAfter = [&] (juce::Point<int> editorPoint)
    {
        settle();
        graphCover.paints = 0;
        kelm::test::moveMouse (*editor, editorPoint);
        const auto before = sentinel.paints;
        sentinel.repaint();
        EXPECT_TRUE (pumpUntil ([&] { return sentinel.paints > before; }));
        return graphCover.paints;
    };

    // 200 Hz and +3 dB: a decade and 3 dB from the plot's left end and the 0 dB line.
    const juce::Point<int> emptyGraph{ 68 + pixelsPerDecade, 260 - pixelsPer3Db };
    EXPECT_GT (graphPaintsAfter (at (emptyGraph)), 0);
    EXPECT_TRUE (row().hoverActive);
    EXPECT_EQ (row().hoverPos, emptyGraph);
    EXPECT_NEAR (row().hoverFreq, 200.0f, 0.01f);
    EXPECT_NEAR (row().hoverDb, 3.0f, 1.0e-4f);

    EXPECT_GT (graphPaintsAfter (at (emptyGraph + juce::Point<int> (10, 0))), 0) << "the read-out moved";

    const auto hp = handles().highPass;
    EXPECT_GT (graphPaintsAfter (at (hp)), 0) << "the read-out went off";
    EXPECT_FALSE (row().hoverActive);
    EXPECT_EQ (graphPaintsAfter (at (hp + juce::Point<int> (3, 0))), 0) << "over a handle, nothing moves";
    EXPECT_EQ (graphPaintsAfter (at (rightColumnGap)), 0) << "outside the graph, nothing moves";

    EXPECT_GT (graphPaintsAfter (at (emptyGraph)), 0);
    EXPECT_GT (graphPaintsAfter ({ -20, -20 }), 0) << "leaving the window switches it off";
    EXPECT_FALSE (row().hoverActive);
}
//==============================================================================
// Typing a handle's values: over a handle the graph's menu opens a dialog for them.

TEST_F (GraphMouse, OnlyAHandleOfTheEditedModeOffersToTypeItsValues)
{
    // Clear of the bell's bar ends, which at the defaults lie over the bass tilt.
    set ("outHpA", 100.0f);
    set ("outBassTiltFA", 100.0f);
    settle();
    const struct
    {
        const char* situation;
        bool modeX;
        std::function<juce::Point<int> (const kelm::edit::Handles&)> spot;
        const char* firstItem;
    } rows[] = {
        { "empty graph", false, [] (const kelm::edit::Handles&) { return juce::Point<int> (400, 60); },
          "Copy Ch L ==> Ch R" },
        { "the high-pass", false, [] (const kelm::edit::Handles& h) { return h.highPass; },
          "Edit High-Pass values..." },
        { "a bell bar end", false,
          [] (const kelm::edit::Handles& h) { return h.bell + juce::Point<int> ((int) h.bellQSpread, 0); },
          editBell },
        { "the bass tilt", true, [] (const kelm::edit::Handles& h) { return h.bassTilt; },
          "Edit Bass Tilt values..." },
    };
    for (const auto& r : rows)
    {
        set ("outEqModeXA", r.modeX ? 1.0f : 0.0f);
        settle();
        const auto spot = r.spot (handles());
        auto* menu = openMenuAt (spot);
        ASSERT_NE (menu, nullptr) << r.situation;
        const auto texts = kelm::test::menuItemTexts (*menu);
        EXPECT_EQ (texts[0], juce::String (r.firstItem)) << r.situation;
        EXPECT_EQ (texts.size(), juce::String (r.firstItem).startsWith ("Edit") ? 7 : 6) << r.situation;
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        kelm::test::releaseMouse (*editor, at (spot));
    }
}

/** The bell's values typed in its dialog, the button pressed, and what the parameters then
    hold. */
struct TypedRow
{
    const char* name;
    const char *frequency, *gain, *q; // UTF-8
    const char* button;
    float midF, midG, midQ;
    size_t undoSteps;
};

class TypedValues : public GraphMouse, public testing::WithParamInterface<TypedRow>
{
};

TEST_P (TypedValues, AreWrittenAsOneUndoStepThatTheLinkFollows)
{
    const auto& r = GetParam();
    setLinkedBell();
    const auto undoSteps = processor.undoSteps();

    auto* dialog = openBellDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("Frequency"), "1.00 kHz") << "as the read-out shows them";
    EXPECT_EQ (dialog->getTextEditorContents ("Gain"), "+0.0 dB");
    EXPECT_EQ (dialog->getTextEditorContents ("Q"), "0.71");
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto bounds = dialog->getScreenBounds();
    EXPECT_EQ (bounds, kelm::widgets::dialogPlacement (editor->getScreenBounds(), display->userArea,
                                                       { bounds.getWidth(), bounds.getHeight() }))
        << "centred on the editor, on screen";

    type (*dialog, { r.frequency, r.gain, r.q });
    click (*dialog, r.button);
    ASSERT_TRUE (pumpUntil ([] { return kelm::test::findAlertWindow (bellDialog) == nullptr; }));
    settle();

    for (const auto* channel : { "A", "B" })
    {
        const juce::String c (channel);
        EXPECT_NEAR (value ("outMidF" + c), r.midF, r.midF * 1.0e-4f) << c;
        EXPECT_NEAR (value ("outMidG" + c), r.midG, 1.0e-4f) << c;
        EXPECT_NEAR (value ("outMidQ" + c), r.midQ, 1.0e-4f) << c;
    }
    EXPECT_EQ (processor.undoSteps(), undoSteps + r.undoSteps);
    if (r.undoSteps == 0)
        return;

    processor.undo();
    for (const auto* channel : { "A", "B" })
    {
        const juce::String c (channel);
        EXPECT_FLOAT_EQ (value ("outMidF" + c), 1000.0f) << c;
        EXPECT_FLOAT_EQ (value ("outMidG" + c), 0.0f) << c;
        EXPECT_NEAR (value ("outMidQ" + c), bellQ, 1.0e-6f) << c;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Bell, TypedValues,
    testing::Values (TypedRow{ "Typed", "2k", "-3 dB", "2", "OK", 2000.0f, -3.0f, 2.0f, 1 },
                     TypedRow{ "UnitsAndSigns", "500 Hz",
                               "\xe2\x88\x92"
                               "4.5dB",
                               "Q 0.5", "OK", 500.0f, -4.5f, 0.5f, 1 },
                     TypedRow{ "Clamped", "30 kHz", "+20", "0.1", "OK", 20000.0f, 12.0f, 0.3f, 1 },
                     TypedRow{ "OneField", "1.00 kHz", "+0.0 dB", "4", "OK", 1000.0f, 0.0f, 4.0f, 1 },
                     // The shown Q is rounded: left as it is, it is not written.
                     TypedRow{ "Untouched", "1.00 kHz", "+0.0 dB", "0.71", "OK", 1000.0f, 0.0f, bellQ, 0 },
                     TypedRow{ "SameValues", "1000", "0", "0.707", "OK", 1000.0f, 0.0f, bellQ, 0 },
                     TypedRow{ "Cancelled", "2k", "-3", "2", "Cancel", 1000.0f, 0.0f, bellQ, 0 }),
    [] (const testing::TestParamInfo<TypedRow>& row) { return std::string (row.param.name); });

TEST_F (GraphMouse, BadTextKeepsTheDialogOpenSayingWhyAndChangesNothing)
{
    setLinkedBell();
    const auto undoSteps = processor.undoSteps();
    auto* dialog = openBellDialog();
    ASSERT_NE (dialog, nullptr);

    const struct
    {
        const char *frequency, *gain, *q;
        const char* message;
    } rows[] = {
        { "3 dB", "-3", "2", "Frequency: in Hz or kHz only, like 2k or 2000 Hz" },
        { "2k", "2k", "2", "Gain: in dB only, like -3 or +4.5 dB" },
        { "2k", "-3", "", "Q: empty; type a number, like 0.7 or 2" },
        { "inf", "-3", "2", "Frequency: type a number, like 2k or 2000 Hz" },
    };
    for (const auto& r : rows)
    {
        type (*dialog, { r.frequency, r.gain, r.q });
        click (*dialog, "OK");
        EXPECT_TRUE (pumpUntil ([&] { return kelm::test::alertMessage (*dialog) == r.message; }))
            << kelm::test::alertMessage (*dialog);
        ASSERT_EQ (kelm::test::findAlertWindow (bellDialog), dialog) << "still open";
        EXPECT_EQ (dialog->getTextEditorContents ("Gain"), r.gain) << "with the user's text";
        EXPECT_FLOAT_EQ (value ("outMidFA"), 1000.0f) << r.message;
        EXPECT_FLOAT_EQ (value ("outMidGA"), 0.0f) << r.message;
        EXPECT_NEAR (value ("outMidQA"), bellQ, 1.0e-6f) << r.message;
        EXPECT_EQ (processor.undoSteps(), undoSteps) << r.message;
    }

    // Corrected, it is written.
    type (*dialog, { "2k", "-3", "2" });
    click (*dialog, "OK");
    ASSERT_TRUE (pumpUntil ([] { return kelm::test::findAlertWindow (bellDialog) == nullptr; }));
    settle();
    EXPECT_NEAR (value ("outMidFA"), 2000.0f, 0.2f);
    EXPECT_FLOAT_EQ (value ("outMidGA"), -3.0f);
    EXPECT_FLOAT_EQ (value ("outMidQA"), 2.0f);
    EXPECT_EQ (processor.undoSteps(), undoSteps + 1);
}

TEST_F (GraphMouse, TheDialogOutlivingTheEditorWritesNothing)
{
    setLinkedBell();
    auto* dialog = openBellDialog();
    ASSERT_NE (dialog, nullptr);
    type (*dialog, { "2k", "-3", "2" });
    editor.reset();
    settle();

    click (*dialog, "OK");
    ASSERT_TRUE (pumpUntil ([] { return kelm::test::findAlertWindow (bellDialog) == nullptr; }));
    EXPECT_FLOAT_EQ (value ("outMidFA"), 1000.0f);
    EXPECT_FLOAT_EQ (value ("outMidGA"), 0.0f);
}

// A move over empty graph repaints the read-out's old and new boxes, not the panel.
TEST_F (GraphMouse, AMoveRepaintsOnlyWhereTheReadOutWasAndIs)
{
    set ("outHpA", 40.0f);
    set ("outMidFA", 5000.0f);
    set ("outMidGA", 0.0f);
    settle();
    auto& recorder = kelm::test::RepaintRecorder::install (row());
    const auto layout = kelm::graph::layoutForPanel (row().getWidth(), row().getHeight());
    const auto areaOf = [&] (juce::Point<int> pointer)
    {
        return kelm::panel::GraphPainter::readoutArea (
            layout, kelm::graph::readoutText (row().hoverFreq, row().hoverDb), pointer);
    };
    const auto pixels = [] (const juce::RectangleList<int>& region)
    {
        juce::int64 sum = 0;
        for (const auto& r : region)
            sum += static_cast<juce::int64> (r.getWidth()) * r.getHeight();
        return sum;
    };
    const auto panelPixels = static_cast<juce::int64> (row().getWidth()) * row().getHeight();

    const juce::Point<int> emptyGraph{ 68 + pixelsPerDecade, 260 - pixelsPer3Db };
    const auto step = juce::Point<int> (10, 0);
    // Away from the graph first, so that no read-out is left from where the pointer was.
    kelm::test::moveMouse (*editor, at (rightColumnGap));
    ASSERT_FALSE (row().hoverActive);
    settle();
    recorder.clear();
    kelm::test::moveMouse (*editor, at (emptyGraph));
    ASSERT_TRUE (row().hoverActive);
    const auto first = areaOf (emptyGraph);
    EXPECT_TRUE (recorder.region().containsRectangle (first)) << first.toString();
    EXPECT_EQ (recorder.region().getBounds(), first);

    recorder.clear();
    kelm::test::moveMouse (*editor, at (emptyGraph + step));
    const auto second = areaOf (emptyGraph + step);
    EXPECT_TRUE (recorder.region().containsRectangle (first));
    EXPECT_TRUE (recorder.region().containsRectangle (second));
    EXPECT_EQ (recorder.region().getBounds(), first.getUnion (second));
    EXPECT_FALSE (recorder.wholeComponentRequested());
    EXPECT_LT (pixels (recorder.region()) * 50, panelPixels) << "under 2 % of the panel";

    // Onto a handle the read-out goes: only its last box is painted again.
    recorder.clear();
    kelm::test::moveMouse (*editor, at (handles().highPass));
    EXPECT_FALSE (row().hoverActive);
    EXPECT_EQ (recorder.region().getBounds(), second);

    row().setCachedComponentImage (nullptr);
}
} // namespace
