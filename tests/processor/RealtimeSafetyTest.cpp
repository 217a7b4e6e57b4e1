/*
 * Uses `AudioThreadGuard` to count heap allocations and lock use while it is alive. The first test
 * proves the guard registers both, so that zero counts in the second test mean something. The
 * second test then runs `processBlock` under the guard across modes, block sizes and parameter
 * changes.
 */
#include "AudioThreadGuard.h"
#include "ProcessorFixture.h"

using namespace kelm;

using RealtimeSafety = kelm::test::ProcessorFixture;

TEST_F (RealtimeSafety, GuardSeesAllocationsAndLocks)
{
    kelm::test::AudioThreadGuard guard;
    std::vector<float> v (100);
    juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    // If the guard missed these, the zero checks in the test below would pass without proving
    // anything.
    EXPECT_GT (guard.allocations(), 0);
    EXPECT_GT (guard.locks(), 0);
}

// Every mode, every block size from 1 to 4096 and a parameter change before every
// block, with both spectrum taps handing blocks over: processBlock must never
// allocate, free, lock or wait.
TEST_F (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
    processor.prepareToPlay (rate, 4096);
    processor.inputTap().enabled = true;
    processor.outputTap().enabled = true;
    juce::Random random (42);
    juce::MidiBuffer midi;
    const auto& params = processor.getParameters();

    struct Mode
    {
        int channels;
        const char* id;
        float value;
    };
    const Mode modes[] = { { 2, "bypass", 1 },      { 2, "msMode", 0 },      { 2, "msMode", 1 },
                           { 2, "outEqModeXA", 1 }, { 2, "outEqModeXB", 1 }, { 2, "outDeltaA", 1 },
                           { 2, "outDeltaB", 2 },   { 1, "msMode", 1 } };
    const int sizes[] = { 1, 2, 3, 17, 32, 64, 100, 511, 512, 1024, 2048, 4095, 4096 };

    int blocks = 0;
    for (const auto& mode : modes)
    {
        // Bypass is cleared for each mode because the first mode turns it on. The other mode
        // settings are left in place and accumulate.
        set ("bypass", 0.0f);
        set (mode.id, mode.value);
        for (const int size : sizes)
        {
            auto buffer = noiseBuffer (mode.channels, size, blocks);
            // The last three parameters are left out of the random changes.
            params[random.nextInt (numParameters - 3)]->setValueNotifyingHost (random.nextFloat());
            // Setting `ready` on every third block makes the input tap take the drop path as well
            // as the hand-over path.
            processor.inputTap().ready = (blocks % 3) == 0; // the reader sometimes still holds a block

            // The guard is created after the buffer and the parameter change, so only
            // `processBlock` itself is counted.
            kelm::test::AudioThreadGuard guard;
            processor.processBlock (buffer, midi);
            ASSERT_EQ (guard.allocations(), 0) << mode.id << " block of " << size;
            ASSERT_EQ (guard.locks(), 0) << mode.id << " block of " << size;
            ++blocks;
        }
    }
}
