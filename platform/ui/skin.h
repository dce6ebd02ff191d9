// What the frame library asks of the dialog and control framework: the skin
// manager's metrics (sizes the frame and its bars lay out with), the theme
// manager's current skin number, window margins, the drawing cache, bitmaps
// loaded from files and the message box with labelled buttons (ui.h). The
// window system draws every window's caption and border here, so the skin
// has one built-in set of metrics and no painters.
#pragma once

struct _cairo; // cairo_t

#include "platform/base/wintypes.h"

// A metric of the skin by id; 0 for an id the skin does not define.
int QelSkinMetric(int id);
// A per-part metric of the skin; 0 for parts it does not define.
int QelSkinPartMetric(int id, int part);
// Overrides a metric (tests, and the skin a setting chooses).
void QelSetSkinMetric(int id, int value);
// The number of the current skin (0: the built-in one); -1 when no skin
// manager exists.
int QelGetCurrentSkinNumber();
void QelSetCurrentSkinNumber(int number);
// The margins of a window kind (17 outer border, 1 inner band, 5 docked
// toolbar ...): two pixels on every side of a docked toolbar, zero for every
// other kind, the window system drawing the frame's border.
RECT QelGetWindowMetricsMargins(int kind);
// Empties the skin's drawing cache; the number of items dropped.
int QelCleanDrawCache();
// Counts an item of the drawing cache (the painters that cache call it).
void QelAddDrawCacheItem();

// A bitmap loaded from a file (BMP, PNG ...); null when it cannot be read.
HBITMAP HLoadBitmapFromFile(const WCHAR* path);
[[nodiscard]] BOOL QelGetBitmapSize(HBITMAP bitmap, SIZE* size);
// A copy of the bitmap whose pixels of the colour (0x00BBGGRR) are
// transparent; null for a null bitmap.
HBITMAP QelBitmapWithColorKey(HBITMAP bitmap, COLORREF key);
BOOL QelDeleteBitmap(HBITMAP bitmap);
// A bitmap of the framework's own resources, a new bitmap its owner frees;
// null for an id the framework has none of. 20522: the fit-zoom picture of
// the zoom slider's quick item (16 x 16, a page inside a frame).
constexpr int QEL_FRAMEWORK_BITMAP_ZOOM_FIT = 20522;
HBITMAP QelLoadFrameworkBitmap(int bitmapId);
// The inactive look of a bitmap, a new bitmap (its owner frees it): every
// pixel of the transparent colour, and every fully transparent one, becomes
// transparent; the others take the grey between their brightness and the
// shade colour. Null without a bitmap.
HBITMAP QelMakeInactiveBitmap(HBITMAP bitmap, COLORREF shade, COLORREF transparent);
// Draws the source rectangle of the bitmap into the destination rectangle of
// the device context, scaled to it, blended by the bitmap's own alpha and
// the constant alpha (255: as it is); the format byte is not read. FALSE
// without a device context or bitmap, or for an empty rectangle.
// Sets the bitmap (a picture of HLoadBitmapFromFile) as the source of the
// cairo context with its top-left corner at (x, y).
void QelSetSourceBitmap(_cairo* cr, HBITMAP bitmap, double x, double y);
BOOL HAlphaBlend(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, BYTE alpha, BYTE format, BYTE reserved);
