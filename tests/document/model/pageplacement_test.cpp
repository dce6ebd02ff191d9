#include "document/model/pageplacement.h"

#include <gtest/gtest.h>

using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;

TEST(PagePlacement, FitZoomAndUnits)
{
    const SizeF page{9144000, 6858000};
    EXPECT_FLOAT_EQ(FitZoom({960, 720}, {0, 0}, page), 1.0f);
    EXPECT_FLOAT_EQ(FitZoom({960 + 40, 360 + 20}, {40, 20}, page), 0.5f); // the smaller side wins
    EXPECT_EQ(FitZoom({10, 10}, {20, 5}, page), 0.0f);                    // offset larger than the room
    EXPECT_EQ(FitZoom({960, 720}, {0, 0}, SizeF{0, 0}), 0.0f);
    const Qel::Shape::PointF pixels = UnitsToPixelsF(914400, 457200, 3.0f);
    EXPECT_FLOAT_EQ(pixels.x, 96.0f);
    EXPECT_FLOAT_EQ(pixels.y, 48.0f);
    const Qel::Shape::PointF d = SubtractPointF({5, 7}, {2, 10});
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -3);
}

TEST(PagePlacement, PageInViewWithMarginsMinimumAndExtra)
{
    const SizeF page{9144000, 6858000};
    OptRectF area;
    PlacePageInView(page, {960, 720}, {0, 0}, area, 1.0f);
    EXPECT_TRUE(area.valid);
    EXPECT_FLOAT_EQ(area.x, -4572000);
    EXPECT_FLOAT_EQ(area.x + area.width, 13716000);
    EXPECT_FLOAT_EQ(area.y, -3429000);

    // Zoom 0: margins as at zoom 1, but the extent comes from the minimum.
    PlacePageInView(page, {960, 720}, {4000, 3000}, area, 0.0f);
    EXPECT_NEAR(area.width, 4000 * 9525.0f, 1);
    EXPECT_NEAR(area.height, 3000 * 9525.0f, 1);
    EXPECT_NEAR(area.x + area.width / 2, 4572000, 1); // still centred on the page

    // Printing: no view, a minimum larger than the page centres it.
    PlacePageInView(page, {0, 0}, {1920, 720}, area, 1.0f);
    EXPECT_NEAR(area.x, -4572000, 1);
    EXPECT_NEAR(area.y, 0, 1);

    // An extra rectangle outside the area widens it.
    const OptRectF extra{1, 20000000, 0, 1000000, 1000000};
    PlacePageInView(page, {0, 0}, {0, 0}, area, 1.0f, &extra);
    EXPECT_NEAR(area.x + area.width, 21000000, 1);
    EXPECT_NEAR(area.x, 0, 1);
}
