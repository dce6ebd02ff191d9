// Printing to PDF. SampleDeckToPdf is a timed run of deck-render on the
// 48-slide sample deck (samples/deck48.pptx): the file opened through the
// filter manager and printed to a PDF file, as a user prints from the command
// line; it reports the tool's peak resident size. CodeDeckToPdf prints a
// 48-slide deck built in code to a PDF file in this process (the printing
// alone, without the file) and reports this process's peak resident size.
#include "bench/benchdecks.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/startup.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "print/printservice.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "tests/print/codedeck.h"
#include "text/fonts/textengine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kSlides = 48;

std::string Folder()
{
    static const std::string folder = QelCreateTempFolder("print-bench");
    return folder;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs deck-render on the deck (no shell: an argument vector), its standard
// error into a file; answers the exit status (-1 when it did not exit) and
// its peak resident size in KiB.
int RunDeckRender(const std::string& deck, const std::string& pdf, const std::string& errors, long& peakKiB)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = QEL_DECK_RENDER, flag = "--pdf", input = deck, output = pdf;
    char* argv[] = {program.data(), input.data(), flag.data(), output.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SampleDeckToPdf(benchmark::State& state)
{
    const std::string pdf = Folder() + "/deck48.pdf", errors = Folder() + "/deck-render.txt";
    long peakKiB = 0;
    for (auto _ : state) {
        const int status = RunDeckRender(QEL_SAMPLES_DIR "/deck48.pptx", pdf, errors, peakKiB);
        if (status != 0) {
            state.SkipWithError(
                ("deck-render answered " + std::to_string(status) + ": " + ReadText(errors)).c_str());
            return;
        }
    }
    state.counters["slides"] = kSlides;
    state.counters["peak_rss_MiB"] = double(peakKiB) / 1024.0;
}
BENCHMARK(SampleDeckToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct QuietPanel final : IZorPrintingPanel
{
    void Ruzu() override {}
    void Update(int, int, int) override {}
    void Hide() override {}
};

void CodeDeckToPdf(benchmark::State& state)
{
    SetPrintingPanelFactory([] { return std::make_unique<QuietPanel>(); });
    const std::u16string pdf = QelUtf8ToUtf16(Folder() + "/code48.pdf");
    {
        PrintTest::DocDeck deck(kSlides);
        for (auto _ : state) {
            if (!deck.marker->PrintToPdfFile(pdf.c_str())) {
                state.SkipWithError("printing to PDF failed");
                break;
            }
        }
    }
    SetPrintingPanelFactory(nullptr);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["slides"] = kSlides;
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(CodeDeckToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-decks") {
        const std::string folder = argv[2];
        size_t bytes = 0;
        bool ok = BenchDecks::WritePackage(folder + "/photos30.pptx", BenchDecks::PhotoDeck(30, bytes)) &&
                  BenchDecks::WritePackage(folder + "/diagram.pptx", BenchDecks::DiagramDeck(100));
        for (int n : {10, 100, 500})
            ok = ok && BenchDecks::WritePackage(folder + "/mixed" + std::to_string(n) + ".pptx",
                                                BenchDecks::MixedDeck(n));
        std::printf("pictures of photos30: %zu bytes\n", bytes);
        return ok ? 0 : 1;
    }
    // Headless, the program's strings, the shape engine at document units,
    // the printing layer behind every marker and settings in a private file.
    QelUiSetHeadless(true);
    QelLoadProgramStringTable();
    QelRegistrySetFiles(Folder() + "/registry", "");
    Qel::Shape::ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<Qel::Shape::FormsLoader>(),
                                                    914400.0f, CQelStringW(u"/nowhere"), nullptr);
    RegisterPrintService();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Qel::Shape::ShapeEngine::Instance()->Uninitialize();
    ShutDownTextEngine();
    Qel::Gdiplus::ReleaseCaches();
    return 0;
}
