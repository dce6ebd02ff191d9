// Text that sets nothing of its own takes its levels from list styles: a
// slide placeholder from its layout and master placeholders and, at the top,
// the master's title and body styles; a text box from the presentation's
// default text style under its own list style. Read from a package through
// the importers, drawn, and checked through the effective formatting the
// layout uses.
#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/style/color.h"
#include "shape/table/table.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testelements.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/scriptclass.h"
#include "text/model/textbrush.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace FormatsTest;

namespace {

const char* const kMasterType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
const char* const kLayoutType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
const char* const kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

std::string ListLevelsRoot(const char* kind, const std::string& attributes, const std::string& body)
{
    return std::string(kXmlDecl) + "<p:" + kind + " " + kPmlNamespaces + attributes + ">" + body +
           "</p:" + kind + ">";
}

const std::string kListLevelsTreeHead =
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr/>";

// A placeholder shape; spPr and the text body as given.
std::string ListLevelsPlaceholder(int id, const std::string& ph, const std::string& spPr,
                                  const std::string& body, const std::string& bodyPr = "<a:bodyPr/>",
                                  const std::string& listStyle = "<a:lstStyle/>")
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"P" + std::to_string(id) +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph +
           "</p:nvPr></p:nvSpPr><p:spPr>" + spPr + "</p:spPr><p:txBody>" + bodyPr + listStyle + body +
           "</p:txBody></p:sp>";
}

std::string TextBox(int id, const std::string& xfrm, const std::string& listStyle, const std::string& text)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"T" + std::to_string(id) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"none\"/>" +
           listStyle + "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>" + text +
           "</a:t></a:r></a:p></p:txBody></p:sp>";
}

// A level of a list style: margin, bullet character, size and colour.
std::string Level(int n, int marL, const char* bullet, int size, const char* colour,
                  const std::string& faces = "<a:latin typeface=\"Liberation Sans\"/>")
{
    const std::string name = n == 0 ? "defPPr" : "lvl" + std::to_string(n) + "pPr";
    const std::string bu =
        bullet ? std::string("<a:buFont typeface=\"Arial\"/><a:buChar char=\"") + bullet + "\"/>"
               : std::string("<a:buNone/>");
    return "<a:" + name + " marL=\"" + std::to_string(marL) + "\" indent=\"" +
           std::to_string(bullet ? -marL / 2 : 0) + "\">" + bu + "<a:defRPr sz=\"" + std::to_string(size) +
           "\"><a:solidFill><a:srgbClr val=\"" + colour + "\"/></a:solidFill>" + faces +
           "</a:defRPr></a:" + name + ">";
}

// A colour scheme: dark 1 black, light 1 white, the others grey.
std::string ColourScheme()
{
    std::string scheme =
        "<a:clrScheme name=\"Plain\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr "
        "val=\"FFFFFF\"/></a:lt1>";
    for (const char* slot : {"dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                             "hlink", "folHlink"})
        scheme += std::string("<a:") + slot + "><a:srgbClr val=\"808080\"/></a:" + slot + ">";
    return scheme + "</a:clrScheme>";
}

// One slide on a layout of a master. The master's title style is red 40 pt,
// its body style blue with a bullet "•" at level 1 and green "–" at level 2,
// its other style black 16 pt;
// the presentation's default text style is grey 18 pt without bullets. The
// title style names the theme's major face; the theme's faces are serif. The
// slide's title and body placeholders set nothing of their own but the
// body's level 2 Latin face (the master's East Asian face stays); one text box
// has no list style, the other its own level 1 (purple "+", 20 pt). The
// layout's title is anchored at the bottom.
std::vector<Entry> Deck()
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 1);
    for (Entry& e : entries)
        if (e.name == "ppt/presentation.xml") {
            const size_t at = e.data.find("</p:presentation>");
            e.data.insert(at, "<p:defaultTextStyle>" + Level(1, 0, nullptr, 1800, "808080") +
                                  "</p:defaultTextStyle>");
        }
    AddPart(entries, "ppt/slideMasters/slideMaster1.xml", kMasterType,
            ListLevelsRoot(
                "sldMaster", "",
                "<p:cSld>" + kListLevelsTreeHead +
                    ListLevelsPlaceholder(
                        2, "<p:ph type=\"title\"/>", Xfrm(457200, 274320, 8229600, 1143000),
                        "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>Master title</a:t></a:r></a:p>") +
                    ListLevelsPlaceholder(
                        3, "<p:ph type=\"body\" idx=\"1\"/>", Xfrm(457200, 1600200, 8229600, 4525963),
                        "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>Master text</a:t></a:r></a:p>") +
                    "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" "
                    "accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" "
                    "accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                    "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
                    "<p:txStyles><p:titleStyle>" +
                    Level(1, 0, nullptr, 4000, "FF0000", "<a:latin typeface=\"+mj-lt\"/>") +
                    "</p:titleStyle><p:bodyStyle>" + Level(1, 457200, "&#8226;", 3200, "0000FF") +
                    Level(2, 1371600, "&#8211;", 2400, "00A000",
                          "<a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"NanumGothic\"/>") +
                    "</p:bodyStyle><p:otherStyle>" + Level(1, 0, nullptr, 1600, "000000") +
                    "</p:otherStyle></p:txStyles>"));
    AddPart(entries, "ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
            std::string(kXmlDecl) +
                "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Serif\">"
                "<a:themeElements>" +
                ColourScheme() +
                "<a:fontScheme name=\"Serif\"><a:majorFont><a:latin typeface=\"DejaVu "
                "Serif\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
                "typeface=\"DejaVu Serif\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
                "</a:fontScheme></a:themeElements></a:theme>");
    AddRelationship(entries, "ppt/slideMasters/slideMaster1.xml", "rId9",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                    "../theme/theme1.xml");
    AddPart(entries, "ppt/slideLayouts/slideLayout1.xml", kLayoutType,
            ListLevelsRoot("sldLayout", " type=\"obj\"",
                           "<p:cSld name=\"Title and Content\">" + kListLevelsTreeHead +
                               ListLevelsPlaceholder(2, "<p:ph type=\"title\"/>", "",
                                                     "<a:p><a:endParaRPr lang=\"en-GB\"/></a:p>",
                                                     "<a:bodyPr anchor=\"b\"/>") +
                               ListLevelsPlaceholder(3, "<p:ph idx=\"1\"/>", "",
                                                     "<a:p><a:endParaRPr lang=\"en-GB\"/></a:p>") +
                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
    const std::string ownList = "<a:lstStyle>" + Level(1, 914400, "+", 2000, "8000C0") + "</a:lstStyle>";
    AddPart(
        entries, "ppt/slides/slide1.xml", kSlideType,
        ListLevelsRoot("sld", "",
                       "<p:cSld>" + kListLevelsTreeHead +
                           ListLevelsPlaceholder(
                               2, "<p:ph type=\"title\"/>", "",
                               "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>Quarterly review</a:t></a:r></a:p>") +
                           ListLevelsPlaceholder(
                               3, "<p:ph idx=\"1\"/>", "",
                               "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>Sales are up</a:t></a:r></a:p>"
                               "<a:p><a:pPr lvl=\"1\"/><a:r><a:rPr lang=\"en-GB\"/><a:t>in every region</a:t>"
                               "</a:r></a:p>",
                               "<a:bodyPr/>",
                               "<a:lstStyle><a:lvl2pPr><a:defRPr><a:latin typeface=\"Liberation Serif\"/>"
                               "</a:defRPr></a:lvl2pPr></a:lstStyle>") +
                           TextBox(4, Xfrm(457200, 5029200, 3657600, 457200), "<a:lstStyle/>", "Plain note") +
                           TextBox(5, Xfrm(4572000, 5029200, 3657600, 457200), ownList, "Own note") +
                           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
    return entries;
}

// The effective formatting of a paragraph of a shape's text, as the layout
// resolves it.
struct Effective
{
    CZorTextParaData para;
    float size = 0;
    DWORD colour = 0;
    FaceMap faces;
    std::string drawnFace; // the face the first character is drawn with
};

Effective EffectiveOf(Qel::Shape::Form* form, int paragraph)
{
    Effective out;
    IZorShape* shape = AsZorShape(form);
    EXPECT_NE(shape, nullptr);
    if (!shape) return out;
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    EXPECT_NE(text, nullptr);
    if (!text) return out;
    TextStyleContext context(text);
    CZorTextParagraph& p = *text->GetDocument()->ParagraphAt(paragraph);
    const int level = p.GetParaData().GetLevel();
    EnsureTextLevelStyle(context, level, 0);
    ResolveParaDataInto(p, out.para, context);
    CZorTextFont font;
    if (ResolveRunFont(context, 0, level, text->GetString()->Begin() + p.GetStart(), font)) {
        out.size = font.GetSize();
        text->GetFaceNameTable()->GetEntry(font.GetFaceIndex(), out.faces, text->GetFontReference());
        CQelStringW drawn;
        RunFaceNameForChar(drawn, font, *text->GetFaceNameTable(), u'Q', text->GetFontReference());
        out.drawnFace = QelUtf16ToUtf8(drawn.GetString());
    }
    CZorTextBrush brush;
    GetLevelBrush(brush, 0, context, level);
    Qel::Shape::Color colour;
    if (brush.GetSolidColor(colour)) out.colour = ColorToArgbRaw(&colour) & 0xFFFFFFu;
    return out;
}

class ListStyleLevels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
    void SetUp() override { RegisterPresentationElementReaders(); }
    void CheckStyledTable(bool grouped);

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
};

} // namespace

TEST_F(ListStyleLevels, TextWithoutOwnFormattingTakesItsListStyleLevels)
{
    const std::string path = m_dir.File("levels.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, Deck()));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), document.get(), &m_engine));
    CZorSlidePage& slide = *document->GetPresentation()->GetSlides().GetAt(0);
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 4);

    const auto inches = [](float emu) { return emu / 914400.0f; };
    struct Case
    {
        const char* what;
        int form, paragraph;
        bool bullet;
        WORD bulletCode;
        float margin, size;
        DWORD colour;
    };
    const Case cases[] = {
        {"title: master title style", 0, 0, false, 0, 0.0f, 40.0f, 0xFF0000u},
        {"body level 1: master body style", 1, 0, true, 0x2022, 0.5f, 32.0f, 0x0000FFu},
        {"body level 2: master body style", 1, 1, true, 0x2013, 1.5f, 24.0f, 0x00A000u},
        {"text box: default text style", 2, 0, false, 0, 0.0f, 18.0f, 0x808080u},
        {"text box: own list style over the default", 3, 0, true, '+', 1.0f, 20.0f, 0x8000C0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Effective e = EffectiveOf(forms.GetAt(c.form).Get(), c.paragraph);
        EXPECT_EQ(e.para.HasBullet(), c.bullet);
        if (c.bullet) {
            EXPECT_EQ(e.para.GetBulletCode(), c.bulletCode);
        }
        EXPECT_NEAR(inches(e.para.GetLeftMargin()), c.margin, 0.01f);
        EXPECT_NEAR(e.size, c.size, 0.1f);
        EXPECT_EQ(e.colour, c.colour);
    }

    // The body's own Latin face at level 2 keeps the master's East Asian face.
    std::vector<std::string> faces;
    for (const auto& entry : EffectiveOf(forms.GetAt(1).Get(), 1).faces)
        faces.push_back(QelUtf16ToUtf8(entry.second.GetString()));
    EXPECT_NE(std::find(faces.begin(), faces.end(), "Liberation Serif"), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), "NanumGothic"), faces.end());
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "Liberation Sans"), faces.end());

    // The title's face is the master style's theme reference, drawn with the
    // face the master's theme gives it.
    {
        const Effective title = EffectiveOf(forms.GetAt(0).Get(), 0);
        const auto latin = title.faces.find(FontSlotLatin);
        ASSERT_NE(latin, title.faces.end());
        EXPECT_EQ(QelUtf16ToUtf8(latin->second.GetString()), "+mj-lt");
        EXPECT_EQ(title.drawnFace, "DejaVu Serif");
    }

    // Drawn at 72 pixels per inch: the red title, the blue first level, the
    // green second level and the purple text box.
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 0.75f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/liststylelevels.png").c_str()),
            Qel::Shape::kImagePng, 96.0f);
    // Opaque pixels of about the colour in the box.
    const auto count = [&](int left, int top, int right, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n +=
                    ShapeTest::Near(ShapeTest::PixelOf(picture->GetImpl(), x, y), 0xFF000000u | colour, 0x3F);
        return n;
    };
    // The title sits at the bottom of its frame (0.3 to 1.55 inches).
    EXPECT_GT(count(36, 66, 684, 112, 0xFF0000u), 200);
    EXPECT_LT(count(36, 20, 684, 56, 0xFF0000u), 20);
    // The level-1 bullet hangs at the left of the body, the text after it.
    EXPECT_GT(count(36, 126, 72, 170, 0x0000FFu), 10);
    EXPECT_GT(count(72, 126, 400, 170, 0x0000FFu), 200);
    EXPECT_GT(count(100, 170, 500, 200, 0x00A000u), 100);
    EXPECT_GT(count(36, 396, 300, 432, 0x808080u), 100);
    EXPECT_GT(count(390, 396, 620, 432, 0x8000C0u), 100);
}

// A picture bullet that only the master's body style gives its third level
// (the slide's paragraph names no bullet) is drawn: the picture stands where
// the bullet hangs, before the text.
TEST_F(ListStyleLevels, APictureBulletOfAnInheritedLevelDraws)
{
    std::vector<Entry> entries = Deck();
    const std::string level3 =
        "<a:lvl3pPr marL=\"1828800\" indent=\"-457200\"><a:buBlip><a:blip r:embed=\"rId7\"/></a:buBlip>"
        "<a:defRPr sz=\"2400\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
        "<a:latin typeface=\"Liberation Sans\"/></a:defRPr></a:lvl3pPr>";
    for (Entry& e : entries)
        if (e.name == "ppt/slideMasters/slideMaster1.xml")
            e.data.insert(e.data.find("</p:bodyStyle>"), level3);
    const std::vector<BYTE> png = ShapeTest::EncodedPicture(8, 8, 0xFFFF00FF);
    AddPart(entries, "ppt/media/image1.png", "image/png", std::string(png.begin(), png.end()));
    AddRelationship(entries, "ppt/slideMasters/slideMaster1.xml", "rId7",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                    "../media/image1.png");
    AddPart(
        entries, "ppt/slides/slide1.xml", kSlideType,
        ListLevelsRoot("sld", "",
                       "<p:cSld>" + kListLevelsTreeHead +
                           ListLevelsPlaceholder(
                               3, "<p:ph idx=\"1\"/>", "",
                               "<a:p><a:pPr lvl=\"2\"/><a:r><a:rPr lang=\"en-GB\"/><a:t>With a picture</a:t>"
                               "</a:r></a:p>") +
                           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
    const std::string path = m_dir.File("picturebullet.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), document.get(), &m_engine));
    CZorSlidePage& slide = *document->GetPresentation()->GetSlides().GetAt(0);
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);

    const Effective e = EffectiveOf(forms.GetAt(0).Get(), 0);
    EXPECT_EQ(e.para.GetBulletKind(), ZorBulletPicture);
    EXPECT_TRUE(e.para.Bullet().pictureBrush.IsSet());

    // Drawn at 72 pixels per inch: the body starts 0.6 inches in (its
    // inset included), the bullet 1.5 inches further, the text half an inch
    // after it, on the first line of the body (1.75 inches down).
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 0.75f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/picturebullet.png").c_str()),
            Qel::Shape::kImagePng, 96.0f);
    const auto count = [&](int left, int right, uint32_t colour) {
        int n = 0;
        for (int y = 120; y < 180; ++y)
            for (int x = left; x < right; ++x)
                n +=
                    ShapeTest::Near(ShapeTest::PixelOf(picture->GetImpl(), x, y), 0xFF000000u | colour, 0x30);
        return n;
    };
    EXPECT_GT(count(140, 185, 0xFF00FFu), 40);  // the picture
    EXPECT_GT(count(185, 400, 0x000000u), 100); // the words
}

// A text box of the layout with a list style of its own naming a face is
// drawn in that face on its slide, whatever faces other texts of the master
// named first: here a paragraph without bullets that still names an unused
// bullet face, read before the layout's text box is drawn.
TEST_F(ListStyleLevels, ALayoutTextBoxKeepsTheFaceOfItsOwnListStyle)
{
    std::vector<Entry> entries = Deck();
    const std::string layoutBox = TextBox(
        7, Xfrm(457200, 6172200, 3657600, 457200),
        "<a:lstStyle><a:lvl1pPr><a:defRPr><a:latin typeface=\"Liberation Serif\"/></a:defRPr></a:lvl1pPr>"
        "</a:lstStyle>",
        "Layout note");
    const std::string noBullet =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"T6\"/><p:cNvSpPr "
        "txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" +
        Xfrm(457200, 4572000, 3657600, 457200) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"none\"/>"
        "<a:lstStyle/><a:p><a:pPr marL=\"0\" indent=\"0\"><a:buFont typeface=\"Wingdings\" pitchFamily=\"2\" "
        "charset=\"2\"/><a:buNone/></a:pPr><a:r><a:rPr lang=\"en-GB\"/><a:t>No bullet</a:t></a:r></a:p>"
        "</p:txBody></p:sp>";
    for (Entry& e : entries) {
        if (e.name == "ppt/slideLayouts/slideLayout1.xml")
            e.data.insert(e.data.find("</p:spTree>"), layoutBox);
        if (e.name == "ppt/slides/slide1.xml") e.data.insert(e.data.find("<p:sp>"), noBullet);
    }
    const std::string path = m_dir.File("layoutbox.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), document.get(), &m_engine));
    CZorSlidePage& slide = *document->GetPresentation()->GetSlides().GetAt(0);
    slide.EnsureLoaded();
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 0.75f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/layoutbox.png").c_str()),
            Qel::Shape::kImagePng, 96.0f);
    CZorSlideLayout* layout = slide.GetLayout();
    ASSERT_NE(layout, nullptr);
    const Qel::Shape::Forms& forms = layout->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 3);
    const Effective note = EffectiveOf(forms.GetAt(2).Get(), 0);
    const auto latin = note.faces.find(FontSlotLatin);
    ASSERT_NE(latin, note.faces.end());
    EXPECT_EQ(QelUtf16ToUtf8(latin->second.GetString()), "Liberation Serif");
    EXPECT_EQ(note.drawnFace, "Liberation Serif");
}

namespace {

// A table cell of one paragraph without formatting of its own.
std::string CellXml(const char* text)
{
    return std::string("<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>") +
           text + "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
}

// A two-row table with its own style: the whole table dark text in the
// theme's minor face, the header row bold white on a blue fill (or the
// whole table's text style given).
std::string StyledTable(const std::string& wholeTableText = "")
{
    const std::string whole =
        wholeTableText.empty()
            ? "<a:tcTxStyle><a:fontRef idx=\"minor\"><a:prstClr val=\"black\"/></a:fontRef>"
              "<a:schemeClr val=\"dk1\"/></a:tcTxStyle>"
            : wholeTableText;
    const std::string style =
        "<a:tableStyle styleId=\"{11111111-0000-0000-0000-000000000001}\" styleName=\"Header\">"
        "<a:wholeTbl>" +
        whole +
        "<a:tcStyle><a:tcBdr/></a:tcStyle></a:wholeTbl>"
        "<a:firstRow><a:tcTxStyle b=\"on\"><a:fontRef idx=\"minor\"><a:prstClr "
        "val=\"black\"/></a:fontRef>"
        "<a:schemeClr "
        "val=\"lt1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:srgbClr "
        "val=\"1F3FAF\"/></a:solidFill></a:fill></a:tcStyle></a:firstRow></a:tableStyle>";
    const std::string row = "<a:tr h=\"914400\">";
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"6\" "
           "name=\"Table\"/><p:cNvGraphicFramePr>"
           "<a:graphicFrameLocks "
           "noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm>"
           "<a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" "
           "cy=\"1828800\"/></p:xfrm><a:graphic>"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
           "<a:tblPr firstRow=\"1\">" +
           style + "</a:tblPr><a:tblGrid><a:gridCol w=\"4114800\"/><a:gridCol w=\"4114800\"/></a:tblGrid>" +
           row + CellXml("MMMMMM") + CellXml("MMMMMM") + "</a:tr>" + row + CellXml("MMMMMM") +
           CellXml("MMMMMM") + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

} // namespace

// The table stands on the slide or inside a group: either way its cells
// take the theme's faces through the master's face table, and the size their
// text does not set from the level of the master's other style (the cells'
// style source).
TEST_F(ListStyleLevels, TableCellTextTakesItsTableStyleTextFormatting)
{
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "in a group" : "on the slide");
        CheckStyledTable(grouped);
    }
}

void ListStyleLevels::CheckStyledTable(bool grouped)
{
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/><a:chOff x=\"0\" "
        "y=\"0\"/><a:chExt cx=\"9144000\" cy=\"6858000\"/></a:xfrm></p:grpSpPr>";
    std::vector<Entry> entries = Deck();
    AddPart(entries, "ppt/slides/slide1.xml", kSlideType,
            ListLevelsRoot("sld", "",
                           "<p:cSld>" + kListLevelsTreeHead +
                               (grouped ? group + StyledTable() + "</p:grpSp>" : StyledTable()) +
                               "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
    const std::string path = m_dir.File(grouped ? "grouped.pptx" : "table.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), document.get(), &m_engine));
    CZorSlidePage& slide = *document->GetPresentation()->GetSlides().GetAt(0);
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    Qel::Memory::SharePtr<Qel::Shape::Form> tableForm = forms.GetAt(0);
    if (grouped) {
        ASSERT_EQ(tableForm->GetChildCount(), 1);
        Qel::Memory::SharePtr<Qel::Shape::Form> member;
        tableForm->GetChild(member, 0);
        tableForm = member;
    }
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(tableForm.Get());
    ASSERT_NE(table, nullptr);

    struct Case
    {
        const char* what;
        uint32_t row;
        bool bold;
        DWORD colour;
    };
    const Case cases[] = {
        {"header row: bold, light text", 0, true, 0xFFFFFFu},
        {"body row: the whole table's dark text", 1, false, 0x000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        table->GetCell(c.row, 0)->GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr);
        TextStyleContext context(text);
        EnsureTextLevelStyle(context, 0, 0);
        CZorTextFont font;
        ASSERT_TRUE(ResolveRunFont(context, 0, 0, text->GetString()->Begin(), font));
        EXPECT_EQ(font.IsBold(), c.bold);
        EXPECT_FLOAT_EQ(font.GetSize(), 16.0f);
        CQelStringW face;
        RunFaceNameForChar(face, font, *text->GetFaceNameTable(), u'M', text->GetFontReference());
        EXPECT_EQ(QelUtf16ToUtf8(face.GetString()), "DejaVu Serif"); // the theme's minor face
        CZorTextBrush brush;
        ASSERT_TRUE(ResolveRunBrush(text->GetString()->Begin(), 0, context, brush, 0));
        Qel::Shape::Color colour;
        ASSERT_TRUE(brush.GetSolidColor(colour));
        EXPECT_EQ(
            ColorToArgb(slide.GetColorMap(), slide.GetTheme().Get(), &colour, Qel::Shape::kColorOutputAsIs) &
                0xFFFFFFu,
            c.colour);
    }

    // Drawn at 72 pixels per inch: light letters on the header's blue fill,
    // dark ones in the row below.
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, slide, 0.75f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(
                QelUtf8ToUtf16(std::string(folder) + (grouped ? "/groupedtable.png" : "/tablecelltext.png"))
                    .c_str()),
            Qel::Shape::kImagePng, 96.0f);
    const auto count = [&](int top, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 40; x < 680; ++x)
                n +=
                    ShapeTest::Near(ShapeTest::PixelOf(picture->GetImpl(), x, y), 0xFF000000u | colour, 0x30);
        return n;
    };
    EXPECT_GT(count(38, 106, 0x1F3FAFu), 1000); // the header's fill
    EXPECT_GT(count(38, 106, 0xFFFFFFu), 100);  // its letters
    EXPECT_LT(count(38, 106, 0x000000u), 10);
    EXPECT_GT(count(110, 178, 0x000000u), 100);
}

// A cell whose style names faces and a theme font reference draws in the
// reference's faces; one whose style gives no text colour (and no font
// reference with one) gives its runs no brush: the level style's colour is
// not the cell's.
TEST_F(ListStyleLevels, ACellsFontReferenceFacesWinAndACellWithoutTextColourGivesNoBrush)
{
    const std::string names = "<a:font><a:latin typeface=\"Liberation Mono\"/><a:ea typeface=\"\"/>"
                              "<a:cs typeface=\"\"/></a:font>";
    for (const bool withReference : {true, false}) {
        SCOPED_TRACE(withReference ? "names and a font reference" : "names alone");
        std::vector<Entry> entries = Deck();
        AddPart(entries, "ppt/slides/slide1.xml", kSlideType,
                ListLevelsRoot("sld", "",
                               "<p:cSld>" + kListLevelsTreeHead +
                                   StyledTable("<a:tcTxStyle>" + names +
                                               (withReference ? "<a:fontRef idx=\"minor\"><a:prstClr "
                                                                "val=\"black\"/></a:fontRef>"
                                                              : "") +
                                               "</a:tcTxStyle>") +
                                   "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"));
        const std::string path = m_dir.File(withReference ? "cellfaces.pptx" : "cellnames.pptx");
        ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
        CZorDocumentPtr document = CreateDocument();
        ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(path).c_str(), document.get(), &m_engine));
        CZorSlidePage& slide = *document->GetPresentation()->GetSlides().GetAt(0);
        slide.EnsureLoaded();
        Qel::Shape::Table::Table* table =
            Qel::Shape::Table::TableFromForm(slide.GetContent().GetForms().GetAt(0).Get());
        ASSERT_NE(table, nullptr);
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        table->GetCell(1, 0)->GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr);
        ASSERT_NE(table->GetCell(1, 0)->GetHostFont(), nullptr);
        TextStyleContext context(text);
        EnsureTextLevelStyle(context, 0, 0);
        CZorTextFont font;
        ASSERT_TRUE(ResolveRunFont(context, 0, 0, text->GetString()->Begin(), font));
        CQelStringW face;
        RunFaceNameForChar(face, font, *text->GetFaceNameTable(), u'M', text->GetFontReference());
        // The theme's minor face over the names, else the names.
        EXPECT_EQ(QelUtf16ToUtf8(face.GetString()), withReference ? "DejaVu Serif" : "Liberation Mono");
        CZorTextBrush brush;
        EXPECT_EQ(ResolveRunBrush(text->GetString()->Begin(), 0, context, brush, 0), withReference);
        EXPECT_EQ(brush.IsSet(), withReference);
    }
}
