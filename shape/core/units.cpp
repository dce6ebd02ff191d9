/*
 * Converts lengths, points and rectangles between document units, physical measures, pixels and
 * whole device pixels. Conversions that involve document units take the resolution from the shared
 * ShapeEnvironment through R, so a change to it affects the next call and values converted earlier
 * are not updated. The way to the device is units to pixels, plus the origin, times the zoom, then
 * rounding; the DeviceTo functions undo these steps in reverse order.
 */
#include "shape/core/units.h"

#include "shape/core/emu.h"
#include "shape/core/shapeenvironment.h"
#include "shape/core/transformgeometry.h"

namespace Qel::Shape {

namespace {

constexpr double kPixelsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;

double R()
{
    // Returned as double so that the formulas using it are evaluated in double. It is also a
    // divisor, so unitsPerInch must not be 0.
    return ShapeEnvironment::Instance()->unitsPerInch;
}

float F(double v)
{
    return static_cast<float>(v);
}

} // namespace

float UnitsToPixelsScalar(float v)
{
    return F(v * kPixelsPerInch / R());
}

float PixelsToUnits(float v)
{
    return F(R() * v / kPixelsPerInch);
}

float PixelsToUnitsDivFirst(float v)
{
    // The inner F rounds the quotient to float, so the last digits can differ from PixelsToUnits;
    // the two are not interchangeable where exact results matter.
    return F(F(v / kPixelsPerInch) * R());
}

float InchesToUnits(float v)
{
    return F(R() * v);
}

float PointsToUnits(float v)
{
    return F(R() * (v / kPointsPerInch));
}

float UnitsToPoints(float v)
{
    return F(F(v * kPointsPerInch) / R());
}

float MillimetresToUnits(float v)
{
    return F(R() * v / kMillimetresPerInch);
}

float CentimetresToUnits(float v)
{
    return F(R() * v / kCentimetresPerInch);
}

float UnitsToCentimetres(float v)
{
    return F(F(v * kCentimetresPerInch) / R());
}

float EmuToUnits(float v)
{
    return F(R() * (v / kEmuPerInch));
}

float UnitsToEmu(float v)
{
    return F(v * kEmuPerInch / R());
}

float UnitsToEmuDivFirst(float v)
{
    return F(F(v / R()) * kEmuPerInch);
}

PointF UnitsToPixels(PointF p)
{
    return {UnitsToPixelsScalar(p.x), UnitsToPixelsScalar(p.y)};
}

PointF PixelsToUnitsPoint(PointF p)
{
    const double r = R();
    return {F(p.x * r / kPixelsPerInch), F(p.y * r / kPixelsPerInch)};
}

OptRectF UnitsToPixelsRect(const OptRectF& r)
{
    if (!r.valid) return OptRectF{};
    return {1, UnitsToPixelsScalar(r.x), UnitsToPixelsScalar(r.y), UnitsToPixelsScalar(r.width),
            UnitsToPixelsScalar(r.height)};
}

OptRectF PixelsToUnitsRect(const OptRectF& r)
{
    if (!r.valid) return OptRectF{};
    return {1, PixelsToUnits(r.x), PixelsToUnits(r.y), PixelsToUnits(r.width), PixelsToUnits(r.height)};
}

int UnitsToDevice(float length, float zoom)
{
    // With 914400 units per inch, a length of 457200 is 48 pixels, and zoom 1.5 makes it 72. A
    // zoom of 0 is not replaced here and gives 0.
    return RoundToInt(static_cast<double>(UnitsToPixelsScalar(length)) * zoom);
}

Point PixelsToDevicePoint(PointF p, PointF origin, float zoom)
{
    const double z = zoom == 0 ? 1.0 : zoom;
    // The origin is in pixels and is added before scaling, so it grows with the zoom: x 10 with
    // origin 5 at zoom 2 gives 30.
    return {RoundToInt(z * (static_cast<double>(p.x) + origin.x)),
            RoundToInt(z * (static_cast<double>(p.y) + origin.y))};
}

Point UnitsToDevicePoint(PointF p, PointF origin, float zoom)
{
    return PixelsToDevicePoint(UnitsToPixels(p), origin, zoom);
}

// Takes zoom before origin, while UnitsToDeviceRectXY takes origin before zoom. Both are PointF,
// so the compiler accepts them swapped.
Point PixelsToDevicePointXY(PointF p, PointF zoom, PointF origin)
{
    return {RoundToInt((static_cast<double>(p.x) + origin.x) * zoom.x),
            RoundToInt((static_cast<double>(p.y) + origin.y) * zoom.y)};
}

Point UnitsToDevicePointXY(PointF p, PointF zoom, PointF origin)
{
    return PixelsToDevicePointXY(UnitsToPixels(p), zoom, origin);
}

OptRect PixelsToDeviceRect(const OptRectF& r, PointF origin, float zoom)
{
    const double z = zoom == 0 ? 1.0 : zoom;
    // Position and size are rounded separately, so the right edge can differ from a rounded edge:
    // x 0.4 and width 0.4 at zoom 1 give 0 and 0, although the edge at 0.8 would round to 1. The
    // valid flag of r is not read.
    return {1, RoundToInt(z * (static_cast<double>(r.x) + origin.x)),
            RoundToInt(z * (static_cast<double>(r.y) + origin.y)), RoundToInt(z * r.width),
            RoundToInt(z * r.height)};
}

OptRect PixelsToDeviceRectXY(const OptRectF& r, PointF zoom, PointF origin)
{
    return {1, RoundToInt(static_cast<double>(zoom.x) * (static_cast<double>(r.x) + origin.x)),
            RoundToInt(static_cast<double>(zoom.y) * (static_cast<double>(r.y) + origin.y)),
            RoundToInt(static_cast<double>(zoom.x) * r.width),
            RoundToInt(static_cast<double>(zoom.y) * r.height)};
}

OptRect UnitsToDeviceRect(const OptRectF& r, PointF origin, float zoom)
{
    // The zoom passes through as it is, so 0 collapses the result to zero sizes at position 0,
    // unlike PixelsToDeviceRect.
    return UnitsToDeviceRectXY(r, origin, {zoom, zoom});
}

OptRect UnitsToDeviceRectXY(const OptRectF& r, PointF origin, PointF zoom)
{
    if (!r.valid) return OptRect{};
    const PointF topLeft = UnitsToPixels({r.x, r.y});
    const float w = UnitsToPixelsScalar(r.width);
    const float h = UnitsToPixelsScalar(r.height);
    return {1, RoundToInt(static_cast<double>(zoom.x) * (static_cast<double>(origin.x) + topLeft.x)),
            RoundToInt(static_cast<double>(zoom.y) * (static_cast<double>(origin.y) + topLeft.y)),
            RoundToInt(static_cast<double>(w) * zoom.x), RoundToInt(static_cast<double>(h) * zoom.y)};
}

PointF DeviceToUnits(Point p, PointF origin, float zoom)
{
    const double z = zoom == 0 ? 1.0 : zoom;
    // Reverses PixelsToDevicePoint: 30 at zoom 2 with origin 5 gives 15 - 5 = 10 pixels. What was
    // lost in rounding to a device pixel does not come back.
    const float x = F(p.x / z - origin.x);
    const float y = F(p.y / z - origin.y);
    return PixelsToUnitsPoint({x, y});
}

float DeviceToUnitsLength(int length, float zoom)
{
    const double z = zoom == 0 ? 1.0 : zoom;
    // A length has no position, so no origin is subtracted.
    return F(R() * F(length / z) / kPixelsPerInch);
}

OptRectF DeviceToUnitsRect(const OptRect& r, PointF origin, float zoom)
{
    const double z = zoom == 0 ? 1.0 : zoom;
    // Passes the original zoom because DeviceToUnits replaces 0 itself; z serves only the sizes
    // below.
    const PointF pos = DeviceToUnits({r.x, r.y}, origin, zoom);
    const double res = R();
    return {1, pos.x, pos.y, F(F(r.width / z) * res / kPixelsPerInch),
            F(F(r.height / z) * res / kPixelsPerInch)};
}

// Replacing a zoom of 0 here lets users of the mapping divide by it; a zoom assigned to the field
// later gets no such treatment. The kind keeps its default of 0.
DeviceMapping::DeviceMapping(PointF origin, float zoomValue, const OptRectF& rectValue)
    : originX(origin.x), originY(origin.y), zoom(zoomValue == 0 ? 1.0f : zoomValue), rect(rectValue)
{}

} // namespace Qel::Shape
