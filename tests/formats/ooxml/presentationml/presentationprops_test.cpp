// The presentation properties: print and show settings, recent colours and
// the theme show, read and written back; the theme show's sound stays in the
// package and the kiosk show type is written.
#include "document/presentation.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/presentationml/presentationprops.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// With repeatEvery at 0 the colours differ: 100000, 100001 and so on, in hex. Any other value
// gives count copies of 102030; the number itself is not used as an interval.
std::string Colors(int count, int repeatEvery = 0)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%06X", repeatEvery ? 0x102030 : 0x100000 + i);
        out += std::string("<a:srgbClr val=\"") + hex + "\"/>";
    }
    return out;
}

PresentationProperties Read(const std::string& children)
{
    PresentationProperties properties;
    ElementPtr root = Parse(El::p_presentationPr, "<p:presentationPr>" + children + "</p:presentationPr>");
    CPartBase part(PartKindPresentationProperties);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. After a failure the caller still gets whatever was
    // read.
    EXPECT_EQ(ImportPresentationProperties(root.get(), part, properties), 1) << children;
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    return properties;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so the caller has to check for that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(PresentationProperties, PrintShowAndRecentColoursRoundTrip)
{
    const PresentationProperties read =
        Read("<p:prnPr prnWhat=\"handouts4\" clrMode=\"gray\" frameSlides=\"1\"/>"
             "<p:showPr loop=\"1\" showNarration=\"1\" useTimings=\"0\"><p:kiosk restart=\"60000\"/>"
             "<p:sldRg st=\"3\" end=\"5\"/><p:penClr><a:srgbClr val=\"FF0000\"/></p:penClr></p:showPr>"
             "<p:clrMru>" +
             Colors(12) + "</p:clrMru>");
    ASSERT_NE(read.GetPrintSettings(), nullptr);
    // The print kind is held as a number: handouts4 is read as 4 and must be written as handouts4
    // again.
    EXPECT_EQ(read.GetPrintSettings()->prnWhat, 4);
    EXPECT_EQ(read.GetPrintSettings()->clrMode, 1);
    EXPECT_EQ(read.GetPrintSettings()->frameSlides, 1);
    const RuzuSettings* show = read.GetRuzuSettings();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->loop, 1);
    EXPECT_EQ(show->ruzuAnimation, 1);
    EXPECT_EQ(show->useTimings, 0);
    ASSERT_NE(show->GetRuzuType(), nullptr);
    // Show types are numbers in the model: 0 for present, 1 for browse and 2 for kiosk. The
    // restart time belongs to the kiosk type.
    EXPECT_EQ(show->GetRuzuType()->type, 2);
    EXPECT_EQ(show->GetRuzuType()->restart, 60000);
    ASSERT_NE(show->GetSlideSelection(), nullptr);
    // Slides count from 1 in the element and from 0 in the model: st 3 and end 5 are held as 2 and
    // 4. The export adds the one again.
    EXPECT_EQ(show->GetSlideSelection()->first, 2);
    EXPECT_EQ(show->GetSlideSelection()->last, 4);
    ASSERT_NE(show->GetPenColor(), nullptr);
    ASSERT_NE(read.GetRecentColors(), nullptr);
    // Twelve different colours go in and ten are kept, the limit of the recent colour list. The
    // export below must write ten as well.
    EXPECT_EQ(read.GetRecentColors()->colors.size(), 10u);

    ElementPtr out = Make(El::p_presentationPr);
    CPartBase part(PartKindPresentationProperties);
    ASSERT_EQ(ExportPresentationProperties(out.get(), part, read), 1);
    EXPECT_EQ(ChildNames(out.get()), "prnPr showPr clrMru");
    const OOXML::CSDObject* showPr = out->GetFirstChild(El::p_showPr);
    // The order is fixed: show type first, then the slide selection, then the pen colour.
    EXPECT_EQ(ChildNames(showPr), "kiosk sldRg penClr");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_kiosk), At::restart), "60000");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_sldRg), At::st), "3");
    EXPECT_EQ(Attr(showPr->GetFirstChild(El::p_sldRg), At::end), "5");
    EXPECT_EQ(out->GetFirstChild(El::p_clrMru)->GetChildCount(), 10u);
    EXPECT_EQ(Attr(out->GetFirstChild(El::p_prnPr), At::prnWhat), "handouts4");

    // Read again: the same settings.
    PresentationProperties again;
    ASSERT_EQ(ImportPresentationProperties(out.get(), part, again), 1);
    EXPECT_EQ(again.GetRuzuSettings()->GetRuzuType()->type, 2);
    EXPECT_EQ(again.GetRuzuSettings()->GetRuzuType()->restart, 60000);
    // Compares the colours by value, since the two models have pen colour objects of their own.
    EXPECT_TRUE(*again.GetRuzuSettings()->GetPenColor() == *show->GetPenColor());
}

TEST(PresentationProperties, ShowTypesSelectionsAndColourLists)
{
    struct Case
    {
        const char* children;
        // The selection kind is 0 for the whole show, 1 for a range and 2 for a custom show. The
        // range ends stay 0 for the kinds that have no range.
        int type, kind, first, last;
        const char* written;
    };
    for (const Case c : {
             Case{"<p:present/><p:sldAll/>", 0, 0, 0, 0, "present sldAll"},
             Case{"<p:browse showScrollbar=\"0\"/><p:custShow id=\"7\"/>", 1, 2, 0, 0, "browse custShow"},
             // An end before the start is not taken.
             Case{"<p:kiosk/><p:sldRg st=\"5\" end=\"3\"/>", 2, 1, 4, 0, "kiosk sldRg"},
         }) {
        // In the last case st 5 is held as 4, while end 3 lies before it and leaves last at 0. The
        // selection still counts as a range and is written as sldRg.
        const PresentationProperties read = Read(std::string("<p:showPr>") + c.children + "</p:showPr>");
        const RuzuSettings* show = read.GetRuzuSettings();
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(show->GetRuzuType()->type, c.type) << c.children;
        EXPECT_EQ(show->GetSlideSelection()->kind, c.kind) << c.children;
        EXPECT_EQ(show->GetSlideSelection()->first, c.first) << c.children;
        EXPECT_EQ(show->GetSlideSelection()->last, c.last) << c.children;
        ElementPtr out = Make(El::p_presentationPr);
        CPartBase part(PartKindPresentationProperties);
        ASSERT_EQ(ExportPresentationProperties(out.get(), part, read), 1);
        EXPECT_EQ(ChildNames(out->GetFirstChild(El::p_showPr)), c.written) << c.children;
    }
    const PresentationProperties browse = Read("<p:showPr><p:browse showScrollbar=\"0\"/></p:showPr>");
    EXPECT_EQ(browse.GetRuzuSettings()->GetRuzuType()->ruzuScrollbar, 0);
    const PresentationProperties custom = Read("<p:showPr><p:custShow id=\"7\"/></p:showPr>");
    EXPECT_EQ(custom.GetRuzuSettings()->GetSlideSelection()->customRuzuId, 7);

    // One colour three times is one recent colour; an empty list is kept
    // and writes nothing.
    EXPECT_EQ(Read("<p:clrMru>" + Colors(3, 1) + "</p:clrMru>").GetRecentColors()->colors.size(), 1u);
    const PresentationProperties empty = Read("<p:clrMru/>");
    // An empty list is a list object without colours, not a null pointer, so code that uses the
    // list has to check for both.
    ASSERT_NE(empty.GetRecentColors(), nullptr);
    ElementPtr out = Make(El::p_presentationPr);
    CPartBase part(PartKindPresentationProperties);
    ASSERT_EQ(ExportPresentationProperties(out.get(), part, empty), 1);
    EXPECT_EQ(ChildNames(out.get()), "");
}

TEST(PresentationProperties, ThemeShowSoundAndSkinStayInThePackage)
{
    const char* dataDir = std::getenv("QEL_DATA_DIR");
    // The test needs the program's data directory and fails without it. The skin has to load as an
    // image, so a real PNG is used; the sound is only compared byte by byte, and plain text is
    // enough for it.
    ASSERT_NE(dataDir, nullptr);
    const std::string png = ReadFile(std::string(dataDir) + "/Clipart/ImageBullet/pictures/dot_blue.png");
    ASSERT_FALSE(png.empty());
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    // The settings are in the second extension, behind one with another uri, so the reader has to
    // choose by uri and not by position.
    AddPart(entries, "ppt/presProps.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml",
            std::string(kXmlDecl) + "<p:presentationPr " + kPmlNamespaces +
                " xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\"><p:extLst>"
                "<p:ext uri=\"{00000000-0000-0000-0000-000000000000}\"><x xmlns=\"urn:x\"/></p:ext>"
                "<p:ext uri=\"ACF4677E-8BD2-47ae-8A1F-98590045965D\"><zp:qelThemeRuzu themeRuzuType=\"3\" "
                "dur=\"1500\" useSnd=\"1\" rsndid=\"rId1\" useSndIndex=\"1\" sndIndex=\"4\" repeatSnd=\"1\" "
                "rskinid=\"rId2\"/></p:ext></p:extLst></p:presentationPr>");
    AddPart(entries, "ppt/media/show.wav", "audio/wav", "RIFF show");
    AddPart(entries, "ppt/media/skin.png", "image/png", png);
    // The ids must match rsndid and rskinid in the element above. The targets are relative to the
    // ppt folder, where the properties part lies.
    AddRelationship(entries, "ppt/presProps.xml", "rId1", "audio", "media/show.wav");
    AddRelationship(entries, "ppt/presProps.xml", "rId2", "image", "media/skin.png");
    DeckFixture deck(entries);
    FakeMediaServices sounds(deck.dir.File(""));
    sounds.resolveSounds = true;
    CPartBase part(PartKindPresentationProperties);
    part.SetDocument(deck.document.get());

    PresentationProperties read;
    // The root comes from a package part and not from Parse, because the sound and skin ids can
    // only be resolved through that part's relationships.
    ASSERT_EQ(ImportPresentationProperties(deck.Root("/ppt/presProps.xml"), part, read), 1);
    const ThemeRuzuSettings* themeRuzu = read.GetThemeRuzu();
    ASSERT_NE(themeRuzu, nullptr);
    EXPECT_EQ(themeRuzu->themeRuzuType, 3);
    EXPECT_EQ(themeRuzu->dur, 1500);
    EXPECT_EQ(themeRuzu->useSnd, 1);
    EXPECT_EQ(themeRuzu->sndIndex, 4);
    EXPECT_EQ(themeRuzu->repeatSnd, 1);
    // The element has no attribute for a sound name, so the name is taken from the file name of
    // the related part.
    EXPECT_EQ(QelUtf16ToUtf8(themeRuzu->GetSoundName().GetString()), "show.wav");
    ASSERT_EQ(sounds.registered.count("show.wav"), 1u);
    // Two lookups: the sound name gives the key under which the fake service stored the data, and
    // that key gives the bytes.
    EXPECT_EQ(sounds.entries.at(sounds.registered.at("show.wav")), "RIFF show");
    ASSERT_FALSE(themeRuzu->GetSkinImage().IsEmpty());

    // Written into the package: the sound is a stored part, not a link.
    OOXML::COOXMLPart* target = deck.Part("/ppt/presProps.xml");
    OOXML::CSDObject* root = target->CreateRootElement(El::p_presentationPr);
    ASSERT_EQ(ExportPresentationProperties(root, part, read), 1);
    const OOXML::CSDObject* ext = root->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext);
    EXPECT_EQ(Attr(ext, At::uri), "ACF4677E-8BD2-47ae-8A1F-98590045965D");
    const OOXML::CSDObject* written = ext->GetFirstChild(El::zp_qelThemeRuzu);
    ASSERT_NE(written, nullptr);
    OOXML::COOXMLRelationship rel;
    // The id is looked up as a relationship first, to check that the target is internal, and then
    // as a part, to compare the stored bytes with the source.
    ASSERT_TRUE(target->GetRelationshipByID(written->GetString(At::rsndid).GetString(), &rel));
    EXPECT_EQ(rel.targetMode, OOXML::OOXML_TARGETMODE_INTERNAL);
    OOXML::COOXMLPart* sound = target->GetPartByID(rel.id.GetString());
    ASSERT_NE(sound, nullptr);
    std::string bytes;
    ASSERT_TRUE(SUCCEEDED(sound->ReadData(bytes)));
    EXPECT_EQ(bytes, "RIFF show");
    ASSERT_NE(target->GetPartByID(written->GetString(At::rskinid).GetString()), nullptr);
    EXPECT_EQ(Attr(written, At::sndIndex), "4");

    // Without the sound's file the show keeps its flag and the export
    // reports the loss.
    sounds.resolveSounds = false;
    OOXML::CSDObject* second = target->CreateRootElement(El::p_presentationPr);
    // A result of 0 does not mean that nothing was written: the element is there with useSnd at 1,
    // only without the rsndid that would name a sound.
    EXPECT_EQ(ExportPresentationProperties(second, part, read), 0);
    const OOXML::CSDObject* flagOnly =
        second->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext)->GetFirstChild(El::zp_qelThemeRuzu);
    EXPECT_EQ(Attr(flagOnly, At::useSnd), "1");
    EXPECT_FALSE(flagOnly->HasAttribute(At::rsndid));
}
