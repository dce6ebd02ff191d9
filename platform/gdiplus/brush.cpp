/*
 * Turns solid colours and picture tiles into cairo sources, and lets a repeating fill be reused
 * across the pages of a PDF. A texture brush copies its picture into a tile when it is built, and
 * clones share that tile while each keeps its own wrap mode and transform. SetSource picks the
 * plain or a mirrored tile and installs it as a pattern on the context. FillRecorded must come
 * after SetSource on the same context, because it recognises the source by the address of the
 * tile's surface. The tile's lock guards what is added to it later: mirrored copies and remembered
 * fills.
 */
#include "platform/gdiplus/brush.h"

#include "platform/gdiplus/image.h"
#include "platform/gdiplus/internal.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace Qel::Gdiplus {

Brush::~Brush() = default;

Status Brush::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

// Only failures are stored, so a later success does not hide an earlier error; it stays until
// GetLastStatus reads and clears it. The status is passed back so that callers can record and
// return in one statement.
Status Brush::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

SolidBrush::SolidBrush(ARGB color) : Brush(BrushType::SolidColor), color_(color) {}

// When the allocation fails, the caller gets null and the error is recorded on the brush being
// cloned, as there is no clone to hold it.
Brush* SolidBrush::Clone() const
{
    std::unique_ptr<SolidBrush> b(new (std::nothrow) SolidBrush(color_));
    if (!b) setStatus(Status::OutOfMemory);
    return b.release();
}

Status SolidBrush::SetColor(ARGB color)
{
    color_ = color;
    return Status::Ok;
}

Status SolidBrush::SetSource(_cairo* cr) const
{
    if (!cr) return setStatus(Status::InvalidArgument);
    // The mapping is applied each time the source is set and never stored, so GetColor and Clone
    // keep giving the colour the caller chose. Cairo takes components from 0 to 1, hence the
    // division: 51 becomes 0.2.
    const ARGB c = MapPlayColour(color_);
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
    return Status::Ok;
}

// The tile's pixels: the picture (or the part of it asked for), with the
// mirrored copies that the one-axis flip modes need built in once. Clones
// of a brush share it (also across threads): the mirrored copies are made
// under its lock.
struct TextureBrush::Tile
{
    // A fill recorded for FillRecorded, with what it was made of.
    struct Recorded
    {
        std::vector<cairo_path_data_t> path; // user space
        cairo_matrix_t ctm{}, pattern{};
        cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
        cairo_extend_t extend = CAIRO_EXTEND_NONE;
        cairo_filter_t filter = CAIRO_FILTER_GOOD;
        // Comparing by address is sound because the tile keeps its surfaces until it is destroyed,
        // so no other surface can take over the address while this entry exists.
        cairo_surface_t* pixels = nullptr; // not owned: plain, flipX or flipY
        // The PDF surface it was seen on, never followed: a recording is
        // painted by one document (cairo reads a recording without a lock
        // when it writes the pages).
        const void* target = nullptr;
        // The entry holds one reference but has no destructor, so code that drops an entry must
        // destroy the recording itself, as the tile's destructor and the eviction in FillRecorded
        // do. Moving entries within the vector merely moves the pointer.
        cairo_surface_t* recording = nullptr; // null: seen once, not recorded
    };
    // Guards flipX, flipY and recorded. The plain surface is set before the tile is shared and not
    // replaced afterwards, so it is read without the lock.
    std::mutex lock;
    cairo_surface_t* plain = nullptr;
    cairo_surface_t* flipX = nullptr; // plain | mirrored, side by side
    cairo_surface_t* flipY = nullptr; // plain over mirrored
    std::vector<Recorded> recorded;   // the latest first
    ~Tile()
    {
        for (Recorded& r : recorded)
            if (r.recording) cairo_surface_destroy(r.recording);
        if (plain) cairo_surface_destroy(plain);
        if (flipX) cairo_surface_destroy(flipX);
        if (flipY) cairo_surface_destroy(flipY);
    }
};

namespace {
// Returns a new surface twice as wide or twice as high, which the caller owns, or null when it
// cannot be allocated.
cairo_surface_t* mirrored(cairo_surface_t* s, bool horizontal)
{
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = NewImageSurface(UINT(horizontal ? 2 * w : w), UINT(horizontal ? h : 2 * h));
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    if (horizontal) {
        // Maps x to 2w - x, so the second copy runs backwards from the far edge. With w = 3,
        // column 0 lands in column 5 and column 2 in column 3, giving the columns 0 1 2 2 1 0,
        // which repeat without a seam.
        cairo_translate(cr, 2.0 * w, 0);
        cairo_scale(cr, -1, 1);
    } else {
        cairo_translate(cr, 0, 2.0 * h);
        cairo_scale(cr, 1, -1);
    }
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}
} // namespace

TextureBrush::TextureBrush(const Image* image, WrapMode wrap) : TextureBrush(image, wrap, RectF{}) {}

// Each early return leaves tile_ null. Such a brush can still be cloned and changed, but SetSource
// answers WrongState and FillRecorded answers false.
TextureBrush::TextureBrush(const Image* image, WrapMode wrap, const RectF& src)
    : Brush(BrushType::TextureFill)
{
    if (int(wrap) < 0 || int(wrap) > 4) {
        setStatus(Status::InvalidArgument);
        return;
    }
    wrap_ = wrap;
    if (!image) {
        setStatus(Status::InvalidArgument);
        return;
    }
    const ImageData& id = DataOf(*image);
    if (!IsFinite(src) || src.Width < 0 || src.Height < 0) {
        setStatus(Status::InvalidArgument);
        return;
    }
    // A zero width or height selects the whole picture, and X and Y are then ignored.
    const bool whole = src.Width == 0 || src.Height == 0;
    // The origin is rounded down and the size up, to whole pixels. An X of 2.6 with a width of 3.2
    // takes the four columns 2 to 5; in a picture only 5 pixels wide, 2 + 4 exceeds the width and
    // the rectangle is refused rather than clipped.
    const double sx = whole ? 0 : std::floor(src.X), sy = whole ? 0 : std::floor(src.Y);
    const double sw = whole ? id.width : std::ceil(src.Width), sh = whole ? id.height : std::ceil(src.Height);
    if (sw < 1 || sh < 1 || sx < 0 || sy < 0 || sx + sw > id.width || sy + sh > id.height) {
        setStatus(Status::InvalidArgument);
        return;
    }
    auto tile = std::make_shared<Tile>();
    tile->plain = NewImageSurface(UINT(sw), UINT(sh));
    if (!tile->plain) {
        setStatus(Status::OutOfMemory);
        return;
    }
    cairo_t* cr = cairo_create(tile->plain);
    if (id.Current()) {
        // Stays null for a vector picture or when the mapping yields no surface; the current
        // pixels are then painted directly, and cairo_surface_destroy accepts the null below.
        cairo_surface_t* mapped = id.vector ? nullptr : MapPlayColourPixels(id.Current());
        // The negative offset brings pixel (sx, sy) of the picture to the tile's origin.
        cairo_set_source_surface(cr, mapped ? mapped : id.Current(), -sx, -sy);
        cairo_paint(cr);
        cairo_surface_destroy(mapped);
    } else if (id.vector) {
        cairo_translate(cr, -sx, -sy);
        RenderVectorOf(id, cr, id.width, id.height);
    }
    cairo_destroy(cr);
    // A tile of a whole JPEG picture keeps its file: a PDF embeds the file
    // as the tile's picture.
    if (whole && id.Current() && cairo_image_surface_get_format(id.Current()) == CAIRO_FORMAT_RGB24)
        KeepJpegFileOf(id.Current(), tile->plain);
    // Assigned last, so that the brush never holds a half-built tile.
    tile_ = std::move(tile);
}

TextureBrush::~TextureBrush() = default;

// Sharing the tile avoids copying pixels and lets clones profit from each other's mirrored copies
// and recorded fills. The clone starts with a clean status of its own.
Brush* TextureBrush::Clone() const
{
    std::unique_ptr<TextureBrush> b(new (std::nothrow) TextureBrush());
    if (!b) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    b->tile_ = tile_;
    b->wrap_ = wrap_;
    b->transform_ = transform_;
    return b.release();
}

Status TextureBrush::SetWrapMode(WrapMode wrap)
{
    if (int(wrap) < 0 || int(wrap) > 4) return setStatus(Status::InvalidArgument);
    wrap_ = wrap;
    return Status::Ok;
}

Status TextureBrush::GetTransform(Matrix* matrix) const
{
    if (!matrix) return setStatus(Status::InvalidArgument);
    *matrix = transform_;
    return Status::Ok;
}

Status TextureBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix || !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    transform_ = *matrix;
    return Status::Ok;
}

Status TextureBrush::ResetTransform()
{
    return transform_.Reset();
}

// Arguments are checked before the matrix is touched, here and in the methods below, so a refused
// call leaves the transform as it was.
Status TextureBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix || !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    return transform_.Multiply(*matrix, order);
}

Status TextureBrush::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) return setStatus(Status::InvalidArgument);
    return transform_.Translate(dx, dy, order);
}

Status TextureBrush::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    if (!std::isfinite(sx) || !std::isfinite(sy)) return setStatus(Status::InvalidArgument);
    return transform_.Scale(sx, sy, order);
}

Status TextureBrush::RotateTransform(float angle, MatrixOrder order)
{
    if (!std::isfinite(angle)) return setStatus(Status::InvalidArgument);
    return transform_.Rotate(angle, order);
}

Status TextureBrush::SetSource(_cairo* cr) const
{
    if (!cr || !tile_ || !tile_->plain) return setStatus(Status::WrongState);
    cairo_surface_t* s = tile_->plain;
    // Cairo can only repeat or reflect along both axes at once. Flipping along one axis therefore
    // repeats a doubled tile, while TileFlipXY needs no copy and uses cairo's reflection of the
    // plain one.
    if (wrap_ == WrapMode::TileFlipX || wrap_ == WrapMode::TileFlipY) {
        // Two clones on different threads may want the same mirrored copy; the lock makes one
        // build it and the other find it. After a failed build the pointer is still null, so the
        // next call tries again.
        std::lock_guard<std::mutex> g(tile_->lock);
        cairo_surface_t*& m = wrap_ == WrapMode::TileFlipX ? tile_->flipX : tile_->flipY;
        if (!m) m = mirrored(tile_->plain, wrap_ == WrapMode::TileFlipX);
        if (!m) return setStatus(Status::OutOfMemory);
        s = m;
    }
    float e[6];
    transform_.GetElements(e);
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, e[0], e[1], e[2], e[3], e[4], e[5]);
    // The pattern maps world to texture space: the inverse of the transform.
    if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) return setStatus(Status::InvalidArgument);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_matrix(p, &pm);
    cairo_pattern_set_extend(p, wrap_ == WrapMode::Clamp        ? CAIRO_EXTEND_NONE
                                : wrap_ == WrapMode::TileFlipXY ? CAIRO_EXTEND_REFLECT
                                                                : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this one can go.
    cairo_pattern_destroy(p);
    return Status::Ok;
}

namespace {

bool SameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b)
{
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// A cairo path is a run of elements, each a header followed by length - 1 points: a move, a line
// and a close take 2 + 2 + 1 = 5 entries. The entries are unions, so headers and points are
// compared by their role. Coordinates must match exactly, and a length below 1 is rejected since
// the walk would not advance.
bool SamePath(const std::vector<cairo_path_data_t>& kept, const cairo_path_t& path)
{
    if (kept.size() != size_t(path.num_data)) return false;
    for (size_t i = 0; i < kept.size();) {
        const cairo_path_data_t& a = kept[i];
        const cairo_path_data_t& b = path.data[i];
        if (a.header.type != b.header.type || a.header.length != b.header.length || a.header.length < 1)
            return false;
        for (int k = 1; k < a.header.length; ++k)
            if (kept[i + size_t(k)].point.x != path.data[i + size_t(k)].point.x ||
                kept[i + size_t(k)].point.y != path.data[i + size_t(k)].point.y)
                return false;
        i += size_t(a.header.length);
    }
    return true;
}

} // namespace

// For a background repeated on three pages, the first call notes the fill and returns false, the
// second makes the recording and paints it, and the third only paints it. On false the caller
// still has to fill the path itself.
bool TextureBrush::FillRecorded(_cairo* cr) const
{
    // Fills kept per tile: a picture seldom repeats over more regions in one
    // job (the background of slides, of their notes pages).
    constexpr size_t kKeptFills = 4;
    cairo_surface_t* target = cr ? cairo_get_group_target(cr) : nullptr;
    // Painting a recording equals filling the path only with the OVER operator. With SOURCE, for
    // one, the paint would also clear what lies outside the path.
    if (!target || !tile_ || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_PDF ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_pattern_t* source = cairo_get_source(cr);
    cairo_surface_t* pixels = nullptr;
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SURFACE ||
        cairo_pattern_get_surface(source, &pixels) != CAIRO_STATUS_SUCCESS || !pixels)
        return false;
    const cairo_extend_t extend = cairo_pattern_get_extend(source);
    if (extend != CAIRO_EXTEND_REPEAT && extend != CAIRO_EXTEND_REFLECT) return false;
    cairo_path_t* path = cairo_copy_path(cr);
    if (!path || path->status != CAIRO_STATUS_SUCCESS || path->num_data <= 0) {
        cairo_path_destroy(path);
        return false;
    }
    cairo_matrix_t ctm, pattern;
    cairo_get_matrix(cr, &ctm);
    cairo_pattern_get_matrix(source, &pattern);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    const cairo_filter_t filter = cairo_pattern_get_filter(source);
    cairo_surface_t* recording = nullptr;
    {
        // Held through lookup, reordering and the making of the recording, so clones on other
        // threads neither see a half-made entry nor record the same fill twice.
        std::lock_guard<std::mutex> g(tile_->lock);
        // Only this brush's pixels: a kept fill names them by address.
        if (pixels != tile_->plain && pixels != tile_->flipX && pixels != tile_->flipY) {
            cairo_path_destroy(path);
            return false;
        }
        // The context's matrix is part of the comparison because the recording is made in device
        // space: the same path moved on the page is a different fill.
        auto kept =
            std::find_if(tile_->recorded.begin(), tile_->recorded.end(), [&](const Tile::Recorded& r) {
                return r.pixels == pixels && r.target == target && r.rule == rule && r.extend == extend &&
                       r.filter == filter && SameMatrix(r.ctm, ctm) && SameMatrix(r.pattern, pattern) &&
                       SamePath(r.path, *path);
            });
        if (kept == tile_->recorded.end()) {
            // Seen the first time: filled as it is (a fill no other page
            // repeats gets no recording around it), and noted.
            try {
                Tile::Recorded seen;
                seen.path.assign(path->data, path->data + path->num_data);
                seen.ctm = ctm;
                seen.pattern = pattern;
                seen.rule = rule;
                seen.extend = extend;
                seen.filter = filter;
                seen.pixels = pixels;
                seen.target = target;
                // Room is made before inserting, so the list never exceeds four entries; the last
                // one is the one unused for longest.
                if (tile_->recorded.size() >= kKeptFills) {
                    if (tile_->recorded.back().recording)
                        cairo_surface_destroy(tile_->recorded.back().recording);
                    tile_->recorded.pop_back();
                }
                tile_->recorded.insert(tile_->recorded.begin(), std::move(seen));
            } catch (const std::bad_alloc&) {}
            cairo_path_destroy(path);
            return false;
        }
        // The latest used first: fills of one page each do not push out
        // the one every page repeats.
        std::rotate(tile_->recorded.begin(), kept, kept + 1);
        kept = tile_->recorded.begin();
        if (!kept->recording) {
            // Seen again: the fill drawn once in the page's device space,
            // over the box it covers.
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
            // All four corners are transformed, since under a rotation any of them can be the
            // outermost. The box is then rounded outwards: 10.2 to 19.6 becomes 10 to 20. An empty
            // or non-finite box gets no recording and the caller fills as usual.
            double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k)
                cairo_user_to_device(cr, &xs[k], &ys[k]);
            const double left = std::floor(*std::min_element(xs, xs + 4));
            const double top = std::floor(*std::min_element(ys, ys + 4));
            const double right = std::ceil(*std::max_element(xs, xs + 4));
            const double bottom = std::ceil(*std::max_element(ys, ys + 4));
            if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
                !std::isfinite(bottom) || !(right > left) || !(bottom > top)) {
                cairo_path_destroy(path);
                return false;
            }
            const cairo_rectangle_t extents{left, top, right - left, bottom - top};
            cairo_surface_t* made = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
            cairo_t* rc = cairo_create(made);
            // The matrix has to be set first, because cairo interprets both the appended path and
            // the source's pattern matrix through the matrix in force at that moment.
            cairo_set_matrix(rc, &ctm);
            cairo_append_path(rc, path);
            cairo_set_fill_rule(rc, rule);
            // Curves are flattened as finely as on the page itself.
            cairo_set_tolerance(rc, cairo_get_tolerance(cr));
            cairo_set_source(rc, source);
            cairo_fill(rc);
            const bool drawn = cairo_status(rc) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(rc);
            if (!drawn || cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(made);
                cairo_path_destroy(path);
                return false;
            }
            kept->recording = made;
        }
        // An own reference taken under the lock keeps the recording alive while it is painted
        // below, even if another thread evicts the entry meanwhile.
        recording = cairo_surface_reference(kept->recording);
    }
    cairo_path_destroy(path);
    // Consumes the path as a normal fill would. The path is not part of what cairo_save and
    // cairo_restore keep.
    cairo_new_path(cr);
    cairo_save(cr);
    // The recording already contains the page's matrix; painting it under that matrix would apply
    // it twice.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(recording);
    return true;
}

} // namespace Qel::Gdiplus
