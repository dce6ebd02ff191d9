// The break screen: plain black or white over the whole show for a pause in
// the talk. A click, Escape or Space ends it, in every view of the show;
// the pointer and the toolbar follow the show's pointer mode meanwhile.
#pragma once

#include "ruzu/modes/ruzucursor.h"
#include "ruzu/modes/stateeditor.h"

namespace Stsa {

class CZorRuzuBreakStateEditor final : public IZorRuzuModeEditor, public IZorRuzuArrowAutoHideSite
{
public:
    CZorRuzuBreakStateEditor(IZorRuzuStateEditorView* view, UINT command, int pointerMode, COLORREF fill);

    int GetMode() override { return kRuzuModeBreak; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC, POINT) override { return m_view ? 1 : 0; }
    int OnLButtonUp(HDC dc, POINT point) override;
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR id) override;
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor>) override {}
    HCURSOR GetCursor() override;
    void OnZoomChanged() override {}
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override;
    void OnViewGone() override { m_view = nullptr; }

    // IZorRuzuArrowAutoHideSite.
    void RuzuPointer(bool shown) override;

    COLORREF GetFill() const { return m_fill; }

private:
    void EndBreak();

    IZorRuzuStateEditorView* m_view;
    COLORREF m_fill;
    int m_pointerMode;
    std::unique_ptr<CZorRuzuArrowAutoHide> m_autoHide;
    UINT m_command;
};

std::shared_ptr<IZorRuzuModeEditor> CreateBreakStateEditor(IZorRuzuStateEditorView* view, UINT command,
                                                           int pointerMode, COLORREF fill);

} // namespace Stsa
