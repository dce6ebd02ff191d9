/*
 * Checks the value that places a shape, made of flags, a frame and a rotation. Values are built
 * through the constructor, Create, a FormPlacement and NewShapeDefault, then compared field by
 * field or with !=. The fixed frames and angles can be compared exactly because they are small
 * whole numbers, which a float holds without rounding.
 */
#include "shape/style/transformation.h"

#include "shape/form/shapeengine.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;

TEST(Transformation, CentreOnKeepsSize)
{
    Transformation t(OptRectF{1, 0.0f, 0.0f, 40.0f, 20.0f}, 0.0f);
    t.CentreOn(100.0f, 100.0f);
    EXPECT_EQ(t.frame, (OptRectF{1, 80.0f, 90.0f, 40.0f, 20.0f}));
    // A flipped frame keeps its sign and still centres on the point.
    Transformation flipped(OptRectF{1, 0.0f, 0.0f, -40.0f, 20.0f}, 0.0f);
    // Half the signed width is taken off the point: 0 - (-40 / 2) gives x = 20, and the frame runs
    // back from there to -20.
    flipped.CentreOn(0.0f, 0.0f);
    EXPECT_EQ(flipped.frame.x, 20.0f);
    EXPECT_TRUE(flipped.IsFlippedH());
    EXPECT_FALSE(flipped.IsFlippedV());
}

TEST(Transformation, InequalityCoversFlagsFrameAndRotation)
{
    const Transformation base(OptRectF{1, 1.0f, 2.0f, 3.0f, 4.0f}, 30.0f);
    Transformation other = base;
    EXPECT_FALSE(other != base);
    other.flags = 1;
    EXPECT_TRUE(other != base);
    other = base;
    other.frame.valid = 0;
    EXPECT_TRUE(other != base);
    other = base;
    other.rotation = 31.0f;
    EXPECT_TRUE(other != base);
    // The rotation is normalised: -330 degrees is 30.
    EXPECT_FALSE(Transformation(base.frame, -330.0f) != base);
}

TEST(Transformation, CreateAndPlacement)
{
    // 725 degrees wraps to 725 - 2 * 360 = 5.
    std::unique_ptr<Transformation> t = Transformation::Create(OptRectF{1, 5.0f, 6.0f, 7.0f, 8.0f}, 725.0f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->flags, 0);
    EXPECT_EQ(t->rotation.Value(), 5.0f);
    // The first five arguments form the child frame, the 2 is the flags, and the 1 after it is the
    // valid mark of the outer frame.
    const FormPlacement p(1, 0.0f, 0.0f, 10.0f, 10.0f, 2, 1, 5.0f, 6.0f, 7.0f, 8.0f, 90.0f);
    EXPECT_EQ(p.childFrame, (OptRectF{1, 0.0f, 0.0f, 10.0f, 10.0f}));
    EXPECT_EQ(p.transformation.flags, 2);
    EXPECT_EQ(p.transformation.frame, (OptRectF{1, 5.0f, 6.0f, 7.0f, 8.0f}));
    EXPECT_EQ(p.transformation.rotation.Value(), 90.0f);
}

TEST(Transformation, NewShapeIsOneInchSquare)
{
    const Transformation t = Transformation::NewShapeDefault(0);
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.rotation.Value(), 0.0f);
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    EXPECT_EQ(t.frame, (OptRectF{1, 0.0f, 0.0f, inch, inch}));
    EXPECT_EQ(Transformation::NewShapeDefault(3).flags, 3);
}
