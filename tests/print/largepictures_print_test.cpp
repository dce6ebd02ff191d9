// Large pictures printed: a deck whose every slide holds a picture of many
// more pixels than it is printed at goes to PDF in colour and in grey
// holding no more decoded pixels however many pages it has, each picture
// embedded at the printer's resolution over its box (its grey rendition at
// the recolouring bound), in its colours or in grey.
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "foundation/print/printerinfo.h"
#include "platform/gdiplus/image.h"
#include "platform/print/printdc.h"
#include "print/core/printercache.h"
#include "shape/render/imagesource.h"
#include "tests/print/printtestsupport.h"
#include "tests/support/boundeddecks.h"
#include "tests/support/fixturedecks.h"
#include "text/edit/textengineservices.h"
#include "text/model/doctextconvert.h"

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
    int object = 0; // one object painted several times is listed each time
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
        std::string components, bits, encoding, interpolated;
        if (fields >> page >> number >> type >> image.width >> image.height >> image.colour) {
            fields >> components >> bits >> encoding >> interpolated >> image.object;
            images.push_back(image);
        }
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

// A deck written, imported and printed to a PDF in the colour mode (kept
// for a look under the name); the PDF's path, empty when printing failed.
std::string PrintDeck(const std::vector<OOXMLTest::Entry>& deck, const std::string& name, int mode)
{
    static const std::string folder = TempFolder();
    const std::string file = folder + "/" + name + ".pptx", pdf = folder + "/" + name + ".pdf";
    if (!OOXMLTest::WriteZip(file, deck)) return {};
    CZorDocumentPtr document = CreateDocument();
    if (!ImportPresentationPackage(Wide(file).c_str(), document.get(), nullptr)) return {};
    CZorMarker* marker = CZorMarker::Create(document.get()).release();
    marker->AttachDocument(document.get());
    marker->GetPdfProperty()->SetFrameSlides(0);
    marker->GetPdfProperty()->SetColorMode(mode);
    const bool printed = marker->PrintToPdfFile(Wide(pdf).c_str()) == 1;
    marker->Release();
    if (!printed) return {};
    KeepPdf(pdf, name.c_str());
    return pdf;
}

const char* ModeName(int mode)
{
    return mode == kPrintColor ? "colour" : mode == kPrintGray ? "grey" : "black and white";
}

// Sets the printing panel and the slide-sized paper for a test.
struct PrintSetUp
{
    PrintSetUp()
    {
        RegisterPresentationElementReaders();
        // Texts read into the model, laid out and drawn through the text
        // engine (what the bullets need).
        RegisterDocTextConversions();
        RegisterTextEngineServices();
        SetPrintingPanelFactory([] { return std::make_unique<QuietPanel>(); });
    }
    ~PrintSetUp()
    {
        SetPrintingPanelFactory(nullptr);
        UnregisterTextEngineServices();
        UnregisterDocTextConversions();
    }
    TestLimits limits;
    SlideSizedPaper paper;
};

} // namespace

// Picture bullets: every bullet of one picture draws one decoded picture,
// at the size the bullets are drawn at (a few dozen of the printer's dots),
// which the PDF holds once, in every colour mode; the picture's own pixels
// (many more) are never decoded.
TEST(LargePictures, PictureBulletsPrintOnePictureAtTheirSizeInEveryColourMode)
{
    PrintSetUp set;
    ASSERT_NE(set.paper.settings, nullptr);
    const std::vector<OOXMLTest::Entry> deck = OOXMLTest::DeckWithPictureBullets(20, 1600, 1200);
    for (const int mode : {kPrintColor, kPrintGray, kPrintBlackWhite}) {
        SCOPED_TRACE(ModeName(mode));
        ImageSourceRegistry::ResetPeakHeldPixels();
        const std::string pdf = PrintDeck(deck, std::string("bullets-") + ModeName(mode), mode);
        ASSERT_FALSE(pdf.empty());
        // 14-point bullets at 300 dots per inch: under a hundred dots a side.
        EXPECT_LE(ImageSourceRegistry::PeakHeldPixels(), set.limits.others + 2 * 100 * 100 + 64 * 64);
        // Twenty paintings of one image.
        const std::vector<PdfImage> images = ImagesOf(pdf);
        ASSERT_EQ(images.size(), 20u);
        for (const PdfImage& image : images) {
            EXPECT_EQ(image.object, images[0].object);
            EXPECT_LT(image.width, 100);
            EXPECT_LT(image.height, 100);
        }
    }
}

// Many pictures on one page, each decoded at the size it is printed at:
// the page's pictures hold about the page's dots, not their own pixels; the
// PDF holds each at that size. JPEG files printed in grey are decoded at a
// reduced scale, never whole.
TEST(LargePictures, APageOfPicturesHoldsWhatItDrawsNotWhatThePicturesHave)
{
    PrintSetUp set;
    ASSERT_NE(set.paper.settings, nullptr);
    // 32 pictures of 1024 x 1024 in boxes of 10/7 x 1.5 inches: 429 x 450
    // dots at 300 dots per inch.
    const std::vector<OOXMLTest::Entry> deck = OOXMLTest::DeckWithPicturesOnOneSlide(32, 1024, 1024, false);
    for (const int mode : {kPrintColor, kPrintGray}) {
        SCOPED_TRACE(ModeName(mode));
        ImageSourceRegistry::ResetPeakHeldPixels();
        const std::string pdf = PrintDeck(deck, std::string("pictures32-") + ModeName(mode), mode);
        ASSERT_FALSE(pdf.empty());
        const uint64_t drawn = 32ull * 429 * 450;
        EXPECT_LE(ImageSourceRegistry::PeakHeldPixels(), set.limits.others + 2 * drawn + 64 * 64);
        const std::vector<PdfImage> images = ImagesOf(pdf);
        ASSERT_EQ(images.size(), 32u);
        for (const PdfImage& image : images) {
            EXPECT_LE(image.width, 430);
            EXPECT_LE(image.height, 451);
        }
    }
    // Three JPEG files of 4000 x 4800 in boxes of 5 x 3.75 inches (1500 x
    // 1125 dots): their grey renditions come from pixels decoded at three
    // eighths of their size, a seventh of the files' pixels.
    const std::vector<OOXMLTest::Entry> photos = OOXMLTest::DeckWithPicturesOnOneSlide(3, 4000, 4800, true);
    const uint64_t before = Qel::Gdiplus::DecodedJpegPixelCount();
    ASSERT_FALSE(PrintDeck(photos, "jpeg3-grey", kPrintGray).empty());
    EXPECT_LE(Qel::Gdiplus::DecodedJpegPixelCount() - before, 3ull * 1500 * 1800);
}

// A picture cropped to a small part of it is decoded as that part alone,
// at the part's size drawn, no larger than the file's pixels of the part:
// printed with the file's resolution, in colour and in grey, in its colours.
TEST(LargePictures, ACroppedPictureIsDecodedAsThePartItShows)
{
    PrintSetUp set;
    ASSERT_NE(set.paper.settings, nullptr);
    // The middle tenth of a 2000 x 2000 picture (200 x 200 pixels: its left
    // half coloured, its right half white) in a frame of 5 inches: 1500
    // dots for 200 pixels.
    const std::vector<OOXMLTest::Entry> deck = OOXMLTest::DeckWithCroppedPicture(2000, 2000, 0.1, 5.0);
    for (const int mode : {kPrintColor, kPrintGray}) {
        SCOPED_TRACE(ModeName(mode));
        ImageSourceRegistry::ResetPeakHeldPixels();
        const std::string pdf = PrintDeck(deck, std::string("cropped-") + ModeName(mode), mode);
        ASSERT_FALSE(pdf.empty());
        EXPECT_LE(ImageSourceRegistry::PeakHeldPixels(), set.limits.others + 2 * 200 * 200 + 64 * 64);
        const std::vector<PdfImage> images = ImagesOf(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, 200);
        EXPECT_EQ(images[0].height, 200);
        // The frame's left half shows the colour (or its grey), its right
        // half white.
        const uint32_t left = PdfColourAt(pdf, TempFolder() + "/probe", 1, 2.0, 3.5);
        const uint32_t right = PdfColourAt(pdf, TempFolder() + "/probe", 1, 5.0, 3.5);
        EXPECT_LT(left & 0xFF, 0xC0u) << std::hex << left;
        if (mode == kPrintColor) {
            EXPECT_GT(int(left >> 16) - int(left & 0xFF), 60) << std::hex << left;
        }
        EXPECT_GE(right & 0xF8F8F8u, 0xF8F8F8u) << std::hex << right;
    }
}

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
