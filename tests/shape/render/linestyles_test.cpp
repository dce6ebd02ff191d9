/*
 * Pins the lookups behind hatches, arrow heads and dashes to fixed values: numbers go through the
 * conversion functions, names through the name tables. The tests share no state and can run in any
 * order.
 */
#include "shape/core/hatchstyle.h"
#include "shape/core/penstyles.h"

#include <gtest/gtest.h>

using namespace Qel::Shape::Render;

TEST(HatchStyle, DrawingHatchOfEveryPattern)
{
    struct Case
    {
        int32_t style;
        int hatch;
    };
    // The mapping is no fixed offset, so the pairs are spelled out: 42 gives 48 and 44 gives 49,
    // but 43 between them gives 4.
    const Case cases[] = {
        {0, 6},  {11, 17}, {12, 18}, {30, 36}, {42, 48}, {43, 4}, {44, 49}, {47, 52},
        {48, 0}, {49, 1},  {50, 4},  {51, 2},  {52, 3},  {53, 5}, {54, 7},  {-1, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HatchStyleToDrawingHatch(c.style), c.hatch) << c.style;
}

TEST(HatchStyle, SimpleLinePatternsHaveOwnNames)
{
    for (const char* name : {"horz", "vert", "cross", "dnDiag", "upDiag", "diagCross"}) {
        const int value = kHatchStyleNames.Find(name);
        EXPECT_GE(value, HatchHorz) << name;
        EXPECT_STREQ(kHatchStyleNames.Name(value), name);
    }
    EXPECT_EQ(kHatchStyleNames.Find("lgGrid"), HatchLgGrid);
    EXPECT_EQ(kHatchStyleNames.Find("pct5"), HatchPct5);
}

TEST(PenStyles, ArrowSizesAndDashes)
{
    // These values fit width * 3 + length: 2 * 3 + 0 = 6 and 0 * 3 + 2 = 2.
    EXPECT_EQ(MakeArrowSize(2, 0), 6);
    EXPECT_EQ(MakeArrowSize(0, 2), 2);
    EXPECT_EQ(ArrowSizeWidthIndex(MakeArrowSize(2, 1)), 2);
    EXPECT_EQ(ArrowSizeLengthIndex(MakeArrowSize(2, 1)), 1);

    // Starts at -1 so that the 0 below shows the call wrote the count even without a pattern.
    int count = -1;
    EXPECT_EQ(GetDashPattern(DashSolid, count), nullptr);
    EXPECT_EQ(count, 0);
    const float* p = GetDashPattern(DashLgDashDotDot, count);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(p[0], 8.0f);
    EXPECT_EQ(p[5], 3.0f);
    // The count still holds 6 here, so the 0 that follows proves it is reset for a style without a
    // pattern.
    EXPECT_EQ(GetDashPattern(11, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kDashStyleNames.Find("sysDashDotDot"), DashSysDashDotDot);
    EXPECT_EQ(kPenCompoundNames.Find("tri"), CompoundTriple);
}
