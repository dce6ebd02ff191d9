// Painting text: 100 text boxes of 5 paragraphs of mixed Latin, Korean and
// Japanese text drawn through the shape pipeline onto a 1920 x 1080 bitmap.
// The first paint lays every text out before drawing it; a repaint draws the
// layout kept from the paint before. Reports the time per page and the peak
// resident size.
#include "app/startup/engines.h"
#include "bench/textbench.h"
#include "shape/form/shape.h"
#include "shape/style/shapesurface.h"
#include "text/fonts/fontmanager.h"
#include "text/layout/linebreakrule.h"
#include "text/model/textobject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qel::Shape;

constexpr float kUnitsPerPixel = Qel::Shape::kEmuPerPixelF;

struct PaintRun
{
    const char16_t* text;
    const WCHAR* language;
};

constexpr PaintRun kPaintRuns[] = {
    {u"The quick brown fox jumps over the lazy dog. ", u"en-US"},
    {u"다람쥐 헌 쳇바퀴에 타고파. ", u"ko-KR"},
    {u"いろはにほへと ちりぬるを。", u"ja-JP"},
};

LineBreakRuleRecord g_rules;

// A box of five paragraphs of two runs each, at the pixel frame.
std::unique_ptr<Shape> MakeBox(float x, float y, float w, float h, int seed)
{
    auto shape = Shape::CreateInFrame(
        OptRectF{1, x * kUnitsPerPixel, y * kUnitsPerPixel, w * kUnitsPerPixel, h * kUnitsPerPixel}, 0);
    auto text = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), shape.get(), &g_rules, 0,
                                       FaceTableKey());
    CZorTextString& string = *text->GetString();
    CZorTextDocument& document = *text->GetDocument();
    for (int p = 0; p < 5; ++p) {
        if (p > 0) document.SplitParagraph(p - 1, string.Length() - 1, nullptr, false);
        for (int r = 0; r < 2; ++r) {
            const PaintRun& run = kPaintRuns[(seed + p + r) % 3];
            const std::u16string units(run.text);
            CZorTextFont font;
            font.SetSize(float(8 + (p + r) % 2));
            font.SetLanguage(run.language);
            font.SetBold(r == 1);
            string.InsertText(string.Length() - 1, units.data(), int(units.size()), font,
                              CZorTextBrush(Color::FromRgb(20, 20, 20 + 40 * r)), 0);
            document.AdjustLength(p, int(units.size()));
        }
    }
    shape->SetContents(std::move(text));
    return shape;
}

struct Page
{
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<CZorTextObject*> texts;

    Page()
    {
        StartEngines();
        for (int b = 0; b < 100; ++b) {
            shapes.push_back(MakeBox(float(b % 10) * 192 + 4, float(b / 10) * 108 + 4, 184, 100, b));
            Qel::Memory::SharePtr<Contents> contents;
            shapes.back()->GetContents(contents);
            texts.push_back(dynamic_cast<CZorTextObject*>(contents.Get()));
        }
    }
    ~Page()
    {
        shapes.clear();
        StopEngines();
    }
    // Draws the page and takes the finished bitmap (1 when there is one).
    double Paint()
    {
        auto surface = std::make_unique<Surface>(Render::SizeI{1920, 1080}, PointF{0, 0}, nullptr, nullptr);
        for (const auto& shape : shapes)
            shape->Draw(*surface, Qel::Type::Flag(0, 0));
        const std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(surface));
        return image ? 1.0 : 0.0;
    }
};

void Report(benchmark::State& state, long before)
{
    state.counters["peak_rss_mb"] = double(PeakRssKb()) / 1024.0;
    state.counters["rss_growth_mb"] = double(PeakRssKb() - before) / 1024.0;
}

void BM_PaintTextBoxesFirst(benchmark::State& state)
{
    const long before = PeakRssKb();
    Page page;
    for (auto _ : state) {
        for (CZorTextObject* text : page.texts) {
            text->ClearParagraphSites();
            text->ClearCaches(0);
            text->SetLayoutDirty(1);
        }
        benchmark::DoNotOptimize(page.Paint());
    }
    Report(state, before);
}
BENCHMARK(BM_PaintTextBoxesFirst)->Unit(benchmark::kMillisecond);

void BM_PaintTextBoxesRepaint(benchmark::State& state)
{
    const long before = PeakRssKb();
    Page page;
    page.Paint();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.Paint());
    Report(state, before);
}
BENCHMARK(BM_PaintTextBoxesRepaint)->Unit(benchmark::kMillisecond);

} // namespace
