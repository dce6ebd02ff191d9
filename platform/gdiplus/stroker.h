// Private to the drawing layer: path flattening and the stroker that turns a
// line into the polygons it covers. Cairo strokes only centred lines with one
// cap for every end; compound lines, inset lines, dash caps that differ from
// the line caps, triangle caps and custom (arrow) caps are made here as
// geometry and filled with the non-zero rule. Widening and outline hit tests
// use the same polygons.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>
#include <vector>

namespace Qel::Gdiplus {

class Matrix;

struct DPoint
{
    double x = 0;
    double y = 0;
};

// A figure of line points; a closed figure joins its last point to its first.
struct Figure
{
    std::vector<DPoint> points;
    bool closed = false;
};
using Figures = std::vector<Figure>;

// The geometry of a custom line cap in pen widths: y runs along the line
// (outwards from its end), x across it. The fill path is filled, the stroke
// path stroked with the line's width; the line is shortened by the base inset.
struct CapShape
{
    std::vector<PointF> fillPoints;
    std::vector<BYTE> fillTypes;
    std::vector<PointF> strokePoints;
    std::vector<BYTE> strokeTypes;
    float baseInset = 0;
    float widthScale = 1;
    int strokeStartCap = 0; // LineCap values of the stroke path
    int strokeEndCap = 0;
    int strokeJoin = 0; // LineJoin value of the stroke path
};

// How a line is stroked, in world units.
struct StrokeStyle
{
    double width = 1;             // > 0
    std::vector<double> compound; // pairs of fractions across the width; empty: one band
    bool inset = false;           // closed figures stroke inside their outline
    int startCap = 0, endCap = 0; // LineCap values
    int dashCap = 0;              // DashCap value
    int join = 0;                 // LineJoin value
    double miterLimit = 10;
    std::vector<double> dash; // dash and gap lengths in world units; empty: solid
    double dashOffset = 0;    // world units
    std::shared_ptr<const CapShape> customStart, customEnd;
};

// Flattens path points with their type bytes into figures (curves within
// tolerance), mapping every point through the matrix first when one is given.
void FlattenPath(const PointF* points, const BYTE* types, size_t count, double tolerance, Figures& out,
                 const Matrix* matrix = nullptr);

// Appends the polygons the stroke covers (to be filled with the non-zero rule)
// to out. False when the result would grow beyond the layer's limits; out then
// holds what was made so far.
bool StrokeFigures(const Figures& in, const StrokeStyle& style, double tolerance, Figures& out);

// The extent of the polygons StrokeFigures makes: the least and greatest x
// and y of their points as the drawing layer's float points, and how many
// points there are (none: the extent is empty). finite is false when a point
// does not fit a float.
struct StrokeExtent
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    size_t points = 0;
    bool finite = true;
};

// The extent of the polygons StrokeFigures would append, found without
// keeping them (a line's bounds are asked for far more often than its
// polygons). False where StrokeFigures would be.
bool StrokeFiguresExtent(const Figures& in, const StrokeStyle& style, double tolerance, StrokeExtent& out);

// Whether the point lies inside the figures (each closed implicitly) under the
// non-zero (winding) or the even-odd rule.
bool FiguresContain(const Figures& figures, double x, double y, bool winding);

} // namespace Qel::Gdiplus
