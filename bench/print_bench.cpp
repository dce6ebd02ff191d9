// Printing to PDF, each case beside its floor. A deck is opened through the
// filter manager and printed to a PDF file in this process, as deck-render
// does; its floor reads the same package with libzip and pugixml (every part
// unzipped, every XML part parsed) and draws the same glyphs, paths and
// pictures with cairo directly: the pages our printing drew into cairo
// recording surfaces (made once, before the timing) are replayed onto a
// cairo PDF surface. Ours and the floor run alternately; the figures are CPU
// times (benchratio.h).
//
//   SampleDeck48   samples/deck48.pptx: ms per slide and the ratio
//   PhotoDeck30    30 full-page photographs with a glow: seconds, and the
//                  PDF's size against the pictures' bytes
//   BackgroundDeck24  24 slides of text over a photograph as the slide's
//                  background
//   LayoutGlowDeck24  24 slides of text on a layout holding two glowing
//                  pictures
//   TiledBackgroundDeck48  48 slides of text over a small photograph tiled
//                  over the background
// Every deck reports its PDF's size (pdf_KiB) and the image XObjects in it
// (pdf_images, their streams' bytes pdf_image_KiB); a deck of pictures also
// their files' bytes (pictures_KiB) and the two ratios to them
// (pdf_per_picture_bytes, pdf_images_per_picture_bytes).
//   CustomShadowDeck24  24 slides of 20 custom geometry shapes with shadows
//   DiagramSlide   a slide holding a diagram of 100 text boxes
//   PrintPeak/N    the peak resident size of a process printing a deck of N
//                  mixed slides (each printed by a process of its own)
//   CodeDeckPeak/N the same for a deck of N slides built in code
//   LargePicturePeak/pictures:N/grey:G  the same for a deck of N slides,
//                  each a 10,000 x 10,000 PNG of its own stretched over 6 x
//                  6 inches, printed in colour (G 0) or in grey (G 1)
//   BoundedDeck/NAME  the peak resident size and the time of a process
//                  opening and printing a small deck that stands for large
//                  work (tests/support/boundeddecks.h), each in a process
//                  of its own: bullets-MODE (20 picture bullets of one
//                  4,000 x 3,000 PNG, printed in colour, grey and black and
//                  white), pictures32-MODE (32 PNGs of 4,096 x 4,096 on one
//                  slide), jpeg3-MODE (three JPEG files of 10,000 x 12,000
//                  on one slide), metafile-objects (a metafile of four picture
//                  objects of a 10,000 x 12,000 PNG), metafile-dibs (ten DIB
//                  records of that PNG whose headers claim one pixel),
//                  metafile-widens (a path widened 300 times), shared-part
//                  (100 pictures naming one part of 250 MB), links (one text
//                  of 32,000 linked paragraphs), long-link (one text of a
//                  20,000-character linked paragraph and 20,000 one-letter
//                  linked paragraphs)
//   RevertPeak     the peak resident size of a process that writes a 1 MB
//                  stream into a transacted compound file and reverts it,
//                  200 times
//
// `print_bench --write-decks DIR` writes the generated decks to look at them.
#include "app/startup/engines.h"
#include "app/startup/headlessengine.h"
#include "bench/benchdecks.h"
#include "bench/benchratio.h"
#include "document/pages/document.h"
#include "editing/marker/marker.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/filtermanager.h"
#include "formats/marker/izorprintproperty.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "foundation/print/printerinfo.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/startup.h"
#include "platform/print/printdc.h"
#include "platform/registry/registry.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/win/dc.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "print/job/printservice.h"
#include "print/render/printwhatslide.h"
#include "shape/form/shapeengine.h"
#include "tests/print/codedeck.h"
#include "tests/support/boundeddecks.h"
#include "text/fonts/textengine.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Rounds of ours and the floor in one benchmark run.
constexpr int kRounds = 5;
// The printer's resolution the floor's recordings are drawn at (the PDF
// printer's).
constexpr int kDpi = 300;

std::string Folder()
{
    static const std::string folder = QelCreateTempFolder("print-bench");
    return folder;
}

std::string g_self; // this program, for the processes measuring peaks

struct QuietPanel final : IZorPrintingPanel
{
    void Ruzu() override {}
    void Update(int, int, int) override {}
    void Hide() override {}
};

CZorFilterManager& Filters()
{
    static CZorFilterManager filters;
    return filters;
}

// A deck opened as the viewer opens it; empty when it cannot be.
struct OpenDeck
{
    // printOnly: opened only to be printed, as deck-render opens it.
    explicit OpenDeck(const std::string& path, bool printOnly = false)
    {
        const std::u16string wide = QelUtf8ToUtf16(path);
        WCHAR format[32] = {};
        CZorFileSource source(wide.c_str());
        if (!Filters().DetectFormatEx(source, format, 32)) return;
        document->SetName(u"bench");
        document->SetPath(wide.c_str());
        document->SetPrintOnly(printOnly);
        marker = CZorMarker::Create(document.get()).release();
        if (!Filters().ImportEx(marker, source, format, u"", 260) || !document->GetPresentation()) return;
        marker->AttachDocument(document.get());
        opened = true;
    }
    ~OpenDeck()
    {
        if (marker) marker->Release();
    }
    OpenDeck(const OpenDeck&) = delete;
    OpenDeck& operator=(const OpenDeck&) = delete;

    CZorDocumentPtr document = CreateDocument();
    CZorMarker* marker = nullptr;
    bool opened = false;
};

// The PDF printer prints on paper the size of the slides.
void UseSlideSizedPaper(CZorDocument& document)
{
    float width = 0.0f, height = 0.0f;
    document.GetSlideSizeF(width, height);
    PrinterInfo* printer = GetPrinterInfo(ZorPrinterCache(), kQelPdfPrinterName);
    DEVMODEW* settings = printer ? printer->GetDevMode() : nullptr;
    if (!settings || !(width > 0.0f) || !(height > 0.0f)) return;
    const auto tenths = [](float emu) { return SHORT(std::clamp(std::lround(emu / 3600.0), 1L, 32767L)); };
    settings->dmPaperSize = DMPAPER_USER;
    settings->dmPaperWidth = tenths(std::min(width, height));
    settings->dmPaperLength = tenths(std::max(width, height));
    settings->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    printer->SaveDevMode();
}

bool PrintOpened(OpenDeck& deck, const std::string& pdf, int colourMode = kPrintColor)
{
    UseSlideSizedPaper(*deck.document);
    if (IZorPdfProperty* settings = deck.marker->GetPdfProperty()) {
        settings->SetFrameSlides(0);
        settings->SetColorMode(colourMode);
    }
    return deck.marker->PrintToPdfFile(QelUtf8ToUtf16(pdf).c_str()) != 0;
}

// Ours: the file opened and printed, as deck-render prints it. deck-render
// leaves the printed document for its exit to take (tearing it down would
// copy every picture a PDF page painted), so the document goes to kept, to
// be let go after the timing.
bool PrintDeck(const std::string& path, const std::string& pdf, std::unique_ptr<OpenDeck>& kept,
               int colourMode = kPrintColor)
{
    kept = std::make_unique<OpenDeck>(path, true);
    return kept->opened && PrintOpened(*kept, pdf, colourMode);
}

long FileBytes(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// What a PDF holds of pictures: its image XObjects and their streams' bytes
// (the bytes between "stream" and "endstream" of every object whose
// dictionary says /Subtype /Image).
struct PdfImages
{
    int count = 0;
    long bytes = 0;
};

PdfImages ImagesOf(const std::string& path)
{
    PdfImages images;
    std::string pdf;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            pdf.append(buffer, n);
        std::fclose(f);
    }
    for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1)) {
        const size_t stream = pdf.find("stream", at), end = pdf.find("endobj", at);
        if (stream == std::string::npos || end == std::string::npos || stream > end) continue;
        size_t start = stream + 6;
        if (start < pdf.size() && pdf[start] == '\r') ++start;
        if (start < pdf.size() && pdf[start] == '\n') ++start;
        const size_t stop = pdf.find("endstream", start);
        if (stop == std::string::npos || stop > end) continue;
        size_t last = stop;
        if (last > start && pdf[last - 1] == '\n') --last;
        if (last > start && pdf[last - 1] == '\r') --last;
        ++images.count;
        images.bytes += long(last - start);
    }
    return images;
}

// The floor's drawing: what our printing drew on each page, recorded.
struct Recordings
{
    double widthPt = 0, heightPt = 0;
    std::vector<cairo_surface_t*> pages;

    Recordings() = default;
    Recordings(const Recordings&) = delete;
    Recordings& operator=(const Recordings&) = delete;
    ~Recordings()
    {
        for (cairo_surface_t* page : pages)
            cairo_surface_destroy(page);
    }
};

// Draws every slide of the deck as the PDF printer does (a printer device
// context of kDpi over each page) into recording surfaces.
bool Record(const std::string& path, Recordings& out)
{
    OpenDeck deck(path);
    if (!deck.opened) return false;
    float width = 0.0f, height = 0.0f;
    deck.document->GetSlideSizeF(width, height);
    out.widthPt = width / 914400.0 * 72.0;
    out.heightPt = height / 914400.0 * 72.0;
    const int pixelsWide = int(std::lround(out.widthPt / 72.0 * kDpi));
    const int pixelsHigh = int(std::lround(out.heightPt / 72.0 * kDpi));
    CZorPrintWhatSlideRender renderer(deck.marker->GetPdfProperty());
    std::vector<uint32_t> slides(deck.document->GetSlideCount());
    for (uint32_t i = 0; i < slides.size(); ++i)
        slides[i] = i;
    for (uint32_t i = 0; i < slides.size(); ++i) {
        const cairo_rectangle_t extents{0, 0, out.widthPt, out.heightPt};
        cairo_surface_t* page = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* cr = cairo_create(page);
        cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
        HDC dc = QelCreateDeviceContext(cr, pixelsWide, pixelsHigh, DT_RASPRINTER, kDpi, kDpi);
        if (i == 0) renderer.Paginate(dc, slides);
        renderer.PrintPage(dc, i);
        QelDeleteDeviceContext(dc);
        cairo_destroy(cr);
        out.pages.push_back(page);
    }
    return !out.pages.empty();
}

// The floor's reading: every part unzipped, every XML part parsed (the
// documents kept until the package is read, as an open deck keeps its
// parts).
size_t ReadPackage(const std::string& path)
{
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return 0;
    std::vector<std::unique_ptr<pugi::xml_document>> documents;
    std::vector<std::unique_ptr<std::string>> others;
    size_t nodes = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
        auto owned = std::make_unique<std::string>(size_t(st.size), '\0');
        std::string& bytes = *owned;
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) continue;
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        const std::string name = st.name ? st.name : "";
        const bool xml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".rels"));
        if (!xml) {
            others.push_back(std::move(owned));
            continue;
        }
        auto doc = std::make_unique<pugi::xml_document>();
        if (doc->load_buffer_inplace(bytes.data(), bytes.size())) {
            std::vector<pugi::xml_node> stack{doc->document_element()};
            while (!stack.empty()) {
                const pugi::xml_node e = stack.back();
                stack.pop_back();
                ++nodes;
                for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
                    if (c.type() == pugi::node_element) stack.push_back(c);
            }
        }
        others.push_back(std::move(owned)); // the parsed text lives in the buffer
        documents.push_back(std::move(doc));
    }
    zip_close(za);
    return nodes + others.size();
}

// The floor's drawing: the recorded pages replayed onto a PDF file.
bool Replay(const Recordings& pages, const std::string& pdf)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), pages.widthPt, pages.heightPt);
    cairo_t* cr = cairo_create(surface);
    for (cairo_surface_t* page : pages.pages) {
        cairo_set_source_surface(cr, page, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Alternated rounds of ours and the floor on one deck; false on a failure.
bool Alternate(benchmark::State& state, const std::string& deck, const Recordings& recorded,
               std::vector<double>& ours, std::vector<double>& floor, std::vector<double>& oursWall,
               long& pdfBytes)
{
    const std::string pdf = Folder() + "/ours.pdf", floorPdf = Folder() + "/floor.pdf";
    for (int round = 0; round < kRounds; ++round) {
        double cpu = QelBench::CpuMs();
        const auto wall = std::chrono::steady_clock::now();
        std::unique_ptr<OpenDeck> printed;
        if (!PrintDeck(deck, pdf, printed)) {
            state.SkipWithError(("printing " + deck + " failed").c_str());
            return false;
        }
        oursWall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
        ours.push_back(QelBench::CpuMs() - cpu);
        printed.reset();
        pdfBytes = FileBytes(pdf);
        cpu = QelBench::CpuMs();
        benchmark::DoNotOptimize(ReadPackage(deck));
        if (!Replay(recorded, floorPdf)) {
            state.SkipWithError("the floor could not write its PDF");
            return false;
        }
        floor.push_back(QelBench::CpuMs() - cpu);
    }
    return true;
}

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& floor,
            const std::vector<double>& oursWall, int slides)
{
    QelBench::RatioCounters(state, ours, floor);
    state.counters["ours_min_ms"] = *std::min_element(ours.begin(), ours.end());
    state.counters["floor_min_ms"] = *std::min_element(floor.begin(), floor.end());
    state.counters["wall_ms"] = QelBench::Median(oursWall);
    state.counters["wall_min_ms"] = *std::min_element(oursWall.begin(), oursWall.end());
    state.counters["slides"] = slides;
    state.counters["ms_per_slide"] = QelBench::Median(ours) / slides;
    state.counters["ms_per_slide_min"] = *std::min_element(ours.begin(), ours.end()) / slides;
}

void RunDeck(benchmark::State& state, const std::string& deck, size_t pictureBytes)
{
    Recordings recorded;
    if (!Record(deck, recorded)) {
        state.SkipWithError(("cannot open " + deck).c_str());
        return;
    }
    std::vector<double> ours, floor, oursWall;
    long pdfBytes = 0;
    for (auto _ : state)
        if (!Alternate(state, deck, recorded, ours, floor, oursWall, pdfBytes)) return;
    Report(state, ours, floor, oursWall, int(recorded.pages.size()));
    state.counters["pdf_KiB"] = double(pdfBytes) / 1024.0;
    state.counters["floor_pdf_KiB"] = double(FileBytes(Folder() + "/floor.pdf")) / 1024.0;
    const PdfImages images = ImagesOf(Folder() + "/ours.pdf");
    state.counters["pdf_images"] = images.count;
    state.counters["pdf_image_KiB"] = double(images.bytes) / 1024.0;
    if (pictureBytes > 0) {
        state.counters["pictures_KiB"] = double(pictureBytes) / 1024.0;
        state.counters["pdf_per_picture_bytes"] = double(pdfBytes) / double(pictureBytes);
        state.counters["pdf_images_per_picture_bytes"] = double(images.bytes) / double(pictureBytes);
    }
}

void SampleDeck48(benchmark::State& state)
{
    RunDeck(state, QEL_SAMPLES_DIR "/deck48.pptx", 0);
}
BENCHMARK(SampleDeck48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

std::string PhotoDeckFile(size_t& pictureBytes)
{
    static size_t bytes = 0;
    static const std::string path = [] {
        const std::string file = Folder() + "/photos30.pptx";
        return BenchDecks::WritePackage(file, BenchDecks::PhotoDeck(30, bytes)) ? file : std::string();
    }();
    pictureBytes = bytes;
    return path;
}

void PhotoDeck30(benchmark::State& state)
{
    size_t pictureBytes = 0;
    const std::string deck = PhotoDeckFile(pictureBytes);
    if (deck.empty()) {
        state.SkipWithError("cannot write the photograph deck");
        return;
    }
    RunDeck(state, deck, pictureBytes);
}
BENCHMARK(PhotoDeck30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A generated deck written once per process; empty when it cannot be.
template <typename Make>
std::string GeneratedDeck(const char* name, size_t& pictureBytes, Make make)
{
    const std::string file = Folder() + "/" + name + ".pptx";
    return BenchDecks::WritePackage(file, make(pictureBytes)) ? file : std::string();
}

void BackgroundDeck24(benchmark::State& state)
{
    size_t pictureBytes = 0;
    const std::string deck = GeneratedDeck(
        "backgrounds24", pictureBytes, [](size_t& bytes) { return BenchDecks::BackgroundDeck(24, bytes); });
    if (deck.empty()) {
        state.SkipWithError("cannot write the background deck");
        return;
    }
    RunDeck(state, deck, pictureBytes);
}
BENCHMARK(BackgroundDeck24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void LayoutGlowDeck24(benchmark::State& state)
{
    size_t pictureBytes = 0;
    const std::string deck = GeneratedDeck(
        "layoutglow24", pictureBytes, [](size_t& bytes) { return BenchDecks::LayoutGlowDeck(24, bytes); });
    if (deck.empty()) {
        state.SkipWithError("cannot write the layout deck");
        return;
    }
    RunDeck(state, deck, pictureBytes);
}
BENCHMARK(LayoutGlowDeck24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void CustomShadowDeck24(benchmark::State& state)
{
    size_t pictureBytes = 0;
    const std::string deck = GeneratedDeck("customshadow24", pictureBytes,
                                           [](size_t&) { return BenchDecks::CustomShadowDeck(24); });
    if (deck.empty()) {
        state.SkipWithError("cannot write the custom geometry deck");
        return;
    }
    RunDeck(state, deck, pictureBytes);
}
BENCHMARK(CustomShadowDeck24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void TiledBackgroundDeck48(benchmark::State& state)
{
    size_t pictureBytes = 0;
    const std::string deck = GeneratedDeck(
        "tiled48", pictureBytes, [](size_t& bytes) { return BenchDecks::TiledBackgroundDeck(48, bytes); });
    if (deck.empty()) {
        state.SkipWithError("cannot write the tiled background deck");
        return;
    }
    RunDeck(state, deck, pictureBytes);
}
BENCHMARK(TiledBackgroundDeck48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void DiagramSlide(benchmark::State& state)
{
    const std::string deck = Folder() + "/diagram.pptx";
    if (!BenchDecks::WritePackage(deck, BenchDecks::DiagramDeck(100))) {
        state.SkipWithError("cannot write the diagram deck");
        return;
    }
    RunDeck(state, deck, 0);
}
BENCHMARK(DiagramSlide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Runs this program with the arguments; answers the peak resident size in
// KiB that the process writes when it is done, or -1 when it failed. (The
// rusage of a spawned child starts from its parent's high-water mark, so the
// child measures itself.)
long PeakOf(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args{g_self};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipes[2];
    if (pipe(pipes) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    if (spawned != 0) {
        close(pipes[0]);
        return -1;
    }
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    close(pipes[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const size_t at = out.rfind("peak ");
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + 5);
}

// The high-water mark of this process's resident size in KiB.
long OwnPeakKb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long value = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) value = std::atol(line + 6);
    std::fclose(status);
    return value;
}

void PrintPeak(benchmark::State& state)
{
    const int slides = int(state.range(0));
    const std::string deck = Folder() + "/mixed" + std::to_string(slides) + ".pptx";
    if (!BenchDecks::WritePackage(deck, BenchDecks::MixedDeck(slides))) {
        state.SkipWithError("cannot write the deck");
        return;
    }
    long peak = 0;
    for (auto _ : state)
        peak = PeakOf({"--print-file", deck, Folder() + "/peak.pdf"});
    if (peak < 0) state.SkipWithError("the printing process failed");
    state.counters["slides"] = slides;
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(PrintPeak)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void CodeDeckPeak(benchmark::State& state)
{
    const int slides = int(state.range(0));
    long peak = 0;
    for (auto _ : state)
        peak = PeakOf({"--print-code", std::to_string(slides), Folder() + "/code.pdf"});
    if (peak < 0) state.SkipWithError("the printing process failed");
    state.counters["slides"] = slides;
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(CodeDeckPeak)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void LargePicturePeak(benchmark::State& state)
{
    const int pictures = int(state.range(0));
    const bool grey = state.range(1) != 0;
    const std::string deck = Folder() + "/large" + std::to_string(pictures) + ".pptx";
    if (FileBytes(deck) <= 0 &&
        !BenchDecks::WritePackage(deck, OOXMLTest::DeckWithLargePictures(pictures, 10000, 6.0))) {
        state.SkipWithError("cannot write the deck");
        return;
    }
    long peak = 0;
    for (auto _ : state)
        peak = PeakOf({grey ? "--print-file-grey" : "--print-file", deck, Folder() + "/large.pdf"});
    if (peak < 0) state.SkipWithError("the printing process failed");
    state.counters["deck_KiB"] = double(FileBytes(deck)) / 1024.0;
    state.counters["pdf_KiB"] = double(FileBytes(Folder() + "/large.pdf")) / 1024.0;
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(LargePicturePeak)
    ->ArgsProduct({{3, 6, 12}, {0, 1}})
    ->ArgNames({"pictures", "grey"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The decks of BoundedDeck: small files that stand for large work.
using BenchDecks::Package;

struct BoundedCase
{
    const char* name;
    const char* file; // cases of one deck in several colour modes share it
    int colourMode;
    Package (*make)();
};

Package BulletsDeck()
{
    return OOXMLTest::DeckWithPictureBullets(20, 4000, 3000);
}
Package Pictures32Deck()
{
    return OOXMLTest::DeckWithPicturesOnOneSlide(32, 4096, 4096, false);
}
Package Jpeg3Deck()
{
    return OOXMLTest::DeckWithPicturesOnOneSlide(3, 10000, 12000, true);
}
Package MetafileObjectsDeck()
{
    return OOXMLTest::DeckWithMetafile(
        OOXMLTest::EmfWithPictureObjects(4, OOXMLTest::TwoColourPng(10000, 12000, 0x2080C0), 10000, 12000));
}
Package MetafileDibsDeck()
{
    return OOXMLTest::DeckWithMetafile(
        OOXMLTest::EmfWithPictureDibRecords(10, OOXMLTest::TwoColourPng(10000, 12000, 0x2080C0)));
}
Package MetafileWidensDeck()
{
    return OOXMLTest::DeckWithMetafile(OOXMLTest::EmfWithRepeatedWidens(300));
}
Package SharedPartDeck()
{
    return OOXMLTest::DeckWithSharedPicturePart(100, size_t(250) << 20);
}
Package LinksDeck()
{
    return OOXMLTest::DeckWithLinkedParagraphs(32000);
}
Package LongLinkDeck()
{
    return OOXMLTest::DeckWithLinkedParagraphs(20000, 20000);
}

const BoundedCase kBoundedCases[] = {
    {"bullets-colour", "bullets", kPrintColor, BulletsDeck},
    {"bullets-grey", "bullets", kPrintGray, BulletsDeck},
    {"bullets-bw", "bullets", kPrintBlackWhite, BulletsDeck},
    {"pictures32-colour", "pictures32", kPrintColor, Pictures32Deck},
    {"pictures32-grey", "pictures32", kPrintGray, Pictures32Deck},
    {"jpeg3-colour", "jpeg3", kPrintColor, Jpeg3Deck},
    {"jpeg3-grey", "jpeg3", kPrintGray, Jpeg3Deck},
    {"metafile-objects", "metafile-objects", kPrintColor, MetafileObjectsDeck},
    {"metafile-dibs", "metafile-dibs", kPrintColor, MetafileDibsDeck},
    {"metafile-widens", "metafile-widens", kPrintColor, MetafileWidensDeck},
    {"shared-part", "shared-part", kPrintColor, SharedPartDeck},
    {"links", "links", kPrintColor, LinksDeck},
    {"long-link", "long-link", kPrintColor, LongLinkDeck},
};

// The deck of a case, written once into the folder.
std::string BoundedDeckFile(const BoundedCase& c)
{
    const std::string path = Folder() + "/bounded-" + c.file + ".pptx";
    if (FileBytes(path) <= 0 && !BenchDecks::WritePackage(path, c.make())) return {};
    return path;
}

void BoundedDeck(benchmark::State& state, const BoundedCase* c)
{
    const std::string deck = BoundedDeckFile(*c);
    if (deck.empty()) {
        state.SkipWithError("cannot write the deck");
        return;
    }
    const std::string pdf = Folder() + "/bounded.pdf";
    long peak = 0;
    for (auto _ : state)
        peak = PeakOf({"--print-file-as", std::to_string(c->colourMode), deck, pdf});
    if (peak < 0) state.SkipWithError("the printing process failed");
    state.counters["deck_KiB"] = double(FileBytes(deck)) / 1024.0;
    state.counters["pdf_KiB"] = double(FileBytes(pdf)) / 1024.0;
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}

void RegisterBoundedDecks()
{
    for (const BoundedCase& c : kBoundedCases)
        benchmark::RegisterBenchmark((std::string("BoundedDeck/") + c.name).c_str(), BoundedDeck, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
}

// Writes a stream of 1 MB into a transacted compound file and reverts the
// change, `rounds` times.
bool RevertRounds(const std::string& path, int rounds)
{
    IStorage* root = nullptr;
    if (FAILED(StgCreateDocfile(QelUtf8ToUtf16(path).c_str(),
                                STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                                &root)))
        return false;
    const std::vector<BYTE> megabyte(size_t(1) << 20, 0x5A);
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        IStream* stream = nullptr;
        ok = SUCCEEDED(root->CreateStream(u"Data", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
        if (ok) {
            ok = SUCCEEDED(stream->Write(megabyte.data(), ULONG(megabyte.size()), nullptr));
            stream->Release();
        }
        ok = ok && SUCCEEDED(root->Revert());
    }
    root->Release();
    return ok;
}

void RevertPeak(benchmark::State& state)
{
    long peak = 0;
    for (auto _ : state)
        peak = PeakOf({"--revert-rounds", Folder() + "/revert.cfb", "200"});
    if (peak < 0) state.SkipWithError("the reverting process failed");
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}
BENCHMARK(RevertPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

CZorHeadlessEngine g_engine;

// The engines as the viewer starts them, headless with settings in a private
// file, behind an application engine of the benchmark's own and a quiet
// printing panel.
void StartBenchEngines()
{
    QelUiSetHeadless(true);
    QelRegistrySetFiles(Folder() + "/registry", "");
    StartEngines();
    SetZorEngine(&g_engine);
    SetPrintingPanelFactory([] { return std::make_unique<QuietPanel>(); });
}

void StopBenchEngines()
{
    SetPrintingPanelFactory(nullptr);
    SetZorEngine(nullptr);
    StopEngines();
}

// The modes of the processes that measure peaks, and of writing the decks.
int RunMode(int argc, char** argv)
{
    const std::string mode = argv[1];
    if (mode == "--write-decks" && argc == 3) {
        const std::string folder = argv[2];
        size_t bytes = 0, others = 0;
        bool ok =
            BenchDecks::WritePackage(folder + "/photos30.pptx", BenchDecks::PhotoDeck(30, bytes)) &&
            BenchDecks::WritePackage(folder + "/diagram.pptx", BenchDecks::DiagramDeck(100)) &&
            BenchDecks::WritePackage(folder + "/backgrounds24.pptx",
                                     BenchDecks::BackgroundDeck(24, others)) &&
            BenchDecks::WritePackage(folder + "/layoutglow24.pptx", BenchDecks::LayoutGlowDeck(24, others)) &&
            BenchDecks::WritePackage(folder + "/tiled48.pptx", BenchDecks::TiledBackgroundDeck(48, others)) &&
            BenchDecks::WritePackage(folder + "/customshadow24.pptx", BenchDecks::CustomShadowDeck(24)) &&
            BenchDecks::WritePackage(folder + "/large3.pptx",
                                     OOXMLTest::DeckWithLargePictures(3, 10000, 6.0));
        for (int n : {10, 100, 500})
            ok = ok && BenchDecks::WritePackage(folder + "/mixed" + std::to_string(n) + ".pptx",
                                                BenchDecks::MixedDeck(n));
        for (const BoundedCase& c : kBoundedCases) {
            const std::string path = folder + "/bounded-" + c.file + ".pptx";
            if (FileBytes(path) <= 0) ok = ok && BenchDecks::WritePackage(path, c.make());
        }
        std::printf("pictures of photos30: %zu bytes\n", bytes);
        return ok ? 0 : 1;
    }
    StartBenchEngines();
    bool ok = false;
    long peak = -1;
    if ((mode == "--print-file" || mode == "--print-file-grey") && argc == 4) {
        // The peak of printing, before the document is let go (deck-render
        // leaves it to its exit).
        std::unique_ptr<OpenDeck> printed;
        ok = PrintDeck(argv[2], argv[3], printed, mode == "--print-file-grey" ? kPrintGray : kPrintColor);
        peak = OwnPeakKb();
    } else if (mode == "--print-file-as" && argc == 5) {
        std::unique_ptr<OpenDeck> printed;
        ok = PrintDeck(argv[3], argv[4], printed, std::atoi(argv[2]));
        peak = OwnPeakKb();
    } else if (mode == "--revert-rounds" && argc == 4) {
        ok = RevertRounds(argv[2], std::atoi(argv[3]));
        peak = OwnPeakKb();
    } else if (mode == "--print-code" && argc == 4) {
        PrintTest::DocDeck deck(std::atoi(argv[2]));
        ok = deck.marker->PrintToPdfFile(QelUtf8ToUtf16(argv[3]).c_str()) != 0;
        peak = OwnPeakKb();
    }
    StopBenchEngines();
    if (ok) std::printf("peak %ld\n", peak);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = length > 0 ? std::string(self, size_t(length)) : std::string(argv[0]);
    if (argc >= 2 && std::string(argv[1]).starts_with("--") &&
        !std::string(argv[1]).starts_with("--benchmark"))
        return RunMode(argc, argv);
    StartBenchEngines();
    RegisterBoundedDecks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopBenchEngines();
    return 0;
}
