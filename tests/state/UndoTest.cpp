/*
 * Checks the processor's undo history. A gesture, or gestures that overlap, make one step, and the
 * history keeps 50 steps. A new step clears redo. Slot loads are steps that also restore the slot
 * number, while saves, restores and paused edits record nothing. Gestures from another thread are
 * recorded once the message thread runs. ChangeCounter counts the change broadcasts, and
 * wholeState shows that an undo or redo with nothing to do changes nothing.
 */
#include "StateTestSupport.h"

#include <thread>

using namespace kelm;
using namespace kelm::test;

using UndoHistory = StateFixture;

TEST_F (UndoHistory, AGestureIsOneStepThatUndoAndRedoWalk)
{
    // set works without a gesture, so the starting value records no step.
    set ("outMidFA", 1000.0f);
    ChangeCounter changes (processor);
    gesture ("outMidFA", 2000.0f);
    EXPECT_EQ (processor.undoSteps(), 1u);
    EXPECT_EQ (changes.take(), 1);

    processor.undo();
    EXPECT_NEAR (raw ("outMidFA"), 1000.0f, 0.01f);
    EXPECT_EQ (processor.undoSteps(), 0u);
    EXPECT_EQ (processor.redoSteps(), 1u);
    EXPECT_EQ (changes.take(), 1);

    processor.redo();
    EXPECT_NEAR (raw ("outMidFA"), 2000.0f, 0.01f);
    EXPECT_EQ (processor.undoSteps(), 1u);
    EXPECT_EQ (processor.redoSteps(), 0u);
}

TEST_F (UndoHistory, OverlappingGesturesAreOneStepAndSuccessiveOnesTwo)
{
    auto* mode = processor.parameterState().getParameter ("msMode");
    auto* mix = processor.parameterState().getParameter ("mix");

    // One edit of two parameters: both gestures open before either value is written.
    mode->beginChangeGesture();
    mix->beginChangeGesture();
    mode->setValueNotifyingHost (1.0f);
    mix->setValueNotifyingHost (0.5f);
    mix->endChangeGesture();
    mode->endChangeGesture();
    // mix begins while msMode's gesture is still open, so both end up in one step.
    EXPECT_EQ (processor.undoSteps(), 1u);

    // Two edits, one after the other.
    gesture ("outMidFA", 2000.0f);
    gesture ("outMidGA", 3.0f);
    EXPECT_EQ (processor.undoSteps(), 3u);

    // Undoing the first edit takes both of its parameters back at once.
    processor.undo();
    processor.undo();
    processor.undo();
    // The three undos take back outMidGA, then outMidFA, then the combined step, which restores
    // both of its parameters.
    EXPECT_EQ (raw ("msMode"), 0.0f);
    EXPECT_EQ (raw ("mix"), 1.0f);
}

TEST_F (UndoHistory, KeepsTheLast50StepsAndANewStepClearsRedo)
{
    for (int i = 1; i <= 60; ++i)
        gesture ("outMidGB", static_cast<float> (i) * 0.1f);
    EXPECT_EQ (processor.undoSteps(), 50u);

    for (int i = 0; i < 50; ++i)
        processor.undo();
    // The gestures set 0.1 to 6.0. The ten oldest steps were dropped, so the 50 undos stop at the
    // value of gesture 10, 10 × 0.1 = 1.0.
    EXPECT_NEAR (raw ("outMidGB"), 1.0f, 1e-4f); // the value before the 11th gesture
    const auto before = wholeState (processor);
    ChangeCounter changes (processor);
    // Undo with an empty history changes nothing, sends no change message and leaves the 50 redo
    // steps in place.
    processor.undo();
    EXPECT_EQ (wholeState (processor), before);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (processor.redoSteps(), 50u);

    processor.redo();
    // The new gesture drops the 49 redo steps that remained after one redo.
    gesture ("mix", 0.5f);
    EXPECT_EQ (processor.redoSteps(), 0u);
    const auto afterGesture = wholeState (processor);
    processor.redo();
    EXPECT_EQ (wholeState (processor), afterGesture);
    // JUCE's ChangeBroadcaster merges changes sent before the loop runs into one callback, so the
    // redo and the gesture count once.
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (UndoHistory, SlotLoadsAreStepsThatRestoreTheSlotNumber)
{
    set ("outLpA", 8000.0f);
    processor.saveToSlot (2);
    set ("outLpA", 3000.0f);
    processor.saveToSlot (4);
    processor.loadFromSlot (2);
    // Only the load of slot 2 is a step.
    ASSERT_EQ (processor.undoSteps(), 1u); // the two saves recorded nothing
    set ("outLpA", 5000.0f);               // no gesture: no step

    processor.loadFromSlot (4);
    EXPECT_NEAR (raw ("outLpA"), 3000.0f, 0.01f);
    processor.undo();
    // Undoing the slot-4 load brings back the tree as it was just before that load, including the
    // unrecorded 5000, and also the slot number.
    EXPECT_NEAR (raw ("outLpA"), 5000.0f, 0.01f);
    EXPECT_EQ (processor.getCurrentSlot(), 2);
    processor.redo();
    EXPECT_EQ (processor.getCurrentSlot(), 4);

    processor.loadFromSlot (0); // slot 0 records a step as well
    // The loads of slots 2, 4 and 0 make three steps.
    EXPECT_EQ (processor.undoSteps(), 3u);
}

TEST_F (UndoHistory, UndoRestoresTheWholeTreeIncludingBypass)
{
    gesture ("bypass", 1.0f);
    gesture ("msMode", 1.0f);
    processor.undo();
    processor.undo();
    EXPECT_EQ (raw ("bypass"), 0.0f);
    EXPECT_EQ (raw ("msMode"), 0.0f);
}

TEST_F (UndoHistory, NothingIsRecordedWhileSuppressedOrByRestoresAndSaves)
{
    {
        // While the pause lives, neither the gesture nor the slot load records a step.
        const KelmAudioProcessor::UndoPause pause (processor);
        gesture ("mix", 0.2f);
        processor.loadFromSlot (0);
        EXPECT_EQ (processor.undoSteps(), 0u);
    }

    gesture ("mix", 0.3f);
    processor.undo();
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    processor.saveToSlot (1);
    EXPECT_EQ (processor.undoSteps(), 0u);
    // The state round trip and the slot save leave the redo step from the undo in place.
    EXPECT_EQ (processor.redoSteps(), 1u); // a restore neither records nor clears
}

TEST_F (UndoHistory, UndoNeitherRecordsNorTouchesTheCleanSnapshot)
{
    processor.saveToSlot (1);
    // Lets the posted clean snapshot of slot 1 be taken, so modification is judged against it.
    settle();
    gesture ("outHpQA", 2.0f);
    EXPECT_TRUE (processor.isPresetModified());
    processor.undo();
    // Returning to the saved values clears the modified flag, and the undo adds no step.
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (processor.undoSteps(), 0u);
}

// The step is recorded on the message thread, with the values from before the gesture
// even when the gesture has moved them by then.
TEST_F (UndoHistory, AGestureBegunOffTheMessageThreadIsRecordedThere)
{
    set ("mix", 0.5f);
    std::thread other (
        [this]
        {
            auto* mix = processor.parameterState().getParameter ("mix");
            mix->beginChangeGesture();
            mix->setValueNotifyingHost (0.9f);
            mix->endChangeGesture();
        });
    other.join();
    // The gesture has ended, but its step waits for the message thread.
    EXPECT_EQ (processor.undoSteps(), 0u);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return processor.undoSteps() == 1; }));
    processor.undo();
    // The undo restores the value from before the gesture, even though the gesture had already
    // written 0.9 when the step was recorded.
    EXPECT_EQ (raw ("mix"), 0.5f);
}
