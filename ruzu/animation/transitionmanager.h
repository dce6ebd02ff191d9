// CZorHWTransitionManager: plays a page's slide transition through the
// extension-transition library (extruzulibrary.h) between the frame
// buffers' before and after pictures, watches it on the window's frame
// clock until the library has finished and then tells the view. A
// transition the library cannot play shows the new page at once (the first
// look finds nothing rendering); one it refuses with a message shows the
// message and starts nothing.
#pragma once

#include "platform/base/wintypes.h"

namespace Stsa {

class CNextTransitionInfo;
class RuzuFrameBuffers;

// What the manager needs of its view.
class IZorRuzuTransitionManagerSite
{
public:
    // A value of the view handed to the library with each transition.
    virtual DWORD GetTransitionValue() { return 0; }
    // The transition is over: the view shows its page and goes on.
    virtual void OnTransitionFinished() = 0;
    virtual HWND GetTransitionWindow() const = 0;
    virtual int GetRuzuState() const = 0;
    virtual void SetRuzuState(int state) = 0;

protected:
    ~IZorRuzuTransitionManagerSite() = default;
};

class IZorRuzuTransitionManager
{
public:
    virtual ~IZorRuzuTransitionManager() = default;
    // direction 1 plays the transition backwards (after to before).
    virtual void Start(const CNextTransitionInfo& settings, int direction) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual int IsRendering() = 0;
    virtual void OnTimer(UINT_PTR id) = 0;
};

class CZorHWTransitionManager final : public IZorRuzuTransitionManager
{
public:
    // The id of the poll (a frame callback, not a timer of its own).
    static constexpr UINT_PTR kPollId = 4000;

    CZorHWTransitionManager(RuzuFrameBuffers& buffers, IZorRuzuTransitionManagerSite* site);
    ~CZorHWTransitionManager() override;
    CZorHWTransitionManager(const CZorHWTransitionManager&) = delete;
    CZorHWTransitionManager& operator=(const CZorHWTransitionManager&) = delete;

    void Start(const CNextTransitionInfo& settings, int direction) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    int IsRendering() override;
    // One look at the library: when it no longer draws, the poll ends and
    // the view hears that the transition finished.
    void OnTimer(UINT_PTR id) override;

    bool IsPolling() const { return m_polling; }
    int GetLastEnableResult() const { return m_lastEnable; }

private:
    void StartPoll();
    void StopPoll();
    static void OnFrame(void* context, long long timeUs);

    RuzuFrameBuffers& m_buffers;
    IZorRuzuTransitionManagerSite* m_site;
    int m_lastEnable = 0;
    bool m_polling = false;
    UINT m_frameTick = 0;
};

} // namespace Stsa
