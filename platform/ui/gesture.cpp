#include "platform/ui/gesture.h"

#include "platform/win/message.h"
#include "platform/win/window.h"

#include <cstdlib>

namespace QelGestureImpl {

// The record of the gesture step being delivered (one at a time: the UI
// thread delivers them).
const QelGestureInfo* g_current = nullptr;
LPARAM g_handle = 0;
LPARAM g_nextHandle = 0;

struct Current
{
    explicit Current(const QelGestureInfo& info)
    {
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
    return MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}

} // namespace QelGestureImpl

BOOL QelGetGestureInfo(LPARAM lParam, QelGestureInfo* info)
{
    using namespace QelGestureImpl;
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
        while (info.scale - state.scale >= kZoomStep) {
            state.scale += kZoomStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(kCtrl, WORD(SHORT(120))), at);
        }
        while (state.scale - info.scale >= kZoomStep) {
            state.scale -= kZoomStep;
            SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(kCtrl, WORD(SHORT(-120))), at);
        }
    }
    if (info.flags & QEL_GF_END) m_states.erase(window);
    return true;
}

void CQelGestureEngine::OnDestroy(HWND window)
{
    m_states.erase(window);
}

CQelGestureEngine& GetGestureEngine()
{
    static CQelGestureEngine engine;
    return engine;
}
