#pragma once

#include <cstddef>
#include <string_view>

// Checks run on XML text from outside (session blobs, preset and bank files, the
// clipboard) before it reaches the XML parser. JUCE's parser and ValueTree::fromXml
// recurse once per nesting level and trust the text in other ways, so anything that is
// not plain, well-formed, modestly sized XML is refused here, without recursion and in
// time linear in the length of the text.
namespace kelm::xmlscan
{
struct Limits
{
    /** Our largest documents (a full bank with long names) stay far below this. */
    std::size_t maxBytes = 16u * 1024u * 1024u;
    /** Our deepest document is five levels deep (state, bank, slot, preset, parameter). */
    int maxDepth = 32;
    /** A full bank has about 4000 elements. */
    std::size_t maxElements = 100000;
    /** Our elements carry at most a handful of attributes. */
    int maxAttributes = 32;
};

/** True when the bytes are valid UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** True when the text is one XML document that the parser may safely read: an optional
    declaration, comments and processing instructions, then one root element whose
    elements nest properly (matching end tags) within the limits, with quoted attributes
    that occur once per element, only the predefined and numeric character references,
    and no document type declaration. Whatever follows the root element is not examined,
    as the parser ignores it too. The text is taken as UTF-8 (see isValidUtf8). */
bool isSafeDocument (std::string_view text, const Limits& limits = {}) noexcept;
} // namespace kelm::xmlscan
