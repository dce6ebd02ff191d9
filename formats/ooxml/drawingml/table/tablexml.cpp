/*
 * Turns a DrawingML a:tbl element into a Table and writes a Table back as a:tbl. Loading first
 * finds the a:tbl, in a graphic frame or directly in an a:graphicData, and then reads the table
 * properties, the column grid and the rows, in that order, since each row is fitted to the number
 * of grid columns. Merges are normalised once the rows are in place, and the two entry paths then
 * add the graphic data's uri and the placement or layout. m_status is set along the way, so that a
 * null result can be told apart by its cause. Saving follows the same order, and markup the model
 * does not hold travels as kept elements that are attached on reading and written back beside the
 * modelled children.
 */
#include "formats/ooxml/drawingml/table/tablexml.h"

#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/guidtext.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/transformation.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/tablelayout.h"

#include <limits>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;
using namespace Qel::Shape::Table;
using Memory::SharePtr;
using Memory::UniquePtr;

// The cell's text codes number the DrawingML values in alphabetical order.
constexpr ValuePair kVertical[] = {
    {ST_TextVerticalType::eaVert, 0},         {ST_TextVerticalType::horz, 1},
    {ST_TextVerticalType::mongolianVert, 2},  {ST_TextVerticalType::vert, 3},
    {ST_TextVerticalType::vert270, 4},        {ST_TextVerticalType::wordArtVert, 5},
    {ST_TextVerticalType::wordArtVertRtl, 6},
};
constexpr ValuePair kAnchors[] = {
    {ST_TextAnchoringType::b, 0},    {ST_TextAnchoringType::ctr, 1}, {ST_TextAnchoringType::dist, 2},
    {ST_TextAnchoringType::just, 3}, {ST_TextAnchoringType::t, 4},
};
// The reader turns a file value into its code through these tables and the saver goes the other
// way, so a changed code must fit both; for example, overflow is read as 1, and 1 is written as
// overflow.
constexpr ValuePair kOverflows[] = {{ST_TextHorzOverflowType::clip, 0},
                                    {ST_TextHorzOverflowType::overflow, 1}};

// The line elements of a cell by pen index.
constexpr DWORD kCellLines[kCellPenCount] = {El::a_lnL, El::a_lnT,      El::a_lnR,
                                             El::a_lnB, El::a_lnTlToBr, El::a_lnBlToTr};

// The table options and their bits, in the order they are read and written.
struct OptionAttribute
{
    DWORD attribute;
    unsigned bit;
};
// Reading passes each of these bits to SetFlag, on or off, so the options a new settings object
// starts with do not survive. Writing puts out just the bits that are set, and an attribute left
// out stands for false.
constexpr OptionAttribute kOptions[] = {
    {At::rtl, kOptionRtl},         {At::firstRow, kOptionFirstRow}, {At::firstCol, kOptionFirstCol},
    {At::lastRow, kOptionLastRow}, {At::lastCol, kOptionLastCol},   {At::bandRow, kOptionBandRow},
    {At::bandCol, kOptionBandCol},
};

float ReadLength(const CSDObject* e, DWORD attribute, LONGLONG fallback)
{
    // The fallback is in EMU, like the attribute, and takes the same conversion. The result of
    // GetLong is ignored on purpose: the value is already filled in for the case where there is
    // nothing to read.
    LONGLONG value = fallback;
    (void)e->GetLong(attribute, &value);
    return EmuToUnits(value);
}

// Converts a length to EMU for a 32-bit attribute, as the cell margins are. Values outside the
// range are pinned to its ends instead of wrapping round: 3000000000 EMU is written as 2147483647,
// where a plain cast would give a negative margin. Column widths and row heights go through
// SetLong and do not need this.
LONG WriteLength32(float units)
{
    const LONGLONG emu = UnitsToEmu(units);
    constexpr LONGLONG high = std::numeric_limits<LONG>::max(), low = std::numeric_limits<LONG>::min();
    if (emu > high) return LONG(high);
    if (emu < low) return LONG(low);
    return LONG(emu);
}

// A span attribute: values above 1 taken as unsigned 32-bit numbers (a
// negative span stays a huge one that the merge normalisation clips).
uint32_t ReadSpan(const CSDObject* tc, DWORD attribute)
{
    LONG value = 1;
    (void)tc->GetInt(attribute, &value);
    const auto span = static_cast<uint32_t>(value);
    // Zero and one both give 1, so a span is at least one cell. A file value of -1 becomes
    // 4294967295 here.
    return span > 1 ? span : 1;
}

} // namespace

// Loading

std::unique_ptr<Form> TableLoader::LoadGraphicData(const CSDObject* graphicData)
{
    return LoadTableFromGraphicData(graphicData);
}

std::unique_ptr<Form> TableLoader::LoadFrame(const CSDObject* frame)
{
    return LoadTableFromFrame(frame);
}

// Loads a table together with its placement. The frame must hold a transform, in the presentation,
// the drawing or the spreadsheet drawing namespace, tried in that order; a frame without one gives
// null even when the table itself was read.
std::unique_ptr<Qel::Shape::Table::Table> TableLoader::LoadTableFromFrame(const CSDObject* frame)
{
    m_status = TableLoadStatus::NoTable;
    const CSDObject* graphic = frame ? frame->GetFirstChild(El::a_graphic) : nullptr;
    const CSDObject* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    const CSDObject* tbl = data ? data->GetFirstChild(El::a_tbl) : nullptr;
    if (!tbl) return nullptr;
    std::unique_ptr<Qel::Shape::Table::Table> table = ReadTable(tbl);
    if (!table) return nullptr;
    CQelStringW uri;
    if (data->GetString(At::uri, &uri)) table->SetGraphicDataUri(uri);
    const CSDObject* xfrm = frame->GetFirstChild(El::p_xfrm);
    if (!xfrm) xfrm = frame->GetFirstChild(El::a_xfrm);
    if (!xfrm) xfrm = frame->GetFirstChild(El::xdr_xfrm);
    if (!xfrm) {
        // ReadTable has already set Loaded by now, so the status has to be taken back before the
        // table is dropped.
        m_status = TableLoadStatus::NoTable;
        return nullptr;
    }
    // A transform element that ReadTransform makes nothing of is no failure: the table is returned
    // with the transformation it was created with.
    if (std::unique_ptr<Transformation> placement = ReadTransform(xfrm))
        ApplyTransformLocks(*table, table->GetData().transformation, *placement);
    return table;
}

std::unique_ptr<Qel::Shape::Table::Table> TableLoader::LoadTableFromGraphicData(const CSDObject* graphicData)
{
    m_status = TableLoadStatus::NoTable;
    const CSDObject* tbl = graphicData ? graphicData->GetFirstChild(El::a_tbl) : nullptr;
    if (!tbl) return nullptr;
    std::unique_ptr<Qel::Shape::Table::Table> table = ReadTable(tbl);
    if (!table) return nullptr;
    CQelStringW uri;
    if (graphicData->GetString(At::uri, &uri)) table->SetGraphicDataUri(uri);
    // There is no frame here and so no placement to apply; the layout is brought up to date from
    // the table alone.
    UpdateTableLayout(*table);
    return table;
}

// Reads everything inside a:tbl. Null means no usable table, with the reason in m_status: no grid,
// a grid without columns, or no rows. It stays at NoTable for a null element or a null entry in a
// child list.
std::unique_ptr<Qel::Shape::Table::Table> TableLoader::ReadTable(const CSDObject* tbl)
{
    m_status = TableLoadStatus::NoTable;
    if (!tbl) return nullptr;
    std::unique_ptr<Qel::Shape::Table::Table> table = Qel::Shape::Table::Table::CreateTable();
    if (const CSDObject* tblPr = tbl->GetFirstChild(El::a_tblPr)) {
        const TableStyleSettings settings = ReadTableProperties(tblPr);
        // The settings are replaced through a reference, so the two style grids are reset and the
        // change is announced by hand. This happens before any row is added.
        table->GetStyleSettings() = settings;
        table->ResetAppliedStyleGrid();
        table->ResetCellTextStyleGrid();
        table->Changed(0, true);
        CSDObjectList fills;
        CollectFillChoices(tblPr, fills);
        // With several fill choices the first one counts. A cell is stricter and takes a fill only
        // when there is exactly one.
        if (!fills.empty()) {
            if (std::unique_ptr<Brush> brush = DrawingFillImport(fills.front()))
                table->SetOwnFill(UniquePtr<Brush>::Adopt(std::move(brush)));
        }
        if (const CSDObject* effects = tblPr->GetFirstChild(El::a_effectLst)) {
            if (std::unique_ptr<Effects> list = DrawingEffectListImport(effects))
                table->SetOwnEffects(UniquePtr<Effects>::Adopt(std::move(list)));
        }
        // The properties' extensions (and an effect graph, which the model
        // does not read) go out as they came.
        auto kept = std::make_unique<KeptElements>();
        // The list names the children that the model reads itself. An element the model learns to
        // read and write must be added here, or it would go out twice: once from the model and
        // once as kept markup.
        kept->KeepOtherChildren(tblPr, {El::a_noFill, El::a_solidFill, El::a_gradFill, El::a_blipFill,
                                        El::a_pattFill, El::a_grpFill, El::a_effectLst, El::a_tableStyle,
                                        El::a_tableStyleId});
        table->GetData().kept = KeptElements::Share(std::move(kept), tblPr->GetPart());
    }
    const CSDObject* grid = tbl->GetFirstChild(El::a_tblGrid);
    if (!grid) {
        m_status = TableLoadStatus::NoGrid;
        return nullptr;
    }
    std::vector<float>& widths = table->GetData().grid;
    // Runs parallel to the widths, with one entry for each column even when that column has
    // nothing to keep. If only the second of three columns has extensions, the entries are null,
    // kept, null.
    std::vector<KeptMarkupPtr>& columnsKept = table->GetData().gridKept;
    bool columnKept = false;
    for (const CSDObject* column : grid->GetChildList()) {
        if (!column) return nullptr;
        if (column->GetType() != El::a_gridCol) continue;
        widths.push_back(ReadLength(column, At::w, 0));
        // The column's extensions (its id) go out as they came.
        auto kept = std::make_unique<KeptElements>();
        kept->KeepChildren(column, {El::a_extLst});
        columnsKept.push_back(KeptElements::Share(std::move(kept), column->GetPart()));
        columnKept = columnKept || columnsKept.back() != nullptr;
    }
    // When no column kept anything the list is emptied, and the saver, which compares its size
    // with that of the grid, then skips it.
    if (!columnKept) columnsKept.clear();
    if (widths.empty()) {
        m_status = TableLoadStatus::NoColumns;
        return nullptr;
    }
    for (const CSDObject* child : tbl->GetChildList()) {
        if (!child) return nullptr;
        if (child->GetType() != El::a_tr) continue;
        // A row that cannot be read is left out and the rest still load; only a table left without
        // any row fails, just below.
        if (std::unique_ptr<TableRow> row = ReadRow(child, widths.size()))
            table->GetLayout().AppendRow(TableRowPtr::Adopt(std::move(row)));
    }
    if (table->GetRowCount() == 0) {
        m_status = TableLoadStatus::NoRows;
        return nullptr;
    }
    // Row spans reach into later rows, so this has to wait until all rows are appended. Until then
    // the cells hold the spans as ReadSpan gave them, which may run far beyond the grid.
    NormalizeTableMerges(*table);
    m_status = TableLoadStatus::Loaded;
    return table;
}

// Makes a row with exactly as many cells as the grid has columns, whatever the file holds. With
// three columns, a row of five a:tc elements gives three cells and two kept elements, and a row of
// two gives two cells and an empty third.
std::unique_ptr<TableRow> TableLoader::ReadRow(const CSDObject* tr, size_t columns)
{
    const float height = ReadLength(tr, At::h, 0);
    std::vector<CellPtr> cells;
    // Cells beyond the grid stand in no column: they go out as they came,
    // after the row's cells.
    auto kept = std::make_unique<KeptElements>();
    for (const CSDObject* child : tr->GetChildList()) {
        if (!child) return nullptr;
        if (child->GetType() != El::a_tc) continue;
        if (cells.size() == columns) {
            kept->KeepChildAlongside(child);
            continue;
        }
        if (std::unique_ptr<Cell> cell = ReadCell(child)) cells.push_back(CellPtr::Adopt(std::move(cell)));
    }
    // A row shorter than the grid is made whole with empty cells.
    while (cells.size() < columns)
        cells.push_back(CellPtr::Adopt(Cell::Create(1, false, 1, false, {}, {}, false)));
    std::unique_ptr<TableRow> row = TableRow::Create(height, cells);
    // The row's extensions (its id) go out as they came.
    kept->KeepChildren(tr, {El::a_extLst});
    if (row) row->kept = KeptElements::Share(std::move(kept), tr->GetPart());
    return row;
}

std::unique_ptr<Cell> TableLoader::ReadCell(const CSDObject* tc)
{
    // Starts from a plain cell that spans one row and one column and is not merged; what follows
    // overwrites only what the file supplies.
    std::unique_ptr<Cell> cell = Cell::Create(1, false, 1, false, {}, {}, false);
    if (!cell) return nullptr;
    cell->rowSpan = ReadSpan(tc, At::rowSpan);
    cell->gridSpan = ReadSpan(tc, At::gridSpan);
    cell->hMerge = tc->GetBool(At::hMerge) != FALSE;
    cell->vMerge = tc->GetBool(At::vMerge) != FALSE;
    // A cell without properties keeps the defaults (and its text).
    if (const CSDObject* tcPr = tc->GetFirstChild(El::a_tcPr)) {
        CSDObjectList fills;
        CollectFillChoices(tcPr, fills);
        // None or several fill choices leave the cell's fill as it was created.
        if (fills.size() == 1) {
            if (std::unique_ptr<Brush> brush = DrawingFillImport(fills.front()))
                cell->SetFill(UniquePtr<Brush>::Adopt(std::move(brush)));
        }
        // The margins are indexed left 0, top 1, right 2, bottom 3. The fallbacks are 91440 EMU
        // (0.1 inch) at the sides and 45720 EMU (0.05 inch) above and below; they come in when
        // a:tcPr is there but lacks the attribute.
        cell->margins[3] = ReadLength(tcPr, At::marB, 45720);
        cell->margins[2] = ReadLength(tcPr, At::marR, 91440);
        cell->margins[1] = ReadLength(tcPr, At::marT, 45720);
        cell->margins[0] = ReadLength(tcPr, At::marL, 91440);
        int value = 0;
        // Each code is set only when GetEnum reports a value, so an absent attribute leaves what
        // the new cell had. An anchor of ctr, for example, is stored as 1.
        if (tcPr->GetEnum(At::vert, &value)) cell->verticalText = ModelFromFile(kVertical, value, 0);
        if (tcPr->GetEnum(At::anchor, &value)) cell->anchor = ModelFromFile(kAnchors, value, kCellAnchorTop);
        if (tcPr->GetEnum(At::horzOverflow, &value))
            cell->horizontalOverflow = ModelFromFile(kOverflows, value, 1);
        cell->anchorCentered = tcPr->GetBool(At::anchorCtr) != FALSE;
        // The index picks both the line element and the pen slot, so kCellLines must stay in the
        // order of the pen indices.
        for (int i = 0; i < kCellPenCount; ++i) {
            if (const CSDObject* line = tcPr->GetFirstChild(kCellLines[i])) ReadCellBorder(line, *cell, i);
        }
    }
    if (const CSDObject* txBody = tc->GetFirstChild(El::a_txBody)) LoadCellText(*cell, txBody);
    // The cell's 3-D look and the extensions of the cell and of its
    // properties go out as they came.
    auto kept = std::make_unique<KeptElements>();
    // One holder collects the children of both a:tc and a:tcPr. WriteCell therefore hands the same
    // holder to WriteKeptElements twice, once for each element.
    kept->KeepChildren(tc, {El::a_extLst});
    if (const CSDObject* tcPr = tc->GetFirstChild(El::a_tcPr))
        kept->KeepOtherChildren(tcPr, {El::a_lnL, El::a_lnR, El::a_lnT, El::a_lnB, El::a_lnTlToBr,
                                       El::a_lnBlToTr, El::a_noFill, El::a_solidFill, El::a_gradFill,
                                       El::a_blipFill, El::a_pattFill, El::a_grpFill});
    cell->kept = KeptElements::Share(std::move(kept), tc->GetPart());
    return cell;
}

// A line that cannot be imported leaves the cell's pen at this index untouched.
void TableLoader::ReadCellBorder(const CSDObject* line, Cell& cell, int index)
{
    if (std::unique_ptr<Pen> pen = DrawingLineImport(line))
        cell.SetBorderPen(index, UniquePtr<Pen>::Adopt(std::move(pen)));
}

TableStyleSettings TableLoader::ReadTableProperties(const CSDObject* tblPr)
{
    TableStyleSettings settings;
    for (const OptionAttribute& o : kOptions)
        settings.SetFlag(o.bit, tblPr->GetBool(o.attribute) != FALSE);
    if (const CSDObject* style = tblPr->GetFirstChild(El::a_tableStyle)) {
        // Its id goes back as read, so that saving twice writes the same.
        if (std::unique_ptr<TableStyle> own = ReadTableStyle(style))
            settings.SetOwnStyle(std::move(own), style->GetString(At::styleId));
    }
    // Read after an inline a:tableStyle, so the id is applied last if a file has both. The saver
    // also looks for an id first and writes the inline style only when there is none.
    if (const CSDObject* idElement = tblPr->GetFirstChild(El::a_tableStyleId)) {
        const CQelStringW text = idElement->GetText();
        GUID id{};
        if (Util::ParseGuidText(text, id)) {
            settings.SetStyleId(id);
        } else {
            // Not a GUID: a fresh id names no style, and the text is kept.
            Util::NewGuid(id);
            settings.SetUnreadableStyleId(id, text);
        }
    }
    return settings;
}

// Saving

bool TableSaver::Save(CSDObject* graphicData, Form& graphic, PictureExportContext* context)
{
    // Any other kind of form gives false, and nothing is written.
    const auto* table = dynamic_cast<const Qel::Shape::Table::Table*>(&graphic);
    return table && SaveGraphic(graphicData, *table, context);
}

// Writes the uri and then the table as properties, grid and rows, the sequence the schema asks for
// inside a:tbl. False means that there was no graphicData or that a:tbl could not be made; the
// writers called from here report nothing back.
bool TableSaver::SaveGraphic(CSDObject* graphicData, const Qel::Shape::Table::Table& table,
                             PictureExportContext* context)
{
    if (!graphicData) return false;
    graphicData->SetString(At::uri, table.GetGraphicDataUri().GetString());
    CSDObject* tbl = graphicData->SetChild(El::a_tbl);
    if (!tbl) return false;
    WriteTableProperties(tbl, table, context);
    // The grid is required, also when it holds no column.
    if (CSDObject* grid = tbl->SetChild(El::a_tblGrid)) {
        const TableData& data = table.GetData();
        // Kept markup is matched to columns by index, so it is used only while both lists are
        // equally long. An emptied list, or one that no longer fits the grid, is passed over.
        const bool kept = data.gridKept.size() == data.grid.size();
        for (size_t i = 0; i < data.grid.size(); ++i) {
            CSDObject* column = grid->AddChild(El::a_gridCol);
            if (!column) break;
            column->SetLong(At::w, UnitsToEmu(data.grid[i]));
            if (kept) WriteKeptElements(data.gridKept[i], column);
        }
    }
    WriteRows(tbl, table, context);
    return true;
}

void TableSaver::WriteTableProperties(CSDObject* tbl, const Qel::Shape::Table::Table& table,
                                      PictureExportContext* context)
{
    const TableStyleSettings settings = table.GetStyleSettings();
    // Written also when it holds nothing: a table read without one takes
    // the default options, so leaving an empty one out would turn them on
    // when the file is read again.
    CSDObject* tblPr = tbl->SetChild(El::a_tblPr);
    if (!tblPr) return;
    for (const OptionAttribute& o : kOptions)
        if (settings.GetFlag(o.bit)) tblPr->SetBool(o.attribute, TRUE);
    if (const Brush* fill = table.GetOwnFill().Get()) DrawingFillExport(*fill, tblPr, context);
    if (const Effects* effects = table.GetOwnEffects().Get())
        DrawingEffectListExport(tblPr, *effects, context);
    WriteKeptElements(table.GetData().kept, tblPr);
    if (const GUID* id = settings.GetStyleId()) {
        CSDObject* element = tblPr->SetChild(El::a_tableStyleId);
        if (!element) return;
        const CQelStringW& kept = settings.GetStyleIdText();
        // The text is set when the id read was not a GUID. It then goes out as it came, and the
        // made-up GUID that stands in for it in the model stays out of the file.
        element->SetText(kept.IsEmpty() ? CQelStringW::FromGuid(*id).GetString() : kept.GetString());
    } else if (const TableStyle* own = settings.GetOwnStyle()) {
        CSDObject* element = tblPr->SetChild(El::a_tableStyle);
        if (!element) return;
        WriteTableStyle(*own, element, context);
        // The styleId attribute is required: the one read with the style,
        // else a new one.
        const CQelStringW& kept = settings.GetStyleIdText();
        if (!kept.IsEmpty()) {
            element->SetString(At::styleId, kept.GetString());
        } else {
            GUID id{};
            Util::NewGuid(id);
            element->SetString(At::styleId, CQelStringW::FromGuid(id).GetString());
        }
    }
}

void TableSaver::WriteRows(CSDObject* tbl, const Qel::Shape::Table::Table& table,
                           PictureExportContext* context)
{
    for (const TableRowPtr& row : table.GetData().rows) {
        CSDObject* tr = tbl->AddChild(El::a_tr);
        if (!tr) continue;
        tr->SetLong(At::h, UnitsToEmu(row->height));
        for (const CellPtr& cell : row->cells) {
            CSDObject* tc = tr->AddChild(El::a_tc);
            if (!tc) break;
            WriteCell(tc, *cell, context);
        }
        // Comes after the cells because the kept elements may include the surplus a:tc elements
        // that ReadRow set aside, which must follow the row's own cells, and the a:extLst that
        // ends a row.
        WriteKeptElements(row->kept, tr);
    }
}

void TableSaver::WriteCell(CSDObject* tc, const Cell& cell, PictureExportContext* context)
{
    // Spans of 1 and merge flags that are off are the file's defaults and are left out. The cast
    // undoes the one in ReadSpan: 4294967295 would go out as -1 again.
    if (cell.rowSpan != 1) tc->SetInt(At::rowSpan, LONG(cell.rowSpan));
    if (cell.gridSpan != 1) tc->SetInt(At::gridSpan, LONG(cell.gridSpan));
    if (cell.hMerge) tc->SetBool(At::hMerge, TRUE);
    if (cell.vMerge) tc->SetBool(At::vMerge, TRUE);
    // The text comes before the properties because the schema places a:txBody ahead of a:tcPr.
    SaveCellText(tc, cell, context);
    CSDObject* tcPr = tc->SetChild(El::a_tcPr);
    if (!tcPr) return;
    // Margins, text direction, anchor and overflow are written even when they equal the defaults,
    // so a cell read without a:tcPr is saved with one.
    tcPr->SetInt(At::marL, WriteLength32(cell.margins[0]));
    tcPr->SetInt(At::marR, WriteLength32(cell.margins[2]));
    tcPr->SetInt(At::marT, WriteLength32(cell.margins[1]));
    tcPr->SetInt(At::marB, WriteLength32(cell.margins[3]));
    tcPr->SetEnum(At::vert, FileFromModel(kVertical, cell.verticalText, ST_TextVerticalType::eaVert));
    tcPr->SetEnum(At::anchor, FileFromModel(kAnchors, cell.anchor, ST_TextAnchoringType::t));
    if (cell.anchorCentered) tcPr->SetBool(At::anchorCtr, TRUE);
    tcPr->SetEnum(At::horzOverflow,
                  FileFromModel(kOverflows, cell.horizontalOverflow, ST_TextHorzOverflowType::overflow));
    // This is the schema's order for the line elements: left, right, top, bottom, then the
    // diagonals. The pen indices run left, top, right, bottom, so a plain count from 0 would give
    // another sequence.
    for (const int index : {kPenLeft, kPenRight, kPenTop, kPenBottom, kPenTlToBr, kPenBlToTr}) {
        const UniquePtr<Pen> pen = cell.GetBorderPen(index);
        // A cell without its own pen on a side gets no line element there, rather than an empty
        // one.
        if (!pen.Get()) continue;
        CSDObject* line = tcPr->SetChild(kCellLines[index]);
        if (!line) return;
        DrawingLineExport(line, *pen);
    }
    if (const Brush* fill = cell.GetFill().Get()) DrawingFillExport(*fill, tcPr, context);
    WriteKeptElements(cell.kept, tcPr);
    WriteKeptElements(cell.kept, tc);
}

} // namespace Qel::Shape::OOXml
