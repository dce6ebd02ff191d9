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
#include "shape/style/transformation.h"

#include <memory>
#include <optional>
#include <vector>

namespace Qel::Shape {

class PathCommand;
class PathList;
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
    // The handles of the segments on either side: a curve's control point,
    // or for a line the point a third of the way along it from the anchor
    // (those of a line are written into its command, which stays a line
    // until a handle is set). None where there is no segment.
    [[nodiscard]] std::optional<PointF> GetIncomingHandle() const;
    std::optional<PointF> GetOutgoingHandle() const;
    // Moves the anchor (a figure's first point takes its closing partner
    // along) and the handles beside it by the same offset; the symmetric
    // points before and after it are realigned.
    void MoveTo(PointF target);
    // The 5-pixel square around the anchor (and around the handles when
    // asked), in document units.
    OptRectF GetBounds(const KnobViewContext& context, bool withHandles) const;
    // Moves a control handle; a line segment it belongs to becomes a curve
    // (its other control point derived at a third of the segment). A first
    // point of a closed figure takes its incoming handle from its closing
    // partner, a closing point its outgoing handle from its first point.
    void SetIncomingHandle(PointF handle);
    void SetOutgoingHandle(PointF handle);
    // The handles asked through the partner where the knob lacks them.
    [[nodiscard]] std::optional<PointF> GetIncomingHandleOrPartner() const;
    std::optional<PointF> GetOutgoingHandleOrPartner() const;
    // Point type of the command: 0 corner, 1 symmetric, 2 smooth.
    int GetPointType() const;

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

    // Path surgery. Points are (path, point) pairs; targets are in path
    // units. Operations that change the number of commands rebuild the
    // knobs, except OpenPath, ClosePath and DeleteSegment, after which the
    // collection is to be rebuilt or dropped.
    // A line to the target splits the segment that ends at the point (the
    // first segment of a figure at its start); the new point's knob.
    PointKnob* AddPoint(int path, int point, PointF target);
    // False when the path would keep too few points.
    bool DeletePoint(int path, int point, bool picture);
    // Closes the open figure of the point with a line back to its start;
    // std::invalid_argument when the figure has no start.
    void ClosePath(int path, int point);
    // Opens the closed figure of the point: its ends come apart by a tenth of
    // an inch on the page.
    void OpenPath(int path, int point);
    // Removes the closing segment of the closed figure of the point.
    void DeleteSegment(int path, int point);
    void MakeSegmentStraight(int path, int point);
    void MakeSegmentCurved(int path, int point);
    void SetPointType(int path, int point, int type);
    // The shape's transformation with a frame that fits the edited outline,
    // the paths moved and resized to it so that the outline stays in place.
    Transformation ComputeFrame();
    // A curve point whose handles mirror each other keeps them on the chord
    // of its neighbours, at a sixth of the chord's length.
    void RealignSymmetricHandles(PointKnob* knob) const;

    PathList& GetPaths() const { return *m_paths; }
    // Hands the edited path list back; the knobs are dropped with it.
    [[nodiscard]] std::unique_ptr<PathList> TakePaths();
    // A point of a path on the page (path units scaled onto the shape's
    // frame and placed by its transform; as it is without a transform).
    PointF ToPage(int path, PointF p) const;
    const std::vector<PointKnobList>& GetKnobLists() const { return m_knobs; }
    const std::vector<PointKnob*>& GetClosingKnobs() const { return m_closing; }

private:
    void Build();
    PointKnob* KnobAt(int path, int point) const;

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
