// Conversions between document units, pixels (96 per inch), points, inches,
// millimetres, centimetres, EMU and integer device pixels under a zoom and an
// origin. Document units per inch is the shape engine's unitsPerInch, read
// anew at every call.
//
// Single values are computed in double precision and stored as floats at the
// end; where a formula below says "as float" the intermediate is rounded to a
// float as well. Device values are taken to integers half away from zero,
// each value on its own.
#pragma once

#include "shape/core/points.h"

namespace Qel::Shape {

// Millimetres and centimetres to the inch as the document's metric lengths
// count them: the single-precision values of 1600/63 and 160/63 held as
// doubles (not 25.4 and 2.54). Every metric conversion of the program uses
// these two.
constexpr double kMillimetresPerInch = 25.396825790405273;
constexpr double kCentimetresPerInch = 2.539682388305664;

// v * 96 / R
float UnitsToPixelsScalar(float v);
// R * v / 96
float PixelsToUnits(float v);
// (v / 96, as float) * R
float PixelsToUnitsDivFirst(float v);
// R * v
float InchesToUnits(float v);
// R * (v / 72)
float PointsToUnits(float v);
// (v * 72, as float) / R
float UnitsToPoints(float v);
// R * v / kMillimetresPerInch
float MillimetresToUnits(float v);
// R * v / kCentimetresPerInch
float CentimetresToUnits(float v);
// (v * kCentimetresPerInch, as float) / R
float UnitsToCentimetres(float v);
// R * (v / 914400)
float EmuToUnits(float v);
// v * 914400 / R
float UnitsToEmu(float v);
// (v / R, as float) * 914400
float UnitsToEmuDivFirst(float v);

PointF UnitsToPixels(PointF p);
PointF PixelsToUnitsPoint(PointF p);
// An empty rectangle gives an empty rectangle with all values 0.
OptRectF UnitsToPixelsRect(const OptRectF& r);
OptRectF PixelsToUnitsRect(const OptRectF& r);

// nearest((length * 96 / R, as float) * zoom)
int UnitsToDevice(float length, float zoom);
// Zoom 0 is taken as 1.
Point PixelsToDevicePoint(PointF p, PointF origin, float zoom);
Point UnitsToDevicePoint(PointF p, PointF origin, float zoom);
// Zooms used unchanged.
Point PixelsToDevicePointXY(PointF p, PointF zoom, PointF origin);
Point UnitsToDevicePointXY(PointF p, PointF zoom, PointF origin);
// Zoom 0 is taken as 1; the result is valid.
OptRect PixelsToDeviceRect(const OptRectF& r, PointF origin, float zoom);
OptRect PixelsToDeviceRectXY(const OptRectF& r, PointF zoom, PointF origin);
// Empty in, empty out; the zoom is used unchanged (0 gives 0 sizes).
OptRect UnitsToDeviceRect(const OptRectF& r, PointF origin, float zoom);
OptRect UnitsToDeviceRectXY(const OptRectF& r, PointF origin, PointF zoom);
// Zoom 0 is taken as 1.
PointF DeviceToUnits(Point p, PointF origin, float zoom);
float DeviceToUnitsLength(int length, float zoom);
// Always valid; the input's valid byte is not looked at.
OptRectF DeviceToUnitsRect(const OptRect& r, PointF origin, float zoom);

// How a view maps document pixels to its device.
struct DeviceMapping
{
    int kind = 0;
    float originX = 0;
    float originY = 0;
    float zoom = 1; // 0 is stored as 1
    OptRectF rect;

    DeviceMapping() = default;
    DeviceMapping(PointF origin, float zoom, const OptRectF& rect);
};

} // namespace Qel::Shape
