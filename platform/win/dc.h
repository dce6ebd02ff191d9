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
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// Region kinds returned by GetClipBox.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// A new device context over cr (not owned: the caller keeps it alive while the
// device context exists). width and height are the device's size in its
// pixels; the clip box starts as that whole area.
HDC QelCreateDeviceContext(_cairo* cr, int width, int height, int technology = DT_RASDISPLAY, int dpiX = 96,
                           int dpiY = 96);
BOOL QelDeleteDeviceContext(HDC dc);
// The cairo context of a device context, or null for an unknown handle.
_cairo* QelGetDeviceContextCairo(HDC dc);
// Narrows the clip box (painting sets it to the area to be repainted).
BOOL QelSetDeviceContextClipBox(HDC dc, const RECT& box);

// State that a layer keeps with a device context (the GDI layer's selected
// objects and modes): freed with the device context, or when replaced.
using QelDeviceContextDataFree = void (*)(void* data);
void* QelGetDeviceContextData(HDC dc);
BOOL QelSetDeviceContextData(HDC dc, void* data, QelDeviceContextDataFree free);

int GetDeviceCaps(HDC dc, int index);
// The clip box in logical units; ERROR for an unknown handle.
int GetClipBox(HDC dc, LPRECT rect);
BOOL GetWindowOrgEx(HDC dc, LPPOINT point);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);

// Windows hand out their device contexts through a provider of the window
// layer; without one, GetDC gives null.
using QelGetWindowDCFn = HDC (*)(HWND window);
using QelReleaseWindowDCFn = int (*)(HWND window, HDC dc);
void QelSetWindowDCProvider(QelGetWindowDCFn get, QelReleaseWindowDCFn release);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
