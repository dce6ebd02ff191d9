// A slide's shape tree comes in as slide shapes and placeholders in document
// order, with the slide's own data (hyperlinks, placeholder binding,
// extensions) and the part's shape id counter raised past every id.
#include "app/startup/engines.h"
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/render/sliderender.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/textobject.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

std::string Nv(const char* kind, int id, const std::string& name, const std::string& nvPr = "<p:nvPr/>",
               const std::string& links = "")
{
    return std::string("<p:nv") + kind + "Pr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\">" + links + "</p:cNvPr><p:cNv" + kind + "Pr/>" + nvPr + "</p:nv" + kind + "Pr>";
}

const char* const kXfrm =
    "<a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>";

} // namespace

TEST(ShapeTree, ShapesComeInAsSlideShapesInDocumentOrder)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    const std::string web = QelUtf16ToUtf8(
        OOXML::CreateHyperlinkPart(part.GetPackagePart(), u"https://example.org/").GetString());
    const std::string link = "<a:hlinkClick r:id=\"" + web + "\"/>";
    const std::string tree =
        "<p:spTree>" + Nv("Grp", 1, "") + "<p:grpSpPr/>" +
        // A title placeholder (its link is not taken).
        "<p:sp>" + Nv("Sp", 5, "Title 1", "<p:nvPr><p:ph type=\"title\"/></p:nvPr>", link) +
        "<p:spPr/></p:sp>" +
        // A rectangle with a link and an extension.
        "<p:sp>" + Nv("Sp", 9, "Box", "<p:nvPr/>", link) + "<p:spPr>" + kXfrm +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
        "</a:solidFill></p:spPr><p:extLst><p:ext uri=\"{X}\"><q:x "
        "xmlns:q=\"urn:q\"/></p:ext></p:extLst></p:sp>" +
        "<p:cxnSp>" + Nv("CxnSp", 3, "Line") + "<p:spPr>" + kXfrm +
        "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>" + "<p:pic>" +
        Nv("Pic", 4, "Picture") +
        "<p:blipFill><a:blip r:embed=\"rId404\"/><a:stretch><a:fillRect/>"
        "</a:stretch></p:blipFill><p:spPr>" +
        kXfrm + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>" +
        // A group holding a shape with the highest id and a nested group.
        "<p:grpSp>" + Nv("GrpSp", 6, "Group") + "<p:grpSpPr>" +
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"914400\" cy=\"914400\"/></a:xfrm></p:grpSpPr>"
        "<p:sp>" +
        Nv("Sp", 12, "Inner", "<p:nvPr/>", link) + "<p:spPr>" + kXfrm + "</p:spPr></p:sp>" + "<p:grpSp>" +
        Nv("GrpSp", 7, "Nested") + "<p:grpSpPr/><p:sp>" + Nv("Sp", 8, "Deep") +
        "<p:spPr/></p:sp></p:grpSp></p:grpSp>" +
        // A content part stands in the tree as a shape that keeps it; the
        // tree's extensions are no shape.
        "<p:contentPart r:id=\"rId1\"/><p:extLst/></p:spTree>";
    ElementPtr parsed = Parse(El::p_spTree, tree);
    ASSERT_TRUE(parsed);
    OOXML::CSDObject* element = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(parsed));
    ASSERT_NE(element, nullptr);

    EXPECT_EQ(ImportShapeTree(element, part), 1);
    EXPECT_EQ(part.shapeIdCounter, 12u);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 6);
    // (A placeholder classifies as the shape it wraps.)
    const int kinds[] = {kShapeKindShape,   kShapeKindShape, kShapeKindConnector,
                         kShapeKindPicture, kShapeKindGroup, kShapeKindShape};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ClassifyShape(forms.GetAt(i).Get()), kinds[i]) << i;

    CZorPlaceholder* title = AsPlaceholder(forms.GetAt(0).Get());
    ASSERT_NE(title, nullptr);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(AsPlaceholder(forms.GetAt(i).Get()), nullptr) << i;
    EXPECT_EQ(title->GetType(), kPhTitle);
    EXPECT_EQ(title->GetHyperlink(), nullptr);

    IZorShape* box = AsZorShape(forms.GetAt(1).Get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetId(), 9u);
    EXPECT_EQ(QelUtf16ToUtf8(box->GetName().GetString()), "Box");
    ASSERT_NE(box->GetHyperlink(), nullptr);
    EXPECT_EQ(box->GetHyperlink()->GetAction()->GetKind(), kHyperlinkActionTarget);
    ASSERT_NE(box->GetExtensionList(), nullptr);
    EXPECT_EQ(box->GetExtensionList()->GetEntries().size(), 1u);

    // The group's members are slide shapes too, with their links.
    Qel::Shape::Form* group = forms.GetAt(4).Get();
    ASSERT_EQ(group->GetChildCount(), 2);
    Qel::Memory::SharePtr<Qel::Shape::Form> first, second;
    group->GetChild(first, 0);
    group->GetChild(second, 1);
    IZorShape* inner = AsZorShape(first.Get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetId(), 12u);
    EXPECT_NE(inner->GetHyperlink(), nullptr);
    EXPECT_EQ(ClassifyShape(second.Get()), kShapeKindGroup);

    // Drawn: the red box where the file places it (1 to 3 inches across, 1 to
    // 2 down), nothing left of it.
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *part.GetPage(), 0.25f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR")) {
        const std::string path = std::string(folder) + "/shapetree.png";
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()), Qel::Shape::kImagePng,
                                       96.0f);
    }
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 48, 36) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NE(ShapeTest::PixelOf(picture->GetImpl(), 12, 36) & 0xFFFFFFu, 0xFF0000u);
}

namespace {

const char* const kShapeTreeProof = "dirty=\"0\" err=\"0\" smtClean=\"1\" smtId=\"0\"";

std::string TextRun(const std::string& text, const std::string& attributes = "lang=\"en-GB\"",
                    const std::string& children = "")
{
    return "<a:r><a:rPr " + attributes + " " + kShapeTreeProof + ">" + children + "</a:rPr><a:t>" + text +
           "</a:t></a:r>";
}

std::string ShapeTreeNarrow(const CQelStringW& s)
{
    return QelUtf16ToUtf8(s.GetString());
}

} // namespace

// A slide's shapes come in with their text: a title placeholder, a text box
// with a bulleted list, a line break, a field and a hyperlink, and a shape
// with centred text; they draw with it, and each text body is written back
// from the text as it stands.
class ShapeTreeText : public ::testing::Test
{
protected:
    // Presets come from the catalogue; text lays out and draws through the
    // text engine.
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

TEST_F(ShapeTreeText, ShapesComeInWithTheirTextAndDrawIt)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    // A list style of ten levels (a:defPPr, a:lvl1pPr to a:lvl9pPr).
    std::string list = "<a:lstStyle>";
    for (int n = 0; n <= 9; ++n) {
        const std::string name = n == 0 ? "defPPr" : "lvl" + std::to_string(n) + "pPr";
        list += "<a:" + name + " marL=\"" + std::to_string(n * 342900) +
                "\" indent=\"-342900\"><a:buFont "
                "typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"" +
                std::to_string(2400 - n * 100) + "\" " + kShapeTreeProof + "/></a:" + name + ">";
    }
    list += "</a:lstStyle>";
    const std::string bullet = "<a:pPr marL=\"342900\" indent=\"-342900\"><a:buFont typeface=\"Arial\"/>"
                               "<a:buChar char=\"&#8226;\"/></a:pPr>";
    const auto listRun = [](const std::string& text) {
        return TextRun(text, "lang=\"en-GB\" sz=\"2400\"",
                       "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>");
    };
    const std::string tree =
        "<p:spTree>" + Nv("Grp", 1, "") + "<p:grpSpPr/>" +
        // The title: large dark text across the top.
        "<p:sp>" + Nv("Sp", 2, "Title 1", "<p:nvPr><p:ph type=\"title\"/></p:nvPr>") + "<p:spPr>" +
        Xfrm(457200, 228600, 8229600, 1143000) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr "
        "anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>" +
        TextRun("Quarterly review", "lang=\"en-GB\" sz=\"4400\" b=\"1\"",
                "<a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill>") +
        "</a:p></p:txBody></p:sp>" +
        // A text box: a bulleted list of two paragraphs, the second with a
        // line break, a field and a linked run.
        "<p:sp>" + Nv("Sp", 3, "Text 2", "<p:nvPr/>") + "<p:cNvSpPr txBox=\"1\"/><p:spPr>" +
        Xfrm(457200, 1600200, 5486400, 3429000) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr wrap=\"square\">"
        "<a:spAutoFit/></a:bodyPr>" +
        list + "<a:p>" + bullet + listRun("Sales up 12%") + "</a:p><a:p>" + bullet + listRun("Costs flat") +
        "<a:br><a:rPr lang=\"en-GB\" sz=\"2400\"/></a:br>" + listRun("see slide ") +
        "<a:fld id=\"{5C6E1F8A-2B3D-4C5E-9F01-23456789ABCD}\" type=\"slidenum\"><a:rPr lang=\"en-GB\" "
        "sz=\"2400\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:rPr><a:t>1</a:t></a:fld>" +
        TextRun(" or the site", "lang=\"en-GB\" sz=\"2400\"",
                "<a:solidFill><a:srgbClr val=\"0563C1\"/></a:solidFill><a:hlinkClick "
                "action=\"ppaction://hlinkshowjump?jump=lastslide\"/>") +
        "<a:endParaRPr lang=\"en-GB\" sz=\"2400\"/></a:p></p:txBody></p:sp>" +
        // A green ellipse with white centred text.
        "<p:sp>" + Nv("Sp", 4, "Oval 3", "<p:nvPr/>") + "<p:spPr>" +
        Xfrm(6400800, 2286000, 2286000, 1828800) +
        "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00B050\"/>"
        "</a:solidFill></p:spPr><p:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/>" +
        TextRun("On track", "lang=\"en-GB\" sz=\"2000\" b=\"1\"",
                "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>") +
        "</a:p></p:txBody></p:sp>" +
        // A rectangle without text and one that may not take any.
        "<p:sp>" + Nv("Sp", 5, "Empty 4", "<p:nvPr/>") + "<p:spPr>" + Xfrm(457200, 5486400, 914400, 457200) +
        "</p:spPr></p:sp>" +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"Locked 5\"/><p:cNvSpPr><a:spLocks "
        "noTextEdit=\"1\"/></p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr>" +
        Xfrm(1828800, 5486400, 914400, 457200) + "</p:spPr></p:sp></p:spTree>";
    ElementPtr parsed = Parse(El::p_spTree, tree);
    ASSERT_TRUE(parsed);
    OOXML::CSDObject* element = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(parsed));
    ASSERT_NE(element, nullptr);

    EXPECT_EQ(ImportShapeTree(element, part), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 5);
    const auto textOf = [&](int i) -> CZorTextObject* {
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        AsZorShape(forms.GetAt(i).Get())->GetContents(contents);
        return dynamic_cast<CZorTextObject*>(contents.Get());
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(textOf(i), nullptr) << i;
    // The empty shape has an empty text and no body; the locked one none.
    EXPECT_EQ(AsZorShape(forms.GetAt(3).Get())->GetTextBody(false), nullptr);
    EXPECT_EQ(textOf(4), nullptr);
    IZorShape* box = AsZorShape(forms.GetAt(1).Get());
    ASSERT_NE(box->GetTextBody(false), nullptr);
    EXPECT_NE(box->GetTextBody(false)->GetListStyle(), nullptr);

    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *part.GetPage(), 0.75f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR")) {
        const std::string path = std::string(folder) + "/shapetext.png";
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(path).c_str()), Qel::Shape::kImagePng,
                                       96.0f);
    }

    // Drawn at 72 pixels per inch: the dark blue title across the top, the
    // black list in the box, white text inside the green ellipse.
    const auto count = [&](int left, int top, int right, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t p = ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFFu;
                const auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) < 0x30; };
                if (near(p >> 16, colour >> 16) && near((p >> 8) & 0xFF, (colour >> 8) & 0xFF) &&
                    near(p & 0xFF, colour & 0xFF))
                    ++n;
            }
        return n;
    };
    EXPECT_GT(count(150, 30, 570, 100, 0x1F3864u), 300);
    EXPECT_GT(count(40, 130, 300, 215, 0x000000u), 300);
    EXPECT_GT(count(540, 240, 650, 268, 0xFFFFFFu), 100);
    EXPECT_EQ(count(0, 0, 150, 110, 0x1F3864u), 0);

    // Written back from the text as it stands: the box's paragraphs, runs,
    // break, field and link; the stored body properties and list style.
    ElementPtr written = Make(El::p_sp);
    CZorShapeSaver saver(forms.GetAt(1), &part);
    ASSERT_TRUE(saver.Save(written.get(), nullptr));
    const OOXML::CSDObject* body = written->GetFirstChild(El::p_txBody);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ChildNames(body), "bodyPr lstStyle p p");
    const OOXML::CSDObject* read = element->GetChildAt(3)->GetFirstChild(El::p_txBody);
    EXPECT_EQ(OOXML::SerializeElementTree(body->GetFirstChild(El::a_lstStyle)),
              OOXML::SerializeElementTree(read->GetFirstChild(El::a_lstStyle)));
    EXPECT_EQ(ChildNames(body->GetFirstChild(El::a_lstStyle)),
              "defPPr lvl1pPr lvl2pPr lvl3pPr lvl4pPr lvl5pPr lvl6pPr lvl7pPr lvl8pPr lvl9pPr");
    OOXML::CSDObjectList paragraphs;
    body->GetChildren(El::a_p, paragraphs);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(ChildNames(paragraphs[1]), "pPr r br r fld r endParaRPr");
    OOXML::CSDObjectList runs;
    paragraphs[1]->GetChildren(El::a_r, runs);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(ShapeTreeNarrow(runs[0]->GetFirstChild(El::a_t)->GetText()), "Costs flat");
    EXPECT_EQ(ShapeTreeNarrow(runs[2]->GetFirstChild(El::a_t)->GetText()), " or the site");
    EXPECT_NE(runs[2]->GetFirstChild(El::a_rPr)->GetFirstChild(El::a_hlinkClick), nullptr);
    EXPECT_EQ(Attr(runs[0]->GetFirstChild(El::a_rPr), OOXML::At::sz), "2400");
    const OOXML::CSDObject* field = paragraphs[1]->GetFirstChild(El::a_fld);
    EXPECT_EQ(Attr(field, OOXML::At::type), "slidenum");

    // A placeholder is written with its text too; a shape without text has
    // no text body.
    ElementPtr title = Make(El::p_sp);
    ASSERT_TRUE(CZorShapeSaver(forms.GetAt(0), &part).Save(title.get(), nullptr));
    const OOXML::CSDObject* titleBody = title->GetFirstChild(El::p_txBody);
    ASSERT_NE(titleBody, nullptr);
    const OOXML::CSDObject* titleRun = titleBody->GetFirstChild(El::a_p)->GetFirstChild(El::a_r);
    ASSERT_NE(titleRun, nullptr);
    EXPECT_EQ(ShapeTreeNarrow(titleRun->GetFirstChild(El::a_t)->GetText()), "Quarterly review");
    ElementPtr locked = Make(El::p_sp);
    ASSERT_TRUE(CZorShapeSaver(forms.GetAt(4), &part).Save(locked.get(), nullptr));
    EXPECT_EQ(locked->GetFirstChild(El::p_txBody), nullptr);
}

// Word-art text fills its shape's height: two paragraphs in a frame one inch
// high get 36-point runs, and the shape may be edited again.
TEST_F(ShapeTreeText, WordArtTextFillsTheShapeHeight)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    const std::string tree =
        "<p:spTree>" + Nv("Grp", 1, "") +
        "<p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Art\"/><p:cNvSpPr><a:spLocks "
        "noTextEdit=\"1\"/></p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr>" +
        Xfrm(0, 0, 2743200, 914400) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr "
        "fromWordArt=\"1\"><a:prstTxWarp prst=\"textPlain\"><a:avLst/></a:prstTxWarp>"
        "</a:bodyPr><a:p>" +
        TextRun("Big", "sz=\"1200\"") + TextRun("ger") + "</a:p><a:p>" + TextRun("Art") +
        "</a:p></p:txBody></p:sp></p:spTree>";
    ElementPtr parsed = Parse(El::p_spTree, tree);
    ASSERT_TRUE(parsed);
    OOXML::CSDObject* element = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(parsed));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ImportShapeTree(element, part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 1);
    IZorShape* art = AsZorShape(forms.GetAt(0).Get());
    EXPECT_FALSE(art->IsLocked(Qel::Shape::LockNoTextEdit));
    const DocTextBody* body = art->GetTextBody(false);
    ASSERT_NE(body, nullptr);
    int runs = 0;
    for (const auto& paragraph : body->GetParagraphs())
        for (const auto& run : paragraph->GetRuns()) {
            EXPECT_EQ(ParamGetInt(run->GetRunProperties()->GetAttributes(), DocRunKey::Sz), 3600);
            ++runs;
        }
    EXPECT_EQ(runs, 3);
    // Saved, the runs keep the sizes the file gave them (one named 12
    // points, the others none), not the ones the frame gives them.
    ElementPtr saved = Make(El::p_sp);
    ASSERT_TRUE(CZorShapeSaver(forms.GetAt(0), &part).Save(saved.get(), nullptr));
    const OOXML::CSDObject* savedBody = saved->GetFirstChild(El::p_txBody);
    ASSERT_NE(savedBody, nullptr);
    std::vector<std::string> sizes;
    OOXML::CSDObjectList savedParagraphs;
    savedBody->GetChildren(El::a_p, savedParagraphs);
    for (const OOXML::CSDObject* paragraph : savedParagraphs) {
        OOXML::CSDObjectList savedRuns;
        paragraph->GetChildren(El::a_r, savedRuns);
        for (const OOXML::CSDObject* run : savedRuns)
            sizes.push_back(Attr(run->GetFirstChild(El::a_rPr), OOXML::At::sz));
    }
    EXPECT_EQ(sizes, (std::vector<std::string>{"1200", "", ""}));
}

// Diagram shapes get a text object only when their text has runs.
TEST_F(ShapeTreeText, DiagramShapesWithoutRunsGetNoText)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    const struct
    {
        const char* what;
        std::string body;
        bool text;
    } cases[] = {
        {"a run", "<dsp:txBody><a:bodyPr/><a:p>" + TextRun("Step 1") + "</a:p></dsp:txBody>", true},
        {"paragraphs without runs", "<dsp:txBody><a:bodyPr/><a:p/><a:p><a:endParaRPr/></a:p></dsp:txBody>",
         false},
        {"no text body", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ElementPtr element = Parse(El::dsp_sp, "<dsp:sp><dsp:spPr/>" + c.body + "</dsp:sp>");
        ASSERT_TRUE(element);
        const std::unique_ptr<CZorShape> shape = NewZorShape(Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(
            Qel::Shape::Shape::CreateInFrame(Qel::Shape::OptRectF{1, 0, 0, 914400, 914400}, 0)));
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(ReadDiagramShapeText(element.get(), *shape, &part));
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        shape->GetContents(contents);
        EXPECT_EQ(contents.Get() != nullptr, c.text);
        EXPECT_EQ(shape->GetTextBody(false) != nullptr, c.text);
    }
}

// A shape without text that may be edited takes the text body of its page
// theme's shape defaults (here centred), and writes it back.
TEST_F(ShapeTreeText, ShapesWithoutTextTakeTheThemesDefaultTextBody)
{
    DeckFixture deck;
    RegisterPresentationElementReaders();
    CSlidePart& part = deck.Reading(1);
    ElementPtr themeElement =
        Parse(El::a_theme, "<a:theme name=\"T\"><a:themeElements/><a:objectDefaults><a:spDef><a:spPr/>"
                           "<a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/></a:spDef></a:objectDefaults>"
                           "</a:theme>");
    ASSERT_TRUE(themeElement);
    CThemePart theme;
    COOXMLFilterBase* filter = new COOXMLFilterBase;
    theme.Load(themeElement.get(), *filter, deck.document.get());
    filter->Release();
    part.GetPage()->SetThemeOverride(theme.GetThemeRef());
    const std::string tree = "<p:spTree>" + Nv("Grp", 1, "") + "<p:grpSpPr/><p:sp>" + Nv("Sp", 2, "Box") +
                             "<p:spPr>" + Xfrm(0, 0, 914400, 914400) +
                             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp></p:spTree>";
    ASSERT_EQ(ImportShapeTree(deck.ShapeTree(1, tree), part), 1);
    IZorShape* shape = AsZorShape(part.GetPage()->GetContent().GetForms().GetAt(0).Get());
    ASSERT_NE(shape, nullptr);
    const DocTextBody* body = shape->GetTextBody(false);
    ASSERT_NE(body, nullptr);
    const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(body->GetBodyProperties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(ParamGetInt(properties->GetAttributes(), DocBodyKey::Anchor), 1);

    ElementPtr written = Make(El::p_sp);
    ASSERT_TRUE(
        CZorShapeSaver(part.GetPage()->GetContent().GetForms().GetAt(0), &part).Save(written.get(), nullptr));
    const OOXML::CSDObject* txBody = written->GetFirstChild(El::p_txBody);
    ASSERT_NE(txBody, nullptr);
    EXPECT_EQ(Attr(txBody->GetFirstChild(El::a_bodyPr), OOXML::At::anchor), "ctr");
    GetPartElementReaders() = PartElementReaders();
}
