// OOXML package benchmarks: a 200-slide package (50 shapes a slide) that the
// benchmark writes itself, opened with every slide's element tree parsed, and
// opened and saved unchanged. Counters: the heap the open package holds and
// the process's peak resident size (run one benchmark per process for a
// peak that belongs to it alone).
//
// BM_OpenAndParseVsFloor times (CPU time) opening the package and parsing
// every XML part into element trees against its floor, a plain program that
// unzips every part with libzip and parses it with pugixml, in alternated
// runs of one process; BM_PeakRssVsFloor runs each once in a child process of its
// own and compares their peak resident sizes. On a busy machine the ratios
// are what counts.
#include "tests/support/fixturedecks.h"

#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"

#include "benchratio.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OOXML;
using namespace QelBench;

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
        if (const char* given = std::getenv("QEL_BENCH_PACKAGE")) return std::string(given);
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

// The number of elements of a tree (0 for none), each visited.
size_t CountElements(const CSDObject* root)
{
    size_t elements = 0;
    std::vector<const CSDObject*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const CSDObject* e = stack.back();
        stack.pop_back();
        ++elements;
        for (const CSDObject* c : e->GetChildList())
            stack.push_back(c);
    }
    return elements;
}

// Opens the package and parses the root element of every slide; answers the
// number of elements.
size_t OpenAndParse(COOXMLPackage& pkg)
{
    if (FAILED(pkg.OpenUtf8(Package()))) return 0;
    COOXMLPart* pres = pkg.GetRootPart()->GetPartByRelationType(
        OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_OFFICEDOCUMENT));
    std::vector<COOXMLPart*> slides;
    pres->GetPartsByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_SLIDE), slides);
    size_t elements = 0;
    for (COOXMLPart* slide : slides)
        elements += CountElements(slide->GetRootElement());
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
        if (FAILED(pkg.OpenUtf8(Package())) || FAILED(pkg.SaveUtf8(out))) {
            state.SkipWithError("the package did not open and save");
            break;
        }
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
        if (FAILED(pkg.SaveUtf8(out))) {
            state.SkipWithError("the package did not save");
            break;
        }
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
        if (FAILED(pkg.SaveUtf8(out))) {
            state.SkipWithError("the package did not save");
            break;
        }
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenParseAllSaveChanged)->Unit(benchmark::kMillisecond);

// Opens the package and parses every XML part (and every part's
// relationships); answers the number of elements.
size_t OpenAndParseAllParts(COOXMLPackage& pkg)
{
    if (FAILED(pkg.OpenUtf8(Package()))) return 0;
    size_t elements = 0;
    for (int i = -1; i < pkg.GetPartCount(); ++i) {
        COOXMLPart* part = i < 0 ? pkg.GetRootPart() : pkg.GetPartAt(i);
        part->GetRelationshipCount();
        const std::string& type = part->GetContentTypeUtf8();
        if (i < 0 || type.size() < 3 || type.compare(type.size() - 3, 3, "xml") != 0) continue;
        elements += CountElements(part->GetRootElement());
    }
    return elements;
}

// The floor: every XML entry (parts and relationships) unzipped with libzip
// and parsed in place with pugixml, the documents kept like the trees are.
struct FloorDocuments
{
    std::vector<std::string> buffers;
    std::vector<std::unique_ptr<pugi::xml_document>> documents;
};

size_t FloorParseAll(FloorDocuments& out)
{
    int error = 0;
    zip_t* za = zip_open(Package().c_str(), ZIP_RDONLY, &error);
    if (!za) return 0;
    size_t elements = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    out.buffers.reserve(size_t(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
        const std::string_view name = st.name;
        if (!(name.ends_with(".xml") || name.ends_with(".rels"))) continue;
        std::string& buffer = out.buffers.emplace_back(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) continue;
        zip_fread(f, buffer.data(), st.size);
        zip_fclose(f);
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer_inplace(buffer.data(), buffer.size());
        std::vector<pugi::xml_node> stack{doc->document_element()};
        while (!stack.empty()) {
            pugi::xml_node e = stack.back();
            stack.pop_back();
            ++elements;
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) stack.push_back(c);
        }
        out.documents.push_back(std::move(doc));
    }
    zip_close(za);
    return elements;
}

void BM_OpenAndParseVsFloor(benchmark::State& state)
{
    Package();
    // Warm for both sides: memory freed by one run is not handed back to the
    // system and faulted in again by the next (which would time the kernel).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::vector<double> ours, floor;
    size_t elements = 0, floorElements = 0;
    for (int i = 0; i < 3; ++i) { // warm both: code, caches and the heap
        {
            COOXMLPackage pkg;
            OpenAndParseAllParts(pkg);
        }
        FloorDocuments docs;
        FloorParseAll(docs);
    }
    for (auto _ : state) {
        const double t0 = CpuMs();
        {
            COOXMLPackage pkg;
            elements = OpenAndParseAllParts(pkg);
        } // the trees are freed inside the time, as the floor's documents are
        const double t1 = CpuMs();
        {
            FloorDocuments docs;
            floorElements = FloorParseAll(docs);
        }
        const double t2 = CpuMs();
        ours.push_back(t1 - t0);
        floor.push_back(t2 - t1);
    }
    state.counters["elements"] = double(elements);
    state.counters["floor_elements"] = double(floorElements);
    RatioCounters(state, ours, floor);
}
BENCHMARK(BM_OpenAndParseVsFloor)->Unit(benchmark::kMillisecond)->Iterations(15);

// Runs this program again for one open and parse (ours or the floor; see
// kPeakChild) and answers that process's peak resident size, which it
// reports through a pipe (its own high-water mark: the resource usage of a
// child also holds what the forked copy of this process had before exec).
double ChildPeakRssMiB(const char* which)
{
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("QEL_BENCH_PEAK", which, 1);
        setenv("QEL_BENCH_PACKAGE", Package().c_str(), 1);
        setenv("QEL_BENCH_PEAK_FD", std::to_string(fds[1]).c_str(), 1);
        char name[] = "ooxml_bench";
        char* argv[] = {name, nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    close(fds[1]);
    char text[64] = {};
    ssize_t n = pid > 0 ? read(fds[0], text, sizeof text - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return n > 0 ? std::atof(text) / 1024.0 : 0;
}

void BM_PeakRssVsFloor(benchmark::State& state)
{
    Package();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        ours = ChildPeakRssMiB("ours");
        floor = ChildPeakRssMiB("floor");
    }
    state.counters["ours_peak_MiB"] = ours;
    state.counters["floor_peak_MiB"] = floor;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_PeakRssVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// A run of this program for BM_PeakRssVsFloor: with QEL_BENCH_PEAK set it
// opens and parses the package once (ours or the floor) and ends before any
// benchmark runs, so that its peak belongs to that work alone.
const int kPeakChild = [] {
    const char* which = std::getenv("QEL_BENCH_PEAK");
    if (!which) return 0;
    if (std::string_view(which) == "ours") {
        COOXMLPackage pkg;
        benchmark::DoNotOptimize(OpenAndParseAllParts(pkg));
    } else {
        FloorDocuments docs;
        benchmark::DoNotOptimize(FloorParseAll(docs));
    }
    // VmHWM: the peak of this program's own memory, in kB.
    std::string hwm = "0";
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) hwm = std::to_string(std::atol(line + 6));
        std::fclose(f);
    }
    if (const char* fd = std::getenv("QEL_BENCH_PEAK_FD")) {
        ssize_t written = write(std::atoi(fd), hwm.data(), hwm.size());
        (void)written;
    }
    std::_Exit(0);
}();

} // namespace
