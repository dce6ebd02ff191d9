// SVG through librsvg, drawn straight onto the cairo context at whatever
// size it is drawn. The handle is made from bytes without a base location,
// so the document cannot reach files or the network.
#include "platform/base/dynsymbol.h"
#include "platform/gdiplus/internal.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace Qel::Gdiplus {

namespace {

// librsvg is the largest library the program uses (tens of thousands of
// relocations for the dynamic loader to apply): it is loaded, by its fixed
// system name, the first time an SVG picture is read, so that a start-up
// without one does not pay for it. Without it SVG pictures are unreadable.
struct RsvgApi
{
    decltype(&::rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&::rsvg_handle_set_dpi) setDpi = nullptr;
    decltype(&::rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&::rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&::rsvg_handle_get_geometry_for_element) geometryForElement = nullptr;
    decltype(&::rsvg_handle_render_document) renderDocument = nullptr;
};

const RsvgApi* Rsvg()
{
    static const RsvgApi* const api = []() -> const RsvgApi* {
        void* module = ::dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        static RsvgApi loaded;
        const bool complete =
            QelLoadSymbol(module, "rsvg_handle_new_from_data", loaded.newFromData) &&
            QelLoadSymbol(module, "rsvg_handle_set_dpi", loaded.setDpi) &&
            QelLoadSymbol(module, "rsvg_handle_get_intrinsic_size_in_pixels", loaded.intrinsicSizeInPixels) &&
            QelLoadSymbol(module, "rsvg_handle_get_intrinsic_dimensions", loaded.intrinsicDimensions) &&
            QelLoadSymbol(module, "rsvg_handle_get_geometry_for_element", loaded.geometryForElement) &&
            QelLoadSymbol(module, "rsvg_handle_render_document", loaded.renderDocument);
        if (!complete) {
            ::dlclose(module);
            return nullptr;
        }
        // The library stays loaded for the rest of the run: its pictures
        // (and GLib's types it registers) live as long as the documents.
        return &loaded;
    }();
    return api;
}

// A handle for SVG text at 96 dpi; null when librsvg cannot read it.
RsvgHandle* NewSvgHandle(const RsvgApi* rsvg, const BYTE* data, size_t size)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg->newFromData(data, gsize(size), &error);
    if (error) g_error_free(error);
    if (handle) rsvg->setDpi(handle, 96.0);
    return handle;
}

class SvgPicture : public VectorPicture
{
public:
    SvgPicture(RsvgHandle* handle, double w, double h, const BYTE* data, size_t size)
        : handle_(handle), width_(w), height_(h), text_(data, data + size)
    {}
    ~SvgPicture() override
    {
        g_object_unref(handle_);
        for (const Recoloured& r : recoloured_)
            if (r.handle) g_object_unref(r.handle);
    }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    bool Render(cairo_t* cr, double width, double height) const override
    {
        if (!(width_ > 0) || !(height_ > 0) || width == 0 || height == 0) return false;
        // Drawn with a colour map, the picture draws its text with the
        // colours rewritten (librsvg paints the colours the text names);
        // a text that cannot be rewritten has its pixels mapped.
        RsvgHandle* handle = handle_;
        if (ARGB(*const map)(ARGB) = ActivePlayColourMap()) {
            RsvgHandle* mapped = RecolouredHandle(map);
            if (!mapped) return RenderThroughPixels(cr, width, height);
            handle = mapped;
        }
        cairo_save(cr);
        cairo_scale(cr, width / width_, height / height_);
        RsvgRectangle viewport{0, 0, width_, height_};
        GError* error = nullptr;
        const gboolean ok = Rsvg()->renderDocument(handle, cr, &viewport, &error);
        if (error) g_error_free(error);
        cairo_restore(cr);
        return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }

private:
    // Draws the picture over (0, 0, width, height) with the pixels of its
    // visible part passed through the active colour map: rasterised at the
    // resolution it is drawn at (device pixels; on a vector target, its
    // fallback resolution), in no more than kMaxRecolourPixels.
    bool RenderThroughPixels(cairo_t* cr, double width, double height) const
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        x1 = std::max(x1, std::min(0.0, width));
        x2 = std::min(x2, std::max(0.0, width));
        y1 = std::max(y1, std::min(0.0, height));
        y2 = std::min(y2, std::max(0.0, height));
        if (!(x2 > x1) || !(y2 > y1)) return true;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        double kx = std::hypot(m.xx, m.yx), ky = std::hypot(m.xy, m.yy);
        if (!IsPixelTarget(cr)) {
            double fx = 0, fy = 0;
            cairo_surface_get_fallback_resolution(cairo_get_target(cr), &fx, &fy);
            kx *= (fx > 0 ? fx : 300) / 72;
            ky *= (fy > 0 ? fy : 300) / 72;
        }
        if (!(kx > 0) || !(ky > 0) || !std::isfinite(kx) || !std::isfinite(ky)) return true;
        double rw = std::ceil((x2 - x1) * kx), rh = std::ceil((y2 - y1) * ky);
        double shrink = 1;
        if (rw * rh > double(kMaxRecolourPixels)) shrink = std::sqrt(double(kMaxRecolourPixels) / (rw * rh));
        shrink = std::min({shrink, double(kMaxImageSide) / rw, double(kMaxImageSide) / rh});
        if (shrink < 1) {
            kx *= shrink;
            ky *= shrink;
            rw = std::min(std::ceil((x2 - x1) * kx), double(kMaxImageSide));
            rh = std::min(std::ceil((y2 - y1) * ky), double(kMaxImageSide));
        }
        cairo_surface_t* raster = NewImageSurface(UINT(std::max(rw, 1.0)), UINT(std::max(rh, 1.0)));
        if (!raster) return false;
        cairo_t* rc = cairo_create(raster);
        cairo_scale(rc, kx, ky);
        cairo_translate(rc, -x1, -y1);
        cairo_scale(rc, width / width_, height / height_);
        RsvgRectangle viewport{0, 0, width_, height_};
        GError* error = nullptr;
        const bool ok = Rsvg()->renderDocument(handle_, rc, &viewport, &error) &&
                        cairo_status(rc) == CAIRO_STATUS_SUCCESS;
        if (error) g_error_free(error);
        cairo_destroy(rc);
        cairo_surface_t* mapped = ok ? MapPlayColourPixels(raster) : nullptr;
        cairo_surface_destroy(raster);
        if (!mapped) return false;
        if (!IsPixelTarget(cr)) {
            // A PDF writes the pixels once however many pages draw them.
            cairo_surface_flush(mapped);
            NameSurfaceIfUnnamed(mapped, PictureNameOf("svg-mapped-", cairo_image_surface_get_data(mapped),
                                                       size_t(cairo_image_surface_get_stride(mapped)) *
                                                           size_t(cairo_image_surface_get_height(mapped))));
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mapped);
        cairo_matrix_t pm;
        cairo_matrix_init_scale(&pm, kx, ky);
        cairo_matrix_translate(&pm, -x1, -y1);
        cairo_pattern_set_matrix(pattern, &pm);
        cairo_pattern_set_filter(pattern, shrink < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
        // Not padded: cairo would write a padded copy of the pixels for a
        // PDF every time they are painted. The raster covers the clip.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        cairo_save(cr);
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(mapped);
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }

    // The handle of the text with its colours mapped, made the first time
    // the picture is drawn with the map and kept with the picture (its
    // copies share it), so that every page drawing it reuses it.
    RsvgHandle* RecolouredHandle(ARGB (*map)(ARGB)) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Recoloured& r : recoloured_)
            if (r.map == map) return r.handle;
        std::string text;
        RsvgHandle* handle = nullptr;
        if (RecolourSvg(text_.data(), text_.size(), map, text))
            handle = NewSvgHandle(Rsvg(), reinterpret_cast<const BYTE*>(text.data()), text.size());
        recoloured_.push_back({map, handle});
        return handle;
    }

    struct Recoloured
    {
        ARGB (*map)(ARGB);
        RsvgHandle* handle; // owned; null when the text could not be rewritten
    };
    RsvgHandle* handle_;
    double width_, height_;
    std::vector<BYTE> text_;
    mutable std::mutex mutex_;
    mutable std::vector<Recoloured> recoloured_;
};

} // namespace

Status DecodeSvg(const BYTE* data, size_t size, DecodedPicture& out)
{
    out.rawFormat = ImageFormatSVG;
    const RsvgApi* rsvg = Rsvg();
    if (!rsvg) return Status::UnknownImageFormat;
    // The entities of the document type are replaced here (librsvg keeps
    // every declaration it reads for the rest of the run), as its reader
    // would replace them.
    std::string resolved;
    if (ResolveSvgEntities(data, size, resolved)) {
        data = reinterpret_cast<const BYTE*>(resolved.data());
        size = resolved.size();
    }
    RsvgHandle* handle = NewSvgHandle(rsvg, data, size);
    if (!handle) return Status::UnknownImageFormat;
    double w = 0, h = 0;
    if (!rsvg->intrinsicSizeInPixels(handle, &w, &h) || !(w > 0) || !(h > 0)) {
        // Relative sizes: take the view box, else the drawn extent.
        gboolean hasW, hasH, hasBox;
        RsvgLength lw, lh;
        RsvgRectangle box;
        rsvg->intrinsicDimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
        if (hasBox && box.width > 0 && box.height > 0) {
            w = box.width;
            h = box.height;
        } else {
            RsvgRectangle ink, logical;
            if (rsvg->geometryForElement(handle, nullptr, &ink, &logical, nullptr)) {
                w = logical.x + logical.width;
                h = logical.y + logical.height;
            }
        }
    }
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || w > kMaxImageSide ||
        h > kMaxImageSide) {
        g_object_unref(handle);
        return Status::UnknownImageFormat;
    }
    out.vector = std::make_shared<SvgPicture>(handle, w, h, data, size);
    out.dpiX = out.dpiY = 96;
    out.pixelFormat = PixelFormat32bppARGB;
    return Status::Ok;
}

} // namespace Qel::Gdiplus
