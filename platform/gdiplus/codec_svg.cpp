// SVG through librsvg, drawn straight onto the cairo context at whatever
// size it is drawn. The handle is made from bytes without a base location,
// so the document cannot reach files or the network.
#include "platform/gdiplus/internal.h"

#include <librsvg/rsvg.h>

#include <cmath>

namespace Qel::Gdiplus {

namespace {

class SvgPicture : public VectorPicture
{
public:
    SvgPicture(RsvgHandle* handle, double w, double h) : handle_(handle), width_(w), height_(h) {}
    ~SvgPicture() override { g_object_unref(handle_); }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    bool Render(cairo_t* cr, double width, double height) const override
    {
        if (!(width_ > 0) || !(height_ > 0) || width == 0 || height == 0) return false;
        cairo_save(cr);
        cairo_scale(cr, width / width_, height / height_);
        RsvgRectangle viewport{0, 0, width_, height_};
        GError* error = nullptr;
        const gboolean ok = rsvg_handle_render_document(handle_, cr, &viewport, &error);
        if (error) g_error_free(error);
        cairo_restore(cr);
        return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }

private:
    RsvgHandle* handle_;
    double width_, height_;
};

} // namespace

Status DecodeSvg(const BYTE* data, size_t size, DecodedPicture& out)
{
    out.rawFormat = ImageFormatSVG;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(data, gsize(size), &error);
    if (error) g_error_free(error);
    if (!handle) return Status::UnknownImageFormat;
    rsvg_handle_set_dpi(handle, 96.0);
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || !(w > 0) || !(h > 0)) {
        // Relative sizes: take the view box, else the drawn extent.
        gboolean hasW, hasH, hasBox;
        RsvgLength lw, lh;
        RsvgRectangle box;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
        if (hasBox && box.width > 0 && box.height > 0) {
            w = box.width;
            h = box.height;
        } else {
            RsvgRectangle ink, logical;
            if (rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr)) {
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
    out.vector = std::make_shared<SvgPicture>(handle, w, h);
    out.dpiX = out.dpiY = 96;
    out.pixelFormat = PixelFormat32bppARGB;
    return Status::Ok;
}

} // namespace Qel::Gdiplus
