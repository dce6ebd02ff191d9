/*
 * Approximates an elliptical arc with cubic Beziers, cutting it into steps of at most 90 degrees.
 * Each step's end angles become ellipse parameters, which give its end points and tangent control
 * points. A step starts at the angle where the last one ended, so the curves join and one start
 * point serves the whole arc.
 */
#include "shape/render/arcbezier.h"

#include <cmath>

namespace Qel::Shape {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The ellipse parameter of the point whose direction from the centre is
// angle (radians), kept in the same turn as the angle.
double EllipseParameter(double angle, double rx, double ry)
{
    const double c = std::cos(angle), s = std::sin(angle);
    if (std::fabs(c) < 1e-7 || std::fabs(s) < 1e-7) return angle;
    double t = std::atan2(s / ry, c / rx);
    // atan2 answers within half a turn of 0, so the angle's whole turns are put back; otherwise b
    // - a could be a turn off. With radii 2 and 1, 300 degrees gives about -74, then 286.
    const double turns = std::round(angle / (2 * kPi)) - std::round(t / (2 * kPi));
    return t + turns * 2 * kPi;
}

} // namespace

void AppendArcBeziers(const OptRectF& rect, float startAngle, float sweepAngle, std::vector<PointF>& points,
                      std::vector<uint8_t>& types)
{
    const double rx = rect.width / 2.0, ry = rect.height / 2.0;
    // Must precede the clamp: fmin and fmax drop a NaN, which would turn a NaN sweep into a full
    // turn.
    if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(startAngle) ||
        !std::isfinite(sweepAngle) || rx == 0 || ry == 0)
        return;
    const double cx = rect.x + rx, cy = rect.y + ry;
    const double sweep = std::fmax(-360.0, std::fmin(360.0, static_cast<double>(sweepAngle)));
    const double direction = sweep < 0 ? -1.0 : 1.0;
    // A sweep of 200 gives three curves, of 90, 90 and 20 degrees; the 1e-9 absorbs a rounding
    // excess.
    const int segments = sweep == 0 ? 1 : static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9));

    auto point = [&](double t) {
        return PointF{static_cast<float>(cx + rx * std::cos(t)), static_cast<float>(cy + ry * std::sin(t))};
    };

    double from = startAngle;
    for (int i = 0; i < segments; ++i) {
        const double remaining = std::fabs(sweep) - 90.0 * i;
        const double to = from + direction * (remaining > 90.0 ? 90.0 : remaining);
        const double a = EllipseParameter(Radians(from), std::fabs(rx), std::fabs(ry));
        const double b = EllipseParameter(Radians(to), std::fabs(rx), std::fabs(ry));
        // About 0.5523 for a quarter turn, negative for negative sweeps, so the control points
        // switch sides.
        const double k = 4.0 / 3.0 * std::tan((b - a) / 4.0);
        const PointF p0 = point(a);
        const PointF p3 = point(b);
        const PointF c1{static_cast<float>(p0.x - k * rx * std::sin(a)),
                        static_cast<float>(p0.y + k * ry * std::cos(a))};
        const PointF c2{static_cast<float>(p3.x + k * rx * std::sin(b)),
                        static_cast<float>(p3.y - k * ry * std::cos(b))};
        if (i == 0) {
            points.push_back(p0);
            types.push_back(kPathPointStart);
        }
        points.push_back(c1);
        points.push_back(c2);
        points.push_back(p3);
        types.insert(types.end(), 3, kPathPointBezier);
        from = to;
    }
}

} // namespace Qel::Shape
