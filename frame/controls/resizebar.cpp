/*
 * Keeps one popup window as the feedback of a drag and hands the pointer input that lands on it to
 * the window holding the capture. The window is made on the first show, then moved and repainted
 * by later ones, until hiding or the destructor destroys it. The handle is the only state: while
 * it is null there is no window, and the next show makes a new one.
 */
#include "frame/controls/resizebar.h"

#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/window.h"

CQelResizeBar::~CQelResizeBar()
{
    Hide();
}

bool CQelResizeBar::ShowAt(const RECT& screen)
{
    if (screen.right <= screen.left || screen.bottom <= screen.top) return false;
    if (!m_window) {
        QelWindowCreate create;
        create.className = u"QelResizeBar";
        create.title = u"";
        create.style = DWORD(WS_POPUP);
        // Only the size counts here; the position is set below, on the path a reused window takes
        // too.
        create.rect = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
        create.proc = this;
        create.menuPopup = true;
        create.noActivate = true;
        m_window = QelCreateWindow(create);
        if (!m_window) return false;
    }
    QelSetWindowScreenRect(m_window, screen);
    if (!IsWindowVisible(m_window)) ShowWindow(m_window, SW_SHOW);
    InvalidateRect(m_window, nullptr, FALSE);
    return true;
}

void CQelResizeBar::Hide()
{
    if (!m_window) return;
    const HWND window = m_window;
    m_window = nullptr;
    // With the handle cleared and the procedure detached first, the destruction does not call back
    // into this object, which may itself be in its destructor.
    QelSetWindowProc(window, nullptr);
    DestroyWindow(window);
}

LRESULT CQelResizeBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (QelIsPointerMessage(message)) {
        // The bar stands under the pointer of the drag it shows: what the
        // pointer does over it belongs to the window that holds the drag's
        // capture, in that window's coordinates.
        const HWND capture = GetCapture();
        RECT from{}, to{};
        if (!capture || capture == window || !QelGetWindowScreenRect(window, &from) ||
            !QelGetWindowScreenRect(capture, &to))
            return 0;
        // The words are signed, so negative positions survive. With the bar's left edge at 300 and
        // the capture window's at 100, x 2 becomes 202.
        const int x = SHORT(LOWORD(DWORD(lParam))) + int(from.left - to.left);
        const int y = SHORT(HIWORD(DWORD(lParam))) + int(from.top - to.top);
        return SendMessageW(capture, message, wParam, MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))));
    }
    switch (message) {
    case WM_PAINT:
        QelPaintWindow(window, [](CHDrawCtx& ctx, const RECT& client) {
            ctx.FillRect(client, QelGetSkinManager().GetColor(kSkinText));
        });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void CQelResizeBar::OnFinalMessage(HWND window)
{
    // Matters when the window goes by another way than Hide, which has already cleared the handle.
    if (window == m_window) m_window = nullptr;
}
