// The feedback of a drag that moves an edge (a box's width on a bar): a thin
// bar in the text colour on the screen where the edge would go, above the
// windows under it. It takes no input of its own: what the pointer does over
// it goes to the window that holds the capture (the drag's).
#pragma once

#include "platform/ui/window.h"

class CQelResizeBar final : public IQelWindowProc
{
public:
    CQelResizeBar() = default;
    ~CQelResizeBar();
    CQelResizeBar(const CQelResizeBar&) = delete;
    CQelResizeBar& operator=(const CQelResizeBar&) = delete;

    // Shows the bar at the screen rectangle, its window made on the first
    // call; false when the rectangle is empty or no window could be made.
    bool ShowAt(const RECT& screen);
    // Takes the bar off the screen (its window goes).
    void Hide();
    HWND GetWindow() const { return m_window; }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    HWND m_window = nullptr;
};
