#include "BankScene.h"
#include "StateTestSupport.h"

#include <atomic>
#include <thread>

using namespace kelm;
using namespace kelm::test;

using HostThreads = StateFixture;

// Hosts save and restore from threads of their own while the user works in the editor.
// Neither side may block the other for good, and every state a host saves restores to
// exactly what was saved.
TEST_F (HostThreads, SaveAndRestoreWhileTheMessageThreadWorks)
{
    for (const int n : { 1, 2, 3 })
    {
        set ("outMidGA", static_cast<float> (n));
        processor.saveToSlot (n);
    }
    settle();

    KelmAudioProcessor verifier; // only the host thread calls it
    std::atomic<bool> done{ false };
    std::atomic<int> rounds{ 0 }, mismatches{ 0 };
    std::thread host (
        [&]
        {
            while (! done.load())
            {
                const auto blob = stateOf (processor);
                verifier.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
                if (stateOf (verifier) != blob)
                    ++mismatches;
                if (rounds % 4 == 0) // a restore of the project as it was a moment ago
                    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
                ++rounds;
            }
        });

    const auto preset = processor.slotToXmlString (2);
    for (int i = 0; (i < 200 || rounds.load() < 50) && i < 20000; ++i)
    {
        switch (i % 7)
        {
            case 0:
                processor.saveToSlot (1 + i % 3);
                break;
            case 1:
                processor.loadFromSlot (i % 4);
                break;
            case 2:
                gesture ("mix", static_cast<float> (i % 10) / 10.0f);
                break;
            case 3:
                processor.undo();
                break;
            case 4:
                processor.redo();
                break;
            case 5:
                processor.importSlotFromXmlString (4, preset);
                break;
            default:
                (void) processor.isPresetModified();
                pumpMessages (1);
                break;
        }
    }
    done.store (true);
    host.join();
    settle();

    EXPECT_GE (rounds.load(), 50);
    EXPECT_EQ (mismatches.load(), 0);
}
