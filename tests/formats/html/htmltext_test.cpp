/*
 * Covers the steps that turn page bytes and markup into plain Unicode text: decoding by charset,
 * resolving character references, and case folding. References are handled in two ways, either
 * decoded fully for use as text or rewritten so that an XML parser can still read the markup.
 */
#include "formats/html/htmltext.h"

#include "platform/base/convert.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>

namespace HtmlTextTest {

TEST(HtmlText, CharacterReferencesDecodeToFullUnicode)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* decoded;
    };
    // Malformed or unknown references stay as written, and names are case-sensitive, so AMP is
    // unknown. A well-formed number that is no valid character gives U+FFFD: zero, a surrogate,
    // 1114112 (one past U+10FFFF), or a run of digits too long for an integer, which must not wrap
    // round to a valid value.
    const Case cases[] = {
        {u"&#8364;", u"\u20AC"},
        {u"&#x20AC;", u"\u20AC"},
        {u"&#X1F600;", u"\U0001F600"},
        {u"&#128512;", u"\U0001F600"},
        {u"&#xAc00;", u"\uAC00"},
        {u"&euro;", u"\u20AC"},
        {u"a&nbsp;b", u"a\u00A0b"},
        {u"&lt;&gt;&amp;&quot;", u"<>&\""},
        {u"&AMP;", u"&AMP;"},
        {u"&bogus;", u"&bogus;"},
        {u"&amp", u"&amp"},
        {u"&#;", u"&#;"},
        {u"&#x;", u"&#x;"},
        {u"&#12a;", u"&#12a;"},
        {u"&#0;", u"\uFFFD"},
        {u"&#xD800;", u"\uFFFD"},
        {u"&#1114112;", u"\uFFFD"},
        {u"&#99999999999999999999;", u"\uFFFD"},
        {u"fish & chips", u"fish & chips"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(c.text), c.decoded);
    EXPECT_EQ(HtmlEntityValue(u"eacute"), 0xE9u);
    EXPECT_EQ(HtmlEntityValue(u"Eacute"), 0xC9u);
    // Zero means that the name is unknown.
    EXPECT_EQ(HtmlEntityValue(u"EACUTE"), 0u);
}

TEST(HtmlText, TextForTheXmlParserNeedsNoDocumentType)
{
    // References to characters that XML treats as syntax must stay escaped: number 60 becomes lt,
    // since a bare bracket would open a tag. Unknown names and lone ampersands get their ampersand
    // escaped, and number 1, which XML 1.0 forbids, becomes U+FFFD.
    const std::u16string text = ResolveHtmlEntitiesForXml(
        u"<p title=\"a&quot;b\">&nbsp;x &lt; y &amp; z &#60; &#x26; &copy; &bogus; &#1; R&D</p>");
    EXPECT_EQ(
        text,
        u"<p title=\"a&quot;b\">\u00A0x &lt; y &amp; z &lt; &amp; \u00A9 &amp;bogus; \uFFFD R&amp;D</p>");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(QelUtf16ToUtf8(text).c_str()));
    EXPECT_STREQ(doc.child("p").attribute("title").value(), "a\"b");
    EXPECT_EQ(QelUtf8ToUtf16(doc.child("p").text().get()), u"\u00A0x < y & z < & \u00A9 &bogus; \uFFFD R&D");
}

TEST(HtmlText, LowerCaseFollowsTheUnicodeTables)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* lower;
    };
    // U+00D7 lies among the Latin-1 capitals, so simply adding 0x20 would turn it into the
    // division sign. The Deseret letter is a surrogate pair and has to be mapped as one character.
    const Case cases[] = {
        {u"ABC xyz", u"abc xyz"},
        {u"\u00C0\u00C9\u0100\u0391", u"\u00E0\u00E9\u0101\u03B1"}, // Latin-1, Latin Extended-A, Greek
        {u"\u00DF\u00D7@[", u"\u00DF\u00D7@["},                     // no lower-case forms
        {u"\U00010400", u"\U00010428"},                             // a Deseret capital
        {u"\xD800x", u"\xD800x"},                                   // a lone surrogate stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlLowerCase(c.text), c.lower);
    EXPECT_TRUE(EqualsAsciiNoCase(u"Nowrap", u"NOWRAP"));
    EXPECT_FALSE(EqualsAsciiNoCase(u"\u00E9", u"\u00C9"));
}

TEST(HtmlText, BytesDecodeByTheirCharsetWithWindows1252AsFallback)
{
    EXPECT_EQ(DecodeHtmlBytes("caf\xC3\xA9", "UTF-8"), u"caf\u00E9");
    EXPECT_EQ(DecodeHtmlBytes("caf\xC3\xA9", ""), u"caf\u00E9");
    EXPECT_EQ(DecodeHtmlBytes("caf\xE9 \x80", ""), u"caf\u00E9 \u20AC");
    EXPECT_EQ(DecodeHtmlBytes("caf\xE9", "no-such-charset"), u"caf\u00E9");
    EXPECT_EQ(DecodeHtmlBytes("\xE9", "iso-8859-7"), u"\u03B9");
    EXPECT_EQ(DecodeHtmlBytes("\x82\xA0", "shift_jis"), u"\u3042");
    // A named charset holds even when bytes are bad: there is no fallback to Windows-1252. The two
    // bytes give one U+FFFD here, while ConvertUtf8ToUtf16 gives two.
    EXPECT_EQ(DecodeHtmlBytes("a\xC0\x80", "utf-8"), u"a\uFFFD");
    EXPECT_EQ(DecodeHtmlBytes("", "utf-8"), u"");
}

// The whole text decides whether it is UTF-8: a legacy page whose first
// bytes happen to pass the start test (Shift_JIS lead and trail bytes) is
// not, while UTF-8 with one stray or cut byte among many characters still is.
TEST(HtmlText, TextIsUtf8ByAllOfItsBytes)
{
    struct Case
    {
        std::string bytes;
        bool utf8;
    };
    // Five characters of three bytes each, so the doubled text below has ten.
    const std::string japanese = "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\xA9\xE6\xB0\x97";
    // The Shift_JIS row contains 0xCC 0x93, by chance a legal two-byte sequence, so one good
    // sequence among many bad bytes must not be enough.
    const Case cases[] = {
        {"plain ASCII <p>text</p>", true},
        {"", true},
        {"caf\xC3\xA9 cr\xC3\xA8me", true},
        {"<p>" + japanese + "</p>", true},
        {"<p>" + japanese + japanese + "\x93</p>", true},           // one stray byte among ten characters
        {"<p>" + japanese + japanese + "\xE6\x9D", true},           // cut at the end
        {"<p>\x93\x8C\x8B\x9E\x82\xCC\x93\x56\x8B\x43</p>", false}, // Shift_JIS
        {"<p>caf\xE9 cr\xE8me</p>", false},                         // Windows-1252
        {"<p>\xC0\x80 overlong</p>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMostlyUtf8(c.bytes), c.utf8) << c.bytes;
}

} // namespace HtmlTextTest
