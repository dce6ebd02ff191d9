// Checks shared by the path and guide targets: laid-out paths hold finite
// coordinates only, and turn into render paths with finite bounds.
#pragma once

#include "fuzzinput.h"

#include "shape/render/pathmodel.h"
#include "shape/render/surface.h"
#include "shape/style/renderpaths.h"

#include <cmath>

namespace QelFuzz {

inline bool IsFinite(const Qel::Shape::GuidePoint& p)
{
    return p.HasGuide() || (std::isfinite(p.x.value) && std::isfinite(p.y.value));
}

inline void CheckFinite(const Qel::Shape::PathList& paths)
{
    for (const auto& path : paths.paths) {
        if (!path.Get()) continue;
        for (const auto& c : path->commands) {
            if (!c.Get()) continue;
            QEL_FUZZ_CHECK(IsFinite(c->p1) && IsFinite(c->p2) && IsFinite(c->p3));
        }
    }
}

// Lays the paths out in the frame; when that succeeds every point is a
// finite literal and the render path's bounds are finite.
inline void LayOut(Qel::Shape::PathList& paths, Qel::Shape::GuideValueTable* guides,
                   const Qel::Shape::OptRectF& frame, float rotation)
{
    using namespace Qel::Shape;
    try {
        paths.LayoutInFrame(guides, frame, rotation);
    } catch (const std::invalid_argument&) {
        return;
    } catch (const std::out_of_range&) {
        return;
    }
    QEL_FUZZ_CHECK(paths.IsLiteral());
    CheckFinite(paths);
    std::unique_ptr<Render::Path> path = BuildRenderPathFromList(paths, kAllPaths, kAllPaths);
    if (path && path->GetImpl()) {
        OptRectF box = path->GetBounds();
        if (box.valid)
            QEL_FUZZ_CHECK(std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
                           std::isfinite(box.height));
    }
}

} // namespace QelFuzz
