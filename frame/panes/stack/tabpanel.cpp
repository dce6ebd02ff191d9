#include "frame/panes/stack/tabpanel.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/stack/panestack.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/window.h"
#include "platform/win/syscolor.h"

#include <algorithm>

namespace QelTabPanelImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelTabPanelImpl

CQelTabPanelBase::CQelTabPanelBase(CQelPaneStack* host) : m_host(host) {}

CQelTabPanelBase::~CQelTabPanelBase()
{
    for (IQelWorkspacePage* page : m_pages)
        page->AttachToHost(nullptr);
}

// ---------------------------------------------------------------------------
// Pages

bool CQelTabPanelBase::ContainsPage(IQelWorkspacePage* page) const
{
    return page && std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

bool CQelTabPanelBase::AddPage(IQelWorkspacePage* page)
{
    if (!page || ContainsPage(page)) return false;
    page->AttachToHost(m_host);
    m_pages.push_back(page);
    LayoutTabs();
    return true;
}

bool CQelTabPanelBase::RemovePage(IQelWorkspacePage* page, bool pickReplacement)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (!page || it == m_pages.end()) return false;
    m_pages.erase(it);
    if (m_hot == page) m_hot = nullptr;
    std::erase(m_history, page->GetPageId());
    if (m_active == page) {
        m_active = nullptr;
        if (pickReplacement) {
            for (const int id : m_history)
                if (IQelWorkspacePage* other = FindPageById(id); other && other->IsPageVisible()) {
                    m_active = other;
                    break;
                }
            if (!m_active) m_active = NextVisiblePage(nullptr);
        }
    }
    page->AttachToHost(nullptr);
    LayoutTabs();
    return true;
}

bool CQelTabPanelBase::RemovePages(bool onlyHidden)
{
    std::vector<IQelWorkspacePage*> going;
    for (IQelWorkspacePage* page : m_pages)
        if (!onlyHidden || !page->IsPageVisible()) going.push_back(page);
    for (IQelWorkspacePage* page : going)
        RemovePage(page, true);
    return !going.empty();
}

void CQelTabPanelBase::TakeOverPages(CQelTabPanelBase& source, bool select)
{
    if (&source == this) return;
    std::vector<IQelWorkspacePage*> moving = std::move(source.m_pages);
    IQelWorkspacePage* active = source.m_active;
    source.m_pages.clear();
    source.m_history.clear();
    source.m_active = nullptr;
    source.m_hot = nullptr;
    source.LayoutTabs();
    for (IQelWorkspacePage* page : moving)
        AddPage(page);
    m_size = source.m_size;
    if (active && (select || !m_active)) ActivatePage(active);
    if (!m_active) m_active = NextVisiblePage(nullptr);
}

int CQelTabPanelBase::GetVisiblePageCount() const
{
    return int(std::count_if(m_pages.begin(), m_pages.end(),
                             [](IQelWorkspacePage* p) { return p->IsPageVisible(); }));
}

IQelWorkspacePage* CQelTabPanelBase::GetPageAt(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

IQelWorkspacePage* CQelTabPanelBase::FindPageById(int id) const
{
    for (IQelWorkspacePage* page : m_pages)
        if (page->GetPageId() == id) return page;
    return nullptr;
}

IQelWorkspacePage* CQelTabPanelBase::NextPage(IQelWorkspacePage* after) const
{
    if (!after) return GetPageAt(0);
    const auto it = std::find(m_pages.begin(), m_pages.end(), after);
    return it == m_pages.end() || it + 1 == m_pages.end() ? nullptr : *(it + 1);
}

IQelWorkspacePage* CQelTabPanelBase::NextVisiblePage(IQelWorkspacePage* after) const
{
    size_t start = 0;
    if (after) {
        const auto it = std::find(m_pages.begin(), m_pages.end(), after);
        if (it == m_pages.end()) return nullptr;
        start = size_t(it - m_pages.begin()) + 1;
    }
    for (size_t i = start; i < m_pages.size(); ++i)
        if (m_pages[i]->IsPageVisible()) return m_pages[i];
    return nullptr;
}

void CQelTabPanelBase::Remember(int id)
{
    std::erase(m_history, id);
    m_history.insert(m_history.begin(), id);
}

bool CQelTabPanelBase::ActivatePage(IQelWorkspacePage* page)
{
    if (!ContainsPage(page)) return false;
    m_active = page;
    Remember(page->GetPageId());
    LayoutTabs();
    Invalidate();
    return true;
}

void CQelTabPanelBase::SelectAdjacentPage(bool forward)
{
    const int count = GetPageCount();
    if (!HasVisiblePage()) {
        m_active = nullptr;
        Invalidate();
        return;
    }
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (m_pages[size_t(i)] == m_active) index = i;
    for (int step = 1; step <= count; ++step) {
        const int i = ((index + (forward ? step : -step)) % count + count) % count;
        if (m_pages[size_t(i)]->IsPageVisible()) {
            m_active = m_pages[size_t(i)];
            break;
        }
    }
    LayoutTabs();
    Invalidate();
}

bool CQelTabPanelBase::SwapPages(IQelWorkspacePage* page, IQelWorkspacePage* other)
{
    const auto a = std::find(m_pages.begin(), m_pages.end(), page);
    const auto b = std::find(m_pages.begin(), m_pages.end(), other);
    if (!page || !other || a == m_pages.end() || b == m_pages.end()) return false;
    std::iter_swap(a, b);
    LayoutTabs();
    Invalidate();
    return true;
}

bool CQelTabPanelBase::MovePage(IQelWorkspacePage* page, int toIndex)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (!page || it == m_pages.end() || toIndex < 0 || toIndex >= GetPageCount()) return false;
    const int from = int(it - m_pages.begin());
    if (from == toIndex) return false;
    if (from < toIndex)
        std::rotate(m_pages.begin() + from, m_pages.begin() + from + 1, m_pages.begin() + toIndex + 1);
    else
        std::rotate(m_pages.begin() + toIndex, m_pages.begin() + from, m_pages.begin() + from + 1);
    LayoutTabs();
    Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Layout and drawing

void CQelTabPanelBase::SetItemRect(const RECT& rect)
{
    m_rect = rect;
    LayoutTabs();
}

void CQelTabPanelBase::LayoutTabs()
{
    const RECT r = m_rect;
    const LONG height = std::max(0L, long(r.bottom - r.top));
    const LONG title = std::min<LONG>(kTitleHeight, height);
    m_titleRect = RECT{r.left, r.top, r.right, r.top + title};
    // The tab strip only while more than one page is visible.
    const int visible = GetVisiblePageCount();
    const LONG strip = visible > 1 ? std::min<LONG>(kTabHeight, height - title) : 0;
    m_tabStripRect = RECT{r.left, r.bottom - strip, r.right, r.bottom};
    m_contentRect = RECT{r.left, m_titleRect.bottom, r.right, m_tabStripRect.top};
    m_tabRects.assign(m_pages.size(), RECT{});
    if (strip <= 0 || visible <= 0) return;
    const LONG width = std::max(0L, long(r.right - r.left));
    LONG x = r.left;
    int shown = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (!m_pages[i]->IsPageVisible()) continue;
        ++shown;
        const LONG right = r.left + width * shown / visible;
        m_tabRects[i] = RECT{x, m_tabStripRect.top, right, m_tabStripRect.bottom};
        x = right;
    }
}

RECT CQelTabPanelBase::GetTabRect(int index) const
{
    return index >= 0 && size_t(index) < m_tabRects.size() ? m_tabRects[size_t(index)] : RECT{};
}

IQelWorkspacePage* CQelTabPanelBase::PageTabAt(POINT point) const
{
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i)
        if (m_pages[i]->IsPageVisible() && QelTabPanelImpl::Inside(m_tabRects[i], point)) return m_pages[i];
    return nullptr;
}

bool CQelTabPanelBase::HeaderHitTest(POINT point) const
{
    return QelTabPanelImpl::Inside(m_titleRect, point);
}

bool CQelTabPanelBase::HitTest(POINT point)
{
    return QelTabPanelImpl::Inside(m_rect, point);
}

void CQelTabPanelBase::Invalidate()
{
    if (HWND window = m_host ? m_host->GetWindow() : nullptr) InvalidateRect(window, &m_rect, FALSE);
}

void CQelTabPanelBase::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_rect)) return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    ctx.FillRect(m_titleRect, face);
    ctx.Line(int(m_titleRect.left), int(m_titleRect.bottom) - 1, int(m_titleRect.right),
             int(m_titleRect.bottom) - 1, shadow);
    RECT caption = m_titleRect;
    caption.left += 4;
    ctx.DrawText(m_caption.c_str(), caption, 0,
                 QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX, text);
    ctx.FillRect(m_contentRect, GetSysColor(COLOR_WINDOW));
    if (m_active) m_active->DrawContent(ctx, m_contentRect);
    if (m_tabStripRect.bottom <= m_tabStripRect.top) return;
    ctx.FillRect(m_tabStripRect, face);
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i) {
        if (!m_pages[i]->IsPageVisible()) continue;
        const RECT tab = m_tabRects[i];
        if (m_pages[i] == m_active) ctx.FillRect(tab, GetSysColor(COLOR_WINDOW));
        ctx.FrameRect(tab, shadow);
        ctx.DrawText(
            m_pages[i]->GetTabText().c_str(), tab, m_pages[i] == m_active ? QEL_FONT_BOLD : 0,
            QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX, text);
    }
}

// ---------------------------------------------------------------------------
// Mouse

bool CQelTabPanelBase::ForwardToActivePage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_active && m_active->IsPageVisible() && m_active->OnPageMessage(message, wParam, lParam);
}

bool CQelTabPanelBase::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSELEAVE) {
        m_hot = nullptr;
        return false;
    }
    if (msg.message == WM_MOUSEMOVE) {
        m_hot = PageTabAt(point);
        return m_hot != nullptr;
    }
    if (msg.message != WM_LBUTTONDOWN) return HitTest(point);
    IQelWorkspacePage* page = PageTabAt(point);
    if (!page) return HitTest(point);
    ActivatePage(page);
    // A tab dragged along the strip takes the place of the tab it reaches.
    HWND window = m_host ? m_host->GetWindow() : nullptr;
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return true;
    QelDragLoopOptions options;
    options.captureWindow = window;
    bool tearOff = false;
    QelRunDragLoop(options, [&](POINT screen) {
        const POINT client{screen.x - origin.left, screen.y - origin.top};
        // Out of the panel: the page leaves it for a window of its own.
        if (!QelTabPanelImpl::Inside(m_rect, client)) {
            tearOff = true;
            return false;
        }
        for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i) {
            if (m_pages[i] == page || !m_pages[i]->IsPageVisible()) continue;
            if (client.x >= m_tabRects[i].left && client.x < m_tabRects[i].right) {
                MovePage(page, int(i));
                break;
            }
        }
        return true;
    });
    // The stack may destroy this panel when its last page goes: nothing of
    // the panel is used after the request.
    if (tearOff && m_host) m_host->TearOffPage(page, true);
    return true;
}

// ---------------------------------------------------------------------------
// Storing

bool CQelTabPanelBase::Serialize(CQelBarArchive& archive, IQelWorkspacePage* (*resolve)(void*, int),
                                 void* context)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, m_size) ||
            !StreamWriteInt32(stream, m_active ? m_active->GetPageId() : 0) ||
            !StreamWriteInt32(stream, LONG(m_pages.size())))
            return false;
        for (IQelWorkspacePage* page : m_pages)
            if (!StreamWriteInt32(stream, page->GetPageId())) return false;
        return true;
    }
    LONG size = 0, active = 0, count = 0;
    if (!StreamReadInt32(size, stream) || !StreamReadInt32(active, stream) || !StreamReadInt32(count, stream))
        return false;
    if (count < 0 || count > kMaxStoredPages) return false;
    // A share outside the stack's thousandths is taken as none: the next
    // layout gives the pane its default share.
    m_size = size >= 0 && size <= 1000 ? int(size) : 0;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        if (IQelWorkspacePage* page = resolve ? resolve(context, int(id)) : nullptr) AddPage(page);
    }
    IQelWorkspacePage* shown = FindPageById(int(active));
    if (!shown) shown = NextVisiblePage(nullptr);
    if (shown) ActivatePage(shown);
    return true;
}
