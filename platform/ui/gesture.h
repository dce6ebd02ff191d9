// Touch gestures over the program's windows. The window system's gestures
// (a pan with one finger, a zoom with two) reach a window as WM_GESTURE
// messages, each preceded at the gesture's start by WM_GESTURENOTIFY; lParam
// of WM_GESTURE names the gesture's record (QelGetGestureInfo), valid while
// the message is handled. The gesture engine is what windows hand these
// messages to: a pan scrolls the window under the finger as the mouse wheel
// does, a zoom turns into the wheel with Ctrl held (the zoom of the
// program's views).
#pragma once

#include "platform/base/wintypes.h"

#include <map>
#include <vector>

// Gesture ids (QelGestureInfo::id).
constexpr DWORD QEL_GID_BEGIN = 1;
constexpr DWORD QEL_GID_END = 2;
constexpr DWORD QEL_GID_ZOOM = 3;
constexpr DWORD QEL_GID_PAN = 4;
// Flags of a gesture's steps.
constexpr DWORD QEL_GF_BEGIN = 0x1;
constexpr DWORD QEL_GF_END = 0x4;

struct QelGestureInfo
{
    DWORD id = 0;
    DWORD flags = 0;
    // Where the gesture stands, in the window's client coordinates: the
    // finger of a pan, the middle between the fingers of a zoom.
    POINT location{};
    // A pan: how far the finger went since the gesture began. A zoom: the
    // scale since it began, in thousandths (1000: as it began).
    POINT offset{};
    LONG scale = 1000;
};

// The record of a WM_GESTURE message's lParam; FALSE for a value that names
// none (the record is gone once the message was handled).
[[nodiscard]] BOOL QelGetGestureInfo(LPARAM lParam, QelGestureInfo* info);
// The window layer's side: delivers the gesture step to the window
// (WM_GESTURENOTIFY first at a gesture's start); the window's answer.
LRESULT QelDeliverGesture(HWND window, const QelGestureInfo& info);
// The same for a receiver that is no window of the layer (a dialog): the
// messages go to the callback instead; its answer to WM_GESTURE.
using QelGestureReceiver = bool (*)(void* context, UINT message, WPARAM wParam, LPARAM lParam);
bool QelDeliverGestureTo(QelGestureReceiver receiver, void* context, const QelGestureInfo& info);

// A part of a window that pans under a finger itself (a toolbox's row, a
// gallery's tiles): a pan that starts inside its area moves it by the
// finger's travel along its axis, step by step, without animation, and the
// window hears nothing of that pan.
class IQelGestureItem
{
public:
    // The range the pan moves in: the content's extent, the part shown of
    // it, the position, the page and the axis.
    struct ScrollInfo
    {
        int total = 0;
        int visible = 0;
        int position = 0;
        int page = 0;
        bool vertical = false;
    };
    virtual void UpdateGestureScrollInfo(ScrollInfo& info) = 0;
    // Where a pan starts (client coordinates of the window).
    virtual RECT GetGestureArea() = 0;
    // Whether the part pans now (shown, enabled).
    virtual bool IsGestureEnabled() = 0;
    virtual HWND GetGestureWindow() = 0;
    // Moves the content by the delta (positive: towards its end); whether
    // it moved.
    virtual bool PanBy(int delta) = 0;

protected:
    ~IQelGestureItem() = default;
};

class CQelGestureEngine
{
public:
    // The wheel steps a gesture makes: a pan of this many pixels, a zoom
    // by this many thousandths.
    static constexpr LONG kPanStep = 40;
    static constexpr LONG kZoomStep = 100;

    // WM_GESTURENOTIFY: the window takes pans and zooms; true (handled).
    bool OnGestureNotify(HWND window, WPARAM wParam, LPARAM lParam);
    // WM_GESTURE: a pan or zoom step of the window becomes the wheel
    // messages it stands for, sent to the window; true when the engine
    // handled the gesture (a window without a handle, a dialog, handles
    // its own).
    bool OnGesture(HWND window, WPARAM wParam, LPARAM lParam);
    // WM_DESTROY: the window's gesture state goes.
    void OnDestroy(HWND window);
    // Whether a gesture of the window is under way.
    bool IsTracking(HWND window) const { return m_states.count(window) != 0; }

    // The gesture items: registering twice keeps one entry; an item
    // unregisters before it goes.
    void RegisterItem(IQelGestureItem* item);
    void UnregisterItem(IQelGestureItem* item);
    bool IsItemRegistered(IQelGestureItem* item) const;
    // A pan step over the window: true when one of the window's items
    // took the pan (the last registered first, the pan starting in its
    // area) and moved with it.
    bool OfferToItems(HWND window, const QelGestureInfo& info);
    IQelGestureItem* GetActiveItem() const { return m_active; }
    const IQelGestureItem::ScrollInfo& GetScrollInfo() const { return m_info; }

private:
    std::vector<IQelGestureItem*> m_items;
    IQelGestureItem* m_active = nullptr;
    HWND m_activeWindow = nullptr;
    POINT m_lastOffset{};
    IQelGestureItem::ScrollInfo m_info;

    struct State
    {
        POINT sent{};      // the pan offset the wheel messages sent stand for
        LONG scale = 1000; // the zoom scale they stand for
    };
    std::map<HWND, State> m_states;
};

// The base library's engine, one for the process.
CQelGestureEngine& GetGestureEngine();
