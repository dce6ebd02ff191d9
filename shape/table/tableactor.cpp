/*
 * Carries out a table's editing commands by handing each one straight to the code that changes the
 * table. The border, diagonal, edge-moving and erasing commands go to free functions of the same
 * name, and the selection goes to the table itself. Nothing is checked, stored or recorded here,
 * so a change takes effect before the call returns.
 */
#include "shape/table/tableactor.h"

#include "shape/table/cellborders.h"
#include "shape/table/edit/tablemerge.h"
#include "shape/table/edit/tableresize.h"

namespace Qel::Shape::Table {

void TableActorImpl::SetCellDiagonal(Table& table, uint32_t row, uint32_t column,
                                     const Memory::UniquePtr<Pen>& pen, bool downward)
{
    // The full qualification is needed: an unqualified name would find this member first, and the
    // call would recurse without end.
    Qel::Shape::Table::SetCellDiagonal(table, row, column, pen, downward);
}

void TableActorImpl::DrawTableLine(Table& table, uint32_t index, uint32_t firstPosition,
                                   uint32_t secondPosition, bool onBoundary, float offset, bool rowLine,
                                   bool leadingEdge, const Memory::UniquePtr<Pen>& pen)
{
    Qel::Shape::Table::DrawTableLine(table, index, firstPosition, secondPosition, onBoundary, offset, rowLine,
                                     leadingEdge, pen);
}

void TableActorImpl::MoveTableLeftEdge(Table& table, float distance)
{
    Qel::Shape::Table::MoveTableLeftEdge(table, distance);
}

void TableActorImpl::MoveTableTopEdge(Table& table, float distance)
{
    Qel::Shape::Table::MoveTableTopEdge(table, distance);
}

void TableActorImpl::MoveColumnBorder(Table& table, uint32_t row, uint32_t column, float distance, float snap)
{
    // The free function takes the column first and the row after the table; both are uint32_t, so
    // swapping them would still compile.
    Qel::Shape::Table::MoveColumnBorder(column, table, row, distance, snap);
}

void TableActorImpl::MoveRowBorder(Table& table, uint32_t row, uint32_t column, float distance, float snap)
{
    Qel::Shape::Table::MoveRowBorder(row, table, column, distance, snap);
}

void TableActorImpl::SetCellSelection(Table& table, const CellSelection& selection)
{
    table.SetCellSelection(selection);
}

void TableActorImpl::EraseTableLine(int kind, uint32_t firstPosition, Table& table, uint32_t index,
                                    uint32_t lastPosition, bool leadingEdge)
{
    Qel::Shape::Table::EraseTableLine(kind, firstPosition, table, index, lastPosition, leadingEdge);
}

} // namespace Qel::Shape::Table
