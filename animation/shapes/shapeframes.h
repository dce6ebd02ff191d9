// What the families of shape animations share: the class templates that
// tie a class to its row of the catalog table, the rectangle and colour
// arithmetic of their frame rules, and the colour writes of the colour and
// text effects.
#pragma once

#include "animation/core/clipgeometry.h"
#include "animation/core/shapeanimationbase.h"
#include "animation/shapes/shapeanimationtable.h"

namespace Stsa {

// A shape animation whose record is the table row of its id; Base is a
// class that holds a frame rule several animations share.
template <int Id, class Base = CShapeAnimationBase>
class CShapeAnimationOf : public Base
{
public:
    static constexpr int kId = Id;

protected:
    int FillInfo(ShapeAnimationInfo* record) override { return FillShapeAnimationInfo(Id, record); }
};

// A clip reveal whose record is the table row of its id.
template <int Id>
class CClipAnimationOf : public CClipAnimationBase
{
public:
    static constexpr int kId = Id;

protected:
    int FillInfo(ShapeAnimationInfo* record) override { return FillShapeAnimationInfo(Id, record); }
};

RECT InflateFrameRect(const RECT& rect, int by);
RECT UniteFrameRects(const RECT& a, const RECT& b);
// The square of half side `half` about (cx, cy), each edge truncated.
RECT SquareAboutPoint(double cx, double cy, double half);
// Each coordinate trunc((1 - e)·from + e·to).
RECT InterpolateFrameRect(const RECT& from, const RECT& to, double e);
// Scales the rectangle about its integer centre by fx across and fy down
// (w = right - left): left = trunc(cx - w·f/2), right = trunc(w·f + left).
RECT ScaleFrameRect(const RECT& rect, double fx, double fy);

// Per channel trunc(a + (b - a)·p), each channel's low 8 bits.
COLORREF MixFrameColor(COLORREF a, COLORREF b, double p);
// The width factor of a coin spin over five fifths of the raw progress:
// rising, falling, rising, falling, rising (the other way round for an
// exit), so that an entrance ends open and an exit closed.
double CoinWidthFactor(double progress, bool exit);

// RGB (red in the low byte) to hue, lightness and saturation on a 0 to 240
// scale, packed hue in the low byte, lightness in the second and saturation
// in the third; and back.
DWORD ColorRgbToHls(COLORREF rgb);
COLORREF ColorHlsToRgb(int hue, int lightness, int saturation);
// Turns the hue by p·span (wrapping at 240).
COLORREF ShiftColorHue(COLORREF color, double p, double span);

} // namespace Stsa
