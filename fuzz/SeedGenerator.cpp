#include "FuzzSupport.h"
#include "state/StateDocuments.h"

#include <cstdio>

// Writes the seed corpora of the fuzz targets into <folder>/state, <folder>/slot and
// <folder>/bank: documents made by the processor itself, so they follow the current
// format, plus a few edge cases each. Usage: kelm_fuzz_seeds <folder>

using namespace kelm;

namespace
{
/** The longest inputs the fuzz run gives the slot and bank targets (scripts/fuzz.sh). */
constexpr int slotInputLength = 16384;
constexpr int bankInputLength = 65536;
/** Inputs of thousands of elements take the targets seconds each under the sanitizers
    (the checks copy and write the preset many times over); a seed of many elements
    fills this fraction of an input (256 elements in a preset, 1024 in a bank). */
constexpr int manyElementsFraction = 64;

class SeedWriter
{
public:
    explicit SeedWriter (const juce::File& folder)
        : root (folder)
    {
    }

    void write (const char* corpus, const char* name, const void* data, size_t size)
    {
        const auto dir = root.getChildFile (corpus);
        if (! dir.createDirectory() || ! dir.getChildFile (name).replaceWithData (data, size))
            fuzz::fail ("cannot write a seed", dir.getChildFile (name).getFullPathName());
        ++written;
    }

    void write (const char* corpus, const char* name, const juce::MemoryBlock& bytes)
    {
        write (corpus, name, bytes.getData(), bytes.getSize());
    }

    void write (const char* corpus, const char* name, const juce::String& text)
    {
        write (corpus, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** The text as UTF-16 little-endian with its byte order mark, as some editors save it. */
    void writeUtf16 (const char* corpus, const char* name, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeByte (static_cast<char> (0xff));
        out.writeByte (static_cast<char> (0xfe));
        for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
            out.writeShort (static_cast<short> (*p));
        write (corpus, name, out.getMemoryBlock());
    }

    int count() const noexcept { return written; }

private:
    juce::File root;
    int written = 0;
};

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

/** A bank with names that need escaping or are not ASCII, and slots 1, 5 and 127. */
std::unique_ptr<KelmAudioProcessor> makeFilledProcessor()
{
    auto processor = fuzz::makeFixtureProcessor();
    auto& p = *processor;
    p.parameterState().getParameter ("outEqModeXB")->setValueNotifyingHost (1.0f);
    p.parameterState().getParameter ("outHpA")->setValueNotifyingHost (0.3f);
    p.saveToSlot (1);
    p.renameSlot (1, juce::String::fromUTF8 (u8"Vocal \u00ab\u00d8\u00bb \u2713 <&\"'>"));
    p.parameterState().getParameter ("msMode")->setValueNotifyingHost (1.0f);
    p.saveToSlot (127);
    p.renameSlot (127, "   ");
    p.parameterState().getParameter ("bypass")->setValueNotifyingHost (1.0f);
    p.saveToSlot (5);
    fuzz::deliverPostedMessages();
    return processor;
}

void writeStateSeeds (SeedWriter& out)
{
    KelmAudioProcessor fresh;
    out.write ("state", "default", fuzz::stateOf (fresh));

    auto filled = makeFilledProcessor();
    const auto blob = fuzz::stateOf (*filled);
    out.write ("state", "filled", blob);

    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    if (xml == nullptr)
        fuzz::fail ("the processor's own state does not parse");

    auto noBank = std::make_unique<juce::XmlElement> (*xml);
    noBank->deleteAllChildElementsWithTagName (stateIds::presetBank.toString());
    noBank->removeAttribute (stateIds::schemaVersion);
    out.write ("state", "no-bank-no-version", blobOf (*noBank));

    auto lowerCase = std::make_unique<juce::XmlElement> (*xml);
    lowerCase->setTagName ("kelmstate");
    if (auto* bank = lowerCase->getChildByName (stateIds::presetBank.toString()))
        bank->removeAttribute (stateIds::currentSlot);
    out.write ("state", "lower-case-root", blobOf (*lowerCase));

    // The declared length runs past the end of the data.
    auto cut = blob;
    cut.setSize (blob.getSize() / 2);
    out.write ("state", "cut", cut);

    const juce::uint8 headerOnly[] = { 0x56, 0x43, 0x32, 0x21, 0x05, 0, 0, 0, 0 };
    out.write ("state", "header-only", headerOnly, sizeof (headerOnly));
}

/** A parameter tree holding a chain of `levels` elements around an empty one. */
juce::String nestedPreset (int levels)
{
    return "<KelmState>" + juce::String::repeatedString ("<a>", levels) + "<b/>"
           + juce::String::repeatedString ("</a>", levels) + "</KelmState>";
}

/** A parameter tree whose root carries `count` attributes. */
juce::String widePreset (int count)
{
    juce::String attributes;
    for (int i = 0; i < count; ++i)
        attributes << " a" << i << "=\"" << i << "\"";
    return "<KelmState" + attributes + "><PARAM id=\"mix\" value=\"0.5\"/></KelmState>";
}

/** A parameter tree of `count` elements. */
juce::String populousPreset (int count)
{
    return "<KelmState>" + juce::String::repeatedString ("<e/>", count - 1) + "</KelmState>";
}

/** Presets at the edges of what the saved state can hold, on both sides, in a preset
    document (`inBank` false) or a bank document of at most `maxLength` bytes: whatever
    the document, a slot's preset sits at the fourth level of the saved state, and a
    loaded preset's root gains "schemaVersion". */
void writeEdgeSeeds (SeedWriter& out, const char* corpus, bool inBank, int maxLength)
{
    const auto wrap = [inBank] (const juce::String& preset)
    {
        const auto slot = "<Slot index=\"2\" name=\"Edge\">" + preset + "</Slot>";
        return inBank ? "<PresetBank>" + slot + "</PresetBank>" : slot;
    };
    constexpr int deepestKept = 28; // the slot then reaches 32 levels in the saved state
    out.write (corpus, "edge-depth-kept", wrap (nestedPreset (deepestKept)));
    out.write (corpus, "edge-depth-refused", wrap (nestedPreset (deepestKept + 1)));
    out.write (corpus, "edge-attributes-kept", wrap (widePreset (31)));
    out.write (corpus, "edge-attributes-refused", wrap (widePreset (32)));
    // Many elements, in a fraction of an input's length: the limits of elements and
    // bytes lie far beyond what an input can hold, and the state tests take those.
    out.write (corpus, "many-elements", wrap (populousPreset (maxLength / manyElementsFraction)));
}

/** The saved-state blob of a document's text, as the host hands it back: the magic
    number, the text's length with its terminating zero, the text and the zero. */
juce::MemoryBlock blobOfText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (documents::stateBlobMagic));
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8() + 1));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

/** One document in each of the forms an XML parser reads besides plain elements:
    character and entity references (known, numeric, out of range, undefined), CDATA,
    comments, processing instructions, a document type with an internal entity, very long
    attribute values and the many ways a number can be written. `wrap` puts a preset
    (a KelmState element) into the document of the corpus. */
template <typename Wrap>
void writeParserShapeSeeds (SeedWriter& out, const char* corpus, Wrap&& wrap)
{
    const auto param = [] (const juce::String& id, const juce::String& value)
    { return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>"; };
    const auto preset = [] (const juce::String& children)
    { return "<KelmState>" + children + "</KelmState>"; };

    struct Shape
    {
        const char* name;
        juce::String document;
    };
    const Shape shapes[] = {
        { "entities-named",
          wrap (preset (param ("outHpA", "&#51;&#x30;0")), "a &amp; b &lt;&gt;&quot;&apos;") },
        { "entities-out-of-range",
          wrap (preset (param ("mix", "0.5")), "&#x110000;&#0;&#xD800;&#99999999999;") },
        { "entities-undefined", wrap (preset (param ("mix", "&half;")), "&nbsp;&;&#;&#x;&amp") },
        { "cdata",
          wrap (preset ("<![CDATA[<PARAM id=\"mix\" value=\"1\"/>]]>" + param ("mix", "0.25")), "cdata") },
        { "comments", wrap (preset ("<!-- a -->" + param ("mix", "0.5") + "<!--- -- -->"), "<!-- x -->") },
        { "processing-instructions",
          "<?xml version=\"1.0\"?><?kelm a?>" + wrap (preset ("<?pi x?>" + param ("mix", "0.5")), "pi") },
        { "doctype-internal-entity",
          "<!DOCTYPE Slot [<!ENTITY e \"0.75\">]>" + wrap (preset (param ("mix", "&e;")), "&e;") },
        { "doctype-external-entity", "<!DOCTYPE Slot [<!ENTITY e SYSTEM \"/etc/hostname\">]>"
                                         + wrap (preset (param ("mix", "&e;")), "x") },
        { "long-attribute", wrap (preset (param ("mix", "0." + juce::String::repeatedString ("5", 4000))),
                                  juce::String::repeatedString ("n", 6000)) },
        { "numbers",
          wrap (preset (param ("outHpA", "1e3") + param ("outLpA", "0x10") + param ("mix", ".5")
                        + param ("outMidGA", "+.5e-1") + param ("outMidQA", "1e400")
                        + param ("outHpQA", "-nan") + param ("outLpQA", "inf") + param ("outMidFA", "  0.5  ")
                        + param ("outHpB", "0.5abc") + param ("outLpB", "1,5") + param ("outMidGB", "-0")
                        + param ("outMidQB", "")),
                "numbers") },
    };
    for (const auto& shape : shapes)
    {
        if (juce::String (corpus) == "state")
            out.write (corpus, shape.name, blobOfText (shape.document));
        else
            out.write (corpus, shape.name, shape.document);
    }
}

void writeSlotSeeds (SeedWriter& out, KelmAudioProcessor& filled)
{
    out.write ("slot", "init", filled.slotToXmlString (0));
    out.write ("slot", "escaped-name", filled.slotToXmlString (1));

    auto slot = filled.findSlotChild (3).createCopy();
    slot.removeProperty (stateIds::name, nullptr);
    juce::ValueTree bypass{ stateIds::param };
    bypass.setProperty (stateIds::id, paramIds::bypass, nullptr);
    bypass.setProperty (stateIds::value, 1.0f, nullptr);
    slot.getChild (0).appendChild (bypass, nullptr);
    out.write ("slot", "no-name-with-bypass", slot.createXml()->toString());

    out.write ("slot", "foreign-preset",
               juce::String ("<Slot index=\"2\" name=\"x\"><Other a=\"1\"/></Slot>"));
    out.write ("slot", "childless", juce::String ("<Slot index=\"4\" name=\"Empty\"/>"));
    out.write ("slot", "bank-root", filled.bankToXmlString());
    out.write ("slot", "utf8-bom", juce::String::fromUTF8 ("\xef\xbb\xbf") + filled.slotToXmlString (9));
    out.writeUtf16 ("slot", "utf16", filled.slotToXmlString (1));
    writeEdgeSeeds (out, "slot", false, slotInputLength);
    writeParserShapeSeeds (out, "slot",
                           [] (const juce::String& preset, const juce::String& name)
                           { return "<Slot index=\"2\" name=\"" + name + "\">" + preset + "</Slot>"; });
}

void writeBankSeeds (SeedWriter& out, KelmAudioProcessor& filled)
{
    out.write ("bank", "filled", filled.bankToXmlString());
    out.write ("bank", "empty", KelmAudioProcessor().bankToXmlString());
    out.writeUtf16 ("bank", "utf16", filled.bankToXmlString());

    // Slots that only hand-edited data holds: a repeated number, numbers out of range
    // or not numbers at all, and a child that is not a slot.
    const auto preset = filled.findSlotChild (9).getChild (0).createXml()->toString (
        juce::XmlElement::TextFormat().withoutHeader().singleLine());
    juce::String odd = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PresetBank currentSlot=\"7\">";
    for (const auto* index : { "2", "2", "0", "128", "-1", "x", " 12 " })
        odd << "<Slot index=\"" << index << "\" name=\"n" << index << "\">" << preset << "</Slot>";
    odd << "<Other/><Slot index=\"6\"/></PresetBank>";
    out.write ("bank", "hand-edited", odd);
    writeEdgeSeeds (out, "bank", true, bankInputLength);
    writeParserShapeSeeds (
        out, "bank",
        [] (const juce::String& preset, const juce::String& name)
        { return "<PresetBank><Slot index=\"3\" name=\"" + name + "\">" + preset + "</Slot></PresetBank>"; });
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;

    SeedWriter out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    writeStateSeeds (out);
    writeParserShapeSeeds (out, "state",
                           [] (const juce::String& preset, const juce::String& name)
                           {
                               return preset.replace ("</KelmState>",
                                                      "<PresetBank><Slot index=\"1\" name=\"" + name + "\">"
                                                          + preset + "</Slot></PresetBank></KelmState>");
                           });
    {
        auto filled = makeFilledProcessor();
        writeSlotSeeds (out, *filled);
        writeBankSeeds (out, *filled);
    }
    fuzz::deliverPostedMessages();
    std::printf ("kelm_fuzz_seeds: %d seeds in %s\n", out.count(), argv[1]);
    return 0;
}
