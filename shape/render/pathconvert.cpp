// Path segment conversion: arcs into lines and curves, points into literal
// points under a matrix, and translation of literal points.
#include "shape/core/degree.h"
#include "shape/core/emu.h"
#include "shape/core/shapeenvironment.h"
#include "shape/core/transformgeometry.h"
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

namespace {

// The arc routine's points and types, kept for the arcs of one layout.
struct ArcScratch
{
    std::vector<PointF> points;
    std::vector<uint8_t> types;
};

// The pieces that draw an arc of the given radii and angles (as evaluated,
// document units) from the current point c: piece(false, end, end, end) for
// a line, piece(true, control1, control2, end) for a curve, in document units
// as the arc routine gives them (before they are held as EMU).
template <class Piece>
void ForEachArcPiece(PointF c, PointF radii, PointF angles, ArcScratch& scratch, Piece&& piece)
{
    float wR = radii.x, hR = radii.y;
    if (wR == 0 && hR == 0) {
        piece(false, c, c, c);
        return;
    }
    if (wR == 0) wR = 1;
    if (hR == 0) hR = 1;

    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    const float startEmu = static_cast<float>(static_cast<float>(angles.x / r) * kEmuPerInch);
    const float sweepEmu = static_cast<float>(static_cast<float>(angles.y / r) * kEmuPerInch);
    float start = Qel::Util::Degree(startEmu / 60000).Value();
    const float sweep = Qel::Util::Degree(std::fabs(sweepEmu) / 60000).Value();
    const bool positive = angles.y >= 0;
    if (!positive) start = Qel::Util::Degree(start - sweep).Value();

    std::vector<PointF>& points = scratch.points;
    std::vector<uint8_t>& types = scratch.types;
    points.clear();
    types.clear();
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
    auto at = [&](size_t k) { return PointF{points[k].x + offset.x, points[k].y + offset.y}; };
    for (size_t k = 1, i = positive ? 1 : 0; k < n; ++k, ++i) {
        const uint8_t t = types[i];
        if (t == kPathPointStart) continue;
        if (t == kPathPointLine) {
            const PointF end = at(k);
            piece(false, end, end, end);
        } else if ((t & 3) != 0 && k + 2 < n) {
            piece(true, at(k), at(k + 1), at(k + 2));
            k += 2;
            i += 2;
        }
    }
}

// A point of document units as it reads back once held as EMU.
PointF HeldPoint(PointF p)
{
    return {EmuToDocumentUnits(DocumentUnitsToEmu(p.x)), EmuToDocumentUnits(DocumentUnitsToEmu(p.y))};
}

// A point of a shared path in document units (see GuideHolder::EvaluateShared).
float EvaluateShared(const Variable& v, GuideValueTable* table, int start)
{
    if (!v.guide) return v.value;
    if (!table) throw GuideError(kGuideNoTable);
    return v.guide->EvaluateShared(*table, start);
}

PointF EvaluateShared(const GuidePoint& p, GuideValueTable* table)
{
    const int start = table ? table->LastIndex() : 0;
    return {EmuToDocumentUnits(EvaluateShared(p.x, table, start)),
            EmuToDocumentUnits(EvaluateShared(p.y, table, start))};
}

// The literal point of p (document units) under the matrix.
GuidePoint MappedPoint(PointF p, const Matrix3& m)
{
    GuidePoint mapped = GuidePoint::FromDocumentUnits(Matrix3::MapPoint(m, p));
    if (!std::isfinite(mapped.x.value) || !std::isfinite(mapped.y.value)) throw GuideError(kGuideNotFinite);
    return mapped;
}

// The commands of a path laid out under the matrix: the same as a copy of
// them with its arcs converted (ConvertArcs) and then transformed
// (Transform), made in one pass from the commands, which are only read.
PathCommandVector LaidOutCommands(const PathCommandVector& commands, const Matrix3& m, GuideValueTable* table,
                                  ArcScratch& scratch)
{
    bool hasArc = false;
    for (const PathCommandPtr& c : commands)
        if (c.Get() && c->type == PathCommandType::ArcTo) hasArc = true;
    PathCommandVector out;
    out.reserve(hasArc ? commands.size() + 8 : commands.size());
    // The current point before the matrix (the end of the last command
    // given out), and the start of its figure, where a closed figure's next
    // command starts from.
    PointF current{0, 0};
    PointF figureStart{0, 0};
    bool closed = false;
    for (const PathCommandPtr& c : commands) {
        if (!c.Get()) {
            // Converting arcs drops empty entries; a path without arcs keeps them.
            if (!hasArc) out.emplace_back();
            continue;
        }
        const PathCommand& command = *c;
        if (command.type == PathCommandType::ArcTo) {
            const PointF radii = EvaluateShared(command.p1, table);
            const PointF angles = EvaluateShared(command.p2, table);
            const size_t before = out.size();
            ForEachArcPiece(current, radii, angles, scratch, [&](bool curve, PointF a, PointF b, PointF end) {
                auto laid = std::make_unique<PathCommand>();
                const PointF held = HeldPoint(end);
                laid->p1 = MappedPoint(held, m);
                if (curve) {
                    laid->type = PathCommandType::CubicBezTo;
                    laid->p2 = MappedPoint(HeldPoint(a), m);
                    laid->p3 = MappedPoint(HeldPoint(b), m);
                } else {
                    laid->type = PathCommandType::LineTo;
                }
                out.push_back(PathConvertShare(std::move(laid)));
                current = held;
            });
            if (command.closesFigure && out.size() > before) out.back()->closesFigure = true;
            continue;
        }
        auto laid = std::make_unique<PathCommand>();
        laid->closesFigure = command.closesFigure;
        laid->type = command.type;
        laid->reserved = command.reserved;
        // Transform maps the points of these three kinds and leaves others.
        const bool mapped = command.type == PathCommandType::MoveTo ||
                            command.type == PathCommandType::LineTo ||
                            command.type == PathCommandType::CubicBezTo;
        PointF end{0, 0};
        if (mapped || hasArc) end = EvaluateShared(command.p1, table);
        if (mapped)
            laid->p1 = MappedPoint(end, m);
        else
            laid->p1 = command.p1;
        if (command.type == PathCommandType::CubicBezTo) {
            PointF control1 = EvaluateShared(command.p2, table);
            PointF control2 = EvaluateShared(command.p3, table);
            if (command.quadratic) {
                // A quadratic curve goes out as the cubic curve that draws
                // it: the control points two thirds of the way from each end
                // towards the quadratic curve's one.
                const PointF from = closed ? figureStart : current;
                const PointF q = control1;
                control1 = {from.x + (q.x - from.x) * 2.0f / 3.0f, from.y + (q.y - from.y) * 2.0f / 3.0f};
                control2 = {end.x + (q.x - end.x) * 2.0f / 3.0f, end.y + (q.y - end.y) * 2.0f / 3.0f};
            }
            laid->p2 = MappedPoint(control1, m);
            laid->p3 = MappedPoint(control2, m);
        } else {
            laid->p2 = command.p2;
            laid->p3 = command.p3;
        }
        out.push_back(PathConvertShare(std::move(laid)));
        if (command.type == PathCommandType::MoveTo) figureStart = end;
        closed = command.closesFigure;
        current = end;
    }
    return out;
}

} // namespace

void PathCommand::ConvertArcTo(GuideValueTable* table, PointF c, const PathCommand& arc,
                               PathCommandVector& out)
{
    const PointF radii = arc.p1.Evaluate(table);
    const PointF angles = arc.p2.Evaluate(table);
    ArcScratch scratch;
    const size_t before = out.size();
    ForEachArcPiece(c, radii, angles, scratch, [&](bool curve, PointF a, PointF b, PointF end) {
        out.push_back(PathConvertShare(curve ? PathCommand::CubicBezTo(GuidePoint::FromDocumentUnits(a),
                                                                       GuidePoint::FromDocumentUnits(b),
                                                                       GuidePoint::FromDocumentUnits(end))
                                             : PathCommand::LineTo(GuidePoint::FromDocumentUnits(end))));
    });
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

namespace {

// The frame's size, which the guides are evaluated at.
SizeF SizeGuidesToFrame(GuideValueTable* guides, const OptRectF& frame)
{
    const SizeF size{std::fabs(frame.width), std::fabs(frame.height)};
    if (guides && (guides->width != size.width || guides->height != size.height)) guides->SetSize(size);
    return size;
}

// Lays the commands of source out in the frame into target (which may be
// source): arcs are turned into curves in the path's own space, then every
// point goes through the matrix.
void LayOutPath(const PathCommandList& source, PathCommandList& target, SizeF size, const OptRectF& frame,
                float rotation, GuideValueTable* guides, ArcScratch& scratch)
{
    Matrix3 m;
    MatrixFromSizeToRect(source.GetSize(size.width, size.height), m, frame, rotation);
    PathCommandVector laid = LaidOutCommands(source.commands, m, guides, scratch);
    target.commands.swap(laid);
}

} // namespace

void PathList::LayoutInFrame(GuideValueTable* guides, const OptRectF& frame, float rotation)
{
    const SizeF size = SizeGuidesToFrame(guides, frame);
    ArcScratch scratch;
    for (PathCommandListPtr& p : paths) {
        PathCommandList* path = p.Get();
        if (!path) continue;
        LayOutPath(*path, *path, size, frame, rotation, guides, scratch);
        path->width = size.width;
        path->height = size.height;
    }
}

void PathList::LayoutCopyInFrame(PathList& target, GuideValueTable* guides, const OptRectF& frame,
                                 float rotation) const
{
    if (&target == this) {
        target.LayoutInFrame(guides, frame, rotation);
        return;
    }
    const SizeF size = SizeGuidesToFrame(guides, frame);
    // The paths' settings as Assign copies them, without their commands.
    const auto shell = [](const PathCommandList& from) {
        auto p = std::make_unique<PathCommandList>();
        p->fillMode = from.fillMode;
        p->stroke = from.stroke;
        p->extrusionOk = from.extrusionOk;
        return PathCommandListPtr::Adopt(std::move(p));
    };
    if (target.paths.size() != paths.size()) {
        std::vector<PathCommandListPtr> fresh;
        fresh.reserve(paths.size());
        for (const PathCommandListPtr& p : paths)
            fresh.push_back(p.Get() ? shell(*p) : PathCommandListPtr());
        target.paths.swap(fresh);
    } else {
        for (size_t i = 0; i < paths.size(); ++i) {
            const PathCommandList* src = paths[i].Get();
            PathCommandList* dst = target.paths[i].Get();
            if (!dst) {
                if (src) target.paths[i] = shell(*src);
                continue;
            }
            dst->commands.clear();
            if (!src) continue;
            dst->fillMode = src->fillMode;
            dst->stroke = src->stroke;
            dst->extrusionOk = src->extrusionOk;
        }
    }
    ArcScratch scratch;
    for (size_t i = 0; i < paths.size(); ++i) {
        PathCommandList* dst = target.paths[i].Get();
        if (!dst) continue;
        if (const PathCommandList* src = paths[i].Get())
            LayOutPath(*src, *dst, size, frame, rotation, guides, scratch);
        dst->width = size.width;
        dst->height = size.height;
    }
}

void PathList::LayoutAtOwnSize(GuideValueTable* guides)
{
    ArcScratch scratch;
    for (PathCommandListPtr& p : paths) {
        PathCommandList* path = p.Get();
        if (!path) continue;
        PathCommandVector laid = LaidOutCommands(path->commands, Matrix3(), guides, scratch);
        path->commands.swap(laid);
    }
}

} // namespace Qel::Shape
