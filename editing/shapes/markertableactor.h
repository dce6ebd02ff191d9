// The presentation's table actor: the table editor's gestures (pens, border
// lines, edge and border moves, cell selection, the eraser) run through the
// marker of the active document, so that each edit is checked against the
// selection, recorded as one undo step and followed by a refresh. The
// factory is installed in the table engine at start-up and finds the marker
// through the engine site's active document.
#pragma once

#include "shape/table/tableactor.h"

#include <memory>

class IZorMarkerEdits;
class IZorEngineSite;

// The marker's table edits (made by the marker on first request).
class MarkerTableOperations
{
public:
    explicit MarkerTableOperations(IZorMarkerEdits* marker) : m_marker(marker) {}

    IZorMarkerEdits* GetMarker() const { return m_marker; }
    // The forms of the page the marker edits; 0 without a page.
    int GetFormCount() const;

    // Each guarded edit answers 1 when the selection does not hold exactly
    // one table, 10 when the table is not the selected one (or no page is
    // edited) and 0 when it ran: the table is recorded first (undo kind and
    // description id), and the views and the autosave timer follow after.
    int EditCellPen(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                    const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen, bool downward);
    int DrawBorderLine(Qel::Shape::Table::Table& table, uint32_t index, uint32_t firstPosition,
                       uint32_t secondPosition, bool onBoundary, float offset, bool rowLine, bool leadingEdge,
                       const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen);
    int MoveLeftEdge(Qel::Shape::Table::Table& table, float distance);
    int MoveTopEdge(Qel::Shape::Table::Table& table, float distance);
    int MoveColumnBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column, float distance,
                         float snap);
    int MoveRowBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column, float distance,
                      float snap);
    int EditGrid(int kind, uint32_t firstPosition, Qel::Shape::Table::Table& table, uint32_t index,
                 uint32_t lastPosition, bool leadingEdge);
    // Not an undo step: the selected table's cell selection, then a refresh.
    int SetCellSelection(Qel::Shape::Table::Table& table, const Qel::Shape::Table::CellSelection& selection);
    // A form the table editor made goes onto the current page through the
    // shape handler (one undo step, the form selected); the handler's code.
    int InsertForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // The table takes a selection of the one cell at the row and column
    // (valid and active); the views follow. Not an undo step.
    void RuzuCell(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column);

private:
    template <class Edit>
    int Guarded(Qel::Shape::Table::Table& table, int code, unsigned description, Edit&& edit);

    IZorMarkerEdits* m_marker; // not owned: the marker owns this object
};

class CZorTableActor final : public Qel::Shape::Table::TableActor
{
public:
    explicit CZorTableActor(MarkerTableOperations* operations) : m_operations(operations) {}

    int GetEntryCount() const override;
    // The form goes onto the current page, selected, as one undo step.
    void InsertForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form) override;
    void SetCellDiagonal(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column,
                         const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen, bool downward) override;
    void DrawTableLine(Qel::Shape::Table::Table& table, uint32_t index, uint32_t firstPosition,
                       uint32_t secondPosition, bool onBoundary, float offset, bool rowLine, bool leadingEdge,
                       const Qel::Memory::UniquePtr<Qel::Shape::Pen>& pen) override;
    void MoveTableLeftEdge(Qel::Shape::Table::Table& table, float distance) override;
    void MoveTableTopEdge(Qel::Shape::Table::Table& table, float distance) override;
    void MoveColumnBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column, float distance,
                          float snap) override;
    void MoveRowBorder(Qel::Shape::Table::Table& table, uint32_t row, uint32_t column, float distance,
                       float snap) override;
    void SetCellSelection(Qel::Shape::Table::Table& table,
                          const Qel::Shape::Table::CellSelection& selection) override;
    void EraseTableLine(int kind, uint32_t firstPosition, Qel::Shape::Table::Table& table, uint32_t index,
                        uint32_t lastPosition, bool leadingEdge) override;
    // The table's one cell at the row and column (RuzuCell).
    void PasteAt(void* source, Qel::Shape::Table::Table& table, uint32_t row, uint32_t column) override;

    MarkerTableOperations* GetOperations() const { return m_operations; }

private:
    MarkerTableOperations* m_operations; // not owned: the marker's
};

class CZorTableActorFactory final : public Qel::Shape::Table::TableActorFactory
{
public:
    explicit CZorTableActorFactory(IZorEngineSite* site) : m_site(site) {}

    // An actor over the active document's marker; null while no document is
    // active (the editor then changes nothing).
    std::unique_ptr<Qel::Shape::Table::TableActor>
    CreateActor(const Qel::Shape::Table::TableActorEntries* entries) override;

private:
    IZorEngineSite* m_site; // not owned
};
