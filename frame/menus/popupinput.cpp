// Input over the open pop-up: the pointer (hot entry, submenus after the
// desktop's delay, scrolling buttons) and the keys (arrows, mnemonics,
// Return and Escape, moving along the menu bar).
#include "frame/menus/popupitem.h"

#include "frame/controls/hostedctrlitem.h"
#include "frame/core/frameaccessible.h"
#include "frame/menus/menubarface.h"
#include "frame/menus/popupitemimpl.h"
#include "frame/menus/popupowner.h"
#include "platform/base/baselibrary.h"
#include "platform/ui/window.h"

#include <algorithm>

using namespace QelPopupItemImpl;

// ---------------------------------------------------------------------------
// Input from the open pop-up

bool CQelPopupItem::IsSubmenuType(CQelFrameCtrlItem* item)
{
    // A null item reads as type 0 and so never opens a submenu. Types 17 and 40 count here too,
    // although the pop-up host lists their windows as drop-downs and not as menus of the cascade.
    const int type = item ? item->GetItemType() : 0;
    return type == 7 || type == 17 || type == 40;
}

// Builds the message a command or submenu is run with. A null host falls back to the one this
// pop-up was opened with. No point is set, which suits the keyboard; OnPopupMouseButton fills in
// x, y and hasPoint afterwards.
CQelFrameItemMsg CQelPopupItem::MakeExecuteMessage(IQelFrameBarManager* host, UINT message)
{
    CQelFrameItemMsg msg;
    msg.host = host ? host : m_host;
    // The commands go to the window the outermost menu works for.
    CQelFrameCtrlItem* root = this;
    // Climbs from submenu to parent until an item has none, so an entry three levels down still
    // reports to the owner window of the first menu.
    while (root->GetParentItem())
        root = root->GetParentItem();
    msg.window = root->GetOwnerWindow();
    msg.message = message;
    msg.hasPoint = false;
    return msg;
}

bool CQelPopupItem::ExecuteChild(CQelFrameCtrlItem* child, const CQelFrameItemMsg& msg)
{
    // The id and the notify flag are read before Execute, so nothing after the call depends on the
    // child or on flags the command may have changed. The id is remembered only when the command
    // was accepted and the notify flag is off.
    const int id = child->GetCommandId();
    const bool notify = (GetFlags() & kNotifyByCommand) != 0;
    if (!child->Execute(msg)) return false;
    if (!notify) m_lastExecutedId = id;
    return true;
}

bool CQelPopupItem::OnPopupMessage(const CQelFrameItemMsg& msg)
{
    // While the frame customises, the pointer picks and drags entries
    // instead of running them.
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_MOUSELEAVE) {
        if (IsFullListForced()) return OnPopupMouseMoveStatus(msg);
        return OnPopupMouseMove(msg);
    }
    if (IsFullListForced()) return OnPopupCustomizeMouse(msg);
    return OnPopupMouseButton(msg);
}

// Only updates the prompt: no entry becomes hot and no submenu timer starts, and the result is
// false even when an entry was hit. An entry without a positive command id sends 0. A leave
// message returns early and keeps the last prompt.
bool CQelPopupItem::OnPopupMouseMoveStatus(const CQelFrameItemMsg& msg)
{
    IQelFrameBarManager* host = msg.host ? msg.host : m_host;
    IQelFrameSite* site = host ? host->GetFrameSite() : nullptr;
    if (msg.message != WM_MOUSEMOVE || !site) return false;
    const POINT point{msg.x, msg.y};
    for (CQelFrameCtrlItem* child : GetDisplayList())
        if (IsSelectable(child) && child->HitTest(point))
            site->SetPromptCommand(child->GetCommandId() > 0 ? UINT(child->GetCommandId()) : 0u);
    return false;
}

bool CQelPopupItem::OnPopupCustomizeMouse(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    CQelFrameCtrlItem* child = nullptr;
    // The search runs over m_children, not the display list, and tests neither IsSelectable nor
    // IsDisabled, so entries that normal input passes over can still be picked. The first hit
    // wins.
    for (const ChildPtr& candidate : m_children)
        if (candidate->HitTest(point)) {
            child = candidate.get();
            break;
        }
    if (!child) return false;
    IQelFrameBarManager* host = msg.host ? msg.host : m_host;
    IQelFrameSite* site = host ? host->GetFrameSite() : nullptr;
    // The menus stop following the pointer: no submenu opens after the
    // delay and no entry stays hot.
    if (m_popup) m_popup->StopSubmenuTimer();
    if (m_hotChild) m_hotChild->SetHot(false, true);
    m_hotChild = nullptr;
    // The entry is picked: outlined, and the frame knows it.
    if (m_dropTargetChild && m_dropTargetChild != child) m_dropTargetChild->Invalidate();
    // The previous target was invalidated above, before the pointer changes, and the new one is
    // invalidated below, so both repaint and a single outline remains.
    m_dropTargetChild = child;
    child->Invalidate();
    if (site) {
        // The selection lives on this stack frame, so the pointer handed to the site is valid only
        // for the duration of the call.
        QelDropPosition selection;
        selection.containerKind = 1;
        selection.bar = FindOwnerBar();
        selection.menu = this;
        selection.index = IndexOfChild(child);
        selection.target = child;
        site->SetCustomizeSelection(&selection);
    }
    switch (msg.message) {
    case WM_RBUTTONUP: {
        // The frame's customisation menu, at the point in the frame
        // window's coordinates.
        RECT popup{}, frame{};
        HWND window = GetPopupWindow();
        // Pop-up coordinates go to screen and then to the frame window. With the pop-up's left
        // edge at 300, the frame's at 100 and msg.x at 20, the menu opens at x = 300 + 20 - 100 =
        // 220.
        if (site && window && QelGetWindowScreenRect(window, &popup) &&
            QelGetWindowScreenRect(site->GetWindow(), &frame))
            site->RuzuCustomizeMenu(POINT{popup.left + msg.x - frame.left, popup.top + msg.y - frame.top});
        break;
    }
    case WM_LBUTTONDOWN:
        // The drag runs to its end here; the drop follows after it.
        if (!GetFlagB() && site) site->DragMenuEntry(this, child);
        break;
    // Submenus open on release here, because the press already starts a drag. In normal use
    // OnPopupMouseButton opens them on the press.
    case WM_LBUTTONUP:
        if (CQelPopupItem* container = QelAsPopupItem(child); container && IsSubmenuType(child))
            container->OpenFromPoint(host, QEL_POPUP_NO_SELECTION);
        break;
    default:
        break;
    }
    // Once an entry is hit the message counts as taken, even if the switch did nothing with it, so
    // a click while customising never runs the command from here.
    return true;
}

// The ranges include both ends: 24121 is excluded, while 24122 passes unless it equals one of the
// named constants. The first test catches negative ids only, not 0.
bool CQelPopupItem::IsCommandMenuExcluded(int id)
{
    return id < 0 || id == kSeparatorCommand || (id >= 23072 && id <= 23295) ||
           (id >= 23552 && id <= 23807) || (id >= 24112 && id <= 24121) || id == kAddToWorkspaceCommand ||
           (id >= 24192 && id <= 24194) || id == 24196 || id == 24197;
}

// Works for the hot entry and uses the message's point only to place the menu. The caller has to
// check first that the entry under the pointer is the hot one, as OnPopupMouseButton does.
bool CQelPopupItem::OpenCommandMenu(const CQelFrameItemMsg& msg)
{
    CQelFrameCtrlItem* child = m_hotChild;
    if (!child || GetQelExecuteOptionStr(u"CommonViewer")) return false;
    // The command menu's own entries (and menus that offer its command)
    // get none.
    if (FindChildById(kAddToWorkspaceCommand) || IsCommandMenuExcluded(child->GetCommandId())) return false;
    IQelFrameBarManager* host = msg.host ? msg.host : m_host;
    IQelFrameSite* site = host ? host->GetFrameSite() : nullptr;
    HWND window = GetPopupWindow();
    RECT origin{};
    if (!site || !window || !QelGetWindowScreenRect(window, &origin)) return false;
    // The message's point is relative to the pop-up window, and adding the window's screen origin
    // makes it a screen point.
    return site->OpenEntryCommandMenu(child, window, POINT{origin.left + msg.x, origin.top + msg.y});
}

// Keeps at most one entry hot besides the one whose submenu is open. That dropped entry stays lit
// while the pointer is elsewhere, so the path to the open submenu remains visible.
bool CQelPopupItem::OnPopupMouseMove(const CQelFrameItemMsg& msg)
{
    if (!m_popup) return true;
    // OnPopupMessage passes only moves and leaves to this method, so anything that is not a move
    // is a leave.
    if (msg.message != WM_MOUSEMOVE) {
        m_popup->OnMouseLeft();
        if (m_hotChild && !(QelAsPopupItem(m_hotChild) && QelAsPopupItem(m_hotChild)->GetPopup()))
            m_hotChild->SetHot(false, true);
        if (!FindDroppedChild()) m_hotChild = nullptr;
        return true;
    }
    const POINT point{msg.x, msg.y};
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    CQelFrameCtrlItem* under = nullptr;
    // The first selectable entry under the point wins. Every other hot entry is switched off in
    // the same pass, except the one with the open submenu.
    for (CQelFrameCtrlItem* child : list) {
        if (!under && child->HitTest(point) && IsSelectable(child)) {
            under = child;
            continue;
        }
        if (child->IsHot() && child != FindDroppedChild()) child->SetHot(false, true);
    }
    if (!under) {
        if (m_hotChild && m_hotChild != FindDroppedChild()) m_hotChild->SetHot(false, true);
        if (!FindDroppedChild()) m_hotChild = nullptr;
        return true;
    }
    // SelectHot takes a position in the display list. The entry was found in that same list, so
    // the search cannot run off the end.
    const int index = int(std::find(list.begin(), list.end(), under) - list.begin());
    SelectHot(index);
    // The status bar tells what the entry under the pointer does, as it
    // does for the entry the keys rest on.
    IQelFrameBarManager* host = msg.host ? msg.host : m_host;
    if (IQelFrameSite* site = host ? host->GetFrameSite() : nullptr)
        site->SetPromptCommand(under->GetCommandId() > 0 ? UINT(under->GetCommandId()) : 0u);
    // An entry shown as its picture alone (a gallery cell) is named by its
    // tooltip.
    if (!under->IsRuzuText() && !under->IsMenuStyle()) under->ShowItemTooltip(msg);
    // Reached on each move over a selectable entry, not just when the entry changes: SelectHot
    // returns early for an entry that is already hot, but the timer call is still made.
    m_popup->StartSubmenuTimer(under);
    under->OnMouseMessage(msg);
    return true;
}

// The entry's own mouse handler comes first. If it declines, a left press opens a submenu and a
// left release runs a command. The opposite pairs, a press on a command or a release on a submenu
// entry, return false.
bool CQelPopupItem::OnPopupMouseButton(const CQelFrameItemMsg& msg)
{
    CQelFrameItemMsg run = MakeExecuteMessage(msg.host, msg.message);
    run.x = msg.x;
    run.y = msg.y;
    run.hasPoint = true;
    // The hot entry is preferred while the point is still on it; otherwise the entry is looked up
    // by point, for instance when a click arrives with no move before it.
    CQelFrameCtrlItem* child = m_hotChild;
    if (!child || !child->HitTest(POINT{msg.x, msg.y})) child = FindChildAtPoint(POINT{msg.x, msg.y});
    // The right button released on the hot entry (disabled or not) opens
    // its command menu.
    if (msg.message == WM_RBUTTONUP && child && child == m_hotChild && IsSelectable(child))
        return child->OnMouseMessage(msg) || OpenCommandMenu(msg);
    // This test has to stay below the right-button case, which accepts disabled entries.
    if (!child || child->IsDisabled() || !IsSelectable(child)) return false;
    if (child->OnMouseMessage(msg)) return true;
    if (msg.message == WM_LBUTTONDOWN && IsSubmenuType(child)) {
        CQelPopupItem* container = QelAsPopupItem(child);
        return container && container->OpenFromPoint(run.host, QEL_POPUP_NO_SELECTION);
    }
    if (msg.message == WM_LBUTTONUP && !IsSubmenuType(child)) return ExecuteChild(child, run);
    return false;
}

// Returns the first hosted box on display whose text control has the focus, or null. Both key
// methods use it to decide whether typing belongs to the box or to the menu.
CQelHostedCtrlItem* CQelPopupItem::FindFocusedControlChild() const
{
    for (CQelFrameCtrlItem* child : m_displayList)
        if (auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(child);
            hosted && hosted->TextControl().HasFocus())
            return hosted;
    return nullptr;
}

// The host's PreTranslate sends system keys on as WM_KEYDOWN and ignores the result, so a key
// refused here still does not reach the frame. It also updates the prompt after each key, which is
// why the selection methods below do not.
bool CQelPopupItem::OnPopupKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
    // A box of the pop-up that has the keyboard takes its keys first (Enter
    // is the pop-up's: it leaves the box).
    if (CQelHostedCtrlItem* focused = FindFocusedControlChild();
        focused && int(wParam) != VK_RETURN && focused->TextControl().Key(int(wParam)))
        return true;
    return OnPopupKey(int(wParam));
}

bool CQelPopupItem::OnPopupKey(int key)
{
    switch (key) {
    // Return has three cases, tried in order: leave a box that has the focus and close the pop-up,
    // enter the box of the hot entry, or run the hot entry. The key counts as taken even if
    // nothing could run.
    case VK_RETURN:
        if (CQelHostedCtrlItem* focused = FindFocusedControlChild()) {
            // Out of the box that has the keyboard: the pop-up closes.
            focused->TextControl().KillFocus();
            ClosePopup();
            return true;
        }
        if (auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(m_hotChild); hosted && !hosted->IsDisabled()) {
            // Into the box of the entry under the selection.
            hosted->TextControl().SetFocus();
            return true;
        }
        ExecuteHotChild();
        return true;
    case VK_ESCAPE:
        // The whole chain of menus closes.
        if (IQelPopupOwner* owner = GetPopupOwner(m_host))
            owner->CloseChain();
        else
            ClosePopup();
        return true;
    case VK_END:
        return SelectLast();
    case VK_HOME:
        return SelectFirst();
    case VK_LEFT:
        return OnKeyLeft();
    case VK_UP:
        return SelectNext(true);
    case VK_RIGHT:
        return OnKeyRight();
    case VK_DOWN:
        return SelectNext(false);
    default:
        break;
    }
    // Virtual key codes of letters and digits equal their upper-case characters, so they serve
    // directly as mnemonics.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return OnMnemonic(key);
    // Maps the numeric pad to the digit characters: VK_NUMPAD3 is 99, and 99 - 48 = 51, which is
    // '3'.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return OnMnemonic(key - 48);
    return false;
}

// On entry start is where the search begins; on return it is the first match in search order, or
// -1. The result counts all matches. Disabled entries count as well: they can be selected, but
// ExecuteHotChild refuses to run them.
int CQelPopupItem::FindMnemonic(int key, int& start)
{
    std::u16string pattern = u"&";
    pattern += char16_t(key);
    pattern = Upper(pattern.c_str());
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const int count = int(list.size());
    const int from = std::clamp(start, 0, count);
    int matches = 0;
    int first = -1;
    const auto scan = [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            CQelFrameCtrlItem* child = list[size_t(i)];
            const int type = child->GetItemType();
            if (type == kSeparatorType || type == 14 || type == 15) continue;
            const WCHAR* text = child->GetText();
            if (!text || !*text) continue;
            if (Upper(text).find(pattern) == std::u16string::npos) continue;
            if (first < 0) first = i;
            ++matches;
        }
    };
    // Two scans wrap round the list and visit each entry once. With 5 entries and start 3 the
    // order is 3, 4, 0, 1, 2; if entries 1 and 4 match, start becomes 4 and the result is 2.
    scan(from, count);
    scan(0, from);
    start = first;
    return matches;
}

bool CQelPopupItem::OnMnemonic(int key)
{
    if (!m_popup) return false;
    const int hot = GetHotIndex();
    const int count = int(GetDisplayList().size());
    // Searching from the entry after the hot one lets a repeated key step through entries that
    // share a letter. With 5 entries, hot 1 starts at 2, while hot 4 or no hot entry starts at 0.
    int start = (hot < 0 || hot >= count - 1) ? 0 : hot + 1;
    const int matches = FindMnemonic(key, start);
    // A character that matches nothing is still taken, and the selection stays where it was.
    if (matches == 0 || start < 0) return true;
    SelectHot(start);
    // A unique match runs at once; with several, the key only moves the selection and Return has
    // to confirm it.
    if (matches == 1) ExecuteHotChild();
    return true;
}

// The common path for pointer and keys to change the hot entry. An index outside the list, such as
// -1, clears the selection.
void CQelPopupItem::SelectHot(int index)
{
    if (!m_popup) return;
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    CQelFrameCtrlItem* child = (index >= 0 && index < int(list.size())) ? list[size_t(index)] : nullptr;
    // Stops repeated moves over one entry from sending the focus event again. A caller that has
    // already switched the entry's highlight off must clear m_hotChild first, as SelectNext does.
    if (child == m_hotChild) return;
    if (m_hotChild) m_hotChild->SetHot(false, true);
    if (child) child->SetHot(true, true);
    m_hotChild = child;
    // Screen readers follow the entry the pointer or the keys move to: the
    // focus event of that entry of the open menu's accessible object (of
    // the entry's own object when it holds its open submenu).
    CQelFrameAccessible* menu = child ? GetPopupAccessible() : nullptr;
    if (!menu) return;
    CQelFrameAccessible* own = nullptr;
    // Accessible child ids start at 1, and 0 means the object itself. The entry at index 2 is
    // therefore announced as child 3 of the menu, or as 0 on its own object if it has one.
    const bool object = menu->GetChildAccessible(index + 1, &own) == S_OK && own;
    CQelAccessibleProxy* proxy = nullptr;
    if ((object ? own : menu)->GetProxy(&proxy) == S_OK && proxy) proxy->NotifyFocus(object ? 0 : index + 1);
}

// Gives -1 both when nothing is hot and when the hot entry is not in the display list, so callers
// can index the list with any other result.
int CQelPopupItem::GetHotIndex()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    const auto it = std::find(list.begin(), list.end(), m_hotChild);
    return (m_hotChild && it != list.end()) ? int(it - list.begin()) : -1;
}

bool CQelPopupItem::SelectNext(bool up)
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    if (!m_popup || list.empty()) return false;
    const int count = int(list.size());
    int found = -1;
    const int hot = GetHotIndex();
    // With nothing hot, both arrows land on the first selectable entry.
    if (hot < 0) {
        for (int i = 0; i < count && found < 0; ++i)
            if (IsSelectable(list[size_t(i)])) found = i;
    } else {
        list[size_t(hot)]->SetHot(false, true);
        for (int step = 1; step < count && found < 0; ++step) {
            // The second modulo keeps the index positive when going up: with 5 entries and hot 0,
            // one step gives -1, then -1 + 5 = 4, the last entry. Steps stop short of count, so
            // the loop does not return to the hot entry.
            const int i = ((up ? hot - step : hot + step) % count + count) % count;
            if (IsSelectable(list[size_t(i)])) found = i;
        }
        // With no other selectable entry the selection stays put. Clearing m_hotChild is what
        // makes SelectHot light it again; otherwise it would return early and leave the entry
        // dark.
        if (found < 0) found = hot;
        m_hotChild = nullptr;
    }
    if (found < 0) return false;
    SelectHot(found);
    return true;
}

bool CQelPopupItem::SelectFirst()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    for (int i = 0; i < int(list.size()); ++i)
        if (IsSelectable(list[size_t(i)])) {
            SelectHot(i);
            return true;
        }
    return false;
}

// Mirrors SelectFirst from the end of the list; both return false when no entry is selectable.
bool CQelPopupItem::SelectLast()
{
    const std::vector<CQelFrameCtrlItem*> list = GetDisplayList();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (IsSelectable(list[size_t(i)])) {
            SelectHot(i);
            return true;
        }
    return false;
}

bool CQelPopupItem::ExecuteHotChild()
{
    CQelFrameCtrlItem* child = m_hotChild;
    if (!child || child->IsDisabled()) return false;
    CQelPopupItem* container = QelAsPopupItem(child);
    // Imitates the mouse message that would act on the entry: a press for one that opens a pop-up,
    // a release for a plain command.
    CQelFrameItemMsg msg = MakeExecuteMessage(m_host, container ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    msg.initialSelection = 0;
    // A split drop-down is run as a command here; the right arrow is the key that tries to open
    // its menu. Other containers open with initial selection 0, where the mouse passes
    // QEL_POPUP_NO_SELECTION.
    if (container && !container->IsSplitDropDown()) return container->OpenPopup(msg);
    child->SetHot(false, false);
    return ExecuteChild(child, msg);
}

bool CQelPopupItem::OnKeyRight()
{
    CQelPopupItem* container = QelAsPopupItem(m_hotChild);
    if (container && !container->IsDisabled() && container->OpenIfAllowed(m_host, 0)) return true;
    // A menu the menu bar cannot move from closes.
    if (MoveToNeighbourMenu(false) == kNeighbourRefused) ClosePopup();
    return true;
}

bool CQelPopupItem::OnKeyLeft()
{
    // A submenu closes and its parent keeps the keyboard.
    if (CQelPopupItem* parent = QelAsPopupItem(GetParentItem())) {
        if (parent->GetPopup()) {
            parent->CloseChildPopups(false);
            // The entry that opened the submenu is normally still hot in the parent, so this
            // changes nothing; if none is hot, the first position is selected.
            parent->SelectHot(parent->GetHotIndex() >= 0 ? parent->GetHotIndex() : 0);
            return true;
        }
    }
    if (MoveToNeighbourMenu(true) == kNeighbourRefused) ClosePopup();
    return true;
}

// Returns kNeighbourRefused when the bar offers no other title, before anything is closed, and
// kNeighbourOpened when the next menu is open. kNeighbourNone covers both no menu bar to move
// along and a new title whose menu did not open.
int CQelPopupItem::MoveToNeighbourMenu(bool backward)
{
    if (IsTopLevel()) return kNeighbourNone;
    IQelFrameBar* bar = FindOwnerBar();
    void* face = nullptr;
    if (!bar || !bar->QueryItem(QEL_QUERY_MENUBAR, &face) || !face) return kNeighbourNone;
    auto* menuBar = static_cast<IQelMenuBarKeyboard*>(face);
    // The title on the bar that this menu (or the menu it cascades from)
    // drops from.
    CQelFrameCtrlItem* title = this;
    // Submenus have no owner bar of their own, so the climb ends at the first item that sits on
    // one, or at null.
    while (title && !title->GetOwnerBar())
        title = title->GetParentItem();
    CQelFrameCtrlItem* next = menuBar->GetNextItem(title, backward);
    if (!next || next == title) return kNeighbourRefused;
    // Taken before the chain closes, because the next menu is opened with it afterwards.
    IQelFrameBarManager* manager = bar->GetBarManager();
    if (IQelPopupOwner* owner = GetPopupOwner(manager))
        owner->CloseChain();
    else
        ClosePopup();
    if (title) title->SetHot(false, true);
    next->SetHot(true, true);
    CQelPopupItem* menu = QelAsPopupItem(next);
    // By now the old menus are closed and the new title is hot. If that title is disabled or has
    // no menu, it stays hot with nothing open below it.
    return menu && !next->IsDisabled() && menu->OpenFromPoint(manager, 0) ? kNeighbourOpened : kNeighbourNone;
}
