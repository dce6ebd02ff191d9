// Conversions of colour fractions to bytes shared by the colour code. They
// never convert a NaN or an out-of-range value to an integer: a NaN counts as 0
// and results are limited to 0..255.
#pragma once

#include "platform/base/wintypes.h"

#include <cmath>

namespace Qel::Shape::Render {

// x limited to [0, 1]; NaN gives 0.
inline float Clamp01(float x)
{
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

// 255 x truncated toward zero.
inline BYTE TruncByte(double x)
{
    double v = 255.0 * x;
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<BYTE>(v);
}

// 255 x rounded half away from zero.
inline BYTE RoundByte(double x)
{
    double v = 255.0 * x;
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<BYTE>(std::floor(v + 0.5));
}

// u / 255 in single precision.
inline float ByteFraction(BYTE u)
{
    return static_cast<float>(u) / 255.0f;
}

} // namespace Qel::Shape::Render
