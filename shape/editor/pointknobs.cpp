#include "shape/editor/pointknobs.h"

#include "shape/editor/knobs.h"
#include "shape/form/units.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/style/transformation.h"

#include <cmath>
#include <stdexcept>

namespace Qel::Shape::Editor {

namespace {

bool pointKnobsSamePoint(PointF a, PointF b)
{
    return a.x == b.x && a.y == b.y;
}

// A point of the outline on the page: path units scaled onto the shape's
// frame and placed by its transform.
PointF pointKnobsToPage(const PointKnobs& knobs, const Transformation* transform, int path, PointF p)
{
    if (!transform) return p;
    const PathCommandList& list = knobs.GetPaths().GetAt(size_t(path));
    const float fw = std::fabs(transform->frame.width), fh = std::fabs(transform->frame.height);
    const float sx = list.width != 0.0f ? fw / list.width : 1.0f;
    const float sy = list.height != 0.0f ? fh / list.height : 1.0f;
    return LocalToWorldPoint(*transform, PointF{p.x * sx, p.y * sy});
}

OptRectF pointKnobsSquare(PointF page, const KnobViewContext& context)
{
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
    if (!command || command->type != PathCommandType::CubicBezTo) return std::nullopt;
    return command->p3.Evaluate(nullptr);
}

std::optional<PointF> PointKnob::GetOutgoingHandle() const
{
    if (!owner || closing) return std::nullopt;
    const PathCommandList& list = owner->GetPaths().GetAt(size_t(pathIndex));
    if (size_t(pointIndex) + 1 >= list.GetCount()) return std::nullopt;
    const PathCommand& next = list.GetCommand(size_t(pointIndex) + 1);
    if (next.type != PathCommandType::CubicBezTo) return std::nullopt;
    return next.p2.Evaluate(nullptr);
}

void PointKnob::MoveTo(PointF target)
{
    if (!command || !owner) return;
    const PointF anchor = GetAnchor();
    const float dx = target.x - anchor.x, dy = target.y - anchor.y;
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
    if (partner && !closing) moveAt(*partner);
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
        for (size_t i = 0; i < list.GetCount(); ++i) {
            PathCommand& command = list.GetCommand(i);
            auto knob = PointKnobPtr::Adopt(std::make_unique<PointKnob>(int(p), int(i), this, &command));
            if (!command.closesFigure) {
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
    return path >= 0 && size_t(path) < m_knobs.size() && point >= 0 &&
           size_t(point) < m_knobs[size_t(path)].size();
}

PointKnob* PointKnobs::Next(const PointKnob& knob) const
{
    if (knob.closing) return knob.partner;
    if (!HasPoint(knob.pathIndex, knob.pointIndex + 1)) return nullptr;
    PointKnob* next = m_knobs[size_t(knob.pathIndex)][size_t(knob.pointIndex) + 1].Get();
    return next->command->type == PathCommandType::MoveTo ? nullptr : next;
}

PointKnob* PointKnobs::Previous(const PointKnob& knob) const
{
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
        if (i > size_t(point) && knobs[i]->command->type == PathCommandType::MoveTo) return false;
        if (knobs[i]->closing) {
            if (!knobs[i]->partner) return false;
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

PointKnobPtr GetPointKnob(const PointKnobs& knobs, int path, int point)
{
    if (path < 0 || size_t(path) >= knobs.GetKnobLists().size())
        throw std::invalid_argument("유효한 PointKnobs가 아닐수 없다.");
    if (!knobs.HasPoint(path, point)) throw std::invalid_argument("유효한 PointKnob가 아닐수 없다.");
    return knobs.GetKnobLists()[size_t(path)][size_t(point)];
}

} // namespace Qel::Shape::Editor
