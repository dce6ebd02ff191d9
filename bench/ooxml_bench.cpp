// OOXML package benchmarks: a 200-slide package (50 shapes a slide) that the
// benchmark writes itself, opened with every slide's element tree parsed, and
// opened and saved unchanged. Counters: the heap the open package holds and
// the process's peak resident size (run one benchmark per process for a
// peak that belongs to it alone).
#include "../tests/ooxml/fixtures.h"

#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

using namespace OOXML;

namespace {

constexpr int kSlides = 200;
constexpr int kShapes = 50;

const OOXMLTest::TempDir& Dir()
{
    static OOXMLTest::TempDir dir;
    return dir;
}

const std::string& Package()
{
    static const std::string path = [] {
        std::string p = Dir().File("bench.pptx");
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

double HeapMiB()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Opens the package and parses the root element of every slide; answers the
// number of elements.
size_t OpenAndParse(COOXMLPackage& pkg)
{
    pkg.OpenUtf8(Package());
    COOXMLPart* pres = pkg.GetRootPart()->GetPartByRelationType(
        OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_OFFICEDOCUMENT));
    std::vector<COOXMLPart*> slides;
    pres->GetPartsByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_SLIDE), slides);
    size_t elements = 0;
    std::vector<const CSDObject*> stack;
    for (COOXMLPart* slide : slides) {
        stack.push_back(slide->GetRootElement());
        while (!stack.empty()) {
            const CSDObject* e = stack.back();
            stack.pop_back();
            ++elements;
            for (const CSDObject* c : e->GetChildList())
                stack.push_back(c);
        }
    }
    return elements;
}

void BM_OpenAndParseAllSlides(benchmark::State& state)
{
    Package();
    size_t elements = 0;
    double heap = 0;
    for (auto _ : state) {
        double before = HeapMiB();
        COOXMLPackage pkg;
        elements = OpenAndParse(pkg);
        heap = HeapMiB() - before;
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["heap_MiB"] = heap;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenAndParseAllSlides)->Unit(benchmark::kMillisecond);

void BM_OpenSaveUnchanged(benchmark::State& state)
{
    Package();
    std::string out = Dir().File("saved.pptx");
    double heap = 0;
    for (auto _ : state) {
        double before = HeapMiB();
        COOXMLPackage pkg;
        pkg.OpenUtf8(Package());
        pkg.SaveUtf8(out);
        heap = HeapMiB() - before;
    }
    state.counters["heap_MiB"] = heap;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenSaveUnchanged)->Unit(benchmark::kMillisecond);

void BM_OpenParseAllSaveUnchanged(benchmark::State& state)
{
    Package();
    std::string out = Dir().File("saved2.pptx");
    for (auto _ : state) {
        COOXMLPackage pkg;
        benchmark::DoNotOptimize(OpenAndParse(pkg));
        pkg.SaveUtf8(out);
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenParseAllSaveUnchanged)->Unit(benchmark::kMillisecond);

// Every slide changed, so every slide is written from its element tree.
void BM_OpenParseAllSaveChanged(benchmark::State& state)
{
    Package();
    std::string out = Dir().File("saved3.pptx");
    for (auto _ : state) {
        COOXMLPackage pkg;
        OpenAndParse(pkg);
        for (int i = 0; i < pkg.GetPartCount(); ++i)
            if (pkg.GetPartAt(i)->IsParsed()) pkg.GetPartAt(i)->MarkModified();
        pkg.SaveUtf8(out);
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenParseAllSaveChanged)->Unit(benchmark::kMillisecond);

} // namespace
