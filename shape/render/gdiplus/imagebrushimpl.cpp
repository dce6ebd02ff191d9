// Image brushes: picture and texture fills, tiled through a texture brush or
// stretched (drawn directly by the surface).
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <cmath>
#include <new>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

using SharedImage = Memory::SharePtr<Gdiplus::Image>;

// An empty brush means that no texture was made or wanted. The image is shared, so holding it
// copies no pixels.
struct Texture
{
    std::unique_ptr<Gdiplus::TextureBrush> brush;
    SharedImage image;
};

// The picture redrawn as a bitmap of the size (its own 96-dpi size rounded
// up when the size is 0 by 0), or nothing.
SharedImage redrawn(const ImageImpl& image, const SizeI& size)
{
    // Both sides must be 0 to ask for the picture's own size; a single 0 is passed on as it is.
    // 100 pixels at 72 dpi are 133.3 wide at 96 dpi, so they become 134.
    SizeI s = size;
    if (s.width == 0 && s.height == 0) {
        const SizeF own = image.GetSize();
        s = SizeI{CeilToInt(own.width), CeilToInt(own.height)};
    }
    std::unique_ptr<ImageImplBase> copy(image.Redraw(s, false));
    const ImageImpl* impl = copy ? AsImpl(copy.get()) : nullptr;
    return impl ? impl->GetSharedImage() : SharedImage();
}

// Can give null or a brush with a failed status; callers test both. Clamp is a starting value that
// the tiling constructor replaces.
std::unique_ptr<Gdiplus::TextureBrush> textureOf(const SharedImage& image)
{
    return std::unique_ptr<Gdiplus::TextureBrush>(
        new (std::nothrow) Gdiplus::TextureBrush(image.Get(), Gdiplus::WrapMode::Clamp));
}

// The texture and the image a brush paints. Without redraw (stretched
// brushes) there is never a texture; a picture of several frames is frozen
// into a bitmap of its current frame.
Texture makeTexture(const ImageImpl& image, bool redraw, const SizeI& size)
{
    Texture t;
    if (!image.GetImage()) return t;
    if (!redraw) {
        // Frames are selected on the shared image itself, so without the copy a brush would change
        // with a later selection.
        if (image.IsMetafile() || image.GetFrameCount() <= 1)
            t.image = image.GetSharedImage();
        else
            t.image = redrawn(image, SizeI{});
        return t;
    }
    // A still picture's tile is made once and shared by every brush that
    // tiles it at this size.
    if (auto shared = image.TileBrush(size, t.image)) {
        t.brush = std::move(shared);
        return t;
    }
    SharedImage copy = redrawn(image, size);
    const bool fromCopy = !copy.IsEmpty();
    SharedImage source = fromCopy ? copy : image.GetSharedImage();
    auto brush = textureOf(source);
    if (brush && brush->GetLastStatus() == Gdiplus::Status::Ok) {
        t.brush = std::move(brush);
        t.image = std::move(source);
        return t;
    }
    if (fromCopy) return t;
    // The picture itself could not be a texture: try a bitmap of it.
    SharedImage own = redrawn(image, SizeI{});
    if (own.IsEmpty()) return t;
    t.brush = textureOf(own);
    t.image = std::move(own);
    return t;
}

// Moves the origin to the opposite edge and negates the extent, so the same area is walked
// backwards: x 10 and width 30 become x 40 and width -30.
OptRectF flipped(OptRectF r, bool flipX, bool flipY)
{
    if (flipX) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (flipY) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

float clamp01(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0; // NaN gives 0
}

} // namespace

ImageBrushImpl::ImageBrushImpl(const ImageImplBase* imageBase, const OptRectF& bounds, int32_t tileStyle,
                               float offsetX, float offsetY, float scaleX, float scaleY, int32_t alignment,
                               float rotation, const PointF& reference, bool flipX, bool flipY)
    : m_bounds(bounds), m_destination(bounds), m_flipX(flipX), m_flipY(flipY), m_rotation(rotation),
      m_reference(reference)
{
    const ImageImpl* image = AsImpl(imageBase);
    scaleX = clamp01(scaleX);
    scaleY = clamp01(scaleY);
    if (!image || !image->GetImage()) return;
    const SizeF size = image->GetSize();
    if (size.width == 0 || size.height == 0) return;
    const OptRectF r = flipped(bounds, flipX, flipY);
    const float tw = size.width * scaleX, th = size.height * scaleY;
    // The scale goes into the tile's pixels, which is why the transform below uses 1 for both
    // scales. A picture 30 wide at 0.25 gives tw 7.5 and a tile of 8 pixels; alignment still works
    // with 7.5.
    Texture t = makeTexture(*image, true, SizeI{CeilToInt(tw), CeilToInt(th)});
    m_image = t.image;
    if (!t.brush) {
        m_noTexture = true;
        return;
    }
    if (t.brush->GetLastStatus() != Gdiplus::Status::Ok) return;
    // Stretching is no tiling style for a texture: it tiles.
    t.brush->SetWrapMode(WrapModeOfTileStyle(tileStyle == 1 ? 0 : tileStyle));
    // Must come before SetTextureTransform, which finds the brush through GetBrush and does
    // nothing without one.
    Adopt(std::move(t.brush));
    if (scaleX == 0 || scaleY == 0) {
        m_drawable = false;
        return;
    }
    // The alignment packs two positions: the remainder by 3 serves the horizontal axis, the
    // quotient the vertical one, so 5 gives 2 and 1.
    const float ox = AlignOffset(alignment % 3, r.x, r.width, tw, offsetX);
    const float oy = AlignOffset(alignment / 3, r.y, r.height, th, offsetY);
    SetTextureTransform(ox, oy, 1, 1, rotation, reference, flipX, flipY);
}

ImageBrushImpl::ImageBrushImpl(const ImageImplBase* imageBase, const OptRectF& bounds,
                               const OffsetRect& fillRect, const OffsetRect& sourceRect, float rotation,
                               const PointF& reference, bool flipX, bool flipY)
    : m_bounds(bounds), m_destination(bounds), m_flipX(flipX), m_flipY(flipY), m_rotation(rotation),
      m_reference(reference)
{
    const ImageImpl* image = AsImpl(imageBase);
    if (!image || !image->GetImage()) return;
    Texture t = makeTexture(*image, false, SizeI{});
    m_image = t.image;
    m_noTexture = true;
    // A metafile is measured by its 96-dpi size, a bitmap by its pixels. If either side is 0, the
    // destination stays the bounds.
    float w0 = 0, h0 = 0;
    if (image->IsMetafile()) {
        const SizeF s = image->GetSize();
        w0 = s.width;
        h0 = s.height;
    } else if (m_image.Get()) {
        w0 = float(m_image->GetWidth());
        h0 = float(m_image->GetHeight());
    }
    if (w0 == 0 || h0 == 0) return;
    const OptRectF p = flipped(bounds, flipX, flipY);
    const OptRectF s = fillRect.Apply(p);
    float sx = std::fabs(s.width) / w0, sy = std::fabs(s.height) / h0;
    float ox = s.x, oy = s.y;
    if (sourceRect != OffsetRect{}) {
        const OptRectF q = sourceRect.Apply(OptRectF{1, 0, 0, w0, h0});
        if (q.width == 0 || q.height == 0) {
            sx = sy = 0;
        } else {
            // The factors keep their sign until the offsets are found, so a flipped picture is
            // shifted the right way. With q 100 wide out of w0 200, s 50 wide and left 0.25, kx is
            // 0.5 and the origin moves back by 25; the whole picture then spans 100.
            const float kx = s.width / q.width, ky = s.height / q.height;
            ox = s.x - sourceRect.left * kx * w0;
            oy = s.y - sourceRect.top * ky * h0;
            sx = std::fabs(kx);
            sy = std::fabs(ky);
        }
        // Only the fill rectangle shows the picture.
        const Matrix3 m = FlipRotateMatrix(bounds, rotation, reference, flipX, flipY);
        const PointF c[4] = {Matrix3::MapPoint(m, PointF{s.x, s.y}),
                             Matrix3::MapPoint(m, PointF{s.x + s.width, s.y}),
                             Matrix3::MapPoint(m, PointF{s.x + s.width, s.y + s.height}),
                             Matrix3::MapPoint(m, PointF{s.x, s.y + s.height})};
        m_clip.reset(new (std::nothrow) Gdiplus::GraphicsPath());
        if (m_clip) {
            const Gdiplus::PointF pts[4] = {
                {c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
            m_clip->AddPolygon(pts, 4);
        }
    }
    // An empty source part arrives here with scales of 0; infinite and NaN scales are turned down
    // too.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        m_drawable = false;
        return;
    }
    // Under a flip ox is the far edge, so the picture's extent is taken off to get a positive
    // rectangle: ox 40, sx 0.5 and w0 60 start at 10 and end at 40.
    m_destination = OptRectF{1, flipX ? ox - sx * w0 : ox, flipY ? oy - sy * h0 : oy, sx * w0, sy * h0};
}

// The order matters: the tile's origin is moved to x, y, then scaled or mirrored about that point,
// and last turned about the reference. Mirroring there makes the tiles run back from the flipped
// edge.
void ImageBrushImpl::SetTextureTransform(float x, float y, float sx, float sy, float rotation,
                                         const PointF& reference, bool flipX, bool flipY)
{
    Gdiplus::Brush* b = GetBrush();
    if (!b || b->GetType() != Gdiplus::BrushType::TextureFill) return;
    Matrix3 m;
    Matrix3::Translate(m, PointF{x, y});
    ScaleMatrixAboutPoint(PointF{x, y}, m, flipX ? -sx : sx, flipY ? -sy : sy);
    RotateMatrixAboutPoint(rotation, reference, m, rotation);
    const Gdiplus::Matrix g = ToGdiplusMatrix(m);
    static_cast<Gdiplus::TextureBrush*>(b)->SetTransform(&g);
}

} // namespace Qel::Shape::Render::GdiplusImpl
