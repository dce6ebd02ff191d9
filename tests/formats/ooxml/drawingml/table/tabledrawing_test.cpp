// A table read from DrawingML with the built-in default style, a header row,
// banded rows, a merged area and an own border, drawn through its graphic
// frame in the default theme.
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/graphicframe.h"
#include "shape/style/theme.h"
#include "tests/shape/testsupport.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using Qel::Gdiplus::ARGB;

namespace {

int Lightness(ARGB c)
{
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
}

// 4 columns of 100 pixels, 5 rows of 40 pixels at (20, 20) pixels; the
// default style by its id; (2, 1) to (3, 2) merged; a thick red line under
// the last cell.
std::string TableDrawingFrame()
{
    std::string rows;
    for (int r = 0; r < 5; ++r) {
        rows += "<a:tr h=\"381000\">";
        for (int c = 0; c < 4; ++c) {
            std::string attributes;
            if (r == 2 && c == 1) attributes = " gridSpan=\"2\" rowSpan=\"2\"";
            if ((r == 2 || r == 3) && c == 2) attributes = " hMerge=\"1\"";
            if (r == 3 && c == 1) attributes = " vMerge=\"1\"";
            if (r == 3 && c == 2) attributes = " hMerge=\"1\" vMerge=\"1\"";
            std::string properties = "<a:tcPr/>";
            if (r == 4 && c == 3)
                properties =
                    "<a:tcPr><a:lnB w=\"38100\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                    "</a:lnB></a:tcPr>";
            rows += "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>R" +
                    std::to_string(r) + "C" + std::to_string(c) + "</a:t></a:r></a:p></a:txBody>" +
                    properties + "</a:tc>";
        }
        rows += "</a:tr>";
    }
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table "
           "1\"/><p:cNvGraphicFramePr/><p:nvPr/>"
           "</p:nvGraphicFramePr><p:xfrm><a:off x=\"190500\" y=\"190500\"/><a:ext cx=\"3810000\" "
           "cy=\"1905000\"/>"
           "</p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
           "<a:tbl><a:tblPr firstRow=\"1\" "
           "bandRow=\"1\"><a:tableStyleId>{01A66EDD-3DAB-4c5b-A090-DC80EC1FD486}"
           "</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w=\"952500\"/><a:gridCol w=\"952500\"/>"
           "<a:gridCol w=\"952500\"/><a:gridCol w=\"952500\"/></a:tblGrid>" +
           rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

} // namespace

TEST(TableDrawingFromFile, TheBuiltInDefaultStyleDrawsHeaderBandsAndBorders)
{
    StartTableEngines();
    auto element = FormatsTest::Parse(El::p_graphicFrame, TableDrawingFrame());
    ASSERT_TRUE(element);
    GraphicFrameLoader frames;
    const Qel::Memory::SharePtr<Form> frame = frames.Load(element.get());
    ASSERT_TRUE(frame.Get());

    const auto theme = Theme::CreateDefault(true);
    ShapeTest::Canvas canvas(440, 240, nullptr, theme.get());
    frame->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    canvas.Finish();
    if (const char* folder = std::getenv("QEL_TABLE_PNG_DIR")) {
        const std::string path = std::string(folder) + "/table_default_style.png";
        const std::u16string wide(path.begin(), path.end());
        canvas.image->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), kImagePng, 96.0f);
    }

    // The probes stand right of the cells' text, which draws only when the
    // process has a text engine with faces (another test may have started it).
    const ARGB header = canvas.Pixel(113, 45), band = canvas.Pixel(113, 85), plain = canvas.Pixel(113, 125);
    // The header in the accent, the bands lighter, the other rows lightest.
    EXPECT_LT(Lightness(header), Lightness(band)) << std::hex << header << " " << band;
    EXPECT_LT(Lightness(band), Lightness(plain)) << std::hex << band << " " << plain;
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(113, 165), band, 4)) << "row 3 is banded like row 1";
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(410, 205), plain, 4)) << "row 4 is not banded";
    // The merged area takes its first row's look, without inner lines.
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(220, 140), plain, 4));
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(220, 160), plain, 4));
    // White inner lines between the cells; the own red border under the
    // last cell.
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(120, 125), 0xFFFFFFFF, 16))
        << std::hex << canvas.Pixel(120, 125);
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(370, 220), 0xFFFF0000, 16))
        << std::hex << canvas.Pixel(370, 220);
    // Nothing outside the table.
    EXPECT_EQ(canvas.Pixel(10, 10) >> 24, 0u);
}
