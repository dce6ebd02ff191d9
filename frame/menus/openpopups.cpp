/*
 * Tracks a frame's open windows in two lists of plain pointers, the menu cascade and the other
 * pop-ups, and closes, searches or refreshes them through IQelFramePopup. Closing a window can
 * change the lists in the middle of a loop, so the closing loops walk a copy or read the end of
 * the list anew each round. The larger close operations set m_closing, which turns away calls that
 * come back in through Close. The owner is told after some of these operations, once the lists are
 * settled.
 */
#include "frame/menus/openpopups.h"

#include "frame/menus/popupitem.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelOpenPopupsImpl {

// Compares addresses without following the pointer. False means that the list did not hold the
// window, which is normal after a Close that already took it out.
bool Erase(std::vector<IQelFramePopup*>& list, IQelFramePopup* popup)
{
    const auto it = std::find(list.begin(), list.end(), popup);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Closes the windows of a copy of the list, last first; each close takes
// its window out of the real list.
void CloseBackwards(std::vector<IQelFramePopup*>& list, HWND keep)
{
    const std::vector<IQelFramePopup*> copy = list;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        // A null keep spares nothing. It is tested first so that a pop-up whose handle is null
        // does not match it and stay open.
        if (keep && (*it)->GetWindow() == keep) continue;
        (*it)->Close(true);
        Erase(list, *it);
    }
}

} // namespace QelOpenPopupsImpl

using namespace QelOpenPopupsImpl;

void CQelWorkspace::AddMenuWindow(IQelFramePopup* popup)
{
    if (popup) m_menuChain.push_back(popup);
}

bool CQelWorkspace::RemoveMenuWindow(IQelFramePopup* popup)
{
    return Erase(m_menuChain, popup);
}

void CQelWorkspace::AddPopupWindow(IQelFramePopup* popup)
{
    if (popup) m_popups.push_back(popup);
}

bool CQelWorkspace::RemovePopupWindow(IQelFramePopup* popup)
{
    return Erase(m_popups, popup);
}

IQelFramePopup* CQelWorkspace::FindForCommand(const std::vector<IQelFramePopup*>& list, int id)
{
    for (IQelFramePopup* popup : list) {
        // A pop-up without content, or whose item is not dropped down, is passed over. If two
        // entries run the same command, the one registered earlier wins.
        CQelPopupItem* item = popup->GetContent();
        if (item && item->IsDroppedDown() && item->GetCommandId() == id) return popup;
    }
    return nullptr;
}

namespace QelOpenPopupsImpl {

// The content is laid out again and its window comes to the front (a menu
// opened as a window of its own may lie behind another; the other pop-ups
// always stand above the program's windows).
IQelFramePopup* Refresh(IQelFramePopup* popup)
{
    if (!popup) return nullptr;
    if (CQelPopupItem* content = popup->GetContent()) content->RelayoutPopup();
    InvalidateRect(popup->GetWindow(), nullptr, FALSE);
    if (popup->IsFramed()) SetForegroundWindow(popup->GetWindow());
    return popup;
}

} // namespace QelOpenPopupsImpl

IQelFramePopup* CQelWorkspace::ActivateMenuForCommand(int id)
{
    return Refresh(FindForCommand(m_menuChain, id));
}

IQelFramePopup* CQelWorkspace::ActivatePopupForCommand(int id)
{
    return Refresh(FindForCommand(m_popups, id));
}

void CQelWorkspace::Broadcast(int code, LPARAM value)
{
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups}) {
        // Copied so that a handler which adds or removes windows does not disturb the iteration. A
        // window added to this list meanwhile misses the message.
        const std::vector<IQelFramePopup*> copy = *list;
        for (IQelFramePopup* popup : copy)
            if (CQelPopupItem* content = popup->GetContent()) content->OnPopupBroadcast(code, value);
    }
}

void CQelWorkspace::ApplySettings(int value)
{
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups}) {
        const std::vector<IQelFramePopup*> copy = *list;
        for (IQelFramePopup* popup : copy)
            if (CQelPopupItem* content = popup->GetContent()) content->ApplyPopupSettings(value);
    }
}

void CQelWorkspace::CloseOthers(IQelFramePopup* keep)
{
    std::vector<CQelPopupItem*> contents;
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups})
        for (IQelFramePopup* popup : *list)
            if (popup != keep)
                if (CQelPopupItem* content = popup->GetContent()) contents.push_back(content);
    // Each close takes its window out of the lists.
    for (CQelPopupItem* content : contents)
        if (OwnsContent(content)) content->ClosePopup();
}

// CloseOthers asks this before each close: closing one item may take further windows with it, and
// a collected item that is no longer in the lists is then skipped. The pointer passed in is
// compared, never followed.
bool CQelWorkspace::OwnsContent(const CQelPopupItem* content) const
{
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups})
        for (IQelFramePopup* popup : *list)
            if (popup->GetContent() == content) return true;
    return false;
}

void CQelWorkspace::ClosePending()
{
    IQelFramePopup* pending = m_pending;
    // Cleared before Close, so that a nested ClosePending finds nothing and does not close the
    // window a second time.
    m_pending = nullptr;
    if (!pending) return;
    pending->Close(true);
    // SetPending does not record which list holds the window, so both are tried; a miss changes
    // nothing.
    Erase(m_menuChain, pending);
    Erase(m_popups, pending);
}

void CQelWorkspace::CloseAll(HWND frame)
{
    // CloseAllExcept and CloseMenusAbove set m_closing too, so a CloseAll called from within one
    // of them closes nothing either.
    if (m_closing) {
        m_pending = nullptr;
        return;
    }
    m_closing = true;
    HWND focus = nullptr;
    bool closed = false;
    for (std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups}) {
        const std::vector<IQelFramePopup*> copy = *list;
        for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
            CQelPopupItem* content = (*it)->GetContent();
            // The owner window is asked for before Close, since the content may no longer be
            // reachable afterwards.
            HWND parent = content ? content->GetOwnerWindow() : nullptr;
            // The first fitting parent in closing order is kept, so the innermost menu has the
            // first say. A parent that is itself a listed pop-up is skipped, because it is about
            // to close as well.
            if (!focus && parent && parent != frame && !OwnsWindow(parent)) focus = parent;
            (*it)->Close(true);
            closed = true;
        }
        list->clear();
    }
    if (closed && frame) UpdateWindow(frame);
    // Closing may have destroyed the remembered window, hence the check before it gets the focus.
    if (focus && IsWindow(focus)) SetFocus(focus);
    m_closing = false;
    m_pending = nullptr;
}

void CQelWorkspace::CloseAllExcept(HWND window)
{
    if (m_closing) return;
    m_closing = true;
    CloseBackwards(m_menuChain, window);
    CloseBackwards(m_popups, window);
    m_closing = false;
    // m_closing is down again by now, so the owner may start another close from its handler.
    if (m_owner) m_owner->OnFrameStateChanged();
}

void CQelWorkspace::CloseMenusAbove(HWND window)
{
    if (m_closing) return;
    m_closing = true;
    size_t keep = 1;
    // Searches from the innermost menu and leaves out index 0. With the chain A, B, C, D and the
    // window of B, the match is at 1, keep becomes 2, and D then C are closed. For A or a foreign
    // window keep stays 1.
    for (size_t i = m_menuChain.size(); i-- > 1;)
        if (m_menuChain[i]->GetWindow() == window) {
            keep = i + 1;
            break;
        }
    while (m_menuChain.size() > keep) {
        IQelFramePopup* last = m_menuChain.back();
        last->Close(true);
        Erase(m_menuChain, last);
    }
    m_closing = false;
}

void CQelWorkspace::ClosePopups()
{
    CloseBackwards(m_popups, nullptr);
    if (m_owner) m_owner->OnFrameStateChanged();
}

void CQelWorkspace::CloseMenuChain()
{
    // The end is read anew each round because Close may remove more than one menu. The Erase makes
    // the list shrink even if Close left the menu registered; without it the loop might not end.
    while (!m_menuChain.empty()) {
        IQelFramePopup* last = m_menuChain.back();
        last->Close(true);
        Erase(m_menuChain, last);
    }
}

bool CQelWorkspace::OwnsWindow(HWND window) const
{
    // Without this test a null handle would match a registered pop-up that has no window.
    if (!window) return false;
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups})
        for (IQelFramePopup* popup : *list)
            if (popup->GetWindow() == window) return true;
    return false;
}

IQelFramePopup* CQelWorkspace::WindowAtPoint(POINT screen) const
{
    for (const std::vector<IQelFramePopup*>* list : {&m_menuChain, &m_popups})
        for (IQelFramePopup* popup : *list)
            if (popup->ContainsPoint(screen)) return popup;
    return nullptr;
}

IQelFramePopup* CQelWorkspace::GetMenuWindowAt(size_t index) const
{
    return index < m_menuChain.size() ? m_menuChain[index] : nullptr;
}

IQelFramePopup* CQelWorkspace::GetPopupWindowAt(size_t index) const
{
    return index < m_popups.size() ? m_popups[index] : nullptr;
}
