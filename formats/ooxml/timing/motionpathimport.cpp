/*
 * Turns the path text of a motion effect into point figures stored on the current event. The text
 * is parsed, scaled from slide fractions to slide units by one matrix, built into a render path,
 * closed if needed, flattened and split into figures. The shared state is the part's
 * CAnimationInfo: it names the event, says whether the node holds its end state, and carries an
 * end point from one path of a shape to its later ones, so the result depends on the order in
 * which effects are imported.
 */
#include "formats/ooxml/timing/motionpathimport.h"

#include "document/pages/animationmotionpath.h"
#include "document/pages/animationrecords.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/timing/timingimporter.h"
#include "formats/ooxml/timing/timingmodel.h"
#include "formats/ooxml/timing/timingpage.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/core/transformgeometry.h"
#include "shape/core/units.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/renderpaths.h"

#include <cmath>
#include <memory>

namespace At = OOXML::At;

namespace MotionPathImportImpl {

// The figures of a flattened render path (each starts at a point of type 0).
std::vector<Stsa::CAnimationMotionPath::Figure> FiguresOf(const Qel::Shape::Render::PathImplBase& path)
{
    std::vector<Qel::Shape::PointF> points;
    std::vector<BYTE> types;
    path.GetPoints(points);
    path.GetTypes(types);
    std::vector<Stsa::CAnimationMotionPath::Figure> figures;
    for (size_t i = 0; i < points.size(); ++i) {
        // A NaN or infinite coordinate is dropped, so the stored figures hold finite numbers only.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) continue;
        // The low three bits are the point type and the higher ones are flags, so the flags are
        // masked off; the first kept point opens a figure whatever its type.
        if (figures.empty() || (i < types.size() && (types[i] & 0x7) == 0)) figures.emplace_back();
        figures.back().push_back({points[i].x, points[i].y});
    }
    return figures;
}

} // namespace MotionPathImportImpl

int ImportMotionPath(const OOXML::CSDObject& motion, CPartBase* part)
{
    using namespace Qel::Shape;
    CAnimationInfo* info = TimingInfo(part);
    Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    if (!event || !motion.HasAttribute(At::path)) return 1;

    CZorBaseSlide* page = PageOfPart(part);
    // Without the shape the frame is empty and its centre (0, 0).
    const PointF centre =
        OptRectF::Center(FindShapeTransform(page, static_cast<uint32_t>(event->shapeId)).frame);
    float width = 0, height = 0;
    GetPartSlideSize(part, width, height);
    width = EmuToUnits(width);
    height = EmuToUnits(height);

    // The path text's coordinates are fractions of the slide.
    std::unique_ptr<PathCommandList> list =
        PathCommandList::CreateFromString(motion.GetString(At::path), 1, 0, 1.0f, 1.0f);
    if (!list) return 1;
    const bool closed = list->IsClosed();
    int mode = MotionPathRelative;
    (void)motion.GetEnum(At::pathEditMode, &mode);
    // A shape's later paths start where its first held path ended.
    PointF offset{0, 0};
    const auto held = event->shapeId != 0 ? info->endPoints.find(event->shapeId) : info->endPoints.end();
    if (held != info->endPoints.end()) {
        offset = PointF{held->second.first, held->second.second};
        // The held end point overrides pathEditMode: after a relative path that ended at (100, 0),
        // a shape centred on (200, 150) has the origin of its next path at (300, 150).
        mode = MotionPathFixed;
    }
    const OptRectF target = mode == MotionPathFixed
                                ? OptRectF{1, centre.x + offset.x, centre.y + offset.y, width, height}
                                : OptRectF{1, 0, 0, width, height};
    Matrix3 matrix;
    MatrixFromSizeToRect(list->GetSize(0, 0), matrix, target, 0.0f);
    list->Transform(matrix, nullptr);

    std::unique_ptr<Render::Path> path = BuildRenderPath(*list);
    Render::PathImplBase* impl = path ? path->GetImpl() : nullptr;
    if (!impl) return 1;
    const PointF first = impl->GetFirstPoint();
    const PointF last = impl->GetLastPoint();
    if (closed && !(first == last)) impl->AddLine(last, first);
    // emplace leaves an existing entry alone, so the first held path of a shape decides; id 0 is
    // neither stored here nor looked up above.
    if (info->fillHold && event->shapeId != 0) {
        const PointF end = PixelsToUnitsPoint(last);
        info->endPoints.emplace(event->shapeId, std::make_pair(end.x, end.y));
    }
    // Curves become line points here, before FiguresOf, which keeps the points but not their
    // types.
    impl->Flatten();
    event->property.SetMotionPath(std::make_unique<Stsa::CAnimationMotionPath>(
        MotionPathImportImpl::FiguresOf(*impl), mode == MotionPathFixed ? 0 : 1));
    event->property.motionPathId = {1, info->motionPathId.value_or(0)};
    return 1;
}
