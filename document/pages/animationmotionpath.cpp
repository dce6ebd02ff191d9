/*
 * Stores a motion path as a list of figures and turns a progress value into a point on it. The
 * constructor drops empty figures, and the point lookup relies on that: it measures the whole path
 * first, then walks it again until the wanted length is used up.
 */
#include "document/pages/animationmotionpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Stsa {

CAnimationMotionPath::CAnimationMotionPath(std::vector<Figure> figures, int relative)
    : m_figures(std::move(figures)), m_relative(relative ? 1 : 0)
{
    // GetPointAtProgress takes the first point of the first figure unchecked, so no empty figure
    // may stay.
    std::erase_if(m_figures, [](const Figure& figure) { return figure.empty(); });
}

std::unique_ptr<IPolyPolygon> CAnimationMotionPath::Clone() const
{
    return std::make_unique<CAnimationMotionPath>(m_figures, m_relative);
}

int CAnimationMotionPath::PointCount() const
{
    size_t count = 0;
    for (const Figure& figure : m_figures)
        count += figure.size();
    return static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF));
}

int CAnimationMotionPath::GetPointAtProgress(double progress, double* x, double* y) const
{
    if (m_figures.empty()) return 0;
    // The negated test also catches NaN, which fails every comparison and so becomes 0.
    if (!(progress >= 0)) progress = 0;
    progress = std::min(progress, 1.0);
    const auto length = [](const MotionPathPoint& a, const MotionPathPoint& b) {
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    double total = 0;
    for (const Figure& figure : m_figures)
        for (size_t i = 1; i < figure.size(); ++i)
            total += length(figure[i - 1], figure[i]);
    // Stays the answer when the path has no length, as with a single point, or when its length is
    // not finite.
    MotionPathPoint at = m_figures.front().front();
    if (total > 0 && std::isfinite(total)) {
        double left = progress * total;
        bool found = false;
        for (const Figure& figure : m_figures) {
            for (size_t i = 1; i < figure.size() && !found; ++i) {
                const double step = length(figure[i - 1], figure[i]);
                // Zero-length segments are passed over, which keeps the division defined. With
                // segments of 3 and 1 and progress 0.875, left is 3.5, then 0.5 in the second
                // segment, so t is 0.5.
                if (left <= step && step > 0) {
                    const double t = left / step;
                    at = {figure[i - 1].x + (figure[i].x - figure[i - 1].x) * t,
                          figure[i - 1].y + (figure[i].y - figure[i - 1].y) * t};
                    found = true;
                } else {
                    left -= step;
                    at = figure[i];
                }
            }
            if (found) break;
        }
    }
    if (x) *x = at.x;
    if (y) *y = at.y;
    return 1;
}

} // namespace Stsa
