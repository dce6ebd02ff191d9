#include "app/files/slidepictures.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "platform/base/log.h"
#include "platform/gdiplus/image.h"
#include "shape/core/emu.h"
#include "shape/core/flag.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/surface.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <glib.h>
#include <new>
#include <stdexcept>

void ZorSlidePictureFree::operator()(_cairo_surface* surface) const
{
    cairo_surface_destroy(surface);
}

namespace ZorSlidePicturesImpl {

// The picture's straight ARGB words into a new premultiplied surface, cut to
// width x height of its top-left corner.
ZorSlideSurface SurfaceOfWords(const DWORD* words, int stride, int width, int height)
{
    ZorSlideSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int rowBytes = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const DWORD* in = words + size_t(y) * size_t(stride);
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(rowBytes));
        for (int x = 0; x < width; ++x) {
            const uint32_t word = in[x];
            const uint32_t a = word >> 24;
            if (a == 255) {
                out[x] = word;
                continue;
            }
            const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (mul((word >> 16) & 0xFF) << 16) | (mul((word >> 8) & 0xFF) << 8) |
                     mul(word & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The drawn page's own pixels when they can be shared: the surface of its
// bitmap (premultiplied ARGB32), not a copy.
ZorSlideSurface SharedPixels(const Qel::Shape::Render::Image& picture)
{
    using Qel::Shape::Render::GdiplusImpl::ImageImpl;
    const auto* impl = dynamic_cast<const ImageImpl*>(picture.GetImpl());
    auto* bitmap = impl ? dynamic_cast<Qel::Gdiplus::Bitmap*>(impl->GetImage()) : nullptr;
    return ZorSlideSurface(bitmap ? Qel::Gdiplus::ShareBitmapPixels(*bitmap) : nullptr);
}

// The top-left width x height of an ARGB32 image surface as an image surface
// of that size over the same memory, which it keeps alive; the surface
// itself when it has that size, unless a surface of its own is asked for
// (one that takes a device scale of its own). Null when cairo cannot make
// it.
ZorSlideSurface TopLeftOf(ZorSlideSurface whole, int width, int height, bool own = false)
{
    cairo_surface_t* surface = whole.get();
    if (!own && cairo_image_surface_get_width(surface) == width &&
        cairo_image_surface_get_height(surface) == height)
        return whole;
    ZorSlideSurface part(cairo_image_surface_create_for_data(cairo_image_surface_get_data(surface),
                                                             CAIRO_FORMAT_ARGB32, width, height,
                                                             cairo_image_surface_get_stride(surface)));
    static cairo_user_data_key_t s_owner;
    const auto release = [](void* owner) { cairo_surface_destroy(static_cast<cairo_surface_t*>(owner)); };
    if (cairo_surface_status(part.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(part.get(), &s_owner, surface, release) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    static_cast<void>(whole.release()); // the part's user data holds it now
    return part;
}

} // namespace ZorSlidePicturesImpl

ZorSlidePicture DrawViewerSlidePicture(CZorDocument& document, int slideIndex, int width, int height,
                                       int zoom, int pixelScale)
{
    pixelScale = std::clamp(pixelScale, 1, 8);
    ZorSlidePicture made;
    made.slide = slideIndex;
    if (width <= 1 || height <= 1) return made;
    float cx = 0.0f, cy = 0.0f;
    document.GetSlideSizeF(cx, cy);
    if (!(cx > 0.0f) || !(cy > 0.0f)) return made;
    // A deck without slides has nothing to draw: its master's prompts are
    // not a slide.
    if (slideIndex < 0 || UINT(slideIndex) >= document.GetSlideCount()) return made;
    // The handle keeps the page alive while it is drawn.
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document.GetSlideAt(UINT(slideIndex));
    CZorSlidePage* page = slide.Get();
    if (!page) return made;
    page->EnsureLoaded();
    // The page at 96 pixels per inch times the largest scale that fits the
    // area: on the side that fits, it reaches both edges.
    const float unitWidth = cx / Qel::Shape::kEmuPerPixelF;
    const float unitHeight = cy / Qel::Shape::kEmuPerPixelF;
    const float fit = std::min(float(width) / unitWidth, float(height) / unitHeight);
    const float scale = zoom > 0 ? float(zoom) / 100.0f : fit;
    if (!(scale > 0.0f) || !std::isfinite(scale)) return made;
    made.fitZoom = std::max(int(std::lround(fit * 100.0f)), 1);
    const SlidePicture picture =
        RenderSlideToImage(Qel::Shape::SizeF{cx, cy}, *page, scale * float(pixelScale), Qel::Type::Flag());
    if (!picture.Get()) return made;
    // The page fills the picture but for its last column and row, which the
    // picture adds for rounding: they are left out, or they would stand as a
    // line of the window's colour along the slide's right and bottom edges.
    // A zoomed slide keeps all of its picture (the scroll bars show the
    // rest); a fitted one is cut to the area.
    // The cut is in window pixels: the whole window pixels that the page's
    // device pixels (all but the rounding column and row) cover, so that at
    // a device scale no more than that column and row is left out.
    const auto cut = [&made, zoom, width, height, pixelScale](int w, int h) {
        w = (w - 1) / pixelScale;
        h = (h - 1) / pixelScale;
        made.width = zoom > 0 ? std::max(w, 1) : std::min(std::max(w, 1), width);
        made.height = zoom > 0 ? std::max(h, 1) : std::min(std::max(h, 1), height);
    };
    // The page's bitmap is shown as it is: no copy of its pixels is made.
    if (ZorSlideSurface whole = ZorSlidePicturesImpl::SharedPixels(*picture)) {
        cut(cairo_image_surface_get_width(whole.get()), cairo_image_surface_get_height(whole.get()));
        made.surface = ZorSlidePicturesImpl::TopLeftOf(std::move(whole), made.width * pixelScale,
                                                       made.height * pixelScale, pixelScale > 1);
    }
    if (!made.surface) {
        Qel::Shape::Render::Pixels pixels(picture);
        const int w = int(pixels.GetWidth());
        const int h = int(pixels.GetHeight());
        const DWORD* bits = pixels.GetBits();
        if (!bits || w <= 0 || h <= 0) return made;
        cut(w, h);
        made.surface =
            ZorSlidePicturesImpl::SurfaceOfWords(bits, w, made.width * pixelScale, made.height * pixelScale);
    }
    if (!made.surface) made.width = made.height = 0;
    if (made.surface && pixelScale > 1)
        cairo_surface_set_device_scale(made.surface.get(), double(pixelScale), double(pixelScale));
    return made;
}

CZorSlidePictures::~CZorSlidePictures()
{
    StopIdle();
}

void CZorSlidePictures::StopIdle()
{
    if (m_idle) g_source_remove(m_idle);
    m_idle = 0;
    m_waiting.clear();
    m_preparing.clear();
}

void CZorSlidePictures::Drop()
{
    StopIdle();
    m_pictures.clear();
    m_prepared.clear();
    m_document = nullptr;
    m_width = m_height = m_zoom = 0;
    m_scale = 1;
}

bool CZorSlidePictures::Has(int slide) const
{
    return std::any_of(m_pictures.begin(), m_pictures.end(),
                       [slide](const ZorSlidePicture& p) { return p.slide == slide; });
}

bool CZorSlidePictures::Prepared(int slide) const
{
    return std::find(m_prepared.begin(), m_prepared.end(), slide) != m_prepared.end();
}

const ZorSlidePicture* CZorSlidePictures::Get(CZorDocument* document, int slide, int width, int height,
                                              int zoom, int pixelScale)
{
    if (document != m_document || width != m_width || height != m_height || zoom != m_zoom ||
        pixelScale != m_scale) {
        Drop();
        m_document = document;
        m_width = width;
        m_height = height;
        m_zoom = zoom;
        m_scale = pixelScale;
    }
    if (!document) return nullptr;
    for (const ZorSlidePicture& picture : m_pictures)
        if (picture.slide == slide) return picture.surface ? &picture : nullptr;
    // Not drawn ahead: drawn now (a slide still waiting is not drawn twice).
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), slide), m_waiting.end());
    m_preparing.erase(std::remove(m_preparing.begin(), m_preparing.end(), slide), m_preparing.end());
    m_pictures.push_back(DrawViewerSlidePicture(*document, slide, width, height, zoom, pixelScale));
    return m_pictures.back().surface ? &m_pictures.back() : nullptr;
}

void CZorSlidePictures::DrawAhead(int slide)
{
    if (!m_document) return;
    // Only the slide, its neighbours and the first and last slides (where
    // Home and End jump) are kept; the neighbours are drawn first.
    const int count = int(m_document->GetSlideCount());
    const int kept[] = {slide + 1, slide - 1, 0, count - 1};
    std::erase_if(m_pictures, [slide, &kept](const ZorSlidePicture& p) {
        return p.slide != slide && std::find(std::begin(kept), std::end(kept), p.slide) == std::end(kept);
    });
    m_waiting.clear();
    for (const int next : kept)
        if (next >= 0 && next < count && next != slide && !Has(next) &&
            std::find(m_waiting.begin(), m_waiting.end(), next) == m_waiting.end())
            m_waiting.push_back(next);
    // Then the nearest others not drawn before, the one after before the one
    // before at each distance.
    m_preparing.clear();
    for (int distance = 2; distance < count && int(m_preparing.size()) < kPreparedSlides; ++distance)
        for (const int next : {slide + distance, slide - distance})
            if (next >= 0 && next < count && int(m_preparing.size()) < kPreparedSlides && !Has(next) &&
                !Prepared(next) && std::find(std::begin(kept), std::end(kept), next) == std::end(kept))
                m_preparing.push_back(next);
    if (m_waiting.empty() && m_preparing.empty()) {
        StopIdle();
        return;
    }
    if (!m_idle)
        m_idle = g_idle_add([](gpointer self) -> gboolean { return CZorSlidePictures::OnIdle(self); }, this);
}

void CZorSlidePictures::FinishAhead()
{
    while (DrawNextWaiting()) {}
    StopIdle();
}

bool CZorSlidePictures::DrawNextWaiting()
{
    if ((m_waiting.empty() && m_preparing.empty()) || !m_document) return false;
    const bool kept = !m_waiting.empty();
    std::vector<int>& from = kept ? m_waiting : m_preparing;
    const int slide = from.front();
    from.erase(from.begin());
    // A slide prepared is not tried again for this key, drawn or not.
    if (!kept) m_prepared.push_back(slide);
    try {
        ZorSlidePicture drawn =
            DrawViewerSlidePicture(*m_document, slide, m_width, m_height, m_zoom, m_scale);
        // A prepared slide's picture goes; what its drawing kept stays.
        if (kept) m_pictures.push_back(std::move(drawn));
    } catch (const std::bad_alloc&) {
        // Too large to keep now: the slide is drawn when it is shown.
        QelLogWarning("a slide could not be drawn ahead: out of memory");
    } catch (const std::logic_error& e) {
        // A slide the drawing rejects (a bad guide, an index out of range):
        // the change to it draws it again and reports it there.
        QelLogWarning(std::string("a slide could not be drawn ahead: ") + e.what());
    }
    return !m_waiting.empty() || !m_preparing.empty();
}

int CZorSlidePictures::OnIdle(void* data)
{
    auto* self = static_cast<CZorSlidePictures*>(data);
    if (self->DrawNextWaiting()) return G_SOURCE_CONTINUE;
    self->m_idle = 0;
    return G_SOURCE_REMOVE;
}
