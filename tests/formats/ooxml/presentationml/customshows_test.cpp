// Custom shows: read against the slides read from the package (each keeps
// the number the file gives it, references to slides that were not read are
// left out alone), written back with their numbers and read again equal.
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/presentationml/customshows.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// rId11 ... rId13 relate slides 1 ... 3; rId99 relates nothing.
std::vector<Entry> DeckWithShows()
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    for (Entry& e : entries) {
        if (e.name != "ppt/presentation.xml") continue;
        // The list goes in just before the last closing tag, as the last child of the
        // presentation. The four shows cover a slide used twice, a dead reference before a good
        // one, a show with nothing but a dead reference, and one whose middle slide may be left
        // unread by the test.
        e.data.insert(
            e.data.rfind("</p:presentation>"),
            "<p:custShowLst>"
            "<p:custShow name=\"Short\" id=\"7\"><p:sldLst><p:sld r:id=\"rId11\"/><p:sld r:id=\"rId13\"/>"
            "<p:sld r:id=\"rId11\"/></p:sldLst></p:custShow>"
            "<p:custShow name=\"Lost first\" id=\"3\"><p:sldLst><p:sld r:id=\"rId99\"/>"
            "<p:sld r:id=\"rId13\"/></p:sldLst><p:extLst/></p:custShow>"
            "<p:custShow name=\"Empty\" id=\"9\"><p:sldLst><p:sld r:id=\"rId99\"/></p:sldLst>"
            "</p:custShow>"
            "<p:custShow name=\"Unread middle\" id=\"5\"><p:sldLst><p:sld r:id=\"rId11\"/>"
            "<p:sld r:id=\"rId12\"/><p:sld r:id=\"rId13\"/></p:sldLst></p:custShow>"
            "</p:custShowLst>");
    }
    return entries;
}

// A show as plain values. The defaulted comparison covers name, number and the slides in order,
// with pages compared by address, so one EXPECT_EQ on two vectors also checks the count and order
// of the shows.
struct ShowView
{
    std::string name;
    std::vector<CZorSlidePage*> slides;
    int id = -1;
    bool operator==(const ShowView&) const = default;
};

std::vector<ShowView> Shows(PresentationModel& p)
{
    std::vector<ShowView> out;
    for (const auto& s : p.GetCustomShows())
        out.push_back({QelUtf16ToUtf8(s->name.GetString()), s->slides, s->id});
    return out;
}

} // namespace

TEST(CustomShows, MissingSlidesAreLeftOutAloneAndEveryShowKeepsItsNumber)
{
    DeckFixture deck(DeckWithShows());
    // This gives two ways to miss a slide: rId12 relates a part of the package that is not
    // registered, while rId99 relates nothing.
    deck.Register({2}); // slide 2 was not read
    // The element readers live in a registry shared by the whole program. They are registered
    // before the load and the registry is set back to an empty one after it, so that later tests
    // don't inherit them.
    RegisterPresentationElementReaders();
    CPresentationPart part;
    part.SetDocument(deck.document.get());
    part.customShowList = deck.Root("/ppt/presentation.xml")->GetFirstChild(El::p_custShowLst);
    ASSERT_NE(part.customShowList, nullptr);
    // The load itself succeeds with 1; the slides that could not be found show only in the load
    // status, which becomes PartLoadChildFailed.
    ASSERT_EQ(part.LoadCustomShows(deck.slideParts), 1);
    GetPartElementReaders() = PartElementReaders();
    EXPECT_EQ(part.GetLoadStatus(), PartLoadChildFailed);

    // The shows go to the presentation the part read, each with its number
    // (links name them so), also the one none of whose slides was read.
    PresentationModel& p = *part.GetPresentation();
    CZorSlidePage *s1 = deck.Page(1), *s2 = deck.Page(2), *s3 = deck.Page(3);
    // Short keeps rId11, rId13, rId11 as s1, s3, s1, so a repeated slide stays repeated. In the
    // other shows only the references to rId99 and rId12 drop out, and the remaining slides close
    // up in their order.
    const std::vector<ShowView> expected = {
        {"Short", {s1, s3, s1}, 7},
        {"Lost first", {s3}, 3},
        {"Empty", {}, 9},
        {"Unread middle", {s1, s3}, 5},
    };
    EXPECT_EQ(Shows(p), expected);
    // Number 5 belongs to the show at position 3. Number 1 finds nothing although there is a show
    // at position 1: positions don't count while shows have numbers.
    EXPECT_EQ(FindCustomShow(p.GetCustomShows(), 5), p.GetCustomShows()[3].Get());
    EXPECT_EQ(FindCustomShow(p.GetCustomShows(), 1), nullptr);

    // Written back with their numbers and the extension list; slide 2 was
    // written this time.
    OOXML::CSDObject* presentation = deck.Root("/ppt/presentation.xml");
    // The list that was read has to go first, or the lookup after the export would find it instead
    // of the written one.
    presentation->RemoveChild(presentation->GetFirstChild(El::p_custShowLst));
    p.GetCustomShows()[3]->slides = {s1, s2, s3};
    // The exporter takes from this map the package part that each page was written to; a page that
    // is not in it gets no entry in the list.
    SlideExportParts written;
    for (int i = 1; i <= 3; ++i)
        written[deck.Page(i)] = deck.Slide(i).GetPackagePart();
    ExportCustomShows(presentation, p.GetCustomShows(), written);
    OOXML::CSDObject* list = presentation->GetFirstChild(El::p_custShowLst);
    ASSERT_NE(list, nullptr);
    OOXML::CSDObjectList shows;
    list->GetChildren(El::p_custShow, shows);
    ASSERT_EQ(shows.size(), 4u);
    // The numbers come in the order of the shows, not sorted.
    const char* ids[] = {"7", "3", "9", "5"};
    for (size_t i = 0; i < shows.size(); ++i)
        EXPECT_EQ(Attr(shows[i], At::id), ids[i]);
    EXPECT_EQ(Attr(shows[1], At::name), "Lost first");
    // The extension list was read with the show and stays with it through the model.
    EXPECT_NE(shows[1]->GetFirstChild(El::p_extLst), nullptr);

    // Read again (every slide read now): the same shows.
    // (Once the part has handed its presentation over, the document's.)
    CPresentationPart reread;
    reread.SetDocument(deck.document.get());
    reread.TakePresentation();
    // Slide 2 is at index 1 of the fixture's slides. Once it is registered, all references of the
    // written list can be resolved.
    deck.slideParts.RegisterIfAbsent(deck.Slide(2).GetName(), deck.slides[1]);
    PresentationModel* model = deck.document->GetPresentation();
    EXPECT_EQ(ImportCustomShows(list, reread, deck.slideParts), 1);
    // Clean this time: rId99 was dropped at the first reading, so the exporter had no dead
    // reference to write.
    EXPECT_EQ(reread.GetLoadStatus(), PartLoadClean);
    const std::vector<ShowView> back = {
        {"Short", {s1, s3, s1}, 7},
        {"Lost first", {s3}, 3},
        {"Empty", {}, 9},
        {"Unread middle", {s1, s2, s3}, 5},
    };
    EXPECT_EQ(Shows(*model), back);
}

// The first show with a number keeps it, and new numbers follow the highest one in use instead of
// filling gaps. With 4, -1, 4, 1 the highest is 4, so the show without a number gets 5 and the
// second 4 gets 6, though 2 and 3 are free.
TEST(CustomShows, ShowsWithoutANumberOrWithATakenOneGetTheNextFreeNumber)
{
    DeckFixture deck;
    std::vector<SharePtr<CustomRuzu>> shows;
    for (int id : {4, -1, 4, 1}) {
        auto show = std::make_unique<CustomRuzu>();
        show->id = id;
        shows.push_back(SharePtr<CustomRuzu>::Adopt(std::move(show)));
    }
    OOXML::CSDObject* presentation = deck.Root("/ppt/presentation.xml");
    // The shows have no slides, so an empty map of written parts is enough.
    ExportCustomShows(presentation, shows, {});
    OOXML::CSDObjectList written;
    presentation->GetFirstChild(El::p_custShowLst)->GetChildren(El::p_custShow, written);
    std::vector<std::string> ids;
    for (const OOXML::CSDObject* show : written)
        ids.push_back(Attr(show, At::id));
    EXPECT_EQ(ids, (std::vector<std::string>{"4", "5", "6", "1"}));
    // Without numbers the position names a show.
    for (const auto& show : shows)
        show->id = -1;
    // Positions count from 0: 2 is the third show, and 4 is one past the last of the four.
    EXPECT_EQ(FindCustomShow(shows, 2), shows[2].Get());
    EXPECT_EQ(FindCustomShow(shows, 4), nullptr);
}

TEST(CustomShows, ASlideThatWasNotWrittenIsLeftOutOfItsShow)
{
    DeckFixture deck;
    std::vector<SharePtr<CustomRuzu>> shows;
    auto show = std::make_unique<CustomRuzu>();
    show->name = u"Tour";
    show->slides = {deck.Page(1), deck.Page(2), deck.Page(3)};
    shows.push_back(SharePtr<CustomRuzu>::Adopt(std::move(show)));
    // The page of slide 2 is missing from the map on purpose, so the exporter has no part to
    // relate for it.
    SlideExportParts written{{deck.Page(1), deck.Slide(1).GetPackagePart()},
                             {deck.Page(3), deck.Slide(3).GetPackagePart()}};
    OOXML::CSDObject* presentation = deck.Root("/ppt/presentation.xml");
    ExportCustomShows(presentation, shows, written);
    OOXML::CSDObject* list = presentation->GetFirstChild(El::p_custShowLst);
    ASSERT_NE(list, nullptr);
    OOXML::CSDObjectList entries;
    list->GetFirstChild(El::p_custShow)->GetFirstChild(El::p_sldLst)->GetChildren(El::p_sld, entries);
    ASSERT_EQ(entries.size(), 2u);
    OOXML::COOXMLPart* from = presentation->GetPart();
    // The r:id is resolved through the part that holds the list, which proves that the relation
    // exists there and leads to the right slide, whatever id the exporter chose.
    EXPECT_EQ(from->GetPartByID(entries[0]->GetString(At::r_id).GetString()), deck.Slide(1).GetPackagePart());
    EXPECT_EQ(from->GetPartByID(entries[1]->GetString(At::r_id).GetString()), deck.Slide(3).GetPackagePart());

    // No shows: no list.
    OOXML::CSDObject* other = deck.Root("/ppt/slides/slide1.xml");
    ExportCustomShows(other, {}, written);
    EXPECT_EQ(other->GetFirstChild(El::p_custShowLst), nullptr);
}
