/*
 * Puts one pen on chosen edges of a cell range, following the outline of merged cells that reach
 * past the range. The public calls settle the range, ApplyMode turns a mode into walks, and
 * BorderWalk resolves positions to merged areas and writes the pen to their origin cells; the four
 * outline walks also write to the cells across the edge. The walks only write pens, so telling the
 * root form is a separate last step in NotifyRoot.
 */
#include "shape/table/cellborders.h"

#include "shape/form/formtree.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/table/cellrange.h"

namespace Qel::Shape::Table {

using Memory::UniquePtr;

namespace {

// The walks of the presets over one table and range.
class BorderWalk
{
public:
    // Table and pen are held by reference and must outlive the walk. The last row and column are
    // counts less one, so the table needs at least one of each.
    BorderWalk(Table& table, const CellSelection& range, const UniquePtr<Pen>& pen)
        : m_table(table), m_pen(pen), m_r0(range.FirstRow()), m_r1(range.LastRow()),
          m_c0(range.FirstColumn()), m_c1(range.LastColumn()), m_lastRow(table.GetRowCount() - 1),
          m_lastColumn(table.GetColumnCount() - 1)
    {}

    void Left();
    void Top();
    void Right();
    void Bottom();
    void InsideHorizontal();
    void InsideVertical();
    void Diagonal(int index);

private:
    CellArea Span(uint32_t row, uint32_t column) const { return m_table.GetCellSpan(row, column); }
    void SetOrigin(const CellArea& area, int index)
    {
        m_table.GetCell(area.firstRow, area.firstColumn)->SetBorderPen(index, m_pen);
    }
    // Sets the pen of the merged area at the position unless its cell there
    // is a continuation of the given kind.
    void SetUnlessContinued(uint32_t row, uint32_t column, bool vertical, int index)
    {
        // Going down a column, a cell with vMerge belongs to the area above it, so a neighbour
        // merged over rows 2 to 4 is written at row 2 and passed over at 3 and 4. Along a row,
        // hMerge does the same.
        const Cell& cell = m_table.CellAt(row, column);
        if (vertical ? cell.vMerge : cell.hMerge) return;
        SetOrigin(Span(row, column), index);
    }
    // At the grid's edge these return the position itself; the walks then compare an area with
    // itself and find no step.
    uint32_t Before(uint32_t i) const { return i == 0 ? 0 : i - 1; }
    uint32_t AfterRow(uint32_t i) const { return i == m_lastRow ? i : i + 1; }
    uint32_t AfterColumn(uint32_t i) const { return i == m_lastColumn ? i : i + 1; }

    Table& m_table;
    const UniquePtr<Pen>& m_pen;
    uint32_t m_r0, m_r1, m_c0, m_c1, m_lastRow, m_lastColumn;
};

// Walks from the top of the area at the first row to the bottom of the area at the last, either of
// which may lie outside the range. Where an area sticks out further left than the one above or
// below it, the exposed piece of its top or bottom belongs to the outline too.
void BorderWalk::Left()
{
    const uint32_t start = Span(m_r0, m_c0).firstRow, end = Span(m_r1, m_c0).lastRow;
    for (uint32_t h = start; h <= end; ++h) {
        const CellArea a = Span(h, m_c0);
        SetOrigin(a, kPenLeft);
        if (a.firstColumn > 0) SetUnlessContinued(h, a.firstColumn - 1, true, kPenRight);
        if (a.firstColumn >= m_c0) continue;
        const CellArea u = Span(Before(h), m_c0), d = Span(AfterRow(h), m_c0);
        // With the range starting at column 2, an area starting at column 0 below one starting at
        // column 2 exposes its top over columns 0 and 1, so the cells above those two get the
        // bottom pen. Further down the same area, the row above has the same first column and the
        // test fails.
        if (a.firstColumn < u.firstColumn && h != start) {
            SetOrigin(a, kPenTop);
            if (a.firstRow > 0)
                for (uint32_t i = a.firstColumn; i < u.firstColumn; ++i)
                    SetUnlessContinued(a.firstRow - 1, i, false, kPenBottom);
        }
        if (a.firstColumn < d.firstColumn && h != end) {
            SetOrigin(a, kPenBottom);
            if (a.lastRow != m_lastRow)
                for (uint32_t i = a.firstColumn; i < d.firstColumn; ++i)
                    SetUnlessContinued(a.lastRow + 1, i, false, kPenTop);
        }
    }
}

// The walk of Left turned on its side: it goes along columns, and areas reaching above the range
// expose parts of their left and right sides.
void BorderWalk::Top()
{
    const uint32_t start = Span(m_r0, m_c0).firstColumn, end = Span(m_r0, m_c1).lastColumn;
    for (uint32_t w = start; w <= end; ++w) {
        const CellArea a = Span(m_r0, w);
        SetOrigin(a, kPenTop);
        if (a.firstRow > 0) SetUnlessContinued(a.firstRow - 1, w, false, kPenBottom);
        if (a.firstRow >= m_r0) continue;
        const CellArea l = Span(m_r0, Before(w)), r = Span(m_r0, AfterColumn(w));
        if (a.firstRow < l.firstRow && w != start) {
            SetOrigin(a, kPenLeft);
            if (a.firstColumn > 0)
                for (uint32_t i = a.firstRow; i < l.firstRow; ++i)
                    SetUnlessContinued(i, a.firstColumn - 1, true, kPenRight);
        }
        if (a.firstRow < r.firstRow && w != end) {
            SetOrigin(a, kPenRight);
            if (a.lastColumn != m_lastColumn)
                for (uint32_t i = a.firstRow; i < r.firstRow; ++i)
                    SetUnlessContinued(i, a.lastColumn + 1, true, kPenLeft);
        }
    }
}

void BorderWalk::Right()
{
    const uint32_t start = Span(m_r0, m_c1).firstRow, end = Span(m_r1, m_c1).lastRow;
    for (uint32_t h = start; h <= end; ++h) {
        const CellArea a = Span(h, m_c1);
        SetOrigin(a, kPenRight);
        if (a.lastColumn < m_lastColumn) SetUnlessContinued(h, a.lastColumn + 1, true, kPenLeft);
        if (a.lastColumn <= m_c1) continue;
        const CellArea u = Span(Before(h), m_c1), d = Span(AfterRow(h), m_c1);
        // The exposed columns start just after the upper area's end: if that ends at column 3 and
        // this one at 5, the cells above columns 4 and 5 get the bottom pen.
        if (a.lastColumn > u.lastColumn && h != start && a.firstRow > 0)
            for (uint32_t i = u.lastColumn + 1; i <= a.lastColumn; ++i)
                SetUnlessContinued(a.firstRow - 1, i, false, kPenBottom);
        if (a.lastColumn > d.lastColumn && h != end && a.lastRow != m_lastRow)
            for (uint32_t i = d.lastColumn + 1; i <= a.lastColumn; ++i)
                SetUnlessContinued(a.lastRow + 1, i, false, kPenTop);
    }
}

void BorderWalk::Bottom()
{
    const uint32_t start = Span(m_r1, m_c0).firstColumn, end = Span(m_r1, m_c1).lastColumn;
    for (uint32_t w = start; w <= end; ++w) {
        const CellArea a = Span(m_r1, w);
        SetOrigin(a, kPenBottom);
        if (a.lastRow < m_lastRow) SetUnlessContinued(a.lastRow + 1, w, false, kPenTop);
        if (a.lastRow <= m_r1) continue;
        const CellArea l = Span(m_r1, Before(w)), r = Span(m_r1, AfterColumn(w));
        if (a.lastRow > l.lastRow && w != start && a.firstColumn > 0)
            for (uint32_t i = l.lastRow + 1; i <= a.lastRow; ++i)
                SetUnlessContinued(i, a.firstColumn - 1, true, kPenRight);
        if (a.lastRow > r.lastRow && w != end && a.lastColumn != m_lastColumn)
            for (uint32_t i = r.lastRow + 1; i <= a.lastRow; ++i)
                SetUnlessContinued(i, a.lastColumn + 1, true, kPenLeft);
    }
}

void BorderWalk::InsideHorizontal()
{
    for (uint32_t r = m_r0; r <= m_r1; ++r) {
        for (uint32_t c = m_c0; c <= m_c1; ++c) {
            const CellArea a = Span(r, c), u = Span(Before(r), c), d = Span(AfterRow(r), c);
            // An edge is inside when two different areas meet there and it is not the range's own
            // top. The column test passes over an area that begins left of the one above: if it
            // starts at column 0 and the upper one at 1, the line is written at this column only
            // as the upper area's bottom pen.
            if (a.firstColumn >= u.firstColumn && u.lastRow < a.firstRow && a.firstRow > m_r0)
                SetOrigin(a, kPenTop);
            if (a.firstColumn >= d.firstColumn && a.lastRow < d.firstRow && a.lastRow < m_r1)
                SetOrigin(a, kPenBottom);
        }
    }
}

void BorderWalk::InsideVertical()
{
    for (uint32_t r = m_r0; r <= m_r1; ++r) {
        for (uint32_t c = m_c0; c <= m_c1; ++c) {
            const CellArea a = Span(r, c), l = Span(r, Before(c)), rr = Span(r, AfterColumn(c));
            if (a.firstRow >= l.firstRow && l.lastColumn < a.firstColumn && a.firstColumn > m_c0)
                SetOrigin(a, kPenLeft);
            if (a.firstRow >= rr.firstRow && a.lastColumn < rr.firstColumn && a.lastColumn < m_c1)
                SetOrigin(a, kPenRight);
        }
    }
}

void BorderWalk::Diagonal(int index)
{
    const CellSelection range = CellSelection::Between(m_r0, m_c0, m_r1, m_c1);
    // The iterators keep the range's address and compare it, so both must be made from this one
    // local, which outlives the loop.
    const CellRangeIterator end = CellRangeIterator::End(m_table, range);
    for (CellRangeIterator it = CellRangeIterator::Begin(m_table, range); it != end; it.Next())
        it.GetCell()->SetBorderPen(index, m_pen);
}

UniquePtr<Pen> NoLinePen()
{
    return CreateNoLinePen();
}

void ApplyMode(Table& table, const CellSelection& range, int mode, const UniquePtr<Pen>& pen)
{
    BorderWalk walk(table, range, pen);
    switch (mode) {
    case kBorderPresetLeft:
        walk.Left();
        break;
    case kBorderPresetTop:
        walk.Top();
        break;
    case kBorderPresetRight:
        walk.Right();
        break;
    case kBorderPresetBottom:
        walk.Bottom();
        break;
    case kBorderPresetDiagonalDown:
        walk.Diagonal(kPenTlToBr);
        break;
    case kBorderPresetDiagonalUp:
        walk.Diagonal(kPenBlToTr);
        break;
    case kBorderPresetInsideHorizontal:
        walk.InsideHorizontal();
        break;
    case kBorderPresetInsideVertical:
        walk.InsideVertical();
        break;
    case kBorderPresetInside:
        walk.InsideHorizontal();
        walk.InsideVertical();
        break;
    case kBorderPresetOutside:
        walk.Left();
        walk.Top();
        walk.Right();
        walk.Bottom();
        break;
    case kBorderPresetAll:
        ApplyMode(table, range, kBorderPresetInside, pen);
        ApplyMode(table, range, kBorderPresetOutside, pen);
        break;
    case kBorderPresetNone: {
        // The caller's pen plays no part in this mode. Edges get a real pen that draws nothing,
        // the diagonals an empty pointer.
        const UniquePtr<Pen> none = NoLinePen();
        ApplyMode(table, range, kBorderPresetAll, none);
        ApplyMode(table, range, kBorderPresetDiagonalDown, {});
        ApplyMode(table, range, kBorderPresetDiagonalUp, {});
        break;
    }
    default:
        break;
    }
}

void NotifyRoot(Table& table)
{
    table.ResetAppliedStyleGrid();
    Form* owner = table.GetOwner();
    // A table without an owner is its own root and receives the change call itself.
    Form& root = owner ? FindRootForm(*owner) : static_cast<Form&>(table);
    root.Changed(0, true);
}

} // namespace

UniquePtr<Pen> CreateNoLinePen()
{
    // An inch has 72 points, so a 36th of it is two points; at 720 units to the inch the width is
    // 20.
    return UniquePtr<Pen>::Adopt(Pen::CreateWithBrush(
        UniquePtr<Brush>::Adopt(EmptyBrush::Create()), ShapeEngine::Instance()->unitsPerInch / 36.0f,
        Render::CompoundSingle, Render::DashSolid, Render::CapFlat, Render::JoinRound, Render::ArrowNone,
        Render::ArrowSizeMediumMedium, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::PenAlignCenter));
}

CellSelection BorderTargetRange(const Table& table)
{
    if (table.GetCellSelection().valid) return table.GetCellSelection();
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    // An empty dimension gives index 0 instead of wrapping below zero; 3 rows and 4 columns give
    // (0, 0) to (2, 3).
    return CellSelection::Between(0, 0, rows == 0 ? 0 : rows - 1, columns == 0 ? 0 : columns - 1);
}

void ApplyBorderPresetMode(Table& table, int mode, const UniquePtr<Pen>& pen)
{
    if (mode < kBorderPresetLeft || mode > kBorderPresetNone) return;
    // An empty table has to stop here, because GetCellSpan throws on it.
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    ApplyMode(table, BorderTargetRange(table), mode, pen);
}

void ApplyBorderPreset(const UniquePtr<Pen>& pen, int mode, Table& table)
{
    ApplyBorderPresetMode(table, mode, pen);
    // Runs even when the mode was out of range or the table empty and no pen was set.
    NotifyRoot(table);
}

void SetCellDiagonal(Table& table, uint32_t row, uint32_t column, const UniquePtr<Pen>& pen, bool downward)
{
    const CellArea area = table.GetCellSpan(row, column);
    table.GetCell(area.firstRow, area.firstColumn)->SetBorderPen(downward ? kPenTlToBr : kPenBlToTr, pen);
    // The pen went to the merged cell's origin, but the selection takes the position as given.
    // Between builds a new selection, so the marker is copied over before the old one is replaced.
    CellSelection selection = CellSelection::Between(row, column, row, column);
    selection.marker = table.GetCellSelection().marker;
    table.SetCellSelection(selection);
    NotifyRoot(table);
}

} // namespace Qel::Shape::Table
