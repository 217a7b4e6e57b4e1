/*
 * Shared support for the fuzz targets. It installs an assertion hook that aborts on any JUCE
 * assertion except the listed tolerated ones, and sets JUCE up once per process. It also runs the
 * message queue dry between steps and provides checks that abort through require and fail, which
 * libFuzzer records as crashes. A target typically restores a state, calls deliverPostedMessages,
 * and then runs checkProcessor, checkStateRoundTrip, exerciseSlots or checkStoredAndReadBack. The
 * process-wide state is the static Juce object and one scratch file named after the process id.
 */
#include "FuzzSupport.h"

#include "state/StateDocuments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include <unistd.h>

namespace
{
/** JUCE assertions that data from outside may trigger and whose release behaviour is
    what Kelm relies on (the JUCE version is pinned by scripts/setup.sh). */
struct ToleratedAssertion
{
    // Matched against the end of the reported path, so the entry holds wherever the JUCE sources
    // sit.
    const char* file;
    // Must equal the reported line exactly; a different JUCE source moves it and the assertion
    // aborts again.
    int line;
};
// An assertion is tolerated only when both its line and its path suffix match one entry here.
constexpr ToleratedAssertion toleratedAssertions[]{
    // ValueTree::fromXml meets text content (as in <Slot>text<KelmState/></Slot>); a
    // release build leaves the text out, and Kelm's trees never hold text.
    { "juce_data_structures/values/juce_ValueTree.cpp", 1021 },
};

bool endsWith (const char* text, const char* suffix)
{
    // An empty suffix always matches, because the comparison then starts at the terminating zero.
    const auto length = std::strlen (text), suffixLength = std::strlen (suffix);
    return length >= suffixLength && std::strcmp (text + length - suffixLength, suffix) == 0;
}
} // namespace

extern "C" void kelmFuzzAssertionFailed (const char* file, int line)
{
    // Returning lets JUCE carry on with its release behaviour; every other assertion is printed
    // and aborts the run.
    for (const auto& tolerated : toleratedAssertions)
        if (line == tolerated.line && endsWith (file, tolerated.file))
            return;
    std::fprintf (stderr, "kelm-fuzz: JUCE assertion failed at %s:%d\n", file, line);
    std::abort();
}

namespace kelm::fuzz
{
namespace
{
/** Never started: while one timer exists, JUCE keeps its timer thread, which it would
    otherwise start and stop again with every processor. */
struct IdleTimer final : juce::Timer
{
    void timerCallback() override {}
};

// Members are destroyed in reverse order, so the timer goes before the initialiser shuts JUCE
// down.
struct Juce
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    IdleTimer timer;
};
} // namespace

void initialiseJuce()
{
    // The object sits on the heap, so only the atexit handler below destroys it, never static
    // destruction.
    static Juce* juce = nullptr;
    // Later calls do nothing, which makes this safe to call from every target's initialiser.
    if (juce != nullptr)
        return;
    juce = new Juce();

    // libFuzzer ends the process with exit(). JUCE has to shut down before its static
    // objects are destroyed, so a processor first brings them all into being, and the
    // shutdown is registered after them: exit() runs it before their destructors.
    {
        KelmAudioProcessor warmUp;
    }
    deliverPostedMessages();
    // The handler removes the scratch file while JUCE is still alive, then shuts JUCE down.
    std::atexit (
        []
        {
            scratchFile().deleteFile();
            delete juce;
            juce = nullptr;
        });
}

void deliverPostedMessages()
{
    // The queue is delivered in order, so once this marker runs, everything posted
    // before it has run too. Each pass delivers every message that is waiting.
    bool reached = false;
    // The lambda captures the local by reference, which holds because the loop below does not
    // return until it has run.
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    while (! reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "kelm-fuzz: %s\n", what);
    // The detail line is printed only when there is one, so short failures take a single line.
    if (detail.isNotEmpty())
        std::fprintf (stderr, "%s\n", detail.toRawUTF8());
    std::abort();
}

std::optional<juce::String> asText (const uint8_t* data, size_t size)
{
    const auto* chars = reinterpret_cast<const char*> (data);
    // Any byte sequence that is not valid UTF-8 yields no text at all, not a partly decoded
    // string.
    if (! juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (size)))
        return std::nullopt;
    return juce::String::fromUTF8 (chars, static_cast<int> (size));
}

juce::File scratchFile()
{
    // The process id keeps parallel fuzz jobs apart, e.g. pid 4242 writes kelm-fuzz-4242.xml in
    // the temp folder.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("kelm-fuzz-" + juce::String (static_cast<int> (::getpid())))
        .withFileExtension ("xml");
}

void writeScratchFile (const uint8_t* data, size_t size)
{
    require (scratchFile().replaceWithData (data, size), "cannot write the scratch file",
             scratchFile().getFullPathName());
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

std::unique_ptr<KelmAudioProcessor> makeFixtureProcessor()
{
    auto processor = std::make_unique<KelmAudioProcessor>();
    // The order matters: slot 3 is saved before mix moves, so only slot 9 holds mix at 0.25, and
    // the last save is to slot 9.
    processor->parameterState().getParameter ("outMidGA")->setValueNotifyingHost (0.8f);
    processor->saveToSlot (3);
    processor->renameSlot (3, "Warm");
    processor->parameterState().getParameter ("mix")->setValueNotifyingHost (0.25f);
    processor->saveToSlot (9);
    // Runs the calls the saves and renames posted, so the fixture is settled before a caller
    // inspects it.
    deliverPostedMessages();
    return processor;
}

bool hasBypassParam (const juce::ValueTree& parameters)
{
    // Looks at direct children only; a matching PARAM nested deeper is not found.
    for (const auto& child : parameters)
        if (child.hasType (stateIds::param) && child[stateIds::id].toString() == paramIds::bypass)
            return true;
    return false;
}

void checkProcessor (KelmAudioProcessor& processor)
{
    const auto bank = processor.bankSnapshot();
    require (bank.isValid() && bank.hasType (stateIds::presetBank), "the bank is not a PresetBank");
    const int current = processor.getCurrentSlot();
    // Slot 0 counts as valid here, as does numSlots itself.
    require (current >= 0 && current <= presets::numSlots, "current slot out of range",
             juce::String (current));
    for (const auto& child : bank)
        require (child.hasType (stateIds::slot), "the bank holds a child that is not a Slot",
                 child.getType().toString());

    const auto parameters = processor.parameterState().copyState();
    // The bank has to live apart from the parameter tree; a bank inside it fails the check.
    require (! parameters.getChildWithName (stateIds::presetBank).isValid(),
             "the parameter tree holds a PresetBank");

    for (auto* parameter : processor.getParameters())
    {
        // Every parameter must be a ranged one, or the check aborts before reading any values.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        require (ranged != nullptr, "a parameter without a range");
        const float normalised = ranged->getValue();
        const auto* raw = processor.parameterState().getRawParameterValue (ranged->getParameterID());
        const auto& range = ranged->getNormalisableRange();
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                 "normalised parameter value out of range",
                 ranged->getParameterID() + " = " + juce::String (normalised));
        // A parameter with no raw value becomes NaN, so the range check below fails for it instead
        // of dereferencing null.
        const float value = raw != nullptr ? raw->load() : std::numeric_limits<float>::quiet_NaN();
        require (std::isfinite (value) && value >= range.start && value <= range.end,
                 "parameter value out of range", ranged->getParameterID());
    }
}

namespace
{
/** The XML text inside a saved state, for messages. */
juce::String xmlOf (const juce::MemoryBlock& blob)
{
    // A blob no longer than its header has no text to show.
    if (blob.getSize() <= documents::stateBlobHeaderBytes)
        return "(no text)";
    // The length leaves out the header and the terminating zero; e.g. a blob of header plus 11
    // bytes gives 10 bytes of text.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData())
                                       + documents::stateBlobHeaderBytes,
                                   static_cast<int> (blob.getSize()) - documents::stateBlobHeaderBytes - 1);
}

void checkAudio (KelmAudioProcessor& processor)
{
    // One 64-sample block at 48 kHz is enough to see whether the loaded state drives the processor
    // to non-finite output.
    constexpr int blockSize = 64;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, std::sin (0.05f * static_cast<float> (i)));
        // The right channel steps between 1.0 on every seventh sample and -0.25 otherwise, giving
        // the processor sharp edges.
        buffer.setSample (1, i, i % 7 == 0 ? 1.0f : -0.25f);
    }
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            require (std::isfinite (buffer.getSample (ch, i)), "non-finite output after loading the state");
    processor.releaseResources();
}
} // namespace

void exerciseSlots (KelmAudioProcessor& processor)
{
    std::set<int> occupied;
    // Runs from -1 to numSlots + 1, so both out-of-range neighbours must behave like empty slots.
    for (int n = -1; n <= presets::numSlots + 1; ++n)
    {
        const auto child = processor.findSlotChild (n);
        const auto name = processor.getSlotName (n);
        const auto text = processor.slotToXmlString (n);
        // Slot 0 matches neither branch and is not checked here; any other number without a slot
        // in range must give an empty name and document.
        if (n >= 1 && n <= presets::numSlots && child.isValid())
        {
            occupied.insert (n);
            require (name == child[stateIds::name].toString(), "getSlotName disagrees with the slot");
            require (text.isNotEmpty(), "an occupied slot exports nothing", juce::String (n));
        }
        else if (n != 0)
        {
            require (name.isEmpty() && text.isEmpty(), "an empty slot has a name or a document",
                     juce::String (n));
        }
    }

    checkAudio (processor);
    // The set yields slots in ascending order, and each load must make that slot current.
    for (const int n : occupied)
    {
        processor.loadFromSlot (n);
        require (processor.getCurrentSlot() == n, "loadFromSlot did not make the slot current");
        checkProcessor (processor);
    }
    // Undoes once per load and then redoes once, so undo and redo are exercised on whatever
    // history the loads left.
    for (auto steps = occupied.size(); steps > 0; --steps)
        processor.undo();
    processor.redo();
    checkProcessor (processor);
    checkAudio (processor);
}

void checkStateRoundTrip (KelmAudioProcessor& processor)
{
    const auto blob = stateOf (processor);
    auto restored = std::make_unique<KelmAudioProcessor>();
    restored->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    // Posted calls from the restore run before the comparison, so deferred updates are part of
    // what is compared.
    deliverPostedMessages();

    require (restored->getCurrentSlot() == processor.getCurrentSlot(), "the current slot did not survive");
    require (restored->bankSnapshot().isEquivalentTo (processor.bankSnapshot()), "the bank did not survive",
             xmlOf (blob));
    const auto again = stateOf (*restored);
    // The second save must match the first byte for byte, not merely be equivalent.
    require (again == blob, "a restored state saves differently",
             "first:\n" + xmlOf (blob) + "\nthen:\n" + xmlOf (again));
}

void checkStoredAndReadBack (KelmAudioProcessor& processor)
{
    // One restored processor is reused for every check, so each restore lands on top of the
    // previous one.
    auto restored = std::make_unique<KelmAudioProcessor>();
    const auto expectRestored = [&] (const char* when)
    {
        const auto blob = stateOf (processor);
        restored->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        require (restored->bankSnapshot().isEquivalentTo (processor.bankSnapshot()),
                 "the bank of a state kept after an import does not restore", when);
        // Values are compared exactly, so any rounding during a save and restore fails the check.
        for (const auto& info : parameterTable())
            require (juce::exactlyEqual (restored->parameterState().getRawParameterValue (info.id)->load(),
                                         processor.parameterState().getRawParameterValue (info.id)->load()),
                     "a parameter of a state kept after an import does not restore",
                     juce::String (when) + ": " + info.id);
    };

    // Every slot of a bank of hundreds would take too long for one input; the first ones
    // are checked, which are all there are in nearly every input.
    constexpr int maxLoads = 16;
    int loads = 0;
    // Slot 0 is always loaded first, so the cap of 16 covers Init plus at most 15 occupied slots.
    for (int n = 0; n <= presets::numSlots && loads < maxLoads; ++n)
    {
        if (n > 0 && ! processor.findSlotChild (n).isValid())
            continue;
        processor.loadFromSlot (n);
        ++loads;
        expectRestored (("slot " + juce::String (n) + " loaded").toRawUTF8());
    }
    // Undoes exactly as many loads as were made, which should bring back the state from before the
    // loop.
    for (; loads > 0; --loads)
        processor.undo();
    expectRestored ("the loads undone");

    const auto exported = processor.bankToXmlString();
    auto other = std::make_unique<KelmAudioProcessor>();
    require (other->importBankFromXmlString (exported), "a kept bank's own document is refused", exported);
    // The fresh processor's export must equal the first text exactly, so import followed by export
    // keeps the bank unchanged.
    require (other->bankToXmlString() == exported, "a kept bank does not survive export", exported);
    other.reset();
    restored.reset();
    // Both processors are destroyed first, so calls they post while going away are delivered
    // before the next input.
    deliverPostedMessages();
}
} // namespace kelm::fuzz
