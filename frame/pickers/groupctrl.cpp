/*
 * Keeps groups of entries, places them as a grid under title rows, and turns mouse and key input
 * into a hot entry, a selection and a command. ComputeLayout works out the rectangles anew at each
 * call, and hit testing, key movement and painting all read that one result, so they agree on
 * where an entry lies. Those rectangles are relative to the client area; Paint shifts them by
 * m_origin. Selection and hot entry are stored as group and item indexes, so code that inserts or
 * deletes must correct or clear them. Input changes the hot entry first, and Pick turns it into
 * the selection before sending the command.
 */
#include "frame/pickers/groupctrl.h"

#include "frame/controls/imagelist.h"
#include "frame/core/registeredmessages.h"
#include "frame/pickers/groupfiller.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace QelGroupCtrlImpl {

// The rectangle comes in by value, so the caller's layout stays relative to the client area and
// only the returned copy is moved.
RECT GroupOffset(RECT r, POINT by)
{
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
    return r;
}

// Left and top edges count as inside, right and bottom do not. Two cells that share the edge x =
// 36 therefore never both claim a point, and an empty rectangle contains no point.
bool GroupInside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The glyph column of a group title row.
constexpr int kFoldGlyph = 16;

} // namespace QelGroupCtrlImpl

using namespace QelGroupCtrlImpl;

// ---------------------------------------------------------------------------
// Groups and entries

int CQelGroupPickCtrl::InsertGroup(int index, const WCHAR* title, int id)
{
    Group group;
    group.id = id;
    group.title = title ? title : u"";
    // An index outside 0 to the group count appends. It is settled before the selection is
    // compared with it: inserting at 1 moves a selection in group 2 to group 3, while an unset
    // selection stays below every valid index.
    if (index < 0 || index > int(m_groups.size())) index = int(m_groups.size());
    m_groups.insert(m_groups.begin() + index, std::move(group));
    // The selection and the hot entry keep pointing at the same entries.
    if (m_sel.group >= index) ++m_sel.group;
    // The hot entry is dropped rather than shifted; the next mouse move or arrow key sets it
    // again.
    m_hot = Position{};
    return index;
}

int CQelGroupPickCtrl::GetGroupID(int group) const
{
    return ValidGroup(group) ? m_groups[size_t(group)].id : -1;
}

// The pointer leads into the stored title, so it holds only until the title is changed or groups
// are inserted or deleted.
const WCHAR* CQelGroupPickCtrl::GetGroupTitleText(int group) const
{
    return ValidGroup(group) ? m_groups[size_t(group)].title.c_str() : nullptr;
}

bool CQelGroupPickCtrl::SetGroupTitleText(int group, const WCHAR* title)
{
    if (!ValidGroup(group)) return false;
    m_groups[size_t(group)].title = title ? title : u"";
    return true;
}

// A hidden group keeps its index, its entries and any selection in it. ComputeLayout merely passes
// over it, title row included.
bool CQelGroupPickCtrl::SetVisibleGroup(int group, bool visible)
{
    if (!ValidGroup(group)) return false;
    m_groups[size_t(group)].visible = visible;
    Invalidate();
    return true;
}

bool CQelGroupPickCtrl::IsVisibleGroup(int group) const
{
    return ValidGroup(group) && m_groups[size_t(group)].visible;
}

bool CQelGroupPickCtrl::SetFoldGroup(int group, bool folded)
{
    if (!ValidGroup(group)) return false;
    m_groups[size_t(group)].folded = folded;
    // The entries of a folded group leave the layout, so a hot entry there could no longer be
    // seen, yet Return would still pick it. The selection is kept and shows again on unfolding.
    if (folded && m_hot.group == group) m_hot = Position{};
    Invalidate();
    return true;
}

bool CQelGroupPickCtrl::IsFoldGroup(int group) const
{
    return ValidGroup(group) && m_groups[size_t(group)].folded;
}

bool CQelGroupPickCtrl::DeleteGroup(int group)
{
    if (!ValidGroup(group)) return false;
    m_groups.erase(m_groups.begin() + group);
    // Deleting the selected group clears the selection; deleting an earlier one moves it down.
    // With group 3 selected, deleting group 1 leaves group 2 selected, which is the same group as
    // before.
    if (m_sel.group == group)
        m_sel = Position{};
    else if (m_sel.group > group)
        --m_sel.group;
    m_hot = Position{};
    Invalidate();
    return true;
}

int CQelGroupPickCtrl::InsertItem(int group, int index, const CGPItem& item)
{
    if (!ValidGroup(group)) return -1;
    std::vector<CGPItem>& items = m_groups[size_t(group)].items;
    if (index < 0 || index > int(items.size())) index = int(items.size());
    items.insert(items.begin() + index, item);
    // Only a selection in the same group at or after the new entry moves: with item 2 selected,
    // inserting at 2 makes it item 3.
    if (m_sel.group == group && m_sel.item >= index) ++m_sel.item;
    return index;
}

bool CQelGroupPickCtrl::DeleteItem(int group, int item)
{
    if (!ValidGroup(group)) return false;
    std::vector<CGPItem>& items = m_groups[size_t(group)].items;
    if (item < 0 || item >= int(items.size())) return false;
    items.erase(items.begin() + item);
    if (m_sel.group == group) {
        if (m_sel.item == item)
            m_sel = Position{};
        else if (m_sel.item > item)
            --m_sel.item;
    }
    m_hot = Position{};
    Invalidate();
    return true;
}

int CQelGroupPickCtrl::GetItemCount(int group) const
{
    return ValidGroup(group) ? int(m_groups[size_t(group)].items.size()) : 0;
}

// The bounds check that the other entry methods rely on; null means no such group or item. The
// pointer leads into the group's vector, so inserting or deleting entries can leave it dangling.
const CGPItem* CQelGroupPickCtrl::GetItem(int group, int item) const
{
    if (!ValidGroup(group)) return nullptr;
    const std::vector<CGPItem>& items = m_groups[size_t(group)].items;
    return item >= 0 && item < int(items.size()) ? &items[size_t(item)] : nullptr;
}

int CQelGroupPickCtrl::GetItemID(int group, int item) const
{
    const CGPItem* entry = GetItem(group, item);
    return entry ? entry->id : -1;
}

void CQelGroupPickCtrl::ModifyItemStyle(int group, int item, DWORD remove, DWORD add)
{
    if (!GetItem(group, item)) return;
    DWORD& style = m_groups[size_t(group)].items[size_t(item)].style;
    // Bits are removed before others are added, so a bit named in both ends up set. Style 6 with
    // remove 2 and add 1 becomes 5.
    style = (style & ~remove) | add;
}

// A result of 0 means either no style bits or no such entry; use GetItem to tell them apart.
DWORD CQelGroupPickCtrl::GetItemStyle(int group, int item) const
{
    const CGPItem* entry = GetItem(group, item);
    return entry ? entry->style : 0;
}

void CQelGroupPickCtrl::SetCurSel(int group, int item)
{
    // A pair that names no entry clears the selection, so callers can pass an empty position to
    // deselect.
    const Position pos = GetItem(group, item) ? Position{group, item} : Position{};
    if (pos == m_sel) return;
    m_sel = pos;
    Invalidate();
}

// ---------------------------------------------------------------------------
// Sizes

void CQelGroupPickCtrl::SetItemSize(int cx, int cy)
{
    // -1 by -1 (no size known): the control's own default.
    m_itemSize = cx > 0 && cy > 0 ? SIZE{cx, cy} : SIZE{32, 32};
}

// The grid step: the item plus its margins. A 32 by 32 item with margins of 2 on each side takes a
// 36 by 36 cell.
SIZE CQelGroupPickCtrl::GetBoundItemSize() const
{
    return SIZE{m_itemSize.cx + m_margins.left + m_margins.right,
                m_itemSize.cy + m_margins.top + m_margins.bottom};
}

void CQelGroupPickCtrl::SetItemMarginSize(int left, int top, int right, int bottom)
{
    // Negative margins become 0, so a cell is never smaller than its item and neighbours cannot
    // overlap.
    m_margins = RECT{std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0)};
}

// With the column or row flag, the number counts cells instead of pixels: 5 columns of 36 give a
// width of 180. The cell size is read at the time of the call, so a later change of item size or
// margins does not rescale the client area. Rows cover entries only, not title rows.
void CQelGroupPickCtrl::SetClientSize(int a, int b, DWORD flags)
{
    const SIZE bound = GetBoundItemSize();
    int cx = (flags & QEL_GROUP_SIZE_COLUMNS) ? a * bound.cx : a;
    int cy = (flags & QEL_GROUP_SIZE_ROWS) ? b * bound.cy : b;
    // The lower bound is at least 1 and, as SetMinClientSize caps the minimum at 4096, never above
    // the upper one, which std::clamp requires.
    cx = std::clamp(cx, std::max<int>(int(m_minClient.cx), 1), 4096);
    cy = std::clamp(cy, std::max<int>(int(m_minClient.cy), 1), 4096);
    if (cx == m_client.cx && cy == m_client.cy) return;
    m_client = SIZE{cx, cy};
    OnMove();
}

void CQelGroupPickCtrl::SetMinClientSize(int a, int b, DWORD flags)
{
    const SIZE bound = GetBoundItemSize();
    m_minClient.cx = std::clamp((flags & QEL_GROUP_SIZE_COLUMNS) ? a * bound.cx : a, 0, 4096);
    m_minClient.cy = std::clamp((flags & QEL_GROUP_SIZE_ROWS) ? b * bound.cy : b, 0, 4096);
    // A raised minimum takes effect at once by growing the client area in whichever direction
    // falls short. The sizes are already in pixels here, hence flags of 0.
    if (m_client.cx < m_minClient.cx || m_client.cy < m_minClient.cy)
        SetClientSize(std::max(m_client.cx, m_minClient.cx), std::max(m_client.cy, m_minClient.cy), 0);
}

// The size is written even when the result is false because a side is still 0.
bool CQelGroupPickCtrl::GetClientSize(SIZE* size)
{
    if (!size) return false;
    *size = m_client;
    return m_client.cx > 0 && m_client.cy > 0;
}

bool CQelGroupPickCtrl::GetMinClientSize(SIZE* size)
{
    if (!size) return false;
    *size = m_minClient;
    return true;
}

void CQelGroupPickCtrl::OnReSize(int cx, int cy)
{
    SetClientSize(cx, cy, 0);
}

bool CQelGroupPickCtrl::IsVisibleScroll()
{
    return ComputeLayout().height > m_client.cy;
}

void CQelGroupPickCtrl::_AutoResize()
{
    // The height follows from the rows that fit the present width. The grip strip is added because
    // it lies inside the client area and would otherwise cover the last row.
    SetClientSize(m_client.cx, ComputeLayout().height + (m_resizeArea ? kGripHeight : 0), 0);
}

// Without a resize area the rectangle is empty, which GroupInside never matches, so callers can
// test it without checking m_resizeArea first. In a client area lower than the strip, the top
// stops at 0.
RECT CQelGroupPickCtrl::GetGripRect() const
{
    if (!m_resizeArea || m_client.cx <= 0 || m_client.cy <= 0) return RECT{};
    return RECT{0, std::max<int>(int(m_client.cy) - kGripHeight, 0), int(m_client.cx), int(m_client.cy)};
}

// ---------------------------------------------------------------------------
// Layout

CQelGroupPickCtrl::Layout CQelGroupPickCtrl::ComputeLayout()
{
    Layout layout;
    const SIZE bound = GetBoundItemSize();
    // Whole cells only, but at least one column, which also keeps the divisions below from
    // dividing by zero. A width of 180 with cells of 36 gives 5 columns, 100 gives 2, and 20 still
    // gives 1.
    layout.columns = std::max<int>(1, int(m_client.cx) / std::max<int>(int(bound.cx), 1));
    int y = m_visibleTitle ? m_titleHeight : 0;
    for (int g = 0; g < int(m_groups.size()); ++g) {
        const Group& group = m_groups[size_t(g)];
        if (!group.visible) continue;
        // With no title height there are no title rectangles, so HitTestGroupTitle finds nothing
        // and groups cannot be folded by clicking.
        if (m_groupTitleHeight > 0) {
            layout.titles.emplace_back(g, RECT{0, y, int(m_client.cx), y + m_groupTitleHeight});
            y += m_groupTitleHeight;
        }
        // Tested after the title row is placed, so a folded group keeps the row that unfolds it.
        // The folded mark counts only while m_foldGroups is on.
        if (m_foldGroups && group.folded) continue;
        for (int i = 0; i < int(group.items.size()); ++i) {
            // Entries fill row by row. With 5 columns and 36 by 36 cells, entry 7 lands in column
            // 2 of row 1, at x = 72 and 36 below the group's first row. The stored rectangle
            // leaves out the margins, so a click in the gap between entries hits none.
            const int x = (i % layout.columns) * int(bound.cx);
            const int top = y + (i / layout.columns) * int(bound.cy);
            layout.items.push_back(Placed{Position{g, i}, RECT{x + m_margins.left, top + m_margins.top,
                                                               x + m_margins.left + int(m_itemSize.cx),
                                                               top + m_margins.top + int(m_itemSize.cy)}});
        }
        // Rounds up so that a part-filled row takes its full height: 11 entries in 5 columns give
        // 15 / 5 = 3 rows. An empty group adds 0.
        const int rows = (int(group.items.size()) + layout.columns - 1) / layout.columns;
        y += rows * int(bound.cy);
    }
    // The full content height, which can exceed the client height; IsVisibleScroll and _AutoResize
    // depend on it not being cut.
    layout.height = y;
    return layout;
}

CQelGroupPickCtrl::Position CQelGroupPickCtrl::HitTestItem(POINT client)
{
    if (client.x < 0 || client.y < 0 || client.x >= m_client.cx || client.y >= m_client.cy) return Position{};
    // The grip is tested before the entries because the layout ignores it and can place entries
    // beneath it.
    if (GroupInside(GetGripRect(), client)) return Position{};
    for (const Placed& placed : ComputeLayout().items)
        if (GroupInside(placed.rect, client)) return placed.pos;
    return Position{};
}

int CQelGroupPickCtrl::HitTestGroupTitle(POINT client)
{
    // Only the bottom edge needs a test here: title rectangles already span exactly the client
    // width but may run past its height.
    if (client.y >= m_client.cy || GroupInside(GetGripRect(), client)) return -1;
    for (const auto& [group, rect] : ComputeLayout().titles)
        if (GroupInside(rect, client)) return group;
    return -1;
}

// The rectangle is empty for an entry that is not laid out, be it absent, in a hidden group or in
// a folded one.
RECT CQelGroupPickCtrl::GetItemRect(int group, int item)
{
    for (const Placed& placed : ComputeLayout().items)
        if (placed.pos == Position{group, item}) return placed.rect;
    return RECT{};
}

// ---------------------------------------------------------------------------
// Input

void CQelGroupPickCtrl::SetHot(Position hot)
{
    if (hot == m_hot) return;
    m_hot = hot;
    Invalidate();
    // Only arriving at an entry is announced, and only with m_styleFlag set; leaving for empty
    // space just repaints. The group goes in the low word and the item in the high word, so each
    // is cut to 16 bits.
    if (m_styleFlag && hot.group >= 0)
        SendNotify(GetRegisteredMessage(ZorRegisteredMessage::GroupFocusChange),
                   MAKELPARAM(hot.group, hot.item));
}

bool CQelGroupPickCtrl::SetItemText(int group, int item, const WCHAR* text)
{
    if (!ValidGroup(group) || item < 0 || item >= int(m_groups[size_t(group)].items.size())) return false;
    std::u16string value = text ? text : u"";
    // Longer text is cut to 259 UTF-16 units.
    if (value.size() > 259) value.resize(259);
    m_groups[size_t(group)].items[size_t(item)].text = value;
    OnMove();
    return true;
}

bool CQelGroupPickCtrl::SetItemToolTipText(int group, int item, const WCHAR* text)
{
    if (!ValidGroup(group) || item < 0 || item >= int(m_groups[size_t(group)].items.size())) return false;
    m_groups[size_t(group)].items[size_t(item)].tooltip = text ? text : u"";
    return true;
}

// The control shares ownership of the list. A group of -1 makes it the fallback for groups without
// one of their own.
int CQelGroupPickCtrl::InsertImageList(std::shared_ptr<CQelImageList> list, int group)
{
    if (!list) return -1;
    m_imageLists.push_back(ImageList{std::move(list), group});
    OnMove();
    return int(m_imageLists.size()) - 1;
}

int CQelGroupPickCtrl::InsertImageList(int resourceId, int width, COLORREF mask, int group)
{
    std::shared_ptr<CQelImageList> list = CQelImageList::LoadResource(resourceId, width, mask);
    return list ? InsertImageList(std::move(list), group) : -1;
}

// A list for the group itself wins wherever it stands; the first one registered for -1 is used
// otherwise. With A for -1 and B for group 2, group 2 gets B and group 0 gets A.
const CQelImageList* CQelGroupPickCtrl::GetGroupImageList(int group) const
{
    const CQelImageList* shared = nullptr;
    for (const ImageList& entry : m_imageLists) {
        if (entry.group == group) return entry.list.get();
        if (entry.group == -1 && !shared) shared = entry.list.get();
    }
    return shared;
}

bool CQelGroupPickCtrl::RuzuToolTip(HWND window, POINT point, int group, int item, const RECT& rect)
{
    (void)point;
    const std::u16string tip = GetItemToolTip(group, item);
    if (!window || tip.empty()) return false;
    // Recording the text keeps ShowToolTip from setting it again while the pointer stays on an
    // entry with the same tip.
    m_shownTip = tip;
    QelSetWindowItemTooltip(window, tip.c_str(), &rect);
    return true;
}

// Looks in three places in turn: the entry's own tip, the parts of the style found in m_tooltip,
// and last the entry's text.
std::u16string CQelGroupPickCtrl::GetItemToolTip(int group, int item)
{
    const CGPItem* entry = GetItem(group, item);
    if (!entry) return {};
    if (!entry->tooltip.empty()) return entry->tooltip;
    if (m_tooltip) {
        // The key has the group's id in the high word and the entry's id in the low one, not their
        // indexes: ids 2 and 5 give 0x00020005.
        const DWORD key = DWORD(LOWORD(DWORD(GetGroupID(group)))) << 16 | LOWORD(DWORD(entry->id));
        if (const QelToolTipStyle* style = m_tooltip->GetToolTipStyle(key)) {
            std::u16string tip;
            auto add = [&tip](const std::u16string& part) {
                if (part.empty()) return;
                if (!tip.empty()) tip += u"\n";
                tip += part;
            };
            if (style->visibleTitle) add(style->titleText);
            add(style->bodyText);
            if (style->visibleHelp) add(style->helpText);
            // A style whose shown parts are all empty falls through to the entry's text.
            if (!tip.empty()) return tip;
        }
    }
    return entry->text;
}

void CQelGroupPickCtrl::ShowToolTip(Position pos)
{
    std::u16string tip = pos.group >= 0 ? GetItemToolTip(pos.group, pos.item) : std::u16string();
    // Compares texts, not positions, so moving between entries with equal tips leaves the window's
    // tip alone.
    if (tip == m_shownTip) return;
    m_shownTip = std::move(tip);
    if (HWND window = GetToolTipWindow())
        QelSetWindowTooltip(window, m_shownTip.empty() ? nullptr : m_shownTip.c_str());
}

// The selection is set first so that it is current when the command goes out. Picking the entry
// already selected still sends the command, though SetCurSel then does nothing.
void CQelGroupPickCtrl::Pick(Position pos)
{
    SetCurSel(pos.group, pos.item);
    SendCommand(0);
}

bool CQelGroupPickCtrl::OnMouseEvent(const CHMouseEvent& event)
{
    if (IsDisabled()) return false;
    const POINT client = ClientPoint(event);
    // A drag of the grip takes over the mouse: until the button comes up, no entry becomes hot or
    // gets picked.
    if (m_sizing) {
        // The grip's drag: the client area follows the pointer's travel
        // from where the button went down (never below the minimum size).
        if (event.message == WM_MOUSEMOVE) {
            // Sizes are measured from the size and point at the press, so a stretch held back by
            // the limits does not add up. Pressed at y = 195 with a height of 200, the pointer at
            // 225 gives 230. With m_resizeArea at 5 the width stays fixed.
            const int cx =
                m_resizeArea == 5 ? int(m_dragSize.cx) : int(m_dragSize.cx) + client.x - m_dragStart.x;
            SetClientSize(std::max(cx, 1), std::max<int>(int(m_dragSize.cy) + client.y - m_dragStart.y, 1),
                          0);
            return true;
        }
        if (event.message == WM_LBUTTONUP) {
            m_sizing = false;
            return true;
        }
        return event.message != WM_MOUSELEAVE;
    }
    const Position pos = HitTestItem(client);
    switch (event.message) {
    case WM_MOUSEMOVE:
        SetHot(pos);
        ShowToolTip(pos);
        return pos.group >= 0 || HitTestGroupTitle(client) >= 0 || GroupInside(GetGripRect(), client);
    case WM_MOUSELEAVE:
        SetHot(Position{});
        ShowToolTip(Position{});
        // Forgetting the press means that a button released after the pointer has left and come
        // back picks nothing.
        m_pressed = false;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Only a plain press starts a drag. A double click elsewhere counts as a press like any
        // other, so quick repeated clicks each pick.
        if (event.message == WM_LBUTTONDOWN && GroupInside(GetGripRect(), client)) {
            m_sizing = true;
            m_dragStart = client;
            m_dragSize = m_client;
            ShowToolTip(Position{});
            return true;
        }
        m_pressed = pos.group >= 0;
        return m_pressed || HitTestGroupTitle(client) >= 0;
    case WM_LBUTTONUP: {
        const bool pressed = m_pressed;
        m_pressed = false;
        if (pos.group >= 0) {
            // Needs a press that began on an entry, but the one picked is the entry under the
            // pointer at release.
            if (pressed) Pick(pos);
            return true;
        }
        const int title = HitTestGroupTitle(client);
        // A title click is reported as handled even when folding is off, but changes nothing then.
        if (title < 0 || !m_foldGroups) return title >= 0;
        SetFoldGroup(title, !IsFoldGroup(title));
        OnMove();
        return true;
    }
    case WM_RBUTTONUP:
        if (pos.group < 0) return false;
        // The entry becomes hot before the notification, so it is already marked when the receiver
        // acts.
        SetHot(pos);
        SendNotify(GetRegisteredMessage(ZorRegisteredMessage::GroupRButtonUp),
                   MAKELPARAM(pos.group, pos.item));
        return true;
    default:
        return false;
    }
}

// Arrow keys, Home and End move only the hot entry; the selection changes when Return or Space
// picks it. The result tells whether the key was used.
bool CQelGroupPickCtrl::OnKey(int key)
{
    if (IsDisabled()) return false;
    const Layout layout = ComputeLayout();
    if (layout.items.empty()) return false;
    if (key == VK_RETURN || key == VK_SPACE) {
        if (m_hot.group < 0) return false;
        Pick(m_hot);
        return true;
    }
    // Stays -1 when nothing is hot or the hot entry is not laid out. An arrow key or Home then
    // starts at the first entry and End at the last.
    int at = -1;
    for (size_t i = 0; i < layout.items.size(); ++i)
        if (layout.items[i].pos == m_hot) at = int(i);
    const int last = int(layout.items.size()) - 1;
    int next = -1;
    if (at < 0) {
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME)
            next = 0;
        else if (key == VK_END)
            next = last;
    } else {
        const RECT r = layout.items[size_t(at)].rect;
        switch (key) {
        case VK_LEFT:
            next = std::max(at - 1, 0);
            break;
        case VK_RIGHT:
            next = std::min(at + 1, last);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = last;
            break;
        case VK_UP:
        case VK_DOWN: {
            // The entry of the nearest row above or below, in the column
            // closest to this one (rows of other groups included).
            next = at;
            int bestRow = 0, bestDx = 0;
            for (size_t i = 0; i < layout.items.size(); ++i) {
                const RECT c = layout.items[i].rect;
                const int dy = key == VK_UP ? r.top - c.top : c.top - r.top;
                if (dy <= 0) continue;
                const int dx = std::abs(int(c.left - r.left));
                // While next equals at, no candidate has been found, since the entry itself is
                // skipped with dy of 0. Nearest row wins, then nearest column. With 7 entries in 5
                // columns of 36, Down from entry 4 at x = 144 finds entries 5 and 6 at 0 and 36,
                // and takes 6.
                if (next == at || dy < bestRow || (dy == bestRow && dx < bestDx)) {
                    next = int(i);
                    bestRow = dy;
                    bestDx = dx;
                }
            }
            break;
        }
        default:
            return false;
        }
    }
    if (next < 0) return false;
    SetHot(layout.items[size_t(next)].pos);
    return true;
}

// ---------------------------------------------------------------------------
// Painting

void CQelGroupPickCtrl::DirectDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state)
{
    OnDrawItem(ctx, rect, group, item, state);
}

// Paint and DirectDrawItem both draw through here, so a change to the drawing reaches both.
void CQelGroupPickCtrl::OnDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state)
{
    DefaultDrawItem(ctx, rect, group, item, state);
}

// Hot outranks checked for the face, and a disabled entry gets neither. A negative image number
// stands for the entry's own index, so entry 3 shows image 3.
void CQelGroupPickCtrl::DefaultDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const CGPItem* entry = GetItem(group, item);
    if (!entry) return;
    const bool disabled = (state & QEL_SKIN_DISABLED) || IsDisabled();
    COLORREF face = skin.GetColor(kSkinFieldFace);
    if (!disabled && (state & QEL_SKIN_HOT))
        face = skin.GetColor(kSkinHotFace);
    else if (!disabled && (state & (QEL_SKIN_CHECKED | QEL_SKIN_PRESSED)))
        face = skin.GetColor(kSkinCheckedFace);
    ctx.FillRect(rect, face);
    ctx.FrameRect(rect,
                  skin.GetColor((state & (QEL_SKIN_HOT | QEL_SKIN_CHECKED)) && !disabled ? kSkinHotBorder
                                                                                         : kSkinFieldBorder));
    // An entry of a group with an image list shows its image.
    if (const CQelImageList* list = GetGroupImageList(group))
        if (list->Draw(ctx, entry->image >= 0 ? entry->image : item, rect, disabled)) return;
    // Reached when the group has no image list or its Draw reports false. An entry without text
    // shows the last digit of its id: 137 gives #7.
    const std::u16string text =
        entry->text.empty() ? std::u16string(u"#") + char16_t(u'0' + (entry->id % 10)) : entry->text;
    ctx.DrawText(text.c_str(), rect, QEL_FONT_BAR,
                 QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX | QEL_DT_END_ELLIPSIS,
                 skin.GetColor(disabled ? kSkinDisabledText : kSkinText));
}

void CQelGroupPickCtrl::Paint(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const Layout layout = ComputeLayout();
    if (m_visibleTitle && m_titleHeight > 0) {
        const RECT r = GroupOffset(RECT{0, 0, int(m_client.cx), m_titleHeight}, m_origin);
        ctx.FillRect(r, skin.GetColor(kSkinTitleFace));
        ctx.DrawText(m_title.c_str(), RECT{r.left + 6, r.top, r.right, r.bottom}, QEL_FONT_BOLD,
                     QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX, skin.GetColor(kSkinText));
    }
    for (const auto& [group, rect] : layout.titles) {
        const RECT r = GroupOffset(rect, m_origin);
        ctx.FillRect(r, skin.GetColor(kSkinBarFace));
        int textLeft = r.left + 6;
        if (m_foldGroups) {
            skin.DrawGlyph(ctx, RECT{r.left + 2, r.top, r.left + 2 + kFoldGlyph, r.bottom},
                           IsFoldGroup(group) ? kSkinGlyphPlus : kSkinGlyphMinus, 0);
            // Leaves room for the fold glyph: text starts 22 in from the left instead of 6.
            textLeft = r.left + kFoldGlyph + 6;
        }
        ctx.DrawText(GetGroupTitleText(group), RECT{textLeft, r.top, r.right, r.bottom}, QEL_FONT_BAR,
                     QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX, skin.GetColor(kSkinText));
        ctx.Line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, skin.GetColor(kSkinSeparator));
    }
    const RECT grip = GetGripRect();
    const int itemsBottom = m_resizeArea ? int(grip.top) : int(m_client.cy);
    for (const Placed& placed : layout.items) {
        // Skips entries that start at or below the grip or the bottom edge. One that starts above
        // is drawn whole, which is why the grip strip is painted after the entries.
        if (placed.rect.top >= itemsBottom) continue;
        DWORD state = 0;
        if (placed.pos == m_hot) state |= QEL_SKIN_HOT;
        if (placed.pos == m_sel) state |= QEL_SKIN_CHECKED;
        if (IsDisabled()) state |= QEL_SKIN_DISABLED;
        OnDrawItem(ctx, GroupOffset(placed.rect, m_origin), placed.pos.group, placed.pos.item, state);
    }
    if (m_resizeArea && grip.bottom > grip.top) {
        // The grip strip: the bar's face with the size grip at its right end.
        const RECT strip = GroupOffset(grip, m_origin);
        ctx.FillRect(strip, skin.GetColor(kSkinBarFace));
        ctx.Line(strip.left, strip.top, strip.right - 1, strip.top, skin.GetColor(kSkinSeparator));
        // The grip is a square as wide as the strip is high. The last argument is 1 in the mode
        // where dragging changes only the height.
        skin.DrawPart(ctx, kSkinPartSizeGrip,
                      RECT{strip.right - kGripHeight, strip.top, strip.right, strip.bottom},
                      m_resizeArea == 5 ? 1 : 0);
    }
}
