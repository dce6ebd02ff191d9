/*
 * Drags a button or menu entry to a new place and carries out the drop. DragCustomizeItem runs its
 * own message loop: while the pointer moves, HitTest fills the state's target record,
 * UpdateDragMode turns keys and target into a mode, and DropDraggedItem acts on that mode once the
 * loop has ended. The drag code sees bars and menus through IQelCustomizeContainer;
 * CQelBarCustomizeSite finds the one under the pointer and wraps it in a BarContainer or
 * MenuContainer. These wrappers are kept in two maps until Reset, so a container pointer in a
 * record is valid no longer than that.
 */
#include "frame/manager/customize/customizedrag.h"

#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitem.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

namespace QelCustomizeDragImpl {

// Ties the modal queue to a scope, so that each way out of the drag loop closes it. Copying is
// deleted because a copy would close the queue a second time.
struct ModalQueue
{
    ModalQueue() { QelOpenModalQueue(); }
    ~ModalQueue() { QelCloseModalQueue(); }
    ModalQueue(const ModalQueue&) = delete;
    ModalQueue& operator=(const ModalQueue&) = delete;
};

// The MK_CONTROL bit in the wParam of a mouse message: the state of Ctrl when the message was
// made.
constexpr WPARAM kMkControl = 0x0008;

// Prefers the live cursor position; the message serves only when that call fails. With neither,
// the result is (0, 0).
POINT CursorPoint(const MSG* msg)
{
    POINT screen{};
    if (QelGetCursorScreenPos(&screen)) return screen;
    if (!msg) return screen;
    // Without a display the message's own point, made absolute.
    screen = POINT{SHORT(LOWORD(DWORD(msg->lParam))), SHORT(HIWORD(DWORD(msg->lParam)))};
    // The message holds window coordinates, so the window's origin is added. The SHORT casts keep
    // negative values: a low word of 0xFFFB is -5, and with a window at left 100 this gives 95,
    // not 65631.
    RECT origin{};
    if (msg->hwnd && QelGetWindowScreenRect(msg->hwnd, &origin)) {
        screen.x += origin.left;
        screen.y += origin.top;
    }
    return screen;
}

// The drop hit test at the point: the container under it answers, and the
// record keeps what it wrote. False when nothing takes the point.
bool HitTest(IQelCustomizeSite* site, POINT screen, QelCustomizeDropRecord& record)
{
    IQelCustomizeContainer* container = site->ContainerFromPoint(screen);
    if (!container) return false;
    // The test writes to a copy, because a container may fill part of the record and then refuse.
    // On failure the caller keeps its last accepted target, whose entry UpdateDragMode still needs
    // for InvalidateEntry.
    QelCustomizeDropRecord found = record;
    found.containerKind = container->GetContainerKind();
    found.container = container;
    if (!container->DropHitTest(screen, found)) return false;
    record = found;
    return true;
}

} // namespace QelCustomizeDragImpl

using namespace QelCustomizeDragImpl;

// DropDraggedItem asks this to decide whether a press and release in place opens the item's menu.
bool QelIsSubmenuItemType(int type)
{
    return type == 7 || type == 17 || type == 40;
}

bool UpdateDragMode(QelCustomizeDragState* state, bool validTarget, const QelCustomizeDragKeys& keys)
{
    // Escape is tested before the button, so a turn that has both cancels. Mode 0 matches no case
    // that inserts or removes.
    if (keys.escape) {
        state->mode = 0;
        return false;
    }
    // A release stops the loop without touching the mode, so the drop runs with the mode of the
    // last turn in which the button was down, or with the initial 2 if there was none.
    if (!keys.leftDown) return false;
    if (validTarget) {
        state->mode = keys.ctrl ? 1 : 2;
        state->site->SetDragCursor(state->mode);
    } else {
        // The record may still name the last place that took the item. Its container is told to
        // drop the mark there, as the pointer is no longer over a valid place.
        state->mode = 3;
        state->site->SetDragCursor(3);
        if (state->target.container && state->target.item)
            state->target.container->InvalidateEntry(state->target.item);
    }
    return true;
}

bool DropDraggedItem(QelCustomizeDragState* state, const QelCustomizeDragKeys& keys)
{
    QelCustomizeDropRecord& source = state->source;
    QelCustomizeDropRecord& target = state->target;
    CQelFrameCtrlItem* item = source.item;
    if (!item) return false;
    // Turns an entry and a side into an insert position: index 3 with before set gives 3, index 3
    // without it gives 4.
    const int insertAt = target.index + (target.before ? 0 : 1);
    // A source outside bars and menus belongs to the caller, so it is copied in mode 2 as well as
    // in mode 1 and is not removed from anywhere. Mode 3 leaves everything as it was.
    if (source.containerKind == 2) {
        if (!target.container || (state->mode != 1 && state->mode != 2)) return false;
        if (target.container->IsInside(item) || !target.container->InsertCopyOfItem(item, insertAt))
            return false;
        target.container->RefreshContainer();
        return true;
    }
    // The target record starts empty and is filled by a successful hit test, so a null container
    // here means no place was accepted during the drag.
    if (!target.container) {
        // Pressed and released in place: a submenu entry opens its menu.
        if (QelIsSubmenuItemType(item->GetItemType()) && !keys.alt) state->site->OpenItemMenu(item);
        return false;
    }
    switch (state->mode) {
    case 1:
    case 2: {
        if (state->mode == 2 && item->GetUserFlag()) state->site->NotifyUserItemMoved(item);
        // Dropped onto itself: nothing moves.
        if (state->mode == 2 && target.container == source.container && target.item == item) return false;
        // Never into itself: a menu dropped into its own menu would go with
        // the original.
        if (target.container->IsInside(item)) return false;
        // The copy goes in before the original comes out: if the container refuses it, the
        // original stays where it was. The order also makes the index right within one bar. Moving
        // entry 2 behind entry 4 inserts at 5, and removing entry 2 then shifts the copy to 4,
        // directly behind its new neighbour.
        if (!target.container->InsertCopyOfItem(item, insertAt)) return false;
        target.container->RefreshContainer();
        if (state->mode == 2 && source.container) {
            source.container->RemoveItem(item);
            // The item may be gone after RemoveItem, so the record must not keep pointing to it.
            source.item = nullptr;
            source.container->RefreshContainer();
        }
        return true;
    }
    case 3:
        // Mode 3 is a drop where nothing takes the item: it is removed from its bar or menu and no
        // copy is made.
        if (!source.container || !source.container->RemoveItem(item)) return false;
        source.item = nullptr;
        source.container->RefreshContainer();
        return true;
    default:
        return false;
    }
}

// The steps depend on their order: check the start, fill the source, take the capture, run the
// loop, give the capture back, and only then drop. The result is 0 on every path; what happened is
// read from the state.
int DragCustomizeItem(QelCustomizeDragState* state, int startMode)
{
    if (!state || !state->site) return 0;
    IQelCustomizeSite* site = state->site;
    state->startMode = startMode;
    // Start mode 2 counts as button down without asking the keyboard state, since the caller has
    // already chosen the source. Start mode 0 also needs Alt to be held; if a condition fails,
    // startMode becomes -1 to tell the caller that no drag began.
    const bool leftDown = GetKeyState(VK_LBUTTON) < 0 || startMode == 2;
    if (!leftDown || (startMode == 0 && GetKeyState(VK_MENU) >= 0)) {
        state->startMode = -1;
        return 0;
    }
    state->mode = 2;
    const POINT start = CursorPoint(nullptr);
    // An old target must not survive into this drag, because DropDraggedItem reads a null
    // container as a press and release in place.
    state->target = QelCustomizeDropRecord{};
    bool valid = true;
    // In start mode 2 the caller has filled the source. Otherwise the item under the pointer
    // becomes the source, and without one there is nothing to drag.
    if (startMode != 2) {
        state->source = QelCustomizeDropRecord{};
        if (!HitTest(site, start, state->source) || !state->source.item) return 0;
    }
    site->EnterDragMode();
    site->OnDragLoop(true);
    HWND window = site->GetSiteWindow();
    const bool captured = window && IsWindow(window);
    if (captured) SetCapture(window);
    QelCustomizeDragKeys keys;
    keys.alt = GetKeyState(VK_MENU) < 0;
    bool quit = false;
    {
        // The queue lives in a scope of its own, so it is closed before the capture is released
        // and before the drop changes any bar.
        ModalQueue modal;
        for (;;) {
            // Another window may take the capture during the drag, and the button release might
            // then never arrive here. The loss is handled as Escape, so nothing is inserted or
            // removed.
            if (captured && GetCapture() != window) {
                keys.escape = true;
                UpdateDragMode(state, false, keys);
                break;
            }
            MSG msg{};
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                // The quit request belongs to the outer loop; the drag ends
                // without a drop.
                PostQuitMessage(int(msg.wParam));
                quit = true;
                break;
            }
            // GetMessageW returns -1 on an error. The message is then not valid, so the loop ends
            // and the drop is skipped.
            if (got == -1) {
                quit = true;
                break;
            }
            if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_ESCAPE)) keys.escape = true;
            if (msg.message == WM_LBUTTONUP) keys.leftDown = false;
            // Mouse messages carry the Ctrl state of their own moment. Key messages are read as
            // well, so that pressing or releasing Ctrl changes the mode and cursor while the mouse
            // rests.
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)
                keys.ctrl = (msg.wParam & kMkControl) != 0 || GetKeyState(VK_CONTROL) < 0;
            else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
                keys.ctrl = GetKeyState(VK_CONTROL) < 0;
            keys.alt = GetKeyState(VK_MENU) < 0;
            const bool pointerMessage = msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP;
            if (pointerMessage) {
                const POINT at = CursorPoint(&msg);
                // At the exact start point no hit test is made. A press and release without
                // movement thus leaves the target empty, which lets DropDraggedItem open a submenu
                // instead of moving the item.
                if (at.x != start.x || at.y != start.y) valid = HitTest(site, at, state->target);
            }
            if (!UpdateDragMode(state, valid, keys)) break;
            // These messages steer the drag and are kept from the windows, which would otherwise
            // react to them as normal input. The rest, such as paint and timer messages, is still
            // dispatched so the windows stay alive.
            if (pointerMessage || msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The capture is released only if it is still ours; after a loss it may belong to another
    // window. The window itself may also have been destroyed by a message the loop dispatched.
    if (captured && IsWindow(window) && GetCapture() == window) ReleaseCapture();
    // Drop marks are cleared and the menus leave drag state before DropDraggedItem runs, since the
    // drop may remove the entries concerned.
    site->OnDragLoop(false);
    if (startMode == 0) site->ResetAltDrag();
    if (!quit) DropDraggedItem(state, keys);
    site->RefreshFrame();
    // While the sheet is open the frame stays in drag mode for the next drag.
    if (!site->IsFrameCustomizing()) site->LeaveDragMode();
    return 0;
}

// ---------------------------------------------------------------------------
// The frame's bars as containers

class CQelBarCustomizeSite::BarContainer final : public IQelCustomizeContainer
{
public:
    BarContainer(CQelBarCustomizeSite* owner, CQelToolBar* bar) : m_owner(owner), m_bar(bar) {}
    int GetContainerKind() override { return 0; }
    bool DropHitTest(POINT screen, QelCustomizeDropRecord& record) override
    {
        RECT origin{};
        HWND host = m_bar->GetHostWindow();
        // A bar without a host window has no place on the screen and takes no drop.
        if (!host || !QelGetWindowScreenRect(host, &origin)) return false;
        QelDropPosition drop;
        // The bar measures from its host window: with the host at (100, 50), the screen point
        // (130, 70) becomes (30, 20).
        if (!m_bar->TrackDropPosition(POINT{screen.x - origin.left, screen.y - origin.top}, drop))
            return false;
        record.index = drop.index;
        record.before = drop.before;
        record.item = drop.target;
        return true;
    }
    CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index) override
    {
        if (!item) return nullptr;
        // The copy is a new item built from the command id alone; nothing else of the original is
        // passed on.
        std::unique_ptr<CQelFrameCtrlItem> copy = CreateFrameCtrlItemForCommand(item->GetCommandId(), 0);
        if (!copy) return nullptr;
        // The plain pointer is taken before the move, because the unique_ptr is empty once the bar
        // has the item.
        CQelFrameCtrlItem* made = copy.get();
        // Never after the chevron: the last place is before it.
        const int count = m_bar->GetItemCount();
        // With six items a request for 0 becomes 1 and a request for 6 becomes 5. The lower limit
        // is applied first, so with a single item the upper limit wins and the index is 0.
        if (index < 1) index = 1;
        if (count > 0 && index > count - 1) index = count - 1;
        if (!m_bar->InsertItem(std::move(copy), index)) return nullptr;
        return made;
    }
    bool RemoveItem(CQelFrameCtrlItem* item) override { return m_bar->RemoveItem(item); }
    void RefreshContainer() override
    {
        m_bar->InvalidateSize();
        m_bar->Invalidate();
        // A floating bar's window takes the height its items now need at
        // its width.
        if (m_bar->IsFloating() && m_owner->m_manager)
            if (CQelFloatingBarWnd* window = m_owner->m_manager->FindFloatingBarWnd(m_bar)) {
                RECT r{};
                if (window->GetWindow() && QelGetWindowScreenRect(window->GetWindow(), &r))
                    window->ResizeToWidth(int(r.right - r.left), false);
                window->RefitLayout();
            }
        m_owner->RefreshFrame();
    }
    void InvalidateEntry(CQelFrameCtrlItem* entry) override
    {
        m_bar->ClearDropMark();
        // The entry comes from a record of an earlier hit test, so the bar is asked whether it
        // still has it before the pointer is used.
        if (entry && m_bar->HasItem(entry)) entry->Invalidate();
    }

private:
    // Neither pointer is owned. The owner holds this object in its map and so outlives it.
    CQelBarCustomizeSite* m_owner;
    CQelToolBar* m_bar;
};

// ---------------------------------------------------------------------------
// The open menus as containers

class CQelBarCustomizeSite::MenuContainer final : public IQelCustomizeContainer
{
public:
    explicit MenuContainer(CQelPopupItem* menu) : m_menu(menu) {}
    int GetContainerKind() override { return 1; }
    bool DropHitTest(POINT screen, QelCustomizeDropRecord& record) override
    {
        QelDropPosition drop;
        if (!m_menu->HitTestDropPosition(screen, drop)) return false;
        record.index = drop.index;
        record.before = drop.before;
        record.item = drop.target;
        return true;
    }
    CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index) override
    {
        return m_menu->InsertChildFor(item, index);
    }
    bool RemoveItem(CQelFrameCtrlItem* item) override { return m_menu->RemoveChild(item); }
    void RefreshContainer() override
    {
        // The open menu takes its new size where it stands.
        m_menu->RelayoutPopup();
        // The background is not erased, as the menu paints over its whole area.
        if (HWND window = m_menu->GetPopupWindow()) InvalidateRect(window, nullptr, FALSE);
    }
    void InvalidateEntry(CQelFrameCtrlItem* entry) override
    {
        m_menu->ClearDropMark();
        if (entry && m_menu->ContainsChild(entry)) entry->Invalidate();
    }
    bool IsInside(CQelFrameCtrlItem* item) override
    {
        // Walks from this menu up through its parents. If menu A is dragged over its own submenu
        // B, the walk goes from B to A, meets the item and reports true, so the drop is refused.
        for (CQelFrameCtrlItem* at = m_menu; at; at = at->GetParentItem())
            if (at == item) return true;
        return false;
    }
    CQelPopupItem* GetMenu() const { return m_menu; }

private:
    CQelPopupItem* m_menu;
};

CQelBarCustomizeSite::CQelBarCustomizeSite(CQelFrameBarManager* manager, std::function<bool()> customizing)
    : m_manager(manager), m_customizing(std::move(customizing))
{}

// Defined here because the maps delete BarContainer and MenuContainer objects, and both classes
// are complete only in this source.
CQelBarCustomizeSite::~CQelBarCustomizeSite() = default;

// Destroys the wrappers, so container pointers from earlier hit tests must not be used afterwards.
// The maps are keyed by address: without this, a new bar at the address of a deleted one would
// find the old entry.
void CQelBarCustomizeSite::Reset()
{
    m_containers.clear();
    m_menus.clear();
}

IQelCustomizeContainer* CQelBarCustomizeSite::ContainerOfMenu(CQelPopupItem* menu)
{
    if (!menu) return nullptr;
    // One wrapper is kept for each menu, so repeated hits return the same pointer. DropDraggedItem
    // relies on this when it compares source and target containers to detect a drop onto itself.
    auto& slot = m_menus[menu];
    if (!slot) slot = std::make_unique<MenuContainer>(menu);
    return slot.get();
}

bool CQelBarCustomizeSite::DragMenuEntry(CQelPopupItem* menu, CQelFrameCtrlItem* entry)
{
    // A null menu gives -1, the same as an entry that is not in the menu, so one test covers both.
    const int index = menu ? menu->IndexOfChild(entry) : -1;
    if (index < 0) return false;
    // The reset comes before ContainerOfMenu, as it would otherwise destroy the wrapper that the
    // source record points to.
    Reset();
    QelCustomizeDragState state;
    state.site = this;
    state.source.containerKind = 1;
    state.source.container = ContainerOfMenu(menu);
    state.source.index = index;
    state.source.before = true;
    state.source.item = entry;
    DragCustomizeItem(&state, 2);
    Reset();
    return state.startMode != -1;
}

void CQelBarCustomizeSite::OnDragLoop(bool running)
{
    IQelPopupOwner* owner = m_manager ? m_manager->GetPopupOwner() : nullptr;
    if (running) {
        if (owner) owner->SetCustomizeDrag(true);
        return;
    }
    // The marks go; the menus take the pointer again.
    for (const auto& entry : m_menus)
        entry.first->EndDropTarget();
    // The maps hold just the menus and bars wrapped since the last Reset, which are the ones this
    // drag can have marked.
    for (const auto& entry : m_containers)
        if (entry.first) entry.first->ClearDropMark();
    if (owner) owner->SetCustomizeDrag(false);
}

IQelCustomizeContainer* CQelBarCustomizeSite::ContainerOfBar(CQelToolBar* bar)
{
    if (!bar) return nullptr;
    auto& slot = m_containers[bar];
    if (!slot) slot = std::make_unique<BarContainer>(this, bar);
    return slot.get();
}

IQelCustomizeContainer* CQelBarCustomizeSite::ContainerFromPoint(POINT screen)
{
    if (!m_manager) return nullptr;
    // The open menus stand above everything; the mark of a menu the
    // pointer left goes.
    IQelPopupOwner* owner = m_manager->GetPopupOwner();
    CQelPopupItem* menu = owner ? owner->MenuAtPoint(screen) : nullptr;
    for (const auto& entry : m_menus)
        if (entry.first != menu) entry.first->ClearDropMark();
    IQelCustomizeContainer* found = menu ? ContainerOfMenu(menu) : FindBarContainer(screen);
    // So does the mark of a bar the pointer left.
    for (const auto& entry : m_containers)
        if (entry.first && entry.second.get() != found) entry.first->ClearDropMark();
    return found;
}

// Expects a manager; ContainerFromPoint has checked it. The first floating bar in the manager's
// order that contains the point wins.
IQelCustomizeContainer* CQelBarCustomizeSite::FindBarContainer(POINT screen)
{
    // Floating bars stand above the frame.
    for (int i = 0; i < m_manager->GetFloatingBarCount(); ++i) {
        CQelFloatingBarWnd* window = m_manager->GetFloatingBarAt(i);
        CQelToolBar* bar = window ? window->GetBar() : nullptr;
        RECT r{};
        // Right and bottom edges are outside: for a window from 100 to 300, x = 299 hits and x =
        // 300 does not.
        if (bar && bar->GetHostWindow() && QelGetWindowScreenRect(bar->GetHostWindow(), &r) &&
            screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
            return ContainerOfBar(bar);
    }
    RECT origin{};
    HWND frame = m_manager->GetWindow();
    if (!frame || !QelGetWindowScreenRect(frame, &origin)) return nullptr;
    // The frame's bars are tested in coordinates relative to the frame window. A miss gives a null
    // bar, which ContainerOfBar passes on as a null container.
    CQelToolBar* bar = m_manager->HitTestBars(POINT{screen.x - origin.left, screen.y - origin.top});
    return ContainerOfBar(bar);
}

HWND CQelBarCustomizeSite::GetSiteWindow()
{
    return m_manager ? m_manager->GetWindow() : nullptr;
}

void CQelBarCustomizeSite::SetDragCursor(int number)
{
    HWND window = GetSiteWindow();
    if (!window) return;
    // A number outside 0 to 3 falls back to cursor 0, so the skin is not asked for one outside
    // that range.
    QelSetWindowCursor(window, QelGetSkinManager().GetCursor(number >= 0 && number <= 3 ? number : 0));
}

void CQelBarCustomizeSite::RefreshFrame()
{
    if (!m_manager) return;
    m_manager->RequestLayout();
    if (HWND window = m_manager->GetWindow()) InvalidateRect(window, nullptr, FALSE);
}

bool CQelBarCustomizeSite::OpenItemMenu(CQelFrameCtrlItem* item)
{
    // An item that is not a popup converts to null, and the method then reports false.
    CQelPopupItem* popup = QelAsPopupItem(item);
    return popup && m_manager && popup->OpenFromPoint(m_manager, -1);
}
