// Pasting through the program's clipboard onto a slide, as the paste command
// does: a spreadsheet range of 2,000 rows of 4 cells (about 190 KB, "HTML
// Format" with its header, the Office spreadsheet dialect), and the largest
// payloads a paste reads (about 15 MB of spreadsheet rows, of word-processor
// paragraphs, of a web page), and word-processor lists of 1,000, 2,000 and
// 4,000 items whose markers hold no no-break space. Each paste is taken back (not timed) before
// the next. Reports the payload's size, the table's cells, the process's
// peak resident size, and how far the resident size rose above where it was
// before the paste, in all and per byte of the payload (the peak is measured
// afresh for every paste: the kernel's high-water mark is reset before it).
#include "app/files/clipboard.h"
#include "app/files/docload.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/marker/marker.h"
#include "editing/undo/undomanager.h"
#include "formats/html/html/cfhtml.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/win/oleclipboard.h"
#include "shape/form/forms.h"
#include "shape/table/table.h"
#include "tests/editing/editingview.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

CZorViewerApp* Viewer()
{
    static std::unique_ptr<CZorViewerApp> app = [] {
        QelUiSetHeadless(true);
        const std::string folder = QelCreateTempFolder("paste-bench");
        QelRegistrySetFiles(folder + "/registry", folder + "/machine");
        auto made = std::make_unique<CZorViewerApp>();
        made->SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
        made->InitInstance();
        return made;
    }();
    return app.get();
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The resident size now and its high-water mark, in bytes (from
// /proc/self/status); zero when they cannot be read.
struct ResidentSizes
{
    double now = 0;
    double peak = 0;
};

ResidentSizes ReadResidentSizes()
{
    ResidentSizes sizes;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const auto value = [&line] {
            return std::strtod(line.c_str() + line.find(':') + 1, nullptr) * 1024.0;
        };
        if (line.rfind("VmRSS:", 0) == 0) sizes.now = value();
        if (line.rfind("VmHWM:", 0) == 0) sizes.peak = value();
    }
    return sizes;
}

// Sets the high-water mark of the resident size back to the size now.
void ResetResidentPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A range of rows x 4 cells as a spreadsheet program copies it: the sheet's
// style block, a header row in bold, then a name, a whole number, a word and
// an amount per row (about 95 bytes a row). The paste keeps the first 1,000
// rows, the most a pasted table takes.
std::string SpreadsheetRange(int rows)
{
    std::string html =
        "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\n"
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
        "xmlns=\"http://www.w3.org/TR/REC-html40\">\n<head>\n"
        "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n"
        "<meta name=ProgId content=Excel.Sheet>\n<style>\n<!--table\n"
        "\t{mso-displayed-decimal-separator:\"\\.\";}\ntd\n\t{padding-top:1px;\n\tfont-size:11.0pt;\n"
        "\tfont-family:Calibri, sans-serif;\n\twhite-space:nowrap;}\n.xl65\n\t{font-weight:700;}\n"
        ".xl66\n\t{mso-number-format:\"0\\.00\";}\n-->\n</style>\n</head>\n<body link=\"#0563C1\">\n"
        "<table border=0 cellpadding=0 cellspacing=0 width=256 style='border-collapse:\n"
        " collapse;width:192pt'>\n<!--StartFragment-->\n"
        " <tr height=20 style='height:15.0pt'>\n  <td height=20 class=xl65>Item</td>\n"
        "  <td class=xl65>Count</td>\n  <td class=xl65>Region</td>\n  <td class=xl65>Amount</td>\n </tr>\n";
    static const char* const kRegions[] = {"North", "South", "East", "West"};
    for (int row = 1; row < rows; ++row) {
        html += " <tr height=20>\n  <td height=20>Item " + std::to_string(row) + "</td>\n  <td align=right>" +
                std::to_string(row * 7 % 1000) + "</td>\n  <td>" + kRegions[row % 4] + "</td>\n  <td>" +
                std::to_string(row % 100) + ".50</td>\n </tr>\n";
    }
    html += "<!--EndFragment-->\n</table>\n</body>\n</html>\n";
    std::string wrapped;
    return WrapCfHtml(html, wrapped) ? wrapped : std::string();
}

bool PutHtmlOnClipboard(const std::string& text)
{
    if (!OpenClipboard(nullptr)) return false;
    bool put = EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size());
    if (block) {
        std::memcpy(GlobalLock(block), text.data(), text.size());
        GlobalUnlock(block);
    }
    put = put && block && SetClipboardData(GetZorClipboardFormats().html, block) != nullptr;
    return CloseClipboard() && put;
}

// The slide view with its shape editor (the editor's selection, which the
// pasted shapes join, is the view's).
class PasteView final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>& out) override
    {
        out = Qel::Property::PropertyBag::CreateShared(false);
    }
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<Qel::Memory::SharePtr<Qel::Shape::Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override {}
};

// The largest table on the slide: its rows times its columns.
int TableCells(CZorSlidePage* slide)
{
    int cells = 0;
    const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    for (int i = 0; i < int(forms.GetCount()); ++i)
        if (const Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(forms.GetAt(i).Get()))
            cells = std::max(cells, int(table->GetRowCount() * table->GetColumnCount()));
    return cells;
}

// An Office word-processor document of about the given size: paragraphs of
// plain words in a styled span each, as a word processor copies a long text.
std::string WordDocument(size_t bytes)
{
    std::string html =
        "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\n"
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
        "xmlns:w=\"urn:schemas-microsoft-com:office:word\"\n"
        "xmlns=\"http://www.w3.org/TR/REC-html40\">\n<head>\n"
        "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n"
        "<meta name=ProgId content=Word.Document>\n</head>\n<body lang=EN-US>\n<!--StartFragment-->\n";
    int paragraph = 0;
    while (html.size() < bytes) {
        html += "<p class=MsoNormal><span style='font-size:12.0pt;font-family:\"Calibri\",sans-serif'>";
        html += "Paragraph " + std::to_string(++paragraph);
        for (int word = 0; word < 40; ++word)
            html += " word";
        html += "</span></p>\n";
    }
    html += "<!--EndFragment-->\n</body>\n</html>\n";
    std::string wrapped;
    return WrapCfHtml(html, wrapped) ? wrapped : std::string();
}

// An Office word-processor list of the given number of items, each marker a
// number and plain spaces (no no-break space), as lists with other fillers
// are copied.
std::string WordList(int items)
{
    std::string html =
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
        "xmlns:w=\"urn:schemas-microsoft-com:office:word\"\n"
        "xmlns=\"http://www.w3.org/TR/REC-html40\">\n<head>\n"
        "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n"
        "<meta name=ProgId content=Word.Document>\n</head>\n<body lang=EN-US>\n<!--StartFragment-->\n";
    for (int item = 1; item <= items; ++item)
        html += "<p class=MsoListParagraphCxSpMiddle style='text-indent:-18.0pt;mso-list:l0 level1 lfo1'>"
                "<![if !supportLists]><span style='font-family:\"Calibri\",sans-serif'><span "
                "style='mso-list:Ignore'>" +
                std::to_string(item) +
                ".<span style='font:7.0pt \"Times New Roman\"'>      </span></span></span><![endif]>"
                "Item text of the list " +
                std::to_string(item) + "<o:p></o:p></p>\n";
    html += "<!--EndFragment-->\n</body>\n</html>\n";
    std::string wrapped;
    return WrapCfHtml(html, wrapped) ? wrapped : std::string();
}

// A web page of about the given size as a browser on Linux offers it: a
// fragment of paragraphs, each with a bold word, without the clipboard's
// header.
std::string WebPage(size_t bytes)
{
    std::string html = "<meta charset=\"utf-8\">";
    int paragraph = 0;
    while (html.size() < bytes) {
        html += "<p>Paragraph <b>" + std::to_string(++paragraph) + "</b>";
        for (int word = 0; word < 40; ++word)
            html += " word";
        html += "</p>\n";
    }
    return html;
}

// Pastes the payload onto the first slide of a sample deck, once per
// iteration, taking each paste back (not timed) before the next.
void PastePayload(benchmark::State& state, const std::string& payload)
{
    Viewer();
    CZorEngine* engine = GetEngine();
    IZorDocument* deck =
        OpenNativeDocument(QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR "/welcome.pptx")).c_str(), u"");
    if (!engine || !deck || payload.empty()) {
        state.SkipWithError("the viewer did not start, the deck did not open or there is no payload");
        if (deck) deck->Release();
        return;
    }
    int cells = 0, failed = 0;
    double rise = 0;
    {
        PasteView site;
        EditingTest::MarkerPtr marker{CZorMarker::Create(deck->GetDocument())};
        marker->SetSite(&site);
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
        CZorSlidePage* slide = deck->GetDocument()->GetPresentation()->GetSlides().GetAt(0).Get();
        slide->EnsureLoaded();
        CZorClipboard* clipboard = engine->GetClipboard();
        for (auto _ : state) {
            state.PauseTiming();
            if (!PutHtmlOnClipboard(payload)) {
                state.SkipWithError("the clipboard did not take the payload");
                break;
            }
            // Freed memory goes back to the system first, so that what
            // the paste takes shows as a rise, not as reuse of what an
            // earlier paste left resident.
            malloc_trim(0);
            ResetResidentPeak();
            const double before = ReadResidentSizes().now;
            state.ResumeTiming();
            const int pasted =
                clipboard->PasteClipboard(marker.get(), engine->GetFilterManager(), PASTE_USE_DESTINATION);
            state.PauseTiming();
            rise = std::max(rise, ReadResidentSizes().peak - before);
            if (pasted != 1) ++failed;
            cells = TableCells(slide);
            marker->GetUndoManager()->Undo(marker.get(), 1);
            site.selection.Clear(true, false);
            state.ResumeTiming();
        }
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
    }
    deck->Release();
    state.counters["payload_KB"] = double(payload.size()) / 1024.0;
    state.counters["cells"] = cells;
    state.counters["failed"] = failed;
    state.counters["peak_MiB"] = PeakResidentMiB();
    // The most a paste raised the resident size, and that per byte pasted.
    state.counters["rise_MiB"] = rise / 1048576.0;
    state.counters["rise_per_byte"] = payload.empty() ? 0 : rise / double(payload.size());
}

void PasteSpreadsheetRange(benchmark::State& state)
{
    PastePayload(state, SpreadsheetRange(int(state.range(0))));
}

// 12 MB, and the largest payloads a paste reads (just under its 16 MB limit).
void PasteLongWordDocument(benchmark::State& state)
{
    PastePayload(state, WordDocument(size_t(state.range(0)) << 20));
}

// List markers without a no-break space: the time grows with the items.
void PasteWordList(benchmark::State& state)
{
    PastePayload(state, WordList(int(state.range(0))));
}

void PasteLongWebPage(benchmark::State& state)
{
    PastePayload(state, WebPage(size_t(state.range(0)) << 20));
}

BENCHMARK(PasteSpreadsheetRange)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// About 15 MB of rows.
BENCHMARK(PasteSpreadsheetRange)->Arg(140000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PasteLongWordDocument)->Arg(12)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PasteWordList)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PasteLongWebPage)->Arg(12)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tag-heavy page as browsers put it on the clipboard: links, spans with
// inline styles, lists and small tables, little text per element.
std::string TaggedWebPage(size_t bytes)
{
    std::string html = "<meta charset=\"utf-8\"><div class=\"content\" style=\"color: rgb(32, 33, 34); "
                       "font-family: sans-serif; font-size: 14px;\">";
    int n = 0;
    while (html.size() < bytes) {
        ++n;
        html += "<p style=\"margin: 0.5em 0px;\">The <a href=\"https://example.org/wiki/Item_" +
                std::to_string(n) + "\" title=\"Item\" style=\"color: rgb(6, 69, 173);\">item " +
                std::to_string(n) +
                "</a> is <b>bold</b>, <i>slanted</i> and <span style=\"font-weight: 700;\">heavy</span>.</p>";
        html += "<ul><li><a href=\"#a\">one</a></li><li><a href=\"#b\">two</a></li></ul>";
        if (n % 4 == 0)
            html += "<table class=\"wikitable\"><tbody><tr><th>A</th><th>B</th></tr><tr><td>1</td><td><a "
                    "href=\"#c\">2</a></td></tr></tbody></table>";
    }
    return html + "</div>";
}

void PasteTaggedWebPage(benchmark::State& state)
{
    PastePayload(state, TaggedWebPage(size_t(state.range(0)) << 20));
}
BENCHMARK(PasteTaggedWebPage)->Arg(2)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The viewer closes before the process's static objects go.
    if (CZorViewerApp* app = Viewer()) app->ExitInstance();
    return 0;
}
