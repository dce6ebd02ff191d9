// DrawingML text bodies read by the OOXML layer become the text of a text
// object and are written back from it: what the text model keeps of
// paragraph, run and body properties comes back as the file had it, and the
// body's list style of ten levels goes through the text model's level
// conversions unchanged.
#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"
#include "text/layout/axisformater.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"

#include <functional>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

using Qel::Memory::SharePtr;

class TextObjectTrip : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDocTextConversions(); }
    void TearDown() override
    {
        SetDocTextConverter(nullptr);
        SetListLevelConverter(nullptr);
    }

    // The txBody read, made the text of a text object (the list style's
    // levels converted into the text model and back), written again.
    std::string Trip(const std::string& xml)
    {
        part = &deck.Reading(1);
        ElementPtr parsed = Parse(El::p_txBody, xml);
        OOXML::CSDObject* source = deck.Root("/ppt/slides/slide1.xml")->AppendChild(std::move(parsed));
        if (!source) return "<unparsed>";
        DocTextBody read;
        EXPECT_EQ(CZORD_TextBody(source, part, read).ImportBody(), 1);
        want = Xml(source);

        text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, FaceTableKey());
        EXPECT_TRUE(ApplyDocTextBody(dynamic_cast<const CZorDocTextBodyProperties*>(read.GetBodyProperties()),
                                     read.GetParagraphs(), text.get()));
        if (between) between(*text);
        SharePtr<CZorDocTextBodyProperties> properties;
        DocParagraphList paragraphs;
        ExportDocTextBody(text.get(), properties, paragraphs);
        DocTextBody back;
        back.SetBodyProperties(properties->Clone());
        for (const SharePtr<DocTextParagraph>& paragraph : paragraphs)
            back.AddParagraph(paragraph);
        if (auto* styles = dynamic_cast<CZorTextListStyles*>(read.GetListStyle()))
            back.SetListStyle(
                std::make_unique<CZorTextListStyles>(LevelsThroughTheModel(styles->GetStyle())));

        ElementPtr written = Make(El::p_txBody);
        DrawingTextExportContext context;
        context.part = part;
        CZORD_TextBody_Export(written.get(), back, context).Export();
        return Xml(written.get());
    }

    // Each level into a text-model paragraph and back, its default run
    // properties from the paragraph's mark.
    std::unique_ptr<CZorDocTextListStyle> LevelsThroughTheModel(const CZorDocTextListStyle& style)
    {
        auto out = std::make_unique<CZorDocTextListStyle>();
        for (int level = 0; level < CZorDocTextListStyle::kLevels; ++level) {
            const DocTextParagraphProperties* record = style.GetLevelProperties(level);
            if (!record) continue;
            CQelParameterSet saved;
            EXPECT_NE(ConvertLevelToParagraphSet(*record, saved, &text->GetFontReference()), 0);
            CZorTextParagraph paragraph;
            EXPECT_NE(paragraph.Load(saved), 0);
            // A list style's levels carry no tab stops of a text.
            const auto plain = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, FaceTableKey());
            std::unique_ptr<DocTextParagraphProperties> back =
                LevelParaDataToDocProperties(paragraph.GetParaData(), plain->GetDocument());
            const CZorTextFormatRef& format = paragraph.Mark().GetRunFormat();
            if (record->GetDefaultRunProperties().Get())
                back->SetDefaultRunProperties(
                    FontBrushToDocRunProperties(format.GetFont(), format.GetBrush()));
            out->SetLevelProperties(level, std::move(back));
        }
        return out;
    }

    DeckFixture deck;
    CSlidePart* part = nullptr;
    std::unique_ptr<CZorTextObject> text;
    std::string want;
    // What happens to the text between its reading and its writing.
    std::function<void(CZorTextObject&)> between;
};

// A list-style level the text model keeps whole: margins, alignment, space
// before, a character or numbered bullet and the level's run defaults.
std::string ObjectTripLevel(const std::string& name, int n)
{
    const std::string bullet = n % 3 == 2 ? "<a:buAutoNum type=\"arabicPeriod\" startAt=\"2\"/>"
                                          : std::string("<a:buFont typeface=\"Arial\"/><a:buChar char=\"") +
                                                (n % 2 ? "&#8226;" : "-") + "\"/>";
    return "<a:" + name + " marL=\"" + std::to_string(n * 457200) + "\" indent=\"-228600\" algn=\"" +
           (n % 2 ? "l" : "just") + "\"><a:spcBef><a:spcPts val=\"" + std::to_string(n * 100) +
           "\"/></a:spcBef>" + bullet + "<a:defRPr sz=\"" + std::to_string(1000 + n * 200) +
           "\" b=\"1\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\" "
           "pitchFamily=\"0\" charset=\"1\"/></a:defRPr></a:" +
           name + ">";
}

// A text body with a list style of ten levels (a:defPPr, a:lvl1pPr to
// a:lvl9pPr) and two paragraphs with what the text model keeps of
// paragraph, run and body properties is written back as it was read.
TEST_F(TextObjectTrip, BodiesComeBackFromTheTextModelAsRead)
{
    std::string levels = ObjectTripLevel("defPPr", 0);
    for (int n = 1; n <= 9; ++n)
        levels += ObjectTripLevel("lvl" + std::to_string(n) + "pPr", n);
    const std::string face = " pitchFamily=\"0\" charset=\"1\"/>";
    const std::string xml =
        "<p:txBody><a:bodyPr rot=\"-5400000\" vert=\"eaVert\" wrap=\"square\" lIns=\"91440\" "
        "tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" anchor=\"ctr\" anchorCtr=\"1\"><a:normAutofit "
        "fontScale=\"92500\" lnSpcReduction=\"0\"/></a:bodyPr><a:lstStyle>" +
        levels +
        "</a:lstStyle>"
        // Paragraph properties with their own run defaults, tab stops and a
        // numbered bullet; runs, a line break and the end mark.
        "<a:p><a:pPr marL=\"342900\" lvl=\"1\" indent=\"-342900\" algn=\"r\"><a:lnSpc><a:spcPct "
        "val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"600\"/></a:spcBef><a:buClr><a:srgbClr "
        "val=\"C00000\"/></a:buClr><a:buSzPct val=\"75000\"/><a:buAutoNum type=\"romanUcPeriod\" "
        "startAt=\"3\"/><a:tabLst><a:tab pos=\"900112\" algn=\"dec\"/></a:tabLst><a:defRPr "
        "sz=\"2000\"/></a:pPr><a:r><a:rPr lang=\"en-GB\" altLang=\"ja-JP\" sz=\"1800\" b=\"1\" i=\"0\" "
        "u=\"sng\" strike=\"sngStrike\" spc=\"-36\" baseline=\"-25000\"><a:solidFill><a:srgbClr "
        "val=\"1F4E79\"/></a:solidFill><a:latin typeface=\"Georgia\"" +
        face + "<a:ea typeface=\"+mn-ea\"" + face +
        "</a:rPr><a:t>Hello, </a:t></a:r><a:br><a:rPr lang=\"en-GB\"/></a:br><a:r><a:rPr "
        "lang=\"en-GB\"/><a:t>world</a:t></a:r><a:endParaRPr lang=\"en-GB\" sz=\"1800\"/></a:p>"
        // The document's tab stops are every paragraph's.
        "<a:p><a:pPr lvl=\"0\"><a:tabLst><a:tab pos=\"900112\" algn=\"dec\"/></a:tabLst></a:pPr><a:r><a:rPr "
        "lang=\"de-DE\" sz=\"2400\" i=\"1\"/><a:t>zwei</a:t></a:r><a:endParaRPr lang=\"de-DE\"/></a:p>"
        "</p:txBody>";
    const std::string got = Trip(xml);
    EXPECT_EQ(part->GetLoadStatus(), PartLoadClean);
    EXPECT_TRUE(SameXml(got, want));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetDocument()->ParagraphCount(), 2);

    // Laid out, a space before given in points becomes a percentage of the
    // first line for the layout; the paragraph is written as it was read.
    between = [](CZorTextObject& laid) {
        const TextStyleContext context(&laid);
        CZorTextParagraph& first = *laid.GetDocument()->ParagraphAt(0);
        ResolveParaData(context, first);
        EXPECT_TRUE(ConvertSpacingToPercent(first, true, 20.0f));
        EXPECT_EQ(ParamGetInt(first.GetParaData().Spacing().Set(), ZorSpacingKey::BeforeInPercent), 1);
    };
    EXPECT_TRUE(SameXml(Trip(xml), want));
}

} // namespace
