// Text-body transfers: a document-side body applied to a text object (body
// settings, tab stops, one model paragraph per paragraph) and exported back,
// with the paragraph conversions standing in for the registered ones.
#include "text/model/doctexttransfer.h"

#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Qel::Memory::SharePtr;

// Paragraph conversions of plain text: regular runs in, one regular run out.
class PlainConverter final : public IZorDocTextConverter
{
public:
    // Keeps what the export hands over, so the round-trip test can check that the text's own face
    // key and the autofit's font scale arrive here.
    void SetExportContext(const FaceTableKey& k, int scale) override
    {
        key = k;
        fontScale = scale;
    }
    // Appends the text of each regular run at the end of the paragraph at index and skips other
    // kinds of run. The index and the reduction are logged for the tests to compare.
    void FillParagraph(CZorTextObject& text, int index, const DocTextParagraph& source,
                       int reduction) override
    {
        filled.push_back(index);
        reductions.push_back(reduction);
        for (const auto& run : source.GetRuns()) {
            if (run->GetKind() != IZorDocTextRun::kRegular) continue;
            const CQelStringW& units = static_cast<const CZorDocRegularTextRun&>(*run).GetText();
            // The end is worked out anew for each run because the length grows with the one
            // before. Start plus length is the place just before the paragraph's end mark, so text
            // put there stays in this paragraph.
            CZorTextParagraph* paragraph = text.GetDocument()->ParagraphAt(index);
            const int at = int(paragraph->GetStart() + paragraph->GetLength());
            text.GetString()->InsertText(at, units.GetString(), units.GetLength(), CZorTextFont(),
                                         CZorTextBrush(), 0);
            // Inserting changes the string alone. The document has to be told the new length, or
            // the next run would land before this one and the paragraph would be read back too
            // short.
            text.GetDocument()->AdjustLength(index, units.GetLength());
        }
    }
    // Sets one fixed value, which the test looks for to see that the body settings came from the
    // converter.
    void DocumentToBody(const CZorTextObject&, CZorDocTextBodyProperties& out) override { out.SetAnchor(1); }
    // Reads exactly the paragraph's length from its start, which leaves out the end mark. The
    // exported run therefore equals the source run.
    void ParagraphToDoc(CZorTextObject& text, int index, DocTextParagraph& out) override
    {
        const CZorTextParagraph* paragraph = text.GetDocument()->ParagraphAt(index);
        CQelStringW units;
        text.GetString()->GetText(int(paragraph->GetLength()), units, int(paragraph->GetStart()), true);
        out.AppendRun(std::make_unique<CZorDocRegularTextRun>(units));
    }

    FaceTableKey key;
    int fontScale = 0;
    std::vector<int> filled;
    std::vector<int> reductions;
};

SharePtr<DocTextParagraph> Paragraph(const char16_t* text)
{
    auto paragraph = std::make_unique<DocTextParagraph>();
    paragraph->AppendRun(std::make_unique<CZorDocRegularTextRun>(CQelStringW(text)));
    return SharePtr<DocTextParagraph>::Adopt(std::move(paragraph));
}

class DocTextTransfer : public ::testing::Test
{
protected:
    // The converter is registered as a plain pointer to a member of the fixture, so TearDown has
    // to unregister it before the fixture is destroyed.
    void SetUp() override { SetDocTextConverter(&converter); }
    void TearDown() override { SetDocTextConverter(nullptr); }
    PlainConverter converter;
};

TEST_F(DocTextTransfer, BodiesBecomeTextAndBack)
{
    CZorDocTextBodyProperties body;
    auto fit = std::make_unique<TextAutofit>();
    fit->kind = 1;
    // The two values take different routes. 90000 returns at export as the font scale 9000, a
    // tenth of it, while 10000 reaches FillParagraph as the reduction and ends up as the
    // paragraph's tag.
    fit->values = SharePtr<TextAutofitValues>::Adopt(
        std::make_unique<TextAutofitValues>(TextAutofitValues{90000, 10000}));
    body.SetAutofit(std::move(fit));
    const DocParagraphList paragraphs = {Paragraph(u"One"), Paragraph(u"Two"), Paragraph(u"Three")};

    FaceTableKey key;
    // A recognisable value that has to travel through the text object to the converter's export
    // context.
    key.values[0] = 5;
    auto text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, key);
    // A null text object and an empty paragraph list are both refused with false.
    EXPECT_FALSE(ApplyDocTextBody(&body, paragraphs, nullptr));
    EXPECT_FALSE(ApplyDocParagraphs(text.get(), {}));
    ASSERT_TRUE(ApplyDocTextBody(&body, paragraphs, text.get()));
    EXPECT_EQ(text->GetDocument()->ParagraphCount(), 3); // the existing one filled, two added
    EXPECT_EQ(converter.filled, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(converter.reductions, (std::vector<int>{10000, 10000, 10000}));
    EXPECT_EQ(text->GetDocument()->ParagraphAt(2)->tag, 10000);
    EXPECT_EQ(std::u16string(text->GetPlainText().GetString()), u"One\nTwo\nThree");

    SharePtr<CZorDocTextBodyProperties> exported;
    DocParagraphList back;
    ExportDocTextBody(text.get(), exported, back);
    ASSERT_NE(exported.Get(), nullptr);
    EXPECT_EQ(ParamGetInt(exported->GetAttributes(), DocBodyKey::Anchor), 1);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back[i]->GetRuns()[0]->IsEqual(*paragraphs[i]->GetRuns()[0]), 1);
    EXPECT_EQ(converter.key.values[0], 5u);
    EXPECT_EQ(converter.fontScale, 9000);
}

TEST_F(DocTextTransfer, TabStopsOfTheFirstParagraph)
{
    auto properties = std::make_unique<DocTextParagraphProperties>();
    TabStopList stops;
    // Positions go in at 914400 to the inch and come out divided by 91440, so 914400 gives 10 and
    // 457200 gives 5. The order stays as given, not sorted by position, and the kinds 1 and 3
    // become 3 and 5.
    stops.push_back({914400, 1}); // one inch, centred
    stops.push_back({457200, 3});
    // With the two above this makes 25 stops, more than the 20 that the document keeps.
    for (int i = 0; i < 23; ++i)
        stops.push_back({0, 0});
    properties->SetTabStops(stops);
    auto paragraph = std::make_unique<DocTextParagraph>();
    paragraph->SetProperties(std::move(properties));
    auto text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, FaceTableKey());
    // The paragraph has properties but no runs, and that is enough for the tab stops to be
    // applied.
    ASSERT_TRUE(ApplyDocParagraphs(text.get(), {SharePtr<DocTextParagraph>::Adopt(std::move(paragraph))}));
    const CZorTextDocument& document = *text->GetDocument();
    EXPECT_EQ(document.GetTabCount(), 20);
    EXPECT_EQ(document.TabStops()[0].position, 10);
    EXPECT_EQ(document.TabStops()[0].kind, 3);
    EXPECT_EQ(document.TabStops()[1].position, 5);
    EXPECT_EQ(document.TabStops()[1].kind, 5);
}

} // namespace
