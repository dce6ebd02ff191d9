/*
 * Checks how fill elements become brushes and how brushes are written back as fill elements.
 * FillRead wraps one fill in an spPr and imports it, and FillWrite exports a brush into a new
 * spPr, so a test can follow a fill through both directions or start from a brush built in code. A
 * null brush stands for a fill the importer refuses, which differs from an empty brush that is
 * written as noFill. After checking the kind, the tests cast the brush to its concrete class or
 * rely on the XML they passed in.
 */
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/hatchstyle.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/solidbrush.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

// The brush of the first child of an spPr holding the given fill.
std::unique_ptr<Brush> FillRead(const std::string& fill)
{
    auto spPr = Parse(El::p_spPr, "<p:spPr>" + fill + "</p:spPr>");
    // Null can mean that the XML did not parse or that the importer refused the fill, so the cases
    // that expect no brush depend on well-formed XML.
    return spPr ? DrawingFillImport(spPr->GetChildAt(0)) : nullptr;
}

// A brush written into a fresh spPr.
FormatsTest::ElementPtr FillWrite(const Brush& brush)
{
    auto spPr = FormatsTest::Make(El::p_spPr);
    DrawingFillExport(brush, spPr.get(), nullptr);
    return spPr;
}

// Turns a colour into text such as "255,0,0", so that one comparison covers all three channels and
// a failure prints them together.
std::string RgbText(const Color& c)
{
    const Qel::Shape::Rgb v = c.GetRgb();
    return std::to_string(v.red) + "," + std::to_string(v.green) + "," + std::to_string(v.blue);
}

} // namespace

TEST(DrawingFill, EveryKindReadsAndWritesBack)
{
    struct Case
    {
        std::string xml;
        int type;         // -1: no brush
        std::string back; // the fill element written back, "" when not written
    };
    // A solidFill needs exactly one child: none or two give no brush. A gradFill with a gsLst
    // needs a stop in it, and each stop a child. A pattFill is refused here both without colours
    // and without prst.
    const Case cases[] = {
        {"<a:noFill/>", Brush::kEmpty, "noFill"},
        {"<a:grpFill/>", Brush::kGroup, "grpFill"},
        {"<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>", Brush::kSolid, "solidFill"},
        {"<a:solidFill/>", -1, ""},
        {"<a:solidFill><a:srgbClr val=\"102030\"/><a:srgbClr val=\"102030\"/></a:solidFill>", -1, ""},
        {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
         "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin "
         "ang=\"5400000\"/></a:gradFill>",
         Brush::kGradient, "gradFill"},
        {"<a:gradFill><a:gsLst/></a:gradFill>", -1, ""},
        {"<a:gradFill><a:gsLst><a:gs pos=\"0\"/></a:gsLst></a:gradFill>", -1, ""},
        {"<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr>"
         "<a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>",
         Brush::kHatch, "pattFill"},
        {"<a:pattFill prst=\"pct50\"/>", -1, ""},
        {"<a:pattFill><a:fgClr/></a:pattFill>", -1, ""},
        // Not a fill at all: an empty brush.
        {"<a:ln/>", Brush::kEmpty, "noFill"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Brush> brush = FillRead(c.xml);
        // Nothing can be written for a refused fill, so the case ends here and its back text is
        // not looked at.
        if (c.type < 0) {
            EXPECT_FALSE(brush) << c.xml;
            continue;
        }
        // The brush is dereferenced below, so a missing one ends the whole test, not just this
        // case.
        ASSERT_TRUE(brush) << c.xml;
        EXPECT_EQ(brush->GetType(), c.type) << c.xml;
        EXPECT_EQ(ChildNames(FillWrite(*brush).get()), c.back) << c.xml;
    }
}

TEST(DrawingFill, SolidColourKeepsItsTransforms)
{
    std::unique_ptr<Brush> brush = FillRead(
        "<a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"75000\"/></a:schemeClr></a:solidFill>");
    ASSERT_TRUE(brush);
    // The reference points into the brush, which has to stay alive while c is used.
    const Color& c = static_cast<SolidBrush&>(*brush).GetColor();
    // The scheme colour is kept as an index with its transform beside it. Were lumMod worked into
    // a plain RGB value, the link to accent2 would be lost and no lumMod could be written back.
    EXPECT_EQ(c.GetIndex(), Color::kAccent2);
    ASSERT_TRUE(c.GetModifiers());
    EXPECT_EQ(c.GetModifiers()->size(), 1u);
    auto out = FillWrite(*brush);
    // The first step down is the solidFill, the second its colour element.
    const CSDObject* clr = out->GetChildAt(0)->GetChildAt(0);
    EXPECT_EQ(ChildNames(clr), "lumMod");

    // A child that is no colour leaves the brush without colour.
    std::unique_ptr<Brush> none = FillRead("<a:solidFill><a:extLst/></a:solidFill>");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->IsSet(BrushKey::SolidColor));
    EXPECT_EQ(FillWrite(*none)->GetChildAt(0)->GetChildCount(), 0u);
}

TEST(DrawingFill, GradientValues)
{
    std::unique_ptr<Brush> brush =
        FillRead("<a:gradFill flip=\"xy\" rotWithShape=\"0\"><a:gsLst><a:gs pos=\"120000\"><a:srgbClr "
                 "val=\"FF0000\"/></a:gs>"
                 "<a:gs pos=\"40000\"><a:extLst/></a:gs></a:gsLst><a:path path=\"circle\">"
                 "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>"
                 "<a:tileRect l=\"-10000\"/></a:gradFill>");
    ASSERT_TRUE(brush);
    auto& g = static_cast<GradientBrush&>(*brush);
    EXPECT_EQ(g.GetStyle(), GradientBrush::kCircle);
    EXPECT_EQ(g.GetTileStyle(), Render::TileFlipXY);
    EXPECT_FALSE(g.GetRotateWithShape());
    EXPECT_EQ(g.GetFillToRect().left, 0.5f);
    EXPECT_EQ(g.GetTileRect().left, -0.1f);
    // Stops keep the order of the XML and are not sorted by position: the first has pos 120000,
    // which is 1.2 and is limited to 1, and the second has 40000, which is 0.4.
    ASSERT_EQ(g.GetStops().GetCount(), 2u);
    // Positions are kept in 0 ... 1; a stop whose child is no colour is black.
    EXPECT_EQ(g.GetStops().GetStop(0)->position, 1.0f);
    // A stop with a child of the wrong kind is kept as black, whereas a stop with no child at all
    // makes the importer refuse the gradient.
    EXPECT_EQ(RgbText(g.GetStops().GetStop(1)->color), "0,0,0");

    auto out = FillWrite(g);
    const CSDObject* grad = out->GetChildAt(0);
    EXPECT_EQ(ChildNames(grad), "gsLst path tileRect");
    EXPECT_EQ(Attr(grad, At::flip), "xy");
    // The false value has to be written out as 0 rather than left away.
    EXPECT_EQ(Attr(grad, At::rotWithShape), "0");
    EXPECT_EQ(Attr(grad->GetFirstChild(El::a_path), At::path), "circle");
    EXPECT_EQ(Attr(grad->GetFirstChild(El::a_path)->GetFirstChild(El::a_fillToRect), At::b), "50000");

    // lin without ang: angle 0 and linear; ang 5400000 is 90 degrees and comes back.
    std::unique_ptr<Brush> lin = FillRead("<a:gradFill><a:lin/></a:gradFill>");
    EXPECT_EQ(static_cast<GradientBrush&>(*lin).GetAngle().Value(), 0.0f);
    EXPECT_EQ(static_cast<GradientBrush&>(*lin).GetStyle(), GradientBrush::kLinear);

    // The angle is rounded on writing (0.6 of a unit is 1); one stop writes no stops, no shade
    // and no tile rectangle, but flip and rotation.
    GradientBrush one;
    GradientStops stops;
    stops.Add(GradientStop::Create(Color::FromRgb(1, 2, 3), 0.5f));
    one.SetStops(stops);
    // 0.00001 degrees * 60000 = 0.6, which rounds to 1. Cutting off the fraction would write 0.
    one.SetAngle(Qel::Util::Degree(0.00001f));
    one.SetStyle(GradientBrush::kLinear);
    one.SetTileStyle(Render::TileFlipX);
    one.SetTileRect(Render::OffsetRect{0.1f, 0, 0, 0});
    // The style, angle and tile rectangle are all set, yet a single stop is enough to suppress
    // every child element.
    EXPECT_EQ(ChildNames(FillWrite(one)->GetChildAt(0)), "");
    EXPECT_EQ(Attr(FillWrite(one)->GetChildAt(0), At::flip), "x");
    stops.Add(GradientStop::Create(Color::FromRgb(4, 5, 6), 1.0f));
    // The list is set again after it has grown. With two stops the same brush now writes its
    // stops, shade and tile rectangle.
    one.SetStops(stops);
    auto two = FillWrite(one);
    EXPECT_EQ(ChildNames(two->GetChildAt(0)), "gsLst lin tileRect");
    EXPECT_EQ(Attr(two->GetChildAt(0)->GetFirstChild(El::a_lin), At::ang), "1");

    // A path gradient whose fill-to rectangle is all zero writes an empty fillToRect.
    GradientBrush path;
    path.SetStops(stops);
    path.SetStyle(GradientBrush::kRectangle);
    path.SetFillToRect(Render::OffsetRect{});
    auto pathOut = FillWrite(path);
    const CSDObject* focus =
        pathOut->GetChildAt(0)->GetFirstChild(El::a_path)->GetFirstChild(El::a_fillToRect);
    // The element itself has to be there; only its zero-valued sides are left out.
    ASSERT_TRUE(focus);
    EXPECT_FALSE(focus->HasAttribute(At::l));
}

TEST(DrawingFill, EveryPatternPresetKeepsItsOwnPattern)
{
    // Among them the six simple line patterns, which have their own styles.
    const std::pair<const char*, int> presets[] = {
        {"pct5", Render::HatchPct5},           {"pct90", Render::HatchPct90},
        {"ltDnDiag", Render::HatchLtDnDiag},   {"sphere", 41},
        {"solidDmnd", Render::HatchSolidDmnd}, {"horz", Render::HatchHorz},
        {"vert", Render::HatchVert},           {"cross", Render::HatchCross},
        {"dnDiag", Render::HatchDnDiag},       {"upDiag", Render::HatchUpDiag},
        {"diagCross", Render::HatchDiagCross},
    };
    // Each row is used in both directions: the name must give the style on reading, and the style
    // must give the same name on writing.
    for (auto [name, style] : presets) {
        std::unique_ptr<Brush> brush =
            FillRead(std::string("<a:pattFill prst=\"") + name +
                     "\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr></a:pattFill>");
        ASSERT_TRUE(brush) << name;
        auto& hatch = static_cast<HatchBrush&>(*brush);
        EXPECT_EQ(hatch.GetStyle(), style) << name;
        EXPECT_EQ(RgbText(hatch.GetForeground()), "255,0,0");
        // Only a foreground: no background colour, none written.
        EXPECT_FALSE(hatch.IsSet(BrushKey::HatchBackground));
        auto out = FillWrite(hatch);
        EXPECT_EQ(Attr(out->GetChildAt(0), At::prst), name);
        EXPECT_EQ(ChildNames(out->GetChildAt(0)), "fgClr");
    }
}

TEST(DrawingFill, LineFillsWriteNoPictureOrGroupFill)
{
    auto ln = FormatsTest::Make(El::a_ln);
    // The general export writes grpFill for a group brush, but the line export adds nothing. The
    // same ln is used again below, so the single solidFill found there also shows that the group
    // brush left nothing behind.
    DrawingLineFillExport(GroupBrush(), ln.get());
    EXPECT_EQ(ln->GetChildCount(), 0u);
    DrawingLineFillExport(SolidBrush(Color::FromRgb(1, 2, 3)), ln.get());
    EXPECT_EQ(ChildNames(ln.get()), "solidFill");
}
