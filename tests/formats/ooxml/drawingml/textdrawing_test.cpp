// Text of other programs' decks read through the importers and drawn, each
// checked by the ink of the drawn slide: compound text outlines, boxes whose
// insets leave no room, kerned titles, lines as long as their room and plain
// word art.
// QEL_FORMATS_PNG_DIR names a folder the pictures (and the decks) are
// written to.
#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/izorshape.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace FormatsTest;

// Tests and helpers in a namespace of the file's own (the tests build as one unit).
namespace textdrawing {

const char* const kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

// The slide XML around the shapes of its tree.
std::string SlideXml(const std::string& shapes)
{
    return std::string(kXmlDecl) + "<p:sld " + kPmlNamespaces +
           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
           "</p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// A deck whose slides hold the shapes given, one string a slide.
std::vector<Entry> Deck(const std::vector<std::string>& slides)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, int(slides.size()));
    for (size_t n = 0; n < slides.size(); ++n)
        AddPart(entries, "ppt/slides/slide" + std::to_string(n + 1) + ".xml", kSlideType,
                SlideXml(slides[n]));
    return entries;
}

// A text box without fill or outline; spPr adds to its shape properties.
std::string TextBox(int id, long long x, long long y, long long cx, long long cy, const std::string& body,
                    const std::string& spPr = "")
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"T" + std::to_string(id) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + Xfrm(x, y, cx, cy) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/>" + spPr + "</p:spPr><p:txBody>" +
           body + "</p:txBody></p:sp>";
}

// A black run of the size (hundredths of a point) with the run properties
// given besides.
std::string TextRun(const std::string& text, int size, const std::string& rPr = "")
{
    return "<a:r><a:rPr lang=\"en-GB\" sz=\"" + std::to_string(size) +
           "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>" + rPr + "</a:rPr><a:t>" + text +
           "</a:t></a:r>";
}

const char* const kDejaVu = "<a:latin typeface=\"DejaVu Sans\"/>";

class TextDrawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
    void SetUp() override { RegisterPresentationElementReaders(); }

    // Opens the deck; false when it does not open.
    bool Open(const std::vector<Entry>& entries, const std::string& name)
    {
        const std::string path = m_dir.File(name + ".pptx");
        EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
        m_document = CreateDocument();
        m_name = name;
        if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
            OOXMLTest::WriteZip(std::string(folder) + "/" + name + ".pptx", entries);
        return ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), m_document.get(), &m_engine);
    }

    // Slide n (from 0) of the open deck drawn at 96 pixels per inch.
    SlidePicture Draw(int n)
    {
        CZorSlidePage& slide = *m_document->GetPresentation()->GetSlides().GetAt(n);
        slide.EnsureLoaded();
        SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 1.0f, {});
        if (picture.Get())
            if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
                picture->GetImpl()->SaveToFile(
                    CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + m_name + "_" +
                                               std::to_string(n + 1) + ".png")
                                    .c_str()),
                    Qel::Shape::kImagePng, 96.0f);
        return picture;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    CZorDocumentPtr m_document = CreateDocument();
    std::string m_name;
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
    bool Empty() const { return right < left; }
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

// The runs of dark pixels along a row, left to right.
int DarkRunsInRow(const SlidePicture& picture, int y, int left, int right)
{
    int runs = 0;
    bool in = false;
    for (int x = left; x < right; ++x) {
        const bool dark = Dark(picture, x, y);
        if (dark && !in) ++runs;
        in = dark;
    }
    return runs;
}

// A hollow letter's outline drawn as its compound line: a row across the
// stem of an "I" crosses each of its two edges once with a single line,
// twice with a double one and three times with a triple one.
TEST_F(TextDrawing, TextOutlinesDrawTheirCompoundLines)
{
    struct Case
    {
        const char* cmpd;
        int crossings;
    };
    for (const Case c : {Case{"sng", 2}, Case{"dbl", 4}, Case{"tri", 6}}) {
        SCOPED_TRACE(c.cmpd);
        const std::string outline =
            "<a:ln w=\"152400\" cmpd=\"" + std::string(c.cmpd) +
            "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln><a:noFill/>";
        const std::string body =
            "<a:bodyPr wrap=\"none\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/><a:lstStyle/><a:p><a:r>"
            "<a:rPr lang=\"en-GB\" sz=\"30000\">" +
            outline + kDejaVu + "</a:rPr><a:t>I</a:t></a:r></a:p>";
        ASSERT_TRUE(Open(Deck({TextBox(2, 914400, 457200, 3657600, 4572000, body)}),
                         std::string("outline_") + c.cmpd));
        const SlidePicture picture = Draw(0);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox ink = InkIn(picture, 48, 0, 480, 560);
        ASSERT_FALSE(ink.Empty());
        for (const int y :
             {ink.top + ink.Height() / 3, ink.top + ink.Height() / 2, ink.top + 2 * ink.Height() / 3})
            EXPECT_EQ(DarkRunsInRow(picture, y, ink.left - 2, ink.right + 3), c.crossings) << "row " << y;
    }
}

// Small boxes whose left and right insets together are wider than the box
// (7.6 by 7.5 points, 7.2 point insets) have no room for their text: it
// stands unwrapped and centred on the box whatever its alignment, not past
// the box's right edge; so does a box lower than its insets, anchored in its
// middle.
TEST_F(TextDrawing, ABoxWhoseInsetsLeaveNoRoomCentresItsText)
{
    struct Case
    {
        const char* name;
        const char* algn;
        const char* wrap;
    };
    const Case cases[] = {
        {"no_room_left", "l", "none"},           {"no_room_centred", "ctr", "none"},
        {"no_room_wrapped", "l", "square"},      {"no_room_right", "r", "none"},
        {"no_room_justified", "just", "square"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box at (96, 96) pixels, 10.1 by 10 pixels: its middle at 101.
        const std::string body =
            "<a:bodyPr wrap=\"" + std::string(c.wrap) +
            "\" lIns=\"91440\" tIns=\"0\" rIns=\"91440\" bIns=\"0\" anchor=\"t\"/><a:lstStyle/>"
            "<a:p><a:pPr algn=\"" +
            c.algn + "\"/>" + TextRun("MW", 1000, kDejaVu) + "</a:p>";
        ASSERT_TRUE(Open(Deck({TextBox(2, 914400, 914400, 96520, 95250, body)}), c.name));
        const SlidePicture picture = Draw(0);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox ink = InkIn(picture, 48, 48, 192, 192);
        ASSERT_FALSE(ink.Empty()) << "the letters are drawn";
        // Both letters on one line, some 10 pixels high and 20 wide.
        EXPECT_LT(ink.Height(), 14);
        EXPECT_GT(ink.Width(), 14);
        EXPECT_NEAR(float(ink.left + ink.right) / 2.0f, 96.0f + 10.1f / 2.0f, 2.0f);
        EXPECT_NEAR(ink.top, 97, 4);
    }

    // A box lower than its top and bottom insets (4 pixels, 7.2 point
    // insets) centres its middle-anchored line on its middle too.
    const std::string body = "<a:bodyPr wrap=\"none\" lIns=\"0\" tIns=\"91440\" rIns=\"0\" bIns=\"91440\" "
                             "anchor=\"ctr\"/><a:lstStyle/><a:p>" +
                             TextRun("MW", 1000, kDejaVu) + "</a:p>";
    ASSERT_TRUE(Open(Deck({TextBox(2, 914400, 914400, 914400, 38100, body)}), "no_room_low"));
    const SlidePicture picture = Draw(0);
    ASSERT_NE(picture.Get(), nullptr);
    const InkBox ink = InkIn(picture, 48, 48, 240, 192);
    ASSERT_FALSE(ink.Empty());
    EXPECT_NEAR(ink.left, 97, 2);
    // Capitals stand a little above the line's middle.
    EXPECT_NEAR(float(ink.top + ink.bottom) / 2.0f, 96.0f + 2.0f, 3.0f);
}

// A title whose runs ask for kerning from 12 points (kern="1200", in the
// run or in the level style it inherits from) is kerned: at 36 points
// "AVATAR Tower of Yesterday: Wavy" measures some 803 pixels kerned and 838
// without, so it stays on one line in a box with 820 pixels of room, drawn
// within the box. Kerning asked for from a larger size, turned off (0) or
// not asked for leaves the line unkerned: it wraps.
TEST_F(TextDrawing, AKernedTitleFitsItsBoxOnOneLine)
{
    struct Case
    {
        const char* name;
        const char* levelStyle; // the body's list style
        const char* kern;       // the run's kern attribute
        int lines;
    };
    const Case cases[] = {
        {"kern_from_12", "", "kern=\"1200\"", 1},
        {"kern_inherited", "<a:lvl1pPr><a:defRPr kern=\"1200\"/></a:lvl1pPr>", "", 1},
        {"kern_from_40", "", "kern=\"4000\"", 2},
        {"kern_off", "<a:lvl1pPr><a:defRPr kern=\"1200\"/></a:lvl1pPr>", "kern=\"0\"", 2},
        {"kern_not_asked", "", "", 2},
    };
    const long long room = 820 * 9525LL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<a:bodyPr wrap=\"square\" lIns=\"0\" rIns=\"0\" anchor=\"t\"/><a:lstStyle>" +
            std::string(c.levelStyle) + "</a:lstStyle><a:p><a:r><a:rPr lang=\"en-GB\" " + c.kern +
            " sz=\"3600\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>" + kDejaVu +
            "</a:rPr><a:t>AVATAR Tower of Yesterday: Wavy</a:t></a:r></a:p>";
        ASSERT_TRUE(Open(Deck({TextBox(2, 457200, 914400, room, 1828800, body)}), c.name));
        const SlidePicture picture = Draw(0);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox ink = InkIn(picture, 0, 90, 960, 300);
        ASSERT_FALSE(ink.Empty());
        // A line of 36 points is some 50 pixels high, two some 105.
        if (c.lines == 1) {
            EXPECT_LT(ink.Height(), 60);
            EXPECT_LE(ink.right, 48 + 820);
            EXPECT_GT(ink.right, 48 + 780);
        } else {
            EXPECT_GT(ink.Height(), 80);
        }
    }
}

// A line as long as the room between the insets stays whole: its width is
// compared with the room as it is, not with the room rounded down to whole
// pixels less one. The line measures between 791 and 792 pixels: boxes whose
// room is 792 pixels keep it on one line, at whatever fraction of a pixel
// their edges fall; one of 790 wraps it.
TEST_F(TextDrawing, ALineAsLongAsItsRoomStaysWhole)
{
    struct Case
    {
        const char* name;
        long long x, cx; // EMU
        const char* insets;
        int lines;
    };
    const Case cases[] = {
        {"room_whole_pixels", 0, 792 * 9525LL, "lIns=\"0\" rIns=\"0\"", 1},
        {"room_inside_insets", 3810, 7726680, "", 1},
        {"room_too_narrow", 0, 790 * 9525LL, "lIns=\"0\" rIns=\"0\"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = "<a:bodyPr wrap=\"square\" " + std::string(c.insets) +
                                 " anchor=\"t\"/><a:lstStyle/><a:p>" +
                                 TextRun("Quarterly results and the year ahead", 3200, kDejaVu) + "</a:p>";
        ASSERT_TRUE(Open(Deck({TextBox(2, c.x, 914400, c.cx, 1828800, body)}), c.name));
        const SlidePicture picture = Draw(0);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox ink = InkIn(picture, 0, 96, 960, 300);
        ASSERT_FALSE(ink.Empty());
        // A line of the size is some 42 pixels high.
        EXPECT_NEAR(float(ink.Height()), 42.0f * float(c.lines), 6.0f);
    }
}

// Plain word art fills its box inside the insets: across from its first
// letter to its last, and down from the top of its tallest glyph to the
// bottom of its lowest (not the line's height, which holds room above
// capitals and below the baseline).
TEST_F(TextDrawing, PlainWordArtFillsItsBoxsHeightWithInk)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* insets;
        float top, height; // pixels
    };
    // The box: 2 inches by 34 points at (96, 96).
    const float tall = 34.0f * 96.0f / 72.0f, inset = 3.6f * 96.0f / 72.0f;
    const Case cases[] = {
        {"plain_capitals", "HELLO", "lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", 96.0f, tall},
        {"plain_descenders", "Jolly day", "lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", 96.0f, tall},
        {"plain_insets", "HELLO", "", 96.0f + inset, tall - 2 * inset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = "<a:bodyPr wrap=\"none\" " + std::string(c.insets) +
                                 "><a:prstTxWarp prst=\"textPlain\"><a:avLst/></a:prstTxWarp></a:bodyPr>"
                                 "<a:lstStyle/><a:p>" +
                                 TextRun(c.text, 2000, kDejaVu) + "</a:p>";
        ASSERT_TRUE(Open(Deck({TextBox(2, 914400, 914400, 1828800, 431800, body)}), c.name));
        const SlidePicture picture = Draw(0);
        ASSERT_NE(picture.Get(), nullptr);
        const InkBox ink = InkIn(picture, 48, 48, 480, 240);
        ASSERT_FALSE(ink.Empty());
        EXPECT_NEAR(float(ink.top), c.top, 2.0f);
        EXPECT_NEAR(float(ink.Height()), c.height, 3.0f);
        // Across: the line's advance fills the width (side bearings aside).
        const float across = c.insets[0] ? 192.0f : 192.0f - 2 * 9.6f;
        EXPECT_GT(float(ink.Width()), across * 0.9f);
        EXPECT_LT(float(ink.Width()), across + 2.0f);
    }
}

// A run that names no face draws in the program's default face, not in
// whichever face set was made first under its master: here a heading face
// that the slide's first text names. (A deck without text styles, as other
// programs write them.)
TEST_F(TextDrawing, ARunWithoutAFaceIsNotDrawnInTheFirstFaceSetOfItsMaster)
{
    std::vector<Entry> entries = Deck(
        {TextBox(2, 914400, 914400, 6400800, 914400,
                 "<a:bodyPr wrap=\"none\"/><a:lstStyle/><a:p>" +
                     TextRun("Heading words", 3200, "<a:latin typeface=\"+mj-lt\"/>") + "</a:p>") +
         TextBox(3, 914400, 3657600, 6400800, 914400,
                 "<a:bodyPr wrap=\"none\"/><a:lstStyle/><a:p>" + TextRun("Plain words", 3200) + "</a:p>")});
    for (Entry& e : entries) {
        if (e.name != "ppt/theme/theme1.xml") continue;
        const std::string major = "<a:majorFont><a:latin typeface=\"Calibri\"/>";
        const std::string minor = "<a:minorFont><a:latin typeface=\"Calibri\"/>";
        e.data.replace(e.data.find(major), major.size(), "<a:majorFont><a:latin typeface=\"DejaVu Serif\"/>");
        e.data.replace(e.data.find(minor), minor.size(),
                       "<a:minorFont><a:latin typeface=\"DejaVu Sans Mono\"/>");
    }
    ASSERT_TRUE(Open(entries, "faces_first_set"));
    ASSERT_NE(Draw(0).Get(), nullptr);
    const Qel::Shape::Forms& forms =
        m_document->GetPresentation()->GetSlides().GetAt(0)->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 2);
    const auto faceOf = [&](int form) {
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        AsZorShape(forms.GetAt(form).Get())->GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        CQelStringW face;
        if (!text) return face;
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        const CZorTextFont& font = text->GetString()->At(0).GetEffectiveFormat().GetFont();
        RunFaceNameForChar(face, font, table, text->GetString()->At(0).GetCode(), text->GetFontReference());
        return face;
    };
    EXPECT_TRUE(faceOf(0).IsEqual(u"DejaVu Serif"));
    const CQelStringW plain = faceOf(1);
    EXPECT_FALSE(plain.IsEmpty());
    EXPECT_FALSE(plain.IsEqual(u"DejaVu Serif"));
}

} // namespace textdrawing
