#include "frame/toolbox/slidingtoolbox.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/core/framebarsite.h"
#include "frame/toolbox/toolbox.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace QelSlidingToolboxImpl {

bool InsideScreen(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelSlidingToolboxImpl

CQelSlidingToolboxWindow::CQelSlidingToolboxWindow(IQelFrameBarManager* site, CQelToolBox* toolbox)
    : m_site(site), m_toolbox(toolbox)
{}

CQelSlidingToolboxWindow::~CQelSlidingToolboxWindow()
{
    Destroy();
}

HWND CQelSlidingToolboxWindow::FrameWindow() const
{
    return m_site ? m_site->GetWindow() : nullptr;
}

bool CQelSlidingToolboxWindow::Create(const RECT& rect)
{
    QelWindowCreate create;
    create.className = u"SlidingToolboxWnd";
    create.title = u"SlidingToolbox";
    create.style = DWORD(WS_POPUP);
    create.rect =
        RECT{0, 0, std::max<LONG>(rect.right - rect.left, 1), std::max<LONG>(rect.bottom - rect.top, 1)};
    create.proc = this;
    create.menuPopup = true;
    m_window = QelCreateWindow(create);
    if (!m_window) return false;
    if (m_toolbox) m_toolbox->SetHostWindow(m_window);
    SetRect(rect);
    if (IQelFrameSite* frame = m_site ? m_site->GetFrameSite() : nullptr)
        frame->OnFrameWindowChanged(m_window, QEL_FRAME_WINDOW_CREATED);
    if (FrameWindow())
        m_timer.Start(kAutoHideTimer, kAutoHidePeriod, &CQelSlidingToolboxWindow::OnTimer, this);
    return true;
}

void CQelSlidingToolboxWindow::SetRect(const RECT& rect)
{
    if (rect.right <= rect.left) return;
    IQelFrameBar* tabs = m_site ? m_site->GetBar(0x5C00) : nullptr;
    void* self = nullptr;
    if (!tabs || !tabs->QueryItem(1, &self) || !self) return;
    const RECT tabBar = static_cast<CQelToolBar*>(self)->GetBarRect();
    const LONG height = std::max<LONG>(rect.bottom - rect.top, 0);
    RECT placed{rect.left, tabBar.bottom, rect.right, tabBar.bottom + height};
    RECT origin{};
    if (HWND frame = FrameWindow(); frame && QelGetWindowScreenRect(frame, &origin)) {
        const RECT screen{origin.left + placed.left, origin.top + placed.top, origin.left + placed.right,
                          origin.top + placed.bottom};
        if (m_window) QelSetWindowScreenRect(m_window, screen);
    } else if (m_window) {
        (void)QelSetClientSize(m_window, int(placed.right - placed.left), int(height));
    }
    if (m_toolbox) {
        m_toolbox->SetLayoutValid(false);
        m_toolbox->SetItemRect(RECT{0, 0, placed.right - placed.left, height});
    }
    m_rect = placed;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CQelSlidingToolboxWindow::Ruzu(bool ruzu)
{
    if (!m_window) return;
    IQelFrameSite* frame = m_site ? m_site->GetFrameSite() : nullptr;
    if (ruzu) {
        // Shown already: the window only takes the keyboard again.
        if (m_shown) {
            SetFocus(m_window);
            return;
        }
        // Shown again while rolling up: the roll-up stops where it is and
        // the window takes its whole size again.
        if (m_hideStep > 0) {
            m_hideTimer.Stop();
            m_hideStep = 0;
            QelSetWindowScreenRect(m_window, m_hideFrom);
        }
        if (HWND owner = FrameWindow()) InvalidateRect(owner, &m_rect, FALSE);
        if (frame) frame->OnFrameWindowChanged(m_window, QEL_FRAME_WINDOW_SHOWN);
        SetFocus(m_window);
        InvalidateRect(m_window, nullptr, TRUE);
        UpdateWindow(m_window);
        // Shown, the window stands above the frame's other windows (the
        // window system puts a window it maps on top).
        ShowWindow(m_window, SW_SHOW);
        m_shown = true;
        return;
    }
    const bool wasShown = m_shown;
    m_shown = false;
    m_pressed = false;
    if (m_hideStep > 0) {
        // Already rolling up: hidden at once when asked without animation.
        if (!m_animate) FinishHide();
    } else if (m_animate && wasShown && QelGetWindowScreenRect(m_window, &m_hideFrom) &&
               m_hideFrom.bottom - m_hideFrom.top > 1) {
        // The window rolls up towards the tab bar, then hides.
        StepHideAnimation();
        m_hideTimer.Start(kHideTimer, kHidePeriod, &CQelSlidingToolboxWindow::OnHideTimer, this);
    } else {
        ShowWindow(m_window, SW_HIDE);
    }
    // Hidden in its sliding form, the window's place is kept for the next
    // time it is made (a toolbox going back into the frame keeps none).
    if (wasShown && m_toolbox && !m_toolbox->IsDocked()) StorePlacement();
    if (m_toolbox) m_toolbox->OnMouseLeave();
    if (IQelFrameBar* tabs = m_site ? m_site->GetBar(0x5C00) : nullptr) {
        void* self = nullptr;
        if (tabs->QueryItem(1, &self) && self) static_cast<CQelToolBar*>(self)->Invalidate();
    }
    if (HWND owner = FrameWindow()) InvalidateRect(owner, &m_rect, FALSE);
    if (GetCapture() == m_window) ReleaseCapture();
    // A hidden window keeps no keyboard: it goes back to the frame.
    if (m_hasFocus || GetFocus() == m_window) {
        m_hasFocus = false;
        if (HWND owner = FrameWindow()) SetFocus(owner);
    }
    if (frame) frame->OnFrameWindowChanged(m_window, QEL_FRAME_WINDOW_HIDDEN);
    if (IQelMenuTracker* tracker = m_site ? m_site->GetMenuTracker() : nullptr)
        tracker->OnSlidingToolboxClosed();
}

bool CQelSlidingToolboxWindow::HasFocus()
{
    // The window system tells a window that the focus came to it, but a
    // focus given to another window of the program is not always told to
    // the window it left: the focus is asked as well.
    if (m_hasFocus && GetFocus() != m_window) m_hasFocus = false;
    return m_hasFocus;
}

bool CQelSlidingToolboxWindow::StepHideAnimation()
{
    if (!m_window || m_shown) return false;
    ++m_hideStep;
    if (m_hideStep >= kHideFrames) {
        FinishHide();
        return false;
    }
    const LONG height = m_hideFrom.bottom - m_hideFrom.top;
    const LONG left = std::max<LONG>(height * (kHideFrames - m_hideStep) / kHideFrames, 1);
    QelSetWindowScreenRect(m_window,
                           RECT{m_hideFrom.left, m_hideFrom.top, m_hideFrom.right, m_hideFrom.top + left});
    return true;
}

void CQelSlidingToolboxWindow::FinishHide()
{
    m_hideTimer.Stop();
    m_hideStep = 0;
    ShowWindow(m_window, SW_HIDE);
    // Hidden, the window keeps its full size for the next time it opens.
    QelSetWindowScreenRect(m_window, m_hideFrom);
}

void CQelSlidingToolboxWindow::OnHideTimer(void* context, UINT_PTR)
{
    static_cast<CQelSlidingToolboxWindow*>(context)->StepHideAnimation();
}

bool CQelSlidingToolboxWindow::SavePlacement(CQelBufStream& stream) const
{
    const LONG placement[] = {kPlacementLength,
                              0,
                              m_shown ? LONG(SW_SHOWNORMAL) : LONG(SW_HIDE),
                              -1,
                              -1,
                              -1,
                              -1,
                              m_rect.left,
                              m_rect.top,
                              m_rect.right,
                              m_rect.bottom};
    for (const LONG v : placement)
        if (!StreamWriteInt32(stream, v)) return false;
    const bool sliding = m_toolbox && !m_toolbox->IsDocked();
    return StreamWriteInt32(stream, sliding ? 1 : 0) != FALSE;
}

bool CQelSlidingToolboxWindow::LoadPlacement(CQelBufStream& stream)
{
    // Larger than any screen: such a record is a damaged one.
    constexpr LONG kMaxExtent = 32767;
    LONG placement[11] = {};
    LONG sliding = 0;
    for (LONG& v : placement)
        if (!StreamReadInt32(v, stream)) return false;
    if (!StreamReadInt32(sliding, stream)) return false;
    const RECT r{placement[7], placement[8], placement[9], placement[10]};
    if (placement[0] != kPlacementLength || r.right <= r.left || r.bottom < r.top ||
        r.right - r.left > kMaxExtent || r.bottom - r.top > kMaxExtent || std::abs(r.left) > kMaxExtent ||
        std::abs(r.top) > kMaxExtent)
        return false;
    SetRect(r);
    if (sliding == 1) {
        // A toolbox shown in its sliding form when the record was made
        // stands in this window again.
        if (m_toolbox && placement[2] != LONG(SW_HIDE)) m_toolbox->SetDocked(false);
        return true;
    }
    // The record says the toolbox stands in the frame: the window goes
    // (the caller puts the toolbox back into its row).
    Destroy();
    return true;
}

void CQelSlidingToolboxWindow::Destroy()
{
    m_timer.Stop();
    m_hideTimer.Stop();
    m_hideStep = 0;
    m_shown = false;
    if (!m_window) return;
    // The toolbox keeps the place it last had on the screen.
    if (RECT screen{}; m_toolbox && QelGetWindowScreenRect(m_window, &screen))
        m_toolbox->SetFloatRect(screen);
    if (GetCapture() == m_window) ReleaseCapture();
    QelSetWindowProc(m_window, nullptr);
    DestroyWindow(m_window);
    m_window = nullptr;
}

std::u16string CQelSlidingToolboxWindow::PlacementKey() const
{
    const std::u16string setKey = m_site ? m_site->GetToolbarSetKey() : std::u16string();
    return setKey.empty() ? std::u16string() : setKey + u"\\SlidingToolbox";
}

bool CQelSlidingToolboxWindow::StorePlacement() const
{
    const std::u16string key = PlacementKey();
    if (key.empty()) return false;
    // A settings file that could not be read whole is left as it is.
    if (QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good) return false;
    CQelMemoryIO io(std::malloc(1), 0);
    {
        CQelBufStream stream(&io, 256);
        if (!SavePlacement(stream)) return false;
    }
    if (io.GetSize() <= 0) return false;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    return registry.WriteBinaryValue(nullptr, u"Placement", io.GetData(), DWORD(io.GetSize())) != FALSE;
}

bool CQelSlidingToolboxWindow::RestorePlacement()
{
    const std::u16string key = PlacementKey();
    if (key.empty()) return false;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    constexpr DWORD kRecordSize = 12 * 4;
    std::vector<BYTE> record(kRecordSize);
    DWORD size = kRecordSize;
    if (!registry.GetBinaryValue(nullptr, u"Placement", record.data(), &size) || size != kRecordSize)
        return false;
    void* block = std::malloc(size);
    if (!block) return false;
    std::memcpy(block, record.data(), size);
    CQelMemoryIO io(block, LONG(size));
    CQelBufStream stream(&io, 256);
    return LoadPlacement(stream);
}

bool CQelSlidingToolboxWindow::CheckAutoHide(POINT cursor)
{
    if (!m_window) return false;
    // While the user works in it with the keyboard, the window stays.
    if (HasFocus()) return false;
    RECT screen{};
    if (QelGetWindowScreenRect(m_window, &screen) && QelSlidingToolboxImpl::InsideScreen(screen, cursor))
        return false;
    if (!m_shown) return false;
    // A menu or drop-down opened from it, a drag inside it (the window holds
    // the pointer) or a window of the bar manager's own keep it open.
    IQelMenuTracker* tracker = m_site ? m_site->GetMenuTracker() : nullptr;
    if (tracker && tracker->IsMenuOpen()) return false;
    if (m_pressed || GetCapture() == m_window) return false;
    if (m_site && m_site->IsManagerWindow(m_window)) return false;
    Ruzu(false);
    return true;
}

void CQelSlidingToolboxWindow::OnTimer(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelSlidingToolboxWindow*>(context);
    POINT cursor{};
    if (QelGetCursorScreenPos(&cursor)) self->CheckAutoHide(cursor);
}

void CQelSlidingToolboxWindow::Paint()
{
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        const CHDSSkinManager& skin = QelGetSkinManager();
        skin.DrawPart(ctx, kSkinPartBar, client, QEL_SKIN_MENU_STYLE);
        if (m_toolbox) m_toolbox->Draw(ctx);
        // A line along the bottom edge; the top edge is the toolbox's own
        // (open under the current tab).
        ctx.Line(int(client.left), int(client.bottom) - 1, int(client.right) - 1, int(client.bottom) - 1,
                 skin.GetColor(kSkinBarBorder));
    });
}

LRESULT CQelSlidingToolboxWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL: {
        if (message == WM_LBUTTONDOWN) {
            m_pressed = true;
            // A press off the window (the window holds the pointer) closes
            // the menus and drop-downs of the frame.
            const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
            const RECT client = QelGetClientRect(window);
            if (point.x < client.left || point.y < client.top || point.x >= client.right ||
                point.y >= client.bottom)
                if (IQelMenuTracker* tracker = m_site ? m_site->GetMenuTracker() : nullptr)
                    tracker->EndTracking();
        }
        if (message == WM_LBUTTONUP) m_pressed = false;
        if (m_toolbox)
            m_toolbox->OnMouseMessage(InitFrameMouseEvent(m_site, window, message, wParam, lParam));
        return 0;
    }
    case WM_MOUSELEAVE:
        if (m_toolbox) m_toolbox->OnMouseLeave();
        return 0;
    case WM_COMMAND:
        // A command of the toolbox runs in the frame.
        if (HWND frame = FrameWindow()) return SendMessageW(frame, WM_COMMAND, wParam, lParam);
        return 0;
    case WM_SETFOCUS:
        m_hasFocus = true;
        return 0;
    case WM_KILLFOCUS:
        m_hasFocus = false;
        return 0;
    default:
        return 0;
    }
}
