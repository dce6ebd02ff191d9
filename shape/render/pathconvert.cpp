// Path segment conversion: arcs into lines and curves, points into literal
// points under a matrix, and translation of literal points.
#include "shape/core/degree.h"
#include "shape/core/transformgeometry.h"
#include "shape/form/shapeengine.h"
#include "shape/render/arcbezier.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Qel::Shape {

namespace {

PathCommandPtr PathConvertShare(std::unique_ptr<PathCommand> c)
{
    return PathCommandPtr::Adopt(std::move(c));
}

// A point of the current path in document units, evaluated with the table.
// Coordinates near the float range overflow under a matrix: a point that is
// no longer finite fails the geometry, as a guide that overflows does.
void TransformPoint(GuidePoint& p, const Matrix3& m, GuideValueTable* table)
{
    p = GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, p.Evaluate(table)));
    if (!std::isfinite(p.x.value) || !std::isfinite(p.y.value)) throw GuideError(kGuideNotFinite);
}

} // namespace

void GuidePoint::Translate(float dx, float dy)
{
    if (HasGuide()) return;
    const PointF p = Evaluate(nullptr);
    *this = FromDocumentUnitsXY(p.x + dx, p.y + dy);
}

PointF PathCommand::EndPoint(GuideValueTable* table) const
{
    if (type == PathCommandType::ArcTo) return {0, 0};
    return p1.Evaluate(table);
}

void PathCommand::Translate(float dx, float dy)
{
    switch (type) {
    case PathCommandType::MoveTo:
    case PathCommandType::LineTo:
        p1.Translate(dx, dy);
        break;
    case PathCommandType::CubicBezTo:
        p1.Translate(dx, dy);
        p2.Translate(dx, dy);
        p3.Translate(dx, dy);
        break;
    case PathCommandType::ArcTo:
        break;
    }
}

void PathCommand::Transform(const Matrix3& m, GuideValueTable* table)
{
    switch (type) {
    case PathCommandType::MoveTo:
    case PathCommandType::LineTo:
        TransformPoint(p1, m, table);
        break;
    case PathCommandType::CubicBezTo:
        TransformPoint(p1, m, table);
        TransformPoint(p2, m, table);
        TransformPoint(p3, m, table);
        break;
    case PathCommandType::ArcTo:
        break;
    }
}

void PathCommand::ConvertArcTo(GuideValueTable* table, PointF c, const PathCommand& arc,
                               PathCommandVector& out)
{
    const PointF radii = arc.p1.Evaluate(table);
    const PointF angles = arc.p2.Evaluate(table);
    float wR = radii.x, hR = radii.y;
    if (wR == 0 && hR == 0) {
        auto line = PathCommand::LineTo(GuidePoint::FromDocumentUnits(c));
        line->closesFigure = arc.closesFigure;
        out.push_back(PathConvertShare(std::move(line)));
        return;
    }
    if (wR == 0) wR = 1;
    if (hR == 0) hR = 1;

    const float r = ShapeEngine::Instance()->unitsPerInch;
    const float startEmu = static_cast<float>(static_cast<float>(angles.x / r) * 914400.0);
    const float sweepEmu = static_cast<float>(static_cast<float>(angles.y / r) * 914400.0);
    float start = Qel::Util::Degree(startEmu / 60000).Value();
    const float sweep = Qel::Util::Degree(std::fabs(sweepEmu) / 60000).Value();
    const bool positive = angles.y >= 0;
    if (!positive) start = Qel::Util::Degree(start - sweep).Value();

    std::vector<PointF> points;
    std::vector<uint8_t> types;
    AppendArcBeziers(OptRectF{1, 0, 0, 2 * wR, 2 * hR}, start, sweep, points, types);
    const size_t n = points.size();
    if (n < 2) return;

    PointF offset{0, 0};
    if (positive) {
        if (types[0] == kPathPointStart) offset = {c.x - points[0].x, c.y - points[0].y};
    } else {
        offset = {c.x - points[n - 1].x, c.y - points[n - 1].y};
        std::reverse(points.begin(), points.end());
        std::reverse(types.begin(), types.end());
    }
    auto at = [&](size_t k) {
        return GuidePoint::FromDocumentUnitsXY(points[k].x + offset.x, points[k].y + offset.y);
    };
    const size_t before = out.size();
    for (size_t k = 1, i = positive ? 1 : 0; k < n; ++k, ++i) {
        const uint8_t t = types[i];
        if (t == kPathPointStart) continue;
        if (t == kPathPointLine) {
            out.push_back(PathConvertShare(PathCommand::LineTo(at(k))));
        } else if ((t & 3) != 0 && k + 2 < n) {
            out.push_back(PathConvertShare(PathCommand::CubicBezTo(at(k), at(k + 1), at(k + 2))));
            k += 2;
            i += 2;
        }
    }
    if (arc.closesFigure && out.size() > before) out.back()->closesFigure = true;
}

void PathCommandList::Translate(float dx, float dy)
{
    for (PathCommandPtr& c : commands)
        if (c.Get()) c->Translate(dx, dy);
}

void PathCommandList::Transform(const Matrix3& m, GuideValueTable* table)
{
    for (PathCommandPtr& c : commands)
        if (c.Get()) c->Transform(m, table);
}

void PathCommandList::ConvertArcs(GuideValueTable* table)
{
    if (!HasArc()) return;
    PathCommandVector converted;
    converted.reserve(20);
    PointF current{0, 0};
    for (const PathCommandPtr& c : commands) {
        if (!c.Get()) continue;
        if (c->type == PathCommandType::ArcTo) {
            PathCommand::ConvertArcTo(table, current, *c, converted);
            if (!converted.empty()) current = converted.back()->EndPoint(table);
        } else {
            converted.push_back(PathConvertShare(std::make_unique<PathCommand>(*c)));
            current = c->EndPoint(table);
        }
    }
    commands.swap(converted);
}

void PathList::Transform(const Matrix3& m, GuideValueTable* table)
{
    for (PathCommandListPtr& p : paths)
        if (p.Get()) p->Transform(m, table);
}

void PathList::ConvertArcs(GuideValueTable* table)
{
    for (PathCommandListPtr& p : paths)
        if (p.Get()) p->ConvertArcs(table);
}

} // namespace Qel::Shape
