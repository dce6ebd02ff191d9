// The window layer's records, shared by the layer (window.cpp) and the
// toolkit that shows the windows on a display (the GTK back end): a window
// is a record whose address is its handle; the toolkit hangs its widgets on
// the record and hands the window system's input back as messages through
// the helpers here. UI thread only.
#pragma once

#include "platform/ui/window.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>

struct _cairo;         // cairo_t
struct _cairo_surface; // cairo_surface_t
struct _GtkWidget;     // GtkWidget
struct _GtkGesture;    // GtkGesture
struct _GdkCursor;     // GdkCursor

namespace QelWindowLayer {

struct Window
{
    IQelWindowProc* proc = nullptr;
    // The procedure the window keeps (QelAdoptWindowProc); it goes with the
    // record, after the final message.
    std::unique_ptr<IQelOwnedWindowProc> ownedProc;
    std::u16string className;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    // The window system shows the window maximised.
    bool maximized = false;
    bool disabled = false;
    bool destroying = false;
    // The smallest client size the window asked for (WM_GETMINMAXINFO).
    int minWidth = 0;
    int minHeight = 0;
    // Where the window system last placed the window (WM_MOVE).
    bool moved = false;
    int movedX = 0;
    int movedY = 0;
    bool menuPopup = false;
    bool noActivate = false;
    bool topmost = false;
    Window* toolOwner = nullptr;
    // The owner of a tool window, kept as a handle (the owner may go first).
    HWND toolOwnerHandle = nullptr;
    // The screen position given to a window without frame (or, without a
    // display, to any window).
    int x = 0;
    int y = 0;
    _GtkWidget* window = nullptr; // null in headless mode
    _GtkWidget* area = nullptr;
    // The area sits in an overlay; the layer above it (made on first use)
    // holds the controls that take typed text.
    _GtkWidget* overlay = nullptr;
    _GtkWidget* controlLayer = nullptr;
    // The swipes of one finger on a touch screen and of three on a
    // touchpad, which become WM_QEL_SWIPE.
    _GtkGesture* touchSwipe = nullptr;
    _GtkGesture* padSwipe = nullptr;
    // The tooltip over the client area, the client rectangle it belongs to
    // and the one it stands at (empty: the whole area).
    std::string tooltip;
    RECT tooltipArea{};
    RECT tooltipAnchor{};
    // The window takes typed text (QelSetWindowTextInput); on a display the
    // toolkit's input method (a GtkIMContext, made on the first key) turns
    // its keys into characters.
    bool textInput = false;
    void* inputMethod = nullptr;
    // The paint under way: its cairo context and the area to repaint.
    _cairo* paintCr = nullptr;
    RECT paintRect{};
    // The paint target's device pixels per logical pixel.
    int paintScale = 1;
};

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// The records by address (the handle).
std::map<const Window*, std::unique_ptr<Window>>& Windows();
Window* Find(HWND handle);
HWND Handle(Window* w);
// The window's procedure answers the message (0 without a procedure).
LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a message from the window system to the running message loop.
void Route(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// Runs a callback of the window system; nothing thrown gets back into it.
void Guarded(const char* what, void (*body)(void*), void* context);
template <class Body>
void Guarded(const char* what, Body&& body)
{
    Guarded(
        what, [](void* context) { (*static_cast<std::remove_reference_t<Body>*>(context))(); }, &body);
}
// The window with the keyboard focus, and the window holding the capture.
Window*& Focus();
HWND& Capture();
// Calls the frame callback of the id (if it still exists) with the time.
void RunFrameTick(UINT id, long long time);
bool FrameTickExists(UINT id);

// A cairo picture of straight-alpha ARGB pixels (rows of width words),
// premultiplied as cairo keeps them; null when cairo cannot make it.
_cairo_surface* PremultipliedSurface(int width, int height, const DWORD* argb);

} // namespace QelWindowLayer

namespace QelWindowCursors {

// A picture cursor: its pixels (premultiplied) and hot spot, and the
// toolkit's cursor made from them on first use on a display.
struct Cursor
{
    _cairo_surface* picture = nullptr;
    int hotX = 0;
    int hotY = 0;
    _GdkCursor* made = nullptr;
};

// The picture cursor of the handle (null for any other handle).
Cursor* FindCursor(HCURSOR handle);

} // namespace QelWindowCursors
