#include "print/job/printjob.h"

#include "document/operations/presentationstats.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/print/printerinfo.h"
#include "foundation/ui/messagebox.h"
#include "platform/print/printdc.h"
#include "platform/ui/progresspanel.h"
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"
#include "print/core/printercache.h"
#include "print/job/printpagesetup.h"
#include "print/render/printwhatrender.h"
#include "shape/form/printedlayers.h"
#include "shape/render/imagesource.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<bool> g_abort{false};
std::atomic<PrintToFileDialogFn> g_printToFileDialog{nullptr};

constexpr UINT kStringProgramIdentity = 102;
constexpr UINT kStringNoPrinter = 13079;

// The comment record: signature, a 32-bit 16, then 1024 UTF-16 units.
constexpr size_t kCommentSize = 2056;
constexpr size_t kCommentTextUnits = 1024;

HMODULE PrintJobProgramStrings()
{
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

bool PrintOnePage(PrintJob& job, HDC dc, int page)
{
    job.print->ResetDC(dc);
    if (StartPage(dc) < 0) return false;
    job.print->ResetDC(dc);
    // A page that takes longer than a second shows the busy pointer.
    const CQelWaitCursor wait(1000, QEL_IDC_WAIT);
    const SIZE size{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
    const uint64_t drawing = Qel::Shape::Render::ImageSourceRegistry::UseStamp();
    job.print->PrintPage(dc, dc, page, &size, 1.0, 0);
    const bool shown = EndPage(dc) >= 0;
    // The page no longer refers to the layers it drew.
    Qel::Shape::PrintedLayers::EndPage();
    // Decoded pictures this page did not draw go (the ones it drew stay
    // for the next page: a layout's picture is on every page).
    Qel::Shape::Render::ImageSourceRegistry::LetGoOfUnusedSince(drawing);
    // Nor to the slides it drew: those no later page needs may go.
    return job.print->PagePrinted(page) && shown;
}

} // namespace

PrintInfo::~PrintInfo()
{
    SetDC(nullptr);
}

void PrintInfo::SetDC(HDC newDc)
{
    if (dc && dc != newDc) DeleteDC(dc);
    dc = newDc;
}

CZorPrint::CZorPrint(IZorPrintProperty* settings, const PrintTarget& target)
    : m_settings(settings), m_printer(target.printer ? target.printer : u""),
      m_output(target.output ? target.output : u""),
      m_document(settings ? settings->GetDocumentSite() : nullptr),
      m_pageSetup(std::make_unique<CZorPrintPageSetup>(settings))
{
    if (m_document) m_document->AddRef();
}

CZorPrint::~CZorPrint()
{
    m_pageSetup.reset();
    if (m_document) m_document->Release();
}

BOOL CZorPrint::Prepare(PrintInfo& info)
{
    if (!m_settings) return FALSE;
    if (!m_output.IsEmpty()) {
        // The caller named the file: the settings' print-to-file question
        // is not asked.
        info.printToFile = true;
        info.outputFile = m_output;
    } else if (m_settings->GetPrintToFile()) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(kPrintToFileSetId));
        const PrintToFileDialogFn dialog = g_printToFileDialog.load();
        if (!set || !dialog || !dialog(set)) return FALSE;
        info.printToFile = true;
        const WCHAR* file = ParamGetString(set, ZorPrintToFileKey::Path);
        info.outputFile = file ? file : u"";
    }

    PrinterInfo* printer =
        m_printer.IsEmpty() ? GetCurrentPrinter() : GetPrinterInfo(ZorPrinterCache(), m_printer.GetString());
    if (!printer) {
        if (!GetPresetMessageBoxAnswer(MB_OK | MB_ICONEXCLAMATION))
            RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, PrintJobProgramStrings(), kStringNoPrinter);
        return FALSE;
    }

    // The paper follows the slide, or the notes page for everything else.
    const bool landscape =
        (m_settings->GetPrintWhat() == kPrintSlides ? m_settings->IsSlideLandscape()
                                                    : m_settings->IsNotesPageLandscape()) == 1;
    DEVMODEW* working = printer->GetDevMode();
    if (working) {
        working->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        working->dmFields |= DM_ORIENTATION;
        printer->SaveDevMode();
    }
    const DEVMODEW* saved = printer->savedDevMode ? printer->savedDevMode->Get() : nullptr;
    HDC dc = CreateDCW(printer->driver, printer->name, printer->port, saved);
    if (!dc) return FALSE;
    info.printerName = printer->name;

    m_pageSetup->Paginate(dc);
    CZorPrintWhatRender* renderer = m_pageSetup->GetRenderer();
    const int pages = renderer ? int(renderer->PageCount()) : 0;
    info.SetDC(dc);
    info.firstPage = 0;
    info.lastPage = pages - 1;
    PlanSlideRelease(pages);

    IZorDocument* site = m_settings->GetDocumentSite();
    CZorDocument* document = site ? site->GetDocument() : nullptr;
    info.documentName = document ? document->GetName() : CQelStringW();
    if (document && document->GetSummary()) {
        const auto text = [](const CQelStringW& value) {
            return std::u16string(value.GetString(), size_t(value.GetLength()));
        };
        info.properties.title = text(GetDocumentTitle(*document));
        info.properties.author = text(GetDocumentAuthor(*document));
        info.properties.subject = text(GetDocumentSubject(*document));
        info.properties.keywords = text(GetDocumentKeywords(*document));
    }
    return TRUE;
}

void CZorPrint::ResetDC(HDC dc)
{
    SetMapMode(dc, MM_TEXT);
    (void)SetViewportOrgEx(dc, 0, 0, nullptr);
}

void CZorPrint::PrintPage(HDC dc, HDC, int page, const SIZE*, double scale, int)
{
    if (page >= 0) m_pageSetup->PrintPage(dc, uint32_t(page), float(scale));
}

void CZorPrint::PlanSlideRelease(int pages)
{
    m_releaseAfter.clear();
    CZorPrintWhatRender* renderer = m_pageSetup->GetRenderer();
    CZorDocument* document = m_document ? m_document->GetDocument() : nullptr;
    if (!renderer || !document || !document->IsPrintOnly() || pages <= 0) return;
    // The last page that draws each slide; a slide drawn on several pages
    // (named twice, or on a handout and again later) goes after the last.
    const uint32_t count = document->GetSlideCount();
    std::vector<int> last(count, -1);
    std::vector<uint32_t> slides;
    for (int page = 0; page < pages; ++page) {
        slides.clear();
        if (!renderer->GetPageSlides(uint32_t(page), slides)) return;
        for (uint32_t slide : slides)
            if (slide < count) last[slide] = page;
    }
    // Slides whose last page is the job's last page stay: nothing is drawn
    // after it, so letting them go would lower no peak, only cost the time
    // of tearing them down (a one-slide print would pay it all).
    m_releaseAfter.resize(size_t(pages));
    for (uint32_t slide = 0; slide < count; ++slide)
        if (last[slide] >= 0 && last[slide] < pages - 1) m_releaseAfter[size_t(last[slide])].push_back(slide);
}

bool CZorPrint::PagePrinted(int page)
{
    CZorPrintWhatRender* renderer = m_pageSetup->GetRenderer();
    CZorDocument* document = m_document ? m_document->GetDocument() : nullptr;
    if (!renderer || !document || page < 0) return true;
    // A slide let go earlier and read again for this page that could not be
    // read drew nothing: the page is not what the slide showed.
    std::vector<uint32_t> slides;
    if (renderer->GetPageSlides(uint32_t(page), slides))
        for (uint32_t slide : slides)
            if (document->HasSlideReloadFailed(slide)) return false;
    if (size_t(page) < m_releaseAfter.size())
        for (uint32_t slide : m_releaseAfter[size_t(page)])
            document->ReleasePrintedSlide(slide);
    return true;
}

int CZorPrint::GetPageSlide(int page)
{
    CZorPrintWhatRender* renderer = m_pageSetup->GetRenderer();
    return renderer && page >= 0 ? renderer->GetPageSlide(uint32_t(page)) : -1;
}

void SetPrintAbort(bool abort)
{
    g_abort.store(abort);
}

bool IsPrintAborted()
{
    return g_abort.load();
}

BOOL PrintAbortProc(HDC, int)
{
    if (!g_abort.load()) QelPumpUiEvents();
    return g_abort.load() ? FALSE : TRUE;
}

void SetPrintToFileDialog(PrintToFileDialogFn dialog)
{
    g_printToFileDialog.store(dialog);
}

void WriteDocumentComment(HDC dc, const CQelStringW& version)
{
    CQelStringW identity;
    identity.LoadShortString(PrintJobProgramStrings(), kStringProgramIdentity);
    std::u16string text(identity.GetString(), size_t(identity.GetLength()));
    text.append(version.GetString(), size_t(version.GetLength()));
    // The text keeps its terminating zero inside the field.
    if (text.size() > kCommentTextUnits - 1) text.resize(kCommentTextUnits - 1);

    std::vector<BYTE> record(kCommentSize, 0);
    std::memcpy(record.data(), "QELC", 4);
    record[4] = 16;
    for (size_t i = 0; i < text.size(); ++i) {
        record[8 + 2 * i] = BYTE(text[i] & 0xFF);
        record[9 + 2 * i] = BYTE(text[i] >> 8);
    }
    (void)GdiComment(dc, UINT(record.size()), record.data());
}

bool PrintPages(PrintJob& job, HDC dc, int first, int last)
{
    if (last < first) return false;
    for (int page = first; page <= last; ++page) {
        if (job.panel) job.panel->Update(first, last, page);
        if (!PrintOnePage(job, dc, page)) return false;
        if (g_abort.load()) return false;
    }
    return true;
}

bool RunPrintJob(PrintJob& job)
{
    g_abort.store(false);
    job.outcome = PrintJobOutcome::NotStarted;
    if (!job.print) return false;
    PrintInfo info;
    if (!job.print->Prepare(info) || !info.dc) return false;

    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = info.documentName.GetString();
    if (info.printToFile) {
        if (info.outputFile.IsEmpty()) return false;
        doc.lpszOutput = info.outputFile.GetString();
        job.outputFile = info.outputFile;
    }

    if (job.owner) {
        UpdateWindow(job.owner);
        EnableWindow(job.owner, FALSE);
    }
    if (job.panel) job.panel->Ruzu();
    // Shapes drawn on every page keep their printed layers until the
    // document is finished or given up.
    Qel::Shape::PrintedLayers::JobScope layers;
    SetAbortProc(info.dc, PrintAbortProc);
    if (StartDocW(info.dc, &doc) < 0) {
        if (job.owner) EnableWindow(job.owner, TRUE);
        if (job.panel) job.panel->Hide();
        return false;
    }
    WriteDocumentComment(info.dc, job.version);
    (void)QelSetPrintDocumentProperties(info.dc, info.properties);
    if (PrintPages(job, info.dc, info.firstPage, info.lastPage)) {
        job.outcome = EndDoc(info.dc) > 0 ? PrintJobOutcome::Delivered : PrintJobOutcome::NotDelivered;
    } else {
        AbortDoc(info.dc);
        job.outcome = PrintJobOutcome::Aborted;
    }
    if (job.owner) EnableWindow(job.owner, TRUE);
    if (job.panel) job.panel->Hide();
    return true;
}
