/*
 * Measures the box a fill is spread over and builds a rectangular path list for fills that are
 * given a box. Both path functions turn a GuideError into an empty result, so callers must test
 * for an invalid box or a null list.
 */
#include "shape/style/fillgeometry.h"

#include "shape/core/matrix3.h"
#include "shape/render/pathmodel.h"
#include "shape/render/surface.h"
#include "shape/style/renderpaths.h"
#include "shape/style/transformation.h"

#include <exception>

namespace Qel::Shape {

bool FillTurnsWithForm(bool rotateWithShape, const Transformation* transformation)
{
    return rotateWithShape && transformation &&
           (transformation->rotation.Value() != 0.0f || transformation->IsFlippedH() ||
            transformation->IsFlippedV());
}

OptRectF FillBox(const PathList& paths, const Render::PenImplBase* pen, const Transformation* turnBack)
{
    try {
        const PathList* measured = &paths;
        std::unique_ptr<PathList> turned;
        if (turnBack && turnBack->rotation.Value() != 0.0f) {
            // The turn is applied to a clone, so the caller's paths stay as they are. A form
            // rotated by 30 degrees is measured after a turn of -30; flips are not undone here.
            turned = paths.Clone();
            if (!turned) return {};
            Matrix3 back;
            const float angle = -turnBack->rotation.Value();
            RotateMatrixAboutPoint(angle, OptRectF::Center(turnBack->frame), back, angle);
            turned->Transform(back, nullptr);
            measured = turned.get();
        }
        std::unique_ptr<Render::Path> path = BuildRenderPathFromList(*measured, kAllPaths, kAllPaths);
        if (!path || !path->GetImpl()) return {};
        return path->GetBounds(pen);
    } catch (const GuideError&) {
        // Paths whose guides cannot be evaluated give no box: nothing is drawn.
        return {};
    }
}

std::unique_ptr<PathList> BoundingRectPaths(const OptRectF& rect, const Transformation* transformation)
{
    if (!rect.valid) return nullptr;
    try {
        // The frame supplies the position, so only the size is used with a transformation: a 100
        // by 50 box at (10, 20) becomes (0, 0, 100, 50), but stays at (10, 20) without one.
        const OptRectF local{1, 0.0f, 0.0f, rect.width, rect.height};
        const OptRectF placed = transformation ? local : rect;
        std::unique_ptr<PathCommandList> box = PathCommandList::CreateRect(placed);
        if (!box) return nullptr;
        std::unique_ptr<PathList> list = PathList::CreateWith(PathCommandListPtr::Adopt(std::move(box)));
        if (!list) return nullptr;
        if (transformation)
            list->LayoutInFrame(nullptr, transformation->frame, transformation->rotation.Value());
        return list;
    } catch (const GuideError&) {
        return nullptr;
    }
}

} // namespace Qel::Shape
