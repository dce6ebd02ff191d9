// Top-level windows: on a display (the toolkit of toolkit.h, GTK 3) a
// window is a GtkWindow holding one drawing area, and its owner sees it the
// Windows way, as a handle and a window procedure that receives messages
// (WM_CREATE, WM_SIZE, WM_PAINT with a device context over the area's cairo
// context, key messages with virtual-key codes, WM_CLOSE when the user
// closes it, WM_DESTROY).
//
// Input and painting arrive from GDK's own event source, not from the
// message queue; the layer hands each such message to the router of the
// running message loop (QelRouteMessage), so that it passes the frame's
// message filters and accelerators and runs under the loop's crash-recovery
// label like a posted message. Exceptions never cross back into GTK: the
// layer's callbacks catch them and log them.
//
// Without a display (headless mode, or no toolkit installed) windows exist
// as records only: messages reach their procedures, nothing is shown, and
// QelPaintWindowTo paints a window into an image, as a snapshot of the
// window does on screen too.
#pragma once

#include "platform/win/message.h"

#include <memory>
#include <string>
#include <vector>

struct _cairo_surface; // cairo_surface_t

class IQelWindowProc
{
public:
    // The window's answer to a message.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The last call for the window, after WM_DESTROY: its handle is no
    // longer valid once this returns (the owner may delete itself here).
    virtual void OnFinalMessage(HWND window) { (void)window; }

protected:
    ~IQelWindowProc() = default;
};

// A window procedure that its window owns (QelAdoptWindowProc): a window that
// ends itself (a balloon closing on Esc, a show window closing on its last
// key) has its procedure deleted by the layer after the final message, the
// one place where such windows end.
class IQelOwnedWindowProc : public IQelWindowProc
{
public:
    virtual ~IQelOwnedWindowProc() = default;
};

constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

struct QelWindowCreate
{
    const WCHAR* className = nullptr; // for FindWindowW
    const WCHAR* title = nullptr;
    DWORD style = 0;
    // The client size; an empty rectangle gives the layer's default size.
    RECT rect{};
    IQelWindowProc* proc = nullptr;
    // A menu or drop-down pop-up: a window without frame that the window
    // system places where it is told, never takes the keyboard focus and
    // reports the pointer leaving it (WM_MOUSELEAVE).
    bool menuPopup = false;
    // A tool window of the owner (a floating bar or pane): a small window
    // without the window system's frame that stays above its owner, is left
    // off the task bar and goes and comes with it.
    HWND toolOwner = nullptr;
    // A press of the mouse on the window leaves the keyboard focus where it
    // is (the window's WM_MOUSEACTIVATE answer MA_NOACTIVATE); the window
    // takes the focus only when it is given to it.
    bool noActivate = false;
    // The window stays above every other window of the desktop.
    bool topmost = false;
};

// Creates a hidden top-level window and sends it WM_CREATE; a WM_CREATE
// answer of -1 destroys it again and answers null.
HWND QelCreateWindow(const QelWindowCreate& create);
// Sends WM_DESTROY, takes the window off the screen and makes the final
// call. FALSE for a window that does not exist.
BOOL DestroyWindow(HWND window);
[[nodiscard]] BOOL IsWindow(HWND window);
// Gives the window its procedure to keep: proc becomes the window's procedure
// and is deleted right after the window's final message. FALSE for a window
// that does not exist or is being destroyed (proc is deleted at once).
[[nodiscard]] BOOL QelAdoptWindowProc(HWND window, std::unique_ptr<IQelOwnedWindowProc> proc);
// Replaces the window's procedure (null: messages are dropped).
BOOL QelSetWindowProc(HWND window, IQelWindowProc* proc);
[[nodiscard]] BOOL IsWindowVisible(HWND window);
// Whether the window takes input (EnableWindow); FALSE for no window.
[[nodiscard]] BOOL IsWindowEnabled(HWND window);
// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMAXIMIZED; whether the
// window was visible before.
BOOL ShowWindow(HWND window, int command);
// Whether the window is shown maximised; FALSE for no window.
[[nodiscard]] BOOL IsZoomed(HWND window);
BOOL SetForegroundWindow(HWND window);
// Shows the window over the whole monitor of the rectangle (screen
// coordinates), above everything, and gives it the focus. A window without
// a display takes the rectangle's size.
[[nodiscard]] BOOL QelShowFullScreen(HWND window, const RECT& monitor);
HWND SetFocus(HWND window);
HWND GetFocus();
// How many window procedures are running now; a procedure that runs a
// nested loop (a dialog, a wait) counts until it returns.
[[nodiscard]] int QelWindowProcDepth();
// Whether the window takes typed text. On a display its keys then go
// through the desktop's input method too: each character the input method
// gives (and the Return key's carriage return) arrives as WM_CHAR, after
// the key's WM_KEYDOWN when the key has one. Without a display the caller
// sends the window its WM_CHAR messages. FALSE for no window.
BOOL QelSetWindowTextInput(HWND window, bool on);
// Takes the bits of remove off the window's style word (the extended one
// with extended) and adds those of add. A top-level window with a frame of
// the window system shows that frame while its style has WS_CAPTION. FALSE
// for a window that does not exist.
[[nodiscard]] BOOL QelModifyWindowStyle(HWND window, DWORD remove, DWORD add, bool extended);
// FALSE for no window (best effort: a caller may leave it unread).
BOOL SetWindowTextW(HWND window, const WCHAR* text);
std::u16string QelGetWindowText(HWND window);
// The client area, from (0, 0).
[[nodiscard]] BOOL GetClientRect(HWND window, RECT* rect);
// The client area, from (0, 0); empty for no window.
RECT QelGetClientRect(HWND window);
// Resizes the client area (the window system may refuse).
[[nodiscard]] BOOL QelSetClientSize(HWND window, int width, int height);
// Asks for a WM_PAINT of the area (null: the whole client area).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint{};
};
// Inside WM_PAINT: a device context over the area being painted (its clip box
// is the part to repaint). Null outside a paint.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Painting helpers on a paint's device context: a rectangle filled with a
// colour, and pixels given as 32-bit straight-alpha ARGB words (rows of
// width words) drawn with their top-left corner at (x, y).
BOOL QelPaintFillRect(HDC dc, const RECT& rect, COLORREF color);
BOOL QelPaintPixels(HDC dc, int x, int y, int width, int height, const DWORD* argb);

// Paints the window's client area into an image surface of its size, by
// sending it WM_PAINT; null when the window does not exist. The caller
// destroys the surface.
_cairo_surface* QelPaintWindowTo(HWND window);
void QelFreeWindowPicture(_cairo_surface* picture);
// Writes that picture as a PNG file; FALSE on failure.
[[nodiscard]] BOOL QelSnapshotWindow(HWND window, const char* path);

// A callback on the window's frame clock: called once per frame the window
// system draws (about 60 times a second while the window is shown), with
// the frame's time in microseconds (monotonic). A window without a display
// ticks every 16 ms instead. Removing is safe from inside the callback;
// destroying the window removes its callbacks. 0 for a window that does
// not exist or no callback.
using QelFrameCallback = void (*)(void* context, long long frameTimeUs);
UINT QelAddFrameCallback(HWND window, QelFrameCallback callback, void* context);
void QelRemoveFrameCallback(UINT id);

// The program's icon for every window it shows from now on, from PNG
// pictures of several sizes (the desktop picks the size it shows). TRUE
// without a display (nothing to show it on); FALSE when no picture can be read.
[[nodiscard]] BOOL QelSetProgramWindowIcons(const std::vector<std::string>& pngFiles);

// A process-wide message number for the name, the same for every caller
// (0xC000 and up).
UINT RegisterWindowMessageW(const WCHAR* name);
// Posts the message to the windows below the window: the windows it owns
// (deep: theirs too, and so on down). A null window stands for every
// window of the program (a broadcast such as a change of the skin).
void PostMessageToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep);

// Hands a message that arrived from the window system to the innermost
// running message loop (its filters, accelerators and label), or straight
// to the window procedure when no loop runs (messageloop.cpp).
void QelRouteMessage(const MSG& msg);

// Splash windows. Before the window is first shown: it becomes a picture
// without frame at (x, y) of the screen, above the other windows, off the
// task bar, that takes no focus and, where the screen composes windows,
// shows the alpha of what it paints. FALSE for no window; TRUE without a
// display (nothing to change).
[[nodiscard]] BOOL QelMakeSplashWindow(HWND window, int x, int y);
// The area of the monitor that holds the point (screen coordinates); the
// layer's default window size at (0, 0) without a display.
RECT QelMonitorAreaFromPoint(int x, int y);
// The pointer's position on the screen; FALSE (and 0, 0) without a display.
[[nodiscard]] BOOL QelGetCursorScreenPos(POINT* point);
// Moves and sizes a top-level window (a maximised one is restored first);
// a window without a display only takes the size.
[[nodiscard]] BOOL QelPlaceWindow(HWND window, const RECT& rect);
// Whether a dialog or message box of the program is on the screen (a
// window that is none of this layer's own).
[[nodiscard]] BOOL QelIsDialogShown();
// Whether the window takes input (EnableWindow did not turn it off); FALSE
// for no window.
[[nodiscard]] BOOL QelIsWindowEnabled(HWND window);
// The edges of a window a resize drag takes (the hit codes of the window's
// border: left, right, top, top-left, top-right, bottom, bottom-left and
// bottom-right).
constexpr int QEL_HTLEFT = 10;
constexpr int QEL_HTRIGHT = 11;
constexpr int QEL_HTTOP = 12;
constexpr int QEL_HTTOPLEFT = 13;
constexpr int QEL_HTTOPRIGHT = 14;
constexpr int QEL_HTBOTTOM = 15;
constexpr int QEL_HTBOTTOMLEFT = 16;
constexpr int QEL_HTBOTTOMRIGHT = 17;
// Lets the window system size the window by the edge while the left button
// pressed at the screen point is held (the window system's own resize
// drag). FALSE for no window, an edge code out of range or no display.
BOOL QelBeginWindowResizeDrag(HWND window, int edge, POINT screen);
// Lets the window system show and paint what waits (a splash shown while no
// message loop runs yet): the pending events of the main context, at most a
// bounded number of them. Nothing without a display.
void QelProcessPendingWindowEvents();
// Lets the window system see the program alive during long work on the
// interface thread: its questions whether the program still answers are
// answered, and nothing else is handled (the waiting input stays queued, in
// its order). Nothing without a display.
void QelProcessHungAppMessage();

// Where the window stands on the screen, and its size: the client area for
// windows without frame. A window without a display keeps the rectangle.
BOOL QelSetWindowScreenRect(HWND window, const RECT& rect);
// The client area in screen coordinates; FALSE for no window.
[[nodiscard]] BOOL QelGetWindowScreenRect(HWND window, RECT* rect);
// The client area in screen coordinates; empty for no window.
RECT QelWindowScreenRect(HWND window);
// Whether the window was made to stay above every other window.
bool QelIsWindowTopmost(HWND window);
// The desktop's delay before a submenu opens under a resting pointer, in
// milliseconds (300 when the desktop gives none).
UINT QelGetMenuShowDelay();
// The desktop keyboard's auto-repeat: the wait before the first repeat and
// the time between repeats, in milliseconds; FALSE (and nothing set) when
// there is no display or the display gives none.
[[nodiscard]] BOOL QelGetKeyboardRepeat(UINT* delay, UINT* interval);
// Whether the keyboard focus is on one of the program's own windows (a
// window losing the focus to another of them, or to nothing, answers TRUE);
// TRUE without a display.
[[nodiscard]] BOOL QelIsFocusInProgram();

// Mouse capture for a drag: the pointer's events go to the window (also when
// the pointer leaves it) until the capture is released, through a grab of
// the display's seat. SetCapture answers the window that held the capture
// before (null when none); without a display the capture is only noted.
// When the window system breaks the grab (another program grabs the pointer,
// the window goes away), the capture ends and its window gets
// WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Pointer shapes. A cursor is a handle: the standard shapes are their
// numbers (IDC_ARROW 32512, IDC_HAND 32649 ...) cast to a handle and are
// never destroyed; a picture cursor is made from straight-alpha ARGB pixels
// (rows of width words) with its hot spot, and destroyed by its owner.
// Without a display the handles exist as records only.
constexpr UINT QEL_IDC_ARROW = 32512;
constexpr UINT QEL_IDC_IBEAM = 32513;
constexpr UINT QEL_IDC_WAIT = 32514;
constexpr UINT QEL_IDC_CROSS = 32515;
constexpr UINT QEL_IDC_SIZEALL = 32646;
constexpr UINT QEL_IDC_NO = 32648;
// The text cursor turned on its side, over vertical text.
constexpr UINT QEL_IDC_VERTICAL_IBEAM = 32760;
constexpr UINT QEL_IDC_HAND = 32649;
constexpr UINT QEL_IDC_SIZENWSE = 32642;
constexpr UINT QEL_IDC_SIZENESW = 32643;
constexpr UINT QEL_IDC_SIZEWE = 32644;
constexpr UINT QEL_IDC_SIZENS = 32645;
HCURSOR QelStandardCursor(UINT id);
HCURSOR QelCreateCursorFromPixels(int width, int height, const DWORD* argb, int hotX, int hotY);
// FALSE for a handle that is no picture cursor of this layer.
BOOL QelDestroyCursor(HCURSOR cursor);
// The picture cursor's size and hot spot; FALSE for any other handle.
[[nodiscard]] BOOL QelGetCursorInfo(HCURSOR cursor, SIZE* size, POINT* hotSpot);
// The pointer shape over the window's client area (null: no pointer shows).
BOOL QelSetWindowCursor(HWND window, HCURSOR cursor);
// The shape last set for the window (null when none or hidden).
HCURSOR QelGetWindowCursor(HWND window);
// The kind of a swipe of the velocity (pixels per second, y downwards), as
// WM_QEL_SWIPE carries it: its stronger axis and direction; None for a move
// too slow to be a swipe.
QelSwipeKind QelSwipeGestureKind(double velocityX, double velocityY);

// While the program is busy every window shows the busy shape, whatever
// shape it sets meanwhile; each begin is ended once, and at the last end
// the windows show their own shapes again.
void QelBeginBusyCursor(HCURSOR cursor);
void QelEndBusyCursor();
// The busy shape shown now; null while the program is not busy.
HCURSOR QelGetBusyCursor();
// Where the pointer stands, in the window's client pixels; FALSE without a
// display or a shown window.
[[nodiscard]] BOOL QelGetCursorClientPos(HWND window, POINT* point);
// Moves the pointer to the client point of the window.
[[nodiscard]] BOOL QelSetCursorClientPos(HWND window, POINT point);
// The tooltip the window system shows while the pointer rests over the
// window's client area (null or empty: none).
BOOL QelSetWindowTooltip(HWND window, const WCHAR* text);
// Whether the window system may merge the pointer moves that arrive within
// one frame (it does by default); a pen drawing wants every move.
[[nodiscard]] BOOL QelSetPointerMotionCompression(HWND window, BOOL compress);

// Gives the keyboard focus back to the window's drawing area (from one of
// its controls) without a WM_SETFOCUS: the window keeps the focus.
[[nodiscard]] BOOL QelFocusWindowArea(HWND window);
// Keeps only the part of the window inside the polygon (client
// coordinates, filled by the winding rule): a window with rounded or cut
// corners. FALSE for no window or fewer than three points; TRUE without a
// display (nothing to change).
[[nodiscard]] BOOL QelSetWindowShape(HWND window, const POINT* points, int count);
