/*
 * Collects pointer input into freehand strokes held in page pixels and draws them, opaque pens
 * through cairo and highlighters through a masking GDI pen. A press empties and restarts the local
 * stroke, moves append points and invalidate just the new segment, and the release hands a copy to
 * the current page, or to the mode's own list when no page takes it. Press, moves and release are
 * also mirrored through the view, and mirrored events coming in build a second stroke in the same
 * way but never store it. The view pointer becomes null once the view is gone, so the handlers
 * test it before using it.
 */
#include "ruzu/modes/inkstateeditor.h"

#include "commands/ruzuactionids.h"
#include "platform/gdiplus/gdi.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace Stsa {

namespace RuzuInkImpl {

// Both drawing paths place points through this one rounding, so a point lands on the same device
// pixel whichever pen draws it. The offset is added before scaling: page 10 with offset 2.5 at
// zoom 2 gives 25.
LONG DeviceOf(LONG page, float offset, float zoom)
{
    return LONG(std::lround(zoom * (float(page) + offset)));
}

} // namespace RuzuInkImpl

bool CZorRuzuInk::IsOpaque() const
{
    // Compared as a byte, so an alpha just below 1 can still count as opaque: 0.999 gives 254.7
    // and rounds to 255, while 0.99 gives 252 and draws as a highlighter.
    return std::lround(std::clamp(m_alpha, 0.0f, 1.0f) * 255.0f) == 255;
}

// Only a repeat of the last point is dropped; a stroke may cross an earlier point again. Callers
// use the result to tell whether there is a new segment to repaint.
bool CZorRuzuInk::AddPoint(POINT point)
{
    if (!m_points.empty() && m_points.back().x == point.x && m_points.back().y == point.y) return false;
    m_points.push_back(point);
    return true;
}

// Leaves the output untouched when the stroke is empty, and accepts null from a caller that only
// wants to know whether a point exists.
bool CZorRuzuInk::LastPoint(POINT* point) const
{
    if (m_points.empty()) return false;
    if (point) *point = m_points.back();
    return true;
}

RECT CZorRuzuInk::GetBounds() const
{
    if (m_points.empty()) return RECT{};
    RECT box{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const POINT& p : m_points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // The pen's round ends reach half its width past the points.
    const LONG half = (std::max(m_width, 1) + 1) / 2 + 1;
    // Width 3 gives a margin of 4 / 2 + 1 = 3, so a single point at (10, 10) has the bounds (7, 7)
    // to (13, 13).
    return RECT{box.left - half, box.top - half, box.right + half, box.bottom + half};
}

void CZorRuzuInk::Draw(Qel::Shape::Surface& surface, int inkVisible)
{
    if (!inkVisible || m_points.empty()) return;
    DrawLine(m_points.data(), m_points.size(), surface);
}

void CZorRuzuInk::DrawSegment(POINT from, POINT to, Qel::Shape::Surface& surface) const
{
    const POINT points[2] = {from, to};
    DrawLine(points, 2, surface);
}

void CZorRuzuInk::DrawLine(const POINT* points, size_t count, Qel::Shape::Surface& surface) const
{
    using namespace RuzuInkImpl;
    // A single point draws nothing, which is why FinishClick adds a second one to a plain click.
    if (count < 2) return;
    HDC dc = surface.GetDC();
    cairo_t* cr = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    if (!cr) {
        // The DC was obtained even though it has no cairo context, so it has to go back on this
        // path too.
        if (dc) surface.ReleaseDC(dc);
        return;
    }
    // A zoom of zero would collapse all points onto the device origin, so it is taken as 1.
    const float zoom = surface.GetZoom() == 0.0f ? 1.0f : surface.GetZoom();
    const Qel::Shape::PointF offset = surface.GetOffset();
    const int width = std::max(1, ScaleAndRound(m_width, zoom));
    if (!IsOpaque()) {
        // A highlighter: a geometric pen that keeps of each pixel under it
        // the bits its colour has, so that what lies below stays visible.
        HPEN pen = CreatePen(PS_SOLID, width, m_color);
        const HGDIOBJ previousPen = SelectObject(dc, pen);
        // The mask combines pen and pixel with a bitwise AND: a red pen over grey (128, 128, 128)
        // leaves (128, 0, 0). Repeating the AND changes nothing, so a highlighter stroke that
        // crosses itself does not get darker there.
        const int previousRop = SetROP2(dc, R2_MASKPEN);
        MoveToEx(dc, int(DeviceOf(points[0].x, offset.x, zoom)), int(DeviceOf(points[0].y, offset.y, zoom)),
                 nullptr);
        for (size_t i = 1; i < count; ++i)
            LineTo(dc, int(DeviceOf(points[i].x, offset.x, zoom)),
                   int(DeviceOf(points[i].y, offset.y, zoom)));
        // The raster operation and the old pen go back before the delete, since a pen must not be
        // deleted while it is selected into a DC.
        SetROP2(dc, previousRop);
        if (previousPen) SelectObject(dc, previousPen);
        DeleteObject(pen);
        surface.ReleaseDC(dc);
        return;
    }
    cairo_save(cr);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF becomes (1, 0, 0) here.
    cairo_set_source_rgb(cr, double(m_color & 0xFF) / 255.0, double((m_color >> 8) & 0xFF) / 255.0,
                         double((m_color >> 16) & 0xFF) / 255.0);
    cairo_set_line_width(cr, double(width));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // cairo_save does not cover the path, so a path left in the context would otherwise be stroked
    // along with this one.
    cairo_new_path(cr);
    for (size_t i = 0; i < count; ++i) {
        const double x = double(DeviceOf(points[i].x, offset.x, zoom));
        const double y = double(DeviceOf(points[i].y, offset.y, zoom));
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    surface.ReleaseDC(dc);
}

// The width is fixed here for the life of the stroke object; SetPen later changes only colour and
// opacity.
std::unique_ptr<CZorRuzuInk> MakeRuzuPenStroke(int preset)
{
    const ZorInkPenPreset pen = GetInkPenPreset(preset);
    return std::make_unique<CZorRuzuInk>(pen.color, pen.alpha, pen.width);
}

// m_mirrored is cloned from m_local, so m_local has to stay declared before it in the class.
CZorRuzuInkStateEditor::CZorRuzuInkStateEditor(IZorRuzuStateEditorView* view, UINT command, int preset)
    : m_view(view), m_command(command), m_preset(preset), m_local(MakeRuzuPenStroke(preset)),
      m_mirrored(m_local->Clone())
{
    Reset();
}

CZorRuzuInkStateEditor::~CZorRuzuInkStateEditor()
{
    // The window shows the page's strokes again once the mode has changed.
    if (m_view) m_view->RequestNotification(kRuzuNotifyRepaint);
}

HCURSOR CZorRuzuInkStateEditor::GetCursor()
{
    return QelStandardCursor(32515);
}

// Invalidates the segment's box with a margin one pixel wider than that of GetBounds. For width 3
// the margin is 4, so (10, 20) to (14, 18) becomes the page area (6, 14) to (18, 24), which is
// then converted to device pixels.
void CZorRuzuInkStateEditor::RepaintSegment(const CZorRuzuInk& stroke, POINT from, POINT to)
{
    if (!m_view) return;
    const LONG grow = (std::max(stroke.GetWidth(), 1) + 1) / 2 + 2;
    const RECT page{std::min(from.x, to.x) - grow, std::min(from.y, to.y) - grow,
                    std::max(from.x, to.x) + grow, std::max(from.y, to.y) + grow};
    const Qel::Shape::PointF origin = m_view->GetEditorPageOrigin();
    const RECT device = PageRectToDeviceRect(page, origin.x, origin.y, m_view->GetEditorZoom());
    m_view->InvalidateClient(&device);
}

int CZorRuzuInkStateEditor::OnLButtonDown(HDC, POINT point)
{
    if (!m_view) return 0;
    // OnMouseMove ignores moves while the capture is not held, so without this no points would
    // follow the press.
    m_view->SetEditorCapture(true);
    const POINT page = RuzuClientToPage(*m_view, point);
    const ZorInkPenPreset pen = GetInkPenPreset(m_preset);
    m_local->SetPen(pen.color, pen.alpha);
    // Clearing is harmless to finished strokes, because the page and m_kept hold clones.
    m_local->ClearPoints();
    m_local->AddPoint(page);
    m_localDrawing = true;
    m_view->MirrorPointer(kRuzuMirrorPress, page, 0);
    return 1;
}

int CZorRuzuInkStateEditor::OnMouseMove(HDC, POINT point)
{
    if (!m_view || !m_view->HasEditorCapture() || !m_view->GetEditorFrameBuffers() || !m_localDrawing)
        return 0;
    const POINT page = RuzuClientToPage(*m_view, point);
    POINT last{};
    // The last point has to be read before AddPoint, which replaces it; it is the start of the
    // segment to repaint.
    const bool hadLast = m_local->LastPoint(&last);
    if (m_local->AddPoint(page) && hadLast) {
        RepaintSegment(*m_local, last, page);
        m_view->MirrorPointer(kRuzuMirrorMove, page, 0);
    }
    return 1;
}

// Relies on hadLast and last having been read before the call. A press and release at (50, 50)
// append nothing and leave one point, so a shift of (1, 1) adds (51, 51) and makes a dot. After a
// real drag no dot is added, even when the release repeats the last point.
void CZorRuzuInkStateEditor::FinishClick(CZorRuzuInk& stroke, POINT release, bool hadLast, POINT last,
                                         POINT shift)
{
    const bool appended = stroke.AddPoint(release);
    if (!hadLast || (!appended && stroke.GetPoints().size() == 1)) {
        const POINT from = hadLast ? last : release;
        const POINT moved{release.x + shift.x, release.y + shift.y};
        stroke.AddPoint(moved);
        RepaintSegment(stroke, from, moved);
    }
}

int CZorRuzuInkStateEditor::OnLButtonUp(HDC, POINT point)
{
    using namespace RuzuInkImpl;
    if (!m_view) return 0;
    // The capture is given up before the drawing test, so a release without a stroke does not
    // leave it held.
    m_view->SetEditorCapture(false);
    if (!m_localDrawing) return 1;
    m_localDrawing = false;
    const POINT page = RuzuClientToPage(*m_view, point);
    POINT last{};
    const bool hadLast = m_local->LastPoint(&last);
    FinishClick(*m_local, page, hadLast, last, POINT{1, 1});
    // The other views make their own dot from the release point.
    const POINT final = page;

    // The page keeps the stroke for the rest of the show; without a page
    // (or on the end page) the mode shows it while it lasts.
    RuzuFrameBuffers* buffers = m_view->GetEditorFrameBuffers();
    CZorRuzuPage* current = buffers ? buffers->GetPage() : nullptr;
    // Taken after FinishClick, so that the area includes the release point and the dot.
    const RECT bounds = m_local->GetBounds();
    // The page gets a clone because the next press empties m_local. It must have the stroke before
    // the release is mirrored: the receiving editor only redraws its page and adds no ink itself.
    if (current && current->AddInk(m_local->Clone())) {
        CZorRuzuMarker* marker = m_view->GetEditorMarker();
        if (!current->IsInkVisible() && marker) {
            // Drawing while the page's ink is hidden turns the ink on, and a repaint of the window
            // is requested instead of just the new stroke's bounds.
            marker->SetInkVisible(1);
            m_view->MirrorPointer(kRuzuMirrorRelease, final, 0);
            m_view->RequestNotification(kRuzuNotifyRepaint);
            return 1;
        }
        m_view->RedrawPage(&bounds);
    } else {
        // These strokes last only until Reset or the end of this editor; Draw paints them on each
        // pass.
        m_kept.push_back(std::shared_ptr<CZorRuzuInk>(m_local->Clone()));
        m_view->InvalidateClient(nullptr);
    }
    m_view->MirrorPointer(kRuzuMirrorRelease, final, 0);
    return 1;
}

int CZorRuzuInkStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    if (!m_view) return 0;
    // A delta of zero counts as a step forward.
    m_view->ExecuteRuzuCommand(delta <= 0 ? kRuzuActionNextStepPastTransition : kRuzuActionPreviousStep,
                               nullptr);
    return 1;
}

// The key is mirrored before Escape restores the default editor, and nothing of this editor is
// used after that. Other keys do nothing in this view but still count as handled.
int CZorRuzuInkStateEditor::OnKeyDown(int key, int repeat, int flags)
{
    if (!m_view) return 1;
    m_view->MirrorKey(kRuzuMirrorPress, key, repeat, flags);
    if (key == VK_ESCAPE)
        if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
    return 1;
}

// Points arrive in page pixels already, so no conversion from client pixels is needed, and nothing
// is mirrored back.
void CZorRuzuInkStateEditor::OnMirroredPointer(int kind, POINT pagePoint, int)
{
    if (!m_view || !m_view->GetEditorFrameBuffers()) return;
    switch (kind) {
    case kRuzuMirrorPress: {
        const ZorInkPenPreset pen = GetInkPenPreset(m_preset);
        m_mirrored->SetPen(pen.color, pen.alpha);
        m_mirrored->ClearPoints();
        m_mirrored->AddPoint(pagePoint);
        m_mirrorDrawing = true;
        break;
    }
    case kRuzuMirrorMove: {
        POINT last{};
        const bool hadLast = m_mirrored->LastPoint(&last);
        if (m_mirrored->AddPoint(pagePoint) && hadLast) RepaintSegment(*m_mirrored, last, pagePoint);
        break;
    }
    case kRuzuMirrorRelease: {
        POINT last{};
        const bool hadLast = m_mirrored->LastPoint(&last);
        // The sideways shift turns a click at (50, 50) into a dot ending at (51, 50), while the
        // sending view's own dot ends at (51, 51).
        FinishClick(*m_mirrored, pagePoint, hadLast, last, POINT{1, 0});
        m_mirrorDrawing = false;
        // The sending view has given the stroke to the page the views share.
        const RECT bounds = m_mirrored->GetBounds();
        m_view->RedrawPage(&bounds);
        break;
    }
    default:
        break;
    }
}

// Leaves the mode without calling MirrorKey, so that the views do not send the Escape back and
// forth.
void CZorRuzuInkStateEditor::OnMirroredKey(int kind, int key, int, int)
{
    if (kind == kRuzuMirrorPress && key == VK_ESCAPE && m_view)
        if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
}

void CZorRuzuInkStateEditor::Draw(HDC dc, const RECT&)
{
    if (!m_view) return;
    std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuPageSurface(*m_view, dc);
    if (!surface) return;
    // Passing 1 shows the kept strokes whatever the page's ink setting is.
    for (const std::shared_ptr<CZorRuzuInk>& stroke : m_kept)
        stroke->Draw(*surface, 1);
    // The strokes being drawn; finished ones are in the frame already.
    if (m_localDrawing) m_local->Draw(*surface, 1);
    if (m_mirrorDrawing) m_mirrored->Draw(*surface, 1);
}

// Drops the strokes no page keeps; those handed to a page are not touched. The constructor runs
// this too, so entering the mode also repaints the window.
void CZorRuzuInkStateEditor::Reset()
{
    if (!m_view) return;
    m_view->ShowRuzuToolbar(true);
    m_kept.clear();
    m_view->InvalidateClient(nullptr);
}

void CZorRuzuInkStateEditor::Exit()
{
    if (!m_view) return;
    // Sent as an Escape press because that is the key OnMirroredKey answers by leaving the mode.
    m_view->MirrorKey(kRuzuMirrorPress, VK_ESCAPE, 1, 0);
    if (CZorRuzuStateEditorHolder* holder = m_view->GetEditorHolder()) holder->RestoreDefaultEditor();
}

std::shared_ptr<IZorRuzuModeEditor> CreateInkStateEditor(IZorRuzuStateEditorView* view, UINT command,
                                                         int preset)
{
    if (!view) return nullptr;
    return std::make_shared<CZorRuzuInkStateEditor>(view, command, preset);
}

} // namespace Stsa
