// A real presentation with one part changed (the input of deck_part: a line
// "DECK PART", then the part's new bytes) printed to a PDF file the way the
// viewer prints: the marker's PDF printing through the print service, one
// slide per page, hidden slides included. The settings store and the print
// system are the target's own, so a run touches no settings of the user and
// no printer.
#include "../deckrun.h"
#include "../packagelist.h"

#include "editing/marker/marker.h"
#include "platform/print/printer.h"
#include "platform/registry/registry.h"
#include "print/job/printservice.h"

#include <memory>
#include <string_view>

namespace {

// No printers but the program's own PDF file printer.
class DeckPrintSystem final : public IQelPrintSystem
{
public:
    std::vector<QelPrinterEntry> Printers() override { return {}; }
    std::u16string DefaultPrinter() override { return {}; }
};

// Print jobs show no progress.
class DeckPrintQuietPanel final : public IZorPrintingPanel
{
public:
    void Ruzu() override {}
    void Update(int, int, int) override {}
    void Hide() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input, output, settings;
    static DeckPrintSystem printers;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
        output = std::make_unique<QelFuzz::TempFile>(".pdf");
        settings = std::make_unique<QelFuzz::TempFile>(".registry");
    }
    if (!QelFuzz::WriteChangedDeck(input->Path(),
                                   std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    // Other targets of the replay program change these: they are set for
    // each run, and stay the target's when it ends (never the user's).
    QelRegistrySetFiles(settings->Path(), "");
    QelSetPrintSystem(&printers);
    RegisterPrintService();
    SetPrintingPanelFactory([] { return std::make_unique<DeckPrintQuietPanel>(); });
    {
        CZorDocumentPtr document = CreateDocument();
        const std::u16string path = QelUtf8ToUtf16(input->Path());
        if (ImportPresentationPackage(path.c_str(), document.get(), nullptr) && document->GetPresentation() &&
            document->GetSlideCount() > 0) {
            CZorMarker* marker = CZorMarker::Create(document.get()).release();
            marker->AttachDocument(document.get());
            if (IZorPdfProperty* pdf = marker->GetPdfProperty()) pdf->SetFrameSlides(0);
            marker->PrintToPdfFile(QelUtf8ToUtf16(output->Path()).c_str());
            marker->Release();
        }
    }
    SetPrintingPanelFactory(nullptr);
    return 0;
}
