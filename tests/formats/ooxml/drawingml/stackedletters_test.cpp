// Word art's stacked letters (a:bodyPr and a:tcPr vert="wordArtVert" and
// "wordArtVertRtl") read from a package and drawn: every letter upright, one
// below the other in the middle of its line, the lines following each other
// rightwards (or leftwards), in a shape, a placeholder, a table cell and a
// diagram's shape; and the kinds saved back as they were read. The letters
// are found in the drawn slide as the ink between empty rows and columns.
// QEL_FORMATS_PNG_DIR names a folder the pictures are written to.
#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "shape/table/tableengine.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace FormatsTest;

// Tests and helpers in a namespace of the file's own (the tests build as one unit).
namespace stackedletters {

const char* const kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
const char* const kLayoutType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
const char* const kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The text box of every fixture: 2 by 2.5 inches at (1, 1) inch, that is
// (96, 96) to (288, 336) pixels.
constexpr int kLeft = 96, kTop = 96, kRight = 288, kBottom = 336;
const char* const kBoxXfrm =
    "<a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"2286000\"/>"
    "</a:xfrm>";

std::string TreeOf(const std::string& shapes)
{
    return "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           shapes + "</p:spTree>";
}

std::vector<Entry> OneSlideDeck(const std::string& shapes)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 1);
    AddPart(entries, "ppt/slides/slide1.xml", kSlideType,
            std::string(kXmlDecl) + "<p:sld " + kPmlNamespaces + "><p:cSld>" + TreeOf(shapes) +
                "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    return entries;
}

// Black 20 point paragraphs of DejaVu Sans, each with the paragraph
// properties given.
std::string Paragraphs(const std::vector<std::string>& lines, const std::string& pPr = "")
{
    std::string out;
    for (const std::string& line : lines)
        out += "<a:p>" + pPr +
               "<a:r><a:rPr lang=\"en-GB\" sz=\"2000\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
               "<a:latin typeface=\"DejaVu Sans\"/></a:rPr><a:t>" +
               line + "</a:t></a:r></a:p>";
    return out;
}

std::string TextBox(const std::string& bodyPr, const std::string& paragraphs)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Stacked\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" +
           std::string(kBoxXfrm) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></p:spPr>"
           "<p:txBody>" +
           bodyPr + "<a:lstStyle/>" + paragraphs + "</p:txBody></p:sp>";
}

// A table of one cell the size of the box, of the vertical kind given.
std::string CellTable(const std::string& vert, const std::string& paragraphs)
{
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" name=\"Table\"/><p:cNvGraphicFramePr/>"
           "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" "
           "cy=\"2286000\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/><a:tblGrid>"
           "<a:gridCol w=\"1828800\"/></a:tblGrid><a:tr "
           "h=\"2286000\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" +
           paragraphs + "</a:txBody><a:tcPr vert=\"" + vert +
           "\"/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// A slide whose body placeholder takes its place and its vertical kind from
// the layout's placeholder; the slide's own body names neither.
std::vector<Entry> PlaceholderDeck(const std::string& vert, const std::string& paragraphs)
{
    std::vector<Entry> entries = OneSlideDeck(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Body\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
        "<p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>"
        "<a:lstStyle/>" +
        paragraphs + "</p:txBody></p:sp>");
    AddPart(
        entries, "ppt/slideLayouts/slideLayout1.xml", kLayoutType,
        std::string(kXmlDecl) + "<p:sldLayout " + kPmlNamespaces +
            " preserve=\"1\"><p:cSld name=\"Stacked\">" +
            TreeOf("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Body\"/><p:cNvSpPr/><p:nvPr><p:ph "
                   "type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr>" +
                   std::string(kBoxXfrm) + "</p:spPr><p:txBody><a:bodyPr vert=\"" + vert +
                   "\"/><a:lstStyle><a:lvl1pPr marL=\"0\" indent=\"0\"><a:buNone/></a:lvl1pPr></a:lstStyle>"
                   "<a:p><a:endParaRPr lang=\"en-GB\"/></a:p></p:txBody></p:sp>") +
            "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
    return entries;
}

// A slide with a diagram whose drawing holds one shape the size of the box
// with the text.
std::vector<Entry> DiagramDeck(const std::string& bodyPr, const std::string& paragraphs)
{
    std::vector<Entry> entries = OneSlideDeck(
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Diagram\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" "
        "cy=\"2286000\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds "
        "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId20\"/>"
        "</a:graphicData></a:graphic></p:graphicFrame>");
    AddPart(entries, "ppt/diagrams/data1.xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
            std::string(kXmlDecl) +
                "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>");
    AddPart(
        entries, "ppt/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml",
        std::string(kXmlDecl) +
            "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
            "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>"
            "<dsp:sp modelId=\"{1}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
            "<dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"2286000\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></dsp:spPr><dsp:txBody>" +
            bodyPr + "<a:lstStyle/>" + paragraphs + "</dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId20", std::string(kRelations) + "diagramData",
                    "../diagrams/data1.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId21",
                    "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                    "../diagrams/drawing1.xml");
    return entries;
}

// A box of ink; right < left when there is none.
struct InkBox
{
    int left = 100000, top = 100000, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    float CentreX() const { return float(left + right) / 2.0f; }
    float CentreY() const { return float(top + bottom) / 2.0f; }
};

// A line of stacked letters: its ink and each letter's, top to bottom.
struct Column
{
    InkBox ink;
    std::vector<InkBox> letters;
};

class StackedLetters : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
    void SetUp() override
    {
        RegisterPresentationElementReaders();
        StartTableEngines();
    }

    // Opens the package and draws its first slide at 96 pixels per inch.
    SlidePicture Open(const std::string& path, const std::string& name)
    {
        m_document = CreateDocument();
        if (!ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), m_document.get(), &m_engine)) {
            ADD_FAILURE() << "the deck did not open";
            return {};
        }
        CZorSlidePage& slide = *m_document->GetPresentation()->GetSlides().GetAt(0);
        slide.EnsureLoaded();
        SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 1.0f, {});
        if (picture.Get())
            if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
                picture->GetImpl()->SaveToFile(
                    CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + name + ".png").c_str()),
                    Qel::Shape::kImagePng, 96.0f);
        return picture;
    }

    SlidePicture Draw(const std::vector<Entry>& entries, const std::string& name)
    {
        const std::string path = m_dir.File(name + ".pptx");
        EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
        return Open(path, name);
    }

    bool Dark(int x, int y) const
    {
        const uint32_t c = ShapeTest::PixelOf((*m_picture)->GetImpl(), x, y) & 0xFFFFFFu;
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128;
    }

    // The runs [first, last] of the span where some pixel across holds ink.
    template <class HasInk>
    static std::vector<std::pair<int, int>> Runs(int from, int to, HasInk hasInk)
    {
        std::vector<std::pair<int, int>> runs;
        for (int at = from; at < to; ++at) {
            if (!hasInk(at)) continue;
            if (runs.empty() || runs.back().second != at - 1)
                runs.push_back({at, at});
            else
                runs.back().second = at;
        }
        return runs;
    }

    InkBox InkIn(int left, int top, int right, int bottom) const
    {
        InkBox box;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Dark(x, y)) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // The columns of ink inside the box, left to right, each cut into its
    // letters at the empty rows between them.
    std::vector<Column> Columns(const SlidePicture& picture)
    {
        m_picture = &picture;
        std::vector<Column> columns;
        const int top = kTop + 3, bottom = kBottom - 3;
        for (const auto& run : Runs(kLeft + 3, kRight - 3, [&](int x) {
                 for (int y = top; y < bottom; ++y)
                     if (Dark(x, y)) return true;
                 return false;
             })) {
            const int left = run.first;
            const int right = run.second;
            Column column;
            column.ink = InkIn(left, top, right, bottom);
            for (const auto& [from, to] : Runs(top, bottom, [&](int y) {
                     for (int x = left; x <= right; ++x)
                         if (Dark(x, y)) return true;
                     return false;
                 }))
                column.letters.push_back(InkIn(left, from, right, to));
            columns.push_back(column);
        }
        return columns;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    CZorDocumentPtr m_document = CreateDocument();
    const SlidePicture* m_picture = nullptr;
};

// Letters that stand taller than wide: lying turned they would be wider.
const std::string kFirst = "TIYI", kSecond = "ITY";

// The pitch of 20 point letters of DejaVu Sans stacked upright: the face's
// height (its ascent and descent, 1.164 em of 26.7 pixels).
constexpr float kLetterPitch = 31.0f;

// Every letter stands upright (taller than wide) centred in its line, each
// below the one before at the pitch of the face's upright cells.
void ExpectStacked(const Column& column, float pitch = kLetterPitch)
{
    for (size_t i = 0; i < column.letters.size(); ++i) {
        const InkBox& letter = column.letters[i];
        SCOPED_TRACE(testing::Message() << "letter " << i << " at " << letter.left << "," << letter.top);
        EXPECT_GT(letter.Height(), letter.Width());
        EXPECT_NEAR(letter.CentreX(), column.ink.CentreX(), 2.0f);
        if (i == 0) continue;
        const InkBox& above = column.letters[i - 1];
        EXPECT_GT(letter.top, above.bottom);
        EXPECT_NEAR(letter.CentreY() - above.CentreY(), pitch, 1.5f);
    }
}

// Two paragraphs of stacked letters in each host: the first line at the
// left (wordArtVert) or at the right (wordArtVertRtl), the second beside it
// a line's pitch away, each letter upright below the one before.
TEST_F(StackedLetters, LinesOfUprightLettersInEveryHost)
{
    struct Case
    {
        const char* name;
        const char* vert;
        int host; // 0 shape, 1 table cell, 2 placeholder, 3 diagram shape
        bool rightward;
    };
    const Case cases[] = {
        {"stacked_shape", "wordArtVert", 0, true},       {"stacked_shape_rtl", "wordArtVertRtl", 0, false},
        {"stacked_cell", "wordArtVert", 1, true},        {"stacked_cell_rtl", "wordArtVertRtl", 1, false},
        {"stacked_placeholder", "wordArtVert", 2, true}, {"stacked_diagram", "wordArtVert", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Paragraphs({kFirst, kSecond});
        const std::string bodyPr = std::string("<a:bodyPr vert=\"") + c.vert + "\"/>";
        std::vector<Entry> entries;
        switch (c.host) {
        case 0:
            entries = OneSlideDeck(TextBox(bodyPr, text));
            break;
        case 1:
            entries = OneSlideDeck(CellTable(c.vert, text));
            break;
        case 2:
            entries = PlaceholderDeck(c.vert, text);
            break;
        default:
            entries = DiagramDeck(bodyPr, text);
        }
        const SlidePicture picture = Draw(entries, c.name);
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 2u);
        const Column& first = c.rightward ? columns[0] : columns[1];
        const Column& second = c.rightward ? columns[1] : columns[0];
        EXPECT_EQ(first.letters.size(), kFirst.size());
        EXPECT_EQ(second.letters.size(), kSecond.size());
        ExpectStacked(first);
        ExpectStacked(second);
        // Both lines start at the top, a line's pitch apart (32 pixels of
        // a 20 point line).
        EXPECT_NEAR(first.ink.top, second.ink.top, 1);
        EXPECT_LT(first.ink.top, kTop + 20);
        const float pitch = second.ink.CentreX() - first.ink.CentreX();
        EXPECT_NEAR(c.rightward ? pitch : -pitch, 32.0f, 4.0f);
        // The text starts at the left edge of its box (top anchored,
        // rightward) or at its right edge.
        if (c.rightward) {
            EXPECT_LT(first.ink.left, kLeft + 30);
        } else {
            EXPECT_GT(first.ink.right, kRight - 30);
        }
    }
}

// What the layout does along and across stacked lines: a line breaks where
// its letters reach the bottom of the box; centred paragraphs stand in the
// middle of their line; a bullet stands upright above its paragraph's
// letters; text anchored at the bottom of a rightward box stands at its
// right; the file's shrink scale makes lines too many for the box's width
// fit.
TEST_F(StackedLetters, LayoutAlongAndAcrossTheLines)
{
    const std::string bodyPr = "<a:bodyPr vert=\"wordArtVert\"/>";
    {
        SCOPED_TRACE("breaks at the bottom");
        const SlidePicture picture =
            Draw(OneSlideDeck(TextBox(bodyPr, Paragraphs({"TIYITIYITIY"}))), "stacked_break");
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0].letters.size() + columns[1].letters.size(), 11u);
        // As many letters as the box holds (7 cells of 31 pixels in 230),
        // the rest on the next line.
        EXPECT_EQ(columns[0].letters.size(), 7u);
        EXPECT_LE(columns[0].ink.bottom, kBottom - 4);
        ExpectStacked(columns[0]);
        ExpectStacked(columns[1]);
    }
    {
        SCOPED_TRACE("centred");
        const SlidePicture picture = Draw(
            OneSlideDeck(TextBox(bodyPr, Paragraphs({"TIY"}, "<a:pPr algn=\"ctr\"/>"))), "stacked_centred");
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 1u);
        ASSERT_EQ(columns[0].letters.size(), 3u);
        EXPECT_NEAR(float(columns[0].ink.top + columns[0].ink.bottom) / 2.0f, float(kTop + kBottom) / 2.0f,
                    5.0f);
    }
    {
        SCOPED_TRACE("bullet");
        const SlidePicture picture =
            Draw(OneSlideDeck(TextBox(
                     bodyPr, Paragraphs({"TIY"}, "<a:pPr marL=\"342900\" indent=\"-342900\"><a:buFont "
                                                 "typeface=\"DejaVu Sans\"/><a:buChar char=\"&#9632;\"/>"
                                                 "</a:pPr>"))),
                 "stacked_bullet");
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 1u);
        ASSERT_EQ(columns[0].letters.size(), 4u);
        // The bullet is the square above the letters, upright in the middle
        // of the line; the letters start the indent (36 pixels) below it.
        const InkBox& bullet = columns[0].letters[0];
        EXPECT_NEAR(bullet.Width(), bullet.Height(), 2);
        EXPECT_NEAR(bullet.CentreX(), columns[0].ink.CentreX(), 2.0f);
        EXPECT_NEAR(columns[0].letters[1].CentreY() - bullet.CentreY(), 36.0f, 2.0f);
    }
    {
        SCOPED_TRACE("anchored at the bottom");
        const SlidePicture picture =
            Draw(OneSlideDeck(
                     TextBox("<a:bodyPr vert=\"wordArtVert\" anchor=\"b\"/>", Paragraphs({kFirst, kSecond}))),
                 "stacked_bottom");
        ASSERT_NE(picture.Get(), nullptr);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0].letters.size(), kFirst.size());
        EXPECT_GT(columns[1].ink.right, kRight - 30);
    }
    {
        SCOPED_TRACE("shrunk");
        const SlidePicture picture =
            Draw(OneSlideDeck(
                     TextBox("<a:bodyPr vert=\"wordArtVert\"><a:normAutofit fontScale=\"62500\"/></a:bodyPr>",
                             Paragraphs(std::vector<std::string>(8, "TI")))),
                 "stacked_shrunk");
        ASSERT_NE(picture.Get(), nullptr);
        // Eight lines of 32 pixels are wider than the box's 173; at the
        // file's scale (five eighths) all of them stand inside it, their
        // letters and lines closer by the scale.
        const InkBox ink = [&] {
            m_picture = &picture;
            return InkIn(0, kTop, 959, kBottom);
        }();
        ASSERT_GE(ink.right, ink.left);
        EXPECT_GE(ink.left, kLeft);
        EXPECT_LE(ink.right, kRight);
        const std::vector<Column> columns = Columns(picture);
        ASSERT_EQ(columns.size(), 8u);
        EXPECT_NEAR(columns[1].ink.CentreX() - columns[0].ink.CentreX(), 32.0f * 0.625f, 2.0f);
        for (const Column& column : columns) {
            EXPECT_EQ(column.letters.size(), 2u);
            ExpectStacked(column, kLetterPitch * 0.625f);
        }
    }
}

// The vertical kinds of word art go back to the file as they were read, in
// a shape's body and in a table cell, and the saved deck draws the same.
TEST_F(StackedLetters, SavedBackAsRead)
{
    const std::string text = Paragraphs({kFirst, kSecond});
    std::vector<Entry> entries = OneSlideDeck(
        TextBox("<a:bodyPr vert=\"wordArtVert\"/>", text) +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"Other\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"4572000\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"2286000\"/></a:xfrm><a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr vert=\"wordArtVertRtl\"/>"
        "<a:lstStyle/>" +
        text + "</p:txBody></p:sp>" +
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"6\" name=\"Table\"/><p:cNvGraphicFramePr/>"
        "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"4114800\"/><a:ext cx=\"1828800\" "
        "cy=\"1828800\"/></p:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/><a:tblGrid>"
        "<a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"1828800\"><a:tc><a:txBody>"
        "<a:bodyPr/><a:lstStyle/>" +
        Paragraphs({"TI"}) + "</a:txBody><a:tcPr vert=\"wordArtVert\"/></a:tc><a:tc><a:txBody><a:bodyPr/>" +
        "<a:lstStyle/>" + Paragraphs({"TI"}) +
        "</a:txBody><a:tcPr vert=\"wordArtVertRtl\"/></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>"
        "</p:graphicFrame>");
    const SlidePicture before = Draw(entries, "stacked_saved_before");
    ASSERT_NE(before.Get(), nullptr);
    const std::vector<Column> read = Columns(before);

    const std::string saved = m_dir.File("stacked_saved.pptx");
    // The program's element writers for this test only.
    struct Writers
    {
        PartElementReaders readers = GetPartElementReaders();
        PartElementWriters writers = GetPartElementWriters();
        ~Writers()
        {
            GetPartElementReaders() = readers;
            GetPartElementWriters() = writers;
        }
    } kept;
    StartDeckEngines();
    ASSERT_TRUE(WritePresentationPackage(m_document.get(), QelUtf8ToUtf16(saved).c_str(), kExportPresentation,
                                         false, 0.0f, &m_engine));
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    const std::string slide = EntryData(written, "ppt/slides/slide1.xml");
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = slide.find(what); at != std::string::npos; at = slide.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("vert=\"wordArtVert\""), 2u) << slide;
    EXPECT_EQ(count("vert=\"wordArtVertRtl\""), 2u) << slide;

    const SlidePicture after = Open(saved, "stacked_saved_after");
    ASSERT_NE(after.Get(), nullptr);
    const std::vector<Column> again = Columns(after);
    ASSERT_EQ(again.size(), read.size());
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].letters.size(), read[i].letters.size());
        EXPECT_EQ(again[i].ink.left, read[i].ink.left);
        EXPECT_EQ(again[i].ink.top, read[i].ink.top);
    }
}

} // namespace stackedletters
