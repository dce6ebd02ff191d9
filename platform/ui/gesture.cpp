/*
 * Delivers touch gesture steps as messages to a window or a callback, and turns pans and zooms
 * into mouse wheel messages. QelDeliverGesture first offers a pan to the registered items; if none
 * takes it, the step is published under a fresh handle while the messages are sent, and the
 * receiver reads it back with QelGetGestureInfo. The engine's OnGesture does this lookup and
 * keeps, for each window, how much of the gesture it has already sent as wheel steps. The
 * notification at a gesture's start resets that account, so it has to come before the first step.
 */
#include "platform/ui/gesture.h"

#include "platform/base/onethread.h"
#include "platform/base/qelassert.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <cstdlib>

namespace QelGestureImpl {

// The record of the gesture step being delivered (one at a time: the UI
// thread delivers them, and only it reads the record).
QelOneThread g_uiThread;
const QelGestureInfo* g_current = nullptr;
LPARAM g_handle = 0;
// The last handle given out. It runs from 1 to 0x7FFFFFFF and then starts at 1 again, which leaves
// 0 to mean that no step is being delivered.
LPARAM g_nextHandle = 0;

// Publishes a step for as long as the object lives. It keeps a pointer to the caller's info, not a
// copy, so the info has to outlive it.
struct Current
{
    explicit Current(const QelGestureInfo& info)
    {
        QEL_ASSERT(g_uiThread.Here());
        g_current = &info;
        // A new value for every step, never 0.
        g_nextHandle = g_nextHandle % 0x7FFFFFFF + 1;
        g_handle = g_nextHandle;
    }
    ~Current()
    {
        g_current = nullptr;
        g_handle = 0;
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
};

LPARAM LocationParam(POINT p)
{
    // The casts keep the low 16 bits, so a negative coordinate survives: -5 travels as 0xFFFB and
    // reads as -5 again when taken as a SHORT.
    return MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}

} // namespace QelGestureImpl

BOOL QelGetGestureInfo(LPARAM lParam, QelGestureInfo* info)
{
    using namespace QelGestureImpl;
    QEL_ASSERT(g_uiThread.Here());
    // A handle kept from an earlier step fails here, because g_handle has moved on or is 0 again.
    if (!info || !g_current || lParam == 0 || lParam != g_handle) return FALSE;
    *info = *g_current;
    return TRUE;
}

bool QelDeliverGestureTo(QelGestureReceiver receiver, void* context, const QelGestureInfo& info)
{
    using namespace QelGestureImpl;
    if (!receiver) return false;
    const Current current(info);
    if (info.flags & QEL_GF_BEGIN) receiver(context, WM_GESTURENOTIFY, 0, LocationParam(info.location));
    return receiver(context, WM_GESTURE, WPARAM(info.id), g_handle);
}

LRESULT QelDeliverGesture(HWND window, const QelGestureInfo& info)
{
    using namespace QelGestureImpl;
    if (!window) return 0;
    // A part of the window that pans itself takes the pan first.
    if (info.id == QEL_GID_PAN && GetGestureEngine().OfferToItems(window, info)) return 1;
    const Current current(info);
    if (info.flags & QEL_GF_BEGIN) SendMessageW(window, WM_GESTURENOTIFY, 0, LocationParam(info.location));
    return SendMessageW(window, WM_GESTURE, WPARAM(info.id), g_handle);
}

bool CQelGestureEngine::OnGestureNotify(HWND window, WPARAM, LPARAM)
{
    // A new gesture starts from nothing sent.
    if (window) m_states[window] = State{};
    return true;
}

// Offsets and scales count from the gesture's start, so each call sends only the whole steps
// between that total and what was sent before; the rest waits. A pan at y 100 sends two notches
// and records 80; at 125 the difference is 45 and a third follows. Back at 85 nothing is sent, as
// 120 - 85 is below 40.
bool CQelGestureEngine::OnGesture(HWND window, WPARAM, LPARAM lParam)
{
    QelGestureInfo info;
    if (!window || !QelGetGestureInfo(lParam, &info)) return false;
    if (info.id != QEL_GID_PAN && info.id != QEL_GID_ZOOM) return false;
    State& state = m_states[window];
    const LPARAM at = QelGestureImpl::LocationParam(info.location);
    if (info.id == QEL_GID_PAN) {
        // The finger moving down brings what lies above into view, as the
        // wheel turned up does; every step of the way is one notch.
        while (info.offset.y - state.sent.y >= kPanStep) {
            state.sent.y += kPanStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(120))), at);
        }
        while (state.sent.y - info.offset.y >= kPanStep) {
            state.sent.y -= kPanStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), at);
        }
    } else {
        // Fingers apart zoom in (the wheel up with Ctrl), together out.
        constexpr WORD kCtrl = 0x8;
        // A scale of 1250 after 1000 sends two steps and leaves 1200 recorded.
        while (info.scale - state.scale >= kZoomStep) {
            state.scale += kZoomStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(kCtrl, WORD(SHORT(120))), at);
        }
        while (state.scale - info.scale >= kZoomStep) {
            state.scale -= kZoomStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(kCtrl, WORD(SHORT(-120))), at);
        }
    }
    // Dropping the entry also makes IsTracking answer false for the window.
    if (info.flags & QEL_GF_END) m_states.erase(window);
    return true;
}

void CQelGestureEngine::OnDestroy(HWND window)
{
    m_states.erase(window);
    if (window == m_activeWindow) {
        m_active = nullptr;
        m_activeWindow = nullptr;
    }
}

void CQelGestureEngine::RegisterItem(IQelGestureItem* item)
{
    if (item && !IsItemRegistered(item)) m_items.push_back(item);
}

void CQelGestureEngine::UnregisterItem(IQelGestureItem* item)
{
    // The active pointer has to go along with the list entry, or the next step of a running pan
    // would still call the item.
    std::erase(m_items, item);
    if (m_active == item) {
        m_active = nullptr;
        m_activeWindow = nullptr;
    }
}

bool CQelGestureEngine::IsItemRegistered(IQelGestureItem* item) const
{
    for (IQelGestureItem* known : m_items)
        if (known == item) return true;
    return false;
}

// The item is chosen only at the pan's start and keeps the pan even when the finger leaves its
// area. When none is chosen, the later steps are refused too, so the window gets the whole pan.
bool CQelGestureEngine::OfferToItems(HWND window, const QelGestureInfo& info)
{
    if (info.flags & QEL_GF_BEGIN) {
        m_active = nullptr;
        m_activeWindow = nullptr;
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            IQelGestureItem* item = *it;
            if (item->GetGestureWindow() != window || !item->IsGestureEnabled()) continue;
            const RECT area = item->GetGestureArea();
            const POINT p = info.location;
            if (p.x < area.left || p.x >= area.right || p.y < area.top || p.y >= area.bottom) continue;
            m_active = item;
            m_activeWindow = window;
            m_lastOffset = info.offset;
            m_info = IQelGestureItem::ScrollInfo{};
            item->UpdateGestureScrollInfo(m_info);
            break;
        }
        if (!m_active) return false;
    }
    if (!m_active || window != m_activeWindow) return false;
    IQelGestureItem* item = m_active;
    // The content follows the finger: moved towards the start, it shows
    // more of its end.
    const int delta =
        m_info.vertical ? int(m_lastOffset.y - info.offset.y) : int(m_lastOffset.x - info.offset.x);
    // The delta counts from the previous step: offsets of -10 and then -25 give 15, towards the
    // end.
    m_lastOffset = info.offset;
    // The pan is closed before the item is moved for the last time; the local pointer still serves
    // that move.
    if (info.flags & QEL_GF_END) {
        m_active = nullptr;
        m_activeWindow = nullptr;
    }
    if (delta != 0) item->PanBy(delta);
    return true;
}

CQelGestureEngine& GetGestureEngine()
{
    static CQelGestureEngine engine;
    return engine;
}
