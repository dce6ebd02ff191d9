// CQelFloatingPaneFrame: the floating window of docking panes. It holds the
// pane container that left its dock side, beside the frame window (a tool
// window of the frame), shows the first pane's caption, follows the pointer when a
// drag hands it over (kFollowMouseMessage), and hides when closed: a closed
// window keeps its panes until the bar manager docks or destroys it.
#pragma once

#include "frame/manager/docking/panecontainer.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>

class CQelFloatingPaneFrame final : public IQelWindowProc
{
public:
    // Posted to the window: it follows the pointer until the button is up.
    static constexpr UINT kFollowMouseMessage = 1325;
    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 18;

    explicit CQelFloatingPaneFrame(std::unique_ptr<CQelPaneContainer> container);
    ~CQelFloatingPaneFrame();
    CQelFloatingPaneFrame(const CQelFloatingPaneFrame&) = delete;
    CQelFloatingPaneFrame& operator=(const CQelFloatingPaneFrame&) = delete;

    // Creates the window hidden at the screen rectangle, owned by the frame
    // window; false when the window system refuses it.
    bool Create(HWND frame, const RECT& screen);
    void Destroy();
    HWND GetWindow() const { return m_window; }
    CQelPaneContainer* GetContainer() const { return m_container.get(); }
    // SW_SHOW (shown, the closed mark cleared) or SW_HIDE.
    void RuzuWindow(int command);
    bool IsVisible() const;
    // Closed by the user: hidden, its panes kept.
    bool IsClosed() const { return m_closed; }
    // Hides the window as the user's close does.
    void Close();
    // Docked again: the window goes once it holds no pane.
    bool IsDocked() const { return m_docked; }
    void SetDocked(bool docked) { m_docked = docked; }
    bool ContainsPoint(POINT screen) const;
    // Lets the window be painted as active whatever the focus (the frame
    // keeps its floating windows looking active while it is).
    void SetPaintedActive(bool active);
    bool IsPaintedActive() const { return m_paintedActive; }
    // Told when the pointer moves over the window (the bar manager makes
    // its container the hot item).
    void SetPointerHandler(std::function<void(CQelFloatingPaneFrame*)> handler)
    {
        m_onPointer = std::move(handler);
    }

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    void Paint();
    void FollowMouse();

    std::unique_ptr<CQelPaneContainer> m_container;
    HWND m_window = nullptr;
    bool m_closed = false;
    bool m_docked = false;
    bool m_paintedActive = false;
    std::function<void(CQelFloatingPaneFrame*)> m_onPointer;
};
