/*
 * Forwards drawing work to implementation objects that the render engine's factory makes. Without
 * an engine the fronts stay empty, and their forwarding methods then do nothing or return zero,
 * null or default values. The scale and offset setters of Surface split the world matrix into
 * parts and build a new one from them. Pixels pairs an image with the lock on it: the lock has to
 * end before the image is let go, and a picture that cannot be locked is replaced inside the
 * buffer by a redrawn bitmap.
 */
#include "shape/render/surface.h"

#include "shape/render/renderengine.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Qel::Shape::Render {

namespace {

// Looked up at each call and not cached, so a front made before the engine exists stays empty,
// while one made later works.
ImplFactory* factory()
{
    RenderEngine* engine = GetRenderEngine();
    return engine ? engine->GetImplFactory() : nullptr;
}

// The decomposed angles are in radians, but RotateMatrixAboutPoint is given degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;

} // namespace

// ---- Surface ----

Surface::Surface(HWND window)
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreateWindowSurfaceImpl(window));
}

Surface::Surface(HDC dc)
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreateDeviceContextSurfaceImpl(dc));
}

Surface::Surface(const SizeI& size)
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreateImageSurfaceImpl(size));
}

Surface::Surface(Surface& parent, const PointF& origin, const SizeI& size)
{
    if (ImplFactory* f = factory())
        m_impl.reset(f->CreateCompatibleSurfaceImpl(parent.GetImpl(), origin, size, nullptr));
}

Surface::Surface(Surface& parent, const PointF& origin, const SizeI& size, std::unique_ptr<Image> image)
{
    // The implementation is held here until a factory is known to exist, so it is deleted and not
    // leaked when there is none.
    std::unique_ptr<ImageImplBase> impl(image ? image->ReleaseImpl() : nullptr);
    image.reset();
    // The new surface takes the image's implementation over.
    if (ImplFactory* f = factory())
        m_impl.reset(f->CreateCompatibleSurfaceImpl(parent.GetImpl(), origin, size, impl.release()));
}

Surface::~Surface() = default;

Matrix3 Surface::GetTransform() const
{
    return m_impl ? m_impl->GetTransform() : Matrix3();
}

void Surface::Scale(float sx, float sy)
{
    if (m_impl) m_impl->ScaleTransform(sx, sy);
}

SizeF Surface::GetScale() const
{
    const MatrixParts p = DecomposeMatrix(GetTransform());
    return SizeF{p.sx, p.sy};
}

float Surface::GetZoom() const
{
    const float sx = GetScale().width;
    return sx == 0 ? 1.0f : sx;
}

PointF Surface::GetOffset() const
{
    const MatrixParts p = DecomposeMatrix(GetTransform());
    // The matrix stores the translation already scaled: tx 100 at scale 2 is a logical offset of
    // 50.
    return PointF{p.tx / (p.sx == 0 ? 1.0f : p.sx), p.ty / (p.sy == 0 ? 1.0f : p.sy)};
}

void Surface::SetOffset(float x, float y)
{
    if (!m_impl) return;
    const MatrixParts p = DecomposeMatrix(GetTransform());
    Matrix3 m;
    ScaleMatrixAboutPoint(PointF{}, m, p.sx, p.sy);
    RotateMatrixAboutPoint(float(p.yAngle * kRadiansToDegrees), PointF{}, m,
                           float(p.xAngle * kRadiansToDegrees));
    // The reverse of GetOffset: an offset of 50 at scale 2 is stored as 100. The old translation
    // is dropped, so the call sets the offset and does not add to it.
    Matrix3::Translate(m, PointF{x * p.sx, y * p.sy});
    m_impl->SetTransform(m);
}

void Surface::SetScale(float a, float b)
{
    if (!m_impl) return;
    if (a == 0) a = 1;
    if (b == 0) b = 1;
    MatrixParts p = DecomposeMatrix(GetTransform());
    // A zero scale would make the division below fail, so it counts as 1, as in GetOffset.
    if (p.sx == 0) p.sx = 1;
    if (p.sy == 0) p.sy = 1;
    Matrix3 m;
    ScaleMatrixAboutPoint(PointF{}, m, a, b);
    RotateMatrixAboutPoint(float(p.yAngle * kRadiansToDegrees), PointF{}, m,
                           float(p.xAngle * kRadiansToDegrees));
    // Dividing by the old scale recovers the logical offset and multiplying by the new one stores
    // it again: tx 100 going from scale 2 to 3 becomes 150, still an offset of 50.
    Matrix3::Translate(m, PointF{p.tx / p.sx * a, p.ty / p.sy * b});
    m_impl->SetTransform(m);
}

OptRect Surface::GetClipBounds() const
{
    return m_impl ? m_impl->GetClipBounds() : OptRect{};
}

HDC Surface::GetDC()
{
    return m_impl ? m_impl->GetDC() : nullptr;
}

void Surface::ReleaseDC(HDC dc)
{
    if (m_impl) m_impl->ReleaseDC(dc);
}

// The restorer is built on the raw implementation pointer, so it must be deleted before the
// surface. The result is null when there is no factory or implementation, and then nothing gets
// restored.
std::unique_ptr<SurfaceRestorerImplBase> Surface::SaveState()
{
    ImplFactory* f = factory();
    return std::unique_ptr<SurfaceRestorerImplBase>(f && m_impl ? f->CreateSurfaceRestorerImpl(m_impl.get())
                                                                : nullptr);
}

std::unique_ptr<Image> Surface::DetachSurfaceImage(std::unique_ptr<Surface> surface)
{
    if (!surface || !surface->m_impl) return nullptr;
    ImageImplBase* impl = surface->m_impl->DetachImage();
    // The surface ends before the image is wrapped, so the caller never receives an image that
    // this surface is still drawing into.
    surface.reset();
    if (!impl) return nullptr;
    return std::make_unique<Image>(impl);
}

// ---- Image ----

Image::Image(ImageImplBase* impl) : m_impl(impl)
{
    // This rules out an empty front only at construction. ReleaseImpl can empty it later, which is
    // why Pixels tests GetImpl as well as the reference.
    if (!impl) throw std::invalid_argument("ImageImpl이 Null 임");
}

Image::~Image() = default;

// ---- Pixels ----

Pixels::Pixels(const ImagePtr& image) : m_image(image)
{
    ImplFactory* f = factory();
    if (!m_image.IsEmpty() && f) m_impl.reset(f->CreatePixelsImpl(m_image->GetImpl()));
}

// The order matters: ending the lock writes into the image, and releasing the reference first
// could delete that image if it were the last one.
Pixels::~Pixels()
{
    m_impl.reset(); // writes the pixels back
    m_image.Release();
}

UINT Pixels::GetWidth() const
{
    return m_impl ? m_impl->GetWidth() : 0;
}
UINT Pixels::GetHeight() const
{
    return m_impl ? m_impl->GetHeight() : 0;
}

DWORD* Pixels::GetBits()
{
    if (m_image.IsEmpty() || !m_image->GetImpl() || !m_image->GetImpl()->IsValid() || !m_impl) return nullptr;
    if (DWORD* bits = m_impl->GetBits()) return bits;
    // A picture that cannot be locked: draw it into a bitmap of its 96-dpi size.
    const SizeF s = m_image->GetImpl()->GetSize();
    // Sides are rounded up so that a fractional edge still gets a pixel: 10.2 by 5 becomes 11 by
    // 5.
    ImageImplBase* redrawn =
        m_image->GetImpl()->Redraw(SizeI{CeilToInt(s.width), CeilToInt(s.height)}, false);
    if (!redrawn) return nullptr;
    Pixels other(ImagePtr::Adopt(std::make_unique<Image>(redrawn)));
    // The old image and its lock leave with the local buffer. From here on writes reach the new
    // bitmap only, other holders of the original picture do not see them, and Detach returns the
    // bitmap. The width and height may have changed, so read them after GetBits.
    Swap(other);
    return m_impl ? m_impl->GetBits() : nullptr;
}

DWORD* Pixels::GetBitsToOverwrite()
{
    if (m_image.IsEmpty() || !m_image->GetImpl() || !m_image->GetImpl()->IsValid() || !m_impl) return nullptr;
    if (DWORD* bits = m_impl->GetBitsToOverwrite()) return bits;
    // The fallback may redraw the picture, with the same change of image and size as in GetBits.
    return GetBits();
}

bool Pixels::ReadBits(DWORD* out)
{
    if (m_image.IsEmpty() || !m_image->GetImpl() || !m_image->GetImpl()->IsValid() || !m_impl || !out)
        return false;
    // Taken before GetBits can swap in a bitmap of another size. The caller's buffer was sized
    // from these values, so a mismatch below is refused and not copied past its end.
    const UINT w = GetWidth(), h = GetHeight();
    if (m_impl->ReadBits(out)) return true;
    // A picture that cannot be locked as it is gets redrawn, maybe at another size.
    const DWORD* bits = GetBits();
    if (!bits || GetWidth() != w || GetHeight() != h) return false;
    // Widening w first makes the product a size_t; in 64-bit builds 40000 by 40000 pixels, 6.4
    // billion bytes, would overflow a UINT.
    std::memcpy(out, bits, size_t(w) * h * 4);
    return true;
}

void Pixels::CopyPixels(Pixels& target)
{
    const UINT w = GetWidth(), h = GetHeight();
    if (!m_impl || !target.m_impl || w == 0 || h == 0 || w != target.GetWidth() || h != target.GetHeight())
        return;
    DWORD* from = GetBits();
    // Every word of the target is replaced, so its old contents need not be read.
    DWORD* to = target.GetBitsToOverwrite();
    if (from && to) std::memcpy(to, from, size_t(w) * h * 4);
}

bool Pixels::ReadAlpha(BYTE* out, size_t stride)
{
    if (!m_impl || m_image.IsEmpty() || !m_image->GetImpl() || !m_image->GetImpl()->IsValid()) return false;
    if (m_impl->ReadAlpha(out, stride)) return true;
    // A picture that cannot be locked as it is: through its words.
    const DWORD* bits = GetBits();
    if (!bits) return false;
    AlphaOfWords(bits, GetWidth(), GetHeight(), out, stride);
    return true;
}

ImagePtr Pixels::Detach()
{
    // Ending the lock makes the written pixels visible in the returned image. The buffer keeps its
    // own reference, but its size is 0 and GetBits gives null from now on.
    m_impl.reset();
    return m_image;
}

void Pixels::Reset()
{
    m_impl.reset();
    m_image.Release();
}

// Both members move together, because each lock was made from the image beside it.
void Pixels::Swap(Pixels& other)
{
    std::swap(m_image, other.m_image);
    m_impl.swap(other.m_impl);
}

// ---- Path ----

Path::Path()
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreatePathImpl());
}

Path::Path(const std::vector<PointF>& points)
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreatePolylinePathImpl(points));
}

std::unique_ptr<Path> Path::Clone() const
{
    // Null means either that this path has no implementation or that the copy failed; callers
    // cannot tell which.
    PathImplBase* copy = m_impl ? m_impl->Clone() : nullptr;
    return copy ? std::make_unique<Path>(copy) : nullptr;
}

PointF Path::GetFirstPoint() const
{
    return m_impl ? m_impl->GetFirstPoint() : PointF{};
}
PointF Path::GetLastPoint() const
{
    return m_impl ? m_impl->GetLastPoint() : PointF{};
}
OptRectF Path::GetBounds(const PenImplBase* pen) const
{
    return m_impl ? m_impl->GetBounds(pen) : OptRectF{};
}

// ---- StringFormat ----

StringFormat::StringFormat(int alignment)
{
    if (ImplFactory* f = factory()) m_impl.reset(f->CreateStringFormatImpl(alignment));
}

StringFormat::~StringFormat() = default;

void StringFormat::SetFormatFlags(int flags)
{
    if (m_impl) m_impl->SetFormatFlags(flags);
}

int StringFormat::GetFormatFlags() const
{
    // Without an implementation flags set earlier were dropped, so this gives 0 whatever was
    // passed.
    return m_impl ? m_impl->GetFormatFlags() : 0;
}

void StringFormat::SetAlignment(int alignment)
{
    if (m_impl) m_impl->SetAlignment(alignment);
}

// ---- brushes ----

Brush::~Brush() = default;

// The base takes its implementation in the initialiser, so the factory is tested and fetched
// there; without one the brush is made with a null implementation.
SolidBrush::SolidBrush(const ResolvedColor& color)
    : Brush(factory() ? factory()->CreateSolidBrushImpl(color) : nullptr)
{}

// ---- free creation functions ----

std::unique_ptr<FontImplBase> CreateFont(const WCHAR* family, float size, int style)
{
    ImplFactory* f = factory();
    return std::unique_ptr<FontImplBase>(f ? f->CreateFontImpl(family, size, style) : nullptr);
}

// Gives the bare implementation, not a Path. To use it as a front, pass the released pointer to
// Path's constructor, which takes ownership and also accepts null.
std::unique_ptr<PathImplBase> CreateRectanglePath(const OptRectF& rect)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PathImplBase>(f ? f->CreateRectanglePathImpl(rect) : nullptr);
}

std::unique_ptr<PathImplBase> CreateRectanglePath(const OptRect& rect)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PathImplBase>(f ? f->CreateRectanglePathImpl(rect) : nullptr);
}

// Integer and float ends reach the factory through separate calls, so nothing is converted or
// rounded here.
std::unique_ptr<PathImplBase> CreateLinePath(const Point& from, const Point& to)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PathImplBase>(f ? f->CreateLinePathImpl(from, to) : nullptr);
}

std::unique_ptr<PathImplBase> CreateLinePath(const PointF& from, const PointF& to)
{
    ImplFactory* f = factory();
    return std::unique_ptr<PathImplBase>(f ? f->CreateLinePathImpl(from, to) : nullptr);
}

} // namespace Qel::Shape::Render
