/*
 * Checks how custom geometry is read into a ShapeGeometry and how custom and preset geometry are
 * written. One shared XML text, kCustom, feeds both the reading test and the round trip, so a
 * change to it affects the counts and indices in both. Other tests build small geometries for the
 * edge cases, compare preset ids with shape types in both directions, and lay out paths to see
 * where the control points of quadratic curves end up. Reading leaves such curves unconverted; the
 * layout step moves their control points.
 */
#include "formats/ooxml/drawingml/shape/drawinggeometry.h"
#include "formats/ooxml/drawingml/shape/presettypes.h"
#include "ooxml/ooxmlids.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

// Mixes valid parts with ones the reader must merge, skip or stop at: adj and x1 each appear
// twice, an extLst cuts the guide list short before the guide called never, the last handle has no
// pos, and one quadratic and one cubic curve have the wrong number of points. The first path has a
// close right after its move and another at its end, and the second path is empty.
const char* const kCustom =
    "<p:spPr><a:custGeom>"
    "<a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/><a:gd name=\"adj\" fmla=\"val 30000\"/></a:avLst>"
    "<a:gdLst><a:gd name=\"x1\" fmla=\"*/ w adj 100000\"/><a:gd name=\"x1\" fmla=\"+- x1 0 0\"/>"
    "<a:extLst/><a:gd name=\"never\" fmla=\"val 1\"/></a:gdLst>"
    "<a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"50000\"><a:pos x=\"x1\" y=\"t\"/></a:ahXY>"
    "<a:ahPolar gdRefAng=\"adj\" minAng=\"0\" maxAng=\"21599999\" minR=\"0\"><a:pos x=\"hc\" "
    "y=\"vc\"/></a:ahPolar>"
    "<a:ahXY gdRefX=\"adj\"/></a:ahLst>"
    "<a:cxnLst><a:cxn ang=\"cd4\"><a:pos x=\"hc\" y=\"b\"/></a:cxn><a:cxn ang=\"0\"><a:pos x=\"r\" "
    "y=\"vc\"/></a:cxn>"
    "</a:cxnLst>"
    "<a:rect l=\"x1\" t=\"t\" r=\"r\" b=\"b\"/>"
    "<a:pathLst><a:path w=\"100\" h=\"200\" fill=\"darkenLess\" stroke=\"0\" extrusionOk=\"0\">"
    "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:close/>"
    "<a:lnTo><a:pt x=\"x1\" y=\"0\"/></a:lnTo>"
    "<a:quadBezTo><a:pt x=\"100\" y=\"0\"/><a:pt x=\"100\" y=\"100\"/></a:quadBezTo>"
    "<a:quadBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/><a:pt x=\"3\" y=\"3\"/></a:quadBezTo>"
    "<a:cubicBezTo><a:pt x=\"100\" y=\"150\"/><a:pt x=\"50\" y=\"200\"/><a:pt x=\"0\" "
    "y=\"200\"/></a:cubicBezTo>"
    "<a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/></a:cubicBezTo>"
    "<a:cubicBezTo><a:pt x=\"30\" y=\"40\"/><a:pt x=\"30\" y=\"40\"/><a:pt x=\"0\" "
    "y=\"0\"/></a:cubicBezTo>"
    "<a:arcTo wR=\"50\" hR=\"adj\" stAng=\"cd2\" swAng=\"-5400000\"/><a:close/>"
    "</a:path><a:path/></a:pathLst></a:custGeom></p:spPr>";

} // namespace

TEST(DrawingGeometry, CustomGeometryReadsEveryPart)
{
    auto spPr = Parse(El::p_spPr, kCustom);
    ShapeGeometry g;
    ReadCustomGeometry(spPr->GetFirstChild(El::a_custGeom), g);
    // Custom geometry is marked by preset type 0.
    EXPECT_EQ(g.presetType, 0);

    // Adjust values merge by name; guides of equal names are both kept;
    // the list stops at the first child that is no gd.
    ASSERT_TRUE(g.guideValues.Get());
    const GuideValueTable& guides = *g.guideValues;
    // Three guides remain: one adj and two x1. The second adj replaces the formula of the first,
    // giving val 30000 at index 0, while the second x1 is added at index 2, since its formula
    // refers to the x1 before it.
    ASSERT_EQ(guides.GetCount(), 3u);
    EXPECT_EQ(guides.GetGuide(0).formula.text.Compare(u"val 30000"), 0);
    EXPECT_EQ(guides.GetGuide(0).kind, GuideKindAdjust);
    EXPECT_EQ(guides.GetGuide(2).kind, GuideKindFormula);
    EXPECT_EQ(guides.GetGuide(2).formula.text.Compare(u"+- x1 0 0"), 0);

    // Two handles read (one without pos is left out), with their fields.
    ASSERT_TRUE(g.adjustHandles.Get());
    // A handle without pos costs only itself; the two before it stay.
    ASSERT_EQ(g.adjustHandles->GetCount(), 2u);
    const Adjust& xy = g.adjustHandles->GetAt(0);
    EXPECT_EQ(xy.GetKind(), AdjustKindXY);
    EXPECT_TRUE(xy.HasValue(AdjustKeyRefX));
    EXPECT_FALSE(xy.HasValue(AdjustKeyRefY));
    EXPECT_EQ(xy.GetBound(AdjustKeyMaxX).value, 50000.0f);
    const Adjust& polar = g.adjustHandles->GetAt(1);
    EXPECT_EQ(polar.GetKind(), AdjustKindPolar);
    // The polar handle keeps its angle limit under the same X key that the XY handle uses for
    // maxX. The XML has no maxR, so the Y key stays unset.
    EXPECT_EQ(polar.GetBound(AdjustKeyMaxX).value, 21599999.0f);
    EXPECT_FALSE(polar.HasValue(AdjustKeyMaxY));

    ASSERT_TRUE(g.connectionSites.Get());
    ASSERT_EQ(g.connectionSites->GetCount(), 2u);
    // The angle cd4 is a guide name and not a number, so it is kept as a reference.
    EXPECT_TRUE(g.connectionSites->GetAt(0).angle.HasGuide());

    ASSERT_TRUE(g.textRect.Get());
    EXPECT_TRUE(g.textRect->left.HasGuide());

    // Paths: the quad and cubic curves with the wrong number of points are
    // left out; a quad is a cubic with both control points at its control.
    ASSERT_TRUE(g.pathList.Get());
    ASSERT_EQ(g.pathList->GetCount(), 2u);
    const PathCommandList& path = g.pathList->GetAt(0);
    EXPECT_EQ(path.width, 100.0f);
    EXPECT_EQ(path.height, 200.0f);
    EXPECT_EQ(path.fillMode, kPathFillDarkenLess);
    EXPECT_FALSE(path.stroke);
    EXPECT_FALSE(path.extrusionOk);
    // Index 0 is the move, 1 the line, 2 the quadratic curve, 3 and 4 the valid cubic curves and 5
    // the arc. A close is no command of its own but a flag on the command before it, here on 0 and
    // 5.
    ASSERT_EQ(path.GetCount(), 6u);
    EXPECT_TRUE(path.GetCommand(0).closesFigure);
    EXPECT_EQ(path.GetCommand(2).type, PathCommandType::CubicBezTo);
    EXPECT_FALSE(path.GetCommand(2).p2.Differs(path.GetCommand(2).p3));
    // Equal control points cannot identify a quadratic curve, because command 4 is a true cubic
    // with the same property. This flag is what tells the writer which element to use.
    EXPECT_TRUE(path.GetCommand(2).quadratic);
    EXPECT_FALSE(path.GetCommand(3).quadratic);
    EXPECT_FALSE(path.GetCommand(4).p2.Differs(path.GetCommand(4).p3));
    EXPECT_FALSE(path.GetCommand(4).quadratic);
    EXPECT_EQ(path.GetCommand(5).type, PathCommandType::ArcTo);
    EXPECT_TRUE(path.GetCommand(5).closesFigure);
    // The swing angle of an arc is stored in the y of p2.
    EXPECT_EQ(path.GetCommand(5).p2.y.value, -5400000.0f);
    // A path without attributes: normal fill, stroked, extrusion allowed.
    EXPECT_EQ(g.pathList->GetAt(1).fillMode, kPathFillNormal);
    EXPECT_TRUE(g.pathList->GetAt(1).stroke);
}

TEST(DrawingGeometry, CustomGeometryWritesBackWhatItRead)
{
    auto spPr = Parse(El::p_spPr, kCustom);
    ShapeGeometry g;
    ReadCustomGeometry(spPr->GetFirstChild(El::a_custGeom), g);
    auto out = FormatsTest::Make(El::p_spPr);
    WriteGeometry(out.get(), g);
    const CSDObject* custom = out->GetFirstChild(El::a_custGeom);
    ASSERT_TRUE(custom);
    // The children must come out in this order, whatever the order in which the geometry's parts
    // were filled.
    EXPECT_EQ(ChildNames(custom), "avLst gdLst ahLst cxnLst rect pathLst");
    // Adjust values and formulas share one table in memory. The writer splits them by kind, which
    // gives one gd here and two in gdLst.
    EXPECT_EQ(ChildNames(custom->GetFirstChild(El::a_avLst)), "gd");
    EXPECT_EQ(ChildNames(custom->GetFirstChild(El::a_gdLst)), "gd gd");
    const CSDObject* handles = custom->GetFirstChild(El::a_ahLst);
    EXPECT_EQ(ChildNames(handles), "ahXY ahPolar");
    EXPECT_EQ(Attr(handles->GetChildAt(0), At::gdRefX), "adj");
    EXPECT_EQ(Attr(handles->GetChildAt(0)->GetFirstChild(El::a_pos), At::x), "x1");
    // Values are held as floats: 21599999 comes back as the nearest float.
    EXPECT_EQ(Attr(handles->GetChildAt(1), At::maxAng), "21600000");
    EXPECT_EQ(Attr(custom->GetFirstChild(El::a_cxnLst)->GetChildAt(0), At::ang), "cd4");

    // The close after the move is written back; the quad stays a quad, a
    // cubic curve whose control points meet stays cubic; a path that allows
    // extrusion writes no extrusionOk.
    const CSDObject* paths = custom->GetFirstChild(El::a_pathLst);
    // Six commands become eight elements, because each of the two closing flags is written as a
    // close after its command.
    EXPECT_EQ(ChildNames(paths->GetChildAt(0)),
              "moveTo close lnTo quadBezTo cubicBezTo cubicBezTo arcTo close");
    EXPECT_EQ(Attr(paths->GetChildAt(0), At::fill), "darkenLess");
    EXPECT_EQ(Attr(paths->GetChildAt(0), At::extrusionOk), "0");
    EXPECT_FALSE(paths->GetChildAt(1)->HasAttribute(At::extrusionOk));
    const CSDObject* arc = paths->GetChildAt(0)->GetFirstChild(El::a_arcTo);
    EXPECT_EQ(Attr(arc, At::hR) + " " + Attr(arc, At::stAng) + " " + Attr(arc, At::swAng),
              "adj cd2 -5400000");

    // Read again, the geometry is the same.
    ShapeGeometry again;
    ReadCustomGeometry(custom, again);
    EXPECT_EQ(*again.guideValues, *g.guideValues);
    const PathCommandList& a = again.pathList->GetAt(0);
    const PathCommandList& b = g.pathList->GetAt(0);
    // The loop uses one index for both lists, so a difference in length has to end the test first.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i) {
        EXPECT_EQ(a.GetCommand(i), b.GetCommand(i)) << i;
        EXPECT_EQ(a.GetCommand(i).quadratic, b.GetCommand(i).quadratic) << i;
    }
    EXPECT_EQ(a.fillMode, b.fillMode);
    EXPECT_EQ(*again.adjustHandles, *g.adjustHandles);
}

TEST(DrawingGeometry, BadSiteListsAndEmptyGuideNames)
{
    auto spPr =
        Parse(El::p_spPr, "<p:spPr><a:custGeom><a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"0\" y=\"0\"/></a:cxn>"
                          "<a:extLst/></a:cxnLst><a:pathLst/></a:custGeom></p:spPr>");
    ShapeGeometry g;
    ReadCustomGeometry(spPr->GetFirstChild(El::a_custGeom), g);
    // One child that is no cxn discards the whole site list, even the valid site before it. The
    // guide list is treated differently and keeps what came before the stray child.
    EXPECT_FALSE(g.connectionSites.Get());

    // A handle whose reference is set but empty writes no gdRefX.
    ShapeGeometry h;
    auto handles = AdjustList::Create();
    auto handle = XYAdjust::Create(GuidePoint(Variable(1.0f), Variable(2.0f)));
    // The reference now counts as set but has an empty name, which is not the same as never
    // setting it.
    handle->SetGuideRef(AdjustKeyRefX, CQelStringW());
    // The handle goes into the list before the list itself is handed over on the next line, since
    // both moves leave the local pointers empty.
    handles->handles.push_back(Qel::Memory::SharePtr<Adjust>::Adopt(std::move(handle)));
    h.adjustHandles = Qel::Memory::SharePtr<AdjustList>::Adopt(std::move(handles));
    h.pathList = Qel::Memory::SharePtr<PathList>::Adopt(PathList::CreateEmpty());
    auto out = FormatsTest::Make(El::p_spPr);
    WriteGeometry(out.get(), h);
    const CSDObject* ah = out->GetFirstChild(El::a_custGeom)->GetFirstChild(El::a_ahLst)->GetChildAt(0);
    EXPECT_FALSE(ah->HasAttribute(At::gdRefX));
    // Whole numbers are written without a decimal part.
    EXPECT_EQ(Attr(ah->GetFirstChild(El::a_pos), At::y), "2");
}

TEST(DrawingGeometry, PresetNamesAndIds)
{
    // Ids run in blocks that begin at round hundreds, with gaps between them, so an id cannot be
    // worked out from the shape type by a fixed offset.
    const std::pair<int, int> pairs[] = {
        {100, ST_ShapeType::line},
        {101, ST_ShapeType::straightConnector1},
        {109, ST_ShapeType::curvedConnector5},
        {200, ST_ShapeType::rect},
        {201, ST_ShapeType::roundRect},
        {208, ST_ShapeType::round2DiagRect},
        {300, ST_ShapeType::ellipse},
        {325, ST_ShapeType::donut},
        {330, ST_ShapeType::heart},
        {347, ST_ShapeType::rightBrace},
        {348, ST_ShapeType::zpExtraPreset},
        {400, ST_ShapeType::rightArrow},
        {431, ST_ShapeType::leftRightRibbon},
        {505, ST_ShapeType::mathNotEqual},
        {600, ST_ShapeType::flowChartProcess},
        {627, ST_ShapeType::flowChartDisplay},
        {700, ST_ShapeType::irregularSeal1},
        {719, ST_ShapeType::doubleWave},
        {800, ST_ShapeType::wedgeRectCallout},
        {815, ST_ShapeType::accentBorderCallout3},
        {900, ST_ShapeType::actionButtonBackPrevious},
        {911, ST_ShapeType::actionButtonBlank},
        {1000, ST_ShapeType::chartPlus},
        {1005, ST_ShapeType::nonIsoscelesTrapezoid},
    };
    for (auto [id, type] : pairs) {
        EXPECT_EQ(PresetIdFromShapeType(type), id) << type;
        EXPECT_EQ(ShapeTypeFromPresetId(id), type) << id;
    }
    // Every shape type has an id and comes back from it.
    EXPECT_EQ(kPresetShapeTypeCount, 188u);
    // The loop includes zpExtraPreset. A type missing from the table would get id 100 and come
    // back as line, and two types with the same id could not both come back, so the round trip
    // catches both mistakes.
    for (int type = 0; type <= ST_ShapeType::zpExtraPreset; ++type)
        EXPECT_EQ(ShapeTypeFromPresetId(PresetIdFromShapeType(type)), type) << type;
    // Outside the table: line both ways.
    EXPECT_EQ(PresetIdFromShapeType(-1), 100);
    EXPECT_EQ(PresetIdFromShapeType(999), 100);
    // 110 falls in the gap between 109, the last connector listed above, and 200, where the next
    // block starts.
    EXPECT_EQ(ShapeTypeFromPresetId(110), ST_ShapeType::line);

    // A preset geometry writes its preset and every adjust value.
    ShapeGeometry g;
    // 201 is the id of roundRect. With a preset id set, a prstGeom is written in place of a
    // custGeom.
    g.presetType = 201;
    g.guideValues = Qel::Memory::SharePtr<GuideValueTable>::Adopt(GuideValueTable::Create());
    g.guideValues->Append(
        GuidePtr::Adopt(Guide::Create(GuideKindAdjust, CQelStringW(u"adj"), CQelStringW(u"val 1"))));
    // This guide is a formula and not an adjust value, so it must not appear in avLst, which is
    // expected to hold a single gd.
    g.guideValues->Append(
        GuidePtr::Adopt(Guide::Create(GuideKindFormula, CQelStringW(u"g"), CQelStringW(u"val 2"))));
    auto out = FormatsTest::Make(El::p_spPr);
    WriteGeometry(out.get(), g);
    const CSDObject* preset = out->GetFirstChild(El::a_prstGeom);
    ASSERT_TRUE(preset);
    EXPECT_EQ(Attr(preset, At::prst), "roundRect");
    EXPECT_EQ(ChildNames(preset->GetFirstChild(El::a_avLst)), "gd");
}

TEST(DrawingGeometry, AQuadraticCurveIsDrawnAsTheCubicCurveOfTheSameShape)
{
    // From (0,0) through the control (30,60) to (60,0); the second figure is
    // closed and its quadratic curve starts from that figure's start (90,0).
    auto spPr = Parse(
        El::p_spPr, "<p:spPr><a:custGeom><a:pathLst><a:path w=\"120\" h=\"60\">"
                    "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
                    "<a:quadBezTo><a:pt x=\"30\" y=\"60\"/><a:pt x=\"60\" y=\"0\"/></a:quadBezTo>"
                    "<a:moveTo><a:pt x=\"90\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"120\" y=\"0\"/></a:lnTo>"
                    "<a:close/><a:quadBezTo><a:pt x=\"90\" y=\"30\"/><a:pt x=\"120\" y=\"60\"/></a:quadBezTo>"
                    "<a:cubicBezTo><a:pt x=\"100\" y=\"50\"/><a:pt x=\"100\" y=\"50\"/><a:pt x=\"90\" "
                    "y=\"0\"/></a:cubicBezTo></a:path></a:pathLst></a:custGeom></p:spPr>");
    ShapeGeometry g;
    ReadCustomGeometry(spPr->GetFirstChild(El::a_custGeom), g);
    ASSERT_TRUE(g.pathList.Get());
    // This has to run before the control points are examined: after reading, both still lie on the
    // quadratic control. The expected points below are in the path's own units of 120 by 60.
    g.pathList->LayoutAtOwnSize(nullptr);
    const PathCommandList& path = g.pathList->GetAt(0);
    // The commands are move, quadratic, move, line with close, quadratic and cubic, which puts the
    // curves at 1, 4 and 5.
    ASSERT_EQ(path.GetCount(), 6u);
    struct Case
    {
        size_t command;
        PointF control1, control2;
    };
    // Control points two thirds of the way from each end to the quadratic
    // control; a cubic curve with equal control points stays as it is.
    for (const Case& c :
         {Case{1, {20, 40}, {40, 40}}, Case{4, {90, 20}, {100, 40}}, Case{5, {100, 50}, {100, 50}}}) {
        const PathCommand& command = path.GetCommand(c.command);
        ASSERT_EQ(command.type, PathCommandType::CubicBezTo) << c.command;
        // The coordinates are plain numbers, so they can be evaluated without guide values.
        const PointF a = command.p2.Evaluate(nullptr);
        const PointF b = command.p3.Evaluate(nullptr);
        // Thirds have no exact binary form, so the points are compared with a small tolerance.
        EXPECT_NEAR(a.x, c.control1.x, 1e-3) << c.command;
        EXPECT_NEAR(a.y, c.control1.y, 1e-3) << c.command;
        EXPECT_NEAR(b.x, c.control2.x, 1e-3) << c.command;
        EXPECT_NEAR(b.y, c.control2.y, 1e-3) << c.command;
    }
}
