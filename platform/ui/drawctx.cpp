/*
 * Draws shapes, text and strip images through cairo in logical pixels, and measures text with or
 * without a paint. Measuring and drawing both build their Pango layout in MakeLayout, so font,
 * mnemonics and metrics agree between them. The font map and the measuring context are
 * process-wide, created on first use and released at exit, and nothing here locks them. CHDrawCtx
 * borrows its cairo context, while CHImageSurface owns a picture and the context that draws into
 * it.
 */
#include "platform/ui/drawctx.h"

#include "platform/base/convert.h"
#include "platform/base/leakcheck.h"
#include "platform/ui/skin.h"
#include "platform/ui/toolkit.h"
#include "platform/win/dc.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace QelDrawCtxImpl {

// Cairo takes colour parts from 0 to 1, so a byte of 255 becomes 1.0 and 51 becomes 0.2.
void SetColor(cairo_t* cr, COLORREF color)
{
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// The UI font: the desktop's (when a display is open) or a plain sans face,
// so that tests without a display measure the same every time.
std::string UiFontName()
{
    // Worked out on the first call and kept, so a display opened or a desktop font changed later
    // has no effect.
    static const std::string name = [] {
        std::string font = "Sans 9";
        if (IQelUiToolkit* toolkit = QelUiWidgetToolkit()) {
            const std::string value = toolkit->GetUiFontName();
            if (!value.empty()) font = value;
        }
        return font;
    }();
    return name;
}

// The caller frees the description. Only QEL_FONT_BOLD and the emphasised flag change the face;
// other font numbers all get the plain UI font.
PangoFontDescription* FontFor(int font, UINT flags)
{
    PangoFontDescription* description = pango_font_description_from_string(UiFontName().c_str());
    if (font == QEL_FONT_BOLD || (flags & QEL_DT_EMPHASIZED))
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    return description;
}

// The text with its mnemonic marker taken out ("&&" stays one "&"), and
// the UTF-8 byte range of the underlined character (-1 when none).
struct PreparedText
{
    std::string utf8;
    int underlineStart = -1;
    int underlineEnd = -1;
};

PreparedText Prepare(const WCHAR* text, UINT flags)
{
    PreparedText result;
    std::u16string plain;
    int underline = -1;
    for (const WCHAR* p = text; *p; ++p) {
        // A marker needs a character after it, so a lone "&" at the end of the text is drawn as it
        // is.
        if (!(flags & QEL_DT_NOPREFIX) && *p == u'&' && p[1]) {
            ++p;
            // Only the first marker gets the underline; later ones are just removed. "Save &&
            // E&xit" becomes "Save & Exit" with the underline at index 8, the "x".
            if (*p != u'&' && underline < 0) underline = int(plain.size());
        }
        plain.push_back(*p);
    }
    result.utf8 = QelUtf16ToUtf8(plain);
    // Pango counts attribute positions in UTF-8 bytes, not UTF-16 units, so the text before the
    // character is converted to find its length. For "Ä&b" the index is 1 but the byte range is 2
    // to 3, as "Ä" takes two bytes.
    if (underline >= 0) {
        result.underlineStart =
            int(QelUtf16ToUtf8(std::u16string_view(plain).substr(0, size_t(underline))).size());
        result.underlineEnd =
            int(QelUtf16ToUtf8(std::u16string_view(plain).substr(0, size_t(underline) + 1)).size());
    }
    return result;
}

// The context that measures text outside a paint.
cairo_surface_t* g_measureSurface = nullptr;
cairo_t* g_measureContext = nullptr;

// One pixel is enough, since nothing is drawn here: the context only gives Pango something to
// measure against.
cairo_t* MeasureContext()
{
    if (!g_measureContext) {
        g_measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        g_measureContext = cairo_create(g_measureSurface);
    }
    return g_measureContext;
}

// The layer's own font map, given back at exit with the font caches it
// holds, so that nothing of the text system outlives the process's end.
PangoFontMap* g_fontMap = nullptr;

void ReleaseFontMap()
{
    if (!g_fontMap) return;
    if (g_measureContext) cairo_destroy(g_measureContext);
    if (g_measureSurface) cairo_surface_destroy(g_measureSurface);
    g_measureContext = nullptr;
    g_measureSurface = nullptr;
    g_object_unref(g_fontMap);
    g_fontMap = nullptr;
}

PangoFontMap* FontMap()
{
    if (!g_fontMap) {
        // The process's font configuration, loaded here first, rather than
        // one the text system would load again on a thread of its own.
        FcInit();
        g_fontMap = pango_cairo_font_map_new();
        if (PANGO_IS_FC_FONT_MAP(g_fontMap))
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(g_fontMap), FcConfigGetCurrent());
        // Registered together with the creation of the map, so the release is set up once for it.
        std::atexit(ReleaseFontMap);
    }
    return g_fontMap;
}

// The caller unrefs the layout. The layout holds its own reference to the Pango context, so the
// one made here can be dropped at once.
PangoLayout* MakeLayout(cairo_t* cr, const WCHAR* text, int font, UINT flags)
{
    PangoContext* context = pango_font_map_create_context(FontMap());
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);
    // Metrics without hinting, so that a text measures the same at every
    // scale factor.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The font options were changed after the layout was made, and Pango has to be told so that it
    // drops what it derived from the old ones.
    pango_layout_context_changed(layout);
    PangoFontDescription* description = FontFor(font, flags);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    const PreparedText prepared = Prepare(text, flags);
    pango_layout_set_text(layout, prepared.utf8.c_str(), int(prepared.utf8.size()));
    if (prepared.underlineStart >= 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = guint(prepared.underlineStart);
        underline->end_index = guint(prepared.underlineEnd);
        // The list takes ownership of the attribute, so only the list is unreferenced below.
        pango_attr_list_insert(attributes, underline);
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

// Gives the natural size: QEL_DT_END_ELLIPSIS shortens nothing here. A text 40 wide and 12 high
// measures 12 by 40 with QEL_DT_VERTICAL. An empty text returns before the font map is created.
SIZE Measure(cairo_t* cr, const WCHAR* text, int font, UINT flags)
{
    if (!cr || !text || !*text) return SIZE{0, 0};
    PangoLayout* layout = MakeLayout(cr, text, font, flags);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    if (flags & QEL_DT_VERTICAL) std::swap(width, height);
    return SIZE{std::max(width, 0), std::max(height, 0)};
}

} // namespace QelDrawCtxImpl

#ifdef QEL_LEAK_CHECK
// The text system loads the font configuration once more on a thread of its
// own, and the configuration parser keeps a block of that load out of sight
// of the leak check for the life of the process: a leak of the library's,
// not of this program, which the leak check is told to pass over.
extern "C" const char* __lsan_default_suppressions()
{
    return QelUiLeakSuppressions();
}
#endif

const char* QelUiLeakSuppressions()
{
    return "leak:libfontconfig.so\n";
}

CHDrawCtx::CHDrawCtx(HDC dc)
{
    m_cr = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    m_scale = m_cr ? QelGetDeviceContextScale(dc) : 1;
    RECT box{};
    // On an error the clip stays empty, which NeedsDrawing takes as no clip at all.
    if (m_cr && GetClipBox(dc, &box) != ERROR) m_clip = box;
}

// The clip is only remembered for NeedsDrawing and GetClipRect; cairo is not narrowed to it here.
// A scale below 1 becomes 1.
CHDrawCtx::CHDrawCtx(_cairo* cr, const RECT& clip, int scale)
    : m_cr(cr), m_clip(clip), m_scale(std::max(scale, 1))
{}

bool CHDrawCtx::NeedsDrawing(const RECT& rect) const
{
    if (m_clip.right <= m_clip.left || m_clip.bottom <= m_clip.top) return true;
    // Right and bottom edges are exclusive, so a rectangle starting at x 10 does not meet a clip
    // that ends at 10.
    return rect.left < m_clip.right && m_clip.left < rect.right && rect.top < m_clip.bottom &&
           m_clip.top < rect.bottom;
}

void CHDrawCtx::FillRect(const RECT& rect, COLORREF color)
{
    if (!m_cr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    QelDrawCtxImpl::SetColor(m_cr, color);
    cairo_rectangle(m_cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(m_cr);
}

void CHDrawCtx::FrameRect(const RECT& rect, COLORREF color, int width)
{
    if (!m_cr || width <= 0) return;
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    // The edges would meet or overlap, so the whole rectangle is filled: a frame of width 2 in a
    // rectangle 4 wide leaves no inside.
    if (w <= 2 * width || h <= 2 * width) {
        FillRect(rect, color);
        return;
    }
    FillRect(RECT{rect.left, rect.top, rect.right, rect.top + width}, color);
    FillRect(RECT{rect.left, rect.bottom - width, rect.right, rect.bottom}, color);
    // The side strips start below the top one and end above the bottom one, so no pixel is painted
    // twice.
    FillRect(RECT{rect.left, rect.top + width, rect.left + width, rect.bottom - width}, color);
    FillRect(RECT{rect.right - width, rect.top + width, rect.right, rect.bottom - width}, color);
}

void CHDrawCtx::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return;
    // The top and left edges stop one pixel short, which gives the top right and bottom left
    // corners to the second colour. A 1 by 1 rectangle shows only that colour.
    FillRect(RECT{rect.left, rect.top, rect.right - 1, rect.top + 1}, topLeft);
    FillRect(RECT{rect.left, rect.top, rect.left + 1, rect.bottom - 1}, topLeft);
    FillRect(RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
    FillRect(RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
}

void CHDrawCtx::Line(int x1, int y1, int x2, int y2, COLORREF color, int width)
{
    if (!m_cr) return;
    QelDrawCtxImpl::SetColor(m_cr, color);
    cairo_set_line_width(m_cr, width);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
    // An odd width is centred on pixel centres to stay sharp. From x 2 to 6 at width 1 the path
    // runs from 2.5 to 6.5, and the square caps stretch it to 2 to 7, which covers pixels 2 to 6
    // whole.
    const double half = width % 2 ? 0.5 : 0.0;
    cairo_move_to(m_cr, x1 + half, y1 + half);
    cairo_line_to(m_cr, x2 + half, y2 + half);
    cairo_stroke(m_cr);
}

void CHDrawCtx::FillEllipse(const RECT& rect, COLORREF color)
{
    const double w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A zero size must not reach cairo_scale, which would put the context into an error state that
    // stops later drawing.
    if (!m_cr || w <= 0 || h <= 0) return;
    cairo_save(m_cr);
    cairo_translate(m_cr, rect.left + w / 2, rect.top + h / 2);
    cairo_scale(m_cr, w / 2, h / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * G_PI);
    // The path is not part of the state that cairo saves, so the ellipse stays while the scaling
    // is undone. A rectangle of 20 by 10 scales the unit circle by 10 and 5.
    cairo_restore(m_cr);
    QelDrawCtxImpl::SetColor(m_cr, color);
    cairo_fill(m_cr);
}

// The points are pixel corners, without the half-pixel shift that Line uses. Fewer than three
// points draw nothing.
void CHDrawCtx::FillPolygon(const POINT* points, int count, COLORREF color)
{
    if (!m_cr || !points || count < 3) return;
    cairo_move_to(m_cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        cairo_line_to(m_cr, points[i].x, points[i].y);
    cairo_close_path(m_cr);
    QelDrawCtxImpl::SetColor(m_cr, color);
    cairo_fill(m_cr);
}

SIZE CHDrawCtx::MeasureText(const WCHAR* text, int font, UINT flags) const
{
    // A context without a cairo target can still measure, through the shared measuring context.
    return QelDrawCtxImpl::Measure(m_cr ? m_cr : QelDrawCtxImpl::MeasureContext(), text, font, flags);
}

void CHDrawCtx::DrawText(const WCHAR* text, const RECT& rect, int font, UINT flags, COLORREF color)
{
    if (!m_cr || !text || !*text) return;
    const int w = int(rect.right - rect.left), h = int(rect.bottom - rect.top);
    if (w <= 0 || h <= 0) return;
    PangoLayout* layout = QelDrawCtxImpl::MakeLayout(m_cr, text, font, flags);
    const bool vertical = (flags & QEL_DT_VERTICAL) != 0;
    // "Along" is the direction the text runs in and "across" is the one at right angles to it, so
    // the alignment below serves both horizontal and vertical text.
    const int along = vertical ? h : w;
    if (flags & QEL_DT_END_ELLIPSIS) {
        pango_layout_set_width(layout, along * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    int tw = 0, th = 0;
    // Measured after the ellipsis is set, so the alignment uses the shortened width.
    pango_layout_get_pixel_size(layout, &tw, &th);
    const int across = vertical ? w : h;
    int offsetAlong = 0;
    // Centring wins when both flags are set. Text that is too long without an ellipsis gets a
    // negative offset: 70 in a space of 50 starts at -10 and is cut at both ends.
    if (flags & QEL_DT_CENTER)
        offsetAlong = (along - tw) / 2;
    else if (flags & QEL_DT_RIGHT)
        offsetAlong = along - tw;
    int offsetAcross = 0;
    // QEL_DT_SINGLELINE alone centres across the line too, even without QEL_DT_VCENTER.
    if ((flags & QEL_DT_VCENTER) || (flags & QEL_DT_SINGLELINE)) offsetAcross = (across - th) / 2;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, rect.left, rect.top, w, h);
    cairo_clip(m_cr);
    QelDrawCtxImpl::SetColor(m_cr, color);
    if (vertical) {
        // Turned a quarter to the right: the text's top faces the right edge.
        cairo_translate(m_cr, rect.right - offsetAcross, rect.top + offsetAlong);
        cairo_rotate(m_cr, G_PI / 2);
    } else {
        cairo_translate(m_cr, rect.left + offsetAlong, rect.top + offsetAcross);
    }
    // Called after the transformation is in place, so the layout matches the turned or moved
    // context.
    pango_cairo_update_layout(m_cr, layout);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
    g_object_unref(layout);
}

BOOL CHDrawCtx::DrawImage(const QelStripImage& image, const RECT& rect, bool faded)
{
    auto* pixbuf = reinterpret_cast<GdkPixbuf*>(image.bitmap);
    if (!m_cr || !pixbuf || image.width <= 0 || image.height <= 0) return FALSE;
    const int w = int(rect.right - rect.left), h = int(rect.bottom - rect.top);
    if (w <= 0 || h <= 0) return FALSE;
    // The cell of the strip: strips run left to right.
    const int columns = std::max(gdk_pixbuf_get_width(pixbuf) / image.width, 1);
    // In a strip of 64 by 32 with cells of 16 by 16 there are 4 columns, so index 5 is the cell at
    // (16, 16).
    const int sx = (image.index % columns) * image.width;
    const int sy = (image.index / columns) * image.height;
    // A cell that runs past the strip's right or bottom edge is refused before anything is drawn.
    if (sx + image.width > gdk_pixbuf_get_width(pixbuf) || sy + image.height > gdk_pixbuf_get_height(pixbuf))
        return FALSE;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, rect.left, rect.top, w, h);
    // Clipped before the scaling, in target coordinates, so the neighbouring cells of the strip
    // stay out of the picture.
    cairo_clip(m_cr);
    cairo_translate(m_cr, rect.left, rect.top);
    cairo_scale(m_cr, double(w) / image.width, double(h) / image.height);
    QelSetSourceBitmap(m_cr, image.bitmap, -sx, -sy);
    if (faded) {
        // The grey version is written into a copy, so the shared strip keeps its colours.
        GdkPixbuf* grey = gdk_pixbuf_copy(pixbuf);
        gdk_pixbuf_saturate_and_pixelate(pixbuf, grey, 0.0f, FALSE);
        QelSetSourceBitmap(m_cr, reinterpret_cast<HBITMAP>(grey), -sx, -sy);
        g_object_unref(grey);
        cairo_paint_with_alpha(m_cr, 0.5);
    } else {
        cairo_paint(m_cr);
    }
    cairo_restore(m_cr);
    return TRUE;
}

void CHDrawCtx::Save()
{
    if (m_cr) cairo_save(m_cr);
}

// Each call needs an earlier Save; cairo treats an unmatched restore as an error and stops drawing
// on that context.
void CHDrawCtx::Restore()
{
    if (m_cr) cairo_restore(m_cr);
}

// Intersects with the clip already in force, so it can only shrink the area. An inverted rectangle
// counts as empty and hides all drawing until Restore. The rectangle NeedsDrawing tests is not
// changed.
void CHDrawCtx::Clip(const RECT& rect)
{
    if (!m_cr) return;
    cairo_rectangle(m_cr, rect.left, rect.top, std::max<LONG>(rect.right - rect.left, 0),
                    std::max<LONG>(rect.bottom - rect.top, 0));
    cairo_clip(m_cr);
}

// True from the first layout until ReleaseFontMap runs at exit; measuring an empty text does not
// count.
bool QelUiTextStarted()
{
    return QelDrawCtxImpl::g_fontMap != nullptr;
}

SIZE QelMeasureUiText(const WCHAR* text, int font, UINT flags)
{
    return QelDrawCtxImpl::Measure(QelDrawCtxImpl::MeasureContext(), text, font, flags);
}

// Sizes below 1 become 1, and the scale is held to 1 to 8.
CHImageSurface::CHImageSurface(int width, int height, int scale)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_scale(std::clamp(scale, 1, 8))
{
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width * m_scale, m_height * m_scale);
    // Cairo reports failure through the status and never returns a null surface. On failure no
    // context is made, so callers check IsValid before GetContext.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return;
    }
    // Lets drawing use logical pixels: at scale 2, a picture of 10 by 10 has 20 by 20 device
    // pixels.
    cairo_surface_set_device_scale(m_surface, m_scale, m_scale);
    m_cr = cairo_create(m_surface);
    m_ctx = std::make_unique<CHDrawCtx>(m_cr, RECT{}, m_scale);
}

CHImageSurface::~CHImageSurface()
{
    m_ctx.reset(); // before the cairo context it draws with
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

DWORD CHImageSurface::GetPixel(int x, int y)
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    // Pending drawing has to reach memory before the pixel data is read directly.
    cairo_surface_flush(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    // At scale 2, logical x 3 reads device column 7; at scale 1 it reads column 3.
    const int dx = x * m_scale + m_scale / 2, dy = y * m_scale + m_scale / 2;
    const uint32_t p =
        *reinterpret_cast<const uint32_t*>(data + size_t(dy) * size_t(stride) + size_t(dx) * 4);
    const uint32_t a = p >> 24;
    // Nothing can be recovered from a fully transparent pixel, and the division below needs a
    // nonzero alpha.
    if (a == 0) return 0;
    // Cairo stores colours multiplied by alpha. Adding half of alpha rounds to nearest: a stored
    // 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap keeps the result within a byte.
    auto unpremultiply = [a](uint32_t c) { return std::min<uint32_t>((c * 255 + a / 2) / a, 255); };
    return DWORD(a << 24 | unpremultiply((p >> 16) & 0xFF) << 16 | unpremultiply((p >> 8) & 0xFF) << 8 |
                 unpremultiply(p & 0xFF));
}

BOOL CHImageSurface::WritePng(const char* path)
{
    if (!m_surface || !path) return FALSE;
    cairo_surface_flush(m_surface);
    // The file holds device pixels, so its size is the logical size times the scale.
    return cairo_surface_write_to_png(m_surface, path) == CAIRO_STATUS_SUCCESS;
}
