// A page's forms go out as its p:spTree in list order, each through the
// presentation saver of its kind (with hyperlinks, placeholder data and
// extension lists; a graphic frame without extensions), and come back in
// as the same forms.
#include "app/startup/engines.h"
#include "document/pages/baseslide.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/table/table.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Shape::Form;

namespace {

// Builds the non-visual properties that open a shape. The kind is spliced into three tag names, so
// it must be spelled exactly as the element has it: kind "Sp" with id 5 gives p:nvSpPr holding
// p:cNvPr with id 5 and name "S5", then p:cNvSpPr. The links land inside p:cNvPr, where DrawingML
// keeps a shape's hyperlinks, while a placeholder comes in through nvPr, which replaces the empty
// default as a whole.
std::string TreeExportNv(const char* kind, int id, const std::string& nvPr = "<p:nvPr/>",
                         const std::string& links = "")
{
    return std::string("<p:nv") + kind + "Pr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"S" +
           std::to_string(id) + "\">" + links + "</p:cNvPr><p:cNv" + kind + "Pr/>" + nvPr + "</p:nv" + kind +
           "Pr>";
}

// One inch in from the left and the top, two inches wide and one high, at 914400 EMU to the inch.
const char* const kTreeExportXfrm =
    "<a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>";

// Collects the ids of the top-level forms in list order. Comparing two such vectors checks count,
// order and ids at once; a group adds its own id but not those of its children.
std::vector<uint32_t> Ids(const Qel::Shape::Forms& forms)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < forms.GetCount(); ++i)
        ids.push_back(forms.GetAt(i)->GetId());
    return ids;
}

} // namespace

// The ids in the tree (5, 3, 9, 12, 7) are out of numerical order on purpose of the check: a saver
// that sorted by id, or grouped the forms by kind, would fail it. Import goes into slide 1 and
// export into slide 2, so nothing found in the output can be left over from the input.
TEST(ShapeTreeExport, FormsGoOutInListOrderThroughTheSlideSaversAndComeBack)
{
    // The tree below holds a table, so the table engines are started before it is imported.
    StartTableEngines();
    DeckFixture deck;
    CSlidePart& source = deck.Reading(1);
    // The relationship has to exist before the tree's text is put together, because its id is
    // spliced into the r:id of the rectangle's link.
    const std::string web = QelUtf16ToUtf8(
        OOXML::CreateHyperlinkPart(source.GetPackagePart(), u"https://example.org/").GetString());
    // One form of each kind: a title placeholder (5), a connector (3), a rectangle with a link and
    // an extension list (9), a table frame (12) and a group (7) around an ellipse (8).
    const std::string tree =
        "<p:spTree>" + TreeExportNv("Grp", 1) + "<p:grpSpPr/>" + "<p:sp>" +
        TreeExportNv("Sp", 5, "<p:nvPr><p:ph type=\"title\"/></p:nvPr>") + "<p:spPr/></p:sp>" + "<p:cxnSp>" +
        TreeExportNv("CxnSp", 3) + "<p:spPr>" + kTreeExportXfrm +
        "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>" + "<p:sp>" +
        TreeExportNv("Sp", 9, "<p:nvPr/>", "<a:hlinkClick r:id=\"" + web + "\"/>") + "<p:spPr>" +
        kTreeExportXfrm +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:extLst><p:ext uri=\"{X}\"><q:x "
        "xmlns:q=\"urn:q\"/></p:ext></p:extLst></p:sp>" +
        "<p:graphicFrame>" + TreeExportNv("GraphicFrame", 12) +
        "<p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"370840\"/></p:xfrm><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"1828800\"/></a:tblGrid><a:tr h=\"370840\"><a:tc><a:txBody><a:bodyPr/>"
        "<a:p><a:r><a:t>Cell</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>"
        "</p:graphicFrame>" +
        "<p:grpSp>" + TreeExportNv("GrpSp", 7) + "<p:grpSpPr>" +
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"914400\" cy=\"914400\"/></a:xfrm></p:grpSpPr><p:sp>" +
        TreeExportNv("Sp", 8) + "<p:spPr>" + kTreeExportXfrm +
        "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></p:spPr></p:sp>" + "</p:grpSp></p:spTree>";
    ASSERT_EQ(ImportShapeTree(deck.ShapeTree(1, tree), source), 1);
    const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
    // Five and not six: the ellipse belongs to the group and is not counted in the page's own
    // list.
    ASSERT_EQ(forms.GetCount(), 5);

    // Written into slide 2's part.
    CSlidePart& target = deck.Reading(2);
    // The target starts as an empty tree, so each child checked below was put there by the export.
    OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
    EXPECT_EQ(ExportShapeTree(out, forms, target), 1);
    // The tree's own two property elements come first, then one element for each of the five
    // forms.
    EXPECT_EQ(ChildNames(out), "nvGrpSpPr grpSpPr sp cxnSp sp graphicFrame grpSp");
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_nvGrpSpPr)->GetFirstChild(El::p_cNvPr), At::id), "1");
    OOXML::CSDObjectList shapes;
    // Gathers direct children only, which is why two are expected: the ellipse is a p:sp as well,
    // but sits one level down in the group.
    out->GetChildren(El::p_sp, shapes);
    ASSERT_EQ(shapes.size(), 2u);
    // The placeholder's binding, the rectangle's link and extension list.
    EXPECT_NE(shapes[0]->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_nvPr)->GetFirstChild(El::p_ph),
              nullptr);
    const OOXMLElement* cNvPr = shapes[1]->GetFirstChild(El::p_nvSpPr)->GetFirstChild(El::p_cNvPr);
    EXPECT_EQ(Attr(cNvPr, At::id), "9");
    // Only the link's presence is checked here. Its r:id is not compared with the one read, since
    // relationship ids are local to a part and this is another slide's.
    ASSERT_NE(cNvPr->GetFirstChild(El::a_hlinkClick), nullptr);
    EXPECT_NE(shapes[1]->GetFirstChild(El::p_extLst), nullptr);
    const OOXMLElement* frame = out->GetFirstChild(El::p_graphicFrame);
    EXPECT_EQ(frame->GetFirstChild(El::p_extLst), nullptr);
    EXPECT_NE(frame->GetFirstChild(El::a_graphic)->GetFirstChild(El::a_graphicData)->GetFirstChild(El::a_tbl),
              nullptr);
    EXPECT_EQ(ChildNames(out->GetFirstChild(El::p_grpSp)), "nvGrpSpPr grpSpPr sp");

    // Read back: the same forms with the same ids, the link and the table.
    ASSERT_EQ(ImportShapeTree(out, target), 1);
    const Qel::Shape::Forms& back = target.GetPage()->GetContent().GetForms();
    // The first list still belongs to slide 1's page, so both sides are live models and not copies
    // of the text.
    EXPECT_EQ(Ids(back), Ids(forms));
    // Positions follow the tree: 2 is the rectangle, 3 the table frame and 4 the group with its
    // one ellipse.
    EXPECT_NE(AsZorShape(back.GetAt(2).Get())->GetHyperlink(), nullptr);
    EXPECT_NE(Qel::Shape::Table::TableFromGraphicFrame(back.GetAt(3).Get()), nullptr);
    EXPECT_EQ(back.GetAt(4)->GetChildCount(), 1);
}

// With no forms the export still has to succeed and leave a tree that has its required head: the
// group properties with a transform of four parts, here with a zero child extent.
TEST(ShapeTreeExport, APageWithoutFormsWritesOnlyTheTreesOwnProperties)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    OOXMLElement* out = deck.ShapeTree(1, "<p:spTree/>");
    EXPECT_EQ(ExportShapeTree(out, part.GetPage()->GetContent().GetForms(), part), 1);
    EXPECT_EQ(ChildNames(out), "nvGrpSpPr grpSpPr");
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_nvGrpSpPr)->GetFirstChild(El::p_cNvPr), At::name), "");
    const OOXMLElement* xfrm = out->GetFirstChild(El::p_grpSpPr)->GetFirstChild(El::a_xfrm);
    EXPECT_EQ(ChildNames(xfrm), "off ext chOff chExt");
    EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_chExt), At::cx), "0");
}

// A shape tree written in the form the savers write comes back equal after
// an import and an export: a placeholder and a shape with their text, a
// hyperlink and an extension list, a connector, and a group with a shape.
class ShapeTreeRoundTrip : public ::testing::Test
{
protected:
    // Text lays out through the text engine the shape engine starts.
    static void SetUpTestSuite() { StartShapeEngines(); }
    // Undoes the start above once the last test of the suite has run, so the shape engine is not
    // left running for other suites.
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

// The comparison is on serialized text, so the input must spell out what the savers write, down to
// attribute order and attributes at their default values such as hidden="0". A change to what a
// saver writes has to be made in these strings too.
TEST_F(ShapeTreeRoundTrip, AnImportedTreeIsWrittenBackAsItWasRead)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    // This id is used twice: in the tree that is read, and at the end to stand in for the id the
    // export chose.
    const std::string link = QelUtf16ToUtf8(
        OOXML::CreateHyperlinkPart(part.GetPackagePart(), u"https://example.org/").GetString());
    // Without links or a placeholder the element closes itself, as in p:cNvPr ending in "/>"; an
    // open and close pair with nothing between would be the same XML but a different string.
    const auto nv = [](const char* kind, int id, const char* name, const std::string& ph = "",
                       const std::string& links = "") {
        const std::string k(kind);
        const std::string open =
            "<p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\" descr=\"\" hidden=\"0\"";
        return "<p:nv" + k + "Pr>" + open + (links.empty() ? "/>" : ">" + links + "</p:cNvPr>") + "<p:cNv" +
               k + "Pr/><p:nvPr userDrawn=\"0\"" + (ph.empty() ? "/>" : ">" + ph + "</p:nvPr>") + "</p:nv" +
               k + "Pr>";
    };
    const auto body = [](const std::string& text) {
        return "<p:txBody><a:bodyPr upright=\"0\"/><a:lstStyle/><a:p><a:pPr lvl=\"0\"/><a:r><a:rPr "
               "lang=\"en-GB\"/><a:t>" +
               text + "</a:t></a:r><a:endParaRPr lang=\"en-GB\"/></a:p></p:txBody>";
    };
    // The extra markup goes in after the geometry, since the schema puts fill and outline there.
    const auto spPr = [](const char* preset, const std::string& more = "") {
        return std::string(
                   "<p:spPr><a:xfrm rot=\"0\" flipH=\"0\" flipV=\"0\"><a:off x=\"914400\" "
                   "y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"") +
               preset + "\"><a:avLst/></a:prstGeom>" + more + "</p:spPr>";
    };
    const std::string tree =
        "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>"
        // A title placeholder with its text.
        "<p:sp>" +
        nv("Sp", 2, "Title 1",
           "<p:ph type=\"title\" orient=\"horz\" sz=\"full\" idx=\"0\" hasCustomPrompt=\"0\"/>") +
        "<p:spPr/>" + body("Quarterly review") +
        "</p:sp>"
        // A rectangle with a link, a fill, an outline, text and an extension.
        "<p:sp>" +
        nv("Sp", 4, "Box", "",
           "<a:hlinkClick r:id=\"" + link + "\" history=\"1\" highlightClick=\"0\" endSnd=\"0\"/>") +
        spPr("rect", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
                     "<a:srgbClr val=\"000000\"/></a:solidFill></a:ln>") +
        body("Costs") + "<p:extLst><p:ext uri=\"{X}\"><q:x xmlns:q=\"urn:q\"/></p:ext></p:extLst></p:sp>" +
        // A connector.
        "<p:cxnSp>" + nv("CxnSp", 3, "Line") + spPr("line") +
        "</p:cxnSp>"
        // A group with an ellipse.
        "<p:grpSp>" +
        nv("GrpSp", 7, "Group") +
        "<p:grpSpPr><a:xfrm rot=\"0\" flipH=\"0\" flipV=\"0\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
        "cy=\"914400\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"914400\" cy=\"914400\"/></a:xfrm></p:grpSpPr>"
        "<p:sp>" +
        nv("Sp", 8, "Round") + spPr("ellipse") + body("Inside") + "</p:sp></p:grpSp></p:spTree>";
    OOXMLElement* in = deck.ShapeTree(1, tree);
    ASSERT_NE(in, nullptr);
    // The import takes the extension's content over: the text is kept first.
    const std::string expected = OOXML::SerializeElementTree(in);
    ASSERT_EQ(ImportShapeTree(in, part), 1);
    const Qel::Shape::Forms& forms = part.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 4);

    // Written into the same slide, the link through a relationship of its own.
    OOXMLElement* out = deck.ShapeTree(1, "<p:spTree/>");
    EXPECT_EQ(ExportShapeTree(out, forms, part), 1);
    // Child 3 is the box: 0 and 1 are the tree's own properties and 2 is the title.
    const OOXMLElement* click = out->GetChildAt(3)
                                    ->GetFirstChild(El::p_nvSpPr)
                                    ->GetFirstChild(El::p_cNvPr)
                                    ->GetFirstChild(El::a_hlinkClick);
    ASSERT_NE(click, nullptr);
    const CQelStringW written = click->GetString(At::r_id);
    OOXML::COOXMLRelationship relationship;
    // The id may differ from the one read, so the link is judged by what its relationship points
    // to.
    ASSERT_TRUE(part.GetPackagePart()->GetRelationshipByID(written.GetString(), &relationship));
    EXPECT_EQ(QelUtf16ToUtf8(relationship.target.GetString()), "https://example.org/");
    std::string text = OOXML::SerializeElementTree(out);
    const std::string from = "r:id=\"" + QelUtf16ToUtf8(written.GetString()) + "\"";
    // Guards the replacement below: std::string::replace throws when given npos as its position.
    ASSERT_NE(text.find(from), std::string::npos);
    // Swapping the one id back leaves any other difference in the text to fail the comparison. A
    // single replacement is enough, as the tree has one link.
    text.replace(text.find(from), from.size(), "r:id=\"" + link + "\"");
    EXPECT_EQ(text, expected);
}

TEST(ShapeTreeExport, TheThreeDLookOfLinesAndFreeformsGoesOutAsRead)
{
    // The model gives a line or a freeform no 3-D; a save still writes the
    // scene and shape 3-D the file gave them, and a rectangle's own 3-D is
    // written from the model as before.
    DeckFixture deck;
    CSlidePart& source = deck.Reading(1);
    // The same markup goes into all three shapes, so one set of checks serves the line, the
    // freeform and the rectangle.
    const std::string look = "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" "
                             "dir=\"t\"/></a:scene3d><a:sp3d extrusionH=\"76200\"/>";
    const std::string tree =
        "<p:spTree>" + TreeExportNv("Grp", 1) + "<p:grpSpPr/>" + "<p:sp>" + TreeExportNv("Sp", 2) +
        "<p:spPr>" + kTreeExportXfrm + "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>" + look +
        "</p:spPr></p:sp>" + "<p:sp>" + TreeExportNv("Sp", 3) + "<p:spPr>" + kTreeExportXfrm +
        "<a:custGeom><a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"0\" "
        "y=\"0\"/></a:moveTo><a:lnTo>"
        "<a:pt x=\"10\" y=\"10\"/></a:lnTo></a:path></a:pathLst></a:custGeom>" +
        look + "</p:spPr></p:sp>" + "<p:sp>" + TreeExportNv("Sp", 4) + "<p:spPr>" + kTreeExportXfrm +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + look + "</p:spPr></p:sp></p:spTree>";
    ASSERT_EQ(ImportShapeTree(deck.ShapeTree(1, tree), source), 1);
    const Qel::Shape::Forms& forms = source.GetPage()->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 3);

    CSlidePart& target = deck.Reading(2);
    OOXMLElement* out = deck.ShapeTree(2, "<p:spTree/>");
    EXPECT_EQ(ExportShapeTree(out, forms, target), 1);
    OOXML::CSDObjectList shapes;
    out->GetChildren(El::p_sp, shapes);
    ASSERT_EQ(shapes.size(), 3u);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const OOXMLElement* spPr = shapes[i]->GetFirstChild(El::p_spPr);
        const std::string names = ChildNames(spPr);
        // The names are joined by spaces, so this finds the pair only when sp3d directly follows
        // scene3d, the order the schema asks for.
        EXPECT_NE(names.find("scene3d sp3d"), std::string::npos) << i << ": " << names;
        // Searches again from one character past the first hit, so a scene written twice, once
        // from the model and once from the file, is caught. In "xfrm prstGeom scene3d sp3d" the
        // first hit is at 14 and the search from 15 finds nothing. If there is no hit at all, npos
        // + 1 wraps to 0 and only the check above fails.
        EXPECT_EQ(names.find("scene3d", names.find("scene3d") + 1), std::string::npos) << i << ": " << names;
        ASSERT_TRUE(spPr->GetFirstChild(El::a_sp3d));
        // The depth as read, 76200 EMU or 6 points, shows that the attributes came through and not
        // just the element.
        EXPECT_EQ(Attr(spPr->GetFirstChild(El::a_sp3d), At::extrusionH), "76200") << i;
    }
}
