// CQelSlidingToolboxWindow: the toolbox dropped down under the menu tab bar
// while it is folded away from the frame. A click on a tab of the folded
// toolbox opens this pop-up window just below the tab bar with the tab's
// page and takes the keyboard focus; the toolbox bar is drawn in it and gets
// its mouse messages, and the commands its buttons run go on to the frame.
// The window hides itself (checked every 100 ms) once it no longer has the
// focus (the user pressed the mouse elsewhere in the frame), the pointer is
// off it and nothing of it is in use.
#pragma once

#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <string>

class CQelBufStream;
class CQelToolBox;
class IQelFrameBarManager;

class CQelSlidingToolboxWindow final : public IQelWindowProc
{
public:
    static constexpr UINT_PTR kAutoHideTimer = 1000;
    static constexpr UINT kAutoHidePeriod = 100;

    CQelSlidingToolboxWindow(IQelFrameBarManager* site, CQelToolBox* toolbox);
    ~CQelSlidingToolboxWindow();
    CQelSlidingToolboxWindow(const CQelSlidingToolboxWindow&) = delete;
    CQelSlidingToolboxWindow& operator=(const CQelSlidingToolboxWindow&) = delete;

    // Makes the (hidden) window for the rectangle in the frame's client
    // coordinates; false when it cannot be made.
    bool Create(const RECT& rect);
    HWND GetWindow() const { return m_window; }
    CQelToolBox* GetToolboxBar() const { return m_toolbox; }
    // Places the window: its top on the bottom edge of the menu tab bar,
    // the rectangle's left, right and height (frame client coordinates).
    // An empty rectangle, or one without a tab bar, is ignored.
    void SetRect(const RECT& rect);
    RECT GetRect() const { return m_rect; }
    bool IsShown() const { return m_shown; }
    void Ruzu(bool ruzu);
    // The auto-hide rule for a pointer position on the screen; true when
    // it hid the window.
    bool CheckAutoHide(POINT cursor);
    // The window has the keyboard focus.
    bool HasFocus();
    // Hiding rolls the window up over a few frames while set (the default);
    // cleared, hiding is immediate.
    void SetAnimate(bool animate) { m_animate = animate; }
    bool IsAnimating() const { return m_hideStep > 0; }
    // One frame of the roll-up; the last one hides the window. Answers
    // whether more frames follow.
    bool StepHideAnimation();

    // The placement record: the window placement (eleven 32-bit values:
    // length 44, flags, show command, minimised and maximised positions,
    // and the rectangle in the frame's client coordinates), then 1 while the
    // toolbox keeps its sliding form (it is not docked), else 0. Loading
    // checks the record (false for a damaged one, which changes nothing)
    // and applies the rectangle (the top always follows the tab bar); with
    // 1 a toolbox that was shown takes its sliding form, with 0 the window
    // is destroyed (GetWindow answers null) and the caller puts the toolbox
    // back into the frame.
    bool SavePlacement(CQelBufStream& stream) const;
    bool LoadPlacement(CQelBufStream& stream);
    // The record in the settings store, under the toolbar set's key.
    bool StorePlacement() const;
    bool RestorePlacement();
    static constexpr LONG kPlacementLength = 44;
    static constexpr int kHideFrames = 6;
    static constexpr UINT_PTR kHideTimer = 1001;
    static constexpr UINT kHidePeriod = 15;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void OnTimer(void* context, UINT_PTR id);
    static void OnHideTimer(void* context, UINT_PTR id);
    void FinishHide();
    // Stops the timers and destroys the window; the toolbox keeps the
    // window's screen rectangle.
    void Destroy();
    std::u16string PlacementKey() const;
    void Paint();
    HWND FrameWindow() const;

    IQelFrameBarManager* m_site;
    CQelToolBox* m_toolbox;
    HWND m_window = nullptr;
    RECT m_rect{};
    bool m_shown = false;
    bool m_pressed = false;
    bool m_hasFocus = false;
    CQelTimer m_timer;
    bool m_animate = true;
    int m_hideStep = 0;
    RECT m_hideFrom{};
    CQelTimer m_hideTimer;
};
