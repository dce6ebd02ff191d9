/*
 * Implements the marker's print operations and registers them as one process-wide service. The
 * printer and PDF operations both end in Print, which checks the deck, makes a progress panel,
 * runs the job and stores its outcome. They steer Print by swapping the shared current printer for
 * the length of the call. Print itself answers only 1 or 0, so the finer result is kept in a
 * global, guarded by the same lock as the panel factory, for GetLastPrintOutcome to read.
 */
#include "print/printservice.h"

#include "document/document.h"
#include "editing/printservice.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/print/printerinfo.h"
#include "foundation/ui/messagebox.h"
#include "platform/print/printdc.h"
#include "print/printercache.h"
#include "print/printingdlg.h"
#include "print/printproperty.h"

#include <mutex>

namespace {

const WCHAR* const kPrintVersion = u"8.0";

std::mutex g_lock;
PrintingPanelFactory g_panelFactory;
PrintJobOutcome g_lastOutcome = kPrintNotStarted;

std::unique_ptr<IZorPrintingPanel> MakePanel()
{
    // The factory is copied under the lock but called outside it, so a factory that itself calls
    // SetPrintingPanelFactory does not deadlock on the non-recursive mutex.
    PrintingPanelFactory factory;
    {
        std::lock_guard<std::mutex> g(g_lock);
        factory = g_panelFactory;
    }
    if (factory) return factory();
    return std::make_unique<CPrintingDlg>();
}

HWND MainFrameWindow()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetMainFrameWindow() : nullptr;
}

// Makes another printer current for a while; the previous one comes back by
// name when this goes.
class CurrentPrinterSwap
{
public:
    explicit CurrentPrinterSwap(const WCHAR* name)
    {
        PrinterInfo* previous = ZorPrinterCache().current;
        // The name must be saved before the switch below. It is kept instead of the pointer
        // because the destructor selects the printer by name.
        if (previous) m_previous = previous->name;
        m_hadPrevious = previous != nullptr;
        SetCurrentPrinterByName(name);
    }
    ~CurrentPrinterSwap()
    {
        // If no printer was current before, the pointer is cleared, and the next GetCurrentPrinter
        // looks one up afresh.
        if (m_hadPrevious)
            SetCurrentPrinterByName(m_previous);
        else
            ZorPrinterCache().current = nullptr;
    }

private:
    CQelStringW m_previous;
    bool m_hadPrevious = false;
};

class PrintService final : public IZorPrintService
{
public:
    std::unique_ptr<IZorPrintProperty> CreatePrintProperty(CZorDocument* document,
                                                           CZorDocPagesContainer* pages) override
    {
        return std::make_unique<CZorPrintProperty>(document, pages);
    }

    std::unique_ptr<IZorPdfProperty> CreatePdfProperty(CZorDocument* document,
                                                       CZorDocPagesContainer* pages) override
    {
        return std::make_unique<CZorPdfProperty>(document, pages);
    }

    void SetDocument(IZorPrintProperty& settings, CZorDocument* document) override
    {
        // Settings of a class not derived from CZorPrintPropertyBase are left unchanged.
        if (auto* base = dynamic_cast<CZorPrintPropertyBase*>(&settings)) base->SetDocument(document);
    }

    int Print(IZorMarker& marker, int flag, int usePdf) override
    {
        IZorPrintProperty* settings =
            usePdf ? static_cast<IZorPrintProperty*>(marker.GetPdfProperty()) : marker.GetPrintProperty();
        if (!settings) return 0;
        // A deck without slides prints nothing: no file is asked for and no
        // job starts. The print command says so; the other roads tell their
        // caller through the outcome.
        IZorDocument* site = settings->GetDocumentSite();
        CZorDocument* document = site ? site->GetDocument() : nullptr;
        // Only a known document with no slides stops here; a missing document still goes on to the
        // job.
        if (document && document->GetSlideCount() == 0) {
            {
                // The inner block releases the lock before the message box opens; otherwise anyone
                // asking for the outcome would wait until the user closes it.
                std::lock_guard<std::mutex> g(g_lock);
                g_lastOutcome = kPrintNoSlides;
            }
            if (flag == 0)
                RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION,
                               u"The presentation has no slides: nothing was printed.", nullptr);
            return 0;
        }
        std::unique_ptr<IZorPrintingPanel> panel = MakePanel();
        CZorPrint print(settings);
        PrintJob job;
        // The job holds plain pointers to print and panel, so both locals must live until
        // RunPrintJob has returned.
        job.print = &print;
        job.owner = MainFrameWindow();
        job.panel = panel.get();
        job.version = kPrintVersion;
        RunPrintJob(job);
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_lastOutcome = job.outcome;
        }
        // A job that was cancelled, failed on a page or could not be
        // delivered has not printed.
        return job.outcome == kPrintDelivered ? 1 : 0;
    }

    int PrintToPrinter(IZorMarker& marker, const WCHAR* printerName) override
    {
        // A null name prints on the current printer without a swap. Flag 1 keeps the no-slides
        // message box away, so the caller learns of it by the 0.
        if (!printerName) return Print(marker, 1, 0);
        CurrentPrinterSwap swap(printerName);
        return Print(marker, 1, 0);
    }

    int PrintToPdf(IZorMarker& marker, const WCHAR* path) override
    {
        // Tested before the output path and the current printer are touched, so a refused call
        // changes neither.
        if (!path || !*path || !marker.GetPdfProperty()) return 0;
        QelSetPdfPrinterOutput(path);
        // Declared outside the block so that the previous printer is back before the output path
        // is cleared.
        int result = 0;
        {
            CurrentPrinterSwap swap(kQelPdfPrinterName);
            // Only a PDF that was written counts: a job that printed no page
            // or could not write its file has failed.
            result = Print(marker, 1, 1);
        }
        QelSetPdfPrinterOutput(nullptr);
        return result;
    }
};

} // namespace

namespace PrintServiceRegistration {

PrintService& Service()
{
    // The static is built on first use and keeps one address, which UnregisterPrintService relies
    // on for its comparison.
    static PrintService service;
    return service;
}

} // namespace PrintServiceRegistration

void RegisterPrintService()
{
    SetZorPrintService(&PrintServiceRegistration::Service());
}

void UnregisterPrintService()
{
    // A different service put in place since then is left registered.
    if (GetZorPrintService() == &PrintServiceRegistration::Service()) SetZorPrintService(nullptr);
}

void SetPrintingPanelFactory(PrintingPanelFactory factory)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_panelFactory = std::move(factory);
}

PrintJobOutcome GetLastPrintOutcome()
{
    // There is one value for the whole process, so a later job of any marker replaces it.
    std::lock_guard<std::mutex> g(g_lock);
    return g_lastOutcome;
}

void ClearLastPrintOutcome()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_lastOutcome = kPrintNotStarted;
}
