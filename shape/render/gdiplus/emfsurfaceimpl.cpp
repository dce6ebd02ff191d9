// The metafile-recording surface of emfsurfaceimpl.h.
#include "shape/render/gdiplus/emfsurfaceimpl.h"

#include "foundation/string/qelstring.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/metafile.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

using Gdiplus::Status;

// Logical units of the metafile to a world unit: coordinates are integers,
// and a sixteenth of a pixel keeps curves and thin lines as drawn.
constexpr float kUnits = 16.0f;
// The largest picture made for one drawing that records cannot say; a
// larger area is drawn coarser and stretched.
constexpr double kMaxRasterPixels = 4096.0 * 4096.0;
// Where nothing bounds the surface, its clip is this square.
constexpr int32_t kUnbounded = 1 << 22;

// Gives null both for a null object and for one of another class, so the drawing methods can
// report failure with a single test.
template <class T, class B>
const T* emfDowncast(const B* object)
{
    return dynamic_cast<const T*>(object);
}

// Records hold colours as 0x00BBGGRR without alpha: 0xFF102030 becomes 0x00302010.
uint32_t colorRef(Gdiplus::ARGB c)
{
    return uint32_t(Gdiplus::RedOf(c)) | uint32_t(Gdiplus::GreenOf(c)) << 8 |
           uint32_t(Gdiplus::BlueOf(c)) << 16;
}

// The colour of a brush that records can fill with: solid and opaque.
bool solidOpaque(const Gdiplus::Brush* brush, Gdiplus::ARGB& color)
{
    // color is also written for a solid brush that is translucent, so callers must go by the
    // result and not by the colour.
    if (!brush || brush->GetType() != Gdiplus::BrushType::SolidColor) return false;
    color = static_cast<const Gdiplus::SolidBrush*>(brush)->GetColor();
    return Gdiplus::AlphaOf(color) == 0xFF;
}

// 2.5 becomes 40. The clamp to 2^30, about 67 million world units, keeps the result within 32
// bits.
int32_t toLogical(float v)
{
    const double s = double(v) * kUnits;
    return int32_t(std::clamp(std::lround(s), -(1L << 30), 1L << 30));
}

} // namespace

EmfSurfaceImpl::EmfSurfaceImpl(const CQelStringW& path) : m_path(path) {}

// The file is written here, so the recording and the frame must be complete before the surface
// goes. A surface without a path writes nothing; its owner takes the bytes from Finish, as
// ImageAsEmf does. A failed write is dropped, as a destructor has no way to return it.
EmfSurfaceImpl::~EmfSurfaceImpl()
{
    if (m_path.IsEmpty()) return;
    const std::vector<BYTE> bytes = Finish();
    const std::string target =
        QelUtf16ToUtf8(QelPathToAbsolute(std::u16string(m_path.GetString(), size_t(m_path.GetLength()))));
    if (!target.empty()) (void)QelWriteFileAtomic(target, bytes.data(), bytes.size());
}

// The frame is not recorded at this point. Finish reads it for the header and GetClipBounds uses
// it when no clip is set.
void EmfSurfaceImpl::SetFrame(const OptRectF& frame)
{
    m_frame = frame;
}

std::vector<BYTE> EmfSurfaceImpl::Finish() const
{
    // The negated tests also send a NaN size down the path without a frame.
    if (!m_frame.valid || !(m_frame.width > 0) || !(m_frame.height > 0)) return m_writer.Finish();
    using Gdiplus::EmfWriter;
    const Gdiplus::EmfBounds frame{EmfWriter::PixelsTo01mm(m_frame.x), EmfWriter::PixelsTo01mm(m_frame.y),
                                   EmfWriter::PixelsTo01mm(double(m_frame.x) + m_frame.width),
                                   EmfWriter::PixelsTo01mm(double(m_frame.y) + m_frame.height)};
    // These bounds include their last pixel, hence the -1: x 0 with width 100 gives 0 to 99.
    // Adding in double avoids float rounding at large offsets.
    const Gdiplus::EmfBounds bounds{int32_t(std::floor(m_frame.x)), int32_t(std::floor(m_frame.y)),
                                    int32_t(std::ceil(double(m_frame.x) + m_frame.width)) - 1,
                                    int32_t(std::ceil(double(m_frame.y) + m_frame.height)) - 1};
    return m_writer.Finish(frame, bounds);
}

// ---- state ----

void EmfSurfaceImpl::emitTransform()
{
    // Transform changes only set the flag, and the record is written when something is about to be
    // drawn. Each method that records coordinates must therefore come through here first.
    if (!m_transformDirty) return;
    float e[6];
    m_state.transform.GetElements(e);
    // Recorded coordinates are 16 times too large, so the four scaling elements are divided by 16,
    // while the offsets are already in device pixels. With scale 2 and offset 10, x 2.5 is
    // recorded as 40 and lands on 40 * 2 / 16 + 10 = 15.
    m_writer.SetWorldTransform(
        Gdiplus::EmfTransform{e[0] / kUnits, e[1] / kUnits, e[2] / kUnits, e[3] / kUnits, e[4], e[5]});
    m_transformDirty = false;
}

void EmfSurfaceImpl::TranslateTransform(float dx, float dy)
{
    // Translate and Scale prepend by default, so they act in the current world coordinates and not
    // in device pixels.
    m_state.transform.Translate(dx, dy);
    m_transformDirty = true;
}

void EmfSurfaceImpl::ScaleTransform(float sx, float sy)
{
    m_state.transform.Scale(sx, sy);
    m_transformDirty = true;
}

Matrix3 EmfSurfaceImpl::GetTransform() const
{
    return FromGdiplusMatrix(m_state.transform);
}

void EmfSurfaceImpl::SetTransform(const Matrix3& matrix)
{
    const Gdiplus::Matrix m = ToGdiplusMatrix(matrix);
    // A matrix with an infinite or NaN element is ignored and the previous transform stays in
    // force.
    if (!m.IsFinite()) return;
    m_state.transform = m;
    m_transformDirty = true;
}

void EmfSurfaceImpl::ResetTransform()
{
    m_state.transform.Reset();
    m_transformDirty = true;
}

// Replaces the clip instead of intersecting with it. The clip is kept twice: as a record for
// playback, and as a path in device pixels for GetClipBounds and deviceBounds. An unusable path
// leaves the old clip in place.
void EmfSurfaceImpl::SetClip(const PathImplBase* pathBase)
{
    const PathImpl* path = emfDowncast<PathImpl>(pathBase);
    if (!path || !path->GetPath()) return;
    std::shared_ptr<Gdiplus::GraphicsPath> device(path->GetPath()->Clone());
    if (!device) return;
    // Fixing the copy in device pixels keeps the clip where it is when the transform changes
    // later.
    device->Transform(&m_state.transform);
    // A new object is stored and the old one is not altered, because states in m_saved may share
    // it.
    m_state.clip = device;
    // The transform and the fill mode must be recorded before the path: the first places its
    // points, the second decides which parts lie inside the clip.
    emitTransform();
    m_writer.SetPolyFillMode(path->GetPath()->GetFillMode() == Gdiplus::FillMode::Winding
                                 ? Gdiplus::EmfWriter::kWinding
                                 : Gdiplus::EmfWriter::kAlternate);
    emitPath(*path->GetPath());
    m_writer.SelectClipPath(Gdiplus::EmfWriter::kRgnCopy);
}

void EmfSurfaceImpl::ResetClip()
{
    m_state.clip.reset();
    m_writer.ResetClip();
}

// Answers in world coordinates. The clip path comes first, then the frame; with neither, a fixed
// large square is returned as it is, without regard to the transform.
OptRect EmfSurfaceImpl::GetClipBounds() const
{
    Gdiplus::RectF device{float(-kUnbounded), float(-kUnbounded), float(2 * kUnbounded),
                          float(2 * kUnbounded)};
    if (m_state.clip)
        m_state.clip->GetBounds(&device);
    else if (m_frame.valid)
        device = Gdiplus::RectF{m_frame.x, m_frame.y, m_frame.width, m_frame.height};
    else
        return OptRect{1, -kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded};
    Gdiplus::Matrix inverse = m_state.transform;
    // A transform that flattens everything, such as a scale of 0, has no inverse, so an empty
    // rectangle is returned.
    if (inverse.Invert() != Status::Ok) return OptRect{};
    Gdiplus::GraphicsPath box;
    box.AddRectangle(device);
    Gdiplus::RectF world;
    // The bounds of the back-mapped corners are taken, so under a rotation the result is larger
    // than the clip itself.
    if (box.GetBounds(&world, &inverse) != Status::Ok) return OptRect{};
    // Rounds outwards so that nothing visible is cut: 0.4 to 9.6 becomes 0 to 10.
    const int32_t x = int32_t(std::floor(world.X)), y = int32_t(std::floor(world.Y));
    return OptRect{1, x, y, int32_t(std::ceil(world.X + world.Width)) - x,
                   int32_t(std::ceil(world.Y + world.Height)) - y};
}

// The own stack and the one in the recording must stay in step, so each push here is matched by a
// SaveDC record.
void EmfSurfaceImpl::SaveState()
{
    m_saved.push_back(m_state);
    m_writer.SaveDC();
}

void EmfSurfaceImpl::RestoreState()
{
    // A restore without a save writes no record either, which keeps the two stacks equal.
    if (m_saved.empty()) return;
    m_state = m_saved.back();
    m_saved.pop_back();
    m_writer.RestoreDC();
    // RestoreDC brings back the transform as recorded at SaveDC. That can be older than the one in
    // m_state if a change was still waiting to be written, so it is recorded again before the next
    // drawing.
    m_transformDirty = true;
}

// ---- helpers ----

bool EmfSurfaceImpl::deviceBounds(const Gdiplus::GraphicsPath& path, const Gdiplus::Pen* pen,
                                  Gdiplus::RectF& out) const
{
    // Finds the device area a drawing can touch: its bounds, with the pen's width if there is one,
    // one pixel more on each side, cut to the clip's bounds. False means that there is nothing to
    // draw or the area is not finite; the drawing methods return success in that case.
    Gdiplus::RectF r;
    if (path.GetPointCount() == 0 || path.GetBounds(&r, &m_state.transform, pen) != Status::Ok) return false;
    r = Gdiplus::RectF{r.X - 1, r.Y - 1, r.Width + 2, r.Height + 2};
    if (m_state.clip) {
        Gdiplus::RectF c;
        if (m_state.clip->GetBounds(&c) == Status::Ok) {
            const float l = std::max(r.X, c.X), t = std::max(r.Y, c.Y);
            const float rt = std::min(r.X + r.Width, c.X + c.Width),
                        b = std::min(r.Y + r.Height, c.Y + c.Height);
            // Written as negated tests so that NaN edges count as an empty area too.
            if (!(rt > l) || !(b > t)) return false;
            r = Gdiplus::RectF{l, t, rt - l, b - t};
        }
    }
    out = r;
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

// The right and bottom edges are inclusive: x 10 with width 5 gives 10 to 14. Clamping comes
// before the conversion because casting an out-of-range double to int32_t is undefined.
Gdiplus::EmfBounds EmfSurfaceImpl::toBounds(const Gdiplus::RectF& r) const
{
    const auto clampInt = [](double v) { return int32_t(std::clamp(v, -2e9, 2e9)); };
    return Gdiplus::EmfBounds{clampInt(std::floor(r.X)), clampInt(std::floor(r.Y)),
                              clampInt(std::ceil(double(r.X) + r.Width)) - 1,
                              clampInt(std::ceil(double(r.Y) + r.Height)) - 1};
}

// Records just the outline. The caller must already have recorded the transform, the fill mode and
// the selected brush or pen that apply to it. Points and types stay paired one to one.
void EmfSurfaceImpl::emitPath(const Gdiplus::GraphicsPath& path)
{
    std::vector<Gdiplus::Point> points;
    points.reserve(path.Points().size());
    for (const Gdiplus::PointF& p : path.Points())
        points.push_back(Gdiplus::Point{toLogical(p.X), toLogical(p.Y)});
    m_writer.Path(points, path.Types());
}

// dest is in the coordinates of the transform in force, device in pixels. The bitmap is locked
// before anything is recorded, so a failed lock adds no record.
void EmfSurfaceImpl::emitBitmap(const Gdiplus::RectF& dest, Gdiplus::Bitmap& bitmap,
                                const Gdiplus::RectF& device)
{
    const INT w = INT(bitmap.GetWidth()), h = INT(bitmap.GetHeight());
    if (w <= 0 || h <= 0) return;
    Gdiplus::BitmapData data;
    const Gdiplus::Rect all{0, 0, w, h};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) != Status::Ok)
        return;
    // Rows are packed one by one because the bitmap's stride may be wider than a row or negative.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (INT row = 0; row < h; ++row)
        std::memcpy(pixels.data() + size_t(row) * size_t(w),
                    static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(row) * data.Stride, size_t(w) * 4);
    bitmap.UnlockBits(&data);
    // Does nothing when rasterize is the caller, which has set its own transform and cleared the
    // flag.
    emitTransform();
    m_writer.DrawBitmap(toLogical(dest.X), toLogical(dest.Y), toLogical(dest.Width), toLogical(dest.Height),
                        pixels.data(), w, h, toBounds(device));
}

// The way out for whatever records cannot express: draw runs on an ordinary bitmap surface set up
// with this surface's transform, antialiasing and interpolation, and the resulting picture is
// recorded. The callback can therefore use the same world coordinates and arguments as the
// original call.
bool EmfSurfaceImpl::rasterize(const Gdiplus::RectF& device, const std::function<bool(SurfaceImpl&)>& draw)
{
    // Starting on a multiple of 8 pixels keeps hatches in the phase they
    // have on the device.
    const double x0 = std::floor(device.X / 8) * 8, y0 = std::floor(device.Y / 8) * 8;
    const double x1 = std::ceil(double(device.X) + device.Width),
                 y1 = std::ceil(double(device.Y) + device.Height);
    const double w = x1 - x0, h = y1 - y0;
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w * h)) return true; // nothing shows
    // An area of 8192 x 8192 has four times the allowed pixels, so scale is 0.5 and the bitmap
    // 4096 x 4096; the record stretches it back.
    const double scale = w * h > kMaxRasterPixels ? std::sqrt(kMaxRasterPixels / (w * h)) : 1.0;
    const int bw = std::max(1, int(std::ceil(w * scale))), bh = std::max(1, int(std::ceil(h * scale)));
    std::unique_ptr<SurfaceImpl> surface(SurfaceImpl::ForBitmap(SizeI{bw, bh}));
    if (!surface || !surface->GetGraphics()) return false;
    Gdiplus::Matrix m = m_state.transform;
    // Both steps are appended so that they act on device pixels after the world transform: first
    // the area's corner moves to 0, then the area shrinks to the bitmap.
    m.Translate(float(-x0), float(-y0), Gdiplus::MatrixOrder::Append);
    // Uses bw / w and not scale, since bw was rounded up and the drawing has to fill the bitmap
    // exactly.
    m.Scale(float(bw / w), float(bh / h), Gdiplus::MatrixOrder::Append);
    surface->SetTransform(FromGdiplusMatrix(m));
    surface->SetAntialias(m_state.antialias);
    surface->SetHighQualityInterpolation(m_state.highQuality);
    const bool ok = draw(*surface);
    // The image is detached before its surface is destroyed, and from here on it belongs to this
    // function.
    std::unique_ptr<ImageImplBase> image(surface->DetachImage());
    surface.reset();
    ImageImpl* impl = image ? AsImpl(image.get()) : nullptr;
    auto* bitmap = impl ? dynamic_cast<Gdiplus::Bitmap*>(impl->GetImage()) : nullptr;
    if (!bitmap) return false;
    // The picture lies in device pixels: the world transform is left out.
    m_writer.SetWorldTransform(Gdiplus::EmfTransform{1 / kUnits, 0, 0, 1 / kUnits, 0, 0});
    // The flag is cleared so that emitTransform inside emitBitmap does not write the world
    // transform over the one just recorded. It is set again afterwards, so the next drawing gets
    // its own transform back.
    m_transformDirty = false;
    const Gdiplus::RectF dest{float(x0), float(y0), float(w), float(h)};
    emitBitmap(dest, *bitmap, dest);
    m_transformDirty = true;
    // The picture is recorded even if draw failed part of the way; the result passes that failure
    // on.
    return ok;
}

// All rectangle and path fills end here. An opaque solid brush becomes path records, and other
// brushes go through rasterize.
bool EmfSurfaceImpl::fillVector(const Gdiplus::GraphicsPath& path, const BrushImplBase* brushBase)
{
    const BrushImpl* brush = emfDowncast<BrushImpl>(brushBase);
    if (!brush || !brush->GetBrush()) return false;
    Gdiplus::RectF device;
    // Nothing visible counts as success, not as an error.
    if (!deviceBounds(path, nullptr, device)) return true;
    Gdiplus::ARGB color = 0;
    if (!solidOpaque(brush->GetBrush(), color))
        return rasterize(device, [&](SurfaceImpl& s) {
            // PathImpl takes ownership of the path it is given, so it gets a clone.
            PathImpl copy(std::unique_ptr<Gdiplus::GraphicsPath>(path.Clone()));
            return s.FillPath(&copy, brushBase);
        });
    emitTransform();
    m_writer.SetPolyFillMode(path.GetFillMode() == Gdiplus::FillMode::Winding
                                 ? Gdiplus::EmfWriter::kWinding
                                 : Gdiplus::EmfWriter::kAlternate);
    const uint32_t object = m_writer.CreateSolidBrush(colorRef(color));
    m_writer.SelectObject(object);
    emitPath(path);
    m_writer.FillPath(toBounds(device));
    // An object cannot be deleted while it is selected, so a stock brush takes its place first.
    m_writer.SelectObject(Gdiplus::EmfWriter::kNullBrush);
    m_writer.DeleteObject(object);
    return true;
}

// Rectangle and path outlines end here. A recorded pen knows one colour, one cap for both ends and
// a solid centred line; a pen that asks for more goes through rasterize.
bool EmfSurfaceImpl::strokeVector(const Gdiplus::GraphicsPath& path, const PenImpl& penImpl)
{
    const Gdiplus::Pen* pen = penImpl.GetPen();
    if (!pen) return false;
    Gdiplus::RectF device;
    if (!deviceBounds(path, pen, device)) return true;
    Gdiplus::ARGB color = pen->GetColor();
    const Gdiplus::Brush* fill = pen->GetBrush();
    // When the pen has a brush, solidOpaque replaces the pen's own colour with that of the brush.
    const bool colourOk = fill ? solidOpaque(fill, color) : Gdiplus::AlphaOf(color) == 0xFF;
    const Gdiplus::LineCap start = pen->GetStartCap(), endCap = pen->GetEndCap();
    // One style field covers both ends, so differing caps or shapes such as arrows cannot be
    // recorded.
    const bool plainCap =
        start == endCap && (start == Gdiplus::LineCap::Flat || start == Gdiplus::LineCap::Square ||
                            start == Gdiplus::LineCap::Round);
    const float width = pen->GetWidth();
    // One line across the whole width (a compound array of 0 and 1 says no more).
    bool single = pen->GetCompoundArrayCount() == 0;
    if (pen->GetCompoundArrayCount() == 2) {
        float parts[2] = {};
        single = pen->GetCompoundArray(parts, 2) == Status::Ok && parts[0] == 0 && parts[1] == 1;
    }
    if (!colourOk || !plainCap || pen->GetDashStyle() != Gdiplus::DashStyle::Solid || !single ||
        pen->GetAlignment() != Gdiplus::PenAlignment::Center || !(width > 0) || !std::isfinite(width))
        return rasterize(device, [&](SurfaceImpl& s) {
            PathImpl copy(std::unique_ptr<Gdiplus::GraphicsPath>(path.Clone()));
            // DrawPath takes a pen that is not const, while this method promises not to change it.
            return s.DrawPath(&copy, const_cast<PenImpl*>(&penImpl));
        });
    using W = Gdiplus::EmfWriter;
    // A geometric pen measures its width in logical units, so the width passes through toLogical
    // and scales with the transform as the points do.
    uint32_t style = W::kPsGeometric | W::kPsSolid;
    style |= start == Gdiplus::LineCap::Flat     ? W::kPsEndCapFlat
             : start == Gdiplus::LineCap::Square ? W::kPsEndCapSquare
                                                 : W::kPsEndCapRound;
    switch (pen->GetLineJoin()) {
    case Gdiplus::LineJoin::Bevel:
        style |= W::kPsJoinBevel;
        break;
    case Gdiplus::LineJoin::Round:
        style |= W::kPsJoinRound;
        break;
    // Any other join, including a clipped miter, is recorded as a plain miter.
    default:
        style |= W::kPsJoinMiter;
        break;
    }
    emitTransform();
    // The miter limit belongs to the drawing state and not to the pen, so it has to be set before
    // the stroke.
    m_writer.SetMiterLimit(pen->GetMiterLimit());
    // Width 0.02 rounds to 0 logical units and is raised to 1 here.
    const uint32_t object =
        m_writer.CreatePen(style, uint32_t(std::max(1, toLogical(width))), colorRef(color));
    m_writer.SelectObject(object);
    emitPath(path);
    m_writer.StrokePath(toBounds(device));
    // As with the brush, the pen must be deselected before it can be deleted.
    m_writer.SelectObject(W::kNullPen);
    m_writer.DeleteObject(object);
    return true;
}

// ---- drawing ----

bool EmfSurfaceImpl::FillRect(const OptRectF& rect, const BrushImplBase* brush)
{
    Gdiplus::GraphicsPath path;
    path.AddRectangle(Gdiplus::RectF{rect.x, rect.y, rect.width, rect.height});
    return fillVector(path, brush);
}

bool EmfSurfaceImpl::FillRect(const OptRect& rect, const BrushImplBase* brush)
{
    return FillRect(OptRectF{1, float(rect.x), float(rect.y), float(rect.width), float(rect.height)}, brush);
}

bool EmfSurfaceImpl::FillPath(const PathImplBase* pathBase, const BrushImplBase* brush)
{
    const PathImpl* path = emfDowncast<PathImpl>(pathBase);
    if (!path || !path->GetPath()) return false;
    return fillVector(*path->GetPath(), brush);
}

bool EmfSurfaceImpl::DrawRect(const OptRectF& rect, PenImplBase* penBase)
{
    const PenImpl* pen = emfDowncast<PenImpl>(penBase);
    if (!pen) return false;
    Gdiplus::GraphicsPath path;
    path.AddRectangle(Gdiplus::RectF{rect.x, rect.y, rect.width, rect.height});
    return strokeVector(path, *pen);
}

bool EmfSurfaceImpl::DrawRect(const OptRect& rect, PenImplBase* pen)
{
    return DrawRect(OptRectF{1, float(rect.x), float(rect.y), float(rect.width), float(rect.height)}, pen);
}

bool EmfSurfaceImpl::DrawPath(const PathImplBase* pathBase, PenImplBase* penBase)
{
    const PathImpl* path = emfDowncast<PathImpl>(pathBase);
    const PenImpl* pen = emfDowncast<PenImpl>(penBase);
    if (!path || !path->GetPath() || !pen) return false;
    return strokeVector(*path->GetPath(), *pen);
}

// Measures on a throwaway 1 x 1 surface under the current transform; nothing is recorded. If that
// surface cannot be made, bounds is left as it was.
void EmfSurfaceImpl::MeasureString(const WCHAR* text, int length, const FontImplBase* font,
                                   const PointF& origin, const StringFormatImplBase* format, OptRectF& bounds)
{
    std::unique_ptr<SurfaceImpl> scratch(SurfaceImpl::ForBitmap(SizeI{1, 1}));
    if (!scratch) return;
    scratch->SetTransform(FromGdiplusMatrix(m_state.transform));
    scratch->MeasureString(text, length, font, origin, format, bounds);
}

bool EmfSurfaceImpl::DrawString(const WCHAR* text, int length, const FontImplBase* fontBase,
                                const PointF& origin, const BrushImplBase* brushBase,
                                const StringFormatImplBase* formatBase)
{
    const FontImpl* font = emfDowncast<FontImpl>(fontBase);
    const BrushImpl* brush = emfDowncast<BrushImpl>(brushBase);
    const StringFormatImpl* format = emfDowncast<StringFormatImpl>(formatBase);
    if (!text || length < 0 || !font || !font->GetFont() || !brush || !brush->GetBrush() || !format ||
        !format->GetFormat())
        return false;
    // Empty text succeeds, but only after the font, brush and format have passed their checks.
    if (length == 0) return true;
    OptRectF box;
    MeasureString(text, length, fontBase, origin, formatBase, box);
    const Gdiplus::Font& f = *font->GetFont();
    // The em height in world units, which count 96 to the inch: 12 points give 16. Sizes in other
    // units are taken as they are.
    const float em = f.GetUnit() == Gdiplus::Unit::Point ? f.GetSize() * 96.0f / 72.0f : f.GetSize();
    Gdiplus::GraphicsPath area;
    // Glyphs can reach beyond the measured box, so it grows by one em on each side. Without a
    // usable box the area is estimated: 10 characters at em 16 give 192 x 48, starting 16 left of
    // and above the origin.
    if (box.valid && box.width > 0 && box.height > 0)
        area.AddRectangle(Gdiplus::RectF{box.x - em, box.y - em, box.width + 2 * em, box.height + 2 * em});
    else
        area.AddRectangle(Gdiplus::RectF{origin.x - em, origin.y - em, em * (length + 2), em * 3});
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return true;

    const std::u16string s(reinterpret_cast<const char16_t*>(text), size_t(length));
    Gdiplus::ARGB color = 0;
    // Text stays text only for one line in an opaque solid colour, with near alignment and no
    // format flags. The remaining cases depend on layout that a single text record does not carry,
    // and go through rasterize.
    const bool plainUnit = f.GetUnit() == Gdiplus::Unit::Point || f.GetUnit() == Gdiplus::Unit::Pixel ||
                           f.GetUnit() == Gdiplus::Unit::World;
    const bool oneLine = s.find_first_of(u"\r\n\t") == std::u16string::npos;
    if (!solidOpaque(brush->GetBrush(), color) || !plainUnit || !oneLine || !(em > 0) ||
        format->GetFormat()->GetAlignment() != Gdiplus::StringAlignment::Near ||
        format->GetFormat()->GetFormatFlags() != 0)
        return rasterize(device, [&](SurfaceImpl& surface) {
            return surface.DrawString(text, length, fontBase, origin, brushBase, formatBase);
        });

    // The advance of each character, from the widths of the text up to it
    // in the same face.
    std::vector<int32_t> advances;
    {
        std::unique_ptr<Gdiplus::Bitmap> scratch(Gdiplus::Bitmap::Create(1, 1));
        std::unique_ptr<Gdiplus::Graphics> g(scratch ? Gdiplus::Graphics::FromImage(scratch.get()) : nullptr);
        Gdiplus::FontFamily family(f.FamilyName().c_str());
        // Measuring at 16 times the size gives widths directly in logical units, and finer than
        // rounded pixel widths would be.
        Gdiplus::Font measured(&family, em * kUnits, f.GetStyle(), Gdiplus::Unit::Pixel);
        if (g) {
            std::vector<WORD> chars(s.begin(), s.end());
            const Gdiplus::PointF at{0, 0};
            double previous = 0;
            // Measures ever longer beginnings of the text. Each advance is taken from the rounded
            // sum so far, so rounding errors do not add up: right edges 10.4, 20.8 and 31.2 give
            // 10, 11 and 10, ending at 31.
            for (size_t i = 1; i <= chars.size(); ++i) {
                Gdiplus::RectF b;
                if (g->MeasureDriverString(chars.data(), INT(i), &measured, &at,
                                           Gdiplus::DriverStringOptionsCmapLookup |
                                               Gdiplus::DriverStringOptionsRealizedAdvance,
                                           nullptr, &b) != Status::Ok) {
                    // A partial list would not match the number of characters, so it is dropped
                    // and the record gets an empty one.
                    advances.clear();
                    break;
                }
                const double right = double(b.X) + b.Width;
                advances.push_back(int32_t(std::lround(right - previous)));
                previous = double(advances.back()) + previous;
            }
        }
    }
    const int style = f.GetStyle();
    emitTransform();
    // A negative height asks for the em height and not the taller cell height: em 16 is passed as
    // -256.
    const uint32_t object = m_writer.CreateFont(-toLogical(em), (style & Gdiplus::FontStyleBold) ? 700 : 400,
                                                (style & Gdiplus::FontStyleItalic) != 0,
                                                (style & Gdiplus::FontStyleUnderline) != 0,
                                                (style & Gdiplus::FontStyleStrikeout) != 0, f.FamilyName());
    m_writer.SelectObject(object);
    m_writer.ExtTextOut(toLogical(origin.x), toLogical(origin.y), s, advances, colorRef(color),
                        toBounds(device));
    m_writer.SelectObject(0x8000000D); // SYSTEM_FONT, so that the font can go
    m_writer.DeleteObject(object);
    return true;
}

// Pies are always recorded as pictures. The area is that of the whole ellipse, whatever the sweep,
// and is widened when there is a pen.
bool EmfSurfaceImpl::DrawPie(PenImplBase* pen, const BrushImplBase* brush, int x, int y, int width,
                             int height, float startAngle, float sweepAngle)
{
    const PenImpl* p = emfDowncast<PenImpl>(pen);
    Gdiplus::GraphicsPath area;
    area.AddRectangle(Gdiplus::RectF{float(x), float(y), float(width), float(height)});
    Gdiplus::RectF device;
    if (!deviceBounds(area, p ? p->GetPen() : nullptr, device)) return true;
    return rasterize(device, [&](SurfaceImpl& s) {
        return s.DrawPie(pen, brush, x, y, width, height, startAngle, sweepAngle);
    });
}

void EmfSurfaceImpl::DrawPlaceholderFrame(const OptRect& rect, const PlaceholderColours& colours)
{
    // The area has a margin of 2 units so that the frame's border is not cut off.
    Gdiplus::GraphicsPath area;
    area.AddRectangle(
        Gdiplus::RectF{float(rect.x) - 2, float(rect.y) - 2, float(rect.width) + 4, float(rect.height) + 4});
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return;
    rasterize(device, [&](SurfaceImpl& s) {
        s.DrawPlaceholderFrame(rect, colours);
        // DrawPlaceholderFrame returns nothing, so the callback reports success itself.
        return true;
    });
}

// A plain bitmap is recorded with its own pixels and stretched to the target on playback, so it
// keeps its full resolution; highQuality has no effect in that case.
bool EmfSurfaceImpl::DrawImage(const OptRect& target, const ImageImplBase* imageBase, bool highQuality)
{
    const ImageImpl* image = AsImpl(imageBase);
    if (!image || !target.valid) return false;
    Gdiplus::GraphicsPath area;
    const Gdiplus::RectF dest{float(target.x), float(target.y), float(target.width), float(target.height)};
    area.AddRectangle(dest);
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return true;
    // A bitmap as it is; a metafile, a mask layer or a picture that must be
    // made first is drawn at the size it covers.
    auto* bitmap = dynamic_cast<const MaskImageImpl*>(image) || image->IsMetafile()
                       ? nullptr
                       : dynamic_cast<Gdiplus::Bitmap*>(image->GetImage());
    if (!bitmap)
        return rasterize(device, [&](SurfaceImpl& s) { return s.DrawImage(target, imageBase, highQuality); });
    emitBitmap(dest, *bitmap, device);
    return true;
}

// Goes through rasterize, which lets the bitmap surface apply alpha. The area has a margin of one
// unit on each side.
bool EmfSurfaceImpl::DrawImage(const Point& point, const ImageImplBase* image, float alpha)
{
    if (!image) return false;
    const SizeF size = image->GetSize();
    Gdiplus::GraphicsPath area;
    area.AddRectangle(
        Gdiplus::RectF{float(point.x) - 1, float(point.y) - 1, size.width + 2, size.height + 2});
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return true;
    return rasterize(device, [&](SurfaceImpl& s) { return s.DrawImage(point, image, alpha); });
}

bool EmfSurfaceImpl::DrawImageRotated(const Point& centre, const ImageImplBase* image, float angle)
{
    if (!image) return false;
    const SizeF size = image->GetSize();
    // Half the diagonal reaches the corners at any angle: a 30 x 40 image gives 25 + 1, so the
    // area is 52 x 52 around the centre.
    const float r = std::hypot(size.width, size.height) / 2 + 1;
    Gdiplus::GraphicsPath area;
    area.AddRectangle(Gdiplus::RectF{float(centre.x) - r, float(centre.y) - r, 2 * r, 2 * r});
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return true;
    return rasterize(device, [&](SurfaceImpl& s) { return s.DrawImageRotated(centre, image, angle); });
}

bool EmfSurfaceImpl::DrawImageFrame(const OptRect& rect, const ImageImplBase* topLeft,
                                    const ImageImplBase* topRight, const ImageImplBase* bottomRight,
                                    const ImageImplBase* bottomLeft, const ImageImplBase* left,
                                    const ImageImplBase* top, const ImageImplBase* right,
                                    const ImageImplBase* bottom)
{
    // Pieces may stick out of rect, so the margin is the longest side found among them and at
    // least 1. Null pieces are skipped here and passed on as they are.
    float margin = 1;
    for (const ImageImplBase* piece : {topLeft, topRight, bottomRight, bottomLeft, left, top, right, bottom})
        if (piece) margin = std::max({margin, piece->GetSize().width, piece->GetSize().height});
    Gdiplus::GraphicsPath area;
    area.AddRectangle(Gdiplus::RectF{float(rect.x) - margin, float(rect.y) - margin,
                                     float(rect.width) + 2 * margin, float(rect.height) + 2 * margin});
    Gdiplus::RectF device;
    if (!deviceBounds(area, nullptr, device)) return true;
    return rasterize(device, [&](SurfaceImpl& s) {
        return s.DrawImageFrame(rect, topLeft, topRight, bottomRight, bottomLeft, left, top, right, bottom);
    });
}

// ---- pictures saved as metafiles ----

std::vector<BYTE> ImageAsEmf(const ImageImpl& image)
{
    const Gdiplus::Image* picture = image.GetImage();
    if (!picture) return {};
    // A metafile that is not in the old WMF format is returned with its own bytes, which keeps its
    // records intact. A WMF, or one whose bytes cannot be had, is drawn into a new recording
    // below.
    if (const auto* metafile = dynamic_cast<const Gdiplus::Metafile*>(picture)) {
        Gdiplus::MetafileHeader header;
        std::vector<BYTE> bytes;
        if (metafile->GetMetafileHeader(&header) == Status::Ok && !header.IsWmf() &&
            metafile->GetBytes(bytes) == Status::Ok && !bytes.empty())
            return bytes;
    }
    const SizeF size = image.GetSize();
    // An empty result is how this function reports failure, here for an image without a size.
    if (!(size.width > 0) || !(size.height > 0)) return {};
    // This surface has no path, so its destructor writes no file.
    EmfSurfaceImpl surface;
    surface.SetFrame(OptRectF{1, 0, 0, size.width, size.height});
    // The target is rounded up to whole units and is at least 1: a width of 10.2 draws 11 wide
    // while the frame stays at 10.2, so no uncovered strip is left at the edge.
    const OptRect target{1, 0, 0, std::max(1, int(std::ceil(size.width))),
                         std::max(1, int(std::ceil(size.height)))};
    if (!surface.DrawImage(target, &image, true)) return {};
    return surface.Finish();
}

} // namespace Qel::Shape::Render::GdiplusImpl
