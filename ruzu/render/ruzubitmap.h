// Small tools of the show's pictures: the graphics state and the device
// context of a graphics, each given back by a scope guard however the
// drawing between ends, and the copy of one picture over another of the
// same size.
#pragma once

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"

struct _cairo_surface;

namespace Stsa {

// The graphics state saved around a shape's clip and transform, put back
// however the drawing ends.
struct RuzuGraphicsStateGuard
{
    explicit RuzuGraphicsStateGuard(Qel::Gdiplus::Graphics& graphics) : g(graphics), state(graphics.Save()) {}
    ~RuzuGraphicsStateGuard() { g.Restore(state); }
    RuzuGraphicsStateGuard(const RuzuGraphicsStateGuard&) = delete;
    RuzuGraphicsStateGuard& operator=(const RuzuGraphicsStateGuard&) = delete;
    Qel::Gdiplus::Graphics& g;
    Qel::Gdiplus::GraphicsState state;
};

// A device context taken from a graphics, given back however the drawing
// that uses it ends.
struct RuzuGraphicsDcGuard
{
    explicit RuzuGraphicsDcGuard(Qel::Gdiplus::Graphics& graphics) : g(graphics), dc(graphics.GetHDC()) {}
    ~RuzuGraphicsDcGuard()
    {
        if (dc) g.ReleaseHDC(dc);
    }
    RuzuGraphicsDcGuard(const RuzuGraphicsDcGuard&) = delete;
    RuzuGraphicsDcGuard& operator=(const RuzuGraphicsDcGuard&) = delete;
    Qel::Gdiplus::Graphics& g;
    HDC dc;
};

// The picture as a cairo image (premultiplied ARGB) for drawing with cairo;
// null when its pixels cannot be read. The caller destroys it.
_cairo_surface* CreateCairoPicture(Qel::Gdiplus::Bitmap& bitmap);

// Copies the whole source over the target; false (nothing copied) when
// their sizes differ.
bool CopyBitmapPixels(Qel::Gdiplus::Bitmap& target, Qel::Gdiplus::Bitmap& source);

// Copies the whole source over the target as an opaque picture: what the
// source leaves transparent comes out white. False (nothing copied) when
// their sizes differ. The frames kept around a slide change are such copies.
bool CopyBitmapOpaque(Qel::Gdiplus::Bitmap& target, Qel::Gdiplus::Bitmap& source);

} // namespace Stsa
