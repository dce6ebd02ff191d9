// Playing animations: 200 shapes fading in together on a full-HD frame.
// Each shape is drawn once into the picture the render pipeline caches for
// it; every frame the engine ticks (each event's state, progress and fade)
// and the frame composes the cached pictures at their animated opacity
// through the render layer, as the show draws its shapes: a frame never draws
// a shape again from its model.
//
// BM_FadeInFramesVsFloor times (CPU time) one frame against its floor,
// compositing the same 200 cached pictures at the same opacities with cairo
// alone, in alternated runs; fps and ms_per_frame are ours, floor_fps the
// floor's.
#include "animation/core/animationsite.h"
#include "animation/engine/shapeanimationengine.h"
#include "app/startup/engines.h"
#include "shape/form/shape.h"
#include "shape/render/renderbrush.h"
#include "shape/style/effectgroups.h"
#include "shape/style/scene3d.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"

#include "benchratio.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// Shapes and pens are built in EMU, while the show's rectangles and the frame are in pixels;
// multiplying by kPx is the one step between the two.
constexpr float kPx = kEmuPerPixelF;
constexpr int kShapes = 200;

// The frame loop draws from the current rectangle, the cached picture's offset and the opacity, so
// calls that would scale or turn a shape can be dropped without changing what is drawn.
class NoTransform final : public Stsa::ITransform
{
public:
    void Translate(int, int) override {}
    void Scale(float, float) override {}
    void Rotate(float) override {}
    void RotateAt(float, int, int) override {}
    void Shear(float, float) override {}
    void Reset() override {}
};

// Takes clip shapes and forgets them. It gives GetClipPath an object to return, and the frame loop
// draws without a clip.
class NoClip final : public Stsa::IClipPolyPolygon
{
public:
    void AddRect(int, int, int, int) override {}
    void AddEllipse(int, int, int, int) override {}
    void AddPolygon(const POINT*, int) override {}
    void Clear() override {}
};

// A show shape: its animated state and the picture cached for it.
class BenchShape final : public Stsa::IAnimationShape
{
public:
    // Both rectangles start equal; afterwards SetCurrentRect and MoveTo change the current one,
    // and the original stays as the place the shape came from.
    BenchShape(int shapeId, RECT rect, Render::CachedRenderImagePtr picture)
        : id(shapeId), original(rect), current(rect), layer(std::move(picture))
    {}
    int GetId(int* out) const override
    {
        *out = id;
        return 1;
    }
    int GetOriginalRect(RECT* r) const override
    {
        *r = original;
        return 1;
    }
    int GetCurrentRect(RECT* r) const override
    {
        *r = current;
        return 1;
    }
    void SetCurrentRect(const RECT& r) override { current = r; }
    int GetPosition(int* l, int* t) const override
    {
        *l = current.left;
        *t = current.top;
        return 1;
    }
    void MoveTo(int l, int t) override
    {
        // The new rectangle is built in full from the old one before it is assigned, so width and
        // height survive the move: {100, 50, 160, 90} moved to 10, 20 becomes {10, 20, 70, 60}.
        current = RECT{l, t, l + current.right - current.left, t + current.bottom - current.top};
    }
    int GetDrawnBounds(RECT* r) const override
    {
        *r = current;
        return 1;
    }
    int IsVisible() const override { return visible; }
    void SetVisible(int v) override { visible = v; }
    Stsa::IClipPolyPolygon* GetClipPath() override { return &clip; }
    Stsa::ITransform* GetTransform() override { return &transform; }
    COLORREF GetBaseFillColor(int) const override { return 0; }
    void SetFillColorOverride(COLORREF) override {}
    float GetOpacity() const override { return opacity; }
    void SetOpacity(float o) override { opacity = o; }
    void SetPlaying(int) override {}
    int IsMediaShape() const override { return 0; }
    int HasText() const override { return 0; }
    void SetBuildKey(int) override {}
    void SetTextUnit(int) override {}
    int IsStaticShape() const override { return 0; }
    void SetColorfillMark(int) override {}
    int HasNoFill() const override { return 0; }
    int HasNoLine() const override { return 1; }
    COLORREF GetBaseLineColor() const override { return 0; }
    void SetLineColorOverride(COLORREF) override {}
    COLORREF GetTextStyleColor() const override { return 0; }
    void SetTextColorMark(int) override {}
    void SetFontSizeMark(int) override {}

    // Runs from 1, as MakeShapes numbers the shapes, and must equal the id given to AddEvent,
    // since FindShape looks the shape up by it.
    int id;
    RECT original, current;
    // A shape starts hidden, and both the frame and its floor skip it until the engine calls
    // SetVisible.
    int visible = 0;
    float opacity = 1.0f;
    // Drawn at the current rectangle's corner plus the picture's own x and y, because the picture
    // need not start exactly at that corner.
    Render::CachedRenderImagePtr layer;
    NoClip clip;
    NoTransform transform;
};

// Stands in for the window of a show: one object is both the site the engine talks to and the
// container it finds shapes in, which is why GetShapeContainer returns this.
class BenchShow final : public Stsa::IShapeAnimationViewSite, public Stsa::IShapeContainer
{
public:
    int GetPageViewRect(RECT* r) override
    {
        *r = RECT{0, 0, 1920, 1080};
        return 1;
    }
    int GetPageRect(RECT* r) override
    {
        *r = RECT{0, 0, 1919, 1079};
        return 1;
    }
    // No timer is set up. The benchmark calls OnTimer itself, once a frame, so ticks come exactly
    // when the measurement wants them.
    int SetTimer(UINT, UINT) override { return 1; }
    int KillTimer(UINT) override { return 1; }
    Stsa::IShapeContainer* GetShapeContainer() override { return this; }
    Stsa::IShapeDrawer* GetShapeDrawer() override { return nullptr; }
    int PlayMedia(int, int) override { return 0; }
    int ToggleMediaPause(int, int) override { return 0; }
    int StopMedia(int) override { return 0; }
    int MoveMediaWindow(int) override { return 0; }
    int AddDirtyRect(const RECT& r) override
    {
        // Grows one rectangle to the union of what was reported. The first report replaces the
        // inverted start value: with {100, 50, 160, 90}, min(1 << 20, 100) is 100 and max(-(1 <<
        // 20), 160) is 160.
        dirty.left = std::min(dirty.left, r.left);
        dirty.top = std::min(dirty.top, r.top);
        dirty.right = std::max(dirty.right, r.right);
        dirty.bottom = std::max(dirty.bottom, r.bottom);
        return 1;
    }
    int FlushDirtyRect() override { return 1; }
    Stsa::IRuzuTextContainer* GetRuzuTextContainer() override { return nullptr; }
    const Stsa::ShapeBuildList* GetBuildList() override { return nullptr; }
    Stsa::IAnimationShape* FindShape(int id, int) override
    {
        // An id outside 1 to 200 gives null. The second argument plays no part in the lookup.
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }

    // Owns the shapes; byId holds plain pointers to them. Those stay valid while the vector grows,
    // since only the unique_ptrs move and not the shapes.
    std::vector<std::unique_ptr<BenchShape>> shapes;
    std::map<int, BenchShape*> byId;
    RECT dirty{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
};

// A clock moved by hand, so the progress of the fade depends on the number of frames drawn and not
// on how fast the machine is.
struct BenchClock
{
    // Static, so that it can be passed as a plain function; the clock itself arrives through the
    // untyped pointer given to SetSource.
    static DWORD Read(void* self) { return static_cast<BenchClock*>(self)->now; }
    DWORD now = 0;
};

// 200 shapes with a solid fill and a line, each drawn once into its cached
// picture on the frame's surface.
void MakeShapes(Surface& surface, std::vector<std::unique_ptr<Shape>>& forms, BenchShow& show)
{
    // The fixed seed repeats the same scene from run to run, so timings can be compared. Adding or
    // reordering draws from it changes the shapes that follow.
    std::mt19937 random(11);
    // The ranges keep the shapes inside the 1920 x 1080 frame: the right edge stays below 1700 +
    // 200 = 1900 and the bottom edge below 880 + 200 = 1080.
    std::uniform_real_distribution<float> x(0, 1700), y(0, 880), size(40, 200);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < kShapes; ++i) {
        const float left = x(random), top = y(random), width = size(random), height = size(random);
        const UniquePtr<Brush> fill = UniquePtr<Brush>::Adopt(SolidBrush::Create(
            Color::FromRgb(BYTE(channel(random)), BYTE(channel(random)), BYTE(channel(random)))));
        const UniquePtr<Pen> line = UniquePtr<Pen>::Adopt(
            Pen::Create(Color::FromRgb(0, 0, 0), 2 * kPx, Render::CompoundSingle, Render::DashSolid,
                        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
        const OptRectF frame{1, left * kPx, top * kPx, width * kPx, height * kPx};
        forms.push_back(std::make_unique<Shape>(frame, fill, line, UniquePtr<Effects>(), UniquePtr<Scene3D>(),
                                                UniquePtr<Sp3D>()));
        // The one time a shape is drawn from its model. The picture is handed to the BenchShape
        // below, and the frames reuse it.
        Render::CachedRenderImagePtr picture =
            forms.back()->RenderShapeImage(surface, frame, BlackWhiteUnset, true, false, 4096);
        // The edges are summed before they are cut to whole pixels: left 10.6 and width 40.7 give
        // 10 and 51, not 10 and 50.
        const RECT rect{LONG(left), LONG(top), LONG(left + width), LONG(top + height)};
        show.shapes.push_back(std::make_unique<BenchShape>(i + 1, rect, picture));
        show.byId[i + 1] = show.shapes.back().get();
    }
}

// The cached pictures as cairo surfaces (premultiplied) for the floor.
std::vector<cairo_surface_t*> FloorPictures(const BenchShow& show)
{
    // Keeps the order of show.shapes, because the floor pairs the two lists by index. The caller
    // owns the surfaces and must destroy them.
    std::vector<cairo_surface_t*> pictures;
    for (const auto& shape : show.shapes) {
        Render::Pixels pixels(shape->layer->image);
        const int w = int(pixels.GetWidth()), h = int(pixels.GetHeight());
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        const DWORD* bits = pixels.GetBits();
        unsigned char* data = cairo_image_surface_get_data(picture);
        // Cairo may pad its rows, so the target row is found by the stride in bytes, while the
        // source words are packed w to a row.
        const int stride = cairo_image_surface_get_stride(picture);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const DWORD argb = bits[size_t(row) * size_t(w) + size_t(col)];
                const DWORD a = argb >> 24;
                // Cairo's ARGB32 wants colours multiplied by alpha. Adding 127 before the division
                // rounds to nearest: 201 at alpha 128 is 100.89 and becomes 101, where plain
                // division would give 100.
                auto mul = [a](DWORD c) { return (c * a + 127) / 255; };
                reinterpret_cast<uint32_t*>(data + ptrdiff_t(row) * stride)[col] =
                    (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
                    mul(argb & 0xFF);
            }
        // Cairo has to be told that the pixels were written behind its back, or it may go on using
        // what it had cached for the surface.
        cairo_surface_mark_dirty(picture);
        pictures.push_back(picture);
    }
    return pictures;
}

void BM_FadeInFramesVsFloor(benchmark::State& state)
{
    StartEngines();
    {
        // The inner block makes the surface, the shapes and the engine go away before StopEngines
        // runs below.
        Surface surface(Render::SizeI{1920, 1080}, PointF{0, 0}, nullptr, nullptr);
        std::vector<std::unique_ptr<Shape>> forms;
        BenchShow show;
        MakeShapes(surface, forms, show);
        std::vector<cairo_surface_t*> pictures = FloorPictures(show);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
        cairo_t* cr = cairo_create(target);

        // The fade-in (without a direction: in place) of every shape at once.
        Stsa::AnimationGroup group;
        for (int i = 0; i < kShapes; ++i) {
            Stsa::AnimationEvent* event = group.AddEvent(i + 1, 43, 0, 3000);
            event->startType = i == 0 ? 0 : 2;
            event->property.SetDirection(0);
            event->property.effectClass = {1, 1};
        }
        Stsa::CShapeAnimationEngine engine;
        BenchClock clock;
        // From here the engine's counter reads clock.now; it has to be connected before the first
        // restart.
        engine.GetScheduler().GetCounter().SetSource(&BenchClock::Read, &clock);
        auto restart = [&] {
            engine.StopAll();
            engine.AddAndStart(&group);
            engine.Start(&show);
        };
        restart();

        // One whole frame: move the clock by 10, let the engine update the shapes, then compose
        // them. The tick comes first so that the pictures are drawn at this frame's opacity. A
        // restart at the end of the fade falls inside the timed part.
        auto ours = [&] {
            clock.now += 10;
            engine.OnTimer(Stsa::CShapeAnimationEngine::kTimerId);
            for (const auto& shape : show.shapes)
                if (shape->visible && shape->opacity > 0)
                    surface.GetImpl()->DrawImage(
                        Point{shape->current.left + shape->layer->x, shape->current.top + shape->layer->y},
                        shape->layer->image->GetImpl(), shape->opacity);
            // The fade is over: it plays again.
            if (!engine.IsRunning()) restart();
        };
        // Reads the state the last ours() left and ticks nothing, so it must run after it. It
        // skips the same hidden or transparent shapes.
        auto floor = [&] {
            for (size_t i = 0; i < show.shapes.size(); ++i) {
                const BenchShape& shape = *show.shapes[i];
                if (!shape.visible || shape.opacity <= 0) continue;
                cairo_set_source_surface(cr, pictures[i], shape.current.left + shape.layer->x,
                                         shape.current.top + shape.layer->y);
                cairo_paint_with_alpha(cr, shape.opacity);
            }
        };
        // Past the start latency and the first tenth (still transparent).
        for (int i = 0; i < 60; ++i)
            ours();
        floor();
        std::vector<double> oursMs, floorMs;
        for (auto _ : state) {
            // Three clock readings bound both runs, the middle one ending ours and starting the
            // floor. Alternating them frame by frame spreads slow spells of the machine over both.
            const double t0 = QelBench::CpuMs();
            ours();
            const double t1 = QelBench::CpuMs();
            floor();
            const double t2 = QelBench::CpuMs();
            oursMs.push_back(t1 - t0);
            floorMs.push_back(t2 - t1);
        }
        QelBench::RatioCounters(state, oursMs, floorMs);
        state.counters["ms_per_frame"] = QelBench::Median(oursMs);
        // The lower bound avoids a division by zero when the median reads 0. A median of 4 ms
        // gives 250 fps.
        state.counters["fps"] = 1000.0 / std::max(QelBench::Median(oursMs), 1e-6);
        state.counters["floor_fps"] = 1000.0 / std::max(QelBench::Median(floorMs), 1e-6);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        for (cairo_surface_t* picture : pictures)
            cairo_surface_destroy(picture);
        // Stops the engine while the show and the group it was given still exist.
        engine.StopAll();
    }
    StopEngines();
}
// The count is fixed because the cost of a frame depends on where the fade stands: 400 frames move
// the clock by 4000 in each run, after the 600 of the warm-up.
BENCHMARK(BM_FadeInFramesVsFloor)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace
