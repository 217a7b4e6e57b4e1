#pragma once

#include <cstddef>
#include <optional>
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

/** Why a text was refused, or `none`. */
enum class Refusal
{
    none,
    /** Not well-formed, or using XML that Kelm's documents never hold. */
    malformed,
    tooLarge,
    tooDeep,
    tooManyAttributes,
    tooManyElements
};

/** How much of each limited thing a well-formed document holds, counted as the scan
    counts against Limits: `depth` is the deepest nesting of elements that hold content
    (an element closed with "/>" opens no level), `attributes` the most on one element. */
struct Extent
{
    std::size_t bytes = 0;
    int depth = 0;
    std::size_t elements = 0;
    int attributes = 0;
};

/** The first limit the extent goes beyond, or `none`. */
Refusal exceededLimit (const Extent& extent, const Limits& limits = {}) noexcept;

/** The extent of the document that holds `inner` as the last child of the root element
    of `outer` (a root that holds content already). */
Extent nestedExtent (const Extent& outer, const Extent& inner) noexcept;

/** True when the bytes are valid UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** True when the text is one XML document that the parser may safely read: an optional
    declaration, comments and processing instructions, then one root element whose
    elements nest properly (matching end tags) within the limits, with quoted attributes
    that occur once per element and never carry the "base64:" prefix (the tree builder
    would make a binary property of them, which Kelm never writes), only the predefined
    and numeric character references, and no document type declaration. Whatever follows the root element is not examined,
    as the parser ignores it too. The text is taken as UTF-8 (see isValidUtf8). */
bool isSafeDocument (std::string_view text, const Limits& limits = {}) noexcept;
/** As isSafeDocument, saying why a text is refused. */
Refusal scanDocument (std::string_view text, const Limits& limits = {}) noexcept;

/** The extent of a document that isSafeDocument would accept without any limits;
    nothing when it would refuse it for anything but a limit. */
std::optional<Extent> measureDocument (std::string_view text) noexcept;
} // namespace kelm::xmlscan
