#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/text.h"
#include "platform/print/printdc.h"
#include "platform/win/dc.h"
#include "tests/print/printtestsupport.h"

#include <memory>

#include <cairo.h>

#include <dirent.h>

using namespace PrintTest;

namespace {

DEVMODEW Settings(SHORT paper, SHORT orientation, SHORT dpi = 0)
{
    DEVMODEW s;
    QelInitDevMode(s, kQelPdfPrinterName);
    s.dmPaperSize = paper;
    s.dmOrientation = orientation;
    s.dmYResolution = dpi;
    return s;
}

// Draws pages filled with a colour each.
bool PrintPagesTo(HDC dc, const std::u16string& output, int pages)
{
    DOCINFOW info{sizeof(DOCINFOW), u"Test job", output.empty() ? nullptr : output.c_str(), nullptr, 0};
    if (StartDocW(dc, &info) <= 0) return false;
    for (int i = 0; i < pages; ++i) {
        if (StartPage(dc) <= 0) return false;
        cairo_t* cr = QelGetDeviceContextCairo(dc);
        cairo_set_source_rgb(cr, 0.2 * i, 0.5, 0.8);
        cairo_rectangle(cr, 100, 100, 400, 300);
        cairo_fill(cr);
        if (EndPage(dc) <= 0) return false;
    }
    return EndDoc(dc) > 0;
}

int FilesIn(const std::string& folder)
{
    int count = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++count;
        closedir(d);
    }
    return count;
}

} // namespace

TEST(PrintDeviceContext, PagesFollowThePaperOrientationAndResolution)
{
    struct Case
    {
        DEVMODEW settings;
        int width, height, dpi;
    };
    DEVMODEW user = Settings(DMPAPER_USER, DMORIENT_LANDSCAPE, 96);
    user.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    user.dmPaperWidth = 2540; // 10 x 7.5 inches: the slide's own paper
    user.dmPaperLength = 1905;
    const Case cases[] = {
        {Settings(DMPAPER_A4, DMORIENT_PORTRAIT), 2480, 3508, 300},
        {Settings(DMPAPER_A4, DMORIENT_LANDSCAPE), 3508, 2480, 300},
        {Settings(DMPAPER_LETTER, DMORIENT_PORTRAIT, 100), 850, 1100, 100},
        {user, 960, 720, 96},
    };
    for (const Case& c : cases) {
        HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, &c.settings);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(CreateDCW(nullptr, u"No such printer", nullptr, nullptr), nullptr);
    EXPECT_FALSE(DeleteDC(nullptr));
}

TEST(PrintDeviceContext, ThePdfPrinterWritesItsFileInOneStep)
{
    const std::string folder = TempFolder();
    const std::string path = folder + "/out.pdf";
    HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);

    // Without a file there is nowhere to print to.
    DOCINFOW info{sizeof(DOCINFOW), u"Job", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR);

    {
        std::ofstream(path) << "old content";
    }
    ASSERT_TRUE(PrintPagesTo(dc, Wide(path), 2));
    EXPECT_EQ(PdfPages(path), 2);
    EXPECT_EQ(PdfInfo(path, "Title"), "Test job");
    double width = 0, height = 0;
    PdfPageSize(path, 2, width, height);
    EXPECT_NEAR(width, 595.28, 0.1); // A4 portrait
    EXPECT_NEAR(height, 841.89, 0.1);
    EXPECT_EQ(FilesIn(folder), 1); // the file was replaced, nothing left beside it

    // A file that cannot be written fails the end of the document and
    // leaves nothing behind.
    const std::string blocked = path + "/inside.pdf"; // below a file, not a folder
    EXPECT_FALSE(PrintPagesTo(dc, Wide(blocked), 1));
    EXPECT_EQ(FilesIn(folder), 1);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(PrintDeviceContext, AContextWithoutItsDrawingSideStartsNoDocument)
{
    const std::string folder = TempFolder();
    const std::string path = folder + "/out.pdf";
    HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Its pages would be drawn nowhere: the document fails at its start
    // rather than ending as a file of empty pages.
    ASSERT_TRUE(QelDeleteDeviceContext(dc));
    const std::u16string output = Wide(path);
    DOCINFOW info{sizeof(DOCINFOW), u"Job", output.c_str(), nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(FilesIn(folder), 0);
    EXPECT_TRUE(DeleteDC(dc));
}

// A PDF much larger than what is written to the spool file at a time (pages
// of pictures that do not compress) arrives whole.
TEST(PrintDeviceContext, ALargePdfArrivesWhole)
{
    const std::string folder = TempFolder();
    const std::string path = folder + "/large.pdf";
    HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Large", nullptr, nullptr, 0};
    const std::u16string output = Wide(path);
    info.lpszOutput = output.c_str();
    ASSERT_GT(StartDocW(dc, &info), 0);
    constexpr int kPages = 4, kSide = 400;
    uint32_t state = 12345;
    for (int i = 0; i < kPages; ++i) {
        ASSERT_GT(StartPage(dc), 0);
        cairo_surface_t* noise = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
        cairo_surface_flush(noise);
        unsigned char* data = cairo_image_surface_get_data(noise);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(noise));
            for (int x = 0; x < kSide; ++x) {
                state = state * 1664525u + 1013904223u;
                row[x] = state >> 8;
            }
        }
        cairo_surface_mark_dirty(noise);
        cairo_t* cr = QelGetDeviceContextCairo(dc);
        cairo_set_source_surface(cr, noise, 100, 100);
        cairo_paint(cr);
        cairo_surface_destroy(noise);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    EXPECT_GT(pdf.size(), size_t(kPages) * kSide * kSide * 3);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
    EXPECT_EQ(PdfPages(path), kPages);
    EXPECT_EQ(FilesIn(folder), 1);
}

// Text stays text, in Latin faces and in the CJK faces (CID-keyed fonts
// subset when the PDF is finished; the sanitizer build's leak check at the
// end of the tests sees nothing lost there).
TEST(PrintDeviceContext, TextDrawnOnThePageStaysTextInThePdf)
{
    struct Case
    {
        const char16_t* family; // null: the generic sans-serif face
        std::u16string words;
        std::string found;
    };
    const Case cases[] = {
        {nullptr, u"Searchable printed words", "Searchable printed words"},
        {u"Noto Sans CJK JP", u"\u672c\u8a9e\u306e\u3053\u3093\u306b\u3061\u306f",
         "\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        const std::string path = TempFolder() + "/text.pdf";
        HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const std::u16string output = Wide(path);
        DOCINFOW info{sizeof(DOCINFOW), u"Text", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        {
            std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromHDC(dc));
            ASSERT_NE(g, nullptr);
            const Qel::Gdiplus::FontFamily family =
                c.family ? Qel::Gdiplus::FontFamily(c.family) : Qel::Gdiplus::FontFamily::GenericSansSerif();
            ASSERT_TRUE(family.IsAvailable());
            const Qel::Gdiplus::Font font(&family, 24.0f);
            const Qel::Gdiplus::SolidBrush black(0xFF000000u);
            EXPECT_EQ(
                g->DrawString(c.words.c_str(), INT(c.words.size()), &font, {100, 100, 0, 0}, nullptr, &black),
                Qel::Gdiplus::Status::Ok);
        }
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_NE(PdfText(path, 1).find(c.found), std::string::npos) << PdfText(path, 1);
    }
}

TEST(PrintDeviceContext, TheAbortProcedureStopsTheDocument)
{
    static int calls;
    calls = 0;
    const std::string path = TempFolder() + "/aborted.pdf";
    HDC dc = CreateDCW(nullptr, kQelPdfPrinterName, nullptr, nullptr);
    SetAbortProc(dc, [](HDC, int) -> BOOL { return ++calls < 3; });
    DOCINFOW info{sizeof(DOCINFOW), u"Job", nullptr, nullptr, 0};
    const std::u16string output = Wide(path);
    info.lpszOutput = output.c_str();
    ASSERT_GT(StartDocW(dc, &info), 0);
    EXPECT_EQ(StartPage(dc), 1);           // call 1
    EXPECT_EQ(EndPage(dc), 1);             // call 2
    EXPECT_EQ(StartPage(dc), SP_APPABORT); // call 3 answers FALSE
    EXPECT_EQ(EndDoc(dc), SP_ERROR);       // the document is gone
    EXPECT_FALSE(FileExists(path));

    // AbortDoc drops a document just the same.
    SetAbortProc(dc, nullptr);
    ASSERT_GT(StartDocW(dc, &info), 0);
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_FALSE(FileExists(path));
    DeleteDC(dc);
}

TEST(PrintDeviceContext, PrintersOfThePrintSystemGetThePdfSpooled)
{
    RecordingPrintSystem system;
    DEVMODEW settings;
    QelInitDevMode(settings, u"Lab");
    settings.dmCopies = 3;
    settings.dmFields |= DM_COPIES;
    HDC dc = CreateDCW(nullptr, u"Lab", nullptr, &settings);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(PrintPagesTo(dc, u"", 2));
    EXPECT_EQ(system.submittedTo, u"Lab");
    EXPECT_EQ(system.submittedTitle, u"Test job");
    EXPECT_EQ(system.submittedCopies, 3);
    EXPECT_EQ(system.submittedPdf.rfind("%PDF-", 0), 0u);

    // A job the print system refuses fails.
    system.accept = false;
    EXPECT_FALSE(PrintPagesTo(dc, u"", 1));
    DeleteDC(dc);
}
