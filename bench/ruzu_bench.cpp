// Frames of a running show at 1920 x 1080: a still slide (the frame composed
// from the page picture and copied to the window) and a slide of 50 shapes
// that move on every frame (composed from their cached pictures), each
// against the floor of copying one 1920 x 1080 picture per frame with cairo.
// Ours and the floor run alternately in one process; the figures are frames
// per second, milliseconds per frame and the ratio to the floor.
#include "bench/benchratio.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/ui.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "tests/print/codedeck.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace RuzuBench {

using namespace Qel::Shape;
using PrintTest::DocDeck;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMoving = 50;

struct EngineScope
{
    EngineScope()
    {
        QelUiSetHeadless(true);
        ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<FormsLoader>(), 914400.0f,
                                            CQelStringW(u"/nowhere"), nullptr);
    }
    ~EngineScope() { ShapeEngine::Instance()->Uninitialize(); }
};

// A 16:9 slide (1280 x 720 page pixels: 1920 x 1080 at 150 %) with its
// rectangle and, when asked, a grid of small rectangles that move.
struct BenchShow
{
    explicit BenchShow(int moving) : deck(1, 12192000, 6858000)
    {
        const Qel::Memory::SharePtr<CZorSlidePage> slide = deck.Slide(0);
        for (int i = 0; i < moving; ++i) {
            const float x = float(i % 10) * 1.1f * DocTest::kInch + 0.5f * DocTest::kInch;
            const float y = float(i / 10) * 1.1f * DocTest::kInch + 1.0f * DocTest::kInch;
            DocTest::Add(*slide, DocTest::ZorRect({1, x, y, 0.8f * DocTest::kInch, 0.8f * DocTest::kInch},
                                                  DocTest::Solid(0x30, 0x60, BYTE(0x80 + i))));
        }
        page = std::make_unique<Stsa::CZorRuzuPage>(slide, 12192000.0f, 6858000.0f);
        page->SetRuzuShapes(Stsa::BuildRuzuShapeContainer(page.get()));
        Stsa::CZorRuzuShapeContainer* shapes = page->GetRuzuShapes();
        // The moving ones are the last ones drawn.
        if (moving)
            for (int i = shapes->GetCount() - moving; i < shapes->GetCount(); ++i) {
                shapes->GetAt(i)->SetAnimated(1);
                if (i == shapes->GetCount() - moving)
                    shapes->SetFirstDynamicNumber(shapes->GetAt(i)->GetSequenceNumber());
            }
        buffers.SetZoom(1.5f);
        buffers.CreateFrameBitmaps(kWidth, kHeight);
        buffers.RenderPage(page.get(), 0);
    }

    void Step(int frame)
    {
        Stsa::CZorRuzuShapeContainer* shapes = page->GetRuzuShapes();
        for (int i = 0; i < shapes->GetCount(); ++i) {
            Stsa::CZorRuzuShape* shape = shapes->GetAt(i);
            if (!shape->IsAnimated()) continue;
            const RECT& start = shape->GetStartBounds();
            shape->MoveTo(int(start.left) + (frame * 3 + i) % 40, int(start.top) + (frame + i) % 20);
        }
    }

    DocDeck deck;
    std::unique_ptr<Stsa::CZorRuzuPage> page;
    Stsa::RuzuFrameBuffers buffers;
};

void RunShowFrames(benchmark::State& state, int moving)
{
    EngineScope engine;
    {
        BenchShow show(moving);
        // The window: a picture of the screen's size the frame is copied to.
        Qel::Gdiplus::Bitmap window(kWidth, kHeight);
        std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromImage(&window));
        HDC dc = graphics->GetHDC();
        const RECT dest{0, 0, kWidth, kHeight};

        cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        // A source with content (cairo skips painting a surface it knows is
        // clear), copied onto a target with content.
        {
            cairo_t* paint = cairo_create(source);
            for (int i = 0; i < 64; ++i) {
                cairo_set_source_rgb(paint, (i % 8) / 8.0, (i / 8) / 8.0, 0.5);
                cairo_rectangle(paint, (i % 8) * kWidth / 8.0, (i / 8) * kHeight / 8.0, kWidth / 8.0,
                                kHeight / 8.0);
                cairo_fill(paint);
            }
            cairo_destroy(paint);
            cairo_surface_flush(source);
        }
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);

        int frame = 0;
        auto ours = [&] {
            show.Step(++frame);
            show.buffers.RenderFrame(nullptr);
            show.buffers.BlitFrame(dc, dest);
        };
        auto floor = [&] {
            cairo_set_source_surface(cr, source, 0, 0);
            cairo_paint(cr);
            cairo_surface_flush(target);
        };
        ours();
        floor();
        std::vector<double> oursMs, floorMs;
        for (auto _ : state) {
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
        state.counters["fps"] = 1000.0 / std::max(QelBench::Median(oursMs), 1e-6);
        state.counters["floor_fps"] = 1000.0 / std::max(QelBench::Median(floorMs), 1e-6);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_destroy(target);
        graphics->ReleaseHDC(dc);
    }
}

void BM_StillSlideFrames(benchmark::State& state)
{
    RunShowFrames(state, 0);
}
BENCHMARK(BM_StillSlideFrames)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_FiftyMovingShapesFrames(benchmark::State& state)
{
    RunShowFrames(state, kMoving);
}
BENCHMARK(BM_FiftyMovingShapesFrames)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace RuzuBench
