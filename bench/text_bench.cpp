// The text model on a large body: 10,000 paragraphs of about 100 characters
// (about 1 M characters) in 20 distinct run formats; inserting, erasing and
// re-formatting ranges. Bytes per character come from the peak resident size
// before and after the body is built.
#include "bench/textbench.h"
#include "text/model/textstring.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

// The peak of the whole process, in kilobytes on Linux. It never falls when memory is freed, so
// only growth beyond the earlier peak shows up.
long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace {

constexpr int kParagraphs = 10000;
constexpr int kParagraphLength = 99; // plus the mark: 100 characters each
constexpr int kFormats = 20;

struct Formats
{
    std::vector<CZorTextFont> fonts;
    CZorTextBrush brush;

    Formats()
    {
        // Sizes run from 10 to 29 and the odd entries are bold, so no two fonts are equal.
        for (int i = 0; i < kFormats; ++i) {
            CZorTextFont font;
            font.SetSize(10.0f + float(i));
            if (i % 2) font.SetBold(true);
            fonts.push_back(font);
        }
    }
};

const Formats& TheFormats()
{
    static const Formats formats;
    return formats;
}

// The body: runs of 11 characters cycling through the formats.
CZorTextString* Body()
{
    // Built on the first call and then shared by all benchmarks here, so an edit stays in the body
    // for the next one unless it is undone.
    static std::unique_ptr<CZorTextString> body = [] {
        auto s = std::make_unique<CZorTextString>();
        s->Clear();
        const Formats& formats = TheFormats();
        std::u16string run(11, u'x');
        int format = 0;
        for (int p = 0; p < kParagraphs; ++p) {
            int at = s->Length() - 1; // before the final mark
            // A paragraph takes nine runs of 11, so its first format moves on by 9: paragraphs 0,
            // 1, 2 and 3 start with formats 0, 9, 18 and 7.
            for (int written = 0; written < kParagraphLength; written += int(run.size())) {
                const int n = std::min<int>(int(run.size()), kParagraphLength - written);
                s->InsertText(at, run.data(), n, formats.fonts[size_t(format)], formats.brush, 0);
                at += n;
                format = (format + 1) % kFormats;
            }
            // The last paragraph gets no mark of its own, since the final mark already ends it.
            if (p + 1 < kParagraphs) {
                const WCHAR mark = 0xFFFF;
                s->InsertText(at, &mark, 1, formats.fonts[0], formats.brush, 0);
            }
        }
        return s;
    }();
    return body.get();
}

// Only the first call of Body() builds anything, hence the single iteration. This must also run
// before the other benchmarks, or the body already exists and the growth is close to nothing.
void BM_BuildBody(benchmark::State& state)
{
    const long before = PeakRssKb();
    TheFormats();
    for (auto _ : state)
        benchmark::DoNotOptimize(Body());
    const long after = PeakRssKb();
    const double chars = Body()->Length();
    state.counters["chars"] = chars;
    state.counters["formats"] = double(CZorTextFormats::Instance()->GetCount());
    // A growth of 20,000 kB over 1,000,000 characters would give 20.48 bytes.
    state.counters["bytes_per_char"] = double(after - before) * 1024.0 / chars;
}
BENCHMARK(BM_BuildBody)->Iterations(1)->Unit(benchmark::kMillisecond);

// Positions spread over the body.
int PositionOf(int64_t iteration, int length)
{
    // Stays at least 100 characters short of the given length, which must exceed 100. With
    // 1,000,000 characters, iterations 0 and 1 give 104729 and 112648.
    return int((iteration * 7919 + 104729) % (length - 100));
}

void BM_InsertText(benchmark::State& state)
{
    CZorTextString& s = *Body();
    const std::u16string text(16, u'y');
    const CZorTextFont& font = TheFormats().fonts[3];
    int64_t i = 0;
    for (auto _ : state) {
        const int at = PositionOf(i++, s.Length());
        s.InsertText(at, text.data(), int(text.size()), font, TheFormats().brush, 0);
        // Erasing the text again, untimed, keeps the body at the same length for every insertion.
        state.PauseTiming();
        s.Erase(at, int(text.size()));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertText)->Unit(benchmark::kMicrosecond);

void BM_EraseRange(benchmark::State& state)
{
    CZorTextString& s = *Body();
    const std::u16string text(16, u'z');
    const CZorTextFont& font = TheFormats().fonts[5];
    int64_t i = 0;
    for (auto _ : state) {
        const int at = PositionOf(i++, s.Length());
        state.PauseTiming();
        s.InsertText(at, text.data(), int(text.size()), font, TheFormats().brush, 0);
        state.ResumeTiming();
        s.Erase(at, int(text.size()));
    }
}
BENCHMARK(BM_EraseRange)->Unit(benchmark::kMicrosecond);

// Gives 1,000 characters another of the 20 formats.
void BM_ReformatRange(benchmark::State& state)
{
    CZorTextString& s = *Body();
    const Formats& formats = TheFormats();
    int64_t i = 0;
    for (auto _ : state) {
        // Shortening the length by 1000 keeps at + 999 inside the body. The position and the font
        // use the same i, which moves on only in the next statement.
        const int at = PositionOf(i, s.Length() - 1000);
        const CZorTextFont& font = formats.fonts[size_t(i++ % kFormats)];
        for (int k = 0; k < 1000; ++k)
            s.At(at + k).SetRunFormat(font, formats.brush);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReformatRange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Handled before the library sees the arguments, because ReportUnrecognizedArguments would
    // reject this option. It counts only as the first argument.
    if (argc >= 2 && std::string(argv[1]) == "--text-body-peak") return RunTextBodyPeakMode(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
