/*
 * Holds the editor that currently receives a show window's input, and the default editor to which
 * the other modes return. The Set...Tool methods create an editor and pass it to SetEditor; the
 * arrow and pointer tools also become the default, the rest are temporary. Input, drawing and
 * mirrored events are forwarded to m_current, mostly through a local reference, since an editor
 * may have itself replaced in the middle of a call. An editor that ends its mode calls
 * RestoreDefaultEditor. The free functions convert between window and page points and build the
 * surface for drawing in page coordinates.
 */
#include "ruzu/modes/stateeditor.h"

#include "commands/ruzuactionids.h"
#include "document/pages/slidepage.h"
#include "platform/ui/window.h"
#include "ruzu/modes/breakstateeditor.h"
#include "ruzu/modes/inkstateeditor.h"
#include "ruzu/modes/pointerstateeditor.h"
#include "ruzu/modes/spotlightstateeditor.h"
#include "ruzu/modes/stampstateeditor.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <cmath>

namespace Stsa {

HCURSOR RuzuArrowCursor()
{
    return QelStandardCursor(QEL_IDC_ARROW);
}

HCURSOR RuzuHandCursor()
{
    return QelStandardCursor(QEL_IDC_HAND);
}

// Page points don't depend on a view's zoom, which is why pointer events are mirrored in them. A
// zoom of 0 is taken as 1.
POINT RuzuClientToPage(IZorRuzuStateEditorView& view, POINT client)
{
    const float zoom = view.GetEditorZoom() == 0.0f ? 1.0f : view.GetEditorZoom();
    const Qel::Shape::PointF origin = view.GetEditorPageOrigin();
    return DevicePointToPagePoint(client, origin.x, origin.y, zoom);
}

POINT RuzuPageToClient(IZorRuzuStateEditorView& view, POINT page)
{
    const float zoom = view.GetEditorZoom() == 0.0f ? 1.0f : view.GetEditorZoom();
    const Qel::Shape::PointF origin = view.GetEditorPageOrigin();
    return POINT{LONG(std::lround(zoom * (float(page.x) + origin.x))),
                 LONG(std::lround(zoom * (float(page.y) + origin.y)))};
}

// The surface carries the view's origin and zoom, so callers such as the stamps draw with page
// coordinates. Callers must expect null when there is no DC, no current page or no usable surface.
std::unique_ptr<Qel::Shape::Surface> MakeRuzuPageSurface(IZorRuzuStateEditorView& view, HDC dc)
{
    RuzuFrameBuffers* buffers = view.GetEditorFrameBuffers();
    CZorRuzuPage* page = buffers ? buffers->GetPage() : nullptr;
    if (!dc || !page) return nullptr;
    CZorSlidePage* slide = page->GetSlide();
    // A page without a slide is allowed: it gets an empty theme and no colour map.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    const float zoom = view.GetEditorZoom() == 0.0f ? 1.0f : view.GetEditorZoom();
    auto surface = std::make_unique<Qel::Shape::Surface>(dc, view.GetEditorPageOrigin(), zoom,
                                                         slide ? slide->GetColorMap() : nullptr, theme.Get());
    // A surface object can exist without its implementation; it is dropped here, so callers need
    // to test only the pointer.
    return surface->GetImpl() ? std::move(surface) : nullptr;
}

int CZorRuzuStateEditorHolder::SetArrowTool(UINT command, const ZorRuzuCursorImage* image, int pointerMode,
                                            int visible)
{
    std::unique_ptr<CZorRuzuCursor> cursor;
    // The cursor comes from one of three sources: an animated file, a picture that follows the
    // zoom, or the plain arrow when no path is given. The path is tested in both branches, as
    // image may be set without one.
    if (image && image->path && image->animated)
        cursor = LoadRuzuAniCursor(CQelStringW(image->path), m_view ? m_view->GetEditorWindow() : nullptr);
    else if (image && image->path)
        cursor = MakeZoomImageCursor(CQelStringW(image->path), UINT(std::max(image->hotX, 0)),
                                     UINT(std::max(image->hotY, 0)), m_view ? m_view->GetEditorZoom() : 1.0f);
    else
        cursor = std::make_unique<CZorRuzuCursor>(RuzuArrowCursor());
    std::shared_ptr<IZorRuzuModeEditor> editor =
        CreateArrowStateEditor(m_view, std::move(cursor), pointerMode, command, visible != 0);
    // As the default, this is also the editor that RestoreDefaultEditor comes back to when a
    // temporary mode ends.
    SetEditor(editor, true);
    return editor ? 1 : 0;
}

// Chooses the cursor in the same way as SetArrowTool and likewise replaces the default, but
// creates the default state editor, which takes no pointer mode or visibility.
int CZorRuzuStateEditorHolder::SetPointerTool(UINT command, const ZorRuzuCursorImage* image)
{
    std::unique_ptr<CZorRuzuCursor> cursor;
    if (image && image->path && image->animated)
        cursor = LoadRuzuAniCursor(CQelStringW(image->path), m_view ? m_view->GetEditorWindow() : nullptr);
    else if (image && image->path)
        cursor = MakeZoomImageCursor(CQelStringW(image->path), UINT(std::max(image->hotX, 0)),
                                     UINT(std::max(image->hotY, 0)), m_view ? m_view->GetEditorZoom() : 1.0f);
    else
        cursor = std::make_unique<CZorRuzuCursor>(RuzuArrowCursor());
    std::shared_ptr<IZorRuzuModeEditor> editor = CreateDefaultStateEditor(m_view, std::move(cursor), command);
    SetEditor(editor, true);
    return editor ? 1 : 0;
}

int CZorRuzuStateEditorHolder::SetInkTool(UINT command, int preset)
{
    std::shared_ptr<IZorRuzuModeEditor> editor = CreateInkStateEditor(m_view, command, preset);
    // The default is left alone, so that leaving the ink mode returns to the arrow or pointer tool
    // set before. The break, spotlight and stamp tools below do the same.
    SetEditor(editor, false);
    return editor ? 1 : 0;
}

int CZorRuzuStateEditorHolder::SetBreakTool(UINT command, int pointerMode, COLORREF fill)
{
    std::shared_ptr<IZorRuzuModeEditor> editor = CreateBreakStateEditor(m_view, command, pointerMode, fill);
    SetEditor(editor, false);
    return editor ? 1 : 0;
}

int CZorRuzuStateEditorHolder::SetSpotlightTool(UINT command)
{
    std::shared_ptr<IZorRuzuModeEditor> editor = CreateSpotlightStateEditor(m_view, command);
    SetEditor(editor, false);
    return editor ? 1 : 0;
}

int CZorRuzuStateEditorHolder::SetStampTool(UINT command, const char16_t* path, SIZE size)
{
    std::shared_ptr<IZorRuzuModeEditor> editor =
        CreateStampStateEditor(m_view, CQelStringW(path ? path : u""), size, command);
    SetEditor(editor, false);
    // The 1 says that an editor exists, not that its picture could be loaded: a stamp editor
    // without an image is still installed.
    return editor ? 1 : 0;
}

// Editors are shared and may outlive the holder, so they are told to forget the view. One that is
// both current and default is told twice, so OnViewGone must bear being repeated; the spotlight
// and stamp editors just set m_view to null.
CZorRuzuStateEditorHolder::~CZorRuzuStateEditorHolder()
{
    if (m_current) m_current->OnViewGone();
    if (m_default) m_default->OnViewGone();
}

void CZorRuzuStateEditorHolder::SetEditor(const std::shared_ptr<IZorRuzuModeEditor>& editor, bool makeDefault)
{
    // The replaced editor may be destroyed here: it is released after the
    // new one is in place.
    std::shared_ptr<IZorRuzuModeEditor> replaced = m_current;
    // A null editor is installed as well. The handlers below then return 0 or do nothing, and
    // GetCursor gives the arrow.
    m_current = editor;
    if (makeDefault) m_default = editor;
    // The pointer's shape comes from the current editor, so it has to be asked for again after a
    // change.
    if (m_view) m_view->RequestNotification(kRuzuNotifyRefreshCursor);
}

// Often called by the very editor that is being replaced. The local reference keeps it alive until
// the default has been reset, but it may be destroyed on return, so the caller must not use its
// members afterwards.
void CZorRuzuStateEditorHolder::RestoreDefaultEditor()
{
    std::shared_ptr<IZorRuzuModeEditor> replaced;
    if (m_current != m_default) {
        replaced = m_current;
        m_current = m_default;
    }
    // The default is reset even if it was current already, so that its display is set up afresh.
    // With no default set, m_current is null here and the holder is left without an editor.
    if (m_current) m_current->Reset();
    if (m_view) m_view->RequestNotification(kRuzuNotifyRefreshCursor);
}

int CZorRuzuStateEditorHolder::OnLButtonDown(HDC dc, POINT point)
{
    // The local reference keeps the editor alive until its handler returns, even if the handler
    // has m_current replaced. The other forwarding methods that take a copy do so for the same
    // reason.
    const std::shared_ptr<IZorRuzuModeEditor> editor = m_current;
    return editor ? editor->OnLButtonDown(dc, point) : 0;
}

int CZorRuzuStateEditorHolder::OnLButtonUp(HDC dc, POINT point)
{
    const std::shared_ptr<IZorRuzuModeEditor> editor = m_current;
    return editor ? editor->OnLButtonUp(dc, point) : 0;
}

int CZorRuzuStateEditorHolder::OnMouseMove(HDC dc, POINT point)
{
    const std::shared_ptr<IZorRuzuModeEditor> editor = m_current;
    return editor ? editor->OnMouseMove(dc, point) : 0;
}

int CZorRuzuStateEditorHolder::OnMouseWheel(HDC dc, POINT point, int keyState, int delta)
{
    const std::shared_ptr<IZorRuzuModeEditor> editor = m_current;
    return editor ? editor->OnMouseWheel(dc, point, keyState, delta) : 0;
}

int CZorRuzuStateEditorHolder::OnKeyDown(int key, int repeat, int flags)
{
    // This matters most for Escape: the spotlight and stamp editors answer it by calling
    // RestoreDefaultEditor, which drops the holder's reference while OnKeyDown is still running.
    const std::shared_ptr<IZorRuzuModeEditor> editor = m_current;
    return editor ? editor->OnKeyDown(key, repeat, flags) : 0;
}

void CZorRuzuStateEditorHolder::OnTimer(UINT_PTR id)
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->OnTimer(id);
}

void CZorRuzuStateEditorHolder::SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor)
{
    // Without an editor the object is simply deleted.
    if (m_current) m_current->SetCursorObject(std::move(cursor));
}

// Without an editor, or before the first tool is set, the window still gets a usable pointer.
HCURSOR CZorRuzuStateEditorHolder::GetCursor()
{
    return m_current ? m_current->GetCursor() : RuzuArrowCursor();
}

void CZorRuzuStateEditorHolder::OnZoomChanged()
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->OnZoomChanged();
}

// The point is in page pixels, and the editor converts it for its own view where it needs to. The
// event goes to whichever editor is current here, which may be in another mode than the sender's.
void CZorRuzuStateEditorHolder::OnMirroredPointer(int kind, POINT pagePoint, int extra)
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current)
        editor->OnMirroredPointer(kind, pagePoint, extra);
}

// A mirrored Escape can end the mode here too, so m_current may be a different editor once this
// returns.
void CZorRuzuStateEditorHolder::OnMirroredKey(int kind, int key, int repeat, int flags)
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current)
        editor->OnMirroredKey(kind, key, repeat, flags);
}

void CZorRuzuStateEditorHolder::Draw(HDC dc, const RECT& paint)
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->Draw(dc, paint);
}

void CZorRuzuStateEditorHolder::Reset()
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->Reset();
}

// The spotlight and stamp editors mirror an Escape press and then call RestoreDefaultEditor, so
// the holder itself doesn't change m_current here.
void CZorRuzuStateEditorHolder::Exit()
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->Exit();
}

} // namespace Stsa
