// Device contexts: a cairo context with the facts that GDI-style callers ask
// about it (technology, resolution, clip box, window origin). Painting code of
// the window layer makes one around the context it draws with; printing makes
// one around a PDF or printer surface. A window's device context is obtained
// through the provider that the window layer registers.
#pragma once

#include "platform/base/wintypes.h"

struct _cairo; // cairo_t

// GetDeviceCaps indexes and technologies.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// Mapping modes: device contexts here map logical units 1:1 to device pixels.
constexpr int MM_TEXT = 1;

// Region kinds returned by GetClipBox.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// A new device context over cr (not owned: the caller keeps it alive while the
// device context exists). width and height are the device's size in its
// pixels; the clip box starts as that whole area. A device context of any
// technology but DT_RASDISPLAY answers that size as its physical page
// (PHYSICALWIDTH, PHYSICALHEIGHT) with no unprintable margin.
HDC QelCreateDeviceContext(_cairo* cr, int width, int height, int technology = DT_RASDISPLAY, int dpiX = 96,
                           int dpiY = 96);
BOOL QelDeleteDeviceContext(HDC dc);
// The cairo context of a device context, or null for an unknown handle.
_cairo* QelGetDeviceContextCairo(HDC dc);
// Puts another cairo context (not owned) under the device context, as
// printing does for each document; the saved states are dropped.
[[nodiscard]] BOOL QelSetDeviceContextCairo(HDC dc, _cairo* cr);
// Narrows the clip box (painting sets it to the area to be repainted).
[[nodiscard]] BOOL QelSetDeviceContextClipBox(HDC dc, const RECT& box);
// The target's device pixels per logical pixel (1 unless set; a window's
// paint sets its window's scale factor). Set refuses a scale below 1; Get
// answers 1 for an unknown handle.
[[nodiscard]] BOOL QelSetDeviceContextScale(HDC dc, int scale);
int QelGetDeviceContextScale(HDC dc);
// The window whose client area the device context draws: a window's paint
// and its GetDC record it, and a device context handed out over another
// one's drawing takes it over. WindowFromDC answers null for other device
// contexts and unknown handles; setting it on an unknown handle does nothing.
void QelSetDeviceContextWindow(HDC dc, HWND window);
HWND WindowFromDC(HDC dc);

// State that a layer keeps with a device context (the GDI layer's selected
// objects and modes): freed with the device context, or when replaced.
using QelDeviceContextDataFree = void (*)(void* data);
void* QelGetDeviceContextData(HDC dc);
[[nodiscard]] BOOL QelSetDeviceContextData(HDC dc, void* data, QelDeviceContextDataFree free);

int GetDeviceCaps(HDC dc, int index);
// The clip box in logical units; ERROR for an unknown handle.
int GetClipBox(HDC dc, LPRECT rect);
[[nodiscard]] BOOL GetWindowOrgEx(HDC dc, LPPOINT point);
[[nodiscard]] BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
// The viewport origin: device = logical - window origin + viewport origin.
[[nodiscard]] BOOL GetViewportOrgEx(HDC dc, LPPOINT point);
[[nodiscard]] BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
// The logical point that lands on device pixel (0, 0): the window origin
// minus the viewport origin. FALSE for an unknown handle.
[[nodiscard]] BOOL QelGetDeviceContextShift(HDC dc, LPPOINT point);
// Only MM_TEXT exists: the previous mode (MM_TEXT), 0 for any other mode or an
// unknown handle.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// Saves the origins, the clip box and the mapping mode; the result is the
// saved state's level (1 for the first), 0 on failure. RestoreDC takes a
// level, or a negative count back from the newest; states above it go too.
int SaveDC(HDC dc);
[[nodiscard]] BOOL RestoreDC(HDC dc, int saved);

// Windows hand out their device contexts through a provider of the window
// layer; without one, GetDC gives null.
using QelGetWindowDCFn = HDC (*)(HWND window);
using QelReleaseWindowDCFn = int (*)(HWND window, HDC dc);
void QelSetWindowDCProvider(QelGetWindowDCFn get, QelReleaseWindowDCFn release);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
