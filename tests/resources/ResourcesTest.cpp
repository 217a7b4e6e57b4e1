// The resources compiled into BinaryData: the table the editor and the panel look
// names up in, and the content each entry must hold for its loader.
#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The leading bytes each resource's data must start with for its format, compared by the lookup
// test.
const std::string ttfMagic ("\x00\x01\x00\x00", 4);
const std::string otfMagic ("OTTO");
const std::string pngMagic ("\x89PNG\r\n\x1a\n", 8);

struct Resource
{
    // The key used with `getNamedResource`.
    const char* name;
    const char* fileName;
    const char* data;
    int size;
    std::string magic;
    // The family name the font's name table must report.
    const char* fontFamily; // nullptr for the images
};

// In the order of BinaryData::namedResourceList.
const std::vector<Resource>& expectedResources()
{
    // Built once, the first time it is called. It points at the BinaryData arrays themselves, so
    // the lookup test can compare pointers.
    static const std::vector<Resource> table{
        { "AmarnaRegular_ttf", "Amarna-Regular.ttf", BinaryData::AmarnaRegular_ttf,
          BinaryData::AmarnaRegular_ttfSize, ttfMagic, "Amarna" },
        { "AveriaGruesaLibreRegular_ttf", "AveriaGruesaLibre-Regular.ttf",
          BinaryData::AveriaGruesaLibreRegular_ttf, BinaryData::AveriaGruesaLibreRegular_ttfSize, ttfMagic,
          "Averia Gruesa Libre" },
        { "BarlowCondensedRegular_ttf", "BarlowCondensed-Regular.ttf", BinaryData::BarlowCondensedRegular_ttf,
          BinaryData::BarlowCondensedRegular_ttfSize, ttfMagic, "Barlow Condensed" },
        { "unifont_otf", "unifont.otf", BinaryData::unifont_otf, BinaryData::unifont_otfSize, otfMagic,
          "Unifont" },
        { "unifont_upper_otf", "unifont_upper.otf", BinaryData::unifont_upper_otf,
          BinaryData::unifont_upper_otfSize, otfMagic, "Unifont Upper" },
        { "CorvaneLight740x371_png", "CorvaneLight740x371.png", BinaryData::CorvaneLight740x371_png,
          BinaryData::CorvaneLight740x371_pngSize, pngMagic, nullptr },
        { "yinyang_svg", "yinyang.svg", BinaryData::yinyang_svg, BinaryData::yinyang_svgSize, "<svg",
          nullptr },
    };
    return table;
}

// Combines `bytes` bytes, most significant first, so up to four. For example, bytes 0x02 0xE4 give
// 2 × 256 + 228 = 740.
uint32_t readBigEndian (const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// The family name (name ID 1, Windows Unicode record) of an sfnt font, or "" when
// the data has no such record or is cut short.
std::string fontFamilyName (const char* data, int size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const auto length = static_cast<uint32_t> (size);
    // Tests `count` against `length - offset` only after `offset <= length` holds, so the unsigned
    // subtraction cannot wrap.
    auto within = [length] (uint32_t offset, uint32_t count)
    { return offset <= length && count <= length - offset; };
    if (! within (0, 12))
        return {};
    // The table count is at byte 4 of the header. The 16-byte table records follow from byte 12,
    // each with its tag at 0 and its offset at 8.
    const uint32_t numTables = readBigEndian (bytes + 4, 2);
    for (uint32_t t = 0; t < numTables && within (12 + 16 * t, 16); ++t)
    {
        const unsigned char* record = bytes + 12 + 16 * t;
        if (std::memcmp (record, "name", 4) != 0)
            continue;
        const uint32_t table = readBigEndian (record + 8, 4);
        // A name table too short for its 6-byte header ends the search with "".
        if (! within (table, 6))
            return {};
        // The record count is at +2 and the string storage offset at +4 of the name table, and the
        // 12-byte records start at +6.
        const uint32_t count = readBigEndian (bytes + table + 2, 2);
        const uint32_t strings = table + readBigEndian (bytes + table + 4, 2);
        for (uint32_t i = 0; i < count && within (table + 6 + 12 * i, 12); ++i)
        {
            const unsigned char* entry = bytes + table + 6 + 12 * i;
            // Record fields are platform at +0, encoding at +2, name ID at +6, length at +8 and
            // string offset at +10. Only platform 3, encoding 1 and name ID 1 are accepted.
            const bool windowsUnicode = readBigEndian (entry, 2) == 3 && readBigEndian (entry + 2, 2) == 1;
            if (! windowsUnicode || readBigEndian (entry + 6, 2) != 1)
                continue;
            const uint32_t textLength = readBigEndian (entry + 8, 2);
            const uint32_t textOffset = strings + readBigEndian (entry + 10, 2);
            if (! within (textOffset, textLength))
                return {};
            std::string name;
            // The text is two-byte big-endian units, and each unit is cut to its low 7 bits.
            // Non-ASCII characters come out altered, and an odd trailing byte is ignored.
            for (uint32_t c = 0; c + 1 < textLength; c += 2)
                name += static_cast<char> (readBigEndian (bytes + textOffset + c, 2) & 0x7f);
            // The first matching record decides the result.
            return name;
        }
    }
    return {};
}

TEST (ResourceTable, ListsEveryResourceInOrderWithItsFileName)
{
    const auto& table = expectedResources();
    ASSERT_EQ (BinaryData::namedResourceListSize, static_cast<int> (table.size()));
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (table[i].name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], table[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], table[i].fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (table[i].name), table[i].fileName);
    }
}

TEST (ResourceTable, LookupByNameGivesTheWholeResourceWithItsFileFormat)
{
    for (const auto& resource : expectedResources())
    {
        SCOPED_TRACE (resource.name);
        // Starts at -1 so a lookup that never writes `size` cannot pass.
        int size = -1;
        const char* data = BinaryData::getNamedResource (resource.name, size);
        // The lookup must return the very same array, not a copy.
        EXPECT_EQ (data, resource.data);
        EXPECT_EQ (size, resource.size);
        // The data must be longer than the magic before its prefix is read.
        ASSERT_GT (resource.size, static_cast<int> (resource.magic.size()));
        EXPECT_EQ (std::string (resource.data, resource.magic.size()), resource.magic);
        if (resource.fontFamily != nullptr)
        {
            EXPECT_EQ (fontFamilyName (resource.data, resource.size), resource.fontFamily);
        }
    }
}

TEST (ResourceTable, NamesOutsideTheTableFindNothing)
{
    const char* const names[] = {
        nullptr,
        "",
        "yinyang.svg",                // a file name, not a resource name
        "YINYANG_SVG",                // names are case-sensitive
        "yinyang_sv",                 // a prefix of a name
        "unifont_otfx",               // a name with more after it
        "OpenSansCondensedLight_ttf", // not carried
    };
    for (const char* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // Starts non-zero so the check below proves that a failed lookup writes 0.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        if (name != nullptr) // the generated file-name lookup needs a name
        {
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
        }
    }
}

TEST (BrandingImage, IsAComplete740By371RgbaPngWith8BitChannels)
{
    const auto* png = reinterpret_cast<const unsigned char*> (BinaryData::CorvaneLight740x371_png);
    const int size = BinaryData::CorvaneLight740x371_pngSize;
    // Room for the 8-byte signature, the 25-byte header chunk (length, type, 13 data bytes, CRC)
    // and the 12-byte closing chunk.
    ASSERT_GT (size, 8 + 25 + 12);

    // The first chunk after the signature. Its length is at +0, its type at +4, the width at +8,
    // the height at +12, then bit depth and colour type.
    const unsigned char* header = png + 8;
    EXPECT_EQ (readBigEndian (header, 4), 13u);
    EXPECT_EQ (std::memcmp (header + 4, "IHDR", 4), 0);
    EXPECT_EQ (readBigEndian (header + 8, 4), 740u);
    EXPECT_EQ (readBigEndian (header + 12, 4), 371u);
    EXPECT_EQ (header[16], 8) << "bits per channel";
    EXPECT_EQ (header[17], 6) << "colour type: RGB with alpha";

    // The last 12 bytes must be a chunk with zero length and the closing type, followed by its
    // CRC.
    const unsigned char* end = png + size - 12;
    EXPECT_EQ (readBigEndian (end, 4), 0u);
    EXPECT_EQ (std::memcmp (end + 4, "IEND", 4), 0) << "the image ends with its closing chunk";
}

// An element of the plain XML the yin-yang file is written in: elements and
// double-quoted attributes, no text content, comments or entities.
struct Element
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<Element> children;
};

// A recursive-descent reader over a `string_view`, with `pos` as the single cursor shared by every
// method. `readElement` leaves `pos` just past the element it read, and `atEnd` then checks that
// nothing but whitespace follows.
class XmlReader
{
public:
    explicit XmlReader (std::string_view xml)
        : text (xml)
    {
    }

    // Reads one element and everything inside it; false on anything not of the form above.
    bool readElement (Element& element)
    {
        skipSpace();
        if (! take ('<'))
            return false;
        element.name = readName();
        if (element.name.empty())
            return false;
        for (;;)
        {
            skipSpace();
            // A self-closing tag ends the element with no children.
            if (take ('/'))
                return take ('>');
            if (take ('>'))
                break;
            const std::string attribute = readName();
            if (attribute.empty() || ! take ('=') || ! take ('"'))
                return false;
            // The value runs to the next double quote, and no escapes are recognised.
            const size_t close = text.find ('"', pos);
            if (close == std::string_view::npos)
                return false;
            element.attributes[attribute] = std::string (text.substr (pos, close - pos));
            pos = close + 1;
        }
        for (;;)
        {
            skipSpace();
            // Children are read until a closing tag, whose name must match the opening one.
            if (text.substr (pos, 2) == "</")
            {
                pos += 2;
                return readName() == element.name && take ('>');
            }
            element.children.emplace_back();
            if (! readElement (element.children.back()))
                return false;
        }
    }

    bool atEnd()
    {
        skipSpace();
        return pos == text.size();
    }

private:
    void skipSpace()
    {
        while (pos < text.size() && std::isspace (static_cast<unsigned char> (text[pos])))
            ++pos;
    }

    bool take (char c)
    {
        if (pos < text.size() && text[pos] == c)
        {
            ++pos;
            return true;
        }
        return false;
    }

    // Accepts letters, digits, ':' and '-', so prefixed names such as `xmlns` forms pass. Returns
    // "" when none of these characters is at `pos`.
    std::string readName()
    {
        const size_t start = pos;
        while (pos < text.size()
               && (std::isalnum (static_cast<unsigned char> (text[pos])) || text[pos] == ':'
                   || text[pos] == '-'))
            ++pos;
        return std::string (text.substr (start, pos - start));
    }

    std::string_view text;
    size_t pos = 0;
};

TEST (YinYangSymbol, Is500BytesOfSvg)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("yinyang_svg", size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, 500);
    EXPECT_EQ (std::string_view (data, 4), "<svg");
}

TEST (YinYangSymbol, HoldsTheYinAndYangHalvesAsNamedGroups)
{
    Element svg;
    XmlReader reader (std::string_view (BinaryData::yinyang_svg, BinaryData::yinyang_svgSize));
    ASSERT_TRUE (reader.readElement (svg));
    EXPECT_TRUE (reader.atEnd());

    EXPECT_EQ (svg.name, "svg");
    EXPECT_EQ (svg.attributes["xmlns"], "http://www.w3.org/2000/svg");
    EXPECT_EQ (svg.attributes["viewBox"], "0 0 200 200");
    EXPECT_EQ (svg.attributes["width"], "200");
    EXPECT_EQ (svg.attributes["height"], "200");

    const std::string gold = "#D4A84A", cream = "#FFFDE8";
    struct Half
    {
        const char* id;
        std::string fill, transform, path, dotFill;
    };
    const Half halves[] = {
        { "yin", gold, "", "M100 5 A47.5 47.5 0 0 1 100 100 A47.5 47.5 0 0 0 100 195 A95 95 0 0 1 100 5 Z",
          cream },
        { "yang", cream, "rotate(180 100 100)",
          "M100 5 A95 95 0 0 0 100 195 A47.5 47.5 0 0 1 100 100 A47.5 47.5 0 0 0 100 5 Z", gold },
    };
    ASSERT_EQ (svg.children.size(), std::size (halves));
    for (size_t i = 0; i < std::size (halves); ++i)
    {
        const Half& half = halves[i];
        Element& group = svg.children[i];
        SCOPED_TRACE (half.id);
        EXPECT_EQ (group.name, "g");
        EXPECT_EQ (group.attributes["id"], half.id);
        EXPECT_EQ (group.attributes["fill"], half.fill);
        // `operator[]` inserts "" for an absent attribute, so the yin group passes only when it
        // has no transform or an empty one.
        EXPECT_EQ (group.attributes["transform"], half.transform);
        ASSERT_EQ (group.children.size(), 2u);

        Element& path = group.children[0];
        EXPECT_EQ (path.name, "path");
        EXPECT_EQ (path.attributes["d"], half.path);
        // Uses `count` rather than `operator[]` so that an absent fill is checked as absent, not
        // as an inserted empty value.
        EXPECT_EQ (path.attributes.count ("fill"), 0u) << "the path takes the group's colour";

        Element& dot = group.children[1];
        EXPECT_EQ (dot.name, "circle");
        EXPECT_EQ (dot.attributes["cx"], "100");
        EXPECT_EQ (dot.attributes["cy"], "52.5");
        EXPECT_EQ (dot.attributes["r"], "14");
        EXPECT_EQ (dot.attributes["fill"], half.dotFill);
    }
}

} // namespace
