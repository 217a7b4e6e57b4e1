#include "FuzzSupport.h"

// Any bytes handed to setStateInformation, as from a damaged or foreign project file:
// whatever the restore keeps must leave a processor that plays, saves a state that
// restores to itself, and serves every slot operation.

using namespace kelm::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    {
        KelmAudioProcessor processor;
        processor.setStateInformation (data, static_cast<int> (size));
        deliverPostedMessages();
        checkProcessor (processor);
        checkStateRoundTrip (processor);
        exerciseSlots (processor);
        processor.captureCleanSnapshot();
        require (! processor.isPresetModified(), "modified right after taking the clean snapshot");
    }
    deliverPostedMessages();
    return 0;
}
