/*
 * Checks that VML shape elements become nodes of the HTML tree and that writing those nodes gives
 * the expected VML. A fragment is parsed by Drawing and handed to ReadVmlDrawingElement under a
 * paragraph; the tests then inspect the resulting shape, its layout box and its stored points.
 * Several go on to write the node into a fresh document and read that text into a second Drawing,
 * which holds reader and writer to each other. Lengths given in pt are stored in hundredths, so
 * 10pt is 1000, while bare numbers are stored unchanged unless a group scales them.
 */
#include "formats/html/vml/vmldrawingio.h"
#include "formats/html/vml/vmlshapes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace VmlShapesTest {

// A paragraph to read VML elements into, and the fragment they come from.
struct Drawing
{
    // Read replaces the content on each call, so XML nodes taken from an earlier call are gone by
    // then. The tree is kept from call to call.
    pugi::xml_document source;
    HtmlNodeTree tree;
    CZorHtmlNode* paragraph = nullptr;

    // A paragraph is put under the root because the reader checks the parent: under a run, for
    // instance, it returns null for a shape.
    Drawing()
    {
        CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
        paragraph = tree.AppendChild(*root, CZorHtmlNode(kHtmlParagraph)).Value();
    }
    // Returns the new node, which belongs to the tree, or null when the element is not taken as a
    // drawing. The default transform leaves bare numbers as they are.
    CZorHtmlNode* Read(const char* xml, VmlGroupTransform transform = {})
    {
        // The check is EXPECT because ASSERT can only be used in functions that return void.
        // pugixml does not resolve namespaces, so the fragments may use the v: and w: prefixes
        // without declaring them.
        EXPECT_TRUE(source.load_string(xml)) << xml;
        return ReadVmlDrawingElement(source.first_child(), tree, *paragraph, transform, source);
    }
};

// The raw format adds no indentation or line breaks, so a whole element can be compared as one
// string, attribute order included, or be parsed again.
std::string Xml(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// A missing box is recorded as a failure without ending the test. The empty node then stands in,
// so that callers still get a valid reference and their reads fall back to defaults; it is static
// because the reference outlives the call.
const CZorHtmlNode& Box(const CZorHtmlNode& node)
{
    const CZorHtmlNode* box = FindVmlBox(node);
    EXPECT_NE(box, nullptr);
    static const CZorHtmlNode kNone;
    return box ? *box : kNone;
}

// Gives left, top, width and height in that order. The default of -1 tells a field that was not
// stored from a stored 0, which the bare v:line case relies on.
std::vector<LONG> BoxOf(const CZorHtmlNode& node)
{
    const CZorHtmlNode& box = Box(node);
    return {HtmlGetInt(box, HtmlShapeLayoutKey::Left, -1), HtmlGetInt(box, HtmlShapeLayoutKey::Top, -1),
            HtmlGetInt(box, HtmlShapeLayoutKey::Width, -1), HtmlGetInt(box, HtmlShapeLayoutKey::Height, -1)};
}

// Gives the element ids in sibling order, so a test can check both which companion nodes a shape
// has and that they stand before the child shapes of a group.
std::vector<int> ChildKinds(const CZorHtmlNode& node)
{
    std::vector<int> kinds;
    // Each step goes through next by hand. A node whose next is null is still counted as long as
    // its parent is set.
    for (HtmlNodePosition p = HtmlNav::FirstChild(node); !p.AtEnd(); p = {p.node->next, false})
        if (p.node->next || p.node->parent) kinds.push_back(p.node->value.elementId);
    return kinds;
}

TEST(VmlShapes, LinesReadTheirEndsAndWriteThemBack)
{
    struct Case
    {
        const char* xml;
        std::vector<LONG> box;    // left, top, width, height
        std::vector<LONG> points; // x1, y1, x2, y2 within the box
    };
    // The box runs from the smaller to the larger coordinate and the ends are stored relative to
    // its corner: from -10 to 10 gives left -10, width 20 and ends 0 and 20. A line drawn from
    // 100,50 to 0,0 keeps its direction in the points, since the box alone cannot show it.
    const Case cases[] = {
        {"<v:line from='10pt,20pt' to='110pt,70pt'/>", {1000, 2000, 10000, 5000}, {0, 0, 10000, 5000}},
        {"<v:line from='10,20' to='30,60'/>", {10, 20, 20, 40}, {0, 0, 20, 40}},
        {"<v:line from='-10,0' to='10,5'/>", {-10, 0, 20, 5}, {0, 0, 20, 5}},
        {"<v:line from='100,50' to='0,0'/>", {0, 0, 100, 50}, {100, 50, 0, 0}},
        // A flipped line is stored with its ends exchanged and no flip.
        {"<v:line style='flip:x' from='0,0' to='100,50'/>", {0, 0, 100, 50}, {100, 0, 0, 50}},
        {"<v:line style='flip:x y' from='0,0' to='100,50'/>", {0, 0, 100, 50}, {100, 50, 0, 0}},
        {"<v:line/>", {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Drawing d;
        const CZorHtmlNode* line = d.Read(c.xml);
        ASSERT_NE(line, nullptr) << c.xml;
        EXPECT_EQ(line->elementId, kHtmlLine);
        // A line gets no shading node, unlike a rectangle. The parentheses around the vector keep
        // the commas inside its braces from splitting the macro's arguments.
        EXPECT_EQ(ChildKinds(*line), (std::vector<int>{kHtmlLayout, kHtmlStroke})) << c.xml;
        EXPECT_EQ(BoxOf(*line), c.box) << c.xml;
        EXPECT_EQ((std::vector<LONG>{
                      HtmlGetInt(*line, HtmlLineKey::StartX, -1), HtmlGetInt(*line, HtmlLineKey::StartY, -1),
                      HtmlGetInt(*line, HtmlLineKey::EndX, -1), HtmlGetInt(*line, HtmlLineKey::EndY, -1)}),
                  c.points)
            << c.xml;
        // The exchanged ends already express the flip. A flip left in the box as well would mirror
        // the line a second time.
        EXPECT_EQ(HtmlGetInt(Box(*line), HtmlShapeLayoutKey::FlipX, 0), 0) << c.xml;
    }

    Drawing d;
    // No outline is given here, so the strokeweight of 0.75pt expected below is the default.
    const CZorHtmlNode* line = d.Read("<v:line id='a1' from='10pt,20pt' to='110pt,70pt' style='z-index:2'/>");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, u"a1");
    pugi::xml_document out;
    // With false the ends are written in points, each as box corner plus stored end: 1000 + 10000
    // = 11000, written as 110.00pt.
    pugi::xml_node written = WriteVmlLine(out, *line, false);
    ASSERT_TRUE(written);
    // The ends carry the position: the style has neither position nor size.
    EXPECT_EQ(Xml(written), "<v:line from=\"10.00pt, 20.00pt\" to=\"110.00pt, 70.00pt\" id=\"a1\" "
                            "style=\"v-text-anchor:top;z-index:2;mso-position-vertical-relative:line;"
                            "mso-position-vertical:absolute;mso-position-horizontal-relative:text;"
                            "mso-position-horizontal:absolute;position:absolute;\" strokeweight=\"0.75pt\">"
                            "<w:wrap type=\"topAndBottom\"/><v:stroke/></v:line>")
        << Xml(written);
    // The model written stays as it was.
    EXPECT_EQ(BoxOf(*line), (std::vector<LONG>{1000, 2000, 10000, 5000}));

    // With true the same sums are written as plain numbers without a unit: 2000 + 5000 = 7000.
    pugi::xml_document inGroup;
    written = WriteVmlLine(inGroup, *line, true);
    EXPECT_STREQ(written.attribute("from").value(), "1000, 2000");
    EXPECT_STREQ(written.attribute("to").value(), "11000, 7000");

    // Written and read back, the line is the same.
    Drawing back;
    // load_string copies the text, so the temporary string only has to last until the call
    // returns.
    const CZorHtmlNode* again = back.Read(Xml(out.first_child()).c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BoxOf(*again), BoxOf(*line));
    EXPECT_EQ(HtmlGetInt(*again, HtmlLineKey::EndX, -1), 10000);
    EXPECT_EQ(HtmlGetInt(*again, HtmlLineKey::EndY, -1), 5000);
}

TEST(VmlShapes, RectanglesAndOvalsReadAndWritten)
{
    struct Case
    {
        const char* xml;
        LONG arc;            // -1: none stored
        const char* element; // written as
        const char* arcText; // written arcsize, or null
    };
    // The arc size is stored in whole percent: 0.25 gives 25, and 6554f is 6554 / 65536, again 10.
    // On writing, 10 percent is 6553.6 and rounds up to 6554f. An empty arcsize stores nothing; 0
    // is stored, but is written as a plain v:rect.
    const Case cases[] = {
        {"<v:rect/>", -1, "v:rect", nullptr},
        {"<v:rect arcsize=''/>", -1, "v:rect", nullptr},
        {"<v:rect arcsize='0.25'/>", 25, "v:roundrect", "16384f"},
        {"<v:rect arcsize='10%'/>", 10, "v:roundrect", "6554f"},
        {"<v:rect arcsize='6554f'/>", 10, "v:roundrect", "6554f"},
        {"<v:rect arcsize='0'/>", 0, "v:rect", nullptr},
    };
    for (const Case& c : cases) {
        Drawing d;
        const CZorHtmlNode* rect = d.Read(c.xml);
        ASSERT_NE(rect, nullptr) << c.xml;
        EXPECT_EQ(rect->elementId, kHtmlRect);
        EXPECT_EQ(HtmlGetInt(*rect, HtmlRectKey::ArcSize, -1), c.arc) << c.xml;
        EXPECT_EQ(ChildKinds(*rect), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading}));
        pugi::xml_document out;
        const pugi::xml_node written = WriteVmlRect(out, *rect, false);
        ASSERT_TRUE(written);
        EXPECT_STREQ(written.name(), c.element) << c.xml;
        // A missing attribute has an empty string as its value, so a null arcText is compared as
        // "".
        EXPECT_STREQ(written.attribute("arcsize").value(), c.arcText ? c.arcText : "") << c.xml;
        // The arc size reads back as written (a truncated 16.16 number would
        // lose one percent); a v:roundrect reads as a preset holding the
        // rectangle.
        Drawing back;
        const CZorHtmlNode* again = back.Read(Xml(written).c_str());
        ASSERT_NE(again, nullptr);
        const CZorHtmlNode* backRect =
            again->elementId == kHtmlRect ? again : FirstChildWithId(*again, kHtmlRect);
        ASSERT_NE(backRect, nullptr);
        // The default is 0 here, not -1: an arc size of 0 is written without the attribute and
        // reads back as not stored, which counts as equal.
        EXPECT_EQ(HtmlGetInt(*backRect, HtmlRectKey::ArcSize, 0), HtmlGetInt(*rect, HtmlRectKey::ArcSize, 0))
            << Xml(written);
    }

    // Attributes in their order: the kind's, the style, the outline, the
    // interior; the w:wrap child comes before v:stroke and v:fill.
    Drawing d;
    const CZorHtmlNode* oval =
        d.Read("<v:oval id='o1' style='position:absolute;margin-left:12.5pt;margin-top:5pt;width:72pt;"
               "height:36pt;rotation:30' strokecolor='red' strokeweight='2pt' fillcolor='#00ff00'>"
               "<w:wrap type='square' side='left'/><v:fill opacity='0.5'/></v:oval>");
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(oval->elementId, kHtmlOval);
    EXPECT_EQ(oval->text, u"o1");
    EXPECT_EQ(BoxOf(*oval), (std::vector<LONG>{1250, 500, 7200, 3600}));
    pugi::xml_document out;
    const pugi::xml_node written = WriteVmlOval(out, *oval, false);
    ASSERT_TRUE(written);
    std::vector<std::string> names;
    for (const pugi::xml_attribute& a : written.attributes())
        names.emplace_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"id", "style", "strokecolor", "strokeweight", "fillcolor"}));
    std::vector<std::string> children;
    for (const pugi::xml_node& c : written.children())
        children.emplace_back(c.name());
    // The input has no v:stroke, yet one is written, because reading gave the oval a stroke node.
    EXPECT_EQ(children, (std::vector<std::string>{"w:wrap", "v:stroke", "v:fill"}));
    EXPECT_STREQ(written.attribute("strokecolor").value(), "#ff0000");
    EXPECT_STREQ(written.attribute("fillcolor").value(), "#00ff00");
    EXPECT_STREQ(written.child("w:wrap").attribute("side").value(), "left");
    // The parts are looked for one by one, which leaves the order of the declarations open. The
    // stored 1250 comes back as 12.50pt.
    const std::string style = written.attribute("style").value();
    for (const char* part : {"width:72.00pt;", "height:36.00pt;", "margin-top:5.00pt;",
                             "margin-left:12.50pt;", "rotation:30;", "position:absolute;"})
        EXPECT_NE(style.find(part), std::string::npos) << part << " in " << style;

    // Without a box nothing is written.
    HtmlNodeHolder bare(kHtmlOval);
    pugi::xml_document none;
    EXPECT_FALSE(WriteVmlOval(none, bare.node, false));
    EXPECT_FALSE(none.first_child());
}

TEST(VmlShapes, PolylinesReadTheirPointsAndWriteThemBack)
{
    Drawing d;
    // Commas and blanks both part the numbers, so this list holds three points. The left of 5pt in
    // the style gives way to the points: the box starts at 10, not at 500.
    const CZorHtmlNode* poly = d.Read("<v:polyline id='p' points='10,20 110,20,110 120' style='left:5pt'/>");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->elementId, kHtmlPolyline);
    // The points give the box, and are kept relative to it.
    EXPECT_EQ(BoxOf(*poly), (std::vector<LONG>{10, 20, 100, 100}));
    EXPECT_EQ(HtmlGetInt(*poly, HtmlPolylineKey::PointCount, 0), 3);
    std::vector<VmlPoint> points;
    ReadHtmlPointArray(*poly, points);
    EXPECT_EQ(points, (std::vector<VmlPoint>{{0, 0}, {100, 0}, {100, 100}}));

    pugi::xml_document group;
    pugi::xml_node written = WriteVmlPolyline(group, *poly, true);
    // The box corner is added back to each point: 10 + 100 = 110 and 20 + 100 = 120. On the page
    // the same 110 is written as 1.10pt.
    EXPECT_STREQ(written.attribute("points").value(), "10, 20, 110, 20, 110, 120");
    pugi::xml_document page;
    written = WriteVmlPolyline(page, *poly, false);
    EXPECT_STREQ(written.attribute("points").value(), "0.10pt, 0.20pt, 1.10pt, 0.20pt, 1.10pt, 1.20pt");
    // The vector is emptied within the argument, so values from the earlier read cannot satisfy
    // the check.
    ReadHtmlPointArray(*poly, points = {});
    EXPECT_EQ(points, (std::vector<VmlPoint>{{0, 0}, {100, 0}, {100, 100}})); // unchanged by writing

    Drawing back;
    // Two decimals of a point are exactly the stored unit, so 1.10pt returns as 110 and the round
    // trip loses nothing.
    const CZorHtmlNode* again = back.Read(Xml(written).c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BoxOf(*again), BoxOf(*poly));
    std::vector<VmlPoint> readBack;
    ReadHtmlPointArray(*again, readBack);
    EXPECT_EQ(readBack, points);

    // A lone value gives no points; the polyline is still read, its box from
    // the style, and written without points.
    Drawing lone;
    const CZorHtmlNode* empty = lone.Read("<v:polyline points='5' style='margin-left:3pt'/>");
    ASSERT_NE(empty, nullptr);
    // The result of -1 shows that no count is stored at all, rather than a count of 0.
    EXPECT_EQ(HtmlGetInt(*empty, HtmlPolylineKey::PointCount, -1), -1);
    EXPECT_EQ(HtmlGetInt(Box(*empty), HtmlShapeLayoutKey::Left, 0), 300);
    pugi::xml_document out;
    EXPECT_FALSE(WriteVmlPolyline(out, *empty, false).attribute("points"));
}

TEST(VmlShapes, ArcsAndCurvesAreWrittenAsPaths)
{
    HtmlNodeTree tree;
    CZorHtmlNode* root = tree.SetRoot(CZorHtmlNode(kHtmlRoot)).Value();
    // The arc is built by hand. The shape node goes into the tree first, because
    // AttachVmlCompanions then hangs the box and the other companions under the node that the tree
    // returned.
    VmlShapeNodes arcNodes(kHtmlArc);
    EXPECT_TRUE(HtmlSetInt(arcNodes.box.node, HtmlShapeLayoutKey::Width, 100));
    EXPECT_TRUE(HtmlSetInt(arcNodes.box.node, HtmlShapeLayoutKey::Height, 50));
    // Only the first entry names its pair type; the braced entries after it are converted to that
    // type.
    for (const auto& [key, value] : {std::pair<HtmlArcKey, LONG>{HtmlArcKey::CentreX, 100},
                                     {HtmlArcKey::CentreY, 100},
                                     {HtmlArcKey::RadiusX, 50},
                                     {HtmlArcKey::RadiusY, 50},
                                     {HtmlArcKey::StartX, 150},
                                     {HtmlArcKey::StartY, 100},
                                     {HtmlArcKey::EndX, 100},
                                     {HtmlArcKey::EndY, 50}})
        EXPECT_TRUE(HtmlSetInt(arcNodes.shape.node, key, value));
    CZorHtmlNode* arc = tree.AppendChild(*root, arcNodes.shape.node).Value();
    AttachVmlCompanions(tree, *arc, arcNodes);
    pugi::xml_document out;
    pugi::xml_node written = WriteVmlArc(out, *arc, true);
    ASSERT_TRUE(written);
    EXPECT_STREQ(written.name(), "v:shape");
    EXPECT_STREQ(written.attribute("coordsize").value(), "100,50");
    // After wr come the corners of the ellipse's bounding box, 100 - 50 = 50 and 100 + 50 = 150 on
    // both axes, then the start 150,100 and the end 100,50.
    EXPECT_STREQ(written.attribute("path").value(), "wr50, 50,150, 150,150, 100,100, 50,e");
    EXPECT_FALSE(written.attribute("id"));

    struct Case
    {
        std::vector<int32_t> commands;
        const char* path;
    };
    // The first point is the move. Command 0 then takes one point for a line and 1 takes three for
    // a curve, so {0, 1} uses up all five. In {1, 1} the second curve finds just 40,0 left and is
    // dropped, as is the fifth line in the second case. An unknown command uses up no point.
    const Case cases[] = {
        {{0, 1}, "m0,0l10,10c20,0,30,10,40,0e"},
        {{0, 0, 0, 0, 0}, "m0,0l10,10l20,0l30,10l40,0e"},
        {{1, 1}, "m0,0c10,10,20,0,30,10e"}, // stops where the points run out
        {{7, 0}, "m0,0l10,10e"},            // unknown commands are skipped
    };
    for (const Case& c : cases) {
        // No box size is set for these shapes, so the coordsize of 40,10 expected below matches
        // the extent of the points instead.
        VmlShapeNodes n(kHtmlFreeform);
        WriteHtmlPointArray(n.shape.node, {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
        WriteHtmlIntArray(n.shape.node, HtmlFreeformKey::SegmentKinds, c.commands);
        CZorHtmlNode* curve = tree.AppendChild(*root, n.shape.node).Value();
        AttachVmlCompanions(tree, *curve, n);
        pugi::xml_document doc;
        written = WriteVmlCurve(doc, *curve, false);
        EXPECT_STREQ(written.attribute("coordsize").value(), "40,10");
        EXPECT_STREQ(written.attribute("path").value(), c.path);
    }
}

TEST(VmlShapes, GroupsMapTheirChildren)
{
    Drawing d;
    // The scale is 7200 / 1000 = 3600 / 500 = 7.2, applied after the coordorigin is subtracted.
    // The group's own left of 100 is not added, because children are placed relative to the group.
    const CZorHtmlNode* group =
        d.Read("<v:group style='width:7200;height:3600;left:100' coordsize='1000,500' coordorigin='100,0'>"
               "<v:rect style='left:600;top:50;width:100;height:200'/>"
               "<v:line from='100,0' to='200,100'/>"
               "<v:polyline points='0,0 10,10'/><v:oval style='left:50;width:100'/></v:group>");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->elementId, kHtmlGroup);
    EXPECT_EQ(ChildKinds(*group), (std::vector<int>{kHtmlLayout, kHtmlStroke, kHtmlShading, kHtmlRect,
                                                    kHtmlLine, kHtmlPolyline, kHtmlOval}));
    // This passes over the layout, stroke and shading nodes and lands on the rectangle.
    HtmlNodePosition child = HtmlNav::FirstDrawingChild(*group);
    // (600 - 100) x 7.2, (50 - 0) x 7.2; sizes scaled only.
    EXPECT_EQ(BoxOf(*child.Value()), (std::vector<LONG>{3600, 360, 720, 1440}));
    child = HtmlNav::NextDrawingSibling(child);
    // Its ends map to (100 - 100) x 7.2 = 0 and (200 - 100) x 7.2 = 720.
    const CZorHtmlNode& line = *child.Value();
    EXPECT_EQ(BoxOf(line), (std::vector<LONG>{0, 0, 720, 720}));
    EXPECT_EQ(HtmlGetInt(line, HtmlLineKey::EndX, 0), 720);
    child = HtmlNav::NextDrawingSibling(child);
    std::vector<VmlPoint> points;
    ReadHtmlPointArray(*child.Value(), points);
    EXPECT_EQ(points, (std::vector<VmlPoint>{{0, 0}, {72, 72}}));

    // Written back: the group's own space is its size; children in it are
    // written in plain numbers.
    pugi::xml_document out;
    const pugi::xml_node written = WriteVmlDrawingNode(out, *group, false);
    ASSERT_TRUE(written);
    EXPECT_STREQ(written.name(), "v:group");
    // With a coordsize equal to the size and an origin of 0, the scale on reading back is 7200 /
    // 7200 = 1, so the children's numbers return unchanged.
    EXPECT_STREQ(written.attribute("coordsize").value(), "7200, 3600");
    EXPECT_STREQ(written.attribute("coordorigin").value(), "0, 0");
    EXPECT_STREQ(written.attribute("filled").value(), "f");
    EXPECT_STREQ(written.attribute("stroked").value(), "f");
    const pugi::xml_node rect = written.child("v:rect");
    ASSERT_TRUE(rect);
    const std::string style = rect.attribute("style").value();
    EXPECT_NE(style.find("width:720;"), std::string::npos) << style;
    EXPECT_NE(style.find("left:3600;"), std::string::npos) << style;
    EXPECT_STREQ(written.child("v:line").attribute("to").value(), "720, 720");
    // A child reaching left of its group is written with its sign and reads
    // back where it was.
    const std::string ovalStyle = written.child("v:oval").attribute("style").value();
    // The oval's left of 50 lies before the origin of 100: (50 - 100) x 7.2 = -360.
    EXPECT_NE(ovalStyle.find("left:-360;"), std::string::npos) << ovalStyle;
    Drawing back;
    const CZorHtmlNode* again = back.Read(Xml(written).c_str());
    ASSERT_NE(again, nullptr);
    HtmlNodePosition last = HtmlNav::FirstDrawingChild(*again);
    // Three steps lead from the rectangle over the line and the polyline to the oval.
    for (int i = 0; i < 3; ++i)
        last = HtmlNav::NextDrawingSibling(last);
    ASSERT_FALSE(last.AtEnd());
    EXPECT_EQ(BoxOf(*last.Value()), (std::vector<LONG>{-360, 0, 720, 0}));

    // A group without a coordinate space, or with a zero one, maps its
    // children at scale 1 (times the enclosing scale).
    for (const char* xml : {"<v:group style='left:100'><v:rect style='left:600;width:100'/></v:group>",
                            "<v:group style='width:500' coordsize='0,0'><v:rect style='left:600;width:100'/>"
                            "</v:group>"}) {
        Drawing z;
        const CZorHtmlNode* g = z.Read(xml, {0, 0, 2.0f});
        ASSERT_NE(g, nullptr);
        // With the enclosing scale of 2, 600 becomes 1200 and 100 becomes 200. A coordsize of 0
        // must not be used as a divisor.
        EXPECT_EQ(BoxOf(*HtmlNav::FirstDrawingChild(*g).Value()), (std::vector<LONG>{1200, 0, 200, 0}))
            << xml;
    }
}

TEST(VmlShapes, ShapesGoOnlyUnderParagraphsAndGroups)
{
    Drawing d;
    CZorHtmlNode* run = d.tree.AppendChild(*d.paragraph, CZorHtmlNode(kHtmlRun)).Value();
    for (const char* xml : {"<v:rect/>", "<v:oval/>", "<v:line/>", "<v:polyline points='0,0 1,1'/>",
                            "<v:group/>", "<v:roundrect/>", "<v:shape path='m0,0l5,5e'/>"}) {
        // The source is loaded directly because Read would place the shape under the paragraph
        // instead of the run.
        ASSERT_TRUE(d.source.load_string(xml));
        EXPECT_EQ(ReadVmlDrawingElement(d.source.first_child(), d.tree, *run, {}, d.source), nullptr) << xml;
    }
    // A refused shape must not leave a node behind, not even a partly built one.
    EXPECT_FALSE(HtmlNav::FirstChild(*run).Value());
    // Elements that are no drawing are not read.
    EXPECT_EQ(d.Read("<v:curve from='0,0' to='5,5'/>"), nullptr);
    EXPECT_EQ(d.Read("<v:shape type='#_x0000_t75'><v:imagedata src='a.png'/></v:shape>"), nullptr);
    // A picture frame without a picture is a rectangle without outline or
    // interior.
    const CZorHtmlNode* frame = d.Read("<v:shape type='#_x0000_t75' style='width:10pt'/>");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->elementId, kHtmlRect);
    // Style 0 and kind 0 are stored values that switch the outline and interior off; -1 would mean
    // that nothing was stored.
    EXPECT_EQ(HtmlGetInt(*FirstChildWithId(*frame, kHtmlStroke), HtmlStrokeKey::Style, -1), 0);
    EXPECT_EQ(HtmlGetInt(*FirstChildWithId(*frame, kHtmlShading), HtmlShadingKey::Kind, -1), 0);
}

TEST(VmlShapes, PointTexts)
{
    // A lone number fills the first value and leaves the second at 0, and an empty text gives two
    // zeros. In a list, a run of separators counts as one and a last number without a partner is
    // dropped.
    EXPECT_EQ(ParsePointPair(u"10pt,20pt"), (std::pair<int32_t, int32_t>{1000, 2000}));
    EXPECT_EQ(ParsePointPair(u" 7 "), (std::pair<int32_t, int32_t>{7, 0}));
    EXPECT_EQ(ParsePointPair(u""), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(ParsePointList(u"1,2,, 3 4,5"), (std::vector<VmlPoint>{{1, 2}, {3, 4}}));
    // The text is the fraction times 65536, rounded to the nearest whole number: 2160 / 21600 is
    // 0.1, which gives 6553.6 and so 6554f.
    EXPECT_EQ(VmlFixedText(10, 100), "6554f");
    EXPECT_EQ(VmlFixedText(25, 100), "16384f");
    EXPECT_EQ(VmlFixedText(2160, 21600), "6554f");
    EXPECT_EQ(VmlFixedText(0, 100), "0f");
}

} // namespace VmlShapesTest
