#include "state/XmlScan.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelm::xmlscan;

namespace
{
std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}
} // namespace

TEST (XmlScan, Utf8Validity)
{
    const struct
    {
        std::string bytes;
        bool valid;
    } cases[] = {
        { "plain ascii", true },
        { "Br\xc3\xbc"
          "cke \xe2\x82\xac \xf0\x9f\x8e\xb9",
          true },
        { "\xc3", false },             // cut short
        { "\xc0\xaf", false },         // overlong '/'
        { "\xe0\x80\xaf", false },     // overlong '/'
        { "\xed\xa0\x80", false },     // surrogate
        { "\xf4\x90\x80\x80", false }, // beyond U+10FFFF
        { "\xff\xfe<a/>", false },     // UTF-16 byte order mark
        { "\x80", false },             // stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes), c.valid) << c.bytes;
}

TEST (XmlScan, AcceptsWellFormedAndRefusesEverythingElse)
{
    const struct
    {
        std::string text;
        bool safe;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Slot index=\"3\" name=\"a &amp; b &#233;\">\r\n"
          "  <KelmState>\r\n    <PARAM id=\"mix\" value=\"1.0\"/>\r\n  </KelmState>\r\n</Slot>\r\n",
          true },
        { "<!-- lead --><?pi <c>?><a x='1' y = \"2\"><![CDATA[<b><b><b>]]>text &lt;&#x10FFFF;</a>trailing "
          "<junk",
          true },
        { "<a><?pi x?></a>", false }, // a processing instruction inside an element
        { "<Slot><?xml version=\"1.0\"?>0\"/></Slot>", false },
        { nested (32), true },
        { nested (33), false },
        { "", false },
        { "   ", false },
        { "<?xml version=\"1.0\"?>", false },                       // a declaration only
        { "<?xml version=\"1.0\"", false },                         // unterminated declaration
        { "<a>", false },                                           // never closed
        { "<a></b>", false },                                       // mismatched end tag
        { "<a><b></a></b>", false },                                // crossed
        { "<a x=\"1\" x=\"2\"/>", false },                          // duplicate attribute
        { "<a x=\"1\" base64:x=\"AA==\"/>", false },                // the same property twice
        { "<PARAM id=\"outMidQA\" base64:value=\"0.7\"/>", false }, // bytes for a property
        { "<a base64:=\"\"/>", false },
        { "<a x=1/>", false },            // unquoted value
        { "<a x=\"1\"y=\"2\"/>", false }, // attributes not separated
        { "<a x=\"<\"/>", false },        // '<' in a value
        { "<a x=\"1/>", false },          // unterminated value
        { "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>", false },
        { "<a>&e;</a>", false },            // unknown entity
        { "<a>&amp</a>", false },           // reference without ';'
        { "<a>&#0;</a>", false },           // not a character
        { "<a>&#xD800;</a>", false },       // surrogate
        { "<a>&#1114112;</a>", false },     // beyond U+10FFFF
        { "<a><!-- open</a>", false },      // unterminated comment
        { "<a><![CDATA[ open</a>", false }, // unterminated CDATA
        { "<a><!ELEMENT b></a>", false },   // markup declaration
        { "< a/>", false },                 // space before the name
        { "<1a/>", false },                 // name starting with a digit
        { "<a \"/><b><b><b>\"/>", false },  // a quote where a name belongs
        { "text before <a/>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafeDocument (c.text), c.safe) << c.text;
}

TEST (XmlScan, EnforcesLimitsWithoutRecursion)
{
    // Far deeper than any stack could take if the scan recursed.
    EXPECT_FALSE (isSafeDocument (nested (1000000)));
    EXPECT_FALSE (isSafeDocument (std::string (1000000, '<')));

    Limits small;
    small.maxBytes = 64;
    small.maxElements = 3;
    small.maxAttributes = 2;
    EXPECT_TRUE (isSafeDocument ("<a><b/><c/></a>", small));
    EXPECT_FALSE (isSafeDocument ("<a><b/><c/><d/></a>", small));
    EXPECT_TRUE (isSafeDocument ("<a x=\"1\" y=\"2\"/>", small));
    EXPECT_FALSE (isSafeDocument ("<a x=\"1\" y=\"2\" z=\"3\"/>", small));
    EXPECT_FALSE (isSafeDocument ("<a>" + std::string (64, ' ') + "</a>", small));
}
