// Paths in the classic form: points with a type byte each (start, line,
// Bézier; close and marker flags), figures started by a start point.
// Coordinates that are not finite are refused with InvalidArgument, so no
// such value ever reaches cairo.
#pragma once

#include "platform/gdiplus/types.h"

#include <vector>

namespace Qel::Gdiplus {

class Matrix;
class Pen;

enum PathPointType : BYTE
{
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeDashMode = 0x10,
    PathPointTypePathMarker = 0x20,
    PathPointTypeCloseSubpath = 0x80,
};

class GraphicsPath
{
public:
    explicit GraphicsPath(FillMode mode = FillMode::Alternate);
    // A path from points and their type bytes (InvalidArgument when they do
    // not form a path: a figure not begun by a start point, a Bézier run not
    // of three points, a coordinate that is not finite).
    GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode mode = FillMode::Alternate);
    GraphicsPath* Clone() const;

    Status Reset();
    FillMode GetFillMode() const { return mode_; }
    Status SetFillMode(FillMode mode);

    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();

    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
    Status AddBeziers(const PointF* points, INT count); // 1 + 3n points
    Status AddBeziers(const Point* points, INT count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddRectangles(const RectF* rects, INT count);
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    Status AddEllipse(const RectF& rect);
    Status AddEllipse(INT x, INT y, INT width, INT height);
    // Angles in degrees, clockwise from the x axis, measured on the ellipse.
    Status AddArc(const RectF& rect, float startAngle, float sweepAngle);
    Status AddPie(const RectF& rect, float startAngle, float sweepAngle);
    Status AddPath(const GraphicsPath* other, bool connect);

    INT GetPointCount() const { return INT(points_.size()); }
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;
    Status GetLastPoint(PointF* point) const;
    const std::vector<PointF>& Points() const { return points_; }
    const std::vector<BYTE>& Types() const { return types_; }

    // Bounds of the points under the matrix (none: as they are), grown by
    // half the pen's width when a pen is given.
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status Transform(const Matrix* matrix);

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

private:
    Status setStatus(Status s) const;
    Status append(const PointF* pts, INT count, BYTE type, bool joinFigure);
    void addArcBeziers(const RectF& rect, float startAngle, float sweepAngle, bool joinFigure);

    std::vector<PointF> points_;
    std::vector<BYTE> types_;
    FillMode mode_;
    bool newFigure_ = true;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
