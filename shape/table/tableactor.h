// The table actor: every change the table editor and its trackers make to a
// table goes through one, made fresh for each gesture by the table engine's
// actor factory. The library's actor performs the change directly; an
// application installs a factory of its own to record undo steps.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/type/uncopyable.h"
#include "shape/editor/insertactor.h"
#include "shape/table/table.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape::Table {

// The list of entries an actor works on (not owned by the actor).
using TableActorEntries = std::vector<void*>;

class TableActor : public Editor::InsertActor
{
public:
    virtual void SetCellDiagonal(Table& table, uint32_t row, uint32_t column,
                                 const Memory::UniquePtr<Pen>& pen, bool downward) = 0;
    // The pen tool's line (see DrawTableLine).
    virtual void DrawTableLine(Table& table, uint32_t index, uint32_t firstPosition, uint32_t secondPosition,
                               bool onBoundary, float offset, bool rowLine, bool leadingEdge,
                               const Memory::UniquePtr<Pen>& pen) = 0;
    // Distances in document units along the reading direction (vertical
    // lines) or downwards (horizontal ones).
    virtual void MoveTableLeftEdge(Table& table, float distance) = 0;
    virtual void MoveTableTopEdge(Table& table, float distance) = 0;
    virtual void MoveColumnBorder(Table& table, uint32_t row, uint32_t column, float distance,
                                  float snap) = 0;
    virtual void MoveRowBorder(Table& table, uint32_t row, uint32_t column, float distance, float snap) = 0;
    virtual void SetCellSelection(Table& table, const CellSelection& selection) = 0;
    // The eraser (see EraseTableLine).
    virtual void EraseTableLine(int kind, uint32_t firstPosition, Table& table, uint32_t index,
                                uint32_t lastPosition, bool leadingEdge) = 0;
    // The table editor hands the table one cell (the editor, the table, the
    // cell's row and column).
    virtual void PasteAt(void* source, Table& table, uint32_t row, uint32_t column) = 0;
};

// Performs every change directly on the table.
class TableActorImpl final : public TableActor
{
public:
    explicit TableActorImpl(const TableActorEntries* entries) : m_entries(entries) {}

    int GetEntryCount() const override { return m_entries ? int(m_entries->size()) : 0; }
    void InsertForm(const Memory::SharePtr<Form>&) override {}
    void SetCellDiagonal(Table& table, uint32_t row, uint32_t column, const Memory::UniquePtr<Pen>& pen,
                         bool downward) override;
    void DrawTableLine(Table& table, uint32_t index, uint32_t firstPosition, uint32_t secondPosition,
                       bool onBoundary, float offset, bool rowLine, bool leadingEdge,
                       const Memory::UniquePtr<Pen>& pen) override;
    void MoveTableLeftEdge(Table& table, float distance) override;
    void MoveTableTopEdge(Table& table, float distance) override;
    void MoveColumnBorder(Table& table, uint32_t row, uint32_t column, float distance, float snap) override;
    void MoveRowBorder(Table& table, uint32_t row, uint32_t column, float distance, float snap) override;
    void SetCellSelection(Table& table, const CellSelection& selection) override;
    void EraseTableLine(int kind, uint32_t firstPosition, Table& table, uint32_t index, uint32_t lastPosition,
                        bool leadingEdge) override;
    void PasteAt(void*, Table&, uint32_t, uint32_t) override {}

private:
    const TableActorEntries* m_entries;
};

class TableActorFactory : Qel::Type::Uncopyable
{
public:
    virtual ~TableActorFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<TableActor> CreateActor(const TableActorEntries* entries)
    {
        return std::make_unique<TableActorImpl>(entries);
    }
};

} // namespace Qel::Shape::Table
