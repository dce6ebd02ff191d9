#include "foundation/print/printerinfo.h"
#include "print/printercache.h"
#include "print/printservice.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

namespace {

// Panels that show nothing.
struct QuietPanels
{
    QuietPanels()
    {
        struct Quiet final : IZorPrintingPanel
        {
            void Ruzu() override {}
            void Update(int, int, int) override {}
            void Hide() override {}
        };
        SetPrintingPanelFactory([] { return std::make_unique<Quiet>(); });
    }
    ~QuietPanels() { SetPrintingPanelFactory(nullptr); }
};

} // namespace

TEST(MarkerPrinting, APresentationBuiltInCodePrintsToPdf)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    DocDeck deck(3);
    deck.Slide(1)->ruzu = 0; // hidden, but the PDF settings print hidden slides
    const std::string folder = TempFolder();
    const std::string path = folder + "/deck.pdf";

    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "code-deck");
    EXPECT_EQ(PdfPages(path), 3);
    double width = 0, height = 0;
    PdfPageSize(path, 3, width, height);
    EXPECT_NEAR(width, 841.89, 0.1);
    EXPECT_NEAR(height, 595.28, 0.1);
    EXPECT_EQ(PdfInfo(path, "Title"), "Code deck");
    // The printer that was current before is current again.
    ASSERT_NE(GetCurrentPrinter(), nullptr);
    EXPECT_TRUE(GetCurrentPrinter()->name.IsEqual(u"Office"));
    EXPECT_TRUE(system.submittedTo.empty());

    // What cannot be written, or holds no page, is a failure.
    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(path + "/inside.pdf").c_str()), 0);
    deck.marker->GetPdfProperty()->GetRange()->Set(kRangeText, u"9,12");
    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(folder + "/empty.pdf").c_str()), 0);
    EXPECT_FALSE(FileExists(folder + "/empty.pdf"));
    EXPECT_EQ(deck.marker->PrintToPdfFile(nullptr), 0);
    ZorPrinterCache().current = nullptr;
}

TEST(MarkerPrinting, PrintingToAPrinterSpoolsThePrintSettingsPages)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    DocDeck deck(3);
    deck.Slide(1)->ruzu = 0; // the print settings leave hidden slides out

    EXPECT_EQ(deck.marker->PrintToPrinter(u"Lab"), 1);
    EXPECT_EQ(system.submittedTo, u"Lab");
    EXPECT_TRUE(GetCurrentPrinter()->name.IsEqual(u"Office"));
    const std::string spooled = TempFolder() + "/spooled.pdf";
    std::ofstream(spooled, std::ios::binary) << system.submittedPdf;
    EXPECT_EQ(PdfPages(spooled), 2);

    EXPECT_EQ(deck.marker->PrintDocument(1, 0), 1);
    EXPECT_EQ(system.submittedTo, u"Office");
    ZorPrinterCache().current = nullptr;
}
