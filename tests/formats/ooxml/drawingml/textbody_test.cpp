// DrawingML text bodies come in as document-side text records and are
// written back as they were read: body properties with the text warp, list
// styles of ten levels, paragraph and run properties, runs, line breaks,
// fields and run hyperlinks; the cases where the records keep less, or
// more, than the file.
#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

const char* const kSlide1 = "/ppt/slides/slide1.xml";

// Reads a txBody placed in slide 1 and writes it into a new txBody.
struct RoundTrip
{
    explicit RoundTrip(const std::string& xml) : part(deck.Reading(1))
    {
        ElementPtr parsed = Parse(El::p_txBody, xml);
        source = deck.Root(kSlide1)->AppendChild(std::move(parsed));
        if (!source) return;
        read = CZORD_TextBody(source, &part, body).ImportBody();
        written = Make(El::p_txBody);
        DrawingTextExportContext context;
        context.part = &part;
        CZORD_TextBody_Export(written.get(), body, context).Export();
    }

    DeckFixture deck;
    CSlidePart& part;
    OOXML::CSDObject* source = nullptr;
    DocTextBody body;
    int read = 0;
    ElementPtr written;
};

// The proofing keys are always stored: a run property element written back
// carries them.
const std::string kProof = "dirty=\"0\" err=\"0\" smtClean=\"1\" smtId=\"0\"";

std::string TextBodyLevel(const char* name, int n)
{
    return std::string("<a:") + name + " marL=\"" + std::to_string(n * 457200) +
           "\" indent=\"-228600\" algn=\"" + (n % 2 ? "l" : "just") + "\"><a:spcBef><a:spcPts val=\"" +
           std::to_string(n * 100) + "\"/></a:spcBef>" + "<a:buFont typeface=\"Arial\"/><a:buChar char=\"" +
           (n % 2 ? "&#8226;" : "-") + "\"/>" + "<a:defRPr sz=\"" + std::to_string(1000 + n * 200) +
           "\" kern=\"1200\" " + kProof +
           "><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\" "
           "pitchFamily=\"0\" "
           "charset=\"1\"/></a:defRPr></a:" +
           name + ">";
}

std::string TenLevels()
{
    std::string xml = TextBodyLevel("defPPr", 0);
    for (int n = 1; n <= 9; ++n)
        xml += TextBodyLevel(("lvl" + std::to_string(n) + "pPr").c_str(), n);
    return xml;
}

} // namespace

// A text body as a file holds it comes back element for element: body
// properties with the text warp and autofit, a list style of ten levels,
// paragraph properties with spacing, bullets and tabs, runs with their
// character properties and hyperlink, a line break, a field and the end
// mark, in document order.
TEST(TextBody, EveryElementIsWrittenBackAsRead)
{
    const std::string xml =
        "<p:txBody><a:bodyPr rot=\"-5400000\" vertOverflow=\"clip\" vert=\"eaVert\" wrap=\"square\" "
        "lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" numCol=\"2\" spcCol=\"457200\" "
        "anchor=\"ctr\" upright=\"1\"><a:prstTxWarp prst=\"textArchUp\"><a:avLst><a:gd name=\"adj\" "
        "fmla=\"val 10800000\"/></a:avLst></a:prstTxWarp><a:normAutofit fontScale=\"92500\" "
        "lnSpcReduction=\"10000\"/><a:flatTx z=\"-12700\"/></a:bodyPr><a:lstStyle>" +
        TenLevels() +
        "</a:lstStyle><a:p><a:pPr marL=\"342900\" lvl=\"1\" indent=\"-342900\" algn=\"justLow\" "
        "fontAlgn=\"base\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"600\"/>"
        "</a:spcBef><a:spcAft><a:spcPct val=\"0\"/></a:spcAft><a:buClr><a:srgbClr val=\"C00000\"/></a:buClr>"
        "<a:buSzPts val=\"1400\"/><a:buAutoNum type=\"romanUcPeriod\" startAt=\"3\"/><a:tabLst><a:tab "
        "pos=\"914400\" algn=\"dec\"/><a:tab pos=\"1828800\" algn=\"r\"/></a:tabLst></a:pPr>"
        "<a:r><a:rPr lang=\"en-GB\" altLang=\"ja-JP\" sz=\"1800\" b=\"1\" u=\"dbl\" cap=\"small\" "
        "spc=\"-50\" "
        "baseline=\"-25000\" " +
        kProof +
        "><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln><a:solidFill>"
        "<a:srgbClr val=\"1F4E79\"/></a:solidFill><a:highlight><a:srgbClr val=\"FFFF00\"/></a:highlight>"
        "<a:latin typeface=\"Georgia\" pitchFamily=\"0\" charset=\"1\"/><a:ea typeface=\"+mn-ea\" "
        "pitchFamily=\"0\" charset=\"1\"/><a:hlinkClick "
        "action=\"ppaction://hlinkshowjump?jump=nextslide\" history=\"1\" highlightClick=\"0\" "
        "endSnd=\"0\"/></a:rPr><a:t>Hello, </a:t></a:r>"
        "<a:br><a:rPr lang=\"en-GB\" " +
        kProof +
        "/></a:br><a:fld id=\"{9A3B7C1E-0F2D-4E5A-8B6C-7D8E9F0A1B2C}\" type=\"slidenum\"><a:rPr "
        "lang=\"en-GB\" " +
        kProof + "/><a:pPr algn=\"r\"/><a:t>7</a:t></a:fld><a:r><a:rPr lang=\"en-GB\" " + kProof +
        "><a:hlinkMouseOver action=\"ppaction://hlinkshowjump?jump=lastslide\" history=\"1\" "
        "highlightClick=\"0\" endSnd=\"0\"/></a:rPr><a:t/></a:r>"
        "<a:endParaRPr lang=\"en-GB\" sz=\"1800\" " +
        kProof + "/></a:p><a:p/></p:txBody>";
    RoundTrip trip(xml);
    ASSERT_NE(trip.source, nullptr);
    EXPECT_EQ(trip.read, 1);
    EXPECT_EQ(trip.part.GetLoadStatus(), PartLoadClean);
    EXPECT_TRUE(SameXml(Xml(trip.written.get()), Xml(trip.source)));

    // What the records hold.
    const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(trip.body.GetBodyProperties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(ParamGetInt(properties->GetAttributes(), DocBodyKey::Rot), -90);
    EXPECT_EQ(ParamGetInt(properties->GetAttributes(), DocBodyKey::Vert), 4);
    ASSERT_NE(properties->GetTextWarp().Get(), nullptr);
    ASSERT_NE(properties->GetAutofit().Get(), nullptr);
    EXPECT_EQ(properties->GetAutofit()->kind, 1);
    ASSERT_EQ(trip.body.GetParagraphs().size(), 2u);
    const DocTextParagraph& first = *trip.body.GetParagraphs()[0];
    ASSERT_EQ(first.GetRuns().size(), 4u);
    const int kinds[] = {0, 1, 2, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(first.GetRuns()[i]->GetKind(), kinds[i]) << i;
    const auto& field = static_cast<const CZorDocTextField&>(*first.GetRuns()[2]);
    EXPECT_EQ(field.type, ZorDocFieldSlideNumber);
    ASSERT_NE(first.GetProperties()->GetBullet().Get(), nullptr);
    EXPECT_EQ(first.GetProperties()->GetBullet()->numbering->scheme, 15);
    const DocTextParagraph& empty = *trip.body.GetParagraphs()[1];
    EXPECT_EQ(empty.GetProperties().Get(), nullptr);
    EXPECT_TRUE(empty.GetRuns().empty());
    EXPECT_EQ(empty.GetEndProperties().Get(), nullptr);
}

// The registered readers and writers of the part readers: a list style of
// ten levels (a:defPPr and a:lvl1pPr to a:lvl9pPr) read from any list-style
// element and written as the child the parent calls for.
TEST(TextBody, ListStylesOfTenLevelsThroughTheRegisteredReaderAndWriter)
{
    RegisterTextElementReaders();
    RegisterTextElementWriters();
    const auto& reader = GetPartElementReaders().textListStyle;
    const auto& writer = GetPartElementWriters().textListStyle;
    ASSERT_TRUE(reader && writer);
    DeckFixture deck;
    CSlidePart& part = deck.Reading(1);

    ElementPtr source = Parse(El::p_notesStyle, "<p:notesStyle>" + TenLevels() + "</p:notesStyle>");
    ASSERT_TRUE(source);
    const std::unique_ptr<IZorTextStyles> style = reader(source.get(), part);
    ASSERT_NE(style, nullptr);
    EXPECT_FALSE(style->IsEmpty());
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    // Into a notes master: its p:notesStyle.
    ElementPtr master = Make(El::p_notesMaster);
    EXPECT_EQ(writer(master.get(), part, *style), 1);
    const OOXML::CSDObject* written = master->GetFirstChild(El::p_notesStyle);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(SameXml(Xml(written), Xml(source.get())));
    // Into a list-style element: its own levels.
    ElementPtr defaults = Make(El::p_defaultTextStyle);
    EXPECT_EQ(writer(defaults.get(), part, *style), 1);
    EXPECT_EQ(ChildNames(defaults.get()), ChildNames(source.get()));

    // A style with only lvl3pPr holds level 3 alone and writes only it.
    ElementPtr one = Parse(El::a_lstStyle, "<a:lstStyle><a:lvl3pPr algn=\"ctr\"/></a:lstStyle>");
    const std::unique_ptr<IZorTextStyles> third = reader(one.get(), part);
    ElementPtr again = Make(El::a_lstStyle);
    EXPECT_EQ(writer(again.get(), part, *third), 1);
    EXPECT_TRUE(SameXml(Xml(again.get()), Xml(one.get())));
}

// Where the records keep less or more than the file: each input body with
// the body written back. What a file says comes back at its own precision;
// what it does not say is not added, values a writer must give are.
TEST(TextBody, RecordsKeepWhatTheFileSaysAndNormaliseTheRest)
{
    // Short, non-ASCII and long languages, and more attributes on one run
    // than a run usually holds.
    const std::string kManyAttributes =
        "<a:bodyPr/><a:p><a:pPr/><a:r><a:rPr altLang=\"ko-KR\"/><a:t>x</a:t></a:r>"
        "<a:r><a:rPr lang=\"\xED\x95\x9C-KR\" altLang=\"" +
        std::string(70, 'q') +
        "\"/><a:t>y</a:t></a:r>"
        "<a:r><a:rPr kumimoji=\"1\" lang=\"en-US\" altLang=\"ja-JP\" sz=\"1800\" b=\"1\" i=\"1\" "
        "u=\"sng\" strike=\"sngStrike\" kern=\"1200\" cap=\"all\" spc=\"-50\" normalizeH=\"1\" "
        "baseline=\"30000\" "
        "noProof=\"1\" dirty=\"0\" err=\"1\" smtClean=\"0\" smtId=\"7\"/><a:t>z</a:t></a:r></a:p>";
    const struct
    {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"rotation at the file's precision", "<a:bodyPr rot=\"90000\" upright=\"0\"/>",
         "<a:bodyPr rot=\"90000\" upright=\"0\"/>"},
        {"column counts outside 1 to 16 dropped", "<a:bodyPr numCol=\"17\" upright=\"0\"/>",
         "<a:bodyPr upright=\"0\"/>"},
        {"no columns", "<a:bodyPr numCol=\"0\"/>", "<a:bodyPr/>"},
        {"sixteen columns kept, upright written only when read", "<a:bodyPr numCol=\"16\"/>",
         "<a:bodyPr numCol=\"16\"/>"},
        {"shrink on overflow with the standard's values, the 3-D settings as read",
         "<a:bodyPr><a:normAutofit/><a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig "
         "rig=\"threePt\" dir=\"t\"/></a:scene3d><a:sp3d/></a:bodyPr>",
         "<a:bodyPr><a:normAutofit fontScale=\"100000\" lnSpcReduction=\"0\"/><a:scene3d><a:camera "
         "prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" "
         "dir=\"t\"/></a:scene3d><a:sp3d/></a:bodyPr>"},
        {"no body properties: empty ones", "", "<a:bodyPr/>"},
        {"an end mark alone gives level-0 properties", "<a:bodyPr/><a:p><a:endParaRPr lang=\"de-DE\"/></a:p>",
         "<a:bodyPr/><a:p><a:pPr lvl=\"0\"/><a:endParaRPr lang=\"de-DE\"/></a:p>"},
        {"a later bullet changes the kind, the numbering stays unwritten",
         "<a:bodyPr/><a:p><a:pPr><a:buAutoNum type=\"arabicPeriod\"/><a:buChar char=\"o\"/><a:buNone/>"
         "</a:pPr></a:p>",
         "<a:bodyPr/><a:p><a:pPr><a:buChar char=\"o\"/></a:pPr></a:p>"},
        {"spacing without value, bullet font without face; bullets following the text kept",
         "<a:bodyPr/><a:p><a:pPr><a:lnSpc/><a:buClrTx/><a:buSzTx/><a:buFont/></a:pPr></a:p>",
         "<a:bodyPr/><a:p><a:pPr><a:lnSpc><a:spcPct "
         "val=\"0\"/></a:lnSpc><a:buClrTx/><a:buSzTx/></a:pPr></a:p>"},
        {"a tab without alignment dropped",
         "<a:bodyPr/><a:p><a:pPr><a:tabLst><a:tab pos=\"100\"/><a:tab pos=\"200\" algn=\"ctr\"/></a:tabLst>"
         "</a:pPr></a:p>",
         "<a:bodyPr/><a:p><a:pPr><a:tabLst><a:tab pos=\"200\" algn=\"ctr\"/></a:tabLst>"
         "</a:pPr></a:p>"},
        {"no proofing state added, a face without typeface takes the default, no fill kept",
         "<a:bodyPr/><a:p><a:pPr/><a:r><a:rPr><a:noFill/><a:ea/></a:rPr><a:t>x</a:t></a:r></a:p>",
         "<a:bodyPr/><a:p><a:pPr/><a:r><a:rPr><a:noFill/><a:ea "
         "typeface=\"+mn-ea\"/></a:rPr><a:t>x</a:t></a:r>"
         "</a:p>"},
        {"languages of every length and script, and many attributes on one run, come back as read",
         kManyAttributes, kManyAttributes},
        {"an outer shadow turns embossing off",
         "<a:bodyPr/><a:p><a:pPr/><a:r><a:rPr zp:embossed=\"1\" " + kProof +
             "><a:effectLst><a:outerShdw blurRad=\"38100\" dist=\"38100\" dir=\"2700000\"><a:srgbClr "
             "val=\"000000\"/></a:outerShdw></a:effectLst></a:rPr><a:t>x</a:t></a:r></a:p>",
         "<a:bodyPr/><a:p><a:pPr/><a:r><a:rPr " + kProof +
             " zp:embossed=\"0\"><a:effectLst><a:outerShdw blurRad=\"38100\" dist=\"38100\" dir=\"2700000\" "
             "sx=\"100000\" sy=\"100000\" kx=\"0\" ky=\"0\" algn=\"b\" rotWithShape=\"1\">"
             "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst></a:rPr><a:t>x</a:t></a:r></a:p>"},
        {"a field type the program does not know keeps its name; a field without type stays so",
         "<a:bodyPr/><a:p><a:pPr/><a:fld id=\"{00000000-0000-0000-0000-000000000001}\" type=\"datetime\">"
         "<a:t>today</a:t></a:fld><a:fld id=\"{00000000-0000-0000-0000-000000000002}\"/></a:p>",
         "<a:bodyPr/><a:p><a:pPr/><a:fld id=\"{00000000-0000-0000-0000-000000000001}\" "
         "type=\"datetime\"><a:t>today</a:t></a:fld><a:fld id=\"{00000000-0000-0000-0000-000000000002}\">"
         "<a:t/></a:fld></a:p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoundTrip trip("<p:txBody>" + c.in + "</p:txBody>");
        ASSERT_NE(trip.source, nullptr);
        ElementPtr expected = Parse(El::p_txBody, "<p:txBody>" + c.out + "</p:txBody>");
        ASSERT_TRUE(expected);
        // The written body declares only the namespaces it uses.
        ElementPtr written = Parse(El::p_txBody, Xml(trip.written.get()).substr(0));
        EXPECT_TRUE(SameXml(Xml(written.get()), Xml(expected.get())));
    }
}

// Field ids: a braced GUID text is kept (written upper case), any other text
// gives a fresh GUID; twenty-five tab stops are all kept in order.
TEST(TextBody, FieldIdsAndLongTabLists)
{
    std::string tabs;
    for (int i = 1; i <= 25; ++i)
        tabs += "<a:tab pos=\"" + std::to_string(i * 1000) + "\" algn=\"l\"/>";
    RoundTrip trip(
        "<p:txBody><a:bodyPr/><a:p><a:pPr><a:tabLst>" + tabs +
        "</a:tabLst></a:pPr><a:fld id=\"{9a3b7c1e-0f2d-4e5a-8b6c-7d8e9f0a1b2c}\" type=\"datetime3\"/>"
        "<a:fld id=\"x\" type=\"slidenum\"/></a:p></p:txBody>");
    ASSERT_NE(trip.source, nullptr);
    const OOXML::CSDObject* p = trip.written->GetFirstChild(El::a_p);
    ASSERT_NE(p, nullptr);
    OOXML::CSDObjectList fields;
    p->GetChildren(El::a_fld, fields);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(Attr(fields[0], At::id), "{9A3B7C1E-0F2D-4E5A-8B6C-7D8E9F0A1B2C}");
    EXPECT_EQ(Attr(fields[0], At::type), "datetime3");
    EXPECT_EQ(Attr(fields[1], At::id).size(), 38u);
    EXPECT_NE(Attr(fields[1], At::id), Attr(fields[0], At::id));
    OOXML::CSDObjectList written;
    p->GetFirstChild(El::a_pPr)->GetFirstChild(El::a_tabLst)->GetChildren(El::a_tab, written);
    ASSERT_EQ(written.size(), 25u);
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(Attr(written[i], At::pos), std::to_string((i + 1) * 1000));
}
