// Queries about the program's windows: finding a top-level window by class,
// owners, the last active pop-up and the style words. The window layer
// answers them through the window system it puts in place; until then there
// are no windows and every query answers null or 0.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

constexpr UINT GW_OWNER = 4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr LONG WS_POPUP = LONG(0x80000000u);
constexpr LONG WS_EX_TOOLWINDOW = 0x00000080;

class IQelWindowSystem
{
public:
    virtual ~IQelWindowSystem() = default;
    virtual HWND FindTopLevel(const WCHAR* className, const WCHAR* title) = 0;
    virtual HWND Owner(HWND window) = 0;
    virtual HWND LastActivePopup(HWND window) = 0;
    virtual LONG Style(HWND window) = 0;
    virtual LONG ExStyle(HWND window) = 0;
    // Lets the window take input or not; the previous state (TRUE: it was
    // disabled). Repaints what is waiting to be painted.
    virtual BOOL Enable(HWND window, BOOL enable)
    {
        (void)window, (void)enable;
        return FALSE;
    }
    virtual BOOL Update(HWND window)
    {
        (void)window;
        return FALSE;
    }
    // The class the window was made with; empty for no window.
    virtual std::u16string ClassName(HWND window)
    {
        (void)window;
        return {};
    }
    // Delivers a message to the window's procedure and returns its result.
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)window, (void)message, (void)wParam, (void)lParam;
        return 0;
    }
};

// Puts the window system in place (null: none). The caller keeps it alive.
void QelSetWindowSystem(IQelWindowSystem* system);

HWND FindWindowW(const WCHAR* className, const WCHAR* title);
// GW_OWNER only; null for other commands.
HWND GetWindow(HWND window, UINT command);
// The window itself when it has no active pop-up.
HWND GetLastActivePopup(HWND window);
// GWL_STYLE and GWL_EXSTYLE.
LONG GetWindowLongW(HWND window, int index);
// Whether the window was disabled before; FALSE for no window.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL UpdateWindow(HWND window);
// Copies the window's class name with its terminating zero into the buffer
// (cut to its size); the characters copied, 0 without a window.
int GetClassNameW(HWND window, WCHAR* buffer, int size);
// The window's procedure's result; 0 without a window system or window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
