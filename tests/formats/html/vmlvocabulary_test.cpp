/*
 * Checks the words and templates that make up written VML: shape and shape type ids, the element
 * name chosen for a drawing node, the namespace list, and the shape type templates with the
 * conditional block that carries them. The templates are tested by looking up their numbers, by
 * parsing the table's rows as XML, and by running their paths through the VML path reader. The
 * last test works on a list of emitted numbers that outlives a single call, so it clears the list
 * before relying on it.
 */
#include "formats/html/vml/vmlvocabulary.h"

#include "formats/html/vml/vmlpath.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace VmlVocabularyTest {

TEST(VmlVocabulary, IdsAndElements)
{
    // The number is decimal and padded with zeros to eight digits; a longer one such as 123456789
    // keeps all nine.
    EXPECT_EQ(VmlShapeId(12), u"_x00000012");
    EXPECT_EQ(VmlShapeId(123456789), u"_x123456789");
    EXPECT_EQ(VmlShapetypeId(75), u"_x0000_t75");
    EXPECT_EQ(VmlShapetypeRef(202), u"#_x0000_t202");

    CZorHtmlNode rect(kHtmlRect);
    EXPECT_EQ(VmlElementNameOf(rect), u"v:rect");
    // The name follows the node's attributes, not just its kind: an arc size makes the rectangle
    // round, and preset 2 below gives the same name from another kind of node.
    EXPECT_TRUE(HtmlSetInt(rect, HtmlRectKey::ArcSize, 1));
    EXPECT_EQ(VmlElementNameOf(rect), u"v:roundrect");
    CZorHtmlNode preset(kHtmlPresetShape);
    EXPECT_TRUE(HtmlSetInt(preset, HtmlPresetShapeKey::Preset, 2));
    EXPECT_EQ(VmlElementNameOf(preset), u"v:roundrect");
    EXPECT_TRUE(HtmlSetInt(preset, HtmlPresetShapeKey::Preset, 5));
    EXPECT_EQ(VmlElementNameOf(preset), u"v:shape");
    EXPECT_EQ(VmlElementNameOf(CZorHtmlNode(kHtmlConnector)), u"");
    DWORD arcPath = 0;
    // The key arrives as a typed enum value, so the lambda is generic and hands the number out
    // through arcPath.
    EXPECT_TRUE(WithVmlFallbackPathKey(kHtmlArc, [&](auto key) { arcPath = HtmlKey(key); }));
    EXPECT_EQ(arcPath, HtmlKey(HtmlArcKey::FallbackPath));
    EXPECT_FALSE(WithVmlFallbackPathKey(kHtmlConnector, [](auto) {}));
    EXPECT_FALSE(FindVmlDrawingKind(kHtmlLine)->mayHaveTextBox);

    const auto& ns = VmlBlockNamespaces();
    // Fatal on a wrong size, because the lines below index into the list.
    ASSERT_EQ(ns.size(), 7u);
    EXPECT_EQ(ns[2].first, u"xmlns:v");
    EXPECT_EQ(ns[2].second, u"urn:schemas-microsoft-com:vml");
}

TEST(VmlVocabulary, TemplatesOfThePresetShapeTypes)
{
    size_t found = 0;
    for (int id = 1; id <= 202; ++id) {
        std::u16string text;
        // The lookup answers through text, which is new and empty on each pass; a number without a
        // template leaves it empty and is skipped.
        LookupVmlShapetype(id, text);
        if (text.empty()) continue;
        ++found;
        EXPECT_NE(text.find(u"id=\"" + VmlShapetypeId(static_cast<uint32_t>(id)) + u"\""),
                  std::u16string::npos);
        EXPECT_NE(text.find(u"<v:path"), std::u16string::npos);
    }
    // Ties the scanned range to the table: a template numbered above 202 would leave found short
    // of the count.
    EXPECT_EQ(found, kVmlShapetypeCount);
    std::u16string diamond;
    LookupVmlShapetype(4, diamond);
    EXPECT_EQ(diamond,
              u"<v:shapetype id=\"_x0000_t4\" coordsize=\"21600,21600\" o:spt=\"4\" "
              u"path=\"m10800,l,10800,10800,21600,21600,10800xe\"><v:stroke joinstyle=\"miter\"/>"
              u"<v:path gradientshapeok=\"t\" o:connecttype=\"rect\" textboxrect=\"5400,5400,16200,16200\"/>"
              u"</v:shapetype>");
    // Gaps inside the range and numbers outside it. 0 is also the number that ends the table, so
    // the lookup must not take that last row for a template.
    for (int absent : {2, 14, 20, 100, 201, 0, -1}) {
        std::u16string text;
        LookupVmlShapetype(absent, text);
        EXPECT_TRUE(text.empty()) << absent;
    }
}

// Every template is a shape type of its number with the preset's outline
// in VML: its attributes in their order, a path, and, where the preset has
// handles that give the VML values, the adjust values, formulas and
// handles.
TEST(VmlVocabulary, TemplatesAreTheShapeTypesOfTheirPresets)
{
    // A row with presetId 0 ends the table, so a new row has to go before it.
    for (const VmlShapetypeRow* row = VmlShapetypeTable; row->presetId != 0; ++row) {
        SCOPED_TRACE(row->presetId);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(QelUtf16ToUtf8(row->text).c_str()));
        const pugi::xml_node type = doc.first_child();
        EXPECT_STREQ(type.name(), "v:shapetype");
        // The first three attributes are walked by position, so a template that has them in
        // another order fails.
        pugi::xml_attribute a = type.first_attribute();
        EXPECT_STREQ(a.name(), "id");
        EXPECT_EQ(std::string(a.value()), "_x0000_t" + std::to_string(row->presetId));
        a = a.next_attribute();
        EXPECT_STREQ(a.name(), "coordsize");
        EXPECT_STREQ(a.value(), "21600,21600");
        a = a.next_attribute();
        EXPECT_STREQ(a.name(), "o:spt");
        EXPECT_EQ(std::atoi(a.value()), row->presetId);
        EXPECT_NE(std::string(type.attribute("path").value()).find('m'), std::string::npos);
        EXPECT_TRUE(type.child("v:path"));
    }
    std::u16string arrow;
    LookupVmlShapetype(13, arrow);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(QelUtf16ToUtf8(arrow).c_str()));
    const pugi::xml_node type = doc.first_child();
    EXPECT_STREQ(type.attribute("adj").value(), "10800,5400");
    // A missing child is an empty node in pugixml with a range of length 0, so a template without
    // formulas fails here and does not crash.
    EXPECT_GT(std::distance(type.child("v:formulas").begin(), type.child("v:formulas").end()), 2);
    EXPECT_EQ(std::distance(type.child("v:handles").begin(), type.child("v:handles").end()), 2);
    EXPECT_TRUE(type.child("v:path").attribute("textboxrect"));
    EXPECT_TRUE(type.child("v:path").attribute("o:connectlocs"));
}

// A template draws the preset's outline for the VML values the copy writes:
// read by the program's own VML path reader in a square of the coordinate
// space's size, the outline passes through the places the values name.
TEST(VmlVocabulary, TemplatesDrawTheirPresetForTheirValues)
{
    // For 13 with 16200,5400 the shaft's edges lie at y 5400 and 21600 - 5400 = 16200, which makes
    // it 10800 thick.
    const struct
    {
        int32_t type;
        const char16_t* adj;
        VmlPoint point;
    } cases[] = {
        {5, u"10800", {10800, 0}},       // the triangle's apex
        {5, u"5400", {5400, 0}},         // moved left
        {13, u"16200,5400", {16200, 0}}, // the arrow's head starts at 16200
        {13, u"16200,5400", {0, 5400}},  // its shaft is 10800 thick
        {21, u"3600", {3600, 0}},        // the plaque's corner
        {4, u"", {10800, 0}},            // the diamond's top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << QelUtf16ToUtf8(c.adj));
        std::u16string text;
        LookupVmlShapetype(c.type, text);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(QelUtf16ToUtf8(text).c_str()));
        VmlPathConverter converter;
        // At this size one output unit equals one unit of the coordinate space, so the points
        // compare without scaling.
        converter.width = converter.height = 21600;
        converter.instanceAdj = c.adj;
        converter.hasInstanceAdj = *c.adj != 0;
        ASSERT_TRUE(ConvertVmlShapePath(doc.first_child(), converter));
        bool found = false;
        // A point counts when it lies within two units in both x and y, so a rounded formula
        // result still matches.
        for (const VmlPathSegment& segment : converter.segments)
            for (const VmlPoint& p : segment.points)
                found = found ||
                        (std::abs(p.first - c.point.first) <= 2 && std::abs(p.second - c.point.second) <= 2);
        EXPECT_TRUE(found);
    }
}

TEST(VmlVocabulary, EachTemplateGoesOnceIntoAWrite)
{
    ClearEmittedPresetIds();
    EXPECT_EQ(IsPresetIdNew(5), 1);
    AddEmittedPresetId(5);
    EXPECT_EQ(IsPresetIdNew(5), 0);
    ClearEmittedPresetIds();
    EXPECT_EQ(IsPresetIdNew(5), 1);

    // 14 has no template and adds nothing, so the block opens with the template of 202; the shapes
    // come after the templates.
    const std::u16string block = VmlConditionalBlock({14, 202}, u"<v:rect/>");
    EXPECT_TRUE(block.starts_with(u"[if gte vml 1]><v:shapetype id=\"_x0000_t202\""));
    EXPECT_TRUE(block.ends_with(u"</v:shapetype><v:rect/><![endif]"));

    CZorHtmlNode fill(kHtmlShading);
    // The top byte is dropped: 0xFF123456 is stored as 0x123456.
    SetFillColor2(fill, 0xFF123456);
    EXPECT_EQ(HtmlGetInt(fill, HtmlShadingKey::PatternColour, 0), 0x123456);
}

} // namespace VmlVocabularyTest
