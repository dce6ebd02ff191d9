#include "platform/gdiplus/brush.h"

#include "platform/gdiplus/image.h"
#include "platform/gdiplus/internal.h"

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

Status Brush::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

SolidBrush::SolidBrush(ARGB color) : Brush(BrushType::SolidColor), color_(color) {}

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
    cairo_set_source_rgba(cr, RedOf(color_) / 255.0, GreenOf(color_) / 255.0, BlueOf(color_) / 255.0,
                          AlphaOf(color_) / 255.0);
    return Status::Ok;
}

// The tile's pixels: the picture (or the part of it asked for), with the
// mirrored copies that the one-axis flip modes need built in once. Clones
// of a brush share it (also across threads): the mirrored copies are made
// under its lock.
struct TextureBrush::Tile
{
    std::mutex lock;
    cairo_surface_t* plain = nullptr;
    cairo_surface_t* flipX = nullptr; // plain | mirrored, side by side
    cairo_surface_t* flipY = nullptr; // plain over mirrored
    ~Tile()
    {
        if (plain) cairo_surface_destroy(plain);
        if (flipX) cairo_surface_destroy(flipX);
        if (flipY) cairo_surface_destroy(flipY);
    }
};

namespace {
cairo_surface_t* mirrored(cairo_surface_t* s, bool horizontal)
{
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* out = NewImageSurface(UINT(horizontal ? 2 * w : w), UINT(horizontal ? h : 2 * h));
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    if (horizontal) {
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
    const bool whole = src.Width == 0 || src.Height == 0;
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
        cairo_set_source_surface(cr, id.Current(), -sx, -sy);
        cairo_paint(cr);
    } else if (id.vector) {
        cairo_translate(cr, -sx, -sy);
        id.vector->Render(cr, id.width, id.height);
    }
    cairo_destroy(cr);
    // A tile of a whole JPEG picture keeps its file: a PDF embeds the file
    // as the tile's picture.
    if (whole && id.Current() && cairo_image_surface_get_format(id.Current()) == CAIRO_FORMAT_RGB24)
        KeepJpegFileOf(id.Current(), tile->plain);
    tile_ = std::move(tile);
}

TextureBrush::~TextureBrush() = default;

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
    if (wrap_ == WrapMode::TileFlipX || wrap_ == WrapMode::TileFlipY) {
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
    cairo_pattern_destroy(p);
    return Status::Ok;
}

} // namespace Qel::Gdiplus
