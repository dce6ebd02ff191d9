// The front classes of the render bridge: what painters draw with. Each
// front owns exactly one implementation object made by the process-wide
// implementation factory (renderengine.h); the implementation is reachable
// through GetImpl() for the operations the fronts do not forward.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/render/renderimpl.h"

#include <memory>
#include <vector>

namespace Qel::Shape::Render {

class Image;

class Surface : Type::Uncopyable
{
public:
    explicit Surface(HWND window);
    explicit Surface(HDC dc);
    // Over a new bitmap of the size (each side at least 1).
    explicit Surface(const SizeI& size);
    // Offscreen, compatible with parent, for the region at origin of the size.
    Surface(Surface& parent, const PointF& origin, const SizeI& size);
    // The same, drawing into image; the image's implementation is taken over
    // and the emptied front deleted.
    Surface(Surface& parent, const PointF& origin, const SizeI& size, std::unique_ptr<Image> image);
    virtual ~Surface();

    SurfaceImplBase* GetImpl() const { return m_impl.get(); }

    Matrix3 GetTransform() const;
    void Scale(float sx, float sy);
    // The scale of the world transform; GetZoom is sx, or 1 when sx is 0.
    SizeF GetScale() const;
    float GetZoom() const;
    // The logical origin offset, in unscaled units (a zero scale counts as 1).
    PointF GetOffset() const;
    void SetOffset(float x, float y);
    // Changes the scale and keeps the logical offset; a factor of 0 counts as 1.
    void SetScale(float s) { SetScale(s, s); }
    void SetScale(float a, float b);
    OptRect GetClipBounds() const;
    // A device context on the surface's target (GDI+ surfaces with graphics only).
    HDC GetDC();
    void ReleaseDC(HDC dc);
    // The state now, restored when the restorer is deleted.
    [[nodiscard]] std::unique_ptr<SurfaceRestorerImplBase> SaveState();

    // Ends drawing and hands over the surface's image (none when it had none).
    [[nodiscard]] static std::unique_ptr<Image> DetachSurfaceImage(std::unique_ptr<Surface> surface);

private:
    std::unique_ptr<SurfaceImplBase> m_impl;
};

class Image : Type::Uncopyable
{
public:
    // Refuses a null implementation (std::invalid_argument).
    explicit Image(ImageImplBase* impl);
    ~Image();
    ImageImplBase* GetImpl() const { return m_impl.get(); }
    // Gives the implementation away, leaving the front empty.
    ImageImplBase* ReleaseImpl() { return m_impl.release(); }
    void Swap(Image& other) { m_impl.swap(other.m_impl); }

private:
    std::unique_ptr<ImageImplBase> m_impl;
};

using ImagePtr = Memory::SharePtr<Image>;

// A locked pixel buffer of a shared image.
class Pixels : Type::Uncopyable
{
public:
    explicit Pixels(const ImagePtr& image);
    ~Pixels();
    UINT GetWidth() const;
    UINT GetHeight() const;
    // 32-bit straight ARGB words, rows of GetWidth(); a picture that cannot
    // be locked (a vector picture) is first drawn into a bitmap of its 96-dpi
    // size, which this buffer then holds.
    DWORD* GetBits();
    // The same words for a caller that writes every one of them before
    // reading any (their first values are not read from the picture).
    DWORD* GetBitsToOverwrite();
    // A copy of the words into out (GetWidth() x GetHeight()), locking
    // nothing for writing back; false when they cannot be read.
    bool ReadBits(DWORD* out);
    // Copies all pixels when both buffers have the same non-zero size.
    void CopyPixels(Pixels& target);
    // The alpha bytes alone (GetWidth() x GetHeight(), rows stride bytes
    // apart), without handing out the colours; false when they cannot be read.
    bool ReadAlpha(BYTE* out, size_t stride);
    // Writes the pixels back and returns the image.
    ImagePtr Detach();
    void Swap(Pixels& other);
    // Drops the image: the holder has nothing to draw.
    void Reset();

private:
    ImagePtr m_image;
    std::unique_ptr<PixelsImplBase> m_impl;
};

class Path : Type::Uncopyable
{
public:
    Path(); // empty
    explicit Path(PathImplBase* impl) : m_impl(impl) {}
    explicit Path(const std::vector<PointF>& points);
    PathImplBase* GetImpl() const { return m_impl.get(); }
    [[nodiscard]] std::unique_ptr<Path> Clone() const;
    PointF GetFirstPoint() const;
    PointF GetLastPoint() const;
    OptRectF GetBounds(const PenImplBase* pen = nullptr) const;

private:
    std::unique_ptr<PathImplBase> m_impl;
};

class StringFormat : Type::Uncopyable
{
public:
    // Alignment 0 near, 1 centre, 2 far; no flags.
    explicit StringFormat(int alignment = 0);
    ~StringFormat();
    StringFormatImplBase* GetImpl() const { return m_impl.get(); }
    void SetFormatFlags(int flags);
    int GetFormatFlags() const;
    void SetAlignment(int alignment);

private:
    std::unique_ptr<StringFormatImplBase> m_impl;
};

// The base of the brush fronts; each concrete brush makes its implementation.
class Brush : Type::Uncopyable
{
public:
    virtual ~Brush();
    BrushImplBase* GetImpl() const { return m_impl.get(); }

protected:
    explicit Brush(BrushImplBase* impl) : m_impl(impl) {}

private:
    std::unique_ptr<BrushImplBase> m_impl;
};

class SolidBrush : public Brush
{
public:
    explicit SolidBrush(const ResolvedColor& color);
};

// Free creation functions.
[[nodiscard]] std::unique_ptr<FontImplBase> CreateFont(const WCHAR* family, float size, int style);
std::unique_ptr<PathImplBase> CreateRectanglePath(const OptRectF& rect);
[[nodiscard]] std::unique_ptr<PathImplBase> CreateRectanglePath(const OptRect& rect);
std::unique_ptr<PathImplBase> CreateLinePath(const Point& from, const Point& to);
[[nodiscard]] std::unique_ptr<PathImplBase> CreateLinePath(const PointF& from, const PointF& to);

} // namespace Qel::Shape::Render
