// Paths in the classic form: points with a type byte each (start, line,
// Bézier; close and marker flags), figures started by a start point. The fill
// mode is alternate (even-odd) unless set otherwise. Arcs, ellipses, pies and
// cardinal splines are kept as cubic Béziers. Coordinates that are not finite
// are refused with InvalidArgument, so no such value ever reaches cairo.
#pragma once

#include "platform/gdiplus/types.h"

#include <vector>

namespace Qel::Gdiplus {

class FontFamily;
class Graphics;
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

// Appends the Béziers of an arc of the ellipse inscribed in rect: its start
// point, then three points (two controls and an end) per piece of at most a
// quarter turn. Angles are in degrees, clockwise with y growing downwards,
// each naming the point where the ray from the centre at that angle meets the
// ellipse; a sweep beyond one turn is limited to one turn. Needs no surface:
// geometry code converts its arcs with it. Nothing is appended when a value
// is not finite.
void AppendArcBeziers(std::vector<PointF>& out, const RectF& rect, float startAngle, float sweepAngle);

// Appends the Béziers of a cardinal spline through the points: the first
// point, then three points per segment (closed: one more segment back to the
// first point). The tension scales the tangents (0 gives straight lines, 0.5
// the usual smooth curve). Fewer than two points append nothing.
void AppendCurveBeziers(std::vector<PointF>& out, const PointF* points, INT count, float tension,
                        bool closed);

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
    // A cardinal spline through at least two points (0.5: the default tension).
    Status AddCurve(const PointF* points, INT count, float tension = 0.5f);
    // A closed cardinal spline through at least three points, a figure of its own.
    Status AddClosedCurve(const PointF* points, INT count, float tension = 0.5f);

    // The outlines of the text's glyphs, drawn in the family's face of the
    // style at emSize units per em: the first line's cell top at the origin,
    // lines broken at line feeds. A length of -1 takes the text up to its
    // terminator.
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, float emSize,
                     const PointF& origin);

    INT GetPointCount() const { return INT(points_.size()); }
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;
    Status GetLastPoint(PointF* point) const;
    const std::vector<PointF>& Points() const { return points_; }
    const std::vector<BYTE>& Types() const { return types_; }

    // Without a pen: bounds of the points (control points included) under
    // the matrix. With a pen: bounds of the outline the pen strokes (as Widen
    // makes it), a width-0 pen being one unit wide.
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status Transform(const Matrix* matrix);
    // Maps the path through the matrix (none: as it is) and replaces every
    // curve by lines that stay within flatness of it.
    Status Flatten(const Matrix* matrix = nullptr, float flatness = 0.25f);
    // Replaces the path by the outline of what the pen strokes along it
    // (mapped through the matrix first): closed polygons, filled with the
    // winding rule. A pen of width 0 counts as one unit wide.
    Status Widen(const Pen* pen, const Matrix* matrix = nullptr, float flatness = 0.25f);
    // Reverses the order of the points (and of the figures).
    Status Reverse();

    // Whether the point lies in the filled path (each figure closed, by the
    // fill mode). With a graphics, the point and the path are taken in its
    // world units as they land on its device.
    bool IsVisible(float x, float y, const Graphics* graphics = nullptr) const;
    // Whether the point lies on the line the pen strokes along the path; a
    // pen thinner than one device pixel (one unit without a graphics) counts
    // as that wide.
    bool IsOutlineVisible(float x, float y, const Pen* pen, const Graphics* graphics = nullptr) const;

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

private:
    Status setStatus(Status s) const;
    Status append(const PointF* pts, INT count, BYTE type, bool joinFigure);
    void addArcBeziers(const RectF& rect, float startAngle, float sweepAngle, bool joinFigure);
    void replace(std::vector<PointF>&& points, std::vector<BYTE>&& types);

    std::vector<PointF> points_;
    std::vector<BYTE> types_;
    FillMode mode_;
    bool newFigure_ = true;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
