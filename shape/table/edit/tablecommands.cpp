/*
 * Changes cell fills and table style settings, and tests whether the borders of the target range
 * already match a pen. Fills end up as a property bag that the table imports, while style changes
 * assign the settings and then reset both style grids so that they are not read stale. The border
 * tests each build a short-lived probe over the applied style grid and walk one edge, diagonal or
 * set of inner lines. The pen under test is passed by reference through these tests, so one that
 * starts empty picks up a value in the first test and carries it into the next.
 */
#include "shape/table/edit/tablecommands.h"

#include "foundation/property/propertybag.h"
#include "shape/form/formbag.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/table/cellborders.h"
#include "shape/table/cellrange.h"
#include "shape/table/style/appliedstylegrid.h"

#include <algorithm>

namespace Qel::Shape::Table {

using Memory::UniquePtr;

namespace TableCommandsLocal {

// Nests the fill bag under the Fill key of an outer bag, the form in which the table's import
// receives it. The result is true whatever the import did, so a false answer from the fill
// commands comes from their own checks on the input.
bool ImportCellFillBag(const Property::PropertyBagPtr& fillBag, Table& table, const Theme* theme)
{
    Property::PropertyBag bag(false);
    bag.SetValue(FormBagKey::Fill, fillBag, Property::PropertyStateExplicit);
    table.ImportProperties(bag, theme);
    return true;
}

// Both grids go before the change is announced, so a listener that reads them during the
// notification does not meet the old ones.
void ResetBothStyleGrids(Table& table)
{
    table.ResetAppliedStyleGrid();
    table.ResetCellTextStyleGrid();
    table.Changed(0, true);
}

} // namespace TableCommandsLocal

bool ApplyCellFill(const UniquePtr<Brush>& brush, Table& table, const Theme* theme)
{
    if (!brush.Get()) return false;
    const Property::PropertyBagPtr fillBag = Property::PropertyBag::CreateShared(true);
    brush->ExportProperties(fillBag);
    return TableCommandsLocal::ImportCellFillBag(fillBag, table, theme);
}

bool ClearCellFill(Table& table, const Theme* theme)
{
    // Passes a real brush of the empty kind, because ApplyCellFill refuses a null handle and the
    // cells would then keep their fill.
    return ApplyCellFill(UniquePtr<Brush>::Adopt(EmptyBrush::Create()), table, theme);
}

bool SetCellSolidFill(Table& table, const Color& color, const Theme* theme)
{
    // Writes the type and colour straight into a bag, without creating a brush just to export it
    // again.
    const Property::PropertyBagPtr fillBag = Property::PropertyBag::CreateShared(true);
    fillBag->SetValue(BrushKey::Type, Brush::kSolid, Property::PropertyStateExplicit);
    fillBag->SetValue(BrushKey::SolidColor, color, Property::PropertyStateExplicit);
    return TableCommandsLocal::ImportCellFillBag(fillBag, table, theme);
}

bool SetCellPictureFill(const Render::ImageSourcePtr& picture, Table& table, const Theme* theme)
{
    if (!picture.Get()) return false;
    std::unique_ptr<ImageBrush> brush =
        ImageBrush::Create(picture, Render::TileStyle(1), 0, 0, 1, 1, nullptr, {});
    if (!brush) return false;
    return ApplyCellFill(UniquePtr<Brush>::Adopt(std::move(brush)), table, theme);
}

void ResetTableFormatting(Table& table, bool clearDirect)
{
    // The document's style list is where style ids are looked up, not a
    // setting of this table: it stays.
    const TableStyleListPtr documentStyles = table.GetStyleSettings().GetDocumentStyles();
    table.GetStyleSettings() = TableStyleSettings();
    table.GetStyleSettings().SetDocumentStyles(documentStyles);
    TableCommandsLocal::ResetBothStyleGrids(table);
    if (!clearDirect) return;
    table.SetOwnFill(UniquePtr<Brush>());
    table.SetOwnEffects(UniquePtr<Effects>());
    // Visits each grid position, so the covered positions of merged cells lose their own fill and
    // pens too and cannot show them again after a later split.
    for (uint32_t row = 0; row < table.GetRowCount(); ++row)
        for (uint32_t column = 0; column < table.GetColumnCount(); ++column) {
            const CellPtr cell = table.GetCell(row, column);
            cell->SetFill(UniquePtr<Brush>());
            for (int pen = 0; pen < kCellPenCount; ++pen)
                cell->SetBorderPen(pen, UniquePtr<Pen>());
        }
    // The first reset ran while the direct formatting was still in place. A grid built since then
    // could hold the removed fills and pens, so both are reset again.
    TableCommandsLocal::ResetBothStyleGrids(table);
}

void SetTableStyleSettings(const TableStyleSettings& settings, Table& table)
{
    table.GetStyleSettings() = settings;
    TableCommandsLocal::ResetBothStyleGrids(table);
}

void ToggleTableStyleOption(unsigned bit, Table& table)
{
    // Works on a copy so that the change goes through SetTableStyleSettings and gets the same grid
    // reset as a full replacement.
    TableStyleSettings settings(table.GetStyleSettings());
    settings.SetFlag(bit, !settings.GetFlag(bit));
    SetTableStyleSettings(settings, table);
}

// ---------------------------------------------------------------------------
// The border preset state test.

namespace TableCommandsLocal {

// Three cases count as no line: no pen at all, a pen without a brush, and a pen whose brush is of
// the empty kind.
bool PenIsNoLine(const Pen* pen)
{
    if (!pen) return true;
    const Brush* fill = pen->GetBrush().Get();
    return !fill || fill->GetType() == Brush::kEmpty;
}

// Walks the target range's segments against one pen under test.
class PresetProbe
{
public:
    // The table must have at least one row and one column, since the last indices are counts minus
    // one and would wrap to a huge value at zero. Members are initialized in declaration order, so
    // m_range has to stay declared ahead of the corner fields that are read from it.
    PresetProbe(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
        : m_table(table), m_pen(pen), m_grid(table.GetAppliedStyleGrid(theme)),
          m_range(BorderTargetRange(table)), m_r0(m_range.FirstRow()), m_r1(m_range.LastRow()),
          m_c0(m_range.FirstColumn()), m_c1(m_range.LastColumn()), m_lastRow(table.GetRowCount() - 1),
          m_lastColumn(table.GetColumnCount() - 1)
    {}

    bool Left() const;
    bool Top() const;
    bool Right() const;
    bool Bottom() const;
    bool Diagonal(int index) const;
    bool InsideHorizontal() const;
    bool InsideVertical() const;

private:
    CellArea Span(uint32_t row, uint32_t column) const { return m_table.GetCellSpan(row, column); }
    const UniquePtr<Pen>& PenAt(uint32_t row, uint32_t column, int index) const
    {
        return m_grid->At(row, column).pens[size_t(index)];
    }
    // Equal to the pen under test; an empty pen under test takes the
    // segment's pen instead.
    bool Matches(const UniquePtr<Pen>& segment) const
    {
        // Writes through the reference, so the adopted pen also reaches the caller and later
        // probes. If the segment is empty as well, the pen under test stays empty and the next
        // segment is adopted instead, so leading empty segments never cause a mismatch.
        if (!m_pen.Get()) {
            m_pen = segment;
            return true;
        }
        return UniquePtr<Pen>::Equals(m_pen, segment.Get());
    }
    // At the table's edge the neighbour is the line itself. Its span then equals the current one,
    // so the strict comparisons in the edge walks find no step there.
    uint32_t Before(uint32_t i) const { return i == 0 ? 0 : i - 1; }
    uint32_t AfterRow(uint32_t i) const { return i >= m_lastRow ? i : i + 1; }
    uint32_t AfterColumn(uint32_t i) const { return i >= m_lastColumn ? i : i + 1; }

    Table& m_table;
    // Refers to the caller's pen and must not outlive it; this is how const methods can still fill
    // it in.
    UniquePtr<Pen>& m_pen;
    Memory::SharePtr<AppliedStyleGrid> m_grid;
    CellSelection m_range;
    uint32_t m_r0, m_r1, m_c0, m_c1, m_lastRow, m_lastColumn;
};

bool PresetProbe::Left() const
{
    // Merged cells at the corners stretch the walk to their full height: if the cell at the top
    // corner starts at row 1 and the range at row 2, the walk begins at row 1.
    const uint32_t start = Span(m_r0, m_c0).firstRow, end = Span(m_r1, m_c0).lastRow;
    for (uint32_t h = start; h <= end; ++h) {
        const CellArea a = Span(h, m_c0);
        if (!Matches(PenAt(h, a.firstColumn, kPenLeft))) return false;
        if (a.firstColumn >= m_c0) continue;
        const CellArea u = Span(Before(h), m_c0), d = Span(AfterRow(h), m_c0);
        // Merged cells that stick out to the left make the outline a staircase, and its horizontal
        // steps belong to the edge too. If this row's cell starts at column 0 and the one above at
        // column 2, the top pens of columns 0 and 1 are tested. The first row has no step upward
        // within the range.
        if (a.firstColumn < u.firstColumn && h != start)
            for (uint32_t i = a.firstColumn; i < u.firstColumn; ++i)
                if (!Matches(PenAt(h, i, kPenTop))) return false;
        if (a.firstColumn < d.firstColumn && h != end)
            for (uint32_t i = a.firstColumn; i < d.firstColumn; ++i)
                if (!Matches(PenAt(h, i, kPenBottom))) return false;
    }
    return true;
}

bool PresetProbe::Right() const
{
    const uint32_t start = Span(m_r0, m_c1).firstRow, end = Span(m_r1, m_c1).lastRow;
    for (uint32_t h = start; h <= end; ++h) {
        const CellArea a = Span(h, m_c1);
        if (!Matches(PenAt(h, a.lastColumn, kPenRight))) return false;
        if (a.lastColumn <= m_c1) continue;
        const CellArea u = Span(Before(h), m_c1), d = Span(AfterRow(h), m_c1);
        // Mirrors the left walk, with the step starting just past the neighbour's end: a cell
        // ending at column 5 below one ending at column 3 exposes the top pens of columns 4 and 5.
        if (a.lastColumn > u.lastColumn && h != start)
            for (uint32_t i = u.lastColumn + 1; i <= a.lastColumn; ++i)
                if (!Matches(PenAt(h, i, kPenTop))) return false;
        if (a.lastColumn > d.lastColumn && h != end)
            for (uint32_t i = d.lastColumn + 1; i <= a.lastColumn; ++i)
                if (!Matches(PenAt(h, i, kPenBottom))) return false;
    }
    return true;
}

bool PresetProbe::Top() const
{
    // The left walk turned by a quarter: it runs along columns, widened to the full width of the
    // merged cells at both corners.
    const uint32_t start = Span(m_r0, m_c0).firstColumn, end = Span(m_r0, m_c1).lastColumn;
    for (uint32_t w = start; w <= end; ++w) {
        const CellArea a = Span(m_r0, w);
        if (!Matches(PenAt(a.firstRow, w, kPenTop))) return false;
        if (a.firstRow >= m_r0) continue;
        const CellArea l = Span(m_r0, Before(w)), r = Span(m_r0, AfterColumn(w));
        // A cell starting at row 0 beside one on its left starting at row 2 exposes its left side
        // in rows 0 and 1, so those left pens are part of the top outline.
        if (a.firstRow < l.firstRow && w != start)
            for (uint32_t i = a.firstRow; i < l.firstRow; ++i)
                if (!Matches(PenAt(i, w, kPenLeft))) return false;
        if (a.firstRow < r.firstRow && w != end)
            for (uint32_t i = a.firstRow; i < r.firstRow; ++i)
                if (!Matches(PenAt(i, w, kPenRight))) return false;
    }
    return true;
}

bool PresetProbe::Bottom() const
{
    const uint32_t start = Span(m_r1, m_c0).firstColumn, end = Span(m_r1, m_c1).lastColumn;
    for (uint32_t w = start; w <= end; ++w) {
        const CellArea a = Span(m_r1, w);
        if (!Matches(PenAt(a.lastRow, w, kPenBottom))) return false;
        if (a.lastRow <= m_r1) continue;
        const CellArea l = Span(m_r1, Before(w)), r = Span(m_r1, AfterColumn(w));
        // Here the steps hang downward: a cell ending at row 6 beside a left neighbour ending at
        // row 4 has its left pens tested in rows 5 and 6.
        if (a.lastRow > l.lastRow && w != start)
            for (uint32_t i = l.lastRow + 1; i <= a.lastRow; ++i)
                if (!Matches(PenAt(i, w, kPenLeft))) return false;
        if (a.lastRow > r.lastRow && w != end)
            for (uint32_t i = r.lastRow + 1; i <= a.lastRow; ++i)
                if (!Matches(PenAt(i, w, kPenRight))) return false;
    }
    return true;
}

bool PresetProbe::Diagonal(int index) const
{
    for (uint32_t row = m_r0; row <= m_r1; ++row)
        for (uint32_t column = m_c0; column <= m_c1; ++column) {
            const CellArea a = Span(row, column);
            // Diagonals are read at the origin of the merged area, so a covered position answers
            // with its origin's pen and repeats the same comparison.
            const UniquePtr<Pen>& segment = PenAt(a.firstRow, a.firstColumn, index);
            // Two pens that both draw nothing pass even where a plain comparison would tell them
            // apart, such as a null segment against a pen with an empty brush.
            if (m_pen.Get() && PenIsNoLine(m_pen.Get()) && PenIsNoLine(segment.Get())) continue;
            if (!Matches(segment)) return false;
        }
    return true;
}

bool PresetProbe::InsideHorizontal() const
{
    const uint32_t top = m_range.InnerTopRow(m_table);
    // Keeps the band from turning upside down. With rows 2 to 4 the loop tests the bottom pens of
    // rows 2 and 3; with a single row it runs zero times and the answer is true.
    const uint32_t bottom = std::max(top, m_range.InnerBottomRow(m_table));
    const uint32_t left = m_range.InnerLeftColumn(m_table);
    const uint32_t right = std::max(left, m_range.InnerRightColumn(m_table));
    for (uint32_t i = top; i < bottom; ++i)
        for (uint32_t j = left; j <= right; ++j) {
            // Unlike the outer edges, an inner segment without a pen is skipped, so it neither
            // fails the test nor fills an empty pen under test.
            const UniquePtr<Pen>& segment = PenAt(i, j, kPenBottom);
            if (segment.Get() && !Matches(segment)) return false;
        }
    return true;
}

bool PresetProbe::InsideVertical() const
{
    const uint32_t top = m_range.InnerTopRow(m_table);
    const uint32_t bottom = std::max(top, m_range.InnerBottomRow(m_table));
    const uint32_t left = m_range.InnerLeftColumn(m_table);
    const uint32_t right = std::max(left, m_range.InnerRightColumn(m_table));
    // Stops one column short of the right end, because the last column's right pen lies on the
    // outer edge. Columns 1 to 3 give the lines after columns 1 and 2.
    for (uint32_t j = left; j < right; ++j)
        for (uint32_t i = top; i <= bottom; ++i) {
            const UniquePtr<Pen>& segment = PenAt(i, j, kPenRight);
            if (segment.Get() && !Matches(segment)) return false;
        }
    return true;
}

bool HasCells(const Table& table)
{
    return table.GetRowCount() > 0 && table.GetColumnCount() > 0;
}

} // namespace TableCommandsLocal

// An empty table answers true without building a probe, whose last indices need at least one row
// and column. The seven tests that follow use the same guard.
bool TestRangeLeftBorder(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) || TableCommandsLocal::PresetProbe(table, pen, theme).Left();
}

bool TestRangeTopBorder(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) || TableCommandsLocal::PresetProbe(table, pen, theme).Top();
}

bool TestRangeRightBorder(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) || TableCommandsLocal::PresetProbe(table, pen, theme).Right();
}

bool TestRangeBottomBorder(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) ||
           TableCommandsLocal::PresetProbe(table, pen, theme).Bottom();
}

bool TestRangeDiagonalDown(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) ||
           TableCommandsLocal::PresetProbe(table, pen, theme).Diagonal(kPenTlToBr);
}

bool TestRangeDiagonalUp(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) ||
           TableCommandsLocal::PresetProbe(table, pen, theme).Diagonal(kPenBlToTr);
}

bool TestRangeInsideHorizontal(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) ||
           TableCommandsLocal::PresetProbe(table, pen, theme).InsideHorizontal();
}

bool TestRangeInsideVertical(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return !TableCommandsLocal::HasCells(table) ||
           TableCommandsLocal::PresetProbe(table, pen, theme).InsideVertical();
}

bool TestRangeInsideBorders(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    // Both directions share one pen, so an empty pen settled by a horizontal line must also match
    // the vertical ones.
    return TestRangeInsideHorizontal(table, pen, theme) && TestRangeInsideVertical(table, pen, theme);
}

bool TestRangeOutsideBorders(Table& table, UniquePtr<Pen>& pen, const Theme* theme)
{
    return TestRangeLeftBorder(table, pen, theme) && TestRangeTopBorder(table, pen, theme) &&
           TestRangeRightBorder(table, pen, theme) && TestRangeBottomBorder(table, pen, theme);
}

// The pen comes by value, so whatever the tests fill in stays out of the caller's pen. An empty
// table answers false here, although the single tests would answer true.
bool IsBorderPresetApplied(int mode, UniquePtr<Pen> pen, Table& table, const Theme* theme)
{
    if (!TableCommandsLocal::HasCells(table)) return false;
    const CellSelection& selection = table.GetCellSelection();
    const bool selected = selection.valid;
    switch (mode) {
    case kBorderPresetLeft:
        return TestRangeLeftBorder(table, pen, theme);
    case kBorderPresetTop:
        return TestRangeTopBorder(table, pen, theme);
    case kBorderPresetRight:
        return TestRangeRightBorder(table, pen, theme);
    case kBorderPresetBottom:
        return TestRangeBottomBorder(table, pen, theme);
    case kBorderPresetDiagonalDown:
        return TestRangeDiagonalDown(table, pen, theme);
    case kBorderPresetDiagonalUp:
        return TestRangeDiagonalUp(table, pen, theme);
    case kBorderPresetInsideHorizontal:
        // The walk finds nothing to compare when the selection has no inner line and would answer
        // true, so a one-row selection would seem to have the preset. Without a valid selection
        // this check is skipped.
        if (selected && !selection.HasInnerHorizontalLine(table)) return false;
        return TestRangeInsideHorizontal(table, pen, theme);
    case kBorderPresetInsideVertical:
        if (selected && !selection.HasInnerVerticalLine(table)) return false;
        return TestRangeInsideVertical(table, pen, theme);
    case kBorderPresetInside: {
        // Rejected when inner lines are missing in both directions. If just one direction has
        // them, the other passes with nothing to compare.
        if (selected && !selection.HasInnerHorizontalLine(table) && !selection.HasInnerVerticalLine(table))
            return false;
        UniquePtr<Pen> copy = pen;
        return TestRangeInsideBorders(table, copy, theme);
    }
    case kBorderPresetOutside: {
        UniquePtr<Pen> copy = pen;
        return TestRangeOutsideBorders(table, copy, theme);
    }
    case kBorderPresetAll: {
        if (selected && !selection.HasInnerHorizontalLine(table) && !selection.HasInnerVerticalLine(table))
            return false;
        // Separate copies let each group settle its own pen when the given one is empty: thin
        // lines inside and a thick frame outside then pass together.
        UniquePtr<Pen> inside = pen, outside = pen;
        return TestRangeInsideBorders(table, inside, theme) && TestRangeOutsideBorders(table, outside, theme);
    }
    case kBorderPresetNone: {
        // The caller's pen is ignored here. This preset also requires both diagonals to show no
        // line, which the All preset does not look at.
        UniquePtr<Pen> none = CreateNoLinePen();
        return TestRangeInsideBorders(table, none, theme) && TestRangeOutsideBorders(table, none, theme) &&
               TestRangeDiagonalDown(table, none, theme) && TestRangeDiagonalUp(table, none, theme);
    }
    default:
        return false;
    }
}

} // namespace Qel::Shape::Table
