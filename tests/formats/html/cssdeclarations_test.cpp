/*
 * Checks the way from CSS text to stored items: splitting a declaration list or an element's
 * attributes into a map, looking up the handler of a property name, and applying a whole style to
 * a CssDeclarationTarget. Keyword tables, drawing defaults and gzip file copies are checked beside
 * it. Items are read back through HtmlGetInt, whose last argument is the value returned for an
 * item that was not written. The tests share no state of their own, apart from the property map
 * that EnsureCssPropertyMap sets up.
 */
#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssproperties.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace CssDeclarationsTest {

TEST(CssDeclarations, ListsSplitIntoNamesAndValues)
{
    CssDeclarationMap map;
    // Three names remain: the second color replaces the first, the empty declaration is skipped,
    // and bogus is dropped because it has no colon. Quotes around a value and white space before
    // it are removed.
    ReadDeclarations(u"color:red; color : blue;;font-family:\"Times New Roman\";bogus; margin:\n\t 0pt 1pt",
                     map);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[u"color"], u"blue");
    EXPECT_EQ(map[u"font-family"], u"Times New Roman");
    EXPECT_EQ(map[u"margin"], u"0pt 1pt");

    CssDeclarationMap folded;
    // Line breaks and tabs inside a value vanish without leaving a space, and a quoted empty
    // string becomes an empty value.
    ReadDeclarations(u"font-family:Arial,\n\tsans-serif;quote:\"\"", folded);
    EXPECT_EQ(folded[u"font-family"], u"Arial,sans-serif");
    EXPECT_EQ(folded[u"quote"], u"");
}

TEST(CssDeclarations, ElementAttributesAndTheirStyle)
{
    pugi::xml_document doc;
    // Two top-level elements and an undeclared prefix are fine here, since pugixml checks neither.
    ASSERT_TRUE(doc.load_string("<v:rect fillcolor=' red ' STYLE='width:10pt;height:5pt'/><empty/>"));
    CssDeclarationMap map;
    // The style attribute is recognised in capitals and split into its own declarations, so it
    // does not appear in the map itself. The result is 1 for an element that gave declarations and
    // 0 for one without attributes.
    EXPECT_EQ(ReadElementDeclarations(doc.first_child(), map), 1);
    EXPECT_EQ(map[u"fillcolor"], u"red");
    EXPECT_EQ(map[u"width"], u"10pt");
    EXPECT_EQ(map.count(u"STYLE"), 0u);
    EXPECT_EQ(ReadElementDeclarations(doc.child("empty"), map), 0);
}

TEST(CssDeclarations, KeywordTables)
{
    EXPECT_EQ(UnderlineKindByName(u"WAVY-double"), 13);
    EXPECT_EQ(UnderlineKindByName(u"nonsense"), 0);
    // Pattern 0 is a real pattern, so an unknown name has to give -1; for underlines 0 can stand
    // for unknown.
    EXPECT_EQ(PatternByName(u"horz-stripe"), 0);
    EXPECT_EQ(PatternByName(u"diag-cross"), 5);
    EXPECT_EQ(PatternByName(u"gray-50"), 13);
    EXPECT_EQ(PatternByName(u"unknown"), -1);
    EXPECT_EQ(std::u16string(PatternName(4)), u"thin-horz-cross");
    EXPECT_EQ(std::u16string(BorderStyleName(7)), u"dotted");
    EXPECT_EQ(std::u16string(BorderStyleName(3)), u"dotted");
    // An unknown code gives a null pointer, which must not be turned into a string, so it is
    // compared directly.
    EXPECT_EQ(BorderStyleName(99), nullptr);
    EXPECT_EQ(std::u16string(ListNumberFormatName(7)), u"alpha-lower");
    EXPECT_EQ(std::u16string(ListNumberFormatName(0)), u"");
    EXPECT_EQ(std::u16string(TabAlignmentName(4)), u"bar blank");
    EXPECT_EQ(std::u16string(TabLeaderName(4)), u"middot");
    EXPECT_DOUBLE_EQ(BorderWidthPoints(9), 2.25);
    EXPECT_DOUBLE_EQ(BorderWidthPoints(16), 0.0);
}

TEST(CssDeclarations, DrawingDefaults)
{
    HtmlNodeHolder layout(kHtmlLayout);
    SetDrawingLayoutDefaults(layout);
    EXPECT_EQ(HtmlGetInt(layout.node, HtmlShapeLayoutKey::HorizontalRelative, -1), 2);
    // Distances are hundredths of a point, rounded to the nearest: 0.32 cm / 2.54 * 7200 = 907.09,
    // and 0.13 cm gives 368.5, stored as 369.
    EXPECT_EQ(HtmlGetInt(layout.node, HtmlShapeLayoutKey::DistanceLeft, -1), 907);  // 0.32 cm
    EXPECT_EQ(HtmlGetInt(layout.node, HtmlShapeLayoutKey::TextInsetTop, -1), 369);  // 0.13 cm
    EXPECT_EQ(HtmlGetInt(layout.node, HtmlShapeLayoutKey::TextInsetLeft, -1), 709); // 0.25 cm

    for (int kind : {kHtmlPicture, kHtmlGroup, kHtmlLine, kHtmlRect}) {
        HtmlNodeHolder fill(kHtmlShading);
        SetDrawingFillDefaults(fill, kind);
        EXPECT_EQ(HtmlGetInt(fill.node, HtmlShadingKey::Kind, -1), kind == kHtmlRect ? 1 : 0);
        EXPECT_EQ(HtmlGetInt(fill.node, HtmlShadingKey::Background, -1), 0xFFFFFF);
        HtmlNodeHolder line(kHtmlStroke);
        SetDrawingLineDefaults(line, kind);
        EXPECT_EQ(HtmlGetInt(line.node, HtmlStrokeKey::Style, -1),
                  kind == kHtmlPicture || kind == kHtmlGroup ? 0 : 1);
        // The rectangle has a line style but no weight item, so the fallback -1 comes back; a
        // picture or group stores an explicit 0.
        EXPECT_EQ(HtmlGetInt(line.node, HtmlStrokeKey::Weight, -1),
                  kind == kHtmlLine ? 75 : (kind == kHtmlRect ? -1 : 0));
    }
}

TEST(CssDeclarations, GzipCopiesRoundTrip)
{
    char dir[] = "/tmp/qelcssgzXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string base(dir);
    const std::string plain = base + "/a.bin";
    std::string data;
    // The step 7 is odd, so the bytes run through all 256 values, among them zeros and line
    // breaks. The first two, 0 and 7, are not the gzip signature, which lets the plain file serve
    // as bad input below.
    for (int i = 0; i < 5000; ++i)
        data.push_back(static_cast<char>(i * 7));
    // The temporary stream closes at the end of this statement, so the data is in the file before
    // GzipFile reads it.
    std::ofstream(plain, std::ios::binary) << data;
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    // GzipFile takes the target first and the source second; GunzipFile takes them the other way
    // round.
    EXPECT_EQ(GzipFile(wide(base + "/a.gz"), wide(plain)), 1);
    EXPECT_EQ(GunzipFile(wide(base + "/a.gz"), wide(base + "/b.bin")), 1);
    std::ifstream in(base + "/b.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    // More than the caller takes, or bytes that are no gzip data: refused.
    EXPECT_EQ(GunzipFile(wide(base + "/a.gz"), wide(base + "/c.bin"), 4096), 0);
    EXPECT_EQ(GunzipFile(wide(plain), wide(base + "/c.bin")), 0);
    EXPECT_EQ(GunzipFile(u"", wide(base + "/c.bin")), 0);
    EXPECT_EQ(GunzipFile(wide(base + "/missing.gz"), wide(base + "/c.bin")), 0);
    for (const char* f : {"/a.bin", "/a.gz", "/b.bin", "/c.bin"})
        std::remove((base + f).c_str());
    // rmdir removes nothing but an empty directory, so the files have to go first. Removing one
    // that was never made just fails without effect.
    rmdir(dir);
}

TEST(CssProperties, TargetAndPropertyMap)
{
    CssDeclarationTarget target;
    EXPECT_EQ(target.fontSize, 1000);
    EXPECT_EQ(target.listLevel, 0);
    for (const CZorHtmlNode* n :
         {&target.style, &target.paragraph, &target.character, &target.box.node, &target.stroke.node,
          &target.fill.node, &target.border, &target.tabs, &target.list.node, &target.fontFace})
        EXPECT_TRUE(n->HasAttributes() && n->AttributeCount() == 0);
    EXPECT_EQ(target.border.elementId, kHtmlBorder);

    EnsureCssPropertyMap();
    // The second call shows that repeating the set-up adds no entries.
    EnsureCssPropertyMap();
    EXPECT_EQ(CssPropertyMapSize(), kCssPropertyCount);
    EXPECT_EQ(std::u16string(CssPropertyTable[0].name), u"background");
    // The table has one more entry after the counted ones, with a null handler as its end mark.
    EXPECT_EQ(CssPropertyTable[kCssPropertyCount].handler, nullptr);
    EXPECT_NE(FindCssPropertyHandler(u"z-index"), nullptr);
    // Lookup is case-sensitive: names must arrive in lower case.
    EXPECT_EQ(FindCssPropertyHandler(u"Z-INDEX"), nullptr);
    EXPECT_EQ(FindCssPropertyHandler(u"no-such-property"), nullptr);
}

TEST(CssProperties, DeclarationsReachTheirHandlersOnceWithTheLastValue)
{
    CssDeclarationTarget target;
    ApplyCssStyle(u"cursor:hand;mso-diagonal-down-color:red;mso-diagonal-down-color:blue;"
                  u"MSO-DIAGONAL-UP-COLOR:green;mso-diagonal-up-style:\n\tdouble;z-index:5",
                  target);
    EXPECT_EQ(HtmlGetInt(target.border, HtmlBorderKey::DiagonalDown, 0), 1);
    // Both diagonal colours are stored in the same item. It holds blue, the later of the two down
    // colours, and the green given under the capitalised name leaves no trace.
    EXPECT_EQ(HtmlGetInt(target.border, HtmlBorderKey::DiagonalColour, 0),
              0xFF0000); // blue, red in the low byte
    EXPECT_EQ(HtmlGetInt(target.border, HtmlBorderKey::DiagonalUp, 0), 1);
    EXPECT_EQ(HtmlGetInt(target.border, HtmlBorderKey::DiagonalKind, 0), 8);
    // Four items are the ones read above, so cursor and z-index wrote nothing to the border.
    EXPECT_EQ(target.border.AttributeCount(), 4);
    EXPECT_EQ(target.paragraph.AttributeCount(), 0);
}

// Divides the length in hundredths of a point by the font size and cuts the percentage at the
// limit: -300 / 1200 gives -25, while 3000 / 1200 would be 250 and becomes 100. The last case
// takes a huge length over the smallest font size, where the quotient is far beyond an int32_t.
TEST(CssProperties, OffsetsBecomePercentagesOfTheFontSize)
{
    struct Case
    {
        const char16_t* length;
        int32_t font;
        int32_t limit;
        const char16_t* percent;
    };
    const Case cases[] = {{u"-3pt", 1200, 100, u"-25"},
                          {u"30pt", 1200, 100, u"100"},
                          {u"12pt", 1200, 50, u"50"},
                          {u"5pt", 1000, 100, u"50"},
                          {u"1e12pt", 1, 100, u"100"}};
    for (const Case& c : cases)
        EXPECT_EQ(CssPercentOfFontSize(c.length, c.font, c.limit), c.percent);
}

} // namespace CssDeclarationsTest
