/*
 * Checks conversions between shape units, physical lengths, pixels and device positions, and the
 * colour map with its mode tables. The conversions read the units per inch from the one shared
 * engine object, so a test that changes it must put it back or later tests see other results.
 * Device positions come from pixels by adding an offset, multiplying by the zoom and rounding; the
 * way back divides by the zoom first and then takes the offset off.
 */
#include "shape/core/units.h"

#include "shape/core/colormap.h"
#include "shape/form/shapeengine.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qel::Shape;

namespace {

// Sets the engine's resolution for one test and puts the default back.
class Resolution
{
public:
    explicit Resolution(float r) { ShapeEngine::Instance()->unitsPerInch = r; }
    // The destructor writes the fixed default, not the value found before, so only one of these
    // should be alive at a time.
    ~Resolution() { ShapeEngine::Instance()->unitsPerInch = 914400.0f; }
};

// Puts the valid flag and all four numbers into one string, so a failed comparison shows the whole
// rectangle.
std::string Str(const OptRect& r)
{
    return std::to_string(r.valid) + ":" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
           std::to_string(r.width) + "," + std::to_string(r.height);
}

} // namespace

TEST(Units, ScalarConversionsAtEmu)
{
    EXPECT_EQ(ShapeEngine::Instance()->unitsPerInch, 914400.0f);
    // At 96 pixels to the inch a pixel is 914400 / 96 = 9525 units; a point is 914400 / 72 =
    // 12700.
    EXPECT_EQ(UnitsToPixelsScalar(9525), 1.0f);
    EXPECT_EQ(PixelsToUnits(1), 9525.0f);
    EXPECT_EQ(PixelsToUnitsDivFirst(96), 914400.0f);
    EXPECT_EQ(InchesToUnits(2), 1828800.0f);
    EXPECT_EQ(PointsToUnits(1), 12700.0f);
    EXPECT_EQ(UnitsToPoints(12700), 1.0f);
    // 1600/63 mm and 160/63 cm to the inch (single-precision values): a
    // centimetre is a little more than 360000 units, 10 cm 3600450.
    EXPECT_EQ(MillimetresToUnits(10), float(914400.0 * 10 / 25.396825790405273));
    EXPECT_EQ(CentimetresToUnits(1), float(914400.0 / 2.539682388305664));
    EXPECT_GT(CentimetresToUnits(1), 360000.0f);
    EXPECT_NEAR(CentimetresToUnits(10), 3600450.0f, 1.0f);
    // The product is rounded to single precision before the division, and the exact comparison
    // depends on that step.
    EXPECT_EQ(UnitsToCentimetres(914400), float(float(914400 * 2.539682388305664) / 914400.0));
    EXPECT_NEAR(UnitsToCentimetres(3600450), 10.0f, 1e-5f);
    EXPECT_EQ(EmuToUnits(914400), 914400.0f);
    EXPECT_EQ(UnitsToEmu(457200), 457200.0f);
    EXPECT_EQ(UnitsToEmuDivFirst(457200), 457200.0f);
}

TEST(Units, FollowTheEngineResolution)
{
    Resolution r(96.0f);
    EXPECT_EQ(UnitsToPixelsScalar(10), 10.0f);
    EXPECT_EQ(EmuToUnits(914400), 96.0f);
    // 48 units are half an inch at this resolution, hence 457200.
    EXPECT_EQ(UnitsToEmu(48), 457200.0f);
    EXPECT_FLOAT_EQ(MillimetresToUnits(float(kMillimetresPerInch)), 96.0f);
}

TEST(Units, DeviceRoundingHalfAwayFromZero)
{
    // -4762.5 units are -0.5 pixels, which round away from zero to -1.
    EXPECT_EQ(UnitsToDevice(-4762.5f, 1), -1);
    EXPECT_EQ(UnitsToDevice(4762.5f, 1), 1);
    EXPECT_EQ(UnitsToDevice(9525 * 3, 2), 6);

    // A zoom of 0 counts as 1 for points.
    EXPECT_EQ(PixelsToDevicePoint({1.5f, -1.5f}, {0, 0}, 0), (Point{2, -2}));
    // The offset is added before zooming: (1 + 1) * 2 = 4 and (2 + 1) * 2 = 6.
    EXPECT_EQ(PixelsToDevicePoint({1, 2}, {1, 1}, 2), (Point{4, 6}));
    EXPECT_EQ(PixelsToDevicePointXY({1, 2}, {2, 3}, {1, 1}), (Point{4, 9}));
    EXPECT_EQ(UnitsToDevicePoint({9525, 19050}, {0, 0}, 1), (Point{1, 2}));

    // In pixels the rectangle is 1, 1, 10, 5; the offset moves only the position, and the zoom
    // doubles everything.
    EXPECT_EQ(Str(UnitsToDeviceRect(MakeRect(9525, 9525, 95250, 47625), {1, 0}, 2)), "1:4,2,20,10");
    // Zoom 0 is used as it is here: a rectangle of size 0 at (0, 0).
    EXPECT_EQ(Str(UnitsToDeviceRect(MakeRect(9525, 9525, 95250, 47625), {0, 0}, 0)), "1:0,0,0,0");
    EXPECT_EQ(Str(UnitsToDeviceRect(OptRectF{}, {0, 0}, 1)), "0:0,0,0,0");
    EXPECT_EQ(Str(PixelsToDeviceRect(MakeRect(1, 1, 2, 2), {0, 0}, 0)), "1:1,1,2,2");
    EXPECT_EQ(Str(PixelsToDeviceRectXY(MakeRect(1, 1, 2, 2), {2, 3}, {0, 0})), "1:2,3,4,6");
}

TEST(Units, DeviceBackToUnits)
{
    EXPECT_EQ(DeviceToUnits({4, 6}, {1, 1}, 2), (PointF{9525, 19050}));
    EXPECT_EQ(DeviceToUnits({1, 2}, {0, 0}, 0), (PointF{9525, 19050}));
    EXPECT_EQ(DeviceToUnitsLength(20, 2), 95250.0f);
    // The valid flag of the device rectangle is 0 and it is converted all the same, unlike the
    // invalid rectangle given to UnitsToPixelsRect below.
    const OptRectF r = DeviceToUnitsRect(OptRect{0, 4, 2, 20, 10}, {1, 0}, 2);
    EXPECT_EQ(r, MakeRect(9525, 9525, 95250, 47625));
    EXPECT_EQ(UnitsToPixelsRect(OptRectF{0, 5, 5, 5, 5}), OptRectF{});
    EXPECT_EQ(PixelsToUnitsRect(MakeRect(1, 2, 3, 4)), MakeRect(9525, 19050, 28575, 38100));

    const DeviceMapping m({2, 3}, 0, MakeRect(1, 1, 1, 1));
    // A zoom of 0 is stored as 1.
    EXPECT_EQ(m.zoom, 1.0f);
    EXPECT_EQ(m.kind, 0);
}

TEST(ColorMap, DefaultMapAndModeTables)
{
    ColorMap map;
    EXPECT_EQ(map.Map(20), 20);
    EXPECT_EQ(map.Map(13), 0);
    EXPECT_EQ(map.Map(12), 1);
    auto other = ColorMap::Create();
    // The two maps are separate objects, so equality goes by their entries.
    EXPECT_TRUE(*other == map);
    other->Set(20, 4);
    other->Set(13, 2);
    EXPECT_EQ(other->Map(20), 4);
    EXPECT_EQ(other->Map(13), 2);
    EXPECT_FALSE(*other == map);

    for (int mode = -1; mode <= 13; ++mode) {
        const bool differ = mode == 6 || mode == 7 || mode == 8;
        EXPECT_EQ(BlackWhiteModeToColorMode(mode) != BlackWhiteModeToLineColorMode(mode), differ) << mode;
    }
    EXPECT_EQ(BlackWhiteModeToColorMode(9), 6);
    EXPECT_EQ(BlackWhiteModeToLineColorMode(7), 6);
    EXPECT_EQ(BlackWhiteModeToColorMode(12), 0);
}
