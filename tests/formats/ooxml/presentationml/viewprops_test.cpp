// The view properties: every view read and written back; guides and the grid
// spacing keep their values save after save, and the grid spacing is EMU.
#include "document/viewproperties.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/presentationml/viewprops.h"
#include "ooxml/ooxmlids.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// The slide list is the unusual part: rId1 and rId3 will lead to the same slide, rId9 gets no
// relationship, and one more rId3 follows it. The sorter view is empty and the notes view has no
// scale or origin, so the writer has to supply those.
const char* const kViewProps =
    "<p:normalViewPr horzBarState=\"maximized\"><p:restoredLeft sz=\"15620\"/>"
    "<p:restoredTop sz=\"94660\" autoAdjust=\"0\"/></p:normalViewPr>"
    "<p:slideViewPr><p:cSldViewPr snapToGrid=\"0\" showGuides=\"1\"><p:cViewPr varScale=\"1\">"
    "<p:scale><a:sx n=\"66\" d=\"100\"/><a:sy n=\"67\" d=\"100\"/></p:scale><p:origin x=\"-1530\" y=\"-90\"/>"
    "</p:cViewPr><p:guideLst><p:guide orient=\"horz\" pos=\"2160\"/><p:guide pos=\"576\"/></p:guideLst>"
    "</p:cSldViewPr></p:slideViewPr>"
    "<p:outlineViewPr><p:cViewPr><p:scale><a:sx n=\"33\" d=\"100\"/><a:sy n=\"33\" d=\"100\"/></p:scale>"
    "<p:origin x=\"0\" y=\"0\"/></p:cViewPr><p:sldLst><p:sld r:id=\"rId1\" collapse=\"1\"/>"
    "<p:sld r:id=\"rId2\"/><p:sld r:id=\"rId3\"/><p:sld r:id=\"rId9\"/><p:sld r:id=\"rId3\"/></p:sldLst>"
    "</p:outlineViewPr>"
    "<p:notesTextViewPr><p:cViewPr><p:scale><a:sx n=\"1\" d=\"1\"/><a:sy n=\"1\" d=\"1\"/></p:scale>"
    "<p:origin x=\"0\" y=\"0\"/></p:cViewPr></p:notesTextViewPr>"
    "<p:sorterViewPr/>"
    "<p:notesViewPr><p:cSldViewPr><p:cViewPr/></p:cSldViewPr></p:notesViewPr>"
    "<p:gridSpacing cx=\"76200\" cy=\"76200\"/>";

} // namespace

TEST(ViewProperties, EveryViewRoundTripsThroughThePackage)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/viewProps.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml",
            std::string(kXmlDecl) + "<p:viewPr " + kPmlNamespaces + " lastView=\"sldSorterView\">" +
                kViewProps + "</p:viewPr>");
    // Relationship targets are relative to the folder of viewProps.xml. The first and third ids
    // name the same slide on purpose, to test that a slide is listed once.
    AddRelationship(entries, "ppt/viewProps.xml", "rId1", "slide", "slides/slide1.xml");
    AddRelationship(entries, "ppt/viewProps.xml", "rId2", "slide", "slides/slide2.xml");
    AddRelationship(entries, "ppt/viewProps.xml", "rId3", "slide", "slides/slide1.xml");
    DeckFixture deck(entries);
    // The reader and writer are called through table entries further down, so both registrations
    // have to come before the first call.
    RegisterPresentationElementReaders();
    RegisterPresentationElementWriters();
    CPartBase part(PartKindViewProperties);
    CZorDocument& document = *deck.document;

    // The fourth slide reference leads nowhere: the list ends there (status
    // 1), everything else is read.
    EXPECT_EQ(GetPartElementReaders().viewProperties(deck.Root("/ppt/viewProps.xml"), part, document), 0);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadChildFailed);
    const ViewProperties* read = document.GetViewProperties();
    ASSERT_NE(read, nullptr);
    // The view name is stored as a number, 6 for sldSorterView, and has to map back to the same
    // name in the written lastView.
    EXPECT_EQ(read->lastView, 6);
    EXPECT_EQ(read->gridSpacingX, 76200);
    EXPECT_EQ(read->gridSpacingY, 76200);
    ASSERT_NE(read->GetNormalView(), nullptr);
    EXPECT_EQ(read->GetNormalView()->horzBarState, 2);
    EXPECT_EQ(read->GetNormalView()->GetRestoredTop()->autoAdjust, 0);
    EXPECT_EQ(read->GetNormalView()->GetRestoredLeft()->sz, 15620);
    const SlideViewProperties* slide = read->GetSlideView();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->snapToGrid, 0);
    EXPECT_EQ(slide->ruzuGuides, 1);
    EXPECT_EQ(slide->common.varScale, 1);
    EXPECT_EQ(slide->common.GetScale()->sy.n, 67);
    EXPECT_EQ(slide->common.GetOrigin()->x, -1530);
    ASSERT_EQ(slide->GetGuides().size(), 2u);
    // An orient of 0 stands for horz. The second guide has no orient attribute and gets 1, the
    // vertical default.
    EXPECT_EQ(slide->GetGuides()[0]->orient, 0);
    // Guide positions are scaled on reading: 576 becomes 914815, and 2160, which is 3.75 times as
    // much, becomes 3430557, the same ratio to within rounding. The writer has to invert this
    // exactly, since the test expects 2160 and 576 back.
    EXPECT_EQ(slide->GetGuides()[0]->pos, 3430557);
    EXPECT_EQ(slide->GetGuides()[1]->orient, 1);
    EXPECT_EQ(slide->GetGuides()[1]->pos, 914815);
    const OutlineViewProperties* outline = read->GetOutlineView();
    ASSERT_NE(outline, nullptr);
    // The five references run like this: rId1 adds slide 1, rId2 adds slide 2, rId3 finds slide 1
    // already listed, and rId9 ends the list before the last rId3 is reached.
    ASSERT_EQ(outline->slides.size(), 2u); // slide 1 named twice is one entry
    // The entries hold the resolved part names and not the relationship ids, which is what lets
    // two ids for one slide be recognised as the same.
    EXPECT_EQ(QelUtf16ToUtf8(outline->slides[0].id.GetString()), "/ppt/slides/slide1.xml");
    // The collapse flag comes from rId1; the later reference to the same slide has no such
    // attribute and leaves the flag at 1.
    EXPECT_EQ(outline->slides[0].collapse, 1);
    EXPECT_EQ(QelUtf16ToUtf8(outline->slides[1].id.GetString()), "/ppt/slides/slide2.xml");
    ASSERT_NE(read->GetSorterView(), nullptr);
    // An empty p:sorterViewPr still creates the view, only without common properties. Code that
    // uses them must check for null.
    EXPECT_EQ(read->GetSorterView()->GetCommonView(), nullptr);
    ASSERT_NE(read->GetNotesView(), nullptr);
    ASSERT_NE(read->GetNotesTextView(), nullptr);

    ElementPtr out = Make(El::p_viewPr);
    ASSERT_EQ(GetPartElementWriters().viewProperties(out.get(), part, document), 1);
    // The schema prescribes this sequence of children, so the order is part of the check, not only
    // the names.
    EXPECT_EQ(ChildNames(out.get()),
              "normalViewPr slideViewPr outlineViewPr notesTextViewPr sorterViewPr notesViewPr gridSpacing");
    EXPECT_EQ(Attr(out.get(), At::lastView), "sldSorterView");
    const OOXML::CSDObject* grid = out->GetFirstChild(El::p_gridSpacing);
    EXPECT_EQ(Attr(grid, At::cx), "76200");
    EXPECT_EQ(Attr(grid, At::cy), "76200");
    const OOXML::CSDObject* guides =
        out->GetFirstChild(El::p_slideViewPr)->GetFirstChild(El::p_cSldViewPr)->GetFirstChild(El::p_guideLst);
    ASSERT_NE(guides, nullptr);
    EXPECT_EQ(Attr(guides->GetChildAt(0), At::pos), "2160");
    EXPECT_EQ(Attr(guides->GetChildAt(1), At::pos), "576");
    // A view without scale or origin writes 103/100 and 0, 0; the sorter view
    // without common properties writes those defaults.
    const OOXML::CSDObject* sorterView = out->GetFirstChild(El::p_sorterViewPr)->GetFirstChild(El::p_cViewPr);
    ASSERT_NE(sorterView, nullptr);
    EXPECT_EQ(Attr(sorterView->GetFirstChild(El::p_scale)->GetFirstChild(El::a_sx), At::n), "103");
    EXPECT_EQ(Attr(sorterView->GetFirstChild(El::p_origin), At::x), "0");

    // Saved ten times over: the same guides and grid.
    for (int i = 0; i < 10; ++i) {
        // A new part per round keeps the load status of one round out of the next. The document is
        // the same throughout, so a position that shifted by one unit with each save would be ten
        // units off at the end.
        CPartBase again(PartKindViewProperties);
        ElementPtr copy(out->Clone());
        GetPartElementReaders().viewProperties(copy.get(), again, document);
        out = Make(El::p_viewPr);
        ASSERT_EQ(GetPartElementWriters().viewProperties(out.get(), again, document), 1);
    }
    EXPECT_EQ(document.GetViewProperties()->GetSlideView()->GetGuides()[0]->pos, 3430557);
    EXPECT_EQ(document.GetViewProperties()->gridSpacingX, 76200);
}

TEST(ViewProperties, GridSpacingIsEmuWithinItsBounds)
{
    struct Case
    {
        // The file values are 64-bit and the stored ones 32-bit. The expected x and y are the
        // values after limiting.
        int64_t cx, cy;
        int32_t x, y;
    };
    // The limits are 36004 and 1828668, and the last row shows that both are themselves allowed.
    // Unequal spacings inside the limits stay unequal. In the third row both values are cut to the
    // maximum. In the fourth, cx of 10 is too small and the result is the minimum for both
    // directions, although 76200 alone would be within the limits.
    for (const Case c : {Case{76200, 76200, 76200, 76200}, Case{76200, 152400, 76200, 152400},
                         Case{2000000000, 40000000, 1828668, 1828668}, Case{10, 76200, 36004, 36004},
                         Case{36004, 1828668, 36004, 1828668}}) {
        const auto [x, y] = GridSpacingFromFile(c.cx, c.cy, 914400);
        EXPECT_EQ(x, c.x) << c.cx << " " << c.cy;
        EXPECT_EQ(y, c.y) << c.cx << " " << c.cy;
        // With 914400 units per inch a stored unit is one EMU, so writing returns the limited
        // values and not the original ones.
        const auto [cx, cy] = GridSpacingToFile(x, y, 914400);
        EXPECT_EQ(cx, c.x);
        EXPECT_EQ(cy, c.y);
    }
    // In an engine of 576 units per inch the same length.
    EXPECT_EQ(GridSpacingFromFile(914400, 914400, 576).first, 576);
    EXPECT_EQ(GridSpacingToFile(576, 576, 576).first, 914400);

    // A new document writes its fifth of a centimetre as EMU.
    CZorDocumentPtr document = CreateDocument();
    ElementPtr out = Make(El::p_viewPr);
    CPartBase part(PartKindViewProperties);
    // The export function is called directly here, so this check does not depend on the
    // registrations made in the other test.
    ASSERT_EQ(ExportViewProperties(out.get(), part, *document), 1);
    // A new document has no view settings of its own, and views that do not exist are left out
    // instead of being written with defaults.
    EXPECT_EQ(ChildNames(out.get()), "gridSpacing");
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_gridSpacing), At::cx), "72009");
}
