// The small implementation objects: engine start-up, pixel buffers, fonts
// and string formats.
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
