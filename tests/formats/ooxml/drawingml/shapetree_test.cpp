// A slide's shape tree comes in as slide shapes and placeholders in document
// order, with the slide's own data (hyperlinks, placeholder binding,
// extensions) and the part's shape id counter raised past every id.
#include "document/baseslide.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "document/sliderender.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "tests/shape/testsupport.h"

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
        // Kinds this reader does not know are skipped.
        "<p:contentPart r:id=\"rId1\"/><p:extLst/></p:spTree>";
    ElementPtr parsed = Parse(El::p_spTree, tree);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(deck.Root("/ppt/slides/slide1.xml")->AppendChild(parsed.get()));
    OOXML::CSDObject* element = parsed.release();

    EXPECT_EQ(ImportShapeTree(element, part), 1);
    EXPECT_EQ(part.shapeIdCounter, 12u);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 5);
    // (A placeholder classifies as the shape it wraps.)
    const int kinds[] = {kShapeKindShape, kShapeKindShape, kShapeKindConnector, kShapeKindPicture,
                         kShapeKindGroup};
    for (int i = 0; i < 5; ++i)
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
