/*
 * Runs the window of one open pop-up for its content item. Create binds window and item to each
 * other; RuzuAt then measures the content, fits the rectangle to a monitor's work area, shows the
 * window and reports it to the owner. Messages come in through WindowProc: pointer input goes by
 * way of OnMouse to the content, while two timers drive submenu opening and scrolling. RuzuAt
 * leaves behind the placement flags Resize needs and the edge flags Paint needs. Closing ends in
 * WM_DESTROY, which unbinds the content before the owner hears of it, and OnFinalMessage reports
 * last that the window is gone.
 */
#include "frame/menus/popupwnd.h"

#include "frame/menus/dropdownitems.h"
#include "frame/menus/popupaccessible.h"

#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelPopupWndImpl {

constexpr UINT_PTR kSubmenuTimer = 111;
constexpr UINT_PTR kScrollTimer = 1001;
constexpr UINT kScrollPeriod = 10;

void OffsetPopupRect(RECT* r, LONG dx, LONG dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// Carried through the enumeration as its LPARAM. The rectangle found counts only when hit is set,
// and first only when any is set.
struct WorkAreaSearch
{
    POINT point{};
    RECT found{};
    RECT first{};
    bool hit = false;
    bool any = false;
};

// Returning FALSE ends the enumeration at the monitor that holds the point. A monitor whose data
// cannot be read is passed over and the search goes on.
BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* search = reinterpret_cast<WorkAreaSearch*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(MONITORINFO);
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    if (!search->any) {
        search->first = info.rcWork;
        search->any = true;
    }
    const RECT& m = info.rcMonitor;
    // Right and bottom edges are exclusive, so neighbours do not both claim a point: with monitors
    // at 0..1920 and 1920..3840, x = 1920 belongs to the second. The test uses the full monitor,
    // so a point on the taskbar still finds its own monitor's work area.
    if (search->point.x >= m.left && search->point.x < m.right && search->point.y >= m.top &&
        search->point.y < m.bottom) {
        search->found = info.rcWork;
        search->hit = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace QelPopupWndImpl

using namespace QelPopupWndImpl;

// Falls back in steps: the monitor holding the point, then the first one enumerated, then the
// platform helper if the enumeration yielded none.
RECT QelPopupWorkArea(POINT screen)
{
    WorkAreaSearch search;
    search.point = screen;
    (void)EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, LPARAM(&search));
    if (search.hit) return search.found;
    if (search.any) return search.first;
    return QelMonitorAreaFromPoint(int(screen.x), int(screen.y));
}

// Cuts the size to the work area first, then tries the other side of the anchor, and slides the
// rectangle only if that side lacks room. The flags report flips, not slides; the flags pointer
// may be null.
RECT QelFitPopupRect(const RECT& popup, const RECT& anchor, const RECT& work, bool below, DWORD* flags)
{
    DWORD placed = 0;
    const LONG width = std::min<LONG>(popup.right - popup.left, work.right - work.left);
    const LONG height = std::min<LONG>(popup.bottom - popup.top, work.bottom - work.top);
    RECT r{popup.left, popup.top, popup.left + width, popup.top + height};
    if (below) {
        // With a work area of 0..1000, an anchor at 900..920 and a height of 200, the bottom would
        // be 1120; 900 - 200 = 700 fits, so the pop-up takes 700..900. At height 950 there is no
        // room above either, so it does not flip and the final correction slides it to 50..1000,
        // over the anchor.
        if (r.bottom > work.bottom && anchor.top - height >= work.top) {
            r.top = anchor.top - height;
            r.bottom = anchor.top;
            placed |= QEL_POPUP_FLIPPED_UP;
        }
        if (r.right > work.right) {
            r.left = work.right - width;
            r.right = work.right;
        }
    } else {
        if (r.right > work.right && anchor.left - width >= work.left) {
            r.right = anchor.left;
            r.left = anchor.left - width;
            placed |= QEL_POPUP_FLIPPED_LEFT;
        }
        if (r.bottom > work.bottom) {
            r.top = work.bottom - height;
            r.bottom = work.bottom;
        }
    }
    // Never outside the work area.
    if (r.right > work.right) OffsetPopupRect(&r, work.right - r.right, 0);
    // Since the size was cut to the work area, moving one edge inside cannot push the opposite
    // edge out.
    if (r.left < work.left) OffsetPopupRect(&r, work.left - r.left, 0);
    if (r.bottom > work.bottom) OffsetPopupRect(&r, 0, work.bottom - r.bottom);
    if (r.top < work.top) OffsetPopupRect(&r, 0, work.top - r.top);
    if (flags) *flags = placed;
    return r;
}

// Finds the side on which the pop-up exactly touches its button and moves the pop-up one pixel
// over it, so their borders share a line: anchor right 100 and popup left 100 give popup left 99.
// The bit returned names the pop-up's own side (left, right, top, bottom in the order tested) that
// QelDrawPopupFrame leaves open. A pop-up that was slid off the anchor's edge gets 0.
DWORD QelComputeEdgeFlags(RECT& popup, const RECT& anchor)
{
    const bool overlapV = popup.top < anchor.bottom && anchor.top < popup.bottom;
    const bool overlapH = popup.left < anchor.right && anchor.left < popup.right;
    if (popup.left == anchor.right && overlapV) {
        OffsetPopupRect(&popup, -1, 0);
        return 0x4000000;
    }
    if (popup.right == anchor.left && overlapV) {
        OffsetPopupRect(&popup, 1, 0);
        return 0x1000000;
    }
    if (popup.top == anchor.bottom && overlapH) {
        OffsetPopupRect(&popup, 0, -1);
        return 0x8000000;
    }
    if (popup.bottom == anchor.top && overlapH) {
        OffsetPopupRect(&popup, 0, 1);
        return 0x2000000;
    }
    return 0;
}

CQelFramePopupWnd::CQelFramePopupWnd(CQelPopupItem* content, CQelPopupHost* owner)
    : m_content(content), m_owner(owner)
{}

CQelFramePopupWnd::~CQelFramePopupWnd()
{
    // Both timers hold this object as their context, so they must stop before it goes.
    m_submenuTimer.Stop();
    m_scrollTimer.Stop();
    if (m_content && m_content->GetPopup() == this) m_content->SetPopup(nullptr);
    if (m_window) {
        // The window procedure is taken off first, so that the messages of DestroyWindow do not
        // run WindowProc on an object being destroyed.
        QelSetWindowProc(m_window, nullptr);
        DestroyWindow(m_window);
    }
}

bool CQelFramePopupWnd::Create(HWND parent, bool framed)
{
    m_parent = parent;
    m_framed = framed;
    QelWindowCreate create;
    create.className = u"QelFramePopupWnd";
    // The menu's own name is set each time it opens (see MenuTitle).
    create.title = u"";
    // A framed one is a window of the window system with its caption.
    create.style = framed ? DWORD(WS_CAPTION) : DWORD(WS_POPUP);
    // A placeholder size; RuzuAt sets the real rectangle before showing the window.
    create.rect = RECT{0, 0, 100, 100};
    create.proc = this;
    create.menuPopup = !framed;
    m_window = QelCreateWindow(create);
    if (!m_window) return false;
    m_submenuDelay = QelGetMenuShowDelay();
    // Bound only once the window exists, so a failed creation leaves the item without a pop-up.
    if (m_content) m_content->SetPopup(this);
    return true;
}

void CQelFramePopupWnd::SetContent(CQelPopupItem* item)
{
    m_content = item;
    if (item) item->SetPopup(this);
}

// Trimming follows the mnemonic clean-up because that can leave blanks at the ends. A text with
// nothing left, or no text, gives the general menu name.
CQelStringW CQelFramePopupWnd::MenuTitle() const
{
    CQelStringW title;
    if (const WCHAR* text = m_content ? m_content->GetText() : nullptr) {
        title = text;
        BlankMnemonicParentheses(title);
        StripMnemonicMarks(title);
        title.TrimLeft();
        title.TrimRight();
    }
    if (title.IsEmpty()) title = QelLoadAccText(QelAccText::Menu);
    return title;
}

// The item's rectangle is relative to its owner window and is shifted by that window's screen
// origin. Without an owner window, or when its position cannot be read, the rectangle is returned
// unshifted.
RECT CQelFramePopupWnd::AnchorRect()
{
    RECT anchor = m_content ? m_content->GetItemRect() : RECT{};
    HWND owner = m_content ? m_content->GetOwnerWindow() : nullptr;
    RECT origin{};
    if (owner && QelGetWindowScreenRect(owner, &origin)) OffsetPopupRect(&anchor, origin.left, origin.top);
    return anchor;
}

void CQelFramePopupWnd::RuzuAt(const POINT* screen, bool activate)
{
    (void)activate;
    if (!m_content || !m_window) return;
    // The content must sit in this window with a fresh display list and a dirty layout before its
    // size is asked for, or the size could come from an earlier layout.
    m_content->PlaceContent(m_window);
    m_content->ReparentChildren();
    m_content->RebuildDisplayList();
    m_content->SetLayoutDirty(true);
    const SIZE size = m_content->GetContentSize();
    // A point becomes a one-pixel anchor, so the fitting below can flip around it as around a
    // button.
    RECT anchor = screen ? RECT{screen->x, screen->y, screen->x + 1, screen->y + 1} : AnchorRect();
    bool below = true;
    // Picks the side to open on. An item directly on a bar drops below a horizontal one and beside
    // a vertical one; an item with a parent opens beside it unless the parent's type is 41. The
    // style bit 0x40000 forces the side. Off a bar, only menu mode opens sideways.
    if (IQelFrameBar* bar = m_content->GetOwnerBar()) {
        CQelFrameCtrlItem* parent = m_content->GetParentItem();
        below = parent ? parent->GetItemType() == 41 : bar->IsHorizontal();
        if (bar->GetBarStyle() & 0x40000) below = false;
    } else {
        below = !m_content->IsMenuMode();
    }
    // An empty anchor would fail the strict overlap tests in QelComputeEdgeFlags. It grows to the
    // left and upwards, so the right and bottom edges the pop-up is placed against stay put.
    if (anchor.right == anchor.left) --anchor.left;
    if (anchor.bottom == anchor.top) --anchor.top;
    RECT r{};
    const RECT& exclude = m_content->GetBottomAlignedExclusion();
    const bool bottomAligned = screen && exclude.right > exclude.left && exclude.bottom > exclude.top;
    if (bottomAligned) {
        // Bottom-aligned at the point, off the exclusion rectangle: above
        // it, or below it when the work area has no room above.
        const RECT work = QelPopupWorkArea(*screen);
        const LONG height = std::min<LONG>(size.cy, work.bottom - work.top);
        const LONG width = std::min<LONG>(size.cx, work.right - work.left);
        // With a work area of 0..1000, the point at y = 200, the exclusion at 180..220 and a
        // height of 300, bottom starts at 180; 180 - 300 is above the work area and 220 + 300
        // fits, so bottom becomes 520 and the pop-up takes 220..520. If neither side has room it
        // stays above and is pushed down to the top of the work area.
        LONG bottom = std::min<LONG>(screen->y, exclude.top);
        if (bottom - height < work.top && exclude.bottom + height <= work.bottom)
            bottom = exclude.bottom + height;
        r = RECT{screen->x, bottom - height, screen->x + width, bottom};
        if (r.right > work.right) OffsetPopupRect(&r, work.right - r.right, 0);
        if (r.left < work.left) OffsetPopupRect(&r, work.left - r.left, 0);
        if (r.top < work.top) OffsetPopupRect(&r, 0, work.top - r.top);
        // Resize reads this to know which edge to hold: the top when the pop-up lies below the
        // exclusion, otherwise the bottom.
        m_placement = r.top >= exclude.bottom ? 0 : QEL_POPUP_FLIPPED_UP;
    } else if (screen) {
        r = RECT{screen->x, screen->y, screen->x + size.cx, screen->y + size.cy};
    } else if (below) {
        r = RECT{anchor.left, anchor.bottom, anchor.left + size.cx, anchor.bottom + size.cy};
    } else {
        r = RECT{anchor.right, anchor.top, anchor.right + size.cx, anchor.top + size.cy};
    }
    if (!bottomAligned) {
        // The monitor is chosen by the pop-up's intended corner, not by the anchor.
        const RECT work = QelPopupWorkArea(POINT{r.left, r.top});
        r = QelFitPopupRect(r, anchor, work, below, &m_placement);
    }
    // Only a drop-down standing at its own button merges with it. This must follow the fitting,
    // which decides whether the two touch, and precede the window placement, since it may move r
    // by a pixel.
    m_edgeFlags = 0;
    if (!screen && !m_content->IsTopLevel() && m_content->GetItemType() == QEL_ITEM_POPUP &&
        !m_content->IsMenuStyle())
        m_edgeFlags = QelComputeEdgeFlags(r, anchor);
    InvalidateRect(m_window, nullptr, FALSE);
    // The window system and screen readers know an open menu by its name.
    if (!m_framed) SetWindowTextW(m_window, MenuTitle().GetString());
    QelSetWindowScreenRect(m_window, r);
    ShowWindow(m_window, SW_SHOW);
    if (m_owner) m_owner->OnPopupOpened(this);
    // The item tells its owner that it opened, unless the frame customises
    // without Alt held (a drag of the entries, not a menu in use).
    IQelFrameBarManager* host = m_owner ? m_owner->GetHost() : nullptr;
    IQelFrameSite* site = host ? host->GetFrameSite() : nullptr;
    if (!(site && site->IsCustomizing()) || (GetKeyState(VK_MENU) & 0x8000)) m_content->NotifyOwner(site);
    // Runs after the window has its final rectangle, as in Resize, because the fitting may have
    // made it smaller than the content.
    m_content->SetupScrolling();
}

void CQelFramePopupWnd::Resize()
{
    if (!m_content || !m_window) return;
    RECT old{};
    old = QelWindowScreenRect(m_window);
    m_content->SetLayoutDirty(true);
    const SIZE size = m_content->GetContentSize();
    RECT r = old;
    // The edge next to the anchor stays: a pop-up flipped up at 700..900 whose content grows to
    // 250 becomes 650..900. The two directions are decided separately.
    if (m_placement & QEL_POPUP_FLIPPED_LEFT)
        r.left = r.right - size.cx;
    else
        r.right = r.left + size.cx;
    if (m_placement & QEL_POPUP_FLIPPED_UP)
        r.top = r.bottom - size.cy;
    else
        r.bottom = r.top + size.cy;
    QelSetWindowScreenRect(m_window, r);
    m_content->SetupScrolling();
    InvalidateRect(m_window, nullptr, FALSE);
}

void CQelFramePopupWnd::Close(bool notifyContent)
{
    // Hiding, the content's callbacks and DestroyWindow can all lead back here; the flag lets the
    // work run once and is not cleared again.
    if (m_closing) return;
    m_closing = true;
    m_submenuTimer.Stop();
    m_scrollTimer.Stop();
    // Hiding while m_content is still set lets WM_SHOWWINDOW tell the content that the pointer
    // left.
    if (m_window) ShowWindow(m_window, SW_HIDE);
    if (CQelPopupItem* content = m_content) {
        if (notifyContent) content->SetHot(false, true);
        content->SetPressed(false, true);
        content->SetDroppedDown(false, true);
        // An item without a parent releases its content here, which clears its pop-up pointer;
        // ClosePopup checks that pointer afterwards so as not to release twice.
        if (!content->GetParentItem()) content->DetachPopup();
    }
    if (m_window) DestroyWindow(m_window);
}

void CQelFramePopupWnd::StartSubmenuTimer(CQelFrameCtrlItem* item)
{
    // With a submenu open, the running timer is kept, so moving over other entries does not keep
    // postponing the tick; OnSubmenuTimer then looks up the hot entry itself. In other cases the
    // delay starts anew for this item.
    if (m_submenuTimer.IsRunning() && m_content && m_content->FindDroppedChild()) return;
    m_submenuTimer.Stop();
    m_hoverItem = item;
    m_submenuTimer.Start(kSubmenuTimer, m_submenuDelay, SubmenuTick, this);
}

void CQelFramePopupWnd::StopSubmenuTimer()
{
    m_submenuTimer.Stop();
    m_hoverItem = nullptr;
}

// The pointer also leaves when it enters a submenu's window, so the entry whose submenu is open
// gets the highlight back while another hot entry loses it.
void CQelFramePopupWnd::OnMouseLeft()
{
    if (!m_content) return;
    CQelFrameCtrlItem* hot = m_content->GetHotChild();
    CQelPopupItem* dropped = m_content->FindDroppedChild();
    if (hot && hot != dropped) hot->SetHot(false, true);
    if (dropped) dropped->SetHot(true, true);
}

bool CQelFramePopupWnd::ContainsPoint(POINT screen)
{
    RECT r{};
    return m_window && QelGetWindowScreenRect(m_window, &r) && screen.x >= r.left && screen.x < r.right &&
           screen.y >= r.top && screen.y < r.bottom;
}

void CQelFramePopupWnd::SetScrollTimer(bool on)
{
    if (on)
        m_scrollTimer.Start(kScrollTimer, kScrollPeriod, ScrollTick, this);
    else
        m_scrollTimer.Stop();
}

void CQelFramePopupWnd::SubmenuTick(void* context, UINT_PTR)
{
    static_cast<CQelFramePopupWnd*>(context)->OnSubmenuTimer();
}

// Asks for the cursor's position on each tick, because a resting pointer sends no moves and
// scrolling has to go on without them.
void CQelFramePopupWnd::ScrollTick(void* context, UINT_PTR)
{
    auto* self = static_cast<CQelFramePopupWnd*>(context);
    POINT point{};
    if (self->m_content && self->m_window && QelGetCursorClientPos(self->m_window, &point))
        self->m_content->OnScrollPoint(point);
}

void CQelFramePopupWnd::OnSubmenuTimer()
{
    // The timer runs at the menu delay until it is stopped; each tick looks
    // at the entry under the pointer (H) and the one whose submenu is open
    // (D).
    if (!m_hoverItem || !m_content) return;
    IQelFrameBarManager* host = m_owner ? m_owner->GetHost() : nullptr;
    CQelPopupItem* dropped = m_content->FindDroppedChild();
    // A child that is no longer dropped down counts as having no open submenu.
    if (dropped && !dropped->IsDroppedDown()) dropped = nullptr;
    CQelFrameCtrlItem* hot = m_content->GetHotChild();
    if (!dropped) {
        CQelPopupItem* container = QelAsPopupItem(hot);
        // Opens only if the pointer still rests on the entry the timer was started for. The -1
        // leaves the submenu without a selected entry; 0 would select its first selectable one.
        if (container && hot == m_hoverItem && !container->IsDroppedDown())
            container->OpenFromPoint(host, -1);
        return;
    }
    POINT cursor{};
    // ContainsScreenPoint also looks into deeper submenus, so a pointer anywhere in that open
    // branch keeps it open.
    if (dropped != hot && QelGetCursorScreenPos(&cursor) && dropped->ContainsScreenPoint(cursor)) {
        // On the way into the open submenu over another entry: the submenu
        // stays, its entry keeps the selection.
        dropped->SetHot(true, true);
        if (hot) hot->SetHot(false, true);
        return;
    }
    // Over no entry at all, the open submenu stays.
    if (!hot) return;
    CQelPopupItem* container = QelAsPopupItem(hot);
    if (container && !container->IsDisabled()) {
        // StartSubmenuTimer does not change the hover item while a submenu is open, so it is
        // brought up to date here; if the new submenu fails to open, the next tick can try again.
        m_hoverItem = hot;
        if (hot != dropped && !container->IsDroppedDown()) {
            // Another entry's submenu replaces the open one.
            m_content->CloseChildPopups(true);
            container->OpenFromPoint(host, -1);
        }
        return;
    }
    // An entry without a submenu: the open one closes.
    m_content->CloseChildPopups(true);
    StopSubmenuTimer();
}

// A null content gives false, which Paint relies on once the content is gone. The style is read
// only when the item answers query 17.
bool QelIsGalleryPopup(CQelPopupItem* content)
{
    if (!content) return false;
    const int type = content->GetItemType();
    if (type == 8 || type == 13 || type == 33 || type >= 1024) return true;
    if (content->GetItemsPerRow() > 1) return true;
    return content->QueryItem(17, nullptr) && (content->GetStyle() & QEL_DROPDOWN_GALLERY);
}

void QelDrawPopupFrame(CHDrawCtx& ctx, const RECT& client, DWORD style)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    const bool gallery = (style & QEL_POPUP_GALLERY_LOOK) != 0;
    const COLORREF face = skin.GetColor(gallery ? kSkinBarFace : kSkinFieldFace);
    ctx.FillRect(client, face);
    ctx.FrameRect(client, skin.GetColor(kSkinFieldBorder));
    // The edge over the button stays open: the pop-up and its button read
    // as one shape.
    const LONG w = client.right - client.left;
    const LONG h = client.bottom - client.top;
    // Below three pixels there is nothing between the two corners to open.
    if (w < 3 || h < 3) return;
    // Each bit paints the face colour over one border line but spares its corners: at a width of
    // 100, columns 1..98 of the top row are filled while 0 and 99 keep the border. The bits are
    // those returned by QelComputeEdgeFlags.
    if (style & 0x8000000)
        ctx.FillRect(RECT{client.left + 1, client.top, client.right - 1, client.top + 1}, face);
    if (style & 0x2000000)
        ctx.FillRect(RECT{client.left + 1, client.bottom - 1, client.right - 1, client.bottom}, face);
    if (style & 0x4000000)
        ctx.FillRect(RECT{client.left, client.top + 1, client.left + 1, client.bottom - 1}, face);
    if (style & 0x1000000)
        ctx.FillRect(RECT{client.right - 1, client.top + 1, client.right, client.bottom - 1}, face);
}

void CQelFramePopupWnd::Paint()
{
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        QelDrawPopupFrame(ctx, client,
                          m_edgeFlags | (QelIsGalleryPopup(m_content) ? QEL_POPUP_GALLERY_LOOK : 0));
        if (m_content) {
            ctx.Save();
            // The one-pixel inset keeps the content from drawing over the border.
            ctx.Clip(RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
            m_content->DrawContent(ctx);
            ctx.Restore();
        }
    });
}

void CQelFramePopupWnd::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_content) return;
    CQelFrameItemMsg msg =
        InitFrameMouseEvent(m_owner ? m_owner->GetHost() : nullptr, m_window, message, wParam, lParam);
    if (message == WM_MOUSEMOVE) {
        const POINT point{msg.x, msg.y};
        // The first move after the window opened only notes where the
        // pointer is (a menu opened under the pointer selects nothing until
        // it moves); a move to the same point again is no move.
        const bool first = m_lastMouse.x == -1 && m_lastMouse.y == -1;
        if (point.x == m_lastMouse.x && point.y == m_lastMouse.y) return;
        // Stored before the early return below, otherwise each later move would count as the first
        // again.
        m_lastMouse = point;
        if (first) return;
        // Under the grab the pointer's moves arrive here also over the menu
        // bar the menus drop from.
        RECT origin{};
        if (m_owner && QelGetWindowScreenRect(m_window, &origin)) {
            const POINT screen{origin.left + msg.x, origin.top + msg.y};
            // Only a point over none of the open pop-ups is offered to the menu bar; if the bar
            // takes it, the content does not see the move.
            if (!m_owner->GetWorkspace().WindowAtPoint(screen) && m_owner->TrackMenuBarPoint(screen)) return;
        }
    } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // Under the grab a press anywhere arrives here: one outside every
        // menu closes them all.
        RECT origin{};
        origin = QelWindowScreenRect(m_window);
        const POINT screen{origin.left + msg.x, origin.top + msg.y};
        if (m_owner && !m_content->ContainsScreenPoint(screen) &&
            !m_owner->GetWorkspace().WindowAtPoint(screen)) {
            // The press is used up by closing the menus; the content, which may be detached by
            // now, must not receive it.
            m_owner->CloseChain();
            return;
        }
    }
    m_content->OnPopupMessage(msg);
}

LRESULT CQelFramePopupWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages can arrive while the window is still being created, before Create has stored the
    // handle.
    if (!m_window) m_window = window;
    if (QelIsPointerOrWheelMessage(message)) {
        OnMouse(message, wParam, lParam);
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: Paint fills the whole client area, and erasing first
        // would flicker.
        return 1;
    case QEL_WM_POPUP_RESIZE:
        Resize();
        return 1;
    case WM_CAPTURECHANGED:
        if (m_owner) m_owner->OnCaptureLost(window);
        return 0;
    case WM_SHOWWINDOW:
        // Hidden: the content hears that the pointer left it.
        if (wParam == 0 && m_content) {
            CQelFrameItemMsg leave;
            leave.host = m_owner ? m_owner->GetHost() : nullptr;
            leave.window = window;
            leave.message = WM_MOUSELEAVE;
            leave.hasPoint = false;
            m_content->OnPopupMessage(leave);
        }
        return 0;
    // Repeats the clean-up of Close, since a window can also be destroyed without it. The
    // content's flag is read before m_content is cleared, submenus close first, and the content is
    // unbound before the owner's callbacks run. The chain closes last, after this window has been
    // reported closed; m_closing keeps that from entering Close here again.
    case WM_DESTROY: {
        m_closing = true;
        m_submenuTimer.Stop();
        m_scrollTimer.Stop();
        // A content whose second flag is set takes the whole chain with it.
        const bool wholeChain = m_content && m_content->GetFlagB();
        if (CQelPopupItem* content = m_content) {
            content->CloseChildPopups(true);
            content->SetPopup(nullptr);
            content->SetDroppedDown(false, false);
            content->SetPressed(false, false);
        }
        m_content = nullptr;
        m_hoverItem = nullptr;
        IQelPopupOwner* owner = m_owner;
        if (owner) owner->OnPopupClosed(this);
        if (wholeChain && owner) owner->CloseChain();
        return 0;
    }
    default:
        return 0;
    }
}

void CQelFramePopupWnd::OnFinalMessage(HWND window)
{
    // Cleared before the owner is told, so that if the owner deletes this object the destructor
    // does not destroy the window a second time. The owner's call stays last for the same reason:
    // nothing here may touch the object after it.
    if (window == m_window) m_window = nullptr;
    if (m_owner) m_owner->OnPopupDestroyed(this);
}

// Made on the first request and owned by this object, so the pointer returned is valid only as
// long as the pop-up object lives.
CQelFrameAccessible* CQelFramePopupWnd::GetAccessible()
{
    if (!m_accessible) m_accessible = std::make_unique<CQelFramePopupAccessible>(this);
    return m_accessible.get();
}
