#include "foundation/text/xmlescape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One text through each set of flags the writers use: the markup characters
// always, the rest only as asked, and UTF-8 bytes untouched.
TEST(XmlEscape, EscapesWhatTheFlagsAsk)
{
    const std::string text = std::string("a&b<c>d\"e'f\ng\th\ri\x01j\xC3\xA9");
    struct Case
    {
        XmlEscapeFlags flags;
        const char* expected;
    };
    const Case cases[] = {
        {kXmlEscapeMarkup, "a&amp;b&lt;c&gt;d\"e'f\ng\th\ri\x01j\xC3\xA9"},
        {kXmlEscapeQuote, "a&amp;b&lt;c&gt;d&quot;e'f\ng\th\ri\x01j\xC3\xA9"},
        {kXmlEscapeQuote | kXmlEscapeApostrophe, "a&amp;b&lt;c&gt;d&quot;e&apos;f\ng\th\ri\x01j\xC3\xA9"},
        {kXmlEscapeControls, "a&amp;b&lt;c&gt;d\"e'f\ng\th&#xD;i_x0001_j\xC3\xA9"},
        {kXmlEscapeQuote | kXmlEscapeBreaks | kXmlEscapeControls,
         "a&amp;b&lt;c&gt;d&quot;e'f&#xA;g&#x9;h&#xD;i_x0001_j\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlEscaped(text, c.flags), c.expected) << unsigned(c.flags);
        std::string out = "<x>";
        AppendXmlEscaped(out, text, c.flags);
        EXPECT_EQ(out, std::string("<x>") + c.expected) << unsigned(c.flags);
    }
}

// The code units XML 1.0 does not allow as characters (U+FFFE, U+FFFF, a
// surrogate on its own) go as the string type's escape with the control
// characters; the characters around them, and those beside them that XML
// takes (U+FFFD, U+E000, a character beyond the basic plane), stay.
TEST(XmlEscape, CodeUnitsXmlDoesNotAllowAreEscapedWithTheControls)
{
    const std::string text = "a\xEF\xBF\xBF"
                             "b\xEF\xBF\xBE"
                             "c\xED\xA0\x80"
                             "d\xED\xBF\xBF"
                             "e\xEF\xBF\xBD"
                             "f\xEE\x80\x80"
                             "g\xF0\x9F\x98\x80"
                             "h\xEF\xBF";
    EXPECT_EQ(XmlEscaped(text, kXmlEscapeControls), "a_xFFFF_b_xFFFE_c_xD800_d_xDFFF_e\xEF\xBF\xBD"
                                                    "f\xEE\x80\x80"
                                                    "g\xF0\x9F\x98\x80"
                                                    "h\xEF\xBF");
    EXPECT_EQ(XmlEscaped(text, kXmlEscapeQuote), text);
}

} // namespace
