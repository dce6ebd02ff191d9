// The drags of the table editor: a cell selection that follows the pointer,
// selected cells carried to a drop site, and a grid line moved to resize
// rows or columns. Each changes the table only through its table actor.
#pragma once

#include "shape/editor/dropsite.h"
#include "shape/editor/editorviewsite.h"
#include "shape/editor/tracker.h"
#include "shape/table/tableactor.h"
#include "shape/table/tablehittest.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class Form;
}

namespace Qel::Shape::Table {

// Table cursor indexes (the table engine's cursor list).
enum TableCursorIndex : int
{
    kTableCursorText = 0,
    kTableCursorCell = 1,
    kTableCursorRowLine = 2,
    kTableCursorColumnLine = 3,
    kTableCursorDropMove = 5,
    kTableCursorDropCopy = 6,
    kTableCursorNoDrop = 7,
};

using TableActorPtr = std::shared_ptr<TableActor>;

// What the three drags share: the press and current points, the table and
// the view site; the modal loop between the site's modal brackets.
class TableTracker : public Tracker, public Editor::TrackerMessageListener
{
public:
    TableTracker(PointF press, Table& table, EditorViewSite& site)
        : m_start(press), m_current(press), m_table(table), m_site(site)
    {}

    // The table engine's cursor at the tracker's cursor index.
    Memory::SharedCursor GetCursor() override;
    int* GetState() override { return nullptr; }
    PointF GetStartPoint() const { return m_start; }
    virtual int GetCursorIndex() = 0;
    bool Track(Render::Surface& surface, PointF point) override;
    bool DrawFeedback(Render::Surface&) override { return false; }
    bool OnIdle() override { return true; }
    bool OnKeyDown() override { return false; }
    bool OnKeyUp() override { return false; }

protected:
    PointF m_start;
    PointF m_current;
    Table& m_table;
    EditorViewSite& m_site;
};

class CellSelectionTracker final : public TableTracker
{
public:
    // Stores the selection from the anchor to the current corner at once.
    CellSelectionTracker(PointF press, Table& table, EditorViewSite& site, TableActorPtr actor,
                         uint32_t anchorRow, uint32_t anchorColumn, uint32_t currentRow,
                         uint32_t currentColumn);

    int GetCursorIndex() override { return kTableCursorCell; }
    OptRectF GetInvalidRect() override;
    void Apply() override {}
    bool OnMouseMove(Render::Surface& surface, PointF point) override;

private:
    TableActorPtr m_actor;
    std::vector<float> m_columnEdges;
    std::vector<float> m_rowEdges;
};

// Where dragged cells would land: a position in the table of a form.
class CellDropPos : public DropPos
{
public:
    CellDropPos(Form* form, uint32_t row, uint32_t column) : form(form), row(row), column(column) {}
    bool HasTarget() const { return form != nullptr; }

    Form* form;
    uint32_t row;
    uint32_t column;
};

// The dragged cells: the source table's selection.
class CellDragPos : public DragPos
{
public:
    CellDragPos(void* context, Table* source) : dropContext(context), source(source) {}

    void* dropContext;
    Table* source;
};

class CellMoveTracker final : public TableTracker
{
public:
    CellMoveTracker(PointF press, Table& table, EditorViewSite& site, TableActorPtr actor)
        : TableTracker(press, table, site), m_actor(std::move(actor))
    {}

    int GetCursorIndex() override;
    OptRectF GetInvalidRect() override;
    // The drop: moves, or copies with Ctrl held.
    void Apply() override;
    // Finds the registered drop site under the pointer and the drop position there.
    bool OnMouseMove(Render::Surface& surface, PointF point) override;
    void FindDropTarget(PointF point);

    DropSite* GetDropSite() const { return m_dropSite; }
    const CellDropPos* GetDropPos() const { return m_dropPos.get(); }

private:
    DropSite* m_dropSite = nullptr;
    std::unique_ptr<CellDropPos> m_dropPos;
    TableActorPtr m_actor;
};

// A grid line dragged to a new place: an inner row or column boundary
// segment (the one after the row or column at the position), or the table's
// left or top edge (outer).
class BorderMoveTracker final : public TableTracker
{
public:
    BorderMoveTracker(PointF press, Table& table, EditorViewSite& site, TableActorPtr actor, uint32_t row,
                      uint32_t column, bool vertical, bool outer);

    int GetCursorIndex() override { return m_vertical ? kTableCursorColumnLine : kTableCursorRowLine; }
    bool Track(Render::Surface& surface, PointF point) override;
    // A dashed blue line two pixels wide.
    bool DrawFeedback(Render::Surface& surface) override;
    OptRectF GetInvalidRect() override;
    void Apply() override;
    bool OnMouseMove(Render::Surface& surface, PointF point) override;
    bool OnKeyDown() override;
    bool OnKeyUp() override;

    // Recomputes the feedback line for the current point.
    bool MoveLine();
    // The feedback line's position across the line's direction.
    float GetLinePosition() const { return m_vertical ? m_lineStart.x : m_lineStart.y; }
    bool IsVisible() const { return m_visible; }

private:
    void Recompute();
    // Snaps the coordinate across the line to the view's snap targets
    // unless Alt is held.
    float Snap(float coordinate) const;

    TableActorPtr m_actor;
    uint32_t m_row;
    uint32_t m_column;
    bool m_vertical;
    bool m_outer;
    std::vector<float> m_edges;
    float m_feedbackWidth;
    PointF m_lineStart;
    PointF m_lineEnd;
    bool m_visible = false;
};

} // namespace Qel::Shape::Table
