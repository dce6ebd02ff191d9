#include "platform/ui/skin.h"

#include "platform/base/convert.h"
#include "platform/win/dc.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <map>
#include <mutex>

namespace QelSkinImpl {

std::mutex g_lock;
std::map<int, int>& Metrics()
{
    // The built-in skin: size grip 16 x 16, caption 24, toolbar images 16 x 16
    // (large 32 x 32), and no menu in the caption.
    static std::map<int, int> metrics = {
        {2, 16}, {3, 16}, {4, 24}, {65542, 16}, {65543, 16}, {65577, 32}, {65578, 32}, {65570, 0}, {65589, 0},
    };
    return metrics;
}
std::atomic<int> g_skinNumber{0};
std::atomic<int> g_cacheItems{0};

} // namespace QelSkinImpl

int QelSkinMetric(int id)
{
    std::lock_guard<std::mutex> g(QelSkinImpl::g_lock);
    auto it = QelSkinImpl::Metrics().find(id);
    return it == QelSkinImpl::Metrics().end() ? 0 : it->second;
}

int QelSkinPartMetric(int id, int part)
{
    (void)part;
    return QelSkinMetric(id);
}

void QelSetSkinMetric(int id, int value)
{
    std::lock_guard<std::mutex> g(QelSkinImpl::g_lock);
    QelSkinImpl::Metrics()[id] = value;
}

int QelGetCurrentSkinNumber()
{
    return QelSkinImpl::g_skinNumber.load();
}

void QelSetCurrentSkinNumber(int number)
{
    QelSkinImpl::g_skinNumber.store(number);
}

RECT QelGetWindowMetricsMargins(int)
{
    return RECT{0, 0, 0, 0};
}

int QelCleanDrawCache()
{
    return QelSkinImpl::g_cacheItems.exchange(0);
}

void QelAddDrawCacheItem()
{
    QelSkinImpl::g_cacheItems.fetch_add(1);
}

HBITMAP HLoadBitmapFromFile(const WCHAR* path)
{
    if (!path || !*path) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(QelUtf16ToUtf8(path).c_str(), nullptr);
    return reinterpret_cast<HBITMAP>(pixbuf);
}

BOOL QelGetBitmapSize(HBITMAP bitmap, SIZE* size)
{
    if (!bitmap || !size) return FALSE;
    auto* pixbuf = reinterpret_cast<GdkPixbuf*>(bitmap);
    size->cx = gdk_pixbuf_get_width(pixbuf);
    size->cy = gdk_pixbuf_get_height(pixbuf);
    return TRUE;
}

BOOL QelDeleteBitmap(HBITMAP bitmap)
{
    if (!bitmap) return FALSE;
    g_object_unref(reinterpret_cast<GdkPixbuf*>(bitmap));
    return TRUE;
}

BOOL HAlphaBlend(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, BYTE alpha, BYTE, BYTE)
{
    cairo_t* cr = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    auto* pixbuf = reinterpret_cast<GdkPixbuf*>(bitmap);
    if (!cr || !pixbuf || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(width) / sourceWidth, double(height) / sourceHeight);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, -sourceX, -sourceY);
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
    return TRUE;
}
