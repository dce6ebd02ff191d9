// The open pop-up's content: its layout in a column or a grid, its painting
// and its scrolling when it is taller than its window.
#include "frame/menus/popupitem.h"

#include "frame/menus/popupitemimpl.h"
#include "frame/menus/popupowner.h"
#include "frame/menus/popupwnd.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"

#include <algorithm>

using namespace QelPopupItemImpl;

// ---------------------------------------------------------------------------
// Layout

int CQelPopupItem::GetItemsPerRow() const
{
    const QelCtrlItemDesc* desc = GetDesc();
    // The high 16 bits hold the count: 0x00030002 means three items per row of submenu 2. Zero, or
    // no record, means a single column.
    return desc ? int(desc->param[3] >> 16) : 0;
}

SIZE CQelPopupItem::GetContentSize()
{
    // The size includes the margins on all four sides, and asking for it may move the children,
    // because a stale layout is redone here.
    if (!m_layoutValid) LayoutPopupContent();
    return SIZE{m_contentWidth, m_contentHeight};
}

void CQelPopupItem::SetLayoutDirty(bool dirty)
{
    // Passing false only marks the present layout as good; it measures nothing.
    m_layoutValid = !dirty;
    if (dirty)
        for (CQelFrameCtrlItem* child : GetDisplayList())
            child->SetSizeValid(false);
}

// Works in two passes: the first finds the inner width, the second places each child, because
// separators and column entries span the full width and so need it beforehand. Rectangles are in
// pop-up window coordinates, without any scroll offset.
void CQelPopupItem::LayoutPopupContent()
{
    if (m_layoutValid) return;
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const SIZE extra = GetContentExtent();
    const RECT margin = GetPopupMargins();
    m_contentWidth = 0;
    m_contentHeight = 0;
    // An empty pop-up still gets a usable size, 150 pixels wide inside the margins. m_layoutValid
    // stays false on this path, so the next request measures again.
    if (list.empty() && extra.cx == 0 && extra.cy == 0) {
        m_contentWidth = 150 + margin.left + margin.right;
        m_contentHeight = PopupMetric(0x1000A) + margin.top + margin.bottom;
        return;
    }
    const int perRow = GetItemsPerRow();
    const auto breaksRow = [](CQelFrameCtrlItem* c) {
        return IsSeparator(c) || c->GetItemType() == kTearOffType;
    };
    int width = 0;
    if (perRow < 1) {
        for (CQelFrameCtrlItem* child : list)
            if (child->IsMenuMode()) width = std::max<int>(width, QelMeasureMenuEntry(child).cx);
    } else {
        int row = 0, inRow = 0;
        for (CQelFrameCtrlItem* child : list) {
            if (!child->IsMenuMode()) continue;
            // A separator or tear-off entry ends the current row, even a part-filled one, and does
            // not count toward the items per row.
            if (breaksRow(child)) {
                width = std::max(width, row);
                row = inRow = 0;
                continue;
            }
            row += child->CalcMenuItemSize().cx;
            if (++inRow == perRow) {
                width = std::max(width, row);
                row = inRow = 0;
            }
        }
        // Takes in a last row that was not filled. With three per row and five items 20 wide, the
        // rows measure 60 and 40, so the width is 60.
        width = std::max(width, row);
    }
    // Still the inner width: the rectangles below rely on that, so the margins may be added only
    // after the placing loops.
    m_contentWidth = std::max<int>(width, extra.cx);
    m_contentHeight = extra.cy;
    int y = margin.top + extra.cy;
    if (perRow < 1) {
        for (CQelFrameCtrlItem* child : list) {
            const int height = QelMeasureMenuEntry(child).cy;
            child->SetItemRect(RECT{margin.left, y, margin.left + m_contentWidth, y + height});
            y += height;
            m_contentHeight += height;
        }
    } else {
        int x = 0, inRow = 0, tallest = 0, bottom = y;
        for (CQelFrameCtrlItem* child : list) {
            const SIZE size = child->CalcMenuItemSize();
            if (breaksRow(child)) {
                // A full row has already moved y down when it closed; only a part-filled one still
                // has to be stepped over.
                if (inRow) y += tallest;
                child->SetItemRect(RECT{margin.left, y, margin.left + m_contentWidth, y + size.cy});
                y += std::max<int>(size.cy, 0);
                bottom = std::max<int>(bottom, y);
                x = inRow = tallest = 0;
                continue;
            }
            child->SetItemRect(RECT{margin.left + x, y, margin.left + x + size.cx, y + size.cy});
            // y does not move past a part-filled last row, so bottom records the lowest edge
            // reached. Five items 16 high, three per row, from y = 5 fill 5 to 21 and 21 to 37,
            // which gives a height of 37 - 5 = 32.
            bottom = std::max<int>(bottom, y + size.cy);
            x += size.cx;
            tallest = std::max<int>(tallest, size.cy);
            if (++inRow == perRow) {
                y += tallest;
                x = inRow = tallest = 0;
            }
        }
        // Replaces the height set above instead of adding to it: y started below extra.cy, so
        // bottom already includes that room.
        m_contentHeight = bottom - margin.top;
    }
    m_contentHeight += margin.top + margin.bottom;
    m_contentWidth += margin.left + margin.right;
    m_layoutValid = true;
}

CQelFrameCtrlItem* CQelPopupItem::FindChildAtPoint(POINT point)
{
    // Scrolling moves the children's rectangles themselves, so the point is tested as it is, with
    // no offset added.
    for (CQelFrameCtrlItem* child : GetDisplayList())
        if (child->HitTest(point)) return child;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Painting

void CQelPopupItem::DrawContent(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    if (list.empty() && GetItemType() == QEL_ITEM_POPUP) {
        HWND window = GetPopupWindow();
        RECT client{};
        if (window) client = QelGetClientRect(window);
        client.left += GetPopupMargins().left + 8;
        ctx.DrawText(u"<< Empty >>", client, QEL_FONT_BAR,
                     QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_NOPREFIX, skin.GetColor(kSkinDisabledText));
        // Drawn here too, since a drag over an empty menu also leaves an insertion mark.
        DrawDropTarget(ctx);
        return;
    }
    const bool column = GetItemsPerRow() < 1;
    for (CQelFrameCtrlItem* child : list) {
        // In a column, entries in menu mode share one common look; grid items, and children not in
        // menu mode, draw themselves.
        if (column && child->IsMenuMode())
            QelDrawMenuEntry(ctx, child);
        else
            child->Draw(ctx);
    }
    // Painted after the entries because the buttons lie over the top and bottom of the list, where
    // entries keep their full rectangles.
    for (const ScrollButton* button : {m_downScroll.get(), m_upScroll.get()}) {
        if (!button || !button->visible) continue;
        ctx.FillRect(button->rect, skin.GetColor(button->hot ? kSkinHotFace : kSkinBarFace));
        const LONG cx = (button->rect.left + button->rect.right) / 2;
        const LONG cy = (button->rect.top + button->rect.bottom) / 2;
        const POINT up[3] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}};
        const POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
        ctx.FillPolygon(button->kind ? down : up, 3, skin.GetColor(kSkinText));
    }
    DrawContentObject(ctx);
    DrawDropTarget(ctx);
}

void CQelPopupItem::DrawDropTarget(CHDrawCtx& ctx)
{
    if (!m_popup) return;
    const COLORREF color = QelGetSkinManager().GetColor(kSkinPressedFace);
    if (m_dropTargetChild) {
        // The frame is inset by two pixels so that it stays inside the entry's own rectangle.
        RECT r = m_dropTargetChild->GetItemRect();
        r.left += 2, r.top += 2, r.right -= 2, r.bottom -= 2;
        ctx.FrameRect(r, color, 2);
    }
    if (m_dropMark.containerKind != 1) return;
    // A bar two pixels thick with short ticks at both ends, along the top
    // or the bottom of the place.
    const RECT mark = GetDropMarkRect(m_dropMarkTarget, m_dropMark.before);
    const int left = mark.left, right = mark.right, y0 = mark.top;
    for (int i = 0; i < 2; ++i) {
        // The first turn draws the bar at y0 + 2 with ticks from y0 to y0 + 5, the second at y0 +
        // 3 with ticks from y0 + 1 to y0 + 4, so the ticks taper and stay within the strip that
        // GetDropMarkRect gives.
        ctx.Line(left, y0 + 2 + i, right - 1, y0 + 2 + i, color);
        ctx.Line(left + i, y0 + i, left + i, y0 + 5 - i, color);
        ctx.Line(right - 1 - i, y0 + i, right - 1 - i, y0 + 5 - i, color);
    }
}

RECT CQelPopupItem::GetDropMarkRect(const RECT& target, bool upper)
{
    // Drawing and invalidating both use this strip, so they must agree on its six pixels. For a
    // target from 40 to 62, the upper mark covers 40 to 46 and the lower one 56 to 62.
    const LONG y0 = upper ? target.top : target.bottom - 6;
    return RECT{target.left, y0, target.right, y0 + 6};
}

void CQelPopupItem::ClearDropMark()
{
    if (m_dropMark.containerKind != 1) return;
    // The old strip depends on m_dropMark.before, so it has to be worked out before the mark is
    // reset.
    const RECT old = GetDropMarkRect(m_dropMarkTarget, m_dropMark.before);
    m_dropMark = QelDropPosition{};
    InvalidatePopup(&old);
}

bool CQelPopupItem::HitTestDropPosition(POINT screen, QelDropPosition& drop)
{
    HWND window = GetPopupWindow();
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return false;
    // Children's rectangles count from the pop-up window's corner, so the screen point is brought
    // to the same origin.
    const POINT point{screen.x - origin.left, screen.y - origin.top};
    QelDropPosition found;
    found.containerKind = 1;
    found.bar = FindOwnerBar();
    found.menu = this;
    RECT target{};
    if (!m_children.empty()) {
        for (const ChildPtr& child : m_children)
            if (child->HitTest(point)) {
                found.target = child.get();
                break;
            }
        if (!found.target) return false;
        target = found.target->GetItemRect();
        // This is the place of the entry under the point in m_children, not the insertion slot;
        // before tells on which side of it the drop goes.
        found.index = IndexOfChild(found.target);
        // For an entry from 40 to 62 the half height is 11, so y = 50 counts as before it and y =
        // 51 as after it.
        found.before = point.y - target.top < (target.bottom - target.top) / 2;
    } else {
        // An empty menu takes the item as its first entry anywhere.
        found.index = 0;
        found.before = true;
        target = QelGetClientRect(window);
    }
    // The mark of another place goes.
    if (m_dropMark.containerKind == 1 &&
        (m_dropMark.target != found.target || m_dropMark.before != found.before))
        ClearDropMark();
    // A submenu entry opens its menu, so that the drag can go on into it
    // (not the entry picked, which is the one being dragged).
    CQelPopupItem* submenu = QelAsPopupItem(found.target);
    // A submenu that is already open is left alone, so moving over its entry does not close and
    // reopen it.
    if (submenu && found.target != m_dropTargetChild && IsSubmenuType(found.target) && !submenu->GetPopup() &&
        !found.target->IsDisabled()) {
        IQelPopupOwner* owner = GetPopupOwner(m_host);
        // Other open submenus go first, then the new one opens with no entry selected.
        CloseChildPopups(true);
        submenu->OpenFromPoint(owner ? owner->GetHost() : m_host, QEL_POPUP_NO_SELECTION);
    }
    // The mark and its target rectangle must change together, and only after the old mark was
    // cleared, because ClearDropMark finds the strip to repaint from both.
    m_dropMark = found;
    m_dropMarkTarget = target;
    const RECT mark = GetDropMarkRect(target, found.before);
    InvalidatePopup(&mark);
    drop = found;
    return true;
}

void CQelPopupItem::EndDropTarget()
{
    ClearDropMark();
    // The mark goes in either case, but the frame site is told only when an entry was really
    // picked.
    if (!m_dropTargetChild) return;
    if (m_popup) m_dropTargetChild->Invalidate();
    m_dropTargetChild = nullptr;
    if (IQelFrameSite* site = m_host ? m_host->GetFrameSite() : nullptr) site->SetCustomizeSelection(nullptr);
}

// ---------------------------------------------------------------------------
// Scrolling

void CQelPopupItem::MoveDisplayed(int dy)
{
    // Keeps each displayed rectangle at its laid-out top minus m_scrollOffset. Callers pass the
    // old offset minus the new one, and repainting is left to them.
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        RECT r = child->GetItemRect();
        r.top += dy;
        r.bottom += dy;
        child->SetItemRect(r);
    }
}

void CQelPopupItem::InvalidatePopup(const RECT* rect)
{
    // A null rectangle repaints the whole client area; FALSE leaves the background unerased.
    if (HWND window = GetPopupWindow()) InvalidateRect(window, rect, FALSE);
}

// Answers true only when the list is taller than the window and scrolling was set up. The starting
// offsets assume that the children stand where the layout placed them.
bool CQelPopupItem::SetupScrolling()
{
    HWND window = GetPopupWindow();
    if (!window || m_children.empty()) return false;
    // The buttons are at least 12 pixels high, however small the skin's metric is.
    const int h = std::max(PopupMetric(20), 12);
    RECT screen{};
    screen = QelWindowScreenRect(window);
    const int width = int(screen.right - screen.left);
    const int height = int(screen.bottom - screen.top);
    const SIZE content = GetContentSize();
    // Everything fits, so scrolling is turned off in full; buttons made for an earlier, longer
    // list are kept but hidden.
    if (height >= content.cy) {
        if (m_upScroll) m_upScroll->visible = false;
        if (m_downScroll) m_downScroll->visible = false;
        m_scrollRange = m_scrollOffset = 0;
        m_popup->SetScrollTimer(false);
        return false;
    }
    if (!m_downScroll) {
        m_downScroll = std::make_unique<ScrollButton>();
        m_downScroll->kind = 1;
    }
    if (!m_upScroll) m_upScroll = std::make_unique<ScrollButton>();
    // The range is the part that does not fit: content 1500 high in a window of 600 gives offsets
    // from 0 to 900.
    m_scrollRange = content.cy - height;
    m_upScroll->rect = RECT{0, 0, width, h};
    m_downScroll->rect = RECT{0, height - h, width, height};
    // A pop-up pushed against the top of the screen opens at the end of
    // its list; any other at its start.
    if (screen.top != QelPopupWorkArea(POINT{screen.left, screen.top}).top) {
        m_scrollOffset = 0;
        m_upScroll->visible = false;
        m_downScroll->visible = true;
    } else {
        m_scrollOffset = m_scrollRange;
        m_upScroll->visible = true;
        m_downScroll->visible = false;
        // Shifts the list up by the whole range, so that its end meets the bottom of the window.
        MoveDisplayed(-m_scrollRange);
    }
    // The ticked entry (the current slide of a long slide list) opens in
    // view, in the middle of the list where it can.
    for (CQelFrameCtrlItem* child : GetDisplayList()) {
        if (!child->IsChecked()) continue;
        const RECT r = child->GetItemRect();
        // Already clear of both button strips, so the starting position stands. Only the first
        // ticked entry is considered.
        if (r.top >= h && r.bottom <= height - h) break;
        // Adding the offset back gives the laid-out top, whatever start was chosen above.
        const int top = int(r.top) + m_scrollOffset;
        // Centres the entry within the limits of the range. With a window of 600, a range of 900
        // and an entry 20 high at 700, wanted is 700 - 290 = 410 and the entry shows at 290; one
        // at 100 would give -190 and is held at 0.
        const int wanted = std::clamp(top - (height - int(r.bottom - r.top)) / 2, 0, m_scrollRange);
        MoveDisplayed(m_scrollOffset - wanted);
        m_scrollOffset = wanted;
        // At either end of the range the button pointing further that way is hidden, as there is
        // nothing left to reach.
        m_upScroll->visible = wanted > 0;
        m_downScroll->visible = wanted < m_scrollRange;
        break;
    }
    m_popup->SetScrollTimer(true);
    return true;
}

// Each call with the point on a visible button scrolls by one small step, so steady scrolling
// needs repeated calls. True means that the point was on a button, even if the list could not
// move.
bool CQelPopupItem::OnScrollPoint(POINT point)
{
    if (!GetPopupWindow()) return false;
    for (ScrollButton* button : {m_downScroll.get(), m_upScroll.get()}) {
        if (!button) continue;
        const bool inside = button->visible && PointInItemRect(button->rect, point);
        if (inside) {
            button->hot = true;
            // Submenus are closed before the entries they belong to move.
            CloseChildPopups(false);
            const bool scrolled = button->kind ? ScrollDown(kScrollTimerStep) : ScrollUp(kScrollTimerStep);
            InvalidatePopup(scrolled ? nullptr : &button->rect);
            return true;
        }
        // Also catches a button hidden on reaching the end of the list: inside is then false, so
        // its hot state goes on the next call.
        if (button->hot) {
            button->hot = false;
            InvalidatePopup(&button->rect);
        }
    }
    return false;
}

bool CQelPopupItem::ScrollUp(int step)
{
    if (!m_popup || GetDisplayList().empty() || m_scrollOffset <= 0) return false;
    const int before = m_scrollOffset;
    // The step is cut at the start of the list, and the entries move by the distance really
    // covered: from offset 1 with a step of 2 they move down by 1. Using step itself would make
    // rectangles and offset drift apart.
    m_scrollOffset = std::max(0, m_scrollOffset - step);
    if (m_scrollOffset == 0 && m_upScroll) m_upScroll->visible = false;
    MoveDisplayed(before - m_scrollOffset);
    // Having moved up, there is content below again, so the other button has to come back.
    if (m_downScroll) m_downScroll->visible = true;
    return true;
}

bool CQelPopupItem::ScrollDown(int step)
{
    if (!m_popup || GetDisplayList().empty() || m_scrollOffset >= m_scrollRange) return false;
    const int before = m_scrollOffset;
    m_scrollOffset = std::min(m_scrollRange, m_scrollOffset + step);
    if (m_scrollOffset == m_scrollRange && m_downScroll) m_downScroll->visible = false;
    // The difference is negative here, which moves the entries up; near the end it is shorter than
    // step, as in 299 to 300 for a range of 300.
    MoveDisplayed(before - m_scrollOffset);
    if (m_upScroll) m_upScroll->visible = true;
    return true;
}
