// Opening a 200-slide presentation package (50 shapes a slide, written by the
// benchmark) through the OOXML import with delay loading, then touching
// (a) the first slide only, (b) every slide. The PresentationML readers of
// slide content are the tests' stand-ins (id lists, names), so the figures
// cover the package, the part order, the pending loaders and each slide's
// XML, not the building of shapes. Counters: the process's peak resident
// size (run one benchmark per process for a peak of its own).
#include "../tests/formats/ooxml/package/testreaders.h"
#include "../tests/ooxml/fixtures.h"

#include "document/document.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kSlides = 200;
constexpr int kShapes = 50;

const std::string& Package()
{
    static OOXMLTest::TempDir dir;
    static const std::string path = [] {
        std::string p = dir.File("bench.pptx");
        OOXMLTest::WriteZip(p, OOXMLTest::MinimalPresentation(kSlides, kShapes));
        return p;
    }();
    return path;
}

double PeakRssMiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Open(benchmark::State& state, bool everySlide)
{
    QelUiSetHeadless(true);
    FormatsTest::TestReaders readers;
    const std::u16string path = QelUtf8ToUtf16(Package());
    for (auto _ : state) {
        CZorDocumentPtr document = CreateDocument();
        if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr))
            state.SkipWithError("import failed");
        auto& slides = document->GetPresentation()->GetSlides().GetItems();
        if (slides.size() != kSlides) state.SkipWithError("slides missing");
        for (size_t i = 0; i < (everySlide ? slides.size() : 1); ++i)
            slides[i]->EnsureLoaded();
        benchmark::DoNotOptimize(document.get());
    }
    int slideReads = 0;
    for (const auto& [name, count] : readers.reads)
        if (name.rfind("/ppt/slides/", 0) == 0) slideReads += count;
    state.counters["slides read"] =
        state.iterations() ? static_cast<double>(slideReads) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["peak RSS MiB"] = PeakRssMiB();
}

void OpenTouchFirstSlide(benchmark::State& state)
{
    Open(state, false);
}

void OpenTouchEverySlide(benchmark::State& state)
{
    Open(state, true);
}

} // namespace

BENCHMARK(OpenTouchFirstSlide)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTouchEverySlide)->Unit(benchmark::kMillisecond);
