/*
 * Validates UTF-8 and scans XML text in a single forward pass without building a tree.
 * scanDocument, isSafeDocument and measureDocument each construct a Scanner over the text and a
 * Limits, call run once, and read back its refusal or its extent. measureDocument passes every
 * limit at its type's maximum, so only malformed text fails there. The Scanner keeps a cursor, a
 * stack of open element names for matching end tags, and the current tag's attribute names for
 * duplicate checks. exceededLimit and nestedExtent work on Extent values alone, so callers can
 * judge combined documents without scanning them.
 */
#include "state/XmlScan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace kelm::xmlscan
{
// Continuation bytes used as leads, and the lead bytes C0, C1 and F5 to FF, are refused outright.
// Remaining overlong forms fail the minCode test. Example: E0 80 80 decodes to 0, below 0x800, and
// is refused. ED A0 80 decodes to U+D800, a surrogate, and is refused. F4 90 80 80 lies beyond
// U+10FFFF and is refused.
bool isValidUtf8 (std::string_view bytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n)
    {
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t code = 0;
        std::uint32_t minCode = 0;
        if (c >= 0xc2 && c <= 0xdf)
        {
            extra = 1;
            code = c & 0x1fu;
            minCode = 0x80;
        }
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            code = c & 0x0fu;
            minCode = 0x800;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            code = c & 0x07u;
            minCode = 0x10000;
        }
        else
        {
            return false;
        }
        // n - i counts the lead byte as well, so n - i <= extra means the sequence is cut off by
        // the end of the text.
        if (n - i <= static_cast<std::size_t> (extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned cc = p[i + static_cast<std::size_t> (k)];
            if ((cc & 0xc0u) != 0x80u)
                return false;
            code = (code << 6) | (cc & 0x3fu);
        }
        if (code < minCode || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += static_cast<std::size_t> (extra) + 1;
    }
    return true;
}

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only ASCII letters, '_' and ':' can start a name, so a name that starts with a non-ASCII
// character is refused as malformed.
bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

/** The characters the parser accepts inside names, restricted to ASCII. */
bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

int hexValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** The tree builder turns an attribute named "base64:NAME" into a binary property NAME,
    decoded from the text: a second "value" past the duplicate check, or a parameter
    holding bytes instead of a number. Kelm never writes binary properties. */
bool isBinaryPropertyName (std::string_view name) noexcept
{
    constexpr std::string_view binaryPrefix{ "base64:" };
    return name.substr (0, binaryPrefix.size()) == binaryPrefix;
}

// Each method moves the cursor forward only and returns false at the first problem. Only refuse()
// sets a reason other than malformed, so a false return without it means the text is not
// well-formed.
class Scanner
{
public:
    Scanner (std::string_view textIn, const Limits& limitsIn) noexcept
        : text (textIn)
        , limits (limitsIn)
    {
    }

    /** Why the text was refused; `malformed` unless a limit was the reason. */
    Refusal refusal = Refusal::malformed;
    /** What the text held, as far as the scan got. */
    Extent extent;

    // extent.bytes is recorded before the size check, so the count holds even for an oversize
    // text, which is refused without being scanned. After the prologue the next thing must be an
    // element start. A "<!DOCTYPE" fails there, because '!' cannot start a name.
    bool run()
    {
        extent.bytes = text.size();
        if (text.size() > limits.maxBytes)
            return refuse (Refusal::tooLarge);
        if (! skipMisc())
            return false;
        if (! startsElement())
            return false;
        return readElements();
    }

private:
    bool refuse (Refusal why) noexcept
    {
        refusal = why;
        return false;
    }

    bool atEnd() const noexcept { return pos >= text.size(); }
    // Returns '\0' past the end. No test here accepts '\0' as a name character, digit, hex digit,
    // quote, space or '>', so lookahead never reads beyond the text.
    char peek (std::size_t ahead = 0) const noexcept
    {
        return pos + ahead < text.size() ? text[pos + ahead] : '\0';
    }
    bool startsWith (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }
    bool startsElement() const noexcept { return peek() == '<' && isNameStart (peek (1)); }

    void skipSpace() noexcept
    {
        while (! atEnd() && isSpace (text[pos]))
            ++pos;
    }

    /** Moves past the next occurrence of the terminator; false when there is none. */
    bool skipPast (std::string_view terminator) noexcept
    {
        const auto found = text.find (terminator, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + terminator.size();
        return true;
    }

    /** Comments, processing instructions (the declaration among them) and space. */
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                pos += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    std::string_view readName() noexcept
    {
        const auto start = pos;
        if (atEnd() || ! isNameStart (text[pos]))
            return {};
        while (! atEnd() && isNameChar (text[pos]))
            ++pos;
        return text.substr (start, pos - start);
    }

    /** A character reference after '&': only the predefined names and valid numbers. */
    bool readReference() noexcept
    {
        ++pos; // '&'
        for (const std::string_view predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (predefined))
            {
                pos += predefined.size();
                return true;
            }
        }
        if (peek() != '#')
            return false;
        ++pos;
        std::uint32_t code = 0;
        int digits = 0;
        if (peek() == 'x')
        {
            ++pos;
            for (int v; (v = hexValue (peek())) >= 0; ++pos)
            {
                if (++digits > 6)
                    return false;
                code = code * 16 + static_cast<std::uint32_t> (v);
            }
        }
        else
        {
            for (; isDigit (peek()); ++pos)
            {
                if (++digits > 7)
                    return false;
                code = code * 10 + static_cast<std::uint32_t> (peek() - '0');
            }
        }
        if (digits == 0 || peek() != ';')
            return false;
        ++pos;
        return code != 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    /** The rest of a start tag after its name; sets `empty` for a tag closed with "/>". */
    bool readTagRest (bool& empty)
    {
        attributeNames.clear();
        for (;;)
        {
            const bool spaced = ! atEnd() && isSpace (text[pos]);
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                empty = true;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                empty = false;
                return true;
            }
            if (! spaced)
                return false;
            const auto attributeName = readName();
            if (attributeName.empty())
                return false;
            if (isBinaryPropertyName (attributeName))
                return false;
            for (const auto& seen : attributeNames)
                if (seen == attributeName)
                    return false;
            // Tested after the duplicate check and before the name is added. A tag may hold
            // exactly maxAttributes attributes; the next one is refused as tooManyAttributes,
            // while a duplicate is reported as malformed.
            if (static_cast<int> (attributeNames.size()) >= limits.maxAttributes)
                return refuse (Refusal::tooManyAttributes);
            attributeNames.push_back (attributeName);
            extent.attributes = std::max (extent.attributes, static_cast<int> (attributeNames.size()));

            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            const char quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++pos;
            for (;;)
            {
                if (atEnd())
                    return false;
                const char c = text[pos];
                if (c == quote)
                {
                    ++pos;
                    break;
                }
                // A raw '<' is refused inside an attribute value, while '>' is accepted. Every '&'
                // must begin a valid reference.
                if (c == '<')
                    return false;
                if (c == '&')
                {
                    if (! readReference())
                        return false;
                    continue;
                }
                ++pos;
            }
        }
    }

    // The element is counted before its name is read, so elements counts every start tag,
    // including tags closed with "/>". Only elements with content go on the stack. With maxDepth
    // 32, a 33rd nested open element is refused, but an empty element inside the 32nd passes.
    bool openElement()
    {
        ++pos; // '<'
        if (++extent.elements > limits.maxElements)
            return refuse (Refusal::tooManyElements);
        const auto tag = readName();
        if (tag.empty())
            return false;
        bool empty = false;
        if (! readTagRest (empty))
            return false;
        if (! empty)
        {
            if (static_cast<int> (open.size()) >= limits.maxDepth)
                return refuse (Refusal::tooDeep);
            open.push_back (tag);
            extent.depth = std::max (extent.depth, static_cast<int> (open.size()));
        }
        return true;
    }

    // The end tag must name the innermost open element exactly. Space before '>' is allowed,
    // attributes are not.
    bool closeElement()
    {
        pos += 2; // "</"
        const auto tag = readName();
        skipSpace();
        if (tag.empty() || peek() != '>' || open.empty() || open.back() != tag)
            return false;
        ++pos;
        open.pop_back();
        return true;
    }

    /** The root element and everything inside it, as a loop with an explicit stack. */
    bool readElements()
    {
        if (! openElement())
            return false;
        while (! open.empty())
        {
            if (atEnd())
                return false;
            const char c = text[pos];
            if (c == '&')
            {
                if (! readReference())
                    return false;
            }
            else if (c != '<')
            {
                ++pos;
            }
            else if (startsWith ("</"))
            {
                if (! closeElement())
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                pos += 9;
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                // Kelm's documents never hold processing instructions inside elements,
                // and JUCE's parser can loop forever on some of them there.
                return false;
            }
            else if (startsElement())
            {
                if (! openElement())
                    return false;
            }
            else
            {
                return false;
            }
        }
        return true;
    }

    std::string_view text;
    // Held by reference: the Limits passed in must outlive the scanner, as the callers' argument
    // and local do.
    const Limits& limits;
    std::size_t pos = 0;
    // Names of elements whose end tags are still due, innermost last. They are views into text, so
    // text must stay alive while the scanner runs.
    std::vector<std::string_view> open;
    std::vector<std::string_view> attributeNames;
};
} // namespace

// An exception from allocating the name stacks becomes malformed, which lets the function stay
// noexcept.
Refusal scanDocument (std::string_view text, const Limits& limits) noexcept
{
    try
    {
        Scanner scanner (text, limits);
        return scanner.run() ? Refusal::none : scanner.refusal;
    }
    catch (...) // only the name stacks allocate
    {
        return Refusal::malformed;
    }
}

bool isSafeDocument (std::string_view text, const Limits& limits) noexcept
{
    return scanDocument (text, limits) == Refusal::none;
}

// With every limit at its type's maximum, no count can pass its limit, so run fails only on
// malformed text.
std::optional<Extent> measureDocument (std::string_view text) noexcept
{
    const Limits unlimited{ std::numeric_limits<std::size_t>::max(), std::numeric_limits<int>::max(),
                            std::numeric_limits<std::size_t>::max(), std::numeric_limits<int>::max() };
    try
    {
        Scanner scanner (text, unlimited);
        if (! scanner.run())
            return std::nullopt;
        return scanner.extent;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

// The checks run in a fixed order and the first failure is reported: an extent that is both too
// large and too deep yields tooLarge.
Refusal exceededLimit (const Extent& extent, const Limits& limits) noexcept
{
    if (extent.bytes > limits.maxBytes)
        return Refusal::tooLarge;
    if (extent.depth > limits.maxDepth)
        return Refusal::tooDeep;
    if (extent.attributes > limits.maxAttributes)
        return Refusal::tooManyAttributes;
    if (extent.elements > limits.maxElements)
        return Refusal::tooManyElements;
    return Refusal::none;
}

// Bytes and elements add up. Depth is the inner depth plus one for the outer root, or the outer
// depth if that is larger. Attributes are counted per element, so the larger maximum stands.
// Example: outer {1000, 1, 3, 2} and inner {500, 2, 40, 5} give {1500, 3, 43, 5}.
Extent nestedExtent (const Extent& outer, const Extent& inner) noexcept
{
    return { outer.bytes + inner.bytes, std::max (outer.depth, inner.depth + 1),
             outer.elements + inner.elements, std::max (outer.attributes, inner.attributes) };
}
} // namespace kelm::xmlscan
