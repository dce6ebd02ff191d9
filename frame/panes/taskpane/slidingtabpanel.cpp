#include "frame/panes/taskpane/slidingtabpanel.h"

#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/win/syscolor.h"

#include <algorithm>

namespace QelSlidingPanelImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The rectangle moved from the window's client coordinates to the screen.
RECT ToScreen(HWND window, RECT r)
{
    RECT origin{};
    if (window && QelGetWindowScreenRect(window, &origin)) {
        r.left += origin.left;
        r.right += origin.left;
        r.top += origin.top;
        r.bottom += origin.top;
    }
    return r;
}

} // namespace QelSlidingPanelImpl

// ---------------------------------------------------------------------------
// Sliding window

CQelSlidingWorkspaceWindow::CQelSlidingWorkspaceWindow(CQelSlidingTabPanel* panel, CQelTaskPaneBar* bar)
    : m_panel(panel), m_bar(bar)
{}

CQelSlidingWorkspaceWindow::~CQelSlidingWorkspaceWindow()
{
    m_timer.Stop();
    m_slideTimer.Stop();
    if (m_window) {
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

bool CQelSlidingWorkspaceWindow::Create(HWND owner, const RECT& screen)
{
    if (m_window) return false;
    QelWindowCreate create;
    create.className = u"Sliding WS ChildWindow";
    create.title = u"";
    create.style = DWORD(WS_POPUP);
    create.proc = this;
    create.toolOwner = owner;
    create.rect = RECT{0, 0, std::max<LONG>(1, screen.right - screen.left),
                       std::max<LONG>(1, screen.bottom - screen.top)};
    if (!QelCreateWindow(create) || !m_window) return false;
    m_timer.Start(kWatchTimer, kWatchPeriod, &CQelSlidingWorkspaceWindow::OnTimer, this);
    SetRect(screen);
    return true;
}

void CQelSlidingWorkspaceWindow::SetRect(const RECT& screen)
{
    m_rect = screen;
    const LONG width = std::max<LONG>(0, screen.right - screen.left);
    const LONG height = std::max<LONG>(0, screen.bottom - screen.top);
    // The edge faces away from the tab column: on the right when the pane
    // is docked on the left, else on the left.
    const bool onLeft = m_bar && m_bar->GetDockSide() == 0;
    const LONG edge = std::min<LONG>(kEdgeWidth, width);
    m_edgeRect = onLeft ? RECT{width - edge, 0, width, height} : RECT{0, 0, edge, height};
    const LONG left = onLeft ? 0 : edge;
    const LONG right = onLeft ? width - edge : width;
    m_titleRect = RECT{left, 0, right, std::min<LONG>(kTitleHeight, height)};
    m_contentRect = RECT{left, m_titleRect.bottom, right, height};
    if (m_window) {
        if (!IsSliding()) QelSetWindowScreenRect(m_window, screen);
        InvalidateRect(m_window, nullptr, FALSE);
    }
}

void CQelSlidingWorkspaceWindow::SetWidth(int width)
{
    width = std::max(width, kMinWidth);
    RECT r = m_rect;
    if (m_bar && m_bar->GetDockSide() == 2)
        r.left = r.right - width;
    else
        r.right = r.left + width;
    if (m_page && m_panel) m_panel->SetSlideWidth(m_page->GetPageId(), width);
    SetRect(r);
}

void CQelSlidingWorkspaceWindow::Ruzu(bool ruzu, bool animate)
{
    if (ruzu && m_bar) m_bar->SetDockState(CQelTaskPaneBar::kOpen);
    m_shown = ruzu;
    m_slideTimer.Stop();
    m_slideStep = 0;
    if (!m_window) return;
    if (ruzu && animate) {
        // Out of the tab column: the first step is a narrow strip beside it.
        m_slideStep = 1;
        SlideStep();
        m_slideTimer.Start(
            kSlideTimer, kSlidePeriod,
            [](void* self, UINT_PTR) { static_cast<CQelSlidingWorkspaceWindow*>(self)->SlideStep(); }, this);
    } else if (ruzu) {
        QelSetWindowScreenRect(m_window, m_rect);
    }
    ShowWindow(m_window, ruzu ? SW_SHOW : SW_HIDE);
    if (!ruzu && GetCapture() == m_window) ReleaseCapture();
}

void CQelSlidingWorkspaceWindow::SlideStep()
{
    if (!m_window || m_slideStep <= 0) return;
    const LONG width = (m_rect.right - m_rect.left) * m_slideStep / kSlideSteps;
    RECT r = m_rect;
    if (m_bar && m_bar->GetDockSide() == 2)
        r.left = r.right - std::max<LONG>(1, width);
    else
        r.right = r.left + std::max<LONG>(1, width);
    QelSetWindowScreenRect(m_window, r);
    if (++m_slideStep > kSlideSteps) {
        m_slideStep = 0;
        m_slideTimer.Stop();
    }
}

bool CQelSlidingWorkspaceWindow::ShouldStay(POINT cursor, bool focusInside) const
{
    if (focusInside) return true;
    // The tab column beside the window counts as part of it.
    RECT r = m_rect;
    const int column = m_panel ? m_panel->GetTabColumnWidth() : 0;
    if (m_bar && m_bar->GetDockSide() == 0)
        r.left -= column;
    else
        r.right += column;
    return QelSlidingPanelImpl::Inside(r, cursor);
}

void CQelSlidingWorkspaceWindow::OnTimer(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelSlidingWorkspaceWindow*>(context);
    if (!self->m_shown || !self->m_page || !self->m_window) return;
    POINT cursor{};
    if (!QelGetCursorScreenPos(&cursor)) return;
    const HWND focus = GetFocus();
    if (self->ShouldStay(cursor, focus && focus == self->m_window)) return;
    self->m_timer.Stop();
    // The panel destroys this window: nothing of it is used afterwards.
    if (self->m_panel) self->m_panel->HideSliding(true);
}

void CQelSlidingWorkspaceWindow::Paint()
{
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        ctx.FillRect(client, GetSysColor(COLOR_BTNFACE));
        if (m_page) {
            const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
            ctx.Line(int(m_titleRect.left), int(m_titleRect.bottom) - 1, int(m_titleRect.right),
                     int(m_titleRect.bottom) - 1, shadow);
            RECT caption = m_titleRect;
            caption.left += 4;
            ctx.DrawText(m_page->GetTabText().c_str(), caption, 0,
                         QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX,
                         GetSysColor(COLOR_BTNTEXT));
            ctx.FillRect(m_contentRect, GetSysColor(COLOR_WINDOW));
            m_page->DrawContent(ctx, m_contentRect);
            const int x =
                m_bar && m_bar->GetDockSide() == 0 ? int(m_edgeRect.right) - 1 : int(m_edgeRect.left);
            ctx.Line(x, int(m_edgeRect.top), x, int(m_edgeRect.bottom), shadow);
        }
        ctx.FrameRect(client, GetSysColor(COLOR_BTNSHADOW));
    });
}

bool CQelSlidingWorkspaceWindow::TrackEdge()
{
    POINT start{};
    if (!QelGetCursorScreenPos(&start)) return false;
    const RECT before = m_rect;
    const bool onLeft = m_bar && m_bar->GetDockSide() == 0;
    QelDragLoopOptions options;
    options.captureWindow = m_window;
    options.cursor = QEL_IDC_SIZEWE;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const LONG dx = screen.x - start.x;
        SetWidth(int(before.right - before.left + (onLeft ? dx : -dx)));
        return true;
    });
    if (end != QelDragEnd::Accepted) {
        // A cancelled drag keeps the width the window had.
        SetWidth(int(before.right - before.left));
        return false;
    }
    return true;
}

LRESULT CQelSlidingWorkspaceWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        m_window = window;
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        const POINT point{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))};
        if (QelSlidingPanelImpl::Inside(m_edgeRect, point)) {
            if (message == WM_MOUSEMOVE && !GetCapture())
                QelSetWindowCursor(window, QelStandardCursor(QEL_IDC_SIZEWE));
            if (message == WM_LBUTTONDOWN) TrackEdge();
        }
        (void)wParam;
        return 0;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Sliding tab panel

CQelSlidingTabPanel::CQelSlidingTabPanel(CQelPaneStack* host, CQelTaskPaneBar* bar)
    : CQelTabPanelBase(host), m_bar(bar)
{}

CQelSlidingTabPanel::~CQelSlidingTabPanel()
{
    m_hoverTimer.Stop();
    m_sliding.reset();
}

bool CQelSlidingTabPanel::IsAutoHide() const
{
    return m_bar && m_bar->IsAutoHide();
}

void CQelSlidingTabPanel::SetItemRect(const RECT& rect)
{
    CQelTabPanelBase::SetItemRect(rect);
    const bool right = m_bar && m_bar->GetDockSide() == 2;
    const LONG width = std::min<LONG>(kTabColumnWidth, std::max<LONG>(0, rect.right - rect.left));
    m_columnRect = right ? RECT{rect.right - width, rect.top, rect.right, rect.bottom}
                         : RECT{rect.left, rect.top, rect.left + width, rect.bottom};
    m_pageRect = IsAutoHide() ? RECT{}
                 : right      ? RECT{rect.left, rect.top, m_columnRect.left, rect.bottom}
                              : RECT{m_columnRect.right, rect.top, rect.right, rect.bottom};
    // The visible pages' tabs, one below the other from the column's top.
    m_tabs.assign(size_t(GetPageCount()), RECT{});
    LONG y = m_columnRect.top + kColumnTop;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (!GetPageAt(i)->IsPageVisible()) continue;
        m_tabs[size_t(i)] = RECT{m_columnRect.left, y, m_columnRect.right, y + kTabHeight};
        y += kTabHeight;
    }
}

RECT CQelSlidingTabPanel::GetSlidingTabRect(int index) const
{
    return index >= 0 && size_t(index) < m_tabs.size() ? m_tabs[size_t(index)] : RECT{};
}

IQelWorkspacePage* CQelSlidingTabPanel::SlidingTabAt(POINT point) const
{
    for (size_t i = 0; i < m_tabs.size() && int(i) < GetPageCount(); ++i)
        if (GetPageAt(int(i))->IsPageVisible() && QelSlidingPanelImpl::Inside(m_tabs[i], point))
            return GetPageAt(int(i));
    return nullptr;
}

void CQelSlidingTabPanel::Draw(CHDrawCtx& ctx)
{
    const RECT all = GetRect();
    if (!ctx.NeedsDrawing(all)) return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    ctx.FillRect(m_columnRect, face);
    if (!IsAutoHide() && m_pageRect.right > m_pageRect.left) {
        const RECT title{m_pageRect.left, m_pageRect.top, m_pageRect.right,
                         std::min<LONG>(m_pageRect.bottom, m_pageRect.top + kTitleHeight)};
        const RECT content{m_pageRect.left, title.bottom, m_pageRect.right, m_pageRect.bottom};
        ctx.FillRect(title, face);
        if (IQelWorkspacePage* active = GetActivePage()) {
            RECT caption = title;
            caption.left += 4;
            ctx.DrawText(active->GetTabText().c_str(), caption, 0,
                         QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX, text);
            ctx.FillRect(content, GetSysColor(COLOR_WINDOW));
            active->DrawContent(ctx, content);
        }
    }
    for (size_t i = 0; i < m_tabs.size() && int(i) < GetPageCount(); ++i) {
        IQelWorkspacePage* page = GetPageAt(int(i));
        if (!page->IsPageVisible()) continue;
        const RECT tab = m_tabs[i];
        if (page == GetActivePage()) ctx.FillRect(tab, GetSysColor(COLOR_WINDOW));
        if (page == m_hot) ctx.FillRect(tab, GetSysColor(COLOR_HIGHLIGHT));
        ctx.FrameRect(tab, shadow);
        ctx.DrawText(
            page->GetTabText().c_str(), tab, page == GetActivePage() ? QEL_FONT_BOLD : 0,
            QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX, text);
    }
}

void CQelSlidingTabPanel::SetHot(IQelWorkspacePage* page)
{
    if (page == m_hot) return;
    m_hot = page;
    Invalidate();
    // In auto-hide mode, a tab held under the pointer opens its page.
    if (m_hot && IsAutoHide())
        m_hoverTimer.Start(kHoverTimer, kHoverPeriod, &CQelSlidingTabPanel::OnTimer, this);
    else
        m_hoverTimer.Stop();
}

void CQelSlidingTabPanel::OnTimer(void* context, UINT_PTR)
{
    static_cast<CQelSlidingTabPanel*>(context)->OnHoverTimer();
}

void CQelSlidingTabPanel::OnHoverTimer()
{
    m_hoverTimer.Stop();
    if (!m_hot) return;
    if (m_sliding && m_sliding->IsShown() && m_sliding->GetPage() == m_hot) return;
    ActivateFromUser(m_hot, true);
}

bool CQelSlidingTabPanel::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSELEAVE) {
        SetHot(nullptr);
        return false;
    }
    IQelWorkspacePage* page = SlidingTabAt(point);
    if (msg.message == WM_MOUSEMOVE) {
        SetHot(page);
        return page != nullptr || HitTest(point);
    }
    if (msg.message == WM_LBUTTONDOWN && page) {
        m_hoverTimer.Stop();
        ActivateFromUser(page, false);
        return true;
    }
    return HitTest(point);
}

void CQelSlidingTabPanel::ActivateFromUser(IQelWorkspacePage* page, bool byHover)
{
    if (!page || !ContainsPage(page)) return;
    m_openedByHover = byHover;
    ActivatePage(page);
    if (m_bar && m_bar->GetDockState() != CQelTaskPaneBar::kOpen) m_bar->SetDockState(CQelTaskPaneBar::kOpen);
    if (IsAutoHide()) {
        // A window that was hidden meanwhile is replaced by a new one.
        if (m_sliding && !m_sliding->IsShown()) m_sliding.reset();
        if (!m_sliding)
            OpenSliding(true);
        else
            PlaceSliding();
    }
    Invalidate();
    m_openedByHover = false;
}

int CQelSlidingTabPanel::GetSlideWidth(int pageId) const
{
    const auto it = m_slideWidths.find(pageId);
    return it == m_slideWidths.end() ? 0 : it->second;
}

RECT CQelSlidingTabPanel::SlidingRectFor(IQelWorkspacePage* page) const
{
    if (!page) return RECT{};
    int width = GetSlideWidth(page->GetPageId());
    if (width <= 0) width = kDefaultSlideWidth;
    RECT r{0, GetRect().top, 0, GetRect().bottom};
    // Out of the column toward the frame: to its right when the pane is
    // docked on the left, to its left when it is docked on the right.
    if (m_bar && m_bar->GetDockSide() == 2) {
        r.right = m_columnRect.left;
        r.left = r.right - width;
    } else {
        r.left = m_columnRect.right;
        r.right = r.left + width;
    }
    return QelSlidingPanelImpl::ToScreen(GetHost() ? GetHost()->GetWindow() : nullptr, r);
}

void CQelSlidingTabPanel::OpenSliding(bool animate)
{
    IQelWorkspacePage* page = GetActivePage();
    HWND frame = GetHost() ? GetHost()->GetWindow() : nullptr;
    if (!page) return;
    m_sliding = std::make_unique<CQelSlidingWorkspaceWindow>(this, m_bar);
    if (!m_sliding->Create(frame, SlidingRectFor(page))) {
        m_sliding.reset();
        return;
    }
    m_sliding->SetPage(page);
    m_sliding->Ruzu(true, animate);
    PlaceSliding();
}

void CQelSlidingTabPanel::PlaceSliding()
{
    if (!m_sliding) return;
    if (!m_sliding->IsShown()) {
        m_sliding.reset();
        OpenSliding(true);
        return;
    }
    IQelWorkspacePage* page = GetActivePage();
    m_sliding->SetPage(page);
    m_sliding->SetRect(SlidingRectFor(page));
}

void CQelSlidingTabPanel::HideSliding(bool deactivate)
{
    if (!m_sliding) return;
    m_hoverTimer.Stop();
    m_sliding->Ruzu(false);
    if (deactivate && m_bar) m_bar->SetDockState(CQelTaskPaneBar::kTabsOnly);
    // The window's object goes now: the caller (its own timer) does not
    // touch it afterwards.
    m_sliding.reset();
    Invalidate();
}

void CQelSlidingTabPanel::ToggleSliding()
{
    if (!m_bar) return;
    if (m_bar->IsAutoHide()) {
        m_bar->SetAutoHide(false);
        HideSliding(false);
        m_bar->SetDockState(CQelTaskPaneBar::kOpen);
    } else {
        m_bar->SetAutoHide(true);
        if (!GetActivePage()) ActivatePage(NextVisiblePage(nullptr));
        OpenSliding(false);
    }
    SetItemRect(GetRect());
}
