/*
 * Keeps the drawing state that goes with a cairo context behind a handle and answers GDI-style
 * queries about it. Creation puts the record into a locked table that owns it, and the accessors
 * look the handle up there before they touch the record. The setters change only the record: no
 * cairo call is made here, so applying the origins, clip and scale is left to the code that draws.
 * Device contexts for windows come from a pair of provider functions, which must be set before
 * GetDC can give one.
 */
#include "platform/win/dc.h"

#include "platform/base/nodestructor.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// What SaveDC keeps.
struct SavedState
{
    RECT clip;
    POINT origin, viewport;
    int mapMode;
};

} // namespace

struct HDC__
{
    // Borrowed: deleting the device context does not destroy the cairo context.
    _cairo* cr;
    int width, height, technology, dpiX, dpiY;
    RECT clip;
    POINT origin;
    void* data;
    QelDeviceContextDataFree freeData;
    POINT viewport{0, 0};
    int mapMode = MM_TEXT;
    std::vector<SavedState> saved;
    // Device pixels per logical pixel of the target.
    int scale = 1;
    // The window whose client area the device context draws (null for
    // pictures, printers and PDF files).
    HWND window = nullptr;
};

namespace {

// Handles are checked against the table of live device contexts (which owns
// them), so a stale or foreign handle is refused instead of being read.
std::mutex g_dcLock;
std::map<const HDC__*, std::unique_ptr<HDC__>>& liveSet()
{
    static QelNoDestructor<std::map<const HDC__*, std::unique_ptr<HDC__>>> s;
    return *s;
}
QelGetWindowDCFn g_get = nullptr;
QelReleaseWindowDCFn g_release = nullptr;

// Compares the address without reading through it, so a stale handle gives null. The lock covers
// only the lookup; a device context must not be deleted on one thread while another still uses the
// result.
HDC__* live(HDC dc)
{
    std::lock_guard<std::mutex> g(g_dcLock);
    return dc && liveSet().count(dc) ? dc : nullptr;
}

} // namespace

HDC QelCreateDeviceContext(_cairo* cr, int width, int height, int technology, int dpiX, int dpiY)
{
    if (!cr || width < 0 || height < 0 || dpiX <= 0 || dpiY <= 0) return nullptr;
    // The values follow the order of the members in HDC__, so a member added before saved needs a
    // value here too. The clip starts as the whole area; scale and window keep their defaults.
    std::unique_ptr<HDC__> made(new (std::nothrow) HDC__{cr,
                                                         width,
                                                         height,
                                                         technology,
                                                         dpiX,
                                                         dpiY,
                                                         {0, 0, width, height},
                                                         {0, 0},
                                                         nullptr,
                                                         nullptr,
                                                         {0, 0},
                                                         MM_TEXT,
                                                         {}});
    if (!made) return nullptr;
    HDC dc = made.get();
    std::lock_guard<std::mutex> g(g_dcLock);
    liveSet().emplace(dc, std::move(made));
    return dc;
}

BOOL QelDeleteDeviceContext(HDC dc)
{
    // Takes the record out of the table under the lock but frees the data after it. The callback
    // may then call functions that take the same non-recursive lock, and they already refuse this
    // handle.
    std::unique_ptr<HDC__> owned;
    {
        std::lock_guard<std::mutex> g(g_dcLock);
        const auto it = liveSet().find(dc);
        if (!dc || it == liveSet().end()) return FALSE;
        owned = std::move(it->second);
        liveSet().erase(it);
    }
    if (owned->freeData) owned->freeData(owned->data);
    return TRUE;
}

_cairo* QelGetDeviceContextCairo(HDC dc)
{
    HDC__* d = live(dc);
    return d ? d->cr : nullptr;
}

BOOL QelSetDeviceContextCairo(HDC dc, _cairo* cr)
{
    HDC__* d = live(dc);
    if (!d || !cr) return FALSE;
    d->cr = cr;
    // The saved levels belong to the drawing on the former context, so a later RestoreDC cannot go
    // back to them. The current clip, origins and scale stay.
    d->saved.clear();
    return TRUE;
}

BOOL QelSetDeviceContextClipBox(HDC dc, const RECT& box)
{
    HDC__* d = live(dc);
    if (!d) return FALSE;
    d->clip = box;
    return TRUE;
}

BOOL QelSetDeviceContextScale(HDC dc, int scale)
{
    HDC__* d = live(dc);
    if (!d || scale < 1) return FALSE;
    d->scale = scale;
    return TRUE;
}

int QelGetDeviceContextScale(HDC dc)
{
    HDC__* d = live(dc);
    return d ? d->scale : 1;
}

void QelSetDeviceContextWindow(HDC dc, HWND window)
{
    if (HDC__* d = live(dc)) d->window = window;
}

HWND WindowFromDC(HDC dc)
{
    HDC__* d = live(dc);
    return d ? d->window : nullptr;
}

void* QelGetDeviceContextData(HDC dc)
{
    HDC__* d = live(dc);
    return d ? d->data : nullptr;
}

BOOL QelSetDeviceContextData(HDC dc, void* data, QelDeviceContextDataFree free)
{
    HDC__* d = live(dc);
    if (!d) return FALSE;
    // Attached data is freed when other data replaces it. Setting the same pointer again only
    // changes the free function, since freeing it would leave the record with a dead pointer.
    if (d->freeData && d->data != data) d->freeData(d->data);
    d->data = data;
    d->freeData = free;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    HDC__* d = live(dc);
    if (!d) return 0;
    switch (index) {
    case TECHNOLOGY:
        return d->technology;
    case HORZRES:
        return d->width;
    case VERTRES:
        return d->height;
    case LOGPIXELSX:
        return d->dpiX;
    case LOGPIXELSY:
        return d->dpiY;
    case PHYSICALWIDTH:
        // A display answers 0 for its physical size; the other technologies answer the same width
        // and height as HORZRES and VERTRES.
        return d->technology == DT_RASDISPLAY ? 0 : d->width;
    case PHYSICALHEIGHT:
        return d->technology == DT_RASDISPLAY ? 0 : d->height;
    default:
        return 0;
    }
}

int GetClipBox(HDC dc, LPRECT rect)
{
    HDC__* d = live(dc);
    if (!d || !rect) return ERROR;
    // Logical units: device minus nothing but the window origin.
    *rect = RECT{d->clip.left + d->origin.x, d->clip.top + d->origin.y, d->clip.right + d->origin.x,
                 d->clip.bottom + d->origin.y};
    // With a clip of {0, 0, 100, 50} and the origin at (10, 20) the answer is {10, 20, 110, 70}. A
    // box without width or height counts as empty.
    return rect->right > rect->left && rect->bottom > rect->top ? SIMPLEREGION : NULLREGION;
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT point)
{
    HDC__* d = live(dc);
    if (!d || !point) return FALSE;
    *point = d->origin;
    return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    HDC__* d = live(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->origin;
    d->origin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT point)
{
    HDC__* d = live(dc);
    if (!d || !point) return FALSE;
    *point = d->viewport;
    return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    HDC__* d = live(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->viewport;
    d->viewport = POINT{x, y};
    return TRUE;
}

// The amount to add to a device position to get the logical one: origin (10, 20) and viewport (3,
// 5) give (7, 15).
BOOL QelGetDeviceContextShift(HDC dc, LPPOINT point)
{
    HDC__* d = live(dc);
    if (!d || !point) return FALSE;
    *point = POINT{d->origin.x - d->viewport.x, d->origin.y - d->viewport.y};
    return TRUE;
}

int SetMapMode(HDC dc, int mode)
{
    HDC__* d = live(dc);
    // MM_TEXT is the only mode taken, so logical and device units keep the same size; 0 reports a
    // refusal.
    if (!d || mode != MM_TEXT) return 0;
    const int previous = d->mapMode;
    d->mapMode = mode;
    return previous;
}

int GetMapMode(HDC dc)
{
    HDC__* d = live(dc);
    return d ? d->mapMode : 0;
}

int SaveDC(HDC dc)
{
    HDC__* d = live(dc);
    if (!d) return 0;
    try {
        d->saved.push_back(SavedState{d->clip, d->origin, d->viewport, d->mapMode});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The answer is the new level, counted from 1, which RestoreDC takes back; 0 is left to mean
    // failure.
    return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    HDC__* d = live(dc);
    if (!d) return FALSE;
    const int count = int(d->saved.size());
    // A negative number counts back from the newest level: with three saved, -1 means 3 and -3
    // means 1, while -4 gives 0 and is refused.
    const int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count) return FALSE;
    const SavedState& s = d->saved[size_t(level - 1)];
    d->clip = s.clip;
    d->origin = s.origin;
    d->viewport = s.viewport;
    d->mapMode = s.mapMode;
    // Drops the restored level and those above it, so restoring level 2 of 3 leaves one. This has
    // to come last because s refers into the vector.
    d->saved.resize(size_t(level - 1));
    return TRUE;
}

void QelSetWindowDCProvider(QelGetWindowDCFn get, QelReleaseWindowDCFn release)
{
    std::lock_guard<std::mutex> g(g_dcLock);
    g_get = get;
    g_release = release;
}

HDC GetDC(HWND window)
{
    // The provider is copied under the lock and called outside it; a provider that creates a
    // device context takes the same lock and would otherwise block forever. Without a provider the
    // answer is null.
    QelGetWindowDCFn get;
    {
        std::lock_guard<std::mutex> g(g_dcLock);
        get = g_get;
    }
    return get ? get(window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc)
{
    QelReleaseWindowDCFn release;
    {
        std::lock_guard<std::mutex> g(g_dcLock);
        release = g_release;
    }
    return release && dc ? release(window, dc) : 0;
}
