#include "print/job/printservice.h"

#include "document/pages/document.h"
#include "editing/marker/printservice.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/print/printdc.h"
#include "print/core/printercache.h"
#include "print/core/printproperty.h"
#include "print/job/printingdlg.h"

#include <mutex>
#include <string_view>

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
        if (!settings) return PrintJobOutcome::NotStarted;
        // A deck without slides prints nothing: no file is asked for and no
        // job starts. The print command says so; the other roads tell their
        // caller through the outcome.
        IZorDocument* site = settings->GetDocumentSite();
        CZorDocument* document = site ? site->GetDocument() : nullptr;
        if (document && document->GetSlideCount() == 0) {
            if (flag == 0)
                RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION,
                               u"The presentation has no slides: nothing was printed.", nullptr);
            return PrintJobOutcome::NoSlides;
        }
        std::unique_ptr<IZorPrintingPanel> panel = MakePanel();
        CZorPrint print(settings, JobTarget(*settings, target));
        PrintJob job;
        job.print = &print;
        job.owner = MainFrameWindow();
        job.panel = panel.get();
        job.version = kPrintVersion;
        RunPrintJob(job);
        // The print command's job that could not be delivered says so: the
        // file named, with the system's reason, or the printer.
        if (flag == 0 && job.outcome == PrintJobOutcome::NotDelivered) TellNotDelivered(job);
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
    // A job on the PDF file printer that names no file prints into the one
    // the print dialog chose for it, which the settings carry.
    static PrintTarget JobTarget(IZorPrintProperty& settings, const PrintTarget& target)
    {
        if (target.output && *target.output) return target;
        const auto* chosen = dynamic_cast<const CZorPrintPropertyBase*>(&settings);
        if (!chosen || chosen->GetOutputFile().IsEmpty()) return target;
        const WCHAR* printer = target.printer;
        if (!printer) {
            PrinterInfo* current = GetCurrentPrinter();
            printer = current ? current->name.GetString() : nullptr;
        }
        if (!printer || std::u16string_view(printer) != kQelPdfPrinterName) return target;
        return PrintTarget{target.printer, chosen->GetOutputFile().GetString()};
    }

    static void TellNotDelivered(const PrintJob& job)
    {
        std::u16string text;
        if (!job.outputFile.IsEmpty()) {
            const std::u16string file(job.outputFile.GetString(), size_t(job.outputFile.GetLength()));
            const std::string problem = QelFileWriteProblem(QelUtf16ToUtf8(file));
            text = u"The pages were printed, but the PDF file " + file + u" could not be written" +
                   (problem.empty() ? std::u16string() : u": " + QelUtf8ToUtf16(problem)) + u".";
        } else {
            text = u"The pages were printed, but the printer did not take them: nothing was printed.";
        }
        RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION, text.c_str(), nullptr);
    }

    // The operations that answer only whether the document was delivered (a
    // caller that needs the outcome itself runs PrintDocumentTo).
    static int Delivered(PrintJobOutcome outcome)
    {
        // A job that was cancelled, failed on a page or could not be
        // delivered has not printed.
        return outcome == PrintJobOutcome::Delivered ? 1 : 0;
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
