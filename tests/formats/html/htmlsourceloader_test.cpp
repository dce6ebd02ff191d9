#include "formats/html/html/htmlsourceloader.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace HtmlSourceLoaderTest {

int Detect(const std::string& bytes)
{
    return DetectHtmlCodePage(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
}

std::u16string Normalized(const std::u16string& html)
{
    HtmlSourceLoader loader;
    std::u16string text = html;
    EXPECT_EQ(loader.Normalize(text), 1);
    return text;
}

TEST(HtmlCodePage, DetectedFromMarksLayoutAndDeclaration)
{
    struct Case
    {
        std::string bytes;
        int codePage;
    };
    const Case cases[] = {
        {std::string("\xFF\xFE<\0h\0", 6), 111},
        {"\xEF\xBB\xBF<html>", 65001},
        {std::string("<\0h\0t\0", 6), 111},
        {"<meta content='text/html; charset=EUC-KR'>", 949},
        {"<?xml version=\"1.0\" encoding=\"EUC-KR\"?>", 949},
        {"<meta charset = \t 'x-sjis'>", 932},
        {"<meta charset=gb2312>", 936},
        {"<meta charset=\"Big5\">", 950},
        {"<meta charset=iso-8859-1>", 949},
        {"<meta charset=ks_c_5601-1987>", 949},
        {"<meta charset=EUC-JP>", 932},
        {"<meta charset=unicode>", 111},
        {"<meta charset=utf-8>", 65001},
        {"<meta charset=windows-1252>", 65001},
        // The word is found only in lower case; without it the text is UTF-8.
        {"<meta CHARSET=EUC-KR>", 65001},
        {"<p>plain</p>", 65001},
        {"<", 65001},
        {"", 65001},
        // The value's end is not looked for: only its beginning counts.
        {"<meta charset=EUC-KR>rest", 949},
        {"charset", 65001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detect(c.bytes), c.codePage) << c.bytes;
}

TEST(HtmlCodePage, EachSourceIsJudgedOnItsOwn)
{
    // A Korean page followed by one without a declaration: the second is
    // UTF-8, and its text is read as such.
    EXPECT_EQ(Detect("<meta charset=EUC-KR><p>\xC7\xD1</p>"), 949);
    std::u16string text;
    ASSERT_TRUE(DecodeHtmlSource("<p>caf\xC3\xA9</p>", text));
    EXPECT_EQ(text, u"<p>caf\u00E9</p>");
    EXPECT_EQ(Detect("<p>caf\xC3\xA9</p>"), 65001);
}

TEST(HtmlCodePage, TextDecodedInItsCodePage)
{
    std::u16string text;
    // Latin-1 by its own table, not as Korean.
    ASSERT_TRUE(DecodeHtmlSource("<meta charset=iso-8859-1><p>caf\xE9</p>", text));
    EXPECT_NE(text.find(u"caf\u00E9"), std::u16string::npos);
    ASSERT_TRUE(DecodeHtmlSource(std::string("\xFF\xFE<\0p\0>\0", 8), text));
    EXPECT_EQ(text, u"\uFEFF<p>");
    // Bytes that are no UTF-8 fail the load rather than read as garbage.
    EXPECT_FALSE(DecodeHtmlSource("<meta charset=windows-1252><p>caf\xE9 x</p>", text));
    if (QelIsCodePageSupported(949)) {
        ASSERT_TRUE(DecodeHtmlSource("<meta charset=EUC-KR><p>\xC7\xD1</p>", text));
        EXPECT_NE(text.find(u"\uD55C"), std::u16string::npos);
    }
}

TEST(HtmlSourcePasses, OfficeMarkupIsBlankedInPlace)
{
    struct Case
    {
        void (*pass)(std::u16string&);
        std::u16string input;
        std::u16string expected;
    };
    const Case cases[] = {
        {StripVmlFallbackMarkers, u"a<![if !vml]><b><img src=x><i><![endif]>z",
         u"a\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r<img src=x>\r\r\r\r\r\r\r\r\r\r\r\r\rz"},
        // A block without a picture repeats what the VML shows: blanked whole.
        {StripVmlFallbackMarkers, u"<img><![if !vml]>x<![endif]>", u"<img>" + std::u16string(23, u'\r')},
        // A picture after the block's end is not the block's.
        {StripVmlFallbackMarkers, u"<![if !vml]>x<![endif]><img>", std::u16string(23, u'\r') + u"<img>"},
        {StripListMarkers, u"<![if !supportLists]>1.&nbsp;&nbsp;<![endif]>t",
         u"\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r1.&nbsp;\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rt"},
        {StripListMarkers, u"<![if !supportLists]>1.", u"\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r1."},
        // A marker of plain spaces keeps them; the next marker's no-break
        // spaces are that marker's own.
        {StripListMarkers,
         u"<![if !supportLists]>a. <![endif]>x<![if !supportLists]>b.&nbsp;&nbsp;<![endif]>y",
         std::u16string(21, u'\r') + u"a. " + std::u16string(10, u'\r') + u"x" + std::u16string(21, u'\r') +
             u"b.&nbsp;" + std::u16string(16, u'\r') + u"y"},
        {ReplaceEmptyParagraphMarks, u"<o:p>&nbsp;</o:p>|<o:p>&nbsp;</o:p>",
         u"<o:p>      </o:p>|<o:p>      </o:p>"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.input;
        c.pass(text);
        EXPECT_EQ(text, c.expected) << QelUtf16ToUtf8(c.input);
        EXPECT_EQ(text.size(), c.input.size());
    }
}

TEST(HtmlNormalizer, ClosesWhatHtmlLeavesOpen)
{
    struct Case
    {
        std::u16string html;
        std::u16string xhtml;
    };
    const Case cases[] = {
        // Paragraphs are not closed by the next one; the body's end tag does.
        {u"<html><body><p>one<p>two</body></html>", u"<HTML><BODY><P>one<P>two</P></P></BODY></HTML>"},
        {u"<ul><li>a<li>b</ul>", u"<UL><LI>a</LI><LI>b</LI></UL>"},
        {u"<table><tr><td>a<td>b<tr><td>c</table>",
         u"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD></TR></TABLE>"},
        {u"<p>a<br>b<br />c<br/>d</br>e</p>", u"<P>a<BR></BR>b<BR></BR>cde</P>"},
        {u"<p />x</p>", u"<P>x</P>"},
        // Control characters (a zero too) pass; the parser's step makes them spaces.
        {std::u16string(u"<p a=\"1\0\x01\">x</p>", 15), std::u16string(u"<P a=\"1\0\x01\">x</P>", 16)},
        // Text keeps the spaces between its words: runs of white space in a
        // block are one space, line ends in inline text are spaces.
        {u"<div>a  b\r\n c</div><span>a  b</span>", u"<DIV>a b c</DIV><SPAN>a  b</SPAN>"},
        {u"<p>a\r\nb\tc\nd</p>", u"<P>a b\tc d</P>"},
        {u"<p>x<o:p>y</o:p></p>", u"<P>xy</P>"},
        {u"<p>a<!-- c--d --></p>", u"<P>a<!--  c- -d  --></P>"},
        {u"<style>p {color:red}</style>", u"<STYLE><!-- p {color:red} --></STYLE>"},
        {u"<style><!-- p {} --></style>", u"<STYLE><!--  p {}  --></STYLE>"},
        {u"<noscript><b>x</b></noscript>", u"<NOSCRIPT></NOSCRIPT>"},
        {u"<p class=MsoNormal align='center' nowrap>t</p>", u"<P class=\"MsoNormal\" align='center'>t</P>"},
        {u"<b:x>t</b:x>", u"<B:X>t</B:X>"},
        {u"<b:x=y>t</b:x=y>", u"t"},
        {u"<p\fclass=x\u00A0lang='a\u00A0b'\f>t</p>", u"<P class=\"x\" lang='a\u00A0b'>t</P>"},
        // An end tag closes what was opened inside it; stray ones vanish.
        {u"<em><b>x</em>y</b>", u"<EM><B>x</B></EM>y"},
        {u"junk<div>open", u"<DIV>open</DIV>"},
        {u"<!DOCTYPE html><![if !vml]>x<![endif]><p>t</p>", u"<P>t</P>"},
    };
    for (const Case& c : cases) {
        const std::u16string out = Normalized(c.html);
        EXPECT_EQ(out, c.xhtml) << QelUtf16ToUtf8(c.html);
        HtmlSourceLoader loader;
        EXPECT_NE(loader.ParseXml(u"<R>" + out + u"</R>"), nullptr) << QelUtf16ToUtf8(out);
    }
}

TEST(HtmlNormalizer, DeepNestingStaysWellFormed)
{
    std::u16string html;
    for (int i = 0; i < 300; ++i)
        html += u"<div><font>";
    html += u"deep";
    const std::u16string out = Normalized(html);
    HtmlSourceLoader loader;
    const auto document = loader.ParseXml(out);
    ASSERT_NE(document, nullptr);
    size_t depth = 0;
    for (pugi::xml_node n = document->document_element(); n.first_child(); n = n.first_child())
        ++depth;
    EXPECT_LE(depth, 100u);
    EXPECT_NE(out.find(u"deep"), std::u16string::npos);
}

TEST(HtmlNormalizer, HtmlTagKeepsItsNamespacePrefixes)
{
    HtmlSourceLoader loader;
    std::u16string text = u"<html xmlns=\"http://www.w3.org/TR/REC-html40\" xmlns:o=\"urn:o\" lang=en>"
                          u"<o:p>gone</o:p><body></body></html>";
    loader.Normalize(text);
    ASSERT_EQ(loader.Prefixes().size(), 1u);
    EXPECT_EQ(loader.Prefixes()[0], u"o");
    EXPECT_EQ(text, u"<HTML xmlns:o=\"urn:o\" lang=\"en\">gone<BODY></BODY></HTML>");
}

TEST(HtmlSourceLoader, LoadsOnlyWhatParses)
{
    HtmlSourceLoader loader;
    int calls = 0;
    auto walker = [&](pugi::xml_document& d) {
        ++calls;
        EXPECT_STREQ(d.document_element().name(), "HTML");
        return 7;
    };
    EXPECT_EQ(loader.LoadBytes("<html><body><p>a &nbsp;&amp; &bogus; b</p></body></html>", walker), 7);
    EXPECT_EQ(loader.LoadBytes("", walker), 0);
    EXPECT_EQ(loader.LoadBytes("plain text without tags", walker), 0);
    EXPECT_EQ(loader.LoadFile(u"/nonexistent/page.html", walker), 0);
    EXPECT_EQ(loader.LoadFile(u"/tmp", walker), 0);
    EXPECT_EQ(calls, 1);
}

} // namespace HtmlSourceLoaderTest
