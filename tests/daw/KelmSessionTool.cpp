// The processor's side of the Ardour session test (run-session-test.sh).
//
//   KelmSessionTool prepare LV2_PRESET_BUNDLE PRESET_LABEL EDITS_FILE
//       Writes the state the session starts from (two occupied slots, slot 42 current)
//       as an LV2 preset bundle, and the parameter edits the host makes on top of it as
//       lines "id <tab> name <tab> plain value <tab> normalised value".
//   KelmSessionTool give-vst3-state SESSION_FILE
//       Puts the same state into the VST3 plug-in's saved state in a closed session.
//   KelmSessionTool check SESSION_FILE RESULTS_FILE
//       Reads both plug-ins' states out of the saved session, and the bounced files named
//       in the results file, and compares them with the processor run directly.
//
// Every command builds the same scene, so the expected state and audio are never stored.

#include "processor/PluginProcessor.h"
#include "state/StateDocuments.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 1024;
constexpr const char* lv2StateKey = JucePlugin_LV2URI ":StateString";
constexpr const char* lv2PresetUri = "urn:corvane:kelm-session-test:bank";

struct Setting
{
    const char* id;
    float value;
};

/** The bank the session starts with. */
const std::vector<Setting> slot3Values{ { "outMidGA", 4.5f },
                                        { "outMidFA", 250.0f },
                                        { "outBassTiltGB", 2.0f },
                                        { "outLpA", 12000.0f },
                                        { "mix", 0.9f } };
const std::vector<Setting> slot42Values{
    { "outTrebTiltGA", 3.5f }, { "outHpB", 60.0f }, { "outEqModeXB", 1.0f }, { "outMidQB", 2.5f }
};
const juce::String slot3Name = "Warm Lift";
const juce::String slot42Name = juce::String::fromUTF8 ("Air & <Cut> \xc3\xbc");
constexpr int startSlot = 42;

/** What the host changes after loading that state, all away from the values above. */
const std::vector<Setting> hostEdits{ { "outMidGA", 6.0f },
                                      { "outBassTiltGB", -3.0f },
                                      { "outMidFB", 1500.0f },
                                      { "msMode", 1.0f },
                                      { "mix", 0.75f } };

void setPlain (KelmAudioProcessor& p, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
    {
        auto* parameter = p.parameterState().getParameter (s.id);
        if (parameter == nullptr)
        {
            std::cerr << "no parameter " << s.id << "\n";
            std::exit (2);
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (s.value));
    }
}

/** Slots 3 and 42 saved and named; the live values are those of slot 42, the current slot. */
void makeStartScene (KelmAudioProcessor& p)
{
    setPlain (p, slot3Values);
    p.saveToSlot (3);
    p.renameSlot (3, slot3Name);
    setPlain (p, slot42Values);
    p.saveToSlot (startSlot);
    p.renameSlot (startSlot, slot42Name);
}

/** The start scene with the host's edits applied, as both plug-ins should hold it. */
void makeExpectedScene (KelmAudioProcessor& p)
{
    makeStartScene (p);
    setPlain (p, hostEdits);
}

juce::MemoryBlock stateOf (KelmAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

bool writeText (const juce::File& file, const juce::String& text)
{
    return file.getParentDirectory().createDirectory() && file.replaceWithText (text, false, false, "\n");
}

//==============================================================================
// The LV2 preset: a bundle whose one preset holds the state as the plug-in saves it.
bool writeLv2Preset (const juce::File& bundle, const juce::String& label, const juce::MemoryBlock& blob)
{
    const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    const juce::String subject = juce::String ("<") + lv2PresetUri + ">\n    a pset:Preset ;\n"
                                 + "    lv2:appliesTo <" + JucePlugin_LV2URI + "> ;\n";
    // JUCE's base-64 alphabet has no character that a Turtle string must escape.
    const auto preset = prefixes + subject + "    rdfs:label \"" + label + "\" ;\n"
                        + "    state:state [\n        <" + lv2StateKey + "> \"" + blob.toBase64Encoding()
                        + "\"\n    ] .\n";
    const auto manifest = prefixes + subject + "    rdfs:seeAlso <bank.ttl> .\n";
    return writeText (bundle.getChildFile ("manifest.ttl"), manifest)
           && writeText (bundle.getChildFile ("bank.ttl"), preset);
}

int prepare (const juce::StringArray& args)
{
    if (args.size() != 3)
    {
        std::cerr << "prepare: LV2_PRESET_BUNDLE PRESET_LABEL EDITS_FILE\n";
        return 2;
    }
    KelmAudioProcessor start;
    makeStartScene (start);

    juce::String edits;
    for (const auto& e : hostEdits)
    {
        auto* parameter = start.parameterState().getParameter (e.id);
        edits << e.id << "\t" << parameter->getName (100) << "\t" << juce::String (e.value, 9) << "\t"
              << juce::String (parameter->convertTo0to1 (e.value), 9) << "\n";
    }

    const bool ok = writeLv2Preset (juce::File (args[0]), args[1], stateOf (start))
                    && writeText (juce::File (args[2]), edits);
    if (! ok)
        std::cerr << "prepare: could not write the preset or the edits\n";
    return ok ? 0 : 1;
}

//==============================================================================
class Report
{
public:
    /** The first few of a list of differences, and how many more there are. */
    static juce::String summary (const juce::StringArray& differences)
    {
        constexpr int shown = 5;
        juce::StringArray first (differences);
        first.removeRange (shown, first.size());
        return first.joinIntoString ("; ")
               + (differences.size() > shown ? "; and " + juce::String (differences.size() - shown) + " more"
                                             : "");
    }

    void check (bool passed, const juce::String& what, const juce::String& detail = {})
    {
        std::cout << (passed ? "ok    " : "FAIL  ") << what
                  << (passed || detail.isEmpty() ? "" : ": " + detail) << std::endl;
        failures += passed ? 0 : 1;
    }
    int failures = 0;
};

/** The results the session scripts wrote: "kind <tab> role <tab> values..." per line. */
std::map<juce::String, juce::StringArray> readResults (const juce::File& file)
{
    std::map<juce::String, juce::StringArray> results;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
    {
        auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() >= 2)
        {
            const auto key = fields[0] + " " + fields[1];
            fields.removeRange (0, 2);
            results[key] = fields;
        }
    }
    return results;
}

const juce::XmlElement* findProcessor (const juce::XmlElement& session, const juce::String& type)
{
    if (const auto* routes = session.getChildByName ("Routes"))
        for (const auto* route : routes->getChildIterator())
            for (const auto* processor : route->getChildWithTagNameIterator ("Processor"))
                if (processor->getStringAttribute ("type") == type)
                    return processor;
    return nullptr;
}

/** The LV2 plug-in's state: its StateString property in the state folder the session names. */
std::optional<juce::MemoryBlock> lv2State (const juce::File& sessionFile, const juce::XmlElement& processor)
{
    const auto* lv2 = processor.getChildByName ("lv2");
    if (lv2 == nullptr || ! lv2->hasAttribute ("state-dir"))
        return {};
    const auto ttl = sessionFile.getSiblingFile ("plugins")
                         .getChildFile (processor.getStringAttribute ("id"))
                         .getChildFile (lv2->getStringAttribute ("state-dir"))
                         .getChildFile ("state.ttl")
                         .loadFileAsString();
    const auto afterKey = ttl.fromFirstOccurrenceOf (juce::String ("<") + lv2StateKey + ">", false, false);
    const auto text =
        afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    if (afterKey.isEmpty() || ! blob.fromBase64Encoding (text))
        return {};
    return blob;
}

//==============================================================================
// Ardour keeps a VST3 plug-in's state in the session file as a preset file's bytes in
// base 64: "VST3", a version, the class ID in 32 characters and the offset of the chunk
// list; the chunks; then "List", the number of chunks and per chunk its four-character
// ID, offset and size. The component's state is the chunk "Comp".
constexpr int vst3HeaderSize = 48;
constexpr int vst3ListOffsetAt = 40;

std::optional<juce::MemoryBlock> decodeVst3Chunk (const juce::String& text)
{
    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, text.trim()))
        return {};
    auto data = decoded.getMemoryBlock();
    if (data.getSize() < size_t (vst3HeaderSize) || std::memcmp (data.getData(), "VST3", 4) != 0)
        return {};
    return data;
}

std::optional<juce::MemoryBlock> vst3ComponentState (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = static_cast<int64_t> (data.getSize());
    const auto at = [bytes] (int64_t offset)
    { return static_cast<int64_t> (juce::ByteOrder::littleEndianInt64 (bytes + offset)); };
    const auto list = at (vst3ListOffsetAt);
    if (list < vst3HeaderSize || list + 8 > size || std::memcmp (bytes + list, "List", 4) != 0)
        return {};
    const auto entries = static_cast<int64_t> (juce::ByteOrder::littleEndianInt (bytes + list + 4));
    for (int64_t entry = list + 8; entry + 20 <= size && entry < list + 8 + entries * 20; entry += 20)
    {
        const auto offset = at (entry + 4), length = at (entry + 12);
        if (std::memcmp (bytes + entry, "Comp", 4) == 0 && offset >= 0 && length >= 0
            && offset + length <= size)
            return juce::MemoryBlock (bytes + offset, static_cast<size_t> (length));
    }
    return {};
}

/** A chunk with the header (and so the class ID) of `like` and one component state. */
juce::MemoryBlock vst3ChunkWith (const juce::MemoryBlock& like, const juce::MemoryBlock& componentState)
{
    juce::MemoryOutputStream out;
    const auto size = static_cast<juce::int64> (componentState.getSize());
    out.write (like.getData(), vst3ListOffsetAt);
    out.writeInt64 (vst3HeaderSize + size);
    out.write (componentState.getData(), componentState.getSize());
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (vst3HeaderSize);
    out.writeInt64 (size);
    return out.getMemoryBlock();
}

/** Replaces the VST3 plug-in's saved state in a closed session with the start scene's
    state, which the plug-in then gets when the session is loaded. */
int giveVst3State (const juce::StringArray& args)
{
    if (args.size() != 1)
    {
        std::cerr << "give-vst3-state: SESSION_FILE\n";
        return 2;
    }
    const juce::File sessionFile (args[0]);
    const auto text = sessionFile.loadFileAsString();
    const juce::String open = "<chunk>", close = "</chunk>";
    const int start = text.indexOf (open), end = text.indexOf (close);
    if (start < 0 || end < start || text.indexOf (end, open) >= 0)
    {
        std::cerr << "give-vst3-state: the session does not hold exactly one VST3 state\n";
        return 1;
    }
    const auto saved = decodeVst3Chunk (text.substring (start + open.length(), end));
    if (! saved.has_value())
    {
        std::cerr << "give-vst3-state: cannot read the VST3 state in the session\n";
        return 1;
    }
    KelmAudioProcessor scene;
    makeStartScene (scene);
    const auto chunk = vst3ChunkWith (*saved, stateOf (scene));
    const auto edited = text.substring (0, start + open.length())
                        + juce::Base64::toBase64 (chunk.getData(), chunk.getSize()) + text.substring (end);
    return sessionFile.replaceWithText (edited, false, false, nullptr) ? 0 : 1;
}

/** The VST3 plug-in's component state in the session. The plug-in's wrapper follows the
    processor's blob with a trailer of its own, which the processor's reader ignores, as
    it does inside the plug-in. */
std::optional<juce::MemoryBlock> vst3State (const juce::XmlElement& processor)
{
    const auto* vst3 = processor.getChildByName ("vst3");
    const auto* chunk = vst3 != nullptr ? vst3->getChildByName ("chunk") : nullptr;
    const auto data = chunk != nullptr ? decodeVst3Chunk (chunk->getAllSubText()) : std::nullopt;
    return data.has_value() ? vst3ComponentState (*data) : std::nullopt;
}

/** Every parameter, the current slot and every slot's document (number, name, values). */
juce::StringArray stateDifferences (KelmAudioProcessor& expected, KelmAudioProcessor& actual)
{
    juce::StringArray out;
    for (const auto& row : kelm::parameterTable())
    {
        const float e = expected.parameterState().getRawParameterValue (row.id)->load();
        const float a = actual.parameterState().getRawParameterValue (row.id)->load();
        if (! juce::exactlyEqual (e, a))
            out.add (juce::String (row.id) + " is " + juce::String (a, 9) + ", expected "
                     + juce::String (e, 9));
    }
    if (expected.getCurrentSlot() != actual.getCurrentSlot())
        out.add ("current slot is " + juce::String (actual.getCurrentSlot()) + ", expected "
                 + juce::String (expected.getCurrentSlot()));
    for (int n = 0; n <= kelm::presets::numSlots; ++n)
        if (expected.slotToXmlString (n) != actual.slotToXmlString (n))
            out.add ("slot " + juce::String (n) + " differs");
    return out;
}

void checkState (Report& report, const juce::String& what, const std::optional<juce::MemoryBlock>& blob)
{
    if (! blob.has_value()
        || kelm::documents::parseStateBlob (blob->getData(), int (blob->getSize())) == nullptr)
    {
        report.check (false, what, "no readable state in the session");
        return;
    }
    KelmAudioProcessor expected, actual;
    makeExpectedScene (expected);
    actual.setStateInformation (blob->getData(), static_cast<int> (blob->getSize()));
    const auto differences = stateDifferences (expected, actual);
    report.check (differences.isEmpty(), what, Report::summary (differences));
}

//==============================================================================
std::optional<juce::AudioBuffer<float>> readStereo (const juce::StringArray& paths)
{
    if (paths.size() != 2)
        return {};
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> out;
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (juce::File (paths[ch]).createInputStream().release(), true));
        if (reader == nullptr || reader->numChannels != 1 || reader->sampleRate != sampleRate)
            return {};
        const int length = static_cast<int> (reader->lengthInSamples);
        if (ch == 0)
            out.setSize (2, length);
        float* const channel[]{ out.getWritePointer (ch) };
        if (length != out.getNumSamples() || ! reader->read (channel, 1, 0, length))
            return {};
    }
    return out;
}

/** The input run through a processor holding the expected scene, block by block. */
juce::AudioBuffer<float> renderDirect (const juce::AudioBuffer<float>& input)
{
    KelmAudioProcessor processor;
    makeExpectedScene (processor);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, out.getNumSamples() - start);
        float* channels[]{ out.getWritePointer (0, start), out.getWritePointer (1, start) };
        juce::AudioBuffer<float> block (channels, 2, n);
        processor.processBlock (block, midi);
    }
    return out;
}

/** Samples that differ and the largest difference; "" when bit-exact. */
juce::String audioDifference (const juce::AudioBuffer<float>& expected,
                              const juce::AudioBuffer<float>& actual)
{
    if (expected.getNumSamples() != actual.getNumSamples())
        return juce::String (actual.getNumSamples()) + " samples, expected "
               + juce::String (expected.getNumSamples());
    int differing = 0, first = -1;
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const float e = expected.getSample (ch, i), a = actual.getSample (ch, i);
            if (juce::exactlyEqual (e, a))
                continue;
            ++differing;
            first = first < 0 ? i : std::min (first, i);
            largest = std::max (largest, std::abs (e - a));
        }
    if (differing == 0)
        return {};
    return juce::String (differing) + " samples differ, the first at " + juce::String (first) + ", by up to "
           + juce::String (largest, 6);
}

int check (const juce::StringArray& args)
{
    if (args.size() != 2)
    {
        std::cerr << "check: SESSION_FILE RESULTS_FILE\n";
        return 2;
    }
    const juce::File sessionFile (args[0]);
    const auto session = juce::XmlDocument::parse (sessionFile);
    auto results = readResults (juce::File (args[1]));
    Report report;
    if (session == nullptr)
    {
        report.check (false, "session file", "cannot parse " + sessionFile.getFullPathName());
        return 1;
    }

    const auto* lv2 = findProcessor (*session, "lv2");
    const auto* vst3 = findProcessor (*session, "vst3");
    report.check (lv2 != nullptr && vst3 != nullptr, "both plug-ins are in the reopened session");
    if (lv2 != nullptr)
        checkState (report, "LV2 state: parameters, bank and current slot", lv2State (sessionFile, *lv2));
    if (vst3 != nullptr)
        checkState (report, "VST3 state: parameters, bank and current slot", vst3State (*vst3));

    // Ardour's own view of the VST3 parameters after reopening: the normalised values.
    {
        KelmAudioProcessor expected;
        makeExpectedScene (expected);
        juce::StringArray wrong;
        for (auto* parameter : expected.getParameters())
        {
            const auto reported = results.find ("vst3param " + parameter->getName (100));
            if (reported == results.end())
                wrong.add (parameter->getName (100) + " not reported");
            else if (std::abs (reported->second[0].getFloatValue() - parameter->getValue()) > 1.0e-6f)
                wrong.add (parameter->getName (100) + " is " + reported->second[0] + ", expected "
                           + juce::String (parameter->getValue(), 9));
        }
        report.check (wrong.isEmpty(), "VST3 parameters as the host reads them back",
                      Report::summary (wrong));
    }

    const auto input = readStereo (results["input source"]);
    report.check (input.has_value() && input->getMagnitude (0, 0, input->getNumSamples()) > 0.1f
                      && input->getMagnitude (1, 0, input->getNumSamples()) > 0.1f,
                  "the input region holds sound on both channels");
    if (! input.has_value())
        return 1;
    const auto expected = renderDirect (*input);
    report.check (! audioDifference (*input, expected).isEmpty(), "the expected scene changes the signal");

    // The dry track shows that the host's path around the plug-ins changes no sample.
    struct Bounce
    {
        const char* role;
        const char* what;
        const juce::AudioBuffer<float>& want;
    };
    const Bounce bounces[]{ { "dry", "the dry track's bounce equals its input", *input },
                            { "lv2", "the LV2 track's bounce equals direct processing", expected },
                            { "vst3", "the VST3 track's bounce equals direct processing", expected } };
    for (const auto& b : bounces)
    {
        const auto bounced = readStereo (results[juce::String ("bounce ") + b.role]);
        const auto difference = bounced.has_value() ? audioDifference (b.want, *bounced) : "no bounced files";
        report.check (difference.isEmpty(), b.what, difference);
    }
    return report.failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const juce::String command = argc > 1 ? argv[1] : "";
    if (command == "prepare")
        return prepare (args);
    if (command == "give-vst3-state")
        return giveVst3State (args);
    if (command == "check")
        return check (args);
    std::cerr << "usage: KelmSessionTool prepare|give-vst3-state|check ...\n";
    return 2;
}
