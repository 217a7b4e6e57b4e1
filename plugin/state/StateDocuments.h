#pragma once

#include "state/XmlScan.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Reading and writing Kelm's XML documents: the session state blob, preset and bank
// files and clipboard text. Every reader checks the text (kelm::xmlscan) before it
// lets the XML parser see it, and returns nothing for anything it refuses.
namespace kelm::documents
{
/** The blob's first four bytes, "VC2!" read as a little-endian integer. */
inline constexpr juce::uint32 stateBlobMagic = 0x21324356;
/** Magic, length, then the text and a closing zero byte. */
inline constexpr int stateBlobHeaderBytes = 8;

/** Parses checked UTF-8 text; nothing when the text is refused or does not parse, and
    then, when `failureReason` is given, a sentence for the user that says why. */
std::unique_ptr<juce::XmlElement> parseText (std::string_view utf8, juce::String* failureReason = nullptr);
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, juce::String* failureReason = nullptr);

/** Parses a session blob: more than 8 bytes starting with the magic and a non-zero
    declared length; the text is the first min(length, size - 8) bytes after the header. */
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

/** Reads and parses a document file. Only regular files are read (never a directory,
    device or pipe), at most the size limit of kelm::xmlscan; a UTF-8 byte order mark is
    skipped and UTF-16 text with a byte order mark is converted. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* failureReason = nullptr);

/** The text form of preset and bank documents: the XML declaration naming UTF-8, one
    element per line, lines ending in CR LF, attribute lists wrapped after 60 columns. */
juce::String toText (const juce::XmlElement& xml);
/** Writes toText's form to the file (through a temporary file); a failure says what
    went wrong, in words for the user (the system's own reason where it gives one). */
juce::Result writeFile (const juce::XmlElement& xml, const juce::File& file);

/** What goes beyond the limits, as words that follow "has" ("more than 100000 elements"). */
juce::String describeExcess (xmlscan::Refusal refusal);

/** What the saved state's text takes for a parameter tree, as getStateInformation
    writes it (the version set) but without the bank; nothing for a tree that cannot be
    written. */
std::optional<xmlscan::Extent> measureStateParameters (const juce::ValueTree& parameters);

/** The first of the document limits that the saved state would go beyond if it held
    `bank` and any one of the parameter trees measured by measureStateParameters;
    `none` when every such state would be read back. */
xmlscan::Refusal checkStoredState (const juce::ValueTree& bank,
                                   const std::vector<xmlscan::Extent>& parameterTrees);

/** The first of the document limits that toText's form of the document goes beyond. */
xmlscan::Refusal checkDocument (const juce::XmlElement& xml);

/** The proposed file name for exporting a slot's preset: the name with every space
    replaced by "_", followed by ".kelm.xml". Characters that would leave the chosen
    folder or that no file name may hold (path separators, control characters) become
    "_" as well, and a name too long for the file system is shortened. */
juce::String presetFileName (const juce::String& slotName);
} // namespace kelm::documents
