// Drawing shapes: 1,000 shapes with a fill, a line and an outer shadow on a
// full-HD bitmap, first with their caches dropped before every drawing, then
// from the render pipeline's cached layers. cache_MiB is the heap the first
// drawing left in the caches, plain_cache_MiB what the same shapes without
// shadow leave in theirs (their base images).
//
// BM_ShadowedShapesVsFloor times (CPU time) drawing the shapes without their
// caches against its floor, plain cairo drawing the same rectangles and
// shadows with a three-box-pass blur of an 8-bit alpha mask of the same
// size, in alternated runs; BM_ShadowBlurVsFloor times the shadow blur alone
// against that box blur on the same masks. On a busy machine the ratios are
// what counts.
#include "app/startup/engines.h"
#include "shape/core/drawflags.h"
#include "shape/form/shape.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderbrush.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"

#include "shape/effects/primitives/gaussianblur.h"

#include "benchratio.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

using namespace Qel::Shape;
using namespace QelBench;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

constexpr float kPx = kEmuPerPixelF;

// The shapes: rectangles in pixels with a fill colour, a 2-pixel black line
// and a black shadow of 40 % at 5 pixels, 45 degrees, blurred by 4 pixels.
struct ShapeSpec
{
    float x, y, width, height;
    BYTE r, g, b;
};

constexpr float kShadowBlur = 4, kShadowDistance = 5, kShadowAlpha = 0.4f, kLineWidth = 2;

std::vector<ShapeSpec> ShapeSpecs()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1800), y(0, 980), size(40, 200);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<ShapeSpec> specs;
    for (int i = 0; i < 1000; ++i) {
        ShapeSpec s{};
        s.r = BYTE(channel(random));
        s.g = BYTE(channel(random));
        s.b = BYTE(channel(random));
        s.x = x(random);
        s.y = y(random);
        s.width = size(random);
        s.height = size(random);
        specs.push_back(s);
    }
    return specs;
}

std::vector<std::unique_ptr<Shape>> MakeShapes(bool withShadow = true)
{
    std::unique_ptr<Effects> list = Effects::Create();
    list->Set(SharePtr<Effect>::Adopt(
        std::unique_ptr<Effect>(OuterShadow::Create(Color(0, 0, 0, kShadowAlpha), kShadowBlur * kPx,
                                                    Qel::Util::Degree(45), kShadowDistance * kPx, false))));
    const UniquePtr<Effects> shadow =
        withShadow ? UniquePtr<Effects>::Adopt(std::move(list)) : UniquePtr<Effects>();
    std::vector<std::unique_ptr<Shape>> shapes;
    for (const ShapeSpec& s : ShapeSpecs()) {
        const UniquePtr<Brush> fill =
            UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(s.r, s.g, s.b)));
        const UniquePtr<Pen> line = UniquePtr<Pen>::Adopt(
            Pen::Create(Color::FromRgb(0, 0, 0), kLineWidth * kPx, Render::CompoundSingle, Render::DashSolid,
                        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
        const OptRectF frame{1, s.x * kPx, s.y * kPx, s.width * kPx, s.height * kPx};
        shapes.push_back(
            std::make_unique<Shape>(frame, fill, line, shadow, UniquePtr<Scene3D>(), UniquePtr<Sp3D>()));
    }
    return shapes;
}

double Heap()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// -- the floor: plain cairo --------------------------------------------------------

// The box sizes whose three passes make a Gaussian of the deviation.
void BoxesFor(double sigma, int boxes[3])
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    for (int i = 0; i < 3; ++i)
        boxes[i] = i < m ? lower : upper;
}

// One box pass along the rows, from src into dst (the same layout); the
// alpha beyond the plane is 0.
void BoxRows(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int radius)
{
    const uint32_t size = uint32_t(2 * radius + 1), inverse = (1u << 16) / size + 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src + ptrdiff_t(y) * stride;
        uint8_t* out = dst + ptrdiff_t(y) * stride;
        uint32_t sum = 0;
        for (int k = 0; k <= radius && k < width; ++k)
            sum += in[k];
        for (int x = 0; x < width; ++x) {
            out[x] = uint8_t((sum * inverse) >> 16);
            if (x + radius + 1 < width) sum += in[x + radius + 1];
            if (x - radius >= 0) sum -= in[x - radius];
        }
    }
}

// One box pass along the columns, row by row with a running sum for each
// column (the rows are read in order).
void BoxColumns(const uint8_t* src, uint8_t* dst, int width, int height, int stride, int radius,
                std::vector<uint32_t>& sums)
{
    const uint32_t size = uint32_t(2 * radius + 1), inverse = (1u << 16) / size + 1;
    sums.assign(size_t(width), 0);
    for (int k = 0; k <= radius && k < height; ++k)
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += src[ptrdiff_t(k) * stride + x];
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t((sums[size_t(x)] * inverse) >> 16);
        if (y + radius + 1 < height) {
            const uint8_t* in = src + ptrdiff_t(y + radius + 1) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += in[x];
        }
        if (y - radius >= 0) {
            const uint8_t* in = src + ptrdiff_t(y - radius) * stride;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= in[x];
        }
    }
}

// The reference blur: three box passes each way.
void BoxBlur(uint8_t* data, int width, int height, int stride, double sigma)
{
    int boxes[3];
    BoxesFor(sigma, boxes);
    std::vector<uint8_t> other(size_t(stride) * size_t(height));
    std::vector<uint32_t> sums;
    uint8_t* a = data;
    uint8_t* b = other.data();
    for (int box : boxes) {
        BoxRows(a, b, width, height, stride, (box - 1) / 2);
        std::swap(a, b);
    }
    for (int box : boxes) {
        BoxColumns(a, b, width, height, stride, (box - 1) / 2, sums);
        std::swap(a, b);
    }
    if (a != data) std::copy(other.begin(), other.end(), data);
}

// The deviation of the shadow blur: the pipeline's blur radius as a Gaussian.
double ShadowSigma()
{
    return kShadowBlur * 4.0 / (3.0 * std::sqrt(2 * 3.14159265358979323846));
}

// A shape as plain cairo draws it: its shadow through a blurred 8-bit mask,
// then its fill and line.
void FloorDraw(cairo_t* cr, const ShapeSpec& s, std::vector<uint8_t>& mask)
{
    const int margin = int(std::ceil(kShadowBlur)) + int(std::ceil(kLineWidth / 2));
    const int w = int(std::ceil(s.width)) + 2 * margin, h = int(std::ceil(s.height)) + 2 * margin;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    mask.assign(size_t(stride) * size_t(h), 0);
    cairo_surface_t* m = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_t* mc = cairo_create(m);
    cairo_rectangle(mc, margin - kLineWidth / 2, margin - kLineWidth / 2, s.width + kLineWidth,
                    s.height + kLineWidth);
    cairo_fill(mc);
    cairo_destroy(mc);
    cairo_surface_flush(m);
    BoxBlur(mask.data(), w, h, stride, ShadowSigma());
    cairo_surface_mark_dirty(m);
    const double d = kShadowDistance / std::sqrt(2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, kShadowAlpha);
    cairo_mask_surface(cr, m, s.x - margin + d, s.y - margin + d);
    cairo_surface_destroy(m);
    cairo_rectangle(cr, s.x, s.y, s.width, s.height);
    cairo_set_source_rgb(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, kLineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void DrawShapes(benchmark::State& state, bool cached)
{
    StartEngines();
    {
        Surface surface(Render::SizeI{1920, 1080}, PointF{0, 0}, nullptr, nullptr);
        const Qel::Type::Flag flags(0, 0);
        double plain = 0;
        {
            std::vector<std::unique_ptr<Shape>> unshadowed = MakeShapes(false);
            const double before = Heap();
            for (auto& shape : unshadowed)
                shape->Draw(surface, flags);
            plain = Heap() - before;
        }
        std::vector<std::unique_ptr<Shape>> shapes = MakeShapes();
        const double before = Heap();
        for (auto& shape : shapes)
            shape->Draw(surface, flags); // fills the caches
        state.counters["cache_MiB"] = Heap() - before;
        state.counters["plain_cache_MiB"] = plain;
        for (auto _ : state) {
            for (auto& shape : shapes) {
                if (!cached) shape->Changed(0, true);
                shape->Draw(surface, flags);
            }
        }
        state.SetItemsProcessed(state.iterations() * int64_t(shapes.size()));
    }
    StopEngines();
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

void BM_ShadowedShapesVsFloor(benchmark::State& state)
{
    StartEngines();
    {
        std::vector<std::unique_ptr<Shape>> shapes = MakeShapes();
        const std::vector<ShapeSpec> specs = ShapeSpecs();
        Surface surface(Render::SizeI{1920, 1080}, PointF{0, 0}, nullptr, nullptr);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
        cairo_t* cr = cairo_create(target);
        std::vector<uint8_t> mask;
        const Qel::Type::Flag flags(0, 0);
        auto ours = [&] {
            for (auto& shape : shapes) {
                shape->Changed(0, true);
                shape->Draw(surface, flags);
            }
        };
        auto floor = [&] {
            for (const ShapeSpec& s : specs)
                FloorDraw(cr, s, mask);
        };
        ours(); // warm both
        floor();
        std::vector<double> oursMs, floorMs;
        for (auto _ : state) {
            const double t0 = CpuMs();
            ours();
            const double t1 = CpuMs();
            floor();
            const double t2 = CpuMs();
            oursMs.push_back(t1 - t0);
            floorMs.push_back(t2 - t1);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        RatioCounters(state, oursMs, floorMs);
    }
    StopEngines();
}
BENCHMARK(BM_ShadowedShapesVsFloor)->Unit(benchmark::kMillisecond)->Iterations(9);

// The shadow blur alone on the masks of the 1,000 shadows (blank masks with
// the shape's rectangle, as the floor makes them).
void BM_ShadowBlurVsFloor(benchmark::State& state)
{
    const std::vector<ShapeSpec> specs = ShapeSpecs();
    std::vector<Render::AlphaPlane> masks;
    for (const ShapeSpec& s : specs) {
        const int margin = int(std::ceil(kShadowBlur)) + 1;
        Render::AlphaPlane plane(int(std::ceil(s.width)) + 2 * margin, int(std::ceil(s.height)) + 2 * margin);
        for (int y = margin; y < plane.height - margin; ++y)
            std::fill(plane.Row(y) + margin, plane.Row(y) + plane.width - margin, uint8_t(102));
        masks.push_back(std::move(plane));
    }
    std::vector<double> oursMs, floorMs;
    for (auto _ : state) {
        std::vector<Render::AlphaPlane> a = masks, b = masks;
        const double t0 = CpuMs();
        for (Render::AlphaPlane& m : a)
            Render::AlphaGaussianBlur(m, kShadowBlur, kShadowBlur);
        const double t1 = CpuMs();
        for (Render::AlphaPlane& m : b)
            BoxBlur(m.bytes.data(), m.width, m.height, m.stride, ShadowSigma());
        const double t2 = CpuMs();
        oursMs.push_back(t1 - t0);
        floorMs.push_back(t2 - t1);
    }
    RatioCounters(state, oursMs, floorMs);
}
BENCHMARK(BM_ShadowBlurVsFloor)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
