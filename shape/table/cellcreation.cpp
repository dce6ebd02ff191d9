/*
 * Builds single cells for grid edits, and whole table shapes. The cell makers start from a copy of
 * a cell's formatting or from a bare cell and then adjust spans, merge flags or pens for the line
 * they serve; placing the result in a table is left to the caller.
 */
#include "shape/table/cellcreation.h"

#include "shape/editor/editorengine.h"
#include "shape/form/formdata.h"
#include "shape/form/graphicframe.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

int TrailingPen(LineOrientation orientation)
{
    return orientation == LineOrientation::Row ? kPenBottom : kPenRight;
}

int LeadingPen(LineOrientation orientation)
{
    return orientation == LineOrientation::Row ? kPenTop : kPenLeft;
}

} // namespace

std::unique_ptr<Cell> CloneCell(const Cell& cell, bool formattingOnly)
{
    if (!formattingOnly) return std::make_unique<Cell>(cell);
    std::unique_ptr<Cell> copy =
        Cell::Create(cell.gridSpan, cell.hMerge, cell.rowSpan, cell.vMerge, {}, {}, false);
    copy->margins = cell.margins;
    copy->verticalText = cell.verticalText;
    copy->anchor = cell.anchor;
    copy->anchorCentered = cell.anchorCentered;
    copy->horizontalOverflow = cell.horizontalOverflow;
    for (int i = 0; i < kCellPenCount; ++i)
        copy->SetBorderPen(i, cell.GetBorderPen(i));
    copy->SetFill(cell.GetFill());
    return copy;
}

CellPtr MakeCellForInsertedLine(LineOrientation orientation, const Cell& templateCell)
{
    std::unique_ptr<Cell> cell = CloneCell(templateCell, true);
    // Only the span across the new line is reset: for a row, a template with gridSpan 2 and
    // rowSpan 3 gives 2 and 1, so a horizontal merge carries on along the new row.
    if (orientation == LineOrientation::Row) {
        cell->rowSpan = 1;
        cell->vMerge = false;
    } else {
        cell->gridSpan = 1;
        cell->hMerge = false;
    }
    const UniquePtr<Pen> trailing = templateCell.GetBorderPen(TrailingPen(orientation));
    // The copy brought the template's own leading pen along, which has to be overwritten.
    cell->SetBorderPen(LeadingPen(orientation), trailing);
    cell->SetBorderPen(TrailingPen(orientation), trailing);
    return CellPtr::Adopt(std::move(cell));
}

// The trailing pen came with the copy, so only the leading one is replaced. Spans and flags are
// still the crossed cell's on return.
CellPtr MakeCellAfterDrawnLine(LineOrientation orientation, const Cell& crossed)
{
    std::unique_ptr<Cell> cell = CloneCell(crossed, true);
    cell->SetBorderPen(LeadingPen(orientation), crossed.GetBorderPen(TrailingPen(orientation)));
    return CellPtr::Adopt(std::move(cell));
}

CellPtr MakeContinuationCell(LineOrientation orientation, const Cell& neighbour)
{
    // Beside a neighbour with gridSpan 2, a new row's cell gets gridSpan 2, rowSpan 1 and vMerge
    // set.
    if (orientation == LineOrientation::Row)
        return CellPtr::Adopt(Cell::Create(neighbour.gridSpan, neighbour.hMerge, 1, true, {}, {}, false));
    return CellPtr::Adopt(Cell::Create(1, true, neighbour.rowSpan, neighbour.vMerge, {}, {}, false));
}

SizeF AddPoints(const SizeF& a, const SizeF& b)
{
    return SizeF{a.width + b.width, a.height + b.height};
}

SharePtr<Form> CreateTableShape(uint32_t rows, uint32_t columns, const Transformation& frame, bool noText)
{
    auto table = SharePtr<Form>::Adopt(Table::CreateSizedTable(rows, columns, frame, {}, {}, noText, true));
    const SharePtr<Form> graphicFrame = SharePtr<Form>::Adopt(GraphicFrame::CreateGraphicFrame(table));
    SharePtr<Form> shape;
    EditorEngine::Instance()->GetFormFactory().Wrap(shape, graphicFrame);
    return shape;
}

} // namespace Qel::Shape::Table
