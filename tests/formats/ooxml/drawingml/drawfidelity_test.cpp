// Constructs of other programs' decks read from a package through the
// importers and drawn, each checked by pixel probes of the drawn slide: a
// compatibility frame drawn from its legacy VML shape, a shape no loader
// knows left out while the rest of the slide draws, controls drawn from
// their previews, exact line spacing, and vertical text in shapes and table
// cells. QEL_FORMATS_PNG_DIR names a folder the pictures are written to.
#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/fontinfo.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"
#include "shape/table/tableengine.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testengine.h"
#include "tests/platform/gdiplus/metafile_builder.h"
#include "tests/shape/testsupport.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace FormatsTest;

// Tests and helpers in a namespace of the file's own (the tests build as one unit).
namespace drawfidelity {

const char* const kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
const char* const kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

const std::string kTreeHead =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of one colour (its pixels in one stored deflate block).
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string typed = std::string(type, 4) + data;
        return be32(uint32_t(data.size())) + typed + be32(Crc32(typed));
    };
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += std::string{char(r), char(g), char(b)};
    }
    uint32_t a = 1, bsum = 0;
    for (const char ch : raw) {
        a = (a + uint8_t(ch)) % 65521u;
        bsum = (bsum + a) % 65521u;
    }
    const auto n = uint16_t(raw.size());
    const std::string stored =
        std::string{
            '\x78', '\x01', '\x01', char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)} +
        raw + be32((bsum << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(uint32_t(width)) + be32(uint32_t(height)) + std::string("\x08\x02\0\0\0", 5)) +
           chunk("IDAT", stored) + chunk("IEND", "");
}

// A one-slide deck whose slide holds the shape tree's shapes and, after the
// tree, the other children of p:cSld given.
std::vector<Entry> OneSlideDeck(const std::string& shapes, const std::string& afterTree = "")
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 1);
    AddPart(entries, "ppt/slides/slide1.xml", kSlideType,
            std::string(kXmlDecl) + "<p:sld " + kPmlNamespaces + "><p:cSld><p:spTree>" + kTreeHead + shapes +
                "</p:spTree>" + afterTree +
                "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    return entries;
}

// A rectangle without outline, filled with the colour unless it is empty.
std::string Rectangle(int id, long long x, long long y, long long cx, long long cy, const std::string& fill,
                      const std::string& body = "")
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"R" + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + Xfrm(x, y, cx, cy) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
           (fill.empty() ? std::string("<a:noFill/>")
                         : "<a:solidFill><a:srgbClr val=\"" + fill + "\"/></a:solidFill>") +
           "<a:ln><a:noFill/></a:ln></p:spPr>" + body + "</p:sp>";
}

// Black paragraphs of DejaVu Sans.
std::string Paragraphs(const std::vector<std::string>& lines, int size, const std::string& pPr = "")
{
    std::string out;
    for (const std::string& line : lines)
        out += "<a:p>" + pPr + "<a:r><a:rPr lang=\"en-GB\" sz=\"" + std::to_string(size) +
               "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:latin typeface=\"DejaVu Sans\"/>"
               "</a:rPr><a:t>" +
               line + "</a:t></a:r></a:p>";
    return out;
}

class DrawFidelity : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
    void SetUp() override
    {
        RegisterPresentationElementReaders();
        StartTableEngines();
    }

    // The deck opened, its first slide drawn at 96 pixels per inch times
    // the scale.
    SlidePicture Draw(const std::vector<Entry>& entries, const std::string& name, int* forms = nullptr,
                      float scale = 1.0f)
    {
        const std::string path = m_dir.File(name + ".pptx");
        EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
        m_document = CreateDocument();
        if (!ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), m_document.get(), &m_engine)) {
            ADD_FAILURE() << "the deck did not open";
            return {};
        }
        CZorSlidePage& slide = *m_document->GetPresentation()->GetSlides().GetAt(0);
        slide.EnsureLoaded();
        if (forms) *forms = slide.GetContent().GetForms().GetCount();
        SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, scale, {});
        if (picture.Get())
            if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
                picture->GetImpl()->SaveToFile(
                    CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + name + ".png").c_str()),
                    Qel::Shape::kImagePng, 96.0f);
        return picture;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    CZorDocumentPtr m_document = CreateDocument();
};

uint32_t Pixel(const SlidePicture& picture, int x, int y)
{
    return ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu;
}

bool Dark(const SlidePicture& picture, int x, int y)
{
    const uint32_t c = Pixel(picture, x, y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96;
}

// The box of dark pixels within a rectangle; right < left when there is none.
struct InkBox
{
    int left = 100000, top = 100000, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

InkBox InkIn(const SlidePicture& picture, int left, int top, int right, int bottom)
{
    InkBox box;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Dark(picture, x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The first rows of the runs of rows holding ink, top to bottom.
std::vector<int> InkRowRuns(const SlidePicture& picture, int left, int top, int right, int bottom)
{
    std::vector<int> runs;
    bool inRun = false;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = Dark(picture, x, y);
        if (ink && !inRun) runs.push_back(y);
        inRun = ink;
    }
    return runs;
}

// A slide of an old program's deck: an organisation chart kept only as a
// VML shape behind a compatibility frame, a frame of a kind no loader knows,
// a blue rectangle and a control whose preview is a picture of the legacy
// drawing. The chart draws as its picture in the frame's place, the unknown
// frame is left out while the slide keeps its other shapes, and the
// control's preview draws where its VML shape stands.
TEST_F(DrawFidelity, CompatibilityFramesAndControlsDrawTheirLegacyPictures)
{
    const std::string compatibility =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Organization Chart 4\"/>"
        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"914400\"/>"
        "<a:ext cx=\"1828800\" cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\"><com:legacyDrawing "
        "xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\" "
        "spid=\"_x0000_s1026\"/></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string unknown =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Mystery 6\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"3657600\"/><a:ext cx=\"1828800\" "
        "cy=\"914400\"/></p:xfrm><a:graphic><a:graphicData uri=\"urn:example:unknown\"><x:thing "
        "xmlns:x=\"urn:example:unknown\"/></a:graphicData></a:graphic></p:graphicFrame>";
    const std::string controls = "<p:controls><p:control spid=\"_x0000_s1027\" name=\"CommandButton1\" "
                                 "r:id=\"rId8\" imgW=\"1828800\" imgH=\"457200\"/></p:controls>";
    std::vector<Entry> entries = OneSlideDeck(
        compatibility + unknown + Rectangle(2, 4572000, 914400, 1828800, 914400, "0000FF"), controls);
    AddPart(
        entries, "ppt/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
        "<v:shape id=\"_x0000_s1026\" o:spid=\"_x0000_s1026\" type=\"#_x0000_t75\" "
        "style=\"position:absolute;left:72pt;top:72pt;width:144pt;height:72pt\"><v:imagedata "
        "o:relid=\"rId1\" o:title=\"\"/></v:shape>"
        "<v:shape id=\"_x0000_s1027\" o:spid=\"_x0000_s1027\" type=\"#_x0000_t201\" "
        "style=\"position:absolute;left:360pt;top:288pt;width:144pt;height:36pt\"><v:imagedata "
        "o:relid=\"rId2\" o:title=\"\"/></v:shape></xml>");
    AddPart(entries, "ppt/media/image1.png", "image/png", SolidPng(8, 4, 0x00, 0xA0, 0x00));
    AddPart(entries, "ppt/media/image2.png", "image/png", SolidPng(8, 2, 0xC8, 0x00, 0x00));
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId7", std::string(kRelations) + "vmlDrawing",
                    "../drawings/vmlDrawing1.vml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId8", std::string(kRelations) + "control",
                    "../activeX/activeX1.xml");
    AddRelationship(entries, "ppt/drawings/vmlDrawing1.vml", "rId1", std::string(kRelations) + "image",
                    "../media/image1.png");
    AddRelationship(entries, "ppt/drawings/vmlDrawing1.vml", "rId2", std::string(kRelations) + "image",
                    "../media/image2.png");

    int forms = 0;
    const SlidePicture picture = Draw(entries, "compatibility_frames", &forms);
    ASSERT_NE(picture.Get(), nullptr);
    EXPECT_EQ(forms, 3) << "the chart, the rectangle and the control; the unknown frame is left out";
    // The chart's picture fills its frame (96, 96) to (288, 192).
    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 192, 144), 0x00A000u, 24))
        << std::hex << Pixel(picture, 192, 144);
    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 100, 100), 0x00A000u, 24));
    EXPECT_EQ(Pixel(picture, 192, 200), 0xFFFFFFu);
    // The rectangle after the unknown frame still draws.
    EXPECT_EQ(Pixel(picture, 576, 144), 0x0000FFu);
    // Nothing where the unknown frame stood.
    EXPECT_EQ(Pixel(picture, 192, 432), 0xFFFFFFu);
    // The control's preview at (480, 384) to (672, 432).
    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 576, 408), 0xC80000u, 24))
        << std::hex << Pixel(picture, 576, 408);
    EXPECT_EQ(Pixel(picture, 576, 440), 0xFFFFFFu);
}

// Exact line spacing sets the pitch from one baseline to the next whatever
// the font's size; a percentage multiplies the single pitch; the autofit's
// reduction takes its share off either.
TEST_F(DrawFidelity, LineSpacingInPointsAndPercentages)
{
    struct Case
    {
        const char* name;
        const char* lnSpc;
        const char* autofit;
        float pitch; // pixels; 0: twice the single pitch
    };
    const Case cases[] = {
        {"spacing_20pt", "<a:spcPts val=\"2000\"/>", "", 20.0f * 96.0f / 72.0f},
        {"spacing_30pt", "<a:spcPts val=\"3000\"/>", "", 30.0f * 96.0f / 72.0f},
        {"spacing_60pt", "<a:spcPts val=\"6000\"/>", "", 60.0f * 96.0f / 72.0f},
        {"spacing_60pt_reduced", "<a:spcPts val=\"6000\"/>", "<a:normAutofit lnSpcReduction=\"20000\"/>",
         48.0f * 96.0f / 72.0f},
        {"spacing_double", "<a:spcPct val=\"200000\"/>", "", 0.0f},
    };
    float single = 0;
    {
        const SlidePicture picture =
            Draw(OneSlideDeck(Rectangle(2, 914400, 914400, 5486400, 4572000, "",
                                        "<p:txBody><a:bodyPr wrap=\"none\"/><a:lstStyle/>" +
                                            Paragraphs({"Hxxx", "Hxxx", "Hxxx"}, 1200) + "</p:txBody>")),
                 "spacing_single");
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<int> runs = InkRowRuns(picture, 96, 96, 672, 576);
        ASSERT_EQ(runs.size(), 3u);
        single = float(runs[2] - runs[0]) / 2.0f;
        EXPECT_GT(single, 14.0f);
        EXPECT_LT(single, 24.0f);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<p:txBody><a:bodyPr wrap=\"none\">" + std::string(c.autofit) + "</a:bodyPr><a:lstStyle/>" +
            Paragraphs({"Hxxx", "Hxxx", "Hxxx"}, 1200,
                       std::string("<a:pPr><a:lnSpc>") + c.lnSpc + "</a:lnSpc></a:pPr>") +
            "</p:txBody>";
        const SlidePicture picture =
            Draw(OneSlideDeck(Rectangle(2, 914400, 914400, 5486400, 4572000, "", body)), c.name);
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<int> runs = InkRowRuns(picture, 96, 96, 672, 576);
        ASSERT_EQ(runs.size(), 3u);
        const float expected = c.pitch > 0 ? c.pitch : 2.0f * single;
        EXPECT_NEAR(float(runs[1] - runs[0]), expected, 2.0f);
        EXPECT_NEAR(float(runs[2] - runs[1]), expected, 2.0f);
    }
}

// A slanted "ff" of 96-point letters, whose last stroke's ink reaches
// right of where the letters end, set at the right of a box: the ink that
// reaches past the text's rectangle is cut off at the box's right edge, on
// the slide as the text is drawn there, at any scale the slide is drawn at.
// Set at the left of a box of the same width, the same letters draw whole.
TEST_F(DrawFidelity, TextIsCutAtItsRectangle)
{
    const auto box = [](int id, long long y, const char* align) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"Box\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" +
               Xfrm(914400, y, 2743200, 1828800) +
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
               "wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" anchor=\"t\"/><a:lstStyle/>"
               "<a:p><a:pPr algn=\"" +
               align +
               "\"/><a:r><a:rPr lang=\"en-GB\" sz=\"9600\" i=\"1\"><a:solidFill><a:srgbClr "
               "val=\"000000\"/></a:solidFill><a:latin typeface=\"DejaVu Sans\"/></a:rPr><a:t>ff</a:t></a:r>"
               "</a:p></p:txBody></p:sp>";
    };
    // The boxes at scale 1: (96, 96) to (384, 288) and (96, 384) to
    // (384, 576).
    const auto deck = OneSlideDeck(box(2, 914400, "r") + box(3, 3657600, "l"));
    for (const float scale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        const auto at = [scale](int v) { return int(float(v) * scale); };
        const SlidePicture picture = Draw(deck, "text_cut", nullptr, scale);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox cut = InkIn(picture, 0, 0, at(960), at(340));
        const InkBox whole = InkIn(picture, 0, at(340), at(960), at(720));
        ASSERT_GT(whole.Width(), at(20));
        ASSERT_GT(cut.Width(), at(20));
        EXPECT_NEAR(cut.Height(), whole.Height(), 1);
        EXPECT_GE(cut.right, at(384) - 4);
        EXPECT_LE(cut.right, at(384) - 1);
        EXPECT_LT(cut.Width(), whole.Width());
    }
}

// "WWWWoooo" in a tall box of the vertical kind: capitals at the text's
// start, small letters at its end.
const char* const kVerticalWord = "WWWWoooo";

// A table of one cell of the vertical kind, 1 inch wide and 3 inches high.
std::string VerticalCellTable(const char* vert)
{
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" name=\"Table 2\"/><p:cNvGraphicFramePr/>"
           "<p:nvPr/></p:nvGraphicFramePr>" +
           std::string("<p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"2743200\"/>"
                       "</p:xfrm><a:graphic><a:graphicData "
                       "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
                       "<a:tblGrid><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"2743200\"><a:tc><a:txBody>"
                       "<a:bodyPr/><a:lstStyle/>") +
           Paragraphs({kVerticalWord}, 2000) + "</a:txBody><a:tcPr vert=\"" + vert +
           "\" anchor=\"ctr\"/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// Vertical text in a shape and in a table cell: lines run top to bottom, so
// a word too long for the narrow box's width stays whole in a tall band.
// Text turned a quarter to the right (vert, eaVert and the other top-down
// kinds) starts at the top; text turned a quarter to the left (vert270)
// starts at the bottom.
TEST_F(DrawFidelity, VerticalTextInShapesAndTableCells)
{
    struct Case
    {
        const char* vert;
        bool cell;
        bool startsAtTop;
    };
    const Case cases[] = {
        {"vert", false, true},          {"vert270", false, false}, {"eaVert", false, true},
        {"mongolianVert", false, true}, {"vert", true, true},      {"vert270", true, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("vertical_") + (c.cell ? "cell_" : "shape_") + c.vert;
        SCOPED_TRACE(name);
        const std::string shape = c.cell ? VerticalCellTable(c.vert)
                                         : Rectangle(2, 914400, 914400, 914400, 2743200, "",
                                                     "<p:txBody><a:bodyPr vert=\"" + std::string(c.vert) +
                                                         "\" anchor=\"ctr\"/><a:lstStyle/>" +
                                                         Paragraphs({kVerticalWord}, 2000) + "</p:txBody>");
        const SlidePicture picture = Draw(OneSlideDeck(shape), name);
        ASSERT_NE(picture.Get(), nullptr);
        // The box covers (96, 96) to (192, 384); the ink is looked for inside
        // a cell's borders.
        const InkBox ink = InkIn(picture, 99, 99, 190, 381);
        ASSERT_GE(ink.right, ink.left);
        EXPECT_GT(ink.Height(), 3 * ink.Width())
            << ink.left << "," << ink.top << " " << ink.right << "," << ink.bottom;
        // The capitals' quarter stands wider than the small letters'.
        const int quarter = ink.Height() / 4;
        const InkBox upper = InkIn(picture, 99, ink.top, 190, ink.top + quarter);
        const InkBox lower = InkIn(picture, 99, ink.bottom + 1 - quarter, 190, ink.bottom + 1);
        if (c.startsAtTop)
            EXPECT_GT(upper.Width(), lower.Width() + 2);
        else
            EXPECT_GT(lower.Width(), upper.Width() + 2);
    }
}

// A picture that is an enhanced metafile drawn wholly at negative device
// coordinates (a mapping of 1824 x 654 logical units onto 608 x 218 device
// pixels, bounds at negative y, a filled path of Beziers, two polygons in
// one record, an extended pen) draws its figures on the slide.
TEST_F(DrawFidelity, AMetafileDrawnAtNegativeDeviceCoordinatesShowsOnTheSlide)
{
    using Qel::Gdiplus::Test::Bytes;
    using Qel::Gdiplus::Test::Emf;
    // Record types and colour references (blue and red as 0x00BBGGRR).
    enum : uint32_t
    {
        kSetWindowExt = 9,
        kSetViewportExt = 11,
        kSetMapMode = 17,
        kMoveTo = 27,
        kSelectObject = 37,
        kCreateBrush = 39,
        kBeginPath = 59,
        kEndPath = 60,
        kCloseFigure = 61,
        kFillPath = 62,
        kPolyBezierTo16 = 88,
        kPolyPolygon16 = 91,
        kExtCreatePen = 95,
    };
    Emf e(608, 218);
    e.bounds(20, -207, 593, -13);
    e.rec(kSetMapMode, {8}).rec(kSetWindowExt, {1824, 654}).rec(kSetViewportExt, {608, 218});
    e.rec(kExtCreatePen,
          Bytes().words({1, 0, 0, 0, 0}).u32(0x10000).u32(6).u32(0).i32(0x000080).u32(0).u32(0));
    e.rec(kSelectObject, {1});
    e.rec(kCreateBrush, {2, 0, 0xFF0000, 0}).rec(kSelectObject, {2});
    e.rec(kBeginPath).rec(kMoveTo, {60, -330});
    Bytes curve;
    curve.words({0, 0, 0, 0}).u32(6);
    for (const int v : {60, -620, 900, -620, 900, -330, 900, -40, 60, -40, 60, -330})
        curve.i16(v);
    e.rec(kPolyBezierTo16, curve);
    e.rec(kCloseFigure).rec(kEndPath).rec(kFillPath, {0, 0, 0, 0});
    e.rec(kCreateBrush, {3, 0, 0x0000FF, 0}).rec(kSelectObject, {3});
    Bytes polygons;
    polygons.words({0, 0, 0, 0}).u32(2).u32(8).u32(4).u32(4);
    for (const int v :
         {1000, -600, 1360, -600, 1360, -60, 1000, -60, 1420, -600, 1780, -600, 1780, -60, 1420, -60})
        polygons.i16(v);
    e.rec(kPolyPolygon16, polygons);
    const std::vector<uint8_t> emf = e.bytes();

    std::vector<Entry> entries = OneSlideDeck(
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Logo\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
        "<a:blip r:embed=\"rId5\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off "
        "x=\"914400\" y=\"914400\"/><a:ext cx=\"5467350\" cy=\"1857375\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
    AddPart(entries, "ppt/media/image1.emf", "image/x-emf", std::string(emf.begin(), emf.end()));
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId5", std::string(kRelations) + "image",
                    "../media/image1.emf");
    const SlidePicture picture = Draw(entries, "negative_metafile");
    ASSERT_NE(picture.Get(), nullptr);
    // The picture covers (96, 96) to (670, 291): its bounds at their own size.
    const auto near = [&](int x, int y, uint32_t rgb) {
        return ShapeTest::Near(0xFF000000u | Pixel(picture, x, y), 0xFF000000u | rgb, 0x40);
    };
    EXPECT_TRUE(near(96 + 140, 96 + 97, 0x0000FF)) << std::hex << Pixel(picture, 236, 193);
    EXPECT_TRUE(near(96 + 373, 96 + 97, 0xFF0000)) << std::hex << Pixel(picture, 469, 193);
    EXPECT_TRUE(near(96 + 513, 96 + 97, 0xFF0000)) << std::hex << Pixel(picture, 609, 193);
    EXPECT_TRUE(near(96 + 443, 96 + 97, 0xFFFFFF)) << std::hex << Pixel(picture, 539, 193);
}

// Text without a fill of its own but with a line of its own draws hollow:
// the glyphs' outlines in the line's colour, their insides left as they
// were, also when the text casts a shadow (the shadow of its outline, not of
// filled glyphs); without the line it draws nothing.
TEST_F(DrawFidelity, HollowOutlinedText)
{
    const auto word = [](const std::string& properties) {
        return Rectangle(2, 914400, 914400, 6400800, 1371600, "",
                         "<p:txBody><a:bodyPr wrap=\"none\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" "
                         "sz=\"6000\" b=\"1\">" +
                             properties +
                             "<a:latin typeface=\"DejaVu Sans\"/></a:rPr><a:t>Hollow</a:t></a:r></a:p>"
                             "</p:txBody>");
    };
    const std::string outline =
        "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill></a:ln><a:noFill/>";
    const std::string shadow = "<a:effectLst><a:outerShdw blurRad=\"38100\" dist=\"38100\" dir=\"2700000\" "
                               "algn=\"tl\"><a:srgbClr val=\"000000\"><a:alpha val=\"43137\"/></a:srgbClr>"
                               "</a:outerShdw></a:effectLst>";
    for (const bool shadowed : {false, true}) {
        const std::string name = shadowed ? "hollow_text_shadowed" : "hollow_text";
        SCOPED_TRACE(name);
        const SlidePicture hollow = Draw(OneSlideDeck(word(outline + (shadowed ? shadow : ""))), name);
        ASSERT_NE(hollow.Get(), nullptr);
        const auto red = [&](int x, int y) {
            return ShapeTest::Near(0xFF000000u | Pixel(hollow, x, y), 0xFFC00000u, 0x50);
        };
        // The row through the upper part of the capital: every stem crossed
        // shows its two edges with the unfilled inside between them.
        const std::vector<int> rows = InkRowRuns(hollow, 96, 96, 768, 288);
        ASSERT_FALSE(rows.empty());
        int bestRuns = 0;
        for (int y = rows[0] + 8; y < rows[0] + 30; ++y) {
            int runs = 0;
            bool inRun = false;
            for (int x = 96; x < 768; ++x) {
                const bool on = red(x, y);
                if (on && !inRun) ++runs;
                inRun = on;
            }
            bestRuns = std::max(bestRuns, runs);
        }
        // "H", "l", "l" give two stems each, "o", "o" two walls each, "w" its
        // strokes: filled, about nine runs; outlined, twice as many.
        EXPECT_GE(bestRuns, 16);
        // No fill in the text's default black, and no glyphs filled in a
        // shadow's grey: the grey of a shadow of the outline stays within a
        // few pixels of the outline, where filled glyphs' grey reaches into
        // the insides of the stems.
        int black = 0, farGrey = 0;
        for (int y = 96; y < 288; ++y)
            for (int x = 96; x < 768; ++x) {
                const uint32_t c = Pixel(hollow, x, y);
                black += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
                if (c == 0xFFFFFFu || !ShapeTest::Near(0xFF000000u | c, 0xFFC0C0C0u, 0x28)) continue;
                bool nearOutline = false;
                for (int dy = -5; dy <= 5 && !nearOutline; ++dy)
                    for (int dx = -5; dx <= 5 && !nearOutline; ++dx)
                        nearOutline = red(x + dx, y + dy);
                farGrey += !nearOutline;
            }
        EXPECT_EQ(black, 0);
        EXPECT_LT(farGrey, 20);
    }

    // Vertical text outlines its glyphs where they stand in the vertical
    // line: a column across the turned stems shows both edges of each.
    const SlidePicture standing = Draw(
        OneSlideDeck(Rectangle(
            2, 914400, 914400, 1371600, 5029200, "",
            "<p:txBody><a:bodyPr vert=\"vert\" wrap=\"none\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" "
            "sz=\"6000\" b=\"1\"><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>"
            "</a:ln><a:noFill/><a:latin typeface=\"DejaVu Sans\"/></a:rPr><a:t>Hollow</a:t></a:r></a:p>"
            "</p:txBody>")),
        "hollow_vertical_text");
    ASSERT_NE(standing.Get(), nullptr);
    int columnRuns = 0, standingRed = 0, standingBlack = 0;
    for (int x = 96; x < 240; ++x) {
        int runs = 0;
        bool inRun = false;
        for (int y = 96; y < 624; ++y) {
            const uint32_t c = Pixel(standing, x, y);
            const bool on = ShapeTest::Near(0xFF000000u | c, 0xFFC00000u, 0x50);
            standingRed += on;
            standingBlack += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
            if (on && !inRun) ++runs;
            inRun = on;
        }
        columnRuns = std::max(columnRuns, runs);
    }
    EXPECT_GT(standingRed, 200);
    EXPECT_EQ(standingBlack, 0);
    EXPECT_GE(columnRuns, 16);

    const SlidePicture invisible = Draw(OneSlideDeck(word("<a:noFill/>")), "unfilled_text");
    ASSERT_NE(invisible.Get(), nullptr);
    int drawn = 0;
    for (int y = 96; y < 288; ++y)
        for (int x = 96; x < 768; ++x)
            drawn += Pixel(invisible, x, y) != 0xFFFFFFu;
    EXPECT_EQ(drawn, 0);
}

// The centre of the ink within a rectangle (x, y); (-1, -1) without ink.
std::pair<float, float> InkCentre(const SlidePicture& picture, int left, int top, int right, int bottom)
{
    const InkBox ink = InkIn(picture, left, top, right, bottom);
    if (ink.right < ink.left) return {-1.0f, -1.0f};
    return {float(ink.left + ink.right) / 2.0f, float(ink.top + ink.bottom) / 2.0f};
}

// A text box of a group whose child coordinates are scaled and moved
// (grpSpPr's chOff and chExt against its off and ext) holds its centred
// text in the middle of the box as placed on the page, as the same box does
// at the top level: the box's text rectangle is of its placed size.
TEST_F(DrawFidelity, TextOfABoxInAScaledGroupStaysInItsBox)
{
    // The box on the page: (192, 192) to (576, 384) pixels, 4 by 2 inches
    // at 2 by 2 inches; its text "H" centred both ways.
    const long long x = 1828800, y = 1828800, cx = 3657600, cy = 1828800;
    const auto box = [](long long bx, long long by, long long bcx, long long bcy) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Box\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
               "<p:spPr>" +
               Xfrm(bx, by, bcx, bcy) +
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
               "wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" anchor=\"ctr\"/><a:lstStyle/>" +
               Paragraphs({"H"}, 2400, "<a:pPr algn=\"ctr\"/>") + "</p:txBody></p:sp>";
    };
    struct Case
    {
        const char* name;
        double scale; // child units per page unit
        long long chX, chY;
    };
    const Case cases[] = {
        {"group_top_level", 0, 0, 0},
        {"group_scaled_down", 2.0, 0, 0},
        {"group_scaled_down_moved", 2.0, 5000000, 3000000},
        {"group_scaled_up_moved", 0.5, 1000000, 2000000},
        {"group_stretched", 3.0, 914400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shapes;
        if (c.scale == 0) {
            shapes = box(x, y, cx, cy);
        } else {
            const auto ch = [&](long long v) { return (long long)(double(v) * c.scale); };
            shapes = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"2\" name=\"Group\"/><p:cNvGrpSpPr/><p:nvPr/>"
                     "</p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"" +
                     std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
                     std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><a:chOff x=\"" +
                     std::to_string(c.chX) + "\" y=\"" + std::to_string(c.chY) + "\"/><a:chExt cx=\"" +
                     std::to_string(ch(cx)) + "\" cy=\"" + std::to_string(ch(cy)) +
                     "\"/></a:xfrm></p:grpSpPr>" + box(c.chX, c.chY, ch(cx), ch(cy)) + "</p:grpSp>";
        }
        const SlidePicture picture = Draw(OneSlideDeck(shapes), c.name);
        ASSERT_NE(picture.Get(), nullptr);
        const auto [cxInk, cyInk] = InkCentre(picture, 0, 0, 960, 720);
        EXPECT_NEAR(cxInk, 384.0f, 4.0f);
        EXPECT_NEAR(cyInk, 288.0f, 4.0f);
    }
}

// A control whose spid is a bare shape number ("2053") finds its shape in a
// legacy drawing that names it "_x0000_s2053", in a drawing whose shapes sit
// in the conditional sections older writers put in ("<![if gte mso 9]>" ...
// "<![endif]>"): the preview draws in the shape's place.
TEST_F(DrawFidelity, ControlPreviewsFromConditionalDrawingsByShapeNumber)
{
    const std::string controls = "<p:controls><p:control spid=\"2053\" name=\"CheckBox1\" r:id=\"rId8\" "
                                 "imgW=\"1828800\" imgH=\"457200\"/></p:controls>";
    std::vector<Entry> entries =
        OneSlideDeck(Rectangle(2, 914400, 914400, 914400, 914400, "0000FF"), controls);
    AddPart(
        entries, "ppt/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<![if gte mso 9]><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"2\"/></o:shapelayout>"
        "<![endif]>\r\n<v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" "
        "path=\"m,l,21600r21600,l21600,xe\"><v:path shadowok=\"f\" o:extrusionok=\"f\" "
        "strokeok=\"f\" fillok=\"f\" o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/>"
        "</v:shapetype><v:shape id=\"_x0000_s2053\" o:spid=\"_x0000_s2053\" type=\"#_x0000_t201\" "
        "style=\"position:absolute;left:360pt;top:288pt;width:144pt;height:36pt\" filled=\"f\" "
        "stroked=\"f\"><![if gte mso 9]><v:imagedata o:relid=\"rId2\" o:title=\"\"/><![endif]>"
        "</v:shape></xml>");
    AddPart(entries, "ppt/media/image2.png", "image/png", SolidPng(8, 2, 0xC8, 0x00, 0x00));
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId7", std::string(kRelations) + "vmlDrawing",
                    "../drawings/vmlDrawing1.vml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId8", std::string(kRelations) + "control",
                    "../activeX/activeX1.xml");
    AddRelationship(entries, "ppt/drawings/vmlDrawing1.vml", "rId2", std::string(kRelations) + "image",
                    "../media/image2.png");
    int forms = 0;
    const SlidePicture picture = Draw(entries, "control_conditional_drawing", &forms);
    ASSERT_NE(picture.Get(), nullptr);
    EXPECT_EQ(forms, 2) << "the rectangle and the control";
    EXPECT_EQ(Pixel(picture, 144, 144), 0x0000FFu);
    // The preview at (480, 384) to (672, 432).
    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 576, 408), 0xC80000u, 24))
        << std::hex << Pixel(picture, 576, 408);
    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 484, 388), 0xC80000u, 24))
        << std::hex << Pixel(picture, 484, 388);
    EXPECT_EQ(Pixel(picture, 576, 440), 0xFFFFFFu);
}

// Word art of the plain warp (textPlain) is stretched to fill its box, its
// large letters neither running off the page nor leaving the box; without
// the warp the same text keeps its size.
TEST_F(DrawFidelity, PlainWarpedTextFillsItsBox)
{
    // The box: (96, 192) to (672, 384) pixels, 6 by 2 inches, no insets.
    const auto art = [](const char* warp) {
        return Rectangle(2, 914400, 1828800, 5486400, 1828800, "",
                         std::string("<p:txBody><a:bodyPr wrap=\"none\" lIns=\"0\" tIns=\"0\" rIns=\"0\" "
                                     "bIns=\"0\" anchor=\"ctr\">") +
                             warp + "</a:bodyPr><a:lstStyle/>" +
                             Paragraphs({"HHH"}, 20000, "<a:pPr algn=\"ctr\"/>") + "</p:txBody>");
    };
    const SlidePicture plain =
        Draw(OneSlideDeck(art("<a:prstTxWarp prst=\"textPlain\"><a:avLst/></a:prstTxWarp>")), "warp_plain");
    ASSERT_NE(plain.Get(), nullptr);
    const InkBox inside = InkIn(plain, 96, 192, 673, 385);
    const InkBox whole = InkIn(plain, 0, 0, 960, 720);
    ASSERT_GE(inside.right, inside.left);
    // All the ink is in the box, and the letters reach across most of it.
    EXPECT_EQ(whole.left, inside.left);
    EXPECT_EQ(whole.right, inside.right);
    EXPECT_EQ(whole.top, inside.top);
    EXPECT_EQ(whole.bottom, inside.bottom);
    EXPECT_GT(inside.Width(), 576 * 8 / 10);
    EXPECT_GT(inside.Height(), 192 * 6 / 10);

    // Without a warp the 200-point letters stand taller than the box.
    const SlidePicture unwarped = Draw(OneSlideDeck(art("")), "warp_none");
    ASSERT_NE(unwarped.Get(), nullptr);
    EXPECT_GT(InkIn(unwarped, 0, 0, 960, 720).Height(), 192);
}

// An organisation chart an older program kept only as a VML group behind a
// compatibility frame (in a markup-compatibility block that asks for VML),
// with no picture of it: the group draws in the frame's place, its
// coordinate space mapped onto the frame, its boxes filled and outlined,
// their text in its colours and the line between them.
TEST_F(DrawFidelity, AVmlOrganisationChartBehindACompatibilityFrameDraws)
{
    const std::string frame =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "Requires=\"v\"><p:graphicFrame><p:nvGraphicFramePr>"
        "<p:cNvPr id=\"5\" name=\"Organization Chart "
        "4\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>"
        "<p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"7315200\" cy=\"3657600\"/></p:xfrm><a:graphic>"
        "<a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\"><com:legacyDrawing "
        "xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\" spid=\"_x0000_s1026\"/>"
        "</a:graphicData></a:graphic></p:graphicFrame></mc:Choice><mc:Fallback/></mc:AlternateContent>";
    std::vector<Entry> entries = OneSlideDeck(frame);
    AddPart(
        entries, "ppt/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
        "<v:group id=\"_x0000_s1026\" o:spid=\"_x0000_s1026\" style=\"position:absolute;left:72pt;top:72pt;"
        "width:576pt;height:288pt\" coordsize=\"4000,2000\" coordorigin=\"0,0\">"
        "<o:lock v:ext=\"edit\" aspectratio=\"t\"/>"
        "<v:shapetype id=\"_x0000_t32\" coordsize=\"21600,21600\" o:spt=\"32\" o:oned=\"t\" "
        "path=\"m,l21600,21600e\" filled=\"f\"/>"
        "<v:line id=\"_x0000_s1030\" style=\"position:absolute\" from=\"2000,500\" to=\"2000,1200\" "
        "strokecolor=\"red\" strokeweight=\"3pt\"/>"
        "<v:shapetype id=\"_x0000_t34\" coordsize=\"21600,21600\" o:spt=\"34\" o:oned=\"t\" adj=\"10800\" "
        "path=\"m,l@0,0@0,21600,21600,21600e\" filled=\"f\"/>"
        "<v:shape id=\"_x0000_s1031\" type=\"#_x0000_t34\" style=\"position:absolute;left:750;top:500;"
        "width:1250;height:700\" o:connectortype=\"elbow\" adj=\"10800\" strokecolor=\"#ff00ff\" "
        "strokeweight=\"3pt\"/>"
        "<v:roundrect id=\"_x0000_s1027\" style=\"position:absolute;left:1500;top:0;width:1000;height:500;"
        "v-text-anchor:middle\" arcsize=\"10923f\" fillcolor=\"#0000ff\" strokecolor=\"white\">"
        "<v:textbox inset=\"0,0,0,0\"><div style=\"text-align:center\"><font face=\"DejaVu Sans\" "
        "size=\"4\" color=\"white\">BOSS</font></div></v:textbox></v:roundrect>"
        "<v:rect id=\"_x0000_s1028\" style=\"position:absolute;left:250;top:1200;width:1000;height:500;"
        "v-text-anchor:middle\" fillcolor=\"#00a000\"><v:textbox inset=\"0,0,0,0\"><div "
        "style=\"text-align:center\"><span style=\"font-size:14pt;color:black;font-family:'DejaVu Sans'\">"
        "STAFF</span></div></v:textbox></v:rect>"
        "<v:rect id=\"_x0000_s1029\" style=\"position:absolute;left:2750;top:1200;width:1000;height:500\" "
        "fillcolor=\"#00a000\" stroked=\"f\"/></v:group></xml>");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId7", std::string(kRelations) + "vmlDrawing",
                    "../drawings/vmlDrawing1.vml");
    int forms = 0;
    const SlidePicture picture = Draw(entries, "vml_organisation_chart", &forms);
    ASSERT_NE(picture.Get(), nullptr);
    EXPECT_EQ(forms, 1) << "the chart, one group";
    // The frame covers (96, 96) to (864, 480): 0.192 pixels a unit.
    const auto near = [&](int x, int y, uint32_t rgb) {
        return ShapeTest::Near(0xFF000000u | Pixel(picture, x, y), 0xFF000000u | rgb, 0x30);
    };
    EXPECT_TRUE(near(400, 110, 0x0000FF)) << std::hex << Pixel(picture, 400, 110);
    EXPECT_TRUE(near(160, 340, 0x00A000)) << std::hex << Pixel(picture, 160, 340);
    EXPECT_TRUE(near(800, 410, 0x00A000)) << std::hex << Pixel(picture, 800, 410);
    EXPECT_TRUE(near(480, 260, 0xFF0000)) << std::hex << Pixel(picture, 480, 260);
    // The elbow connector: across at the top, down its middle, across at
    // the bottom.
    EXPECT_TRUE(near(300, 192, 0xFF00FF)) << std::hex << Pixel(picture, 300, 192);
    EXPECT_TRUE(near(360, 259, 0xFF00FF)) << std::hex << Pixel(picture, 360, 259);
    EXPECT_TRUE(near(420, 326, 0xFF00FF)) << std::hex << Pixel(picture, 420, 326);
    EXPECT_EQ(Pixel(picture, 300, 259), 0xFFFFFFu);
    // Outside the boxes and the line the page stays white.
    EXPECT_EQ(Pixel(picture, 240, 144), 0xFFFFFFu);
    EXPECT_EQ(Pixel(picture, 620, 374), 0xFFFFFFu);
    // White text on the blue box, black text on the green one, each about
    // the middle of its box.
    int white = 0;
    for (int y = 100; y < 188; ++y)
        for (int x = 392; x < 568; ++x)
            white += near(x, y, 0xFFFFFF);
    EXPECT_GT(white, 60);
    const InkBox staff = InkIn(picture, 150, 332, 330, 418);
    ASSERT_GE(staff.right, staff.left);
    EXPECT_NEAR(float(staff.left + staff.right) / 2.0f, 240.0f, 6.0f);
    EXPECT_NEAR(float(staff.top + staff.bottom) / 2.0f, 374.0f, 6.0f);
}

// The elbow connectors of a VML organisation chart bend where their bend
// value says, however the chart turned and mirrored them: from each of the
// staff on either side up to the boss's box, both connectors turned a
// quarter to the left and the right one mirrored (VML mirrors the turned
// shape), both bend two thirds of the way up.
TEST_F(DrawFidelity, VmlElbowConnectorsBendAtTheirBendValueTurnedOrMirrored)
{
    const std::string frame =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:v=\"urn:schemas-microsoft-com:vml\" Requires=\"v\"><p:graphicFrame>"
        "<p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Organization Chart 4\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"7315200\" "
        "cy=\"3657600\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\"><com:legacyDrawing "
        "xmlns:com=\"http://schemas.openxmlformats.org/drawingml/2006/compatibility\" spid=\"_x0000_s1026\"/>"
        "</a:graphicData></a:graphic></p:graphicFrame></mc:Choice><mc:Fallback/></mc:AlternateContent>";
    // Each connector runs between (2000, 500) and a child's top at y 1200;
    // its unturned box is 700 by 1250 units about the centre of that span.
    const auto connector = [](int id, int left, const char* turn) {
        return "<v:shape id=\"_x0000_s" + std::to_string(id) +
               "\" type=\"#_x0000_t34\" style=\"position:absolute;left:" + std::to_string(left) +
               ";top:225;width:700;height:1250;" + turn +
               "\" o:connectortype=\"elbow\" adj=\"14400\" strokecolor=\"#ff00ff\" strokeweight=\"3pt\"/>";
    };
    std::vector<Entry> entries = OneSlideDeck(frame);
    AddPart(
        entries, "ppt/drawings/vmlDrawing1.vml", "application/vnd.openxmlformats-officedocument.vmlDrawing",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
        "<v:group id=\"_x0000_s1026\" o:spid=\"_x0000_s1026\" style=\"position:absolute;left:72pt;"
        "top:72pt;width:576pt;height:288pt\" coordsize=\"4000,2000\" coordorigin=\"0,0\">"
        "<v:shapetype id=\"_x0000_t34\" coordsize=\"21600,21600\" o:spt=\"34\" o:oned=\"t\" "
        "adj=\"10800\" path=\"m,l@0,0@0,21600,21600,21600e\" filled=\"f\"/>" +
            connector(1030, 1025, "rotation:270") + connector(1031, 2275, "rotation:270;flip:x") +
            "</v:group></xml>");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId7", std::string(kRelations) + "vmlDrawing",
                    "../drawings/vmlDrawing1.vml");
    const SlidePicture picture = Draw(entries, "vml_elbow_connectors");
    ASSERT_NE(picture.Get(), nullptr);
    // 0.192 pixels a unit from (96, 96): the connectors span y 192 to 326,
    // x 240 to 480 (left) and 480 to 720 (right); a third of the way down
    // is y 237.
    const auto magenta = [&](int x, int y) {
        return ShapeTest::Near(0xFF000000u | Pixel(picture, x, y), 0xFFFF00FFu, 0x40);
    };
    // The row of the connector's run across in a column between its ends.
    const auto across = [&](int x) {
        for (int y = 190; y < 330; ++y)
            if (magenta(x, y) && magenta(x, y + 1) && magenta(x, y + 2)) return y + 2;
        return -1;
    };
    EXPECT_NEAR(across(360), 237, 4) << "turned a quarter to the left";
    EXPECT_NEAR(across(600), 237, 4) << "turned a quarter to the left and mirrored";
    // Each runs down from the boss at x 480 and down into its child.
    EXPECT_TRUE(magenta(480, 210));
    EXPECT_TRUE(magenta(242, 300) || magenta(240, 300) || magenta(238, 300));
    EXPECT_TRUE(magenta(718, 300) || magenta(720, 300) || magenta(722, 300));
}

// A run in a Latin face that is not installed ("Segoe UI", whose desktop
// list of related faces reaches CJK faces) draws in the Latin stand-in the
// text engine gives it, a face without CJK glyphs: the same pixels as the
// run in that face by name.
TEST_F(DrawFidelity, AMissingLatinFaceDrawsInALatinStandIn)
{
    if (QelDRFontExistSimple(QEL_DR_ANY_SLOT, u"Segoe UI")) GTEST_SKIP() << "Segoe UI is installed";
    CQelStringW standIn(u"Segoe UI"), next;
    for (int step = 0; step < 4 && !QelDRFontExistSimple(QEL_DR_ANY_SLOT, standIn.GetString()); ++step) {
        FaceFallbackName(FontSlotLatin, standIn, next);
        if (next.IsEmpty() || next.IsEqual(standIn.GetString())) break;
        standIn = next;
    }
    const std::string face = QelUtf16ToUtf8(standIn.GetString());
    ASSERT_TRUE(QelDRFontExistSimple(QEL_DR_ANY_SLOT, standIn.GetString())) << face;
    EXPECT_FALSE(FaceCoversChar(FaceIndexOf(standIn, FontSlotLatin), 0x4E00)) << face;
    const auto deck = [](const std::string& typeface) {
        return OneSlideDeck(Rectangle(
            2, 914400, 914400, 6400800, 1371600, "",
            "<p:txBody><a:bodyPr wrap=\"none\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" sz=\"3200\">"
            "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:latin typeface=\"" +
                typeface + "\"/></a:rPr><a:t>Figures 0123456789</a:t></a:r></a:p></p:txBody>"));
    };
    const SlidePicture asked = Draw(deck("Segoe UI"), "latin_face_asked");
    const SlidePicture named = Draw(deck(face), "latin_face_stand_in");
    ASSERT_NE(asked.Get(), nullptr);
    ASSERT_NE(named.Get(), nullptr);
    int differing = 0, ink = 0;
    for (int y = 96; y < 240; ++y)
        for (int x = 96; x < 768; ++x) {
            differing += Pixel(asked, x, y) != Pixel(named, x, y);
            ink += Dark(asked, x, y);
        }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(differing, 0) << face;
}

// A picture linked to its target (relationship rIdN), placed in inches.
std::string LinkedPicture(int id, double x, double y, double size)
{
    const auto emu = [](double inches) { return (long long)(inches * 914400); };
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"P" + std::to_string(id) +
           "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:link=\"rId" +
           std::to_string(id + 100) + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
           Xfrm(emu(x), emu(y), emu(size), emu(size)) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// A file that starts as a PNG and holds `size` bytes, most of them a hole.
bool SparsePng(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "\x89PNG\r\n\x1a\n", 8) == 8 && ::ftruncate(fd, size) == 0;
    return ::close(fd) == 0 && ok;
}

// The linked picture source of a link's text; null when none lives.
const Qel::Shape::Render::ImageSource* LinkedSourceOf(const std::string& target)
{
    for (const Qel::Shape::Render::ImageSource* s : Qel::Shape::Render::GetRenderEngine()->GetImageSources())
        if (!s->IsEmbedded() && QelUtf16ToUtf8(s->GetPath().GetString()) == target) return s;
    return nullptr;
}

// The pictures a deck links to: a relative link is read from the deck's
// folder and shows; folder variables in a link are not the program's
// folders; a file that is no picture is not read; one large file named in
// many spellings is read once, and a second one past what a deck's links
// may read in all is not read.
TEST_F(DrawFidelity, LinkedPicturesAreReadFromTheDecksFolderOnlyAsPicturesAndEachFileOnce)
{
    OOXMLTest::TempDir folder;
    ASSERT_TRUE(OOXMLTest::WriteFile(folder.File("beside.png"), SolidPng(8, 8, 0, 160, 0)));
    ASSERT_EQ(::mkdir(folder.File("sub").c_str(), 0700), 0);
    // What "${Temp}" would name in the program: a picture that must not show.
    const std::string temp = QelTempFolder();
    ASSERT_FALSE(temp.empty());
    ASSERT_TRUE(OOXMLTest::WriteFile(temp + "/linked.png", SolidPng(8, 8, 255, 0, 0)));
    ASSERT_TRUE(SparsePng(folder.File("big.png"), off_t(96) << 20));
    ASSERT_TRUE(SparsePng(folder.File("big2.png"), off_t(200) << 20));

    const std::vector<std::string> bigSpellings = {"big.png",
                                                   "./big.png",
                                                   "sub/../big.png",
                                                   "sub//.//../big.png",
                                                   folder.File("big.png"),
                                                   "file://" + folder.File("big.png"),
                                                   folder.Path() + "/./sub/../big.png"};
    std::vector<std::string> links = {"beside.png", "${Temp}/linked.png", "/etc/passwd",
                                      "${App}/../../etc/passwd"};
    links.insert(links.end(), bigSpellings.begin(), bigSpellings.end());
    links.push_back("big2.png");
    std::string shapes;
    std::vector<Entry> deck = OneSlideDeck("");
    for (size_t i = 0; i < links.size(); ++i) {
        const int id = int(i) + 2;
        shapes += i < 2 ? LinkedPicture(id, 1.0 + 3.0 * double(i), 1.0, 2.0)
                        : LinkedPicture(id, 0.2 * double(i), 5.0, 0.2);
        AddRelationship(deck, "ppt/slides/slide1.xml", "rId" + std::to_string(id + 100), "image", links[i],
                        true);
    }
    AddPart(deck, "ppt/slides/slide1.xml", kSlideType,
            std::string(kXmlDecl) + "<p:sld " + kPmlNamespaces + "><p:cSld><p:spTree>" + kTreeHead + shapes +
                "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    const std::string path = folder.File("links.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, deck));
    m_document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), m_document.get(), &m_engine));
    CZorSlidePage& slide = *m_document->GetPresentation()->GetSlides().GetAt(0);
    slide.EnsureLoaded();
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 1.0f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* png = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(png) + "/linked_pictures.png").c_str()),
            Qel::Shape::kImagePng, 96.0f);

    EXPECT_TRUE(ShapeTest::Near(Pixel(picture, 192, 192), 0x00A000u, 24))
        << std::hex << Pixel(picture, 192, 192);
    EXPECT_FALSE(ShapeTest::Near(Pixel(picture, 480, 192), 0xFF0000u, 64))
        << std::hex << Pixel(picture, 480, 192);
    for (const std::string& target : links) {
        const Qel::Shape::Render::ImageSource* source = LinkedSourceOf(target);
        ASSERT_NE(source, nullptr) << target; // every link is kept, read or not
        const bool read = target == "beside.png" || target.find("big.png") != std::string::npos;
        EXPECT_EQ(!Qel::Shape::IsEmpty(source->GetBytes()), read) << target;
    }
    const Qel::Shape::Render::ImageSource* big = LinkedSourceOf("big.png");
    for (const std::string& spelling : bigSpellings)
        EXPECT_EQ(LinkedSourceOf(spelling)->GetBytes().Get(), big->GetBytes().Get()) << spelling;
}

} // namespace drawfidelity
