/*
 * Feeds malformed input to every restore and import path and checks, through expectRefused, that
 * each attempt leaves the whole state, the modified flag and the change broadcasts as the session
 * had them. commonBadTexts builds one list of text defects around a chosen root, so state blobs,
 * single presets and banks meet the same cases before each test adds its own. Blobs are also
 * damaged byte by byte, and files are replaced by a missing path, a directory, a named pipe and a
 * device.
 */
#include "Fixtures.h"
#include "StateTestSupport.h"

#include <sys/stat.h>

using namespace kelm;
using namespace kelm::test;

// Session blobs, preset and bank files and clipboard text come from other people and
// other versions. Whatever a restore or an import refuses, the parameters and the bank
// stay exactly as they were.
namespace
{
// The label goes to SCOPED_TRACE; the bytes sit in a std::string so they can hold NUL and invalid
// UTF-8.
struct BadText
{
    const char* what;
    std::string text;
};

// Each level costs 3 characters for the opening tag plus 4 for the closing one, hence the reserve
// of depth times 7, e.g. 280 characters at depth 40.
std::string nested (int depth)
{
    std::string s;
    s.reserve (static_cast<size_t> (depth) * 7);
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

std::string oversized (const std::string& root)
{
    // A comment of 17 × 1024 × 1024 = 17,825,792 characters makes an otherwise well-formed
    // document of more than 17 MiB.
    return "<" + root + "><!--" + std::string (17u * 1024u * 1024u, 'x') + "--></" + root + ">";
}

/** Text problems shared by every kind of document, wrapped in the given root. */
std::vector<BadText> commonBadTexts (const std::string& root, const std::string& inner)
{
    const std::string good = "<" + root + ">" + inner + "</" + root + ">";
    // Apart from the first three, every case keeps the given root as its outermost element, so
    // each kind of document meets the defects under its own root name.
    return {
        { "empty", "" },
        { "garbage", "not xml at all" },
        { "declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" },
        { "truncated", good.substr (0, good.size() / 2) },
        { "non-UTF-8 bytes", "<" + root + " name=\"\xff\xfe\">" + inner + "</" + root + ">" },
        { "overlong UTF-8", "<" + root + " name=\"\xc0\xbc\">" + inner + "</" + root + ">" },
        { "nested 100000 deep", "<" + root + ">" + nested (100000) + "</" + root + ">" },
        { "nested 40 deep", "<" + root + ">" + nested (40) + "</" + root + ">" },
        { "oversized", oversized (root) },
        { "entity definitions",
          "<!DOCTYPE " + root + " [<!ENTITY e \"&e;&e;\">]><" + root + ">&e;</" + root + ">" },
        { "external entity",
          "<!DOCTYPE " + root + " SYSTEM \"/etc/passwd\"><" + root + ">&x;</" + root + ">" },
        { "mismatched end tag", "<" + root + ">" + inner + "</Other>" },
        { "unquoted attribute", "<" + root + " name=x>" + inner + "</" + root + ">" },
        { "too many attributes", "<" + root +
                                     []
                                     {
                                         std::string a;
                                         for (int i = 0; i < 40; ++i)
                                             a += " a" + std::to_string (i) + "=\"\"";
                                         return a;
                                     }()
                                     + ">" + inner + "</" + root + ">" },
        { "too many elements", "<" + root + ">" +
                                   []
                                   {
                                       std::string e;
                                       for (int i = 0; i < 100001; ++i)
                                           e += "<e/>";
                                       return e;
                                   }()
                                   + "</" + root + ">" },
    };
}

// Each test starts from the session fixtures::buildSession sets up, so a refusal that reset or
// emptied anything would show in the comparison.
class BadInput : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        fixtures::buildSession (processor);
        settle();
    }

    /** Runs the action and checks that nothing changed and nothing was broadcast. */
    template <typename Action>
    void expectRefused (const char* what, Action&& action)
    {
        SCOPED_TRACE (what);
        // The action must report failure, and the whole state, the modified flag and the broadcast
        // count must all match what was taken before it.
        const auto before = wholeState (processor);
        const bool modifiedBefore = processor.isPresetModified();
        ChangeCounter changes (processor);
        EXPECT_FALSE (action());
        EXPECT_EQ (wholeState (processor), before);
        EXPECT_EQ (changes.take(), 0);
        EXPECT_EQ (processor.isPresetModified(), modifiedBefore);
    }

    // Takes a raw pointer and a signed size so that null data and negative sizes reach
    // setStateInformation unchanged.
    bool restore (const void* data, int size)
    {
        processor.setStateInformation (data, size);
        return false; // refusals are silent; the state comparison tells
    }

    bool restoreText (const std::string& text)
    {
        const auto blob = makeBlob (text);
        return restore (blob.getData(), static_cast<int> (blob.getSize()));
    }

    juce::File writeTemp (const std::string& bytes)
    {
        // Each call overwrites the same temporary file, so a file import sees only the latest
        // text.
        tempFile.getFile().replaceWithData (bytes.data(), bytes.size());
        return tempFile.getFile();
    }

    /** Paths that are not readable regular files. */
    std::vector<std::pair<const char*, juce::File>> badFiles()
    {
        const auto dir = tempFile.getFile().getParentDirectory();
        const auto fifo = dir.getNonexistentChildFile ("kelm-fifo", "");
        (void) ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
        // Remembered so TearDown removes the pipe; mkfifo's result is not checked, so if it failed
        // the pipe case is another missing path.
        fifoToRemove = fifo;
        return { { "missing file", dir.getChildFile ("kelm-no-such-file.xml") },
                 { "directory", dir },
                 { "pipe", fifo },
                 { "device", juce::File ("/dev/zero") } };
    }

    void TearDown() override { fifoToRemove.deleteFile(); }

    juce::File fifoToRemove;
};
} // namespace

TEST_F (BadInput, StateBlobs)
{
    juce::MemoryBlock good;
    // A valid blob of the session, which the byte-level cases below each damage one way.
    processor.getStateInformation (good);
    const auto goodText = blobText (good);

    // Restoring only 8 or 9 bytes of this hand-made blob leaves the text its header announces
    // absent or cut.
    const char* bytes = "VC2!\x10\0\0\0<KelmState/>\0";
    expectRefused ("null data", [&] { return restore (nullptr, 100); });
    expectRefused ("negative size", [&] { return restore (good.getData(), -5); });
    expectRefused ("8 bytes", [&] { return restore (bytes, 8); });
    expectRefused ("header only plus zero", [&] { return restore (bytes, 9); });
    expectRefused ("cut inside the text",
                   [&] { return restore (good.getData(), static_cast<int> (good.getSize() / 2)); });
    expectRefused ("wrong magic",
                   [&]
                   {
                       auto blob = good;
                       static_cast<char*> (blob.getData())[0] = 'X';
                       return restore (blob.getData(), static_cast<int> (blob.getSize()));
                   });
    expectRefused ("declared length 0",
                   [&]
                   {
                       auto blob = good;
                       // Bytes 4 to 7 are treated here as the declared text length; zeroing them
                       // declares an empty text.
                       std::memset (static_cast<char*> (blob.getData()) + 4, 0, 4);
                       return restore (blob.getData(), static_cast<int> (blob.getSize()));
                   });
    expectRefused ("declared length short of the text",
                   [&]
                   {
                       auto blob = good;
                       // Declares 20 bytes fewer than the text has, so the declared part ends
                       // inside the document.
                       const juce::uint32 shorter = static_cast<juce::uint32> (goodText.size() - 20);
                       std::memcpy (static_cast<char*> (blob.getData()) + 4, &shorter, 4);
                       return restore (blob.getData(), static_cast<int> (blob.getSize()));
                   });

    const std::string params = "<PARAM id=\"mix\" value=\"0.5\"/>";
    for (const auto& bad : commonBadTexts ("KelmState", params))
        expectRefused (bad.what, [&] { return restoreText (bad.text); });

    // Roots of other document kinds or a near miss of KelmState, duplicated attributes on bank,
    // slot and parameter elements, and a text missing its last five characters.
    const BadText roots[] = {
        { "root Slot", "<Slot>" + params + "</Slot>" },
        { "root PresetBank", "<PresetBank currentSlot=\"0\"/>" },
        { "root with another name", "<KelmStateX>" + params + "</KelmStateX>" },
        { "duplicated currentSlot",
          "<KelmState><PresetBank currentSlot=\"1\" currentSlot=\"2\"/></KelmState>" },
        { "duplicated index",
          "<KelmState><PresetBank><Slot index=\"1\" index=\"2\"/></PresetBank></KelmState>" },
        { "duplicated name",
          "<KelmState><PresetBank><Slot name=\"a\" name=\"b\"/></PresetBank></KelmState>" },
        { "duplicated value", "<KelmState><PARAM id=\"mix\" value=\"0\" value=\"1\"/></KelmState>" },
        { "text after the cut", goodText.substr (0, goodText.size() - 5) },
    };
    for (const auto& bad : roots)
        expectRefused (bad.what, [&] { return restoreText (bad.text); });
}

TEST_F (BadInput, SinglePresets)
{
    const std::string params = "<KelmState><PARAM id=\"mix\" value=\"0.5\"/></KelmState>";
    auto bad = commonBadTexts ("Slot", params);
    bad.push_back ({ "root PresetBank", "<PresetBank><Slot name=\"x\">" + params + "</Slot></PresetBank>" });
    bad.push_back ({ "root in lower case", "<slot name=\"x\">" + params + "</slot>" });
    bad.push_back ({ "slot without children", "<Slot name=\"x\"/>" });
    bad.push_back ({ "slot with only text", "<Slot name=\"x\">just text</Slot>" });
    bad.push_back ({ "duplicated name", "<Slot name=\"a\" name=\"b\">" + params + "</Slot>" });
    bad.push_back ({ "duplicated index", "<Slot index=\"1\" index=\"2\">" + params + "</Slot>" });

    for (const int target : { 3, 12 }) // an empty and an occupied slot
    {
        for (const auto& b : bad)
        {
            expectRefused (b.what, [&] { return processor.importSlotFromFile (target, writeTemp (b.text)); });
            // Texts of 1 << 20 = 1,048,576 bytes or more and texts failing the UTF-8 check skip
            // the string import, so the 17 MiB case reaches only the file import.
            if (b.text.size() < (1u << 20)
                && juce::CharPointer_UTF8::isValidString (b.text.data(), static_cast<int> (b.text.size())))
                expectRefused (
                    b.what,
                    [&]
                    {
                        return processor.importSlotFromXmlString (
                            target, juce::String::fromUTF8 (b.text.data(), static_cast<int> (b.text.size())));
                    });
        }
    }
    // A valid document from the occupied slot 12 must still be refused for slot 0 and for 128 and
    // -1.
    const auto goodDocument = processor.slotToXmlString (12);
    for (const int target : { 0, 128, -1 })
        expectRefused ("target out of range",
                       [&] { return processor.importSlotFromXmlString (target, goodDocument); });
    for (const auto& [what, file] : badFiles())
        expectRefused (what, [&] { return processor.importSlotFromFile (5, file); });
}

TEST_F (BadInput, Banks)
{
    const std::string slots = "<Slot index=\"1\" name=\"x\"><KelmState/></Slot>";
    auto bad = commonBadTexts ("PresetBank", slots);
    bad.push_back ({ "root Slot", "<Slot index=\"1\" name=\"x\"><KelmState/></Slot>" });
    bad.push_back ({ "root in lower case", "<presetbank>" + slots + "</presetbank>" });
    bad.push_back ({ "root KelmState", "<KelmState><PresetBank>" + slots + "</PresetBank></KelmState>" });
    bad.push_back ({ "duplicated index", "<PresetBank><Slot index=\"1\" index=\"2\"/></PresetBank>" });

    for (const auto& b : bad)
    {
        expectRefused (b.what, [&] { return processor.importBankFromFile (writeTemp (b.text)); });
        if (b.text.size() < (1u << 20)
            && juce::CharPointer_UTF8::isValidString (b.text.data(), static_cast<int> (b.text.size())))
            expectRefused (b.what,
                           [&]
                           {
                               return processor.importBankFromXmlString (
                                   juce::String::fromUTF8 (b.text.data(), static_cast<int> (b.text.size())));
                           });
    }
    // As for presets, every path from badFiles must be refused as a bank source.
    for (const auto& [what, file] : badFiles())
        expectRefused (what, [&] { return processor.importBankFromFile (file); });
}

// Files written by other editors: a byte order mark, UTF-16 text.
TEST_F (BadInput, ByteOrderMarksAreRead)
{
    const std::string doc = "<Slot name=\"BOM\"><KelmState/></Slot>";
    // The UTF-8 byte order mark must be skipped so the name is still read from the document.
    ASSERT_TRUE (processor.importSlotFromFile (20, writeTemp ("\xef\xbb\xbf" + doc)));
    EXPECT_EQ (processor.getSlotName (20), "BOM");

    // UTF-16 little-endian: the FF FE mark, then each ASCII character of doc followed by a zero
    // byte.
    std::string utf16 = "\xff\xfe";
    for (const char c : doc)
        utf16 += std::string{ c, '\0' };
    ASSERT_TRUE (processor.importSlotFromFile (21, writeTemp (utf16)));
    EXPECT_EQ (processor.getSlotName (21), "BOM");
}
