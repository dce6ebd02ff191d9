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
#pragma once

#include "commands/ruzuhost.h"
#include "platform/base/wintypes.h"

#include <memory>

namespace Stsa {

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

protected:
    ~IZorRuzuStateEditorView() = default;
};

// Passes every event to the current editor; without one it answers 0,
// shows the arrow and deletes cursor objects handed to it.
class CZorRuzuStateEditorHolder final : public IZorRuzuModeEditor, public ::IZorRuzuStateEditorHolder
{
public:
    explicit CZorRuzuStateEditorHolder(IZorRuzuStateEditorView* view) : m_view(view) {}

    // Replaces the current editor (and the default one when asked), then
    // asks the view to refresh the cursor. The replaced editor goes when no
    // one else holds it.
    void SetEditor(const std::shared_ptr<IZorRuzuModeEditor>& editor, bool makeDefault);
    // The default editor becomes the current one (when it is not already),
    // is reset, and the cursor refreshed.
    void RestoreDefaultEditor();
    IZorRuzuModeEditor* GetEditor() const { return m_current.get(); }
    IZorRuzuModeEditor* GetDefaultEditor() const { return m_default.get(); }

    // ::IZorRuzuStateEditorHolder.
    ::IZorRuzuStateEditor* GetCurrentEditor() override { return m_current.get(); }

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

// What the default editor does with the presenter's input: the view's own
// steps (a click is the next step unless it starts a trigger shape's
// sequence, the wheel steps, the keys go to the typed slide number).
class IZorRuzuDefaultInput
{
public:
    virtual void OnPresenterClick(POINT client) = 0;
    virtual void OnPresenterWheel(int delta) = 0;
    virtual void OnPresenterKey(int key) = 0;

protected:
    ~IZorRuzuDefaultInput() = default;
};

// The default pointer: the view's steps, a cursor it is given.
class CZorRuzuDefaultStateEditor final : public IZorRuzuModeEditor
{
public:
    CZorRuzuDefaultStateEditor(IZorRuzuDefaultInput* input, std::unique_ptr<CZorRuzuCursor> cursor,
                               UINT command)
        : m_input(input), m_cursor(std::move(cursor)), m_command(command)
    {}

    int GetMode() override { return kRuzuModeDefault; }
    UINT GetCommandId() override { return m_command; }
    int OnLButtonDown(HDC, POINT) override { return 0; }
    int OnLButtonUp(HDC dc, POINT point) override;
    int OnMouseMove(HDC, POINT) override { return 0; }
    int OnMouseWheel(HDC dc, POINT point, int keyState, int delta) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor) override { m_cursor = std::move(cursor); }
    HCURSOR GetCursor() override { return m_cursor ? m_cursor->GetCursor() : RuzuArrowCursor(); }
    void OnZoomChanged() override {}
    void OnMirroredPointer(int, POINT, int) override {}
    void OnMirroredKey(int, int, int, int) override {}
    void Draw(HDC, const RECT&) override {}
    void Reset() override {}
    void Exit() override {}

private:
    IZorRuzuDefaultInput* m_input;
    std::unique_ptr<CZorRuzuCursor> m_cursor;
    UINT m_command;
};

// The installer of the default editor (command number 0); empty without
// an input.
std::shared_ptr<IZorRuzuModeEditor> CreateDefaultStateEditor(IZorRuzuDefaultInput* input,
                                                             std::unique_ptr<CZorRuzuCursor> cursor);

} // namespace Stsa
