// The editable form of a shape's outline while its points are edited: one
// knob per command of each path (the commands that close a figure get a
// closing knob, partnered with the figure's first knob), the navigation
// between the points of a figure, and the repaint area of the knobs. Points
// are named by (path index, point index), the point index being the index of
// the point's command in its path; positions are in path units.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"
#include "shape/core/points.h"

#include <memory>
#include <optional>
#include <vector>

namespace Qel::Shape {

class PathCommand;
class PathList;
class Transformation;
struct KnobViewContext;

namespace Editor {

class PointKnobs;

class PointKnob
{
public:
    PointKnob(int path, int point, PointKnobs* owner, PathCommand* command)
        : pathIndex(path), pointIndex(point), owner(owner), command(command)
    {}

    PointF GetAnchor() const;
    // The control points of the curves on either side, when there are.
    std::optional<PointF> GetIncomingHandle() const;
    std::optional<PointF> GetOutgoingHandle() const;
    // Moves the anchor (a figure's first point takes its closing partner
    // along) and the handles beside it by the same offset.
    void MoveTo(PointF target);
    // The 5-pixel square around the anchor (and around the handles when
    // asked), in document units.
    OptRectF GetBounds(const KnobViewContext& context, bool withHandles) const;

    int pathIndex;
    int pointIndex;
    PointKnobs* owner;
    PathCommand* command;
    PointKnob* partner = nullptr; // first knob <-> closing knob of a closed figure
    int closing = 0;
    int selected = 0;
};
using PointKnobPtr = Memory::SharePtr<PointKnob>;
using PointKnobList = std::vector<PointKnobPtr>;

class PointKnobs
{
public:
    // std::invalid_argument for a null path list or one that is not literal.
    PointKnobs(std::unique_ptr<PathList> paths, const Transformation* transform);
    ~PointKnobs();
    PointKnobs(const PointKnobs&) = delete;
    PointKnobs& operator=(const PointKnobs&) = delete;

    // Builds the knobs again, over a new path list when one is given.
    void Rebuild(std::unique_ptr<PathList> paths);

    bool HasPoint(int path, int point) const;
    bool IsInClosedSubpath(int path, int point) const;
    // The commands [first, end) of the closed figure holding the point; false
    // when it is in none.
    bool FindClosedSubpathRange(int path, int point, int& first, int& end) const;
    // The path keeps enough points after losing one: 4 commands when its
    // figures are closed, 3 when not (5 and 4 for a picture's outline).
    bool CanDeletePoint(int path, int point, bool picture) const;
    // The following and preceding points of the same figure (null: none).
    PointKnob* Next(const PointKnob& knob) const;
    PointKnob* Previous(const PointKnob& knob) const;
    // The union of every knob's square.
    OptRectF GetBounds(const KnobViewContext& context) const;

    PathList& GetPaths() const { return *m_paths; }
    // A point of a path on the page (path units scaled onto the shape's
    // frame and placed by its transform; as it is without a transform).
    PointF ToPage(int path, PointF p) const;
    const std::vector<PointKnobList>& GetKnobLists() const { return m_knobs; }
    const std::vector<PointKnob*>& GetClosingKnobs() const { return m_closing; }

private:
    void Build();

    std::unique_ptr<PathList> m_paths;
    std::vector<PointKnobList> m_knobs;
    std::vector<PointKnob*> m_closing;
    const Transformation* m_transform;
};

// A new reference to the knob of the point; std::invalid_argument when the
// collection has no such path or point.
PointKnobPtr GetPointKnob(const PointKnobs& knobs, int path, int point);

} // namespace Editor
} // namespace Qel::Shape
