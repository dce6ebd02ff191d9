/*
 * Places a frame turned about its centre and converts points between the frame's local space and
 * the document. The functions share one pattern: build a matrix from frame and rotation, then map
 * points through it. Local space starts at 0,0 and spans the frame's absolute width and height.
 */
#include "shape/style/transformation.h"

#include "shape/core/matrix3.h"
#include "shape/core/shapeenvironment.h"
#include "shape/core/transformgeometry.h"
#include "shape/render/pathmodel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Shape {

std::unique_ptr<Transformation> Transformation::Create(const OptRectF& frame, Util::Degree rotation)
{
    // The non-throwing new gives a null pointer when memory runs out, so callers have to test the
    // result.
    return std::unique_ptr<Transformation>(new (std::nothrow) Transformation(frame, rotation));
}

Transformation Transformation::NewShapeDefault(uint8_t flags)
{
    const float inch = ShapeEnvironment::Instance()->unitsPerInch;
    return Transformation(flags, OptRectF{1, 0.0f, 0.0f, inch, inch}, Util::Degree(0.0f));
}

void Transformation::CentreOn(float x, float y)
{
    // Uses the current size, so set width and height first. Centring a width of 4 on x = 10 puts
    // the left edge at 8.
    frame.x = x - frame.width / 2.0f;
    frame.y = y - frame.height / 2.0f;
}

bool Transformation::operator!=(const Transformation& other) const
{
    return flags != other.flags || frame != other.frame || rotation.Value() != other.rotation.Value();
}

OptRectF GetRotatedBounds(const Transformation& t)
{
    Matrix3 m;
    // Source and target are the same rectangle, which leaves only the turn. A 4 by 2 frame at 0,0
    // turned by 90 degrees has its centre at 2,1 and gets the bounds x 1, y -1, width 2, height 4.
    MatrixFromRectToRect(t.frame, t.frame, m, t.rotation, RectCentre(t.frame));
    const OptRectF& f = t.frame;
    const PointF corners[4] = {Matrix3::MapPoint(m, {f.x, f.y}), Matrix3::MapPoint(m, {f.x + f.width, f.y}),
                               Matrix3::MapPoint(m, {f.x + f.width, f.y + f.height}),
                               Matrix3::MapPoint(m, {f.x, f.y + f.height})};
    // Starts from a real corner; starting from 0 would stretch the bounds of a distant frame to
    // the origin.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const PointF& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return OptRectF{1, minX, minY, maxX - minX, maxY - minY};
}

PointF LocalToWorldPoint(const Transformation& t, PointF local)
{
    Matrix3 m;
    const OptRectF box{1, 0, 0, std::fabs(t.frame.width), std::fabs(t.frame.height)};
    MatrixFromRectToRectAboutCentre(m, t.frame, box, t.rotation);
    return Matrix3::MapPoint(m, local);
}

PointF WorldToLocalPoint(const Transformation& t, PointF world)
{
    Matrix3 m;
    // The matrix runs from local to world, as in LocalToWorldPoint, and is applied backwards. Both
    // must use the same absolute size, or a point wouldn't return to where it began.
    MatrixFromSizeToRect({std::fabs(t.frame.width), std::fabs(t.frame.height)}, m, t.frame, t.rotation);
    return Matrix3::InverseMapPoint(world, m);
}

std::unique_ptr<PathCommandList> RotatedFramePath(const Transformation& t)
{
    Matrix3 m;
    MatrixFromRectToRectAboutCentre(m, t.frame, t.frame, t.rotation);
    const OptRectF& f = t.frame;
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    auto path = PathCommandList::Create({r, r}, kPathFillNormal, true, true);
    // The corners are turned before they are stored, so the path must not be rotated again. They
    // go round the frame in order, and Close supplies the fourth side.
    path->MoveTo(GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, {f.x, f.y})));
    path->LineTo(GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, {f.x + f.width, f.y})));
    path->LineTo(GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, {f.x + f.width, f.y + f.height})));
    path->LineTo(GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, {f.x, f.y + f.height})));
    path->Close();
    return path;
}

} // namespace Qel::Shape
