/*
 * Routes a show view's input, timer ticks and paints to the current mode's editor, and turns the
 * default mode's clicks, wheel turns and keys into calls on the presenter's input. SetEditor
 * installs a mode, and RestoreDefaultEditor goes back to the editor last installed as the default.
 * The view is told to refresh its cursor after either change.
 */
#include "ruzu/view/stateeditor.h"

namespace Stsa {

namespace RuzuStateEditorImpl {

// Notification 6 of a show view: the cursor of the new mode shows at once.
constexpr int kRefreshCursor = 6;

} // namespace RuzuStateEditorImpl

HCURSOR RuzuArrowCursor()
{
    // The system's arrow, as the window system numbers it.
    return reinterpret_cast<HCURSOR>(uintptr_t(32512));
}

void CZorRuzuStateEditorHolder::SetEditor(const std::shared_ptr<IZorRuzuModeEditor>& editor, bool makeDefault)
{
    // The replaced editor may be destroyed here: it is released after the
    // new one is in place.
    std::shared_ptr<IZorRuzuModeEditor> replaced = m_current;
    m_current = editor;
    // Without makeDefault the earlier default stays stored, so a temporary mode can later give way
    // to it. The new editor is not reset here, unlike in RestoreDefaultEditor.
    if (makeDefault) m_default = editor;
    if (m_view) m_view->RequestNotification(RuzuStateEditorImpl::kRefreshCursor);
}

void CZorRuzuStateEditorHolder::RestoreDefaultEditor()
{
    // Declared first so that the old editor is released last, after the default is in place and
    // reset.
    std::shared_ptr<IZorRuzuModeEditor> replaced;
    if (m_current != m_default) {
        replaced = m_current;
        m_current = m_default;
    }
    // Runs even when the default was already current. If no default was ever set, m_current is
    // null here and events then answer 0.
    if (m_current) m_current->Reset();
    if (m_view) m_view->RequestNotification(RuzuStateEditorImpl::kRefreshCursor);
}

int CZorRuzuStateEditorHolder::OnLButtonDown(HDC dc, POINT point)
{
    // The copy keeps the editor alive should its handler replace the current mode, which would
    // otherwise drop the last reference in mid-call. The event stays with the old editor; the new
    // one starts with the next event.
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

HCURSOR CZorRuzuStateEditorHolder::GetCursor()
{
    return m_current ? m_current->GetCursor() : RuzuArrowCursor();
}

void CZorRuzuStateEditorHolder::OnZoomChanged()
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->OnZoomChanged();
}

// The holder only hands the event down and mirrors nothing back itself, since two views doing so
// would echo one event endlessly.
void CZorRuzuStateEditorHolder::OnMirroredPointer(int kind, POINT pagePoint, int extra)
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current)
        editor->OnMirroredPointer(kind, pagePoint, extra);
}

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

// The holder does not fall back to its default by itself here; leaving the mode is up to the
// editor.
void CZorRuzuStateEditorHolder::Exit()
{
    if (const std::shared_ptr<IZorRuzuModeEditor> editor = m_current) editor->Exit();
}

// The default mode acts on release: the press answers 0, the release 1.
int CZorRuzuDefaultStateEditor::OnLButtonUp(HDC, POINT point)
{
    if (!m_input) return 0;
    m_input->OnPresenterClick(point);
    return 1;
}

int CZorRuzuDefaultStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    // A delta of 0 counts as unhandled; others keep their sign, so -120 arrives as -120.
    if (!m_input || delta == 0) return 0;
    m_input->OnPresenterWheel(delta);
    return 1;
}

int CZorRuzuDefaultStateEditor::OnKeyDown(int key, int, int)
{
    if (!m_input) return 0;
    // The repeat count is dropped, and the key counts as handled whatever the input does with it.
    m_input->OnPresenterKey(key);
    return 1;
}

std::shared_ptr<IZorRuzuModeEditor> CreateDefaultStateEditor(IZorRuzuDefaultInput* input,
                                                             std::unique_ptr<CZorRuzuCursor> cursor)
{
    // The editor stores the bare input pointer, so the input must outlive it. On null, the cursor
    // object is deleted with the parameter.
    if (!input) return nullptr;
    return std::make_shared<CZorRuzuDefaultStateEditor>(input, std::move(cursor), 0);
}

} // namespace Stsa
