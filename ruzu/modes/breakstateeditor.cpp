/*
 * Covers the view with one colour during a pause and waits for the input that ends it. The ways
 * out meet in EndBreak, which has the holder restore the default editor and then asks the view to
 * repaint. Clicks and keys made here are mirrored first, and those mirrored from elsewhere arrive
 * in OnMirroredPointer and OnMirroredKey. OnViewGone clears m_view, so the handlers test it before
 * they use the view.
 */
#include "ruzu/modes/breakstateeditor.h"

#include "commands/ruzuactionids.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "ruzu/navigation/ruzumarker.h"

namespace Stsa {

CZorRuzuBreakStateEditor::CZorRuzuBreakStateEditor(IZorRuzuStateEditorView* view, UINT command,
                                                   int pointerMode, COLORREF fill)
    : m_view(view), m_fill(fill), m_pointerMode(pointerMode), m_command(command)
{
    m_autoHide = CreateArrowAutoHide(view, pointerMode, true, this);
    // Pointer mode 2 is the one that keeps the toolbar hidden; Reset applies the same test.
    if (m_view) m_view->ShowRuzuToolbar(pointerMode != 2);
}

void CZorRuzuBreakStateEditor::EndBreak()
{
    if (!m_view) return;
    // Kept in a local because the switch below replaces this editor, and the repaint must still
    // reach the view.
    IZorRuzuStateEditorView* view = m_view;
    // The holder keeps this editor alive through the call that got here.
    if (CZorRuzuStateEditorHolder* holder = view->GetEditorHolder()) holder->RestoreDefaultEditor();
    view->RequestNotification(kRuzuNotifyRepaint);
    view->InvalidateClient(nullptr);
}

int CZorRuzuBreakStateEditor::OnLButtonUp(HDC, POINT point)
{
    if (!m_view) return 0;
    // Sent in page coordinates, which do not depend on this window's own zoom and origin.
    m_view->MirrorPointer(kRuzuMirrorRelease, RuzuClientToPage(*m_view, point), 0);
    CZorRuzuMarker* marker = m_view->GetEditorMarker();
    if (marker && marker->IsPaused()) {
        if (!m_view->HasEditorFocus()) m_view->TakeEditorFocus();
        m_view->ExecuteRuzuCommand(kRuzuActionResume, nullptr);
    }
    EndBreak();
    return 0;
}

int CZorRuzuBreakStateEditor::OnMouseMove(HDC, POINT point)
{
    if (!m_view) return 0;
    if (m_autoHide) m_autoHide->OnPointerMove(point);
    return 1;
}

int CZorRuzuBreakStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    if (!m_view) return 0;
    // A wheel delta of -120 steps forward and +120 steps back. EndBreak is not called here.
    m_view->ExecuteRuzuCommand(delta <= 0 ? kRuzuActionNextStepPastTransition : kRuzuActionPreviousStep,
                               nullptr);
    return 1;
}

int CZorRuzuBreakStateEditor::OnKeyDown(int key, int repeat, int flags)
{
    if (!m_view) return 1;
    m_view->MirrorKey(kRuzuMirrorPress, key, repeat, flags);
    // Other keys are mirrored and reported as handled, but leave the break up.
    if (key == VK_ESCAPE || key == VK_SPACE) EndBreak();
    return 1;
}

void CZorRuzuBreakStateEditor::OnTimer(UINT_PTR id)
{
    if (id == kRuzuAutoHideTimer && m_autoHide) m_autoHide->OnAutoHideTimer();
}

HCURSOR CZorRuzuBreakStateEditor::GetCursor()
{
    return m_autoHide && !m_autoHide->IsShown() ? nullptr : RuzuArrowCursor();
}

void CZorRuzuBreakStateEditor::OnMirroredPointer(int, POINT, int)
{
    // Mirrors nothing back, or the views would send the event round among themselves.
    EndBreak();
}

void CZorRuzuBreakStateEditor::OnMirroredKey(int kind, int key, int, int)
{
    if (kind == kRuzuMirrorPress && (key == VK_ESCAPE || key == VK_SPACE)) EndBreak();
}

void CZorRuzuBreakStateEditor::Draw(HDC dc, const RECT& paint)
{
    if (dc) QelPaintFillRect(dc, paint, m_fill);
}

void CZorRuzuBreakStateEditor::Reset()
{
    if (m_view) m_view->ShowRuzuToolbar(m_pointerMode != 2);
}

void CZorRuzuBreakStateEditor::Exit()
{
    if (!m_view) return;
    // Sent as an Escape press, which OnMirroredKey takes as the end of the break.
    m_view->MirrorKey(kRuzuMirrorPress, VK_ESCAPE, 1, 0);
    EndBreak();
}

void CZorRuzuBreakStateEditor::RuzuPointer(bool shown)
{
    if (!m_view) return;
    // The arrow needs both the request and an auto-hide that shows it; with no auto-hide object
    // the request alone decides.
    m_view->SetEditorCursor(shown && (!m_autoHide || m_autoHide->IsShown()) ? RuzuArrowCursor() : nullptr);
    m_view->ShowRuzuToolbar(shown);
}

std::shared_ptr<IZorRuzuModeEditor> CreateBreakStateEditor(IZorRuzuStateEditorView* view, UINT command,
                                                           int pointerMode, COLORREF fill)
{
    if (!view) return nullptr;
    return std::make_shared<CZorRuzuBreakStateEditor>(view, command, pointerMode, fill);
}

} // namespace Stsa
