// Hyperlinks: every action kind written and read back equal, the texts and
// flags with them; real-shaped elements read as the package relates them;
// linked files copied beside the document without overwriting; sounds from
// the gallery and from the package.
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

const char* const kHyperlinkSlide1 = "/ppt/slides/slide1.xml";

std::string HyperlinkUtf8(const CQelStringW& s)
{
    return QelUtf16ToUtf8(s.GetString());
}

// A hyperlink element of slide 1 (parsed from the text, or empty).
OOXML::CSDObject* Place(DeckFixture& deck, const std::string& xml = "<a:hlinkClick/>")
{
    ElementPtr e = Parse(El::a_hlinkClick, xml);
    OOXML::CSDObject* root = deck.Root(kHyperlinkSlide1);
    return root ? root->AppendChild(std::move(e)) : nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<HyperlinkInfo> Link(std::unique_ptr<IZorHyperlinkAction> action)
{
    // A link read from a file holds its three texts (empty when absent).
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetInvalidUrl(u"");
    link->SetTooltip(u"");
    link->SetTargetFrame(u"");
    link->SetAction(std::move(action));
    return link;
}

} // namespace

TEST(Hyperlinks, EveryActionKindIsWrittenAndReadBackEqual)
{
    DeckFixture deck;
    deck.Register();
    SlideExportParts written;
    for (int i = 1; i <= 3; ++i)
        written[deck.Page(i)] = deck.Slide(i).GetPackagePart();
    CSlidePart& part = deck.Reading(1);
    part.exportedSlides = &written;

    struct Case
    {
        const char* what;
        std::unique_ptr<HyperlinkInfo> link;
        const char* action; // the action text written
    };
    std::vector<Case> cases;
    cases.push_back({"show jump", Link(std::make_unique<CZorHyperlinkRuzuJumpAction>(5)),
                     "ppaction://hlinkshowjump?jump=endshow"});
    cases.push_back({"slide jump", Link(std::make_unique<CZorHyperlinkSlideJumpAction>(deck.Page(3))),
                     "ppaction://hlinksldjump"});
    cases.push_back({"custom show", Link(std::make_unique<CZorHyperlinkCustomRuzuAction>(2, 1)),
                     "ppaction://customshow?id=2&return=true"});
    cases.push_back(
        {"presentation",
         Link(std::make_unique<CZorHyperlinkPresAction>(u"C:\\Decks\\Q&A 50%.pptx", 3, u"Costs & gains")),
         "ppaction://hlinkpres?slideindex=3&slidetitle=Costs & gains"});
    cases.push_back({"file (local path)",
                     Link(std::make_unique<CZorHyperlinkFileAction>(u"/home/u/notes #1.txt")),
                     "ppaction://hlinkfile"});
    cases.push_back({"file (relative)", Link(std::make_unique<CZorHyperlinkFileAction>(u"docs\\a b.txt")),
                     "ppaction://hlinkfile"});
    cases.push_back({"program", Link(std::make_unique<CZorHyperlinkProgramAction>(u"C:\\Tools\\run me.exe")),
                     "ppaction://program"});
    cases.push_back({"web address",
                     Link(std::make_unique<CZorHyperlinkTargetAction>(u"https://example.org/a?b=1&c=%20")),
                     ""});
    cases.push_back(
        {"mail address", Link(std::make_unique<CZorHyperlinkTargetAction>(u"mailto:ann@example.org")), ""});
    cases.push_back(
        {"media", Link(std::make_unique<CZorHyperlinkVideoFileAction>(CQelStringW(), kHyperlinkMediaMovie)),
         "ppaction://media"});
    cases.push_back({"no action", Link(std::make_unique<CZorHyperlinkNoAction>()), "ppaction://noaction"});
    // Texts and flags travel with any action.
    auto texts = Link(std::make_unique<CZorHyperlinkTargetAction>(u"https://example.org/"));
    texts->SetTooltip(u"Go \"there\"");
    texts->SetTargetFrame(u"_blank");
    texts->SetInvalidUrl(u"http://bad");
    texts->history = 0;
    texts->highlightClick = 1;
    texts->endSound = 1;
    cases.push_back({"texts and flags", std::move(texts), ""});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OOXML::CSDObject* element = Place(deck);
        ASSERT_NE(element, nullptr);
        ExportHyperlink(*c.link, &part, element);
        EXPECT_EQ(Attr(element, At::action), c.action);
        std::unique_ptr<HyperlinkInfo> back = ImportHyperlink(element, &part);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(*back == *c.link);
        EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
    }

    // A link without action is written as a sound-only link and comes back
    // with the no-action action; so is a jump to a slide that was not written.
    written.erase(deck.Page(2));
    const std::unique_ptr<HyperlinkInfo> bare = std::make_unique<HyperlinkInfo>();
    const std::unique_ptr<HyperlinkInfo> unwritten =
        Link(std::make_unique<CZorHyperlinkSlideJumpAction>(deck.Page(2)));
    for (const HyperlinkInfo* link : {bare.get(), unwritten.get()}) {
        OOXML::CSDObject* element = Place(deck);
        ExportHyperlink(*link, &part, element);
        EXPECT_EQ(Attr(element, At::action), "ppaction://noaction");
        EXPECT_TRUE(element->HasAttribute(At::r_id));
        EXPECT_EQ(Attr(element, At::r_id), "");
        const std::unique_ptr<HyperlinkInfo> back = ImportHyperlink(element, &part);
        ASSERT_NE(back->GetAction(), nullptr);
        EXPECT_EQ(back->GetAction()->GetKind(), kHyperlinkActionNone);
    }
}

TEST(Hyperlinks, ElementsReadAsThePackageRelatesThem)
{
    DeckFixture deck;
    deck.Register({2}); // slide 2 was not read
    CSlidePart& part = deck.Reading(1);
    OOXML::COOXMLPart* slide = part.GetPackagePart();
    const auto external = [&](const WCHAR* target) {
        return HyperlinkUtf8(OOXML::CreateHyperlinkPart(slide, target));
    };
    const std::string web = external(u"https://example.org/a%20b?q=1");
    const std::string deckFile = external(u"file:///C:\\Users\\Ann\\Q%26A%20deck.pptx");
    const std::string posixFile = external(u"file:///home/ann/caf%C3%A9.txt");
    const std::string relative = external(u"sub/a%20b.txt");
    const std::string toSlide2 =
        HyperlinkUtf8(OOXML::AddPart(slide, OOXML::OOX_RELATIONSHIP_SLIDE, deck.Slide(2).GetPackagePart()));
    const std::string toSlide3 =
        HyperlinkUtf8(OOXML::AddPart(slide, OOXML::OOX_RELATIONSHIP_SLIDE, deck.Slide(3).GetPackagePart()));

    struct Case
    {
        std::string xml;
        int kind;           // -1: no action
        std::string target; // the path or target held
        int status;         // the part's status afterwards
        bool texts;         // the element's texts and flags are read
    };
    const std::string texts = " tooltip=\"Tip\" tgtFrame=\"f\" highlightClick=\"1\" history=\"0\"";
    const Case cases[] = {
        {"<a:hlinkClick" + texts + " invalidUrl=\"u\"/>", -1, "", 0, true},
        {"<a:hlinkClick r:id=\"" + web + "\"" + texts + "/>", kHyperlinkActionTarget,
         "https://example.org/a%20b?q=1", 0, true},
        {"<a:hlinkClick r:id=\"" + deckFile +
             "\" action=\"ppaction://hlinkpres?slideindex=2&amp;slidetitle=Intro\"/>",
         kHyperlinkActionPresentation, "C:\\Users\\Ann\\Q&A deck.pptx", 0, false},
        {"<a:hlinkClick r:id=\"" + posixFile + "\" action=\"ppaction://hlinkfile\"/>", kHyperlinkActionFile,
         "/home/ann/café.txt", 0, false},
        {"<a:hlinkClick r:id=\"" + relative + "\" action=\"ppaction://program\"/>", kHyperlinkActionProgram,
         "sub\\a b.txt", 0, false},
        {"<a:hlinkClick r:id=\"" + toSlide3 + "\" action=\"ppaction://hlinksldjump\"/>",
         kHyperlinkActionSlideJump, "", 0, false},
        // Without an action: a slide inside the package is jumped to.
        {"<a:hlinkClick r:id=\"" + toSlide3 + "\"/>", kHyperlinkActionSlideJump, "", 0, false},
        // Another presentation or a file over an internal relationship: no action.
        {"<a:hlinkClick r:id=\"" + toSlide3 + "\" action=\"ppaction://hlinkpres?slideindex=1\"/>", -1, "", 0,
         false},
        {"<a:hlinkClick r:id=\"" + toSlide3 + "\" action=\"ppaction://hlinkfile\"/>", -1, "", 0, false},
        // Macros, OLE verbs and unknown actions: no action; media: a movie.
        {"<a:hlinkClick action=\"ppaction://macro?name=M\"/>", -1, "", 0, false},
        {"<a:hlinkClick action=\"ppaction://ole?verb=0\"/>", -1, "", 0, false},
        {"<a:hlinkClick action=\"ppaction://future\"/>", -1, "", 0, false},
        {"<a:hlinkClick r:id=\"\" action=\"ppaction://media\"/>", kHyperlinkActionMedia, "", 0, false},
        // A slide that was not read, a file whose relationship is missing:
        // no action, and the part reads on.
        {"<a:hlinkClick r:id=\"" + toSlide2 + "\" action=\"ppaction://hlinksldjump\"" + texts + "/>", -1, "",
         0, true},
        {"<a:hlinkClick r:id=\"" + toSlide2 + "\"/>", -1, "", 0, false},
        {"<a:hlinkClick r:id=\"rId404\" action=\"ppaction://hlinkfile\"" + texts + "/>", -1, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CSlidePart fresh;
        fresh.SetPackagePart(slide);
        fresh.slidePages = &deck.slidePages;
        const std::unique_ptr<HyperlinkInfo> link = ImportHyperlink(Place(deck, c.xml), &fresh);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(fresh.GetLoadStatus(), c.status);
        const IZorHyperlinkAction* action = link->GetAction();
        EXPECT_EQ(action ? action->GetKind() : -1, c.kind);
        if (const auto* target = dynamic_cast<const CZorHyperlinkTargetAction*>(action)) {
            EXPECT_EQ(HyperlinkUtf8(target->target), c.target);
        }
        if (const auto* pres = dynamic_cast<const CZorHyperlinkPresAction*>(action)) {
            EXPECT_EQ(HyperlinkUtf8(pres->path), c.target);
            EXPECT_EQ(pres->slideIndex, 2);
            EXPECT_EQ(HyperlinkUtf8(pres->slideTitle), "Intro");
        }
        if (const auto* jump = dynamic_cast<const CZorHyperlinkSlideJumpAction*>(action)) {
            EXPECT_EQ(jump->slide, deck.Page(3));
        }
        EXPECT_EQ(HyperlinkUtf8(link->GetTooltip()), c.texts ? "Tip" : "");
        EXPECT_EQ(link->highlightClick, c.texts ? 1 : 0);
        EXPECT_EQ(link->history, c.texts ? 0 : 1);
    }
}

TEST(Hyperlinks, LinksThatLeadNowhereDoNothingAndGoOutAsRead)
{
    // Slide 1 relates a slide part that the package lacks, its picture
    // (rId2, no slide), a web page (rId3) and a sound part that is missing.
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId7", "slide", "slide9.xml");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId8", "audio", "../media/gone.wav");
    DeckFixture deck(entries);
    deck.Register();
    FakeMediaServices sounds(deck.dir.File(""));
    CSlidePart& reading = deck.Reading(1);
    // The links are written into slide 2's part, as a save writes a slide
    // into a part of its own.
    CSlidePart& writing = deck.Reading(2);
    OOXML::CSDObject* slide2 = deck.Root("/ppt/slides/slide2.xml");
    ASSERT_NE(slide2, nullptr);
    OOXML::COOXMLPart* to = writing.GetPackagePart();
    ASSERT_EQ(HyperlinkUtf8(to->AddExternalRelationship(
                  OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_HYPERLINK), u"https://example.org/9",
                  u"rId9")),
              "rId9");

    struct Case
    {
        const char* what;
        std::string xml;
        const char* id; // the r:id written (null: none)
    };
    const std::string jump = " action=\"ppaction://hlinksldjump\" tooltip=\"Tip\"";
    const Case cases[] = {
        {"a slide part the package lacks", "<a:hlinkClick r:id=\"rId7\"" + jump + "/>", "rId7"},
        {"a part that is no slide", "<a:hlinkClick r:id=\"rId2\"" + jump + "/>", "rId2"},
        {"an id the slide does not have", "<a:hlinkClick r:id=\"rId404\"" + jump + "/>", "rId404"},
        {"a file of an unknown id", "<a:hlinkClick r:id=\"rId405\" action=\"ppaction://hlinkfile\"/>",
         "rId405"},
        {"a plain link of an unknown id", "<a:hlinkClick r:id=\"rId406\"/>", "rId406"},
        // Without an action, inside the package: no outside address.
        {"a plain link to a part that is no slide", "<a:hlinkClick r:id=\"rId2\"/>", "rId2"},
        {"a plain link to a slide the package lacks", "<a:hlinkClick r:id=\"rId7\"/>", "rId7"},
        {"a macro", "<a:hlinkClick r:id=\"\" action=\"ppaction://macro?name=Run&amp;x=1\"/>", ""},
        // rId1 is slide 1's layout, which slide 2 relates as rId1 too.
        {"a layout, related as the part being written relates it",
         "<a:hlinkClick r:id=\"rId1\"" + jump + "/>", "rId1"},
        // Slide 2 has an rId9 of its own, slide 1 none: kept, the id would
        // lead there.
        {"an id the part being written has", "<a:hlinkClick r:id=\"rId9\"" + jump + "/>", ""},
        // Slide 2 has no rId3: the web page is related under it again.
        {"an outside target", "<a:hlinkClick r:id=\"rId3\"" + jump + "/>", "rId3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OOXML::CSDObject* read = Place(deck, c.xml);
        const std::unique_ptr<HyperlinkInfo> link = ImportHyperlink(read, &reading);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(reading.GetLoadStatus(), PartLoadClean);
        EXPECT_EQ(link->GetAction(), nullptr);
        EXPECT_NE(link->GetUnresolvedAction(), nullptr);
        EXPECT_EQ(HyperlinkUtf8(link->GetTooltip()), c.xml.find("Tip") != std::string::npos ? "Tip" : "");

        OOXML::CSDObject* written = slide2->AppendChild(Parse(El::a_hlinkClick, "<a:hlinkClick/>"));
        ExportHyperlink(*link, &writing, written);
        EXPECT_EQ(Attr(written, At::action), Attr(read, At::action));
        ASSERT_TRUE(written->HasAttribute(At::r_id));
        EXPECT_EQ(Attr(written, At::r_id), c.id);
        // Read again from there, the link still leads nowhere and goes out
        // the same way.
        const std::unique_ptr<HyperlinkInfo> again = ImportHyperlink(written, &writing);
        EXPECT_EQ(again->GetAction(), nullptr);
        EXPECT_EQ(writing.GetLoadStatus(), PartLoadClean);
    }
    // The relationships the file had are related again as they were, a
    // target the package lacks too; the ids the file related to nothing are
    // kept from the relationships added later.
    OOXML::COOXMLRelationship rel;
    ASSERT_TRUE(to->GetRelationshipByID(u"rId3", &rel));
    EXPECT_EQ(HyperlinkUtf8(rel.target), "https://example.org/a%20b?x=1");
    EXPECT_EQ(rel.targetMode, OOXML::OOXML_TARGETMODE_EXTERNAL);
    OOXML::COOXMLRelationship asRead;
    for (const WCHAR* id : {u"rId2", u"rId7"}) {
        SCOPED_TRACE(HyperlinkUtf8(id));
        ASSERT_TRUE(to->GetRelationshipByID(id, &rel));
        ASSERT_TRUE(reading.GetPackagePart()->GetRelationshipByID(id, &asRead));
        EXPECT_EQ(HyperlinkUtf8(rel.target), HyperlinkUtf8(asRead.target));
        EXPECT_EQ(HyperlinkUtf8(rel.type), HyperlinkUtf8(asRead.type));
        EXPECT_EQ(rel.targetMode, OOXML::OOXML_TARGETMODE_INTERNAL);
    }
    for (const WCHAR* id : {u"rId404", u"rId405", u"rId406"})
        EXPECT_FALSE(to->GetRelationshipByID(id, &rel)) << HyperlinkUtf8(id);

    // A sound missing from the package, or named by an id the slide does
    // not have: the link plays none, and the a:snd goes out as read.
    for (const char* id : {"rId8", "rId409"}) {
        SCOPED_TRACE(id);
        OOXML::CSDObject* read =
            Place(deck, std::string("<a:hlinkClick r:id=\"\" action=\"ppaction://noaction\">"
                                    "<a:snd r:embed=\"") +
                            id + "\" name=\"Gone\" builtIn=\"0\"/></a:hlinkClick>");
        const std::unique_ptr<HyperlinkInfo> link = ImportHyperlink(read, &reading);
        EXPECT_EQ(reading.GetLoadStatus(), PartLoadClean);
        EXPECT_EQ(link->GetSound(), nullptr);
        ASSERT_NE(link->GetAction(), nullptr);
        EXPECT_EQ(link->GetAction()->GetKind(), kHyperlinkActionNone);
        OOXML::CSDObject* written = slide2->AppendChild(Parse(El::a_hlinkClick, "<a:hlinkClick/>"));
        ExportHyperlink(*link, &writing, written);
        const OOXML::CSDObject* snd = written->GetFirstChild(El::a_snd);
        ASSERT_NE(snd, nullptr);
        EXPECT_EQ(Attr(snd, At::r_embed), id);
        EXPECT_EQ(Attr(snd, At::name), "Gone");
        EXPECT_EQ(Attr(snd, At::builtIn), "0");
    }
    // The missing sound's relationship goes out as read; the unknown id
    // relates nothing.
    ASSERT_TRUE(to->GetRelationshipByID(u"rId8", &rel));
    EXPECT_EQ(HyperlinkUtf8(rel.target), "../media/gone.wav");
    EXPECT_FALSE(to->GetRelationshipByID(u"rId409", &rel));

    for (int i = 0; i < 8; ++i) {
        const std::string id = HyperlinkUtf8(OOXML::CreateHyperlinkPart(to, u"https://example.org/"));
        EXPECT_TRUE(id != "rId7" && id != "rId8" && id != "rId409") << id;
    }

    // A link given an action of its own leaves what it kept.
    OOXML::CSDObject* read = Place(deck, "<a:hlinkClick r:id=\"rId404\"" + jump + "/>");
    std::unique_ptr<HyperlinkInfo> link = ImportHyperlink(read, &reading);
    link->SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(1));
    EXPECT_EQ(link->GetUnresolvedAction(), nullptr);
    OOXML::CSDObject* written = slide2->AppendChild(Parse(El::a_hlinkClick, "<a:hlinkClick/>"));
    ExportHyperlink(*link, &writing, written);
    // A jump names no part: the id the link was read with goes, and the
    // file gave no empty one to keep.
    EXPECT_FALSE(written->HasAttribute(At::r_id));
    EXPECT_EQ(Attr(written, At::action).rfind("ppaction://hlinkshowjump?jump=", 0), 0u);
}

TEST(Hyperlinks, LinkedFilesCopiedBesideTheDocumentNeverOverwrite)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    deck.document->copyLinkedFiles = true;
    std::filesystem::create_directories(deck.dir.File("elsewhere"));
    const std::string source = deck.dir.File("elsewhere/notes.txt");
    WriteFile(source, "linked");
    WriteFile(deck.dir.File("notes.txt"), "already here");

    const auto link = Link(std::make_unique<CZorHyperlinkFileAction>(QelUtf8ToUtf16(source).c_str()));
    OOXML::CSDObject* element = Place(deck);
    ExportHyperlink(*link, &part, element);
    OOXML::COOXMLRelationship rel;
    ASSERT_TRUE(part.GetPackagePart()->GetRelationshipByID(element->GetString(At::r_id).GetString(), &rel));
    EXPECT_EQ(HyperlinkUtf8(rel.target), "notes%20%282%29.txt");
    EXPECT_EQ(ReadFile(deck.dir.File("notes.txt")), "already here");
    EXPECT_EQ(ReadFile(deck.dir.File("notes (2).txt")), "linked");

    // A file that is beside the document already is named as it is.
    EXPECT_EQ(HyperlinkUtf8(CopyBesideDocument(QelUtf8ToUtf16(deck.dir.File("notes.txt")).c_str(),
                                               deck.document->GetPath())),
              "notes.txt");
    // One that cannot be read keeps its own link.
    deck.document->copyLinkedFiles = true;
    const auto missing = Link(std::make_unique<CZorHyperlinkFileAction>(u"/nowhere/x y.txt"));
    OOXML::CSDObject* other = Place(deck);
    ExportHyperlink(*missing, &part, other);
    ASSERT_TRUE(part.GetPackagePart()->GetRelationshipByID(other->GetString(At::r_id).GetString(), &rel));
    EXPECT_EQ(HyperlinkUtf8(rel.target), "file:///nowhere/x%20y.txt");
}

TEST(Hyperlinks, SoundsComeFromTheGalleryOrThePackage)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/media/audio1.wav", "audio/wav", "RIFF stored");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId20", "audio", "../media/audio1.wav");
    DeckFixture deck(entries);
    FakeMediaServices sounds(deck.dir.File(""));
    CSlidePart& part = deck.Reading(1);

    // A gallery sound; a built-in sound the gallery lacks is the stored one.
    auto gallery = ImportHyperlink(Place(deck, "<a:hlinkClick><a:snd r:embed=\"rId20\" name=\"Applause\" "
                                               "builtIn=\"1\"/></a:hlinkClick>"),
                                   &part);
    ASSERT_NE(gallery->GetSound(), nullptr);
    EXPECT_EQ(gallery->GetSound()->kind, 0);
    EXPECT_EQ(gallery->GetSound()->builtIn, 1u);
    auto stored = ImportHyperlink(Place(deck, "<a:hlinkClick><a:snd r:embed=\"rId20\" name=\"Chime\" "
                                              "builtIn=\"1\"/></a:hlinkClick>"),
                                  &part);
    ASSERT_NE(stored->GetSound(), nullptr);
    EXPECT_EQ(stored->GetSound()->kind, 1);
    EXPECT_EQ(stored->GetSound()->builtIn, 0u);
    EXPECT_EQ(sounds.entries.at(stored->GetSound()->cacheId), "RIFF stored");
    EXPECT_EQ(sounds.registered.at("Chime"), stored->GetSound()->cacheId);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    // Written back: each sound as a sound part of the slide, read again equal.
    for (const HyperlinkInfo* link : {gallery.get(), stored.get()}) {
        OOXML::CSDObject* element = Place(deck);
        ExportHyperlink(*link, &part, element);
        OOXML::CSDObject* snd = element->GetFirstChild(El::a_snd);
        ASSERT_NE(snd, nullptr);
        OOXML::COOXMLPart* media =
            part.GetPackagePart()->GetPartByID(snd->GetString(At::r_embed).GetString());
        ASSERT_NE(media, nullptr);
        std::string bytes;
        ASSERT_TRUE(SUCCEEDED(media->ReadData(bytes)));
        EXPECT_EQ(bytes, link == gallery.get() ? "RIFF gallery" : "RIFF stored");
        const auto back = ImportHyperlink(element, &part);
        EXPECT_EQ(HyperlinkUtf8(back->GetSound()->name), HyperlinkUtf8(link->GetSound()->name));
        EXPECT_EQ(back->GetSound()->builtIn, link->GetSound()->builtIn);
    }

    // A gallery sound that left the gallery writes an empty a:snd; without
    // the binary cache a stored sound is not read (status 2).
    HyperlinkInfo gone;
    gone.SetSound(std::make_unique<HyperlinkSound>(CQelStringW(), u"Gone", 1));
    OOXML::CSDObject* element = Place(deck);
    CZORD_Hyperlink_Export exporter(gone, &part, element);
    EXPECT_EQ(exporter.WriteSound(), 0);
    ASSERT_NE(element->GetFirstChild(El::a_snd), nullptr);
    EXPECT_FALSE(element->GetFirstChild(El::a_snd)->HasAttribute(At::r_embed));
    sounds.cache = false;
    CSlidePart fresh;
    fresh.SetPackagePart(part.GetPackagePart());
    auto none = ImportHyperlink(
        Place(deck, "<a:hlinkClick><a:snd r:embed=\"rId20\" name=\"Chime\"/></a:hlinkClick>"), &fresh);
    EXPECT_EQ(none->GetSound(), nullptr);
    EXPECT_EQ(fresh.GetLoadStatus(), PartLoadPartFailed);
}
