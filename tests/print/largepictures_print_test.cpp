// Large pictures printed: a deck whose every slide holds a picture of many
// more pixels than it is printed at goes to PDF in colour and in grey
// holding no more decoded pixels however many pages it has, each picture
// embedded at the printer's resolution over its box (its grey rendition at
// the recolouring bound), in its colours or in grey.
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "foundation/print/printerinfo.h"
#include "platform/print/printdc.h"
#include "print/core/printercache.h"
#include "shape/render/imagesource.h"
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace PrintTest;
using Qel::Shape::Render::ImageSourceRegistry;

namespace {

// The limits of the test: pictures over 256 x 256 pixels are decoded no
// larger than they are drawn, within a budget of pixels room for all the
// pictures of the deck: what a job lets go of after each page keeps it
// small whatever the budget.
constexpr uint64_t kTestWholePixels = 256 * 256;
constexpr uint64_t kTestBudget = 100 * kTestWholePixels;
// What one page draws: its picture at 300 x 300 pixels in colour, or at
// the bound with its rendition at the bound in grey; and its preview.
constexpr uint64_t kOnePage = 300 * 300 + 256 * 256 + 64 * 64;

// What other holders keep (pictures of other tests still drawn) is left
// out of the budget.
struct TestLimits
{
    TestLimits()
        : whole(ImageSourceRegistry::SetWholeDecodePixels(kTestWholePixels)),
          budget(ImageSourceRegistry::SetDecodedPixelBudget(0)), others(ImageSourceRegistry::HeldPixels())
    {
        ImageSourceRegistry::SetDecodedPixelBudget(others + kTestBudget);
    }
    ~TestLimits()
    {
        ImageSourceRegistry::SetWholeDecodePixels(whole);
        ImageSourceRegistry::SetDecodedPixelBudget(budget);
    }
    uint64_t whole, budget, others;
};

// The PDF printer's paper the size of the slides (10 by 7.5 inches) while
// it lives, as it was after.
struct SlideSizedPaper
{
    SlideSizedPaper()
    {
        PrinterInfo* printer = GetPrinterInfo(ZorPrinterCache(), kQelPdfPrinterName);
        settings = printer ? printer->GetDevMode() : nullptr;
        if (!settings) return;
        kept = *settings;
        settings->dmPaperSize = DMPAPER_USER;
        settings->dmPaperWidth = 1905; // tenths of a millimetre
        settings->dmPaperLength = 2540;
        settings->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        printer->SaveDevMode();
    }
    ~SlideSizedPaper()
    {
        PrinterInfo* printer = GetPrinterInfo(ZorPrinterCache(), kQelPdfPrinterName);
        if (!settings || !printer || printer->GetDevMode() != settings) return;
        *settings = kept;
        printer->SaveDevMode();
    }
    DEVMODEW* settings = nullptr;
    DEVMODEW kept{};
};

struct QuietPanel final : IZorPrintingPanel
{
    void Ruzu() override {}
    void Update(int, int, int) override {}
    void Hide() override {}
};

// The image XObjects of a PDF as pdfimages lists them: width, height and
// colour space of each.
struct PdfImage
{
    int width = 0, height = 0;
    std::string colour;
};

std::vector<PdfImage> ImagesOf(const std::string& pdf)
{
    std::vector<PdfImage> images;
    std::istringstream lines(PrintTest::Run("pdfimages -list '" + pdf + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int page = 0, number = 0;
        std::string type;
        PdfImage image;
        if (fields >> page >> number >> type >> image.width >> image.height >> image.colour)
            images.push_back(image);
    }
    return images;
}

// The colour (0xRRGGBB) of a page of the PDF at a point, in inches from its
// top left corner, drawn at 20 dots per inch.
uint32_t PdfColourAt(const std::string& pdf, const std::string& out, int page, double x, double y)
{
    PrintTest::Run("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -x " +
                   std::to_string(int(x * 20)) + " -y " + std::to_string(int(y * 20)) +
                   " -W 1 -H 1 -singlefile '" + pdf + "' '" + out + "'");
    std::ifstream in(out + ".ppm", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string ppm = bytes.str();
    if (ppm.size() < 3) return 0xFFFFFFFFu;
    const size_t at = ppm.size() - 3;
    return uint32_t(uint8_t(ppm[at])) << 16 | uint32_t(uint8_t(ppm[at + 1])) << 8 | uint8_t(ppm[at + 2]);
}

} // namespace

TEST(LargePictures, PrintAtThePrintersResolutionHoldingNoMoreWithMorePages)
{
    RegisterPresentationElementReaders();
    TestLimits limits;
    SlideSizedPaper paper;
    ASSERT_NE(paper.settings, nullptr);
    SetPrintingPanelFactory([] { return std::make_unique<QuietPanel>(); });
    const std::string folder = TempFolder();
    // Pictures of 1200 x 1200 pixels in boxes of an inch: 300 x 300 pixels
    // at the PDF printer's 300 dots per inch.
    for (const int slides : {3, 6}) {
        SCOPED_TRACE(std::to_string(slides) + " slides");
        const std::string deck = folder + "/large" + std::to_string(slides) + ".pptx";
        ASSERT_TRUE(OOXMLTest::WriteZip(deck, OOXMLTest::DeckWithLargePictures(slides, 1200, 1.0)));
        CZorDocumentPtr document = CreateDocument();
        ASSERT_TRUE(ImportPresentationPackage(Wide(deck).c_str(), document.get(), nullptr));
        CZorMarker* marker = CZorMarker::Create(document.get()).release();
        marker->AttachDocument(document.get());
        marker->GetPdfProperty()->SetFrameSlides(0);
        for (const int mode : {kPrintColor, kPrintGray}) {
            SCOPED_TRACE(mode == kPrintColor ? "colour" : "grey");
            marker->GetPdfProperty()->SetColorMode(mode);
            const std::string pdf = folder + "/large" + std::to_string(slides) +
                                    (mode == kPrintColor ? "-colour" : "-grey") + ".pdf";
            ImageSourceRegistry::ResetPeakHeldPixels();
            ASSERT_EQ(marker->PrintToPdfFile(Wide(pdf).c_str()), 1);
            KeepPdf(pdf,
                    ("large-pictures-" + std::to_string(slides) + (mode == kPrintColor ? "-colour" : "-grey"))
                        .c_str());
            // At most what two pages draw (the page drawn and the one
            // before), however many pages; after the job, the last page's.
            EXPECT_LE(ImageSourceRegistry::PeakHeldPixels(), limits.others + 2 * kOnePage);
            EXPECT_LE(ImageSourceRegistry::HeldPixels(), limits.others + kOnePage);
            // Every picture at the printer's resolution over its inch, or
            // its grey rendition at the bound; none at the file's size.
            const std::vector<PdfImage> images = ImagesOf(pdf);
            ASSERT_EQ(images.size(), size_t(slides));
            for (const PdfImage& image : images) {
                EXPECT_EQ(image.width, mode == kPrintColor ? 300 : 256);
                EXPECT_EQ(image.height, mode == kPrintColor ? 300 : 256);
                if (mode == kPrintGray) {
                    EXPECT_EQ(image.colour, "gray");
                }
            }
            // The picture's coloured half where it was drawn, grey in grey.
            for (int page = 1; page <= slides; ++page) {
                const uint32_t drawn = PdfColourAt(pdf, folder + "/probe", page, 1.25, 1.5);
                const uint32_t r = drawn >> 16, g = (drawn >> 8) & 0xFF, b = drawn & 0xFF;
                if (mode == kPrintColor) {
                    EXPECT_GT(int(r) - int(b), 60) << std::hex << drawn << " page " << page;
                } else {
                    EXPECT_LE(std::abs(int(r) - int(g)) + std::abs(int(g) - int(b)), 2)
                        << std::hex << drawn << " page " << page;
                    EXPECT_LT(r, 200u) << std::hex << drawn << " page " << page;
                }
                // The white half.
                EXPECT_GE(PdfColourAt(pdf, folder + "/probe", page, 1.75, 1.5) & 0xF8F8F8u, 0xF8F8F8u)
                    << "page " << page;
            }
        }
        marker->Release();
    }
    SetPrintingPanelFactory(nullptr);
}
