// The non-visual properties of slide shapes: cNvPr with its hyperlinks,
// p:nvPr with the user-drawn flag, the placeholder binding and the media
// reference, read from real-shaped elements and written back.
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/nvdrawingprops.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlcreate.h"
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
using Qel::Shape::Form;

namespace {

// Model strings are UTF-16; narrowing them lets the checks compare with plain literals and with
// what Attr returns.
std::string NvPropsUtf8(const CQelStringW& s)
{
    return QelUtf16ToUtf8(s.GetString());
}

// A p:sp of slide 1 (parsed from the text) and the slide shape or
// placeholder made from it.
struct Loaded
{
    // Borrowed: the element tree of slide 1 takes over the parsed element, so this pointer is good
    // only while the deck lives and the element stays in the tree.
    OOXML::CSDObject* element = nullptr;
    // Holds the reference that keeps the object behind shape alive, so a Loaded has to outlive
    // every use of its shape pointer.
    SharePtr<Form> form;
    IZorShape* shape = nullptr;
};

// The first string is a whole p:nvPr element, the second goes inside p:cNvPr. The id 7, the name,
// the description, the title and the hidden flag are fixed here, and the first test expects
// exactly these values. Each call appends one more p:sp to slide 1, so several loads in one test
// sit side by side with the same id.
Loaded NvPropsLoad(DeckFixture& deck, const std::string& nvPr, const std::string& cNvPrChildren = "",
                   bool placeholder = false)
{
    Loaded out;
    ElementPtr e = Parse(
        El::p_sp,
        "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Pic 7\" descr=\"A view\" hidden=\"1\" title=\"View\">" +
            cNvPrChildren + "</p:cNvPr><p:cNvSpPr/>" + nvPr +
            "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
            "cy=\"914400\"/></a:xfrm>"
            "</p:spPr></p:sp>");
    out.element = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(e));
    // Form and shape stay null here, so a caller's ASSERT_NE on shape stops the test before
    // anything is dereferenced.
    if (!out.element) return out;
    const SharePtr<Form> library = Qel::Shape::OOXml::LoadChild(out.element);
    // The flag has to agree with the p:ph in the markup: only tests that pass true go on to ask
    // AsPlaceholder for a placeholder.
    if (placeholder)
        CZorPlaceholderFactory::Create()->Wrap(out.form, library);
    else
        CZorShapeFactory::Create()->Wrap(out.form, library);
    out.shape = AsZorShape(out.form.Get());
    return out;
}

// Parent of both p:cNvPr and p:nvPr. It is looked up from the element on each call, so a test can
// remove p:nvPr and set a new one under it. The element must not be null.
OOXML::CSDObject* NvSpPr(const Loaded& l)
{
    return l.element->GetFirstChild(El::p_nvSpPr);
}

} // namespace

TEST(NonVisualProps, DrawingPropsAndTheClickLinkReachTheShapeAndTheHoverLinkGoesBackAsRead)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    // The relationship has to exist before the markup is built, because its id goes into r:id of
    // the hover link.
    const std::string web =
        NvPropsUtf8(OOXML::CreateHyperlinkPart(part.GetPackagePart(), u"https://example.org/"));
    // The click link has an empty r:id and is described by its action string alone, while the
    // hover link depends on its relationship. One import thus covers both ways of naming a
    // destination.
    Loaded l = NvPropsLoad(deck, "<p:nvPr/>",
                           "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\"/>"
                           "<a:hlinkHover r:id=\"" +
                               web + "\" tooltip=\"Tip\"/>");
    ASSERT_NE(l.shape, nullptr);
    CZORD_NonVisualDrawingProps importer(NvSpPr(l)->GetFirstChild(El::p_cNvPr), &part, *l.shape);
    // The import reports success as 1; a p:ph that cannot be applied gives 0 in the next test.
    EXPECT_EQ(importer.ImportProperties(), 1);
    EXPECT_EQ(l.shape->GetId(), 7u);
    EXPECT_EQ(NvPropsUtf8(l.shape->GetName()), "Pic 7");
    EXPECT_EQ(NvPropsUtf8(l.shape->GetDescription()), "A view");
    EXPECT_TRUE(l.shape->IsHidden());
    // The shape acts on its click link (the jump), not on the hover link.
    ASSERT_NE(l.shape->GetHyperlink(), nullptr);
    // Only the hover link carries a tooltip, "Tip", so an empty one shows that the click link was
    // taken.
    EXPECT_EQ(NvPropsUtf8(l.shape->GetHyperlink()->GetTooltip()), "");
    ASSERT_NE(l.shape->GetHyperlink()->GetAction(), nullptr);
    // This only rules out the target kind; which jump it is gets checked below through the
    // exported action string.
    EXPECT_NE(l.shape->GetHyperlink()->GetAction()->GetKind(), kHyperlinkActionTarget);

    // Written back: the click link and the hover link with its target.
    ElementPtr saved = Make(El::p_cNvPr);
    // The export writes into a new, empty p:cNvPr instead of the one that was read, so each
    // attribute and child found below must have come from the export.
    OOXML::CSDObject* cNvPr = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(saved));
    ASSERT_NE(cNvPr, nullptr);
    ExportNonVisualDrawingProps(*l.shape, cNvPr, &part);
    EXPECT_EQ(Attr(cNvPr, At::id), "7");
    EXPECT_EQ(Attr(cNvPr, At::name), "Pic 7");
    EXPECT_EQ(Attr(cNvPr, At::descr), "A view");
    // The title is not checked on the shape after the import, so this round trip is its only test.
    EXPECT_EQ(Attr(cNvPr, At::title), "View");
    // The order counts too: the schema puts the click link before the hover link.
    EXPECT_EQ(ChildNames(cNvPr), "hlinkClick hlinkHover");
    EXPECT_EQ(Attr(cNvPr->GetFirstChild(El::a_hlinkClick), At::action),
              "ppaction://hlinkshowjump?jump=nextslide");
    const OOXML::CSDObject* hover = cNvPr->GetFirstChild(El::a_hlinkHover);
    EXPECT_EQ(Attr(hover, At::tooltip), "Tip");
    OOXML::COOXMLRelationship rel;
    bool found = false;
    // The id is taken from the written element, not from the one created above, so the export may
    // reuse the relationship or add another. If no relationship has that id, found stays false.
    for (int i = 0; i < part.GetPackagePart()->GetRelationshipCount(); ++i)
        if (part.GetPackagePart()->GetRelationshipAt(i, &rel) && NvPropsUtf8(rel.id) == Attr(hover, At::r_id))
            found = NvPropsUtf8(rel.target) == "https://example.org/";
    EXPECT_TRUE(found) << Attr(hover, At::r_id);
}

// Four shapes are loaded in turn: a title placeholder with a linked movie, a plain shape with
// linked audio, a placeholder with every p:ph attribute set, and one with unknown values. The
// first is exported twice, before and after a change to the model.
TEST(NonVisualProps, PlaceholdersUserDrawnAndLinkedMedia)
{
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);
    OOXML::COOXMLPart* slide = part.GetPackagePart();
    // Nothing but the extension of this target tells Flash from another movie, and it is in
    // capitals, so the kind expected below needs a match that ignores case.
    const std::string flash = NvPropsUtf8(slide->AddExternalRelationship(
        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/video", u"media/Intro.SWF"));
    const std::string song = NvPropsUtf8(slide->AddExternalRelationship(
        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
        u"file:///home/u/my%20song.mp3"));

    // A placeholder with only its type, the user-drawn flag and a linked movie
    // on top of a click link whose tooltip stays.
    Loaded ph = NvPropsLoad(deck,
                            "<p:nvPr userDrawn=\"1\"><p:ph type=\"title\"/><a:videoFile r:link=\"" + flash +
                                "\"/><p:custDataLst/></p:nvPr>",
                            "", true);
    ASSERT_NE(ph.shape, nullptr);
    CZorPlaceholder* placeholder = AsPlaceholder(ph.form.Get());
    ASSERT_NE(placeholder, nullptr);
    // The link is set before the import, so the movie's action must be put into the existing link;
    // replacing the link would lose the tooltip "Play".
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetTooltip(u"Play");
    ph.shape->SetHyperlink(std::move(link));
    // The last two arguments name the receiver: a shape or a placeholder, with null for the other.
    CZOR_ApplicationNonVisualDrawingProps importer(NvSpPr(ph)->GetFirstChild(El::p_nvPr), &part, nullptr,
                                                   placeholder);
    EXPECT_EQ(importer.ImportProperties(), 1);
    EXPECT_EQ(placeholder->GetType(), kPhTitle);
    // Attributes missing from p:ph read as 0. In the record orient 0 is "horz" and 1 is "vert"; sz
    // 1 is "half" and 2 is "quarter".
    EXPECT_EQ(placeholder->GetRecord().orient, 0);
    EXPECT_EQ(placeholder->GetRecord().sz, 0);
    EXPECT_EQ(placeholder->GetIndex(), 0u);
    EXPECT_EQ(ph.shape->IsUserDrawn(), 1);
    const HyperlinkInfo* media = ph.shape->GetHyperlink();
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(NvPropsUtf8(media->GetTooltip()), "Play");
    const auto* movie = dynamic_cast<const CZorHyperlinkVideoFileAction*>(media->GetAction());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->mediaKind, kHyperlinkMediaFlash);
    EXPECT_EQ(NvPropsUtf8(movie->path), "media/Intro.SWF");

    // Written back: p:ph as read, userDrawn, the movie linked,
    // the custom data list as read (empty).
    OOXML::CSDObject* nvPr = NvSpPr(ph)->GetFirstChild(El::p_nvPr);
    // The element that was read is dropped first, so whatever the export writes as read must be
    // held by the model. The old pointer is replaced at once by the new, empty element.
    NvSpPr(ph)->RemoveChild(nvPr);
    nvPr = NvSpPr(ph)->SetChild(El::p_nvPr);
    ExportApplicationNonVisualDrawingProps(*ph.shape, nvPr, &part);
    EXPECT_EQ(Attr(nvPr, At::userDrawn), "1");
    const OOXML::CSDObject* written = nvPr->GetFirstChild(El::p_ph);
    ASSERT_NE(written, nullptr);
    // p:ph as read: defaults the file did not name stay unnamed (written out,
    // they make other programs match the placeholder otherwise).
    EXPECT_EQ(Attr(written, At::type), "title");
    // The model holds 0 for orient, sz and idx, just as if the file had named the defaults, so the
    // values alone cannot tell the export what to leave out.
    for (DWORD a : {At::orient, At::sz, At::idx, At::hasCustomPrompt})
        EXPECT_FALSE(written->HasAttribute(a));
    const OOXML::CSDObject* customData = nvPr->GetFirstChild(El::p_custDataLst);
    ASSERT_NE(customData, nullptr);
    EXPECT_EQ(customData->GetChildCount(), 0);
    const OOXML::CSDObject* video = nvPr->GetFirstChild(El::a_videoFile);
    ASSERT_NE(video, nullptr);
    OOXML::COOXMLRelationship rel;
    // The written r:link must lead to a relationship of the slide, with the target's spelling
    // unchanged.
    ASSERT_TRUE(slide->GetRelationshipByID(video->GetString(At::r_link).GetString(), &rel));
    EXPECT_EQ(NvPropsUtf8(rel.target), "media/Intro.SWF");
    // A value the model changed is written, a default the file named stays.
    placeholder->SetSize(1);
    // Orient is still 0, so this flag alone is what gets "horz" written. Or-ing it in keeps the
    // flags already set by the import. The size needs no flag from the test: 1 differs from the
    // default and comes out as "half".
    placeholder->SetNamedAttributes(placeholder->GetNamedAttributes() | kPhNamesOrient);
    NvSpPr(ph)->RemoveChild(nvPr);
    OOXML::CSDObject* again = NvSpPr(ph)->SetChild(El::p_nvPr);
    ExportApplicationNonVisualDrawingProps(*ph.shape, again, &part);
    const OOXML::CSDObject* changed = again->GetFirstChild(El::p_ph);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(Attr(changed, At::sz), "half");
    EXPECT_EQ(Attr(changed, At::orient), "horz");
    // The index was neither changed nor flagged, so it stays out of the second export as well.
    EXPECT_FALSE(changed->HasAttribute(At::idx));

    // A shape with a linked audio file (a "file:" URI) and an index that
    // needs all 32 bits; a p:ph under a shape that is no placeholder fails.
    Loaded audio = NvPropsLoad(deck, "<p:nvPr><p:ph idx=\"4294967295\"/><a:audioFile r:link=\"" + song +
                                         "\"/></p:nvPr>");
    ASSERT_NE(audio.shape, nullptr);
    // A second slide part over the same package part: relationship ids still resolve, but the
    // failed load status lands here and not on part, which later imports use.
    CSlidePart fresh;
    fresh.SetPackagePart(slide);
    CZOR_ApplicationNonVisualDrawingProps plain(NvSpPr(audio)->GetFirstChild(El::p_nvPr), &fresh, audio.shape,
                                                nullptr);
    // The failure does not end the import: the audio link in the same p:nvPr is still read, as the
    // checks below show.
    EXPECT_EQ(plain.ImportProperties(), 0);
    EXPECT_EQ(fresh.GetLoadStatus(), PartLoadPartFailed);
    EXPECT_EQ(audio.shape->IsUserDrawn(), 0);
    const auto* sound =
        dynamic_cast<const CZorHyperlinkAudioFileAction*>(audio.shape->GetHyperlink()->GetAction());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(NvPropsUtf8(sound->path), "/home/u/my song.mp3");
    // The medium stays outside the package, reached through an external relationship.
    EXPECT_EQ(sound->stored, 0);

    Loaded big = NvPropsLoad(deck,
                             "<p:nvPr><p:ph type=\"body\" idx=\"4294967295\" sz=\"quarter\" orient=\"vert\" "
                             "hasCustomPrompt=\"1\"/></p:nvPr>",
                             "", true);
    CZorPlaceholder* bigPh = AsPlaceholder(big.form.Get());
    ASSERT_NE(bigPh, nullptr);
    CZOR_ApplicationNonVisualDrawingProps bigImporter(NvSpPr(big)->GetFirstChild(El::p_nvPr), &part, nullptr,
                                                      bigPh);
    EXPECT_EQ(bigImporter.ImportProperties(), 1);
    // 4294967295 is 2^32 - 1, the largest unsigned 32-bit value; a signed 32-bit parse could not
    // hold it.
    EXPECT_EQ(bigPh->GetIndex(), 4294967295u);
    EXPECT_EQ(bigPh->GetRecord().sz, 2);
    EXPECT_EQ(bigPh->GetRecord().orient, 1);
    EXPECT_EQ(bigPh->GetRecord().hasCustomPrompt, 1);

    // Values outside the schema's lists read as its defaults.
    Loaded odd = NvPropsLoad(
        deck, "<p:nvPr><p:ph type=\"hologram\" sz=\"huge\" orient=\"diagonal\"/></p:nvPr>", "", true);
    CZorPlaceholder* oddPh = AsPlaceholder(odd.form.Get());
    ASSERT_NE(oddPh, nullptr);
    CZOR_ApplicationNonVisualDrawingProps oddImporter(NvSpPr(odd)->GetFirstChild(El::p_nvPr), &part, nullptr,
                                                      oddPh);
    // The result is left unchecked on purpose of scope: this case is about the values that the
    // placeholder ends up with.
    oddImporter.ImportProperties();
    EXPECT_EQ(oddPh->GetType(), kPhObject);
    EXPECT_EQ(oddPh->GetRecord().sz, 0);
    EXPECT_EQ(oddPh->GetRecord().orient, 0);
}

// Media kept as parts of the package are imported by relationship id, then exported, and the part
// that the written id leads to must hold the same bytes. The last step repeats an import with the
// cache switched off.
TEST(NonVisualProps, StoredMediaGoThroughTheBinaryCacheAndBack)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/media/audio1.wav", "audio/wav", "RIFF chime");
    AddPart(entries, "ppt/media/media1.mp3", "audio/mpeg", "ID3 song");
    // Both relationships have the audio type, so the element in p:nvPr is what separates the two
    // media kinds. Targets are relative to the slide's folder: "../media/audio1.wav" from
    // ppt/slides is ppt/media/audio1.wav. All entries must be added before the deck is built from
    // them.
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId20", "audio", "../media/audio1.wav");
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId21", "audio", "../media/media1.mp3");
    DeckFixture deck(entries);
    // Needs the deck's directory, so it is built after the deck, and it stays in place for every
    // import and export in the test.
    FakeMediaServices media(deck.dir.File(""));
    CSlidePart& part = deck.Reading(1);

    struct Case
    {
        std::string nvPr;
        int mediaKind;
        // Element expected from the export; it also decides below which attribute holds the
        // relationship id.
        DWORD written;
        std::string bytes;
        std::string extension;
    };
    // The second case uses r:link although its file is inside the package, so the attribute's name
    // does not tell whether a medium is stored.
    const Case cases[] = {
        {"<p:nvPr><a:wavAudioFile r:embed=\"rId20\" name=\"Chime\" builtIn=\"1\"/></p:nvPr>",
         kHyperlinkMediaWavAudio, El::a_wavAudioFile, "RIFF chime", ".wav"},
        {"<p:nvPr><a:audioFile r:link=\"rId21\"/></p:nvPr>", kHyperlinkMediaAudioFile, El::a_audioFile,
         "ID3 song", ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nvPr);
        Loaded l = NvPropsLoad(deck, c.nvPr);
        ASSERT_NE(l.shape, nullptr);
        CZOR_ApplicationNonVisualDrawingProps importer(NvSpPr(l)->GetFirstChild(El::p_nvPr), &part, l.shape,
                                                       nullptr);
        EXPECT_EQ(importer.ImportProperties(), 1);
        ASSERT_NE(l.shape->GetHyperlink(), nullptr);
        const auto* action =
            dynamic_cast<const IZorHyperlinkMediaAction*>(l.shape->GetHyperlink()->GetAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetMediaKind(), c.mediaKind);

        OOXML::CSDObject* nvPr = NvSpPr(l)->GetFirstChild(El::p_nvPr);
        NvSpPr(l)->RemoveChild(nvPr);
        nvPr = NvSpPr(l)->SetChild(El::p_nvPr);
        ExportApplicationNonVisualDrawingProps(*l.shape, nvPr, &part);
        const OOXML::CSDObject* element = nvPr->GetFirstChild(c.written);
        ASSERT_NE(element, nullptr);
        const CQelStringW id = element->GetString(c.written == El::a_wavAudioFile ? At::r_embed : At::r_link);
        // Only content and extension are compared, so the export is free to give the part another
        // name.
        OOXML::COOXMLPart* file = part.GetPackagePart()->GetPartByID(id.GetString());
        ASSERT_NE(file, nullptr);
        std::string bytes;
        ASSERT_TRUE(SUCCEEDED(file->ReadData(bytes)));
        EXPECT_EQ(bytes, c.bytes);
        const std::string name = file->GetNameUtf8();
        // Takes the last four characters, so each extension in the table must be a dot and three
        // letters.
        EXPECT_EQ(name.substr(name.size() - 4), c.extension);
        if (c.written == El::a_wavAudioFile) {
            EXPECT_EQ(Attr(element, At::name), "Chime");
            EXPECT_EQ(Attr(element, At::builtIn), "1");
        }
    }

    // Without the binary cache a stored medium is not read; the shape keeps
    // its hyperlink as it was.
    media.cache = false;
    // The same markup imported with an action in the loop above; only the cache setting differs.
    Loaded l = NvPropsLoad(deck, "<p:nvPr><a:audioFile r:link=\"rId21\"/></p:nvPr>");
    CZOR_ApplicationNonVisualDrawingProps importer(NvSpPr(l)->GetFirstChild(El::p_nvPr), &part, l.shape,
                                                   nullptr);
    // A medium left unread does not count as a failure. The link is null afterwards because this
    // shape had none before.
    EXPECT_EQ(importer.ImportProperties(), 1);
    EXPECT_EQ(l.shape->GetHyperlink(), nullptr);
}
