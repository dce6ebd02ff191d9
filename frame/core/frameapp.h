// What the frame library needs of the application object that owns its
// frames: the list of frame windows (the first is the active one), the
// deletion of a destroyed frame at the next idle time, two values the
// library keeps there and the action manager. The viewer's application
// object implements it.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>
#include <functional>

struct IQelActionManager;
struct MSG;
class CQelFrameBarManager;

// A value a frame keeps under an integer key for the control items it
// builds: a function of a command id (key 0: the colour source of the
// colour grid of that command).
using QelFrameItemCallback = std::function<int(int commandId)>;

// An object whose deletion waits for the next idle time (or shut-down).
class CQelDeferredDelete
{
public:
    virtual ~CQelDeferredDelete() = default;
};

// A frame window as the application sees it.
class IQelBaseAppFrame
{
public:
    virtual UINT GetFrameId() = 0;
    // Told its place in the application's frame list when it is added.
    virtual void SetFrameIndex(int index) = 0;
    // The frame's message filter: TRUE when it consumed the message.
    [[nodiscard]] virtual BOOL PreTranslateMessage(MSG* msg)
    {
        (void)msg;
        return FALSE;
    }
    // Whether the frame wants its idle call, and the call.
    [[nodiscard]] virtual BOOL WantsIdle() { return FALSE; }
    virtual void OnIdle() {}
    // The frame's window (null: none yet).
    virtual HWND GetFrameWindow() { return nullptr; }
    // The frame's callback under the key; null when none is registered.
    virtual const QelFrameItemCallback* GetFrameCallback(int key)
    {
        (void)key;
        return nullptr;
    }
    // The frame's bar and dock manager (null: none).
    virtual CQelFrameBarManager* GetFrameBarManager() { return nullptr; }

protected:
    ~IQelBaseAppFrame() = default;
};

// The face through which the frame library reaches the application.
class CQelFrameWindowList;

struct IQelBaseApp
{
    // The first frame of the list; null for an empty list.
    virtual IQelBaseAppFrame* GetActiveFrame() = 0;
    // Null outside the list.
    virtual IQelBaseAppFrame* GetFrameAt(int index) = 0;
    // The first frame with the id; null when none.
    virtual IQelBaseAppFrame* GetFrameById(UINT id) = 0;
    // Appends the frame, tells it its index and answers the new count.
    virtual int AddFrame(IQelBaseAppFrame* frame) = 0;
    // Whether the frame was in the list.
    [[nodiscard]] virtual BOOL RemoveFrame(IQelBaseAppFrame* frame) = 0;
    virtual int GetFrameCount() = 0;
    // The frame changes places with the first one; nothing when it is not
    // listed.
    virtual void ActivateFrame(IQelBaseAppFrame* frame) = 0;
    // Two values the frame library keeps here.
    virtual int GetValue(int which) = 0;
    virtual void SetValue(int which, int value) = 0;
    virtual IQelActionManager* GetActionManager() = 0;
    // The list of destroyed frames: deleted at the next idle time or at
    // shut-down, never inside the frame's own message handling.
    virtual void DeferDelete(CQelDeferredDelete* object) = 0;
    // The window list of the application's frames, most recently activated
    // first (null: the application keeps none).
    virtual CQelFrameWindowList* GetFrameWindowList() { return nullptr; }
    // Whether the window is one of the modeless windows the application
    // keeps beside its frames (a dialog left open).
    virtual bool IsModelessWindow(HWND window)
    {
        (void)window;
        return false;
    }
    // Every frame shows the current skin again (after a theme change).
    virtual void RefreshFrames() {}
    // The bar and dock manager of the first frame of the list: the frame
    // theme sets are applied to. Null without a frame or when the first
    // entry is empty.
    CQelFrameBarManager* GetFirstFrameBarManager()
    {
        IQelBaseAppFrame* first = GetFrameAt(0);
        return first ? first->GetFrameBarManager() : nullptr;
    }

protected:
    ~IQelBaseApp() = default;
};

// The application whose frames the frame library's item factory asks (set
// by the application object while it lives; null otherwise).
namespace QelFrameAppImpl {
inline std::atomic<IQelBaseApp*> g_frameApp{nullptr};
}
inline void QelSetFrameApp(IQelBaseApp* app)
{
    QelFrameAppImpl::g_frameApp.store(app);
}
inline IQelBaseApp* QelGetFrameApp()
{
    return QelFrameAppImpl::g_frameApp.load();
}
