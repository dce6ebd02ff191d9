// The comment balloon: the window that shows one comment beside its marker
// (the comment model and its markers are the comment manager's,
// editing/comments/commentmanager.h).
#pragma once

#include "editing/comments/commentballoonedit.h"
#include "platform/base/wintypes.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Comment;
class CQelStringW;
class CZorCommentManager;

namespace Qel::Gdiplus {
class Font;
class Graphics;
class GraphicsPath;
} // namespace Qel::Gdiplus

// The drawing of a balloon's body and header.
namespace ZorCommentBalloon {
// A COLORREF as an opaque GDI+ colour.
DWORD Argb(COLORREF colour);
// A rectangle with corners rounded by ellipses of the size in pixels,
// through the centres of the rectangle's outer pixels (as a rounded
// rectangle outlined by a one-pixel pen covers it).
void AddRoundRect(Qel::Gdiplus::GraphicsPath& path, const RECT& rect, int corner);
// The text as it fits on one line of the width in the font: whole, or cut
// and ended with "...".
std::u16string EndEllipsis(const Qel::Gdiplus::Graphics& graphics, const Qel::Gdiplus::Font& font,
                           const CQelStringW& text, float width);
} // namespace ZorCommentBalloon

// The balloon beside a comment marker: the comment's date and author over
// its text, in the author's colours. Mode 0 is the hover balloon, 1 the view
// balloon (read-only), 2 the edit balloon, whose typed text goes into the
// comment copy it shows. Esc and losing the focus to no window ask the
// manager to close the balloons; the state editor destroys the window, and
// the balloon goes with its window (the window keeps it).
//
// The window has no frame and cut corners and stands on the screen beside
// the marker (kept inside the monitor's work area). The hover and view
// balloons show the text in a multi-line text control of the platform (its
// scroll bar for a long text); without a display the balloon paints the
// text itself. The edit balloon's text is edited in place by the text
// editor (editing/comments/commentballoonedit.h): typed characters, keys and
// the pointer reach it as the window's messages, its caret blinks while the
// balloon has the focus, Ctrl+Z and Ctrl+Y take edits back and make them
// again, Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste (through the
// manager), Ctrl+A selects the whole text.
class CZorCommentWnd final : public IQelOwnedWindowProc, public IQelTextControlSink
{
public:
    static constexpr const char16_t* kClassName = u"CZorCommentWnd";
    static constexpr int kMaxFittedLines = 8;

    // Opens a balloon showing comment (the copy shown: not owned; it
    // outlives the balloon) in the rectangle (screen pixels), its height
    // fitted to the text in modes 0 and 1. The balloon then belongs to its
    // window, which keeps it, and goes with it; null (and nothing left) when
    // the window cannot be made.
    static CZorCommentWnd* Open(CZorCommentManager* owner, Comment* comment, int mode, bool extendsDown,
                                const RECT& rect);
    // Destroys the window; the balloon goes with it.
    void Close();

    HWND GetHwnd() const { return m_hwnd; }
    const RECT& GetRect() const { return m_rect; }
    bool TextFits() const { return m_textFits; }
    int GetMode() const { return m_mode; }

    ~CZorCommentWnd() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

    // The height of a balloon for the text in modes 0 and 1: lines counted
    // as their width over the balloon's width (plus one each), up to 8; with
    // fewer, (lines + 1) x lineHeight + 5 and the text fits; an empty text
    // gives 24 (plus one line in mode 1). textFits stays false for a long
    // text (and an empty hover balloon).
    static int FitHeight(const std::u16string& text, int width, int lineHeight, int mode,
                         const std::function<int(const std::u16string&)>& measure, bool& textFits);
    // The outline of a balloon of the size: 24 points around the client
    // area with its corners cut.
    static std::vector<POINT> BalloonShape(int width, int height);
    // The balloon's rectangle on the screen: the rectangle (view client
    // coordinates) moved by the view's place on the screen, then moved
    // inside the work area where it would stand out of it.
    static RECT PlaceOnScreen(const RECT& rect, POINT viewOrigin, const RECT& workArea);
    // The text control of the hover and view balloons (null before the
    // window exists and in the edit balloon).
    CQelTextControl* GetEditControl() const { return m_edit.get(); }
    // The edited text of the edit balloon (null in the other modes and
    // before the window exists).
    CZorCommentTextEdit* GetTextEdit() const { return m_textEdit.get(); }

    // IQelTextControlSink: typed text goes into the comment copy; Esc asks
    // the manager to close the balloons.
    void OnTextCommit() override {}
    void OnTextEdited() override;
    void OnTextEscape() override;

private:
    CZorCommentWnd(CZorCommentManager* owner, Comment* comment, int mode, bool extendsDown);
    // Makes the window; false when it cannot be made.
    bool Create(const RECT& rect);
    void FitToText();
    void OnPaint(HWND window);
    void CreateEdit(int width, int height);

    CZorCommentManager* m_owner;
    Comment* m_comment;
    int m_mode;
    bool m_textFits = false;
    bool m_extendsDown;
    RECT m_rect{};
    HWND m_hwnd = nullptr;
    std::unique_ptr<CQelTextControl> m_edit;
    std::unique_ptr<CZorCommentTextEdit> m_textEdit;
};
