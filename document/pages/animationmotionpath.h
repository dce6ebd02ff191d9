// The path of a motion-path event: the figures of its flattened path in
// slide units, and whether the points are offsets from the animated shape's
// rest position (relative) or places on the slide. The timing import makes
// it from the file's path text; the event's property bag owns it.
#pragma once

#include "document/pages/animationrecords.h"

#include <memory>
#include <vector>

namespace Stsa {

struct MotionPathPoint
{
    double x = 0;
    double y = 0;
};

class CAnimationMotionPath final : public IPolyPolygon
{
public:
    using Figure = std::vector<MotionPathPoint>;

    CAnimationMotionPath(std::vector<Figure> figures, int relative);

    [[nodiscard]] std::unique_ptr<IPolyPolygon> Clone() const override;
    int IsRelative() const override { return m_relative; }
    void SetRelative(int relative) { m_relative = relative ? 1 : 0; }
    // Walks the figures by length (not the gaps between them).
    int GetPointAtProgress(double progress, double* x, double* y) const override;

    const std::vector<Figure>& Figures() const { return m_figures; }
    int PointCount() const;

private:
    std::vector<Figure> m_figures;
    int m_relative = 1;
};

} // namespace Stsa
