#include "platform/gdiplus/graphics.h"

#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/coarsemask.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/shrink.h"
#include "platform/gdiplus/text.h"
#include "platform/win/dc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace Qel::Gdiplus {

namespace {

// One piece of the clip, in device space (the base space of the context).
struct ClipItem
{
    std::vector<PointF> points;
    std::vector<BYTE> types;
    FillMode mode = FillMode::Alternate;
    bool exclude = false; // the clip keeps what lies outside the path
    RectF bounds;
};
using ClipList = std::vector<ClipItem>;

struct StateData
{
    Matrix world;
    std::shared_ptr<const ClipList> clip; // null: no clip
    SmoothingMode smoothing = SmoothingMode::None;
    InterpolationMode interpolation = InterpolationMode::Bilinear;
    PixelOffsetMode pixelOffset = PixelOffsetMode::Default;
    CompositingMode compositing = CompositingMode::SourceOver;
    TextRenderingHint textHint = TextRenderingHint::SystemDefault;
    Unit pageUnit = Unit::Display;
    float pageScale = 1;
};

cairo_matrix_t toCairo(const Matrix& m)
{
    float e[6];
    m.GetElements(e);
    cairo_matrix_t c;
    cairo_matrix_init(&c, e[0], e[1], e[2], e[3], e[4], e[5]);
    return c;
}

bool finiteMatrix(const cairo_matrix_t& m)
{
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

bool invertible(const cairo_matrix_t& m)
{
    if (!finiteMatrix(m)) return false;
    const double det = m.xx * m.yy - m.yx * m.xy;
    return det != 0 && std::isfinite(det) && std::isfinite(1.0 / det);
}

RectF boundsOf(const std::vector<PointF>& pts)
{
    if (pts.empty()) return RectF{};
    float x0 = pts[0].X, y0 = pts[0].Y, x1 = x0, y1 = y0;
    for (const PointF& p : pts) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

RectF intersect(const RectF& a, const RectF& b)
{
    const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const float x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    if (x1 <= x0 || y1 <= y0) return RectF{x0, y0, 0, 0};
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

void buildPath(cairo_t* cr, const std::vector<PointF>& pts, const std::vector<BYTE>& types)
{
    cairo_new_path(cr);
    const size_t n = std::min(pts.size(), types.size());
    for (size_t i = 0; i < n; ++i) {
        const BYTE t = types[i] & PathPointTypePathTypeMask;
        if (t == PathPointTypeStart) {
            cairo_move_to(cr, pts[i].X, pts[i].Y);
        } else if (t == PathPointTypeBezier && i + 2 < n) {
            cairo_curve_to(cr, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
            i += 2;
        } else {
            cairo_line_to(cr, pts[i].X, pts[i].Y);
        }
        if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
}

// Whether the target is made of pixels (not a vector target such as PDF).
bool pixelTarget(cairo_t* cr)
{
    switch (cairo_surface_get_type(cairo_get_group_target(cr))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_RECORDING:
    case CAIRO_SURFACE_TYPE_SCRIPT:
        return false;
    default:
        return true;
    }
}

cairo_filter_t filterFor(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationMode::NearestNeighbor:
        return CAIRO_FILTER_NEAREST;
    case InterpolationMode::HighQuality:
    case InterpolationMode::HighQualityBilinear:
    case InterpolationMode::HighQualityBicubic:
    case InterpolationMode::Bicubic:
        return CAIRO_FILTER_GOOD;
    default:
        return CAIRO_FILTER_BILINEAR;
    }
}

// Applies a colour matrix to the straight colours of a surface in place.
void graphicsRecolourSurface(cairo_surface_t* dst, const ColorMatrix& cm)
{
    cairo_surface_flush(dst);
    const int w = cairo_image_surface_get_width(dst), h = cairo_image_surface_get_height(dst);
    unsigned char* px = cairo_image_surface_get_data(dst);
    const int stride = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(row[x]);
            const float in[5] = {RedOf(v) / 255.0f, GreenOf(v) / 255.0f, BlueOf(v) / 255.0f,
                                 AlphaOf(v) / 255.0f, 1};
            float out[4];
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int k = 0; k < 5; ++k)
                    s += in[k] * cm.m[k][c];
                out[c] = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
            }
            auto b = [](float f) { return BYTE(std::lround(f * 255)); };
            row[x] = Premultiply(MakeARGB(b(out[3]), b(out[0]), b(out[1]), b(out[2])));
        }
    }
    cairo_surface_mark_dirty(dst);
}

// Applies a colour matrix to straight colours: the result is a new surface.
cairo_surface_t* applyColorMatrix(cairo_surface_t* src, const ColorMatrix& cm)
{
    cairo_surface_t* dst = CopySurface(src);
    if (dst) graphicsRecolourSurface(dst, cm);
    return dst;
}

// Pixels of the rasters made to recolour pictures, for tests that count work.
std::atomic<uint64_t> g_graphicsRecolouredPixels{0};

// The most pixel bytes a picture painted on a PDF page is named by: hashing
// costs a small part of what compressing the picture does, but a picture
// larger than this is seldom painted twice.
constexpr size_t kMaxNamedPictureBytes = size_t(64) << 20;

// A name for pixels that differ from all other pixels: a digest of their
// format, size and rows (bytesPerPixel bytes a pixel, rows stride bytes
// apart) after the prefix. Empty when the digest cannot be made.
std::atomic<uint64_t> g_pixelsNamedByDigest{0};

std::string pixelName(const char* prefix, int format, int width, int height, const unsigned char* data,
                      int stride, int bytesPerPixel)
{
    g_pixelsNamedByDigest.fetch_add(uint64_t(width) * uint64_t(height), std::memory_order_relaxed);
    PictureNamer namer;
    const int32_t shape[3] = {int32_t(format), width, height};
    namer.Add(shape, sizeof shape);
    for (int y = 0; y < height; ++y)
        namer.Add(data + size_t(y) * size_t(stride), size_t(width) * size_t(bytesPerPixel));
    return namer.Name(prefix);
}

// Names a surface for a PDF surface, which writes the surfaces of one name
// once.
void nameSurface(cairo_surface_t* surface, const std::string& name)
{
    if (name.empty()) return;
    auto* bytes = static_cast<unsigned char*>(std::malloc(name.size()));
    if (!bytes) return;
    std::memcpy(bytes, name.data(), name.size());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, name.size(), std::free,
                                    bytes) != CAIRO_STATUS_SUCCESS)
        std::free(bytes);
}

bool pdfTarget(cairo_t* cr)
{
    return cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
}

// Names a picture painted on a PDF page by its pixels, so that the PDF
// writes identical pictures once however many surfaces hold them (the same
// shadow or soft edge made for shapes alike on several slides, a picture
// repeated on every page). cairo drops the name when the pixels change.
// Pictures that already have a name or carry their file (a JPEG waiting for
// its pixels) are left as they are.
void nameByPixels(cairo_t* cr, cairo_surface_t* pixels)
{
    if (!pdfTarget(cr) || cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const unsigned char* known = nullptr;
    unsigned long knownSize = 0;
    for (const char* mime : {CAIRO_MIME_TYPE_UNIQUE_ID, CAIRO_MIME_TYPE_JPEG, CAIRO_MIME_TYPE_PNG,
                             CAIRO_MIME_TYPE_JP2, CAIRO_MIME_TYPE_JBIG2, CAIRO_MIME_TYPE_CCITT_FAX}) {
        cairo_surface_get_mime_data(pixels, mime, &known, &knownSize);
        if (known) return;
    }
    const cairo_format_t format = cairo_image_surface_get_format(pixels);
    int bytesPerPixel = 0;
    if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)
        bytesPerPixel = 4;
    else if (format == CAIRO_FORMAT_A8)
        bytesPerPixel = 1;
    else
        return;
    const int width = cairo_image_surface_get_width(pixels), height = cairo_image_surface_get_height(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    if (width <= 0 || height <= 0 || stride < width * bytesPerPixel ||
        size_t(width) * size_t(bytesPerPixel) * size_t(height) > kMaxNamedPictureBytes)
        return;
    cairo_surface_flush(pixels);
    const unsigned char* data = cairo_image_surface_get_data(pixels);
    if (!data) return;
    nameSurface(pixels, pixelName("qel-px-", format, width, height, data, stride, bytesPerPixel));
}

// cairo's good filter shrinks with a box filter from a shrink of 3/4 on, by
// a convolution over every tap of both directions at once.
constexpr double kBoxShrinkFrom = 4.0 / 3.0;
// The largest side of a shrunk copy made for one painting.
constexpr double kMaxShrunkSide = 16384;

// Paints a picture that the good filter would shrink onto a raster target
// as that filter does (each target pixel the mean of the picture's area
// under it, the picture's edge pixels held beyond it), from a copy shrunk
// onto the target's pixels one direction at a time, which costs a small
// part of cairo's convolution. Only for a target of pixels without a turn,
// a mirror or a device scale and a picture of 32-bit pixels: false, with
// nothing painted, for anything else, which cairo paints.
// A copy made for pixels of a known state (kept, non-zero) is kept for the
// next painting of them onto the same grid (shrunkcopies.h).
bool paintShrunkOntoPixels(cairo_t* cr, cairo_surface_t* pixels, const RectF& dest, const RectF& src,
                           float alpha, const ShrunkCopyKey& kept)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(pixels);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    double scaleX = 0, scaleY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    if (scaleX != 1 || scaleY != 1) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
    // The destination in the target's pixels, and the picture's pixels per
    // target pixel.
    const double left = m.xx * dest.X + m.x0, top = m.yy * dest.Y + m.y0;
    const double wide = m.xx * dest.Width, high = m.yy * dest.Height;
    if (!(wide > 0) || !(high > 0) || !(src.Width > 0) || !(src.Height > 0)) return false;
    const double kx = src.Width / wide, ky = src.Height / high;
    if (!(kx >= 1 && ky >= 1) || !(kx >= kBoxShrinkFrom || ky >= kBoxShrinkFrom)) return false;
    const int pw = cairo_image_surface_get_width(pixels), ph = cairo_image_surface_get_height(pixels);
    const double lowX = std::max(double(src.X), 0.0), highX = std::min(double(src.X) + src.Width, double(pw));
    const double lowY = std::max(double(src.Y), 0.0),
                 highY = std::min(double(src.Y) + src.Height, double(ph));
    if (!(lowX < highX) || !(lowY < highY)) return false;
    // The target's pixels the clip lets through.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const double gx1 = std::floor(m.xx * x1 + m.x0 + 1e-6), gx2 = std::ceil(m.xx * x2 + m.x0 - 1e-6);
    const double gy1 = std::floor(m.yy * y1 + m.y0 + 1e-6), gy2 = std::ceil(m.yy * y2 + m.y0 - 1e-6);
    if (!(gx2 > gx1) || !(gy2 > gy1)) return true; // nothing shows
    if (!(gx2 - gx1 <= kMaxShrunkSide) || !(gy2 - gy1 <= kMaxShrunkSide)) return false;
    const int width = int(gx2 - gx1), height = int(gy2 - gy1);
    const ShrinkAxis ax{double(src.X) + (gx1 - left) * kx, kx, lowX, highX};
    const ShrinkAxis ay{double(src.Y) + (gy1 - top) * ky, ky, lowY, highY};
    ShrunkCopyKey key = kept;
    key.format = int(format);
    key.sourceWidth = pw;
    key.sourceHeight = ph;
    key.width = width;
    key.height = height;
    key.x = ax;
    key.y = ay;
    cairo_surface_t* shrunk = FindShrunkCopy(key);
    if (!shrunk) {
        shrunk = cairo_image_surface_create(format, width, height);
        if (cairo_surface_status(shrunk) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(shrunk);
            return false;
        }
        cairo_surface_flush(pixels);
        if (!ShrinkPixels(cairo_image_surface_get_data(pixels), pw, ph,
                          cairo_image_surface_get_stride(pixels), cairo_image_surface_get_data(shrunk), width,
                          height, cairo_image_surface_get_stride(shrunk), ax, ay)) {
            cairo_surface_destroy(shrunk);
            return false;
        }
        cairo_surface_mark_dirty(shrunk);
        KeepShrunkCopy(key, shrunk);
    }
    // The copy lies on the target's pixels from (gx1, gy1), pixel for pixel.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(shrunk);
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, m.xx, 0, 0, m.yy, m.x0 - gx1, m.y0 - gy1);
    cairo_pattern_set_matrix(pattern, &pm);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(shrunk);
    return true;
}

// Paints the source rectangle of a bitmap's pixels over the destination of
// the current user space of cr. On a PDF page a picture is never padded: a
// PDF paints an image exactly over its rectangle, and padding makes cairo
// write a padded copy of the picture for every painting, from its pixels
// (black for a JPEG frame still waiting for them, whose file would
// otherwise be embedded).
void graphicsPaintPicture(cairo_t* cr, cairo_surface_t* pixels, const RectF& dest, const RectF& src,
                          WrapMode wrap, cairo_filter_t filter, float alpha, bool onPdf = false,
                          const ShrunkCopyKey& kept = {})
{
    if (!onPdf && filter == CAIRO_FILTER_GOOD && wrap == WrapMode::Clamp &&
        paintShrunkOntoPixels(cr, pixels, dest, src, alpha, kept))
        return;
    // A whole-pixel source inside the picture samples nothing outside it.
    double sx = src.X, sy = src.Y;
    cairo_surface_t* source = pixels;
    cairo_surface_t* sub = nullptr;
    const int pw = cairo_image_surface_get_width(pixels), ph = cairo_image_surface_get_height(pixels);
    if (src.X == std::floor(src.X) && src.Y == std::floor(src.Y) && src.Width == std::floor(src.Width) &&
        src.Height == std::floor(src.Height) && src.X >= 0 && src.Y >= 0 && src.Width > 0 && src.Height > 0 &&
        src.X + src.Width <= pw && src.Y + src.Height <= ph &&
        (src.X != 0 || src.Y != 0 || src.Width != pw || src.Height != ph)) {
        sub = cairo_surface_create_for_rectangle(pixels, src.X, src.Y, src.Width, src.Height);
        source = sub;
        sx = sy = 0;
        // A part of a named picture is named after the picture and the part,
        // so that a PDF writes the same part once too.
        const unsigned char* name = nullptr;
        unsigned long nameSize = 0;
        cairo_surface_get_mime_data(pixels, CAIRO_MIME_TYPE_UNIQUE_ID, &name, &nameSize);
        if (name && nameSize > 0) {
            char part[64];
            std::snprintf(part, sizeof part, "@%d,%d,%d,%d", int(src.X), int(src.Y), int(src.Width),
                          int(src.Height));
            nameSurface(sub, std::string(reinterpret_cast<const char*>(name), nameSize) + part);
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_matrix_t pm;
    cairo_matrix_init_translate(&pm, sx, sy);
    cairo_matrix_scale(&pm, src.Width / dest.Width, src.Height / dest.Height);
    cairo_matrix_translate(&pm, -dest.X, -dest.Y);
    cairo_pattern_set_matrix(pattern, &pm);
    cairo_pattern_set_filter(pattern, filter);
    cairo_pattern_set_extend(pattern, wrap == WrapMode::Clamp ? (onPdf ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD)
                                      : wrap == WrapMode::TileFlipXY ? CAIRO_EXTEND_REFLECT
                                                                     : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
    else
        cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    if (sub) cairo_surface_destroy(sub);
}

} // namespace

struct Graphics::Data
{
    cairo_t* cr = nullptr;
    cairo_matrix_t base;  // device space of the layer: the context's matrix at creation
    RectF targetBounds{}; // extent of the target in base space
    bool bounded = false;
    ImageData* image = nullptr; // the bitmap drawn into, if any
    float dpiX = 96, dpiY = 96;
    StateData st;
    std::vector<std::pair<GraphicsState, StateData>> saved;
    GraphicsState nextState = 1;
    bool clipDirty = true;
    HDC handedOut = nullptr;
    int cairoOperator = -1;  // metafile raster operations: in place of the compositing mode
    bool draftEdges = false; // SetDraftEdges

    ~Data()
    {
        if (handedOut) QelDeleteDeviceContext(handedOut);
        if (cr) {
            cairo_restore(cr); // the context goes back as it was given
            if (image && image->Current()) cairo_surface_flush(image->Current());
            cairo_destroy(cr);
        }
        if (image) {
            // What was drawn changed the image's pixels.
            --image->users;
            NotePixelsWritten(*image);
        }
    }

    double pageFactor(bool vertical) const
    {
        const double dpi = vertical ? dpiY : dpiX;
        double f = 1;
        switch (st.pageUnit) {
        case Unit::Point:
            f = dpi / 72.0;
            break;
        case Unit::Inch:
            f = dpi;
            break;
        case Unit::Document:
            f = dpi / 300.0;
            break;
        case Unit::Millimeter:
            f = dpi / 25.4;
            break;
        default:
            f = 1;
            break;
        }
        return f * st.pageScale;
    }

    // Glyphs are smoothed unless the text hint asks for single-bit pixels.
    void applyTextHint() const
    {
        const TextRenderingHint hint = st.textHint;
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, hint == TextRenderingHint::SingleBitPerPixel ||
                                                     hint == TextRenderingHint::SingleBitPerPixelGridFit
                                                 ? CAIRO_ANTIALIAS_NONE
                                                 : CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, fo);
        cairo_font_options_destroy(fo);
    }

    // The em size of a font in world units: a size in world units stands as
    // it is, other units go through the resolution and the page transform.
    double emSize(const Font& font) const
    {
        return font.GetUnit() == Unit::World ? font.GetSize() : font.PixelSize(dpiY) / pageFactor(true);
    }

    // world ∘ page ∘ base: world units to the context's device space.
    cairo_matrix_t deviceMatrix() const
    {
        cairo_matrix_t world = toCairo(st.world), page, t, m;
        cairo_matrix_init_scale(&page, pageFactor(false), pageFactor(true));
        cairo_matrix_multiply(&t, &world, &page);
        cairo_matrix_multiply(&m, &t, &base);
        return m;
    }

    // Raster pixels per world unit along each axis (on vector targets the
    // units of the base space, a printer's dots); false when not finite.
    bool rasterScale(double& kx, double& ky) const
    {
        const cairo_matrix_t m = pixelTarget(cr) ? deviceMatrix() : worldToBase();
        kx = std::hypot(m.xx, m.yx);
        ky = std::hypot(m.xy, m.yy);
        return kx > 0 && ky > 0 && std::isfinite(kx) && std::isfinite(ky);
    }

    // world ∘ page: world units to base space, where the clip lives.
    cairo_matrix_t worldToBase() const
    {
        cairo_matrix_t world = toCairo(st.world), page, m;
        cairo_matrix_init_scale(&page, pageFactor(false), pageFactor(true));
        cairo_matrix_multiply(&m, &world, &page);
        return m;
    }

    void applyClip()
    {
        if (!clipDirty) return;
        // Back to the context's base state (its own clip), then our clip.
        cairo_restore(cr);
        cairo_save(cr);
        if (st.clip) {
            cairo_set_matrix(cr, &base);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); // pixel-centre clip, like regions
            for (const ClipItem& item : *st.clip) {
                buildPath(cr, item.points, item.types);
                if (item.exclude) {
                    // The area around the path, less the path.
                    double x0, y0, x1, y1;
                    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
                    cairo_rectangle(cr, x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2);
                    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                } else {
                    cairo_set_fill_rule(cr, item.mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                           : CAIRO_FILL_RULE_EVEN_ODD);
                }
                cairo_clip(cr);
            }
        }
        clipDirty = false;
    }

    // Readies the context for drawing in world units. False when the world
    // transform is singular or not finite: the drawing then draws nothing.
    bool prepare()
    {
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
        applyClip();
        const cairo_matrix_t m = deviceMatrix();
        if (!invertible(m)) return false;
        cairo_set_matrix(cr, &m);
        const bool aa =
            st.smoothing == SmoothingMode::HighQuality || st.smoothing == SmoothingMode::AntiAlias;
        cairo_set_antialias(cr, !aa          ? CAIRO_ANTIALIAS_NONE
                                : draftEdges ? CAIRO_ANTIALIAS_FAST
                                             : CAIRO_ANTIALIAS_GOOD);
        cairo_set_operator(cr, cairoOperator >= 0 ? cairo_operator_t(cairoOperator)
                               : st.compositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                               : CAIRO_OPERATOR_OVER);
        if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) NotePixelsNeeded(cr);
        cairo_set_tolerance(cr, aa && draftEdges ? 0.25 : 0.1);
        return true;
    }

    // Whether the points (in world units, the context readied by prepare)
    // lie where cairo can place them: its device coordinates are fixed-point
    // numbers of 24 whole bits, and points beyond them land anywhere, or
    // leave the context in error. Drawing reaching so far draws nothing.
    bool withinReach(const PointF* pts, size_t n) const
    {
        // Just inside cairo's range (2^23), with room for pen widths: a fill
        // far larger than its target (a page's background at a high zoom)
        // still draws, clipped by cairo.
        constexpr double kMaxDeviceCoordinate = 8000000;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        for (size_t i = 0; i < n; ++i) {
            const double x = m.xx * pts[i].X + m.xy * pts[i].Y + m.x0,
                         y = m.yx * pts[i].X + m.yy * pts[i].Y + m.y0;
            if (!(std::fabs(x) <= kMaxDeviceCoordinate) || !(std::fabs(y) <= kMaxDeviceCoordinate))
                return false;
        }
        return true;
    }
    bool withinReach(const RectF& r) const
    {
        const PointF corners[4] = {
            {r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X, r.Y + r.Height}, {r.X + r.Width, r.Y + r.Height}};
        return withinReach(corners, 4);
    }

    // Clip bounds in base space, within the target's extent.
    RectF clipBoundsBase() const
    {
        RectF r = bounded ? targetBounds : RectF{-4194304, -4194304, 8388608, 8388608};
        if (st.clip)
            for (const ClipItem& item : *st.clip)
                if (!item.exclude) r = intersect(r, item.bounds);
        return r;
    }

    Status finish() const
    {
        const cairo_status_t s = cairo_status(cr);
        if (s == CAIRO_STATUS_SUCCESS) return Status::Ok;
        return s == CAIRO_STATUS_NO_MEMORY ? Status::OutOfMemory : Status::Failed;
    }

    Status drawRecoloured(const ImageData& id, const RectF& dest, const RectF& src, WrapMode wrap,
                          const ColorMatrix& cm);
};

// Draws a picture whose colours change through a matrix, inside the clip the
// caller set to the destination: the visible part is rasterised at the
// resolution it is drawn at (device pixels; on vector targets the units of
// the base space, the printer's dots), and never in more than
// kMaxRecolourPixels, recoloured, and painted over the destination.
Status Graphics::Data::drawRecoloured(const ImageData& id, const RectF& dest, const RectF& src, WrapMode wrap,
                                      const ColorMatrix& cm)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (!(x2 > x1) || !(y2 > y1)) return Status::Ok;
    // Raster pixels per user unit along each axis.
    cairo_matrix_t toRaster;
    cairo_get_matrix(cr, &toRaster);
    if (!pixelTarget(cr)) {
        cairo_matrix_t inverseBase = base;
        if (cairo_matrix_invert(&inverseBase) != CAIRO_STATUS_SUCCESS) return Status::Ok;
        cairo_matrix_multiply(&toRaster, &toRaster, &inverseBase);
    }
    double kx = std::hypot(toRaster.xx, toRaster.yx), ky = std::hypot(toRaster.xy, toRaster.yy);
    if (!(kx > 0) || !(ky > 0) || !std::isfinite(kx) || !std::isfinite(ky)) return Status::Ok;
    double rw = std::ceil((x2 - x1) * kx), rh = std::ceil((y2 - y1) * ky);
    double shrink = 1;
    if (rw * rh > double(kMaxRecolourPixels)) shrink = std::sqrt(double(kMaxRecolourPixels) / (rw * rh));
    shrink = std::min({shrink, double(kMaxImageSide) / rw, double(kMaxImageSide) / rh});
    if (shrink < 1) {
        kx *= shrink;
        ky *= shrink;
        rw = std::min(std::ceil((x2 - x1) * kx), double(kMaxImageSide));
        rh = std::min(std::ceil((y2 - y1) * ky), double(kMaxImageSide));
    }
    cairo_surface_t* raster = NewImageSurface(UINT(std::max(rw, 1.0)), UINT(std::max(rh, 1.0)));
    if (!raster) return Status::OutOfMemory;
    g_graphicsRecolouredPixels.fetch_add(uint64_t(std::max(rw, 1.0)) * uint64_t(std::max(rh, 1.0)),
                                         std::memory_order_relaxed);
    cairo_t* rc = cairo_create(raster);
    cairo_scale(rc, kx, ky);
    cairo_translate(rc, -x1, -y1);
    cairo_rectangle(rc, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(rc);
    bool ok = true;
    if (id.Current()) {
        graphicsPaintPicture(rc, id.Current(), dest, src, wrap, filterFor(st.interpolation), 1);
    } else {
        cairo_translate(rc, dest.X, dest.Y);
        cairo_scale(rc, dest.Width / src.Width, dest.Height / src.Height);
        cairo_translate(rc, -src.X, -src.Y);
        ok = RenderVectorOf(id, rc, id.width, id.height);
    }
    cairo_destroy(rc);
    if (ok) {
        graphicsRecolourSurface(raster, cm);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(raster);
        cairo_matrix_t pm;
        cairo_matrix_init_scale(&pm, kx, ky);
        cairo_matrix_translate(&pm, -x1, -y1);
        cairo_pattern_set_matrix(pattern, &pm);
        cairo_pattern_set_filter(pattern, shrink < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_surface_destroy(raster);
    return ok ? Status::Ok : Status::Failed;
}

Graphics::Graphics(std::unique_ptr<Data> d) : d_(std::move(d)) {}

bool IsPixelTarget(cairo_t* cr)
{
    return pixelTarget(cr);
}

void SetCairoOperator(Graphics& graphics, int cairoOperator)
{
    graphics.d_->cairoOperator =
        cairoOperator >= 0 && cairoOperator <= CAIRO_OPERATOR_HSL_LUMINOSITY ? cairoOperator : -1;
}

void SetDraftEdges(Graphics& graphics, bool on)
{
    graphics.d_->draftEdges = on;
}

Graphics::~Graphics() = default;

Status Graphics::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

Status Graphics::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Graphics* Graphics::FromImage(Image* image, Status* status)
{
    auto fail = [status](Status s) -> Graphics* {
        if (status) *status = s;
        return nullptr;
    };
    if (!image) return fail(Status::InvalidArgument);
    ImageData& id = DataOf(*image);
    if (id.type != ImageType::Bitmap || !id.Current()) return fail(Status::WrongState);
    if (id.locked) return fail(Status::WrongState);
    if (!MakeFrameWritable(id)) return fail(Status::OutOfMemory);
    std::unique_ptr<Data> d(new (std::nothrow) Data);
    if (!d) return fail(Status::OutOfMemory);
    d->cr = cairo_create(id.Current());
    if (cairo_status(d->cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(d->cr);
        d->cr = nullptr;
        return fail(Status::OutOfMemory);
    }
    cairo_save(d->cr);
    cairo_get_matrix(d->cr, &d->base);
    d->targetBounds = RectF{0, 0, float(id.width), float(id.height)};
    d->bounded = true;
    d->image = &id;
    ++id.users;
    d->dpiX = d->dpiY = 96;
    std::unique_ptr<Graphics> g(new (std::nothrow) Graphics(std::move(d)));
    if (!g) return fail(Status::OutOfMemory);
    if (status) *status = Status::Ok;
    return g.release();
}

Graphics* Graphics::FromCairo(_cairo* cr, float dpiX, float dpiY, Status* status)
{
    auto fail = [status](Status s) -> Graphics* {
        if (status) *status = s;
        return nullptr;
    };
    if (!cr || !(dpiX > 0) || !(dpiY > 0) || !std::isfinite(dpiX) || !std::isfinite(dpiY))
        return fail(Status::InvalidArgument);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return fail(Status::WrongState);
    std::unique_ptr<Data> d(new (std::nothrow) Data);
    if (!d) return fail(Status::OutOfMemory);
    d->cr = cairo_reference(cr);
    cairo_save(cr);
    cairo_get_matrix(cr, &d->base);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x1 > x0 &&
        y1 > y0 && x1 - x0 < 1e7 && y1 - y0 < 1e7) {
        d->targetBounds = RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
        d->bounded = true;
    }
    d->dpiX = dpiX;
    d->dpiY = dpiY;
    std::unique_ptr<Graphics> g(new (std::nothrow) Graphics(std::move(d)));
    if (!g) return fail(Status::OutOfMemory);
    if (status) *status = Status::Ok;
    return g.release();
}

Graphics* Graphics::FromHDC(HDC dc, Status* status)
{
    cairo_t* cr = QelGetDeviceContextCairo(dc);
    if (!cr) {
        if (status) *status = Status::InvalidArgument;
        return nullptr;
    }
    const int dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);
    POINT origin{0, 0};
    (void)QelGetDeviceContextShift(dc, &origin);
    Graphics* g = FromCairo(cr, float(dx > 0 ? dx : 96), float(dy > 0 ? dy : 96), status);
    if (g) {
        // Logical units of the device context: device pixels shifted by its window and viewport origins.
        cairo_matrix_translate(&g->d_->base, -origin.x, -origin.y);
        g->d_->targetBounds.X += float(origin.x);
        g->d_->targetBounds.Y += float(origin.y);
    }
    return g;
}

// ---- settings ----

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (int(mode) < 0 || int(mode) > 4) return setStatus(Status::InvalidArgument);
    d_->st.smoothing = mode == SmoothingMode::Default ? SmoothingMode::None : mode;
    return Status::Ok;
}
SmoothingMode Graphics::GetSmoothingMode() const
{
    return d_->st.smoothing;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (int(mode) < 0 || int(mode) > 7) return setStatus(Status::InvalidArgument);
    d_->st.interpolation = mode == InterpolationMode::Default || mode == InterpolationMode::LowQuality
                               ? InterpolationMode::Bilinear
                           : mode == InterpolationMode::HighQuality ? InterpolationMode::HighQualityBicubic
                                                                    : mode;
    return Status::Ok;
}
InterpolationMode Graphics::GetInterpolationMode() const
{
    return d_->st.interpolation;
}

// Cairo samples pixel centres at half-integers whatever this mode says, so
// device-aligned pictures copy pixel for pixel; the mode is kept for callers.
Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode)
{
    if (int(mode) < 0 || int(mode) > 4) return setStatus(Status::InvalidArgument);
    d_->st.pixelOffset = mode;
    return Status::Ok;
}
PixelOffsetMode Graphics::GetPixelOffsetMode() const
{
    return d_->st.pixelOffset;
}

Status Graphics::SetCompositingMode(CompositingMode mode)
{
    if (int(mode) < 0 || int(mode) > 1) return setStatus(Status::InvalidArgument);
    d_->st.compositing = mode;
    return Status::Ok;
}
CompositingMode Graphics::GetCompositingMode() const
{
    return d_->st.compositing;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (int(hint) < 0 || int(hint) > 5) return setStatus(Status::InvalidArgument);
    d_->st.textHint = hint;
    return Status::Ok;
}
TextRenderingHint Graphics::GetTextRenderingHint() const
{
    return d_->st.textHint;
}

Status Graphics::SetPageUnit(Unit unit)
{
    if (int(unit) < 0 || int(unit) > 6 || unit == Unit::World) return setStatus(Status::InvalidArgument);
    d_->st.pageUnit = unit;
    return Status::Ok;
}
Unit Graphics::GetPageUnit() const
{
    return d_->st.pageUnit;
}

Status Graphics::SetPageScale(float scale)
{
    if (!(scale > 0) || !std::isfinite(scale)) return setStatus(Status::InvalidArgument);
    d_->st.pageScale = scale;
    return Status::Ok;
}
float Graphics::GetPageScale() const
{
    return d_->st.pageScale;
}
float Graphics::GetDpiX() const
{
    return d_->dpiX;
}
float Graphics::GetDpiY() const
{
    return d_->dpiY;
}

// ---- transform ----

Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!matrix || !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    d_->st.world = *matrix;
    return Status::Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix) return setStatus(Status::InvalidArgument);
    float e[6];
    d_->st.world.GetElements(e);
    return matrix->SetElements(e[0], e[1], e[2], e[3], e[4], e[5]);
}

Status Graphics::ResetTransform()
{
    return d_->st.world.Reset();
}

namespace {
// Keeps a transform change only when the result stays finite.
Status changeWorld(Matrix& world, const Matrix& op, MatrixOrder order)
{
    if (!op.IsFinite() || (order != MatrixOrder::Prepend && order != MatrixOrder::Append))
        return Status::InvalidArgument;
    Matrix result = world;
    result.Multiply(op, order);
    if (!result.IsFinite()) return Status::Overflow;
    world = result;
    return Status::Ok;
}
} // namespace

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix) return setStatus(Status::InvalidArgument);
    return setStatus(changeWorld(d_->st.world, *matrix, order));
}

Status Graphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return setStatus(changeWorld(d_->st.world, Matrix(1, 0, 0, 1, dx, dy), order));
}

Status Graphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return setStatus(changeWorld(d_->st.world, Matrix(sx, 0, 0, sy, 0, 0), order));
}

Status Graphics::RotateTransform(float angle, MatrixOrder order)
{
    if (!std::isfinite(angle)) return setStatus(Status::InvalidArgument);
    Matrix r;
    r.Rotate(angle);
    return setStatus(changeWorld(d_->st.world, r, order));
}

// ---- clip ----

Status Graphics::setClipPath(const GraphicsPath& world, FillMode mode, CombineMode combine)
{
    if (combine != CombineMode::Replace && combine != CombineMode::Intersect &&
        combine != CombineMode::Exclude)
        return setStatus(Status::NotImplemented);
    const cairo_matrix_t m = d_->worldToBase();
    if (!finiteMatrix(m)) return setStatus(Status::InvalidArgument);
    ClipItem item;
    try {
        item.points = world.Points();
        item.types = world.Types();
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    for (PointF& p : item.points) {
        double x = p.X, y = p.Y;
        cairo_matrix_transform_point(&m, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y)) return setStatus(Status::Overflow);
        p = PointF{float(x), float(y)};
    }
    item.mode = mode;
    item.exclude = combine == CombineMode::Exclude;
    item.bounds = boundsOf(item.points);
    auto list = std::make_shared<ClipList>();
    if (combine != CombineMode::Replace && d_->st.clip) *list = *d_->st.clip;
    list->push_back(std::move(item));
    d_->st.clip = std::move(list);
    d_->clipDirty = true;
    return Status::Ok;
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode)
{
    if (!IsFinite(rect)) return setStatus(Status::InvalidArgument);
    GraphicsPath p;
    p.AddRectangle(rect);
    return setClipPath(p, FillMode::Alternate, mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode)
{
    return SetClip(RectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)}, mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode)
{
    if (!path) return setStatus(Status::InvalidArgument);
    return setClipPath(*path, path->GetFillMode(), mode);
}

Status Graphics::ResetClip()
{
    d_->st.clip.reset();
    d_->clipDirty = true;
    return Status::Ok;
}

Status Graphics::TranslateClip(float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) return setStatus(Status::InvalidArgument);
    if (!d_->st.clip) return Status::Ok;
    const cairo_matrix_t m = d_->worldToBase();
    double vx = dx, vy = dy;
    cairo_matrix_transform_distance(&m, &vx, &vy);
    if (!std::isfinite(vx) || !std::isfinite(vy)) return setStatus(Status::Overflow);
    auto list = std::make_shared<ClipList>(*d_->st.clip);
    for (ClipItem& item : *list) {
        for (PointF& p : item.points)
            p = PointF{float(p.X + vx), float(p.Y + vy)};
        item.bounds = boundsOf(item.points);
    }
    d_->st.clip = std::move(list);
    d_->clipDirty = true;
    return Status::Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const
{
    if (!rect) return setStatus(Status::InvalidArgument);
    const RectF b = d_->clipBoundsBase();
    if (b.Width <= 0 || b.Height <= 0) {
        *rect = RectF{};
        return Status::Ok;
    }
    cairo_matrix_t inv = d_->worldToBase();
    if (!invertible(inv) || cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS)
        return setStatus(Status::WrongState);
    std::vector<PointF> corners = {
        {b.X, b.Y}, {b.X + b.Width, b.Y}, {b.X, b.Y + b.Height}, {b.X + b.Width, b.Y + b.Height}};
    for (PointF& p : corners) {
        double x = p.X, y = p.Y;
        cairo_matrix_transform_point(&inv, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y)) return setStatus(Status::Overflow);
        p = PointF{float(x), float(y)};
    }
    *rect = boundsOf(corners);
    return Status::Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const
{
    if (!rect) return setStatus(Status::InvalidArgument);
    RectF f;
    const Status s = GetClipBounds(&f);
    if (s != Status::Ok) return s;
    const double x0 = std::floor(f.X), y0 = std::floor(f.Y), x1 = std::ceil(double(f.X) + f.Width),
                 y1 = std::ceil(double(f.Y) + f.Height);
    if (std::fabs(x0) > 2e9 || std::fabs(y0) > 2e9 || std::fabs(x1) > 2e9 || std::fabs(y1) > 2e9)
        return setStatus(Status::Overflow);
    *rect = Rect{INT(x0), INT(y0), INT(x1 - x0), INT(y1 - y0)};
    return Status::Ok;
}

bool Graphics::IsClipEmpty() const
{
    const RectF b = d_->clipBoundsBase();
    return b.Width <= 0 || b.Height <= 0;
}

GraphicsState Graphics::Save()
{
    try {
        d_->saved.emplace_back(d_->nextState, d_->st);
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return 0;
    }
    return d_->nextState++;
}

Status Graphics::Restore(GraphicsState state)
{
    for (size_t i = d_->saved.size(); i-- > 0;) {
        if (d_->saved[i].first != state) continue;
        d_->st = std::move(d_->saved[i].second);
        d_->saved.resize(i);
        d_->clipDirty = true;
        return Status::Ok;
    }
    return setStatus(Status::InvalidArgument);
}

// ---- drawing ----

Status Graphics::Clear(ARGB color)
{
    color = MapPlayColour(color);
    cairo_t* cr = d_->cr;
    d_->applyClip();
    cairo_save(cr);
    cairo_set_matrix(cr, &d_->base);
    if (AlphaOf(color) != 255) NotePixelsNeeded(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
    return setStatus(d_->finish());
}

Status Graphics::fillPath(const Brush* brush, const GraphicsPath& path)
{
    if (!brush) return setStatus(Status::InvalidArgument);
    if (!d_->prepare() || !d_->withinReach(path.Points().data(), path.Points().size())) return Status::Ok;
    cairo_t* cr = d_->cr;
    buildPath(cr, path.Points(), path.Types());
    cairo_set_fill_rule(cr, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD);
    const Status s = brush->SetSource(cr);
    if (s != Status::Ok) {
        cairo_new_path(cr);
        return setStatus(s);
    }
    cairo_pattern_t* source = cairo_get_source(cr);
    if (cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SURFACE)
        cairo_pattern_set_filter(source, filterFor(d_->st.interpolation));
    // A tiled picture on PDF pages: the fill recorded once, painted by each.
    if (brush->GetType() == BrushType::TextureFill &&
        static_cast<const TextureBrush*>(brush)->FillRecorded(cr))
        return setStatus(d_->finish());
    cairo_fill(cr);
    return setStatus(d_->finish());
}

// Pens cairo cannot stroke as they are meant (compound and inset lines,
// caps that differ between the ends or from the dash ends, custom caps) are
// turned into polygons by the layer's stroker and filled.
Status Graphics::strokeOutline(const Pen* pen, const GraphicsPath& path)
{
    cairo_t* cr = d_->cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    const double small = std::min(sx, sy), large = std::max(sx, sy);
    if (!(small > 0) || !std::isfinite(large)) return Status::Ok;
    const double tol = 0.1 / large;
    // Lines never get thinner than one device pixel (a width of 0 included).
    // Lines never get thinner than one device pixel (a width of 0 included);
    // bands of a compound line cannot be told apart below that.
    double width = pen->GetWidth();
    const bool raised = !(width * small >= 1.0);
    if (raised) width = 1.0 / small;
    Figures polygons;
    try {
        Figures figs;
        FlattenPath(path.Points().data(), path.Types().data(), path.Points().size(), tol, figs);
        StrokeStyle style = StrokeStyleOf(pen->Data(), width);
        if (raised) style.compound.clear();
        if (!StrokeFigures(figs, style, tol, polygons)) return setStatus(Status::OutOfMemory);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    const Status s = pen->Apply(cr);
    if (s != Status::Ok) return setStatus(s);
    cairo_new_path(cr);
    for (const Figure& f : polygons) {
        if (f.points.empty()) continue;
        cairo_move_to(cr, f.points[0].x, f.points[0].y);
        for (size_t i = 1; i < f.points.size(); ++i)
            cairo_line_to(cr, f.points[i].x, f.points[i].y);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return setStatus(d_->finish());
}

Status Graphics::strokePath(const Pen* pen, const GraphicsPath& path)
{
    if (!pen) return setStatus(Status::InvalidArgument);
    if (!d_->prepare() || !d_->withinReach(path.Points().data(), path.Points().size())) return Status::Ok;
    if (!CairoCanStroke(pen->Data())) return strokeOutline(pen, path);
    cairo_t* cr = d_->cr;
    buildPath(cr, path.Points(), path.Types());
    const Status s = pen->Apply(cr);
    if (s != Status::Ok) {
        cairo_new_path(cr);
        return setStatus(s);
    }
    // Lines never get thinner than one device pixel (a width of 0 included).
    double wx = cairo_get_line_width(cr), wy = 0, hx = 0, hy = cairo_get_line_width(cr);
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    const double device = std::min(std::hypot(wx, wy), std::hypot(hx, hy));
    if (!(device >= 1.0)) {
        const double width = cairo_get_line_width(cr);
        const double factor = width > 0 && device > 0 ? 1.0 / device : 0;
        int dashes = cairo_get_dash_count(cr);
        std::vector<double> dash(size_t(std::max(dashes, 0)));
        double offset = 0;
        if (dashes > 0) cairo_get_dash(cr, dash.data(), &offset);
        cairo_set_matrix(cr, &d_->base);
        // One unit of the base space, and on pixel targets at least one of
        // their pixels (a picture drawn smaller keeps its hairlines).
        double line = 1.0;
        if (pixelTarget(cr)) {
            double ax = 1, ay = 0, bx = 0, by = 1;
            cairo_user_to_device_distance(cr, &ax, &ay);
            cairo_user_to_device_distance(cr, &bx, &by);
            const double unitPixels = std::min(std::hypot(ax, ay), std::hypot(bx, by));
            if (unitPixels > 0 && unitPixels < 1) line = 1.0 / unitPixels;
        }
        cairo_set_line_width(cr, line);
        if (dashes > 0) {
            // Dash lengths follow the width: one device pixel per width unit.
            const double unit = (factor > 0 ? factor * device : 1.0) * line;
            for (double& v : dash)
                v = std::max(v / (width > 0 ? width : 1.0) * unit, 0.01);
            cairo_set_dash(cr, dash.data(), dashes, offset / (width > 0 ? width : 1.0) * unit);
        }
    }
    cairo_stroke(cr);
    return setStatus(d_->finish());
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (!IsFinite(rect)) return setStatus(Status::InvalidArgument);
    GraphicsPath p;
    p.AddRectangle(rect);
    return fillPath(brush, p);
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, RectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)});
}

Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count)
{
    if (!rects || count <= 0) return setStatus(Status::InvalidArgument);
    GraphicsPath p(FillMode::Winding);
    const Status s = p.AddRectangles(rects, count);
    if (s != Status::Ok) return setStatus(s);
    return fillPath(brush, p);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!path) return setStatus(Status::InvalidArgument);
    return fillPath(brush, *path);
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    GraphicsPath p;
    const Status s = p.AddEllipse(rect);
    if (s != Status::Ok) return setStatus(s);
    return fillPath(brush, p);
}

Status Graphics::FillPie(const Brush* brush, const RectF& rect, float startAngle, float sweepAngle)
{
    GraphicsPath p;
    const Status s = p.AddPie(rect, startAngle, sweepAngle);
    if (s != Status::Ok) return setStatus(s);
    return fillPath(brush, p);
}

Status Graphics::FillPie(const Brush* brush, INT x, INT y, INT width, INT height, float startAngle,
                         float sweepAngle)
{
    return FillPie(brush, RectF{float(x), float(y), float(width), float(height)}, startAngle, sweepAngle);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode)
{
    GraphicsPath p(mode);
    const Status s = p.AddPolygon(points, count);
    if (s != Status::Ok) return setStatus(s);
    return fillPath(brush, p);
}

Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2)
{
    GraphicsPath p;
    const Status s = p.AddLine(x1, y1, x2, y2);
    if (s != Status::Ok) return setStatus(s);
    return strokePath(pen, p);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, float(x1), float(y1), float(x2), float(y2));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    GraphicsPath p;
    const Status s = p.AddLines(points, count);
    if (s != Status::Ok) return setStatus(s);
    return strokePath(pen, p);
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    GraphicsPath p;
    const Status s = p.AddRectangle(rect);
    if (s != Status::Ok) return setStatus(s);
    return strokePath(pen, p);
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, RectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)});
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!path) return setStatus(Status::InvalidArgument);
    return strokePath(pen, *path);
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    GraphicsPath p;
    const Status s = p.AddEllipse(rect);
    if (s != Status::Ok) return setStatus(s);
    return strokePath(pen, p);
}

Status Graphics::DrawPie(const Pen* pen, const RectF& rect, float startAngle, float sweepAngle)
{
    GraphicsPath p;
    const Status s = p.AddPie(rect, startAngle, sweepAngle);
    if (s != Status::Ok) return setStatus(s);
    return strokePath(pen, p);
}

Status Graphics::DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, float startAngle,
                         float sweepAngle)
{
    return DrawPie(pen, RectF{float(x), float(y), float(width), float(height)}, startAngle, sweepAngle);
}

// ---- pictures ----

Status Graphics::DrawImage(const Image* image, float x, float y)
{
    if (!image) return setStatus(Status::InvalidArgument);
    const ImageData& id = DataOf(*image);
    const float rx = id.dpiX > 0 ? id.dpiX : 96, ry = id.dpiY > 0 ? id.dpiY : 96;
    const RectF dest{x, y, float(id.width * 96.0 / rx / d_->pageFactor(false)),
                     float(id.height * 96.0 / ry / d_->pageFactor(true))};
    return DrawImage(image, dest,
                     RectF{float(id.originX), float(id.originY), float(id.width), float(id.height)});
}

bool Graphics::GetRasterSize(const RectF& rect, UINT& width, UINT& height) const
{
    double kx = 0, ky = 0;
    if (!IsFinite(rect) || !d_->rasterScale(kx, ky)) return false;
    const double w = std::ceil(std::fabs(rect.Width) * kx), h = std::ceil(std::fabs(rect.Height) * ky);
    if (!(w < 1e9) || !(h < 1e9)) return false;
    width = UINT(std::max(w, 1.0));
    height = UINT(std::max(h, 1.0));
    return true;
}

Status Graphics::DrawImage(const Image* image, const RectF& dest)
{
    if (!image) return setStatus(Status::InvalidArgument);
    const ImageData& id = DataOf(*image);
    return DrawImage(image, dest,
                     RectF{float(id.originX), float(id.originY), float(id.width), float(id.height)});
}

Status Graphics::DrawImage(const Image* image, const Rect& dest)
{
    return DrawImage(image, RectF{float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)});
}

Status Graphics::DrawImage(const Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth,
                           INT srcHeight, Unit srcUnit, const ImageAttributes* attributes)
{
    return DrawImage(image, RectF{float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)},
                     RectF{float(srcX), float(srcY), float(srcWidth), float(srcHeight)}, srcUnit, attributes);
}

Status Graphics::DrawImage(const Image* image, const RectF& dest, const RectF& srcIn, Unit srcUnit,
                           const ImageAttributes* attributes)
{
    if (!image || !IsFinite(dest) || !IsFinite(srcIn)) return setStatus(Status::InvalidArgument);
    if (srcUnit != Unit::Pixel && srcUnit != Unit::World) return setStatus(Status::NotImplemented);
    const ImageData& id = DataOf(*image);
    // Source rectangles of vector pictures count from their bounds' origin.
    const RectF src{srcIn.X - float(id.originX), srcIn.Y - float(id.originY), srcIn.Width, srcIn.Height};
    if (!id.CurrentAsIs() && !id.vector) return setStatus(Status::InvalidArgument);
    if (d_->image && d_->image->CurrentAsIs() && id.CurrentAsIs() == d_->image->CurrentAsIs())
        return setStatus(Status::Busy); // a bitmap cannot be drawn into itself
    if (id.locked) return setStatus(Status::WrongState);
    if (dest.Width == 0 || dest.Height == 0 || src.Width == 0 || src.Height == 0) return Status::Ok;
    if (!d_->prepare() || !d_->withinReach(dest)) return Status::Ok;

    float alpha = 1;
    const bool hasMatrix = attributes && attributes->HasColorMatrix();
    const bool alphaOnly = !hasMatrix || attributes->IsAlphaOnly(&alpha);
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    if (alphaOnly && alpha <= 0) return Status::Ok;

    cairo_t* cr = d_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(cr);

    // A JPEG picture drawn whole and plainly on a PDF surface is embedded as
    // its file and needs no pixels.
    const bool whole =
        src.X == 0 && src.Y == 0 && src.Width == float(id.width) && src.Height == float(id.height);
    // A bitmap inside a vector picture drawn with mapped colours has its
    // pixels mapped as well.
    const bool mapPixels = PlayColourMapActive() && !id.vector;
    const bool asFile = alphaOnly && whole && !mapPixels && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
                        DrawWaitingOnPdf(cr, id.CurrentAsIs());
    // A JPEG picture whose pixels wait, drawn smaller than half its size,
    // is decoded at a reduced scale (libjpeg's eighths) that still has the
    // pixels drawn, never whole.
    RectF srcOf = src;
    cairo_surface_t* reduced = nullptr;
    double kx = 0, ky = 0;
    if (!asFile && !id.vector && IsWaitingFrame(id.CurrentAsIs()) && d_->rasterScale(kx, ky)) {
        const double needX = std::fabs(dest.Width) * kx / std::fabs(src.Width),
                     needY = std::fabs(dest.Height) * ky / std::fabs(src.Height);
        const int eighths = int(std::ceil(8 * std::max(needX, needY)));
        if (eighths >= 1 && eighths < 8 && (reduced = id.Reduced(eighths))) {
            const double rx = double(cairo_image_surface_get_width(reduced)) / id.width,
                         ry = double(cairo_image_surface_get_height(reduced)) / id.height;
            srcOf =
                RectF{float(src.X * rx), float(src.Y * ry), float(src.Width * rx), float(src.Height * ry)};
        }
    }
    cairo_surface_t* pixels = reduced ? reduced : asFile ? id.CurrentAsIs() : id.Current();
    const WrapMode wrap = attributes ? attributes->GetWrapMode() : WrapMode::Clamp;
    if (!pixels && alphaOnly) {
        // A vector picture drawn straight.
        cairo_translate(cr, dest.X, dest.Y);
        cairo_scale(cr, dest.Width / src.Width, dest.Height / src.Height);
        cairo_translate(cr, -src.X, -src.Y);
        if (alpha < 1) cairo_push_group(cr);
        const bool ok = RenderVectorOf(id, cr, id.width, id.height);
        if (alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
        if (!ok) return setStatus(Status::Failed);
        return setStatus(d_->finish());
    }
    if (!alphaOnly && !reduced && (!pixels || uint64_t(id.width) * id.height > kMaxRecolourPixels)) {
        // A vector picture, or a bitmap too large to copy whole, changes its
        // colours at the size it is drawn at.
        const Status s = d_->drawRecoloured(id, dest, src, wrap, attributes->GetColorMatrix());
        cairo_restore(cr);
        return setStatus(s == Status::Ok ? d_->finish() : s);
    }
    // A picture read from a file is named by it again when a flush dropped
    // the name (cairo drops names when a surface is read outside it).
    if (!asFile && pdfTarget(cr) && pixels == id.CurrentAsIs() && id.active < id.frameNames.size())
        NameSurfaceIfUnnamed(pixels, id.frameNames[id.active]);
    if (reduced && pdfTarget(cr) && id.active < id.frameNames.size() && !id.frameNames[id.active].empty())
        NameSurfaceIfUnnamed(reduced,
                             id.frameNames[id.active] + "/" + std::to_string(id.reducedEighths) + "8");
    cairo_surface_t* owned = nullptr;
    if (!alphaOnly) {
        // The copy reads the pixels, which drops their name: it is taken first.
        std::string sourceName;
        if (pdfTarget(cr)) {
            const unsigned char* name = nullptr;
            unsigned long nameSize = 0;
            cairo_surface_get_mime_data(pixels, CAIRO_MIME_TYPE_UNIQUE_ID, &name, &nameSize);
            if (name && nameSize > 0) sourceName.assign(reinterpret_cast<const char*>(name), nameSize);
        }
        owned = applyColorMatrix(pixels, attributes->GetColorMatrix());
        if (!owned) {
            cairo_restore(cr);
            return setStatus(Status::OutOfMemory);
        }
        g_graphicsRecolouredPixels.fetch_add(uint64_t(id.width) * id.height, std::memory_order_relaxed);
        // A named picture's recoloured copy is named after the picture and
        // the colours' matrix: a PDF writes it once however often it is
        // made, and its pixels need not be read to name it.
        if (!sourceName.empty()) {
            const ColorMatrix& cm = attributes->GetColorMatrix();
            nameSurface(owned, sourceName + PictureNameOf("-cm-", cm.m, sizeof cm.m));
        }
        pixels = owned;
    }
    if (mapPixels && pixels) {
        cairo_surface_t* mapped = MapPlayColourPixels(pixels);
        if (!mapped) {
            cairo_restore(cr);
            cairo_surface_destroy(owned);
            return setStatus(Status::OutOfMemory);
        }
        cairo_surface_destroy(owned);
        owned = mapped;
        pixels = mapped;
    }
    nameByPixels(cr, pixels);
    // The picture's own pixels, while nothing draws into them, may have their
    // shrunk copy kept; a recoloured copy made for this painting may not.
    ShrunkCopyKey kept;
    if (!owned && pixels == id.CurrentAsIs() && id.users == 0) {
        if (id.active < id.frameNames.size() && !id.frameNames[id.active].empty())
            kept.file = id.frameNames[id.active];
        else
            kept.pixels = id.pixelsId;
        kept.frame = id.active;
    }
    graphicsPaintPicture(cr, pixels, dest, srcOf, wrap, filterFor(d_->st.interpolation), alpha, pdfTarget(cr),
                         kept);
    cairo_restore(cr);
    cairo_surface_destroy(owned);
    return setStatus(d_->finish());
}

uint64_t RecolouredPixelCount()
{
    return g_graphicsRecolouredPixels.load(std::memory_order_relaxed);
}

uint64_t PixelsNamedByDigestCount()
{
    return g_pixelsNamedByDigest.load(std::memory_order_relaxed);
}

MaskPicture::~MaskPicture()
{
    if (alpha) cairo_surface_destroy(alpha);
    if (colour) cairo_surface_destroy(colour);
}

namespace {

// The coarseness found for masks named by their pixels: alike masks of
// different shapes (the same glow on every slide) are looked at once. At
// most kKnownCoarsenessLimit names are kept; past it they are forgotten.
constexpr size_t kKnownCoarsenessLimit = 4096;
std::mutex g_coarsenessLock;
std::unordered_map<std::string, int> g_knownCoarseness;

// The coarse copy of a mask named maskName (see CoarsenSmoothMask).
CoarseMask coarseCopy(const BYTE* alpha, INT width, INT height, INT stride, const std::string& maskName)
{
    const bool named = maskName.starts_with("qel-a8-");
    if (named) {
        int factor = 0;
        {
            std::lock_guard<std::mutex> g(g_coarsenessLock);
            const auto known = g_knownCoarseness.find(maskName);
            if (known != g_knownCoarseness.end()) factor = known->second;
        }
        if (factor == 1) return {};
        if (factor > 1) {
            CoarseMask coarse = CoarsenMask(alpha, width, height, stride, factor);
            if (coarse.factor == factor) return coarse;
        }
    }
    CoarseMask coarse = CoarsenSmoothMask(alpha, width, height, stride);
    if (named) {
        std::lock_guard<std::mutex> g(g_coarsenessLock);
        if (g_knownCoarseness.size() >= kKnownCoarsenessLimit) g_knownCoarseness.clear();
        g_knownCoarseness[maskName] = coarse.factor;
    }
    return coarse;
}

// The surfaces a PDF page paints for a mask (see MaskPicture), made in their
// slots when missing, the plane again when the colour changed; false when
// memory runs out. The copy is named after the mask's pixels and its
// coarseness, the plane after the copy and its colour: the PDF takes the
// plane and the copy it is painted through as one image, which a plane of
// another mask must not be.
bool maskSurfaces(ARGB rgb, const BYTE* alpha, INT width, INT height, INT stride, cairo_surface_t*& alphaSlot,
                  cairo_surface_t*& colourSlot, ARGB& slotRgb, int& coarseness, std::string& maskName)
{
    if (!alphaSlot) {
        const CoarseMask coarse = coarseCopy(alpha, width, height, stride, maskName);
        const bool reduced = coarse.factor > 1;
        const INT w = reduced ? coarse.width : width, h = reduced ? coarse.height : height;
        cairo_surface_t* made = NewImageSurface(UINT(w), UINT(h), CAIRO_FORMAT_A8);
        if (!made) return false;
        cairo_surface_flush(made);
        unsigned char* px = cairo_image_surface_get_data(made);
        const int pitch = cairo_image_surface_get_stride(made);
        for (INT y = 0; y < h; ++y)
            std::memcpy(px + size_t(y) * size_t(pitch),
                        reduced ? coarse.bytes.data() + size_t(y) * size_t(w)
                                : alpha + size_t(y) * size_t(stride),
                        size_t(w));
        cairo_surface_mark_dirty(made);
        if (reduced) maskName += "-c" + std::to_string(coarse.factor);
        nameSurface(made, maskName);
        alphaSlot = made;
        coarseness = coarse.factor;
    }
    if (colourSlot && slotRgb == rgb) return true;
    const int w = cairo_image_surface_get_width(alphaSlot), h = cairo_image_surface_get_height(alphaSlot);
    cairo_surface_t* made = NewImageSurface(UINT(w), UINT(h), CAIRO_FORMAT_RGB24);
    if (!made) return false;
    cairo_t* cr = cairo_create(made);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    char colour[16];
    std::snprintf(colour, sizeof colour, "-%06x", unsigned(rgb & 0x00FFFFFFu));
    nameSurface(made, maskName + colour);
    if (colourSlot) cairo_surface_destroy(colourSlot);
    colourSlot = made;
    slotRgb = rgb;
    return true;
}

} // namespace

Status Graphics::FillAlphaMask(ARGB color, const BYTE* alpha, INT width, INT height, INT stride,
                               const RectF& dest, uint64_t identity, MaskPicture* picture)
{
    if (!alpha || width <= 0 || height <= 0 || stride < width || stride % 4 != 0 || !IsFinite(dest))
        return setStatus(Status::InvalidArgument);
    if (dest.Width == 0 || dest.Height == 0 || (color >> 24) == 0) return Status::Ok;
    if (!d_->prepare() || !d_->withinReach(dest)) return Status::Ok;
    color = MapPlayColour(color);
    // On a PDF page a mask that never changes is named by its pixels and
    // painted from surfaces kept with it (see MaskPicture), so that alike
    // masks of different shapes (the same glow on several slides) and every
    // page that paints one refer to one image.
    std::string maskName;
    const bool pdf = pdfTarget(d_->cr);
    if (picture && identity != 0 && pdf) {
        cairo_surface_t *mask = nullptr, *colour = nullptr;
        int coarseness = 1;
        {
            std::lock_guard<std::mutex> g(picture->lock);
            if (picture->name.empty())
                picture->name = pixelName("qel-a8-", CAIRO_FORMAT_A8, width, height, alpha, stride, 1);
            if (picture->name.empty()) picture->name = "qel-mask-" + std::to_string(identity);
            maskName = picture->name;
            std::string copyName = maskName;
            if (maskSurfaces(color & 0x00FFFFFFu, alpha, width, height, stride, picture->alpha,
                             picture->colour, picture->rgb, picture->coarseness, copyName)) {
                mask = cairo_surface_reference(picture->alpha);
                colour = cairo_surface_reference(picture->colour);
                coarseness = picture->coarseness;
            }
        }
        if (mask && colour) {
            cairo_t* cr = d_->cr;
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
            cairo_clip(cr);
            // The plane and the copy lie on each other pixel for pixel, a
            // pixel of the copy over coarseness x coarseness of the mask. A
            // coarse copy looks as the mask only interpolated smoothly.
            cairo_matrix_t pm;
            cairo_matrix_init_scale(&pm, width / (dest.Width * coarseness),
                                    height / (dest.Height * coarseness));
            cairo_matrix_translate(&pm, -dest.X, -dest.Y);
            const cairo_filter_t filter =
                coarseness > 1 ? CAIRO_FILTER_GOOD : filterFor(d_->st.interpolation);
            cairo_pattern_t* source = cairo_pattern_create_for_surface(colour);
            cairo_pattern_t* through = cairo_pattern_create_for_surface(mask);
            for (cairo_pattern_t* pattern : {source, through}) {
                cairo_pattern_set_matrix(pattern, &pm);
                cairo_pattern_set_filter(pattern, filter);
            }
            const bool faded = (color >> 24) != 255;
            if (faded) cairo_push_group(cr);
            cairo_set_source(cr, source);
            cairo_mask(cr, through);
            if (faded) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, (color >> 24) / 255.0);
            }
            cairo_pattern_destroy(through);
            cairo_pattern_destroy(source);
            cairo_restore(cr);
            cairo_surface_destroy(colour);
            cairo_surface_destroy(mask);
            return setStatus(d_->finish());
        }
        if (mask) cairo_surface_destroy(mask);
        if (colour) cairo_surface_destroy(colour);
    }
    cairo_surface_t* mask =
        cairo_image_surface_create_for_data(const_cast<BYTE*>(alpha), CAIRO_FORMAT_A8, width, height, stride);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return setStatus(Status::InvalidArgument);
    }
    cairo_t* cr = d_->cr;
    if (!maskName.empty())
        nameSurface(mask, maskName);
    else if (identity != 0)
        nameSurface(mask, "qel-mask-" + std::to_string(identity));
    else
        nameByPixels(cr, mask);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, (color >> 24) / 255.0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_matrix_t pm;
    cairo_matrix_init_scale(&pm, width / dest.Width, height / dest.Height);
    cairo_matrix_translate(&pm, -dest.X, -dest.Y);
    cairo_pattern_set_matrix(pattern, &pm);
    cairo_pattern_set_filter(pattern, filterFor(d_->st.interpolation));
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
    return setStatus(d_->finish());
}

// ---- text (textdraw.cpp draws through these) ----

_cairo* Graphics::beginDrawing()
{
    return d_->prepare() ? d_->cr : nullptr;
}

bool Graphics::withinReach(const PointF* points, size_t count) const
{
    return d_->withinReach(points, count);
}

Status Graphics::endDrawing() const
{
    return d_->finish();
}

double Graphics::fontEm(const Font& font) const
{
    // A size in world units stands as it is; other units go through the
    // resolution and the page transform.
    return font.GetUnit() == Unit::World ? font.GetSize() : font.PixelSize(d_->dpiY) / d_->pageFactor(true);
}

Status Graphics::Flush()
{
    cairo_surface_flush(cairo_get_target(d_->cr));
    return setStatus(d_->finish());
}

HDC Graphics::GetHDC()
{
    if (d_->handedOut) {
        setStatus(Status::WrongState);
        return nullptr;
    }
    d_->applyClip();
    cairo_set_matrix(d_->cr, &d_->base);
    const RectF b = d_->bounded ? d_->targetBounds : RectF{0, 0, 0, 0};
    d_->handedOut = QelCreateDeviceContext(d_->cr, int(b.X + b.Width), int(b.Y + b.Height), DT_RASDISPLAY,
                                           int(d_->dpiX), int(d_->dpiY));
    if (!d_->handedOut) setStatus(Status::OutOfMemory);
    return d_->handedOut;
}

void Graphics::ReleaseHDC(HDC dc)
{
    if (!dc || dc != d_->handedOut) {
        setStatus(Status::InvalidArgument);
        return;
    }
    QelDeleteDeviceContext(dc);
    d_->handedOut = nullptr;
    d_->clipDirty = true; // the device context may have changed the context's clip
}

} // namespace Qel::Gdiplus
