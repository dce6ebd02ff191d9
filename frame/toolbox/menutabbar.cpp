/*
 * Lays out, scrolls, paints and handles input for a row of page tabs that stands between a gripper
 * and a chevron item, with a separate list of trailing items at the right end. The tab controller,
 * reached through the bar manager, names the current page and the tab groups; a tab belongs to a
 * page when its command id equals the page id. SetItemRect turns the scroll offset into item
 * rectangles and arrow states, and what moves the offset goes through Relayout to apply it. Mouse
 * presses are offered to the arrows first, then to the trailing items, the tab double-click rule
 * and the base toolbar. The keyboard methods work on the list VisibleTabs returns.
 */
#include "frame/toolbox/menutabbar.h"

#include "frame/bars/menubar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

#include <algorithm>

namespace QelMenuTabBarImpl {

// Both timers call OnTimer with the bar as context, and the id alone tells them apart there, so
// the two values must differ.
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT_PTR kRepeatTimer = 2;
// The frame bar below the toolbox whose undocking leaves a line under the
// tabs.
constexpr int kLowerBarId = 23554;

// The right and bottom edges are outside: with left 0 and right 20, x = 19 is in and x = 20 is
// not. Rectangles that share an edge therefore do not both claim a point on it.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsTabType(int type)
{
    return type == QEL_ITEM_PLAIN || type == QEL_ITEM_LATCH_TEXT_BUTTON || type == QEL_ITEM_DROPDOWN ||
           type == QEL_ITEM_SPLIT_BUTTON;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the item's drop-down part claims the point (its arrow).
bool DropDownTakes(CQelFrameCtrlItem* item, POINT point)
{
    // An item that does not answer query 17 has no arrow, so the result is false and the whole
    // item counts as its face.
    void* face = nullptr;
    return item->QueryItem(17, &face) && face &&
           static_cast<IQelFrameDropDownHost*>(face)->IsOnArrow(point.x, point.y);
}

} // namespace QelMenuTabBarImpl

CQelMenuTabBar::CQelMenuTabBar(int barId, DWORD style, const WCHAR* name, int dockSide,
                               IQelFrameBarManager* site)
    : CQelToolBar(QEL_BAR_MENUTABBAR, barId, style, name, dockSide, site)
{}

CQelMenuTabBar::~CQelMenuTabBar()
{
    // Both timers hold a bare pointer to this bar as their context, so a tick must not arrive once
    // the bar is gone.
    m_scrollTimer.Stop();
    m_repeatTimer.Stop();
}

// Null while the bar has no manager or the manager has no controller. Callers test for it and
// mostly go on with a current page of -1.
IQelTabController* CQelMenuTabBar::Tabs() const
{
    IQelFrameBarManager* manager = const_cast<CQelMenuTabBar*>(this)->GetBarManager();
    return manager ? manager->GetTabController() : nullptr;
}

bool CQelMenuTabBar::QueryItem(int kind, void** out)
{
    // Kind 5 is answered here only when there is a place for the pointer; the menu-bar query below
    // also answers true without one, so a caller can simply ask whether the face exists.
    if (kind == 5 && out) {
        *out = this;
        return true;
    }
    if (kind == QEL_QUERY_MENUBAR) {
        // The cast comes before the pointer turns into void*, because the interface part of the
        // object can lie at another address than the bar itself. The asker must cast back to
        // exactly this interface type.
        if (out) *out = static_cast<IQelMenuBarKeyboard*>(this);
        return true;
    }
    return CQelToolBar::QueryItem(kind, out);
}

int CQelMenuTabBar::FillItems(const int* ids)
{
    return FillMenuItems(ids, 0);
}

// Rebuilds the bar as gripper, menu entries, listed commands, chevron. The list ends at a zero id,
// and an id no item can be made for is skipped. The result counts the two framing items too: with
// ids 100, 200, 0 and no menu it is 4, while GetTabCount gives 2.
int CQelMenuTabBar::FillMenuItems(const int* ids, int menuId)
{
    // The pressed pointer refers to an item the list owns, so it is dropped together with the
    // list.
    m_pressedTrailing = nullptr;
    m_trailing.clear();
    if (GetItemCount()) RemoveAllItems();
    InsertItem(CreateFrameCtrlItemForCommand(kGripperCommand, 0), -1);
    CQelMenu menu;
    if (menuId != 0 && menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), menuId))
        QelAppendMenuEntries(*this, menu, true);
    if (ids)
        for (const int* id = ids; *id != 0; ++id)
            if (std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(*id, 0))
                InsertItem(std::move(item), -1);
    // The chevron has to go in last: GetTabCount and GetTab take the first and last items of the
    // bar as its frame and whatever lies between as tabs.
    InsertItem(CreateFrameCtrlItemForCommand(kChevronCommand, 0), -1);
    SetFlag(kLayoutValid | kSizeCached, false);
    MakeTrailingItems();
    return GetItemCount();
}

bool CQelMenuTabBar::Serialize(CQelBarArchive& archive)
{
    if (!CQelToolBar::Serialize(archive)) return false;
    // The record holds the tabs; the items at the bar's right end follow
    // from the bar's style, as when the bar is filled.
    if (!archive.storing) MakeTrailingItems();
    return true;
}

// Replaces the items at the right end. They live in m_trailing and not in the bar's own item list,
// so item counts, tab indexes and the base toolbar's sizes leave them out, and this class must
// measure, place, paint and hit-test them itself.
void CQelMenuTabBar::MakeTrailingItems()
{
    m_pressedTrailing = nullptr;
    m_trailing.clear();
    // Runs over the tabs alone: index 0 is the gripper and the last index the chevron.
    for (int i = 1; i + 1 < GetItemCount(); ++i)
        GetItem(i)->SetRuzuText(true);
    // The order matters, as SetItemRect places the items from the right edge inwards: the pager
    // ends up outermost and the caption group to its left.
    std::vector<int> trailing{kPagerCommand};
    if (!(GetBarStyle() & kStyleNoCaptionGroup)) trailing.push_back(kCaptionGroupCommand);
    for (const int id : trailing) {
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(id, 0);
        if (!item) continue;
        item->SetOwnerBar(this);
        item->SetParentItem(nullptr);
        m_trailing.push_back(std::move(item));
    }
    SetLayoutValid(false);
}

CQelFrameCtrlItem* CQelMenuTabBar::GetTrailingItem(int index) const
{
    return index >= 0 && index < GetTrailingCount() ? m_trailing[size_t(index)].get() : nullptr;
}

// An empty rectangle when the bar has no pager item.
RECT CQelMenuTabBar::GetPagerRect() const
{
    for (const auto& item : m_trailing)
        if (item->GetCommandId() == kPagerCommand) return item->GetItemRect();
    return RECT{};
}

CQelFrameCtrlItem* CQelMenuTabBar::TrailingAt(POINT point) const
{
    for (const auto& item : m_trailing)
        if (item->HitTest(point)) return item.get();
    return nullptr;
}

// Measures afresh on each call, since the cached size of an item is dropped before it is asked
// for.
int CQelMenuTabBar::TrailingWidth()
{
    int width = 0;
    for (const auto& item : m_trailing) {
        item->InvalidateSize();
        width += int(item->CalcSize().cx);
    }
    return width;
}

// Takes off the gripper and the chevron; the lower bound keeps a bar that is not filled yet at 0
// instead of -2.
int CQelMenuTabBar::GetTabCount() const
{
    return std::max(GetItemCount() - 2, 0);
}

// Tab 0 is item 1, behind the gripper. Indexes outside the tabs give null, so the framing items
// cannot be reached this way.
CQelFrameCtrlItem* CQelMenuTabBar::GetTab(int index) const
{
    return index >= 0 && index < GetTabCount() ? GetItem(index + 1) : nullptr;
}

// Refuses a point only on an item of type 17 or 40, and even there accepts it on the drop-down
// arrow. A point over no item is accepted.
bool CQelMenuTabBar::AcceptsTabPoint(int x, int y)
{
    const POINT point{x, y};
    for (int i = 0; i < GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = GetItem(i);
        const int type = item->GetItemType();
        if ((type == 17 || type == 40) && item->HitTest(point) &&
            !QelMenuTabBarImpl::DropDownTakes(item, point))
            return false;
    }
    return true;
}

// The first match wins if two tabs carry the same command; null when no tab has the page.
CQelFrameCtrlItem* CQelMenuTabBar::FindTab(int pageId) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (GetTab(i)->GetCommandId() == pageId) return GetTab(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Layout

void CQelMenuTabBar::SetItemRect(const RECT& rect)
{
    UpdateMetrics();
    // The same rectangle with a valid layout ends here, so code that changes the scroll offset
    // must mark the layout invalid first, as Relayout does, or the tabs stay where they were.
    if (QelMenuTabBarImpl::SameRect(rect, GetBarRect()) && IsLayoutValid()) return;
    // A rectangle turned inside out becomes an empty bar at its left or top edge, so no negative
    // size goes further.
    const int width = std::max<int>(0, int(rect.right - rect.left));
    const int height = std::max<int>(0, int(rect.bottom - rect.top));
    const RECT bar{rect.left, rect.top, rect.left + width, rect.top + height};
    const RECT margins = GetMargins();
    const RECT client{bar.left + margins.left, bar.top + margins.top, bar.right - margins.right,
                      bar.bottom - margins.bottom};
    SetLaidOut(bar, client);
    m_tabArea = client;
    // The trailing items stand at the right end, from the edge in; the tabs
    // keep to the left of them.
    if (!m_trailing.empty()) {
        // Walks from right to left. With the start at 1000 and widths of 30 and 90, the first item
        // gets 970 to 1000 and the second 880 to 970; the tab area then ends one gap before 880.
        LONG right = bar.right - QelSkinMetric(0x10041);
        for (const auto& item : m_trailing) {
            item->SetMenuMode(false);
            item->SetParentItem(nullptr);
            const SIZE s = item->CalcSize();
            item->SetItemRect(RECT{right - s.cx, bar.top, right, bar.bottom});
            right -= s.cx;
        }
        // On a bar too narrow for its trailing items the tab area shrinks to zero width and does
        // not turn negative.
        m_tabArea.right = std::max(m_tabArea.left, LONG(right - QelSkinMetric(0x10042)));
    }
    // The tabs of the tab controller's three groups, in order from the
    // bar's first tab, share the row with one gap after each.
    const int grouped = GroupedTabCount();
    const int gap = QelSkinMetric(0x10036);
    // The sum includes the gap behind the last tab: widths 50 and 60 with a gap of 2 make 114. The
    // scroll limit and the arrows work from this same figure.
    m_tabsWidth = 0;
    for (int i = 0; i < grouped; ++i) {
        CQelFrameCtrlItem* tab = GetTab(i);
        tab->SetMenuMode(false);
        tab->SetParentItem(nullptr);
        m_tabsWidth += int(tab->CalcSize().cx) + gap;
    }
    const int areaWidth = int(m_tabArea.right - m_tabArea.left);
    // Pulls the offset back after the bar grew or tabs went away. With 500 pixels of tabs in an
    // area of 300, an offset of 250 becomes 200, so the row's end sits at the area's right edge; a
    // row that fits goes to 0.
    m_scrollOffset = areaWidth < m_tabsWidth ? std::min(m_scrollOffset, m_tabsWidth - areaWidth) : 0;
    IQelTabController* tabs = Tabs();
    const int current = tabs ? tabs->GetCurrentPage() : -1;
    // A scrolled row starts left of the tab area, so tabs can have rectangles that reach outside
    // it. Painting clips them, and the click rule tests the area before the tabs.
    int x = int(m_tabArea.left) - m_scrollOffset;
    for (int i = 0; i < GetTabCount(); ++i) {
        CQelFrameCtrlItem* tab = GetTab(i);
        tab->SetChecked(tab->GetCommandId() == current, true);
        // An item past the groups has no place on the row.
        if (i >= grouped) {
            tab->SetItemRect(RECT{});
            continue;
        }
        const int w = int(tab->CalcSize().cx);
        tab->SetItemRect(RECT{x, client.top, x + w, client.bottom});
        x += w + gap;
    }
    PlaceArrows();
}

// Counts of 3, 2 and 0 put the first five tabs on the row, or four if the bar has only four. A
// negative count is taken as 0.
int CQelMenuTabBar::GroupedTabCount() const
{
    int counts[3] = {0, 0, 0};
    if (IQelTabController* tabs = Tabs()) tabs->GetTabGroups(counts);
    const int grouped = std::max(counts[0], 0) + std::max(counts[1], 0) + std::max(counts[2], 0);
    // A controller that names no groups leaves every tab on the row.
    return grouped > 0 ? std::min(grouped, GetTabCount()) : GetTabCount();
}

// Decides the arrows from the tab area, the tabs' width and the offset, so SetItemRect calls it
// last. With 500 pixels of tabs in 300, offset 0 shows the right arrow, 100 shows both and 200
// only the left one.
void CQelMenuTabBar::PlaceArrows()
{
    const int areaWidth = int(m_tabArea.right - m_tabArea.left);
    if (areaWidth >= m_tabsWidth) {
        m_left.visible = m_right.visible = false;
        m_scrollOffset = 0;
        return;
    }
    // An arrow is never taller than the tab area, and is centred in it: height 20 in an area from
    // 0 to 30 starts at 5.
    const int w = QelSkinMetric(0x10043),
              h = std::min<int>(QelSkinMetric(0x10044), m_tabArea.bottom - m_tabArea.top);
    const int top = int(m_tabArea.top + m_tabArea.bottom - h) / 2;
    m_left.visible = m_scrollOffset > 0;
    if (m_left.visible) m_left.rect = RECT{m_tabArea.left, top, m_tabArea.left + w, top + h};
    m_right.visible = areaWidth < m_tabsWidth - m_scrollOffset;
    if (m_right.visible) {
        const int right = int(m_tabArea.right) - QelSkinMetric(0x10045);
        m_right.rect = RECT{right - w, top, right, top + h};
    }
    // At an end of the row the arrow can vanish under the pointer; without this it would come back
    // still drawn as pressed or hot.
    if (!m_left.visible) m_left.pressed = m_left.hot = false;
    if (!m_right.visible) m_right.pressed = m_right.hot = false;
}

// Applies a changed scroll offset. The layout flag has to go first, since SetItemRect ignores a
// rectangle it already has. The toolbox, when the manager has one, is repainted along with the
// bar.
void CQelMenuTabBar::Relayout()
{
    SetLayoutValid(false);
    SetItemRect(GetBarRect());
    Invalidate();
    IQelFrameBarManager* manager = GetBarManager();
    if (IQelFrameBar* toolbox = manager ? manager->GetBar(QEL_TOOLBOX_BAR_ID) : nullptr) {
        void* self = nullptr;
        if (toolbox->QueryItem(QEL_QUERY_SELF, &self) && self) static_cast<CQelToolBar*>(self)->Invalidate();
    }
}

// The base toolbar measures only the items in its own list, so the trailing items' width is added
// here. A horizontal bar takes its height from the skin, whatever the base computed.
SIZE CQelMenuTabBar::GetMinBarSize(bool withChevron)
{
    SIZE size = CQelToolBar::GetMinBarSize(withChevron);
    if (IsHorizontal()) {
        size.cx += TrailingWidth();
        size.cy = QelSkinMetric(0x1002E);
    }
    return size;
}

// Corrected in the same way as the minimum size, so that both stay comparable.
SIZE CQelMenuTabBar::GetFullBarSize()
{
    SIZE size = CQelToolBar::GetFullBarSize();
    if (IsHorizontal()) {
        size.cx += TrailingWidth();
        size.cy = QelSkinMetric(0x1002E);
    }
    return size;
}

// ---------------------------------------------------------------------------
// Scrolling

int CQelMenuTabBar::LargestOffset() const
{
    // Without a right arrow the row already stands at its end or fits whole, so it can go no
    // further than now. Otherwise the limit is the tabs' width less the area's: 500 in 300 gives
    // 200.
    if (!m_right.visible) return m_scrollOffset;
    return m_tabsWidth + int(m_tabArea.left) - int(m_tabArea.right);
}

// Slides the row to the target, held between 0 and the largest offset. A call during a slide
// throws away the frames left over and starts anew from the offset reached so far.
void CQelMenuTabBar::ScrollTabsTo(int target)
{
    if (HWND window = GetHostWindow()) QelSetWindowTooltip(window, nullptr);
    const int largest = LargestOffset();
    if (target < m_scrollOffset)
        target = std::max(target, 0);
    else if (target > m_scrollOffset)
        target = std::min(target, largest);
    if (target == m_scrollOffset) return;
    m_frames.clear();
    const int current = m_scrollOffset;
    // Ten frames at tenths of the way: from 0 to 50 they are 0, 5, 10 and so on up to 40, then 50.
    // The last is the target itself, as tenths rounded down would stop the row short of it.
    for (int i = 0; i < 10; ++i)
        m_frames.push_back(i == 9 ? target : std::max(current + (target - current) * i / 10, 0));
    m_frame = 0;
    // With no window to animate in, the frames are taken in one go and the row ends at the same
    // offset.
    if (GetHostWindow())
        m_scrollTimer.Start(QelMenuTabBarImpl::kScrollTimer, 10, &CQelMenuTabBar::OnTimer, this);
    else
        FinishScroll();
}

// Takes one frame and lays the row out for it. False means no frame was left, which is what ends
// the loop in FinishScroll.
bool CQelMenuTabBar::StepScroll()
{
    if (!QelTakeScrollFrame(m_frames, m_frame, m_scrollTimer, m_scrollOffset)) return false;
    Relayout();
    return true;
}

void CQelMenuTabBar::FinishScroll()
{
    while (StepScroll()) {}
}

void CQelMenuTabBar::OnTimer(void* context, UINT_PTR id)
{
    auto* self = static_cast<CQelMenuTabBar*>(context);
    if (id == QelMenuTabBarImpl::kScrollTimer) {
        self->StepScroll();
        return;
    }
    // Stopping the timer on its first tick makes it a single delay: holding an arrow pages once on
    // the press and then, after half a second, runs to the end of the row.
    self->m_repeatTimer.Stop();
    // GetKeyState is negative while the button is down. The button may have come up outside the
    // bar, where no release message reached OnArrowButton.
    if (GetKeyState(VK_LBUTTON) >= 0) return;
    // Negative stands for the left arrow, positive for the right, 0 for neither. The point is that
    // of the last message OnMouseMessage saw.
    const int held = QelHeldScrollArrow(self->m_left, self->m_right, self->m_lastPoint);
    if (held < 0) self->PageBack(true);
    if (held > 0) self->PageForward(true);
}

void CQelMenuTabBar::PageBack(bool toStart)
{
    // The first tab that reaches right of the left arrow becomes the last
    // one shown whole. A tab whose page would not move the row back (one
    // wider than the row, or one already ending at the right edge) gives
    // way to the next; with none, the row goes back to its start.
    int target = 0;
    if (!toStart)
        for (int i = 0; i < GetTabCount(); ++i) {
            const RECT r = GetTab(i)->GetItemRect();
            if (r.right <= m_left.rect.right) continue;
            // The offset at which this tab ends at the area's right edge. In an area from 0 to 300
            // with offset 400, a tab from -60 to 40 gives 400 + 40 - 300 = 140; the row moves by
            // 260 and the tab ends at 300.
            const int back = std::max(m_scrollOffset + int(r.right) - int(m_tabArea.right), 0);
            if (back < m_scrollOffset) {
                target = back;
                break;
            }
        }
    ScrollTabsTo(target);
}

void CQelMenuTabBar::PageForward(bool toEnd)
{
    // The first tab that reaches under the right arrow becomes the first one
    // after the left arrow. A tab already there (one wider than the room
    // between the arrows) gives way to the next; with none, the row goes to
    // its end.
    int target = LargestOffset();
    if (!toEnd)
        for (int i = 0; i < GetTabCount(); ++i) {
            const RECT r = GetTab(i)->GetItemRect();
            if (r.right <= m_right.rect.left) continue;
            // The offset at which the tab starts just behind the left arrow. With an arrow 20
            // wide, area left 0 and offset 0, a tab starting at 280 gives 260 and lands at 20.
            // ScrollTabsTo cuts the value if the row ends earlier.
            const int forward = m_scrollOffset + int(r.left) - int(m_tabArea.left) - QelSkinMetric(0x10043);
            if (forward > m_scrollOffset) {
                target = forward;
                break;
            }
        }
    ScrollTabsTo(target);
}

// Jumps without animation until the tab has 16 pixels free on its left or 32 on its right. In an
// area from 0 to 300, a tab starting at -40 moves the offset by -56 and lands at 16; one ending at
// 330 moves it by 62 and then ends at 268. The left side is tested first, so a tab wider than the
// row shows its beginning.
void CQelMenuTabBar::ScrollTabIntoView(CQelFrameCtrlItem* tab, bool repaint)
{
    if (!tab) return;
    const RECT r = tab->GetItemRect();
    int offset = m_scrollOffset;
    if (r.left < m_tabArea.left + 16)
        offset -= int(m_tabArea.left + 16 - r.left);
    else if (r.right > m_tabArea.right - 32 && offset < LargestOffset())
        offset += int(r.right - m_tabArea.right + 32);
    else
        return;
    // Only the lower bound is needed here, because SetItemRect, called through Relayout, cuts an
    // offset beyond the row's end.
    m_scrollOffset = std::max(offset, 0);
    Relayout();
    if (repaint)
        if (HWND window = GetHostWindow()) UpdateWindow(window);
}

void CQelMenuTabBar::EnsureCurrentTabVisible()
{
    // A current page without a tab changes nothing, as ScrollTabIntoView accepts null.
    IQelTabController* tabs = Tabs();
    if (tabs) ScrollTabIntoView(FindTab(tabs->GetCurrentPage()), false);
}

// ---------------------------------------------------------------------------
// Input

bool CQelMenuTabBar::OnArrowButton(const CQelFrameItemMsg& msg)
{
    bool left = false;
    QelScrollArrow* arrow = QelScrollArrowAt(m_left, m_right, POINT{msg.x, msg.y}, left);
    // The release is handled before the test for an arrow under the pointer, so that a pressed
    // arrow is let go and the delay stopped even when the button comes up elsewhere.
    if (msg.message == WM_LBUTTONUP) {
        m_repeatTimer.Stop();
        const bool was = QelReleaseScrollArrows(m_left, m_right);
        if (was) Invalidate();
        return arrow != nullptr || was;
    }
    if (!arrow) return false;
    // Windows reports the second of two quick presses as a double click; taking it as a press lets
    // fast clicking page each time.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) {
        arrow->pressed = true;
        Invalidate();
        if (left)
            PageBack(false);
        else
            PageForward(false);
        if (GetHostWindow())
            m_repeatTimer.Start(QelMenuTabBarImpl::kRepeatTimer, 500, &CQelMenuTabBar::OnTimer, this);
    }
    return true;
}

// Watches clicks on tabs and acts on a double click only, the one case that returns true. The
// click state goes from 0 to 1 on a press and to 2 on its release, and m_clickPage keeps the page
// current at the press. Nothing happens while the frame is being customized.
bool CQelMenuTabBar::TabClickRule(const CQelFrameItemMsg& msg)
{
    IQelFrameBarManager* manager = GetBarManager();
    IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr;
    if (site && site->IsCustomizing()) return false;
    const POINT point{msg.x, msg.y};
    // A tab is a button, a latch text button, a drop-down or a split button;
    // a menu title before the tabs is none.
    CQelFrameCtrlItem* tab = nullptr;
    // Tabs scrolled out of view keep rectangles beyond the tab area, so without this test a click
    // beside the area could count for a hidden tab.
    if (QelMenuTabBarImpl::Inside(m_tabArea, point))
        for (int i = 0; i < GetItemCount() && !tab; ++i)
            if (QelMenuTabBarImpl::IsTabType(GetItem(i)->GetItemType()) && GetItem(i)->HitTest(point))
                tab = GetItem(i);
    if (!tab) return false;
    // A press on a drop-down's arrow opens the drop-down, it is no tab click.
    if (QelMenuTabBarImpl::DropDownTakes(tab, point)) return false;
    IQelTabController* tabs = Tabs();
    const int current = tabs ? tabs->GetCurrentPage() : -1;
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        if (m_clickState == 0 || m_clickPage != current) {
            m_clickState = 1;
            m_clickPage = current;
        }
        return false;
    case WM_LBUTTONUP:
        if (m_clickState == 1 && m_clickPage == current) m_clickState = 2;
        return false;
    case WM_LBUTTONDBLCLK: {
        const bool sliding = tabs && tabs->IsSlidingToolboxOpen();
        // If the first click changed the page, the remembered page differs from the current one
        // and the double click only starts the count over. On the tab that was already current
        // both agree and the toolbox switches. An open sliding toolbox skips this condition.
        if ((m_clickState != 2 || m_clickPage != current) && !sliding) {
            m_clickState = m_clickPage = 0;
            return false;
        }
        m_clickState = 0;
        // The second press of the double click must not run the tab again
        // when the button comes up.
        for (int i = 0; i < GetTabCount(); ++i)
            GetTab(i)->SetPressed(false, true);
        if (IQelFrameBar* toolbox = manager ? manager->GetBar(QEL_TOOLBOX_BAR_ID) : nullptr) {
            manager->RuzuBar(QEL_TOOLBOX_BAR_ID, !toolbox->IsDocked());
            // Asked again instead of using the earlier answer, since the call above can have
            // changed it.
            if (tabs && tabs->IsSlidingToolboxOpen() && site) site->ReturnFocusToView();
        }
        if (manager) manager->RequestLayout();
        return true;
    }
    default:
        return false;
    }
}

bool CQelMenuTabBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    // Kept for each message, because the repeat timer needs the pointer's place and gets none of
    // its own.
    m_lastPoint = POINT{msg.x, msg.y};
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDBLCLK) {
        if (OnArrowButton(msg)) return true;
        // The trailing items take their own presses: the pager and the
        // caption group run when the button comes up on them.
        CQelFrameCtrlItem* hit = TrailingAt(m_lastPoint);
        // A press on a trailing item binds the release to that item wherever the pointer is by
        // then, so the release cannot act on a tab.
        if (msg.message == WM_LBUTTONUP && m_pressedTrailing) {
            // The item itself drops a release outside it.
            CQelFrameCtrlItem* pressed = m_pressedTrailing;
            // Cleared before the item runs, so the bar has no press pending if the item's action
            // comes back to it or refills it.
            m_pressedTrailing = nullptr;
            pressed->OnMouseMessage(msg);
            return true;
        }
        if (hit && msg.message != WM_LBUTTONUP) {
            m_pressedTrailing = hit;
            hit->OnMouseMessage(msg);
            return true;
        }
        // A double click used for the toolbox is kept from the base toolbar, though the result is
        // false here, unlike for the arrows and trailing items.
        if (TabClickRule(msg)) return false;
    }
    return CQelToolBar::OnMouseMessage(msg);
}

bool CQelMenuTabBar::OnMouseLeave()
{
    CQelToolBar::OnMouseLeave();
    // The base toolbar knows only the items in its own list, so the trailing ones are unlit here.
    for (const auto& item : m_trailing)
        item->SetHot(false, true);
    return true;
}

bool CQelMenuTabBar::OnMouseMove(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    for (QelScrollArrow* arrow : {&m_left, &m_right}) {
        const bool hot = arrow->visible && QelMenuTabBarImpl::Inside(arrow->rect, point);
        if (hot != arrow->hot) {
            arrow->hot = hot;
            Invalidate();
        }
    }
    // Outside the tabs only the trailing items follow the pointer.
    for (const auto& item : m_trailing) {
        const bool hot = msg.message == WM_MOUSEMOVE && item->HitTest(point);
        if (hot != item->IsHot()) item->SetHot(hot, true);
    }
    // The tab area less 16 pixels at its right for each arrow shown.
    RECT area = m_tabArea;
    area.right -= 16 * (int(m_left.visible) + int(m_right.visible));
    // Beyond this area the move is not passed to the base toolbar, which could otherwise light a
    // tab that is scrolled out of view, so a tab still hot is unlit here.
    if (!QelMenuTabBarImpl::Inside(area, point)) {
        for (int i = 0; i < GetTabCount(); ++i)
            if (GetTab(i)->IsHot()) GetTab(i)->SetHot(false, true);
        return true;
    }
    CQelToolBar::OnMouseMove(msg);
    // A tab under an arrow is not hot.
    if (msg.message == WM_MOUSEMOVE && (m_left.hot || m_right.hot))
        for (int i = 0; i < GetTabCount(); ++i)
            if (GetTab(i)->IsHot()) GetTab(i)->SetHot(false, true);
    return true;
}

bool CQelMenuTabBar::OnMouseWheel(const CQelFrameItemMsg& msg)
{
    IQelFrameBarManager* manager = GetBarManager();
    IQelMenuTracker* tracker = manager ? manager->GetMenuTracker() : nullptr;
    // While a menu is open the wheel is left to others.
    if (tracker && tracker->IsMenuOpen()) return false;
    // The distance is the signed high word of wParam; without the cast to SHORT, turning the wheel
    // back would give a large positive number.
    const int delta = int(SHORT(HIWORD(DWORD(msg.wParam))));
    const bool control = (LOWORD(DWORD(msg.wParam)) & 0x8) != 0 || GetKeyState(VK_CONTROL) < 0;
    const bool shift = (LOWORD(DWORD(msg.wParam)) & 0x4) != 0 || GetKeyState(VK_SHIFT) < 0;
    if (!control && !shift) {
        OnMouseLeave();
        // One notch of 120 moves the row 40 pixels, towards the start when the wheel turns
        // forward. The hot tab was unlit first, as the tabs move away under the pointer.
        ScrollTabsTo(m_scrollOffset - delta / 3);
        return true;
    }
    // Exactly one of the two keys is refused; only Ctrl and Shift together go on to switch pages.
    if (control != shift) return false;
    IQelTabController* tabs = Tabs();
    if (!tabs) return true;
    CQelFrameCtrlItem* current = FindTab(tabs->GetCurrentPage());
    if (!current) return true;
    // The keyboard face's step, over one item of type 40; no wrapping around
    // the ends.
    const bool backward = delta >= 1;
    CQelFrameCtrlItem* tab = GetNextItem(current, backward);
    if (tab && tab->GetItemType() == 40) tab = GetNextItem(tab, backward);
    const int from = IndexOf(current);
    const int to = IndexOf(tab);
    // GetNextItem wraps around, and the indexes show it: going forward from the last tab at 5
    // gives the first at 1, which is not greater, so the page stays.
    if (!tab || tab == current || (backward ? to >= from : to <= from)) return true;
    tabs->SwitchPage(tab->GetCommandId());
    ScrollTabIntoView(tab, true);
    if (IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr) site->RefreshCommandStates();
    // The toolbox below shows the new page at once, and the tabs with it.
    if (IQelFrameBar* toolbox = manager ? manager->GetBar(QEL_TOOLBOX_BAR_ID) : nullptr)
        if (HWND window = toolbox->GetHostWindow()) UpdateWindow(window);
    if (HWND window = GetHostWindow()) UpdateWindow(window);
    return true;
}

// Lets the base toolbar move the hot item, then scrolls the row to show it, with the same 16 and
// 32 pixel margins as ScrollTabIntoView.
void CQelMenuTabBar::MoveKeyboardSelection(bool back)
{
    if (!GetHotItem() && !IsInKeyboardMode()) return;
    CQelToolBar::MoveKeyboardSelection(back);
    CQelFrameCtrlItem* hot = GetHotItem();
    if (!hot) return;
    const RECT r = hot->GetItemRect();
    int offset = m_scrollOffset;
    if (r.left < m_tabArea.left + 16) offset -= int(m_tabArea.left + 16 - r.left);
    if (r.right > m_tabArea.right - 32) offset += int(r.right - m_tabArea.right + 32);
    // The inner maximum matters when the tabs fit: the difference is then negative, and std::clamp
    // needs an upper bound not below the lower one.
    offset = std::clamp(offset, 0, std::max(m_tabsWidth - int(m_tabArea.right - m_tabArea.left), 0));
    if (offset == m_scrollOffset) return;
    m_scrollOffset = offset;
    Relayout();
    if (HWND window = GetHostWindow()) UpdateWindow(window);
}

// ---------------------------------------------------------------------------
// The keyboard face

std::vector<CQelFrameCtrlItem*> CQelMenuTabBar::VisibleTabs() const
{
    std::vector<CQelFrameCtrlItem*> tabs;
    int first = 0, end = 0;
    VisibleRange(first, end);
    // The end of the range is exclusive. The bounds 1 and count - 1 keep the gripper and the
    // chevron out even if the range covers them; items of type 2 are left out as well.
    for (int i = std::max(first, 1); i < std::min(end, GetItemCount() - 1); ++i)
        if (GetItem(i)->GetItemType() != 2) tabs.push_back(GetItem(i));
    return tabs;
}

bool CQelMenuTabBar::SetKeyboardSelection(bool on)
{
    CQelFrameCtrlItem* hot = GetHotItem();
    if (on && !hot) {
        // As on a menu bar: the first tab lights at once.
        if (CQelFrameCtrlItem* first = GetNextItem(nullptr, false)) {
            first->SetHot(true, true);
            if (HWND window = GetHostWindow()) UpdateWindow(window);
        }
    } else if (hot) {
        hot->SetHot(false, true);
    }
    return true;
}

// Steps around the visible tabs in a ring. An item not among them, or null, gives the first tab in
// either direction.
CQelFrameCtrlItem* CQelMenuTabBar::GetNextItem(CQelFrameCtrlItem* item, bool backward)
{
    const std::vector<CQelFrameCtrlItem*> tabs = VisibleTabs();
    if (tabs.empty()) return nullptr;
    const auto at = std::find(tabs.begin(), tabs.end(), item);
    if (!item || at == tabs.end()) return tabs.front();
    const size_t count = tabs.size();
    const size_t index = size_t(at - tabs.begin());
    // Adding the count before taking 1 off keeps the unsigned index from wrapping below zero: from
    // 0 of 5 backwards is 4.
    return tabs[backward ? (index + count - 1) % count : (index + 1) % count];
}

CQelFrameCtrlItem* CQelMenuTabBar::TitleAtPoint(POINT clientPoint)
{
    for (CQelFrameCtrlItem* tab : VisibleTabs())
        if (tab->HitTest(clientPoint)) return tab;
    return nullptr;
}

// Opens the drop-down of a tab; false for a disabled item or one that is no pop-up. Other tabs are
// unlit first, and the tab is scrolled into view and painted before its menu opens, so it no
// longer moves under the open menu.
bool CQelMenuTabBar::OpenTab(CQelFrameCtrlItem* item, int initialSelection)
{
    CQelPopupItem* menu = QelAsPopupItem(item);
    if (!menu || item->IsDisabled()) return false;
    for (CQelFrameCtrlItem* tab : VisibleTabs())
        if (tab != item && tab->IsHot()) tab->SetHot(false, true);
    item->SetHot(true, true);
    ScrollTabIntoView(item, true);
    return menu->OpenFromPoint(m_site, initialSelection);
}

bool CQelMenuTabBar::OpenHotItem()
{
    CQelFrameCtrlItem* hot = GetHotItem();
    return hot && OpenTab(hot, 0);
}

bool CQelMenuTabBar::OpenItemAt(int index, int initialSelection)
{
    return OpenTab(GetItem(index), initialSelection);
}

// The index counts the bar's own items, gripper included, so the first tab reports 1. An item
// outside that list gives false.
bool CQelMenuTabBar::ReportItemIndex(CQelFrameCtrlItem* item)
{
    const int index = IndexOf(item);
    if (index < 0) return false;
    if (IQelFrameSite* site = FrameSite()) site->SetMenuItemIndex(index);
    return true;
}

// Fills the bar from a menu already loaded, with the same gripper and chevron frame as
// FillMenuItems, since the tab indexes depend on it.
bool CQelMenuTabBar::FillFromMenu(const CQelMenu& menu)
{
    m_pressedTrailing = nullptr;
    m_trailing.clear();
    RemoveAllItems();
    InsertItem(CreateFrameCtrlItemForCommand(kGripperCommand, 0), -1);
    QelAppendMenuEntries(*this, menu, false);
    InsertItem(CreateFrameCtrlItemForCommand(kChevronCommand, 0), -1);
    SetFlag(kLayoutValid | kSizeCached, false);
    MakeTrailingItems();
    return GetItemCount() > 0;
}

bool CQelMenuTabBar::OpenByMnemonic(WCHAR ch)
{
    int index = 0;
    // Only a letter with a single match scrolls its tab into view; with several, the choice is
    // left to the base toolbar below.
    if (FindMnemonic(ch, index) == 1) ScrollTabIntoView(GetItem(index), true);
    // Then as on a menu bar: a letter only a trailing item carries opens it.
    return CQelToolBar::OpenByMnemonic(ch) || QelOpenTrailingByMnemonic(*this, m_trailing, ch);
}

// ---------------------------------------------------------------------------
// Painting

void CQelMenuTabBar::Draw(CHDrawCtx& ctx)
{
    const RECT bar = GetBarRect();
    if (!ctx.NeedsDrawing(bar)) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    ctx.FillRect(bar, skin.GetColor(kSkinBarFace));
    // The tabs are clipped to the space between the arrows, as a scrolled tab's rectangle can run
    // under them or under the trailing items. Arrows and trailing items are painted after the clip
    // is lifted.
    RECT content = m_tabArea;
    if (m_left.visible) content.left = m_left.rect.right;
    if (m_right.visible) content.right = m_right.rect.left;
    ctx.Save();
    ctx.Clip(content);
    IQelTabController* tabs = Tabs();
    const int current = tabs ? tabs->GetCurrentPage() : -1;
    for (int i = 0; i < GetTabCount(); ++i) {
        CQelFrameCtrlItem* tab = GetTab(i);
        const RECT r = tab->GetItemRect();
        if (tab->GetCommandId() == current) {
            // The current tab stands open towards the toolbox below it.
            const COLORREF border = skin.GetColor(kSkinBarBorder);
            ctx.FillRect(r, skin.GetColor(kSkinBarFace));
            // The side and top lines stop short of the upper corners, and the two single-pixel
            // lines further down join them on the slant: a tab from 0 to 50 gets corner pixels at
            // x 1 and 48. No line is drawn along the bottom.
            ctx.Line(int(r.left), int(r.top) + 2, int(r.left), int(r.bottom) - 1, border);
            ctx.Line(int(r.left) + 2, int(r.top), int(r.right) - 3, int(r.top), border);
            ctx.Line(int(r.right) - 1, int(r.top) + 2, int(r.right) - 1, int(r.bottom) - 1, border);
            ctx.Line(int(r.left) + 1, int(r.top) + 1, int(r.left) + 1, int(r.top) + 1, border);
            ctx.Line(int(r.right) - 2, int(r.top) + 1, int(r.right) - 2, int(r.top) + 1, border);
            ctx.DrawText(tab->GetText(), r, QEL_FONT_BAR, QEL_DT_SINGLELINE | QEL_DT_CENTER | QEL_DT_VCENTER,
                         skin.GetColor(kSkinText));
        } else {
            if (tab->IsHot()) ctx.FillRect(r, skin.GetColor(kSkinHotFace));
            ctx.DrawText(tab->GetText(), r, QEL_FONT_BAR, QEL_DT_SINGLELINE | QEL_DT_CENTER | QEL_DT_VCENTER,
                         skin.GetColor(tab->IsHot() ? kSkinHotText : kSkinText));
        }
    }
    ctx.Restore();
    QelDrawScrollArrow(ctx, m_left, true);
    QelDrawScrollArrow(ctx, m_right, false);
    for (const auto& item : m_trailing)
        item->Draw(ctx);
    // Folded away, the toolbox leaves a line under the tabs where the
    // frame's bar below them is out of its dock too.
    IQelFrameBarManager* manager = GetBarManager();
    IQelFrameBar* below = manager ? manager->GetBar(QelMenuTabBarImpl::kLowerBarId) : nullptr;
    if (tabs && tabs->IsToolboxOutOfDock() && !tabs->IsSlidingToolboxOpen() && below && !below->IsDocked()) {
        // Inside the frame's outer border.
        const RECT border = QelGetWindowMetricsMargins(17);
        ctx.Line(int(bar.left + border.left), int(bar.bottom) - 1, int(bar.right - border.right) - 1,
                 int(bar.bottom) - 1, skin.GetColor(kSkinBarBorder));
    }
}
