/*
 * Reads, checks and writes the plugin's XML documents: host state blobs, preset files and text.
 * Every parse passes the same gate before the XML parser sees the text: it is cut at the first
 * zero byte, capped in size, checked as UTF-8 and scanned by xmlscan for structural limits, and
 * each refusal can report a readable reason. Files are read only when they are regular and within
 * the size cap, and they are written through a temporary file that is moved over the target. The
 * measuring helpers give a state's extent in its saved single-line form, so a bank can be checked
 * against the limits before it is stored.
 */
#include "state/StateDocuments.h"

#include "state/StateIds.h"
#include "state/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelm::documents
{
namespace
{
// The byte cap comes from xmlscan's default limits, the same ones describeExcess reports.
constexpr std::size_t maxBytes = xmlscan::Limits{}.maxBytes;

/** Reads at most maxBytes + 1 bytes of a regular file; false for anything else. */
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
#if JUCE_WINDOWS
    // The size is checked before opening; reading one byte more than the cap lets a file that grew
    // since then be refused at the final check.
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (maxBytes))
        return false;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return false;
    in.readIntoMemoryBlock (bytes, static_cast<juce::ssize_t> (maxBytes + 1));
    return bytes.getSize() <= maxBytes;
#else
    // Non-blocking, so that opening a pipe never waits for a writer; the type check
    // on the open descriptor refuses pipes, devices and directories alike.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    // Refuses any descriptor that is not a regular file, and any file whose reported size is over
    // the cap.
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
              && static_cast<std::size_t> (info.st_size) <= maxBytes;
    if (ok)
    {
        // One byte beyond the reported size, so a file that grew can read past it. The loop ends
        // at end of file or when the buffer is full.
        bytes.setSize (static_cast<std::size_t> (info.st_size) + 1);
        std::size_t filled = 0;
        while (ok && filled < bytes.getSize())
        {
            const auto got =
                ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
            // Any read error fails the whole read.
            if (got < 0)
                ok = false;
            else if (got == 0)
                break;
            else
                filled += static_cast<std::size_t> (got);
        }
        ok = ok && filled <= maxBytes; // a file that grew past its size is refused
        // Shrinks the buffer to the bytes actually read.
        bytes.setSize (filled);
    }
    ::close (fd);
    return ok;
#endif
}

std::string_view upToFirstZero (const char* data, std::size_t size)
{
    const auto* zero = static_cast<const char*> (std::memchr (data, 0, size));
    // With no zero byte, the whole range is kept.
    return { data, zero != nullptr ? static_cast<std::size_t> (zero - data) : size };
}

/** Returns nothing, and gives the reason to a caller that asked for one. */
std::unique_ptr<juce::XmlElement> refuse (juce::String* failureReason, const juce::String& reason)
{
    // Callers may pass null when they do not want a reason.
    if (failureReason != nullptr)
        *failureReason = reason;
    return {};
}

juce::String refusalReason (xmlscan::Refusal refusal)
{
    if (refusal == xmlscan::Refusal::malformed)
        return "The document is not well-formed XML, or holds XML that Kelm does not read.";
    // For example, tooDeep gives "The document has elements nested more than" the depth limit
    // "levels deep."
    return "The document has " + describeExcess (refusal) + ".";
}

/** The extent of a tree's text in the saved state's single-line form. */
std::optional<xmlscan::Extent> measureSingleLine (const juce::ValueTree& tree, bool withDeclaration)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return std::nullopt;
    auto format = juce::XmlElement::TextFormat().singleLine();
    // Without the declaration, for a tree that is measured as nested inside another document.
    if (! withDeclaration)
        format = format.withoutHeader();
    const auto text = xml->toString (format);
    return xmlscan::measureDocument (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace

std::unique_ptr<juce::XmlElement> parseText (std::string_view utf8, juce::String* failureReason)
{
    // The parser reads a C string, so text stops at the first zero byte, as it would there.
    utf8 = upToFirstZero (utf8.data(), utf8.size());
    // The size is checked after the cut, so only text up to the zero byte counts.
    if (utf8.size() > maxBytes)
        return refuse (failureReason, refusalReason (xmlscan::Refusal::tooLarge));
    if (! xmlscan::isValidUtf8 (utf8))
        return refuse (failureReason, "The document is not UTF-8 text.");
    // The structural scan runs before the parser, so text over a limit never reaches it.
    if (const auto refusal = xmlscan::scanDocument (utf8); refusal != xmlscan::Refusal::none)
        return refuse (failureReason, refusalReason (refusal));
    juce::XmlDocument document (juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())));
    auto xml = document.getDocumentElement();
    // The parser can still reject text that passed the scan; this is reported as malformed.
    if (xml == nullptr)
        return refuse (failureReason, refusalReason (xmlscan::Refusal::malformed));
    return xml;
}

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* failureReason)
{
    // An oversized string is refused before a byte view of it is made; the inner call checks again
    // after the cut.
    if (text.getNumBytesAsUTF8() > maxBytes)
        return refuse (failureReason, refusalReason (xmlscan::Refusal::tooLarge));
    return parseText (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), failureReason);
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    // The blob must be longer than its header, so a header with no text after it is refused.
    if (data == nullptr || sizeInBytes <= stateBlobHeaderBytes)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};
    // The header holds the magic value in its first four bytes and the text length in the next
    // four, both little-endian.
    const auto declared = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declared == 0)
        return {};
    const auto present = static_cast<std::size_t> (sizeInBytes - stateBlobHeaderBytes);
    // The shorter of the declared and present lengths is used: a declared 500 bytes with 300
    // present reads 300.
    return parseText (std::string_view (bytes + stateBlobHeaderBytes, std::min (declared, present)));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* failureReason)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, bytes))
        return refuse (failureReason, "\"" + file.getFullPathName()
                                          + "\" could not be read as a file of at most "
                                          + juce::String (maxBytes / (1024 * 1024)) + " MiB.");
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    // A UTF-16 byte order mark sends the whole buffer through JUCE's string decoding, then through
    // the same text checks.
    if (size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return parseText (juce::String::createStringFromData (data, static_cast<int> (size)), failureReason);
    // A UTF-8 byte order mark is skipped.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return parseText (std::string_view (data + 3, size - 3), failureReason);
    return parseText (std::string_view (data, size), failureReason);
}

juce::String toText (const juce::XmlElement& xml)
{
    // The default format, with its declaration and line breaks, is the form that checkDocument
    // measures.
    return xml.toString (juce::XmlElement::TextFormat());
}

juce::Result writeFile (const juce::XmlElement& xml, const juce::File& file)
{
    // Replacing goes through a temporary file that is moved over the target, which
    // would take the place of an empty folder of that name.
    if (file.isDirectory())
        return juce::Result::fail ("\"" + file.getFullPathName() + "\" is a folder.");

    juce::XmlElement::TextFormat format;
    // Names the encoding in the written declaration.
    format.customEncoding = "UTF-8";

    // The temporary file sits beside the target.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return juce::Result::fail ("Could not create a file in \""
                                       + file.getParentDirectory().getFullPathName()
                                       + "\": " + out.getStatus().getErrorMessage());
        xml.writeTo (out, format);
        // Flushed so that a failed write shows in the status before it is checked.
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail ("Could not write \"" + file.getFullPathName()
                                       + "\": " + out.getStatus().getErrorMessage());
    }
    // If the move fails, the target is left as it was.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace \"" + file.getFullPathName() + "\".");
    return juce::Result::ok();
}

juce::String describeExcess (xmlscan::Refusal refusal)
{
    // The default limits, the same ones the byte cap is taken from.
    const xmlscan::Limits limits;
    switch (refusal)
    {
        case xmlscan::Refusal::tooLarge:
            return "more than " + juce::String (limits.maxBytes / (1024 * 1024)) + " MiB of text";
        case xmlscan::Refusal::tooDeep:
            return "elements nested more than " + juce::String (limits.maxDepth) + " levels deep";
        case xmlscan::Refusal::tooManyAttributes:
            return "an element with more than " + juce::String (limits.maxAttributes) + " attributes";
        case xmlscan::Refusal::tooManyElements:
            return "more than " + juce::String (limits.maxElements) + " elements";
        case xmlscan::Refusal::malformed:
        case xmlscan::Refusal::none:
            break;
    }
    // Malformed, and none, fall through to the general wording.
    return "text that is not well-formed XML";
}

std::optional<xmlscan::Extent> measureStateParameters (const juce::ValueTree& parameters)
{
    auto root = parameters.createCopy();
    // The version property is added as getStateInformation adds it, so the measured text matches
    // what is saved.
    root.setProperty (stateIds::schemaVersion, presets::schemaVersion, nullptr);
    // The bank is always the root's last child, so a root is never written closed
    // ("/>"). Parameter trees always hold their parameters; one that does not is
    // measured with an empty bank in it, which only counts a little more.
    if (root.getNumChildren() == 0)
        root.appendChild (juce::ValueTree (stateIds::presetBank), nullptr);
    // With the declaration, since this root is the whole document.
    return measureSingleLine (root, true);
}

xmlscan::Refusal checkStoredState (const juce::ValueTree& bank,
                                   const std::vector<xmlscan::Extent>& parameterTrees)
{
    const auto bankExtent = measureSingleLine (bank, false);
    if (! bankExtent.has_value())
        return xmlscan::Refusal::malformed;

    // The state's extent is a parameter tree's with the bank nested in its root, so the
    // largest of each count over all the trees decides.
    xmlscan::Extent largest;
    // Each count is maximised on its own, so the combination can exceed any single tree: trees of
    // 10 bytes at depth 3 and 20 bytes at depth 2 give 20 bytes at depth 3.
    for (const auto& parameters : parameterTrees)
        largest = { std::max (largest.bytes, parameters.bytes), std::max (largest.depth, parameters.depth),
                    std::max (largest.elements, parameters.elements),
                    std::max (largest.attributes, parameters.attributes) };
    // The largest tree's extent, with the bank's nested inside it, is tested against the limits.
    return xmlscan::exceededLimit (xmlscan::nestedExtent (largest, *bankExtent));
}

xmlscan::Refusal checkDocument (const juce::XmlElement& xml)
{
    const auto text = toText (xml);
    const auto extent =
        xmlscan::measureDocument (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // Text that cannot be measured counts as malformed.
    return extent.has_value() ? xmlscan::exceededLimit (*extent) : xmlscan::Refusal::malformed;
}

juce::String presetFileName (const juce::String& slotName)
{
    // File names are capped at 255 bytes, and the stem gets what is left after the suffix.
    constexpr std::size_t maxFileNameBytes = 255;
    const juce::String suffix{ presets::presetFileSuffix };
    const auto maxStemBytes = maxFileNameBytes - suffix.getNumBytesAsUTF8();

    juce::String stem;
    std::size_t stemBytes = 0;
    for (auto p = slotName.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        // Spaces, slashes and control characters become underscores.
        if (c == ' ' || c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            c = '_';
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        // Stops at the first character that would overflow, so a multibyte character is never
        // split: with 3 bytes left, a 4-byte character ends the stem.
        if (stemBytes + bytes > maxStemBytes)
            break;
        stem += juce::String::charToString (c);
        stemBytes += bytes;
    }
    // An empty slot name gives just the suffix.
    return stem + suffix;
}
} // namespace kelm::documents
