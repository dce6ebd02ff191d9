// Drawing through the render bridge: filling and stroking many random
// Bézier paths on a full-HD bitmap surface.
#include "shape/core/penstyles.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderbrush.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

// Closed figures of four cubic Béziers around random centres, up to 200
// pixels across, all on the surface.
std::vector<std::unique_ptr<Path>> RandomPaths(int count)
{
    // The fixed seed gives the same paths on every run and for both variants, which keeps their
    // times comparable.
    std::mt19937 rng(20240601);
    // A centre is at least 100 pixels from each edge and a point at most 100 from its centre in x
    // and y, so points stay within 0 to 1920 and 0 to 1080. A Bézier curve never leaves the hull
    // of its control points.
    std::uniform_real_distribution<float> x(100, 1820), y(100, 980), d(-100, 100);
    std::vector<std::unique_ptr<Path>> paths;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Path>();
        const PointF c{x(rng), y(rng)};
        auto at = [&] { return PointF{c.x + d(rng), c.y + d(rng)}; };
        PointF start = at(), from = start;
        for (int k = 0; k < 4; ++k) {
            // Each curve starts where the last one ended, and the fourth returns to the start, so
            // the outline is already shut before CloseFigure joins its ends.
            const PointF to = k == 3 ? start : at();
            p->GetImpl()->AddBezier(from, at(), at(), to);
            from = to;
        }
        p->GetImpl()->CloseFigure();
        paths.push_back(std::move(p));
    }
    return paths;
}

void BM_FillAndStrokeRandomBeziers(benchmark::State& state, bool brushPerPath)
{
    const std::vector<std::unique_ptr<Path>> paths = RandomPaths(10000);
    Surface surface(SizeI{1920, 1080});
    surface.GetImpl()->SetAntialias(true);
    RenderGradientStops stops;
    AppendStop(stops, ResolvedColor::FromRgb(30, 90, 200), 0);
    AppendStop(stops, ResolvedColor::FromRgb(250, 200, 40, 200), 0.6f);
    AppendStop(stops, ResolvedColor::FromRgb(200, 30, 60), 1);
    LineParameters line(3);
    // The dash style has to be set before the pen is created from these parameters.
    line.dashStyle = DashDash;
    std::unique_ptr<PenImplBase> pen(CreateSolidPen(ResolvedColor::FromRgb(20, 20, 20), line));
    LinearGradientBrush shared(OptRectF{1, 0, 0, 1920, 1080}, 30, false, OffsetRect{}, 0, stops);
    for (auto _ : state) {
        for (const auto& p : paths) {
            // Here the timing includes reading the path's bounds and building and destroying a
            // brush fitted to them. The shared brush spans the whole surface and is built once,
            // before the loop.
            if (brushPerPath) {
                const OptRectF b = p->GetBounds();
                LinearGradientBrush own(b, 45, true, OffsetRect{}, 0, stops);
                surface.GetImpl()->FillPath(p->GetImpl(), own.GetImpl());
            } else {
                surface.GetImpl()->FillPath(p->GetImpl(), shared.GetImpl());
            }
            surface.GetImpl()->DrawPath(p->GetImpl(), pen.get());
        }
    }
    // One item is one path, filled and then stroked.
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}

} // namespace

BENCHMARK_CAPTURE(BM_FillAndStrokeRandomBeziers, one_brush, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillAndStrokeRandomBeziers, brush_per_path, true)->Unit(benchmark::kMillisecond);
