/*
 * Shows one comment in a popup window shaped like a balloon, for hovering, viewing or editing.
 * Open builds the object, has Create size, place and shape the window and make its text part, then
 * hands the object to the window, which deletes it after its final message. In edit mode the
 * window passes its keys and mouse to a CZorCommentTextEdit, whose text is copied to the comment
 * as it changes; the other modes show a read-only text control. Escape goes to the manager's
 * CloseBalloons, which ends the object, so nothing may use its members after that call.
 */
#include "editing/comments/commentballoon.h"

#include "document/shapes/comment.h"
#include "editing/comments/commentdrawing.h"
#include "editing/comments/commentmanager.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>

namespace ZorCommentBalloon {

// COLORREF has red in its lowest byte and GDI+ has blue there, so the two swap and full alpha is
// added: 0x0051C8 becomes 0xFFC85100.
DWORD Argb(COLORREF colour)
{
    return 0xFF000000u | (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) |
           DWORD(GetBValue(colour));
}

// The corner is the diameter of the arcs, so 10 rounds with a radius of 5. It is cut to the
// shorter side, and a rectangle one pixel wide or high gets no arcs. The path joins the arcs with
// straight sides, and CloseFigure adds the last one.
void AddRoundRect(Qel::Gdiplus::GraphicsPath& path, const RECT& rect, int corner)
{
    // Through the pixel centres of the rectangle's outer pixels, as a
    // one-pixel outline is drawn.
    const float left = float(rect.left) + 0.5f, top = float(rect.top) + 0.5f;
    const float right = float(rect.right) - 0.5f, bottom = float(rect.bottom) - 0.5f;
    const float d = std::min({float(corner), right - left, bottom - top});
    if (d <= 0.0f) {
        path.AddRectangle(Qel::Gdiplus::RectF{left, top, right - left, bottom - top});
        return;
    }
    path.StartFigure();
    path.AddArc(Qel::Gdiplus::RectF{left, top, d, d}, 180.0f, 90.0f);
    path.AddArc(Qel::Gdiplus::RectF{right - d, top, d, d}, 270.0f, 90.0f);
    path.AddArc(Qel::Gdiplus::RectF{right - d, bottom - d, d, d}, 0.0f, 90.0f);
    path.AddArc(Qel::Gdiplus::RectF{left, bottom - d, d, d}, 90.0f, 90.0f);
    path.CloseFigure();
}

// Drops one character at a time from the end until the rest and its dots fit. Spaces before the
// dots go too, so "Anna Lee" cut after the space gives "Anna..." and not "Anna ...". With no
// characters left the dots are returned even if they are too wide.
std::u16string EndEllipsis(const Qel::Gdiplus::Graphics& graphics, const Qel::Gdiplus::Font& font,
                           const CQelStringW& text, float width)
{
    const std::u16string whole(text.GetString(), size_t(text.GetLength()));
    const Qel::Gdiplus::StringFormat line(Qel::Gdiplus::StringFormatFlagsNoWrap);
    // The empty layout rectangle sets no limit, so this is the full width of the text on one line.
    const auto widthOf = [&](const std::u16string& candidate) {
        Qel::Gdiplus::RectF bounds;
        graphics.MeasureString(candidate.c_str(), INT(candidate.size()), &font, Qel::Gdiplus::RectF{}, &line,
                               &bounds);
        return bounds.Width;
    };
    if (widthOf(whole) <= width) return whole;
    for (size_t kept = whole.size(); kept-- > 0;) {
        std::u16string candidate = whole.substr(0, kept);
        while (!candidate.empty() && candidate.back() == u' ')
            candidate.pop_back();
        candidate += u"...";
        if (kept == 0 || widthOf(candidate) <= width) return candidate;
    }
    // Reached only with an empty text whose width exceeds the limit, as when the limit is
    // negative.
    return u"...";
}

} // namespace ZorCommentBalloon

CZorCommentWnd::CZorCommentWnd(CZorCommentManager* owner, Comment* comment, int mode, bool extendsDown)
    : m_owner(owner), m_comment(comment), m_mode(mode), m_extendsDown(extendsDown)
{}

// Estimates the height and reports whether the text fits. An empty text takes 24 pixels, the 20
// above and 4 below the text area in CreateEdit, plus one line in a view balloon. Other texts take
// their lines and one more for the heading: 3 lines of 15 pixels give 4 * 15 + 5 = 65. At
// kMaxFittedLines the count stops, and the fixed height is returned with textFits false.
int CZorCommentWnd::FitHeight(const std::u16string& text, int width, int lineHeight, int mode,
                              const std::function<int(const std::u16string&)>& measure, bool& textFits)
{
    textFits = false;
    if (text.empty()) {
        if (mode == CZorCommentStateEditor::kBalloonView) textFits = true;
        return 24 + (mode == CZorCommentStateEditor::kBalloonView ? lineHeight : 0);
    }
    const int w = width > 0 ? width : 1;
    int lines = 0;
    size_t start = 0;
    while (lines < kMaxFittedLines) {
        const size_t end = text.find(u'\n', start);
        const std::u16string line =
            text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // A paragraph 450 pixels wide in a width of 200 counts 1 + 2 = 3 lines, and an empty one
        // still counts 1. The width was raised to at least 1 to keep this division valid.
        lines += 1 + measure(line) / w;
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    if (lines >= kMaxFittedLines) return CZorCommentStateEditor::kBalloonHeight;
    textFits = true;
    return (lines + 1) * lineHeight + 5;
}

// An edit balloon keeps the size it was given. For the others the date's height serves as line
// height, and m_extendsDown decides which edge stays fixed: the top when true, the bottom when
// false.
void CZorCommentWnd::FitToText()
{
    if (m_mode == CZorCommentStateEditor::kBalloonEdit || !m_comment) return;
    HDC dc = QelGetScreenDC();
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, ZorComments::Fonts().regular);
    const CQelStringW date = m_comment->GetDateText();
    SIZE dateSize{0, 0};
    (void)GetTextExtentPoint32W(dc, date.GetString(), date.GetLength(), &dateSize);
    const int height = FitHeight(
        m_comment->text.GetString(), m_rect.right - m_rect.left, dateSize.cy, m_mode,
        [dc](const std::u16string& line) {
            SIZE size{0, 0};
            (void)GetTextExtentPoint32W(dc, line.c_str(), int(line.size()), &size);
            return int(size.cx);
        },
        m_textFits);
    if (old) SelectObject(dc, old);
    QelReleaseScreenDC(dc);
    if (m_extendsDown)
        m_rect.bottom = m_rect.top + height;
    else
        m_rect.top = m_rect.bottom - height;
}

CZorCommentWnd::~CZorCommentWnd()
{
    // A balloon whose window was made but not handed over takes it along.
    if (m_hwnd && IsWindow(m_hwnd)) {
        // The window must let go of this object first, or the messages sent by DestroyWindow would
        // reach it in the middle of its destruction.
        QelSetWindowProc(m_hwnd, nullptr);
        DestroyWindow(m_hwnd);
    }
}

// A closed polygon, clockwise from the top left, whose last point repeats the first. The steps
// near the corners imitate a curve: at 200 by 100 the right edge runs straight from y 4 to y 95.
// Sides under about ten pixels would make the corners cross.
std::vector<POINT> CZorCommentWnd::BalloonShape(int width, int height)
{
    const LONG W = width, H = height;
    return {{4, 0},     {W - 4, 0},     {W - 3, 1},     {W - 2, 1},     {W - 1, 3},     {W, 4},
            {W, H - 5}, {W - 1, H - 4}, {W - 1, H - 3}, {W - 2, H - 2}, {W - 4, H - 1}, {W - 5, H},
            {5, H},     {4, H - 1},     {3, H - 1},     {2, H - 2},     {1, H - 3},     {0, H - 5},
            {0, 4},     {1, 3},         {1, 2},         {2, 1},         {3, 1},         {4, 0}};
}

// The size is kept and only the position moves: a left of 1850 with width 200 in an area ending at
// 1920 becomes 1720. Left and top are tested last so that they win when the balloon is too large.
RECT CZorCommentWnd::PlaceOnScreen(const RECT& rect, POINT viewOrigin, const RECT& workArea)
{
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG left = rect.left + viewOrigin.x;
    LONG top = rect.top + viewOrigin.y;
    // Kept inside the work area; a balloon larger than it keeps its top
    // left corner there.
    if (left + width > workArea.right) left = workArea.right - width;
    if (top + height > workArea.bottom) top = workArea.bottom - height;
    if (left < workArea.left) left = workArea.left;
    if (top < workArea.top) top = workArea.top;
    return RECT{left, top, left + width, top + height};
}

void CZorCommentWnd::CreateEdit(int width, int height)
{
    // The top 20 pixels stay free for the author's name and the date, which OnPaint draws.
    const RECT area{3, 20, width - 3, height - 4};
    if (m_mode == CZorCommentStateEditor::kBalloonEdit) {
        // Edited in place: the window takes the typed text itself.
        const COLORREF fill =
            m_comment ? ZorComments::ColorsOfAuthor(ZorComments::AuthorIdOf(*m_comment)).fill : 0xFFFFFF;
        // The callback holds a bare this, so the text edit must not outlive the balloon;
        // WM_DESTROY resets it.
        m_textEdit = std::make_unique<CZorCommentTextEdit>(
            m_hwnd, area, fill, m_comment ? std::u16string(m_comment->text.GetString()) : std::u16string(),
            [this] { OnTextEdited(); });
        QelSetWindowTextInput(m_hwnd, true);
        return;
    }
    m_edit = std::make_unique<CQelTextControl>(QelTextControlKind::Multiline, this);
    // The hover and view balloons only show the text; the hover balloon
    // never scrolls, the others do when the text does not fit.
    m_edit->SetReadOnly(m_mode != CZorCommentStateEditor::kBalloonEdit);
    m_edit->SetScrollBar(m_mode != CZorCommentStateEditor::kBalloonHover && !m_textFits);
    if (m_comment) {
        m_edit->SetBackground(ZorComments::ColorsOfAuthor(ZorComments::AuthorIdOf(*m_comment)).fill);
        m_edit->SetText(m_comment->text.GetString());
    }
    m_edit->SetHost(m_hwnd);
    m_edit->SetRect(area);
    m_edit->MoveCaretHome();
    m_edit->Show(true);
}

// The comment follows the edit on each callback, so its text is already current when the balloon
// closes and the text edit is gone.
void CZorCommentWnd::OnTextEdited()
{
    if (m_mode == CZorCommentStateEditor::kBalloonEdit && m_comment && m_textEdit)
        m_comment->text = m_textEdit->GetText().c_str();
}

void CZorCommentWnd::OnTextEscape()
{
    // The manager destroys this balloon: nothing of it is touched after.
    if (m_owner) m_owner->CloseBalloons();
}

CZorCommentWnd* CZorCommentWnd::Open(CZorCommentManager* owner, Comment* comment, int mode, bool extendsDown,
                                     const RECT& rect)
{
    std::unique_ptr<CZorCommentWnd> balloon(new CZorCommentWnd(owner, comment, mode, extendsDown));
    if (!balloon->Create(rect)) return nullptr;
    // The window keeps the balloon from here and deletes it after its final
    // message.
    CZorCommentWnd* shown = balloon.get();
    // The handle is read through shown because balloon may already be empty when the arguments are
    // evaluated. From here shown is only a borrowed pointer, valid as long as the window.
    if (!QelAdoptWindowProc(shown->m_hwnd, std::move(balloon))) return nullptr;
    return shown;
}

bool CZorCommentWnd::Create(const RECT& rect)
{
    m_rect = rect;
    // Comes before the window is made and before CreateEdit: it settles the height in m_rect and
    // sets m_textFits, which decides on the scroll bar.
    FitToText();
    QelWindowCreate create;
    create.className = kClassName;
    create.style = DWORD(WS_POPUP);
    create.rect = {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    create.proc = this;
    m_hwnd = QelCreateWindow(create);
    if (!m_hwnd) return false;
    const int width = int(m_rect.right - m_rect.left);
    const int height = int(m_rect.bottom - m_rect.top);
    // The rectangle is in the view window's client coordinates.
    POINT origin{0, 0};
    RECT view{};
    if (HWND viewWindow = m_owner && m_owner->GetSite() ? m_owner->GetSite()->GetWindow() : nullptr)
        if (QelGetWindowScreenRect(viewWindow, &view)) origin = POINT{view.left, view.top};
    // The monitor is chosen by the wanted top left corner, before PlaceOnScreen moves the balloon
    // into that monitor's area.
    const RECT work = QelMonitorAreaFromPoint(int(m_rect.left + origin.x), int(m_rect.top + origin.y));
    QelSetWindowScreenRect(m_hwnd, PlaceOnScreen(m_rect, origin, work));
    const std::vector<POINT> shape = BalloonShape(width, height);
    (void)QelSetWindowShape(m_hwnd, shape.data(), int(shape.size()));
    CreateEdit(width, height);
    // The hover balloon shows once it has sized itself; the others at once.
    ShowWindow(m_hwnd, SW_SHOW);
    // A view balloon leaves the focus where it is.
    if (m_mode != CZorCommentStateEditor::kBalloonView) SetFocus(m_hwnd);
    return true;
}

void CZorCommentWnd::Close()
{
    // A balloon lives exactly as long as its window (Open makes both and
    // hands the balloon to the window), so destroying the window ends it.
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

// With the handle cleared, the destructor does not try to destroy the window a second time.
void CZorCommentWnd::OnFinalMessage(HWND)
{
    m_hwnd = nullptr;
}

LRESULT CZorCommentWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The halves are read as signed 16-bit values because a captured mouse can be left of or above
    // the window: 0xFFFB means -5.
    const POINT point{LONG(SHORT(LOWORD(DWORD(lParam)))), LONG(SHORT(HIWORD(DWORD(lParam))))};
    switch (message) {
    case WM_KEYDOWN: {
        if (wParam == VK_ESCAPE) {
            // The manager destroys this balloon: nothing of it is touched after.
            if (m_owner) m_owner->CloseBalloons();
            return 0;
        }
        if (!m_textEdit) return 0;
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // Clipboard and undo keys go through the manager, while Ctrl+A acts on the text directly.
        // Other Ctrl combinations fall through to the text edit's own key handling.
        if (control && m_owner) {
            // The edit commands of the balloon's text.
            switch (wParam) {
            case 'Z':
                m_owner->Undo();
                return 0;
            case 'Y':
                m_owner->Redo();
                return 0;
            case 'X':
                m_owner->Cut();
                return 0;
            case 'C':
                m_owner->Copy();
                return 0;
            case 'V':
                m_owner->Paste();
                return 0;
            case 'A':
                m_textEdit->SelectAll();
                return 0;
            default:
                break;
            }
        }
        return m_textEdit->OnKeyDown(wParam, shift, control) ? 0 : 1;
    }
    case WM_CHAR:
        // With Ctrl down the key was dealt with in WM_KEYDOWN, and its control character must not
        // be typed into the text.
        if (m_textEdit && !(GetKeyState(VK_CONTROL) & 0x8000)) m_textEdit->OnChar(WCHAR(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        if (m_textEdit) {
            if (GetFocus() != window) SetFocus(window);
            // The capture keeps mouse moves coming while a selection is dragged outside the
            // window, until the button is released.
            SetCapture(window);
            m_textEdit->OnButtonDown(point, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_textEdit) m_textEdit->OnMouseMove(point);
        return 0;
    case WM_LBUTTONUP:
        if (m_textEdit) {
            m_textEdit->OnButtonUp();
            ReleaseCapture();
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(DWORD_PTR(wParam)) == ZorComments::kEditCommand && (m_edit || m_textEdit)) {
            if (m_textEdit)
                m_textEdit->SelectAll();
            else
                m_edit->SelectAll();
            return 1;
        }
        return 0;
    case WM_SETFOCUS:
        if (m_textEdit) m_textEdit->OnFocus(true);
        return 1;
    case WM_DESTROY:
        // The control's widget goes before the window's.
        m_edit.reset();
        m_textEdit.reset();
        return 0;
    case WM_KILLFOCUS:
        // The text edit is told first because CloseBalloons may destroy this object. wParam is the
        // window that gains the focus, and only a null one closes the balloon, so moving to
        // another known window leaves it open.
        if (m_textEdit) m_textEdit->OnFocus(false);
        if (wParam == 0 && m_owner) m_owner->CloseBalloons();
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    default:
        return 0;
    }
}

void CZorCommentWnd::OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc || !m_comment) {
        EndPaint(window, &paint);
        return;
    }
    RECT client{};
    client = QelGetClientRect(window);
    const ZorComments::AuthorColors colors = ZorComments::ColorsOfAuthor(ZorComments::AuthorIdOf(*m_comment));
    // White shows in the corners that the rounded body leaves uncovered.
    QelPaintFillRect(dc, client, 0xFFFFFF);
    std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromHDC(dc));
    if (graphics) {
        // The body: a rectangle with corners rounded 10 by 10 pixels, inside
        // the window's cut corners, filled and outlined in the author's
        // colours.
        Qel::Gdiplus::GraphicsPath body;
        ZorCommentBalloon::AddRoundRect(body, client, 10);
        const Qel::Gdiplus::SolidBrush fill(ZorCommentBalloon::Argb(colors.fill));
        const Qel::Gdiplus::Pen frame(ZorCommentBalloon::Argb(colors.frame), 1.0f);
        graphics->FillPath(&fill, &body);
        graphics->DrawPath(&frame, &body);
        const Qel::Gdiplus::FontFamily family(ZorComments::kFontFace);
        const Qel::Gdiplus::Font bold(&family, float(-ZorComments::kFontHeight), Qel::Gdiplus::FontStyleBold,
                                      Qel::Gdiplus::Unit::Pixel);
        const Qel::Gdiplus::Font regular(&family, float(-ZorComments::kFontHeight),
                                         Qel::Gdiplus::FontStyleRegular, Qel::Gdiplus::Unit::Pixel);
        const Qel::Gdiplus::SolidBrush black(0xFF000000);
        const CQelStringW date = m_comment->GetDateText();
        SIZE dateSize{0, 0};
        HGDIOBJ old = SelectObject(dc, ZorComments::Fonts().bold);
        (void)GetTextExtentPoint32W(dc, date.GetString(), date.GetLength(), &dateSize);
        if (old) SelectObject(dc, old);
        Qel::Gdiplus::RectF at;
        at.X = float(client.right - dateSize.cx - 3);
        at.Y = float(client.top + 3);
        at.Width = float(dateSize.cx + 2);
        at.Height = float(dateSize.cy + 2);
        graphics->DrawString(date.GetString(), date.GetLength(), &bold, at, nullptr, &black);
        if (m_comment->author && !m_comment->author->name.IsEmpty()) {
            // The author's name on one line, ended with an ellipsis where it
            // does not fit before the date.
            at.X = float(client.left + 3);
            // With a client width of 200 and a date 60 wide, the name gets 200 - 60 - 8 - 3 = 129
            // pixels, from 3 to 132. The date starts at 137, which leaves a gap of 5.
            at.Width = float(client.right - dateSize.cx - 8 - (client.left + 3));
            const Qel::Gdiplus::StringFormat line(Qel::Gdiplus::StringFormatFlagsNoWrap);
            const std::u16string name =
                ZorCommentBalloon::EndEllipsis(*graphics, bold, m_comment->author->name, at.Width);
            graphics->DrawString(name.c_str(), INT(name.size()), &bold, at, &line, &black);
        }
        // The edited text draws itself; the text control shows the text
        // where there is a display.
        if (m_textEdit) {
            // The Graphics object is released before the text edit draws on the same device
            // context.
            graphics.reset();
            m_textEdit->Paint(dc);
            EndPaint(window, &paint);
            return;
        }
        if (m_edit && m_edit->HasWidget()) {
            EndPaint(window, &paint);
            return;
        }
        // Without a widget the text is drawn here, with the same left, top and width as the area
        // in CreateEdit.
        at.X = float(client.left + 3);
        at.Y = float(client.top + 20);
        at.Width = float(client.right - client.left - 6);
        at.Height = float(client.bottom - at.Y);
        graphics->DrawString(m_comment->text.GetString(), m_comment->text.GetLength(), &regular, at, nullptr,
                             &black);
    }
    EndPaint(window, &paint);
}
