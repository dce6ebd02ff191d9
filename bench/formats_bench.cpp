// Opening a 200-slide presentation package (50 shapes a slide, written by the
// benchmark) through the OOXML import with delay loading, then touching
// (a) the first slide only, (b) every slide. The PresentationML readers of
// slide content are the tests' stand-ins (id lists, names), so the figures
// cover the package, the part order, the pending loaders and each slide's
// XML, not the building of shapes. Counters: the process's peak resident
// size (run one benchmark per process for a peak of its own). Opening and
// touching every slide also runs beside its floor: every part of the package
// unzipped with libzip and every XML part parsed with pugixml, alternately
// with ours (CPU times, benchratio.h).
#include "../tests/formats/ooxml/package/testreaders.h"
#include "tests/support/fixturedecks.h"

#include "bench/benchratio.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <string>
#include <vector>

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

// Ours: the package imported, the slides touched; false when it failed.
bool OpenOnce(const std::u16string& path, bool everySlide)
{
    CZorDocumentPtr document = CreateDocument();
    if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr)) return false;
    auto& slides = document->GetPresentation()->GetSlides().GetItems();
    if (slides.size() != kSlides) return false;
    for (size_t i = 0; i < (everySlide ? slides.size() : 1); ++i)
        slides[i]->EnsureLoaded();
    benchmark::DoNotOptimize(document.get());
    return true;
}

// The floor: every part unzipped, every XML part parsed in place into one
// reused document (as ours, which keeps no tree of a part once it is read).
size_t FloorRead(const std::string& path)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return 0;
    std::string bytes;
    pugi::xml_document document;
    size_t nodes = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
        bytes.resize(size_t(st.size));
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) continue;
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        const std::string name = st.name ? st.name : "";
        if ((name.ends_with(".xml") || name.ends_with(".rels")) &&
            document.load_buffer_inplace(bytes.data(), bytes.size()))
            for (pugi::xml_node e = document.first_child(); e; e = e.next_sibling())
                ++nodes;
    }
    zip_close(za);
    return nodes;
}

void Open(benchmark::State& state, bool everySlide)
{
    QelUiSetHeadless(true);
    FormatsTest::TestReaders readers;
    const std::u16string path = QelUtf8ToUtf16(Package());
    for (auto _ : state)
        if (!OpenOnce(path, everySlide)) state.SkipWithError("import failed");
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

void OpenTouchEverySlideVsFloor(benchmark::State& state)
{
    QelUiSetHeadless(true);
    FormatsTest::TestReaders readers;
    const std::u16string path = QelUtf8ToUtf16(Package());
    std::vector<double> ours, floor;
    for (auto _ : state) {
        double t = QelBench::CpuMs();
        if (!OpenOnce(path, true)) state.SkipWithError("import failed");
        ours.push_back(QelBench::CpuMs() - t);
        t = QelBench::CpuMs();
        benchmark::DoNotOptimize(FloorRead(Package()));
        floor.push_back(QelBench::CpuMs() - t);
    }
    QelBench::RatioCounters(state, ours, floor);
}

} // namespace

BENCHMARK(OpenTouchEverySlideVsFloor)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(OpenTouchFirstSlide)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTouchEverySlide)->Unit(benchmark::kMillisecond);
