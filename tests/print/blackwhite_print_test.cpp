// A shape that asks for the automatic black-and-white mode prints as its
// group says: a deck read from its file, printed in grey, draws the red
// rectangle of a group in black when the group is black, whether the
// rectangle says nothing or bwMode="auto".
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "print/render/printwhatslide.h"
#include "tests/print/printtestsupport.h"
#include "tests/support/fixturedecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PrintTest;

namespace {

// A red rectangle of an inch at (x, 1 inch), its bwMode as given.
std::string RedSquare(int id, long x, const std::string& mode)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Square " + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr" + mode + "><a:xfrm><a:off x=\"" + std::to_string(x) +
           "\" y=\"914400\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/>"
           "</a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/></a:ln>"
           "</p:spPr></p:sp>";
}

} // namespace

TEST(BlackWhitePrint, AnAutomaticChildOfABlackGroupPrintsBlackInGrey)
{
    RegisterPresentationElementReaders();
    // In a black group: a square that says auto at 1 inch, one that says
    // nothing at 3 inches; outside any group, a square that says auto at
    // 5 inches (grey, the automatic rendition of red).
    const std::string group =
        "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"Group\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
        "<p:grpSpPr bwMode=\"black\"><a:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"2743200\" "
        "cy=\"914400\"/><a:chOff x=\"914400\" y=\"914400\"/><a:chExt cx=\"2743200\" cy=\"914400\"/></a:xfrm>"
        "</p:grpSpPr>" +
        RedSquare(11, 914400, " bwMode=\"auto\"") + RedSquare(12, 2743200, "") + "</p:grpSp>";
    std::vector<OOXMLTest::Entry> entries = OOXMLTest::MinimalPresentation(1, 0);
    for (OOXMLTest::Entry& e : entries)
        if (e.name == "ppt/slides/slide1.xml")
            e.data = OOXMLTest::SlideOfShapes(group + RedSquare(13, 4572000, " bwMode=\"auto\""));
    const std::string deck = TempFolder() + "/blackwhite.pptx";
    ASSERT_TRUE(OOXMLTest::WriteZip(deck, entries));
    CZorDocumentPtr document = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(Wide(deck).c_str(), document.get(), nullptr));
    CZorMarker* marker = CZorMarker::Create(document.get()).release();
    marker->AttachDocument(document.get());
    CZorPrintWhatSlideRender renderer(marker->GetPrintProperty());

    // Half size on a 96-dpi printer: an inch is 48 pixels.
    PictureDc colour(480, 360);
    renderer.Paginate(colour.dc, {0});
    renderer.DrawSlidePage(colour.dc, {0, 0}, 0.5f, 0, kPrintLevelColor, false, false);
    for (const int x : {72, 168, 264})
        EXPECT_EQ(colour.Pixel(x, 72), 0xFF0000u) << x;

    PictureDc grey(480, 360);
    renderer.DrawSlidePage(grey.dc, {0, 0}, 0.5f, 0, kPrintLevelGray, false, false);
    grey.Keep("blackwhite-grey");
    EXPECT_EQ(grey.Pixel(72, 72), 0u) << std::hex << grey.Pixel(72, 72);
    EXPECT_EQ(grey.Pixel(168, 72), 0u) << std::hex << grey.Pixel(168, 72);
    const DWORD alone = grey.Pixel(264, 72);
    const int r = alone >> 16 & 0xFF, g = alone >> 8 & 0xFF, b = alone & 0xFF;
    EXPECT_TRUE(r == g && g == b && r > 0x20 && r < 0xF0) << std::hex << alone;
    marker->Release();
}
