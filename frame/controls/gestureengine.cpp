/*
 * Routes touch pans to the registered items. A begin step picks one item and keeps it with its
 * window; later steps go to that item alone, even after the finger leaves its area, until an end
 * step clears both. Items are held as plain pointers, which is why each has to unregister before
 * it is destroyed.
 */
#include "frame/controls/gestureengine.h"

#include <algorithm>

CQelGestureEngine& CQelGestureEngine::Get()
{
    static CQelGestureEngine engine;
    return engine;
}

CQelGestureEngine::CQelGestureEngine()
{
    QelSetGestureHandler(this);
}

CQelGestureEngine::~CQelGestureEngine()
{
    // A handler that other code has set since then stays in place.
    if (QelGetGestureHandler() == this) QelSetGestureHandler(nullptr);
}

void CQelGestureEngine::Register(IQelGestureItem* item)
{
    if (item && !IsRegistered(item)) m_items.push_back(item);
}

void CQelGestureEngine::Unregister(IQelGestureItem* item)
{
    std::erase(m_items, item);
    // An item may go in the middle of a pan: the next step then finds no active item and returns
    // false.
    if (m_active == item) {
        m_active = nullptr;
        m_window = nullptr;
    }
}

bool CQelGestureEngine::IsRegistered(IQelGestureItem* item) const
{
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

bool CQelGestureEngine::OnPanGesture(HWND window, DWORD flags, POINT client)
{
    if (flags & QEL_GESTURE_BEGIN) {
        m_active = nullptr;
        m_window = nullptr;
        // The last registered part on top: the one drawn over the others.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            IQelGestureItem* item = *it;
            if (item->GetGestureWindow() != window || !item->IsGestureEnabled()) continue;
            const RECT area = item->GetGestureArea();
            if (client.x < area.left || client.x >= area.right || client.y < area.top ||
                client.y >= area.bottom)
                continue;
            m_active = item;
            m_window = window;
            m_last = client;
            m_info = IQelGestureItem::ScrollInfo{};
            item->UpdateGestureScrollInfo(m_info);
            return true;
        }
        return false;
    }
    if (!m_active || window != m_window) return false;
    IQelGestureItem* item = m_active;
    // The content follows the finger: dragged towards the start, it shows
    // more of its end.
    const int delta = m_info.vertical ? int(m_last.y - client.y) : int(m_last.x - client.x);
    m_last = client;
    // Cleared before the move; the local copy of the pointer still lets the last step's travel
    // reach the item.
    if (flags & QEL_GESTURE_END) {
        m_active = nullptr;
        m_window = nullptr;
    }
    if (delta != 0) item->PanBy(delta);
    return true;
}
