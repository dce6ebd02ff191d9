/*
 * Checks that an angle is brought into the range 0 to 360 degrees on construction, stays there
 * after adding, subtracting and negating, and becomes 0 when it is not finite.
 */
#include "shape/core/degree.h"

#include <gtest/gtest.h>

#include <limits>

using Qel::Util::Degree;

TEST(Degree, NormalisesIntoZeroTo360)
{
    struct Case
    {
        float in;
        float out;
    };
    // Exactly 360 is kept, while other whole turns such as 720 and -360 give 0. For 1.0e9, taking
    // off 2777777 turns (999999720) leaves 280.
    const Case cases[] = {
        {0.0f, 0.0f},    {45.5f, 45.5f},   {360.0f, 360.0f}, {725.0f, 5.0f},
        {720.0f, 0.0f},  {360.5f, 0.5f},   {-30.0f, 330.0f}, {-0.5f, 359.5f},
        {-360.0f, 0.0f}, {-90.0f, 270.0f}, {1.0e9f, 280.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Degree(c.in).Value(), c.out) << c.in;
}

TEST(Degree, NonFiniteAnglesBecomeZero)
{
    EXPECT_EQ(Degree(std::numeric_limits<float>::quiet_NaN()).Value(), 0.0f);
    EXPECT_EQ(Degree(std::numeric_limits<float>::infinity()).Value(), 0.0f);
    EXPECT_EQ(Degree(-std::numeric_limits<float>::infinity()).Value(), 0.0f);
}

TEST(Degree, ArithmeticStaysNormalised)
{
    EXPECT_FLOAT_EQ(Degree::Add(Degree(350.0f), Degree(20.0f)).Value(), 10.0f);
    EXPECT_FLOAT_EQ(Degree::Subtract(Degree(10.0f), Degree(20.0f)).Value(), 350.0f);
    EXPECT_FLOAT_EQ((-Degree(90.0f)).Value(), 270.0f);
    EXPECT_FLOAT_EQ(Degree::Set(-90.0f).Value(), 270.0f);
    EXPECT_TRUE(Degree(10.0f) < Degree(20.0f));
    EXPECT_EQ(Degree(370.0f), Degree(10.0f));
}
