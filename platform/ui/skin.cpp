#include "platform/ui/skin.h"

#include "platform/base/convert.h"
#include "platform/win/dc.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace QelSkinImpl {

std::mutex g_lock;
std::map<int, int>& Metrics()
{
    // The built-in skin: size grip 16 x 16, caption 24, toolbar images 16 x 16
    // (large 32 x 32), no menu in the caption, and the window system's frame
    // (65570: the window system draws the caption and the border here). Then the sizes of the
    // frame's bars and items, in logical pixels (the monitor's scale factor
    // applies on drawing): menu gaps, arrows, image cells, menu entries,
    // grippers, separators, glyph buttons, large items, gallery menus, the
    // status bar and its panes.
    static std::map<int, int> metrics = {
        {2, 16},       {3, 16},       {4, 24},        {65542, 16},   {65543, 16},   {65577, 32},
        {65578, 32},   {65570, 1},    {65589, 0},     {0x10001, 24}, {0x10004, 4},  {0x10005, 12},
        {0x10008, 24}, {0x10009, 24}, {0x1000A, 22},  {0x10014, 20}, {0x10015, 22}, {0x10016, 8},
        {0x10017, 8},  {0x10018, 16}, {0x10019, 16},  {0x1001A, 16}, {0x1001B, 16}, {0x1001C, 12},
        {0x1001D, 12}, {0x1001E, 8},  {0x10027, 16},  {0x10028, 16}, {0x1002B, 40}, {0x1002C, 40},
        {0x1002D, 92}, {0x1002F, 18}, {0x10030, 6},   {0x10033, 16}, {0x10034, 8},  {0x10037, 8},
        {0x10038, 40}, {0x10040, 0},  {0x1004A, 8},   {0x1004D, 8},  {0x1004E, 16}, {0x1004F, 16},
        {0x10050, 4},  {0x10051, 4},  {0x10052, 120}, {0x10053, 14}, {0x10054, 18}, {0x10055, 100},
    };
    // The toolbox: the menu tab bar's height, the gap between its tabs and
    // the scroll arrows' size (the toolbox's height and its sections'
    // caption band are in the table above).
    static const bool toolbox = [] {
        const std::pair<int, int> sizes[] = {{0x1002E, 24}, {0x10036, 4}, {0x10043, 16}, {0x10044, 16}};
        for (const auto& [id, value] : sizes)
            metrics.emplace(id, value);
        return true;
    }();
    (void)toolbox;
    // The task pane: the title strip, the tab column of a sliding
    // workspace and its tabs, the resize edge, the fold button and its
    // hit strip, and what a vertical pane adds in a workspace of type 0.
    static const bool taskPane = [] {
        const std::pair<int, int> sizes[] = {{0x1000B, 20}, {0x10023, 24}, {0x10024, 90}, {0x10026, 5},
                                             {0x10046, 10}, {0x10047, 28}, {0x10056, 8},  {0x10057, 34}};
        for (const auto& [id, value] : sizes)
            metrics.emplace(id, value);
        return true;
    }();
    (void)taskPane;
    return metrics;
}
// Metrics that differ by part (the workspace type of the task pane's
// sizes): (id, part) -> value.
std::map<std::pair<int, int>, int>& PartMetrics()
{
    static std::map<std::pair<int, int>, int> metrics = {{{0x10026, 1}, 10}};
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
    {
        std::lock_guard<std::mutex> g(QelSkinImpl::g_lock);
        const auto it = QelSkinImpl::PartMetrics().find({id, part});
        if (it != QelSkinImpl::PartMetrics().end()) return it->second;
    }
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

RECT QelGetWindowMetricsMargins(int kind)
{
    // Docked toolbars (kind 5) keep a small band around their buttons; the
    // window system draws every other frame's border.
    if (kind == 5) return RECT{2, 2, 2, 2};
    // A command panel keeps its buttons off the edges of its section, the
    // toolbox and the menu tab bar their content off the frame's edges.
    if (kind == 30) return RECT{3, 0, 3, 0};
    if (kind == 31 || kind == 32) return RECT{2, 0, 2, 0};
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

HBITMAP QelBitmapWithColorKey(HBITMAP bitmap, COLORREF key)
{
    auto* pixbuf = reinterpret_cast<GdkPixbuf*>(bitmap);
    if (!pixbuf) return nullptr;
    GdkPixbuf* keyed = gdk_pixbuf_add_alpha(pixbuf, TRUE, guchar(key & 0xFF), guchar((key >> 8) & 0xFF),
                                            guchar((key >> 16) & 0xFF));
    return reinterpret_cast<HBITMAP>(keyed);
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

HBITMAP QelLoadFrameworkBitmap(int bitmapId)
{
    if (bitmapId != QEL_FRAMEWORK_BITMAP_ZOOM_FIT) return nullptr;
    // A blue frame 14 x 12 with a clear band inside and the page filled
    // light blue within it, on a transparent ground.
    constexpr int kSize = 16;
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize);
    if (!picture) return nullptr;
    gdk_pixbuf_fill(picture, 0x00000000);
    guchar* pixels = gdk_pixbuf_get_pixels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    auto put = [&](int x, int y, guint32 rgba) {
        guchar* p = pixels + size_t(y) * size_t(stride) + size_t(x) * 4;
        p[0] = guchar(rgba >> 24);
        p[1] = guchar(rgba >> 16);
        p[2] = guchar(rgba >> 8);
        p[3] = guchar(rgba);
    };
    for (int y = 2; y < 14; ++y)
        for (int x = 1; x < 15; ++x) {
            const bool edge = y == 2 || y == 13 || x == 1 || x == 14;
            const bool page = y >= 5 && y < 11 && x >= 4 && x < 12;
            if (edge)
                put(x, y, 0x2B579AFF);
            else if (page)
                put(x, y, 0x6FA0DCFF);
        }
    return reinterpret_cast<HBITMAP>(picture);
}

HBITMAP QelMakeInactiveBitmap(HBITMAP bitmap, COLORREF shade, COLORREF transparent)
{
    auto* source = reinterpret_cast<GdkPixbuf*>(bitmap);
    if (!source) return nullptr;
    const int channels = gdk_pixbuf_get_n_channels(source);
    if (channels != 3 && channels != 4) return nullptr;
    const int width = gdk_pixbuf_get_width(source);
    const int height = gdk_pixbuf_get_height(source);
    GdkPixbuf* grey = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!grey) return nullptr;
    const bool alpha = gdk_pixbuf_get_has_alpha(source) && channels == 4;
    const guchar* in = gdk_pixbuf_read_pixels(source);
    const int inStride = gdk_pixbuf_get_rowstride(source);
    guchar* out = gdk_pixbuf_get_pixels(grey);
    const int outStride = gdk_pixbuf_get_rowstride(grey);
    const int shadeRGB[3] = {int(GetRValue(shade)), int(GetGValue(shade)), int(GetBValue(shade))};
    for (int row = 0; row < height; ++row) {
        const guchar* from = in + size_t(row) * size_t(inStride);
        guchar* to = out + size_t(row) * size_t(outStride);
        for (int col = 0; col < width; ++col, from += channels, to += 4) {
            const int a = alpha ? from[3] : 255;
            const bool clear = a == 0 || RGB(from[0], from[1], from[2]) == transparent;
            const int brightness = (from[0] * 30 + from[1] * 59 + from[2] * 11) / 100;
            for (int c = 0; c < 3; ++c)
                to[c] = guchar(clear ? 0 : (brightness + shadeRGB[c]) / 2);
            to[3] = guchar(clear ? 0 : a);
        }
    }
    return reinterpret_cast<HBITMAP>(grey);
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
    QelSetSourceBitmap(cr, bitmap, -sourceX, -sourceY);
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
    return TRUE;
}

void QelSetSourceBitmap(cairo_t* cr, HBITMAP bitmap, double x, double y)
{
    // The pixbuf's rows (RGB or straight-alpha RGBA bytes) become a cairo
    // picture: opaque pictures without alpha, the others premultiplied.
    auto* pixbuf = reinterpret_cast<const GdkPixbuf*>(bitmap);
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) && channels == 4;
    cairo_surface_t* image =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && (channels == 3 || channels == 4)) {
        cairo_surface_flush(image);
        const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
        const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
        unsigned char* out = cairo_image_surface_get_data(image);
        const int outStride = cairo_image_surface_get_stride(image);
        for (int row = 0; row < height; ++row) {
            const guchar* from = in + size_t(row) * size_t(inStride);
            auto* to = reinterpret_cast<uint32_t*>(out + size_t(row) * size_t(outStride));
            for (int col = 0; col < width; ++col, from += channels) {
                const uint32_t a = alpha ? from[3] : 255;
                const auto mul = [a](uint32_t c) { return a == 255 ? c : (c * a + 127) / 255; };
                to[col] = a << 24 | mul(from[0]) << 16 | mul(from[1]) << 8 | mul(from[2]);
            }
        }
        cairo_surface_mark_dirty(image);
    }
    cairo_set_source_surface(cr, image, x, y);
    cairo_surface_destroy(image);
}
