/*
 * Checks how a VML path string becomes drawing elements. ConvertVmlShapePath reads path,
 * coordsize, adjust values and formulas from a shape element and scales the numbers to the width
 * and height set on a VmlPathConverter beforehand. Its output holds runs of points: a line for
 * two, a polyline for more, a freeform where a curve occurs. An element pairs a node with a box at
 * the corner of its points, and the points count from that corner. The helpers that cut arcs into
 * straight pieces are also checked on their own.
 */
#include "formats/html/vml/vmlpath.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace VmlPathTest {

// The drawing elements of a path on a shape of the size, coordsize as given.
std::vector<VmlDrawingElement> Convert(const std::string& attributes, int32_t width = 100,
                                       int32_t height = 100, bool* ok = nullptr)
{
    pugi::xml_document doc;
    const std::string xml = "<v:shape " + attributes + "/>";
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    VmlPathConverter converter;
    converter.width = width;
    converter.height = height;
    const bool converted = ConvertVmlShapePath(doc.first_child(), converter);
    if (ok) *ok = converted;
    // The output is a member of a local object, which a plain return would copy, so it is moved
    // out explicitly.
    return std::move(converter.output);
}

std::vector<VmlPoint> Points(const VmlDrawingElement& e)
{
    std::vector<VmlPoint> points;
    // A line keeps its two ends under keys of their own instead of in a point array. The default
    // -1 makes an end that was not stored visible.
    if (e.node.node.elementId == kHtmlLine)
        return {
            {HtmlGetInt(e.node.node, HtmlLineKey::StartX, -1),
             HtmlGetInt(e.node.node, HtmlLineKey::StartY, -1)},
            {HtmlGetInt(e.node.node, HtmlLineKey::EndX, -1), HtmlGetInt(e.node.node, HtmlLineKey::EndY, -1)}};
    ReadHtmlPointArray(e.node.node, points);
    return points;
}

TEST(VmlPath, PathsBecomeLinesPolylinesAndCurves)
{
    struct Case
    {
        const char* path;
        std::vector<int> kinds;
        std::vector<size_t> points;
    };
    // The closing x adds the first point again, so four corners give five points. The curve run
    // has its start, three points for c and one for l, also five. A second m starts a new element.
    // A missing y reads 0, which still makes l10 a line. The pairs after t and r count from the
    // point before them, and t needs no m first.
    const Case cases[] = {
        {"m0,0 l100,0,100,100,0,100 x e", {kHtmlPolyline}, {5}},
        {"m0,0 c10,0,20,0,30,0 l40,0 e", {kHtmlFreeform}, {5}},
        {"m0,0 l10,0 m20,0 l30,0 e", {kHtmlLine, kHtmlLine}, {2, 2}},
        {"m0,0 l10 e", {kHtmlLine}, {2}},
        {"m0,0 l10.5,3 e", {kHtmlPolyline}, {3}},
        {"m0,0 l10,10 ns e m5,5 l6,6 e", {kHtmlLine}, {2}},
        {"t10,10,5,0,0,5 e", {kHtmlPolyline}, {3}},
        {"m0,0 r10,0,0,10 e", {kHtmlPolyline}, {3}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::vector<VmlDrawingElement> out =
            Convert(std::string("coordsize='100,100' path='") + c.path + "'", 100, 100, &ok);
        EXPECT_TRUE(ok) << c.path;
        ASSERT_EQ(out.size(), c.kinds.size()) << c.path;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].node.node.elementId, c.kinds[i]) << c.path;
            EXPECT_EQ(Points(out[i]).size(), c.points[i]) << c.path;
        }
    }

    const std::vector<VmlDrawingElement> curve =
        Convert("coordsize='100,100' path='m0,0 c10,0,20,0,30,0 l40,0 e'");
    std::vector<int32_t> commands;
    ReadHtmlIntArray(curve[0].node.node, HtmlFreeformKey::SegmentKinds, commands);
    // There is one entry for each segment, not for each point: 1 is the curve, which takes three
    // points, and 0 is the line, which takes one.
    EXPECT_EQ(commands, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(HtmlGetInt(curve[0].node.node, HtmlFreeformKey::PointCount, 0), 5);

    // "l10.5,3": the point ends the number, so the pairs are (10, 5), (3, 0).
    const std::vector<VmlDrawingElement> split = Convert("coordsize='100,100' path='m0,0 l10.5,3 e'");
    EXPECT_EQ(Points(split[0]), (std::vector<VmlPoint>{{0, 0}, {10, 5}, {3, 0}}));
}

TEST(VmlPath, BoxesAndScales)
{
    // 100 pt square over 21600 units: the far corner truncates to 9999.
    const std::vector<VmlDrawingElement> line =
        Convert("coordsize='21600,21600' path='m0,0 l21600,21600 e'", 10000, 10000);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(HtmlGetInt(line[0].box.node, HtmlShapeLayoutKey::Width, 0), 9999);
    EXPECT_EQ(HtmlGetInt(line[0].box.node, HtmlShapeLayoutKey::Height, 0), 9999);
    EXPECT_EQ(HtmlGetInt(line[0].box.node, HtmlShapeLayoutKey::MayOverlap, 0), 1);

    // The box is the points' corner; the points move to it.
    const std::vector<VmlDrawingElement> moved = Convert("coordsize='100,100' path='m20,30 l50,40,30,90 e'");
    // The points span 20 to 50 across and 30 to 90 down, which gives the corner (20, 30) and the
    // size 30 by 60. The first point lies on that corner and becomes (0, 0).
    EXPECT_EQ(HtmlGetInt(moved[0].box.node, HtmlShapeLayoutKey::Left, 0), 20);
    EXPECT_EQ(HtmlGetInt(moved[0].box.node, HtmlShapeLayoutKey::Top, 0), 30);
    EXPECT_EQ(HtmlGetInt(moved[0].box.node, HtmlShapeLayoutKey::Width, 0), 30);
    EXPECT_EQ(HtmlGetInt(moved[0].box.node, HtmlShapeLayoutKey::Height, 0), 60);
    EXPECT_EQ(Points(moved[0]).front(), (VmlPoint{0, 0}));

    // A blank after the coordsize's comma: the same space.
    const std::vector<VmlDrawingElement> spaced =
        Convert("coordsize='200, 200' path='m0,0 l200,100 e'", 10000, 10000);
    ASSERT_EQ(spaced.size(), 1u);
    // The scale is 10000 / 200 = 50, so 200 across becomes 10000 and 100 down becomes 5000.
    EXPECT_EQ(HtmlGetInt(spaced[0].box.node, HtmlShapeLayoutKey::Width, 0), 10000);
    EXPECT_EQ(HtmlGetInt(spaced[0].box.node, HtmlShapeLayoutKey::Height, 0), 5000);

    // No coordsize, or a zero one: scale 1 instead of a division by zero.
    for (const char* attributes : {"path='m0,0 l50,50 e'", "coordsize='0,0' path='m0,0 l50,50 e'"}) {
        const std::vector<VmlDrawingElement> plain = Convert(attributes, 1000, 1000);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(HtmlGetInt(plain[0].box.node, HtmlShapeLayoutKey::Width, 0), 50);
    }
}

TEST(VmlPath, FormulasAndAdjustValuesInPaths)
{
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<v:shape coordsize='100,100' adj='30' path='m0,0 l@0,@1 e'>"
                        "<v:formulas><v:f eqn='val #0'/><v:f eqn='sum @0 10 0'/></v:formulas></v:shape>"));
    VmlPathConverter converter;
    // Twice the coordsize, so the scale is 2. It applies to constants in formulas too: @0 is 40 *
    // 2 = 80 and @1 is 80 + 10 * 2 = 100.
    converter.width = converter.height = 200;
    converter.instanceAdj = u"40";
    converter.hasInstanceAdj = true;
    ASSERT_TRUE(ConvertVmlShapePath(doc.first_child(), converter));
    ASSERT_EQ(converter.output.size(), 1u);
    // The shape's adj 40 replaces the type's 30 and is scaled by 2.
    EXPECT_EQ(Points(converter.output[0]).back(), (VmlPoint{80, 100}));
}

TEST(VmlPath, ArcsBecomeLinePieces)
{
    std::vector<VmlPoint> points;
    // Pieces cover about two degrees. 45 degrees make 22 pieces and so 23 points, and the last one
    // lies exactly on the end angle: 100 * cos 45 = 70.7, rounded to 71.
    ArcToPolyline({0, 0}, 100, 100, 0, 45, points);
    EXPECT_EQ(points.size(), 23u);
    EXPECT_EQ(points.front(), (VmlPoint{100, 0}));
    EXPECT_EQ(points.back(), (VmlPoint{71, 71}));
    // The last two arguments are the half axes, measured from the centre: at 90 degrees the point
    // is 10 + 20 = 30 down. An axis of length zero gives the centre back.
    EXPECT_EQ(EllipsePointAtAngle(90, {10, 10}, {50, 0}, {0, 20}), (VmlPoint{10, 30}));
    EXPECT_EQ(EllipsePointAtAngle(-90, {0, 0}, {50, 0}, {0, 20}), (VmlPoint{0, -20}));
    EXPECT_EQ(EllipsePointAtAngle(0, {0, 0}, {0, 0}, {0, 20}), (VmlPoint{0, 0}));
    // The angle is signed and runs from the first point to the last around the middle one, so
    // swapping the two turns 90 into -90.
    EXPECT_EQ(VmlAngleBetween(10, 0, 0, 0, 0, 10), 90);
    EXPECT_EQ(VmlAngleBetween(0, 10, 0, 0, 10, 0), -90);

    // ae from 0 over 90 degrees: 46 points back from 0 to 270.
    const std::vector<VmlDrawingElement> arc =
        Convert("coordsize='1000,1000' path='ae500,500,100,100,0,5898240 e'", 1000, 1000);
    ASSERT_FALSE(arc.empty());
    size_t total = 0;
    for (const VmlDrawingElement& e : arc)
        total += Points(e).size();
    // The points are summed over the elements, so the test does not depend on how they are split.
    // 90 degrees make 45 pieces and 46 points; the other 2 are not part of the arc.
    EXPECT_EQ(total, 2u + 46u);

    // A sweep of many turns draws one turn.
    std::vector<VmlPoint> many;
    ArcToPolyline({0, 0}, 10, 10, 0, 100000, many);
    // One turn is 360 / 2 = 180 pieces, and with the start point 181 points.
    EXPECT_EQ(many.size(), 181u);
}

TEST(VmlPath, PathsThatConvertToNothing)
{
    bool ok = true;
    Convert("coordsize='100,100'", 100, 100, &ok);
    EXPECT_FALSE(ok);
    // Commands are lower-case letters; a path in capitals holds none that the converter knows and
    // fails like a missing or empty one.
    Convert("coordsize='100,100' path='M0,0L10,10E'", 100, 100, &ok);
    EXPECT_FALSE(ok);
    Convert("coordsize='100,100' path=''", 100, 100, &ok);
    EXPECT_FALSE(ok);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<v:shape path='m0,0 l1,1 e'><v:formulas><v:f/></v:formulas></v:shape>"));
    VmlPathConverter converter;
    EXPECT_FALSE(ConvertVmlShapePath(doc.first_child(), converter));
    EXPECT_FALSE(ConvertVmlShapePath(pugi::xml_node(), converter));

    // A lone "-" is an argument 0.
    const std::vector<VmlDrawingElement> dash =
        Convert("coordsize='100,100' path='m0,0 l-,5 e'", 100, 100, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_EQ(Points(dash[0]).back(), (VmlPoint{0, 5}));
}

} // namespace VmlPathTest
