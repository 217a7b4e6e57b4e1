/*
 * Tests what the EQ panel writes to the processor's parameters and when. HostProbe listens on
 * every parameter and counts value changes, gesture starts and ends, and values that arrive while
 * no gesture of that parameter is open. Each test builds the probe only after its setup, so only
 * the action under test is counted. ChangesFromElsewhere brings new values in six ways and checks
 * that the panel writes nothing in reply. renderAutomated checks that automation renders bit for
 * bit alike with the editor closed or open. UserEdits and Resets drive edits through the open
 * editor and check that each is one gesture and one undo step, and that resets store exact
 * defaults.
 */
#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "editor/panel/GraphEditing.h"
#include "editor/prefs/EditorPrefs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// What the EQ panel writes, and when: never by itself (opening, presets, undo, redo, state
// restores and host automation change what it shows, not the sound), and every edit the
// user makes in it as one host gesture and so one undo step.

namespace
{
using kelm::test::pumpUntil;
using kelm::test::settle;

// Gives the ID of one strip parameter on channel 0 or 1, so loops can step through StripParam by
// index.
juce::String idOf (kelm::StripParam param, int channel)
{
    return kelm::stripParamId (param, channel);
}

/** Real values for the thirteen parameters of a channel, in host order. */
using Strip = std::array<float, kelm::numStripParams>;

// hp, hpQ, midF, midG, midQ, lp, lpQ, delta, bassTiltF, bassTiltG, trebTiltF, trebTiltG, eqModeX
const Strip stripStart{ 40.0f, 1.2f,   1000.0f, 3.0f,    1.5f,  12000.0f, 0.9f,
                        1.0f,  150.0f, 2.0f,    5000.0f, -3.0f, 1.0f };
// Differs from stripStart in every entry, so a value copied across the channels shows up in
// expectStrip.
const Strip stripOther{ 90.0f, 2.5f,   3000.0f, -4.0f,   4.0f, 9000.0f, 1.6f,
                        2.0f,  320.0f, -2.5f,   7000.0f, 1.0f, 0.0f };
// The two incoming strips differ from each other in every entry except delta, which is 2.0 on
// both, and from stripStart in every entry, so a leftover start value or a value copied across
// channels is caught.
const Strip stripIncomingA{ 60.0f, 0.8f,   2000.0f, 5.0f,    2.0f, 15000.0f, 1.1f,
                            2.0f,  200.0f, 4.0f,    3000.0f, 2.0f, 0.0f };
const Strip stripIncomingB{ 25.0f, 3.0f,   500.0f, -6.0f,   0.9f,  6000.0f, 2.0f,
                            2.0f,  400.0f, -1.0f,  9000.0f, -4.0f, 1.0f };

/** Counts what reaches the host through every parameter of a processor, and whether any
    value arrived outside a gesture of its parameter. */
struct HostProbe final : juce::AudioProcessorParameter::Listener
{
    // `open` holds one gesture depth per parameter index, sized to the processor's parameter list,
    // so both callbacks can index it directly. The probe registers on every parameter and
    // unregisters in its destructor, so it lives as a local inside each test, after the processor.
    explicit HostProbe (juce::AudioProcessor& p)
        : processor (p)
        , open (static_cast<size_t> (p.getParameters().size()))
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~HostProbe() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Every change counts. It also counts as outside a gesture when no gesture of that same
    // parameter is open: a write to outMidGB while only outMidGA's gesture is open still counts.
    void parameterValueChanged (int index, float) override
    {
        ++changes;
        if (open[static_cast<size_t> (index)] == 0)
            ++changesOutsideGestures;
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        // A depth rather than a flag keeps nested starts on one parameter balanced. starts and
        // ends are totals over all parameters, which the tests compare for balance.
        open[static_cast<size_t> (index)] += starting ? 1 : -1;
        ++(starting ? starts : ends);
    }

    juce::AudioProcessor& processor;
    std::vector<int> open;
    // The counters are atomic because listener callbacks run on whichever thread sets the value,
    // such as the std::thread of the hostThread arrival.
    std::atomic<int> changes{ 0 }, changesOutsideGestures{ 0 }, starts{ 0 }, ends{ 0 };
};

/** A processor with its whole editor in a window at scale 1. */
class PanelWrites : public kelm::test::ProcessorTest
{
protected:
    // Stores a UI scale of 1.0 before any editor opens, so editor positions match the panel's own
    // coordinates.
    void SetUp() override { kelm::storePref (kelm::getAppPrefs(), kelm::prefKeys::uiScale, 1.0); }

    // A test that stops between a press and a release leaves a button held in the global
    // ModifierKeys. Releasing it through the editor and then clearing the keys keeps that state
    // from reaching the next test. The editor is destroyed before settle runs what is still
    // queued.
    void TearDown() override
    {
        if (editor != nullptr && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            kelm::test::releaseMouse (*editor, {});
        juce::ModifierKeys::currentModifiers = {};
        editor.reset();
        settle();
    }

    // If the editor fails to open, the assertion returns from this helper.
    void openEditor()
    {
        editor = kelm::test::openQuietEditor (processor);
        ASSERT_NE (editor, nullptr);
    }

    // The editor's EQ panel, through which the tests reach its controls and its link and M/S
    // state.
    OutFilterRow& row() { return editor->outFilterRow; }

    // Relies on Strip entries following StripParam's order, the host order listed above.
    void writeStrip (int channel, const Strip& values)
    {
        for (int i = 0; i < kelm::numStripParams; ++i)
            set (idOf (static_cast<kelm::StripParam> (i), channel), values[static_cast<size_t> (i)]);
    }

    /** Every parameter's stored value, by ID. */
    std::map<std::string, float> allValues()
    {
        // Keyed by std::string so that two snapshots compare with ==. This proves that nothing
        // changed anywhere, not only in the strips.
        std::map<std::string, float> values;
        for (const auto& entry : kelm::parameterTable())
            values[entry.id] = value (entry.id);
        return values;
    }

    /** The channel holds these values, as near as the parameters' float conversions
        allow; a copy from the other channel or an old value written back is far off. */
    void expectStrip (int channel, const Strip& expected)
    {
        for (int i = 0; i < kelm::numStripParams; ++i)
        {
            const auto id = idOf (static_cast<kelm::StripParam> (i), channel);
            const auto v = expected[static_cast<size_t> (i)];
            // The tolerance is relative with a floor of 1e-4. For example, 12000 Hz allows 1.2 and
            // 0.9 allows 0.0001.
            EXPECT_NEAR (value (id), v, 1.0e-4f * juce::jmax (1.0f, std::abs (v))) << id;
        }
    }

    // Owned by the fixture and reset in TearDown before settle.
    kelm::test::EditorPtr<KelmAudioProcessorEditor> editor;
};

//==============================================================================
enum class Arrival
{
    // The ways new values reach the processor. editorOpens brings nothing new and only checks that
    // opening writes nothing.
    editorOpens,
    presetLoad,
    undo,
    redo,
    stateRestore,
    hostThread
};

// One case: the route, whether the start state is in M/S, and whether B starts equal to A.
struct ArrivalRow
{
    Arrival arrival;
    bool midSide;
    bool linked;
};

std::string nameOf (const testing::TestParamInfo<ArrivalRow>& info)
{
    // Indexed by the enum's value, so it must keep Arrival's order. The result looks like
    // "UndoInMsLinked".
    static const char* const names[] = { "EditorOpens", "PresetLoad",   "Undo",
                                         "Redo",        "StateRestore", "HostThread" };
    return std::string (names[static_cast<int> (info.param.arrival)]) + (info.param.midSide ? "InMs" : "InLr")
           + (info.param.linked ? "Linked" : "Unlinked");
}

class ChangesFromElsewhere : public PanelWrites, public testing::WithParamInterface<ArrivalRow>
{
protected:
    /** The state the panel starts in: channel B equal to A when linked, apart otherwise. */
    void writeStart()
    {
        writeStrip (0, stripStart);
        // Linked means B starts equal to A. The panel shows the link only when M/S is also off, as
        // checked after opening.
        writeStrip (1, GetParam().linked ? stripStart : stripOther);
        set ("msMode", GetParam().midSide ? 1.0f : 0.0f);
    }

    /** The state that arrives: both channels new and apart, across L/R and M/S, each
        channel's delta a polarity flip. */
    void writeIncoming()
    {
        writeStrip (0, stripIncomingA);
        writeStrip (1, stripIncomingB);
        // msMode always flips relative to the start, so the test can wait for the panel's
        // isMidSide to change as the sign that the arrival reached it.
        set ("msMode", GetParam().midSide ? 0.0f : 1.0f);
    }
};

TEST_P (ChangesFromElsewhere, NeverMakeThePanelWrite)
{
    const auto& r = GetParam();
    constexpr int slot = 5;
    juce::MemoryBlock incomingState;

    // Prepare what will arrive, then the start state, in the order each way needs.
    switch (r.arrival)
    {
        case Arrival::editorOpens:
        case Arrival::hostThread:
            writeStart();
            break;
        case Arrival::presetLoad:
            writeIncoming();
            // The incoming state goes into the slot first and is then overwritten by the start, so
            // loadFromSlot brings it back later.
            processor.saveToSlot (slot);
            writeStart();
            break;
        case Arrival::undo:
            writeIncoming();
            // A snapshot of the incoming state sits under the start state, so the later undo
            // returns to it.
            processor.pushUndoSnapshot();
            writeStart();
            break;
        case Arrival::redo:
            writeStart();
            // The start is snapshotted, the incoming state written and then undone. The later redo
            // is expected to bring the incoming state back.
            processor.pushUndoSnapshot();
            writeIncoming();
            processor.undo();
            break;
        case Arrival::stateRestore:
            writeIncoming();
            // Serialises the incoming state before the start overwrites it.
            processor.getStateInformation (incomingState);
            writeStart();
            break;
    }
    // Lets queued work from the writes run before the baseline and the probe are taken.
    settle();

    const auto beforeOpening = allValues();
    // Built after the baseline and before opening, so it counts the editor's writes and every
    // write that follows.
    HostProbe host (processor);
    openEditor();
    EXPECT_EQ (row().isLinked(), r.linked && ! r.midSide) << "the link shows exactly while it holds";
    EXPECT_EQ (row().controls().linkButton.getToggleState(), row().isLinked());

    if (r.arrival == Arrival::editorOpens)
    {
        EXPECT_EQ (host.changes.load(), 0) << "opening writes nothing";
        EXPECT_EQ (allValues(), beforeOpening);
        expectStrip (0, stripStart);
        expectStrip (1, r.linked ? stripStart : stripOther);
        return;
    }

    switch (r.arrival)
    {
        case Arrival::presetLoad:
            processor.loadFromSlot (slot);
            break;
        case Arrival::undo:
            processor.undo();
            break;
        case Arrival::redo:
            processor.redo();
            break;
        case Arrival::stateRestore:
            processor.setStateInformation (incomingState.getData(),
                                           static_cast<int> (incomingState.getSize()));
            break;
        case Arrival::hostThread:
        {
            // Writes from a thread other than the message thread and joins, so the panel learns of
            // the values only through its own listeners and messages.
            std::thread hostThread ([this] { writeIncoming(); });
            hostThread.join();
            break;
        }
        case Arrival::editorOpens:
            break;
    }
    // Taken before any messages are pumped, so a reply written by the panel would differ from it.
    const auto arrived = allValues();
    // Waits until the panel shows the flipped M/S mode, which means it has caught up with the
    // arrival.
    ASSERT_TRUE (pumpUntil ([&] { return row().isMidSide() != r.midSide; }));
    settle();

    EXPECT_EQ (allValues(), arrived) << "the panel wrote nothing in reply";
    expectStrip (0, stripIncomingA);
    expectStrip (1, stripIncomingB);
    // Incoming A and B differ, so the link must be off whatever the start was.
    EXPECT_FALSE (row().isLinked()) << "the channels now differ";
    EXPECT_FALSE (row().controls().linkButton.getToggleState());
    // A polarity flip that arrives with M/S stays, and its button shows what plays.
    EXPECT_EQ (row().controls().deltaButtonA.getButtonText(), juce::String::fromUTF8 ("Ø"));
}

std::vector<ArrivalRow> allArrivals()
{
    // 6 routes × 2 modes × 2 link states give 24 cases.
    std::vector<ArrivalRow> rows;
    for (const auto arrival : { Arrival::editorOpens, Arrival::presetLoad, Arrival::undo, Arrival::redo,
                                Arrival::stateRestore, Arrival::hostThread })
        for (const bool midSide : { false, true })
            for (const bool linked : { false, true })
                rows.push_back ({ arrival, midSide, linked });
    return rows;
}

INSTANTIATE_TEST_SUITE_P (Arrivals, ChangesFromElsewhere, testing::ValuesIn (allArrivals()), nameOf);

//==============================================================================
/** Runs the same automated block sequence through a processor: bell and tilt of channel A
    moving block by block, and a switch to M/S and back. `between` runs after each block's
    automation, before the block. */
std::vector<float> renderAutomated (KelmAudioProcessor& processor, const std::function<void()>& between)
{
    constexpr int blockSize = 256, numBlocks = 24;
    // Both runs prepare alike, so the closed and open renders start from the same state.
    processor.prepareToPlay (48000.0, blockSize);

    // A fixed seed feeds the same noise to both runs, which the bit-for-bit comparison needs.
    juce::Random random (7);
    std::vector<float> output;
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        // Each block's automation comes from a separate thread, joined before the block. Bell
        // frequency rises by 200 Hz per block (200 at block 0, 4800 at block 23), gain cycles from
        // −4 to +4 dB, and the high-pass rises 10 Hz per block. M/S turns on at block 8 and off at
        // 16, and block 10 flips A's polarity.
        std::thread host (
            [&processor, block]
            {
                const auto write = [&processor] (const char* id, float real)
                {
                    auto* p = processor.parameterState().getParameter (id);
                    p->setValueNotifyingHost (p->convertTo0to1 (real));
                };
                write ("outMidFA", 200.0f * static_cast<float> (block + 1));
                write ("outMidGA", static_cast<float> (block % 9) - 4.0f);
                write ("outHpA", 20.0f + 10.0f * static_cast<float> (block));
                if (block == 8 || block == 16)
                    write ("msMode", block == 8 ? 1.0f : 0.0f);
                if (block == 10)
                    write ("outDeltaA", 2.0f);
            });
        host.join();
        // With the editor open this is settle, which lets the panel react before the block. Any
        // write the panel made would change the audio.
        between();

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        processor.processBlock (buffer, midi);
        // Appends channel 0 and then channel 1 for each block.
        for (int ch = 0; ch < 2; ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return output;
}

TEST_F (PanelWrites, AutomationSoundsTheSameWithTheEditorOpenOrClosed)
{
    // A separate processor that never gets an editor, used as the reference.
    KelmAudioProcessor closed;
    const auto reference = renderAutomated (closed, [] {});

    openEditor();
    // Automation moves only channel A, so the link must drop (checked at the end) without the
    // panel writing B to follow.
    ASSERT_TRUE (row().isLinked()) << "both channels start at their defaults";
    const auto withEditor = renderAutomated (processor, [] { settle(); });

    ASSERT_EQ (withEditor.size(), reference.size());
    // memcmp compares the exact bits, so even a rounding difference fails.
    EXPECT_EQ (std::memcmp (withEditor.data(), reference.data(), reference.size() * sizeof (float)), 0)
        << "bit for bit";
    EXPECT_FALSE (row().isLinked());
}

//==============================================================================
class UserEdits;

struct EditRow
{
    // Used as the generated test's name.
    const char* name;
    /** Puts the panel where the edit starts. */
    std::function<void (UserEdits&, OutFilterRow&)> prepare;
    /** The user's edit. */
    std::function<void (OutFilterRow&)> edit;
};

// Makes set and writeStrip public so that free prepare functions such as apart can call them
// through the fixture.
class UserEdits : public PanelWrites, public testing::WithParamInterface<EditRow>
{
public:
    using PanelWrites::set;
    using PanelWrites::writeStrip;
};

TEST_P (UserEdits, EachIsOneGestureAndOneUndoStep)
{
    const auto& r = GetParam();
    openEditor();
    // The prepare step's own writes happen before the baseline and the probe, so they are not
    // counted.
    r.prepare (*this, row());
    settle();

    const auto before = allValues();
    const auto steps = processor.undoSteps();
    HostProbe host (processor);

    r.edit (row());
    settle();

    EXPECT_NE (allValues(), before) << "the edit changed something";
    // Exactly one new undo step, however many parameters the edit touched.
    EXPECT_EQ (processor.undoSteps(), steps + 1);
    EXPECT_EQ (host.changesOutsideGestures.load(), 0) << "every write inside the edit's gesture";
    // Equal totals mean every gesture the edit opened was closed.
    EXPECT_EQ (host.starts.load(), host.ends.load());

    processor.undo();
    settle();
    EXPECT_EQ (allValues(), before) << "one undo takes the whole edit back";
}

void clickNow (juce::Button& button)
{
    // triggerClick delivers the click through the message loop, so settle runs it before anything
    // is checked.
    button.triggerClick();
    settle();
}

/** Unlinked, the channels apart and off their defaults. */
void apart (UserEdits& test, OutFilterRow& row)
{
    // Different strips and a moved mix put the state off its defaults with the link off.
    test.writeStrip (0, stripStart);
    test.writeStrip (1, stripOther);
    test.set ("mix", 0.3f);
    settle();
    ASSERT_FALSE (row.isLinked());
}

/** Linked, with channel B's own values saved by the link. */
void linkedApart (UserEdits& test, OutFilterRow& row)
{
    apart (test, row);
    // Linking from a state where the channels differ. The fixture's comment says the link saves
    // B's own values.
    clickNow (row.controls().linkButton);
    ASSERT_TRUE (row.isLinked());
}

void doubleClickKnob (KelmSlider& knob)
{
    const auto now = juce::Time::getCurrentTime();
    // Builds a two-click MouseEvent at the knob's origin and calls mouseDoubleClick directly,
    // without going through the desktop's mouse handling.
    knob.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                             0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, {}, now, 2, false));
}

INSTANTIATE_TEST_SUITE_P (
    Edits, UserEdits,
    testing::Values (
        EditRow{ "LinkOn", apart, [] (OutFilterRow& row) { clickNow (row.controls().linkButton); } },
        EditRow{ "LinkOff", linkedApart, [] (OutFilterRow& row) { clickNow (row.controls().linkButton); } },
        EditRow{ "LinkedDelta", linkedApart,
                 [] (OutFilterRow& row) { clickNow (row.controls().deltaButtonA); } },
        EditRow{ "LinkedMode", linkedApart,
                 [] (OutFilterRow& row) { clickNow (row.controls().eqModeButtonA); } },
        EditRow{ "MsOnClearingFlips",
                 [] (UserEdits& test, OutFilterRow& row)
                 {
                     linkedApart (test, row);
                     // Both channels are flipped before M/S goes on. Any change the click makes to
                     // them must fall inside the same single undo step.
                     test.set ("outDeltaA", 2.0f);
                     test.set ("outDeltaB", 2.0f);
                 },
                 [] (OutFilterRow& row) { clickNow (row.controls().msButton); } },
        EditRow{ "MsOffRelinking",
                 [] (UserEdits& test, OutFilterRow& row)
                 {
                     linkedApart (test, row);
                     clickNow (row.controls().msButton);
                     // Changing B's bell gain while in M/S makes the channels differ when M/S goes
                     // off again.
                     test.set ("outMidGB", -7.0f);
                 },
                 [] (OutFilterRow& row) { clickNow (row.controls().msButton); } },
        EditRow{ "TabReset", apart, [] (OutFilterRow& row) { row.controls().tabB.onDoubleClick(); } },
        EditRow{ "LinkReset", linkedApart,
                 [] (OutFilterRow& row) { row.controls().linkButton.onDoubleClick(); } },
        EditRow{ "BellTrioLinked", linkedApart, [] (OutFilterRow& row) { row.resetBellTrio (0); } },
        EditRow{ "CopyChannel", apart, [] (OutFilterRow& row) { row.copyChannelParams (1, 0); } },
        EditRow{ "MixKnobReset", apart,
                 [] (OutFilterRow& row) { doubleClickKnob (row.controls().mixSlider); } }),
    [] (const testing::TestParamInfo<EditRow>& edit) { return std::string (edit.param.name); });

//==============================================================================
TEST_F (PanelWrites, ALinkedDragIsOneStepForBothChannelsAndAStillClickNone)
{
    openEditor();
    ASSERT_TRUE (row().isLinked());
    // The bell handle in panel coordinates. `at` maps points into the editor, whose coordinates
    // the mouse helpers take.
    const auto bell = kelm::test::channelAHandles (row(), processor).bell;
    const auto at = [this] (juce::Point<int> p) { return editor->getLocalPoint (&row(), p); };
    const auto before = allValues();
    const auto steps = processor.undoSteps();
    HostProbe host (processor);

    // A click on the handle moves nothing.
    kelm::test::pressMouse (*editor, at (bell));
    // A press and release at the same point must open no gesture at all.
    kelm::test::releaseMouse (*editor, at (bell));
    settle();
    EXPECT_EQ (host.starts.load(), 0);
    EXPECT_EQ (processor.undoSteps(), steps);
    EXPECT_EQ (allValues(), before);

    // 120 px right and 60 px up, reached in four equal steps: the first lands at (+30, −15) and
    // the last on the target.
    const auto target = bell + juce::Point<int> (120, -60);
    kelm::test::pressMouse (*editor, at (bell));
    for (int step = 1; step <= 4; ++step)
        kelm::test::dragMouse (*editor, at (bell + (target - bell) * step / 4));
    // Linked, the drag opens frequency and gain on both channels, and all four stay open until
    // release.
    EXPECT_EQ (host.starts.load(), 4) << "bell frequency and gain of both channels";
    EXPECT_EQ (host.ends.load(), 0) << "held until the release";
    kelm::test::releaseMouse (*editor, at (target));
    settle();

    EXPECT_EQ (host.ends.load(), 4);
    EXPECT_EQ (host.changesOutsideGestures.load(), 0);
    EXPECT_EQ (processor.undoSteps(), steps + 1);
    // Moving up raises the bell's gain above 2 dB.
    EXPECT_GT (value ("outMidGA"), 2.0f);
    EXPECT_EQ (value ("outMidFB"), value ("outMidFA"));
    EXPECT_EQ (value ("outMidGB"), value ("outMidGA"));
    EXPECT_TRUE (row().isLinked());

    processor.undo();
    settle();
    EXPECT_EQ (allValues(), before);
}

TEST_F (PanelWrites, DoubleClickingTheDisabledLinkDoesNothing)
{
    set ("outMidGA", 4.0f);
    set ("outMidGB", -4.0f);
    // M/S on with different gains leaves the link button disabled, and the double-click goes to
    // its centre.
    set ("msMode", 1.0f);
    openEditor();
    ASSERT_FALSE (row().controls().linkButton.isEnabled());
    const auto before = allValues();
    const auto steps = processor.undoSteps();

    kelm::test::doubleClickMouse (
        *editor, editor->getLocalPoint (&row(), row().controls().linkButton.getBounds().getCentre()));
    settle();

    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (processor.undoSteps(), steps);
}

//==============================================================================
struct ResetRoute
{
    // Used as the generated test's name.
    const char* name;
    std::function<void (OutFilterRow&)> reset;
    // The parameters the route must reset, checked on each listed channel.
    std::vector<kelm::StripParam> params;
    std::vector<int> channels;
};

class Resets : public PanelWrites, public testing::WithParamInterface<ResetRoute>
{
};

// Every strip parameter except delta, which these resets leave out of the check.
const std::vector<kelm::StripParam> filtersAndMode{ kelm::StripParam::hp,        kelm::StripParam::hpQ,
                                                    kelm::StripParam::midF,      kelm::StripParam::midG,
                                                    kelm::StripParam::midQ,      kelm::StripParam::lp,
                                                    kelm::StripParam::lpQ,       kelm::StripParam::bassTiltF,
                                                    kelm::StripParam::bassTiltG, kelm::StripParam::trebTiltF,
                                                    kelm::StripParam::trebTiltG, kelm::StripParam::eqModeX };

TEST_P (Resets, StoreExactlyTheDefaultsAndLeaveInitUnmodified)
{
    const auto& r = GetParam();
    // 250 Hz, the bass tilt's default, lies between two values the float parameter can
    // hold: a fresh state holds one, a reset the other. So it stays untouched here, and a
    // reset leaves a parameter at its default alone.
    const auto heldApart = [] (kelm::StripParam param) { return param == kelm::StripParam::bassTiltF; };
    // The snapshot is taken while the state is fresh, so isPresetModified compares against these
    // defaults.
    processor.captureCleanSnapshot(); // "Init", fresh
    std::map<juce::String, float> loaded;
    for (const auto channel : r.channels)
        for (const auto param : r.params)
        {
            const auto id = idOf (param, channel);
            // The value before the write is kept, so the held-apart bass tilt frequency can be
            // checked as unchanged.
            loaded[id] = value (id);
            if (! heldApart (param))
                set (id, stripStart[static_cast<size_t> (param)]);
        }
    openEditor();
    // The setup must really change the state, or the final check would prove nothing.
    ASSERT_TRUE (processor.isPresetModified());

    r.reset (row());
    settle();

    for (const auto channel : r.channels)
        for (const auto param : r.params)
        {
            const auto id = idOf (param, channel);
            // The parameter table is indexed by parameterIndex, which gives the default for this
            // parameter and channel.
            const auto& entry =
                kelm::parameterTable()[static_cast<size_t> (kelm::parameterIndex (param, channel))];
            EXPECT_EQ (value (id), heldApart (param) ? loaded[id] : entry.defaultValue) << id;
        }
    // After the reset the state matches Init again, so the preset no longer shows as modified.
    EXPECT_FALSE (processor.isPresetModified());
}

// The tabs reset one channel each, the link resets both, and the bell trio resets only B's bell
// frequency, gain and Q.
INSTANTIATE_TEST_SUITE_P (
    Routes, Resets,
    testing::Values (
        ResetRoute{
            "TabA", [] (OutFilterRow& row) { row.controls().tabA.onDoubleClick(); }, filtersAndMode, { 0 } },
        ResetRoute{
            "TabB", [] (OutFilterRow& row) { row.controls().tabB.onDoubleClick(); }, filtersAndMode, { 1 } },
        ResetRoute{ "Link",
                    [] (OutFilterRow& row) { row.controls().linkButton.onDoubleClick(); },
                    filtersAndMode,
                    { 0, 1 } },
        ResetRoute{ "BellTrio",
                    [] (OutFilterRow& row) { row.resetBellTrio (1); },
                    { kelm::StripParam::midF, kelm::StripParam::midG, kelm::StripParam::midQ },
                    { 1 } }),
    [] (const testing::TestParamInfo<ResetRoute>& route) { return std::string (route.param.name); });
} // namespace
