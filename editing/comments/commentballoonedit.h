// The text of an edit balloon, edited in place: the comment's text as a text
// of the comment font that the text editor lays out, draws and edits. Its
// caret blinks while the balloon holds the keyboard focus and is drawn only
// inside the text area; a click places it, a drag selects, the arrow, Home
// and End keys move it (with Shift they select); typed characters go in at
// it, Backspace and Delete take characters out, Return starts a new line. A
// text longer than the area scrolls so that the caret stays in sight. The
// edits have a history of their own (a typed word is one step), and cut,
// copy and paste go through the clipboard (the comment manager pastes HTML
// through the HTML import's route into an edited text).
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/timer.h"
#include "text/edit/texteditor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _cairo;         // cairo_t
struct _cairo_surface; // cairo_surface_t
class CZorTextObject;
namespace Qel::Shape {
class Shape;
}

class CZorCommentTextEdit final : public IZorTextEditorWindow, public IZorTextEditorListener
{
public:
    // The area is a rectangle of the window's client area; the text stands
    // on the background colour there. changed is told after every edit.
    CZorCommentTextEdit(HWND window, const RECT& area, COLORREF background, const std::u16string& text,
                        std::function<void()> changed);
    ~CZorCommentTextEdit() override;
    CZorCommentTextEdit(const CZorCommentTextEdit&) = delete;
    CZorCommentTextEdit& operator=(const CZorCommentTextEdit&) = delete;

    // The text as a comment keeps it: each paragraph a line.
    std::u16string GetText() const;
    // False when the comment's text was too long to edit here: the balloon
    // then shows no text and the comment keeps its own.
    bool HasText() const { return m_text != nullptr; }
    CZorTextEditor& GetEditor() { return m_editor; }
    CZorTextObject* GetTextObject() const { return m_text.get(); }
    const RECT& GetArea() const { return m_area; }
    // How far the text is scrolled up (pixels).
    LONG GetScroll() const { return m_scroll; }
    // Whether the caret is drawn in the area now.
    bool IsCaretShown() const;

    // Input, points in the window's client pixels. OnKeyDown answers
    // whether it took the key.
    void OnChar(WCHAR c);
    bool OnKeyDown(WPARAM key, bool shift, bool control);
    void OnButtonDown(POINT point, bool extend);
    void OnMouseMove(POINT point);
    void OnButtonUp();
    void OnFocus(bool focused);
    // Copies the drawn area onto the device context at its place.
    void Paint(HDC dc);

    // The history: false when there is no step to take back (make again).
    bool Undo();
    bool Redo();
    void SelectAll();
    bool HasSelection() const;
    std::u16string SelectedText() const;
    // A copy of the selected text with its formats; null without a selection.
    [[nodiscard]] std::unique_ptr<CZorTextObject> CopySelectedText() const;
    // The selected text to the clipboard (cut also takes it out, once the
    // clipboard took it); nothing without a selection.
    void Copy();
    void Cut();
    // One step each: the string, or the formatted text, goes in at the
    // caret over the selection.
    bool InsertString(const std::u16string& text);
    bool InsertText(const CZorTextObject& text);
    // An edit made from outside through the editor (the HTML paste) is one
    // step of the history: begun before it, ended after it.
    void BeginOutsideEdit();
    void EndOutsideEdit();
    // Laid out and drawn again (the text changed from outside).
    void Refresh();

    // IZorTextEditorWindow: the area's own pixels.
    RECT GetClientRect() const override;
    bool IsVisible() const override;
    void Invalidate(const RECT& rect) override;
    void Redraw(int flag) override;
    [[nodiscard]] std::unique_ptr<IZorTextPainter> CreatePainter() override;
    _cairo* CaretSurface() override;
    bool HasFocus() const override;
    UINT_PTR StartTimer(UINT_PTR id, UINT period) override;
    void StopTimer(UINT_PTR id) override;
    // IZorTextEditorListener: no input method composes into the text.
    bool IsCompositionActive(const CZorTextObject&) const override { return false; }

private:
    struct Step
    {
        std::unique_ptr<CZorTextObject> text;
        TextPosition caret;
    };
    Step Snapshot() const;
    void Restore(Step& step);
    // The last step of from restored, the text as it stands kept in to.
    bool TakeStep(std::vector<Step>& from, std::vector<Step>& to);
    // Opens a step of the history unless a typed word goes on.
    void Record(bool typing, WCHAR typed);
    void Relayout();
    // The caret placed after an edit or a move: measured, the goal of the up
    // and down keys, in sight, drawn again.
    void CaretMoved(bool keepGoal = false);
    void Edited();
    void Render();
    void ShowCaretNow(bool show);
    void ScrollCaretIntoView();
    POINT ToArea(POINT point) const;
    TextPosition CaretPlace() const;
    void MoveCaret(TextPosition to, bool extend);
    static void BlinkTick(void* context, UINT_PTR id);
    // False without a selection or when the clipboard refused the text.
    bool CopyToClipboard();

    HWND m_window;
    RECT m_area;
    COLORREF m_background;
    std::function<void()> m_changed;
    // The text's host: a shape of the area's size that no page holds (the
    // text takes its run formats as a hosted text does).
    std::unique_ptr<Qel::Shape::Shape> m_host;
    std::unique_ptr<CZorTextObject> m_text;
    CZorTextEditor m_editor;
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cr = nullptr;
    HDC m_dc = nullptr;
    LONG m_scroll = 0;
    bool m_focused = false;
    // The area must be drawn again before it is shown.
    bool m_dirty = true;
    bool m_blinkOn = true;
    bool m_dragging = false;
    TextPosition m_anchor;
    CQelTimer m_blink;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    bool m_typing = false;
    WCHAR m_lastTyped = 0;
};
