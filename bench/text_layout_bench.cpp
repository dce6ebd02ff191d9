// Laying text out from scratch: (a) one body of 200 paragraphs of mixed
// Latin, Korean and Japanese text in a frame 600 points wide, (b) 1,000
// small text boxes of 3 paragraphs. Every iteration drops the layout and the
// resolved formats first, so every character is resolved, measured and
// placed again, with the painter on the screen that text objects measure
// with. Reports the time per paragraph and the peak resident size.
#include "bench/textbench.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/fonts/fontmanager.h"
#include "text/paint/textgdipluspainter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Run
{
    const char16_t* text;
    const WCHAR* language;
};

constexpr Run kRuns[] = {
    {u"The quick brown fox jumps over the lazy dog while the band plays on. ", u"en-US"},
    {u"다람쥐 헌 쳇바퀴에 타고파, 키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다. ",
     u"ko-KR"},
    {u"いろはにほへと ちりぬるを、色は匂へど散りぬるを我が世誰ぞ常ならむ。", u"ja-JP"},
};

// Appends a paragraph of runs in their languages (before the final mark).
void AppendParagraph(LaidOutText& t, int runs, bool first)
{
    CZorTextString& string = *t.text->GetString();
    CZorTextDocument& document = *t.text->GetDocument();
    if (!first) document.SplitParagraph(document.ParagraphCount() - 1, string.Length() - 1, nullptr, false);
    for (int r = 0; r < runs; ++r) {
        const Run& run = kRuns[r % 3];
        const std::u16string text(run.text);
        string.InsertText(string.Length() - 1, text.data(), int(text.size()),
                          RunFont(float(14 + r % 3 * 2), run.language), CZorTextBrush(), 0);
        document.AdjustLength(document.ParagraphCount() - 1, int(text.size()));
    }
}

void LayOut(benchmark::State& state, std::vector<std::unique_ptr<LaidOutText>>& texts, LONG width)
{
    const long before = PeakRssKb();
    int paragraphs = 0;
    for (const auto& t : texts)
        paragraphs += t->text->GetDocument()->ParagraphCount();
    const std::unique_ptr<CZorTextGdiplusPainter> screen(
        CreateWindowTextPainter(nullptr, &TextFontManagerObject()->GetFaceNameTable()));
    for (auto _ : state) {
        for (auto& t : texts) {
            t->Dirty();
            t->Format(width, 100000, 1, 1, 0, screen.get());
        }
    }
    state.counters["paragraphs"] = paragraphs;
    state.counters["per_paragraph"] = benchmark::Counter(
        double(paragraphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_mb"] = double(PeakRssKb()) / 1024.0;
    state.counters["rss_growth_mb"] = double(PeakRssKb() - before) / 1024.0;
}

void BM_LayOutLongBody(benchmark::State& state)
{
    const auto locale = UsEnglish();
    std::vector<std::unique_ptr<LaidOutText>> texts;
    texts.push_back(std::make_unique<LaidOutText>());
    texts.back()->Set(u"");
    for (int p = 0; p < 200; ++p)
        AppendParagraph(*texts.back(), 3, p == 0);
    LayOut(state, texts, 800); // 600 points
}
BENCHMARK(BM_LayOutLongBody)->Unit(benchmark::kMillisecond);

void BM_LayOutSmallBoxes(benchmark::State& state)
{
    const auto locale = UsEnglish();
    std::vector<std::unique_ptr<LaidOutText>> texts;
    for (int b = 0; b < 1000; ++b) {
        texts.push_back(std::make_unique<LaidOutText>());
        texts.back()->Set(u"");
        for (int p = 0; p < 3; ++p)
            AppendParagraph(*texts.back(), 1 + (b + p) % 2, p == 0);
    }
    LayOut(state, texts, 240);
}
BENCHMARK(BM_LayOutSmallBoxes)->Unit(benchmark::kMillisecond);

} // namespace
