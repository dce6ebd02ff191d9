// The presentation element: attributes (rtl included), id lists, sizes,
// kinsoku settings with their language, the default text style through the
// registered list style reader and writer, the modify verifier (hashed,
// reported when it cannot be, read back) and the licence marking, read and
// written back.
#include "document/model/textservices.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/presentationml/presentationelement.h"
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

// A list style that remembers how many levels its element held.
class LevelsStyle final : public IZorTextStyles
{
public:
    explicit LevelsStyle(size_t levels) : levels(levels) {}
    // The level count is the whole state of this style, so a new object with the same count is a
    // full copy.
    std::unique_ptr<IZorTextStyles> Clone() const override { return std::make_unique<LevelsStyle>(levels); }
    void BindToMaster(const GUID&) override {}
    // The three level getters return null: this style can be counted, cloned and compared, but it
    // has no formatting to hand out.
    IQelParameterSet* GetLevelParagraph(int, int32_t&) override { return nullptr; }
    IQelParameterSet* GetLevelFont(int) override { return nullptr; }
    IQelParameterSet* GetLevelBrush(int) override { return nullptr; }
    bool IsEmpty() const override { return levels == 0; }
    void ClearLevels() override {}
    bool Equals(const IZorTextStyles& other) const override
    {
        // The pointer form of the cast gives null for another kind of style, which then compares
        // unequal instead of throwing.
        const auto* same = dynamic_cast<const LevelsStyle*>(&other);
        return same && same->levels == levels;
    }
    size_t levels;
};

// Stands in for the DrawingML list style reader and writer: levels in, as
// many a:lvlNpPr out.
struct ListStyleStub
{
    ListStyleStub()
    {
        // A list style element without children gives a null style. The test of failed children
        // relies on this to make the default text style unreadable.
        GetPartElementReaders().textListStyle = [](OOXMLElement* element, CPartBase&) {
            return element->GetChildCount() > 0 ? std::make_unique<LevelsStyle>(element->GetChildCount())
                                                : std::unique_ptr<LevelsStyle>();
        };
        GetPartElementWriters().textListStyle = [](OOXMLElement* into, CPartBase&,
                                                   const IZorTextStyles& style) {
            const DWORD levels[] = {El::a_lvl1pPr, El::a_lvl2pPr, El::a_lvl3pPr};
            // The array has three level elements, so the loop stops at three whatever the count.
            // The reference cast throws if a style of another class gets here.
            for (size_t i = 0; i < dynamic_cast<const LevelsStyle&>(style).levels && i < 3; ++i)
                into->SetChild(levels[i]);
            return 1;
        };
    }
    ~ListStyleStub()
    {
        // Both hooks are set to null, not to what was registered before the stub, so a test that
        // needs the real list style reader has to register it again.
        GetPartElementReaders().textListStyle = nullptr;
        GetPartElementWriters().textListStyle = nullptr;
    }
};

// One element with the children the first test looks for. It leaves out autoCompressPictures,
// gives the slide size no type and lists a slide under rId99, so that defaults and unresolved ids
// are covered too.
const char* const kPresentation =
    "<p:presentation rtl=\"1\" firstSlideNum=\"5\" serverZoom=\"66%\" saveSubsetFonts=\"1\" "
    "showSpecialPlsOnTitleSld=\"0\" compatMode=\"1\" strictFirstAndLastChars=\"0\">"
    "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
    "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId4\"/></p:notesMasterIdLst>"
    "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"rId5\"/></p:handoutMasterIdLst>"
    "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId11\"/><p:sldId id=\"300\" r:id=\"rId99\"/></p:sldIdLst>"
    "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>"
    "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
    "<p:custShowLst/>"
    "<p:kinsoku lang=\"ja-JP\" invalStChars=\"!)\" invalEndChars=\"(\"/>"
    "<p:defaultTextStyle><a:lvl1pPr/><a:lvl2pPr/></p:defaultTextStyle>"
    "<p:modifyVerifier cryptProviderType=\"rsaFull\" cryptAlgorithmClass=\"hash\" "
    "cryptAlgorithmType=\"typeAny\" cryptAlgorithmSid=\"4\" spinCount=\"100000\" "
    "saltData=\"c2FsdA==\" hashData=\"aGFzaA==\"/>"
    "<p:extLst><p:ext uri=\"{00000000-0000-0000-0000-000000000000}\"/>"
    "<p:ext uri=\"4E2CAFE9-79F3-46ef-8B4E-3D505A737EB8\"><zp:qelCCL cclDoc=\"1\" com=\"2\" mod=\"3\" "
    "nationalCode=\"82\" markType=\"5\" markSize=\"6\"/></p:ext></p:extLst>"
    "</p:presentation>";

std::vector<std::string> RelationshipIds(const std::vector<PresentationListEntry>& list)
{
    // Keeps the order of the list, so a comparison with the result also checks the order in which
    // entries were read.
    std::vector<std::string> ids;
    for (const PresentationListEntry& e : list)
        ids.push_back(QelUtf16ToUtf8(e.relationshipId.GetString()));
    return ids;
}

// Empties the fixture's p:presentation for a new export.
OOXMLElement* EmptyPresentation(DeckFixture& deck)
{
    OOXMLElement* root = deck.Root("/ppt/presentation.xml");
    // Removing the first child until none is left avoids stepping through a list that shrinks.
    // Attributes are not touched, and the element stays in its package part, which the exporter
    // needs for relationship ids.
    while (root->GetChildCount() > 0)
        root->RemoveChild(root->GetChildAt(0));
    return root;
}

} // namespace

TEST(PresentationElement, ReadsAttributesListsSizesKinsokuStyleVerifierAndMarking)
{
    RegisterPresentationElementReaders();
    ListStyleStub stub; // after the registration, which brings the real list style reader
    CZorDocumentPtr document = CreateDocument();
    ElementPtr root = Parse(El::p_presentation, kPresentation);
    CPresentationPart part;
    part.SetDocument(document.get());
    ASSERT_EQ(ImportPresentationElement(root.get(), part), 1);
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    const PresentationModel& p = *part.GetPresentation();
    EXPECT_EQ(p.rtl, 1); // read, not left at the model's value
    EXPECT_EQ(p.firstSlideNum, 5);
    // The percentage is held in thousandths of a percent: 66% becomes 66 * 1000 = 66000.
    EXPECT_EQ(p.serverZoom, 66000);
    EXPECT_EQ(p.saveSubsetFonts, 1);
    EXPECT_EQ(p.ruzuSpecialPlsOnTitleSld, 0);
    EXPECT_EQ(p.compatMode, 1);
    EXPECT_EQ(p.strictFirstAndLastChars, 0);
    EXPECT_EQ(p.autoCompressPictures, 1); // absent: the model's value stays

    EXPECT_EQ(RelationshipIds(part.SlideMasterIds()), std::vector<std::string>{"rId1"});
    EXPECT_EQ(RelationshipIds(part.NotesMasterIds()), std::vector<std::string>{"rId4"});
    EXPECT_EQ(RelationshipIds(part.HandoutMasterIds()), std::vector<std::string>{"rId5"});
    // A relationship the package lacks is still listed: the part layer passes over it.
    EXPECT_EQ(RelationshipIds(part.SlideIds()), (std::vector<std::string>{"rId11", "rId99"}));
    // The numeric id is kept beside the relationship id, for the entry with the unknown
    // relationship as well.
    EXPECT_EQ(part.SlideIds()[1].id, 300u);
    EXPECT_NE(part.customShowList, nullptr);

    // The source gives cx and cy but no type, and the size is then classed as custom.
    EXPECT_EQ(p.SlideSize(), (SlideSizeRecord{12192000, 6858000, kSlideSizeCustom}));
    SlideSizeRecord notes;
    p.GetNotesSize(notes);
    EXPECT_EQ(notes, (SlideSizeRecord{6858000, 9144000, kSlideSizeScreen4x3})); // the 4:3 preset turned

    // Kinsoku of another language than Korean is kept with its language.
    ASSERT_NE(p.GetKinsoku(), nullptr);
    EXPECT_EQ(p.GetKinsoku()->ownSets, 1);
    EXPECT_TRUE(p.GetKinsoku()->lineStartProhibited.IsEqual(u"!)"));
    EXPECT_TRUE(p.GetKinsoku()->lineEndProhibited.IsEqual(u"("));
    EXPECT_TRUE(p.GetKinsokuHolder()->language.IsEqual(u"ja-JP"));

    ASSERT_NE(p.GetDefaultTextStyle(), nullptr);
    // The stub counts child elements: a:lvl1pPr and a:lvl2pPr make two levels.
    EXPECT_EQ(dynamic_cast<LevelsStyle*>(p.GetDefaultTextStyle())->levels, 2u);

    ASSERT_NE(document->GetModifyVerifier(), nullptr);
    // One entry for each attribute of the source element: three crypt names, the algorithm sid,
    // the spin count, the salt and the hash.
    EXPECT_EQ(document->GetModifyVerifier()->attributes.size(), 7u);
    ASSERT_NE(document->GetLicenceMarking(), nullptr);
    EXPECT_EQ(document->GetLicenceMarking()->cclDoc, 1);
    EXPECT_EQ(document->GetLicenceMarking()->nationalCode, 82);
    EXPECT_EQ(document->GetLicenceMarking()->markSize, 6);
    // Puts back an empty reader table, which undoes the registration at the top. The stub's
    // destructor runs later and only sets its hook to null again.
    GetPartElementReaders() = PartElementReaders();
}

TEST(PresentationElement, FailedChildrenRaiseTheStatus)
{
    // The stub has to be in place for the first case: its null result for a childless element is
    // what makes the import fail.
    ListStyleStub stub;
    CZorDocumentPtr document = CreateDocument();
    struct Case
    {
        const char* xml;
        int status;
    } cases[] = {
        // An empty default text style cannot be read: the part fails.
        {"<p:presentation><p:defaultTextStyle/></p:presentation>", PartLoadPartFailed},
        {"<p:presentation><p:sldSz cx=\"1\" cy=\"2\" type=\"A4\"/></p:presentation>", PartLoadClean},
    };
    for (const Case& c : cases) {
        ElementPtr root = Parse(El::p_presentation, c.xml);
        // Each case gets a part of its own, because the load status stays in the part and a
        // failure would carry over to the next case.
        CPresentationPart part;
        part.SetDocument(document.get());
        const int result = ImportPresentationElement(root.get(), part);
        EXPECT_EQ(part.GetLoadStatus(), c.status) << c.xml;
        // The return value and the status must agree: 1 with a clean status, 0 once a child has
        // failed.
        EXPECT_EQ(result, c.status == PartLoadClean ? 1 : 0) << c.xml;
    }
    // The layout list of a master is read only by a slide master part.
    ElementPtr list = Parse(El::p_sldLayoutIdLst, "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483650\" "
                                                  "r:id=\"rId3\"/></p:sldLayoutIdLst>");
    std::vector<PresentationListEntry> layouts;
    CPartBase master(PartKindSlideMaster), slide(PartKindSlide);
    // A part of the wrong kind is no error: the import returns 1 and leaves the vector empty. The
    // same element and vector are then used with the master part, so only the part kind makes the
    // difference.
    EXPECT_EQ(CZOR_IdList(list.get(), &slide, PartKindSlideMaster, layouts).Import(), 1);
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(CZOR_IdList(list.get(), &master, PartKindSlideMaster, layouts).Import(), 1);
    EXPECT_EQ(RelationshipIds(layouts), std::vector<std::string>{"rId3"});
}

TEST(PresentationElement, KinsokuIsWrittenUnderTheLanguageItWasReadFor)
{
    // The spelling KO-kr must come back as it was read, not normalised to ko-KR. Without a lang
    // attribute the settings count as Korean and are written with ko-KR.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p:kinsoku lang=\"ja-JP\" invalStChars=\"a\" invalEndChars=\"b\"/>", "ja-JP"},
        {"<p:kinsoku lang=\"KO-kr\" invalStChars=\"a\" invalEndChars=\"b\"/>", "KO-kr"},
        {"<p:kinsoku invalStChars=\"a\" invalEndChars=\"b\"/>", "ko-KR"},
    };
    for (const auto& c : cases) {
        DeckFixture deck;
        ElementPtr root =
            Parse(El::p_presentation, std::string("<p:presentation>") + c.in + "</p:presentation>");
        CPresentationPart in;
        in.SetDocument(deck.document.get());
        ASSERT_EQ(ImportPresentationElement(root.get(), in), 1);
        // The model moves from the reading part to the document, which is the only thing the
        // writing part below is given. The kinsoku settings that are written must therefore come
        // from the document.
        deck.document->SetPresentation(in.TakePresentation());

        CPresentationPart out;
        out.SetDocument(deck.document.get());
        OOXMLElement* written = EmptyPresentation(deck);
        ASSERT_EQ(ExportPresentationElement(written, out, false), 1);
        OOXMLElement* kinsoku = written->GetFirstChild(El::p_kinsoku);
        ASSERT_NE(kinsoku, nullptr) << c.in;
        EXPECT_EQ(Attr(kinsoku, At::lang), c.out);
        EXPECT_EQ(Attr(kinsoku, At::invalStChars), "a");
    }
}

TEST(PresentationElement, WritesAttributesIdListsSizesStyleAndMarkingInSchemaOrder)
{
    {
        // Declared ahead of the fixture and therefore destroyed after it, so the list style hooks
        // stay in place for the fixture's whole life.
        ListStyleStub stub;
        DeckFixture deck;
        PresentationModel& p = *deck.document->GetPresentation();
        p.rtl = 1;
        p.SetSlideSize({9144000, 5143500, kSlideSizeScreen16x9});
        p.SetNotesSize({6858000, 9144000, kSlideSizeScreen4x3});
        p.AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>()));
        // The slides go in as 1, 2, 3, the same order as the package parts collected below, so
        // entry i of the written list can be compared with part i.
        for (int i = 1; i <= 3; ++i)
            p.AddSlide(deck.Slide(i).GetPageRef());
        p.SetDefaultTextStyle(std::make_unique<LevelsStyle>(2));
        LicenceMarking marking;
        marking.cclDoc = 1;
        marking.markType = 7;
        deck.document->SetLicenceMarking(&marking);

        OOXML::COOXMLPart* master = deck.Part("/ppt/slideMasters/slideMaster1.xml");
        std::vector<OOXML::COOXMLPart*> slides = {
            deck.Slide(1).GetPackagePart(), deck.Slide(2).GetPackagePart(), deck.Slide(3).GetPackagePart()};
        ULONG firstMasterIds[2] = {};
        // Two exports of one document show which ids start again and which go on: slide ids are
        // the same in both runs, master ids are not.
        for (int run = 0; run < 2; ++run) {
            CPresentationPart part;
            part.SetDocument(deck.document.get());
            // The same part twice gives two list entries, enough to check that ids within one
            // export follow each other. Both relationship ids must lead back to this one part.
            part.writtenMasters = {master, master};
            part.writtenSlides = slides;
            OOXMLElement* root = EmptyPresentation(deck);
            ASSERT_EQ(ExportPresentationElement(root, part, false), 1);
            // The string checks presence and order together. Lists and settings that the model
            // lacks, such as notes masters, kinsoku and the modify verifier, leave no empty
            // elements behind.
            EXPECT_EQ(ChildNames(root), "sldMasterIdLst sldIdLst sldSz notesSz defaultTextStyle extLst");
            EXPECT_EQ(Attr(root, At::rtl), "1");

            OOXML::CSDObjectList entries;
            root->GetFirstChild(El::p_sldMasterIdLst)->GetChildren(El::p_sldMasterId, entries);
            ASSERT_EQ(entries.size(), 2u);
            firstMasterIds[run] = entries[0]->GetUInt(At::id);
            // 2147483649 is 2^31 + 1. Only a lower bound can be tested, because the master counter
            // outlives an export and earlier exports in the same process have moved it on.
            EXPECT_GE(firstMasterIds[run], 2147483649u);
            EXPECT_EQ(entries[1]->GetUInt(At::id), firstMasterIds[run] + 1);
            EXPECT_EQ(root->GetPart()->GetPartByID(entries[0]->GetString(At::r_id).GetString()), master);

            // Slide ids are counted afresh in every export, from 257.
            entries.clear();
            root->GetFirstChild(El::p_sldIdLst)->GetChildren(El::p_sldId, entries);
            ASSERT_EQ(entries.size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                // Three slides get 257, 258 and 259, in the first run and in the second alike.
                EXPECT_EQ(entries[i]->GetUInt(At::id), 257u + i);
                EXPECT_EQ(root->GetPart()->GetPartByID(entries[i]->GetString(At::r_id).GetString()),
                          slides[i]);
            }
            OOXMLElement* size = root->GetFirstChild(El::p_sldSz);
            EXPECT_EQ(Attr(size, At::cx), "9144000");
            EXPECT_EQ(Attr(size, At::type), "screen16x9");
            EXPECT_EQ(Attr(root->GetFirstChild(El::p_notesSz), At::cy), "9144000");
            // The model has a preset for the notes size, but only the slide size is written with a
            // type attribute.
            EXPECT_FALSE(root->GetFirstChild(El::p_notesSz)->HasAttribute(At::type));
            // The two levels of the style set above come out as the first two level elements,
            // which shows that the registered writer was called with the model's style.
            EXPECT_EQ(ChildNames(root->GetFirstChild(El::p_defaultTextStyle)), "lvl1pPr lvl2pPr");
            OOXMLElement* ext = root->GetFirstChild(El::p_extLst)->GetFirstChild(El::p_ext);
            EXPECT_EQ(Attr(ext, At::uri), "4E2CAFE9-79F3-46ef-8B4E-3D505A737EB8");
            EXPECT_EQ(Attr(ext->GetFirstChild(El::zp_qelCCL), At::markType), "7");
        }
        // The master ids go on from one export to the next.
        EXPECT_EQ(firstMasterIds[1], firstMasterIds[0] + 2);

        // The theme form: attributes, master list, sizes and default style only.
        CPresentationPart part;
        part.SetDocument(deck.document.get());
        part.writtenMasters = {master};
        // The slides are supplied and the document still has its licence marking, yet the theme
        // form writes neither the slide id list nor the extension list.
        part.writtenSlides = slides;
        OOXMLElement* root = EmptyPresentation(deck);
        ASSERT_EQ(ExportPresentationElement(root, part, true), 1);
        EXPECT_EQ(ChildNames(root), "sldMasterIdLst sldSz notesSz defaultTextStyle");
    }
}

TEST(PresentationElement, ModifyVerifierIsHashedReportedWhenItCannotBeAndWrittenBackAsRead)
{
    DeckFixture deck;
    // Fills the writer table, so that the first export can go through the registered presentation
    // entry instead of calling the export function directly.
    RegisterPresentationElementWriters();
    CZorDocument& document = *deck.document;

    // A password: a fresh salt and the hash of 100000 rounds.
    document.SetModifyPassword(u"secret");
    CPresentationPart part;
    part.SetDocument(&document);
    OOXMLElement* root = EmptyPresentation(deck);
    ASSERT_EQ(GetPartElementWriters().presentation(root, part, false), 1);
    OOXMLElement* verifier = root->GetFirstChild(El::p_modifyVerifier);
    ASSERT_NE(verifier, nullptr);
    EXPECT_EQ(Attr(verifier, At::cryptProviderType), "rsaFull");
    EXPECT_EQ(Attr(verifier, At::cryptAlgorithmClass), "hash");
    EXPECT_EQ(Attr(verifier, At::cryptAlgorithmType), "typeAny");
    EXPECT_EQ(Attr(verifier, At::cryptAlgorithmSid), "4");
    EXPECT_EQ(Attr(verifier, At::spinCount), "100000");
    // Base64 turns each started group of 3 bytes into 4 characters: 16 bytes make 6 groups and 24
    // characters, 20 bytes make 7 groups and 28 characters.
    EXPECT_EQ(Attr(verifier, At::saltData).size(), 24u); // 16 bytes in Base64
    EXPECT_EQ(Attr(verifier, At::hashData).size(), 28u); // 20 bytes in Base64

    // Read back: the verifier goes to the document and is written back as
    // read while no new password is set.
    document.WipePasswords();
    CPresentationPart in;
    in.SetDocument(&document);
    ASSERT_EQ(ImportPresentationElement(root, in), 1);
    // Copied as strings before the element is emptied, since the verifier is a child of that root
    // and is removed with the others.
    const std::string salt = Attr(verifier, At::saltData), hash = Attr(verifier, At::hashData);
    root = EmptyPresentation(deck);
    CPresentationPart again;
    again.SetDocument(&document);
    ASSERT_EQ(ExportPresentationElement(root, again, false), 1);
    verifier = root->GetFirstChild(El::p_modifyVerifier);
    ASSERT_NE(verifier, nullptr);
    // An unchanged salt shows that the stored attributes were written back and nothing was hashed
    // again.
    EXPECT_EQ(Attr(verifier, At::saltData), salt);
    EXPECT_EQ(Attr(verifier, At::hashData), hash);
    EXPECT_EQ(Attr(verifier, At::spinCount), "100000");

    // A password that cannot be hashed is reported, not written without its hash.
    const std::u16string tooLong(256, u'p');
    // 256 characters are more than the hashing accepts. The new password also takes precedence
    // over the verifier read before, which must not be written in its place.
    document.SetModifyPassword(tooLong.c_str());
    root = EmptyPresentation(deck);
    CPresentationPart failing;
    failing.SetDocument(&document);
    // The export reports the failure through its result but does not stop there: the verifier is
    // left out and the sizes are still written.
    EXPECT_EQ(ExportPresentationElement(root, failing, false), 0);
    EXPECT_EQ(root->GetFirstChild(El::p_modifyVerifier), nullptr);
    EXPECT_NE(root->GetFirstChild(El::p_notesSz), nullptr); // the rest is written
    // An empty writer table is put back so that the registration above does not reach other tests.
    GetPartElementWriters() = PartElementWriters();
}
