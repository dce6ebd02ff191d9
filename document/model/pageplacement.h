// Fitting a page into a view or onto a sheet: the zoom that fits, the area
// a view can scroll over around the page, and the unit conversions they
// share (document units to 96-dpi pixels at the shape engine's resolution).
#pragma once

#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"

#include <cstdint>

struct PixelPair
{
    int32_t width = 0;
    int32_t height = 0;
};

// (x, y) in 96-dpi pixels; the zoom does not enter the result.
Qel::Shape::PointF UnitsToPixelsF(float x, float y, float zoom);
// The largest zoom at which the page fits the available extent less the
// offset (both in 96-dpi pixels); 0 when that leaves no room.
float FitZoom(const PixelPair& available, const PixelPair& offset, const Qel::Shape::SizeF& page);
// The area in document units a view shows the page in: the page with half a
// view of margin on every side, widened to at least the minimum extent
// (device pixels at the zoom) and centred, and grown to hold the extra
// rectangle (with the same margins) when one is given. A zoom of 0 counts
// as 1 for the margins.
void PlacePageInView(const Qel::Shape::SizeF& page, const PixelPair& view, const PixelPair& minimum,
                     Qel::Shape::OptRectF& out, float zoom, const Qel::Shape::OptRectF* extra = nullptr);
Qel::Shape::PointF SubtractPointF(const Qel::Shape::PointF& p, const Qel::Shape::PointF& q);
