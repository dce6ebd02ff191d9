/*
 * Draws shapes, text and pictures through a GDI+ Graphics made for a window, a device context or a
 * bitmap. The factory methods hand back a surface even when its Graphics could not be made, so the
 * drawing methods test for one first. Fills meet in FillPath, which sends image brushes to
 * fillWithImage and treats printer gradients apart. Picture drawing saves the state, changes
 * transform and quality, draws, and restores on its way out. A bitmap surface owns its image, and
 * the Graphics drawing into it has to go before the image does.
 */
#include "platform/gdiplus/imageattributes.h"
#include "platform/win/dc.h"
#include "shape/core/optrect.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

namespace Qel::Shape::Render::GdiplusImpl {

using Gdiplus::Status;

namespace {

// Null passes through as null, so callers can treat it as a missing argument; an object of another
// implementation throws std::bad_cast instead.
template <class T, class B>
const T* downcast(const B* object)
{
    if (!object) return nullptr;
    const T* t = dynamic_cast<const T*>(object);
    if (!t) throw std::bad_cast();
    return t;
}

Gdiplus::RectF toRectF(const OptRectF& r)
{
    return Gdiplus::RectF{r.x, r.y, r.width, r.height};
}

// On failure parts is left untouched, so callers must not read it after a false result.
bool worldParts(const Gdiplus::Graphics& g, MatrixParts& parts)
{
    Gdiplus::Matrix m;
    if (g.GetTransform(&m) != Status::Ok) return false;
    parts = DecomposeMatrix(FromGdiplusMatrix(m));
    return true;
}

// This is 180 divided by pi; an angle of pi / 2 becomes 90 degrees.
constexpr double kSurfaceImplRadiansToDegrees = 57.29577951308232;

} // namespace

Gdiplus::Matrix ToGdiplusMatrix(const Matrix3& m)
{
    // GDI+ multiplies row vectors and Matrix3 keeps its translation in the third column, so the 2
    // x 2 part is passed transposed. A move by (5, 7), held in m[0][2] and m[1][2], arrives as the
    // last two arguments.
    return Gdiplus::Matrix(m.m[0][0], m.m[1][0], m.m[0][1], m.m[1][1], m.m[0][2], m.m[1][2]);
}

Matrix3 FromGdiplusMatrix(const Gdiplus::Matrix& g)
{
    // GetElements yields m11, m12, m21, m22, dx, dy, so e[1] belongs in the second row and e[2] in
    // the first, the reverse of ToGdiplusMatrix.
    float e[6];
    g.GetElements(e);
    Matrix3 m;
    m.m[0][0] = e[0];
    m.m[0][1] = e[2];
    m.m[0][2] = e[4];
    m.m[1][0] = e[1];
    m.m[1][1] = e[3];
    m.m[1][2] = e[5];
    return m;
}

// ---- construction ----

SurfaceImpl* SurfaceImpl::ForWindow(HWND window)
{
    // Null is returned only when the surface itself cannot be allocated; later failures give a
    // surface without graphics.
    std::unique_ptr<SurfaceImpl> s(new (std::nothrow) SurfaceImpl());
    if (!s) return nullptr;
    s->m_window = window;
    s->m_dc = ::GetDC(window);
    // The window is kept beside the device context because ReleaseDC needs both; m_ownsDC tells
    // the destructor to make that call.
    s->m_releaseWindow = window;
    s->m_ownsDC = true;
    if (!s->m_dc) return s.release(); // no device context: a surface without graphics
    RECT box{};
    GetClipBox(s->m_dc, &box);
    s->m_graphics.reset(Gdiplus::Graphics::FromHDC(s->m_dc));
    if (s->m_graphics) {
        s->m_graphics->SetSmoothingMode(Gdiplus::SmoothingMode::HighQuality);
        s->m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::HighQualityBicubic);
        // The clip box has edges while the GDI+ rectangle has a size: left 10 and right 110 give a
        // width of 100.
        s->m_graphics->SetClip(Gdiplus::Rect{box.left, box.top, box.right - box.left, box.bottom - box.top});
        s->m_graphics->SetPageUnit(Gdiplus::Unit::Pixel);
    }
    return s.release();
}

SurfaceImpl* SurfaceImpl::ForDeviceContext(HDC dc)
{
    std::unique_ptr<SurfaceImpl> s(new (std::nothrow) SurfaceImpl());
    if (!s) return nullptr;
    // The device context stays the caller's: m_ownsDC is not set here, and the context must remain
    // usable as long as the surface draws.
    s->m_dc = dc;
    // This flag later widens thin pens and turns gradient fills into clipped rectangles.
    s->m_printer = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
    s->m_graphics.reset(Gdiplus::Graphics::FromHDC(dc));
    if (!s->m_graphics) return s.release();
    s->m_graphics->SetSmoothingMode(Gdiplus::SmoothingMode::HighQuality);
    s->m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::HighQualityBicubic);
    s->m_graphics->SetPageUnit(Gdiplus::Unit::Pixel);
    RECT box{};
    GetClipBox(dc, &box);
    Gdiplus::Rect clip{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (s->m_printer) {
        POINT origin{};
        (void)GetWindowOrgEx(dc, &origin);
        clip.X = origin.x - box.left;
        clip.Y = origin.y - box.top;
        clip.Width = box.right - clip.X;
        clip.Height = box.bottom - clip.Y;
    }
    s->m_graphics->SetClip(clip);
    return s.release();
}

SurfaceImpl* SurfaceImpl::ForBitmap(const SizeI& size)
{
    std::unique_ptr<SurfaceImpl> s(new (std::nothrow) SurfaceImpl());
    if (!s) return nullptr;
    // GDI+ cannot make a bitmap without pixels, so each side is raised to at least 1; a request
    // for 0 x 50 gives 1 x 50.
    auto image =
        std::make_unique<ImageImpl>(SizeI{std::max<LONG>(size.width, 1), std::max<LONG>(size.height, 1)});
    if (!image->IsValid()) return s.release();
    Gdiplus::Status status;
    s->m_graphics.reset(Gdiplus::Graphics::FromImage(image->GetImage(), &status));
    if (s->m_graphics && status == Status::Ok) {
        s->m_graphics->SetPageUnit(Gdiplus::Unit::Pixel);
        // The image is kept only together with a working Graphics, so IsValid also tells whether
        // this step succeeded.
        s->m_image = std::move(image);
    } else {
        // A Graphics whose status is bad is dropped before the local image it was made for is
        // destroyed.
        s->m_graphics.reset();
    }
    return s.release();
}

SurfaceImpl* SurfaceImpl::Compatible(SurfaceImplBase* parentBase, const PointF& origin, const SizeI& size,
                                     ImageImplBase* given)
{
    // Ownership of the given image is taken at once. Each early return below therefore destroys
    // it, and the caller must not use or delete it after the call.
    std::unique_ptr<ImageImpl> image(AsImpl(given));
    auto* parent = dynamic_cast<SurfaceImpl*>(parentBase);
    std::unique_ptr<SurfaceImpl> s(new (std::nothrow) SurfaceImpl());
    if (!s) return nullptr;
    if (!parent) return s.release();
    s->m_printer = parent->m_printer;
    Gdiplus::Graphics* pg = parent->m_graphics.get();
    if (!pg) return s.release();
    if (!image)
        image =
            std::make_unique<ImageImpl>(SizeI{std::max<LONG>(size.width, 1), std::max<LONG>(size.height, 1)});
    if (!image->IsValid()) return s.release();
    Gdiplus::Status status;
    // Declared after the image so that on a failed return the Graphics is destroyed before the
    // bitmap it draws into.
    std::unique_ptr<Gdiplus::Graphics> g(Gdiplus::Graphics::FromImage(image->GetImage(), &status));
    if (!g || status != Status::Ok) return s.release();
    g->SetSmoothingMode(pg->GetSmoothingMode());
    g->SetInterpolationMode(pg->GetInterpolationMode());
    g->SetPixelOffsetMode(pg->GetPixelOffsetMode());
    g->SetPageUnit(pg->GetPageUnit());
    MatrixParts parts;
    // Only the parent's scale is carried over, not its rotation or position, so the bitmap has the
    // parent's resolution but its own upright axes.
    if (worldParts(*pg, parts)) g->ScaleTransform(parts.sx, parts.sy);
    // The move is prepended, so it counts in unscaled units: with a scale of 2 and an origin at x
    // = 10, a point at x = 15 lands on pixel column 10.
    g->TranslateTransform(-origin.x, -origin.y);
    s->m_graphics = std::move(g);
    s->m_image = std::move(image);
    return s.release();
}

SurfaceImpl::~SurfaceImpl()
{
    // The order matters: the Graphics still refers to the bitmap and to the device context, so it
    // goes first, and the context is released last.
    m_graphics.reset();
    m_image.reset();
    if (m_ownsDC && m_dc) ::ReleaseDC(m_releaseWindow, m_dc);
}

// ---- helpers ----

void SurfaceImpl::removeScale()
{
    // Rebuilds the world transform from its angles and its translation, leaving the scale out, so
    // that picture sizes count as device pixels. It needs a Graphics, and callers save the state
    // beforehand because the old transform is not kept here. If the transform cannot be read,
    // nothing changes.
    MatrixParts p;
    if (!worldParts(*m_graphics, p)) return;
    Matrix3 m;
    RotateMatrixAboutPoint(float(p.yAngle * kSurfaceImplRadiansToDegrees), PointF{}, m,
                           float(p.xAngle * kSurfaceImplRadiansToDegrees));
    Matrix3::Translate(m, PointF{p.tx, p.ty});
    m_graphics->ResetTransform();
    const Gdiplus::Matrix g = ToGdiplusMatrix(m);
    m_graphics->SetTransform(&g);
}

// Draws a picture into a device rectangle; out of memory falls back to
// nearest-neighbour once, a system error is retried once.
bool SurfaceImpl::drawImageRect(const Gdiplus::Image* image, const Gdiplus::Rect& target, bool retryNearest)
{
    Status s = m_graphics->DrawImage(image, target);
    // The nearest-neighbour mode stays set after the retry, so callers rely on their own Restore
    // to bring the former mode back. Without retryNearest an out-of-memory result is simply a
    // failure.
    if (s == Status::OutOfMemory && retryNearest) {
        m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::NearestNeighbor);
        s = m_graphics->DrawImage(image, target);
    } else if (s == Status::SystemError) {
        s = m_graphics->DrawImage(image, target);
    }
    return s == Status::Ok;
}

void SurfaceImpl::widenPrinterPen(Gdiplus::Pen* pen) const
{
    if (!m_printer) return;
    MatrixParts p;
    // A zero scale is turned away because the new width is divided by it.
    if (!worldParts(*m_graphics, p) || p.sx == 0) return;
    // Keeps a stroke at least 1.1 device units wide. With a scale of 0.5 a pen of width 1 would
    // print at 0.5, so it becomes 2.2 wide. The caller's pen itself is changed and keeps the new
    // width.
    if (pen->GetWidth() * p.sx < 1.1f) pen->SetWidth(1.1f / p.sx);
}

// ---- filling and stroking ----

bool SurfaceImpl::FillRect(const OptRectF& rect, const BrushImplBase* brush)
{
    // The rectangle goes through FillPath as a path, so image brushes and printer gradients need
    // handling in one place only.
    PathImpl path;
    path.GetPath()->AddRectangle(toRectF(rect));
    return FillPath(&path, brush);
}

bool SurfaceImpl::FillRect(const OptRect& rect, const BrushImplBase* brush)
{
    return FillRect(rect.ToOptRectF(), brush);
}

bool SurfaceImpl::FillPath(const PathImplBase* pathBase, const BrushImplBase* brushBase)
{
    const PathImpl* path = downcast<PathImpl>(pathBase);
    const BrushImpl* brush = downcast<BrushImpl>(brushBase);
    if (!m_graphics || !path || !path->GetPath()) return false;
    MatrixParts p;
    // A world scaled to zero in either direction has no area to fill, which is reported as a
    // failure.
    if (!worldParts(*m_graphics, p) || p.sx == 0 || p.sy == 0) return false;
    // Image brushes branch off before GetBrush is asked, since they may have no texture and would
    // be refused by the test below.
    if (const auto* image = dynamic_cast<const ImageBrushImpl*>(brush)) return fillWithImage(*path, *image);
    Gdiplus::Brush* gb = brush ? brush->GetBrush() : nullptr;
    if (!gb) return false;
    if (m_printer && (gb->GetType() == Gdiplus::BrushType::LinearGradient ||
                      gb->GetType() == Gdiplus::BrushType::PathGradient)) {
        // Printers get gradients as a clipped rectangle fill.
        const Gdiplus::GraphicsState state = m_graphics->Save();
        SetAntialias(false);
        m_graphics->SetClip(path->GetPath(), Gdiplus::CombineMode::Replace);
        Gdiplus::RectF bounds;
        path->GetPath()->GetBounds(&bounds);
        // The rectangle covers the whole path, and the clip set above cuts the gradient to the
        // path's outline.
        if (m_graphics->FillRectangle(gb, bounds) != Status::Ok) {
            m_graphics->Restore(state);
            return false;
        }
        m_graphics->ResetClip();
        m_graphics->Restore(state);
        return true;
    }
    return m_graphics->FillPath(gb, path->GetPath()) == Status::Ok;
}

// An image brush paints through its texture, or draws its picture into its
// destination (mirrored and turned as the brush says) clipped to the path,
// the path grown by half a unit so that a path matching the bounds shows the
// picture's edges whole.
bool SurfaceImpl::fillWithImage(const PathImpl& path, const ImageBrushImpl& brush)
{
    if (!brush.IsDrawable()) return false;
    // Undoes the clip, quality and offset changes at whichever return is taken, so the exits below
    // need no clean-up of their own.
    SurfaceRestorerImpl outer(this);
    SetAntialias(false);
    SetHighQualityInterpolation(!m_draftPictures);
    m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None);
    bool clipped = false;
    if (brush.GetClipPath()) {
        // Intersect keeps the clip the caller had set, so the picture cannot spill outside it.
        m_graphics->SetClip(brush.GetClipPath(), Gdiplus::CombineMode::Intersect);
        clipped = true;
    }
    if (brush.HasNoTexture()) {
        Gdiplus::Image* image = brush.GetImage();
        if (!image) return false;
        std::unique_ptr<PathImplBase> grown(path.Clone());
        const OptRectF& b = brush.GetBounds();
        // If the path cannot be cloned, the picture is still drawn, clipped only by what was set
        // before.
        if (grown) {
            const PointF centre{b.x + b.width / 2, b.y + b.height / 2};
            Matrix3 m;
            // The path is turned back by the brush's angle first, so that the growing below works
            // along the picture's own axes; the last of the three steps turns it forward again.
            RotateMatrixAboutPoint(-brush.GetRotation(), brush.GetReference(), m, -brush.GetRotation());
            grown->Transform(m);
            m.SetIdentity();
            // A factor of 1 + 1 / width adds one unit in all: bounds 100 wide scale by 1.01 to
            // 101, half a unit on either side of the centre. An empty side keeps the factor 1,
            // which avoids dividing by zero.
            ScaleMatrixAboutPoint(centre, m, b.width != 0 ? 1 + 1 / b.width : 1,
                                  b.height != 0 ? 1 + 1 / b.height : 1);
            grown->Transform(m);
            m.SetIdentity();
            RotateMatrixAboutPoint(brush.GetRotation(), brush.GetReference(), m, brush.GetRotation());
            grown->Transform(m);
            m_graphics->SetClip(static_cast<PathImpl*>(grown.get())->GetPath(),
                                Gdiplus::CombineMode::Intersect);
            clipped = true;
        }
        Status drawn;
        {
            // A second restorer keeps the mirrored and turned transform to this block; the clip
            // set before it stays in force.
            SurfaceRestorerImpl inner(this);
            Matrix3 m = GetTransform();
            const MatrixParts p = DecomposeMatrix(m);
            const OptRectF& d = brush.GetDestination();
            // The pivots are worked out in device space: with a translation of 10 and a scale of
            // 2, a reference at x = 20 gives 50.
            const PointF ref{p.tx + p.sx * brush.GetReference().x, p.ty + p.sy * brush.GetReference().y};
            const PointF centre{p.tx + p.sx * (d.x + d.width / 2), p.ty + p.sy * (d.y + d.height / 2)};
            // Mirroring comes before turning and uses the centre of the destination, while the
            // turn uses the brush's reference point. Swapping the two steps would turn a picture
            // mirrored on one axis the other way.
            if (brush.GetFlipX()) FlipMatrixHorizontally(m, centre.x);
            if (brush.GetFlipY()) FlipMatrixVertically(m, centre.y);
            RotateMatrixAboutPoint(brush.GetRotation(), ref, m, brush.GetRotation());
            SetTransform(m);
            const Gdiplus::RectF target = toRectF(d);
            // The same fallbacks as in drawImageRect, repeated here because this target has
            // fractional coordinates and that helper takes whole ones.
            drawn = m_graphics->DrawImage(image, target);
            if (drawn == Status::OutOfMemory) {
                m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::NearestNeighbor);
                drawn = m_graphics->DrawImage(image, target);
            } else if (drawn == Status::SystemError) {
                drawn = m_graphics->DrawImage(image, target);
            }
        }
        // Tested after the block, when the inner restorer has already put the transform back.
        if (drawn != Status::Ok) return false;
    } else {
        Gdiplus::Brush* gb = brush.GetBrush();
        if (!gb || m_graphics->FillPath(gb, path.GetPath()) != Status::Ok) return false;
    }
    // A clip that cannot be reset makes the whole fill count as failed, even though the picture
    // has been drawn.
    if (clipped && m_graphics->ResetClip() != Status::Ok) return false;
    return true;
}

bool SurfaceImpl::DrawRect(const OptRectF& rect, PenImplBase* penBase)
{
    const PenImpl* pen = downcast<PenImpl>(penBase);
    if (!m_graphics || !pen || !pen->GetPen()) return false;
    // The pen parameter is not const because this call may widen it.
    widenPrinterPen(pen->GetPen());
    return m_graphics->DrawRectangle(pen->GetPen(), toRectF(rect)) == Status::Ok;
}

bool SurfaceImpl::DrawRect(const OptRect& rect, PenImplBase* pen)
{
    return DrawRect(rect.ToOptRectF(), pen);
}

bool SurfaceImpl::DrawPath(const PathImplBase* pathBase, PenImplBase* penBase)
{
    const PathImpl* path = downcast<PathImpl>(pathBase);
    const PenImpl* pen = downcast<PenImpl>(penBase);
    // A missing path or pen gives false, whereas one of a foreign type has already thrown in
    // downcast.
    if (!m_graphics || !path || !path->GetPath() || !pen || !pen->GetPen()) return false;
    widenPrinterPen(pen->GetPen());
    return m_graphics->DrawPath(pen->GetPen(), path->GetPath()) == Status::Ok;
}

bool SurfaceImpl::DrawString(const WCHAR* text, int length, const FontImplBase* fontBase,
                             const PointF& origin, const BrushImplBase* brushBase,
                             const StringFormatImplBase* formatBase)
{
    const FontImpl* font = downcast<FontImpl>(fontBase);
    const BrushImpl* brush = downcast<BrushImpl>(brushBase);
    const StringFormatImpl* format = downcast<StringFormatImpl>(formatBase);
    // The text needs a plain GDI+ brush; one whose GetBrush gives null is refused here, as there
    // is no image path like that of FillPath.
    if (!m_graphics || !font || !font->GetFont() || !brush || !brush->GetBrush() || !format ||
        !format->GetFormat())
        return false;
    m_graphics->SetTextRenderingHint(Gdiplus::TextRenderingHint::AntiAliasGridFit);
    // The result of the drawing is reported as it is.
    return m_graphics->DrawString(text, length, font->GetFont(), Gdiplus::RectF{origin.x, origin.y, 0, 0},
                                  format->GetFormat(), brush->GetBrush()) == Status::Ok;
}

void SurfaceImpl::MeasureString(const WCHAR* text, int length, const FontImplBase* fontBase,
                                const PointF& origin, const StringFormatImplBase* formatBase,
                                OptRectF& bounds)
{
    const FontImpl* font = downcast<FontImpl>(fontBase);
    const StringFormatImpl* format = downcast<StringFormatImpl>(formatBase);
    // Each failed return leaves bounds as the caller passed it, and no result reports this, so the
    // caller should set it beforehand.
    if (!m_graphics || !font || !font->GetFont() || !format || !format->GetFormat()) return;
    Gdiplus::RectF box;
    if (m_graphics->MeasureString(text, length, font->GetFont(), Gdiplus::RectF{origin.x, origin.y, 0, 0},
                                  format->GetFormat(), &box) != Status::Ok)
        return;
    bounds.x = box.X;
    bounds.y = box.Y;
    bounds.width = box.Width;
    bounds.height = box.Height;
}

bool SurfaceImpl::DrawPie(PenImplBase* penBase, const BrushImplBase* brushBase, int x, int y, int width,
                          int height, float startAngle, float sweepAngle)
{
    const PenImpl* pen = downcast<PenImpl>(penBase);
    const BrushImpl* brush = downcast<BrushImpl>(brushBase);
    if (!m_graphics || !brush || !brush->GetBrush() || !pen || !pen->GetPen()) return false;
    // The outline is attempted even if the fill failed, and success needs both. Filling first
    // keeps the outline on top.
    const Status filled = m_graphics->FillPie(brush->GetBrush(), x, y, width, height, startAngle, sweepAngle);
    const Status drawn = m_graphics->DrawPie(pen->GetPen(), x, y, width, height, startAngle, sweepAngle);
    return filled == Status::Ok && drawn == Status::Ok;
}

void SurfaceImpl::DrawPlaceholderFrame(const OptRect& rect, const PlaceholderColours& colours)
{
    if (!m_graphics) return;
    const float x = float(rect.x), y = float(rect.y), w = float(rect.width), h = float(rect.height);
    // Lines run through pixel centres and include both end pixels, so each
    // covers exactly one row or column.
    auto line = [this](Gdiplus::ARGB colour, float width, float x1, float y1, float x2, float y2) {
        Gdiplus::Pen pen(colour, width);
        pen.SetLineCap(Gdiplus::LineCap::Square, Gdiplus::LineCap::Square, Gdiplus::DashCap::Flat);
        // A line of width 1 from x = 10 to 14 runs from 10.5 to 14.5, and its square caps add half
        // a unit at each end, so it covers the pixels 10 to 14.
        m_graphics->DrawLine(&pen, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f);
    };
    // The far edges lie at x + w and y + h themselves, so the frame covers w + 1 by h + 1 pixels.
    // The light lines are drawn last and win the two corners they share with the shadow ones.
    line(colours.shadow, 1, x, y, x + w, y);
    line(colours.shadow, 1, x, y, x, y + h);
    line(colours.light, 1, x + w, y, x + w, y + h);
    line(colours.light, 1, x, y + h, x + w, y + h);
    // A smaller rectangle gets the frame alone, without the crossed box.
    if (rect.width < 20 || rect.height < 18) return;
    line(colours.cross, 2, x + 10, y + 10, x + 16, y + 15);
    line(colours.cross, 2, x + 10, y + 15, x + 16, y + 10);
    Gdiplus::Pen dark(colours.box, 1), mid(colours.boxInner, 1);
    // Both boxes start at the same corner, and the inner one is a unit smaller. Drawn second, it
    // covers the left and top edges and leaves the dark colour showing at the right and bottom.
    m_graphics->DrawRectangle(&dark, Gdiplus::RectF{x + 6.5f, y + 6.5f, 15, 15});
    m_graphics->DrawRectangle(&mid, Gdiplus::RectF{x + 6.5f, y + 6.5f, 14, 14});
}

// ---- pictures ----

bool SurfaceImpl::DrawImage(const OptRect& target, const ImageImplBase* imageBase, bool highQuality)
{
    const ImageImpl* image = AsImpl(imageBase);
    // Masks are sent off before the test for a GDI+ image because they are painted from their
    // alpha plane.
    if (const auto* mask = dynamic_cast<const MaskImageImpl*>(image); mask && mask->GetMask())
        return DrawMask(target, *mask, highQuality, 1.0f);
    if (!m_graphics || !image || !image->GetImage()) return false;
    MatrixParts p;
    // The parts are read before removeScale, and their translation is used for the destination
    // below.
    if (!worldParts(*m_graphics, p)) return false;
    const Gdiplus::GraphicsState state = m_graphics->Save();
    removeScale();
    SetAntialias(false);
    SetHighQualityInterpolation(highQuality);
    if (m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None) != Status::Ok) {
        m_graphics->Restore(state);
        return false;
    }
    // The target is given in device pixels, so the translation that remains in the transform is
    // taken off first: a target at x = 100 with a translation of 30 is drawn at 70 and lands on
    // 100 when the world is not turned.
    const Gdiplus::Rect dest{RoundToInt(double(target.x) - p.tx), RoundToInt(double(target.y) - p.ty),
                             target.width, target.height};
    const bool ok = drawImageRect(image->GetImage(), dest, true);
    m_graphics->Restore(state);
    return ok;
}

bool SurfaceImpl::DrawImage(const Point& point, const ImageImplBase* imageBase, float alpha)
{
    const ImageImpl* image = AsImpl(imageBase);
    // NaN is caught first because std::clamp would hand it back unchanged. An alpha of 1.7 becomes
    // 1 and NaN draws fully transparent.
    alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    if (const auto* mask = dynamic_cast<const MaskImageImpl*>(image); mask && mask->GetMask())
        return DrawMask(OptRect{1, point.x, point.y, LONG(mask->GetWidth()), LONG(mask->GetHeight())}, *mask,
                        false, alpha);
    if (!m_graphics || !image || !image->GetImage()) return false;
    MatrixParts p;
    if (!worldParts(*m_graphics, p)) return false;
    const Gdiplus::GraphicsState state = m_graphics->Save();
    removeScale();
    SetAntialias(false);
    m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::NearestNeighbor);
    m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None);
    const INT w = INT(image->GetWidth()), h = INT(image->GetHeight());
    const Gdiplus::Rect dest{RoundToInt(double(point.x) - p.tx), RoundToInt(double(point.y) - p.ty), w, h};
    Status s;
    // The exact comparison is reliable for values of 1 and above, since clamping yields precisely
    // 1; opaque pictures then skip the colour matrix.
    if (alpha == 1.0f) {
        s = m_graphics->DrawImage(image->GetImage(), dest);
        if (s == Status::SystemError) s = m_graphics->DrawImage(image->GetImage(), dest);
    } else {
        Gdiplus::ImageAttributes attributes;
        Gdiplus::ColorMatrix cm{};
        for (int i = 0; i < 5; ++i)
            cm.m[i][i] = 1;
        // The matrix is the identity except for the alpha term, so colours stay and source alpha
        // is multiplied: with alpha 0.5 a pixel of 200 is drawn at 100.
        cm.m[3][3] = alpha;
        attributes.SetColorMatrix(&cm, Gdiplus::ColorMatrixFlags::Default, Gdiplus::ColorAdjustType::Bitmap);
        s = m_graphics->DrawImage(image->GetImage(), dest, 0, 0, w, h, Gdiplus::Unit::Pixel, &attributes);
        if (s == Status::SystemError)
            s = m_graphics->DrawImage(image->GetImage(), dest, 0, 0, w, h, Gdiplus::Unit::Pixel, &attributes);
    }
    m_graphics->Restore(state);
    return s == Status::Ok;
}

bool SurfaceImpl::DrawMask(const OptRect& target, const MaskImageImpl& mask, bool highQuality, float alpha)
{
    // Callers pass an alpha already limited to 0 to 1; this method does not check it again.
    const AlphaPlane* plane = mask.GetMask();
    if (!m_graphics || !plane) return false;
    MatrixParts p;
    if (!worldParts(*m_graphics, p)) return false;
    const Gdiplus::GraphicsState state = m_graphics->Save();
    // As with ordinary pictures, the target's size counts in device pixels, so the scale has to go
    // before the mask is placed.
    removeScale();
    SetAntialias(false);
    SetHighQualityInterpolation(highQuality);
    m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None);
    const Gdiplus::RectF dest{float(RoundToInt(double(target.x) - p.tx)),
                              float(RoundToInt(double(target.y) - p.ty)), float(target.width),
                              float(target.height)};
    // Alpha fills the top byte: 0.5 gives 127.5, rounded to 128, or 0x80. The mask's colour is
    // merged with OR, so its own top byte must be zero for this alpha to hold.
    const Gdiplus::ARGB color = Gdiplus::ARGB(std::lround(alpha * 255.0f)) << 24 | mask.GetColor();
    const Status s = m_graphics->FillAlphaMask(color, plane->bytes.data(), plane->width, plane->height,
                                               plane->stride, dest, mask.GetIdentity(), &mask.PdfPicture());
    m_graphics->Restore(state);
    return s == Status::Ok;
}

bool SurfaceImpl::DrawImageRotated(const Point& centre, const ImageImplBase* imageBase, float angle)
{
    const ImageImpl* image = AsImpl(imageBase);
    if (!m_graphics || !image || !image->GetImage()) return false;
    const Gdiplus::GraphicsState state = m_graphics->Save();
    Gdiplus::Matrix m;
    // The order counts: the picture is turned about the origin and then moved to the centre.
    // Moving first would swing it around the origin instead.
    m.Rotate(angle);
    m.Translate(float(centre.x), float(centre.y), Gdiplus::MatrixOrder::Append);
    // This replaces the world transform instead of adding to it, so the centre is in device
    // pixels, whatever scale or translation the surface has.
    m_graphics->SetTransform(&m);
    SetAntialias(false);
    SetHighQualityInterpolation(true);
    if (m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None) != Status::Ok) {
        m_graphics->Restore(state);
        return false;
    }
    const INT w = INT(image->GetWidth()), h = INT(image->GetHeight());
    // The picture is laid around the origin so that it turns about its own middle: a width of 40
    // spans -20 to 20.
    const bool ok = drawImageRect(image->GetImage(),
                                  Gdiplus::Rect{RoundToInt(-w / 2.0), RoundToInt(-h / 2.0), w, h}, true);
    m_graphics->Restore(state);
    return ok;
}

bool SurfaceImpl::DrawImageFrame(const OptRect& rectIn, const ImageImplBase* topLeft,
                                 const ImageImplBase* topRight, const ImageImplBase* bottomRight,
                                 const ImageImplBase* bottomLeft, const ImageImplBase* left,
                                 const ImageImplBase* top, const ImageImplBase* right,
                                 const ImageImplBase* bottom)
{
    // The order is fixed: 0 to 3 are the corners clockwise from the top left, 4 to 7 the left,
    // top, right and bottom edges. The index arithmetic below depends on it.
    const ImageImpl* parts[8] = {AsImpl(topLeft), AsImpl(topRight), AsImpl(bottomRight), AsImpl(bottomLeft),
                                 AsImpl(left),    AsImpl(top),      AsImpl(right),       AsImpl(bottom)};
    if (!m_graphics) return false;
    // All eight parts are checked before anything is drawn, so a missing one leaves the surface
    // untouched.
    for (const ImageImpl* part : parts)
        if (!part || !part->IsValid()) return false;
    const OptRect r = rectIn.Normalized();
    const INT x = r.x, y = r.y, w = r.width, h = r.height;
    const Gdiplus::GraphicsState state = m_graphics->Save();
    // The frame is placed in device pixels, without the surface's transform, so its pieces meet
    // exactly.
    m_graphics->ResetTransform();
    SetAntialias(false);
    m_graphics->SetInterpolationMode(Gdiplus::InterpolationMode::NearestNeighbor);
    if (m_graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetMode::None) != Status::Ok) {
        m_graphics->Restore(state);
        return false;
    }
    auto width = [](const ImageImpl* i) { return INT(i->GetWidth()); };
    auto height = [](const ImageImpl* i) { return INT(i->GetHeight()); };
    // The corners lie outside the rectangle and touch it only at its corner points: with x = 100
    // and a picture 8 wide, the left ones cover 92 to 100.
    const Gdiplus::Rect corners[4] = {
        {x - width(parts[0]), y - height(parts[0]), width(parts[0]), height(parts[0])},
        {x + w, y - height(parts[1]), width(parts[1]), height(parts[1])},
        {x + w, y + h, width(parts[2]), height(parts[2])},
        {x - width(parts[3]), y + h, width(parts[3]), height(parts[3])},
    };
    for (int i = 0; i < 4; ++i)
        if (m_graphics->DrawImage(parts[i]->GetImage(), corners[i]) != Status::Ok) {
            // Restoring puts back the drawing state only; pieces already painted stay on the
            // surface.
            m_graphics->Restore(state);
            return false;
        }
    // Each strip has its picture's own thickness and the full length of the rectangle's side, and
    // is filled by repeating that picture.
    const Gdiplus::Rect strips[4] = {
        {x - width(parts[4]), y, width(parts[4]), h},
        {x, y - height(parts[5]), w, height(parts[5])},
        {x + w, y, width(parts[6]), h},
        {x, y + h, w, height(parts[7])},
    };
    for (int i = 0; i < 4; ++i) {
        Gdiplus::TextureBrush brush(parts[4 + i]->GetImage(), Gdiplus::WrapMode::Tile);
        if (brush.GetLastStatus() != Status::Ok ||
            brush.TranslateTransform(float(strips[i].X), float(strips[i].Y)) != Status::Ok ||
            m_graphics->FillRectangle(&brush, strips[i]) != Status::Ok) {
            m_graphics->Restore(state);
            return false;
        }
    }
    m_graphics->Restore(state);
    return true;
}

// ---- transform, clip and quality ----

void SurfaceImpl::TranslateTransform(float dx, float dy)
{
    // GDI+ prepends the move by default, so it is measured in current world units: under a scale
    // of 2, a dx of 10 shifts the drawing by 20 pixels.
    if (m_graphics) m_graphics->TranslateTransform(dx, dy);
}

// Zero (and NaN) factors stay zero; negative ones mirror.
void SurfaceImpl::ScaleTransform(float sx, float sy)
{
    if (!m_graphics) return;
    if (std::isnan(sx)) sx = 0;
    if (std::isnan(sy)) sy = 0;
    m_graphics->ScaleTransform(sx, sy);
}

Matrix3 SurfaceImpl::GetTransform() const
{
    if (!m_graphics) return Matrix3();
    Gdiplus::Matrix m;
    // The status is not looked at, unlike in worldParts, which is the one to use when a failure
    // must be noticed.
    m_graphics->GetTransform(&m);
    return FromGdiplusMatrix(m);
}

void SurfaceImpl::SetTransform(const Matrix3& matrix)
{
    if (!m_graphics) return;
    const Gdiplus::Matrix m = ToGdiplusMatrix(matrix);
    m_graphics->SetTransform(&m);
}

void SurfaceImpl::ResetTransform()
{
    if (m_graphics) m_graphics->ResetTransform();
}

void SurfaceImpl::SetClip(const PathImplBase* pathBase)
{
    const PathImpl* path = downcast<PathImpl>(pathBase);
    // Replace discards the earlier clip instead of narrowing it. A null path leaves the clip as it
    // is; ResetClip is the way to remove it.
    if (m_graphics && path && path->GetPath())
        m_graphics->SetClip(path->GetPath(), Gdiplus::CombineMode::Replace);
}

// A clip whose bounds cannot be had gives the invalid rectangle, not zeros
// that pass for a valid one.
OptRect SurfaceImpl::GetClipBounds() const
{
    if (!m_graphics) return OptRect{};
    Gdiplus::Rect r;
    if (m_graphics->GetClipBounds(&r) != Status::Ok) return OptRect{};
    return OptRect{1, r.X, r.Y, r.Width, r.Height};
}

void SurfaceImpl::ResetClip()
{
    if (m_graphics) m_graphics->ResetClip();
}

void SurfaceImpl::SetAntialias(bool on)
{
    // Off selects HighSpeed, which draws edges without smoothing; the picture methods choose it
    // after saving the state.
    if (m_graphics)
        m_graphics->SetSmoothingMode(on ? Gdiplus::SmoothingMode::HighQuality
                                        : Gdiplus::SmoothingMode::HighSpeed);
}

void SurfaceImpl::SetDraftEdges(bool on)
{
    if (m_graphics) Gdiplus::SetDraftEdges(*m_graphics, on);
}

void SurfaceImpl::SetHighQualityInterpolation(bool on)
{
    if (m_graphics)
        m_graphics->SetInterpolationMode(on ? Gdiplus::InterpolationMode::HighQualityBicubic
                                            : Gdiplus::InterpolationMode::NearestNeighbor);
}

ImageImplBase* SurfaceImpl::DetachImage()
{
    // From here on the surface has no Graphics: methods that test for one do nothing or report
    // failure.
    m_graphics.reset(); // finishes drawing into the bitmap
    // The caller becomes the owner of the bitmap and must delete it. The result is null for a
    // surface that has none, and a second call also gives null.
    return m_image.release();
}

bool SurfaceImpl::IsValid() const
{
    // Tells whether the surface holds a usable bitmap, not whether it can draw: one made for a
    // window or a device context answers false even with a working Graphics.
    return m_image && m_image->IsValid();
}

HDC SurfaceImpl::GetDC()
{
    if (!m_graphics) return nullptr;
    // The handle belongs to the Graphics and has to go back through ReleaseDC of this class before
    // drawing goes on.
    HDC dc = m_graphics->GetHDC();
    // The device context handed out draws for the same window as the
    // surface (WindowFromDC finds the view a drawing is for).
    if (HWND window = m_window ? m_window : WindowFromDC(m_dc)) QelSetDeviceContextWindow(dc, window);
    return dc;
}

void SurfaceImpl::ReleaseDC(HDC dc)
{
    if (m_graphics) m_graphics->ReleaseHDC(dc);
}

// ---- restorer ----

SurfaceRestorerImpl::SurfaceRestorerImpl(SurfaceImplBase* surface)
    : m_surface(dynamic_cast<SurfaceImpl*>(surface))
{
    // A null surface is accepted and makes the restorer do nothing; only a surface of another
    // implementation throws.
    if (surface && !m_surface) throw std::bad_cast();
    if (m_surface && m_surface->GetGraphics()) m_state = m_surface->GetGraphics()->Save();
}

SurfaceRestorerImpl::~SurfaceRestorerImpl()
{
    // The Graphics is tested again because DetachImage may have dropped it in between. Nested
    // restorers must end in reverse order, as scopes ensure, since restoring an outer state in
    // GDI+ discards those saved after it.
    if (m_surface && m_surface->GetGraphics()) m_surface->GetGraphics()->Restore(m_state);
}

} // namespace Qel::Shape::Render::GdiplusImpl
