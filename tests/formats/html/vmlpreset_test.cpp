/*
 * Checks the reading and writing of preset shapes, which are nodes that carry a preset number and
 * adjust values. ReadVmlDrawingElement turns an element into a node below a paragraph, with
 * layout, stroke and shading as its first children and the pieces of its outline after them.
 * WriteVmlDrawingNode makes an element of the node again, and several tests read that text back to
 * compare both ends. A shape that names a type needs the declaration in the same document, so
 * fragments put the shapetype before the shape. The last test takes the presets of the writer's
 * own table through the whole round trip.
 */
#include "formats/html/vml/vmldrawingio.h"
#include "formats/html/vml/vmlpreset.h"
#include "formats/html/vml/vmlvocabulary.h"
#include "platform/base/convert.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace VmlPresetTest {

// Holds what a read needs and what its result lives in. The nodes returned by Read belong to the
// tree, so they are valid only as long as this object, and another Read replaces the source
// document.
struct Drawing
{
    pugi::xml_document source;
    HtmlNodeTree tree;
    CZorHtmlNode* paragraph = nullptr;

    Drawing()
    {
        CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
        paragraph = tree.AppendChild(*root, CZorHtmlNode(kHtmlParagraph)).Value();
    }
    // Reads the last element of the fragment (shapetypes come before it).
    CZorHtmlNode* Read(const std::string& xml)
    {
        EXPECT_TRUE(source.load_string(("<xml>" + xml + "</xml>").c_str())) << xml;
        // The document is passed along with the element, because the shapetype that a shape refers
        // to is a sibling and not part of the element itself.
        return ReadVmlDrawingElement(source.first_child().last_child(), tree, *paragraph, {}, source);
    }
};

std::vector<int32_t> Adjust(const CZorHtmlNode& node)
{
    // A node without the array leaves the list empty, which is how the cases below expect missing
    // adjust values.
    std::vector<int32_t> values;
    ReadHtmlIntArray(node, HtmlPresetShapeKey::Adjustments, values);
    return values;
}

std::vector<int> ChildKinds(const CZorHtmlNode& node)
{
    std::vector<int> kinds;
    // The children hang on the node's place in the tree. A node that is in no tree has no place
    // and gives an empty list.
    for (HtmlTreeNode* c = node.place ? node.place->firstChild : nullptr; c; c = c->next)
        kinds.push_back(c->value.elementId);
    return kinds;
}

TEST(VmlPreset, RoundedRectanglesArePresetsWithTheirArcAsAdjustValue)
{
    struct Case
    {
        const char* xml;
        std::vector<int32_t> adjust;
        LONG arc;            // of the rectangle below
        const char* arcText; // written back
    };
    // The arc is a fraction that may come as a decimal, a percentage or 65536ths. The adjust value
    // is that fraction of 21600, so 0.1 gives 2160, and the rectangle below holds whole percent,
    // here 10. Writing rounds 0.1 * 65536 = 6553.6 up to 6554. With 6553 the way back would be
    // 6553 * 21600 / 65536 = 2159. Without arcsize there is no adjust value and nothing is
    // written.
    const Case cases[] = {
        {"<v:roundrect arcsize='0.1'/>", {2160}, 10, "6554f"},
        {"<v:roundrect arcsize='25%'/>", {5400}, 25, "16384f"},
        {"<v:roundrect arcsize='16384f'/>", {5400}, 25, "16384f"},
        {"<v:roundrect/>", {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        Drawing d;
        const CZorHtmlNode* node = d.Read(std::string(c.xml));
        ASSERT_NE(node, nullptr) << c.xml;
        EXPECT_EQ(node->elementId, kHtmlPresetShape);
        EXPECT_EQ(HtmlGetInt(*node, HtmlPresetShapeKey::Preset, 0), 2);
        EXPECT_EQ(Adjust(*node), c.adjust) << c.xml;
        EXPECT_EQ(ChildKinds(*node), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading, kHtmlRect}));
        const CZorHtmlNode* rect = FirstChildWithId(*node, kHtmlRect);
        EXPECT_EQ(HtmlGetInt(*rect, HtmlRectKey::ArcSize, -1), c.arc) << c.xml;
        EXPECT_EQ(ChildKinds(*rect), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading}));

        pugi::xml_document out;
        const pugi::xml_node written = WriteVmlDrawingNode(out, *node, false);
        ASSERT_TRUE(written);
        EXPECT_STREQ(written.name(), "v:roundrect");
        // pugixml returns an empty string for an attribute that is not there, so the empty text
        // stands for a missing arcsize.
        EXPECT_STREQ(written.attribute("arcsize").value(), c.arcText ? c.arcText : "") << c.xml;
        // Read back, the adjust value is the same (a truncated 16.16 number
        // would read back as 2159).
        std::ostringstream text;
        written.print(text, "", pugi::format_raw);
        Drawing back;
        const CZorHtmlNode* again = back.Read(text.str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Adjust(*again), c.adjust) << text.str();
    }

    // Inside a group the preset's box is mapped; the rectangle below keeps
    // the box as read.
    Drawing d;
    // The group maps 100 units onto a width of 200, a factor of 2: left 10 becomes 20 and width 50
    // becomes 100.
    const CZorHtmlNode* group = d.Read("<v:group style='width:200' coordsize='100,100'>"
                                       "<v:roundrect arcsize='0.1' style='left:10;width:50'/></v:group>");
    ASSERT_NE(group, nullptr);
    const CZorHtmlNode* node = HtmlNav::FirstDrawingChild(*group).Value();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*node), HtmlShapeLayoutKey::Left, 0), 20);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*node), HtmlShapeLayoutKey::Width, 0), 100);
    const CZorHtmlNode* rect = FirstChildWithId(*node, kHtmlRect);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*rect), HtmlShapeLayoutKey::Left, 0), 10);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*rect), HtmlShapeLayoutKey::Width, 0), 50);
}

TEST(VmlPreset, ShapesOfAShapetypeKeepPresetAndAdjustValues)
{
    // The shapetype has an adjust value of its own. The shapes without one must stay empty, so
    // 1800 is not copied into them. The coordsize is taken over from here, as the shapes give
    // none.
    const std::string shapetype =
        "<v:shapetype id='_x0000_t5' coordsize='21600,21600' o:spt='5' adj='1800'/>";
    struct Case
    {
        const char* shape;
        std::vector<int32_t> adjust;
        const char* adjText;
    };
    // A gap between two commas is a 0 that keeps the later values in their slots, while a comma at
    // the start or the end adds no value. The type is found whatever the case of its name, and
    // writing uses the lower-case form with a blank after each comma.
    const Case cases[] = {
        {"<v:shape type='#_x0000_t5' adj='5400,,10800'/>", {5400, 0, 10800}, "5400, 0, 10800"},
        {"<v:shape type='#_X0000_T5' adj=',5400'/>", {5400}, "5400"},
        {"<v:shape type='#_x0000_t5' adj='5400,'/>", {5400}, "5400"},
        {"<v:shape type='#_x0000_t5' adj=''/>", {}, nullptr},
        {"<v:shape type='#_x0000_t5'/>", {}, nullptr},
    };
    for (const Case& c : cases) {
        Drawing d;
        const CZorHtmlNode* node = d.Read(shapetype + c.shape);
        ASSERT_NE(node, nullptr) << c.shape;
        EXPECT_EQ(node->elementId, kHtmlPresetShape);
        EXPECT_EQ(HtmlGetInt(*node, HtmlPresetShapeKey::Preset, 0), 5);
        EXPECT_EQ(Adjust(*node), c.adjust) << c.shape;
        EXPECT_EQ(HtmlGetInt(*node, HtmlPresetShapeKey::CoordWidth, 0), 21600);
        EXPECT_EQ(HtmlGetInt(*node, HtmlPresetShapeKey::CoordHeight, 0), 21600);
        pugi::xml_document out;
        const pugi::xml_node written = WriteVmlDrawingNode(out, *node, false);
        ASSERT_TRUE(written);
        EXPECT_STREQ(written.name(), "v:shape");
        EXPECT_STREQ(written.attribute("type").value(), "#_x0000_t5");
        EXPECT_STREQ(written.attribute("adj").value(), c.adjText ? c.adjText : "") << c.shape;
    }

    // Gaps are filled with 0 and the last comma is dropped, but a leading comma stays in the text;
    // it is the reading of the list that passes over it. A letter after a comma gets a 0 before
    // it, so 1,a, becomes 1,0a.
    EXPECT_EQ(NormalizeAdjText(u"5400,,10800"), u"5400,0,10800");
    EXPECT_EQ(NormalizeAdjText(u",5400"), u",5400");
    EXPECT_EQ(NormalizeAdjText(u"1,a,"), u"1,0a");
}

TEST(VmlPreset, OutlinesBecomePiecesBelowThePreset)
{
    // A shapetype with a path: the pieces of its outline, for the shape's
    // size, go below the preset node with their own companions.
    Drawing d;
    // Numbers left out of the path read 0: the outline starts at (10800, 0), goes on to (0,
    // 10800), (10800, 21600) and (21600, 10800), and x repeats the start as the fifth point. The
    // scale comes from the shape's 100 by 50 points, since the shapetype has no size.
    const CZorHtmlNode* node =
        d.Read("<v:shapetype id='_x0000_t4' coordsize='21600,21600' o:spt='4' "
               "path='m10800,l,10800,10800,21600,21600,10800xe'/>"
               "<v:shape type='#_x0000_t4' style='width:100pt;height:50pt' strokecolor='blue'/>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->elementId, kHtmlPresetShape);
    EXPECT_EQ(ChildKinds(*node), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading, kHtmlPolyline}));
    const CZorHtmlNode* piece = FirstChildWithId(*node, kHtmlPolyline);
    EXPECT_EQ(ChildKinds(*piece), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading}));
    EXPECT_EQ(HtmlGetInt(*piece, HtmlPolylineKey::PointCount, 0), 5);
    // 21600 times the scale 10000 / 21600 (a float just below it), truncated.
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*piece), HtmlShapeLayoutKey::Width, 0), 9999);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*piece), HtmlShapeLayoutKey::Height, 0), 4999);
    // Colours keep red in the lowest byte and blue in the highest of the three, so blue is
    // 0xFF0000 and not 0x0000FF.
    EXPECT_EQ(HtmlGetInt(*FirstChildWithId(*node, kHtmlStroke), HtmlStrokeKey::Colour, 0), 0xFF0000);

    // A shape of its own path without a type whose outline is one run is
    // that run, placed by the shape's box.
    Drawing plain;
    // Here the points keep their place in the coordinate space, (10, 20) and not (0, 0), because
    // the box is the shape's own and not the corner of the points. A length without a unit is
    // taken as it stands, so the scale is 100 / 100 = 1, whereas 5pt becomes 500.
    const CZorHtmlNode* poly = plain.Read("<v:shape coordsize='100,100' path='m10,20 l60,20,60,70 e' "
                                          "style='margin-left:5pt;width:100;height:100'/>");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->elementId, kHtmlPolyline);
    EXPECT_EQ(ChildKinds(*poly), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading}));
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*poly), HtmlShapeLayoutKey::Left, 0), 500);
    std::vector<VmlPoint> points;
    ReadHtmlPointArray(*poly, points);
    EXPECT_EQ(points, (std::vector<VmlPoint>{{10, 20}, {60, 20}, {60, 70}}));

    // Two runs stay a preset node (without number) holding both; a path
    // that converts to nothing leaves the node with its companions only.
    Drawing two;
    const CZorHtmlNode* both = two.Read(
        "<v:shape coordsize='100,100' path='m0,0 l10,0 m20,0 l30,0 e' style='width:100;height:100'/>");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->elementId, kHtmlPresetShape);
    // The default -1 shows that no preset number is stored at all, which differs from a stored 0.
    EXPECT_EQ(HtmlGetInt(*both, HtmlPresetShapeKey::Preset, -1), -1);
    EXPECT_EQ(ChildKinds(*both),
              (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading, kHtmlLine, kHtmlLine}));
    // Written back, the pieces are the shape's own path and read back the
    // same.
    pugi::xml_document out;
    const pugi::xml_node written = WriteVmlDrawingNode(out, *both, false);
    ASSERT_TRUE(written);
    // The pieces hold points relative to their own boxes, so the writer has to add the box corner
    // back: the second line runs from 0 to 10 in a box at 20 and is written as 20 to 30.
    EXPECT_STREQ(written.attribute("path").value(), "m0,0l10,0m20,0l30,0e");
    std::ostringstream text;
    written.print(text, "", pugi::format_raw);
    Drawing again;
    const CZorHtmlNode* back = again.Read(text.str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ChildKinds(*back), ChildKinds(*both));
    // The first drawing child is the first line, as layout, stroke and shading are passed over;
    // its next drawing sibling is the second one.
    const CZorHtmlNode* second = HtmlNav::NextDrawingSibling(HtmlNav::FirstDrawingChild(*back)).Value();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HtmlGetInt(*FindVmlBox(*second), HtmlShapeLayoutKey::Left, 0), 20);
    EXPECT_EQ(HtmlGetInt(*second, HtmlLineKey::EndX, 0), 10);

    Drawing none;
    const CZorHtmlNode* empty = none.Read("<v:shape path='M0,0L10,10E'/>");
    ASSERT_NE(empty, nullptr);
    // No outline comes of the capital letters, yet the shape itself is kept, so a failed path must
    // not fail the read.
    EXPECT_EQ(ChildKinds(*empty), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading}));
}

// The preset shapes the writer declares shape types for (and the rounded
// rectangle), written as VML with the declaration of their type and read
// back, keep kind, preset, box, adjust values, outline and interior.
TEST(VmlPreset, EveryPresetShapeSurvivesWritingAndReading)
{
    // Preset 2 is added by hand, since it is written as v:roundrect and needs no declaration. The
    // table ends at a row whose number is 0.
    std::vector<int32_t> presets{2};
    for (const VmlShapetypeRow* row = VmlShapetypeTable; row->presetId != 0; ++row)
        if (row->presetId != 75) // the picture frame is read as a picture
            presets.push_back(row->presetId);
    // An empty or cut table would let the loop below pass without testing much, so its length is
    // checked first.
    ASSERT_GT(presets.size(), 100u);

    for (const int32_t preset : presets) {
        SCOPED_TRACE(preset);
        HtmlNodeTree tree;
        CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
        CZorHtmlNode* paragraph = tree.AppendChild(*root, CZorHtmlNode(kHtmlParagraph)).Value();
        VmlShapeNodes n(kHtmlPresetShape);
        EXPECT_TRUE(HtmlSetInt(n.shape.node, HtmlPresetShapeKey::Preset, preset, PARAM_ULONG));
        // A rounded rectangle has room for one value, its arc. 3600 / 21600 is a sixth, or 10922.7
        // of 65536ths; rounded to 10923 it reads back as 3600, truncated it would give 3599. The
        // other presets get three values with a negative one among them, so sign and order are
        // checked too.
        const std::vector<int32_t> adjust =
            preset == 2 ? std::vector<int32_t>{3600} : std::vector<int32_t>{5400, -200, 16200};
        WriteHtmlIntArray(n.shape.node, HtmlPresetShapeKey::Adjustments, adjust);
        const CZorHtmlNode& box = n.box.node;
        // The first pair spells out its type, and the bare braces after it depend on that to be
        // understood as pairs. The lengths are hundredths of a point, so 1250 is 12.5 points.
        for (const auto& [key, value] : {std::pair<HtmlShapeLayoutKey, LONG>{HtmlShapeLayoutKey::Left, 1250},
                                         {HtmlShapeLayoutKey::Top, 2000},
                                         {HtmlShapeLayoutKey::Width, 7200},
                                         {HtmlShapeLayoutKey::Height, 3650},
                                         {HtmlShapeLayoutKey::ZIndex, 4},
                                         {HtmlShapeLayoutKey::Rotation, 30}})
            EXPECT_TRUE(HtmlSetInt(box, key, value));
        EXPECT_TRUE(HtmlSetInt(box, HtmlShapeLayoutKey::FlipX, 1, PARAM_UINT8));
        EXPECT_TRUE(HtmlSetInt(n.stroke.node, HtmlStrokeKey::Colour, 0x0000FF, PARAM_ULONG));
        EXPECT_TRUE(HtmlSetInt(n.stroke.node, HtmlStrokeKey::Dash, 3));
        EXPECT_TRUE(HtmlSetInt(n.stroke.node, HtmlStrokeKey::Weight, 150));
        EXPECT_TRUE(HtmlSetInt(n.fill.node, HtmlShadingKey::Background, 0x123456, PARAM_ULONG));
        EXPECT_TRUE(HtmlSetInt(n.fill.node, HtmlShadingKey::PatternColour, 0x654321, PARAM_ULONG));
        EXPECT_TRUE(HtmlSetInt(n.fill.node, HtmlShadingKey::Opacity, 127, PARAM_ULONG));
        // The shape goes into the tree first, because its companions are attached below the node
        // that AppendChild returns.
        CZorHtmlNode* node = tree.AppendChild(*paragraph, n.shape.node).Value();
        AttachVmlCompanions(tree, *node, n);

        // The block as the HTML writer makes it: the type's declaration,
        // then the shape.
        std::u16string declaration;
        // For preset 2 the declaration stays empty, and the block then holds the shape alone.
        if (preset != 2) LookupVmlShapetype(preset, declaration);
        pugi::xml_document doc;
        pugi::xml_node block = doc.append_child("xml");
        if (!declaration.empty()) {
            pugi::xml_document type;
            ASSERT_TRUE(type.load_string(QelUtf16ToUtf8(declaration).c_str()));
            // append_copy copies the whole element into the block, so the document it was parsed
            // in may end with this scope.
            block.append_copy(type.first_child());
        }
        const pugi::xml_node written = WriteVmlDrawingNode(block, *node, false);
        ASSERT_TRUE(written);
        std::ostringstream text;
        doc.print(text, "", pugi::format_raw);

        pugi::xml_document readDoc;
        ASSERT_TRUE(readDoc.load_string(text.str().c_str()));
        HtmlNodeTree back;
        CZorHtmlNode* backRoot = back.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
        CZorHtmlNode* backParagraph = back.AppendChild(*backRoot, CZorHtmlNode(kHtmlParagraph)).Value();
        // The shape is the last child of the block, after the declaration if there is one. The new
        // document is handed over as well, so the type is looked up in the text just written.
        const CZorHtmlNode* again =
            ReadVmlDrawingElement(readDoc.first_child().last_child(), back, *backParagraph, {}, readDoc);
        ASSERT_NE(again, nullptr) << text.str();
        EXPECT_EQ(again->elementId, kHtmlPresetShape);
        EXPECT_EQ(HtmlGetInt(*again, HtmlPresetShapeKey::Preset, 0), preset) << text.str();
        EXPECT_EQ(Adjust(*again), adjust) << text.str();
        const CZorHtmlNode* againBox = FindVmlBox(*again);
        ASSERT_NE(againBox, nullptr);
        using L = HtmlShapeLayoutKey;
        // FlipY and WrapType were not set above. They read 0 on the original, so the check also
        // fails if the round trip brings in a value that was not there.
        for (L key :
             {L::Left, L::Top, L::Width, L::Height, L::ZIndex, L::Rotation, L::FlipX, L::FlipY, L::WrapType})
            EXPECT_EQ(HtmlGetInt(*againBox, key, 0), HtmlGetInt(box, key, 0))
                << std::hex << HtmlKey(key) << text.str();
        const CZorHtmlNode* stroke = FirstChildWithId(*again, kHtmlStroke);
        const CZorHtmlNode* fill = FirstChildWithId(*again, kHtmlShading);
        ASSERT_TRUE(stroke && fill);
        using S = HtmlStrokeKey;
        // Style and the two arrows are likewise unset and must not gain a value. The comparison is
        // with the companions in n, which must therefore still hold what was set.
        for (S key : {S::Colour, S::Style, S::Dash, S::Weight, S::StartArrow, S::EndArrow})
            EXPECT_EQ(HtmlGetInt(*stroke, key, 0), HtmlGetInt(n.stroke.node, key, 0))
                << std::hex << HtmlKey(key);
        using F = HtmlShadingKey;
        for (F key : {F::Kind, F::Background, F::PatternColour, F::Opacity})
            EXPECT_EQ(HtmlGetInt(*fill, key, 0), HtmlGetInt(n.fill.node, key, 0)) << std::hex << HtmlKey(key);
    }
}

} // namespace VmlPresetTest
