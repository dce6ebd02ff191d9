/*
 * Works out how each cell of a table looks once the table style and the cell's own settings are
 * combined, and keeps the result as one record per position. AppliedStyleGrid::Create runs in a
 * fixed order: anchors and part codes first, then fills, then the pens of each grid line, since
 * the later steps read the part codes of the records. A cell's own fill or pen comes before the
 * style's. CellTextStyleGrid does the same for text styles, without a theme and with no record for
 * covered cells.
 */
#include "shape/table/style/appliedstylegrid.h"

#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/table/table.h"

#include <algorithm>
#include <stdexcept>

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

// Band codes of one direction count as equal when a merged cell picks the
// part that governs it.
LONG Rank(LONG code)
{
    // Without this, a merge across two bands would take its look from whichever band has the lower
    // code and not from its first position.
    if (code == kPartBand2V) return kPartBand1V;
    if (code == kPartBand2H) return kPartBand1H;
    return code;
}

bool IsColumnBand(LONG code)
{
    return code == kPartBand1V || code == kPartBand2V;
}

bool IsRowBand(LONG code)
{
    return code == kPartBand1H || code == kPartBand2H;
}

} // namespace

// ---- AppliedStyleGrid ----

AppliedStyleGrid::AppliedStyleGrid(const Table& table, uint32_t rows, uint32_t columns)
    : m_table(&table), m_rows(rows), m_columns(columns)
{
    // Each position gets a record of its own, so that At can be dereferenced even where
    // BuildAnchors stores nothing.
    m_records.reserve(size_t(rows) * columns);
    for (size_t i = 0; i < size_t(rows) * columns; ++i)
        m_records.push_back(AppliedCellStylePtr::Adopt(std::make_unique<AppliedCellStyle>()));
}

// The finished grid describes the table at the time of the call and doesn't follow later edits, so
// it has to be built again after them.
SharePtr<AppliedStyleGrid> AppliedStyleGrid::Create(const Table& table, uint32_t rows, uint32_t columns,
                                                    const Theme* theme)
{
    SharePtr<AppliedStyleGrid> grid = SharePtr<AppliedStyleGrid>::Adopt(
        std::unique_ptr<AppliedStyleGrid>(new AppliedStyleGrid(table, rows, columns)));
    // An empty table gives a grid without records, for which At throws on whatever position is
    // asked.
    if (rows == 0 || columns == 0) return grid;
    const TableStyleSettings settings(table.GetStyleSettings());
    const TableStylePtr style = settings.GetStyle();
    const PartCodes codes{rows, columns, settings.GetFlags()};
    const StylePartResolver resolver(style.Get(), codes, theme);

    // Must run before the other steps, because it replaces the records and would throw away fills
    // and pens set earlier.
    grid->BuildAnchors(codes);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            grid->ApplyCellFill(r, c, resolver);
    // There is one more line than there are columns. A table of 3 rows and 4 columns has 5
    // vertical lines of 3 segments, and 4 horizontal lines of 4 segments.
    for (uint32_t line = 0; line <= columns; ++line)
        for (uint32_t r = 0; r < rows; ++r)
            grid->ApplyEdgePen(GridLine{rows, columns, r, line, true, false}, resolver);
    for (uint32_t line = 0; line <= rows; ++line)
        for (uint32_t c = 0; c < columns; ++c)
            grid->ApplyEdgePen(GridLine{rows, columns, line, c, false, false}, resolver);
    return grid;
}

// Records lie row by row: with 4 columns, row 2 and column 1 give index 9. A position outside the
// grid throws, so a caller has to stay within the size given to Create.
const AppliedCellStyle& AppliedStyleGrid::At(uint32_t row, uint32_t column) const
{
    if (row >= m_rows || column >= m_columns) throw std::out_of_range("GetAt");
    return *m_records[size_t(row) * m_columns + column];
}

// Gives the building steps write access through the same range check as At; the records themselves
// are not const.
AppliedCellStyle& AppliedStyleGrid::Record(uint32_t row, uint32_t column)
{
    return const_cast<AppliedCellStyle&>(At(row, column));
}

// Replaces the whole record, so a reference taken from Record before this call no longer leads to
// the current one.
void AppliedStyleGrid::Store(uint32_t row, uint32_t column, const AppliedCellStylePtr& record)
{
    if (row >= m_rows || column >= m_columns) throw std::out_of_range("SetAt");
    m_records[size_t(row) * m_columns + column] = record;
}

const UniquePtr<Brush>& AppliedStyleGrid::GetCellFill(uint32_t row, uint32_t column) const
{
    return At(row, column).fill;
}

// Reads one side of the line, which is enough because ApplyEdgePen writes the same pen to both
// neighbours.
UniquePtr<Pen> AppliedStyleGrid::GetEdgePen(const GridLine& s) const
{
    if (s.vertical) {
        const uint32_t column = s.cell ? s.column : (s.column == 0 ? 0 : s.column - 1);
        return At(s.row, column).pens[s.column == 0 && !s.cell ? kPenLeft : kPenRight];
    }
    const uint32_t row = s.cell ? s.row : (s.row == 0 ? 0 : s.row - 1);
    return At(row, s.column).pens[s.row == 0 && !s.cell ? kPenTop : kPenBottom];
}

// An edge without a pen counts as width 0; side is an index into the record's pens and is not
// checked.
float AppliedStyleGrid::PenWidthAt(uint32_t row, uint32_t column, int side) const
{
    const Pen* pen = At(row, column).pens[size_t(side)].Get();
    return pen ? pen->GetWidth() : 0.0f;
}

// Picks, for each merged area, the position whose part code governs the whole area, and writes
// that choice to all positions it covers. An unmerged cell is an area of one and governs itself.
void AppliedStyleGrid::BuildAnchors(const PartCodes& codes)
{
    for (uint32_t r = 0; r < m_rows; ++r) {
        for (uint32_t c = 0; c < m_columns; ++c) {
            const Cell& cell = m_table->CellAt(r, c);
            // Covered positions are written from their origin's turn; handling them here would
            // overwrite the shared choice.
            if (cell.IsMergeContinuation()) continue;
            // A span of 0 counts as 1, and a span past the table's edge is cut: a span of 5 at
            // column 2 of 4 becomes 2. This keeps Store within the grid.
            const uint32_t g = std::min<uint32_t>(std::max<uint32_t>(cell.gridSpan, 1), m_columns - c);
            const uint32_t f = std::min<uint32_t>(std::max<uint32_t>(cell.rowSpan, 1), m_rows - r);
            uint32_t chosenRow = r, chosenColumn = c;
            LONG chosen = codes.PrimaryPartCode(r, c);
            for (uint32_t i = 0; i < f; ++i) {
                for (uint32_t j = 0; j < g; ++j) {
                    const LONG code = codes.PrimaryPartCode(r + i, c + j);
                    // The lowest rank wins, and the strict comparison keeps the earliest position
                    // on a tie, so a merge over both row bands stays with the band of its first
                    // row.
                    if (Rank(code) < Rank(chosen)) {
                        chosen = code;
                        chosenRow = r + i;
                        chosenColumn = c + j;
                    }
                }
            }
            for (uint32_t i = 0; i < f; ++i) {
                for (uint32_t j = 0; j < g; ++j) {
                    // Each position gets a separate record, since the edge pens added later differ
                    // between positions of one merge.
                    auto record = std::make_unique<AppliedCellStyle>();
                    record->anchored = 1;
                    record->anchorRow = int(chosenRow);
                    record->anchorColumn = int(chosenColumn);
                    record->partCode = chosen;
                    Store(r + i, c + j, AppliedCellStylePtr::Adopt(std::move(record)));
                }
            }
        }
    }
}

// Relies on the anchor and part code set by BuildAnchors, and runs for covered positions too, so a
// whole merged area has the same fill.
void AppliedStyleGrid::ApplyCellFill(uint32_t row, uint32_t column, const StylePartResolver& resolver)
{
    AppliedCellStyle& record = Record(row, column);
    // A merged cell's own fill and diagonals are those of its origin cell;
    // the part code comes from the position chosen for the merge.
    const CellArea area = m_table->GetCellSpan(uint32_t(record.anchorRow), uint32_t(record.anchorColumn));
    const Cell& origin = m_table->CellAt(area.firstRow, area.firstColumn);
    // The style is asked only when the origin has no fill of its own, and then for the anchor,
    // which need not be the origin.
    record.fill = origin.fill.Get() ? origin.fill
                                    : resolver.ResolveFill(record.partCode, uint32_t(record.anchorRow),
                                                           uint32_t(record.anchorColumn));
    // Diagonals come from the cell alone; the style is not asked for them.
    record.pens[kPenTlToBr] = origin.pens[kPenTlToBr];
    record.pens[kPenBlToTr] = origin.pens[kPenBlToTr];
}

// Finds the pen that the cells themselves set on a piece of grid line. An empty result with
// suppressed false means that the style decides; suppressed true means that no line is to be drawn
// because a merged cell runs across it.
UniquePtr<Pen> AppliedStyleGrid::OwnEdgePen(const GridLine& s, bool& suppressed) const
{
    suppressed = false;
    const Table& t = *m_table;
    if (s.vertical) {
        const uint32_t line = s.column, last = m_columns, row = s.row;
        if (line > 0 && line < last && t.CellAt(row, line).hMerge) {
            suppressed = true;
            return {};
        }
        const uint32_t colB = line == 0 ? 0 : line - 1;
        const int sideB = line == 0 ? kPenLeft : kPenRight;
        const uint32_t colA = line == last ? last - 1 : line;
        const int sideA = line == last ? kPenRight : kPenLeft;
        // The cell a horizontal merge continues, along the row.
        const auto walkLeft = [&t](uint32_t r, uint32_t c) -> const Cell& {
            while (c > 0 && t.CellAt(r, c).hMerge)
                --c;
            return t.CellAt(r, c);
        };
        const Cell& before = t.CellAt(row, colB);
        // The cell before the line comes first. Its pen is returned even when empty, so the cell
        // after the line isn't asked in that case.
        if (!before.vMerge) return (before.hMerge ? walkLeft(row, colB) : before).pens[size_t(sideB)];
        const Cell& after = t.CellAt(row, colA);
        if (!after.vMerge) return after.pens[size_t(sideA)];
        // Both cells continue from above, so the rows above are searched for the first one where
        // either side isn't a vertical continuation. The test comes before the decrement, so the
        // unsigned index stops at row 0.
        for (uint32_t r = row; r-- > 0;) {
            const Cell& b = t.CellAt(r, colB);
            if (!b.vMerge) return (b.hMerge ? walkLeft(r, colB) : b).pens[size_t(sideB)];
            const Cell& a = t.CellAt(r, colA);
            if (!a.vMerge) return a.pens[size_t(sideA)];
        }
        return {};
    }
    const uint32_t line = s.row, last = m_rows, column = s.column;
    // From here on the horizontal lines follow the same steps with rows and columns swapped: the
    // merge across the line is vertical, and the search runs left along the row.
    if (line > 0 && line < last && t.CellAt(line, column).vMerge) {
        suppressed = true;
        return {};
    }
    const uint32_t rowB = line == 0 ? 0 : line - 1;
    const int sideB = line == 0 ? kPenTop : kPenBottom;
    const uint32_t rowA = line == last ? last - 1 : line;
    const int sideA = line == last ? kPenBottom : kPenTop;
    // The cell a vertical merge continues, up the column.
    const auto walkUp = [&t](uint32_t r, uint32_t c) -> const Cell& {
        while (r > 0 && t.CellAt(r, c).vMerge)
            --r;
        return t.CellAt(r, c);
    };
    const Cell& before = t.CellAt(rowB, column);
    if (!before.hMerge) return (before.vMerge ? walkUp(rowB, column) : before).pens[size_t(sideB)];
    const Cell& after = t.CellAt(rowA, column);
    if (!after.hMerge) return after.pens[size_t(sideA)];
    for (uint32_t c = column; c-- > 0;) {
        const Cell& b = t.CellAt(rowB, c);
        if (!b.hMerge) return (b.vMerge ? walkUp(rowB, c) : b).pens[size_t(sideB)];
        const Cell& a = t.CellAt(rowA, c);
        if (!a.hMerge) return a.pens[size_t(sideA)];
    }
    return {};
}

// Chooses which of the two neighbouring cells' style parts draws the line and asks the resolver
// for that part's pen, at the winner's anchor position.
UniquePtr<Pen> AppliedStyleGrid::StyleEdgePen(const GridLine& s, const StylePartResolver& resolver) const
{
    const uint32_t rowB = s.RowBefore(), colB = s.ColumnBefore();
    uint32_t rowA = s.vertical ? rowB : s.RowAfter();
    uint32_t colA = s.vertical ? s.ColumnAfter() : colB;
    // The first outer line has a cell on one side only, so that cell stands for both, which makes
    // the codes equal below.
    if (s.Index() == 0 && !s.cell) {
        rowA = rowB;
        colA = colB;
    }
    const AppliedCellStyle& before = At(rowB, colB);
    const AppliedCellStyle& after = At(rowA, colA);
    const LONG h = before.partCode, g = after.partCode;
    // The lower code normally wins: 5 before and 3 after give 5 - 3 = 2, so the cell after the
    // line wins. Between two bands of one direction the difference is turned round and the higher
    // code wins. On a tie the cell before the line is used.
    const bool bands = (IsColumnBand(h) && IsColumnBand(g)) || (IsRowBand(h) && IsRowBand(g));
    const LONG result = bands ? g - h : h - g;
    const bool afterWins = result > 0;
    // Equal codes mean that the line lies inside one style part. The cases below add corner cells
    // next to the header or total row or outer column they belong to, so the line between them is
    // treated as an inner one as well.
    bool shared = result == 0;
    if (s.vertical) {
        shared = shared || (afterWins && g == kPartNeCell && h == kPartFirstRow) ||
                 (afterWins && g == kPartSeCell && h == kPartLastRow) ||
                 (!afterWins && h == kPartNwCell && g == kPartFirstRow) ||
                 (!afterWins && h == kPartSwCell && g == kPartLastRow);
    } else {
        shared = shared || (afterWins && (g == kPartNeCell || g == kPartSeCell) && h == kPartLastCol) ||
                 (!afterWins && (h == kPartNwCell || h == kPartSwCell) && g == kPartFirstCol);
    }
    const AppliedCellStyle& winner = afterWins ? after : before;
    return resolver.ResolveEdgePen(winner.partCode, s, uint32_t(winner.anchorRow),
                                   uint32_t(winner.anchorColumn), shared);
}

// Settles the pen for one piece of line and stores it with the cells on both sides, so that
// neighbours can't disagree about their common edge.
void AppliedStyleGrid::ApplyEdgePen(const GridLine& s, const StylePartResolver& resolver)
{
    bool suppressed = false;
    UniquePtr<Pen> pen = OwnEdgePen(s, suppressed);
    // A suppressed line gets an empty pen and skips the style, or the style's inner lines would
    // show through merged cells.
    if (suppressed)
        pen = UniquePtr<Pen>();
    else if (!pen.Get())
        pen = StyleEdgePen(s, resolver);
    if (s.vertical) {
        const uint32_t line = s.column;
        if (line == 0)
            Record(s.row, 0).pens[kPenLeft] = pen;
        else
            Record(s.row, line - 1).pens[kPenRight] = pen;
        if (line > 0 && line < m_columns) Record(s.row, line).pens[kPenLeft] = pen;
        return;
    }
    const uint32_t line = s.row;
    if (line == 0)
        Record(0, s.column).pens[kPenTop] = pen;
    else
        Record(line - 1, s.column).pens[kPenBottom] = pen;
    if (line > 0 && line < m_rows) Record(line, s.column).pens[kPenTop] = pen;
}

// ---- CellTextStyleGrid ----

CellTextStyleGrid::CellTextStyleGrid(uint32_t rows, uint32_t columns)
    : m_rows(rows), m_columns(columns), m_records(size_t(rows) * columns)
{}

// Builds the merged text style per cell from the table style and its option flags.
SharePtr<CellTextStyleGrid> CellTextStyleGrid::Create(const Table& table, uint32_t rows, uint32_t columns)
{
    SharePtr<CellTextStyleGrid> grid = SharePtr<CellTextStyleGrid>::Adopt(
        std::unique_ptr<CellTextStyleGrid>(new CellTextStyleGrid(rows, columns)));
    if (rows == 0 || columns == 0) return grid;
    const TableStyleSettings& settings = table.GetStyleSettings();
    const TableStylePtr style = settings.GetStyle();
    // No theme is passed here, so the text styles don't depend on one, unlike the fills and pens
    // above.
    const StylePartResolver resolver(style.Get(), PartCodes{rows, columns, settings.GetFlags()}, nullptr);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            // A covered cell keeps an empty record; only the origin of a merge gets a text style.
            if (table.CellAt(r, c).IsMergeContinuation()) continue;
            grid->m_records[size_t(r) * columns + c] =
                SharePtr<TableTextStyle>::Adopt(resolver.MergeTextStyle(r, c));
        }
    }
    return grid;
}

// Returns null for a covered cell and for a position outside the grid, where AppliedStyleGrid::At
// would throw, so callers have to test the result.
const TableTextStyle* CellTextStyleGrid::At(uint32_t row, uint32_t column) const
{
    if (row >= m_rows || column >= m_columns) return nullptr;
    return m_records[size_t(row) * m_columns + column].Get();
}

} // namespace Qel::Shape::Table
