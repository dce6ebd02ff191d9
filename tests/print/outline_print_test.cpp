// The printed outline of a small deck: the texts it takes from the slides'
// placeholders (titles, bodies with their levels, bullets and numbers), and
// the page it draws: every slide's number right-aligned in a column as wide
// as the deck's last number, the slide symbol stretched to the line height
// beside it, and the title and text after the symbol, at the page's origin
// and zoom on a display and at the device factor on a printer.
#include "document/pages/document.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "formats/marker/izorprintproperty.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/resource.h"
#include "print/render/printwhatoutline.h"
#include "shape/core/units.h"
#include "shape/render/renderimpl.h"
#include "shape/style/shapesurface.h"
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"
#include "text/model/doctextconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace PrintTest;

namespace {

std::string Placeholder(int id, const std::string& ph, const std::string& paragraphs)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Shape " + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" y=\"" +
           std::to_string(457200 * id) +
           "\"/><a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
           "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
           paragraphs + "</p:txBody></p:sp>";
}

std::string Paragraph(const std::string& properties, const std::string& text)
{
    return "<a:p>" + properties +
           (text.empty() ? "" : "<a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r>") +
           "<a:endParaRPr lang=\"en-US\"/></a:p>";
}

std::string SlideOf(const std::string& shapes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><p:sld "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
           "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// Twelve slides (the last number has two digits). The first has a title
// and a body of three numbered paragraphs, one without a bullet, one at
// level 2 with a bullet character and an empty one; the second a title
// that shows its prompt and a subtitle; the third a centred title, an
// object placeholder and a text box (not part of the outline). The others
// keep the fixture's "Slide N" titles.
void WriteOutlineDeck(const std::string& path)
{
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(12, 0);
    const std::string number =
        "<a:pPr><a:buFont typeface=\"Arial\"/><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>";
    const std::string first =
        Placeholder(2, "<p:ph type=\"title\"/>", Paragraph("", "Plan")) +
        Placeholder(
            3, "<p:ph type=\"body\" idx=\"1\"/>",
            Paragraph(number, "First") + Paragraph(number, "Second") + Paragraph(number, "Third") +
                Paragraph("<a:pPr><a:buNone/></a:pPr>", "Level zero") +
                Paragraph("<a:pPr lvl=\"2\"><a:buChar char=\"\xE2\x80\xA2\"/></a:pPr>", "Deep point") +
                Paragraph("", ""));
    const std::string second = Placeholder(2, "<p:ph type=\"title\"/>", Paragraph("", "")) +
                               Placeholder(3, "<p:ph type=\"subTitle\" idx=\"1\"/>", Paragraph("", "Sub"));
    const std::string third =
        Placeholder(2, "<p:ph type=\"ctrTitle\"/>", Paragraph("", "Centred title")) +
        Placeholder(3, "<p:ph idx=\"1\"/>", Paragraph("", "Object text")) +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Loose\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
        "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
        Paragraph("", "Loose text") + "</p:txBody></p:sp>";
    for (OOXMLTest::Entry& e : entries) {
        if (e.name == "ppt/slides/slide1.xml") e.data = SlideOf(first);
        if (e.name == "ppt/slides/slide2.xml") e.data = SlideOf(second);
        if (e.name == "ppt/slides/slide3.xml") e.data = SlideOf(third);
    }
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
}

// How many lines each slide of the deck prints: its title and its texts.
constexpr int kSlideLines[] = {7, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};

struct OutlineDeck
{
    OutlineDeck()
    {
        RegisterPresentationElementReaders();
        // The slides' text is read into text objects.
        conversions = !DocTextConversionsRegistered();
        RegisterDocTextConversions();
        const std::string deck = folder.Path() + "/outline.pptx";
        WriteOutlineDeck(deck);
        loaded = ImportPresentationPackage(Wide(deck).c_str(), document.get(), nullptr);
        marker = CZorMarker::Create(document.get()).release();
        marker->AttachDocument(document.get());
    }
    ~OutlineDeck()
    {
        marker->Release();
        if (conversions) UnregisterDocTextConversions();
    }
    OutlineDeck(const OutlineDeck&) = delete;
    OutlineDeck& operator=(const OutlineDeck&) = delete;

    QelTest::TempFolder folder{"outline-print"};
    CZorDocumentPtr document = CreateDocument();
    bool conversions = false;
    bool loaded = false;
    CZorMarker* marker = nullptr;
};

// Points the program's data folder at a folder whose outline symbol is a
// solid green picture of 8 x 6 pixels, while it lives.
struct GreenOutlineSymbol
{
    GreenOutlineSymbol()
    {
        saved = QelPathToAbsolute(std::u16string(u"${SharedData}"));
        const std::string common = folder.Path() + "/Icons/en/Common";
        std::filesystem::create_directories(common);
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_rgb(cr, 0.0, 0.75, 0.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        for (const char* name : {"/OutlineViewCurrent.png", "/OutlineViewCurrent_PM.png"})
            cairo_surface_write_to_png(picture, (common + name).c_str());
        cairo_surface_destroy(picture);
        set = QelSetFolderVariable(u"${SharedData}", QelUtf8ToUtf16(folder.Path()).c_str());
    }
    ~GreenOutlineSymbol() { (void)QelSetFolderVariable(u"${SharedData}", saved.c_str()); }
    GreenOutlineSymbol(const GreenOutlineSymbol&) = delete;
    GreenOutlineSymbol& operator=(const GreenOutlineSymbol&) = delete;

    QelTest::TempFolder folder{"outline-symbol"};
    std::u16string saved;
    BOOL set = FALSE;
};

bool IsGreen(DWORD rgb)
{
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return g > r + 0x40 && g > b + 0x40;
}

bool IsInk(DWORD rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80;
}

struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom inclusive
    bool Empty() const { return right < left; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

// The line height and the width of the deck's last number, measured as the
// outline measures them: its font on a surface of the device context.
void OutlineMeasures(HDC dc, float& lineHeight, float& numberWidth)
{
    QelLoadProgramStringTable();
    CQelStringW face;
    face.LoadShortString(QelGetProgramInstance(), 104);
    auto font = Qel::Shape::Render::CreateFont(face.GetString(), 14.0f, 0);
    Qel::Shape::Render::StringFormat format;
    auto surface = CreateDcSurface(dc, {0.0f, 0.0f}, 1.0f, nullptr, nullptr);
    ASSERT_TRUE(font && surface && surface->GetImpl());
    Qel::Shape::OptRectF space{1, 0, 0, 0, 0}, number{1, 0, 0, 0, 0};
    surface->GetImpl()->MeasureString(u" ", 1, font.get(), {0.0f, 0.0f}, format.GetImpl(), space);
    surface->GetImpl()->MeasureString(u"12", 2, font.get(), {0.0f, 0.0f}, format.GetImpl(), number);
    lineHeight = space.height;
    numberWidth = number.width;
}

} // namespace

TEST(OutlineText, TitlesAndBodiesComeFromTheSlidesPlaceholders)
{
    OutlineDeck deck;
    ASSERT_TRUE(deck.loaded);
    auto outline = CZorPrintWhatOutlineRender::Create(deck.marker->GetPdfProperty());
    ASSERT_TRUE(outline);
    struct Case
    {
        uint32_t slide;
        const char16_t* title;
        std::vector<std::u16string> bodies;
    } cases[] = {
        // Numbers count per level; a level indents by four blanks; every
        // paragraph ends with a carriage return, the empty one too.
        {0, u"Plan", {u"1. First\r2. Second\r3. Third\rLevel zero\r        \u2022 Deep point\r\r"}},
        // A title that shows its prompt gives no text; a subtitle counts as
        // body text.
        {1, u"", {u"Sub\r"}},
        // A centred title and an object placeholder; the text box is not
        // part of the outline.
        {2, u"Centred title", {u"Object text\r"}},
        {5, u"Slide 6", {}},
        // Past the last slide: nothing.
        {12, u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slide);
        EXPECT_EQ(std::u16string(outline->GetOutlineTitle(c.slide).GetString()), c.title);
        std::vector<std::u16string> bodies;
        for (const CQelStringW& text : outline->GetOutlineBodyTexts(c.slide))
            bodies.emplace_back(text.GetString());
        EXPECT_EQ(bodies, c.bodies);
    }
}

TEST(OutlinePage, NumbersSymbolsAndTextsStandInTheirColumns)
{
    GreenOutlineSymbol symbol;
    ASSERT_TRUE(symbol.set);
    OutlineDeck deck;
    ASSERT_TRUE(deck.loaded);
    IZorPrintProperty* settings = deck.marker->GetPdfProperty();
    settings->SetScaleToFitPaper(0);
    std::vector<uint32_t> slides;
    for (uint32_t i = 0; i < 12; ++i)
        slides.push_back(i);

    struct Case
    {
        const char* name;
        int width, height, technology, dpi;
        float printScale;
    } cases[] = {
        // A display: A4 paper, the notes page centred on it (an origin of
        // its own), 96-dpi pixels.
        {"display", 800, 1130, DT_RASDISPLAY, 96, 1.0f},
        {"display at three quarters", 800, 1130, DT_RASDISPLAY, 96, 0.75f},
        // A printer of twice the pixels whose paper is the notes page.
        {"printer", 1440, 1920, DT_RASPRINTER, 192, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDc picture(c.width, c.height, c.technology, c.dpi);
        auto outline = CZorPrintWhatOutlineRender::Create(settings);
        ASSERT_TRUE(outline);
        outline->Paginate(picture.dc, slides);
        ASSERT_EQ(outline->PageCount(), 1u);
        outline->SetPrintScale(c.printScale);
        outline->PrintPage(picture.dc, 0);
        picture.Keep((std::string("outline-columns-") + c.name).c_str());

        // The layout in its own units: 96-dpi pixels on the display, device
        // pixels on the printer; the page's origin and zoom map them.
        const float factor = c.technology == DT_RASDISPLAY ? 1.0f : float(c.dpi) / 96.0f;
        float lineHeight = 0, numberWidth = 0;
        OutlineMeasures(picture.dc, lineHeight, numberWidth);
        ASSERT_GT(lineHeight, 0.0f);
        const Qel::Shape::PointF corner = Qel::Shape::UnitsToPixels({720000.0f, 720000.0f});
        const float ax = corner.x * factor, ay = corner.y * factor;
        const float iconWidth = lineHeight * 8.0f / 6.0f, gap = 3840000.0f / 914400.0f;
        const Qel::Shape::PointF pageOrigin = ComputePageOrigin(picture.dc, *outline, 1.0f);
        const Qel::Shape::PointF origin{pageOrigin.x * factor, pageOrigin.y * factor};
        const float zoom = c.printScale;

        float y = ay;
        for (size_t slide = 0; slide < slides.size(); ++slide) {
            SCOPED_TRACE("slide " + std::to_string(slide + 1));
            const Qel::Shape::OptRect cell =
                Qel::Shape::PixelsToDeviceRect({1, ax + numberWidth, y, iconWidth, lineHeight}, origin, zoom);
            // The symbol fills its cell, stretched.
            Box green;
            for (int py = cell.y - 2; py < cell.y + cell.height + 2; ++py)
                for (int px = cell.x - 2; px < cell.x + cell.width + 2; ++px)
                    if (IsGreen(picture.Pixel(px, py))) green.Add(px, py);
            ASSERT_FALSE(green.Empty());
            EXPECT_NEAR(green.left, cell.x, 1);
            EXPECT_NEAR(green.top, cell.y, 1);
            EXPECT_NEAR(green.right + 1, cell.x + cell.width, 1);
            EXPECT_NEAR(green.bottom + 1, cell.y + cell.height, 1);
            // The number ends before the symbol; the title begins after it
            // and the gap.
            const int textLeft = int(std::lround((ax + numberWidth + iconWidth + gap + origin.x) * zoom));
            Box number, title;
            for (int py = cell.y; py < cell.y + cell.height; ++py)
                for (int px = int(std::floor((ax + origin.x) * zoom)) - 2; px < c.width; ++px)
                    if (IsInk(picture.Pixel(px, py))) (px < cell.x ? number : title).Add(px, py);
            // (Glyphs stand a little inside the boxes the text measures.)
            const float inside = lineHeight * zoom / 3.0f;
            ASSERT_FALSE(number.Empty());
            EXPECT_LT(number.right, cell.x);
            EXPECT_GT(number.right, cell.x - inside);
            // The second slide's title shows its prompt: an empty line.
            EXPECT_EQ(title.Empty(), slide == 1);
            if (!title.Empty()) {
                EXPECT_GE(title.left, textLeft - 1);
                EXPECT_LT(title.left, textLeft + inside);
            }
            y += std::trunc(lineHeight) * float(kSlideLines[slide]) + gap;
        }
    }
}
