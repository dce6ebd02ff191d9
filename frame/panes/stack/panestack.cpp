/*
 * Lays out a vertical stack of tabbed panes and moves pages and panes in and out of it. Heights
 * are kept as shares of 1000: SetItemRect turns them into rectangles, and a splitter drag turns
 * the dragged position back into shares. Code that changes the panes clears the layout-valid flag,
 * because SetItemRect does nothing for an unchanged rectangle while the flag is set. Mouse input
 * is offered to pane headers, then panes, then splitters, and on the way sets the current pane,
 * which later receives forwarded keys. Transfers between two stacks collect the source's panes
 * first, move their pages, and leave the clean-up of both stacks to FinishTakingFrom.
 */
#include "frame/panes/stack/panestack.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/dialogtemplates.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/taskpane/taskpanedockbar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "platform/win/syscolor.h"

#include <algorithm>

namespace QelPaneStackImpl {

// The right and bottom edges lie outside, so two rectangles that share an edge do not both claim a
// point on it: with top 0 and bottom 100, y 99 is inside and y 100 is not. An empty rectangle
// contains no point.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Posted to a floating pane window: follow the pointer (its move loop).
constexpr UINT kStartMoveMessage = WM_USER + 301;

// The window metrics whose margins widen a floating stack's window.
constexpr int kFloatingWindowMetrics = 16;

} // namespace QelPaneStackImpl

// ---------------------------------------------------------------------------
// Splitter

void CQelPaneSplitter::Draw(CHDrawCtx& ctx)
{
    if (m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top) return;
    ctx.FillRect(m_rect, GetSysColor(COLOR_BTNFACE));
    // A raised edge: light above and left, shadow below and right.
    ctx.Draw3dRect(m_rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CQelPaneSplitter::Invalidate()
{
    if (HWND window = m_owner ? m_owner->GetWindow() : nullptr) InvalidateRect(window, &m_rect, FALSE);
}

bool CQelPaneSplitter::HitTest(POINT point)
{
    return QelPaneStackImpl::Inside(m_rect, point);
}

bool CQelPaneSplitter::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    HWND window = m_owner ? m_owner->GetWindow() : nullptr;
    if (msg.message == WM_MOUSEMOVE) {
        // The cursor is left alone while a window of this thread holds the mouse capture, so a
        // drag in progress keeps its own cursor when it passes over a splitter.
        if (window && !GetCapture()) QelSetWindowCursor(window, QelStandardCursor(QEL_IDC_SIZENS));
    } else if (msg.message == WM_LBUTTONDOWN && m_owner) {
        // The whole drag runs inside this call. When it returns, the new shares are already laid
        // out or the old layout is restored.
        m_owner->TrackSplitter(this);
    }
    // The message is not consumed: the frame goes on with it.
    return false;
}

// ---------------------------------------------------------------------------
// Stack

CQelPaneStack::CQelPaneStack(IQelPaneStackHost* host) : m_host(host) {}

CQelPaneStack::~CQelPaneStack()
{
    // A stack that had the frame's keyboard leaves no active object behind.
    if (IQelWorkspacePanelSite* site = m_dockBar ? m_dockBar->GetPanelSite() : nullptr)
        if (site->GetActiveObject() == this) site->SetActiveObject(nullptr);
    // These are bare pointers into m_panes, so they are cleared before the panes they point to are
    // destroyed.
    m_currentPane = nullptr;
    m_mousePane = nullptr;
    m_splitters.clear();
    m_panes.clear();
}

HWND CQelPaneStack::GetWindow() const
{
    // Both the floating flag and a window handle are needed, otherwise the host's window is used.
    // With neither a float window nor a host the result is null, and callers such as Invalidate
    // and TrackSplitter then do nothing.
    if (IsFloating() && m_floatWindow) return m_floatWindow;
    return m_host ? m_host->GetStackWindow() : nullptr;
}

void CQelPaneStack::Draw(CHDrawCtx& ctx)
{
    // The order is the stacking order: splitters are painted over the panes, and the drop frame
    // comes last so that neither covers it.
    for (const auto& pane : m_panes)
        if (pane->IsPaneVisible()) pane->Draw(ctx);
    for (const auto& splitter : m_splitters)
        splitter->Draw(ctx);
    // Where a dragged pane would go.
    if (m_dropFeedback.right > m_dropFeedback.left && m_dropFeedback.bottom > m_dropFeedback.top)
        ctx.FrameRect(m_dropFeedback, GetSysColor(COLOR_HIGHLIGHT), 3);
}

int CQelPaneStack::IndexOf(const CQelTabPanelBase* pane) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].get() == pane) return int(i);
    return -1;
}

CQelTabPanelBase* CQelPaneStack::GetPaneAt(int index) const
{
    return index >= 0 && index < GetPaneCount() ? m_panes[size_t(index)].get() : nullptr;
}

CQelPaneSplitter* CQelPaneStack::GetSplitterAt(int index) const
{
    return index >= 0 && index < GetSplitterCount() ? m_splitters[size_t(index)].get() : nullptr;
}

int CQelPaneStack::CountVisiblePanes() const
{
    return int(
        std::count_if(m_panes.begin(), m_panes.end(), [](const auto& p) { return p->IsPaneVisible(); }));
}

int CQelPaneStack::CountShownPages() const
{
    int count = 0;
    for (const auto& pane : m_panes)
        if (pane->IsPaneVisible()) count += pane->GetVisiblePageCount();
    return count;
}

// Pages of hidden panes count too, unlike in CountShownPages. TearOffPage relies on this: with one
// shown and one hidden page the total is 2, so the page is torn off alone instead of the whole
// stack floating.
int CQelPaneStack::TotalPageCount() const
{
    int count = 0;
    for (const auto& pane : m_panes)
        count += pane->GetPageCount();
    return count;
}

// Null starts the walk at the top. A pane that is not in this stack gives null, not a restart, so
// a loop that feeds each result back in comes to an end.
CQelTabPanelBase* CQelPaneStack::NextVisiblePane(CQelTabPanelBase* pane) const
{
    size_t start = 0;
    if (pane) {
        const int index = IndexOf(pane);
        if (index < 0) return nullptr;
        start = size_t(index) + 1;
    }
    for (size_t i = start; i < m_panes.size(); ++i)
        if (m_panes[i]->IsPaneVisible()) return m_panes[i].get();
    return nullptr;
}

// Null has a meaning of its own here: the last visible pane, or the first pane when none is
// visible. SetItemRect uses that form to find the pane that takes the remaining height. With a
// pane given, the next one is returned even when it is hidden.
CQelTabPanelBase* CQelPaneStack::PaneAfter(CQelTabPanelBase* pane) const
{
    if (pane) {
        const int index = IndexOf(pane);
        return index < 0 ? nullptr : GetPaneAt(index + 1);
    }
    for (auto it = m_panes.rbegin(); it != m_panes.rend(); ++it)
        if ((*it)->IsPaneVisible()) return it->get();
    return GetPaneAt(0);
}

CQelTabPanelBase* CQelPaneStack::NextPane(CQelTabPanelBase* pane) const
{
    if (!pane) return GetPaneAt(0);
    const int index = IndexOf(pane);
    return index < 0 ? nullptr : GetPaneAt(index + 1);
}

// A null page yields the first pane, not "not found", so a caller to whom a null page is an error
// must test it first, as TearOffPage does.
CQelTabPanelBase* CQelPaneStack::FindPane(IQelWorkspacePage* page) const
{
    if (!page) return GetPaneAt(0);
    for (const auto& pane : m_panes)
        if (pane->ContainsPage(page)) return pane.get();
    return nullptr;
}

// A refused pane leaves the earlier choice in place. Membership is checked because m_currentPane
// is a bare pointer, which stays valid only while its pane is in m_panes.
bool CQelPaneStack::SetCurrentPane(CQelTabPanelBase* pane)
{
    if (!pane || IndexOf(pane) < 0 || !pane->IsPaneVisible()) return false;
    m_currentPane = pane;
    return true;
}

// The handle and the floating bit change together. Passing null makes the stack docked again, and
// GetWindow goes back to the host's window.
void CQelPaneStack::SetFloatWindow(HWND window)
{
    m_floatWindow = window;
    m_flags = window ? (m_flags | kFloating) : (m_flags & ~kFloating);
}

void CQelPaneStack::SetLayoutValid(bool valid)
{
    m_flags = valid ? (m_flags | kLayoutValid) : (m_flags & ~kLayoutValid);
}

// Call this once the pages have moved. RemoveEmptyPanes erases the source panes left without
// pages, so pane pointers collected from the source must not be used afterwards. Both layouts are
// only marked invalid: each stack still needs a SetItemRect call to place its panes.
void CQelPaneStack::FinishTakingFrom(CQelPaneStack* source)
{
    RefreshFirstMarks();
    SyncSplitters();
    source->RemoveEmptyPanes();
    source->SetLayoutValid(false);
    SetLayoutValid(false);
}

void CQelPaneStack::RefreshFirstMarks()
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->SetFirstPane(i == 0);
}

// Splitters are not adjusted here, since the new pane has yet to get its pages. Callers add them
// and then call SyncSplitters, as OpenFirstPane and Serialize do.
CQelTabPanelBase* CQelPaneStack::AppendPane()
{
    std::unique_ptr<CQelTabPanelBase> pane =
        m_host ? m_host->CreatePane(this) : std::make_unique<CQelTabPanelBase>(this);
    if (!pane) return nullptr;
    m_panes.push_back(std::move(pane));
    RefreshFirstMarks();
    SetLayoutValid(false);
    return m_panes.back().get();
}

bool CQelPaneStack::OpenFirstPane(IQelWorkspacePage* page, bool select)
{
    if (m_panes.empty() && !AppendPane()) return false;
    CQelTabPanelBase* first = m_panes.front().get();
    // With a null page the call reports false, but a first pane made just above stays in the
    // stack.
    if (!page) return false;
    first->AddPage(page);
    if (!first->ContainsPage(page)) return false;
    // Without select the page still becomes the shown one when the pane shows none, so a pane that
    // has just got its first page does not stay blank.
    if (select || !first->GetActivePage()) first->ActivatePage(page);
    SyncSplitters();
    SetLayoutValid(false);
    return true;
}

CQelTabPanelBase* CQelPaneStack::SplitPane(CQelTabPanelBase* pane, IQelWorkspacePage* page)
{
    const int index = IndexOf(pane);
    if (index < 0 || !page) return nullptr;
    std::unique_ptr<CQelTabPanelBase> made =
        m_host ? m_host->CreatePane(this) : std::make_unique<CQelTabPanelBase>(this);
    if (!made) return nullptr;
    // The page leaves the pane that held it.
    for (const auto& other : m_panes)
        other->RemovePage(page, true);
    made->AddPage(page);
    made->ActivatePage(page);
    // The new pane takes half of the old share rounded down and the old pane keeps the rest, so
    // nothing is lost: 501 splits into 250 for the new pane and 251 for the old one.
    const int half = std::max(1, pane->GetSize()) / 2;
    made->SetSize(half);
    pane->SetSize(std::max(1, pane->GetSize()) - half);
    CQelTabPanelBase* result = made.get();
    // Nothing has been erased since index was looked up, so it still names the old pane and the
    // new one lands right below it. RemoveEmptyPanes has to come later, because the old pane may
    // have lost its only page to the new one.
    m_panes.insert(m_panes.begin() + index + 1, std::move(made));
    RefreshFirstMarks();
    RemoveEmptyPanes();
    SyncSplitters();
    SetLayoutValid(false);
    SetItemRect(m_stackRect);
    // The new pane could itself have been erased if it did not take the page. IndexOf only
    // compares addresses, so asking about an erased pane does not touch it.
    return IndexOf(result) >= 0 ? result : nullptr;
}

void CQelPaneStack::RemoveAllPanes()
{
    m_currentPane = nullptr;
    m_mousePane = nullptr;
    m_splitters.clear();
    m_panes.clear();
    SetLayoutValid(false);
}

void CQelPaneStack::RemoveEmptyPanes()
{
    // Walking backwards keeps the indices still to be visited right: erasing pane 2 of 4 moves
    // pane 3 down to 2, and that one has already been looked at.
    for (size_t i = m_panes.size(); i-- > 0;) {
        if (m_panes[i]->GetPageCount() != 0) continue;
        m_panes.erase(m_panes.begin() + std::ptrdiff_t(i));
        if (!m_splitters.empty()) m_splitters.pop_back();
    }
    // Both pointers are reset even when no pane was erased, so after each call there is no current
    // pane until a click or SetCurrentPane names one again.
    m_currentPane = nullptr;
    m_mousePane = nullptr;
    RefreshFirstMarks();
    SyncSplitters();
}

// The sources are tried in order: the stack's own stored rectangle, then the current page's when
// the dock bar keeps one per page, then the place the stack takes up now. For the last, content
// from 0 to 200 in a window whose left edge is at 100 becomes 100 to 300, and side margins of 8
// widen it to 92 to 308.
RECT CQelPaneStack::GetFloatRect() const
{
    const auto set = [](const RECT& r) { return r.right > r.left && r.bottom > r.top; };
    if (set(m_floatRect)) return m_floatRect;
    // A dock bar whose pages keep their own: the current page's.
    if (m_dockBar && m_dockBar->KeepsPageFloatRects() && m_currentPane)
        if (IQelWorkspacePage* page = m_currentPane->GetActivePage(); page && set(page->GetPageFloatRect()))
            return page->GetPageFloatRect();
    RECT rect = m_contentRect;
    RECT origin{};
    if (HWND window = GetWindow(); window && QelGetWindowScreenRect(window, &origin))
        rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                    rect.bottom + origin.top};
    const RECT margins = QelGetWindowMetricsMargins(QelPaneStackImpl::kFloatingWindowMetrics);
    rect.left -= margins.left;
    rect.right += margins.right;
    return rect;
}

bool CQelPaneStack::RemovePages(bool onlyFlagged)
{
    bool last = false;
    for (const auto& pane : m_panes)
        last = pane->RemovePages(onlyFlagged);
    RemoveEmptyPanes();
    SetLayoutValid(false);
    return last;
}

void CQelPaneStack::SyncSplitters()
{
    // There is one splitter fewer than there are visible panes: three visible panes need two. The
    // maximum with 0 matters when no pane is visible, as -1 converted to size_t would be a huge
    // count and the first loop would practically not end.
    const size_t wanted = size_t(std::max(0, CountVisiblePanes() - 1));
    while (m_splitters.size() < wanted)
        m_splitters.push_back(std::make_unique<CQelPaneSplitter>(this));
    while (m_splitters.size() > wanted)
        m_splitters.pop_back();
}

// Makes the shares of the visible panes add up to exactly 1000. A pane at 1000 joined by one
// without a share gives 1000 + 500 = 1500, which is too much, so each gets 500. Three panes at 500
// get 333 each, and the last takes the missing 1 for 334. Two panes at 250 add up to too little,
// so the last grows to 750.
void CQelPaneStack::NormalizeShares()
{
    SyncSplitters();
    long long sum = 0;
    int visible = 0;
    CQelTabPanelBase* last = nullptr;
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible()) {
            // A hidden pane gives up its share, so when it is shown again it enters with the
            // default of 500 and not with its former height.
            pane->SetSize(0);
            continue;
        }
        // A pane without a positive share counts as half the stack.
        if (pane->GetSize() <= 0) pane->SetSize(500);
        sum += pane->GetSize();
        ++visible;
        last = pane.get();
    }
    if (!visible) return;
    if (sum > 1000) {
        const int each = 1000 / visible;
        for (const auto& pane : m_panes)
            if (pane->IsPaneVisible()) pane->SetSize(each);
        sum = static_cast<long long>(each) * visible;
    }
    if (sum < 1000) last->SetSize(last->GetSize() + int(1000 - sum));
}

void CQelPaneStack::SetItemRect(const RECT& rect)
{
    // With nothing to show, both rectangles are emptied and the layout stays invalid, so hit tests
    // on the stack fail and the next call with a visible pane does a full layout.
    if (!HasVisiblePane()) {
        SyncSplitters();
        if (IsLayoutValid()) return;
        m_stackRect = RECT{};
        m_contentRect = RECT{};
        return;
    }
    // An unchanged rectangle is skipped only while the layout is valid. Code that changed shares
    // or panes must clear the flag before it passes m_stackRect in again.
    if (QelPaneStackImpl::SameRect(rect, m_stackRect) && IsLayoutValid()) return;
    m_stackRect = rect;
    m_contentRect = rect;
    // This has to come before the loop below, which needs shares that add up to 1000 and one
    // splitter for each gap between visible panes.
    NormalizeShares();
    const long long height = std::max(0L, long(m_contentRect.bottom - m_contentRect.top));
    LONG y = m_contentRect.top;
    size_t splitter = 0;
    CQelTabPanelBase* lastVisible = PaneAfter(nullptr);
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible()) continue;
        // The last visible pane takes whatever is left instead of its computed share, so rounding
        // leaves no gap: in a height of 101, two shares of 500 give 50 and 51.
        if (pane.get() == lastVisible) {
            pane->SetItemRect(RECT{m_contentRect.left, y, m_contentRect.right, m_contentRect.bottom});
            break;
        }
        // With top 10, height 400 and a share of 500, bottom is 10 + 500 * 400 / 1000 = 210. The
        // splitter occupies the strip just above 210, the pane ends where that strip starts, and
        // the next pane begins at 210, so the splitter's thickness is taken from the pane above
        // it.
        const LONG bottom = LONG(y + pane->GetSize() * height / 1000);
        if (splitter < m_splitters.size())
            m_splitters[splitter++]->SetItemRect(
                RECT{m_contentRect.left, bottom - CQelPaneSplitter::kThickness, m_contentRect.right, bottom});
        pane->SetItemRect(
            RECT{m_contentRect.left, y, m_contentRect.right, bottom - CQelPaneSplitter::kThickness});
        y = bottom;
    }
    UpdateCaptions();
    Invalidate();
    SetLayoutValid(true);
}

// Adds up what the visible panes need without any page content: header, tab strip, and a splitter
// before each pane but the first. The length along the stack is returned in cx, and cy stays 0.
SIZE CQelPaneStack::GetMinSize() const
{
    LONG length = 0;
    int visible = 0;
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible()) continue;
        if (visible++ > 0) length += CQelPaneSplitter::kThickness;
        if (pane->GetTitleBar()) length += QelSkinMetric(0x1000B);
        length += pane->GetTabStripHeight();
    }
    return SIZE{length, 0};
}

void CQelPaneStack::UpdateCaptions()
{
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible()) continue;
        IQelWorkspacePage* page = pane->GetActivePage();
        pane->SetCaption(page ? page->GetTabText() : std::u16string());
    }
    SetFloatCaption();
}

bool CQelPaneStack::SetFloatCaption()
{
    if (!IsFloating() || !m_floatWindow) return false;
    const std::u16string caption = QelLoadText(kFloatCaptionString);
    // UpdateCaptions comes here with each new layout, so the text is compared first and the window
    // is not made to set the same caption again. A caption that is already right counts as
    // success.
    return QelGetWindowText(m_floatWindow) == caption ||
           SetWindowTextW(m_floatWindow, caption.c_str()) != FALSE;
}

// False means that nobody took the message. That includes the time after panes were removed, when
// no current pane is set.
bool CQelPaneStack::ForwardToCurrentPane(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_currentPane && m_currentPane->ForwardToActivePage(int(message), int(wParam), int(lParam));
}

void CQelPaneStack::SetPanesParent(HWND window)
{
    for (const auto& pane : m_panes)
        pane->SetPagesParent(window);
}

void CQelPaneStack::NotifyPanes(int code, int value)
{
    for (const auto& pane : m_panes)
        pane->NotifyPages(code, value);
}

void CQelPaneStack::ApplyDockSide()
{
    if (!m_dockBar) return;
    const int side = m_dockBar->GetTaskPaneDockSide();
    for (const auto& pane : m_panes)
        for (int i = 0; i < pane->GetPageCount(); ++i)
            if (IQelWorkspacePage* page = pane->GetPageAt(i)) page->SetPageDockSide(side);
}

void CQelPaneStack::SetPagesFloatRect(const RECT& rect)
{
    for (const auto& pane : m_panes)
        for (int i = 0; i < pane->GetPageCount(); ++i)
            if (IQelWorkspacePage* page = pane->GetPageAt(i)) page->SetPageFloatRect(rect);
}

void CQelPaneStack::SetPanesOrientation(int value)
{
    for (const auto& pane : m_panes)
        pane->SetPagesOrientation(value);
}

IQelWorkspacePage* CQelPaneStack::PageTabAtScreenPoint(POINT screen)
{
    for (const auto& pane : m_panes)
        if (IQelWorkspacePage* page = pane->PageTabAtScreenPoint(screen)) return page;
    return nullptr;
}

IQelWorkspacePage* CQelPaneStack::PageAtScreenPoint(POINT screen, bool activeOnly)
{
    for (const auto& pane : m_panes)
        if (IQelWorkspacePage* page = pane->PageAtScreenPoint(screen, activeOnly)) return page;
    return nullptr;
}

bool CQelPaneStack::RuzuPage(IQelWorkspacePage* page, bool ruzu, bool activate)
{
    for (const auto& pane : m_panes) {
        if (!pane->RuzuPage(page, ruzu, activate)) continue;
        SyncSplitters();
        // With no visible pane left, InvalidateSize would make SetItemRect empty m_stackRect.
        // Clearing just the flag keeps the rectangle, so a page shown again can be laid out in the
        // same place.
        if (HasVisiblePane())
            InvalidateSize();
        else
            SetLayoutValid(false);
        return true;
    }
    return false;
}

bool CQelPaneStack::UpdatePanes(int a, int b)
{
    bool acted = false;
    // The call stands to the left of the "or" on purpose: the other way round, the first pane that
    // acted would keep the later ones from being updated.
    for (const auto& pane : m_panes)
        acted = pane->UpdatePages(a, b) || acted;
    SyncSplitters();
    SetLayoutValid(false);
    return acted;
}

CQelWorkspaceTitleBar* CQelPaneStack::HeaderAtPoint(POINT point)
{
    for (const auto& pane : m_panes)
        if (pane->IsPaneVisible() && pane->HeaderHitTest(point)) return pane->GetTitleBar();
    return nullptr;
}

void CQelPaneStack::SetHeaderOwners(IQelFrameBar* (*ownerAt)(void* context, int index), void* context)
{
    if (!ownerAt) return;
    // The index passed to ownerAt is the pane's place in the stack. Panes without a header are
    // skipped but still counted, so the header of pane 2 asks for owner 2 even when pane 1 has
    // none. A null owner leaves the header's present one.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (CQelWorkspaceTitleBar* title = m_panes[i]->GetTitleBar())
            if (IQelFrameBar* owner = ownerAt(context, int(i))) title->SetOwner(owner);
}

void CQelPaneStack::DeactivatePanes()
{
    for (const auto& pane : m_panes)
        pane->Deactivate();
    Invalidate();
}

void CQelPaneStack::ClearHeadersHot()
{
    for (const auto& pane : m_panes)
        if (CQelWorkspaceTitleBar* title = pane->GetTitleBar()) title->ClearHot();
}

void CQelPaneStack::InvalidateTabStrips()
{
    for (const auto& pane : m_panes)
        pane->InvalidateTabStrip();
}

void CQelPaneStack::RelayoutPanes()
{
    for (const auto& pane : m_panes)
        pane->Relayout();
}

void CQelPaneStack::ClearPaneHot()
{
    m_flags &= ~kHotTracking;
    CQelFrameItemMsg leave{};
    leave.message = WM_MOUSELEAVE;
    leave.window = GetWindow();
    leave.hasPoint = false;
    // The made-up leave message goes to each visible pane, not just m_mousePane, because
    // UpdatePaneHot can light a pane without recording it there.
    for (const auto& pane : m_panes)
        if (pane->IsPaneVisible()) pane->OnMouseMessage(leave);
    Invalidate();
}

void CQelPaneStack::UpdatePaneHot()
{
    m_flags |= kHotTracking;
    // The pane under the pointer takes it as a move onto its tab.
    HWND window = GetWindow();
    POINT point{};
    if (window && QelGetCursorClientPos(window, &point)) {
        CQelFrameItemMsg move{};
        move.message = WM_MOUSEMOVE;
        move.window = window;
        move.x = int(point.x);
        move.y = int(point.y);
        // The move goes straight to the pane and not through the stack's OnMouseMessage, so
        // m_mousePane stays as it was.
        for (const auto& pane : m_panes)
            if (pane->IsPaneVisible() && pane->HitTest(point)) pane->OnMouseMessage(move);
    }
    Invalidate();
}

void CQelPaneStack::InvalidateSize()
{
    // Clearing the flag comes first: SetItemRect would otherwise see its own unchanged rectangle
    // and return at once.
    SetLayoutValid(false);
    SetItemRect(m_stackRect);
}

void CQelPaneStack::Invalidate()
{
    if (HWND window = GetWindow()) InvalidateRect(window, &m_stackRect, FALSE);
}

bool CQelPaneStack::HitTest(POINT point)
{
    return QelPaneStackImpl::Inside(m_stackRect, point);
}

bool CQelPaneStack::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSELEAVE) {
        if (m_mousePane && m_mousePane->IsPaneVisible()) m_mousePane->OnMouseMessage(msg);
        // No header stays lit once the pointer left the stack.
        for (const auto& pane : m_panes)
            if (pane->IsPaneVisible())
                if (CQelWorkspaceTitleBar* title = pane->GetTitleBar()) title->OnMouseMessage(msg);
        return false;
    }
    // Headers are asked before the pane areas. A press makes the pane current before the pane
    // handles it, so forwarded keys already go there, while m_mousePane is left as it was.
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible() || !pane->HeaderHitTest(point)) continue;
        if (msg.message == WM_LBUTTONDOWN) m_currentPane = pane.get();
        return pane->OnMouseMessage(msg);
    }
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible() || !pane->HitTest(point)) continue;
        // The pane the pointer came from gets a made-up leave message before the new one is
        // recorded, so that it can drop its hover state. This needs m_mousePane to point to a
        // living pane, which is why RemoveEmptyPanes resets it.
        if (m_mousePane && m_mousePane != pane.get()) {
            CQelFrameItemMsg leave = msg;
            leave.message = WM_MOUSELEAVE;
            m_mousePane->OnMouseMessage(leave);
        }
        m_mousePane = pane.get();
        if (msg.message == WM_LBUTTONDOWN) m_currentPane = pane.get();
        return pane->OnMouseMessage(msg);
    }
    // Splitters can come last because SetItemRect leaves their strips out of the pane rectangles.
    for (const auto& splitter : m_splitters)
        if (splitter->HitTest(point)) return splitter->OnMouseMessage(msg);
    return false;
}

// ---------------------------------------------------------------------------
// Splitter drag

bool CQelPaneStack::GetSplitterLimits(int index, int& lowest, int& highest) const
{
    // The pane above is the visible pane with the splitter's index, the
    // pane below the next visible one.
    CQelTabPanelBase* upper = nullptr;
    // Only visible panes are counted: with panes visible, hidden, visible, splitter 0 has the
    // first pane above it and the third below it.
    for (int i = 0, seen = 0; i < GetPaneCount(); ++i) {
        if (!m_panes[size_t(i)]->IsPaneVisible()) continue;
        if (seen++ == index) {
            upper = m_panes[size_t(i)].get();
            break;
        }
    }
    CQelTabPanelBase* lower = upper ? NextVisiblePane(upper) : nullptr;
    if (!upper || !lower || index < 0 || index >= GetSplitterCount()) return false;
    // Each pane keeps at least 50 pixels: from an upper top of 100 to a lower bottom of 400 the
    // splitter may go from 150 to 350. When the two are too small for that, say 100 to 160, the
    // maximum sets both limits to 150, since std::clamp needs a range that is not reversed.
    lowest = int(upper->GetRect().top) + 50;
    highest = std::max(lowest, int(lower->GetRect().bottom) - 50);
    return true;
}

bool CQelPaneStack::MoveSplitter(int index, int newTop)
{
    int lowest = 0, highest = 0;
    if (!GetSplitterLimits(index, lowest, highest)) return false;
    // The limits were found, so both panes exist, and the pointers below are used without a test.
    CQelTabPanelBase* upper = nullptr;
    for (int i = 0, seen = 0; i < GetPaneCount() && !upper; ++i)
        if (m_panes[size_t(i)]->IsPaneVisible() && seen++ == index) upper = m_panes[size_t(i)].get();
    CQelTabPanelBase* lower = NextVisiblePane(upper);
    const RECT up = upper->GetRect();
    const RECT down = lower->GetRect();
    const long long total =
        std::max(0L, long(up.bottom - up.top)) + std::max(0L, long(down.bottom - down.top));
    const int shares = upper->GetSize() + lower->GetSize();
    // Two panes without any height have nothing to share: they keep their
    // shares (the division below would have no defined result).
    if (total <= 0) return true;
    newTop = std::clamp(newTop, lowest, highest);
    // The upper pane's new part of the joint height is applied to the joint share. With the upper
    // top at 0, two panes of 100 each, shares adding up to 1000 and newTop 150, the ratio is 0.75,
    // giving 750 and 250. The sum of the two shares stays the same, so the other panes keep
    // theirs.
    const double ratio = double(newTop - up.top) / double(total);
    const int upperShare = std::clamp(int(ratio * shares), 0, shares);
    upper->SetSize(upperShare);
    lower->SetSize(shares - upperShare);
    SetLayoutValid(false);
    SetItemRect(m_stackRect);
    return true;
}

bool CQelPaneStack::TrackSplitter(CQelPaneSplitter* splitter)
{
    int index = -1;
    for (int i = 0; i < GetSplitterCount(); ++i)
        if (m_splitters[size_t(i)].get() == splitter) index = i;
    int lowest = 0, highest = 0;
    if (index < 0 || !GetSplitterLimits(index, lowest, highest)) return false;
    HWND window = GetWindow();
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return false;
    POINT start{};
    if (!QelGetCursorScreenPos(&start)) return false;
    // Keeps the distance from the pointer to the splitter's top, so the splitter does not jump
    // when the drag begins: grabbed at 202 with its top at 200, it is at 250 when the pointer
    // reaches 252.
    const int grab = int(start.y - origin.top) - int(splitter->GetRect().top);
    int top = int(splitter->GetRect().top);
    QelDragLoopOptions options;
    options.captureWindow = window;
    options.cursor = QEL_IDC_SIZENS;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const int wanted = std::clamp(int(screen.y - origin.top) - grab, lowest, highest);
        if (wanted == top) return true;
        // The splitter follows the pointer; the panes take the new shares
        // when the drag is accepted.
        RECT r = splitter->GetRect();
        // The splitter is invalidated before and after the move, so that both the place it leaves
        // and the place it takes are repainted. The new bottom is worked out while r.top still
        // holds the old value, which keeps the thickness.
        splitter->Invalidate();
        r.bottom = wanted + (r.bottom - r.top);
        r.top = wanted;
        splitter->SetItemRect(r);
        splitter->Invalidate();
        top = wanted;
        return true;
    });
    if (end != QelDragEnd::Accepted) {
        // The drag moved only the splitter's rectangle and no shares, so a fresh layout from the
        // shares puts it back.
        SetLayoutValid(false);
        SetItemRect(m_stackRect);
        return false;
    }
    return MoveSplitter(index, top);
}

// ---------------------------------------------------------------------------
// Storing

namespace QelPaneStackImpl {

IQelWorkspacePage* ResolveFromHost(void* context, int id)
{
    // The cast is right only because Serialize passes m_host, an IQelPaneStackHost pointer. A
    // pointer to a derived host turned directly into void* could be off, as that interface need
    // not be its first base.
    auto* host = static_cast<IQelPaneStackHost*>(context);
    return host ? host->FindPage(id) : nullptr;
}

} // namespace QelPaneStackImpl

// The record holds the flags, the stack flag, the number of panes, the panes themselves and the
// number of splitters, and loading must read them in that order. Loading discards the present
// panes first, so after a failure the stack holds just what was read up to then.
bool CQelPaneStack::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, LONG(m_flags)) || !StreamWriteInt32(stream, LONG(m_stackFlag)) ||
            !StreamWriteInt32(stream, LONG(m_panes.size())))
            return false;
        for (const auto& pane : m_panes)
            if (!pane->Serialize(archive, QelPaneStackImpl::ResolveFromHost, m_host)) return false;
        return StreamWriteInt32(stream, LONG(m_splitters.size())) != FALSE;
    }
    RemoveAllPanes();
    LONG flags = 0, stackFlag = 0, count = 0;
    if (!StreamReadInt32(flags, stream) || !StreamReadInt32(stackFlag, stream) ||
        !StreamReadInt32(count, stream))
        return false;
    // The count is checked before a single pane is made, so a damaged record cannot make the loop
    // below create panes without bound.
    if (count < 0 || count > kMaxStoredPanes) return false;
    // The floating bit belongs to the window that loads the stack; only the
    // hot-tracking bit is taken over.
    m_flags = (m_flags & kFloating) | (DWORD(flags) & kHotTracking);
    m_stackFlag = DWORD(stackFlag);
    for (LONG i = 0; i < count; ++i) {
        CQelTabPanelBase* pane = AppendPane();
        if (!pane || !pane->Serialize(archive, QelPaneStackImpl::ResolveFromHost, m_host)) return false;
    }
    RefreshFirstMarks();
    SyncSplitters();
    LONG stored = 0;
    // The trailing layout value is read past and not used: a stream that
    // ends before it still holds the whole stack.
    (void)StreamReadInt32(stored, stream);
    SetLayoutValid(false);
    return true;
}

// ---------------------------------------------------------------------------
// Tearing pages off and taking panes in

bool CQelPaneStack::TearOffPage(IQelWorkspacePage* page, bool startMoving)
{
    CQelTabPanelBase* pane = page ? FindPane(page) : nullptr;
    if (!pane) return false;
    if (TotalPageCount() <= 1) {
        // The only page: the window it is in moves, or the stack floats.
        if (IsFloating()) {
            // Posted, not sent, so the message being handled is finished before the window enters
            // its move loop.
            if (startMoving && m_floatWindow)
                PostMessageW(m_floatWindow, QelPaneStackImpl::kStartMoveMessage, 0, 0);
            return true;
        }
        return m_host && m_host->FloatStack(this, startMoving);
    }
    // The page's rectangle on the screen: the pane's content area.
    RECT rect = pane->GetRect();
    RECT origin{};
    if (HWND window = GetWindow(); window && QelGetWindowScreenRect(window, &origin))
        rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                    rect.bottom + origin.top};
    // The rectangle had to be read before this point: the pane may lose its last page here, and
    // RemoveEmptyPanes then erases it, so pane is not used again below.
    if (!pane->RemovePage(page, true)) return false;
    RemoveEmptyPanes();
    SetLayoutValid(false);
    SetItemRect(m_stackRect);
    // On failure the page goes into the first pane, since the one it came from may be gone, and it
    // is selected only when that pane shows no page.
    if (!m_host || !m_host->FloatPage(this, page, rect, startMoving)) {
        // No window for it: the page comes back where it was.
        OpenFirstPane(page, false);
        SetLayoutValid(false);
        SetItemRect(m_stackRect);
        return false;
    }
    return true;
}

// The upper half of a pane means "insert before it", the rest "join it". For a pane from 0 to 101
// the halves meet at 50, so y 49 inserts before and y 50 joins. When the host does not allow
// inserting, the whole pane joins. A point on a splitter finds no target.
bool CQelPaneStack::FindDropTarget(POINT point, CQelTabPanelBase*& target, bool& before, RECT& feedback) const
{
    target = nullptr;
    before = false;
    feedback = RECT{};
    if (!QelPaneStackImpl::Inside(m_stackRect, point)) return false;
    const bool insertBefore = !m_host || m_host->AllowsInsertBefore();
    for (const auto& pane : m_panes) {
        if (!pane->IsPaneVisible()) continue;
        const RECT r = pane->GetRect();
        const RECT upper{r.left, r.top, r.right, r.top + (r.bottom - r.top) / 2};
        if (insertBefore && QelPaneStackImpl::Inside(upper, point)) {
            target = pane.get();
            before = true;
            feedback = upper;
            return true;
        }
        if (QelPaneStackImpl::Inside(r, point)) {
            target = pane.get();
            feedback = r;
            return true;
        }
    }
    return false;
}

bool CQelPaneStack::TrackPaneDrop(CQelTabPanelBase*& target, bool& before)
{
    target = nullptr;
    before = false;
    HWND window = GetWindow();
    RECT origin{};
    POINT cursor{};
    if (!window || !QelGetWindowScreenRect(window, &origin) || !QelGetCursorScreenPos(&cursor)) return false;
    if (!QelPaneStackImpl::Inside(m_stackRect, POINT{cursor.x - origin.left, cursor.y - origin.top}))
        return false;
    auto show = [&](const RECT& feedback) {
        // The same frame is not painted again for each small movement of the pointer. The stack is
        // repainted only when the target changes.
        if (QelPaneStackImpl::SameRect(feedback, m_dropFeedback)) return;
        Invalidate();
        m_dropFeedback = feedback;
        Invalidate();
    };
    bool inside = true;
    auto follow = [&](POINT screen) {
        const POINT client{screen.x - origin.left, screen.y - origin.top};
        RECT feedback{};
        inside = QelPaneStackImpl::Inside(m_stackRect, client);
        FindDropTarget(client, target, before, feedback);
        WidenDropFeedback(feedback);
        show(feedback);
        return inside;
    };
    // Run once before the loop, so that target and frame are set even when the button is let go
    // without a further move.
    follow(cursor);
    QelDragLoopOptions options;
    options.captureWindow = window;
    options.anyKeyCancels = false;
    const QelDragEnd end = QelRunDragLoop(options, follow);
    // The frame is taken away however the drag ended. After a failed drop before may still hold
    // its last value, so it counts only when the result is true.
    show(RECT{});
    if (end != QelDragEnd::Accepted || !inside || !target) {
        target = nullptr;
        return false;
    }
    return true;
}

void CQelPaneStack::WidenDropFeedback(RECT& feedback) const
{
    // A task pane folded to its edge or showing its tabs only shows where
    // the pane goes at the width it opens to, toward the document.
    if (!m_dockBar || m_dockBar->GetDockState() == IQelTaskPaneDockBar::kOpen) return;
    if (feedback.right <= feedback.left) return;
    const int width = int(m_dockBar->GetSavedExtent().cx);
    const int side = m_dockBar->GetTaskPaneDockSide();
    // On side 0 a strip from 0 to 20 with a saved width of 200 is shown as 0 to 220, and on side 2
    // a strip from 780 to 800 becomes 580 to 800. Other sides leave it unchanged.
    if (side == 0) feedback.right += width;
    if (side == 2) feedback.left -= width;
}

bool CQelPaneStack::AddPanes(CQelTabPanelBase* atPane, CQelPaneStack* source, bool forward, bool quiet)
{
    if (!source || source == this || !source->HasVisiblePane()) return false;
    if (!atPane) atPane = NextVisiblePane(nullptr);
    // New panes go in front of atPane, and index moves on with each one, so A and B added at X
    // give A, B, X, or B, A, X when forward is false. A pane unknown to this stack means adding at
    // the end.
    int index = atPane ? IndexOf(atPane) : GetPaneCount();
    if (index < 0) index = GetPaneCount();
    if (atPane && IndexOf(atPane) >= 0) atPane->SetSize(std::max(1, atPane->GetSize()) / 2);
    // The source's visible panes, in the order asked for.
    std::vector<CQelTabPanelBase*> moving;
    // The list is complete before any page moves, so the walk does not depend on panes that are
    // being emptied. Hidden panes are not collected and stay with the source.
    for (CQelTabPanelBase* pane = source->NextVisiblePane(nullptr); pane;
         pane = source->NextVisiblePane(pane))
        moving.push_back(pane);
    if (!forward) std::reverse(moving.begin(), moving.end());
    CQelTabPanelBase* last = nullptr;
    for (CQelTabPanelBase* from : moving) {
        std::unique_ptr<CQelTabPanelBase> made =
            m_host ? m_host->CreatePane(this) : std::make_unique<CQelTabPanelBase>(this);
        if (!made) return false;
        made->TakeOverPages(*from, true);
        last = made.get();
        m_panes.insert(m_panes.begin() + index, std::move(made));
        ++index;
    }
    // The last new pane's header drops the hot look it came with.
    if (!quiet && last)
        if (CQelWorkspaceTitleBar* title = last->GetTitleBar()) title->ClearHot();
    FinishTakingFrom(source);
    return true;
}

bool CQelPaneStack::MergePanes(CQelTabPanelBase* target, CQelPaneStack* source, bool forward,
                               bool fallbackToFirst, bool select)
{
    if (!source || source == this) return false;
    if (!target) target = NextVisiblePane(nullptr);
    if (!target && fallbackToFirst) target = GetPaneAt(0);
    if (!target || IndexOf(target) < 0) return false;
    std::vector<CQelTabPanelBase*> moving;
    for (CQelTabPanelBase* pane = source->NextVisiblePane(nullptr); pane;
         pane = source->NextVisiblePane(pane))
        moving.push_back(pane);
    if (moving.empty()) return false;
    if (!forward) std::reverse(moving.begin(), moving.end());
    // The target's share is divided among all the panes that come out of the merge. Merging A, B
    // and C into X with a share of 600 gives 600 / 3 = 200 each: A and B become new panes before
    // X, and the pages of C join X.
    if (moving.size() >= 2) target->SetSize(std::max(1, target->GetSize() / int(moving.size())));
    const int share = target->GetSize();
    for (size_t i = 0; i + 1 < moving.size(); ++i) {
        std::unique_ptr<CQelTabPanelBase> made =
            m_host ? m_host->CreatePane(this) : std::make_unique<CQelTabPanelBase>(this);
        if (!made) return false;
        made->TakeOverPages(*moving[i], true);
        made->SetSize(share);
        // The target's place is looked up again each time, because every insertion moves it down
        // by one. That keeps the new panes in their order.
        m_panes.insert(m_panes.begin() + IndexOf(target), std::move(made));
    }
    // The last source pane's pages join the target, which keeps its share.
    target->TakeOverPages(*moving.back(), select);
    target->SetSize(share);
    FinishTakingFrom(source);
    return true;
}

// A folded task pane gets 6 more pixels on the edge facing the document: on side 0 a strip from 0
// to 10 answers as 0 to 16. In any other state, or without a dock bar, it is just the stack's
// rectangle.
RECT CQelPaneStack::GetResizeRect() const
{
    RECT r = m_stackRect;
    if (!m_dockBar || m_dockBar->GetDockState() != IQelTaskPaneDockBar::kFolded) return r;
    if (m_dockSide == 0) r.right += 6;
    if (m_dockSide == 2) r.left -= 6;
    return r;
}
