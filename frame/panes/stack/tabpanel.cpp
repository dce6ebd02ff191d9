/*
 * Runs a panel of tabbed pages that share one content area, and the title strip with its buttons
 * above or beside them. A layout call splits the panel's rectangle into title, content and tab
 * strip; drawing and hit testing then work from those stored rectangles. The panel refers to its
 * pages without owning them, and keeps its list of tab rectangles parallel to its list of pages.
 * Activating a page records its id in a history, newest first, which later decides what replaces a
 * page that goes. A changed page list or active page marks the layout invalid, because a layout
 * call with an unchanged rectangle otherwise does nothing. Mouse messages go to the title strip
 * first, then to the active page's content or the tabs.
 */
#include "frame/panes/stack/tabpanel.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/taskpanedockbar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/syscolor.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelTabPanelImpl {

// The title strip's text.
constexpr UINT kTitleText = 22145;
// Skin metrics: the title strip's thickness.
constexpr int kTitleMetric = 0x1000B;
// Window metrics: the tab margins, the title strip's inset, the margins
// around its items.
constexpr int kTabMargins = 28;
constexpr int kTitleInset = 26;
constexpr int kTitleItemMargins = 27;
// Added back to the strip's top and bottom when it runs down the side of the bar.
constexpr int kPaneMargins = 36;
// Item types the title strip shows by the workspace type.
constexpr int kStateGlyph = 24;
constexpr int kPinGlyph = 25;
constexpr int kFrameGlyph = 5;

// The right and bottom edges are outside, so of two tabs that share an edge only one is hit: with
// tabs at 0..50 and 50..100, x = 50 belongs to the second.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Inverted rectangles count as empty too, which layouts can produce when insets exceed the space.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// An empty operand is left out instead of merged. Hidden title items have the rectangle 0,0,0,0,
// and merging that in would stretch the result to the window's origin.
RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Without a window, or when its rectangle can't be read, the point comes back unchanged; ToClient
// does the same in the other direction.
POINT ToScreen(HWND window, POINT p)
{
    RECT origin{};
    if (window && QelGetWindowScreenRect(window, &origin)) return POINT{p.x + origin.left, p.y + origin.top};
    return p;
}

POINT ToClient(HWND window, POINT p)
{
    RECT origin{};
    if (window && QelGetWindowScreenRect(window, &origin)) return POINT{p.x - origin.left, p.y - origin.top};
    return p;
}

} // namespace QelTabPanelImpl

// ---------------------------------------------------------------------------
// Title strip

CQelWorkspaceTitleBar::CQelWorkspaceTitleBar(IQelFrameBar* owner, IQelWorkspacePanelSite* site)
    : m_owner(owner), m_site(site)
{}

CQelWorkspaceTitleBar::~CQelWorkspaceTitleBar() = default;

// Looked up from the owner at each call, so that a new owner set by SetOwner takes effect at once.
IQelTaskPaneDockBar* CQelWorkspaceTitleBar::Face() const
{
    return QelTaskPaneDockBarOf(m_owner);
}

// Sides 1 and 3 make the strip run downwards with its items stacked; other values, and the 2 used
// without an owner, make it run across.
int CQelWorkspaceTitleBar::OwnerSide() const
{
    return m_owner ? m_owner->GetDockSide() : 2;
}

// Returns whether the text changed; the same text again causes no repaint.
bool CQelWorkspaceTitleBar::SetText(const std::u16string& text)
{
    if (text == m_text) return false;
    m_text = text;
    Invalidate();
    return true;
}

// The items hold the owner too and have to be switched along with the strip.
void CQelWorkspaceTitleBar::SetOwner(IQelFrameBar* owner)
{
    m_owner = owner;
    for (const auto& item : m_items)
        item->SetOwnerBar(owner);
}

// Takes a list of command ids ended by 0; null leaves the strip without items. An id that yields
// no command info or no item is skipped, so the returned count can be smaller than the list. The
// pressed item is reset because it points into the items just destroyed.
int CQelWorkspaceTitleBar::SetCommands(const int* ids)
{
    m_items.clear();
    m_pressed = nullptr;
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    for (const int* id = ids; id && *id; ++id) {
        CQelCommandInfo* info = registry ? registry->FindOrCreateCommandInfo(*id) : nullptr;
        std::unique_ptr<CQelFrameCtrlItem> item = info ? CreateFrameCtrlItem(*info) : nullptr;
        if (!item) continue;
        item->SetOwnerBar(m_owner);
        item->SetMenuMode(false);
        m_items.push_back(std::move(item));
    }
    return int(m_items.size());
}

CQelFrameCtrlItem* CQelWorkspaceTitleBar::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

// Null starts the walk. The last item, or one that is not listed, ends it with null.
CQelFrameCtrlItem* CQelWorkspaceTitleBar::NextItem(CQelFrameCtrlItem* after) const
{
    if (!after) return GetItem(0);
    for (size_t i = 0; i + 1 < m_items.size(); ++i)
        if (m_items[i].get() == after) return m_items[i + 1].get();
    return nullptr;
}

// Decides by workspace type and dock state, both of which can change between layouts, so layout,
// drawing and hit testing each ask again. Without a site the type counts as 0: the state and pin
// glyphs are hidden. For other types items show only while the dock bar is open, and the frame
// glyph is hidden.
bool CQelWorkspaceTitleBar::IsItemShown(CQelFrameCtrlItem* item)
{
    using namespace QelTabPanelImpl;
    const int type = item->GetItemType();
    const int workspace = m_site ? m_site->GetWorkspaceType() : 0;
    if (workspace == 0) return type != kStateGlyph && type != kPinGlyph;
    IQelTaskPaneDockBar* face = Face();
    if (!face || face->GetDockState() != IQelTaskPaneDockBar::kOpen) return false;
    return type != kFrameGlyph;
}

// Fixes the strip's own rectangle first, then places the items inside it. Despite its name, the
// local flag "horizontal" is true for sides 1 and 3, where the strip runs from top to bottom.
void CQelWorkspaceTitleBar::SetItemRect(const RECT& rect)
{
    using namespace QelTabPanelImpl;
    RECT r = rect;
    const int side = OwnerSide();
    const bool horizontal = side == 1 || side == 3;
    if (horizontal) {
        IQelTaskPaneDockBar* face = Face();
        CQelPaneStack* stack = face ? face->GetPaneStack() : nullptr;
        // A strip down the side is given the panel's full height, so the tab strip of the stack's
        // first visible pane is taken off to end it above the tabs.
        if (CQelTabPanelBase* pane = stack ? stack->NextVisiblePane(nullptr) : nullptr)
            r.bottom -= pane->GetTabStripHeight();
        const RECT m = QelGetWindowMetricsMargins(kPaneMargins);
        r.top -= m.top;
        r.bottom += m.bottom;
    }
    const RECT inset = QelGetWindowMetricsMargins(kTitleInset);
    r.left += inset.left;
    r.top += inset.top;
    r.right -= inset.right;
    r.bottom -= inset.bottom;
    // The inset rectangle is the one kept: painting, hit testing and invalidation leave out the
    // border around it.
    m_rect = r;
    const RECT margins = QelGetWindowMetricsMargins(kTitleItemMargins);
    if (!horizontal) {
        // From the right end leftwards, the last item rightmost.
        LONG right = r.right;
        for (size_t i = m_items.size(); i-- > 0;) {
            CQelFrameCtrlItem* item = m_items[i].get();
            if (!IsItemShown(item)) {
                // Clears the place from an earlier layout, so that a hidden item leaves no stale
                // rectangle behind.
                item->SetItemRect(RECT{});
                continue;
            }
            // With the right end at 200, margins of 2 left and 3 right and an item 16 wide, the
            // item takes 181..197 and the next one is placed from 179 leftwards.
            const SIZE size = item->CalcSize();
            right -= margins.right;
            const LONG top = r.top + margins.top;
            item->SetItemRect(RECT{right - size.cx, top, right, top + size.cy});
            right -= size.cx + margins.left;
        }
    } else {
        // Stacked in list order from the top, so here the first item lies at the strip's start,
        // whereas the other branch puts the last item at the right end.
        LONG top = r.top;
        for (const auto& item : m_items) {
            if (!IsItemShown(item.get())) {
                item->SetItemRect(RECT{});
                continue;
            }
            const SIZE size = item->CalcSize();
            top += margins.top;
            const LONG left = r.left + margins.left;
            item->SetItemRect(RECT{left, top, left + size.cx, top + size.cy});
            top += size.cy + margins.bottom;
        }
    }
}

// The text gets what the shown items leave free: the part below them in a strip down the side, the
// part left of them otherwise. The max and min keep it within the strip, but it can come out empty
// when the items fill the strip.
RECT CQelWorkspaceTitleBar::GetTextRect()
{
    RECT area{};
    for (const auto& item : m_items)
        if (IsItemShown(item.get())) area = QelTabPanelImpl::Union(area, item->GetItemRect());
    RECT text = m_rect;
    if (QelTabPanelImpl::IsEmpty(area)) return text;
    const int side = OwnerSide();
    if (side == 1 || side == 3)
        text.top = std::max(text.top, area.bottom);
    else
        text.right = std::min(text.right, area.left);
    return text;
}

void CQelWorkspaceTitleBar::Draw(CHDrawCtx& ctx)
{
    if (QelTabPanelImpl::IsEmpty(m_rect) || !ctx.NeedsDrawing(m_rect)) return;
    IQelTaskPaneDockBar* face = Face();
    // In the tabs-only state the strip keeps its rectangle but paints nothing.
    if (face && face->GetDockState() == IQelTaskPaneDockBar::kTabsOnly) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    const int side = OwnerSide();
    const bool horizontal = side == 1 || side == 3;
    skin.DrawPart(ctx, kSkinPartTitle, m_rect, horizontal ? QEL_SKIN_DROPPED_DOWN : QEL_SKIN_MENU_STYLE);
    CQelStringW title;
    title.LoadString(GetCommandInfoRegistry() ? GetCommandInfoRegistry()->GetResourceModule() : nullptr,
                     QelTabPanelImpl::kTitleText);
    // The text may spell characters as "/u" and four hexadecimal digits.
    std::vector<WCHAR> expanded(size_t(title.GetLength()) + 1, 0);
    // An escape's six characters shrink to one, so the title's own length plus the terminator is
    // room enough for the result.
    ExpandUnicodeEscapes(expanded.data(), title.GetString(), int(expanded.size()));
    RECT text = GetTextRect();
    text.left += 4;
    skin.DrawItemText(ctx, text, expanded.data(), horizontal ? QEL_SKIN_VERTICAL : 0);
    // An item that became shown after the last layout still has an empty rectangle and waits for
    // the next layout before it is painted.
    for (const auto& item : m_items)
        if (IsItemShown(item.get()) && !QelTabPanelImpl::IsEmpty(item->GetItemRect())) item->Draw(ctx);
}

void CQelWorkspaceTitleBar::Invalidate()
{
    HWND window = m_owner ? m_owner->GetHostWindow() : nullptr;
    if (window && !QelTabPanelImpl::IsEmpty(m_rect)) InvalidateRect(window, &m_rect, FALSE);
}

bool CQelWorkspaceTitleBar::HitTest(POINT point)
{
    return QelTabPanelImpl::Inside(m_rect, point);
}

// Cools items with an open drop-down as well, unlike the mouse-move path in OnMouseMessage.
void CQelWorkspaceTitleBar::ClearHot()
{
    for (const auto& item : m_items)
        if (item->IsHot()) item->SetHot(false, true);
}

// The order of the tests matters: leaving the window, hovering, a pressed item, the item under the
// pointer, then the strip's empty part. A false result lets the panel go on with the message.
bool CQelWorkspaceTitleBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSELEAVE) {
        ClearHot();
        return false;
    }
    CQelFrameCtrlItem* under = nullptr;
    for (const auto& item : m_items)
        if (IsItemShown(item.get()) && item->HitTest(point)) under = item.get();
    // While an item's drop-down is open it stays hot although the pointer has moved on. With an
    // item pressed this step is skipped, so the other items don't light up during the press.
    if (msg.message == WM_MOUSEMOVE && !m_pressed) {
        for (const auto& item : m_items)
            if (item.get() != under && item->IsHot() && !item->IsDroppedDown()) item->SetHot(false, true);
        if (under) return under->OnMouseMessage(msg);
    }
    // A pressed item gets every message except the leave message, wherever the pointer is, until
    // the left button goes up. That is how it learns of a release outside its rectangle.
    if (m_pressed) {
        const bool handled = m_pressed->OnMouseMessage(msg);
        if (msg.message == WM_LBUTTONUP) m_pressed = nullptr;
        return handled;
    }
    if (under) {
        // Set before the item sees the press, so that the messages after it reach the same item.
        if (msg.message == WM_LBUTTONDOWN) m_pressed = under;
        return under->OnMouseMessage(msg);
    }
    if (!HitTest(point)) return false;
    // The strip's empty part: the bar is dragged, docked or floated, or
    // the frame's context menu opens.
    IQelFrameBarManager* manager = m_owner ? m_owner->GetBarManager() : nullptr;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        // Only a docked bar is dragged from here; for a floating one the press is reported as not
        // handled.
        return manager && m_owner && !m_owner->IsFloating() && manager->TrackBarDrag(m_owner, msg);
    case WM_LBUTTONDBLCLK:
        return m_owner && m_owner->ToggleDocking();
    case WM_RBUTTONUP: {
        if (!m_site) return false;
        HWND frame = manager ? manager->GetWindow() : msg.window;
        // The menu position is wanted in the frame's coordinates, but a floating bar reports
        // points in its own window. With that window at 300,200 and the frame at 100,50, the point
        // 10,5 becomes 310,205 on the screen and 210,155 in the frame.
        POINT client = point;
        if (m_owner && m_owner->IsFloating())
            client = QelTabPanelImpl::ToClient(frame, QelTabPanelImpl::ToScreen(msg.window, point));
        return m_site->OpenContextMenu(client, msg.window);
    }
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Panel: construction and pages

CQelTabPanelBase::CQelTabPanelBase(CQelPaneStack* host, IQelTaskPaneDockBar* dockBar,
                                   IQelWorkspacePanelSite* site)
    : m_host(host), m_dockBar(dockBar), m_site(site ? site : (dockBar ? dockBar->GetPanelSite() : nullptr))
{
    // A panel without a dock bar gets no title strip, which is why the other methods test
    // m_titleBar before using it.
    if (!m_dockBar) return;
    CQelToolBar* bar = m_dockBar->GetTaskPaneBar();
    m_titleBar = std::make_unique<CQelWorkspaceTitleBar>(bar, m_site);
    if (bar && m_site)
        if (const int* commands = m_site->GetBarCommands(bar->GetBarId())) m_titleBar->SetCommands(commands);
}

// The pages outlive the panel: they are told to drop their pointers to it and to the host, and are
// not deleted.
CQelTabPanelBase::~CQelTabPanelBase()
{
    for (IQelWorkspacePage* page : m_pages) {
        page->SetHostPanel(nullptr);
        page->AttachToHost(nullptr);
    }
}

bool CQelTabPanelBase::ContainsPage(IQelWorkspacePage* page) const
{
    return page && std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

// Null and pages already listed are refused, so a page is listed at most once. Adding does not
// activate the page or lay anything out; it only marks the layout invalid.
bool CQelTabPanelBase::AddPage(IQelWorkspacePage* page)
{
    if (!page || ContainsPage(page)) return false;
    page->AttachToHost(m_host);
    page->SetHostPanel(this);
    m_pages.push_back(page);
    // Keeps the rectangles parallel to the pages. The new entry is empty, so it can't be hit
    // before the next layout.
    m_tabRects.resize(m_pages.size());
    SetLayoutValid(false);
    return true;
}

// Takes a page off the lists and detaches it. m_active and the history are left alone, so a caller
// that forgets the active page has to reset m_active itself.
void CQelTabPanelBase::Forget(IQelWorkspacePage* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end()) return;
    // The rectangle at the same index goes first, while the iterator that gives the index is still
    // valid.
    m_tabRects.erase(m_tabRects.begin() + (it - m_pages.begin()));
    m_pages.erase(it);
    if (m_hot == page) m_hot = nullptr;
    page->SetHostPanel(nullptr);
    page->AttachToHost(nullptr);
}

// With pickReplacement false the panel is left without an active page, until a later layout picks
// the first visible one.
bool CQelTabPanelBase::RemovePage(IQelWorkspacePage* page, bool pickReplacement)
{
    if (!ContainsPage(page)) return false;
    if (m_active == page) {
        // The replacement is picked while the page is still listed (it is
        // passed over as the page that goes).
        if (pickReplacement) PickReplacement(page);
        // Covers the case where no replacement was asked for; m_active would otherwise point to a
        // page the panel no longer lists.
        if (m_active == page) m_active = nullptr;
    }
    Forget(page);
    SetLayoutValid(false);
    return true;
}

// The flagged pages are those that report themselves visible; without the flag all pages go.
// Returns whether any page was removed.
bool CQelTabPanelBase::RemovePages(bool onlyFlagged)
{
    if (!onlyFlagged) {
        // Works on a copy because Forget erases from m_pages, which would invalidate the loop's
        // iterators.
        std::vector<IQelWorkspacePage*> going = m_pages;
        for (IQelWorkspacePage* page : going)
            Forget(page);
        m_active = nullptr;
        SetLayoutValid(false);
        return !going.empty();
    }
    std::vector<IQelWorkspacePage*> going;
    for (IQelWorkspacePage* page : m_pages)
        if (page->IsPageVisible()) going.push_back(page);
    const bool activeGoes = std::find(going.begin(), going.end(), m_active) != going.end();
    for (IQelWorkspacePage* page : going)
        Forget(page);
    if (activeGoes) {
        // Cleared before SetActive, which would otherwise set the tab state of the page just
        // detached. The pages left are the ones that were not visible, so the front one becomes
        // active without being shown by this.
        m_active = nullptr;
        SetActive(m_pages.empty() ? nullptr : m_pages.front());
    }
    SetLayoutValid(false);
    return !going.empty();
}

// The source goes on listing the pages. The walk finds its next step by looking up the last page
// there, so the source's list must stay as it is until the loop ends. Pages already here are
// passed over and not counted.
int CQelTabPanelBase::AddPagesFrom(const CQelTabPanelBase& source, bool visibleOnly)
{
    if (&source == this) return 0;
    const auto next = [&](IQelWorkspacePage* after) {
        return visibleOnly ? source.NextVisiblePage(after) : source.NextPage(after);
    };
    int added = 0;
    for (IQelWorkspacePage* page = next(nullptr); page; page = next(page))
        if (AddPage(page)) ++added;
    return added;
}

// Moves all pages of the source here, its hidden ones included, and takes over its size share. The
// source's active page becomes active here if select is set or this panel has none; failing that,
// the first visible page is chosen.
void CQelTabPanelBase::TakeOverPages(CQelTabPanelBase& source, bool select)
{
    if (&source == this) return;
    // Read now, because the source's active page is cleared before it is needed below.
    IQelWorkspacePage* active = source.m_active;
    AddPagesFrom(source, false);
    // The source lets the pages go without detaching them: they belong to
    // this panel now, and a panel that goes detaches every page it lists.
    source.m_pages.clear();
    source.m_tabRects.clear();
    source.m_hot = nullptr;
    source.m_history.clear();
    source.m_active = nullptr;
    source.SetLayoutValid(false);
    m_size = source.m_size;
    if (active && (select || !m_active)) ActivatePage(active);
    if (!m_active) SetActive(NextVisiblePage(nullptr));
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

// Null starts at the first page; a page that is not listed ends the walk rather than restarting
// it.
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

// Null starts from the end of the list, so the last visible page is found first.
IQelWorkspacePage* CQelTabPanelBase::PrevVisiblePage(IQelWorkspacePage* before) const
{
    size_t end = m_pages.size();
    if (before) {
        const auto it = std::find(m_pages.begin(), m_pages.end(), before);
        if (it == m_pages.end()) return nullptr;
        end = size_t(it - m_pages.begin());
    }
    // The index is tested before it is decremented, so the loop ends correctly at 0 although the
    // type is unsigned.
    for (size_t i = end; i-- > 0;)
        if (m_pages[i]->IsPageVisible()) return m_pages[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Activation, history and replacement

void CQelTabPanelBase::PushHistory(int id)
{
    if (id == IQelTaskPaneDockBar::kOpen) return;
    // Moves a known id to the front instead of listing it twice: 5, 7, 9 with 9 activated becomes
    // 9, 5, 7.
    std::erase(m_history, id);
    m_history.insert(m_history.begin(), id);
}

// Sets tab state 5 on the active page and 0 on the one it replaces. It does no layout, repaint or
// history entry; callers that need them do them themselves or go through ActivatePage.
void CQelTabPanelBase::SetActive(IQelWorkspacePage* page)
{
    if (page == m_active) {
        if (page) page->SetTabState(5);
        return;
    }
    if (m_active) m_active->SetTabState(0);
    m_active = page;
    if (m_active) m_active->SetTabState(5);
}

bool CQelTabPanelBase::ActivateBase(IQelWorkspacePage* page)
{
    if (!page) return false;
    PushHistory(page->GetPageId());
    return true;
}

bool CQelTabPanelBase::ActivatePage(IQelWorkspacePage* page, bool redraw, bool fromUser)
{
    (void)fromUser;
    // The page has to be listed here, and visible if it is to stay active: LayoutTabs, run below,
    // puts the first visible page in place of a hidden one.
    if (!ActivateBase(page) || !ContainsPage(page)) return false;
    if (m_active && m_active != page && m_active->IsPageVisible()) {
        // Sent before the switch, while the old page is still active; the value is the id of the
        // page about to take over.
        NotifyPages(0, page->GetPageId());
        m_active->InvalidatePage();
    }
    SetActive(page);
    // Without this Relayout would return at once, since the rectangle has not changed.
    SetLayoutValid(false);
    Relayout();
    Invalidate();
    LayoutTabs(m_tabStripRect);
    // The stack's title follows the page now active.
    if (m_host) m_host->UpdateCaptions();
    HWND window = GetPaintWindow();
    if (window) {
        InvalidateTabStrip();
        if (redraw) UpdateWindow(window);
    }
    return true;
}

// Keeps the history, so returning to an earlier page remains possible. The next tab layout
// activates the first visible page again.
void CQelTabPanelBase::Deactivate()
{
    if (m_active) m_active->SetTabState(0);
    m_hot = nullptr;
    m_active = nullptr;
}

// Chooses what follows a page that is removed or hidden: first the most recently used other page,
// then a neighbour in tab order. Workspace type 1 folds its dock bar instead of falling back to a
// neighbour. The page should still be listed when this runs, since the neighbour is searched from
// its place.
void CQelTabPanelBase::PickReplacement(IQelWorkspacePage* page)
{
    const int goneId = page ? page->GetPageId() : -1;
    // Up to and including the page's id (all of the history when it is
    // not there), then the next entry.
    const auto at = std::find(m_history.begin(), m_history.end(), goneId);
    // With the history 4, 9, 7, 3 and page 9 going, 7 and 3 remain and 7 is tried first. If 9 were
    // not recorded, nothing would remain and the choice would fall to the neighbours.
    m_history.erase(m_history.begin(), at == m_history.end() ? m_history.end() : at + 1);
    int taken = -1;
    IQelWorkspacePage* found = nullptr;
    // Entries are used up as they are tried. An id below 3 ends the search without a result; ids
    // no page here answers to are passed over.
    while (!m_history.empty()) {
        taken = m_history.front();
        m_history.erase(m_history.begin());
        if (taken < 3) break;
        found = FindPageById(taken);
        if (found && found != page) break;
        found = nullptr;
    }
    // The search stops at the first other page found, even a hidden one. A hidden page is not
    // activated, and the fallbacks below decide instead.
    if (found && found->IsPageVisible()) {
        ActivatePage(found, false, true);
        return;
    }
    m_history.clear();
    if (m_dockBar && GetWorkspaceType() == 1) {
        // The frame is laid out again only when the state really changes.
        if (m_dockBar->GetDockState() != IQelTaskPaneDockBar::kFolded) {
            m_dockBar->SetDockState(IQelTaskPaneDockBar::kFolded);
            if (m_site) m_site->RecalcLayout();
        }
        SetActive(nullptr);
        return;
    }
    // A page on its way out still counts here if it is visible, so two visible pages are needed
    // for one to be left over.
    if (!m_dockBar || GetVisiblePageCount() < 2) {
        SetActive(nullptr);
        return;
    }
    // The nearest visible page before it wins, then the nearest after it: of A, B, C, removing B
    // gives A and removing A gives B. For a page not listed the search starts at the end of the
    // list.
    IQelWorkspacePage* previous = PrevVisiblePage(page && ContainsPage(page) ? page : nullptr);
    if (!previous || previous == page)
        previous = NextVisiblePage(page && ContainsPage(page) ? page : nullptr);
    if (previous && previous != page)
        ActivatePage(previous, false, true);
    else
        SetActive(nullptr);
}

// Steps through the visible pages with wrap-around. It uses SetActive directly, so unlike
// ActivatePage it adds nothing to the history and sends the pages no notice.
void CQelTabPanelBase::SelectAdjacentPage(bool forward)
{
    const int count = GetPageCount();
    if (!HasVisiblePage()) {
        SetActive(nullptr);
        Invalidate();
        return;
    }
    // Without an active page the start lies just outside the list, so the first step lands on the
    // first page going forward and on the last going back.
    int index = forward ? -1 : count;
    for (int i = 0; i < count; ++i)
        if (m_pages[size_t(i)] == m_active) index = i;
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count: from index
        // 0 of 4 going back, -1 becomes 3. The last step returns to the starting page when no
        // other is visible.
        const int i = ((index + (forward ? step : -step)) % count + count) % count;
        if (m_pages[size_t(i)]->IsPageVisible()) {
            SetActive(m_pages[size_t(i)]);
            break;
        }
    }
    SetLayoutValid(false);
    Relayout();
    Invalidate();
}

// Exchanges two tabs and repaints the tab strip alone, as the content does not change. With update
// set the strip is painted at once, so a drag shows each exchange.
bool CQelTabPanelBase::SwapPages(IQelWorkspacePage* page, IQelWorkspacePage* other, bool update)
{
    const auto a = std::find(m_pages.begin(), m_pages.end(), page);
    const auto b = std::find(m_pages.begin(), m_pages.end(), other);
    if (!page || !other || a == m_pages.end() || b == m_pages.end()) return false;
    std::iter_swap(a, b);
    LayoutTabs(m_tabStripRect);
    InvalidateTabStrip();
    if (update)
        if (HWND window = GetPaintWindow()) UpdateWindow(window);
    return true;
}

// toIndex is the place the page has afterwards. Of A, B, C, D, moving A to 2 gives B, C, A, D, and
// moving D to 1 gives A, D, B, C. False means an invalid request or a page already in that place.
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
    LayoutTabs(m_tabStripRect);
    Invalidate();
    return true;
}

// The page stays listed either way. With ruzu and activate set it becomes active only if no other
// page is; with ruzu false a replacement is picked if it was the active one.
bool CQelTabPanelBase::RuzuPage(IQelWorkspacePage* page, bool ruzu, bool activate)
{
    if (!ContainsPage(page)) return false;
    if (ruzu) {
        page->RuzuPage(true, false);
        if (activate) {
            if (m_active && !ContainsPage(m_active)) SetActive(NextVisiblePage(nullptr));
            if (!m_active) ActivatePage(page, false, true);
        }
    } else {
        page->RuzuPage(false, false);
        if (page == m_active) PickReplacement(page);
    }
    SetLayoutValid(false);
    return true;
}

// ---------------------------------------------------------------------------
// Operations handed to the pages

void CQelTabPanelBase::NotifyPages(int code, int value)
{
    // Walks a copy, so a page that reacts by changing the panel's list does not break the loop.
    for (IQelWorkspacePage* page : std::vector<IQelWorkspacePage*>(m_pages))
        page->NotifyPage(code, value);
}

void CQelTabPanelBase::SetPagesParent(HWND window)
{
    for (IQelWorkspacePage* page : m_pages)
        page->SetPageParent(window);
}

bool CQelTabPanelBase::UpdatePages(int a, int b)
{
    bool any = false;
    // The call stands before the "or", so every page is updated even after one has returned true.
    for (IQelWorkspacePage* page : std::vector<IQelWorkspacePage*>(m_pages))
        any = page->UpdatePage(a, b) || any;
    if (!m_active) SetActive(GetPageAt(0));
    return any;
}

// A hidden active page gets nothing, and the call reports false.
bool CQelTabPanelBase::ForwardToActivePage(int a, int b, int c)
{
    if (!m_active || !m_active->IsPageVisible()) return false;
    return m_active->ForwardToPage(a, b, c);
}

void CQelTabPanelBase::SetPagesOrientation(int value)
{
    if (m_titleBar) m_titleBar->SetOrientation(value);
    for (IQelWorkspacePage* page : m_pages)
        page->SetOrientation(value);
}

// The content area is shared by all pages, so only the active page can claim a point by it; the
// others are found by their own ContentHitTest.
IQelWorkspacePage* CQelTabPanelBase::PageAtScreenPoint(POINT screen, bool activeOnly)
{
    const POINT point = QelTabPanelImpl::ToClient(GetPaintWindow(), screen);
    const auto inContent = [&](IQelWorkspacePage* page) {
        return page->ContentHitTest(point) ||
               (page == m_active && QelTabPanelImpl::Inside(m_contentRect, point));
    };
    if (activeOnly) return m_active && inContent(m_active) ? m_active : nullptr;
    for (IQelWorkspacePage* page : m_pages)
        if (inContent(page)) return page;
    return nullptr;
}

IQelWorkspacePage* CQelTabPanelBase::PageTabAtScreenPoint(POINT screen)
{
    return PageTabAt(QelTabPanelImpl::ToClient(GetPaintWindow(), screen));
}

// ---------------------------------------------------------------------------
// Layout

int CQelTabPanelBase::GetWorkspaceType() const
{
    return m_site ? m_site->GetWorkspaceType() : 0;
}

// Without a dock bar the panel behaves as open, so content drawing and column width need no
// special case.
int CQelTabPanelBase::DockState() const
{
    return m_dockBar ? m_dockBar->GetDockState() : IQelTaskPaneDockBar::kOpen;
}

int CQelTabPanelBase::DockSide() const
{
    return m_dockBar ? m_dockBar->GetTaskPaneDockSide() : 2;
}

bool CQelTabPanelBase::IsAutoHide() const
{
    return m_dockBar && m_dockBar->IsAltExtentMode();
}

HWND CQelTabPanelBase::GetPaintWindow() const
{
    return m_host ? m_host->GetWindow() : nullptr;
}

int CQelTabPanelBase::HideOrGetState()
{
    return DockState();
}

RECT CQelTabPanelBase::GetTitleRect() const
{
    return m_titleBar ? m_titleBar->GetRect() : RECT{};
}

// Kept in m_caption as well, which is what GetCaption returns when there is no title strip.
void CQelTabPanelBase::SetCaption(const std::u16string& caption)
{
    m_caption = caption;
    if (m_titleBar) m_titleBar->SetText(caption);
}

std::u16string CQelTabPanelBase::GetCaption() const
{
    return m_titleBar ? m_titleBar->GetText() : m_caption;
}

// Each dimension the page leaves at zero or below is filled in on its own. The text is measured in
// bold, as DrawStandardTab paints the active tab, and gets 16 added: a text 60 wide makes a tab 76
// wide.
SIZE CQelTabPanelBase::TabSizeOf(IQelWorkspacePage* page) const
{
    SIZE size = page ? page->GetTabSize() : SIZE{0, 0};
    if (size.cx <= 0 || size.cy <= 0) {
        const std::u16string text = page ? page->GetTabText() : std::u16string();
        const SIZE measured =
            QelMeasureUiText(text.c_str(), QEL_FONT_BOLD, QEL_DT_SINGLELINE | QEL_DT_NOPREFIX);
        if (size.cx <= 0) size.cx = measured.cx + 16;
        if (size.cy <= 0) size.cy = kDefaultTabHeight;
    }
    return size;
}

// Measured on the first listed page, visible or not, and used for the whole strip. A panel without
// pages has no strip.
int CQelTabPanelBase::GetTabStripHeight()
{
    if (m_pages.empty()) return 0;
    const RECT m = QelGetWindowMetricsMargins(QelTabPanelImpl::kTabMargins);
    return int(TabSizeOf(m_pages.front()).cy + m.top + m.bottom);
}

int CQelTabPanelBase::GetTabColumnWidth() const
{
    return QelSkinPartMetric(0x10023, 1) + (DockState() == IQelTaskPaneDockBar::kTabsOnly ? 6 : 0);
}

// Has an effect only after SetLayoutValid(false), since the rectangle passed is the current one.
void CQelTabPanelBase::Relayout()
{
    SetItemRect(m_rect);
}

// Splits the rectangle and hands the parts on. Sides 1 and 3 put the title down the left edge, the
// others put it across the top; the tab strip is at the bottom in both cases.
void CQelTabPanelBase::SetItemRect(const RECT& rect)
{
    using namespace QelTabPanelImpl;
    if (SameRect(rect, m_rect) && IsLayoutValid()) return;
    m_rect = rect;
    const int side = DockSide();
    const bool across = side == 1 || side == 3;
    const LONG title = m_titleBar ? QelSkinMetric(kTitleMetric) : 0;
    if (m_titleBar)
        m_titleBar->SetItemRect(across ? RECT{rect.left, rect.top, rect.left + title, rect.bottom}
                                       : RECT{rect.left, rect.top, rect.right, rect.top + title});
    const LONG height = std::max<LONG>(0, rect.bottom - rect.top);
    // Limited to the panel's height, so that in a panel squeezed small the strip does not start
    // above its top edge.
    const LONG strip = std::min<LONG>(GetTabStripHeight(), height);
    m_tabStripRect = RECT{rect.left + (across ? title : 0), rect.bottom - strip, rect.right, rect.bottom};
    // For 300 by 400 with a title of 20 and a strip of 24, the content is 0,20 to 300,376 with the
    // title on top, and 20,0 to 300,376 with it at the left. The strip begins at y = 376.
    RECT content{rect.left, rect.top, rect.right, m_tabStripRect.top};
    if (across)
        content.left = std::min(content.right, content.left + title);
    else
        content.top = std::min(content.bottom, content.top + title);
    m_contentRect = content;
    // Hidden pages are not given the new content rectangle, so showing one later needs a fresh
    // layout; RuzuPage marks the layout invalid for that.
    for (IQelWorkspacePage* page : m_pages)
        if (page->IsPageVisible()) page->SetContentRect(content);
    LayoutTabs(m_tabStripRect);
    SetLayoutValid(true);
}

// Computes the tab rectangles and makes sure a visible page is active, since the widths depend on
// the active tab. Calling it can therefore change m_active. Without any visible page all
// rectangles stay empty.
void CQelTabPanelBase::LayoutTabs(const RECT& strip)
{
    m_tabRects.assign(m_pages.size(), RECT{});
    if (!m_active || !ContainsPage(m_active) || !m_active->IsPageVisible()) {
        IQelWorkspacePage* first = NextVisiblePage(nullptr);
        if (!first) {
            for (IQelWorkspacePage* page : m_pages)
                page->SetTabRect(RECT{});
            return;
        }
        // Uses SetActive and not ActivatePage, which would call back into this layout.
        SetActive(first);
        PushHistory(first->GetPageId());
    }
    const RECT m = QelGetWindowMetricsMargins(QelTabPanelImpl::kTabMargins);
    const LONG top = strip.top + m.top;
    const LONG bottom = strip.bottom - m.bottom;
    const long W = std::max<long>(0, long(strip.right - strip.left));
    const int n = GetVisiblePageCount();
    const long A = TabSizeOf(m_active).cx;
    const long R = W - A;
    // The active tab keeps its full width while the others can have about 16 each. With 300 to
    // share, 4 tabs and an active one of 90, 210 remain and the others get up to 70 each. With 140
    // only 50 remain, less than 64, so all four get 35.
    const bool equal = n > 1 && R < 16L * n;
    LONG x = strip.left;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        IQelWorkspacePage* page = m_pages[i];
        if (!page->IsPageVisible()) {
            page->SetTabRect(RECT{});
            continue;
        }
        long width = 0;
        if (n <= 1)
            width = std::min(A, W);
        else if (equal)
            width = long(static_cast<unsigned long>(W) / static_cast<unsigned long>(n));
        else if (page == m_active)
            width = A;
        else
            width = std::min<long>(TabSizeOf(page).cx, R / (n - 1));
        m_tabRects[i] = RECT{x, top, LONG(x + width), bottom};
        page->SetTabRect(m_tabRects[i]);
        x += LONG(width);
    }
}

RECT CQelTabPanelBase::GetTabRect(int index) const
{
    return index >= 0 && size_t(index) < m_tabRects.size() ? m_tabRects[size_t(index)] : RECT{};
}

// Stops at the shorter of the two lists. Pages added since the last layout have empty rectangles
// and are not hit.
IQelWorkspacePage* CQelTabPanelBase::PageTabAt(POINT point) const
{
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i)
        if (m_pages[i]->IsPageVisible() && QelTabPanelImpl::Inside(m_tabRects[i], point)) return m_pages[i];
    return nullptr;
}

bool CQelTabPanelBase::HeaderHitTest(POINT point) const
{
    return m_titleBar && QelTabPanelImpl::Inside(m_titleBar->GetRect(), point);
}

bool CQelTabPanelBase::HitTest(POINT point)
{
    return QelTabPanelImpl::Inside(m_rect, point);
}

void CQelTabPanelBase::Invalidate()
{
    if (HWND window = GetPaintWindow()) InvalidateRect(window, &m_rect, FALSE);
}

void CQelTabPanelBase::InvalidateTabStrip()
{
    HWND window = GetPaintWindow();
    if (!window) return;
    // A copy is widened for workspace type 1, so the repainted area reaches two pixels past the
    // strip on one side.
    RECT r = m_tabStripRect;
    if (GetWorkspaceType() == 1) {
        if (DockSide() != 0)
            r.left -= 2;
        else
            r.right += 2;
    }
    InvalidateRect(window, &r, FALSE);
}

// ---------------------------------------------------------------------------
// Drawing

void CQelTabPanelBase::DrawTabStripBackground(CHDrawCtx& ctx)
{
    if (QelTabPanelImpl::IsEmpty(m_tabStripRect)) return;
    QelGetSkinManager().DrawPart(ctx, kSkinPartBar, m_tabStripRect, GetWorkspaceType() == 1 ? 0x1 : 0);
}

// Used for pages that don't paint their own tab. Active takes precedence over hot, and a tab that
// is neither is not filled, so the strip's background shows through.
void CQelTabPanelBase::DrawStandardTab(CHDrawCtx& ctx, IQelWorkspacePage* page, const RECT& tab, bool active,
                                       bool hot)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    if (active)
        ctx.FillRect(tab, GetSysColor(COLOR_WINDOW));
    else if (hot)
        ctx.FillRect(tab, skin.GetColor(kSkinHotFace));
    ctx.FrameRect(tab, hot && !active ? skin.GetColor(kSkinHotBorder) : GetSysColor(COLOR_BTNSHADOW));
    ctx.DrawText(page->GetTabText().c_str(), tab, active ? QEL_FONT_BOLD : 0,
                 QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX,
                 hot && !active ? skin.GetColor(kSkinHotText) : GetSysColor(COLOR_BTNTEXT));
}

void CQelTabPanelBase::DrawTabs(CHDrawCtx& ctx, const RECT& strip)
{
    (void)strip;
    // Counts visible tabs only, while i stays the index into the page and rectangle lists.
    int index = 0;
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i) {
        IQelWorkspacePage* page = m_pages[i];
        if (!page->IsPageVisible()) continue;
        const bool active = page == m_active;
        const bool hot = page == m_hot;
        IQelWorkspacePage* next = i + 1 < m_pages.size() ? m_pages[i + 1] : nullptr;
        // Looks at the next listed page even if that one is hidden; for the last page it is false.
        const bool nextNotActive = next && next != m_active;
        if (!page->DrawTab(ctx, m_tabRects[i], active, hot, nextNotActive, index))
            DrawStandardTab(ctx, page, m_tabRects[i], active, hot);
        ++index;
    }
}

// Paints from back to front: the window colour before the page's content, and the strip's
// background before the tabs. An empty panel shows just its title.
void CQelTabPanelBase::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_rect)) return;
    if (m_titleBar) m_titleBar->Draw(ctx);
    if (m_pages.empty()) return;
    ctx.FillRect(m_contentRect, GetSysColor(COLOR_WINDOW));
    // A docked panel that is not open keeps its tabs but does not draw the page's content.
    if (m_active && m_active->IsPageVisible() && (!m_dockBar || DockState() == IQelTaskPaneDockBar::kOpen))
        m_active->DrawContent(ctx, m_contentRect);
    DrawTabStripBackground(ctx);
    DrawTabs(ctx, m_tabStripRect);
}

// ---------------------------------------------------------------------------
// Mouse

void CQelTabPanelBase::SetHotPage(IQelWorkspacePage* page)
{
    // Ends early when nothing changes, so moving the pointer within one tab does not repaint the
    // strip each time.
    if (page == m_hot) return;
    if (m_hot) m_hot->LeaveHot();
    m_hot = page;
    InvalidateTabStrip();
}

void CQelTabPanelBase::ShowTabTooltip(IQelWorkspacePage* page, const RECT& tab, DWORD flags)
{
    (void)flags;
    HWND window = GetPaintWindow();
    if (!window || !page) return;
    const std::u16string text = page->GetTabText();
    QelSetWindowItemTooltip(window, text.c_str(), &tab);
}

// Finds what the pointer is over: the active page's content, a tab, or neither. Only a tab becomes
// hot and gets a tooltip.
void CQelTabPanelBase::OnHover(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    HWND window = GetPaintWindow();
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i) {
        IQelWorkspacePage* page = m_pages[i];
        if (!page->IsPageVisible()) continue;
        // A leave message goes to the active page wherever the pointer was, so that it can drop
        // its own hover state.
        if (page == m_active && (msg.message == WM_MOUSELEAVE || page->ContentHitTest(point) ||
                                 QelTabPanelImpl::Inside(m_contentRect, point))) {
            // Has to come before SetHotPage, which clears the m_hot tested here.
            if (m_hot && window) QelSetWindowItemTooltip(window, nullptr, nullptr);
            SetHotPage(nullptr);
            page->OnPageMouseMessage(msg);
            return;
        }
        if (QelTabPanelImpl::Inside(m_tabRects[i], point)) {
            SetHotPage(page);
            ShowTabTooltip(page, m_tabRects[i], 0x8000);
            return;
        }
    }
    if (m_hot && window) QelSetWindowItemTooltip(window, nullptr, nullptr);
    SetHotPage(nullptr);
}

// Routes moves and leave messages to OnHover and the rest to OnClick, after the title strip has
// had its turn.
bool CQelTabPanelBase::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    // A pressed title item keeps the title in charge even when the pointer has left it, so that
    // the release reaches the item.
    if (m_titleBar && (m_titleBar->HitTest(point) || m_titleBar->GetPressedItem())) {
        if (msg.message == WM_MOUSEMOVE) SetHotPage(nullptr);
        if (m_titleBar->OnMouseMessage(msg)) return true;
        // A move over the title ends here even if unhandled; other messages the title declines go
        // on to OnClick.
        if (msg.message == WM_MOUSEMOVE) return true;
    } else if (m_titleBar && msg.message == WM_MOUSEMOVE) {
        m_titleBar->ClearHot();
    }
    if (msg.message == WM_MOUSELEAVE) {
        if (m_titleBar) m_titleBar->ClearHot();
        SetHotPage(nullptr);
        OnHover(msg);
        return false;
    }
    if (msg.message == WM_MOUSEMOVE) {
        OnHover(msg);
        return HitTest(point);
    }
    return OnClick(msg);
}

// Handles clicks in the active page's content and on the tabs. Elsewhere inside the panel a
// message is reported as handled without further effect.
bool CQelTabPanelBase::OnClick(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    for (size_t i = 0; i < m_pages.size() && i < m_tabRects.size(); ++i) {
        IQelWorkspacePage* page = m_pages[i];
        if (!page->IsPageVisible()) continue;
        // In auto-hide mode the content does not receive clicks; they go on to the tab test.
        if (page == m_active && !IsAutoHide() &&
            (page->ContentHitTest(point) || QelTabPanelImpl::Inside(m_contentRect, point)))
            return page->OnPageMouseMessage(msg);
        if (!QelTabPanelImpl::Inside(m_tabRects[i], point)) continue;
        switch (msg.message) {
        case WM_LBUTTONDOWN:
            // The first press only activates a tab; dragging starts with a press on the tab that
            // is already active.
            if (page != m_active) {
                ActivatePage(page, false, true);
                return true;
            }
            if (m_host && m_host->IsFloating() && m_host->CountShownPages() == 1) {
                // The only page of a floating window: the window moves.
                if (HWND window = GetPaintWindow()) PostMessageW(window, QEL_WM_PANE_START_MOVE, 0, 0);
                return true;
            }
            DragTab();
            return true;
        case WM_LBUTTONDBLCLK:
            if (m_host && m_host->IsFloating()) {
                if (HWND window = GetPaintWindow()) PostMessageW(window, QEL_WM_PANE_DOCK_BACK, 1, 0);
                return true;
            }
            // The stack may destroy this panel when its last page goes:
            // nothing of the panel is used after the request.
            if (m_host) m_host->TearOffPage(page, false);
            return true;
        case WM_RBUTTONUP: {
            // Outside workspace type 1 the site may handle the click with a command for the page;
            // the context menu opens only if it does not.
            if (GetWorkspaceType() != 1 && m_site && m_site->RunPageCommand(page->GetPageId())) return true;
            if (!m_site) return true;
            HWND window = GetPaintWindow();
            POINT client = point;
            if (m_host && m_host->IsFloating()) {
                IQelFrameSite* site = m_site->GetPanelFrameSite();
                HWND frame = site ? site->GetWindow() : nullptr;
                client = QelTabPanelImpl::ToClient(frame, QelTabPanelImpl::ToScreen(window, point));
            }
            m_site->OpenContextMenu(client, window);
            return true;
        }
        default:
            return true;
        }
    }
    return HitTest(point);
}

// Runs until the drag ends. Crossing another tab exchanges the two pages at once; leaving the
// panel asks the stack to tear the page off.
void CQelTabPanelBase::DragTab()
{
    IQelWorkspacePage* page = m_active;
    HWND window = GetPaintWindow();
    RECT origin{};
    // Read once for the whole drag: the callback turns screen points into panel coordinates with
    // it.
    if (!page || !window || !QelGetWindowScreenRect(window, &origin)) return;
    QelDragLoopOptions options;
    options.captureWindow = window;
    // The right button's release and any Alt key end it; a right press and
    // other keys go to their windows, a key press testing the pointer's
    // place again.
    options.anyKeyCancels = false;
    options.rightUpCancels = true;
    options.rightDownCancels = false;
    options.sysKeyCancels = true;
    options.dispatchKeys = true;
    // Only noted inside the loop and acted on after it, because the callback still uses the panel.
    bool tearOff = false;
    QelRunDragLoop(options, [&](POINT screen) {
        const POINT client{screen.x - origin.left, screen.y - origin.top};
        IQelWorkspacePage* under = PageTabAt(client);
        if (under && under != page) {
            SwapPages(page, under, true);
            return true;
        }
        // Over no tab and out of the panel: the page leaves it for a
        // window of its own.
        if (!under && !QelTabPanelImpl::Inside(m_rect, client)) {
            tearOff = true;
            return false;
        }
        return true;
    });
    // The stack may destroy this panel when its last page goes: nothing of
    // the panel is used after the request.
    if (tearOff && m_host) m_host->TearOffPage(page, true);
}

// ---------------------------------------------------------------------------
// Storing

bool CQelTabPanelBase::Serialize(CQelBarArchive& archive, IQelWorkspacePage* (*resolve)(void*, int),
                                 void* context)
{
    // One method writes and reads, and both halves must keep the same order: title flag, caption
    // flag and text, flags, size, page count, then each page's id and own data, and last the
    // active index. Any failed step returns false at once; a failed read leaves what was already
    // taken over in place.
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, m_titleBar ? 1 : 0)) return false;
        if (m_titleBar) {
            const std::u16string& caption = m_titleBar->GetText();
            if (!StreamWriteInt32(stream, caption.empty() ? 0 : 1)) return false;
            if (!caption.empty() && !StreamWriteString(0, stream, CQelStringW(caption.c_str()))) return false;
        }
        if (!StreamWriteInt32(stream, LONG(m_flags)) || !StreamWriteInt32(stream, m_size) ||
            !StreamWriteInt32(stream, LONG(m_pages.size())))
            return false;
        // The active page is stored by its place in the list, with -1 for none.
        int activeAt = -1;
        for (size_t i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i] == m_active) activeAt = int(i);
            if (!StreamWriteInt32(stream, m_pages[i]->GetPageId()) || !m_pages[i]->SerializePage(archive))
                return false;
        }
        return StreamWriteInt32(stream, activeAt) != FALSE;
    }
    LONG hasTitle = 0;
    if (!StreamReadInt32(hasTitle, stream)) return false;
    if (hasTitle == 1) {
        LONG hasCaption = 0;
        if (!StreamReadInt32(hasCaption, stream)) return false;
        if (hasCaption == 1) {
            WCHAR caption[260] = {};
            if (!StreamReadString(stream, caption, 260)) return false;
            SetCaption(caption);
        }
    }
    LONG flags = 0, size = 0, count = 0;
    if (!StreamReadInt32(flags, stream) || !StreamReadInt32(size, stream) || !StreamReadInt32(count, stream))
        return false;
    // Checked before the loop, so a damaged count can't drive it.
    if (count < 0 || count > kMaxStoredPages) return false;
    // Other bits in the stored value are dropped.
    m_flags = DWORD(flags) & (kLayoutValid | kSecondState);
    // A share outside the stack's thousandths is taken as none: the next
    // layout gives the pane its default share.
    m_size = size >= 0 && size <= 1000 ? int(size) : 0;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        // Pages are not created here: the caller supplies them by id. One that can't be supplied
        // ends the read, because its data follows without a stored length and could not be
        // skipped.
        IQelWorkspacePage* page = resolve ? resolve(context, int(id)) : nullptr;
        if (!page || !page->SerializePage(archive)) return false;
        AddPage(page);
    }
    LONG activeAt = -1;
    if (!StreamReadInt32(activeAt, stream)) return false;
    // The index counts from the start of m_pages, so it fits the stored order when the panel
    // listed no pages before reading.
    if (activeAt >= 0 && activeAt < GetPageCount()) ActivatePage(GetPageAt(int(activeAt)));
    // The stored flags may have brought in a valid layout that doesn't fit the current rectangle,
    // so the next layout call has to compute it afresh.
    SetLayoutValid(false);
    return true;
}
