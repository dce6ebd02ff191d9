/*
 * Edits a path list through knobs, one for each command in the same order, so a knob's indices are
 * also its command's. Building the knobs gives a closed figure an explicit closing command, whose
 * knob is partnered with the figure's first one; the neighbour lookups use that link to go round
 * the figure. The edits change commands in place, and those that insert or remove commands leave
 * the knobs out of step until Rebuild runs, which only some do themselves. At the end ComputeFrame
 * fits the frame to the outline and TakePaths hands the list over.
 */
#include "shape/editor/pointknobs.h"

#include "shape/core/units.h"
#include "shape/editor/knobs.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/style/transformation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Qel::Shape::Editor {

namespace {

bool pointKnobsSamePoint(PointF a, PointF b)
{
    // Exact, without a tolerance: a closing command that ends slightly off the start does not
    // count as closing for Build, which then adds a line.
    return a.x == b.x && a.y == b.y;
}

// A point of the outline on the page: path units scaled onto the shape's
// frame and placed by its transform.
PointF pointKnobsToPage(const PointKnobs& knobs, const Transformation* transform, int path, PointF p)
{
    if (!transform) return p;
    const PathCommandList& list = knobs.GetPaths().GetAt(size_t(path));
    const float fw = std::fabs(transform->frame.width), fh = std::fabs(transform->frame.height);
    // A path 2000 wide on a frame 1000 wide scales by 0.5, so x 500 becomes 250. A path side of 0
    // gives the factor 1, its units being taken as the frame's.
    const float sx = list.width != 0.0f ? fw / list.width : 1.0f;
    const float sy = list.height != 0.0f ? fh / list.height : 1.0f;
    return LocalToWorldPoint(*transform, PointF{p.x * sx, p.y * sy});
}

float pointKnobsDistance(PointF a, PointF b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point at the length from the origin in the direction from one point to
// another (the origin itself when they coincide).
PointF pointKnobsAlong(PointF origin, PointF from, PointF to, float length)
{
    const float d = pointKnobsDistance(from, to);
    // Equal points have no direction, and dividing by their distance would fail. Otherwise origin
    // (1, 1), direction (0, 0) to (3, 4) and length 10 give (7, 9).
    if (d == 0) return origin;
    return {origin.x + (to.x - from.x) / d * length, origin.y + (to.y - from.y) / d * length};
}

// The opposite of a handle through the anchor at the length (the handle's own
// distance when the length is 0).
PointF pointKnobsOpposite(PointF anchor, PointF handle, float length)
{
    // Anchor (0, 0) and handle (3, 4) give (-6, -8) for length 10 and (-3, -4) for length 0.
    if (length == 0) length = pointKnobsDistance(anchor, handle);
    return pointKnobsAlong(anchor, handle, anchor, length);
}

// The current point before a command: the end of the command before it.
PointF pointKnobsStartOf(const PathCommandList& list, size_t index)
{
    return index == 0 ? PointF{} : list.GetCommand(index - 1).EndPoint(nullptr);
}

// A line command becomes a curve with control points at a third of its
// length from either end, unless it is one already.
void pointKnobsMakeCurve(const PathCommandList& list, size_t index)
{
    PathCommand& command = list.GetCommand(index);
    // Curves pass untouched, so handles already set are not lost.
    if (command.type != PathCommandType::LineTo) return;
    const PointF from = pointKnobsStartOf(list, index), to = command.EndPoint(nullptr);
    // From (0, 0) to (300, 0) the control points are (100, 0) and (200, 0), so the curve draws the
    // same straight line until a handle moves.
    command.SetP2(LerpPoint(from, to, 1.0f / 3.0f));
    command.SetP3(LerpPoint(from, to, 2.0f / 3.0f));
    command.type = PathCommandType::CubicBezTo;
}

void pointKnobsUnitePoint(OptRectF& bounds, PointF p)
{
    OptRectF::Unite(bounds, OptRectF{1, p.x, p.y, 0, 0});
}

// The extremes of a cubic curve on one axis: the roots in (0, 1) of its
// derivative.
void pointKnobsCurveExtremes(float a, float b, float c, float d, std::vector<float>& out)
{
    // The derivative is qa t^2 + qb t + qc. The values 0, 100, 100, 0 give 0, -600 and 300, so the
    // linear branch finds t = 0.5, where the curve reaches 75 and not the 100 of its control
    // points.
    const double qa = 3.0 * (-a + 3.0 * b - 3.0 * c + d);
    const double qb = 6.0 * (a - 2.0 * b + c);
    const double qc = 3.0 * (b - a);
    auto keep = [&](double t) {
        // The ends at 0 and 1 are left out because pointKnobsUniteOutline adds them itself.
        if (t > 0 && t < 1) out.push_back(float(t));
    };
    if (std::fabs(qa) < 1e-12) {
        if (std::fabs(qb) > 1e-12) keep(-qc / qb);
        return;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return;
    keep((-qb + std::sqrt(disc)) / (2 * qa));
    keep((-qb - std::sqrt(disc)) / (2 * qa));
}

PointF pointKnobsCubicAt(PointF p0, PointF p1, PointF p2, PointF p3, float t)
{
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The area a literal path draws: its lines' ends and its curves' extremes.
void pointKnobsUniteOutline(OptRectF& bounds, const PathCommandList& list)
{
    PointF current{};
    for (const PathCommandPtr& command : list.commands) {
        if (!command.Get() || command->type == PathCommandType::ArcTo) continue;
        const PointF end = command->p1.Evaluate(nullptr);
        if (command->type == PathCommandType::CubicBezTo) {
            const PointF c1 = command->p2.Evaluate(nullptr), c2 = command->p3.Evaluate(nullptr);
            std::vector<float> ts;
            pointKnobsCurveExtremes(current.x, c1.x, c2.x, end.x, ts);
            pointKnobsCurveExtremes(current.y, c1.y, c2.y, end.y, ts);
            // Each t gives a point on the curve itself, so uniting both of its coordinates cannot
            // push the area past the curve, whichever axis the t came from.
            for (float t : ts)
                pointKnobsUnitePoint(bounds, pointKnobsCubicAt(current, c1, c2, end, t));
            pointKnobsUnitePoint(bounds, current);
        }
        pointKnobsUnitePoint(bounds, end);
        current = end;
    }
}

OptRectF pointKnobsSquare(PointF page, const KnobViewContext& context)
{
    // Made in device pixels and converted back, so the square keeps its five pixels, two on either
    // side of the point, at any zoom.
    const Point device = UnitsToDevicePoint(page, context.origin, context.zoom);
    return DeviceToUnitsRect(OptRect{1, device.x - 2, device.y - 2, 5, 5}, context.origin, context.zoom);
}

} // namespace

PointF PointKnob::GetAnchor() const
{
    return command ? command->p1.Evaluate(nullptr) : PointF{};
}

std::optional<PointF> PointKnob::GetIncomingHandle() const
{
    if (!command) return std::nullopt;
    if (command->type == PathCommandType::CubicBezTo) return command->p3.Evaluate(nullptr);
    if (command->type != PathCommandType::LineTo || !owner || pointIndex <= 0) return std::nullopt;
    // A line's control points at its thirds, the second the handle.
    const PathCommandList& list = owner->GetPaths().GetAt(size_t(pathIndex));
    // Reading a line's handle writes both thirds into the command although the method is const.
    // The type stays LineTo, so the segment stays straight, and the thirds are worked out anew on
    // each call, so moved ends leave nothing stale.
    const PointF from = pointKnobsStartOf(list, size_t(pointIndex)), to = command->EndPoint(nullptr);
    command->SetP2(LerpPoint(from, to, 1.0f / 3.0f));
    command->SetP3(LerpPoint(from, to, 2.0f / 3.0f));
    return command->p3.Evaluate(nullptr);
}

std::optional<PointF> PointKnob::GetOutgoingHandle() const
{
    // The command after a closing knob belongs to another figure; GetOutgoingHandleOrPartner asks
    // the figure's first knob instead.
    if (!owner || closing || !command) return std::nullopt;
    const PathCommandList& list = owner->GetPaths().GetAt(size_t(pathIndex));
    if (size_t(pointIndex) + 1 >= list.GetCount()) return std::nullopt;
    PathCommand& next = list.GetCommand(size_t(pointIndex) + 1);
    if (next.type == PathCommandType::CubicBezTo) return next.p2.Evaluate(nullptr);
    if (next.type != PathCommandType::LineTo) return std::nullopt;
    // The handle a third of the way along the line; the line's own second
    // control point at its other third.
    const PointF from = command->EndPoint(nullptr), to = next.EndPoint(nullptr);
    // Only the second control point is stored. The first is returned unwritten, and
    // pointKnobsMakeCurve sets both when the line really becomes a curve.
    next.SetP3(LerpPoint(from, to, 2.0f / 3.0f));
    return LerpPoint(from, to, 1.0f / 3.0f);
}

void PointKnob::MoveTo(PointF target)
{
    if (!command || !owner) return;
    const PointF anchor = GetAnchor();
    const float dx = target.x - anchor.x, dy = target.y - anchor.y;
    // The handles on both sides travel with the anchor: p3 of its own curve and p2 of the curve
    // after it. Moving from (10, 10) to (15, 10) shifts each by (5, 0), which keeps their lengths
    // and directions.
    auto moveAt = [&](const PointKnob& knob) {
        knob.command->p1.Translate(dx, dy);
        if (knob.command->type == PathCommandType::CubicBezTo) knob.command->p3.Translate(dx, dy);
        const PathCommandList& list = owner->GetPaths().GetAt(size_t(knob.pathIndex));
        if (!knob.closing && size_t(knob.pointIndex) + 1 < list.GetCount()) {
            PathCommand& next = list.GetCommand(size_t(knob.pointIndex) + 1);
            if (next.type == PathCommandType::CubicBezTo) next.p2.Translate(dx, dy);
        }
    };
    moveAt(*this);
    // The closing command ends on the figure's first point. If only one of them moved, Build would
    // no longer see one point and would add another closing line.
    if (partner && !closing) moveAt(*partner);
    // The point before a figure's first point is the one before its closing
    // point.
    const PointKnob& before = partner && !closing ? *partner : *this;
    // The neighbours' symmetric handles follow a chord that ends at this point, so moving it turns
    // them.
    owner->RealignSymmetricHandles(owner->Previous(before));
    owner->RealignSymmetricHandles(owner->Next(*this));
}

std::optional<PointF> PointKnob::GetIncomingHandleOrPartner() const
{
    // A closed figure's first point has no segment of its own coming in; the closing knob, its
    // partner, has it.
    if (auto own = GetIncomingHandle()) return own;
    return partner && !closing ? partner->GetIncomingHandle() : std::nullopt;
}

std::optional<PointF> PointKnob::GetOutgoingHandleOrPartner() const
{
    if (auto own = GetOutgoingHandle()) return own;
    return partner && closing ? partner->GetOutgoingHandle() : std::nullopt;
}

int PointKnob::GetPointType() const
{
    // The type lives in the command and not in the knob, so it survives Rebuild and goes along
    // with the list from TakePaths.
    return command ? command->reserved : 0;
}

void PointKnob::SetIncomingHandle(PointF handle)
{
    if (!command || !owner) return;
    // The segment coming into a closed figure's start is the closing command, so the partner takes
    // the call. The start of an open figure has no such segment and nothing happens.
    if (command->type == PathCommandType::MoveTo) {
        if (partner && !closing) partner->SetIncomingHandle(handle);
        return;
    }
    const PathCommandList& list = owner->GetPaths().GetAt(size_t(pathIndex));
    // A line has to become a curve before it can use a handle. An arc is not converted, and the
    // check below keeps the handle out of it.
    pointKnobsMakeCurve(list, size_t(pointIndex));
    if (command->type == PathCommandType::CubicBezTo) command->SetP3(handle);
}

void PointKnob::SetOutgoingHandle(PointF handle)
{
    if (!command || !owner) return;
    if (closing) {
        if (partner) partner->SetOutgoingHandle(handle);
        return;
    }
    const PathCommandList& list = owner->GetPaths().GetAt(size_t(pathIndex));
    const size_t next = size_t(pointIndex) + 1;
    if (next >= list.GetCount()) return;
    PathCommand& following = list.GetCommand(next);
    if (following.type == PathCommandType::MoveTo || following.type == PathCommandType::ArcTo) return;
    // The conversion has to come first, since it writes p2 itself and would overwrite the handle.
    pointKnobsMakeCurve(list, next);
    following.SetP2(handle);
}

OptRectF PointKnob::GetBounds(const KnobViewContext& context, bool withHandles) const
{
    OptRectF bounds;
    if (!owner) return bounds;
    auto square = [&](PointF p) {
        OptRectF::Unite(bounds, pointKnobsSquare(owner->ToPage(pathIndex, p), context));
    };
    square(GetAnchor());
    if (withHandles) {
        if (auto in = GetIncomingHandle()) square(*in);
        if (auto out = GetOutgoingHandle()) square(*out);
    }
    return bounds;
}

// The paths must be literal because points are evaluated without guide values. The transformation
// is kept as a pointer and has to outlive the knobs; with null, points stay in path units.
PointKnobs::PointKnobs(std::unique_ptr<PathList> paths, const Transformation* transform)
    : m_paths(std::move(paths)), m_transform(transform)
{
    if (!m_paths || !m_paths->IsLiteral()) throw std::invalid_argument("path는 null 일 수 없음");
    Build();
}

PointKnobs::~PointKnobs() = default;

PointF PointKnobs::ToPage(int path, PointF p) const
{
    return pointKnobsToPage(*this, m_transform, path, p);
}

// Makes the knobs anew, so knob pointers taken earlier have to be looked up again by index. Null
// keeps the present list, which is what the edits below pass after inserting or removing commands
// in place. Once TakePaths has run, the call does nothing.
void PointKnobs::Rebuild(std::unique_ptr<PathList> paths)
{
    if (m_knobs.empty()) return; // the new list, if any, is dropped
    if (paths) m_paths = std::move(paths);
    m_closing.clear();
    m_knobs.clear();
    Build();
}

void PointKnobs::Build()
{
    for (size_t p = 0; p < m_paths->GetCount(); ++p) {
        PathCommandList& list = m_paths->GetAt(p);
        PointKnobList knobs;
        PointF start{};
        PointKnob* first = nullptr;
        // The count is read on each turn because the loop may insert a closing line, which the
        // next turn then visits. Each command adds one knob, which keeps knob and command indices
        // equal.
        for (size_t i = 0; i < list.GetCount(); ++i) {
            PathCommand& command = list.GetCommand(i);
            auto knob = PointKnobPtr::Adopt(std::make_unique<PointKnob>(int(p), int(i), this, &command));
            if (!command.closesFigure) {
                // A figure starts at a MoveTo or at the command after a closing one, where first
                // was cleared.
                if (command.type == PathCommandType::MoveTo || !first) {
                    first = knob.Get();
                    start = command.p1.Evaluate(nullptr);
                }
                knobs.push_back(knob);
                continue;
            }
            if (pointKnobsSamePoint(command.EndPoint(nullptr), start)) {
                knob->closing = 1;
                if (first) {
                    knob->partner = first;
                    first->partner = knob.Get();
                }
                m_closing.push_back(knob.Get());
                knobs.push_back(knob);
                first = nullptr;
                continue;
            }
            // Every closed figure ends with an explicit closing segment.
            command.closesFigure = false;
            // With start (0, 0) and lines to (100, 0) and (100, 100), the flag passes from the
            // last line to a new one back to (0, 0). That line ends on the start, so the next turn
            // makes it the closing knob.
            knobs.push_back(knob);
            PathCommandPtr closingLine =
                PathCommandPtr::Adopt(PathCommand::LineTo(GuidePoint::FromDocumentUnits(start)));
            closingLine->closesFigure = true;
            list.InsertAt(i + 1, closingLine);
        }
        m_knobs.push_back(std::move(knobs));
    }
}

bool PointKnobs::HasPoint(int path, int point) const
{
    // Counts knobs and not commands, so a command inserted since the last Rebuild is not yet a
    // point.
    return path >= 0 && size_t(path) < m_knobs.size() && point >= 0 &&
           size_t(point) < m_knobs[size_t(path)].size();
}

PointKnob* PointKnobs::Next(const PointKnob& knob) const
{
    // A walk round a closed figure meets its start twice. With commands 0 to 3 and 3 closing, 2
    // leads to 3 and 3 leads to 0, both at the same place; callers that want the next different
    // point ask from the partner.
    if (knob.closing) return knob.partner;
    if (!HasPoint(knob.pathIndex, knob.pointIndex + 1)) return nullptr;
    PointKnob* next = m_knobs[size_t(knob.pathIndex)][size_t(knob.pointIndex) + 1].Get();
    return next->command->type == PathCommandType::MoveTo ? nullptr : next;
}

PointKnob* PointKnobs::Previous(const PointKnob& knob) const
{
    // A figure may also start without a MoveTo, at index 0 or right after a closing knob. Before
    // the first point of a closed figure comes its closing knob; in an open figure the partner is
    // null.
    const bool first = knob.command->type == PathCommandType::MoveTo || knob.pointIndex == 0 ||
                       m_knobs[size_t(knob.pathIndex)][size_t(knob.pointIndex) - 1]->closing;
    if (first) return knob.closing ? nullptr : knob.partner;
    return m_knobs[size_t(knob.pathIndex)][size_t(knob.pointIndex) - 1].Get();
}

bool PointKnobs::FindClosedSubpathRange(int path, int point, int& first, int& end) const
{
    if (!HasPoint(path, point)) return false;
    const PointKnobList& knobs = m_knobs[size_t(path)];
    // The figure's end: the first closing knob at or after the point, before
    // another figure starts.
    for (size_t i = size_t(point); i < knobs.size(); ++i) {
        // The named point may itself be the MoveTo of its figure, so only a later one ends the
        // search.
        if (i > size_t(point) && knobs[i]->command->type == PathCommandType::MoveTo) return false;
        if (knobs[i]->closing) {
            if (!knobs[i]->partner) return false;
            // The range is half open: commands 0 to 3 with 3 closing give first 0 and end 4, so
            // the closing command is at end - 1.
            first = knobs[i]->partner->pointIndex;
            end = int(i) + 1;
            return first <= point;
        }
    }
    return false;
}

bool PointKnobs::IsInClosedSubpath(int path, int point) const
{
    int first = 0, end = 0;
    return FindClosedSubpathRange(path, point, first, end);
}

bool PointKnobs::CanDeletePoint(int path, int point, bool picture) const
{
    if (!HasPoint(path, point)) return false;
    const PathCommandList& list = m_paths->GetAt(size_t(path));
    // Counts the commands of the whole path, not of one figure. A closed triangle has four, a
    // start, two lines and the closing line, and just passes; for a picture it takes five closed
    // or four open.
    const size_t least = (list.IsClosed() ? 4 : 3) + (picture ? 1 : 0);
    return list.GetCount() >= least;
}

OptRectF PointKnobs::GetBounds(const KnobViewContext& context) const
{
    OptRectF bounds;
    for (const PointKnobList& knobs : m_knobs)
        for (const PointKnobPtr& knob : knobs)
            OptRectF::Unite(bounds, knob->GetBounds(context, false));
    return bounds;
}

std::unique_ptr<PathList> PointKnobs::TakePaths()
{
    // The knobs point into the commands, so they go before the list leaves. Lookups find nothing
    // afterwards, and ComputeFrame, which reads the list, has to run earlier.
    m_closing.clear();
    m_knobs.clear();
    return std::move(m_paths);
}

PointKnob* PointKnobs::KnobAt(int path, int point) const
{
    return HasPoint(path, point) ? m_knobs[size_t(path)][size_t(point)].Get() : nullptr;
}

namespace {

// A curve point whose handles mirror each other (within 10 units) keeps them
// on the chord of its neighbours, at a sixth of the chord's length.
void pointKnobsRealign(const PointKnobs& knobs, PointKnob* knob)
{
    // A point that ends a line or starts a figure is left alone.
    if (!knob || knob->command->type != PathCommandType::CubicBezTo) return;
    const auto in = knob->GetIncomingHandleOrPartner(), out = knob->GetOutgoingHandleOrPartner();
    PointKnob* previous = knobs.Previous(*knob);
    PointKnob* next = knobs.Next(*knob);
    if (!in || !out || !previous || !next) return;
    const PointF a = knob->GetAnchor();
    // Anchor (100, 100) and outgoing handle (160, 100) mirror to (40, 100). An incoming handle at
    // (45, 108) counts as symmetric, one at (45, 115) does not.
    const PointF mirror{2 * a.x - out->x, 2 * a.y - out->y};
    if (std::fabs(mirror.x - in->x) > 10 || std::fabs(mirror.y - in->y) > 10) return;
    const PointF p = previous->GetAnchor(), n = next->GetAnchor();
    // Neighbours 600 apart give both handles a length of 100. As exact opposites they pass the
    // mirror test again after the next move.
    const float length = pointKnobsDistance(p, n) / 6;
    const PointF outgoing = pointKnobsAlong(a, p, n, length);
    knob->SetOutgoingHandle(outgoing);
    knob->SetIncomingHandle(pointKnobsOpposite(a, outgoing, length));
}

} // namespace

void PointKnobs::RealignSymmetricHandles(PointKnob* knob) const
{
    pointKnobsRealign(*this, knob);
}

PointKnob* PointKnobs::AddPoint(int path, int point, PointF target)
{
    PointKnob* named = KnobAt(path, point);
    if (!named) return nullptr;
    PathCommandList& list = m_paths->GetAt(size_t(path));
    // The new point splits the segment that ends at the named point; a figure's start has none, so
    // there it is the segment after it. Naming point 2 puts the new command at 2 and moves the old
    // one to 3.
    const bool atStart = named->command->type == PathCommandType::MoveTo;
    const size_t inserted = atStart ? size_t(point) + 1 : size_t(point);
    // The segment the new point splits, after the insertion.
    const size_t split = inserted + 1;
    // Asked before the insertion, after which this index holds the new line.
    const bool splitsCurve =
        inserted < list.GetCount() && list.GetCommand(inserted).type == PathCommandType::CubicBezTo;
    PathCommandPtr line = PathCommandPtr::Adopt(PathCommand::LineTo(GuidePoint::FromDocumentUnits(target)));
    list.InsertAt(inserted, line);
    if (splitsCurve && split < list.GetCount()) {
        PathCommand& tail = list.GetCommand(split);
        const PointF previous = pointKnobsStartOf(list, inserted), next = tail.EndPoint(nullptr);
        const float length = pointKnobsDistance(previous, next) / 6;
        const PointF outgoing = pointKnobsAlong(target, previous, next, length);
        // The first half keeps the previous point's handle, the second half the
        // named point's.
        line->type = PathCommandType::CubicBezTo;
        // Has to come before tail.SetP2 below, which replaces the value copied here.
        line->p2 = tail.p2;
        line->SetP3(pointKnobsOpposite(target, outgoing, length));
        tail.SetP2(outgoing);
    }
    // The knob named at the top is out of date from here on, so the new one is found by its index.
    Rebuild(nullptr);
    PointKnob* added = KnobAt(path, int(inserted));
    if (added) {
        pointKnobsRealign(*this, Previous(*added));
        pointKnobsRealign(*this, Next(*added));
    }
    return added;
}

bool PointKnobs::DeletePoint(int path, int point, bool picture)
{
    if (!CanDeletePoint(path, point, picture)) return false;
    PathCommandList& list = m_paths->GetAt(size_t(path));
    int first = point;
    while (first > 0 && list.GetCommand(size_t(first)).type != PathCommandType::MoveTo)
        --first;
    int closedFirst = 0, closedEnd = 0;
    const bool closed = FindClosedSubpathRange(path, point, closedFirst, closedEnd);
    // The difference counts the figure's points without the closing one: first 0 and end 4 give 3.
    // A figure with fewer is left unchanged, and the answer is still true.
    if (closed && closedEnd - 1 - closedFirst < 3) return true;
    // The figure's last command in an open figure.
    int last = point;
    while (size_t(last) + 1 < list.GetCount() &&
           list.GetCommand(size_t(last) + 1).type != PathCommandType::MoveTo)
        ++last;
    const bool curve = list.GetCommand(size_t(point)).type == PathCommandType::CubicBezTo;
    if (point == first) {
        const bool hasNext = size_t(point) + 1 < list.GetCount() &&
                             list.GetCommand(size_t(point) + 1).type != PathCommandType::MoveTo;
        if (hasNext) {
            // The next point becomes the start, and the closing command has to end on it exactly,
            // or Build would add a second closing line.
            PathCommand& next = list.GetCommand(size_t(point) + 1);
            next.type = PathCommandType::MoveTo;
            if (closed) list.GetCommand(size_t(closedEnd - 1)).p1 = next.p1;
        }
        // An open figure of two points would leave a lone start, so both go. After the first
        // removal the second command sits at the same index.
        const bool twoPoints = !closed && last == first + 1;
        list.RemoveAt(size_t(point));
        if (twoPoints) list.RemoveAt(size_t(point));
    } else {
        PathCommand& removed = list.GetCommand(size_t(point));
        // A removed closing command leaves the figure closed by the one before.
        if (removed.closesFigure) list.GetCommand(size_t(point) - 1).closesFigure = true;
        const bool lastOfPair = !closed && point == last && last == first + 1;
        list.RemoveAt(size_t(point));
        if (lastOfPair) list.RemoveAt(size_t(first));
    }
    Rebuild(nullptr);
    // The command after a removed curve still holds the removed point's handle as p2, so in a
    // closed figure that had at least four points the handles across the gap are set anew.
    if (closed && closedEnd - 1 - closedFirst >= 4 && curve && point > 0) {
        PointKnob* before = KnobAt(path, point - 1);
        PointKnob* after = before ? Next(*before) : nullptr;
        PointKnob* beforeBefore = before ? Previous(*before) : nullptr;
        PointKnob* afterAfter = after ? Next(*after) : nullptr;
        if (before && after && beforeBefore) {
            // With the point before at (0, 0) and the one after the gap at (600, 0), the handle
            // lies 100 to the right of its anchor.
            const PointF b = before->GetAnchor(), f = after->GetAnchor(), bb = beforeBefore->GetAnchor();
            before->SetOutgoingHandle(pointKnobsAlong(b, bb, f, pointKnobsDistance(bb, f) / 6));
        }
        if (before && after && afterAfter) {
            const PointF b = before->GetAnchor(), f = after->GetAnchor(), ff = afterAfter->GetAnchor();
            after->SetIncomingHandle(pointKnobsAlong(f, ff, b, pointKnobsDistance(ff, b) / 6));
        }
    }
    return true;
}

void PointKnobs::ClosePath(int path, int point)
{
    // A point of a closed figure changes nothing. The knobs are not rebuilt here, so the new
    // closing command has no knob until Rebuild runs.
    if (!HasPoint(path, point) || IsInClosedSubpath(path, point)) return;
    PathCommandList& list = m_paths->GetAt(size_t(path));
    int start = point;
    while (start >= 0 && list.GetCommand(size_t(start)).type != PathCommandType::MoveTo)
        --start;
    if (start < 0) throw std::invalid_argument("Start가 없을수 없다");
    size_t end = size_t(start) + 1;
    while (end < list.GetCount() && list.GetCommand(end).type != PathCommandType::MoveTo)
        ++end;
    // Reusing the start's own p1 makes the line end on it exactly, as Build needs to recognise it.
    PathCommandPtr line = PathCommandPtr::Adopt(PathCommand::LineTo(list.GetCommand(size_t(start)).p1));
    line->closesFigure = true;
    list.InsertAt(end, line);
}

namespace {

// A tenth of an inch in a path's units on each axis: the shape frame's size
// against the path's.
PointF pointKnobsGap(const PathCommandList& list, const Transformation* transform, bool scaled)
{
    const float gap = 0.1f * ShapeEngine::Instance()->unitsPerInch;
    if (!scaled || !transform) return {gap, gap};
    auto ratio = [](float pathSide, float frameSide) {
        // A path 2000 wide on a frame 4000 wide has the ratio 0.5, so half the gap in path units
        // shows as a tenth of an inch on the page. A frame side under 1 takes the ratio 1 to avoid
        // a division by almost nothing.
        if (std::fabs(frameSide) < 1) return 1.0f;
        return std::max(pathSide, 1.0f) / std::fabs(frameSide);
    };
    return {gap * ratio(list.width, transform->frame.width),
            gap * ratio(list.height, transform->frame.height)};
}

// The first command of the figure becomes its start; the figure loses its
// closing flags and the next start inside it. The command that was at the
// index is returned (null when it went).
PathCommand* pointKnobsUnclose(PathCommandList& list, int first, int end, size_t keep)
{
    // Held by address, because the removal below shifts the indices of the commands after it.
    PathCommand* kept = keep < list.GetCount() ? &list.GetCommand(keep) : nullptr;
    list.GetCommand(size_t(first)).type = PathCommandType::MoveTo;
    for (int i = first; i < end && size_t(i) < list.GetCount(); ++i)
        list.GetCommand(size_t(i)).closesFigure = false;
    for (int i = first + 1; i < end && size_t(i) < list.GetCount(); ++i)
        if (list.GetCommand(size_t(i)).type == PathCommandType::MoveTo) {
            if (kept == &list.GetCommand(size_t(i))) kept = nullptr;
            list.RemoveAt(size_t(i));
            break;
        }
    return kept;
}

} // namespace

void PointKnobs::OpenPath(int path, int point)
{
    int first = 0, end = 0;
    if (!FindClosedSubpathRange(path, point, first, end)) return;
    PathCommandList& list = m_paths->GetAt(size_t(path));
    // The handles of line segments at the point are written into them.
    PointKnob* knob = KnobAt(path, point);
    if (knob && knob->command->type == PathCommandType::LineTo) {
        const PointF from = pointKnobsStartOf(list, size_t(point)), to = knob->command->EndPoint(nullptr);
        knob->command->SetP2(LerpPoint(from, to, 1.0f / 3.0f));
        knob->command->SetP3(LerpPoint(from, to, 2.0f / 3.0f));
    }
    const PointF gap = pointKnobsGap(list, m_transform, true);
    const PointF start = list.GetCommand(size_t(first)).EndPoint(nullptr);
    const PointF moved{start.x + gap.x, start.y + gap.y};
    // A figure that starts with a MoveTo opens by moving the end of its closing command one gap
    // away and clearing the flag. No command is added, but the closing and partner links stay
    // until Rebuild.
    if (list.GetCommand(size_t(first)).type == PathCommandType::MoveTo) {
        PathCommand& last = list.GetCommand(size_t(end - 1));
        last.SetP1(moved);
        last.closesFigure = false;
        return;
    }
    const GuidePoint control = list.GetCommand(size_t(point)).p2;
    list.GetCommand(size_t(first)).reserved = 0;
    pointKnobsUnclose(list, first, end, 0);
    PathCommandPtr curve = PathCommandPtr::Adopt(PathCommand::CubicBezTo(
        control, GuidePoint::FromDocumentUnits(moved), GuidePoint::FromDocumentUnits(moved)));
    list.InsertAt(size_t(end - 1), curve);
}

void PointKnobs::DeleteSegment(int path, int point)
{
    int first = 0, end = 0;
    if (!FindClosedSubpathRange(path, point, first, end) || end < 2) return;
    PathCommandList& list = m_paths->GetAt(size_t(path));
    // The named point only selects the figure. With first 0 and end 4 the command moved is 2, the
    // one before the closing command, and the gap is not scaled to the path.
    PathCommand* last = pointKnobsUnclose(list, first, end, size_t(end - 2));
    const PointF gap = pointKnobsGap(list, m_transform, false);
    if (last) last->Translate(gap.x, gap.y);
}

void PointKnobs::MakeSegmentStraight(int path, int point)
{
    PointKnob* knob = KnobAt(path, point);
    // Only the type changes: a line ignores the control points left in the command, and since no
    // index shifts, no Rebuild is needed.
    if (knob && knob->command->type == PathCommandType::CubicBezTo)
        knob->command->type = PathCommandType::LineTo;
}

void PointKnobs::MakeSegmentCurved(int path, int point)
{
    PointKnob* knob = KnobAt(path, point);
    if (!knob || knob->command->type == PathCommandType::CubicBezTo) return;
    if (knob->command->type != PathCommandType::LineTo) return;
    PointKnob* previous = Previous(*knob);
    // For a closing point the point after the figure's start follows it.
    PointKnob* next = knob->closing && knob->partner ? Next(*knob->partner) : Next(*knob);
    // Without a point on both sides there is no chord to align the handle with, so the last
    // segment of an open figure stays as it is.
    if (!previous || !next) return;
    const PointF a = knob->GetAnchor(), p = previous->GetAnchor(), n = next->GetAnchor();
    // Points back along the chord from the next to the previous point; neighbours 600 apart give a
    // length of 100. Setting it turns the line into a curve.
    knob->SetIncomingHandle(pointKnobsAlong(a, n, p, pointKnobsDistance(p, n) / 6));
    // The start of an open figure has no point before it to aim by, so its handle stays at the
    // third of the line where the conversion put it.
    const bool previousStartsOpen = previous->command->type == PathCommandType::MoveTo && !previous->partner;
    if (previousStartsOpen) {
        Rebuild(nullptr);
        return;
    }
    // The closing knob lies on the figure's start, so the search goes on from it: with commands 0
    // to 3 the point before 0 is 2, not 3.
    PointKnob* beforePrevious = previous->command->type == PathCommandType::MoveTo && previous->partner
                                    ? Previous(*previous->partner)
                                    : Previous(*previous);
    if (beforePrevious && previous->GetIncomingHandleOrPartner())
        previous->SetOutgoingHandle(pointKnobsAlong(p, beforePrevious->GetAnchor(), a,
                                                    pointKnobsDistance(beforePrevious->GetAnchor(), a) / 6));
}

void PointKnobs::SetPointType(int path, int point, int type)
{
    PointKnob* named = KnobAt(path, point);
    if (!named) return;
    // A closed figure's first point is handled through its closing point.
    PointKnob* knob = named->partner && !named->closing ? named->partner : named;
    PointKnob* previous = Previous(*knob);
    PointKnob* next = knob->closing && knob->partner ? Next(*knob->partner) : Next(*knob);
    // The ends of an open figure have no second side and keep both their handles and their stored
    // type.
    if (!previous || !next) return;
    const auto in = knob->GetIncomingHandleOrPartner();
    const auto out = knob->GetOutgoingHandleOrPartner();
    // Both tests are made before a handle is set, since setting one turns a line into a curve.
    const bool lineIn =
        knob->command->type != PathCommandType::CubicBezTo || knob->command->type == PathCommandType::MoveTo;
    const PathCommandList& list = m_paths->GetAt(size_t(path));
    const size_t outIndex = size_t((knob->closing && knob->partner ? knob->partner : knob)->pointIndex) + 1;
    const bool lineOut =
        outIndex >= list.GetCount() || list.GetCommand(outIndex).type != PathCommandType::CubicBezTo;
    // Types 1 and 2 put both handles on one line through the anchor; type 1 also gives them the
    // same length. Other types leave the handles alone and only store the number.
    if (type == 1 || type == 2) {
        const PointF a = knob->GetAnchor(), p = previous->GetAnchor(), n = next->GetAnchor();
        const float sixth = pointKnobsDistance(p, n) / 6;
        if (!lineIn && lineOut && in) {
            // The incoming handle leads and the line after the point is curved to match. For type
            // 2 the new handle is a third of that line long, where the line's own handle was read.
            const float length =
                type == 1 ? pointKnobsDistance(a, *in) : (out ? pointKnobsDistance(a, *out) : 0);
            knob->SetOutgoingHandle(pointKnobsOpposite(a, *in, length));
        } else if (!lineIn && !lineOut && out) {
            // Here the outgoing handle leads. Anchor (0, 0), outgoing (30, 40) and incoming (-20,
            // 0) give (-30, -40) for type 1 and (-12, -16) for type 2, which keeps the length of
            // 20.
            const float length =
                type == 1 ? pointKnobsDistance(a, *out) : (in ? pointKnobsDistance(a, *in) : 0);
            knob->SetIncomingHandle(pointKnobsOpposite(a, *out, length));
        } else if (lineIn && lineOut) {
            // Neither side has a curve to follow, so both handles go along the neighbours' chord,
            // a sixth of it long, for either type.
            const PointF outgoing = pointKnobsAlong(a, p, n, sixth);
            knob->SetOutgoingHandle(outgoing);
            knob->SetIncomingHandle(pointKnobsOpposite(a, outgoing, sixth));
        } else if (lineIn && !lineOut && out) {
            knob->SetIncomingHandle(
                pointKnobsOpposite(a, *out, type == 1 ? pointKnobsDistance(a, *out) : sixth));
        }
        // A line after the point has been curved above, so its far end gets a handle too, along
        // the chord between this point and the one beyond. The next block does the same for a line
        // before the point.
        if (lineOut) {
            PointKnob* afterNext = next->closing && next->partner ? Next(*next->partner) : Next(*next);
            if (afterNext)
                next->SetIncomingHandle(pointKnobsAlong(n, afterNext->GetAnchor(), a,
                                                        pointKnobsDistance(a, afterNext->GetAnchor()) / 6));
        }
        if (lineIn) {
            PointKnob* beforePrevious =
                previous->command->type == PathCommandType::MoveTo && previous->partner
                    ? Previous(*previous->partner)
                    : Previous(*previous);
            if (beforePrevious)
                previous->SetOutgoingHandle(
                    pointKnobsAlong(p, beforePrevious->GetAnchor(), a,
                                    pointKnobsDistance(a, beforePrevious->GetAnchor()) / 6));
        }
    }
    // Stored on the named point's command, where GetPointType finds it for the same point; the
    // partner's command keeps its own value.
    named->command->reserved = type;
}

Transformation PointKnobs::ComputeFrame()
{
    // The paths are changed in place while the kept transformation is not, so the caller has to
    // apply the returned frame together with the paths.
    Transformation result = m_transform ? *m_transform : Transformation();
    const OptRectF old = result.frame;
    const float w = std::fabs(old.width), h = std::fabs(old.height);
    // The outline laid out in the frame, unturned.
    std::unique_ptr<PathList> laid = m_paths->Clone();
    OptRectF bounds;
    if (laid) {
        laid->LayoutInFrame(nullptr, OptRectF{1, 0, 0, w, h}, 0);
        for (size_t i = 0; i < laid->GetCount(); ++i)
            pointKnobsUniteOutline(bounds, laid->GetAt(i));
    }
    // Nothing was measured, so the frame and the paths stay as they were.
    if (!bounds.valid) return result;
    // How far the outline reaches past each side, negative where it falls short. On a frame 1000
    // wide an outline from -100 to 1200 gives 100 and 200, so the width becomes 1300 and x moves
    // by -100.
    const float dLeft = -bounds.x, dTop = -bounds.y;
    const float dRight = bounds.x + bounds.width - w, dBottom = bounds.y + bounds.height - h;
    OptRectF frame = old;
    // A negative side has to grow away from zero, so the signs turn: height -500 with 50 more at
    // the top becomes -550, and y moves by +50.
    if (frame.height < 0) {
        frame.height = frame.height - dTop - dBottom;
        frame.y += dTop;
    } else {
        frame.height = frame.height + dTop + dBottom;
        frame.y -= dTop;
    }
    if (frame.width < 0) {
        frame.width = frame.width - dLeft - dRight;
        frame.x += dLeft;
    } else {
        frame.width = frame.width + dLeft + dRight;
        frame.x -= dLeft;
    }
    // The centre turns with the shape, so the outline stays on the page.
    const PointF oldCentre{old.x + old.width / 2, old.y + old.height / 2};
    const PointF newCentre{frame.x + frame.width / 2, frame.y + frame.height / 2};
    // With the frame at x 0, the example moves the centre from 500 to 550. For a shape turned by
    // 90 degrees that step of (50, 0) becomes (0, 50), and the frame is placed again around the
    // turned centre.
    const double angle = double(result.rotation.Value()) * 3.14159265358979323846 / 180.0;
    const double cx = newCentre.x - oldCentre.x, cy = newCentre.y - oldCentre.y;
    const PointF turned{oldCentre.x + float(cx * std::cos(angle) - cy * std::sin(angle)),
                        oldCentre.y + float(cx * std::sin(angle) + cy * std::cos(angle))};
    frame.x = turned.x - frame.width / 2;
    frame.y = turned.y - frame.height / 2;
    if (std::fabs(frame.width) < 1) frame.width = 0;
    if (std::fabs(frame.height) < 1) frame.height = 0;

    for (size_t i = 0; i < m_paths->GetCount(); ++i) {
        PathCommandList& list = m_paths->GetAt(i);
        // Path units for one frame unit: a path 2000 wide on the frame of 1000 gives 2, so 100 on
        // the left becomes 200. A frame side of 0 counts as 1 to keep the division defined.
        const float sx = (list.width != 0 ? list.width : (w != 0 ? w : 1)) / (w != 0 ? w : 1);
        const float sy = (list.height != 0 ? list.height : (h != 0 ? h : 1)) / (h != 0 ? h : 1);
        const float left = dLeft * sx, top = dTop * sy;
        for (const PathCommandPtr& command : list.commands)
            if (command.Get() && command->type != PathCommandType::ArcTo) {
                // Brings the outline's left and top edges back to 0, moving the points of a curve
                // alike so that its form is kept.
                command->p1.Translate(left, top);
                if (command->type == PathCommandType::CubicBezTo) {
                    command->p2.Translate(left, top);
                    command->p3.Translate(left, top);
                }
            }
        // Decided before the path's size is overwritten below.
        const bool flatX = w < 1 && list.width != 0, flatY = h < 1 && list.height != 0;
        // The path grows in step with the frame: 2000 + 200 + 400 gives 2600 for a frame of 1300,
        // still 2 to 1. A side of 0 takes the frame's size instead.
        list.width = list.width == 0 ? std::fabs(frame.width) : std::round(list.width + left + dRight * sx);
        list.height =
            list.height == 0 ? std::fabs(frame.height) : std::round(list.height + top + dBottom * sy);
        // A horizontal or vertical line stays one.
        if (flatX) {
            list.width = 0;
            frame.width = 0;
            frame.x = old.x;
        }
        if (flatY) {
            list.height = 0;
            frame.height = 0;
            frame.y = old.y;
        }
    }
    result.frame = frame;
    return result;
}

PointKnobPtr GetPointKnob(const PointKnobs& knobs, int path, int point)
{
    // For callers whose point has to exist: a wrong index throws here, where KnobAt gives null.
    if (path < 0 || size_t(path) >= knobs.GetKnobLists().size())
        throw std::invalid_argument("유효한 PointKnobs가 아닐수 없다.");
    if (!knobs.HasPoint(path, point)) throw std::invalid_argument("유효한 PointKnob가 아닐수 없다.");
    return knobs.GetKnobLists()[size_t(path)][size_t(point)];
}

} // namespace Qel::Shape::Editor
