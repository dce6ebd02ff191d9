#include "shape/core/degree.h"

#include <cmath>

namespace Qel::Util {

namespace {

float Normalize(float v)
{
    if (v >= 0.0f && v <= 360.0f) return v;
    // A NaN or infinite angle has no direction; it is taken as 0 so that no
    // later conversion to an integer sees it.
    if (!std::isfinite(v)) return 0.0f;
    // Whole turns are counted on the integer part of v (truncated toward zero)
    // with a division that truncates toward zero as well. Done in double so that
    // huge values cannot overflow an integer.
    double whole = std::trunc(static_cast<double>(v));
    double turns = std::trunc(whole / 360.0);
    float rest = static_cast<float>(static_cast<double>(v) - turns * 360.0);
    if (rest < 0.0f) rest = static_cast<float>(static_cast<double>(rest) + 360.0);
    return rest;
}

} // namespace

Degree::Degree(float v) : m_value(Normalize(v)) {}

Degree Degree::Add(Degree a, Degree b)
{
    return Degree(a.m_value + b.m_value);
}

Degree Degree::Subtract(Degree a, Degree b)
{
    return Degree(a.m_value - b.m_value);
}

} // namespace Qel::Util
