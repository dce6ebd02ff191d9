// The small implementation objects: engine start-up, solid brushes, pens of
// one colour, paths, pixel buffers, fonts and string formats.
#include "platform/gdiplus/startup.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <new>
#include <typeinfo>

namespace Qel::Shape::Render::GdiplusImpl {

// ---- engine ----

RenderEngineImpl::~RenderEngineImpl()
{
    Shutdown();
}

void RenderEngineImpl::Startup()
{
    if (m_started) return;
    m_started = Gdiplus::Startup() == Gdiplus::Status::Ok;
}

void RenderEngineImpl::Shutdown()
{
    if (!m_started) return;
    Gdiplus::Shutdown();
    m_started = false;
}

// ---- brushes and pens ----

Memory::SharePtr<Gdiplus::Brush> BrushImpl::SetBrush(const Memory::SharePtr<Gdiplus::Brush>& brush)
{
    if (brush.Get() == m_brush.Get()) return Memory::SharePtr<Gdiplus::Brush>();
    Memory::SharePtr<Gdiplus::Brush> previous = std::move(m_brush);
    m_brush = brush;
    return previous;
}

Memory::SharePtr<Gdiplus::Brush> BrushImpl::TakeBrush()
{
    return std::move(m_brush);
}

SolidBrushImpl::SolidBrushImpl(const ResolvedColor& color)
{
    SetBrush(Memory::SharePtr<Gdiplus::Brush>::Adopt(std::make_unique<Gdiplus::SolidBrush>(color.ToArgb())));
}

PenImpl::PenImpl(const ResolvedColor& color, float width)
    : m_pen(new (std::nothrow) Gdiplus::Pen(color.ToArgb(), width))
{}

PenImpl::PenImpl(const BrushImpl& brush, float width) : m_brush(brush.GetShared())
{
    if (brush.GetBrush()) m_pen.reset(new (std::nothrow) Gdiplus::Pen(brush.GetBrush(), width));
}

// ---- paths ----

PathImpl::PathImpl() : m_path(new (std::nothrow) Gdiplus::GraphicsPath(Gdiplus::FillMode::Alternate)) {}

PathImplBase* PathImpl::Clone() const
{
    if (!m_path) return nullptr;
    std::unique_ptr<Gdiplus::GraphicsPath> copy(m_path->Clone());
    if (!copy) return nullptr;
    return new (std::nothrow) PathImpl(std::move(copy));
}

PointF PathImpl::GetFirstPoint() const
{
    if (!m_path || m_path->GetPointCount() == 0) return PointF{};
    const Gdiplus::PointF p = m_path->Points().front();
    return PointF{p.X, p.Y};
}

PointF PathImpl::GetLastPoint() const
{
    Gdiplus::PointF p;
    if (!m_path || m_path->GetLastPoint(&p) != Gdiplus::Status::Ok) return PointF{};
    return PointF{p.X, p.Y};
}

OptRectF PathImpl::GetBounds(const PenImplBase* penBase) const
{
    const PenImpl* pen = nullptr;
    if (penBase) {
        pen = dynamic_cast<const PenImpl*>(penBase);
        if (!pen) throw std::bad_cast();
    }
    Gdiplus::RectF r;
    if (!m_path || m_path->GetBounds(&r, nullptr, pen ? pen->GetPen() : nullptr) != Gdiplus::Status::Ok)
        return OptRectF{};
    return OptRectF{1, r.X, r.Y, r.Width, r.Height};
}

// ---- pixel buffers ----

PixelsImpl::PixelsImpl(ImageImplBase* image) : m_image(AsImpl(image)) {}

PixelsImpl::~PixelsImpl()
{
    if (m_bits && m_image && m_image->GetImage())
        static_cast<Gdiplus::Bitmap*>(m_image->GetImage())->UnlockBits(m_lock.get());
}

UINT PixelsImpl::GetWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}
UINT PixelsImpl::GetHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

DWORD* PixelsImpl::GetBits()
{
    if (m_bits) return m_bits;
    Gdiplus::Image* image = m_image ? m_image->GetImage() : nullptr;
    if (!image || image->GetType() != Gdiplus::ImageType::Bitmap) return nullptr;
    m_lock = std::make_unique<Gdiplus::BitmapData>();
    const Gdiplus::Rect all{0, 0, INT(image->GetWidth()), INT(image->GetHeight())};
    if (static_cast<Gdiplus::Bitmap*>(image)->LockBits(
            &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB,
            m_lock.get()) != Gdiplus::Status::Ok)
        return nullptr;
    m_bits = static_cast<DWORD*>(m_lock->Scan0);
    return m_bits;
}

// ---- text objects ----

FontImpl::FontImpl(const WCHAR* family, float size, int style)
{
    Gdiplus::FontFamily named(family ? family : u"");
    const Gdiplus::FontFamily chosen = named.IsAvailable() ? named : Gdiplus::FontFamily::GenericSansSerif();
    auto font = std::make_unique<Gdiplus::Font>(&chosen, size, style, Gdiplus::Unit::Point);
    if (!font->IsAvailable()) {
        const Gdiplus::FontFamily generic = Gdiplus::FontFamily::GenericSansSerif();
        font = std::make_unique<Gdiplus::Font>(&generic, size, style, Gdiplus::Unit::Point);
    }
    if (font->IsAvailable()) m_font = std::move(font);
}

StringFormatImpl::StringFormatImpl() : m_format(new (std::nothrow) Gdiplus::StringFormat(0, 0)) {}

StringFormatImpl::StringFormatImpl(int alignment) : StringFormatImpl()
{
    SetAlignment(alignment);
}

int StringFormatImpl::SetFormatFlags(int flags)
{
    return m_format ? int(m_format->SetFormatFlags(flags)) : int(Gdiplus::Status::OutOfMemory);
}

int StringFormatImpl::GetFormatFlags() const
{
    return m_format ? m_format->GetFormatFlags() : 0;
}

int StringFormatImpl::SetAlignment(int alignment)
{
    return m_format ? int(m_format->SetAlignment(Gdiplus::StringAlignment(alignment)))
                    : int(Gdiplus::Status::OutOfMemory);
}

} // namespace Qel::Shape::Render::GdiplusImpl
