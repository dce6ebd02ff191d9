// The two pointer modes. The default pointer moves the show on with a
// click, the wheel or Enter, jumps to a typed slide number with Enter, ends
// the show with Escape, gives the hand over shapes that act on a click and
// runs their click action, and lets the hover emphasis follow the pointer.
// The arrow pointer does the same and hides itself (and the toolbar) after
// five seconds of rest, or stays always shown or hidden, by the show's
// pointer mode.
#pragma once

#include "ruzu/modes/ruzucursor.h"
#include "ruzu/modes/stateeditor.h"

#include <memory>

namespace Stsa {

class CZorRuzuEmphasisAction;
class CZorRuzuShapeActionTracker;
struct RuzuToolSettings;

class CZorRuzuDefaultStateEditor : public IZorRuzuModeEditor
{
public:
    CZorRuzuDefaultStateEditor(IZorRuzuStateEditorView* view, std::unique_ptr<CZorRuzuCursor> cursor,
                               const std::shared_ptr<RuzuToolSettings>& settings, UINT command);
    ~CZorRuzuDefaultStateEditor() override;

    int GetMode() override { return kRuzuModeDefault; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC dc, POINT point) override;
    int OnLButtonUp(HDC dc, POINT point) override;
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor) override;
    HCURSOR GetCursor() override { return m_cursor; }
    void OnZoomChanged() override;
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override {}
    void OnViewGone() override;

    CZorRuzuShapeActionTracker* GetTracker() const { return m_tracker.get(); }
    CZorRuzuEmphasisAction* GetEmphasis() const { return m_emphasis.get(); }
    int GetTypedNumber() const { return m_keys.GetTypedNumber(); }

protected:
    // The keys of both pointer modes: digits, Enter, Escape.
    void RunKey(int key);
    HCURSOR ObjectCursor() const;
    bool EmphasisFollows() const;

    IZorRuzuStateEditorView* m_view;
    std::unique_ptr<CZorRuzuShapeActionTracker> m_tracker;
    std::unique_ptr<CZorRuzuEmphasisAction> m_emphasis;
    std::unique_ptr<CZorRuzuCursor> m_cursorObject;
    HCURSOR m_cursor = nullptr;
    UINT m_command;
    CZorRuzuKeyEntry m_keys;
    int m_buttonDown = 0;
};

class CZorRuzuArrowStateEditor final : public CZorRuzuDefaultStateEditor, public IZorRuzuArrowAutoHideSite
{
public:
    CZorRuzuArrowStateEditor(IZorRuzuStateEditorView* view, std::unique_ptr<CZorRuzuCursor> cursor,
                             const std::shared_ptr<RuzuToolSettings>& settings, int pointerMode, UINT command,
                             bool visible);

    int GetMode() override { return kRuzuModeArrow; }
    int OnMouseMove(HDC dc, POINT point) override;
    void OnTimer(UINT_PTR id) override;
    HCURSOR GetCursor() override;
    void Reset() override;

    // IZorRuzuArrowAutoHideSite.
    void RuzuPointer(bool shown) override;

    CZorRuzuArrowAutoHide* GetAutoHide() const { return m_autoHide.get(); }

private:
    std::unique_ptr<CZorRuzuArrowAutoHide> m_autoHide;
    bool m_visible = true;
};

// Empty without a view, or (the pointer modes) without a show.
std::shared_ptr<IZorRuzuModeEditor> CreateDefaultStateEditor(IZorRuzuStateEditorView* view,
                                                             std::unique_ptr<CZorRuzuCursor> cursor,
                                                             UINT command = 0);
std::shared_ptr<IZorRuzuModeEditor> CreateArrowStateEditor(IZorRuzuStateEditorView* view,
                                                           std::unique_ptr<CZorRuzuCursor> cursor,
                                                           int pointerMode, UINT command, bool visible);

} // namespace Stsa
