// DrawingML tables: merges, spans, borders, margins, fills, style options and
// cell texts read into the table model and written back; malformed tables
// (cells without properties, rows that do not fit the grid, empty grids).
#include "app/startup/engines.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "shape/core/guidtext.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/style/transformation.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/tableengine.h"
#include "text/model/textobject.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <string>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using namespace Qel::Shape::Table;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

using TableForm = Qel::Shape::Table::Table;
using Loader = CZorTableLoader;

// The view takes its length from the string, so nothing depends on a terminator. UTF-8 lets the
// result be compared with narrow literals and printed in a failure message.
std::string Text(const CQelStringW& s)
{
    return QelUtf16ToUtf8(std::u16string_view(s.GetString(), size_t(s.GetLength())));
}

// Braced and in upper case, because the tests compare it with the text that CQelStringW::FromGuid
// makes and with what the writer puts into a:tableStyleId. Another spelling of the same GUID would
// load just as well but fail those comparisons.
const char* const kStyleId = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";

// A 3 x 3 table: a 2 x 2 merged area at the top left (written the usual
// way), borders, margins, a diagonal, fills, options and texts.
std::string SampleTable()
{
    // The first piece has to be a std::string: kStyleId is a plain pointer, and two pointers to
    // characters cannot be added.
    return std::string("<a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\" lastCol=\"1\"><a:tableStyleId>") +
           kStyleId +
           "</a:tableStyleId></a:tblPr>"
           "<a:tblGrid><a:gridCol w=\"1234567\"/><a:gridCol w=\"914400\"/><a:gridCol "
           "w=\"914400\"/></a:tblGrid>"
           "<a:tr h=\"370840\">"
           "<a:tc gridSpan=\"2\" rowSpan=\"2\"><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Merged</a:t>"
           "</a:r></a:p><a:p><a:r><a:t>two</a:t></a:r><a:br/><a:r><a:t>lines</a:t></a:r></a:p></a:txBody>"
           "<a:tcPr marL=\"45720\" marR=\"0\" marT=\"12700\" marB=\"91440\" anchor=\"ctr\" anchorCtr=\"1\" "
           "vert=\"vert270\"><a:lnL w=\"25400\"><a:solidFill><a:srgbClr "
           "val=\"FF0000\"/></a:solidFill></a:lnL>"
           "<a:lnTlToBr w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:lnTlToBr>"
           "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></a:tcPr></a:tc>"
           "<a:tc hMerge=\"1\"><a:tcPr/></a:tc>"
           "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>C</a:t></a:r></a:p></a:txBody>"
           "<a:tcPr horzOverflow=\"overflow\"><a:lnB w=\"38100\"><a:solidFill><a:schemeClr val=\"accent1\"/>"
           "</a:solidFill></a:lnB></a:tcPr></a:tc></a:tr>"
           "<a:tr h=\"370840\"><a:tc vMerge=\"1\"><a:tcPr/></a:tc><a:tc hMerge=\"1\" "
           "vMerge=\"1\"><a:tcPr/></a:tc>"
           "<a:tc><a:tcPr anchor=\"b\"/></a:tc></a:tr>"
           "<a:tr h=\"457200\"><a:tc><a:tcPr/></a:tc><a:tc><a:tcPr/></a:tc><a:tc><a:tcPr/></a:tc></a:tr>"
           "</a:tbl>";
}

// Gives null both when the text does not parse and when the loader refuses the table. The status
// is written only in the second case, so a caller that checks it should start it with a value it
// does not expect. The loader is local, so what the tests look at afterwards is held by the table
// and not by the loader.
std::unique_ptr<TableForm> Load(const std::string& xml, TableLoadStatus* status = nullptr)
{
    auto tbl = Parse(El::a_tbl, xml);
    if (!tbl) return nullptr;
    Loader loader;
    std::unique_ptr<TableForm> table = loader.ReadTable(tbl.get());
    if (status) *status = loader.GetStatus();
    return table;
}

// The table written as graphic data, and its a:tbl.
std::string Save(const TableForm& table)
{
    // The saver adds the a:tbl beneath a graphic data element, so an empty one is made to receive
    // it, and only the table beneath is returned as text. The check is an EXPECT because an ASSERT
    // returns without a value and does not compile in a function that returns a string.
    auto data = FormatsTest::Make(El::a_graphicData);
    CZorTableGraphicSaver saver;
    EXPECT_TRUE(saver.SaveGraphic(data.get(), table, nullptr));
    return SerializeElementTree(data->GetFirstChild(El::a_tbl));
}

// Gives the cell's plain text, in which paragraphs are parted by \n and an a:br is a \v. A cell
// whose contents are not a text object gives "(none)", so comparing with u"" checks that a text
// object is there and that it is empty.
std::u16string CellText(const TableForm& table, uint32_t row, uint32_t column)
{
    const auto* text = dynamic_cast<const CZorTextObject*>(table.CellAt(row, column).contents.Get());
    return text ? std::u16string(text->GetPlainText().GetString()) : u"(none)";
}

class TableXml : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The engines belong to the process, so what a
    // test adds to the engine's style list is seen by the tests that run after it.
    static void SetUpTestSuite() { StartTableEngines(); }
};

} // namespace

// Goes the whole round: sample XML to model, model to XML, and that XML to a second model and a
// second text. The model is checked before the saved text, so a failure shows whether reading or
// writing went wrong.
TEST_F(TableXml, ATableLoadsWithItsMergesBordersMarginsAndOptionsAndSavesBackEqual)
{
    TableLoadStatus status{};
    auto table = Load(SampleTable(), &status);
    ASSERT_TRUE(table);
    EXPECT_EQ(status, TableLoadStatus::Loaded);
    ASSERT_EQ(table->GetRowCount(), 3u);
    ASSERT_EQ(table->GetColumnCount(), 3u);
    // The resolution is 914400 units per inch: lengths are taken as they are.
    EXPECT_EQ(table->GetData().grid[0], 1234567.0f);
    // Whole numbers below 2^24 (16777216) are exact in a float, so these lengths can be compared
    // for equality without a tolerance.
    EXPECT_EQ(table->GetRow(2)->height, 457200.0f);

    // One origin with both spans 2 and three continuation cells.
    const Cell& origin = table->CellAt(0, 0);
    // The origin carries the size of the area, 2 columns by 2 rows, and is itself no continuation.
    // The other three cells carry only flags.
    EXPECT_EQ(origin.gridSpan, 2u);
    EXPECT_EQ(origin.rowSpan, 2u);
    EXPECT_FALSE(origin.IsMergeContinuation());
    // The flags tell from which side a cell is covered: (0, 1) continues the cell to its left, (1,
    // 0) the one above, and (1, 1) has both. Cell (1, 2) lies outside the two spanned columns and
    // stays free.
    EXPECT_TRUE(table->CellAt(0, 1).hMerge);
    EXPECT_TRUE(table->CellAt(1, 0).vMerge);
    EXPECT_TRUE(table->CellAt(1, 1).hMerge && table->CellAt(1, 1).vMerge);
    EXPECT_FALSE(table->CellAt(1, 2).IsMergeContinuation());

    // Margins, codes, pens and fill of the origin.
    EXPECT_EQ(origin.margins[0], 45720.0f);
    // The array runs left, top, right, bottom, while the sample lists marL, marR, marT, marB. The
    // four values differ, so a mixed-up index shows: 12700 is the top margin and the explicit 0
    // the right one, which must not turn into a default.
    EXPECT_EQ(origin.margins[1], 12700.0f);
    EXPECT_EQ(origin.margins[2], 0.0f);
    EXPECT_EQ(origin.margins[3], 91440.0f);
    EXPECT_EQ(origin.anchor, kCellAnchorCenter);
    EXPECT_TRUE(origin.anchorCentered);
    EXPECT_EQ(origin.verticalText, 4);
    ASSERT_TRUE(origin.GetBorderPen(kPenLeft).Get());
    EXPECT_EQ(origin.GetBorderPen(kPenLeft)->GetWidth(), 25400.0f);
    EXPECT_TRUE(origin.GetBorderPen(kPenTlToBr).Get());
    // Only lnL and lnTlToBr are given, so the top border has no pen of its own. An absent border
    // element must stay an empty pointer and not become a default pen.
    EXPECT_FALSE(origin.GetBorderPen(kPenTop).Get());
    EXPECT_FALSE(origin.GetBorderPen(6).Get());
    ASSERT_TRUE(origin.GetFill().Get());
    EXPECT_EQ(origin.GetFill()->GetType(), Brush::kSolid);
    // Absent attributes read as the DrawingML defaults.
    const Cell& plain = table->CellAt(2, 0);
    // At 914400 units per inch the left default of 91440 is a tenth of an inch, and the top
    // default of 45720 is half of that.
    EXPECT_EQ(plain.margins[0], 91440.0f);
    EXPECT_EQ(plain.margins[1], 45720.0f);
    EXPECT_EQ(plain.anchor, kCellAnchorTop);
    EXPECT_EQ(plain.verticalText, kCellTextHorizontal);
    EXPECT_EQ(plain.horizontalOverflow, 0);
    // Cell (0, 2) is the one with horzOverflow="overflow"; the plain cell above, without the
    // attribute, gives 0.
    EXPECT_EQ(table->CellAt(0, 2).horizontalOverflow, 1);
    EXPECT_EQ(table->CellAt(1, 2).anchor, kCellAnchorBottom);

    // Options and the style id.
    const TableStyleSettings& settings = table->GetStyleSettings();
    EXPECT_TRUE(settings.GetFlag(kOptionFirstRow));
    EXPECT_TRUE(settings.GetFlag(kOptionBandRow));
    EXPECT_TRUE(settings.GetFlag(kOptionLastCol));
    EXPECT_FALSE(settings.GetFlag(kOptionLastRow));
    // The sample has no attribute for this option: the whole-table part is on without being asked
    // for.
    EXPECT_TRUE(settings.GetFlag(kOptionWholeTbl));
    ASSERT_TRUE(settings.GetStyleId());
    // Compared as text, which also checks that FromGuid gives the braced form that the file uses.
    EXPECT_EQ(Text(CQelStringW::FromGuid(*settings.GetStyleId())), kStyleId);

    // Texts: paragraphs and line breaks.
    EXPECT_EQ(CellText(*table, 0, 0), u"Merged\ntwo\vlines");
    EXPECT_EQ(CellText(*table, 0, 2), u"C");

    // Saved: every position written, with spans, flags, margins, pens,
    // fill, options and id; loading that again and saving gives the same XML.
    const std::string saved = Save(*table);
    // The saved text is parsed again so that the checks can ask for elements and attributes and do
    // not depend on how the serializer lays out its text.
    auto tbl = Parse(El::a_tbl, saved);
    ASSERT_TRUE(tbl);
    EXPECT_EQ(ChildNames(tbl.get()), "tblPr tblGrid tr tr tr");
    const CSDObject* tblPr = tbl->GetFirstChild(El::a_tblPr);
    EXPECT_EQ(Attr(tblPr, At::firstRow), "1");
    EXPECT_EQ(Attr(tblPr, At::bandRow), "1");
    // An option that is off must leave its attribute empty or out; a written "0" would fail here.
    EXPECT_EQ(Attr(tblPr, At::lastRow), "");
    EXPECT_EQ(Text(tblPr->GetFirstChild(El::a_tableStyleId)->GetText()), kStyleId);
    EXPECT_EQ(Attr(tbl->GetFirstChild(El::a_tblGrid)->GetChildAt(0), At::w), "1234567");
    // The check of the child names above fixes the places: tblPr is child 0, tblGrid child 1, and
    // the rows begin at child 2.
    const CSDObject* row0 = tbl->GetChildAt(2);
    EXPECT_EQ(ChildNames(row0), "tc tc tc");
    EXPECT_EQ(Attr(row0->GetChildAt(0), At::gridSpan), "2");
    EXPECT_EQ(Attr(row0->GetChildAt(0), At::rowSpan), "2");
    // Covered cells are written too. Each row keeps one a:tc per grid column, and the flag alone
    // marks the cell as part of the merged area.
    EXPECT_EQ(Attr(row0->GetChildAt(1), At::hMerge), "1");
    const CSDObject* tcPr = row0->GetChildAt(0)->GetFirstChild(El::a_tcPr);
    // The order matters: border lines come before the fill, as the DrawingML schema asks. Borders
    // without a pen get no element at all.
    EXPECT_EQ(ChildNames(tcPr), "lnL lnTlToBr solidFill");
    EXPECT_EQ(Attr(tcPr, At::marL), "45720");
    EXPECT_EQ(Attr(tcPr, At::anchor), "ctr");
    EXPECT_EQ(Attr(tcPr, At::vert), "vert270");
    const CSDObject* row1 = tbl->GetChildAt(3);
    EXPECT_EQ(Attr(row1->GetChildAt(1), At::hMerge), "1");
    EXPECT_EQ(Attr(row1->GetChildAt(1), At::vMerge), "1");

    // The second save is compared with the first and not with the sample, since the writer need
    // not spell a table the way the sample does. What has to hold is that a saved table no longer
    // changes when it is loaded and saved again.
    auto reloaded = Load(saved);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Save(*reloaded), saved);
    EXPECT_EQ(CellText(*reloaded, 0, 0), u"Merged\ntwo\vlines");
}

// Two rows of three columns. In the first row the spans are 0, 5 and absent; in the second a merge
// flag stands in the first column and a row span of -1 in the last row.
TEST_F(TableXml, SpansAreClippedAndStrayMergeFlagsDropped)
{
    // A gridSpan of 5 on the second of three columns spans 2; 0 and an
    // absent span give 1; an hMerge that no span covers is dropped.
    auto table =
        Load("<a:tbl><a:tblGrid><a:gridCol w=\"100\"/><a:gridCol w=\"100\"/><a:gridCol w=\"100\"/>"
             "</a:tblGrid><a:tr h=\"100\"><a:tc gridSpan=\"0\"><a:tcPr/></a:tc><a:tc gridSpan=\"5\">"
             "<a:tcPr/></a:tc><a:tc hMerge=\"1\"><a:tcPr/></a:tc></a:tr>"
             "<a:tr h=\"100\"><a:tc hMerge=\"1\"><a:tcPr/></a:tc><a:tc rowSpan=\"-1\"><a:tcPr/></a:tc>"
             "<a:tc><a:tcPr/></a:tc></a:tr></a:tbl>");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->CellAt(0, 0).gridSpan, 1u);
    // The cell is in column 1 of 3, so 3 - 1 = 2 columns remain and the 5 is cut to 2.
    EXPECT_EQ(table->CellAt(0, 1).gridSpan, 2u);
    // The clipped span covers columns 1 and 2, so this flag belongs to a real merge and is kept.
    // This needs the spans to be settled before the flags are judged.
    EXPECT_TRUE(table->CellAt(0, 2).hMerge);
    // Column 0 has nothing to its left that could reach over it. The flag is dropped and the cell
    // becomes an ordinary one.
    EXPECT_FALSE(table->CellAt(1, 0).hMerge);
    // A negative row span is clipped to the rows that remain.
    EXPECT_EQ(table->CellAt(1, 1).rowSpan, 1u);
}

TEST_F(TableXml, CellsWithoutPropertiesAndRowsThatDoNotFitTheGridAreMadeWhole)
{
    // The first row lacks a cell, the second has one too many; the cell
    // without a:tcPr keeps its text and the defaults.
    auto table =
        Load("<a:tbl><a:tblGrid><a:gridCol w=\"100\"/><a:gridCol w=\"100\"/></a:tblGrid>"
             "<a:tr h=\"100\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>kept</a:t></a:r></a:p></a:txBody>"
             "</a:tc></a:tr>"
             "<a:tr h=\"100\"><a:tc><a:tcPr/></a:tc><a:tc><a:tcPr/></a:tc><a:tc><a:txBody><a:bodyPr/>"
             "<a:p><a:r><a:t>extra</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl>");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->GetRowCount(), 2u);
    // The grid decides the width: after loading both rows have 2 cells, although the XML gave them
    // 1 and 3.
    for (uint32_t r = 0; r < 2; ++r)
        EXPECT_EQ(table->GetRow(r)->GetCellCount(), 2u) << r;
    EXPECT_EQ(CellText(*table, 0, 0), u"kept");
    EXPECT_EQ(table->CellAt(0, 0).margins[0], 91440.0f);
    // The cell added to fill up the row has a text object with empty text; without one CellText
    // would give "(none)".
    EXPECT_EQ(CellText(*table, 0, 1), u"");
    // The text "extra" goes with its surplus cell. It must not slip into the last cell that fits
    // the grid.
    EXPECT_EQ(CellText(*table, 1, 1), u"");
}

TEST_F(TableXml, TablesWithoutGridColumnsOrRowsAreRefusedWithTheirStatus)
{
    // Each case lacks one thing: the a:tblGrid element, the columns inside it, or the rows. A
    // missing grid and an empty one are told apart by their status.
    struct Case
    {
        const char* xml;
        TableLoadStatus status;
    };
    const Case cases[] = {
        {"<a:tbl><a:tr h=\"100\"><a:tc><a:tcPr/></a:tc></a:tr></a:tbl>", TableLoadStatus::NoGrid},
        {"<a:tbl><a:tblGrid/><a:tr h=\"100\"><a:tc><a:tcPr/></a:tc></a:tr></a:tbl>",
         TableLoadStatus::NoColumns},
        {"<a:tbl><a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid></a:tbl>", TableLoadStatus::NoRows},
    };
    for (const Case& c : cases) {
        // Starts with the one value that no case expects. If the XML did not parse, Load would
        // give null as well, and only the unchanged status would show that the loader was never
        // asked.
        TableLoadStatus status = TableLoadStatus::Loaded;
        EXPECT_FALSE(Load(c.xml, &status)) << c.xml;
        EXPECT_EQ(status, c.status) << c.xml;
    }
    // A table without columns is written with its (empty) grid all the same.
    auto empty = TableForm::CreateTable();
    // The writer accepts what the loader refuses: SaveGraphic still succeeds, and no a:tr appears
    // because there are no rows.
    auto tbl = Parse(El::a_tbl, Save(*empty));
    ASSERT_TRUE(tbl);
    EXPECT_EQ(ChildNames(tbl.get()), "tblPr tblGrid");
}

// The table and the cell get the same two fill elements in the same order, so any difference in
// the result comes from their different rules.
TEST_F(TableXml, FillsOfTablesAndCells)
{
    // Two fills: the table takes the first, the cell none.
    auto table =
        Load("<a:tbl><a:tblPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:noFill/></a:tblPr>"
             "<a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr h=\"100\"><a:tc><a:tcPr>"
             "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:noFill/></a:tcPr></a:tc></a:tr>"
             "</a:tbl>");
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->GetOwnFill().Get());
    // A solid brush shows that the first element was taken; the a:noFill that follows does not
    // override it.
    EXPECT_EQ(table->GetOwnFill()->GetType(), Brush::kSolid);
    // For a cell two fills count as none, not as the first or the last. Reading both places with
    // one shared rule would break one of these two checks.
    EXPECT_FALSE(table->CellAt(0, 0).GetFill().Get());
}

TEST_F(TableXml, StyleIdsAndInlineStyles)
{
    // Wraps the given properties in the smallest table that loads: without a column or a row the
    // loader would refuse it and no style could be looked at.
    const auto load = [](const std::string& tblPr) {
        return Load("<a:tbl><a:tblPr>" + tblPr +
                    "</a:tblPr><a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr h=\"100\"><a:tc><a:tcPr/>"
                    "</a:tc></a:tr></a:tbl>");
    };
    // Reads the id from the saved XML and not from the model, so it shows what a file would
    // contain. "(none)" stands for a missing a:tableStyleId, which differs from an empty one.
    const auto savedId = [](const TableForm& table) {
        auto tbl = Parse(El::a_tbl, Save(table));
        const CSDObject* id =
            tbl ? tbl->GetFirstChild(El::a_tblPr)->GetFirstChild(El::a_tableStyleId) : nullptr;
        return id ? Text(id->GetText()) : std::string("(none)");
    };

    // An unbraced GUID names its style and is written braced.
    auto unbraced = load("<a:tableStyleId>5C22544A-7EE6-4342-B048-85BDC9FD1C3A</a:tableStyleId>");
    ASSERT_TRUE(unbraced && unbraced->GetStyleSettings().GetStyleId());
    // The same GUID in both spellings gives the same id, and saving uses the braced spelling
    // whatever was read.
    EXPECT_EQ(Text(CQelStringW::FromGuid(*unbraced->GetStyleSettings().GetStyleId())), kStyleId);
    EXPECT_EQ(savedId(*unbraced), kStyleId);

    // Any other text names no style and is written back as it was.
    auto odd = load("<a:tableStyleId>my-style</a:tableStyleId>");
    // The settings hold an id even for this text, yet that id must not reach the file: the saved
    // element carries "my-style" again, so loading and saving does not change the document.
    ASSERT_TRUE(odd && odd->GetStyleSettings().GetStyleId());
    EXPECT_EQ(savedId(*odd), "my-style");
    // Braces and length are right, but ZZ is not hexadecimal. The text counts as any other text
    // and is not read in part.
    auto bad = load("<a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1CZZ}</a:tableStyleId>");
    EXPECT_EQ(savedId(*bad), "{5C22544A-7EE6-4342-B048-85BDC9FD1CZZ}");

    // An inline style is the table's own, written back inline.
    auto inlined = load("<a:tableStyle styleId=\"{11111111-0000-0000-0000-000000000000}\" styleName=\"Mine\">"
                        "<a:wholeTbl><a:tcTxStyle b=\"on\"/></a:wholeTbl></a:tableStyle>");
    // The inline style is held by the settings themselves. Its styleId attribute does not become
    // the table's style id, so the table does not point to a style list as well.
    ASSERT_TRUE(inlined && inlined->GetStyleSettings().GetOwnStyle());
    EXPECT_FALSE(inlined->GetStyleSettings().GetStyleId());
    auto tbl = Parse(El::a_tbl, Save(*inlined));
    ASSERT_TRUE(tbl);
    const CSDObject* style = tbl->GetFirstChild(El::a_tblPr)->GetFirstChild(El::a_tableStyle);
    ASSERT_TRUE(style);
    EXPECT_EQ(Attr(style, At::styleName), "Mine");
    EXPECT_EQ(ChildNames(style), "wholeTbl");
}

TEST_F(TableXml, LengthsAreTruncatedWhenWritten)
{
    // Built in code and not loaded from XML, because the point is fractional lengths in the model,
    // given here through the margins and the grid.
    auto table = TableForm::CreateSizedTable(
        1, 1, Transformation(0, OptRectF{1, 0, 0, 914400, 914400}, Qel::Util::Degree(0)), {}, {}, true, true);
    // In the order left, top, right, bottom. Truncation goes towards zero: 91440.9 gives 91440,
    // 0.9 gives 0, and -12.7 gives -12, where rounding or flooring would give -13.
    table->GetCell(0, 0)->margins = {91440.9f, 0.9f, -12.7f, 45720.0f};
    // A float of this size has steps of 1/8, so it holds 1234567.75. Truncated this is 1234567;
    // rounding would give 1234568.
    table->GetData().grid[0] = 1234567.8f;
    auto tbl = Parse(El::a_tbl, Save(*table));
    ASSERT_TRUE(tbl);
    const CSDObject* tcPr = tbl->GetFirstChild(El::a_tr)->GetChildAt(0)->GetFirstChild(El::a_tcPr);
    EXPECT_EQ(Attr(tcPr, At::marL), "91440");
    EXPECT_EQ(Attr(tcPr, At::marT), "0");
    EXPECT_EQ(Attr(tcPr, At::marR), "-12");
    EXPECT_EQ(Attr(tbl->GetFirstChild(El::a_tblGrid)->GetChildAt(0), At::w), "1234567");
}

TEST_F(TableXml, FramesGiveTheirPlacementAndWithoutOneNoTable)
{
    // Both frames below share this graphic, so the only thing that differs between them is the
    // p:xfrm.
    const std::string graphic =
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "table\">" +
        std::string("<a:tbl><a:tblGrid><a:gridCol w=\"914400\"/></a:tblGrid><a:tr "
                    "h=\"457200\"><a:tc><a:tcPr/></a:tc></a:tr></a:tbl>") +
        "</a:graphicData></a:graphic>";
    auto frame =
        Parse(El::p_graphicFrame,
              "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"T\"/><p:cNvGraphicFramePr/>"
              "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"457200\"/><a:ext "
              "cx=\"914400\" cy=\"457200\"/></p:xfrm>" +
                  graphic + "</p:graphicFrame>");
    ASSERT_TRUE(frame);
    Loader loader;
    // The frame's offset ends up in the table's transform, in the units of the file: x 914400 and
    // y 457200.
    auto table = loader.LoadTableFromFrame(frame.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetTransform().frame.x, 914400.0f);
    EXPECT_EQ(table->GetTransform().frame.y, 457200.0f);
    EXPECT_EQ(Text(table->GetGraphicDataUri()), "http://schemas.openxmlformats.org/drawingml/2006/table");

    auto bare = Parse(El::p_graphicFrame, "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"T\"/>"
                                          "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" +
                                              graphic + "</p:graphicFrame>");
    ASSERT_TRUE(bare);
    // The a:tbl inside is complete, but without a p:xfrm there is no placement and the table is
    // not made. The loader is the one that has just succeeded, so its status must be set anew by
    // each load.
    EXPECT_FALSE(loader.LoadTableFromFrame(bare.get()));
    EXPECT_EQ(loader.GetStatus(), TableLoadStatus::NoTable);

    // The registered loader makes the frame's graphic.
    GraphicFrameLoader frames;
    const auto form = frames.Load(frame.get());
    ASSERT_TRUE(form.Get());
    EXPECT_TRUE(TableFromGraphicFrame(form.Get()));

    // And the registered saver writes the frame's table back.
    auto saved = FormatsTest::Make(El::p_graphicFrame);
    ASSERT_TRUE(GraphicFrameSaver(form).Save(saved.get(), nullptr));
    const CSDObject* data = saved->GetFirstChild(El::a_graphic)->GetFirstChild(El::a_graphicData);
    EXPECT_EQ(Attr(data, At::uri), "http://schemas.openxmlformats.org/drawingml/2006/table");
    // The source has no a:tblPr, yet one is written; tables that never had properties still get
    // the element.
    EXPECT_EQ(ChildNames(data->GetFirstChild(El::a_tbl)), "tblPr tblGrid tr");
    // The placement makes the round too: the offset goes from p:xfrm into the form and back into
    // the p:xfrm of the new frame.
    EXPECT_EQ(Attr(saved->GetFirstChild(El::p_xfrm)->GetFirstChild(El::a_off), At::x), "914400");
}

TEST_F(TableXml, LoadedTablesLookTheirStyleUpInTheirDocumentFirst)
{
    // Another document brought a style under the same custom id before.
    const std::string id = "{ABCDEF00-1111-2222-3333-444455556666}";
    // The same id as above, once as UTF-8 for the XML and once as UTF-16 for the parser. Both
    // spellings must stay alike, or the lists are filled under a different key than the one the
    // table asks for.
    GUID guid{};
    Qel::Util::ParseGuidOrCreate(guid, CQelStringW(u"{ABCDEF00-1111-2222-3333-444455556666}"));
    const TableStyleListPtr engine = TableEngine::Instance()->GetStyleList();
    ASSERT_TRUE(engine.Get());
    // Both lists get a style under the same key, and only the names tell which list answered.
    engine->Insert(guid, TableStylePtr::Adopt(TableStyle::Create(CQelStringW(u"Theirs"))));
    auto mine = TableStyleList::Create({}, CQelStringW());
    mine->Insert(guid, TableStylePtr::Adopt(TableStyle::Create(CQelStringW(u"Mine"))));

    auto data =
        Parse(El::a_graphicData, "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                                 "table\"><a:tbl><a:tblPr><a:tableStyleId>" +
                                     id +
                                     "</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w=\"100\"/>"
                                     "</a:tblGrid><a:tr h=\"100\"><a:tc><a:tcPr/></a:tc></a:tr></a:tbl>"
                                     "</a:graphicData>");
    ASSERT_TRUE(data);
    CZorTableLoader loader;
    // Set before loading, since the table is asked for its style later, without going through the
    // loader again.
    loader.SetDocumentStyles(mine);
    std::unique_ptr<Form> form = loader.LoadGraphicData(data.get());
    // The loader hands out the base type. The cast pointer only looks into the form, which keeps
    // the ownership.
    auto* table = dynamic_cast<TableForm*>(form.get());
    ASSERT_NE(table, nullptr);
    const TableStylePtr style = table->GetStyleSettings().GetStyle();
    ASSERT_TRUE(style.Get());
    EXPECT_EQ(Text(style->GetName()), "Mine");
    // Without the document's styles the engine's list answers.
    CZorTableLoader bare;
    // The assignment destroys the first table, so the old table pointer must not be used until the
    // cast below renews it.
    form = bare.LoadGraphicData(data.get());
    table = dynamic_cast<TableForm*>(form.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Text(table->GetStyleSettings().GetStyle()->GetName()), "Theirs");
}

TEST_F(TableXml, ThePropertiesKeepWhatTheModelDoesNotRead)
{
    // The properties' extensions and an effect graph come back in their
    // places, also from a copy of the table; a table without them writes
    // none.
    const std::string ext = "<a:extLst><a:ext uri=\"{00000000-1111-2222-3333-444444444444}\">"
                            "<x:mark xmlns:x=\"urn:example\" v=\"7\"/></a:ext></a:extLst>";
    auto table = Load(std::string("<a:tbl><a:tblPr firstRow=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                                  "</a:solidFill><a:effectDag><a:cont/></a:effectDag><a:tableStyleId>") +
                      kStyleId + "</a:tableStyleId>" + ext +
                      "</a:tblPr><a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr h=\"100\"><a:tc><a:tcPr/>"
                      "</a:tc></a:tr></a:tbl>");
    ASSERT_TRUE(table);
    // The copy is made from the loaded table before anything is saved, so it must carry the kept
    // elements itself.
    const auto copy = std::make_unique<TableForm>(*table);
    for (const TableForm* saved : {table.get(), copy.get()}) {
        auto tbl = Parse(El::a_tbl, Save(*saved));
        ASSERT_TRUE(tbl);
        const CSDObject* tblPr = tbl->GetFirstChild(El::a_tblPr);
        ASSERT_TRUE(tblPr);
        // The order is part of the check: fill, effects, style id, extensions. The firstRow option
        // is an attribute and so is not among the names.
        EXPECT_EQ(ChildNames(tblPr), "solidFill effectDag tableStyleId extLst");
        // The names alone would also match an empty a:extLst. The attribute of the inner foreign
        // element shows that its content came back as well.
        EXPECT_NE(FormatsTest::Xml(tblPr).find("v=\"7\""), std::string::npos);
    }
    auto plain = Load("<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr h=\"100\"><a:tc>"
                      "<a:tcPr/></a:tc></a:tr></a:tbl>");
    ASSERT_TRUE(plain);
    auto tbl = Parse(El::a_tbl, Save(*plain));
    ASSERT_TRUE(tbl);
    // The a:tblPr itself is written, but empty: nothing kept means no a:effectDag and no a:extLst,
    // and no style id is made up.
    EXPECT_EQ(ChildNames(tbl->GetFirstChild(El::a_tblPr)), "");
}
