// A table read from DrawingML with texts and the built-in default style,
// edited through the grid edits one after the other (merge, insert, split,
// a drawn line, a dragged border segment, a pasted range), drawn, written
// back and read again: the saved grid keeps its spans, merge flags, widths,
// borders and texts, and every row has one cell per grid column.
// QEL_TABLE_PNG_DIR=folder keeps the drawings and the saved table for a look.
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/graphicframe.h"
#include "shape/style/pen.h"
#include "shape/style/theme.h"
#include "shape/table/edit/cellrangecopy.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/edit/tablemerge.h"
#include "shape/table/edit/tableresize.h"
#include "shape/table/tableengine.h"
#include "tests/shape/table/tablegridcheck.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using namespace Qel::Shape::Table;
using TableGridCheck::GridFault;
using TableGridCheck::GridPicture;

namespace {

using EditedTable = Qel::Shape::Table::Table;

constexpr float kEditPx = 914400.0f / 96.0f;

// 4 columns of 100 pixels, 4 rows of 40 pixels at (20, 20) pixels; row 0
// reads "a", nothing, "b", "R0C3"; the others "R<r>C<c>".
std::string EditedTableFrame()
{
    std::string rows;
    for (int r = 0; r < 4; ++r) {
        rows += "<a:tr h=\"381000\">";
        for (int c = 0; c < 4; ++c) {
            std::string text = "R" + std::to_string(r) + "C" + std::to_string(c);
            if (r == 0 && c < 3) text = c == 0 ? "a" : c == 2 ? "b" : "";
            const std::string run = text.empty() ? "" : "<a:r><a:t>" + text + "</a:t></a:r>";
            rows +=
                "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run + "</a:p></a:txBody><a:tcPr/></a:tc>";
        }
        rows += "</a:tr>";
    }
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table "
           "1\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"190500\" "
           "y=\"190500\"/><a:ext cx=\"3810000\" cy=\"1524000\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\" "
           "bandRow=\"1\"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr>"
           "<a:tblGrid><a:gridCol w=\"952500\"/><a:gridCol w=\"952500\"/><a:gridCol w=\"952500\"/>"
           "<a:gridCol w=\"952500\"/></a:tblGrid>" +
           rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

std::u16string EditedText(const EditedTable& table, uint32_t row, uint32_t column)
{
    const auto* text = dynamic_cast<const CZorTextObject*>(table.CellAt(row, column).contents.Get());
    return text ? std::u16string(text->GetPlainText().GetString()) : u"(none)";
}

void KeepDrawing(Form& frame, const char* name, int width, int height)
{
    const auto theme = Theme::CreateDefault(true);
    ShapeTest::Canvas canvas(width, height, nullptr, theme.get());
    frame.Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    canvas.Finish();
    if (const char* folder = std::getenv("QEL_TABLE_PNG_DIR")) {
        const std::string path = std::string(folder) + "/" + name;
        const std::u16string wide(path.begin(), path.end());
        canvas.image->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), kImagePng, 96.0f);
    }
}

std::string SaveEdited(const EditedTable& table)
{
    auto data = FormatsTest::Make(El::a_graphicData);
    CZorTableGraphicSaver saver;
    EXPECT_TRUE(saver.SaveGraphic(data.get(), table, nullptr));
    return SerializeElementTree(data->GetFirstChild(El::a_tbl));
}

} // namespace

TEST(TableEditSave, AnEditedTableDrawsAndSavesTheGridItShows)
{
    StartTableEngines();
    auto element = FormatsTest::Parse(El::p_graphicFrame, EditedTableFrame());
    ASSERT_TRUE(element);
    GraphicFrameLoader frames;
    const Qel::Memory::SharePtr<Form> frame = frames.Load(element.get());
    ASSERT_TRUE(frame.Get());
    EditedTable* table = TableFromForm(frame.Get());
    ASSERT_TRUE(table);
    KeepDrawing(*frame, "table_edit_before.png", 480, 240);

    // The first three cells of row 0 merge: their texts gather in reading
    // order, the others are left empty.
    table->SetCellSelection(CellSelection::Between(0, 0, 0, 2));
    MergeCells(*table);
    EXPECT_EQ(EditedText(*table, 0, 0), u"a\nb");
    EXPECT_EQ(EditedText(*table, 0, 2), u"");
    // A row below row 1; cell (2, 3) split in two columns; a thick red line
    // through row 3 over the first two columns (a new row 20 pixels down);
    // the border after column 0 in row 1 dragged 50 pixels right (a new
    // column); the first cells of the last row pasted at (1, 4), which adds
    // a column at the end.
    table->SetCellSelection(CellSelection::Between(1, 0, 1, 0));
    InsertTableLines(*table, kInsertRowsBelow);
    table->SetCellSelection(CellSelection::Between(2, 3, 2, 3));
    SplitTableCells(*table, 1, 2, TableEngine::Instance()->GetMinimumExtent());
    const Qel::Memory::UniquePtr<Pen> red = Qel::Memory::UniquePtr<Pen>::Adopt(
        Pen::Create(Color::FromRgb(220, 0, 0), 4 * kEditPx, Render::CompoundSingle, Render::DashSolid,
                    Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    DrawTableLine(*table, 3, 0, 1, false, 20 * kEditPx, true, false, red);
    MoveBorderSegment(*table, 0, 1, 1, 50 * kEditPx, TableEngine::Instance()->GetMinimumExtent(), false);
    table->SetCellSelection(CellSelection::Between(5, 0, 5, 1));
    const std::unique_ptr<EditedTable> copied = CopyCellRangeAsTable(*table);
    PasteTableIntoRange(*copied, *table, CellSelection::Between(1, 4, 1, 4));
    table->SetCellSelection(CellSelection{});

    const std::string picture = GridPicture(*table);
    EXPECT_EQ(picture, "AAAABBC/DDEFGHH/IJJKLMN/OPPQRRS/TUUQRRS/VWWXYYZ");
    EXPECT_EQ(GridFault(*table), "");
    EXPECT_EQ(EditedText(*table, 1, 4), u"R3C0");
    KeepDrawing(*frame, "table_edit_after.png", 720, 320);

    // Saved: one gridCol per column and one tc per column in every row.
    const std::string saved = SaveEdited(*table);
    if (const char* folder = std::getenv("QEL_TABLE_PNG_DIR")) {
        std::ofstream(std::string(folder) + "/table_edit_saved.xml") << saved;
    }
    auto tbl = FormatsTest::Parse(El::a_tbl, saved);
    ASSERT_TRUE(tbl);
    const CSDObject* grid = tbl->GetFirstChild(El::a_tblGrid);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetChildList().size(), table->GetColumnCount());
    size_t rows = 0;
    for (const CSDObject* child : tbl->GetChildList()) {
        if (child->GetType() != El::a_tr) continue;
        ++rows;
        EXPECT_EQ(child->GetChildList().size(), table->GetColumnCount()) << "row " << rows;
    }
    EXPECT_EQ(rows, table->GetRowCount());

    // Read again: the same grid, widths, borders and texts.
    CZorTableLoader loader;
    const std::unique_ptr<EditedTable> reread = loader.ReadTable(tbl.get());
    ASSERT_TRUE(reread);
    EXPECT_EQ(GridPicture(*reread), picture);
    EXPECT_EQ(GridFault(*reread), "");
    ASSERT_EQ(reread->GetColumnCount(), table->GetColumnCount());
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c)
        EXPECT_NEAR(reread->GetData().grid[c], table->GetData().grid[c], 1.0f) << c;
    for (uint32_t r = 0; r < table->GetRowCount(); ++r)
        for (uint32_t c = 0; c < table->GetColumnCount(); ++c)
            EXPECT_EQ(EditedText(*reread, r, c), EditedText(*table, r, c)) << r << "," << c;
    const Pen* line = reread->CellAt(3, 0).GetBorderPen(kPenBottom).Get();
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->GetWidth(), 4 * kEditPx, 1.0f);
    EXPECT_EQ(SaveEdited(*reread), saved);
}
