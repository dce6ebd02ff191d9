/*
 * Passes pointer and key events to the editor of the one selected table and answers what that
 * editor asks of its view. Each event first compares the current selection with the cached table,
 * so a changed selection swaps the editor at the next event rather than at once. While a drag is
 * tracked, the editor it began in stays in place whatever the selection says.
 */
#include "editing/marker/tableeditorhost.h"

#include "editing/marker/marker.h"
#include "formats/marker/markersite.h"
#include "shape/render/surface.h"
#include "shape/table/table.h"
#include "shape/table/tableeditor.h"

#include <cmath>

ZorTableEditorHost::ZorTableEditorHost(CZorMarker& marker) : m_marker(marker) {}

ZorTableEditorHost::~ZorTableEditorHost() = default;

Qel::Shape::Table::Table* ZorTableEditorHost::SelectedTable() const
{
    IZorShapeScan* selection = m_marker.GetSelection();
    if (!selection || selection->GetCount() != 1) return nullptr;
    return Qel::Shape::Table::TableFromForm(selection->GetFormAt(0));
}

Qel::Shape::Table::TableEditor* ZorTableEditorHost::Editor()
{
    Qel::Shape::Table::Table* table = SelectedTable();
    if (table != m_table || !m_editor) {
        // A drag in progress belongs to the editor it started in.
        if (m_modal > 0 && m_editor) return m_editor.get();
        // The old editor is destroyed before the table creates its successor, so two editors never
        // use this host as their site at once.
        m_editor.reset();
        m_table = table;
        if (table) m_editor = table->CreateEditor(*this);
        if (!m_editor) m_table = nullptr;
    }
    return m_editor.get();
}

bool ZorTableEditorHost::PointerDown(Qel::Shape::PointF point)
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    if (!editor) return false;
    if (!m_surface)
        m_surface = std::make_unique<Qel::Shape::Render::Surface>(Qel::Shape::Render::SizeI{8, 8});
    // The hit test comes first so that the press is handled for this very point, even if no move
    // came before it.
    editor->HitTest(point);
    return editor->OnLButtonDown(*m_surface, point);
}

bool ZorTableEditorHost::PointerMove(Qel::Shape::PointF point, bool buttonDown)
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    if (!editor) return false;
    if (!m_surface)
        m_surface = std::make_unique<Qel::Shape::Render::Surface>(Qel::Shape::Render::SizeI{8, 8});
    // With the button down the earlier hit is left alone, so a drag keeps what it took hold of
    // while the pointer crosses other parts.
    if (!buttonDown) editor->HitTest(point);
    return editor->OnMouseMove(*m_surface, point, buttonDown);
}

bool ZorTableEditorHost::PointerUp()
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    return editor && editor->OnLButtonUp();
}

bool ZorTableEditorHost::KeyDown(int virtualKey)
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    return editor && editor->OnKeyDown(virtualKey);
}

int ZorTableEditorHost::CursorAt(Qel::Shape::PointF point)
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    if (!editor) return -1;
    editor->HitTest(point);
    return editor->GetCursorIndex();
}

Qel::Memory::SharedCursor ZorTableEditorHost::CursorShapeAt(Qel::Shape::PointF point)
{
    Qel::Shape::Table::TableEditor* editor = Editor();
    if (!editor) return Qel::Memory::SharedCursor();
    editor->HitTest(point);
    return editor->GetCursor();
}

void ZorTableEditorHost::Invalidate(const Qel::Shape::OptRectF& rect, int)
{
    // The editing views (kinds 1 and 3 to 6) repaint the area.
    IZorMarkerSite* site = m_marker.GetSite();
    if (!site) return;
    const Qel::Shape::OptRectF* area = rect.valid ? &rect : nullptr;
    for (IZorView* view = site->GetFirstView(); view; view = site->GetNextView(view)) {
        const int kind = view->GetViewKind();
        if (kind == 1 || (kind >= 3 && kind <= 6)) view->Update(6, area);
    }
}

POINT ZorTableEditorHost::ToScreen(Qel::Shape::PointF point) const
{
    if (m_toScreen) return m_toScreen(point);
    // Document units are EMU: 914400 to the inch, 96 pixels to the inch.
    constexpr double kUnitsPerPixel = 914400.0 / 96.0;
    // One pixel is 9525 units: x = 95250 gives 10 at zoom 1 and 15 at zoom 1.5. Values round to
    // the nearest pixel, and no scroll offset or window origin is added, so a host that needs them
    // sets its own mapping.
    return POINT{LONG(std::lround(point.x / kUnitsPerPixel * m_zoom)),
                 LONG(std::lround(point.y / kUnitsPerPixel * m_zoom))};
}

bool ZorTableEditorHost::IsKeyDown(int virtualKey) const
{
    if (m_isKeyDown) return m_isKeyDown(virtualKey);
    return EditorViewSite::IsKeyDown(virtualKey);
}
