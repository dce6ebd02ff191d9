/*
 * Checks how VML style text and attributes are read into layout, fill and stroke nodes, and how a
 * layout node is written back as a style string. For reading, Dispatch turns the text into a map
 * of declarations and hands it to the property table together with a bundle of the three nodes,
 * and the tests then read the nodes. For writing, a test fills the layout node itself and compares
 * the style and the XML child elements produced. Lengths in the nodes are hundredths of a point,
 * except inside a group.
 */
#include "formats/html/vml/vmlelement.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace VmlElementTest {

// The three nodes that a VML shape's properties are spread over. Bundle hands out pointers to
// them, so a bundle must not outlive its Nodes object.
struct Nodes
{
    HtmlNodeHolder box{kHtmlLayout};
    HtmlNodeHolder fill{kHtmlShading};
    HtmlNodeHolder stroke{kHtmlStroke};
    VmlPropertyBundle Bundle(bool inGroup = false) const
    {
        return {&box.node, &fill.node, &stroke.node, inGroup};
    }
};

// Attributes go into the map after the style and replace a declaration of the same name. The map
// is then handled in one pass, so the order in the style text does not decide which of two related
// properties wins.
void Dispatch(const Nodes& n, const char16_t* style,
              std::initializer_list<std::pair<const char16_t*, const char16_t*>> attributes = {})
{
    CssDeclarationMap map;
    ReadDeclarations(style, map);
    for (const auto& [name, value] : attributes)
        map[name] = value;
    DispatchVmlProperties(map, n.Bundle());
}

TEST(VmlElement, PropertiesReachTheBoxStrokeAndFill)
{
    EXPECT_NE(FindVmlPropertyHandler(u"accentbar"), nullptr);
    EXPECT_NE(FindVmlPropertyHandler(u"z-index"), nullptr);
    // Property names are looked up exactly as written, in lower case, while values may be in mixed
    // case, as Middle-Center below shows.
    EXPECT_EQ(FindVmlPropertyHandler(u"V-TEXT-ANCHOR"), nullptr);
    EXPECT_EQ(std::u16string(VmlPropertyTable[kVmlPropertyCount - 1].name), u"z-index");
    // The entry one past the count is a real one with no handler, marking the end of the table.
    EXPECT_EQ(VmlPropertyTable[kVmlPropertyCount].handler, nullptr);

    Nodes n;
    // The fill starts as present so that the "filled" value of "f" has something to switch off;
    // the last check of this block finds it at 0.
    EXPECT_TRUE(HtmlSetInt(n.fill.node, HtmlShadingKey::Kind, 1));
    Dispatch(n,
             u"left:10pt;margin-left:20pt;top:5pt;margin-top:7pt;width:0;height:30pt;z-index:3;"
             u"rotation:-30;flip:x;v-text-anchor:Middle-Center;mso-fit-shape-to-text:t;mso-wrap-style:none;"
             u"mso-position-horizontal:Right;mso-position-vertical-relative:page",
             {{u"id", u"shape1"}, {u"strokecolor", u"red"}, {u"strokeweight", u"2pt"}, {u"filled", u"f"}});
    const CZorHtmlNode& box = n.box.node;
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Left, 0), 2000); // margin-left comes after left
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Top, 0), 500);   // top comes after margin-top
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Width, -1), -1); // a zero width is not stored
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Height, 0), 3000);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::ZIndex, 0), 3);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Inline, -1), 0);
    // Negative angles are brought into the range of a full turn: -30 becomes 330.
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Rotation, 0), 330);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::FlipX, 0), 1);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::FlipY, -1), 0);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::TextAnchorVertical, 0), 1);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::TextAnchorHorizontal, 0), 3);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::FitShapeToText, 0), 1);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::Wrapped, -1), 0);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::HorizontalAlign, 0), 2);
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::VerticalRelative, -1), 0);
    EXPECT_EQ(std::u16string(HtmlGetString(box, HtmlShapeLayoutKey::Id)), u"shape1");
    EXPECT_EQ(HtmlGetInt(n.stroke.node, HtmlStrokeKey::Colour, 0), 0x0000FF);
    EXPECT_EQ(HtmlGetInt(n.stroke.node, HtmlStrokeKey::Weight, 0), 200);
    EXPECT_EQ(HtmlGetInt(n.fill.node, HtmlShadingKey::Kind, -1), 0);

    struct Rotation
    {
        const char16_t* value;
        LONG stored;
    };
    // A plain angle is reduced by full turns, so 400 gives 40. With the suffix "fd" the number
    // counts 65536ths of a degree: 2949120 is 45 degrees, and 45 is far below one degree and
    // stores 0.
    for (const Rotation& r : {Rotation{u"400", 40}, {u"2949120fd", 45}, {u"45fd", 0}}) {
        Nodes m;
        Dispatch(m, (std::u16string(u"rotation:") + r.value).c_str());
        EXPECT_EQ(HtmlGetInt(m.box.node, HtmlShapeLayoutKey::Rotation, -1), r.stored);
    }
}

TEST(VmlElement, GroupTransformMapsTheBox)
{
    HtmlNodeHolder box(kHtmlLayout);
    EXPECT_TRUE(HtmlSetInt(box.node, HtmlShapeLayoutKey::Left, 1100));
    EXPECT_TRUE(HtmlSetInt(box.node, HtmlShapeLayoutKey::Top, 300));
    EXPECT_TRUE(HtmlSetInt(box.node, HtmlShapeLayoutKey::Width, 500));
    // A scale of zero means that no transform applies, so the box keeps its values and does not
    // shrink to nothing.
    ApplyGroupTransform(box.node, {0, 0, 0.0f});
    EXPECT_EQ(HtmlGetInt(box.node, HtmlShapeLayoutKey::Left, 0), 1100);
    // The origin is subtracted before scaling: (1100 - 1000) * 0.5 is 50 and (300 - 100) * 0.5 is
    // 100, while the width is just halved. The height was never set and is stored as 0.
    ApplyGroupTransform(box.node, {1000, 100, 0.5f});
    EXPECT_EQ(HtmlGetInt(box.node, HtmlShapeLayoutKey::Left, 0), 50);
    EXPECT_EQ(HtmlGetInt(box.node, HtmlShapeLayoutKey::Top, 0), 100);
    EXPECT_EQ(HtmlGetInt(box.node, HtmlShapeLayoutKey::Width, 0), 250);
    EXPECT_EQ(HtmlGetInt(box.node, HtmlShapeLayoutKey::Height, -1), 0);
}

TEST(VmlElement, TheStyleWriterReadsTheBoxOnly)
{
    pugi::xml_document doc;
    pugi::xml_node rect = doc.append_child("v:rect");
    Nodes n;
    const CZorHtmlNode& box = n.box.node;
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::FlipX, 1, PARAM_UINT8));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::ZIndex, 5));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::Width, 1234));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::Left, 100));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::WrapType, 2, PARAM_UINT8));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::WrapSide, 1, PARAM_UINT8));
    EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::Wrapped, 0, PARAM_UINT8));
    // The context carries the XML element because wrapping is not part of the style text; it is
    // added to that element as a w:wrap child.
    VmlStyleContext context{&rect};
    const std::optional<std::string> style = WriteVmlStyle(context, n.Bundle());
    ASSERT_TRUE(style);
    // The z-index changes sign on its way out, so 5 is written as -5. The text anchor appears
    // although it was not set, and 1234 becomes 12.34pt.
    EXPECT_EQ(*style, "flip:x  ;v-text-anchor:top;z-index:-5;width:12.34pt;margin-left:1.00pt;"
                      "mso-wrap-style:none;position:absolute;");
    EXPECT_EQ(HtmlGetInt(box, HtmlShapeLayoutKey::ZIndex, 0), 5); // not stored negated
    std::ostringstream xml;
    rect.print(xml, "", pugi::format_raw);
    EXPECT_EQ(xml.str(), "<v:rect><w:wrap side=\"left\"/></v:rect>");

    // In a group lengths are plain numbers; an inline box has no position.
    Nodes g;
    EXPECT_TRUE(HtmlSetInt(g.box.node, HtmlShapeLayoutKey::Width, 1234));
    EXPECT_TRUE(HtmlSetInt(g.box.node, HtmlShapeLayoutKey::Left, 10));
    EXPECT_TRUE(HtmlSetInt(g.box.node, HtmlShapeLayoutKey::Inline, 1, PARAM_UINT8));
    EXPECT_TRUE(HtmlSetInt(g.box.node, HtmlShapeLayoutKey::HorizontalRelative, 1, PARAM_UINT8));
    // No element is given here, as no wrapping is set. The writer also reports back through the
    // context that the shape is inline.
    VmlStyleContext inGroup;
    EXPECT_EQ(*WriteVmlStyle(inGroup, g.Bundle(true)), "v-text-anchor:top;width:1234;");
    EXPECT_TRUE(inGroup.inlineShape);

    // Type and side are set by separate calls but have to end up on the same w:wrap child, which
    // both checks below read.
    pugi::xml_node wrapped = doc.append_child("v:oval");
    SetWrapType(wrapped, 1);
    SetWrapType(wrapped, 2);
    SetWrapSide(wrapped, 3);
    EXPECT_STREQ(wrapped.child("w:wrap").attribute("type").value(), "topAndBottom");
    EXPECT_STREQ(wrapped.child("w:wrap").attribute("side").value(), "largest");
}

} // namespace VmlElementTest
