/*
 * Paints a darkened slide with a bright ellipse at the pointer, and zooms into that ellipse or
 * back out on a click. Local and mirrored input both end in MoveSpot, Resize or ToggleZoom, which
 * change m_lastSpot and the zoom state and ask the view to repaint. Draw then works from
 * m_snapshot, a copy of the slide taken at the first draw after a Reset. Local input is also sent
 * on in page coordinates, while mirrored input is applied without being sent again. A frame
 * callback drives the zoom and has to be removed before the editor dies.
 */
#include "ruzu/modes/spotlightstateeditor.h"

#include "platform/gdiplus/image.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzubitmap.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace Stsa {

namespace RuzuSpotlightImpl {

LONG Round(double value)
{
    return LONG(std::lround(value));
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void SetColor(cairo_t* cr, COLORREF color)
{
    cairo_set_source_rgb(cr, double(color & 0xFF) / 255.0, double((color >> 8) & 0xFF) / 255.0,
                         double((color >> 16) & 0xFF) / 255.0);
}

} // namespace RuzuSpotlightImpl

// The right and bottom edges come from the rounded size, so the rectangle is exactly w by h. Width
// 100 at zoom 1.5 gives w = 150, and a device x of 200 gives 125 to 275. An odd w puts the extra
// pixel on the left: 25 at zoom 1 reaches from 13 before the point to 12 after it.
RECT RuzuSpotRect(POINT device, int width, int height, float zoom)
{
    using namespace RuzuSpotlightImpl;
    const LONG w = Round(double(width) * double(zoom));
    const LONG h = Round(double(height) * double(zoom));
    const LONG left = device.x - Round(double(w) / 2.0);
    const LONG top = device.y - Round(double(h) / 2.0);
    return RECT{left, top, left + w, top + h};
}

RECT RuzuSpotZoomSource(int snapshotWidth, int snapshotHeight, const RECT& spot, int step, bool zoomIn)
{
    using namespace RuzuSpotlightImpl;
    const double W = snapshotWidth, H = snapshotHeight;
    const double left = spot.left, top = spot.top;
    // The margins between the spot and the snapshot's right and bottom edges. Each of the four
    // margins is cut away in proportion to t, so the part shrinks evenly onto the spot.
    const double right = W - double(spot.left) - double(spot.right - spot.left);
    const double bottom = H - double(spot.top) - double(spot.bottom - spot.top);
    const int c = std::clamp(step, 0, kRuzuSpotZoomSteps);
    // t is 0 for the whole snapshot and 1 for the spot; zooming out runs the same path backwards.
    // With W = 1000 and a spot from 400 to 500, step 15 gives t = 0.5, x = 200 and w = 1000 - 250
    // - 200 = 550.
    const double t = double(zoomIn ? c : kRuzuSpotZoomSteps - c) / double(kRuzuSpotZoomSteps);
    const LONG x = Round(left * t), y = Round(top * t);
    const LONG w = Round(W - t * right - double(x)), h = Round(H - t * bottom - double(y));
    return RECT{x, y, x + w, y + h};
}

CZorRuzuSpotlightStateEditor::CZorRuzuSpotlightStateEditor(IZorRuzuStateEditorView* view, UINT command)
    : m_view(view), m_command(command)
{
    // The spot is placed before the first mouse move, so that Draw can show it at once. If the
    // pointer's position can't be had, m_lastSpotValid stays false and Draw only darkens.
    POINT where{};
    if (m_view && m_view->GetPointerClientPos(&where)) {
        m_lastSpot = RuzuSpotRect(where, m_spotWidth, m_spotHeight, m_view->GetEditorZoom());
        m_lastSpotValid = true;
    }
    Reset();
}

CZorRuzuSpotlightStateEditor::~CZorRuzuSpotlightStateEditor()
{
    // The callback holds a plain pointer to this editor, so it must not outlive it.
    if (m_zoomCallback) QelRemoveFrameCallback(m_zoomCallback);
    DropSnapshots();
}

void CZorRuzuSpotlightStateEditor::DropSnapshots()
{
    if (m_snapshot) cairo_surface_destroy(m_snapshot);
    m_snapshot = nullptr;
}

bool CZorRuzuSpotlightStateEditor::MakeSnapshots()
{
    using namespace RuzuSpotlightImpl;
    // Later draws reuse the copy until DropSnapshots clears it. A failed attempt leaves m_snapshot
    // null, so the next Draw tries again.
    if (m_snapshot) return true;
    RuzuFrameBuffers* buffers = m_view ? m_view->GetEditorFrameBuffers() : nullptr;
    Qel::Gdiplus::Bitmap* frame = buffers ? buffers->GetFrameBitmap() : nullptr;
    RECT client{};
    if (!frame || !buffers->GetPage() || !GetClientRect(m_view->GetEditorWindow(), &client) ||
        client.right <= 0 || client.bottom <= 0)
        return false;
    // The snapshot holds the screen's pixels, as the frame does: at the
    // frame's scale, so that the spot shows the slide as sharp as the show.
    const int scale = std::max(buffers->GetPixelScale(), 1);
    cairo_surface_t* snapshot =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right * scale, client.bottom * scale);
    if (cairo_surface_status(snapshot) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(snapshot);
        return false;
    }
    // From here on coordinates are window pixels, whatever the scale: at scale 2 a client area of
    // 800 x 600 has an image of 1600 x 1200 but is still drawn on as 800 x 600.
    cairo_surface_set_device_scale(snapshot, double(scale), double(scale));
    cairo_t* cr = cairo_create(snapshot);
    // Black stays visible wherever the page doesn't cover the client area.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (cairo_surface_t* picture = CreateCairoPicture(*frame)) {
        // At their scale the frame's pixels cover the page's window pixels.
        cairo_surface_set_device_scale(picture, double(scale), double(scale));
        const RECT page = m_view->GetEditorPageRect();
        cairo_set_source_surface(cr, picture, double(page.left), double(page.top));
        cairo_paint(cr);
        cairo_surface_destroy(picture);
    }
    cairo_destroy(cr);
    m_snapshot = snapshot;
    return true;
}

void CZorRuzuSpotlightStateEditor::Record(POINT device, int kind, int extra)
{
    if (!m_view) return;
    RECT client{};
    if (!GetClientRect(m_view->GetEditorWindow(), &client)) return;
    // The right and bottom edges lie outside: a client area 800 wide takes x from 0 to 799. A
    // refused point leaves m_lastPage as it was.
    if (device.x < client.left || device.y < client.top || device.x >= client.right ||
        device.y >= client.bottom)
        return;
    m_lastPage = RuzuClientToPage(*m_view, device);
    m_view->MirrorPointer(kind, m_lastPage, extra);
}

void CZorRuzuSpotlightStateEditor::MoveSpot(POINT device)
{
    // While zoomed in, m_lastSpot is the part of the slide that fills the window, so pointer moves
    // must not shift it.
    if (!m_view || m_zoomedIn) return;
    const RECT spot = RuzuSpotRect(device, m_spotWidth, m_spotHeight, m_view->GetEditorZoom());
    // The old area is included so that the place the spot has left is darkened again.
    const RECT dirty = m_lastSpotValid ? RuzuSpotlightImpl::Union(spot, m_lastSpot) : spot;
    m_lastSpot = spot;
    m_lastSpotValid = true;
    m_view->InvalidateClient(&dirty);
}

// Both sides start equal and change together, so testing the width bounds the height too. From 100
// the steps of 25 meet the limits 25 and 250 exactly. A delta of 0 counts as shrinking.
void CZorRuzuSpotlightStateEditor::Resize(int delta)
{
    if (delta <= 0) {
        if (m_spotWidth > kRuzuSpotSmallest) {
            m_spotWidth -= kRuzuSpotStep;
            m_spotHeight -= kRuzuSpotStep;
        }
    } else if (m_spotWidth < kRuzuSpotLargest) {
        m_spotWidth += kRuzuSpotStep;
        m_spotHeight += kRuzuSpotStep;
    }
}

int CZorRuzuSpotlightStateEditor::OnMouseMove(HDC, POINT point)
{
    MoveSpot(point);
    Record(point, kRuzuMirrorMove, 0);
    return 1;
}

int CZorRuzuSpotlightStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    Resize(delta);
    POINT where{};
    // The pointer's current position is asked for rather than taken from the message; if that
    // fails, the last recorded page point stands in for it.
    if (m_view && !m_view->GetPointerClientPos(&where)) where = RuzuPageToClient(*m_view, m_lastPage);
    MoveSpot(where);
    if (m_view) m_view->MirrorPointer(kRuzuMirrorWheel, RuzuClientToPage(*m_view, where), delta);
    return 1;
}

void CZorRuzuSpotlightStateEditor::ToggleZoom(POINT device, bool moveCursor)
{
    if (!m_view) return;
    if (m_zoomedIn) {
        // Zooming out goes back to the point that was zoomed into, wherever the click fell. A
        // local click also takes the pointer there, while a mirrored one leaves this window's
        // pointer alone.
        device = m_zoomCentre;
        if (moveCursor) m_view->SetPointerClientPos(device);
    }
    m_zoomedIn = !m_zoomedIn;
    // Zooming in fixes the spot at the click. Zooming out keeps the existing rectangle here and
    // leaves the new one to MoveSpot below.
    if (!m_lastSpotValid || m_zoomedIn) {
        m_lastSpot = RuzuSpotRect(device, m_spotWidth, m_spotHeight, m_view->GetEditorZoom());
        m_lastSpotValid = true;
    }
    // The animation plays over the next frames of the window.
    m_zoomStep = 1;
    // A click during a running animation restarts it at step 1 with the callback already
    // registered, so there is never a second one.
    if (!m_zoomCallback && m_view->GetEditorWindow())
        m_zoomCallback =
            QelAddFrameCallback(m_view->GetEditorWindow(), &CZorRuzuSpotlightStateEditor::ZoomFrame, this);
    // MoveSpot ignores calls while m_zoomedIn is set, so this has to follow the flip above. It
    // also picks up a size that the wheel changed during the zoom.
    if (!m_zoomedIn) MoveSpot(device);
    if (m_zoomedIn) m_zoomCentre = device;
    m_lastPage = RuzuClientToPage(*m_view, device);
    m_view->InvalidateClient(nullptr);
}

void CZorRuzuSpotlightStateEditor::ZoomFrame(void* context, long long)
{
    static_cast<CZorRuzuSpotlightStateEditor*>(context)->StepZoom();
}

void CZorRuzuSpotlightStateEditor::StepZoom()
{
    if (m_zoomStep == 0) return;
    // ToggleZoom starts at step 1, so 29 frames lead to step 30 and the next one ends the
    // animation with 0. Draw then shows either the zoomed spot or the darkened slide, depending on
    // m_zoomedIn.
    if (++m_zoomStep > kRuzuSpotZoomSteps) {
        m_zoomStep = 0;
        if (m_zoomCallback) QelRemoveFrameCallback(m_zoomCallback);
        m_zoomCallback = 0;
    }
    if (m_view) m_view->InvalidateClient(nullptr);
}

int CZorRuzuSpotlightStateEditor::OnLButtonDown(HDC, POINT point)
{
    ToggleZoom(point, true);
    // ToggleZoom has already flipped m_zoomedIn. After zooming out the centre is recorded instead
    // of the click, as the pointer was sent back there.
    Record(m_zoomedIn ? point : m_zoomCentre, kRuzuMirrorPress, 0);
    return 1;
}

int CZorRuzuSpotlightStateEditor::OnKeyDown(int key, int repeat, int flags)
{
    if (!m_view) return 0;
    // Mirrored before Leave, which hands the window over to the default editor.
    m_view->MirrorKey(kRuzuMirrorPress, key, repeat, flags);
    if (key == VK_ESCAPE) Leave();
    return 1;
}

// The point arrives in page pixels and is converted with this view's own zoom and origin. For the
// wheel, extra carries the delta that Resize expects.
void CZorRuzuSpotlightStateEditor::OnMirroredPointer(int kind, POINT pagePoint, int extra)
{
    if (!m_view) return;
    m_lastPage = pagePoint;
    const POINT device = RuzuPageToClient(*m_view, pagePoint);
    switch (kind) {
    case kRuzuMirrorPress:
        ToggleZoom(device, false);
        break;
    case kRuzuMirrorMove:
        MoveSpot(device);
        break;
    case kRuzuMirrorWheel:
        Resize(extra);
        MoveSpot(device);
        break;
    default:
        break;
    }
}

void CZorRuzuSpotlightStateEditor::OnMirroredKey(int kind, int key, int, int)
{
    if (kind == kRuzuMirrorPress && key == VK_ESCAPE) Leave();
}

void CZorRuzuSpotlightStateEditor::Draw(HDC dc, const RECT&)
{
    using namespace RuzuSpotlightImpl;
    cairo_t* cr = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    // The snapshot is made here, on demand, because the view may have no frame yet when the editor
    // is created.
    if (!cr || !MakeSnapshots()) return;
    // The snapshot's size in window pixels.
    double scaleX = 1.0, scaleY = 1.0;
    cairo_surface_get_device_scale(m_snapshot, &scaleX, &scaleY);
    const double W = cairo_image_surface_get_width(m_snapshot) / scaleX;
    const double H = cairo_image_surface_get_height(m_snapshot) / scaleY;
    cairo_save(cr);
    if (m_zoomStep > 0 || m_zoomedIn) {
        // A step of the zoom (or the zoomed spot): the source part of the
        // snapshot stretched over the window, the view's background where
        // the part reaches past the snapshot.
        const int step = m_zoomStep > 0 ? m_zoomStep : kRuzuSpotZoomSteps;
        const RECT source = RuzuSpotZoomSource(int(W), int(H), m_lastSpot, step, m_zoomedIn);
        // At least 1, since both values divide the window size below.
        const double sw = std::max<LONG>(1, source.right - source.left);
        const double sh = std::max<LONG>(1, source.bottom - source.top);
        SetColor(cr, m_view->GetEditorBackground());
        cairo_paint(cr);
        // The translation acts on the points first, then the scale: with W = 1000 and a source
        // from 400 to 600, x = 400 lands on 0 and x = 600 on 200 * 5 = 1000.
        cairo_scale(cr, W / sw, H / sh);
        cairo_translate(cr, -double(source.left), -double(source.top));
        // Clipping to the snapshot's own area keeps the background painted above visible beyond
        // its edges.
        cairo_rectangle(cr, 0, 0, W, H);
        cairo_clip(cr);
        cairo_set_source_surface(cr, m_snapshot, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    cairo_set_source_surface(cr, m_snapshot, 0, 0);
    cairo_paint(cr);
    // Black at 150 of 255 leaves 105 of a white pixel's 255.
    cairo_set_source_rgba(cr, 0, 0, 0, double(kRuzuSpotOverlayAlpha) / 255.0);
    cairo_paint(cr);
    // An empty rectangle would give a radius of 0, which can neither scale the circle nor divide
    // below.
    if (m_lastSpotValid && m_lastSpot.right > m_lastSpot.left && m_lastSpot.bottom > m_lastSpot.top) {
        const double cx = double(m_lastSpot.left + m_lastSpot.right) / 2.0;
        const double cy = double(m_lastSpot.top + m_lastSpot.bottom) / 2.0;
        const double rx = double(m_lastSpot.right - m_lastSpot.left) / 2.0;
        const double ry = double(m_lastSpot.bottom - m_lastSpot.top) / 2.0;
        // The ellipse is a unit circle drawn under a stretched matrix. In cairo the path is not
        // part of the saved state, so it survives the restore and is filled in window coordinates.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        // The slide shows undimmed in the spot, darkening towards its rim
        // from 85 % of its size outwards.
        cairo_set_source_surface(cr, m_snapshot, 0, 0);
        // The path is kept for the second fill, which lays the rim over the same ellipse.
        cairo_fill_preserve(cr);
        cairo_pattern_t* rim = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(rim, 0.85, 0, 0, 0, 0);
        // The rim ends at the overlay's own alpha, so the ellipse meets its darkened surroundings
        // without a visible edge.
        cairo_pattern_add_color_stop_rgba(rim, 1.0, 0, 0, 0, double(kRuzuSpotOverlayAlpha) / 255.0);
        cairo_matrix_t matrix;
        // A pattern matrix maps window points to pattern points. With cx = 200 and rx = 50, x =
        // 250 becomes (250 - 200) / 50 = 1, the outer end of the gradient.
        cairo_matrix_init_scale(&matrix, 1.0 / rx, 1.0 / ry);
        cairo_matrix_translate(&matrix, -cx, -cy);
        cairo_pattern_set_matrix(rim, &matrix);
        cairo_set_source(cr, rim);
        cairo_fill(cr);
        cairo_pattern_destroy(rim);
    }
    cairo_restore(cr);
}

void CZorRuzuSpotlightStateEditor::Reset()
{
    // Dropping the copy makes the next Draw take the slide from the current frame.
    DropSnapshots();
    if (!m_view) return;
    m_view->ShowRuzuToolbar(false);
    POINT where{};
    if (m_view->GetPointerClientPos(&where)) Record(where, kRuzuMirrorMove, 0);
    m_view->InvalidateClient(nullptr);
}

void CZorRuzuSpotlightStateEditor::Leave()
{
    if (!m_view) return;
    // RestoreDefaultEditor may release the last reference to this editor, so the view is kept in a
    // local and no member is read after that call.
    IZorRuzuStateEditorView* view = m_view;
    if (CZorRuzuStateEditorHolder* holder = view->GetEditorHolder()) holder->RestoreDefaultEditor();
    view->InvalidateClient(nullptr);
}

void CZorRuzuSpotlightStateEditor::Exit()
{
    if (!m_view) return;
    // Other views receive the same Escape press that OnKeyDown would have mirrored, so they leave
    // the mode too.
    m_view->MirrorKey(kRuzuMirrorPress, VK_ESCAPE, 1, 0);
    Leave();
}

std::shared_ptr<IZorRuzuModeEditor> CreateSpotlightStateEditor(IZorRuzuStateEditorView* view, UINT command)
{
    if (!view) return nullptr;
    return std::make_shared<CZorRuzuSpotlightStateEditor>(view, command);
}

} // namespace Stsa
