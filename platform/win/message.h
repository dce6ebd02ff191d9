// Window messages: the message record the program's message loop passes
// around, the message and virtual-key codes the program uses, the keyboard
// state and the delivery of a message to its window.
#pragma once

#include "platform/base/wintypes.h"

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
// WM_ACTIVATE's low word of wParam.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
// A press of the mouse over a window that is not active: the window answers
// whether it becomes active (MA_ACTIVATE) or not (MA_NOACTIVATE).
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
// WM_GETMINMAXINFO's lParam: the window fills in the smallest client size
// the user may drag it to (ptMinTrackSize); zero leaves it free.
struct MINMAXINFO
{
    POINT ptReserved{};
    POINT ptMaxSize{};
    POINT ptMaxPosition{};
    POINT ptMinTrackSize{};
    POINT ptMaxTrackSize{};
};
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
// The character of a key pressed with Alt.
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
// A touch gesture over a window (wParam: the gesture, lParam: its record,
// platform/ui/gesture.h), and the question before one starts.
constexpr UINT WM_GESTURE = 0x0119;
constexpr UINT WM_GESTURENOTIFY = 0x011A;
// Alt with a character in a window that has no menu: the frame opens the
// menu of that mnemonic.
constexpr UINT WM_MENUCHAR = 0x0120;
// The window layer's own message for a swipe of fingers over the window
// (touch screen or touchpad); wParam is its kind (a QelSwipeKind, never
// None). It is not a WM_GESTURE: pans and zooms carry their record there.
constexpr UINT WM_QEL_SWIPE = 0x011B;
// The kinds of a swipe, by its direction (None: too slow to be a swipe).
enum class QelSwipeKind : int
{
    None = -1,
    Right = 0,
    Left = 1,
    Up = 2,
    Down = 3,
};
// Sent by a modal loop when it has nothing to do (never restarts idle work).
constexpr UINT WM_SYSTIMER = 0x0118;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;

constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// The pointer's moves and its left and right presses, releases and double
// clicks over a window.
constexpr bool QelIsPointerMessage(UINT message)
{
    return message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK;
}
// Those, the wheel and the pointer leaving the window.
constexpr bool QelIsPointerOrWheelMessage(UINT message)
{
    return QelIsPointerMessage(message) || message == WM_MOUSEWHEEL || message == WM_MOUSELEAVE;
}

inline LPARAM MAKELPARAM(WORD low, WORD high)
{
    return LPARAM(DWORD(low) | DWORD(high) << 16);
}

inline WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return WPARAM(DWORD(low) | DWORD(high) << 16);
}

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_F1 = 0x70;
constexpr int VK_F5 = 0x74;
constexpr int VK_APPS = 0x5D;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F24 = 0x87;
// The keyboard's browser and media keys.
constexpr int VK_BROWSER_BACK = 0xA6;
constexpr int VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr int VK_MEDIA_PREV_TRACK = 0xB1;
constexpr int VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;

// The state of a key as the window layer last reported it: the high bit
// (0x8000) is set while the key is down.
SHORT GetKeyState(int virtualKey);
// Called by the window layer as keys and mouse buttons go down and up.
void QelSetKeyState(int virtualKey, bool down);

// Hands the message to its window's procedure (SendMessageW) and returns the
// procedure's result; 0 for a message without a window.
LRESULT DispatchMessageW(const MSG* msg);
// Characters come with the key messages of the window layer: nothing to do.
BOOL TranslateMessage(const MSG* msg);
