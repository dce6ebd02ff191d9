/*
 * Keeps GDI's objects, device context state and drawing calls on top of cairo. Handles are
 * addresses of heap objects held in one map under a lock, and a call looks a handle up there
 * before it touches the object. A device context gets its state (selected font, pen and brush,
 * raster operation, position) at the first call that needs it, and frees it through a callback.
 * Text calls go from the selected font to a face and then to a scale from font units to logical
 * units. Drawing calls build a cairo path without antialiasing, turn the raster operation into an
 * operator and colour, and use the path up.
 */
#include "platform/gdiplus/gdi.h"

#include "platform/base/nodestructor.h"
#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/glyphrun.h"
#include "platform/gdiplus/internal.h"
#include "platform/win/dc.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

using Qel::Gdiplus::Detail::FacePtr;
using Qel::Gdiplus::Detail::FontFace;

// One struct serves all three kinds; the kind decides which of the fields below have a meaning. An
// object must keep its address for life, because that address is its handle.
struct GdiObject
{
    enum Kind
    {
        Font,
        Pen,
        Brush
    } kind = Font;
    // DeleteObject answers TRUE for a stock object but leaves it in the map, so the pointers kept
    // in static variables stay valid.
    bool stock = false;
    // Above zero DeleteObject refuses, which keeps the pointers in a DcState from dangling.
    int selected = 0; // device contexts it is selected into
    // Fonts (their faces are looked up when used: the layer's face cache
    // is the only holder of faces).
    LOGFONTW logFont{};
    // Pens and brushes.
    int style = PS_SOLID;
    // At least 1 for pens made by CreatePen. LineTo sets single pixels for 1 and strokes a path
    // for more.
    int width = 1;
    COLORREF colour = 0;
    // Such a pen or brush paints nothing, yet it can be selected and counted like the others.
    bool null = false;
};

// Not recursive: Live, Register and FreeState take it themselves, so none of them may be called
// while it is held.
std::mutex g_objectLock;

// The objects by handle (their address), owned here.
std::map<const GdiObject*, std::unique_ptr<GdiObject>>& LiveObjects()
{
    static QelNoDestructor<std::map<const GdiObject*, std::unique_ptr<GdiObject>>> s;
    return *s;
}

// Searches for the address without reading through it, so a foreign or deleted handle gives null.
// The kind is not looked at; callers that need a certain one test it themselves.
GdiObject* Live(HGDIOBJ handle)
{
    std::lock_guard<std::mutex> g(g_objectLock);
    auto* o = static_cast<GdiObject*>(handle);
    return o && LiveObjects().count(o) ? o : nullptr;
}

// Takes ownership and gives back the handle. The raw pointer is fetched first because the
// unique_ptr is empty once it has moved into the map.
GdiObject* Register(std::unique_ptr<GdiObject> made)
{
    if (!made) return nullptr;
    GdiObject* o = made.get();
    std::lock_guard<std::mutex> g(g_objectLock);
    LiveObjects().emplace(o, std::move(made));
    return o;
}

// Style and width keep their defaults, so a stock pen is solid and one pixel wide.
GdiObject* MakeStock(GdiObject::Kind kind, COLORREF colour, bool null)
{
    auto o = std::make_unique<GdiObject>();
    o->kind = kind;
    o->stock = true;
    o->colour = colour;
    o->null = null;
    return Register(std::move(o));
}

// The first call makes all six objects, whatever the index; later calls give the same handles. An
// index without a case gives null.
GdiObject* Stock(int index)
{
    static GdiObject* whiteBrush = MakeStock(GdiObject::Brush, 0xFFFFFF, false);
    static GdiObject* blackBrush = MakeStock(GdiObject::Brush, 0, false);
    static GdiObject* nullBrush = MakeStock(GdiObject::Brush, 0, true);
    static GdiObject* whitePen = MakeStock(GdiObject::Pen, 0xFFFFFF, false);
    static GdiObject* blackPen = MakeStock(GdiObject::Pen, 0, false);
    static GdiObject* nullPen = MakeStock(GdiObject::Pen, 0, true);
    switch (index) {
    case WHITE_BRUSH:
        return whiteBrush;
    case BLACK_BRUSH:
        return blackBrush;
    case NULL_BRUSH:
        return nullBrush;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    default:
        return nullptr;
    }
}

// The font a device context has before any is selected.
GdiObject* SystemFont()
{
    // The lambda runs once, at the first call. The face name stays empty, so the choice of a face
    // is left to MatchFace.
    static GdiObject* font = [] {
        LOGFONTW lf{};
        // A negative height is the em itself: ScaleOf makes an em of 16 units from it, the same as
        // from a height of 0.
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        auto o = std::make_unique<GdiObject>();
        o->kind = GdiObject::Font;
        o->stock = true;
        o->logFont = lf;
        return Register(std::move(o));
    }();
    return font;
}

// What a device context has selected and its modes.
struct DcState
{
    GdiObject* font = nullptr;
    GdiObject* pen = nullptr;
    GdiObject* brush = nullptr;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
};

// Runs as the device context's clean-up callback, and from StateOf when the state could not be
// attached. It lowers the counts of the selected objects but does not delete them; an object that
// has left the map is passed over.
void FreeState(void* data)
{
    auto* s = static_cast<DcState*>(data);
    std::lock_guard<std::mutex> g(g_objectLock);
    for (GdiObject* o : {s->font, s->pen, s->brush})
        if (o && LiveObjects().count(o)) --o->selected;
    delete s;
}

// Gives the state of a device context and makes it on first use with the system font, a black pen
// and a white brush. Null when the context has no cairo context or the state cannot be allocated
// or attached.
DcState* StateOf(HDC dc)
{
    if (!QelGetDeviceContextCairo(dc)) return nullptr;
    if (auto* s = static_cast<DcState*>(QelGetDeviceContextData(dc))) return s;
    std::unique_ptr<DcState> s(new (std::nothrow) DcState);
    if (!s) return nullptr;
    s->font = SystemFont();
    s->pen = Stock(BLACK_PEN);
    s->brush = Stock(WHITE_BRUSH);
    // The counts go up before the state is attached, because FreeState takes one off each object,
    // also on the failure path below.
    for (GdiObject* o : {s->font, s->pen, s->brush})
        ++o->selected;
    // On failure the state goes to FreeState and not to the unique_ptr's destructor, which would
    // delete it but leave the three counts raised.
    if (!QelSetDeviceContextData(dc, s.get(), FreeState)) {
        FreeState(s.release());
        return nullptr;
    }
    // The device context owns the state from here and frees it with FreeState.
    return s.release();
}

// A font's size in logical units: the em (outlines and advances scale by
// it) and the cell above and below the baseline. A positive height is the
// cell height, which the ascent and descent then add up to.
struct FontScale
{
    double em = 16;
    double k = 16.0 / 2048; // font units to logical units
    LONG ascent = 0;
    LONG descent = 0;
};

// The weight only decides between regular and bold: 500 asks for the regular face, 600 for the
// bold one.
FacePtr GdiFaceOf(const GdiObject& font)
{
    return Qel::Gdiplus::Detail::MatchFace(font.logFont.lfFaceName, font.logFont.lfWeight >= 600,
                                           font.logFont.lfItalic != 0);
}

// For a face of 2048 units per em with a cell of 1854 above and 434 below the baseline, height 16
// gives an em of 16 * 2048 / 2288 = 14.3, ascent 13 and descent 3. Height -16 gives an em of 16,
// ascent 14 and descent 3, so a cell of 17.
FontScale ScaleOf(const GdiObject& font, const FontFace& face)
{
    FontScale s;
    const auto& m = face.metrics;
    const double cell = double(m.cellAscent + m.cellDescent);
    const LONG h = std::clamp<LONG>(font.logFont.lfHeight, -32768, 32768);
    if (h > 0) {
        s.em = double(h) * m.unitsPerEm / cell;
        s.ascent = LONG(std::lround(double(h) * m.cellAscent / cell));
        // The remainder, not a rounding of its own, so that ascent and descent add up to exactly
        // the height asked for.
        s.descent = h - s.ascent;
    } else {
        s.em = h < 0 ? -double(h) : 16.0;
        s.ascent = LONG(std::lround(s.em * m.cellAscent / m.unitsPerEm));
        s.descent = LONG(std::lround(s.em * m.cellDescent / m.unitsPerEm));
    }
    s.k = s.em / m.unitsPerEm;
    return s;
}

// The font selected into a device context, with its face.
struct Selected
{
    // Converts to false when either the font or its face is missing, so callers need a single
    // test.
    GdiObject* font = nullptr;
    FacePtr face;
    explicit operator bool() const { return font && face; }
};

// Goes through StateOf, so a device context into which nothing was ever selected measures with the
// system font.
Selected SelectedFont(HDC dc)
{
    Selected sel;
    DcState* s = StateOf(dc);
    if (!s || !s->font) return sel;
    sel.font = s->font;
    sel.face = GdiFaceOf(*s->font);
    return sel;
}

// The bounds fit a 32-bit LONG, so a huge value is cut to one billion and does not overflow in the
// conversion.
LONG Round(double v)
{
    return LONG(std::lround(std::clamp(v, -1e9, 1e9)));
}

// ---- drawing with raster operations ----

struct RopSource
{
    // False means that nothing may be painted; the caller then has to drop a path it has already
    // built.
    bool draw = true;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    COLORREF colour = 0;
};

// Inverting operations use the difference operator: the difference with
// white inverts exactly, with other colours it stands for the exclusive or.
RopSource SourceFor(int rop, COLORREF colour)
{
    switch (rop) {
    case R2_NOP:
        return RopSource{false};
    case R2_BLACK:
        return RopSource{true, CAIRO_OPERATOR_OVER, 0};
    case R2_WHITE:
        return RopSource{true, CAIRO_OPERATOR_OVER, 0xFFFFFF};
    case R2_NOT:
        return RopSource{true, CAIRO_OPERATOR_DIFFERENCE, 0xFFFFFF};
    case R2_XORPEN:
        return RopSource{true, CAIRO_OPERATOR_DIFFERENCE, colour & 0xFFFFFF};
    case R2_NOTXORPEN:
        // The complement also sets the unused top byte, which the mask clears: 0x0000FF becomes
        // 0xFFFF00.
        return RopSource{true, CAIRO_OPERATOR_DIFFERENCE, ~colour & 0xFFFFFF};
    // Modes without a case of their own paint the plain colour, as R2_COPYPEN does.
    default:
        return RopSource{true, CAIRO_OPERATOR_OVER, colour & 0xFFFFFF};
    }
}

// The current path of cr, stroked (with cr's line settings) or filled,
// masks the pixels it covers with the colour: each keeps the bits that the
// colour has (the alpha stays). Without pixels to read the colour
// multiplies, which gives the same for colours of full and empty channels.
// The path is used up.
void MaskWithColour(cairo_t* cr, COLORREF colour, bool stroke)
{
    // A COLORREF holds red in its lowest byte, then green, then blue.
    const double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
                 b = ((colour >> 16) & 0xFF) / 255.0;
    cairo_surface_t* target = cairo_get_target(cr);
    if (!Qel::Gdiplus::IsPixelTarget(cr) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        (cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 &&
         cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24)) {
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        cairo_set_source_rgb(cr, r, g, b);
        stroke ? cairo_stroke(cr) : cairo_fill(cr);
        return;
    }
    // The pixels the path covers, clipped: a one-bit coverage in a mask of
    // the same device space (offset and scale) as the target.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    // Both sets of extents are in user space, so they can be intersected before they are turned
    // into pixels.
    stroke ? cairo_stroke_extents(cr, &x1, &y1, &x2, &y2) : cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    x1 = std::max(x1, cx1), y1 = std::max(y1, cy1), x2 = std::min(x2, cx2), y2 = std::min(y2, cy2);
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    // All four corners are mapped, since a matrix that flips or rotates can make any of them the
    // outermost. The device scale and offset then lead to pixels of the target's memory.
    double px[4] = {x1, x2, x1, x2}, py[4] = {y1, y1, y2, y2};
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &px[i], &py[i]);
        left = std::min(left, px[i] * sx + ox), right = std::max(right, px[i] * sx + ox);
        top = std::min(top, py[i] * sy + oy), bottom = std::max(bottom, py[i] * sy + oy);
    }
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    // A margin of one pixel on each side allows for rounding, cut to the surface. A path from 10.4
    // to 20.2 gives columns 9 up to, not including, 22.
    const int l = std::max(0, int(std::floor(left)) - 1), t = std::max(0, int(std::floor(top)) - 1);
    const int rt = std::min(width, int(std::ceil(right)) + 1),
              bm = std::min(height, int(std::ceil(bottom)) + 1);
    // Written as a negated comparison so that extents that are not numbers count as empty too. The
    // path is dropped here as well, as callers expect it to be gone.
    if (!(x2 > x1) || !(y2 > y1) || rt <= l || bm <= t) {
        cairo_new_path(cr);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, rt - l, bm - t);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        cairo_new_path(cr);
        return;
    }
    cairo_surface_set_device_scale(mask, sx, sy);
    // Shifts the mask so that target pixel (l, t) is its pixel (0, 0): with l = 9, target column
    // 12 is mask column 3.
    cairo_surface_set_device_offset(mask, ox - l, oy - t);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // cairo_copy_path gives user space coordinates, so the matrix must be in place before the path
    // is appended. The line settings below are copied because a new context starts with cairo's
    // defaults.
    cairo_set_matrix(m, &ctm);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(m, cairo_get_line_width(cr));
    cairo_set_line_cap(m, cairo_get_line_cap(cr));
    cairo_set_line_join(m, cairo_get_line_join(cr));
    cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
    cairo_append_path(m, path);
    stroke ? cairo_stroke(m) : cairo_fill(m);
    cairo_destroy(m);
    cairo_path_destroy(path);
    // Finishes pending drawing on both surfaces before their memory is read directly.
    cairo_surface_flush(mask);
    cairo_surface_flush(target);
    // Red and blue change places, since cairo's pixel has red in bits 16 to 23. Colour 0x0000FF
    // gives 0xFFFF0000, which turns the pixel 0xFF8040C0 into 0xFF800000.
    const uint32_t keep = 0xFF000000u | (uint32_t(colour & 0xFF) << 16) | (uint32_t(colour) & 0xFF00) |
                          ((uint32_t(colour) >> 16) & 0xFF);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* cover = cairo_image_surface_get_data(mask);
    const int coverStride = cairo_image_surface_get_stride(mask);
    for (int y = t; pixels && cover && y < bm; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
        const unsigned char* coverRow = cover + size_t(y - t) * size_t(coverStride);
        for (int x = l; x < rt; ++x)
            if (coverRow[x - l] >= 0x80) row[x] &= keep;
    }
    cairo_surface_destroy(mask);
    // Cairo has to be told of pixels changed behind its back, or it may go on using what it
    // remembered of them.
    cairo_surface_mark_dirty_rectangle(target, l, t, rt - l, bm - t);
}

// Fills the current path of cr (device pixels) with the source.
void FillWith(cairo_t* cr, const RopSource& src)
{
    // The path must go even when nothing is painted, or the next figure would be filled together
    // with it.
    if (!src.draw) {
        cairo_new_path(cr);
        return;
    }
    // The other operators combine the colour with what is already there, so this is noted before
    // painting.
    if (src.op != CAIRO_OPERATOR_OVER) Qel::Gdiplus::NotePixelsNeeded(cr);
    cairo_set_operator(cr, src.op);
    cairo_set_source_rgb(cr, (src.colour & 0xFF) / 255.0, ((src.colour >> 8) & 0xFF) / 255.0,
                         ((src.colour >> 16) & 0xFF) / 255.0);
    // Pixels that the path holds twice stay filled; the even-odd rule would leave them out.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// Holds the cairo context for the length of one drawing call: saves its settings, turns
// antialiasing off and restores all at the end of the scope. Callers must test cr before they
// draw.
struct DeviceDraw
{
    cairo_t* cr = nullptr;
    POINT origin{0, 0};
    explicit DeviceDraw(HDC dc) : cr(QelGetDeviceContextCairo(dc))
    {
        if (!cr) return;
        (void)QelGetDeviceContextShift(dc, &origin);
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // cairo_save does not cover the path, so one left from earlier drawing has to be cleared
        // here.
        cairo_new_path(cr);
    }
    ~DeviceDraw()
    {
        if (cr) cairo_restore(cr);
    }
    // A copy would restore the cairo context a second time.
    DeviceDraw(const DeviceDraw&) = delete;
    DeviceDraw& operator=(const DeviceDraw&) = delete;
    // Takes logical coordinates and subtracts the context's shift: with an origin of 10, x = 12 is
    // device column 2.
    void Pixel(int x, int y) { cairo_rectangle(cr, x - origin.x, y - origin.y, 1, 1); }
    // The right and bottom edges are exclusive. An empty or reversed box adds nothing, which
    // Rectangle relies on for very small figures.
    void Box(int l, int t, int r, int b)
    {
        if (r > l && b > t) cairo_rectangle(cr, l - origin.x, t - origin.y, r - l, b - t);
    }
};

// The pixels of a one-pixel line, its last point left out; dotted pens set
// every other pixel.
void AddLinePixels(DeviceDraw& d, int x0, int y0, int x1, int y1, bool dotted)
{
    // Bresenham's method with dy kept negative, so one error term serves all directions. From
    // (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, n = 0;
    // Long lines are cut to the size of any device.
    for (int steps = 0; (x0 != x1 || y0 != y1) && steps < (1 << 16); ++steps) {
        if (!dotted || (n++ % 2) == 0) d.Pixel(x0, y0);
        // Taken once for both tests: a diagonal step changes err in the first, and the second must
        // still see the old value.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Outline to GDI's polygon records.
POINTFX ToFixed(double x, double y)
{
    // The shift rounds down, so the fraction is never negative: -1.25 becomes value -2 and
    // fraction 49152, which is 0.75. The clamp keeps the whole part within a SHORT.
    auto fx = [](double v) {
        const long f = std::lround(std::clamp(v, -32767.0, 32767.0) * 65536.0);
        FIXED r;
        r.value = SHORT(f >> 16);
        r.fract = WORD(f & 0xFFFF);
        return r;
    };
    return POINTFX{fx(x), fx(y)};
}

// The inverse of ToFixed: -2 and 49152 give -1.25 again.
double FixedValue(const FIXED& f)
{
    return double(f.value) + double(f.fract) / 65536.0;
}

} // namespace

// ---- objects ----

HFONT CreateFontIndirectW(const LOGFONTW* logFont)
{
    if (!logFont) return nullptr;
    std::unique_ptr<GdiObject> o(new (std::nothrow) GdiObject);
    if (!o) return nullptr;
    o->kind = GdiObject::Font;
    o->logFont = *logFont;
    // The caller's name may fill the whole array, so the last unit is forced to be the terminator.
    o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    // The face is looked up only to refuse a font that has none; it is not kept, and each text
    // call looks it up again.
    if (!GdiFaceOf(*o)) return nullptr;
    return reinterpret_cast<HFONT>(Register(std::move(o)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // A null face leaves the name empty. A longer name is cut to LF_FACESIZE - 1 units, and the
    // zeroed structure supplies the terminator.
    if (face) {
        size_t n = 0;
        while (n < LF_FACESIZE - 1 && face[n])
            ++n;
        std::memcpy(lf.lfFaceName, face, n * sizeof(WCHAR));
    }
    return CreateFontIndirectW(&lf);
}

// Only fonts can be read back. A null buffer asks for the size needed; a buffer that is too small
// gets nothing and the answer is 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID out)
{
    GdiObject* o = Live(object);
    if (!o || o->kind != GdiObject::Font) return 0;
    if (!out) return int(sizeof(LOGFONTW));
    if (size < int(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &o->logFont, sizeof(LOGFONTW));
    return int(sizeof(LOGFONTW));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    std::unique_ptr<GdiObject> o(new (std::nothrow) GdiObject);
    if (!o) return nullptr;
    o->kind = GdiObject::Pen;
    o->style = style;
    // Widths of 0 and below count as one pixel.
    o->width = std::max(width, 1);
    o->colour = colour;
    o->null = style == PS_NULL;
    return reinterpret_cast<HPEN>(Register(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    std::unique_ptr<GdiObject> o(new (std::nothrow) GdiObject);
    if (!o) return nullptr;
    o->kind = GdiObject::Brush;
    o->colour = colour;
    return reinterpret_cast<HBRUSH>(Register(std::move(o)));
}

HGDIOBJ GetStockObject(int index)
{
    return Stock(index);
}

// An unknown handle and an object still selected somewhere give FALSE. Erasing the map entry frees
// the object.
BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> g(g_objectLock);
    // Looks in the map directly, because the lock is already held and Live would take it again.
    auto* o = static_cast<GdiObject*>(object);
    if (!o || !LiveObjects().count(o)) return FALSE;
    if (o->stock) return TRUE;
    if (o->selected > 0) return FALSE;
    LiveObjects().erase(o);
    return TRUE;
}

// The object's kind picks the slot, and the object that was there is handed back. On a fresh
// context that is one of the defaults, which the caller can select again later.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    GdiObject* o = Live(object);
    DcState* s = o ? StateOf(dc) : nullptr;
    if (!s) return nullptr;
    GdiObject** slot = o->kind == GdiObject::Font  ? &s->font
                       : o->kind == GdiObject::Pen ? &s->pen
                                                   : &s->brush;
    // Locked only now, since Live takes the same lock, and so may StateOf when it makes the
    // default objects.
    std::lock_guard<std::mutex> g(g_objectLock);
    GdiObject* old = *slot;
    if (old) --old->selected;
    ++o->selected;
    *slot = o;
    return old;
}

// ---- text ----

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm)
{
    const Selected sel = SelectedFont(dc);
    if (!sel || !tm) return FALSE;
    const GdiObject* f = sel.font;
    const FontScale s = ScaleOf(*f, *sel.face);
    const auto& m = sel.face->metrics;
    *tm = TEXTMETRICW{};
    tm->tmAscent = s.ascent;
    tm->tmDescent = s.descent;
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // The part of the cell beyond the em, never below zero: a cell of 16 with an em of 14.3 gives
    // 2.
    tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - Round(s.em));
    tm->tmExternalLeading = Round(m.ExternalLeading() * s.k);
    tm->tmAveCharWidth = Round(m.averageWidth * s.k);
    tm->tmMaxCharWidth = Round(m.maxAdvance * s.k);
    // The weight asked for is reported, not that of the face found; the face's own is used only
    // when the font left it open.
    tm->tmWeight = f->logFont.lfWeight != FW_DONTCARE ? f->logFont.lfWeight : m.weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = GetDeviceCaps(dc, LOGPIXELSY);
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f->logFont.lfItalic ? 1 : 0;
    tm->tmUnderlined = f->logFont.lfUnderline ? 1 : 0;
    tm->tmStruckOut = f->logFont.lfStrikeOut ? 1 : 0;
    // GDI's pitch bit has the reverse of its name's meaning: it is set for a face of variable
    // pitch.
    tm->tmPitchAndFamily = BYTE(TMPF_VECTOR | TMPF_TRUETYPE | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    // DEFAULT_CHARSET is only a request, so a definite character set is reported in its place.
    tm->tmCharSet = f->logFont.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : f->logFont.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    const Selected sel = SelectedFont(dc);
    // An empty text may come with a null pointer.
    if (!sel || !size || count < 0 || (count > 0 && !text)) return FALSE;
    const FontScale s = ScaleOf(*sel.font, *sel.face);
    std::vector<Qel::Gdiplus::Detail::PlacedGlyph> glyphs;
    const Qel::Gdiplus::PointF origin{0, 0};
    Qel::Gdiplus::PointF end{};
    // The run is placed from zero, and the point where the pen ends up is the width.
    if (!Qel::Gdiplus::Detail::PlaceGlyphs(
            *sel.face, s.em, reinterpret_cast<const WORD*>(text), count, &origin,
            Qel::Gdiplus::Detail::kDriverCmapLookup | Qel::Gdiplus::Detail::kDriverRealizedAdvance, glyphs,
            &end))
        return FALSE;
    size->cx = Round(end.X);
    // The height is the font's cell, whatever characters the text has.
    size->cy = s.ascent + s.descent;
    return TRUE;
}

BOOL GetCharWidthW(HDC dc, UINT first, UINT last, INT* widths)
{
    const Selected sel = SelectedFont(dc);
    // The range includes last, so widths must hold last - first + 1 entries, at most 65536. Each
    // is rounded by itself, so their sum can differ from the extent of the same text.
    if (!sel || !widths || last < first || last - first > 0xFFFF) return FALSE;
    const FontScale s = ScaleOf(*sel.font, *sel.face);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = INT(Round(sel.face->Advance(sel.face->Glyph(c)) * s.k));
    return TRUE;
}

// Reads a table in pieces, or gives the number of bytes left after offset when buffer is null. The
// tag for "head" arrives as 0x64616568 and is looked up as 0x68656164.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size)
{
    const Selected sel = SelectedFont(dc);
    if (!sel) return GDI_ERROR;
    // GDI's tag is the file's byte order read as a little-endian number.
    const uint32_t tag =
        ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00) | ((table >> 24) & 0xFF);
    const size_t total = sel.face->TableSize(tag);
    // An offset exactly at the end is allowed and gives 0 bytes; only one beyond it is an error.
    if (total == 0 || offset > total) return GDI_ERROR;
    const size_t available = total - offset;
    // Kept one below 0xFFFFFFFF, which is GDI_ERROR.
    if (!buffer) return DWORD(std::min<size_t>(available, 0xFFFFFFFE));
    const size_t n = std::min<size_t>(available, size);
    if (!sel.face->ReadTable(tag, offset, buffer, n)) return GDI_ERROR;
    return DWORD(n);
}

DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags)
{
    const Selected sel = SelectedFont(dc);
    if (!sel || count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
    for (int i = 0; i < count; ++i) {
        const unsigned g = sel.face->Glyph(text[i]);
        // Found glyphs are held to 0xFFFE at most, so that 0xFFFF can only mean a missing one.
        // Without the flag a missing glyph gives 0.
        indices[i] = g ? WORD(std::min(g, 0xFFFEu)) : (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    }
    return DWORD(count);
}

DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix)
{
    const Selected sel = SelectedFont(dc);
    // The two flags only modify the format, so they are taken off before the kind is compared.
    const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    if (!sel || !matrix || (kind != GGO_METRICS && kind != GGO_BEZIER)) return GDI_ERROR;
    const FontScale s = ScaleOf(*sel.font, *sel.face);
    // With the index flag the caller passes a glyph number, and the character lookup is skipped.
    const unsigned glyph = (format & GGO_GLYPH_INDEX) ? character : sel.face->Glyph(character);
    Qel::Gdiplus::Detail::GlyphOutline outline;
    if (!sel.face->Outline(glyph, outline)) return GDI_ERROR;
    const double m11 = FixedValue(matrix->eM11), m12 = FixedValue(matrix->eM12);
    const double m21 = FixedValue(matrix->eM21), m22 = FixedValue(matrix->eM22);
    auto map = [&](const Qel::Gdiplus::Detail::GlyphOutline::Point& p, double& x, double& y) {
        const double ux = p.x * s.k, uy = p.y * s.k;
        x = m11 * ux + m21 * uy;
        y = m12 * ux + m22 * uy;
    };
    if (metrics) {
        // The glyph's box in the unmapped (y up) space.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The first point sets the box, so the origin is not drawn into it. A glyph without
        // points, such as a blank, keeps zeros and ends up with a box of 1 by 1.
        bool any = false;
        for (const auto& c : outline.contours)
            for (const auto& p : c) {
                const double x = p.x * s.k, y = p.y * s.k;
                x0 = any ? std::min(x0, x) : x;
                x1 = any ? std::max(x1, x) : x;
                y0 = any ? std::min(y0, y) : y;
                y1 = any ? std::max(y1, y) : y;
                any = true;
            }
        *metrics = GLYPHMETRICS{};
        metrics->gmBlackBoxX = UINT(std::max(1.0, std::ceil(x1 - x0)));
        metrics->gmBlackBoxY = UINT(std::max(1.0, std::ceil(y1 - y0)));
        metrics->gmptGlyphOrigin = POINT{Round(std::floor(x0)), Round(std::ceil(y1))};
        metrics->gmCellIncX = SHORT(std::clamp<LONG>(Round(outline.advance * s.k), -32768, 32767));
        metrics->gmCellIncY = 0;
    }
    // Here 0 means success; the answer is in metrics.
    if (kind == GGO_METRICS) return 0;
    // Polygons: a header, then records of lines and of cubic curves.
    std::vector<BYTE> bytes;
    for (const auto& contour : outline.contours) {
        if (contour.empty()) continue;
        // Room for the header is kept now and filled in after the records, when the size of the
        // whole contour is known.
        const size_t start = bytes.size();
        bytes.resize(start + sizeof(TTPOLYGONHEADER));
        double x, y;
        map(contour[0], x, y);
        TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, ToFixed(x, y)};
        size_t i = 1;
        while (i < contour.size()) {
            // The first point decides the kind of record, and the loop below gathers all that
            // follows of the same kind. A curve takes three points at a time, two controls and an
            // end, so its end point is not mistaken for a line.
            const bool curve = !contour[i].onCurve;
            std::vector<POINTFX> points;
            while (i < contour.size() && !contour[i].onCurve == curve) {
                if (curve) {
                    if (i + 2 >= contour.size()) break; // a curve cut short
                    for (int k = 0; k < 3; ++k) {
                        map(contour[i + size_t(k)], x, y);
                        points.push_back(ToFixed(x, y));
                    }
                    i += 3;
                } else {
                    map(contour[i], x, y);
                    points.push_back(ToFixed(x, y));
                    ++i;
                }
            }
            if (points.empty()) {
                // Steps over a point that gave no record; without this the loop would never end on
                // a curve cut short.
                ++i;
                continue;
            }
            const WORD type = curve ? TT_PRIM_CSPLINE : TT_PRIM_LINE;
            // Remembered as an offset because growing the vector can move its memory. A record is
            // the type, the count and then the points.
            const size_t at = bytes.size();
            bytes.resize(at + 2 * sizeof(WORD) + points.size() * sizeof(POINTFX));
            const WORD count = WORD(std::min<size_t>(points.size(), 0xFFFF));
            std::memcpy(bytes.data() + at, &type, sizeof(WORD));
            std::memcpy(bytes.data() + at + sizeof(WORD), &count, sizeof(WORD));
            std::memcpy(bytes.data() + at + 2 * sizeof(WORD), points.data(), points.size() * sizeof(POINTFX));
        }
        // Counts the header and its records: a contour of three line points takes 16 + 4 + 2 * 8 =
        // 36 bytes, as its first point is in the header.
        header.cb = DWORD(bytes.size() - start);
        std::memcpy(bytes.data() + start, &header, sizeof(header));
    }
    if (!buffer) return DWORD(bytes.size());
    // Too small a buffer gets nothing, though metrics has been filled by then.
    if (size < bytes.size()) return GDI_ERROR;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return DWORD(bytes.size());
}

// ---- lines and rectangles ----

int SetROP2(HDC dc, int mode)
{
    DcState* s = StateOf(dc);
    // Modes run from 1 to 16, so 0 can only mean failure.
    if (!s || mode < 1 || mode > 16) return 0;
    const int old = s->rop2;
    s->rop2 = mode;
    return old;
}

int GetROP2(HDC dc)
{
    DcState* s = StateOf(dc);
    return s ? s->rop2 : 0;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    DcState* s = StateOf(dc);
    if (!s) return FALSE;
    if (previous) *previous = s->position;
    // Kept in logical coordinates; the context's shift is subtracted only when drawing.
    s->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    DcState* s = StateOf(dc);
    if (!s) return FALSE;
    const POINT from = s->position;
    // Moved before anything can return, so the next line starts here even when the pen draws
    // nothing.
    s->position = POINT{x, y};
    const GdiObject* pen = s->pen;
    if (!pen || pen->null) return TRUE;
    DeviceDraw d(dc);
    if (!d.cr) return FALSE;
    if (pen->width > 1) {
        // The half puts the line on pixel centres: three wide at y = 10 it runs from 9 to 12 and
        // covers rows 9, 10 and 11.
        cairo_move_to(d.cr, from.x - d.origin.x + 0.5, from.y - d.origin.y + 0.5);
        cairo_line_to(d.cr, x - d.origin.x + 0.5, y - d.origin.y + 0.5);
        cairo_set_line_width(d.cr, pen->width);
        // A wide pen's ends and joins are round.
        cairo_set_line_cap(d.cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(d.cr, CAIRO_LINE_JOIN_ROUND);
        // Masking is handled before SourceFor, which has no operator for it.
        if (s->rop2 == R2_MASKPEN) {
            MaskWithColour(d.cr, pen->colour, true);
            return TRUE;
        }
        const RopSource src = SourceFor(s->rop2, pen->colour);
        if (!src.draw) return TRUE;
        if (src.op != CAIRO_OPERATOR_OVER) Qel::Gdiplus::NotePixelsNeeded(d.cr);
        cairo_set_operator(d.cr, src.op);
        cairo_set_source_rgb(d.cr, (src.colour & 0xFF) / 255.0, ((src.colour >> 8) & 0xFF) / 255.0,
                             ((src.colour >> 16) & 0xFF) / 255.0);
        cairo_stroke(d.cr);
        return TRUE;
    }
    // With the end point left out, joined lines set their common pixel once; set twice in an
    // inverting mode it would turn back.
    AddLinePixels(d, from.x, from.y, x, y, pen->style == PS_DOT);
    if (s->rop2 == R2_MASKPEN)
        MaskWithColour(d.cr, pen->colour, false);
    else
        FillWith(d.cr, SourceFor(s->rop2, pen->colour));
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DcState* s = StateOf(dc);
    if (!s) return FALSE;
    // The corners may come in any order; after this right and bottom are the exclusive edges.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    DeviceDraw d(dc);
    if (!d.cr) return FALSE;
    const bool pen = s->pen && !s->pen->null;
    const bool brush = s->brush && !s->brush->null;
    // Without a pen the figure is a pixel smaller on the right and bottom.
    if (brush) {
        // For a figure from 0 to 10 the pen takes rows and columns 0 and 9 and the brush 1 to 8;
        // without a pen the brush takes 0 to 8.
        if (pen)
            d.Box(left + 1, top + 1, right - 1, bottom - 1);
        else
            d.Box(left, top, right - 1, bottom - 1);
        FillWith(d.cr, SourceFor(s->rop2, s->brush->colour));
    }
    if (pen && right > left && bottom > top) {
        // The sides run between the top and bottom rows, so no pixel is in the path twice. A
        // figure one pixel high has just its top row.
        d.Box(left, top, right, top + 1);
        if (bottom - 1 > top) d.Box(left, bottom - 1, right, bottom);
        d.Box(left, top + 1, left + 1, bottom - 1);
        if (right - 1 > left) d.Box(right - 1, top + 1, right, bottom - 1);
        FillWith(d.cr, SourceFor(s->rop2, s->pen->colour));
    }
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    DcState* s = StateOf(dc);
    if (!s || !points || count < 2) return FALSE;
    DeviceDraw d(dc);
    if (!d.cr) return FALSE;
    const bool pen = s->pen && !s->pen->null;
    const bool brush = s->brush && !s->brush->null;
    // Builds the closed path anew for each use, because filling uses it up before the outline is
    // drawn.
    auto figure = [&] {
        cairo_move_to(d.cr, points[0].x - d.origin.x, points[0].y - d.origin.y);
        for (int i = 1; i < count; ++i)
            cairo_line_to(d.cr, points[i].x - d.origin.x, points[i].y - d.origin.y);
        cairo_close_path(d.cr);
    };
    if (brush) {
        figure();
        FillWith(d.cr, SourceFor(s->rop2, s->brush->colour));
    }
    // An outline in the brush's colour is left out. Under R2_NOT, for example, it would invert
    // edge pixels that the fill has just inverted.
    if (pen && !(brush && s->pen->colour == s->brush->colour)) {
        figure();
        const RopSource src = SourceFor(s->rop2, s->pen->colour);
        if (src.draw) {
            cairo_set_operator(d.cr, src.op);
            cairo_set_source_rgb(d.cr, (src.colour & 0xFF) / 255.0, ((src.colour >> 8) & 0xFF) / 255.0,
                                 ((src.colour >> 16) & 0xFF) / 255.0);
            cairo_set_line_width(d.cr, 1.0);
            cairo_stroke(d.cr);
        }
        // Matters when nothing was stroked, since the path is then still there.
        cairo_new_path(d.cr);
    }
    return TRUE;
}

// ---- the screen ----

namespace {

// What stands behind a screen context made here; the entry in the map owns both until
// QelReleaseScreenDC destroys them.
struct ScreenDc
{
    cairo_surface_t* surface;
    cairo_t* cr;
};

std::mutex g_screenLock;
std::map<HDC, ScreenDc>& OwnScreens()
{
    static QelNoDestructor<std::map<HDC, ScreenDc>> m;
    return *m;
}

} // namespace

// Falls back to a context on an image of one pixel when GetDC gives none, so text can still be
// measured. The result belongs to QelReleaseScreenDC, which tells the two sorts apart.
HDC QelGetScreenDC()
{
    if (HDC dc = GetDC(nullptr)) return dc;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // Cairo gives an object in an error state and not null, and a context takes over its surface's
    // error, so this one check covers both calls.
    HDC dc = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? QelCreateDeviceContext(cr, 1, 1) : nullptr;
    if (!dc) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(g_screenLock);
    OwnScreens().emplace(dc, ScreenDc{surface, cr});
    return dc;
}

int QelReleaseScreenDC(HDC dc)
{
    if (!dc) return 0;
    {
        std::lock_guard<std::mutex> g(g_screenLock);
        auto it = OwnScreens().find(dc);
        if (it != OwnScreens().end()) {
            // Copied out because erasing destroys the entry. The device context then goes before
            // the cairo context it was made on.
            const ScreenDc screen = it->second;
            OwnScreens().erase(it);
            QelDeleteDeviceContext(dc);
            cairo_destroy(screen.cr);
            cairo_surface_destroy(screen.surface);
            return 1;
        }
    }
    // Not in the map, so it came from GetDC and goes back the same way.
    return ReleaseDC(nullptr, dc);
}
