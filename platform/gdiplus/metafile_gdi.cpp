// The device-context state machine of GDI drawing records: mapping modes,
// world transforms, objects, paths, clip regions, text and bitmaps, drawn
// through the layer's Graphics.
#include "platform/gdiplus/metafile_gdi.h"

#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/internal.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace Qel::Gdiplus::Mf {

namespace {

// Used to convert between degrees and radians: arc angles come out of atan2 in radians but are
// passed on in degrees, and font escapements go the other way.
constexpr double kPi = 3.14159265358979323846;
// Bounds the stack that SaveDC builds, since each entry copies the whole state with its clip.
// Saves beyond it are counted in savesIgnored_, so that their matching restores still pair up.
constexpr size_t kMaxSavedStates = 4096;
// Upper limit of the object table whatever a header or record asks for. An index at or above it is
// ignored by SetObject, and AddObject drops an object once the table is full at this size.
constexpr uint32_t kMaxObjects = 65536;

// Orders the edges so that width and height are not negative, for corners given in either order:
// (10, 5, 2, 9) becomes X 2, Y 5, width 8, height 4. The subtraction runs in double, before
// narrowing to float.
RectF normalised(double l, double t, double r, double b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return RectF{float(l), float(t), float(r - l), float(b - t)};
}

double positiveMod(double v, double m);

} // namespace

// Stock objects: index 0x80000000 + n.
GdiObject StockObject(uint32_t index)
{
    // Dropping the high bit leaves the stock number, so 0x80000007 gives 7, the black pen. A
    // number not listed below, such as 9, returns the default-constructed object.
    const uint32_t n = index & 0x7FFFFFFFu;
    GdiObject o;
    // Sets the kind together with the matching pointer, because SelectObject picks the pointer to
    // read by the kind. A new object is made on each call, so nothing is shared between callers.
    auto brush = [&](uint32_t style, COLORREF c) {
        auto b = std::make_shared<GdiBrush>();
        b->style = style;
        b->color = c;
        o.kind = GdiObject::Brush;
        o.brush = b;
    };
    auto pen = [&](uint32_t style, COLORREF c) {
        auto p = std::make_shared<GdiPen>();
        p->style = style;
        p->color = c;
        o.kind = GdiObject::Pen;
        o.pen = p;
    };
    switch (n) {
    case 0:  // WHITE_BRUSH
    // The DC brush and DC pen have no colour of their own in the state, so they stand for their
    // initial colours: white for the brush, black for the pen.
    case 18: // DC_BRUSH
        brush(kBsSolid, 0xFFFFFF);
        break;
    case 1:
        brush(kBsSolid, 0xC0C0C0);
        break;
    case 2:
        brush(kBsSolid, 0x808080);
        break;
    case 3:
        brush(kBsSolid, 0x404040);
        break;
    case 4:
        brush(kBsSolid, 0);
        break;
    case 5:
        brush(kBsNull, 0);
        break;
    case 6:
        pen(kPsSolid, 0xFFFFFF);
        break;
    case 7:  // BLACK_PEN
    case 19: // DC_PEN
        pen(kPsSolid, 0);
        break;
    case 8:
        pen(kPsNull, 0);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17: { // fonts
        auto f = std::make_shared<GdiFont>();
        // The sign matters to TextOut: -11 asks for an em of 11 units, while 16 asks for a cell of
        // 16 units, ascent and descent together.
        f->height = n == 17 ? -11 : 16;
        f->face = n == 10 || n == 11 || n == 16 ? u"monospace" : u"sans-serif";
        o.kind = GdiObject::Font;
        o.font = f;
        break;
    }
    case 15: // DEFAULT_PALETTE
        o.kind = GdiObject::Palette;
        o.palette = std::make_shared<GdiPalette>();
        break;
    default:
        break;
    }
    return o;
}

namespace {

// std::fmod keeps the sign of v, so a negative remainder is lifted by m: -90 modulo 360 gives 270.
// addArc relies on this to get a sweep that runs in one known direction.
double positiveMod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

// Maps a binary raster operation to the nearest cairo blend; ropColor prepares the matching source
// colour. The blends work on channel values rather than bits, so they equal the bitwise result
// where one operand's channel is 0 or 255: 0x0F xor 0xFF is 0xF0, and the difference is 240 as
// well. Modes without a blend of their own draw with OVER.
cairo_operator_t ropOperator(int rop2)
{
    switch (rop2) {
    case 6:  // R2_NOT
    case 7:  // R2_XORPEN
    case 10: // R2_NOTXORPEN
        return CAIRO_OPERATOR_DIFFERENCE;
    case 9: // R2_MASKPEN
        return CAIRO_OPERATOR_MULTIPLY;
    case 15: // R2_MERGEPEN
        return CAIRO_OPERATOR_LIGHTEN;
    default:
        return CAIRO_OPERATOR_OVER;
    }
}

} // namespace

// ---- clip ----

GdiClip::GdiClip(const RectF& limit) : limit_(limit)
{
    // Pixman needs the region initialised before it is copied into, combined or freed. While all_
    // is set the region's content is not read, so starting empty does not mean clipping
    // everything.
    pixman_region32_init(&region_);
}

// Gives the copy a region of its own. SaveDC and RestoreDC copy whole states, and a later change
// to the current clip must not reach a saved one. The cast serves pixman's C signature; the source
// is not changed.
GdiClip::GdiClip(const GdiClip& other) : limit_(other.limit_), all_(other.all_), paths_(other.paths_)
{
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
}

// The target's region is already initialised, so it is copied into without a second init, which
// would lose the storage it holds.
GdiClip& GdiClip::operator=(const GdiClip& other)
{
    if (this != &other) {
        limit_ = other.limit_;
        all_ = other.all_;
        paths_ = other.paths_;
        pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    }
    return *this;
}

GdiClip::~GdiClip()
{
    pixman_region32_fini(&region_);
}

// Back to "no clip": all_ is set, and the pixel region and the pending paths are emptied together,
// since a leftover path would still cut in Apply. The limit stays.
void GdiClip::Reset()
{
    all_ = true;
    pixman_region32_clear(&region_);
    paths_.clear();
}

namespace {
// Clamps before converting, so that a huge coordinate cannot overflow the integer, then rounds
// halves upwards: 2.5 gives 3 and -2.5 gives -2. NaN and infinities give 0. The bounds must be in
// order, as std::clamp requires.
int32_t clampCoord(double v, double lo, double hi)
{
    if (!std::isfinite(v)) return 0;
    return int32_t(std::floor(std::clamp(v, lo, hi) + 0.5));
}
} // namespace

// Rounds the edges of a rectangle, not its size, so neighbours that share an edge still meet: X
// 0.4 with width 1.2 covers pixels 0 to 2. Rectangles that round to nothing are dropped. The
// output is initialised here, so it must not hold a region on entry, and the caller has to free
// it.
void GdiClip::regionOf(const std::vector<RectF>& rects, pixman_region32_t* out) const
{
    const double x0 = limit_.X, y0 = limit_.Y, x1 = double(limit_.X) + limit_.Width,
                 y1 = double(limit_.Y) + limit_.Height;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const RectF& r : rects) {
        pixman_box32_t b{clampCoord(r.X, x0, x1), clampCoord(r.Y, y0, y1),
                         clampCoord(double(r.X) + r.Width, x0, x1),
                         clampCoord(double(r.Y) + r.Height, y0, y1)};
        if (b.x2 > b.x1 && b.y2 > b.y1) boxes.push_back(b);
    }
    if (boxes.empty())
        pixman_region32_init(out);
    else
        pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

// The device pixels whose centres the path covers (as GDI makes regions of
// paths), at a coarser grid when the path is very large.
void GdiClip::regionOf(const PathItem& path, pixman_region32_t* out) const
{
    // Initialised before the first early return, so that the caller gets a valid empty region to
    // free on each way out.
    pixman_region32_init(out);
    if (path.points.empty()) return;
    // The box takes in Bezier control points too. A curve stays inside the hull of its control
    // points, so the box may be too large but does not cut the curve off.
    double bx0 = path.points[0].X, by0 = path.points[0].Y, bx1 = bx0, by1 = by0;
    for (const PointF& p : path.points) {
        bx0 = std::min<double>(bx0, p.X);
        by0 = std::min<double>(by0, p.Y);
        bx1 = std::max<double>(bx1, p.X);
        by1 = std::max<double>(by1, p.Y);
    }
    bx0 = std::max<double>(std::floor(bx0), limit_.X);
    by0 = std::max<double>(std::floor(by0), limit_.Y);
    bx1 = std::min<double>(std::ceil(bx1), double(limit_.X) + limit_.Width);
    by1 = std::min<double>(std::ceil(by1), double(limit_.Y) + limit_.Height);
    // Written as negated comparisons so that a NaN bound also ends here with an empty region,
    // along with boxes that lie outside the limit.
    if (!(bx1 > bx0) || !(by1 > by0)) return;
    // The cell size doubles until the grid has at most 1048576 cells. A box of 4096 by 1024 pixels
    // has 4194304, so step becomes 2 and the grid 2048 by 1024 / 2 = 512, which just fits.
    double step = 1;
    while ((bx1 - bx0) / step * ((by1 - by0) / step) > double(1 << 20))
        step *= 2;
    const int w = int(std::ceil((bx1 - bx0) / step)), h = int(std::ceil((by1 - by0) / step));
    // Rasterising is work the drawing pays for like the bytes it plays.
    if (!CurrentBudget().Charge(size_t(w) * size_t(h) / 4)) return;
    // One byte per cell. When the budget above refuses the charge, the region stays empty, so
    // intersecting with this path clips everything and excluding it removes nothing.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // Cairo applies the later call to a point first: the box corner is subtracted, then the result
    // is divided by the step. With bx0 10 and step 2, x = 14 lands on cell 2.
    cairo_scale(cr, 1 / step, 1 / step);
    cairo_translate(cr, -bx0, -by0);
    // Without antialiasing a cell is either covered or not, which is what a region of whole pixels
    // needs; the threshold of 128 below then has no in-between values to judge.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr,
                        path.fill == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (size_t i = 0; i < path.points.size() && i < path.types.size(); ++i) {
        const BYTE t = path.types[i] & PathPointTypePathTypeMask;
        const PointF& p = path.points[i];
        if (t == PathPointTypeStart) {
            cairo_move_to(cr, p.X, p.Y);
        } else if (t == PathPointTypeBezier && i + 2 < path.points.size()) {
            cairo_curve_to(cr, p.X, p.Y, path.points[i + 1].X, path.points[i + 1].Y, path.points[i + 2].X,
                           path.points[i + 2].Y);
            i += 2;
        } else {
            cairo_line_to(cr, p.X, p.Y);
        }
        // After a Bezier segment i already points at its last control point, and that is the point
        // that carries the close flag. A Bezier cut short by the end of the data was drawn as a
        // line above.
        if (path.types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    std::vector<pixman_box32_t> boxes;
    // Cairo reports failure through the surface status instead of a null pointer. On failure no
    // boxes are made and the region stays empty.
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* px = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = px + size_t(y) * size_t(stride);
            // Joins covered cells of a row into runs, so a row costs one box per run rather than
            // one per pixel. Pixman merges matching rows later.
            for (int x = 0; x < w;) {
                if (row[x] < 128) {
                    ++x;
                    continue;
                }
                int e = x;
                while (e < w && row[e] >= 128)
                    ++e;
                // Box ends are exclusive and scaled back to device pixels: cells 3 to 5 with bx0
                // 10 and step 2 give x from 16 to 22.
                boxes.push_back({int32_t(bx0 + x * step), int32_t(by0 + y * step), int32_t(bx0 + e * step),
                                 int32_t(by0 + (y + 1) * step)});
                x = e;
            }
        }
    }
    cairo_surface_destroy(mask);
    if (!boxes.empty()) {
        // The region was initialised at the top, so it is freed before being built anew from the
        // boxes.
        pixman_region32_fini(out);
        pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
    }
}

// Turns the pending paths into pixels, in the order they were added, and folds them into the
// region. Union and xor need this, because they cannot be written as one more intersection after
// the paths. With pending paths, all_ is false afterwards; without them nothing changes, so
// callers must still check all_.
void GdiClip::materialise()
{
    if (paths_.empty()) return;
    pixman_region32_t r;
    // An unlimited clip has no region to cut from, so the limit rectangle stands in for it.
    if (all_)
        regionOf(std::vector<RectF>{limit_}, &r);
    else {
        pixman_region32_init(&r);
        pixman_region32_copy(&r, &region_);
    }
    for (const PathItem& item : paths_) {
        pixman_region32_t p;
        regionOf(item, &p);
        if (item.exclude)
            pixman_region32_subtract(&r, &r, &p);
        else
            pixman_region32_intersect(&r, &r, &p);
        pixman_region32_fini(&p);
    }
    pixman_region32_copy(&region_, &r);
    pixman_region32_fini(&r);
    all_ = false;
    paths_.clear();
}

// Combines device rectangles into the clip. Copy with an empty list means "no clip", whereas a
// list whose rectangles are all empty gives an empty region that hides everything;
// SelectClipLogical makes use of that difference. Modes outside the range from kRgnAnd to kRgnCopy
// are ignored.
void GdiClip::CombineRects(const std::vector<RectF>& rects, int mode)
{
    if (mode == kRgnCopy && rects.empty()) {
        Reset();
        return;
    }
    if (mode < kRgnAnd || mode > kRgnCopy) return;
    pixman_region32_t x;
    regionOf(rects, &x);
    switch (mode) {
    case kRgnCopy:
        paths_.clear();
        all_ = false;
        pixman_region32_copy(&region_, &x);
        break;
    // Pending paths can stay pending here and for kRgnDiff: they only cut the region further, and
    // cutting by rectangles before or after them gives the same area.
    case kRgnAnd:
        if (all_)
            pixman_region32_copy(&region_, &x);
        else
            pixman_region32_intersect(&region_, &region_, &x);
        all_ = false;
        break;
    case kRgnDiff:
        // Subtracting needs something to subtract from, so an unlimited clip first becomes the
        // limit rectangle. The old region is freed because regionOf initialises its output.
        if (all_) {
            pixman_region32_fini(&region_);
            regionOf(std::vector<RectF>{limit_}, &region_);
        }
        pixman_region32_subtract(&region_, &region_, &x);
        all_ = false;
        break;
    // Adding to an unlimited clip leaves it unlimited, so the union is skipped while all_ is set.
    // Pending paths must become pixels first, or they would cut the added rectangles too.
    case kRgnOr:
        materialise();
        if (!all_) pixman_region32_union(&region_, &region_, &x);
        break;
    case kRgnXor: {
        materialise();
        if (all_) {
            pixman_region32_fini(&region_);
            regionOf(std::vector<RectF>{limit_}, &region_);
        }
        // Xor is made of two differences, each of which needs the old region, hence the
        // temporaries. A span 0 to 10 combined with 5 to 15 leaves 0 to 5 and 10 to 15.
        pixman_region32_t a, b;
        pixman_region32_init(&a);
        pixman_region32_init(&b);
        pixman_region32_subtract(&a, &region_, &x);
        pixman_region32_subtract(&b, &x, &region_);
        pixman_region32_union(&region_, &a, &b);
        pixman_region32_fini(&a);
        pixman_region32_fini(&b);
        all_ = false;
        break;
    }
    }
    pixman_region32_fini(&x);
}

// Intersect and exclude keep the path as a path, to be handed to Graphics in Apply; it is
// rasterised only when a later or present union or xor needs pixels. Copy is a reset followed by
// an intersection with the path.
void GdiClip::CombinePath(const std::vector<PointF>& points, const std::vector<BYTE>& types, FillMode fill,
                          int mode)
{
    if (mode < kRgnAnd || mode > kRgnCopy) return;
    PathItem item{points, types, fill, mode == kRgnDiff};
    switch (mode) {
    case kRgnCopy:
        Reset();
        paths_.push_back(std::move(item));
        break;
    case kRgnAnd:
    case kRgnDiff:
        paths_.push_back(std::move(item));
        break;
    default: {
        materialise();
        // A union with an unlimited clip stays unlimited, so the path need not be rasterised or
        // charged to the budget.
        if (all_ && mode == kRgnOr) break;
        if (all_) {
            pixman_region32_fini(&region_);
            regionOf(std::vector<RectF>{limit_}, &region_);
        }
        pixman_region32_t p;
        regionOf(item, &p);
        if (mode == kRgnOr) {
            pixman_region32_union(&region_, &region_, &p);
        } else {
            pixman_region32_t a, b;
            pixman_region32_init(&a);
            pixman_region32_init(&b);
            pixman_region32_subtract(&a, &region_, &p);
            pixman_region32_subtract(&b, &p, &region_);
            pixman_region32_union(&region_, &a, &b);
            pixman_region32_fini(&a);
            pixman_region32_fini(&b);
        }
        pixman_region32_fini(&p);
        all_ = false;
        break;
    }
    }
}

// Moves that are not finite or exceed 1e7 pixels are ignored, which keeps the integer shift in
// range. The region can move by whole pixels only, while pending paths keep the fraction: a dx of
// 2.4 shifts the region by 2 and the paths by 2.4.
void GdiClip::Offset(double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e7 || std::fabs(dy) > 1e7) return;
    if (!all_) pixman_region32_translate(&region_, int(std::lround(dx)), int(std::lround(dy)));
    for (PathItem& item : paths_)
        for (PointF& p : item.points)
            p = PointF{float(p.X + dx), float(p.Y + dy)};
}

// Rebuilds the Graphics clip from nothing: first the region replaces it, then the pending paths
// cut it. Coordinates are device pixels, so the caller must have reset the transform and set the
// page unit to pixels, as applyClip does.
void GdiClip::Apply(Graphics& g) const
{
    g.ResetClip();
    if (!all_) {
        int n = 0;
        const pixman_box32_t* boxes =
            pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &n);
        // An empty region hides everything. It is set as a zero rectangle, because there are no
        // boxes from which to build a path.
        if (n == 0) {
            g.SetClip(RectF{0, 0, 0, 0}, CombineMode::Replace);
        } else {
            // The boxes of a pixman region do not overlap, so their union can go into a single
            // path without the fill mode opening holes in it.
            std::vector<RectF> rects(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                rects[size_t(i)] = RectF{float(boxes[i].x1), float(boxes[i].y1),
                                         float(boxes[i].x2 - boxes[i].x1), float(boxes[i].y2 - boxes[i].y1)};
            GraphicsPath p;
            p.AddRectangles(rects.data(), n);
            g.SetClip(&p, CombineMode::Replace);
        }
    }
    for (const PathItem& item : paths_) {
        GraphicsPath p(item.points.data(), item.types.data(), INT(item.points.size()), item.fill);
        if (p.GetLastStatus() == Status::Ok)
            g.SetClip(&p, item.exclude ? CombineMode::Exclude : CombineMode::Intersect);
    }
}

// ---- player ----

GdiPlayer::GdiPlayer(Graphics& g, const MetafileInfo& info, bool windows)
    : g_(g), info_(info), windows_(windows)
{
    // A Windows metafile states its number of handles up front, and AddObject then fills the free
    // slots. Otherwise the table grows as SetObject or SetObjectCount asks.
    if (windows_) objects_.resize(std::min<uint32_t>(info.handles, kMaxObjects));
    ResetState();
}

// Puts the drawing state back to the start of a picture, including saved states and the path
// bracket. The object table and the font family cache are left as they are.
void GdiPlayer::ResetState()
{
    const double w = info_.right - info_.left, h = info_.bottom - info_.top;
    st_ = DcState();
    // The clip limit is the frame with its own size added on each side: a frame from 0 to 100
    // gives -100 to 200. Regions built in GdiClip are cut to this, which bounds their pixel
    // coordinates.
    st_.clip = GdiClip(RectF{float(info_.left - w), float(info_.top - h), float(3 * w), float(3 * h)});
    // makePen and TextOut read the pen and the font without a null check, so a state has to start
    // with them filled in.
    st_.pen = StockObject(0x80000000u | 7).pen;
    st_.brush = StockObject(0x80000000u | 0).brush;
    st_.font = StockObject(0x80000000u | 13).font;
    if (windows_) {
        // The records' window maps onto the frame.
        st_.mapMode = 8;
        // Window and viewport start out equal, which makes the mapping the identity. Once a record
        // sets a window extent of 1000 on a frame 500 wide, the horizontal scale becomes 0.5.
        st_.winOrgX = st_.vpOrgX = info_.left;
        st_.winOrgY = st_.vpOrgY = info_.top;
        st_.winExtX = st_.vpExtX = w;
        st_.winExtY = st_.vpExtY = h;
    }
    saved_.clear();
    savesIgnored_ = 0;
    pathOpen_ = figureOpen_ = false;
    widenStopped_ = false;
    pathPoints_.clear();
    pathTypes_.clear();
    // The cached matrix, the clip on the Graphics and its transform all belong to the old state,
    // so the three are marked stale together.
    mDirty_ = true;
    clipDirty_ = true;
    applied_ = Applied::None;
}

// ---- mapping ----

Affine GdiPlayer::mapping() const
{
    const DcState& s = st_;
    double sx = 1, sy = 1;
    // Millimetres per logical unit, indexed by mapping mode; the first two entries are not used,
    // as fixed units are modes 2 to 6. With 4 pixels per millimetre, 100 units of mode 2 are 10
    // mm, so 40 pixels.
    static const double kUnitMm[7] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
    if (s.mapMode >= 2 && s.mapMode <= 6) {
        // Fixed units, y upwards. Windows metafiles with such units are framed in them.
        sx = windows_ ? 1 : kUnitMm[s.mapMode] * info_.pixelsPerMmX;
        sy = windows_ ? -1 : -kUnitMm[s.mapMode] * info_.pixelsPerMmY;
        // The window origin is taken off in logical units, then the scale applies, then the
        // viewport origin is added in device units. Extents play no part in the fixed modes.
        return Affine::Translate(-s.winOrgX, -s.winOrgY)
            .Then(Affine::Scale(sx, sy))
            .Then(Affine::Translate(s.vpOrgX, s.vpOrgY));
    }
    // Mode 1 keeps a scale of 1 outside Windows metafiles. In those, the window is mapped onto the
    // frame even in mode 1, so the extents count there too.
    if (s.mapMode == 7 || s.mapMode == 8 || windows_) {
        // A zero window extent falls back to a scale of 1 instead of dividing by zero.
        sx = s.winExtX != 0 ? s.vpExtX / s.winExtX : 1;
        sy = s.winExtY != 0 ? s.vpExtY / s.winExtY : 1;
        if (s.mapMode == 7) {
            // Isotropic: the smaller scale in both directions, signs kept.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            // With sx 2 and sy -0.5 the smaller size is 0.5, so the scales become 0.5 and -0.5:
            // shapes keep their proportions and the flip survives.
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    return Affine::Translate(-s.winOrgX, -s.winOrgY)
        .Then(Affine::Scale(sx, sy))
        .Then(Affine::Translate(s.vpOrgX, s.vpOrgY));
}

// Returns the cached matrix, computed again after a change marked it dirty; the world transform
// applies first, the mapping after it. The reference points at the member, so its content changes
// with the next recomputation.
const Affine& GdiPlayer::logicalToDevice()
{
    if (mDirty_) {
        m_ = st_.world.Then(mapping());
        mDirty_ = false;
    }
    return m_;
}

// The clip is kept in device pixels, so the transform must be the identity while it is set. As
// that discards the logical transform, the function records Device, and useLogical then sets its
// matrix again. Both use functions call this first for that reason.
void GdiPlayer::applyClip()
{
    if (!clipDirty_) return;
    g_.ResetTransform();
    g_.SetPageUnit(Unit::Pixel);
    g_.SetPageScale(1);
    g_.SetSmoothingMode(SmoothingMode::None);
    g_.SetCompositingMode(CompositingMode::SourceOver);
    st_.clip.Apply(g_);
    clipDirty_ = false;
    applied_ = Applied::Device;
}

// Readies the Graphics for drawing in logical units, setting the transform only if it is not
// already in place. Returns false for a matrix that is not finite or flattens the plane, and
// callers then skip the drawing. The negated comparison also rejects a NaN determinant.
bool GdiPlayer::useLogical()
{
    applyClip();
    const Affine& m = logicalToDevice();
    if (!m.Finite() || !(std::fabs(m.Det()) > 0)) return false;
    if (applied_ != Applied::Logical) {
        const Matrix mm = m.ToMatrix();
        if (g_.SetTransform(&mm) != Status::Ok) return false;
        applied_ = Applied::Logical;
    }
    return true;
}

// The counterpart of useLogical for drawing in device pixels. It cannot fail, since the identity
// transform does not depend on the mapping.
void GdiPlayer::useDevice()
{
    applyClip();
    if (applied_ != Applied::Device) {
        g_.ResetTransform();
        applied_ = Applied::Device;
    }
}

void GdiPlayer::SetMapMode(int mode)
{
    // An unknown mode leaves the current one in force.
    if (mode < 1 || mode > 8) return;
    st_.mapMode = mode;
    if (mode >= 2 && mode <= 6 && !windows_) {
        // The fixed modes bring their own extents; the origins stay.
        st_.winExtX = st_.winExtY = st_.vpExtX = st_.vpExtY = 1;
    }
    mDirty_ = true;
    applied_ = Applied::None;
}

// A changed mapping makes only a logical transform stale; the device transform stays valid. The
// macro expands to several statements, so it must not be used as the body of an if without braces.
#define QEL_MAPPING_CHANGED()                                                                                \
    mDirty_ = true;                                                                                          \
    if (applied_ == Applied::Logical) applied_ = Applied::None

void GdiPlayer::SetWindowOrg(double x, double y)
{
    st_.winOrgX = x;
    st_.winOrgY = y;
    QEL_MAPPING_CHANGED();
}

void GdiPlayer::SetWindowExt(double x, double y)
{
    // A zero extent would leave no usable scale, so the record is ignored and the earlier extents
    // remain.
    if (x == 0 || y == 0) return;
    st_.winExtX = x;
    st_.winExtY = y;
    QEL_MAPPING_CHANGED();
}

void GdiPlayer::SetViewportOrg(double x, double y)
{
    if (windows_) return; // a Windows metafile's viewport is its frame
    st_.vpOrgX = x;
    st_.vpOrgY = y;
    QEL_MAPPING_CHANGED();
}

void GdiPlayer::SetViewportExt(double x, double y)
{
    if (windows_ || x == 0 || y == 0) return;
    st_.vpExtX = x;
    st_.vpExtY = y;
    QEL_MAPPING_CHANGED();
}

void GdiPlayer::OffsetWindowOrg(double x, double y)
{
    SetWindowOrg(st_.winOrgX + x, st_.winOrgY + y);
}

void GdiPlayer::OffsetViewportOrg(double x, double y)
{
    SetViewportOrg(st_.vpOrgX + x, st_.vpOrgY + y);
}

// Multiplies before dividing and goes through SetWindowExt, which rejects the zero extent that a
// zero numerator would give. Halving a window extent of 100 to 50 doubles the size of what
// follows.
void GdiPlayer::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen)
{
    if (xDen == 0 || yDen == 0) return;
    SetWindowExt(st_.winExtX * xNum / xDen, st_.winExtY * yNum / yDen);
}

void GdiPlayer::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen)
{
    if (xDen == 0 || yDen == 0) return;
    SetViewportExt(st_.vpExtX * xNum / xDen, st_.vpExtY * yNum / yDen);
}

void GdiPlayer::SetWorldTransform(const Affine& m)
{
    // A matrix with NaN or infinite parts is ignored, so the previous transform remains and
    // drawing can go on.
    if (!m.Finite()) return;
    st_.world = m;
    QEL_MAPPING_CHANGED();
}

// Mode 2 applies m before the current transform, mode 3 after it, and mode 4 replaces it. With a
// world that doubles and an m that moves by 10, x = 1 goes to 22 in mode 2 and to 12 in mode 3.
// Mode 1 uses the default-constructed transform; other modes change nothing.
void GdiPlayer::ModifyWorldTransform(const Affine& m, uint32_t mode)
{
    Affine w;
    switch (mode) {
    case 1:
        break;
    case 2:
        w = m.Then(st_.world);
        break;
    case 3:
        w = st_.world.Then(m);
        break;
    case 4:
        w = m;
        break;
    default:
        return;
    }
    SetWorldTransform(w);
}

#undef QEL_MAPPING_CHANGED

// Copies the whole state, clip included. The path bracket and the object table are kept outside
// the state, so saving and restoring do not affect them.
void GdiPlayer::SaveDC()
{
    if (saved_.size() >= kMaxSavedStates) {
        ++savesIgnored_;
        return;
    }
    saved_.push_back(st_);
}

void GdiPlayer::RestoreDC(int32_t which)
{
    // Negative: relative to the newest saved state; positive: the n-th one.
    size_t index;
    if (which < 0) {
        // Widened to 64 bits before negating, because the lowest 32-bit integer has no positive
        // counterpart.
        size_t back = size_t(-int64_t(which));
        // Saves that were counted but not stored are the newest ones, so they are used up first.
        // With 4096 stored and 2 ignored, -3 uses up the 2 and then restores the last stored
        // state, index 4095.
        const size_t fromIgnored = std::min(back, savesIgnored_);
        savesIgnored_ -= fromIgnored;
        back -= fromIgnored;
        // The restore fell wholly on ignored saves: there is no stored state to bring back, and
        // the current one stays.
        if (back == 0) return;
        if (back > saved_.size()) return;
        index = saved_.size() - back;
    } else {
        // Positive numbers count from the oldest state, starting at 1, so 1 restores index 0 and
        // drops the whole stack.
        if (which == 0 || size_t(which) > saved_.size()) return;
        index = size_t(which) - 1;
        savesIgnored_ = 0;
    }
    // Copied before the resize, which destroys the entry. The states saved after it go too: with 5
    // saved, -2 restores index 3 and keeps the first 3.
    st_ = saved_[index];
    saved_.resize(index);
    mDirty_ = true;
    clipDirty_ = true;
    applied_ = Applied::None;
}

// ---- objects ----

void GdiPlayer::SetObjectCount(uint32_t count)
{
    // Grows the table but does not shrink it, so objects already made keep their slots.
    if (objects_.size() < std::min(count, kMaxObjects)) objects_.resize(std::min(count, kMaxObjects));
}

void GdiPlayer::SetObject(uint32_t index, GdiObject object)
{
    // Checked before the resize, so a wild index can neither allocate a huge table nor overflow
    // index + 1.
    if (index >= kMaxObjects) return;
    if (index >= objects_.size()) objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

// Takes the lowest free slot, which is how Windows metafiles number their objects: records carry
// no index on creation, and later ones refer to this order. With slots 0 to 2 in use and 1
// deleted, the next object goes into 1.
void GdiPlayer::AddObject(GdiObject object)
{
    for (GdiObject& slot : objects_)
        if (slot.kind == GdiObject::None) {
            slot = std::move(object);
            return;
        }
    // A header that counted too few objects: the table grows.
    if (objects_.size() < kMaxObjects) objects_.push_back(std::move(object));
}

// Gives null for a free slot as well as for an index out of range. The pointer leads into the
// table and ends with the next growth of it.
const GdiObject* GdiPlayer::Object(uint32_t index) const
{
    return index < objects_.size() && objects_[index].kind != GdiObject::None ? &objects_[index] : nullptr;
}

void GdiPlayer::SelectObject(uint32_t index)
{
    // Declared outside the branch because o points at it until the switch is done.
    GdiObject stock;
    const GdiObject* o = nullptr;
    if (index & 0x80000000u) {
        stock = StockObject(index);
        o = &stock;
    } else {
        o = Object(index);
    }
    if (!o) return;
    switch (o->kind) {
    // The state shares the object with the table through its pointer, so deleting or replacing the
    // slot later does not take a selected pen, brush or font away from the state or its saved
    // copies.
    case GdiObject::Pen:
        st_.pen = o->pen;
        break;
    case GdiObject::Brush:
        st_.brush = o->brush;
        break;
    case GdiObject::Font:
        st_.font = o->font;
        break;
    case GdiObject::Palette:
        st_.palette = o->palette;
        break;
    case GdiObject::Region:
        // Windows metafiles select regions as the clip.
        SelectClipLogical(o->region->rects);
        break;
    default:
        break;
    }
}

void GdiPlayer::DeleteObject(uint32_t index)
{
    // Frees the slot, so that AddObject can give it to the next object. Out-of-range indexes are
    // ignored.
    if (index < objects_.size()) objects_[index] = GdiObject();
}

const std::vector<COLORREF>* GdiPlayer::Palette() const
{
    return st_.palette && !st_.palette->entries.empty() ? &st_.palette->entries : nullptr;
}

COLORREF GdiPlayer::PaletteColor(COLORREF c) const
{
    // A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 is entry 3. Without a
    // palette, or past its end, the colour is black. For other values the high byte is dropped and
    // the rest is the colour itself.
    if ((c >> 24) == 1) {
        // An index into the selected palette.
        const auto* p = Palette();
        const size_t i = c & 0xFFFF;
        return p && i < p->size() ? (*p)[i] : 0;
    }
    return c & 0xFFFFFF;
}

// ---- pens and brushes ----

ARGB GdiPlayer::ropColor(COLORREF c, bool* skip) const
{
    // Resolved first, because the inversion further down must act on the colour and not on a
    // palette index.
    c = PaletteColor(c);
    switch (st_.rop2) {
    case 11: // R2_NOP
        *skip = true;
        return 0;
    case 1: // R2_BLACK
        return 0xFF000000;
    case 16: // R2_WHITE
        return 0xFFFFFFFF;
    // White under the DIFFERENCE operator chosen by ropOperator turns a channel d into 255 - d,
    // whatever the pen's own colour is.
    case 6: // R2_NOT: the destination inverted
        return 0xFFFFFFFF;
    case 4:  // R2_NOTCOPYPEN
    case 10: // R2_NOTXORPEN
        // The mask keeps the inverted high byte out of the colour: 0x0000FF becomes 0xFFFF00. For
        // mode 10 the inverted colour then goes through DIFFERENCE, as not-xor is xor with the
        // complement.
        return ArgbOfColorRef(~c & 0xFFFFFF);
    default:
        return ArgbOfColorRef(c);
    }
}

// The operator is set just around the draw call and put back with -1, so that clips, text and
// later shapes are not blended with it.
void GdiPlayer::withRop(const std::function<void()>& draw)
{
    const cairo_operator_t op = ropOperator(st_.rop2);
    if (op != CAIRO_OPERATOR_OVER) SetCairoOperator(g_, op);
    draw();
    if (op != CAIRO_OPERATOR_OVER) SetCairoOperator(g_, -1);
}

// A pen no wider than kMaxPenFrames times the picture's frame on the device
// (at its widest where the mapping stretches unevenly): wider ones cover
// the whole picture all the same, and cost the stroker without bound.
double GdiPlayer::penWidthWithinFrame(double width)
{
    // The stretch is the largest singular value of the matrix, the longest a unit vector can get.
    // For scales 3 and 1, sum is 10 and det 3, the inner root is 8, and the result is the root of
    // 18 / 2, so 3. The max with 0 guards against rounding below zero when the two scales are
    // equal.
    const Affine& m = logicalToDevice();
    const double sum = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d, det = m.Det();
    const double stretch = std::sqrt((sum + std::sqrt(std::max(sum * sum - 4 * det * det, 0.0))) / 2);
    const double frame =
        std::max({std::fabs(info_.right - info_.left), std::fabs(info_.bottom - info_.top), 1.0});
    const double bound = kMaxPenFrames * frame;
    // A width within the bound passes unchanged, as does one under a mapping whose stretch is zero
    // or not finite. Otherwise the bound is converted back to logical units, since the pen is
    // transformed again when it draws.
    if (!(stretch > 0) || !std::isfinite(stretch) || !(width * stretch > bound)) return width;
    return bound / stretch;
}

// Builds the drawing pen from the selected one in logical units. Null means there is nothing to
// stroke: a null pen, or a raster operation that leaves the destination as it is. The caller must
// pass skip as false, because it is set here but not cleared.
std::unique_ptr<Gdiplus::Pen> GdiPlayer::makePen(bool* skip)
{
    const GdiPen& p = *st_.pen;
    const uint32_t style = p.style & kPsStyleMask;
    if (style == kPsNull) return nullptr;
    const ARGB color = ropColor(p.color, skip);
    if (*skip) return nullptr;
    // Pens of one device pixel: cosmetic extended pens, and simple pens
    // no wider than 1.
    const bool thin = p.extended ? !(p.style & kPsGeometric) || p.width <= 0 : p.width <= 1;
    // Width 0 stands for the one-pixel line, which does not grow with the mapping. Caps, joins and
    // alignment are left out for it below.
    const double width = thin ? 0 : penWidthWithinFrame(p.width);
    auto pen = std::make_unique<Gdiplus::Pen>(color, float(width));
    if (!thin) {
        const uint32_t cap = p.style & kPsEndCapMask;
        const LineCap lc = cap == kPsEndCapSquare ? LineCap::Square
                           : cap == kPsEndCapFlat ? LineCap::Flat
                                                  : LineCap::Round;
        pen->SetLineCap(lc, lc, lc == LineCap::Round ? DashCap::Round : DashCap::Flat);
        const uint32_t join = p.style & kPsJoinMask;
        pen->SetLineJoin(join == kPsJoinBevel   ? LineJoin::Bevel
                         : join == kPsJoinMiter ? LineJoin::Miter
                                                : LineJoin::Round);
        // A miter limit below 1 has no meaning, as the miter is at least as long as the line is
        // wide.
        pen->SetMiterLimit(float(std::max(1.0, st_.miterLimit)));
        if (style == kPsInsideFrame) pen->SetAlignment(PenAlignment::Inset);
    }
    // Dashes: device pixels on thin pens, pen widths on wide extended pens;
    // wide simple pens draw solid.
    if (thin || p.extended) {
        static const float kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                           kDashDotDot[] = {9, 3, 3, 3, 3, 3}, kAlternate[] = {1, 1};
        const float* pattern = nullptr;
        INT n = 0;
        std::vector<float> user;
        if (style == kPsUserStyle && !p.userDashes.empty()) {
            // Dash patterns count in pen widths, so lengths are divided by the width: dashes 8 and
            // 4 on a pen 4 wide become 2 and 1. The small minimums prevent a division by zero and
            // dashes of no length.
            const double unit = thin ? 1 : std::max(width, 1e-3);
            for (double v : p.userDashes)
                user.push_back(float(std::max(v / unit, 0.01)));
            // Dashes and gaps come in pairs, so an odd list repeats its last entry: 5 alone
            // becomes 5 and 5. The data pointer is taken after this, since adding an entry may
            // move the storage.
            if (user.size() % 2) user.push_back(user.back());
            pattern = user.data();
            n = INT(user.size());
        } else if (thin) {
            switch (style) {
            case kPsDash:
                pattern = kDash, n = 2;
                break;
            case kPsDot:
                pattern = kDot, n = 2;
                break;
            case kPsDashDot:
                pattern = kDashDot, n = 4;
                break;
            case kPsDashDotDot:
                pattern = kDashDotDot, n = 6;
                break;
            case kPsAlternate:
                pattern = kAlternate, n = 2;
                break;
            default:
                break;
            }
        } else if (style >= kPsDash && style <= kPsDashDotDot) {
            // The cast works because dash, dot, dash-dot and dash-dot-dot carry the numbers 1 to 4
            // in both GDI and GDI+.
            pen->SetDashStyle(DashStyle(style));
        }
        if (pattern) pen->SetDashPattern(pattern, n);
    }
    return pen;
}

// Null means nothing is filled, either for a missing or null brush or because the raster operation
// is a no-op. The brush is built at the time of use, since its look depends on the current
// colours, background mode, mapping and brush origin.
std::unique_ptr<Gdiplus::Brush> GdiPlayer::makeBrush(const GdiBrush* b, bool* skip)
{
    if (!b || b->style == kBsNull) return nullptr;
    switch (b->style) {
    case kBsSolid: {
        const ARGB c = ropColor(b->color, skip);
        return *skip ? nullptr : std::make_unique<SolidBrush>(c);
    }
    case kBsHatched: {
        const ARGB c = ropColor(b->color, skip);
        if (*skip) return nullptr;
        // The gaps between hatch lines show the background colour in opaque mode (2); otherwise
        // they are fully transparent.
        const ARGB back = st_.bkMode == 2 ? ArgbOfColorRef(PaletteColor(st_.bkColor)) : 0;
        // The six GDI hatches have the same numbers as the first six GDI+ styles. A larger number
        // falls back to the first.
        return std::make_unique<HatchBrush>(HatchStyle(b->hatch <= 5 ? b->hatch : 0), c, back);
    }
    default: {
        // Patterns do not pass through ropColor, so the no-op mode has to be caught here.
        if (st_.rop2 == 11) {
            *skip = true;
            return nullptr;
        }
        std::shared_ptr<Image> picture = b->pattern;
        if (b->mono && !b->monoInfo.empty()) {
            // Colour the bits now: 0 in the text colour, 1 in the background colour.
            std::vector<BYTE> info = b->monoInfo;
            // The header's size is stored in its first bytes, low byte first. The colour table
            // follows the header, and it is replaced only if both of its 4-byte entries lie within
            // the data.
            const uint32_t headerSize = info.size() >= 4 ? uint32_t(info[0] | info[1] << 8) : 0;
            if (headerSize >= 40 && info.size() >= headerSize + 8) {
                const COLORREF fg = PaletteColor(st_.textColor), bg = PaletteColor(st_.bkColor);
                // Table entries are stored blue, green, red, while a COLORREF has red in its low
                // byte: red, 0x0000FF, becomes 0, 0, 255, 0.
                const BYTE table[8] = {BYTE(fg >> 16), BYTE(fg >> 8), BYTE(fg), 0,
                                       BYTE(bg >> 16), BYTE(bg >> 8), BYTE(bg), 0};
                std::memcpy(info.data() + headerSize, table, 8);
            }
            picture =
                DecodeDibParts(info.data(), info.size(), b->monoBits.data(), b->monoBits.size(), 0, nullptr);
        }
        if (!picture) {
            // A pattern that cannot be shown paints its plain colour.
            return std::make_unique<SolidBrush>(ArgbOfColorRef(PaletteColor(b->color)));
        }
        auto t = std::make_unique<TextureBrush>(picture.get(), WrapMode::Tile);
        // Pattern pixels are device pixels from the brush origin.
        Affine inv;
        // The drawing transform will be applied on top of the brush's own, so the inverse is built
        // in to cancel it; what is left is the shift to the brush origin. If the mapping has no
        // inverse, the brush keeps its default transform.
        if (logicalToDevice().Invert(inv)) {
            const Matrix m = Affine::Translate(st_.brushOrgX, st_.brushOrgY).Then(inv).ToMatrix();
            t->SetTransform(&m);
        }
        return t;
    }
    }
}

// ---- drawing ----

void GdiPlayer::drawFigures(GraphicsPath& logical, bool fill, bool stroke)
{
    // The common end of the shape methods. Inside a path bracket a figure is recorded and not
    // painted, whatever fill and stroke say; outside it is filled first, so that the outline lies
    // on top.
    if (pathOpen_) {
        appendToPath(logical, false);
        return;
    }
    if (!useLogical()) return;
    bool skip = false;
    if (fill) {
        std::unique_ptr<Gdiplus::Brush> b = makeBrush(st_.brush.get(), &skip);
        if (b) withRop([&] { g_.FillPath(b.get(), &logical); });
    }
    if (stroke) {
        // Cleared again because makePen returns null when it finds skip set, even if the brush was
        // the one that set it.
        skip = false;
        std::unique_ptr<Gdiplus::Pen> p = makePen(&skip);
        if (p) withRop([&] { g_.DrawPath(p.get(), &logical); });
    }
}

// Starts a figure at the current position, but only when a segment is about to be added. MoveTo
// just ends the open figure, so a row of moves leaves no lone points in the path.
void GdiPlayer::ensureFigure()
{
    if (figureOpen_) return;
    pathPoints_.push_back(logicalToDevice().Map(st_.curX, st_.curY));
    pathTypes_.push_back(PathPointTypeStart);
    figureOpen_ = true;
}

// Appends logical figures to the bracket; connect continues the open
// figure with the first of them.
void GdiPlayer::appendToPath(const GraphicsPath& logical, bool connect)
{
    // Points are stored in device units as they arrive, so a mapping change inside the bracket
    // affects the later points and not those already recorded.
    const Affine& m = logicalToDevice();
    const std::vector<PointF>& pts = logical.Points();
    const std::vector<BYTE>& types = logical.Types();
    if (pts.empty()) return;
    if (connect) ensureFigure();
    for (size_t i = 0; i < pts.size(); ++i) {
        BYTE t = types[i];
        // Turns the start point into a line end, which ties the figure to the one already open.
        // The flags beside the kind, such as closing, are kept.
        if (i == 0 && connect) t = BYTE((t & ~PathPointTypePathTypeMask) | PathPointTypeLine);
        pathPoints_.push_back(m.Map(pts[i].X, pts[i].Y));
        pathTypes_.push_back(t);
    }
    // A figure whose last point closes it cannot be continued; the next connected segment starts a
    // new one at the current position.
    figureOpen_ = !(types.back() & PathPointTypeCloseSubpath);
}

void GdiPlayer::MoveTo(double x, double y)
{
    st_.curX = x;
    st_.curY = y;
    if (pathOpen_) figureOpen_ = false;
}

void GdiPlayer::LineTo(double x, double y)
{
    GraphicsPath p;
    p.AddLine(float(st_.curX), float(st_.curY), float(x), float(y));
    if (pathOpen_) {
        // Only the end point is added: the start is either the last point of the open figure or
        // the one ensureFigure puts in.
        ensureFigure();
        pathPoints_.push_back(logicalToDevice().Map(x, y));
        pathTypes_.push_back(PathPointTypeLine);
    } else {
        drawFigures(p, false, true);
    }
    st_.curX = x;
    st_.curY = y;
}

void GdiPlayer::Polyline(const std::vector<PointF>& points, bool fromCurrent)
{
    if (points.empty()) return;
    GraphicsPath p;
    // This form draws from the current position and moves it to the last point. The form below
    // neither uses nor changes it, and needs two points of its own to draw a line.
    if (fromCurrent) {
        std::vector<PointF> all;
        all.reserve(points.size() + 1);
        all.push_back(PointF{float(st_.curX), float(st_.curY)});
        all.insert(all.end(), points.begin(), points.end());
        p.AddLines(all.data(), INT(all.size()));
        if (pathOpen_) {
            ensureFigure();
            for (const PointF& q : points) {
                pathPoints_.push_back(logicalToDevice().Map(q.X, q.Y));
                pathTypes_.push_back(PathPointTypeLine);
            }
        } else {
            drawFigures(p, false, true);
        }
        st_.curX = points.back().X;
        st_.curY = points.back().Y;
        return;
    }
    if (points.size() < 2) return;
    p.AddLines(points.data(), INT(points.size()));
    if (pathOpen_) {
        figureOpen_ = false;
        appendToPath(p, false);
    } else {
        drawFigures(p, false, true);
    }
}

void GdiPlayer::PolyBezier(const std::vector<PointF>& points, bool fromCurrent)
{
    std::vector<PointF> all;
    if (fromCurrent) all.push_back(PointF{float(st_.curX), float(st_.curY)});
    all.insert(all.end(), points.begin(), points.end());
    // One start point and three more for each curve; a remainder is dropped. 9 points give 1 + 8 /
    // 3 * 3 = 7, so two curves.
    const size_t n = all.size() < 4 ? 0 : 1 + (all.size() - 1) / 3 * 3;
    if (n < 4) return;
    GraphicsPath p;
    p.AddBeziers(all.data(), INT(n));
    if (pathOpen_) {
        if (!fromCurrent) figureOpen_ = false;
        appendToPath(p, fromCurrent);
    } else {
        drawFigures(p, false, true);
    }
    if (fromCurrent) {
        st_.curX = all[n - 1].X;
        st_.curY = all[n - 1].Y;
    }
}

void GdiPlayer::PolyPolygon(const std::vector<PointF>& points, const std::vector<uint32_t>& counts)
{
    GraphicsPath p(st_.polyFillMode == 2 ? FillMode::Winding : FillMode::Alternate);
    size_t at = 0;
    for (uint32_t c : counts) {
        // Compared with the points left rather than by adding to at, which might overflow. A count
        // that runs past the end stops the loop, and the polygons before it are still drawn. A
        // count below 2 adds no figure, but its point is still stepped over.
        if (c > points.size() - at) break;
        if (c >= 2) p.AddPolygon(points.data() + at, INT(c));
        at += c;
    }
    if (p.GetPointCount() == 0) return;
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, true, true);
}

void GdiPlayer::PolyPolyline(const std::vector<PointF>& points, const std::vector<uint32_t>& counts)
{
    GraphicsPath p;
    size_t at = 0;
    for (uint32_t c : counts) {
        if (c > points.size() - at) break;
        if (c >= 2) {
            // Keeps the polylines apart; without it AddLines would join them with a connecting
            // line.
            p.StartFigure();
            p.AddLines(points.data() + at, INT(c));
        }
        at += c;
    }
    if (p.GetPointCount() == 0) return;
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, false, true);
}

void GdiPlayer::PolyDraw(const std::vector<PointF>& points, const std::vector<BYTE>& types)
{
    // PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, PT_CLOSEFIGURE 1.
    GraphicsPath p;
    // Followed locally, because the path has to be complete before it is drawn; the state takes
    // the final position over at the end.
    PointF cur{float(st_.curX), float(st_.curY)};
    bool open = false;
    for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
        // The lowest bit asks for closing the figure and is tested separately, so it is masked
        // off: 3 is a line that closes.
        const BYTE t = types[i] & ~1;
        if (t == 6) {
            p.StartFigure();
            cur = points[i];
            open = false;
        } else if (t == 2) {
            if (!open) p.StartFigure();
            p.AddLine(cur.X, cur.Y, points[i].X, points[i].Y);
            cur = points[i];
            open = true;
        } else if (t == 4 && i + 2 < points.size()) {
            if (!open) p.StartFigure();
            p.AddBezier(cur, points[i], points[i + 1], points[i + 2]);
            cur = points[i + 2];
            // A Bezier uses three points, so i moves to the last of them, and the closing bit
            // below is read from that one. A curve with too few points left, or an unknown type,
            // ends the loop with what was gathered so far.
            i += 2;
            open = true;
        } else {
            break;
        }
        if ((types[i] & 1) && open) {
            p.CloseFigure();
            open = false;
        }
    }
    if (pathOpen_) {
        if (p.GetPointCount()) appendToPath(p, false);
    } else if (p.GetPointCount()) {
        drawFigures(p, false, true);
    }
    st_.curX = cur.X;
    st_.curY = cur.Y;
}

void GdiPlayer::Rectangle(double l, double t, double r, double b)
{
    GraphicsPath p;
    p.AddRectangle(normalised(l, t, r, b));
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, true, true);
}

void GdiPlayer::RoundRect(double l, double t, double r, double b, double w, double h)
{
    const RectF box = normalised(l, t, r, b);
    // The corner ellipse's width and height are limited to the box, so large values give an
    // ellipse-like shape instead of arcs that overlap. If either is zero the corners are square.
    const float rw = float(std::min<double>(std::fabs(w), box.Width)),
                rh = float(std::min<double>(std::fabs(h), box.Height));
    GraphicsPath p;
    if (rw <= 0 || rh <= 0) {
        p.AddRectangle(box);
    } else {
        // The position of the right and bottom corner ellipses: in a box from 0 to 100 with
        // corners 20 wide, x1 is 80. The four arcs run clockwise from the top left, and the path
        // joins them with the straight sides.
        const float x1 = box.X + box.Width - rw, y1 = box.Y + box.Height - rh;
        p.AddArc(RectF{box.X, box.Y, rw, rh}, 180, 90);
        p.AddArc(RectF{x1, box.Y, rw, rh}, 270, 90);
        p.AddArc(RectF{x1, y1, rw, rh}, 0, 90);
        p.AddArc(RectF{box.X, y1, rw, rh}, 90, 90);
        p.CloseFigure();
    }
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, true, true);
}

void GdiPlayer::Ellipse(double l, double t, double r, double b)
{
    GraphicsPath p;
    p.AddEllipse(normalised(l, t, r, b));
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, true, true);
}

void GdiPlayer::addArc(GraphicsPath& path, double l, double t, double r, double b, double xs, double ys,
                       double xe, double ye)
{
    const RectF box = normalised(l, t, r, b);
    const double cx = box.X + box.Width / 2.0, cy = box.Y + box.Height / 2.0;
    // The angles of the rays from the centre through the two points; the
    // sweep runs counter-clockwise as the device shows it unless the
    // direction was set clockwise.
    const double a1 = std::atan2(ys - cy, xs - cx) * 180 / kPi;
    // Worked out in logical units from the true centre, so the two points need not lie on the
    // ellipse; only their direction counts.
    const double a2 = std::atan2(ye - cy, xe - cx) * 180 / kPi;
    // A positive sweep runs clockwise where y points down. A mapping that mirrors, with a negative
    // determinant, turns that round on the device, so the sign has to follow both the direction
    // and the determinant.
    const bool counter = (st_.arcDirection != 2) == (logicalToDevice().Det() > 0);
    // With rays at 0 and 90 degrees, the clockwise sweep is 90 and the counter-clockwise one is
    // -270. Equal rays mean the whole ellipse, not an empty arc, which the next step sees to.
    double sweep = counter ? -positiveMod(a1 - a2, 360) : positiveMod(a2 - a1, 360);
    if (sweep == 0) sweep = counter ? -360 : 360;
    path.AddArc(box, float(a1), float(sweep));
}

void GdiPlayer::Arc(ArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe,
                    double ye)
{
    // A box without width or height has no arc; the record then changes nothing, not even the
    // current position.
    if (l == r || t == b) return;
    GraphicsPath p;
    if (kind == ArcKind::Pie) {
        const RectF box = normalised(l, t, r, b);
        GraphicsPath arc;
        addArc(arc, l, t, r, b, xs, ys, xe, ye);
        if (arc.GetPointCount() == 0) return;
        const PointF c{box.X + box.Width / 2, box.Y + box.Height / 2};
        // The pie is a line from the centre to the start of the arc and then the arc; closing the
        // figure adds the second radius.
        p.AddLine(c.X, c.Y, arc.Points().front().X, arc.Points().front().Y);
        p.AddPath(&arc, true);
        p.CloseFigure();
    } else {
        addArc(p, l, t, r, b, xs, ys, xe, ye);
        if (p.GetPointCount() == 0) return;
        if (kind == ArcKind::Chord) p.CloseFigure();
    }
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    // This kind alone joins the arc to the current position with a line and moves the position to
    // the arc's end. In a bracket, appendToPath makes the joining line.
    if (kind == ArcKind::ArcTo) {
        if (pathOpen_) {
            appendToPath(p, true);
        } else {
            GraphicsPath q;
            q.AddLine(float(st_.curX), float(st_.curY), p.Points().front().X, p.Points().front().Y);
            q.AddPath(&p, true);
            drawFigures(q, false, true);
        }
        st_.curX = p.Points().back().X;
        st_.curY = p.Points().back().Y;
        return;
    }
    if (pathOpen_) figureOpen_ = false;
    drawFigures(p, closed, true);
}

void GdiPlayer::AngleArc(double cx, double cy, double radius, double start, double sweep)
{
    // The negated comparison also rejects a NaN radius.
    if (!(radius > 0) || !std::isfinite(start) || !std::isfinite(sweep)) return;
    // Angles count counter-clockwise as the device shows them.
    const double sign = logicalToDevice().Det() > 0 ? -1 : 1;
    GraphicsPath arc;
    // The sign turns counter-clockwise degrees into the path's clockwise ones: where y runs down,
    // a start of 90 becomes -90, the top of the circle.
    arc.AddArc(RectF{float(cx - radius), float(cy - radius), float(2 * radius), float(2 * radius)},
               float(sign * start), float(sign * sweep));
    if (arc.GetPointCount() == 0) return;
    if (pathOpen_) {
        appendToPath(arc, true);
    } else {
        GraphicsPath q;
        q.AddLine(float(st_.curX), float(st_.curY), arc.Points().front().X, arc.Points().front().Y);
        q.AddPath(&arc, true);
        drawFigures(q, false, true);
    }
    st_.curX = arc.Points().back().X;
    st_.curY = arc.Points().back().Y;
}

// Paints one device pixel whatever the scale of the mapping, which is why it maps the point itself
// and draws in device units. The raster operation does not apply, and a path bracket ignores it.
void GdiPlayer::SetPixel(double x, double y, COLORREF color)
{
    if (pathOpen_) return;
    const PointF d = logicalToDevice().Map(x, y);
    if (!IsFinite(d)) return;
    useDevice();
    SolidBrush b(ArgbOfColorRef(PaletteColor(color)));
    g_.FillRectangle(&b, RectF{std::floor(d.X), std::floor(d.Y), 1, 1});
}

// ---- paths ----

void GdiPlayer::BeginPath()
{
    // Starting a bracket throws away an earlier path, whether or not it was used.
    pathOpen_ = true;
    figureOpen_ = false;
    widenStopped_ = false;
    pathPoints_.clear();
    pathTypes_.clear();
}

void GdiPlayer::EndPath()
{
    // The points stay: filling, stroking, flattening, widening and clipping work on the finished
    // path after the bracket has ended.
    pathOpen_ = false;
    figureOpen_ = false;
}

void GdiPlayer::CloseFigure()
{
    if (!pathOpen_ || pathTypes_.empty()) return;
    // The figure is closed by a flag on its last point, with no point added. The current position
    // does not change, so the next segment starts a new figure from there.
    pathTypes_.back() |= PathPointTypeCloseSubpath;
    figureOpen_ = false;
}

void GdiPlayer::AbortPath()
{
    pathOpen_ = figureOpen_ = false;
    pathPoints_.clear();
    pathTypes_.clear();
}

// The bracket's path in logical units (the device path mapped back).
bool GdiPlayer::bracketLogical(GraphicsPath& out)
{
    Affine inv;
    // Uses the mapping in force now, which may differ from the one under which the points were
    // recorded. The drawing transform then takes them back to the same device places, while pen
    // and brush are sized by the current mapping.
    if (pathPoints_.empty() || !logicalToDevice().Invert(inv)) return false;
    std::vector<PointF> pts(pathPoints_.size());
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i] = inv.Map(pathPoints_[i].X, pathPoints_[i].Y);
    // The fill mode is likewise the one set when the path is painted, not when it was begun.
    GraphicsPath p(pts.data(), pathTypes_.data(), INT(pts.size()),
                   st_.polyFillMode == 2 ? FillMode::Winding : FillMode::Alternate);
    if (p.GetLastStatus() != Status::Ok) return false;
    out.Reset();
    out.AddPath(&p, false);
    out.SetFillMode(p.GetFillMode());
    return true;
}

// Paints the finished path and uses it up. The bracket has to be closed before drawFigures is
// called, because with an open one that would append the path to itself instead of painting it.
void GdiPlayer::strokeOrFillBracket(bool fill, bool stroke)
{
    // A bracket still open ends here, as it would at its ENDPATH: writers
    // that leave it out mean the path they just drew (and what follows must
    // not vanish into the bracket).
    if (pathOpen_) EndPath();
    GraphicsPath logical;
    if (bracketLogical(logical)) {
        // Filling closes open figures. When the path is stroked as well, the outline therefore
        // includes the closing lines.
        if (fill) logical.CloseAllFigures();
        drawFigures(logical, fill, stroke);
    }
    // Emptied even if nothing could be painted, so that a later record does not find a stale path.
    pathPoints_.clear();
    pathTypes_.clear();
}

void GdiPlayer::FillPath()
{
    strokeOrFillBracket(true, false);
}

void GdiPlayer::StrokePath()
{
    strokeOrFillBracket(false, true);
}

void GdiPlayer::StrokeAndFillPath()
{
    strokeOrFillBracket(true, true);
}

void GdiPlayer::FlattenPath()
{
    if (pathOpen_) EndPath();
    if (pathPoints_.empty()) return;
    GraphicsPath p(pathPoints_.data(), pathTypes_.data(), INT(pathPoints_.size()));
    // The points are in device units, so the tolerance is a quarter of a pixel at whatever scale.
    // If flattening fails, the path stays as it was.
    if (p.Flatten(nullptr, 0.25f) != Status::Ok) return;
    pathPoints_ = p.Points();
    pathTypes_ = p.Types();
}

void GdiPlayer::WidenPath()
{
    if (pathOpen_) EndPath();
    GraphicsPath logical;
    bool skip = false;
    std::unique_ptr<Gdiplus::Pen> pen = makePen(&skip);
    // A path whose outline grew past the bound stays as it is until a new
    // path begins (widening it again would make the same outline again).
    if (!pen || widenStopped_ || pathPoints_.size() > kMaxWidenedPoints || !bracketLogical(logical)) return;
    // The pen is in logical units but the bracket is stored in device units. Passing the mapping
    // to Widen yields the outline in device units, so it can replace the stored points directly.
    const Matrix m = logicalToDevice().ToMatrix();
    if (logical.Widen(pen.get(), &m) != Status::Ok) return;
    // The points made are charged to the drawing, which stops once its
    // budget is spent.
    const size_t made = logical.Points().size();
    // If the budget refuses the charge, the outline is discarded and the path is left as it was.
    if (!CurrentBudget().Charge(made * kWidenedPointCost)) return;
    if (made > kMaxWidenedPoints) {
        widenStopped_ = true;
        return;
    }
    pathPoints_ = logical.Points();
    pathTypes_ = logical.Types();
}

void GdiPlayer::SelectClipPath(int mode)
{
    if (pathOpen_) EndPath();
    if (pathPoints_.empty()) return;
    GraphicsPath p(pathPoints_.data(), pathTypes_.data(), INT(pathPoints_.size()));
    // The stored points are already in the device units that the clip uses. The path is used up
    // afterwards even when it proves invalid, in which case the clip does not change.
    if (p.GetLastStatus() == Status::Ok) {
        p.CloseAllFigures();
        st_.clip.CombinePath(p.Points(), p.Types(),
                             st_.polyFillMode == 2 ? FillMode::Winding : FillMode::Alternate, mode);
        clipDirty_ = true;
    }
    pathPoints_.clear();
    pathTypes_.clear();
}

// ---- clip ----

namespace {
// A logical rectangle as device figures: a rectangle when the mapping keeps
// axes, else a polygon.
bool deviceRect(const Affine& m, double l, double t, double r, double b, RectF& rect,
                std::vector<PointF>& polygon)
{
    // Clockwise from the top left in logical terms, so that in the polygon case neighbours are
    // joined by the sides and not by diagonals.
    const PointF c[4] = {m.Map(l, t), m.Map(r, t), m.Map(r, b), m.Map(l, b)};
    for (const PointF& p : c)
        if (!IsFinite(p)) return false;
    // Two opposite corners are enough here, and normalised puts them in order if the mapping
    // mirrors. The polygon stays empty in this case, and that is how callers tell the two results
    // apart.
    if (m.AxisAligned()) {
        rect = normalised(c[0].X, c[0].Y, c[2].X, c[2].Y);
        return true;
    }
    polygon.assign(c, c + 4);
    return true;
}
} // namespace

void GdiPlayer::IntersectClipRect(double l, double t, double r, double b)
{
    RectF rect;
    std::vector<PointF> poly;
    // A corner that is not finite leaves the clip as it was.
    if (!deviceRect(logicalToDevice(), l, t, r, b, rect, poly)) return;
    // Rectangles along the axes go into the pixel region; a turned one is added as a path of a
    // start point and three lines, the last with the closing flag (0x81).
    if (poly.empty())
        st_.clip.CombineRects({rect}, kRgnAnd);
    else
        st_.clip.CombinePath(poly, {0, 1, 1, 0x81}, FillMode::Alternate, kRgnAnd);
    clipDirty_ = true;
}

void GdiPlayer::ExcludeClipRect(double l, double t, double r, double b)
{
    RectF rect;
    std::vector<PointF> poly;
    if (!deviceRect(logicalToDevice(), l, t, r, b, rect, poly)) return;
    // The same choice as for intersecting. The polygon is kept as an excluded path and cuts the
    // clip when it is applied.
    if (poly.empty())
        st_.clip.CombineRects({rect}, kRgnDiff);
    else
        st_.clip.CombinePath(poly, {0, 1, 1, 0x81}, FillMode::Alternate, kRgnDiff);
    clipDirty_ = true;
}

void GdiPlayer::OffsetClip(double dx, double dy)
{
    double vx = dx, vy = dy;
    // An offset is a distance, so it is mapped as a vector, without the translation part of the
    // mapping.
    logicalToDevice().MapVector(vx, vy);
    st_.clip.Offset(vx, vy);
    clipDirty_ = true;
}

void GdiPlayer::SelectClipRegion(const std::vector<RectF>& deviceRects, int mode)
{
    // These rectangles are in device units already and bypass the mapping. Copy with an empty list
    // removes the clip.
    st_.clip.CombineRects(deviceRects, mode);
    clipDirty_ = true;
}

void GdiPlayer::SelectClipLogical(const std::vector<RectF>& rects)
{
    // Only rectangles that stay parallel to the axes are collected; those turned by the mapping,
    // or without finite corners, are left out.
    const Affine& m = logicalToDevice();
    std::vector<RectF> device;
    for (const RectF& r : rects) {
        RectF d;
        std::vector<PointF> poly;
        if (deviceRect(m, r.X, r.Y, double(r.X) + r.Width, double(r.Y) + r.Height, d, poly) && poly.empty())
            device.push_back(d);
    }
    st_.clip.CombineRects(device, kRgnCopy);
    // With no rectangle left, the copy above has just removed the clip, though a region was given.
    // One zero rectangle makes it an empty region, which hides everything.
    if (device.empty() && !rects.empty()) st_.clip.CombineRects({RectF{0, 0, 0, 0}}, kRgnCopy);
    clipDirty_ = true;
}

// ---- regions ----

void GdiPlayer::FillRects(const std::vector<RectF>& rects, const GdiBrush* brush)
{
    // Region fills are not part of a path, so they do nothing inside a bracket. The brush is the
    // one passed in, not the selected one.
    if (rects.empty() || pathOpen_ || !useLogical()) return;
    bool skip = false;
    std::unique_ptr<Gdiplus::Brush> b = makeBrush(brush, &skip);
    if (b) withRop([&] { g_.FillRectangles(b.get(), rects.data(), INT(rects.size())); });
}

void GdiPlayer::FrameRects(const std::vector<RectF>& rects, const GdiBrush* brush, double w, double h)
{
    // Each rectangle's inner border band, w wide and h high.
    std::vector<RectF> bands;
    for (const RectF& r : rects) {
        const float bw = float(std::min<double>(std::fabs(w), r.Width)),
                    bh = float(std::min<double>(std::fabs(h), r.Height));
        bands.push_back(RectF{r.X, r.Y, r.Width, bh});
        bands.push_back(RectF{r.X, r.Y + r.Height - bh, r.Width, bh});
        // The side bands run between the top and bottom ones, so corners are not painted twice,
        // which would show with inverting raster operations. For a height of 50 and bands 5 high
        // they are 40 high.
        bands.push_back(RectF{r.X, r.Y + bh, bw, r.Height - 2 * bh});
        bands.push_back(RectF{r.X + r.Width - bw, r.Y + bh, bw, r.Height - 2 * bh});
    }
    FillRects(bands, brush);
}

void GdiPlayer::InvertRects(const std::vector<RectF>& rects)
{
    if (rects.empty() || pathOpen_ || !useLogical()) return;
    SolidBrush white(0xFFFFFFFF);
    // White under DIFFERENCE turns a channel d into 255 - d. The brush and the raster operation of
    // the state play no part.
    SetCairoOperator(g_, CAIRO_OPERATOR_DIFFERENCE);
    g_.FillRectangles(&white, rects.data(), INT(rects.size()));
    SetCairoOperator(g_, -1);
}

// ---- text ----

FontFamily& GdiPlayer::family(const std::u16string& face)
{
    // Families are looked up once per face name. A face that is missing is stored with the
    // sans-serif substitute under the name asked for, so the failed lookup is not repeated. The
    // map holds pointers, so returned references survive its growth.
    auto it = families_.find(face);
    if (it != families_.end()) return *it->second;
    auto f = std::make_unique<FontFamily>(face.c_str());
    if (face.empty() || !f->IsAvailable()) f = std::make_unique<FontFamily>(FontFamily::GenericSansSerif());
    FontFamily& ref = *f;
    families_.emplace(face, std::move(f));
    return ref;
}

void GdiPlayer::TextOut(double x, double y, const std::u16string& text, uint32_t options, const double* rect,
                        const std::vector<double>& dx, bool pairs, bool advanced)
{
    if (pathOpen_) return; // glyph outlines are not added to paths
    const GdiFont& font = *st_.font;
    const bool updateCp = st_.textAlign & 1;
    // With this alignment bit the record's own coordinates are ignored, and the text starts at the
    // current position.
    if (updateCp) {
        x = st_.curX;
        y = st_.curY;
    }
    if (!useLogical()) return;
    const Affine m = logicalToDevice();
    constexpr uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10;
    // The clip and transform set below are for this text alone and are undone at the end.
    const GraphicsState saved = g_.Save();
    if (rect && (options & kEtoClipped))
        g_.SetClip(normalised(rect[0], rect[1], rect[2], rect[3]), CombineMode::Intersect);
    if (rect && (options & kEtoOpaque)) {
        // The opaque rectangle is filled before the glyphs, in logical units and after the clip
        // was narrowed, so with both options it is clipped as well.
        SolidBrush bk(ArgbOfColorRef(PaletteColor(st_.bkColor)));
        g_.FillRectangle(&bk, normalised(rect[0], rect[1], rect[2], rect[3]));
    }
    FontFamily& fam = family(font.face);
    INT style = 0;
    if (font.weight >= 600) style |= FontStyleBold;
    if (font.italic) style |= FontStyleItalic;
    if (font.underline) style |= FontStyleUnderline;
    if (font.strikeout) style |= FontStyleStrikeout;
    const double emUnits = fam.GetEmHeight(style), ascentUnits = fam.GetCellAscent(style),
                 descentUnits = fam.GetCellDescent(style);
    // The em in logical units: a negative height is the em, a positive one
    // the cell (ascent and descent).
    double em;
    // For a height of 16 and a font with em 2048, ascent 1900 and descent 500, the em is 16 * 2048
    // / 2400, about 13.65. A height of -16 gives 16 directly. With height 0 the em is 12 device
    // pixels, divided by the vertical scale.
    if (font.height < 0)
        em = -double(font.height);
    else if (font.height > 0 && ascentUnits + descentUnits > 0)
        em = font.height * emUnits / (ascentUnits + descentUnits);
    else
        em = 12 / std::max(1e-9, std::hypot(m.c, m.d)); // the system's size when none is given
    if (!text.empty() && em > 0 && std::isfinite(em) && emUnits > 0) {
        const double ascent = em * ascentUnits / emUnits, descent = em * descentUnits / emUnits;
        // The text space: x along the baseline, y down the glyphs, in logical
        // units, at the reference point.
        const double esc = font.escapement / 10.0 * kPi / 180;
        // The escapement is in tenths of a degree, counted counter-clockwise: 900 is text that
        // runs straight up.
        const double ce = std::cos(esc), se = std::sin(esc);
        double ex[2], ey[2];
        if (advanced) {
            // The whole transform applies; a mapping with y upwards keeps
            // glyphs upright.
            const bool yUp = mapping().d < 0;
            // Both axes are given in logical units and then mapped. Where y runs upwards the
            // vertical parts change sign, so that after the mapping's flip the glyphs still point
            // up on the device.
            double bx = ce, by = yUp ? se : -se, dxv = se, dyv = yUp ? -ce : ce;
            m.MapVector(bx, by);
            m.MapVector(dxv, dyv);
            ex[0] = bx, ex[1] = by, ey[0] = dxv, ey[1] = dyv;
        } else {
            // Upright on the device, scaled by the mapping.
            const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
            // Only the lengths of the mapped axes are used, so a mirroring or turning mapping
            // changes the size of the glyphs but not their direction.
            ex[0] = sx * ce, ex[1] = -sx * se, ey[0] = sy * se, ey[1] = sy * ce;
        }
        const PointF origin = m.Map(x, y);
        const Affine textToDevice{ex[0], ex[1], ey[0], ey[1], origin.X, origin.Y};
        Font f(&fam, float(em), style, Unit::World);
        // One glyph entry for each 16-bit unit of the string, as the record's spacing array counts
        // them.
        std::vector<WORD> glyphs(text.begin(), text.end());
        std::vector<PointF> positions(glyphs.size());
        const INT count = INT(glyphs.size());
        INT flags = (options & kEtoGlyphIndex) ? 0 : DriverStringOptionsCmapLookup;
        double width = 0, cy = 0;
        // Given spacing fixes the positions: advances 10, 12 and 8 place glyphs at 0, 10 and 22
        // and make the text 30 wide. In pairs the second value is a vertical step, positive
        // upwards, so it is subtracted where y runs down. Missing entries add nothing.
        if (!dx.empty()) {
            for (size_t i = 0; i < positions.size(); ++i) {
                positions[i] = PointF{float(width), float(cy)};
                const size_t k = pairs ? 2 * i : i;
                if (k < dx.size()) width += dx[k];
                if (pairs && k + 1 < dx.size()) cy -= dx[k + 1];
            }
        } else {
            // Without spacing, the font's own advances place the glyphs from the first position
            // on. The measured width is still needed for alignment, the background and the current
            // position.
            flags |= DriverStringOptionsRealizedAdvance;
            RectF box;
            if (g_.MeasureDriverString(glyphs.data(), count, &f, positions.data(), flags, nullptr, &box) ==
                Status::Ok)
                width = double(box.X) + box.Width;
        }
        // Alignment moves the glyphs from the reference point.
        const uint32_t h = st_.textAlign & 6, v = st_.textAlign & 24;
        // 6 centres the text and 2 puts its right end at the reference point. Vertically, 24 puts
        // the baseline there and 8 the bottom; otherwise the top goes there, so the baseline moves
        // down by the ascent.
        const double shiftX = h == 6 ? -width / 2 : h == 2 ? -width : 0;
        const double shiftY = v == 24 ? 0 : v == 8 ? -descent : ascent;
        for (PointF& p : positions)
            p = PointF{float(p.X + shiftX), float(p.Y + shiftY)};
        const Matrix tm = textToDevice.ToMatrix();
        g_.SetTransform(&tm);
        // Opaque mode paints the text's own cell, unless an opaque rectangle has already been
        // filled for it.
        if (st_.bkMode == 2 && !(rect && (options & kEtoOpaque))) {
            SolidBrush bk(ArgbOfColorRef(PaletteColor(st_.bkColor)));
            g_.FillRectangle(
                &bk, RectF{float(shiftX), float(shiftY - ascent), float(width), float(ascent + descent)});
        }
        SolidBrush fg(ArgbOfColorRef(PaletteColor(st_.textColor)));
        g_.DrawDriverString(glyphs.data(), count, &f, &fg, positions.data(), flags, nullptr);
        if (updateCp) {
            // The current position moves along the baseline past the text.
            double vx = width * ce, vy = -width * se;
            // Centred text leaves the current position where it was. Right-aligned text moves it
            // back by the width, to the left end of the text.
            if (h == 6) vx = vy = 0;
            st_.curX = x + (h == 2 ? -vx : vx);
            st_.curY = y + (h == 2 ? -vy : vy);
        }
    }
    g_.Restore(saved);
    applied_ = Applied::Logical; // Restore gave back the logical transform
}

// ---- bitmaps ----

void GdiPlayer::DrawBlit(Blit& blit)
{
    if (pathOpen_) return;
    // The third byte of the raster operation is its truth table: 0x00CC0020 gives 0xCC, a plain
    // copy.
    const uint32_t rop = (blit.rop >> 16) & 0xFF;
    if (rop == 0xAA) return; // the destination as it is
    if (!std::isfinite(blit.dx) || !std::isfinite(blit.dy) || !std::isfinite(blit.dw) ||
        !std::isfinite(blit.dh) || blit.dw == 0 || blit.dh == 0)
        return;
    if (!useLogical()) return;
    // Destination space: the rectangle's corner, mirrored for negative sides.
    const Affine local{blit.dw < 0 ? -1.0 : 1.0, 0, 0, blit.dh < 0 ? -1.0 : 1.0, blit.dx, blit.dy};
    // In the local space the destination starts at 0 with positive sides. For dx 100 and dw -50,
    // local x 0 is 100 and local 50 is 50, so the picture comes out mirrored without a negative
    // size.
    const Affine full = local.Then(logicalToDevice());
    const Matrix fm = full.ToMatrix();
    const RectF dest{0, 0, float(std::fabs(blit.dw)), float(std::fabs(blit.dh))};
    const GraphicsState saved = g_.Save();
    g_.SetTransform(&fm);
    auto fillWith = [&](ARGB color, int op) {
        SolidBrush b(color);
        if (op >= 0) SetCairoOperator(g_, op);
        g_.FillRectangle(&b, dest);
        if (op >= 0) SetCairoOperator(g_, -1);
    };
    // In the truth table, bits 2, 3, 6 and 7 are the results for a set source bit, and 0, 1, 4 and
    // 5 those for a clear one. If both halves agree, the source has no influence: 0xF0 gives 0x30
    // twice, while 0xCC gives 0x33 against 0.
    const bool usesSource = ((rop >> 2) & 0x33) != (rop & 0x33);
    if (usesSource && !blit.image && blit.file.data) {
        // A JPEG or PNG file decoded no larger than it is drawn on the target.
        UINT width = 0, height = 0;
        if (!g_.GetRasterSize(dest, width, height)) width = height = 0;
        RectF src{float(blit.sx), float(blit.sy), float(blit.sw), float(blit.sh)};
        blit.image = DecodeDibFile(blit.file, width, height, src);
        // The decoder may adjust the source rectangle to the size it decoded, so the blit takes it
        // back; the scale and the drawing below must refer to the decoded image.
        blit.sx = src.X;
        blit.sy = src.Y;
        blit.sw = src.Width;
        blit.sh = src.Height;
    }
    if (!usesSource || !blit.image) {
        switch (rop) {
        case 0x00: // BLACKNESS
            fillWith(0xFF000000, -1);
            break;
        case 0xFF: // WHITENESS
            fillWith(0xFFFFFFFF, -1);
            break;
        case 0x55: // DSTINVERT
            fillWith(0xFFFFFFFF, CAIRO_OPERATOR_DIFFERENCE);
            break;
        case 0xF0: // PATCOPY
        case 0x5A: // PATINVERT
        {
            bool skip = false;
            // Patterns are drawn in logical units: undo the local space.
            g_.Restore(saved);
            applied_ = Applied::Logical;
            std::unique_ptr<Gdiplus::Brush> b = makeBrush(st_.brush.get(), &skip);
            if (b) {
                if (rop == 0x5A) SetCairoOperator(g_, CAIRO_OPERATOR_DIFFERENCE);
                // Given in logical units with the sides put in order, since dw and dh may be
                // negative and the mirroring local space is no longer in force.
                g_.FillRectangle(b.get(), normalised(blit.dx, blit.dy, blit.dx + blit.dw, blit.dy + blit.dh));
                if (rop == 0x5A) SetCairoOperator(g_, -1);
            }
            return;
        }
        // Other operations without a usable source draw nothing.
        default:
            break;
        }
        g_.Restore(saved);
        applied_ = Applied::Logical;
        return;
    }
    Image* image = blit.image.get();
    if (blit.transparentColor && image->GetType() == ImageType::Bitmap) {
        // The transparent colour becomes transparent.
        auto* bm = static_cast<Gdiplus::Bitmap*>(image);
        BitmapData data;
        if (bm->LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data) ==
            Status::Ok) {
            // Only the colour is compared; the pixel's alpha is left out of account. Matching
            // pixels become 0, transparent black, in the image itself.
            const ARGB key = ArgbOfColorRef(PaletteColor(blit.transparent)) & 0xFFFFFF;
            for (UINT yy = 0; yy < data.Height; ++yy) {
                auto* row =
                    reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + size_t(yy) * data.Stride);
                for (UINT xx = 0; xx < data.Width; ++xx)
                    if ((row[xx] & 0xFFFFFF) == key) row[xx] = 0;
            }
            bm->UnlockBits(&data);
        }
    }
    ImageAttributes attributes;
    const ImageAttributes* attrs = nullptr;
    if (rop == 0x33) {
        // NOTSRCCOPY: the source inverted.
        ColorMatrix cm{};
        // Each colour channel becomes 1 - c, with the ones in the last row as the added constant:
        // 0.2 turns into 0.8. Alpha is passed through.
        cm.m[0][0] = cm.m[1][1] = cm.m[2][2] = -1;
        cm.m[3][3] = 1;
        cm.m[4][0] = cm.m[4][1] = cm.m[4][2] = 1;
        cm.m[4][4] = 1;
        attributes.SetColorMatrix(&cm);
        attrs = &attributes;
    } else if (blit.alpha < 255) {
        ColorMatrix cm{};
        cm.m[0][0] = cm.m[1][1] = cm.m[2][2] = cm.m[4][4] = 1;
        // Constant alpha scales the pixel's own alpha: 128 gives a factor of about 0.5. It is not
        // combined with the inverted copy above.
        cm.m[3][3] = blit.alpha / 255.0f;
        attributes.SetColorMatrix(&cm);
        attrs = &attributes;
    }
    // Operations that use the source but are not listed here are drawn as a plain copy.
    int op = -1;
    if (rop == 0x88) op = CAIRO_OPERATOR_MULTIPLY;   // SRCAND
    if (rop == 0xEE) op = CAIRO_OPERATOR_LIGHTEN;    // SRCPAINT
    if (rop == 0x66) op = CAIRO_OPERATOR_DIFFERENCE; // SRCINVERT
    // Enlarged pixels stay pixels, as the device shows them; reduced ones are averaged.
    const double scale = std::sqrt(std::fabs(full.Det()) * dest.Width * dest.Height /
                                   std::max(1e-9, std::fabs(blit.sw * blit.sh)));
    // The scale compares lengths, as the root of device area over source area: a 100 by 100 source
    // shown on 50 by 50 pixels gives 0.5 and is smoothed. Stretch mode 4 (halftone) smooths
    // enlargements too.
    g_.SetInterpolationMode(st_.stretchMode == 4 || scale < 1 ? InterpolationMode::HighQualityBilinear
                                                              : InterpolationMode::NearestNeighbor);
    if (op >= 0) SetCairoOperator(g_, op);
    DrawImageClamped(g_, image, dest, RectF{float(blit.sx), float(blit.sy), float(blit.sw), float(blit.sh)},
                     attrs);
    if (op >= 0) SetCairoOperator(g_, -1);
    // Also brings back the interpolation mode and the logical transform, which is why the state is
    // marked Logical.
    g_.Restore(saved);
    applied_ = Applied::Logical;
}

void GdiPlayer::GradientFill(const std::vector<TriVertex>& v, const std::vector<uint32_t>& indexes,
                             uint32_t mode)
{
    if (pathOpen_ || !useLogical()) return;
    if (mode == 0 || mode == 1) {
        // Rectangles: the colour runs across (0) or down (1) each.
        for (size_t i = 0; i + 1 < indexes.size(); i += 2) {
            // An index past the vertices skips this rectangle alone; a lone index at the end is
            // ignored by the loop.
            if (indexes[i] >= v.size() || indexes[i + 1] >= v.size()) continue;
            const TriVertex& a = v[indexes[i]];
            const TriVertex& b = v[indexes[i + 1]];
            const RectF r = normalised(a.x, a.y, b.x, b.y);
            if (r.Width <= 0 || r.Height <= 0) continue;
            // The ends come from the vertices and not from the ordered rectangle, so each colour
            // stays with its own corner when the first vertex lies to the right of or below the
            // second.
            const PointF p1 = mode == 0 ? PointF{float(a.x), r.Y} : PointF{r.X, float(a.y)};
            const PointF p2 = mode == 0 ? PointF{float(b.x), r.Y} : PointF{r.X, float(b.y)};
            LinearGradientBrush brush(p1, p2, a.color, b.color);
            // Mirrored tiling keeps a pixel that rounding puts just outside the gradient near its
            // own end colour, where plain tiling would start again with the opposite one.
            brush.SetWrapMode(WrapMode::TileFlipX);
            g_.FillRectangle(&brush, r);
        }
    } else if (mode == 2) {
        // Triangles: the corners' colours towards their mean at the centre.
        for (size_t i = 0; i + 2 < indexes.size(); i += 3) {
            if (indexes[i] >= v.size() || indexes[i + 1] >= v.size() || indexes[i + 2] >= v.size()) continue;
            const TriVertex* t[3] = {&v[indexes[i]], &v[indexes[i + 1]], &v[indexes[i + 2]]};
            PointF pts[3];
            ARGB colors[3];
            // Channel sums for the mean at the centre: opaque red, green and blue corners add up
            // to 255 per colour channel, so the centre becomes the grey 85, 85, 85.
            double sum[4] = {};
            for (int k = 0; k < 3; ++k) {
                pts[k] = PointF{float(t[k]->x), float(t[k]->y)};
                colors[k] = t[k]->color;
                sum[0] += AlphaOf(colors[k]);
                sum[1] += RedOf(colors[k]);
                sum[2] += GreenOf(colors[k]);
                sum[3] += BlueOf(colors[k]);
            }
            PathGradientBrush brush(pts, 3);
            INT n = 3;
            brush.SetSurroundColors(colors, &n);
            brush.SetCenterColor(
                MakeARGB(BYTE(sum[0] / 3), BYTE(sum[1] / 3), BYTE(sum[2] / 3), BYTE(sum[3] / 3)));
            g_.FillPolygon(&brush, pts, 3);
        }
    }
}

} // namespace Qel::Gdiplus::Mf
