// Enhanced metafile records: each one is checked against its own size and
// handed to the GDI player, or to the EMF+ player when it is a comment that
// carries EMF+ records.
#include "platform/gdiplus/metafile_gdi.h"

namespace Qel::Gdiplus::Mf {

namespace {

// Compared with the four bytes after a comment's data size; a comment record that doesn't carry it
// is passed over.
constexpr uint32_t kEmfEmfPlusComment = 0x2B464D45;

// Reads count points as 16-bit pairs (4 bytes each) or 32-bit pairs (8 bytes each) and widens both
// to float, so the callers handle one form. False means the record is too short, and the callers
// then drop it.
bool emfReadPoints(Reader& r, uint32_t count, bool small, std::vector<PointF>& out)
{
    const size_t each = small ? 4 : 8;
    // The count comes from the file, so it is held against the bytes left before the resize
    // allocates. Dividing keeps a huge count from overflowing: 20 bytes left allow 5 small points
    // or 2 large ones.
    if (count > r.Left() / each) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const double x = small ? r.I16() : r.I32();
        const double y = small ? r.I16() : r.I32();
        out[i] = PointF{float(x), float(y)};
    }
    return r.Ok();
}

// Reads six floats without testing them. A short record shows up in r.Ok(), which the caller must
// check before it uses the matrix.
Affine readXform(Reader& r)
{
    Affine m;
    m.a = r.F32();
    m.b = r.F32();
    m.c = r.F32();
    m.d = r.F32();
    m.e = r.F32();
    m.f = r.F32();
    return m;
}

// Region data: a header (size 32, type 1, count, bytes, bounds) and its
// rectangles (right and bottom edges outside).
std::vector<RectF> readRegion(const Reader& rec, size_t at, uint32_t bytes)
{
    std::vector<RectF> rects;
    Reader r = rec.Sub(at, bytes);
    // Region data shorter than its 32-byte header gives an empty list, the same result as a region
    // without rectangles.
    if (!r.Ok() || bytes < 32) return rects;
    r.Skip(8);
    const uint32_t count = r.U32();
    r.Skip(4 + 16);
    // Each rectangle takes 16 bytes, so a count the data can't hold is refused before reserve
    // allocates for it.
    if (count > r.Left() / 16) return rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Doubles keep rt - l and b - t from overflowing when the edges lie near opposite ends of
        // the 32-bit range.
        const double l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
        // Empty and inverted rectangles are dropped, so the list can be shorter than the header's
        // count.
        if (rt > l && b > t) rects.push_back(RectF{float(l), float(t), float(rt - l), float(b - t)});
    }
    return rects;
}

// Builds a pattern brush from the DIB at the given offsets. A mono brush keeps its raw info and
// bits; the other kind is decoded at once, with the palette in force when the record plays.
std::shared_ptr<GdiBrush> patternBrush(const Reader& rec, uint32_t usage, uint32_t offBmi, uint32_t cbBmi,
                                       uint32_t offBits, uint32_t cbBits, bool mono, const GdiPlayer& gdi)
{
    auto b = std::make_shared<GdiBrush>();
    b->style = kBsDibPatternPt;
    const BYTE* info = rec.At(offBmi, cbBmi);
    const BYTE* bits = rec.At(offBits, cbBits);
    // The brush is returned even without its picture, so the caller still fills the object slot
    // that later records refer to by index.
    if (!info || !bits) return b;
    if (mono) {
        b->mono = true;
        b->monoInfo.assign(info, info + cbBmi);
        b->monoBits.assign(bits, bits + cbBits);
    } else {
        b->pattern = DecodeDibParts(info, cbBmi, bits, cbBits, usage, gdi.Palette());
    }
    return b;
}

// The signed height of a DIB's info block (negative: rows top-down).
int64_t dibHeight(const BYTE* info, size_t size)
{
    // No info block, or one below 12 bytes, counts as height 0, which the caller treats like a
    // top-down picture.
    if (!info || size < 12) return 0;
    Reader r(info, size);
    const uint32_t header = r.U32();
    // The 12-byte header has a 16-bit width and an unsigned 16-bit height, so its result is never
    // negative. The other headers have a 32-bit width and a signed 32-bit height. The 64-bit
    // return type lets the caller negate even the lowest 32-bit value.
    if (header == 12) {
        r.Skip(2);
        return r.U16();
    }
    r.Skip(4);
    return r.I32();
}

// Where a record keeps its DIB: offsets counted from the start of the record, not from the current
// read position, and sizes in bytes. The records store these fields in different orders, so each
// case fills them itself.
struct BitmapFields
{
    uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
};

// The record's picture for the blit: decoded, or a JPEG or PNG file kept
// to decode at the size drawn.
void bitmapOf(const Reader& rec, const BitmapFields& f, const GdiPlayer& gdi, bool keepAlpha, Blit& b)
{
    // A blit without a source bitmap is valid. The image is left as it was and the callers still
    // draw the blit, since some raster operations need no source.
    if (f.cbBmi == 0 || f.cbBits == 0) return;
    const BYTE* info = rec.At(f.offBmi, f.cbBmi);
    const BYTE* bits = rec.At(f.offBits, f.cbBits);
    if (!info || !bits) return;
    b.image = DecodeDibParts(info, f.cbBmi, bits, f.cbBits, f.usage, gdi.Palette(), keepAlpha, &b.file);
}

// The source rectangle of a blit through the source transform.
void sourceRect(const Affine& xform, double x, double y, double w, double h, Blit& b)
{
    // A transform that is not finite, or that flattens the plane to a line or point, is replaced
    // by the identity.
    const Affine m = xform.Finite() && std::fabs(xform.Det()) > 1e-12 ? xform : Affine();
    const PointF p0 = m.Map(x, y), p1 = m.Map(x + w, y + h);
    // Taking the smaller corner and absolute sizes gives a rectangle without negative extents.
    // Under the identity, x = 30 with w = -10 becomes sx = 20, sw = 10.
    b.sx = std::min(p0.X, p1.X);
    b.sy = std::min(p0.Y, p1.Y);
    b.sw = std::fabs(p1.X - p0.X);
    b.sh = std::fabs(p1.Y - p0.Y);
}

// Plays a text record: reads the fixed fields, then fetches the string and the optional spacing
// through their offsets from the record's start. Both the byte and the 16-bit form end as UTF-16
// for the player's TextOut.
void playText(GdiPlayer& gdi, const Reader& rec, bool wide)
{
    Reader r = rec;
    // Skips the type and size (8 bytes) and the bounds (16 bytes).
    r.Seek(24);
    const uint32_t mode = r.U32();
    r.Skip(8); // scales
    const double x = r.I32(), y = r.I32();
    const uint32_t chars = r.U32(), offString = r.U32(), options = r.U32();
    double rect[4] = {};
    // When this bit is set the record has no rectangle fields at all, so they must not be read:
    // offDx then follows options directly.
    const bool hasRect = !(options & 0x100);
    if (hasRect)
        for (double& v : rect)
            v = r.I32();
    const uint32_t offDx = r.U32();
    // The cap of 1,048,576 characters bounds the allocations below, whatever length the record
    // claims.
    if (!r.Ok() || chars == 0 || chars > (1u << 20)) {
        // An empty string may still paint its opaque rectangle.
        if (r.Ok() && chars == 0 && hasRect && (options & 0x2))
            gdi.TextOut(x, y, std::u16string(), options, rect, {}, false, mode == 2);
        return;
    }
    const BYTE* s = rec.At(offString, size_t(chars) * (wide ? 2 : 1));
    if (!s) return;
    std::u16string text;
    if (wide) {
        text.resize(chars);
        for (uint32_t i = 0; i < chars; ++i)
            text[i] = char16_t(s[2 * i] | (s[2 * i + 1] << 8));
    } else {
        text = TextFromAnsi(s, chars);
    }
    const bool pairs = options & 0x2000; // ETO_PDY
    // Stays empty when the record has no spacing or its array can't be reached; the text is still
    // drawn. With pairs there are two values per character, so 5 characters need 10 values, or 40
    // bytes.
    std::vector<double> dx;
    const size_t dxCount = size_t(chars) * (pairs ? 2 : 1);
    if (const BYTE* d = offDx ? rec.At(offDx, dxCount * 4) : nullptr) {
        Reader dr(d, dxCount * 4);
        dx.resize(dxCount);
        for (double& v : dx)
            v = dr.I32();
    }
    gdi.TextOut(x, y, text, options, hasRect ? rect : nullptr, dx, pairs, mode == 2);
}

// Plays one record on the GDI player. The cases read their fixed fields first and test r.Ok() once
// before acting, so a record cut short there changes nothing in the player. The type numbers are
// those of the EMF format, and unknown ones fall through to the default.
void playGdiRecord(GdiPlayer& gdi, uint32_t type, const Reader& rec)
{
    // A copy does the reading while rec stays whole, because bitmap, string and region positions
    // are resolved against the full record.
    Reader r = rec;
    r.Seek(8);
    std::vector<PointF> pts;
    switch (type) {
    case 2:  // POLYBEZIER
    case 3:  // POLYGON
    case 4:  // POLYLINE
    case 5:  // POLYBEZIERTO
    case 6:  // POLYLINETO
    case 85: // ...16
    case 86:
    case 87:
    case 88:
    case 89: {
        const bool small = type >= 85;
        // Folds the 16-bit types onto their 32-bit twins: 85 becomes 2 (POLYBEZIER) and 89 becomes
        // 6 (POLYLINETO).
        const uint32_t kind = small ? type - 83 : type;
        r.Skip(16);
        // The count is read as an argument, before the function body runs, so r already stands at
        // the first point when the points are read.
        if (!emfReadPoints(r, r.U32(), small, pts)) return;
        if (kind == 2) gdi.PolyBezier(pts, false);
        if (kind == 3) gdi.PolyPolygon(pts, {uint32_t(pts.size())});
        if (kind == 4) gdi.Polyline(pts, false);
        if (kind == 5) gdi.PolyBezier(pts, true);
        if (kind == 6) gdi.Polyline(pts, true);
        return;
    }
    case 7:  // POLYPOLYLINE
    case 8:  // POLYPOLYGON
    case 90: // ...16
    case 91: {
        const bool small = type >= 90;
        r.Skip(16);
        const uint32_t polys = r.U32(), total = r.U32();
        if (!r.Ok() || polys > r.Left() / 4) return;
        std::vector<uint32_t> counts(polys);
        // A 64-bit sum can't wrap, so large counts can't add up to a small total and pass the test
        // below.
        uint64_t sum = 0;
        for (uint32_t& c : counts) {
            c = r.U32();
            sum += c;
        }
        // The counts may use fewer points than the record holds but not more: 3 and 4 pass with a
        // total of 7 and fail with 6. The player can therefore walk the counts without running
        // past pts.
        if (sum > total || !emfReadPoints(r, total, small, pts)) return;
        if (type == 7 || type == 90)
            gdi.PolyPolyline(pts, counts);
        else
            gdi.PolyPolygon(pts, counts);
        return;
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        const double x = r.I32(), y = r.I32();
        if (!r.Ok()) return;
        if (type == 9) gdi.SetWindowExt(x, y);
        if (type == 10) gdi.SetWindowOrg(x, y);
        if (type == 11) gdi.SetViewportExt(x, y);
        if (type == 12) gdi.SetViewportOrg(x, y);
        if (type == 13) {
            gdi.State().brushOrgX = x;
            gdi.State().brushOrgY = y;
        }
        return;
    }
    case 15: { // SETPIXELV
        const double x = r.I32(), y = r.I32();
        const COLORREF c = r.U32();
        if (r.Ok()) gdi.SetPixel(x, y, c);
        return;
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 57: {
        const uint32_t v = r.U32();
        if (!r.Ok()) return;
        // Values outside a mode's range are ignored and the earlier setting stays. The map mode
        // and the text alignment are passed on without a range test here.
        DcState& s = gdi.State();
        if (type == 17) gdi.SetMapMode(int(v));
        if (type == 18 && (v == 1 || v == 2)) s.bkMode = int(v);
        if (type == 19 && (v == 1 || v == 2)) s.polyFillMode = int(v);
        if (type == 20 && v >= 1 && v <= 16) s.rop2 = int(v);
        if (type == 21 && v >= 1 && v <= 4) s.stretchMode = int(v);
        if (type == 22) s.textAlign = v;
        if (type == 57 && (v == 1 || v == 2)) s.arcDirection = int(v);
        return;
    }
    case 24:
    case 25: {
        const COLORREF c = r.U32();
        if (!r.Ok()) return;
        (type == 24 ? gdi.State().textColor : gdi.State().bkColor) = c;
        return;
    }
    case 26: { // OFFSETCLIPRGN
        const double x = r.I32(), y = r.I32();
        if (r.Ok()) gdi.OffsetClip(x, y);
        return;
    }
    case 27: { // MOVETOEX
        const double x = r.I32(), y = r.I32();
        if (r.Ok()) gdi.MoveTo(x, y);
        return;
    }
    case 54: { // LINETO
        const double x = r.I32(), y = r.I32();
        if (r.Ok()) gdi.LineTo(x, y);
        return;
    }
    case 29:
    case 30:
    case 42:
    case 43: {
        const double l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32();
        if (!r.Ok()) return;
        if (type == 29) gdi.ExcludeClipRect(l, t, rt, b);
        if (type == 30) gdi.IntersectClipRect(l, t, rt, b);
        if (type == 42) gdi.Ellipse(l, t, rt, b);
        if (type == 43) gdi.Rectangle(l, t, rt, b);
        return;
    }
    case 31:
    case 32: {
        const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
        if (!r.Ok()) return;
        if (type == 31) gdi.ScaleViewportExt(xn, xd, yn, yd);
        if (type == 32) gdi.ScaleWindowExt(xn, xd, yn, yd);
        return;
    }
    case 33:
        gdi.SaveDC();
        return;
    case 34: {
        const int32_t n = r.I32();
        if (r.Ok()) gdi.RestoreDC(n);
        return;
    }
    case 35: {
        const Affine m = readXform(r);
        if (r.Ok()) gdi.SetWorldTransform(m);
        return;
    }
    case 36: {
        const Affine m = readXform(r);
        const uint32_t mode = r.U32();
        if (r.Ok()) gdi.ModifyWorldTransform(m, mode);
        return;
    }
    case 37:
    case 40: {
        const uint32_t i = r.U32();
        if (!r.Ok()) return;
        if (type == 37) gdi.SelectObject(i);
        if (type == 40) gdi.DeleteObject(i);
        return;
    }
    case 38: { // CREATEPEN
        const uint32_t i = r.U32();
        auto p = std::make_shared<GdiPen>();
        p->style = r.U32();
        // The record stores the width as a point; its x is the width and the y skipped below has
        // no use.
        p->width = r.I32();
        r.Skip(4);
        p->color = r.U32();
        if (!r.Ok()) return;
        p->width = std::fabs(p->width);
        gdi.SetObject(i, GdiObject(p));
        return;
    }
    case 39: { // CREATEBRUSHINDIRECT
        const uint32_t i = r.U32();
        auto b = std::make_shared<GdiBrush>();
        b->style = r.U32();
        b->color = r.U32();
        b->hatch = r.U32();
        if (!r.Ok()) return;
        // Styles other than null and hatched become solid, so such a brush paints with its plain
        // colour. Pattern brushes come through records 93 and 94 instead.
        if (b->style != kBsNull && b->style != kBsHatched) b->style = kBsSolid;
        gdi.SetObject(i, GdiObject(b));
        return;
    }
    case 41: { // ANGLEARC
        const double x = r.I32(), y = r.I32(), radius = r.U32();
        const double start = r.F32(), sweep = r.F32();
        if (r.Ok()) gdi.AngleArc(x, y, radius, start, sweep);
        return;
    }
    case 44: { // ROUNDRECT
        const double l = r.I32(), t = r.I32(), rt = r.I32(), b = r.I32(), w = r.I32(), h = r.I32();
        if (r.Ok()) gdi.RoundRect(l, t, rt, b, w, h);
        return;
    }
    case 45:
    case 46:
    case 47:
    case 55: {
        // The bounding box in the first four values, then the points that fix the start and the
        // end of the arc.
        double v[8];
        for (double& x : v)
            x = r.I32();
        if (!r.Ok()) return;
        const auto kind = type == 45   ? GdiPlayer::ArcKind::Arc
                          : type == 46 ? GdiPlayer::ArcKind::Chord
                          : type == 47 ? GdiPlayer::ArcKind::Pie
                                       : GdiPlayer::ArcKind::ArcTo;
        gdi.Arc(kind, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        return;
    }
    case 48: { // SELECTPALETTE
        const uint32_t i = r.U32();
        if (r.Ok()) gdi.SelectObject(i);
        return;
    }
    case 49: // CREATEPALETTE
    case 50: // SETPALETTEENTRIES
    {
        const uint32_t i = r.U32();
        // The two records differ in layout: creation has a 16-bit version and a 16-bit count and
        // starts at entry 0, while setting entries has a 32-bit start and count.
        uint32_t start = 0, count;
        if (type == 49) {
            r.Skip(2);
            count = r.U16();
        } else {
            start = r.U32();
            count = r.U32();
        }
        // The count is bound by the bytes present and the start by 4096, which limits how far a
        // record can make the palette grow.
        if (!r.Ok() || count > r.Left() / 4 || start > 4096) return;
        GdiPalette pal;
        if (type == 50) {
            const GdiObject* old = gdi.Object(i);
            if (!old || old->kind != GdiObject::Palette) return;
            // The entries are changed in a copy, which then takes the place of the object under
            // the same index.
            pal = *old->palette;
        }
        // Grows the palette when needed but never shrinks it. With 16 entries, start 20 and count
        // 4 it becomes 24 long, and entries 16 to 19 are zero.
        if (pal.entries.size() < start + count) pal.entries.resize(start + count);
        for (uint32_t k = 0; k < count; ++k) {
            const BYTE red = r.U8(), green = r.U8(), blue = r.U8();
            r.Skip(1);
            // Packs red into the lowest byte, as COLORREF has it: the bytes 10, 20, 30 give
            // 0x001E140A.
            pal.entries[start + k] = COLORREF(red | (green << 8) | (blue << 16));
        }
        gdi.SetObject(i, GdiObject(std::make_shared<GdiPalette>(std::move(pal))));
        return;
    }
    case 56: // POLYDRAW
    case 92: {
        const bool small = type == 92;
        r.Skip(16);
        const uint32_t n = r.U32();
        if (!emfReadPoints(r, n, small, pts)) return;
        // One type byte per point follows the whole point array, so the same n bounds both reads.
        const BYTE* t = r.Bytes(n);
        if (!t) return;
        gdi.PolyDraw(pts, std::vector<BYTE>(t, t + n));
        return;
    }
    case 58: { // SETMITERLIMIT: a float, or an integer from some writers
        // Keeps the position before the float is read, so the same four bytes can be read again as
        // an integer.
        Reader copy = r;
        float f = r.F32();
        if (!r.Ok()) return;
        // An integer 10 seen as a float is about 1.4e-44, fails the range and is reread as 10. The
        // negated test also catches NaN, which fails both comparisons. If neither reading is in
        // range, the old limit stays.
        if (!(f >= 1 && f < 1e6)) f = float(copy.U32());
        if (f >= 1 && f < 1e6) gdi.State().miterLimit = f;
        return;
    }
    case 59:
        gdi.BeginPath();
        return;
    case 60:
        gdi.EndPath();
        return;
    case 61:
        gdi.CloseFigure();
        return;
    case 62:
        gdi.FillPath();
        return;
    case 63:
        gdi.StrokeAndFillPath();
        return;
    case 64:
        gdi.StrokePath();
        return;
    case 65:
        gdi.FlattenPath();
        return;
    case 66:
        gdi.WidenPath();
        return;
    case 67: {
        const uint32_t mode = r.U32();
        if (r.Ok()) gdi.SelectClipPath(int(mode));
        return;
    }
    case 68:
        gdi.AbortPath();
        return;
    case 71: // FILLRGN
    case 72: // FRAMERGN
    {
        r.Skip(16);
        const uint32_t cb = r.U32(), ih = r.U32();
        double w = 1, h = 1;
        // Only the frame record has a width and height here. They must be consumed before r.Pos()
        // is used as the start of the region data.
        if (type == 72) {
            w = r.I32();
            h = r.I32();
        }
        if (!r.Ok()) return;
        // A local copy, because o may point to it until the drawing is done. The top bit of the
        // index chooses between stock objects and the metafile's own table.
        const GdiObject stock = StockObject(ih);
        const GdiObject* o = (ih & 0x80000000u) ? &stock : gdi.Object(ih);
        if (!o || o->kind != GdiObject::Brush) return;
        const std::vector<RectF> rects = readRegion(rec, r.Pos(), cb);
        if (type == 71)
            gdi.FillRects(rects, o->brush.get());
        else
            gdi.FrameRects(rects, o->brush.get(), w, h);
        return;
    }
    case 73: // INVERTRGN
    case 74: // PAINTRGN
    {
        r.Skip(16);
        const uint32_t cb = r.U32();
        if (!r.Ok()) return;
        const std::vector<RectF> rects = readRegion(rec, r.Pos(), cb);
        if (type == 73)
            gdi.InvertRects(rects);
        else
            gdi.FillRects(rects, gdi.State().brush.get());
        return;
    }
    case 75: { // EXTSELECTCLIPRGN
        const uint32_t cb = r.U32(), mode = r.U32();
        if (!r.Ok()) return;
        // A record without region bytes is valid too: the player gets an empty list together with
        // the mode.
        gdi.SelectClipRegion(cb ? readRegion(rec, r.Pos(), cb) : std::vector<RectF>(), int(mode));
        return;
    }
    case 76:  // BITBLT
    case 77:  // STRETCHBLT
    case 78:  // MASKBLT (drawn without its mask)
    case 114: // ALPHABLEND
    case 116: // TRANSPARENTBLT
    {
        r.Skip(16);
        Blit b;
        b.dx = r.I32();
        b.dy = r.I32();
        b.dw = r.I32();
        b.dh = r.I32();
        // One field with three meanings: a raster operation, the blend settings of ALPHABLEND, or
        // the transparent colour of TRANSPARENTBLT. The type decides below.
        const uint32_t ropOrBlend = r.U32();
        const double sx = r.I32(), sy = r.I32();
        const Affine xform = readXform(r);
        r.Skip(4); // background colour
        BitmapFields f;
        f.usage = r.U32();
        f.offBmi = r.U32();
        f.cbBmi = r.U32();
        f.offBits = r.U32();
        f.cbBits = r.U32();
        // Records without a source size copy one to one, so the destination size serves as the
        // default; the three stretching types replace it.
        double sw = b.dw, sh = b.dh;
        if (type == 77 || type == 114 || type == 116) {
            sw = r.I32();
            sh = r.I32();
        }
        if (!r.Ok()) return;
        bool alpha = false;
        if (type == 114) {
            // For 0x01FF0000 the constant alpha is 255 and the lowest bit of the top byte is set,
            // so the picture's own alpha is kept as well.
            b.alpha = BYTE(ropOrBlend >> 16);
            alpha = (ropOrBlend >> 24) & 1; // AC_SRC_ALPHA
        } else if (type == 116) {
            b.transparentColor = true;
            b.transparent = ropOrBlend;
        } else {
            b.rop = ropOrBlend;
        }
        bitmapOf(rec, f, gdi, alpha, b);
        sourceRect(xform, sx, sy, sw, sh, b);
        gdi.DrawBlit(b);
        return;
    }
    case 79: // PLGBLT: drawn into its parallelogram
    {
        r.Skip(16);
        // Three corners of the parallelogram: where the source's top left, top right and bottom
        // left go.
        double p[6];
        for (double& v : p)
            v = r.I32();
        const double sx = r.I32(), sy = r.I32(), sw = r.I32(), sh = r.I32();
        const Affine xform = readXform(r);
        r.Skip(4);
        BitmapFields f;
        f.usage = r.U32();
        f.offBmi = r.U32();
        f.cbBmi = r.U32();
        f.offBits = r.U32();
        f.cbBits = r.U32();
        if (!r.Ok() || sw == 0 || sh == 0) return;
        Blit b;
        bitmapOf(rec, f, gdi, false, b);
        sourceRect(xform, sx, sy, sw, sh, b);
        // The unit square onto the parallelogram, applied before the mapping.
        const Affine plg{(p[2] - p[0]), (p[3] - p[1]), (p[4] - p[0]), (p[5] - p[1]), p[0], p[1]};
        // The matrix above takes (0,0), (1,0) and (0,1) to the three corners. With corners
        // (10,20), (110,20) and (10,70), the point (1,1) lands at (110,70).
        const Affine saved = gdi.State().world;
        gdi.SetWorldTransform(plg.Then(saved));
        b.dx = 0, b.dy = 0, b.dw = 1, b.dh = 1;
        gdi.DrawBlit(b);
        // Puts the world transform back; otherwise the records that follow would be drawn through
        // the parallelogram too.
        gdi.SetWorldTransform(saved);
        return;
    }
    case 80: // SETDIBITSTODEVICE
    case 81: // STRETCHDIBITS
    {
        r.Skip(16);
        Blit b;
        b.dx = r.I32();
        b.dy = r.I32();
        const double sx = r.I32(), sy = r.I32(), sw = r.I32(), sh = r.I32();
        BitmapFields f;
        f.offBmi = r.U32();
        f.cbBmi = r.U32();
        f.offBits = r.U32();
        f.cbBits = r.U32();
        f.usage = r.U32();
        uint32_t startScan = 0, scans = 0;
        if (type == 81) {
            b.rop = r.U32();
            b.dw = r.I32();
            b.dh = r.I32();
        } else {
            startScan = r.U32();
            scans = r.U32();
            b.dw = sw;
            b.dh = sh;
        }
        if (!r.Ok()) return;
        const BYTE* info = rec.At(f.offBmi, f.cbBmi);
        int64_t height = dibHeight(info, f.cbBmi);
        // The record's bytes are read-only, so a changed height needs a copy of the info block. It
        // stays empty when the block can be used as it is.
        std::vector<BYTE> patched;
        double srcY = sy;
        if (type == 80 && info && f.cbBmi >= 40 && scans > 0 &&
            scans < uint64_t(height < 0 ? -height : height)) {
            // Only the scans given: the picture is that band.
            patched.assign(info, info + f.cbBmi);
            // Keeps the sign, and with it the row order, while the height shrinks to the rows
            // present. For a bottom-up picture of 100 rows with startScan 40, scans 10, sy 45 and
            // sh 5, srcY becomes 5 and the top row below is 10 - 5 - 5 = 0.
            const int32_t h = height < 0 ? -int32_t(scans) : int32_t(scans);
            std::memcpy(patched.data() + 8, &h, 4);
            srcY = sy - startScan;
            height = h;
        }
        if (!patched.empty()) {
            const BYTE* bits = rec.At(f.offBits, f.cbBits);
            if (bits)
                b.image = DecodeDibParts(patched.data(), patched.size(), bits, f.cbBits, f.usage,
                                         gdi.Palette(), false, &b.file);
        } else {
            bitmapOf(rec, f, gdi, false, b);
        }
        // A bottom-up picture counts its source rows from the bottom.
        const double rows = double(height < 0 ? -height : height);
        // Turns a distance from the bottom into one from the top: 100 bottom-up rows with srcY 10
        // and sh 20 start at row 70. Top-down pictures need no change.
        const double top = height > 0 ? rows - srcY - sh : srcY;
        b.sx = sx;
        b.sy = top;
        b.sw = sw;
        b.sh = sh;
        gdi.DrawBlit(b);
        return;
    }
    case 82: { // EXTCREATEFONTINDIRECTW
        const uint32_t i = r.U32();
        auto f = std::make_shared<GdiFont>();
        f->height = r.I32();
        f->width = r.I32();
        f->escapement = r.I32();
        f->orientation = r.I32();
        f->weight = r.I32();
        f->italic = r.U8();
        f->underline = r.U8();
        f->strikeout = r.U8();
        // Skips the character set, the two precisions, the quality and the pitch of the LOGFONT.
        r.Skip(5);
        // The name ends at its first zero or after 32 units, so a name that fills the field
        // without a terminator is accepted.
        for (int k = 0; k < 32; ++k) {
            const char16_t c = char16_t(r.U16());
            if (!c) break;
            f->face.push_back(c);
        }
        if (!r.Ok()) return;
        gdi.SetObject(i, GdiObject(f));
        return;
    }
    case 83:
    case 84:
        playText(gdi, rec, type == 84);
        return;
    case 93: // CREATEMONOBRUSH
    case 94: // CREATEDIBPATTERNBRUSHPT
    {
        const uint32_t i = r.U32(), usage = r.U32(), offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(),
                       cbBits = r.U32();
        if (!r.Ok()) return;
        gdi.SetObject(i,
                      GdiObject(patternBrush(rec, usage, offBmi, cbBmi, offBits, cbBits, type == 93, gdi)));
        return;
    }
    case 95: { // EXTCREATEPEN
        const uint32_t i = r.U32();
        r.Skip(16); // pattern bitmap of the pen: its colour stands for it
        auto p = std::make_shared<GdiPen>();
        p->extended = true;
        p->style = r.U32();
        p->width = r.U32();
        const uint32_t brushStyle = r.U32();
        p->color = r.U32();
        r.Skip(4);
        const uint32_t entries = r.U32();
        if (!r.Ok()) return;
        // A null brush makes the pen draw nothing. Only the style bits are replaced; the rest of
        // the pen's flags stay.
        if (brushStyle == kBsNull) p->style = (p->style & ~kPsStyleMask) | kPsNull;
        // Dash lengths are taken just for the user style, and not when there are more than 64 or
        // they don't fit in the record. The pen is created either way, so its index stays valid.
        if ((p->style & kPsStyleMask) == kPsUserStyle && entries <= r.Left() / 4 && entries <= 64)
            for (uint32_t k = 0; k < entries; ++k)
                p->userDashes.push_back(r.U32());
        gdi.SetObject(i, GdiObject(p));
        return;
    }
    case 118: { // GRADIENTFILL
        r.Skip(16);
        const uint32_t nv = r.U32(), nt = r.U32(), mode = r.U32();
        if (!r.Ok() || mode > 2 || nv > r.Left() / 16) return;
        std::vector<TriVertex> v(nv);
        for (TriVertex& t : v) {
            t.x = r.I32();
            t.y = r.I32();
            // Colours have 16 bits per channel and the high byte is kept: 0xFF00 gives 255. The
            // fourth channel is skipped and the vertex made opaque.
            const BYTE red = BYTE(r.U16() >> 8), green = BYTE(r.U16() >> 8), blue = BYTE(r.U16() >> 8);
            r.Skip(2);
            t.color = MakeARGB(255, red, green, blue);
        }
        // Mode 2 lists triangles with three indices each, the other two modes rectangles with two
        // corners each.
        const uint32_t per = mode == 2 ? 3 : 2;
        if (nt > r.Left() / (per * 4)) return;
        std::vector<uint32_t> idx(size_t(nt) * per);
        for (uint32_t& k : idx)
            k = r.U32();
        gdi.GradientFill(v, idx, mode);
        return;
    }
    default:
        return; // not drawn: skipped
    }
}

} // namespace

// Walks the records in file order and sends each to one of two players that draw on the same
// Graphics. EMF+ comments go to the EMF+ player; other records go to the GDI player, unless EMF+
// is active and has not handed drawing over to GDI. What was drawn before a damaged record
// remains.
void PlayEmfRecords(Graphics& g, const BYTE* data, size_t size, const MetafileInfo& info)
{
    Reader file(data, size);
    PlayBudget& budget = CurrentBudget();
    GdiPlayer gdi(g, info, false);
    gdi.SetObjectCount(info.handles);
    // Made at the first EMF+ comment and kept to the end, because one EMF+ stream is spread over
    // many comments and its state must last between them.
    std::unique_ptr<EmfPlusPlayer> plus;
    // True while a run of GDI records between EMF+ comments is being played; segment then holds
    // the Graphics state to return to.
    bool gdiSegment = false;
    GraphicsState segment = 0;
    size_t pos = 0;
    while (pos <= size && size - pos >= 8) {
        const BYTE* h = data + pos;
        const uint32_t type = uint32_t(h[0] | h[1] << 8 | h[2] << 16) | uint32_t(h[3]) << 24;
        const uint32_t rsize = uint32_t(h[4] | h[5] << 8 | h[6] << 16) | uint32_t(h[7]) << 24;
        // Without a valid size the next record can't be found, so playing stops. A size of 0 would
        // otherwise keep the loop on the same record for ever.
        if (rsize < 8 || rsize % 4 || rsize > size - pos) break;
        const Reader rec = file.Sub(pos, rsize);
        // Moves on before the tests below, since several of them continue the loop.
        pos += rsize;
        // The budget comes from outside this function, so other playing can draw on it too; once
        // it is used up, the rest of the file is not played.
        if (!budget.Charge(rsize)) break;
        if (type == 14) break; // EOF
        if (type == 1) continue;
        if (type == 70) {
            // A comment: EMF+ records after the identifier.
            Reader c = rec;
            c.Seek(8);
            const uint32_t dataSize = c.U32(), id = c.U32();
            // The data size includes the identifier's 4 bytes, so it must be at least 4 before
            // they are subtracted. A data size of 44 leaves 40 bytes of EMF+ records, starting at
            // byte 16 of the record.
            if (!c.Ok() || id != kEmfEmfPlusComment || dataSize < 4 || dataSize - 4 > c.Left()) continue;
            if (!plus) plus = std::make_unique<EmfPlusPlayer>(g, info);
            // The Graphics must be back in the state EMF+ left it in before its next records play;
            // the GDI run has changed it.
            if (gdiSegment) {
                g.Restore(segment);
                gdiSegment = false;
            }
            plus->Play(rec.Sub(16, dataSize - 4));
            continue;
        }
        if (plus && plus->Active()) {
            // EMF+ draws the picture; EMF records only after a GetDC record.
            if (!plus->GdiEnabled()) continue;
            // The first GDI record of a run saves the Graphics and resets the GDI state; the
            // records after it share that one save until the next EMF+ comment.
            if (!gdiSegment) {
                segment = g.Save();
                gdi.ResetState();
                gdiSegment = true;
            }
        }
        playGdiRecord(gdi, type, rec);
    }
    // The file can end, or the loop break, in the middle of a GDI run, so the caller's Graphics
    // still needs its state restored here.
    if (gdiSegment) g.Restore(segment);
}

} // namespace Qel::Gdiplus::Mf
