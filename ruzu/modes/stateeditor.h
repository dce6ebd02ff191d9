// The interaction modes of a show view. The view hands every pointer and
// key event of its window, the end of each paint, each timer tick and each
// change of zoom to its state-editor holder, which passes them to the
// current mode's editor: the default pointer, the arrow pointer, pen and
// ink, the break screen, the spotlight or the stamp. The show's commands
// install a mode by building one editor per view and handing it to the
// view's holder; Escape or the command that toggles the mode off makes the
// holder fall back to its default editor. What an editor does in one view
// (pointer presses, releases and moves in page pixels, keys) it mirrors to
// the editors of the other views of the same show.
//
// The window system here paints only inside a paint: what an editor draws
// "at once" it asks the view to repaint, and its Draw puts it on the window
// at the end of that paint.
#pragma once

#include "commands/ruzuactionids.h"
#include "commands/ruzutools.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/matrix3.h"

#include <memory>

struct IQelParameterSet;
namespace Qel::Shape {
class Surface;
}

namespace Stsa {

class CZorRuzuMarker;
class CZorRuzuStateEditorHolder;
class RuzuFrameBuffers;

// The show action of the keyboard's browser-back and media keys (the
// application commands back, next track, previous track, play/pause: the
// second pen, the next and previous steps and the black screen);
// kRuzuActionNone for any other key.
ZorRuzuAction RuzuMediaKeyAction(int virtualKey);

// The typed slide number of the presenter's keys.
class CZorRuzuKeyEntry
{
public:
    // What the key asks for: kRuzuActionNone for nothing, else a show
    // action (for kRuzuActionGoToPage the page index is in target). Enter
    // after digits that name no slide of the show (0, or past the last)
    // asks for nothing and leaves the number typed in missing (else -1), so
    // that the presenter can be told.
    ZorRuzuAction OnKey(int virtualKey, int pageCount, int* target, int* missing = nullptr);
    int GetTypedNumber() const { return m_typed; }

private:
    int m_typed = -1;
};

// Mode values (GetMode).
enum RuzuEditorMode : int
{
    kRuzuModeDefault = 1,
    kRuzuModeArrow = 2,
    kRuzuModeInk = 3,
    kRuzuModeBreak = 4,
    kRuzuModeSpotlight = 5,
    kRuzuModeStamp = 6,
};

// Mirror kinds: press (for keys: key down), release, move, wheel.
enum RuzuMirrorKind : int
{
    kRuzuMirrorPress = 0,
    kRuzuMirrorRelease = 1,
    kRuzuMirrorMove = 2,
    kRuzuMirrorWheel = 3,
};

// The cursor an editor shows (a handle of the window system).
class CZorRuzuCursor
{
public:
    explicit CZorRuzuCursor(HCURSOR cursor = nullptr) : m_cursor(cursor) {}
    virtual ~CZorRuzuCursor() = default;
    virtual HCURSOR GetCursor() const { return m_cursor; }

private:
    HCURSOR m_cursor;
};

// The system's arrow cursor.
HCURSOR RuzuArrowCursor();
// The hand shown over shapes that act on a click.
HCURSOR RuzuHandCursor();

// One interaction mode (the full form of the commands' IZorRuzuStateEditor). Points are client positions of
// the view window unless said otherwise; a handled flag is 0 or 1.
class IZorRuzuModeEditor : public ::IZorRuzuStateEditor
{
public:
    virtual ~IZorRuzuModeEditor() = default;
    virtual int OnLButtonDown(HDC dc, POINT point) = 0;
    virtual int OnLButtonUp(HDC dc, POINT point) = 0;
    virtual int OnMouseMove(HDC dc, POINT point) = 0;
    virtual int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) = 0;
    virtual int OnKeyDown(int key, int repeat, int flags) = 0;
    virtual void OnTimer(UINT_PTR id) = 0;
    // Takes the cursor object over.
    virtual void SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor) = 0;
    virtual HCURSOR GetCursor() = 0;
    virtual void OnZoomChanged() = 0;
    // What another view of the show mirrored (points in page pixels).
    virtual void OnMirroredPointer(int kind, POINT pagePoint, int extra) = 0;
    virtual void OnMirroredKey(int kind, int key, int repeat, int flags) = 0;
    // Draws the editor's overlay last in the paint.
    virtual void Draw(HDC dc, const RECT& paint) = 0;
    // Drops transient state and sets what the mode shows (the toolbar ...).
    virtual void Reset() = 0;
    // Leaves a temporary mode from code.
    virtual void Exit() = 0;
    // The view is going: the editor (which may outlive it for the rest of
    // the call that ended the show) must not touch it any more.
    virtual void OnViewGone() {}
};

// What the holder and the editors need of their view.
class IZorRuzuStateEditorView
{
public:
    // A notification of the view (4 repaint, 6 refresh the cursor).
    virtual void RequestNotification(int code) = 0;
    // Sends the event to the holders of the other views of the same show.
    virtual void MirrorPointer(int kind, POINT pagePoint, int extra) = 0;
    virtual void MirrorKey(int kind, int key, int repeat, int flags) = 0;

    // The view's window; null before it has one.
    virtual HWND GetEditorWindow() { return nullptr; }
    // The show's navigator; null without a show.
    virtual CZorRuzuMarker* GetEditorMarker() { return nullptr; }
    // The pictures the view paints from; null without them.
    virtual RuzuFrameBuffers* GetEditorFrameBuffers() { return nullptr; }
    virtual CZorRuzuStateEditorHolder* GetEditorHolder() { return nullptr; }
    // Device pixels per page pixel (1 when unknown) and the page's top-left
    // corner divided by the zoom: page point p lies at zoom x (p + origin).
    virtual float GetEditorZoom() { return 1.0f; }
    virtual Qel::Shape::PointF GetEditorPageOrigin() { return Qel::Shape::PointF{}; }
    // The page's rectangle in the window; empty without a page.
    virtual RECT GetEditorPageRect() { return RECT{}; }
    virtual COLORREF GetEditorBackground() { return 0; }
    // Runs a show action (the view's Execute).
    virtual void ExecuteRuzuCommand(ZorRuzuAction action, IQelParameterSet* set) { (void)action, (void)set; }
    virtual void ShowRuzuToolbar(bool shown) { (void)shown; }
    // The window's pointer shape from now on (null: no pointer shows).
    virtual void SetEditorCursor(HCURSOR cursor) { (void)cursor; }
    // Where the pointer stands in the client area; false when unknown.
    virtual bool GetPointerClientPos(POINT* point)
    {
        (void)point;
        return false;
    }
    // Moves the pointer to the client point.
    virtual void SetPointerClientPos(POINT point) { (void)point; }
    // The view keeps the pointer while a pen stroke is drawn.
    virtual void SetEditorCapture(bool captured) { (void)captured; }
    virtual bool HasEditorCapture() { return false; }
    virtual bool HasEditorFocus() { return true; }
    virtual void TakeEditorFocus() {}
    // Composes the page rectangle (page pixels; null: all) of the frame
    // again from the page and its drawings, and repaints it.
    virtual void RedrawPage(const RECT* pageRect) { (void)pageRect; }
    // Repaints the client rectangle (null: all) without composing.
    virtual void InvalidateClient(const RECT* rect) { (void)rect; }
    // The tooltip of what lies under the pointer, shown while the pointer
    // stays in the client rectangle; an empty text hides it.
    virtual void ShowPointerTip(const RECT& area, const CQelStringW& text) { (void)area, (void)text; }
    // Window timers that come back through OnTimer.
    virtual void StartEditorTimer(UINT id, UINT milliseconds) { (void)id, (void)milliseconds; }
    virtual void StopEditorTimer(UINT id) { (void)id; }

protected:
    ~IZorRuzuStateEditorView() = default;
};

// Unit conversion of the editors: a client point to page pixels, each
// coordinate rounded half away from zero, and back.
POINT RuzuClientToPage(IZorRuzuStateEditorView& view, POINT client);
POINT RuzuPageToClient(IZorRuzuStateEditorView& view, POINT page);
// A page surface over the device context (device = zoom x (page +
// origin)); null without a current page in the frame buffers.
[[nodiscard]] std::unique_ptr<Qel::Shape::Surface> MakeRuzuPageSurface(IZorRuzuStateEditorView& view, HDC dc);

// Passes every event to the current editor; without one it answers 0,
// shows the arrow and deletes cursor objects handed to it. It also
// installs the modes the show commands choose (IZorRuzuToolHolder).
class CZorRuzuStateEditorHolder final : public IZorRuzuModeEditor, public IZorRuzuToolHolder
{
public:
    explicit CZorRuzuStateEditorHolder(IZorRuzuStateEditorView* view) : m_view(view) {}
    ~CZorRuzuStateEditorHolder();
    CZorRuzuStateEditorHolder(const CZorRuzuStateEditorHolder&) = delete;
    CZorRuzuStateEditorHolder& operator=(const CZorRuzuStateEditorHolder&) = delete;

    // Replaces the current editor (and the default one when asked), then
    // asks the view to refresh the cursor. The replaced editor goes when no
    // one else holds it.
    void SetEditor(const std::shared_ptr<IZorRuzuModeEditor>& editor, bool makeDefault);
    // The default editor becomes the current one (when it is not already),
    // is reset, and the cursor refreshed.
    void RestoreDefaultEditor();
    IZorRuzuModeEditor* GetEditor() const { return m_current.get(); }
    IZorRuzuModeEditor* GetDefaultEditor() const { return m_default.get(); }
    IZorRuzuStateEditorView* GetView() const { return m_view; }

    // IZorRuzuToolHolder.
    ::IZorRuzuStateEditor* GetCurrentEditor() override { return m_current.get(); }
    void RestoreDefaultTool() override { RestoreDefaultEditor(); }
    void ExitCurrentTool() override { Exit(); }
    int SetArrowTool(UINT command, const ZorRuzuCursorImage* image, int pointerMode, int visible) override;
    int SetPointerTool(UINT command, const ZorRuzuCursorImage* image) override;
    int SetInkTool(UINT command, int preset) override;
    int SetBreakTool(UINT command, int pointerMode, COLORREF fill) override;
    int SetSpotlightTool(UINT command) override;
    int SetStampTool(UINT command, const char16_t* path, SIZE size) override;

    // IZorRuzuModeEditor.
    int GetMode() override { return m_current ? m_current->GetMode() : 0; }
    UINT GetCommandId() override { return m_current ? m_current->GetCommandId() : 0; }
    int OnLButtonDown(HDC dc, POINT point) override;
    int OnLButtonUp(HDC dc, POINT point) override;
    int OnMouseMove(HDC dc, POINT point) override;
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR id) override;
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor) override;
    HCURSOR GetCursor() override;
    void OnZoomChanged() override;
    void OnMirroredPointer(int kind, POINT pagePoint, int extra) override;
    void OnMirroredKey(int kind, int key, int repeat, int flags) override;
    void Draw(HDC dc, const RECT& paint) override;
    void Reset() override;
    void Exit() override;

private:
    IZorRuzuStateEditorView* m_view;
    std::shared_ptr<IZorRuzuModeEditor> m_current;
    std::shared_ptr<IZorRuzuModeEditor> m_default;
};

} // namespace Stsa
