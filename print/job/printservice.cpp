#include "print/job/printservice.h"

#include "document/pages/document.h"
#include "editing/marker/printservice.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/ui/messagebox.h"
#include "platform/print/printdc.h"
#include "print/core/printproperty.h"
#include "print/job/printingdlg.h"

#include <mutex>

namespace {

const WCHAR* const kPrintVersion = u"8.0";

std::mutex g_lock;
PrintingPanelFactory g_panelFactory;

std::unique_ptr<IZorPrintingPanel> MakePanel()
{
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
        if (auto* base = dynamic_cast<CZorPrintPropertyBase*>(&settings)) base->SetDocument(document);
    }

    PrintJobOutcome PrintTo(IZorMarker& marker, int flag, int usePdf, const PrintTarget& target) override
    {
        IZorPrintProperty* settings =
            usePdf ? static_cast<IZorPrintProperty*>(marker.GetPdfProperty()) : marker.GetPrintProperty();
        if (!settings) return kPrintNotStarted;
        // A deck without slides prints nothing: no file is asked for and no
        // job starts. The print command says so; the other roads tell their
        // caller through the outcome.
        IZorDocument* site = settings->GetDocumentSite();
        CZorDocument* document = site ? site->GetDocument() : nullptr;
        if (document && document->GetSlideCount() == 0) {
            if (flag == 0)
                RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION,
                               u"The presentation has no slides: nothing was printed.", nullptr);
            return kPrintNoSlides;
        }
        std::unique_ptr<IZorPrintingPanel> panel = MakePanel();
        CZorPrint print(settings, target);
        PrintJob job;
        job.print = &print;
        job.owner = MainFrameWindow();
        job.panel = panel.get();
        job.version = kPrintVersion;
        RunPrintJob(job);
        return job.outcome;
    }

    int Print(IZorMarker& marker, int flag, int usePdf) override
    {
        return Delivered(PrintTo(marker, flag, usePdf, {}));
    }

    int PrintToPrinter(IZorMarker& marker, const WCHAR* printerName) override
    {
        return Delivered(PrintTo(marker, 1, 0, PrintTarget{printerName, nullptr}));
    }

    int PrintToPdf(IZorMarker& marker, const WCHAR* path) override
    {
        if (!path || !*path || !marker.GetPdfProperty()) return 0;
        // Only a PDF that was written counts: a job that printed no page or
        // could not write its file has failed.
        return Delivered(PrintTo(marker, 1, 1, PrintTarget{kQelPdfPrinterName, path}));
    }

private:
    // The operations that answer only whether the document was delivered (a
    // caller that needs the outcome itself runs PrintDocumentTo).
    static int Delivered(PrintJobOutcome outcome)
    {
        // A job that was cancelled, failed on a page or could not be
        // delivered has not printed.
        return outcome == kPrintDelivered ? 1 : 0;
    }
};

} // namespace

namespace PrintServiceRegistration {

PrintService& Service()
{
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
    if (GetZorPrintService() == &PrintServiceRegistration::Service()) SetZorPrintService(nullptr);
}

void SetPrintingPanelFactory(PrintingPanelFactory factory)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_panelFactory = std::move(factory);
}
