// The view's side of the table editor. When the marker's selection is one
// table, the host asks the table for its editor and keeps it; pointer and key
// events (points in document units) go to it, and what the editor asks of a
// view (repainting, the zoom, the modifier keys, the modal state of a drag)
// the host answers through the marker. A change of the selection to another
// table makes a new editor; a selection that holds no single table drops it.
// The editor's changes reach the table through the table actor the
// application installed, so each gesture is one undo step of the marker.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "shape/editor/editorviewsite.h"

#include <functional>
#include <memory>

class CZorMarker;

namespace Qel::Shape {
class Form;
namespace Render {
class Surface;
}
namespace Table {
class Table;
class TableEditor;
} // namespace Table
} // namespace Qel::Shape

class ZorTableEditorHost final : public Qel::Shape::EditorViewSite
{
public:
    explicit ZorTableEditorHost(CZorMarker& marker);
    ~ZorTableEditorHost() override;
    ZorTableEditorHost(const ZorTableEditorHost&) = delete;
    ZorTableEditorHost& operator=(const ZorTableEditorHost&) = delete;

    // The editor of the selection's table (made when the selection first
    // holds it); null when the selection is not one table.
    Qel::Shape::Table::TableEditor* Editor();

    // Pointer and key events; false when no table is edited or the editor
    // did not take the event.
    bool PointerDown(Qel::Shape::PointF point);
    bool PointerMove(Qel::Shape::PointF point, bool buttonDown);
    bool PointerUp();
    bool KeyDown(int virtualKey);
    // The table cursor for the point (the editor's cursor index), -1 when no
    // table is edited.
    int CursorAt(Qel::Shape::PointF point);
    // The pointer shape the view shows at the point (over a cell's text the
    // cursor of the cell's contents); empty when no table is edited.
    Qel::Memory::SharedCursor CursorShapeAt(Qel::Shape::PointF point);

    // The zoom of the view the events come from (1: 100 %).
    void SetZoom(float zoom) { m_zoom = zoom > 0 ? zoom : 1; }
    // How the host gives document points to the screen (default: 96 pixels
    // per inch at the zoom) and which modifier keys are held (default: the
    // keyboard's state).
    void SetScreenMapping(std::function<POINT(Qel::Shape::PointF)> map) { m_toScreen = std::move(map); }
    void SetKeyState(std::function<bool(int)> isDown) { m_isKeyDown = std::move(isDown); }

    // EditorViewSite
    void Invalidate(const Qel::Shape::OptRectF& rect, int flags) override;
    void BeginModalTracking() override { ++m_modal; }
    void EndModalTracking() override { m_modal = m_modal > 0 ? m_modal - 1 : 0; }
    float GetZoom() const override { return m_zoom; }
    void* GetDropContext() override { return nullptr; }
    POINT ToScreen(Qel::Shape::PointF point) const override;
    bool IsKeyDown(int virtualKey) const override;

    // Whether a drag of the editor is running.
    bool IsTracking() const { return m_modal > 0; }

private:
    Qel::Shape::Table::Table* SelectedTable() const;

    CZorMarker& m_marker;
    Qel::Shape::Table::Table* m_table = nullptr; // the edited table (the editor's)
    std::unique_ptr<Qel::Shape::Table::TableEditor> m_editor;
    std::unique_ptr<Qel::Shape::Render::Surface> m_surface; // the trackers' drawing target
    float m_zoom = 1;
    int m_modal = 0;
    std::function<POINT(Qel::Shape::PointF)> m_toScreen;
    std::function<bool(int)> m_isKeyDown;
};
