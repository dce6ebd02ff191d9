// Table cells keep the formatting of their text: runs, paragraph alignment
// and line breaks read through the DrawingML text body reader, drawn, and
// written back.
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/graphicframe.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "tests/shape/testsupport.h"
#include "text/fonts/textfont.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include "../../../testelements.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;

namespace {

// One row of two 2-inch cells at (0.25, 0.25) inch: a large bold red run,
// then a right-aligned paragraph with a line break.
std::string CellTextFrame()
{
    // Lengths are in EMU, 914400 to the inch or 9525 to a pixel at 96 dpi. The offset of 228600 is
    // 24 pixels and a column of 1828800 is 192, so the cells cover x 24 to 216 and 216 to 408, and
    // y 24 to 120. The pixel ranges scanned in the test rest on these numbers. The empty tblPr
    // names no style, so bold and red can come only from the run.
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table 1\"/><p:cNvGraphicFramePr/>"
           "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"228600\" y=\"228600\"/><a:ext cx=\"3657600\" "
           "cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/><a:tblGrid>"
           "<a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/></a:tblGrid><a:tr "
           "h=\"914400\"><a:tc><a:txBody>"
           "<a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" sz=\"3200\" b=\"1\"><a:solidFill>"
           "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr><a:t>Red</a:t></a:r></a:p></a:txBody><a:tcPr/>"
           "</a:tc><a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr algn=\"r\"/><a:r><a:rPr "
           "lang=\"en-GB\" sz=\"1800\"/><a:t>one</a:t></a:r><a:br><a:rPr lang=\"en-GB\" sz=\"1800\"/></a:br>"
           "<a:r><a:rPr lang=\"en-GB\" sz=\"1800\"/><a:t>two</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>"
           "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// The engines are shared by the tests of this fixture; each test builds its own frame, theme and
// canvas.
class TableCellText : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    // Runs once after the last test, when the frames and canvases local to the tests are already
    // destroyed.
    static void TearDownTestSuite() { ShapeEngine::Instance()->Uninitialize(); }
};

} // namespace

// One table goes through all the steps, so the save at the end works on a table that has already
// been drawn.
TEST_F(TableCellText, CellTextsKeepTheirFormattingInAndOut)
{
    auto element = FormatsTest::Parse(El::p_graphicFrame, CellTextFrame());
    ASSERT_TRUE(element);
    GraphicFrameLoader frames;
    const Qel::Memory::SharePtr<Form> frame = frames.Load(element.get());
    ASSERT_TRUE(frame.Get());
    Table::Table* table = Table::TableFromForm(frame.Get());
    ASSERT_NE(table, nullptr);
    // The cast gives null for an empty cell as well as for contents of another kind, so the check
    // below covers both.
    const auto* second = dynamic_cast<const CZorTextObject*>(table->CellAt(0, 1).contents.Get());
    ASSERT_NE(second, nullptr);
    // A break inside a paragraph reads as a vertical tab, so the two runs stay in one paragraph.
    EXPECT_EQ(QelUtf16ToUtf8(second->GetPlainText().GetString()), "one\vtwo");

    const auto theme = Theme::CreateDefault(true);
    ShapeTest::Canvas canvas(420, 140, nullptr, theme.get());
    frame->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    // Must come before the image is saved or its pixels are read.
    canvas.Finish();
    if (const char* folder = std::getenv("QEL_TABLE_PNG_DIR")) {
        const std::string path = std::string(folder) + "/table_cell_text.png";
        const std::u16string wide(path.begin(), path.end());
        canvas.image->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), kImagePng, 96.0f);
    }
    // Red text in the first cell; the second cell's text at its right edge
    // (the canvas is transparent where nothing is drawn).
    int red = 0, rightDark = 0, leftDark = 0;
    // The scan stays inside the table: y 30 to 111 of 24 to 120, and x up to 399 of 408.
    for (int y = 30; y < 112; ++y)
        for (int x = 24; x < 400; ++x) {
            const uint32_t p = canvas.Pixel(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Pixels are 0xAARRGGBB. The limits let blended glyph edges count too, while white
            // fails on green and blue. Stopping at x 200 keeps the count within the first cell,
            // which ends at 216.
            if (x < 200 && r > 180 && g < 90 && b < 90) ++red;
            // The alpha test is needed because an undrawn pixel is 0 and its colour sum would pass
            // as dark. Pure red sums to 255 and so is not dark.
            const bool dark = (p >> 24) > 0x80 && r + g + b < 200;
            if (dark && x >= 300) ++rightDark;
            // Starts 6 pixels inside the second cell. Text drawn from the left edge would land
            // here; x 290 to 299 counts for neither side.
            if (dark && x >= 222 && x < 290) ++leftDark;
        }
    // Glyph coverage depends on the font, so the counts only have to pass a floor, but the left
    // zone must stay empty.
    EXPECT_GT(red, 100);
    EXPECT_GT(rightDark, 20);
    EXPECT_EQ(leftDark, 0);

    auto data = FormatsTest::Make(El::a_graphicData);
    CZorTableGraphicSaver saver;
    ASSERT_TRUE(saver.SaveGraphic(data.get(), *table, nullptr));
    CSDObjectList cells;
    data->GetFirstChild(El::a_tbl)->GetFirstChild(El::a_tr)->GetChildren(El::a_tc, cells);
    ASSERT_EQ(cells.size(), 2u);
    // These pointers lead into the tree held by data and are valid only while it lives.
    const CSDObject* run =
        cells[0]->GetFirstChild(El::a_txBody)->GetFirstChild(El::a_p)->GetFirstChild(El::a_r);
    ASSERT_NE(run, nullptr);
    const CSDObject* properties = run->GetFirstChild(El::a_rPr);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(FormatsTest::Attr(properties, At::b), "1");
    EXPECT_EQ(FormatsTest::Attr(properties, At::sz), "3200");
    ASSERT_NE(properties->GetFirstChild(El::a_solidFill), nullptr);
    const CSDObject* p = cells[1]->GetFirstChild(El::a_txBody)->GetFirstChild(El::a_p);
    // The paragraph read has no endParaRPr; the saver adds it after the last run.
    EXPECT_EQ(FormatsTest::ChildNames(p), "pPr r br r endParaRPr");
    EXPECT_EQ(FormatsTest::Attr(p->GetFirstChild(El::a_pPr), At::algn), "r");
}

namespace {

// A header cell of a table whose own style makes the header row bold and
// white: its run has an effect, an underline fill and character spacing of
// 3 points, none of which the style sets.
std::string StyledCellFrame()
{
    // The style stands inside tblPr itself, and firstRow="1" applies its header part to the only
    // row. The run has neither b nor a solidFill, so either one in the saved run would have come
    // from the style. Its spc of 300 is in hundredths of a point.
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table 1\"/><p:cNvGraphicFramePr/>"
           "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"228600\" y=\"228600\"/><a:ext cx=\"3657600\" "
           "cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\">"
           "<a:tableStyle styleId=\"{0A1B2C3D-0000-4000-8000-000000000062}\" "
           "styleName=\"Header\"><a:firstRow>"
           "<a:tcTxStyle b=\"on\"><a:srgbClr val=\"FFFFFF\"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill>"
           "<a:srgbClr val=\"1F3FAF\"/></a:solidFill></a:fill></a:tcStyle></a:firstRow></a:tableStyle>"
           "</a:tblPr><a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"914400\"><a:tc><a:txBody>"
           "<a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" sz=\"1800\" spc=\"300\"><a:effectLst>"
           "<a:glow rad=\"63500\"><a:srgbClr val=\"F79646\"/></a:glow></a:effectLst><a:uFill><a:solidFill>"
           "<a:srgbClr val=\"C0504D\"/></a:solidFill></a:uFill></a:rPr><a:t>Styled</a:t></a:r></a:p>"
           "</a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// The run properties of the first cell's first run as the saver writes them.
FormatsTest::ElementPtr SavedFirstRun(const Table::Table& table, const CSDObject*& properties)
{
    auto data = FormatsTest::Make(El::a_graphicData);
    CZorTableGraphicSaver saver;
    // EXPECT is used because the ASSERT macros work only in functions that return void.
    EXPECT_TRUE(saver.SaveGraphic(data.get(), table, nullptr));
    const CSDObject* tc = data->GetFirstChild(El::a_tbl)->GetFirstChild(El::a_tr)->GetFirstChild(El::a_tc);
    const CSDObject* run = tc->GetFirstChild(El::a_txBody)->GetFirstChild(El::a_p)->GetFirstChild(El::a_r);
    // Stays null when the cell has no run or the run no properties; callers check it before use.
    properties = run ? run->GetFirstChild(El::a_rPr) : nullptr;
    // The caller must keep the returned tree for as long as it reads properties, which points into
    // it.
    return data;
}

} // namespace

// Drawn under its style and saved unchanged, the run goes out as read (twice
// the same); once its size is edited, the save writes the edit.
TEST_F(TableCellText, AStyledCellsRunIsWrittenAsReadUntilItIsEdited)
{
    auto element = FormatsTest::Parse(El::p_graphicFrame, StyledCellFrame());
    ASSERT_TRUE(element);
    GraphicFrameLoader frames;
    const Qel::Memory::SharePtr<Form> frame = frames.Load(element.get());
    ASSERT_TRUE(frame.Get());
    Table::Table* table = Table::TableFromForm(frame.Get());
    ASSERT_NE(table, nullptr);
    const auto theme = Theme::CreateDefault(true);
    ShapeTest::Canvas canvas(420, 140, nullptr, theme.get());
    // Drawing comes before the saves, so style values that leaked into the run while drawing would
    // show in the output.
    frame->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    canvas.Finish();

    // The second pass shows that saving does not change what the next save writes.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save == 0 ? "first save" : "second save");
        const CSDObject* properties = nullptr;
        const auto data = SavedFirstRun(*table, properties);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(FormatsTest::Attr(properties, At::spc), "300");
        EXPECT_EQ(FormatsTest::Attr(properties, At::sz), "1800");
        // The style's bold and colour stay the style's.
        EXPECT_EQ(FormatsTest::Attr(properties, At::b), "");
        // Checks the order as well as the names; a solidFill here would be the header's white
        // copied into the run.
        EXPECT_EQ(FormatsTest::ChildNames(properties), "effectLst uFill");
    }

    auto* text = dynamic_cast<CZorTextObject*>(table->CellAt(0, 0).contents.Get());
    ASSERT_NE(text, nullptr);
    CZorTextString* string = text->GetString();
    ASSERT_NE(string, nullptr);
    // Every character is changed, so the text keeps one size and the first saved run carries it.
    for (int i = 0; i < string->Length(); ++i) {
        CZorTextFont font = string->At(i).GetRunFormat().GetFont();
        font.SetSize(24.0f);
        string->At(i).SetFontWithMask(font, 0xFFFF);
    }
    const CSDObject* edited = nullptr;
    const auto data = SavedFirstRun(*table, edited);
    ASSERT_NE(edited, nullptr);
    // 24 points are written as 2400 hundredths; a run still written as read would give 1800.
    EXPECT_EQ(FormatsTest::Attr(edited, At::sz), "2400");
}
