#include "document/model/docsummary.h"
#include "formats/marker/markersite.h"
#include "foundation/print/printerinfo.h"
#include "platform/gdiplus/image.h"
#include "print/core/printercache.h"
#include "print/dialog/printsheet.h"
#include "print/job/printservice.h"
#include "shape/form/printedlayers.h"
#include "shape/render/imagesource.h"
#include "shape/style/glow.h"
#include "shape/style/imagebrush.h"
#include "tests/print/printtestsupport.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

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

// The grey pixels (a PGM file's bytes) of an area of one page of a PDF, at
// 40 dots per inch; the picture goes to OUT.pgm.
std::string GreyArea(const std::string& pdf, const std::string& out, int page, int x, int y, int width,
                     int height)
{
    PrintTest::Run("pdftoppm -r 40 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) +
                   " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " + std::to_string(width) +
                   " -H " + std::to_string(height) + " -singlefile '" + pdf + "' '" + out + "'");
    std::ifstream in(out + ".pgm", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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

// A site whose text is being edited: printing to a PDF file ends the edit
// (with the flag that keeps the text) before the pages are drawn.
TEST(MarkerPrinting, PrintingToPdfEndsTheTextEdit)
{
    struct Editing final : IZorTextEditController
    {
        int IsEditing() override { return editing; }
        int BeginEdit(Qel::Shape::ContentsSite*, int) override { return editing = 1; }
        void EndEdit(int, int flag) override
        {
            editing = 0;
            endFlags.push_back(flag);
            printedBefore = !pdf.empty() && FileExists(pdf);
        }
        void Commit() override {}
        CZorTextEditor* GetEditor() override { return nullptr; }
        int IsOutlineEditing() override { return 0; }
        void Refresh(int) override {}
        void RefreshAll(int) override {}
        int editing = 1;
        std::vector<int> endFlags;
        std::string pdf;
        bool printedBefore = false;
    };
    struct Site final : IZorMarkerSite
    {
        void* GetSiteObjectA() override { return nullptr; }
        void* GetSiteObjectB() override { return nullptr; }
        void* GetSiteObjectC() override { return nullptr; }
        IZorShapeScan* GetSelection() override { return nullptr; }
        void GetSiteOrigin(ZorSiteOrigin&) override {}
        void GetSiteProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
        void NotifySite() override {}
        void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
        IZorView* GetFirstView() override { return nullptr; }
        IZorView* GetNextView(IZorView*) override { return nullptr; }
        int GetViewMode() override { return 1; }
        void SiteRequest(int, int, void*) override {}
        void SiteCommand(int, int) override {}
        void StepForward() override {}
        void StepBackward() override {}
        IZorShapeEditorInterface* GetEditorInterface() override { return nullptr; }
        IZorTextEditController* GetTextEditController() override { return &controller; }
        Editing controller;
    } site;
    QuietPanels quiet;
    RecordingPrintSystem system;
    DocDeck deck(2);
    deck.marker->SetSite(&site);
    site.controller.pdf = TempFolder() + "/edited.pdf";

    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(site.controller.pdf).c_str()), 1);
    EXPECT_EQ(site.controller.endFlags, std::vector<int>{1});
    EXPECT_FALSE(site.controller.printedBefore);
    EXPECT_EQ(PdfPages(site.controller.pdf), 2);
    // Nothing is edited: nothing is ended.
    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(site.controller.pdf).c_str()), 1);
    EXPECT_EQ(site.controller.endFlags.size(), 1u);
    deck.marker->SetSite(nullptr);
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

TEST(MarkerPrinting, PicturesKeepTheirPixelsInThePdf)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    DocDeck deck(1);
    // A picture of 150 x 100 pixels stretched over 6 x 4 inches.
    const auto source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"print-test-picture.png"),
        ShapeTest::Bytes(ShapeTest::EncodedPicture(150, 100, 0xFF3080C0)), true);
    const auto fill = UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::ImageBrush::Create(
        source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, Qel::Shape::Render::OffsetRect{}));
    Add(*deck.Slide(0), ZorRect({1, 2 * kInch, kInch, 6 * kInch, 4 * kInch}, fill));
    const std::string path = TempFolder() + "/picture.pdf";

    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "picture");
    // pdfimages lists "page num type width height ...": the picture is there
    // at its own size, not drawn again at the page's resolution.
    const std::string images = PrintTest::Run("pdfimages -list '" + path + "'");
    EXPECT_NE(images.find(" 150   100 "), std::string::npos) << images;
}

// A JPEG waits for its pixels until something needs them; a PDF embeds its
// file. Drawn on every page at a scale that puts its edges between device
// pixels, and past the page's edge, it looks on every page of both print
// roads (into a PDF file, and spooled to a printer) as the same picture
// saved as PNG does, never black where its pixels were never filled, and the
// PDF holds the file at its own size.
TEST(MarkerPrinting, AJpegDrawsItsPixelsAtAnyScaleAndAtThePageEdge)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    const std::string folder = TempFolder();
    // The two roads' PDFs of a deck of two slides with the picture on the
    // master (every page), inside the page and over its right and bottom
    // edges; the slides' own rectangles are at (1, 2) inches.
    auto print = [&](const char16_t* mime, const std::string& name) {
        DocDeck deck(2);
        // An odd-sized picture: its rectangle at any scale reaches a device
        // pixel further than its pixel grid.
        const auto source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
            CQelStringW((u"print-test-odd-" + Wide(name)).c_str()),
            ShapeTest::Bytes(ShapeTest::EncodedPicture(807, 605, 0xFF3080C0, mime)), true);
        auto picture = [&] {
            return UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::ImageBrush::Create(
                source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, Qel::Shape::Render::OffsetRect{}));
        };
        Add(*deck.master,
            ZorRect({1, 4.37f * kInch, 0.29f * kInch, 3.41f * kInch, 2.57f * kInch}, picture()));
        Add(*deck.master, ZorRect({1, 7.71f * kInch, 5.63f * kInch, 3.3f * kInch, 2.47f * kInch}, picture()));
        const std::string file = folder + "/" + name + ".pdf", spooled = folder + "/" + name + "-spooled.pdf";
        EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(file).c_str()), 1);
        KeepPdf(file, name.c_str());
        EXPECT_EQ(deck.marker->PrintDocument(1, 0), 1);
        std::ofstream(spooled, std::ios::binary) << system.submittedPdf;
        return std::vector<std::string>{file, spooled};
    };
    const std::vector<std::string> jpeg = print(u"image/jpeg", "odd-jpeg"),
                                   png = print(u"image/png", "odd-png");
    for (size_t road = 0; road < jpeg.size(); ++road) {
        const std::string images = PrintTest::Run("pdfimages -list '" + jpeg[road] + "'");
        EXPECT_NE(images.find(" 807   605 "), std::string::npos) << images;
        EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
        EXPECT_EQ(images.find(" 808   606 "), std::string::npos) << images;
        for (int page = 1; page <= 2; ++page) {
            // Grey maps of the whole pages at 40 dots per inch.
            const std::string ours = GreyArea(jpeg[road], folder + "/jpeg", page, 0, 0, 1000, 1000);
            const std::string expected = GreyArea(png[road], folder + "/png", page, 0, 0, 1000, 1000);
            ASSERT_EQ(ours.size(), expected.size()) << jpeg[road];
            ASSERT_GT(ours.size(), 100000u) << jpeg[road];
            int differing = 0, picture = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                differing += std::abs(int(BYTE(ours[i])) - int(BYTE(expected[i]))) > 6;
                picture += std::abs(int(BYTE(expected[i])) - 111) <= 8;
            }
            EXPECT_GT(picture, 10000) << jpeg[road] << " page " << page;
            EXPECT_EQ(differing, 0) << jpeg[road] << " page " << page;
        }
    }
    ZorPrinterCache().current = nullptr;
}

// A small picture tiled over a fill on every page is made into its tile
// once: the PDF holds one image for each tile size, a tile at the picture's
// own size holding the picture's JPEG file, however many pages and shapes
// paint it, and a fill repeated on every page is written once.
TEST(MarkerPrinting, ATiledPictureIsWrittenOnceForTheJob)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    DocDeck deck(5);
    const auto source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"print-test-tile.jpg"),
        ShapeTest::Bytes(ShapeTest::EncodedPicture(40, 30, 0xFF3080C0, u"image/jpeg")), true);
    auto tiled = [&](float scale) {
        return UniquePtr<Qel::Shape::Brush>::Adopt(
            Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileNoFlip, 0, 0, scale, scale,
                                           nullptr, Qel::Shape::Render::OffsetRect{}));
    };
    // On every slide, beside the slide's own rectangle: the tile at its own
    // size and at half of it.
    for (int i = 0; i < 5; ++i) {
        Add(*deck.Slide(i), ZorRect({1, 5 * kInch, 1 * kInch, 3 * kInch, 2 * kInch}, tiled(1)));
        Add(*deck.Slide(i), ZorRect({1, 5 * kInch, 4 * kInch, 3 * kInch, 2 * kInch}, tiled(0.5f)));
    }
    const std::string folder = TempFolder(), path = folder + "/tiled.pdf";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "tiled");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    int images = 0;
    for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1))
        ++images;
    EXPECT_EQ(images, 2);
    EXPECT_NE(pdf.find("/DCTDecode"), std::string::npos);
    // Each tiled region: the first page's tiling pattern, and one in the
    // form the other pages paint (not one for every page).
    int patterns = 0;
    for (size_t at = pdf.find("/PatternType 1"); at != std::string::npos;
         at = pdf.find("/PatternType 1", at + 1))
        ++patterns;
    EXPECT_EQ(patterns, 4);
    // The tiles look alike on every page: the picture's grey (about 111).
    for (int page = 1; page <= 5; ++page) {
        const std::string grey = GreyArea(path, folder + "/tiles", page, 0, 0, 1000, 1000);
        int tile = 0;
        for (const char c : grey)
            tile += std::abs(int(BYTE(c)) - 111) <= 8;
        EXPECT_GT(tile, 8000) << "page " << page;
    }
    ZorPrinterCache().current = nullptr;
}

TEST(MarkerPrinting, LayersOfShapesOnEveryPageAreMadeAndWrittenOnce)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    DocDeck deck(3);
    // A master shape with a glow, under every slide, away from the slides'
    // own rectangles.
    auto glowing = std::make_unique<Qel::Shape::Shape>(
        Qel::Shape::OptRectF{1, 6 * kInch, kInch / 2, 2 * kInch, kInch}, Solid(0x20, 0x40, 0xC0),
        UniquePtr<Qel::Shape::Pen>(),
        FormTest::EffectList({FormTest::ShareEffect(
            Qel::Shape::Glow::Create(Qel::Shape::Color::FromRgb(0xF0, 0xC0, 0x00), kInch / 8))}),
        UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
    GiveRectangle(*glowing);
    Add(*deck.master, SharePtr<Qel::Shape::Form>::Adopt(
                          NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(glowing)))));
    const std::string folder = TempFolder(), path = folder + "/glow.pdf";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "glow-on-every-page");

    // pdfimages lists "page num type width height color comp bpc enc interp
    // object ID ...": every page shows the same image objects.
    std::istringstream list(PrintTest::Run("pdfimages -list '" + path + "'"));
    std::map<int, std::set<std::string>> objects;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        int page = 0;
        std::string skip, object;
        if (!(fields >> page)) continue; // the heading
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> object;
        objects[page].insert(object);
    }
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_FALSE(objects[1].empty());
    EXPECT_EQ(objects[1], objects[2]);
    EXPECT_EQ(objects[2], objects[3]);
    // Every page paints the glow as one image of its colour over the mask,
    // which the PDF holds once: no page carries a mask group (a group is
    // written for every page that draws a mask).
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string pdf = bytes.str();
        int groups = 0;
        for (size_t at = pdf.find("/Type /Mask"); at != std::string::npos;
             at = pdf.find("/Type /Mask", at + 1))
            ++groups;
        EXPECT_EQ(groups, 0);
    }

    // The glow drawn again from what the first page made looks as it did.
    auto glowArea = [&](int page) {
        return GreyArea(path, folder + "/area" + std::to_string(page), page, 200, 0, 160, 80);
    };
    const std::string first = glowArea(1);
    ASSERT_GT(first.size(), 160u * 80u);
    // The area holds the shape and its glow (not only paper).
    EXPECT_NE(first.find_first_not_of('\xFF', first.size() - 160u * 80u), std::string::npos);
    // The later pages look as the first.
    EXPECT_EQ(glowArea(2), first);
    EXPECT_EQ(glowArea(3), first);
    ZorPrinterCache().current = nullptr;
}

// The glow of a picture without alpha that covers its form is made from the
// form alone: the picture is not decoded for it (the PDF embeds its file as
// it is), and the glow is that of a rectangle of the same place.
TEST(MarkerPrinting, TheGlowOfAnOpaquePictureNeedsNoDecoding)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    const std::string folder = TempFolder();
    // One slide with a glowing rectangle of the fill beside the slide's own
    // rectangle, printed and drawn in grey at 30 dots per inch.
    auto print = [&](UniquePtr<Qel::Shape::Brush> fill, const std::string& name) {
        DocDeck deck(1);
        auto glowing = std::make_unique<Qel::Shape::Shape>(
            Qel::Shape::OptRectF{1, 5.5f * kInch, kInch, 3 * kInch, 2 * kInch}, fill,
            UniquePtr<Qel::Shape::Pen>(),
            FormTest::EffectList({FormTest::ShareEffect(
                Qel::Shape::Glow::Create(Qel::Shape::Color::FromRgb(0xF0, 0xC0, 0x00), kInch / 8))}),
            UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
        GiveRectangle(*glowing);
        Add(*deck.Slide(0), SharePtr<Qel::Shape::Form>::Adopt(
                                NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(glowing)))));
        const std::string path = folder + "/" + name + ".pdf";
        EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
        KeepPdf(path, name.c_str());
        PrintTest::Run("pdftoppm -r 30 -gray -singlefile '" + path + "' '" + folder + "/" + name + "'");
        std::ifstream in(folder + "/" + name + ".pgm", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const auto source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"print-test-glowing.jpg"),
        ShapeTest::Bytes(ShapeTest::EncodedPicture(300, 200, 0xFF3080C0, u"image/jpeg")), true);
    const uint64_t decoded = Qel::Gdiplus::DecodedJpegPixelCount();
    const std::string picture = print(
        UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::ImageBrush::Create(
            source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, Qel::Shape::Render::OffsetRect{})),
        "glowing-picture");
    EXPECT_EQ(Qel::Gdiplus::DecodedJpegPixelCount(), decoded);
    const std::string images = PrintTest::Run("pdfimages -list '" + folder + "/glowing-picture.pdf'");
    EXPECT_NE(images.find(" 300   200 "), std::string::npos) << images;
    EXPECT_NE(images.find("jpeg"), std::string::npos) << images;

    const std::string rectangle = print(Solid(0x30, 0x80, 0xC0), "glowing-rectangle");
    ASSERT_EQ(picture.size(), rectangle.size());
    // The pages (grey maps: "P5", width, height, 255, then the bytes) look
    // alike outside the form, whose edges a picture and a path cover
    // differently: the glows match.
    std::istringstream header(picture);
    std::string magic;
    int width = 0, height = 0, top = 0;
    header >> magic >> width >> height >> top;
    ASSERT_EQ(magic, "P5");
    ASSERT_GT(width * height, 1000);
    ASSERT_GE(picture.size(), size_t(width) * size_t(height));
    const size_t start = picture.size() - size_t(width) * size_t(height);
    auto at = [&](const std::string& page, int x, int y) {
        return int(BYTE(page[start + size_t(y) * size_t(width) + size_t(x)]));
    };
    // The form: where the picture page shows the picture's grey (about 111).
    int left = width, right = -1, upper = height, lower = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::abs(at(picture, x, y) - 111) <= 8) {
                left = std::min(left, x), right = std::max(right, x);
                upper = std::min(upper, y), lower = std::max(lower, y);
            }
    ASSERT_GT(right - left, 40);
    ASSERT_GT(lower - upper, 20);
    int differing = 0, glow = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= left - 1 && x <= right + 1 && y >= upper - 1 && y <= lower + 1) continue;
            differing += std::abs(at(picture, x, y) - at(rectangle, x, y)) > 2;
            // The glow's yellow just outside the form.
            glow += x >= left - 4 && x <= right + 4 && y >= upper - 4 && y <= lower + 4 &&
                    at(picture, x, y) < 250;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(glow, right - left);
    ZorPrinterCache().current = nullptr;
}

// Shapes keep their printed layers for the job only while they draw page
// after page: a slide's own glowing shape lets them go once a page it did
// not draw on ends, so that a job does not hold every page's layers.
// Shapes alike on different slides (each slide's own) make the same glow
// masks: the PDF holds each of them once, and the pages look as they did
// with a copy each. A shape of another size keeps a mask of its own.
TEST(MarkerPrinting, AlikeGlowsOfDifferentSlidesAreWrittenOnce)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    DocDeck deck(3);
    // A glowing shape away from the slides' own rectangles.
    auto add = [&](int slide, float width) {
        auto glowing = std::make_unique<Qel::Shape::Shape>(
            Qel::Shape::OptRectF{1, 6 * kInch, kInch, width, kInch}, Solid(0x20, 0x80, 0x40),
            UniquePtr<Qel::Shape::Pen>(),
            FormTest::EffectList({FormTest::ShareEffect(
                Qel::Shape::Glow::Create(Qel::Shape::Color::FromRgb(0xF0, 0xC0, 0x00), kInch / 8))}),
            UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
        GiveRectangle(*glowing);
        Add(*deck.Slide(slide), SharePtr<Qel::Shape::Form>::Adopt(
                                    NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(glowing)))));
    };
    add(0, 2 * kInch);
    add(1, 2 * kInch);
    add(2, 1.5f * kInch);
    const std::string folder = TempFolder(), path = folder + "/alike.pdf";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    KeepPdf(path, "alike-glows");

    // pdfimages lists "page num type width height color comp bpc enc interp
    // object ID ...".
    const std::string listed = PrintTest::Run("pdfimages -list '" + path + "'");
    std::istringstream list(listed);
    std::map<int, std::set<std::string>> objects;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        int page = 0;
        std::string skip, object;
        if (!(fields >> page)) continue; // the heading
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> object;
        objects[page].insert(object);
    }
    ASSERT_EQ(objects.size(), 3u) << listed;
    EXPECT_FALSE(objects[1].empty());
    EXPECT_EQ(objects[1], objects[2]) << listed;
    for (const std::string& object : objects[3])
        EXPECT_EQ(objects[1].count(object), 0u) << listed;

    // The shared mask looks on the second page as on the first.
    auto glowArea = [&](int page) {
        return GreyArea(path, folder + "/glow" + std::to_string(page), page, 200, 0, 200, 180);
    };
    const std::string first = glowArea(1);
    ASSERT_GT(first.size(), 200u * 180u);
    EXPECT_NE(first.find_first_not_of('\xFF', first.size() - 200u * 180u), std::string::npos);
    EXPECT_EQ(glowArea(2), first);
    EXPECT_NE(glowArea(3), first);
    ZorPrinterCache().current = nullptr;
}

TEST(MarkerPrinting, JobLayersOfShapesNotDrawnAgainAreLetGo)
{
    RecordingPrintSystem system;
    std::vector<size_t> held; // before each page
    struct Counting final : IZorPrintingPanel
    {
        explicit Counting(std::vector<size_t>& out) : held(out) {}
        void Ruzu() override {}
        void Update(int, int, int) override { held.push_back(Qel::Shape::PrintedLayers::HeldShapeCount()); }
        void Hide() override {}
        std::vector<size_t>& held;
    };
    SetPrintingPanelFactory([&held] { return std::make_unique<Counting>(held); });
    DocDeck deck(5);
    auto glowing = [] {
        auto shape = std::make_unique<Qel::Shape::Shape>(
            Qel::Shape::OptRectF{1, 5.5f * kInch, kInch, 2 * kInch, kInch}, Solid(0x20, 0x40, 0xC0),
            UniquePtr<Qel::Shape::Pen>(),
            FormTest::EffectList({FormTest::ShareEffect(
                Qel::Shape::Glow::Create(Qel::Shape::Color::FromRgb(0xF0, 0xC0, 0x00), kInch / 8))}),
            UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
        GiveRectangle(*shape);
        return SharePtr<Qel::Shape::Form>::Adopt(
            NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(shape))));
    };
    Add(*deck.master, glowing());
    for (int i = 0; i < 5; ++i)
        Add(*deck.Slide(i), glowing());
    const std::string path = TempFolder() + "/glows.pdf";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    SetPrintingPanelFactory(nullptr);
    ASSERT_EQ(held.size(), 5u);
    // The master's shape and the shape of the page before at most.
    for (size_t page = 0; page < held.size(); ++page)
        EXPECT_LE(held[page], 2u) << "before page " << page + 1;
    EXPECT_EQ(Qel::Shape::PrintedLayers::HeldShapeCount(), 0u);
    EXPECT_EQ(PdfPages(path), 5);
    ZorPrinterCache().current = nullptr;
}

TEST(MarkerPrinting, ACancelledOrUndeliveredJobReportsFailure)
{
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    DocDeck deck(3);
    // Cancel pressed while the second page prints.
    struct Cancelling final : IZorPrintingPanel
    {
        void Ruzu() override {}
        void Update(int, int, int current) override
        {
            if (current == 1) SetPrintAbort(true);
        }
        void Hide() override {}
    };
    SetPrintingPanelFactory([] { return std::make_unique<Cancelling>(); });
    const std::string folder = TempFolder();
    EXPECT_EQ(deck.marker->PrintDocument(1, 0), 0);
    EXPECT_EQ(deck.marker->PrintDocumentTo(1, 0, {}), PrintJobOutcome::Aborted);
    EXPECT_TRUE(system.submittedTo.empty());
    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(folder + "/cancelled.pdf").c_str()), 0);
    EXPECT_FALSE(FileExists(folder + "/cancelled.pdf"));
    SetPrintingPanelFactory(nullptr);

    // The printer refuses the job.
    QuietPanels quiet;
    system.accept = false;
    EXPECT_EQ(deck.marker->PrintDocument(1, 0), 0);
    EXPECT_EQ(deck.marker->PrintDocumentTo(1, 0, {}), PrintJobOutcome::NotDelivered);
    ZorPrinterCache().current = nullptr;
}

// The PDF file chosen in the print dialog goes with the print settings to
// the job on the PDF file printer; a printer chosen afterwards takes it away.
TEST(MarkerPrinting, TheFileChosenInThePrintDialogIsWhereThePdfPrinterWrites)
{
    QuietPanels quiet;
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    DocDeck deck(2);
    const std::string folder = TempFolder(), path = folder + "/chosen.pdf";
    auto choose = [&](const char16_t* printer, const std::string& file) {
        return RunPrintDialog(deck.marker, [&](CZorPrintSheet& sheet) {
            PrintPageControls& c = sheet.GetGeneralPage().controls;
            c.printer = printer;
            c.outputFile = Wide(file).c_str();
            return sheet.Ok();
        });
    };
    ASSERT_EQ(choose(kQelPdfPrinterName, path), 1);
    EXPECT_EQ(deck.marker->PrintDocumentTo(1, 0, {}), PrintJobOutcome::Delivered);
    EXPECT_EQ(PdfPages(path), 2);
    EXPECT_TRUE(system.submittedTo.empty());
    // A job that names its own file prints there, not into the chosen one.
    const std::string own = folder + "/own.pdf";
    EXPECT_EQ(deck.marker->PrintToPdfFile(Wide(own).c_str()), 1);
    EXPECT_EQ(PdfPages(own), 2);

    // The dialog's next choice is a printer: the job goes to it, and the
    // file is left as it was.
    std::filesystem::remove(path);
    ASSERT_EQ(choose(u"Office", ""), 1);
    EXPECT_EQ(deck.marker->PrintDocumentTo(1, 0, {}), PrintJobOutcome::Delivered);
    EXPECT_EQ(system.submittedTo, u"Office");
    EXPECT_FALSE(FileExists(path));
    // The PDF file printer with no file chosen has nowhere to write.
    SetCurrentPrinterByName(kQelPdfPrinterName);
    EXPECT_EQ(deck.marker->PrintDocumentTo(1, 0, {}), PrintJobOutcome::NotStarted);
    ZorPrinterCache().current = nullptr;
}

TEST(MarkerPrinting, DocumentPropertiesGoIntoThePdfAsTheyAre)
{
    QuietPanels quiet;
    DocDeck deck(1);
    auto summary = std::make_unique<DocumentSummary>();
    // Line breaks and "key=value" text stay text: nothing reads them as
    // settings.
    summary->title = u"Quarterly\r\nDestination=/tmp/elsewhere.pdf";
    summary->creator = u"Ann \u00c5berg";
    summary->subject = u"Sales";
    summary->keywords = u"north; south";
    deck.document->SetSummary(std::move(summary));
    const std::string folder = TempFolder();
    const std::string path = folder + "/properties.pdf";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    const std::string info = PrintTest::Run("pdfinfo -enc UTF-8 '" + path + "'");
    EXPECT_EQ(PdfInfo(path, "Title").rfind("Quarterly", 0), 0u) << info;
    EXPECT_NE(info.find("Destination=/tmp/elsewhere.pdf"), std::string::npos) << info;
    EXPECT_EQ(PdfInfo(path, "Author"), "Ann \xc3\x85"
                                       "berg");
    EXPECT_EQ(PdfInfo(path, "Subject"), "Sales");
    EXPECT_EQ(PdfInfo(path, "Keywords"), "north; south");
    EXPECT_FALSE(FileExists("/tmp/elsewhere.pdf"));
    // Without a title of its own the PDF keeps the document's name.
    deck.document->GetSummary()->title = u"";
    ASSERT_EQ(deck.marker->PrintToPdfFile(Wide(path).c_str()), 1);
    EXPECT_EQ(PdfInfo(path, "Title"), "Code deck");
}
