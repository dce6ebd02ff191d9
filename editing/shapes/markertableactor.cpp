/*
 * Routes the table editor's gestures to the active document's marker. CZorTableActorFactory asks
 * the engine site for the active marker and builds a CZorTableActor over that marker's
 * MarkerTableOperations; the actor holds no table state and forwards its calls to that object. The
 * edits that change a table's lines, edges or grid go through Guarded, which checks the selection,
 * records the undo step and then lets a plain TableActorImpl change the table. Cell selection and
 * form insertion bypass Guarded: they record no step here and either use the shape handler or set
 * the table's selection directly.
 */
#include "editing/shapes/markertableactor.h"

#include "document/pages/baseslide.h"
#include "editing/services/markeredits.h"
#include "editing/services/selectionqueries.h"
#include "editing/services/textformatops.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/markersite.h"
#include "shape/form/forms.h"
#include "shape/table/table.h"

namespace ZorMarkerTableActor {

// Undo kinds and descriptions of the actor's edits.
constexpr int kPenEdit = 61;
constexpr unsigned kPenEditText = 13066;
constexpr int kBorderMove = 62;
constexpr unsigned kBorderMoveText = 13067;
constexpr int kGridEdit = 63;
constexpr unsigned kGridEditText = 13068;

// The selected table when the selection is exactly one table.
Qel::Shape::Table::Table* SelectedTable(IZorMarkerEdits* marker)
{
    // This check has to come first: it is what makes the form at index 0 the one selected table.
    if (!IsSingleTableSelected(marker)) return nullptr;
    IZorShapeScan* scan = GetSelectionScan(marker);
    return scan ? Qel::Shape::Table::TableFromForm(scan->GetFormAt(0)) : nullptr;
}

} // namespace ZorMarkerTableActor

int MarkerTableOperations::GetFormCount() const
{
    CZorBaseSlide* page = m_marker ? m_marker->EditedPage() : nullptr;
    return page ? int(page->GetContent().GetForms().GetCount()) : 0;
}

// Frames one table edit; the order inside matters. The checks run before anything is opened, so a
// refused edit leaves no step and no refresh. The table is recorded before edit runs, since the
// undo step needs the state from before the change. The modified flag, the end of the edit area
// and the autosave timer follow once the table has its new state.
template <class Edit>
int MarkerTableOperations::Guarded(Qel::Shape::Table::Table& table, int code, unsigned description,
                                   Edit&& edit)
{
    // A missing marker gives the same code as a selection that is not exactly one table.
    if (!m_marker || !IsSingleTableSelected(m_marker)) return 1;
    // The step keeps the selected table: an edit of any other would not be
    // taken back.
    if (ZorMarkerTableActor::SelectedTable(m_marker) != &table || !m_marker->EditedPage()) return 10;
    ShapeEditArea area;
    BeginShapeEdit(area, m_marker, 0);
    // Without a recorder the edit still runs, but it leaves no undo step.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder()) recorder->RecordTable(code, description);
    // The plain actor changes the table itself. A CZorTableActor here would call back into
    // MarkerTableOperations and so into Guarded again without end.
    Qel::Shape::Table::TableActorImpl direct(nullptr);
    edit(direct);
    m_marker->SetModified(1);
    EndShapeEdit(area);
    // Restarted after the edit, so the idle time counts from this change.
    if (IZorAutoSaveManager* autosave = m_marker->GetAutoSaveManager()) autosave->RestartIdleTimer();
    return 0;
}

int MarkerTableOperations::EditCellPen(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                       const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen, bool downward)
{
    using namespace ZorMarkerTableActor;
    // The lambda may capture its arguments by reference because Guarded runs it before returning
    // and does not keep it.
    return Guarded(table, kPenEdit, kPenEditText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.SetCellDiagonal(table, row, column, pen, downward);
    });
}

int MarkerTableOperations::DrawBorderLine(Qel::Shape::Table::Table& table, uint32_t index,
                                          uint32_t firstPosition, uint32_t secondPosition, bool onBoundary,
                                          float offset, bool rowLine, bool leadingEdge,
                                          const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen)
{
    using namespace ZorMarkerTableActor;
    // Border lines share the undo kind and description of the cell diagonals, so both appear as
    // the same sort of step.
    return Guarded(table, kPenEdit, kPenEditText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.DrawTableLine(table, index, firstPosition, secondPosition, onBoundary, offset, rowLine,
                             leadingEdge, pen);
    });
}

int MarkerTableOperations::MoveLeftEdge(Qel::Shape::Table::Table& table, float distance)
{
    using namespace ZorMarkerTableActor;
    // The four border and edge moves use one undo kind; the edge moves take only a distance, the
    // inner borders also a cell and a snap value.
    return Guarded(table, kBorderMove, kBorderMoveText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.MoveTableLeftEdge(table, distance);
    });
}

int MarkerTableOperations::MoveTopEdge(Qel::Shape::Table::Table& table, float distance)
{
    using namespace ZorMarkerTableActor;
    return Guarded(table, kBorderMove, kBorderMoveText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.MoveTableTopEdge(table, distance);
    });
}

int MarkerTableOperations::MoveColumnBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                            float distance, float snap)
{
    using namespace ZorMarkerTableActor;
    return Guarded(table, kBorderMove, kBorderMoveText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.MoveColumnBorder(table, row, column, distance, snap);
    });
}

int MarkerTableOperations::MoveRowBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                         float distance, float snap)
{
    using namespace ZorMarkerTableActor;
    return Guarded(table, kBorderMove, kBorderMoveText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.MoveRowBorder(table, row, column, distance, snap);
    });
}

int MarkerTableOperations::EditGrid(int kind, uint32_t firstPosition, Qel::Shape::Table::Table& table,
                                    uint32_t index, uint32_t lastPosition, bool leadingEdge)
{
    using namespace ZorMarkerTableActor;
    // The arguments keep the order of EraseTableLine, with the table in third place; four of them
    // are plain integers, so a swap would still compile.
    return Guarded(table, kGridEdit, kGridEditText, [&](Qel::Shape::Table::TableActorImpl& direct) {
        direct.EraseTableLine(kind, firstPosition, table, index, lastPosition, leadingEdge);
    });
}

int MarkerTableOperations::SetCellSelection(Qel::Shape::Table::Table& table,
                                            const Qel::Shape::Table::CellSelection& selection)
{
    // Guarded's selection check is not made here: the table's address goes to the handler, and its
    // code is handed back.
    if (!m_marker) return 1;
    CZorShapeHandler* handler = m_marker->GetShapeHandler();
    const int result = handler ? handler->SetTableCellSelection(&table, selection) : 1;
    // The site is notified whatever the handler answered, even when there is no handler and the
    // result is 1.
    m_marker->NotifySite();
    return result;
}

int MarkerTableOperations::InsertForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form)
{
    CZorShapeHandler* handler = m_marker ? m_marker->GetShapeHandler() : nullptr;
    // Covers a missing marker too, because handler is then null. Past this point the result is the
    // handler's own.
    if (!handler || form.IsEmpty()) return 10;
    return handler->InsertShapeOnCurrentPage(form, 1, 1);
}

void MarkerTableOperations::RuzuCell(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column)
{
    // The indices are unsigned, so the upper bounds are enough. A table of 3 rows takes rows 0 to
    // 2, and a table without rows or columns takes none.
    if (row >= table.GetRowCount() || column >= table.GetColumnCount()) return;
    // Both corners are the same cell, which makes the range one cell large. It is set on the table
    // directly, so it also works without a marker.
    table.SetCellSelection(Qel::Shape::Table::CellSelection::Between(row, column, row, column));
    if (m_marker) m_marker->NotifySite();
}

int CZorTableActor::GetEntryCount() const
{
    return m_operations ? m_operations->GetFormCount() : 0;
}

void CZorTableActor::SetCellDiagonal(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                     const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen, bool downward)
{
    // The actor interface returns nothing, so the code of a refused edit ends here; the same holds
    // for the other forwarding methods below.
    if (m_operations) m_operations->EditCellPen(table, row, column, pen, downward);
}

void CZorTableActor::DrawTableLine(Qel::Shape::Table::Table& table, uint32_t index, uint32_t firstPosition,
                                   uint32_t secondPosition, bool onBoundary, float offset, bool rowLine,
                                   bool leadingEdge, const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen)
{
    if (m_operations)
        m_operations->DrawBorderLine(table, index, firstPosition, secondPosition, onBoundary, offset, rowLine,
                                     leadingEdge, pen);
}

void CZorTableActor::MoveTableLeftEdge(Qel::Shape::Table::Table& table, float distance)
{
    if (m_operations) m_operations->MoveLeftEdge(table, distance);
}

void CZorTableActor::MoveTableTopEdge(Qel::Shape::Table::Table& table, float distance)
{
    if (m_operations) m_operations->MoveTopEdge(table, distance);
}

void CZorTableActor::MoveColumnBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                      float distance, float snap)
{
    if (m_operations) m_operations->MoveColumnBorder(table, row, column, distance, snap);
}

void CZorTableActor::MoveRowBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                                   float distance, float snap)
{
    if (m_operations) m_operations->MoveRowBorder(table, row, column, distance, snap);
}

void CZorTableActor::SetCellSelection(Qel::Shape::Table::Table& table,
                                      const Qel::Shape::Table::CellSelection& selection)
{
    if (m_operations) m_operations->SetCellSelection(table, selection);
}

void CZorTableActor::EraseTableLine(int kind, uint32_t firstPosition, Qel::Shape::Table::Table& table,
                                    uint32_t index, uint32_t lastPosition, bool leadingEdge)
{
    if (m_operations) m_operations->EditGrid(kind, firstPosition, table, index, lastPosition, leadingEdge);
}

std::unique_ptr<Qel::Shape::Table::TableActor>
CZorTableActorFactory::CreateActor(const Qel::Shape::Table::TableActorEntries*)
{
    IZorMarker* active = m_site ? m_site->GetActiveMarker() : nullptr;
    // MarkerEdits receives null when there is no site or no active marker; the check after it
    // covers both cases.
    auto* marker = MarkerEdits(active);
    if (!marker) return nullptr;
    // Each call makes a new actor, but actors of the same marker share its one operations object.
    // An actor must not be used after that marker is gone.
    return std::make_unique<CZorTableActor>(marker->GetTableOperations());
}

void CZorTableActor::InsertForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form)
{
    if (m_operations) m_operations->InsertForm(form);
}

void CZorTableActor::PasteAt(void*, Qel::Shape::Table::Table& table, uint32_t row, uint32_t column)
{
    // Only the cell selection moves here; RuzuCell ignores a position outside the table.
    if (m_operations) m_operations->RuzuCell(table, row, column);
}
