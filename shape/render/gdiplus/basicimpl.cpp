// The small implementation objects: engine start-up, pixel buffers, fonts
// and string formats.
#include "platform/gdiplus/bitmapalpha.h"
#include "platform/gdiplus/startup.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <cstring>

#include <new>
#include <typeinfo>

namespace Qel::Shape::Render::GdiplusImpl {

// ---- engine ----

RenderEngineImpl::~RenderEngineImpl()
{
    // After an explicit Shutdown this call finds m_started false and does nothing.
    Shutdown();
}

// A failed start leaves m_started false, so a later call tries again and Shutdown has nothing to
// undo.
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

// m_bits is set once a lock has succeeded, so it tells whether there is one to release. Unlocking
// is also what carries the pixels of a separate buffer back to the bitmap; m_ownBits is still
// alive at that point because members are destroyed after the destructor body. The image must
// outlive this object.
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

// Locks the whole bitmap on the first call and keeps the lock until destruction; later calls
// return the same pointer. Null means no image, an image that is not a bitmap, or a failed lock.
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
    // No stride is handed out: ReadBits and ReadAlpha take m_bits as rows of exactly width words,
    // one after another.
    m_bits = static_cast<DWORD*>(m_lock->Scan0);
    return m_bits;
}

// Like GetBits, but the current pixels are not read in: the buffer starts uninitialised and goes
// back whole on unlock, so the caller must write each pixel.
DWORD* PixelsImpl::GetBitsToOverwrite()
{
    if (m_bits) return m_bits;
    Gdiplus::Image* image = m_image ? m_image->GetImage() : nullptr;
    if (!image || image->GetType() != Gdiplus::ImageType::Bitmap) return nullptr;
    const UINT w = image->GetWidth(), h = image->GetHeight();
    if (w == 0 || h == 0) return GetBits();
    try {
        // Widened before multiplying: 70000 x 70000 pixels would overflow 32 bits.
        m_ownBits.reset(new DWORD[size_t(w) * size_t(h)]);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // With ImageLockModeUserInputBuf, LockBits takes Scan0 and Stride as input, so both must be
    // filled in first.
    m_lock = std::make_unique<Gdiplus::BitmapData>();
    m_lock->Scan0 = m_ownBits.get();
    m_lock->Stride = INT(w) * 4;
    const Gdiplus::Rect all{0, 0, INT(w), INT(h)};
    if (static_cast<Gdiplus::Bitmap*>(image)->LockBits(
            &all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf,
            Gdiplus::PixelFormat32bppARGB, m_lock.get()) != Gdiplus::Status::Ok) {
        // m_bits is still null here, so the destructor will not unlock and a later call can try
        // again.
        m_ownBits.reset();
        return nullptr;
    }
    m_bits = m_ownBits.get();
    return m_bits;
}

// Fills out, which must hold width x height words, without keeping a lock.
bool PixelsImpl::ReadBits(DWORD* out)
{
    Gdiplus::Image* image = m_image ? m_image->GetImage() : nullptr;
    if (!image || image->GetType() != Gdiplus::ImageType::Bitmap) return false;
    const UINT w = image->GetWidth(), h = image->GetHeight();
    // While a lock is held the newest pixels are in m_bits; those from GetBitsToOverwrite reach
    // the bitmap only on unlock.
    if (m_bits) {
        std::memcpy(out, m_bits, size_t(w) * h * 4);
        return true;
    }
    Gdiplus::BitmapData data{};
    data.Scan0 = out;
    data.Stride = INT(w) * 4;
    const Gdiplus::Rect all{0, 0, INT(w), INT(h)};
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Status::Ok)
        return false;
    bitmap->UnlockBits(&data);
    return true;
}

// Tries the cheapest source first: the mask's own bytes, words already locked, the bitmap in
// place, then a temporary lock. stride is the distance in bytes between rows of out and must be at
// least the width.
bool PixelsImpl::ReadAlpha(BYTE* out, size_t stride)
{
    if (!m_image) return false;
    const UINT w = m_image->GetWidth(), h = m_image->GetHeight();
    if (const auto* mask = dynamic_cast<const MaskImageImpl*>(m_image); mask && mask->GetMask() && !m_bits) {
        for (UINT y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * stride, mask->GetMask()->Row(int32_t(y)), w);
        return true;
    }
    // Alpha is the top byte of a word: 0x80FF0000 gives 0x80.
    if (m_bits) {
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                out[size_t(y) * stride + x] = BYTE(m_bits[size_t(y) * w + x] >> 24);
        return true;
    }
    Gdiplus::Image* image = m_image->GetImage();
    if (!image || image->GetType() != Gdiplus::ImageType::Bitmap) return false;
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(image);
    // Read in place where the bitmap allows it: no copy of its words.
    if (Gdiplus::ReadBitmapAlpha(*bitmap, out, stride)) return true;
    Gdiplus::BitmapData data{};
    const Gdiplus::Rect all{0, 0, INT(w), INT(h)};
    // Premultiplied words carry the same alpha: nothing is converted.
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppPARGB, &data) !=
        Gdiplus::Status::Ok)
        return false;
    for (UINT y = 0; y < h; ++y) {
        // The signed 64-bit product keeps a negative stride, as bottom-up bitmaps have, pointing
        // the right way.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            int64_t(y) * data.Stride);
        for (UINT x = 0; x < w; ++x)
            out[size_t(y) * stride + x] = BYTE(row[x] >> 24);
    }
    bitmap->UnlockBits(&data);
    return true;
}

// ---- text objects ----

FontImpl::FontImpl(const WCHAR* family, float size, int style)
{
    Gdiplus::FontFamily named(family ? family : u"");
    const Gdiplus::FontFamily chosen = named.IsAvailable() ? named : Gdiplus::FontFamily::GenericSansSerif();
    auto font = std::make_unique<Gdiplus::Font>(&chosen, size, style, Gdiplus::Unit::Point);
    // A family can exist and still lack the requested style, so the generic face gets a second
    // try.
    if (!font->IsAvailable()) {
        const Gdiplus::FontFamily generic = Gdiplus::FontFamily::GenericSansSerif();
        font = std::make_unique<Gdiplus::Font>(&generic, size, style, Gdiplus::Unit::Point);
    }
    // If that fails too, m_font stays empty, and users of GetFont have to check for null.
    if (font->IsAvailable()) m_font = std::move(font);
}

// When memory runs out m_format stays null; the setters then report OutOfMemory and GetFormatFlags
// gives 0.
StringFormatImpl::StringFormatImpl() : m_format(new (std::nothrow) Gdiplus::StringFormat(0, 0)) {}

// Delegating first creates the format that SetAlignment works on; the status it returns is dropped
// here.
StringFormatImpl::StringFormatImpl(int alignment) : StringFormatImpl()
{
    SetAlignment(alignment);
}

int StringFormatImpl::SetFormatFlags(int flags)
{
    return m_format ? int(m_format->SetFormatFlags(flags)) : int(Gdiplus::Status::OutOfMemory);
}

// A result of 0 means either no flags or no format object.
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
