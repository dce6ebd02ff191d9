// Drawing shapes: 1,000 shapes with a fill, a line and an outer shadow on a
// full-HD bitmap, first with their caches dropped before every drawing, then
// from the render pipeline's cached layers.
#include "shape/core/drawflags.h"
#include "shape/form/formsloader.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/render/shapesurface.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

constexpr float kPx = 914400.0f / 96.0f;

std::vector<std::unique_ptr<Shape>> MakeShapes()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1800), y(0, 980), size(40, 200);
    std::uniform_int_distribution<int> channel(0, 255);
    std::unique_ptr<Effects> list = Effects::Create();
    list->Set(SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(
        OuterShadow::Create(Color(0, 0, 0, 0.4f), 4 * kPx, Qel::Util::Degree(45), 5 * kPx, false))));
    const UniquePtr<Effects> shadow = UniquePtr<Effects>::Adopt(std::move(list));
    std::vector<std::unique_ptr<Shape>> shapes;
    for (int i = 0; i < 1000; ++i) {
        const UniquePtr<Brush> fill = UniquePtr<Brush>::Adopt(SolidBrush::Create(
            Color::FromRgb(BYTE(channel(random)), BYTE(channel(random)), BYTE(channel(random)))));
        const UniquePtr<Pen> line = UniquePtr<Pen>::Adopt(
            Pen::Create(Color::FromRgb(0, 0, 0), 2 * kPx, Render::CompoundSingle, Render::DashSolid,
                        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
        const OptRectF frame{1, x(random) * kPx, y(random) * kPx, size(random) * kPx, size(random) * kPx};
        shapes.push_back(
            std::make_unique<Shape>(frame, fill, line, shadow, UniquePtr<Scene3D>(), UniquePtr<Sp3D>()));
    }
    return shapes;
}

void DrawShapes(benchmark::State& state, bool cached)
{
    ShapeEngine::Instance()->Initialize(SharePtr<FormsLoader>(), 914400.0f, CQelStringW(), nullptr);
    {
        std::vector<std::unique_ptr<Shape>> shapes = MakeShapes();
        Surface surface(Render::SizeI{1920, 1080}, PointF{0, 0}, nullptr, nullptr);
        const Qel::Type::Flag flags(0, 0);
        for (auto& shape : shapes)
            shape->Draw(surface, flags); // fills the caches
        for (auto _ : state) {
            for (auto& shape : shapes) {
                if (!cached) shape->Changed(0, true);
                shape->Draw(surface, flags);
            }
        }
        state.SetItemsProcessed(state.iterations() * int64_t(shapes.size()));
    }
    ShapeEngine::Instance()->Uninitialize();
}

void BM_DrawShapesUncached(benchmark::State& state)
{
    DrawShapes(state, false);
}
BENCHMARK(BM_DrawShapesUncached)->Unit(benchmark::kMillisecond);

void BM_DrawShapesCached(benchmark::State& state)
{
    DrawShapes(state, true);
}
BENCHMARK(BM_DrawShapesCached)->Unit(benchmark::kMillisecond);

} // namespace
