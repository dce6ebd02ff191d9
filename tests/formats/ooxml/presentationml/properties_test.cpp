// The presentation properties (print, show, recent colours, the theme show)
// and the view properties (views, guides, grid) come in and go out.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/viewproperties.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/presentationml/presentationprops.h"
#include "formats/ooxml/presentationml/viewprops.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/style/color.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// Builds a run of srgbClr elements: count different colours, each written repeat times in a row.
// The values climb by one from 0x102030, so Colors(12) gives 102030 up to 10203B, and Colors(1, 3)
// gives 102030 three times.
std::string Colors(int count, int repeat = 1)
{
    std::string xml;
    for (int i = 0; i < count; ++i)
        for (int r = 0; r < repeat; ++r) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%06X", 0x102030 + i);
            xml += std::string("<a:srgbClr val=\"") + hex + "\"/>";
        }
    return xml;
}

} // namespace

// Imports a hand-written element into a fresh model, checks the model, then exports it into an
// empty element. Checking the model as well as the output keeps two mistakes that cancel each
// other, one in the reader and one in the writer, from passing.
TEST(PresentationProperties, ShowSettingsColoursAndPrintTravelBothWays)
{
    CSlidePart part;
    PresentationProperties properties;
    ElementPtr root =
        Parse(El::p_presentationPr,
              "<p:presentationPr><p:prnPr prnWhat=\"handouts4\" clrMode=\"gray\" frameSlides=\"1\"/>"
              "<p:showPr loop=\"1\" useTimings=\"0\"><p:kiosk restart=\"60000\"/>"
              "<p:sldRg st=\"3\" end=\"5\"/><p:penClr><a:srgbClr val=\"FF0000\"/></p:penClr></p:showPr>"
              "<p:clrMru>" +
                  Colors(12) + "</p:clrMru></p:presentationPr>");
    ASSERT_TRUE(root);
    ASSERT_EQ(ImportPresentationProperties(root.get(), part, properties), 1);
    ASSERT_NE(properties.GetPrintSettings(), nullptr);
    // The file's words become numbers in the model: gray is 1 here, and the kiosk element further
    // down becomes show type 2.
    EXPECT_EQ(properties.GetPrintSettings()->clrMode, 1);
    EXPECT_EQ(properties.GetPrintSettings()->frameSlides, 1);
    RuzuSettings* show = properties.GetRuzuSettings();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->loop, 1);
    EXPECT_EQ(show->useTimings, 0);
    ASSERT_NE(show->GetRuzuType(), nullptr);
    EXPECT_EQ(show->GetRuzuType()->type, 2);
    EXPECT_EQ(show->GetRuzuType()->restart, 60000);
    ASSERT_NE(show->GetSlideSelection(), nullptr);
    // The file counts slides from 1 and the model from 0, so st 3 and end 5 become 2 and 4. The
    // export adds the one back, which the checks on sldRg below confirm.
    EXPECT_EQ(show->GetSlideSelection()->first, 2);
    EXPECT_EQ(show->GetSlideSelection()->last, 4);
    EXPECT_NE(show->GetPenColor(), nullptr);
    // Twelve colours: the first ten.
    ASSERT_NE(properties.GetRecentColors(), nullptr);
    EXPECT_EQ(properties.GetRecentColors()->colors.size(), 10u);

    ElementPtr out = Make(El::p_presentationPr);
    ASSERT_EQ(ExportPresentationProperties(out.get(), part, properties), 1);
    // The schema fixes the order of these children, so the names are compared as one ordered
    // string. The same holds inside showPr, where the show type comes before the range and the
    // range before the pen colour.
    EXPECT_EQ(ChildNames(out.get()), "prnPr showPr clrMru");
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_prnPr), At::prnWhat), "handouts4");
    OOXMLElement* showPr = out->GetFirstChild(El::p_showPr);
    EXPECT_EQ(ChildNames(showPr), "kiosk sldRg penClr");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_kiosk), At::restart), "60000");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_sldRg), At::st), "3");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_sldRg), At::end), "5");
    EXPECT_EQ(out->GetFirstChild(El::p_clrMru)->GetChildCount(), 10u);

    // One colour three times: one; a range running backwards keeps no end.
    PresentationProperties again;
    ElementPtr repeated =
        Parse(El::p_presentationPr, "<p:presentationPr><p:showPr><p:sldRg st=\"5\" end=\"3\"/>"
                                    "</p:showPr><p:clrMru>" +
                                        Colors(1, 3) + "</p:clrMru></p:presentationPr>");
    ImportPresentationProperties(repeated.get(), part, again);
    EXPECT_EQ(again.GetRecentColors()->colors.size(), 1u);
    // The start is converted as usual, 5 becoming 4, while the end of 3 lies before it and leaves
    // last at 0.
    EXPECT_EQ(again.GetRuzuSettings()->GetSlideSelection()->first, 4);
    EXPECT_EQ(again.GetRuzuSettings()->GetSlideSelection()->last, 0);
}

// The sound starts as a path on disk, and the export has to copy its bytes into the package and
// refer to them by a relationship id. That needs a slide part inside a real package; the other two
// tests manage with a bare CSlidePart.
TEST(PresentationProperties, TheThemeShowSoundIsStoredInThePackage)
{
    DeckFixture deck;
    const std::string wave = deck.dir.File("show.wav");
    WriteFile(wave, "RIFF theme show");
    CSlidePart& part = deck.Reading(1);
    ElementPtr parsed = Parse(El::p_presentationPr, "<p:presentationPr/>");
    OOXMLElement* host = deck.Root("/ppt/slides/slide1.xml");
    // The slide's root element takes ownership here, so parsed must not be used afterwards, and
    // root is a borrowed pointer into the slide's tree.
    OOXMLElement* root = host->AppendChild(std::move(parsed));
    ASSERT_NE(root, nullptr);

    PresentationProperties properties;
    auto theme = std::make_unique<ThemeRuzuSettings>();
    theme->useSnd = 1;
    theme->dur = 1500;
    theme->SetSoundName(CQelStringW(QelUtf8ToUtf16(wave).c_str()));
    // Ownership of the settings passes to properties; theme is empty after this line.
    properties.SetThemeRuzu(std::move(theme));
    ASSERT_EQ(ExportPresentationProperties(root, part, properties), 1);
    OOXMLElement* ext = root->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext);
    // The settings sit in an extension, and the uri is what tells a reader which kind of extension
    // it has. Its exact spelling, here without braces, is therefore part of the format.
    EXPECT_EQ(QelUtf16ToUtf8(ext->GetString(At::uri).GetString()), "ACF4677E-8BD2-47ae-8A1F-98590045965D");
    OOXMLElement* show = ext->GetFirstChild(El::zp_qelThemeRuzu);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(Attr(show, At::dur), "1500");
    // A part of the package, not a link to the local file.
    OOXML::COOXMLRelationship rel;
    // A relationship id has a meaning just within the part that owns it, so it is looked up on the
    // package part of the same slide that the export was given.
    ASSERT_TRUE(part.GetPackagePart()->GetRelationshipByID(show->GetString(At::rsndid).GetString(), &rel));
    EXPECT_EQ(rel.targetMode, OOXML::OOXML_TARGETMODE_INTERNAL);
    std::string bytes;
    ASSERT_EQ(part.GetPackagePart()->GetPartByID(rel.id.GetString())->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, "RIFF theme show");

    // Read back: the settings and the sound.
    PresentationProperties read;
    // The import gets the same root and the same part, since the sound's id in the element can be
    // resolved through that part's relationships.
    ASSERT_EQ(ImportPresentationProperties(root, part, read), 1);
    ASSERT_NE(read.GetThemeRuzu(), nullptr);
    EXPECT_EQ(read.GetThemeRuzu()->dur, 1500);
    EXPECT_EQ(read.GetThemeRuzu()->useSnd, 1);
    // The name read back need not be the path set above, so the test asks just that there is one.
    EXPECT_FALSE(read.GetThemeRuzu()->GetSoundName().IsEmpty());
}

TEST(ViewProperties, GridGuidesAndViewsTravelWithoutDrift)
{
    CSlidePart part;
    ViewProperties view;
    ElementPtr root =
        Parse(El::p_viewPr,
              "<p:viewPr lastView=\"sldSorterView\"><p:normalViewPr horzBarState=\"maximized\">"
              "<p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\" autoAdjust=\"0\"/>"
              "</p:normalViewPr><p:slideViewPr><p:cSldViewPr snapToGrid=\"0\" showGuides=\"1\">"
              "<p:cViewPr varScale=\"1\"><p:scale><a:sx n=\"66\" d=\"100\"/><a:sy n=\"67\" d=\"100\"/>"
              "</p:scale><p:origin x=\"-1038\" y=\"-90\"/></p:cViewPr><p:guideLst>"
              "<p:guide orient=\"horz\" pos=\"2160\"/><p:guide pos=\"576\"/></p:guideLst>"
              "</p:cSldViewPr></p:slideViewPr><p:notesTextViewPr><p:cViewPr><p:origin x=\"0\" "
              "y=\"0\"/></p:cViewPr></p:notesTextViewPr><p:gridSpacing cx=\"76200\" cy=\"76200\"/>"
              "</p:viewPr>");
    ASSERT_TRUE(root);
    ASSERT_EQ(ReadViewProperties(root.get(), part, view), 1);
    // The view's name is held as a number, 6 for sldSorterView, and has to leave as the same word.
    EXPECT_EQ(view.lastView, 6);
    // The grid spacing is EMU (document units at 914400 per inch).
    EXPECT_EQ(view.gridSpacingX, 76200);
    EXPECT_EQ(view.gridSpacingY, 76200);
    ASSERT_NE(view.GetNormalView(), nullptr);
    EXPECT_EQ(view.GetNormalView()->horzBarState, 2);
    EXPECT_EQ(view.GetNormalView()->GetRestoredTop()->autoAdjust, 0);
    SlideViewProperties* slide = view.GetSlideView();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->snapToGrid, 0);
    EXPECT_EQ(slide->ruzuGuides, 1);
    ASSERT_EQ(slide->GetGuides().size(), 2u);
    EXPECT_EQ(slide->GetGuides()[0]->orient, 0);
    // Guide positions are scaled on the way in, by about 1588.22: 2160 becomes 3430557 and 576
    // becomes 914815. The export has to divide and round so that exactly 2160 and 576 come out; an
    // error of one unit per save would move the guides a little further each time.
    EXPECT_EQ(slide->GetGuides()[0]->pos, 3430557);
    EXPECT_EQ(slide->GetGuides()[1]->pos, 914815);
    EXPECT_EQ(slide->common.GetScale()->sx.n, 66);
    EXPECT_EQ(slide->common.GetOrigin()->x, -1038);

    ElementPtr out = Make(El::p_viewPr);
    ASSERT_EQ(WriteViewProperties(out.get(), view), 1);
    EXPECT_EQ(ChildNames(out.get()), "normalViewPr slideViewPr notesTextViewPr gridSpacing");
    EXPECT_EQ(Attr(out.get(), At::lastView), "sldSorterView");
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_gridSpacing), At::cx), "76200");
    OOXMLElement* guides =
        out->GetFirstChild(El::p_slideViewPr)->GetFirstChild(El::p_cSldViewPr)->GetFirstChild(El::p_guideLst);
    // The count is asserted first because the next lines reach into the list by index.
    ASSERT_EQ(guides->GetChildCount(), 2u);
    EXPECT_EQ(Attr(guides->GetChildAt(0), At::pos), "2160");
    EXPECT_EQ(Attr(guides->GetChildAt(1), At::pos), "576");
    // A view without its scale: 103/100 on both axes.
    OOXMLElement* notesText = out->GetFirstChild(El::p_notesTextViewPr)->GetFirstChild(El::p_cViewPr);
    EXPECT_EQ(Attr(notesText->GetFirstChild(El::p_scale)->GetFirstChild(El::a_sx), At::n), "103");
    EXPECT_EQ(Attr(notesText->GetFirstChild(El::p_scale)->GetFirstChild(El::a_sy), At::d), "100");

    // A new record writes its default spacing.
    ElementPtr fresh = Make(El::p_viewPr);
    // Nothing was set on this record, so the 72009 comes from the record itself and not from a
    // file such as the one above, which had 76200.
    WriteViewProperties(fresh.get(), ViewProperties());
    EXPECT_EQ(Attr(fresh->GetFirstChild(El::p_gridSpacing), At::cx), "72009");
}
