// Presentation statistics and the summary before a save: hidden slides,
// notes pages, comments, paragraphs and words of the slides' text, theme
// names, and the title taken from the first slide.
#include "document/operations/presentationstats.h"

#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/shapes/comment.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "shape/form/group.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "text/fonts/fontmanager.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

namespace {

using namespace DocTest;
using Qel::Shape::Form;

// Gives the shape a text; '|' separates paragraphs.
void GiveUnitsText(IZorShape* placeholder, const std::u16string& units)
{
    auto text = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), placeholder, nullptr, 0,
                                       FaceTableKey{});
    // A failed ASSERT leaves only this helper, not the calling test; the shape then simply gets no
    // text.
    ASSERT_NE(text, nullptr);
    int paragraph = 0;
    for (char16_t c : units) {
        // The string ends with a character that closes the last paragraph, so new text goes in
        // just before it. Recomputing the position for each unit keeps the units in order.
        const int at = text->GetString()->Length() - 1;
        if (c == u'|') {
            // The split uses the current paragraph number and then moves on to the next. With
            // "ab|c", a and b go into paragraph 0 and c into paragraph 1.
            text->GetDocument()->SplitParagraph(paragraph++, at, nullptr, false);
        } else {
            text->GetString()->InsertText(at, &c, 1, CZorTextFont(), CZorTextBrush(), 0);
            // The document keeps paragraph lengths apart from the string, so each inserted unit
            // has to be added to its paragraph or the two would disagree.
            text->GetDocument()->AdjustLength(paragraph, 1);
        }
    }
    placeholder->SetContents(std::move(text));
}

// A document whose presentation has one master with one layout.
struct Presentation
{
    Presentation() : document(CreateDocument())
    {
        auto model = std::make_unique<PresentationModel>();
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        model->AddMaster(master);
        // The layout is built on its master and then also added to it, so that the link exists in
        // both directions.
        layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        // The model is handed over here and the local pointer is empty afterwards, which is why
        // AddSlide goes through the document.
        document->SetPresentation(std::move(model));
    }
    SharePtr<CZorSlidePage> AddSlide()
    {
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
        document->GetPresentation()->AddSlide(slide);
        return slide;
    }
    CZorDocumentPtr document;
    SharePtr<CZorSlideMaster> master;
    SharePtr<CZorSlideLayout> layout;
};

// The slides' text is counted in their shapes' text bodies, made from the
// text through the text model's conversions.
class PresentationStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDocTextConversions(); }
    void TearDown() override { UnregisterDocTextConversions(); }
};

TEST_F(PresentationStatisticsTest, CountsOfASmallPresentation)
{
    Presentation p;
    SharePtr<CZorSlidePage> first = p.AddSlide();
    SharePtr<CZorSlidePage> second = p.AddSlide();
    SharePtr<CZorSlidePage> third = p.AddSlide();
    second->ruzu = 0; // hidden
    auto notesMaster = std::make_unique<CZorNotesMaster>(p.master->GetTheme());
    // Two of the three slides get notes, so the count expected below differs from both the slide
    // count and the number of hidden slides.
    first->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.get()));
    third->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.get()));
    first->GetComments().push_back(SharePtr<Comment>::Adopt(std::make_unique<Comment>()));
    GiveUnitsText(Add(*first, Placeholder(kPhTitle, 0)), u"Two words");
    // An empty paragraph and one of a line break only do not count.
    GiveUnitsText(Add(*third, Placeholder(kPhBody, 1)), u"one||\v|three  more\vwords");

    // The document's own operation fills the record.
    PresentationStatistics stats;
    p.document->GetStatistics(stats);
    EXPECT_EQ(stats.document, p.document.get());
    EXPECT_EQ(stats.hiddenSlides, 1);
    EXPECT_EQ(stats.notesPages, 2);
    EXPECT_EQ(stats.comments, 1);
    // One paragraph comes from the title and two from the body, "one" and the last one.
    EXPECT_EQ(stats.paragraphs, 3);
    // 2 + 1 + 3 = 6. The double space makes no empty word, and the line break separates "more"
    // from "words" as a space would.
    EXPECT_EQ(stats.words, 6);
    EXPECT_EQ(stats.mediaShapes, 0);
    // The presentation has one master, so one theme name is expected.
    ASSERT_EQ(stats.themeNames.size(), 1u);
    EXPECT_TRUE(stats.themeNames[0] == p.master->GetTheme()->GetName());
    EXPECT_TRUE(stats.secondList.empty());
    EXPECT_EQ(stats.format[3], 2u);
    // A record that was not filled from a document starts with a word count of zero.
    const PresentationStatistics none;
    EXPECT_EQ(none.words, 0);
}

// The text of the slide's own shapes is counted (the members of a group are
// not); a media link counts wherever the shape is. The format record is the
// first four words of the document's content-licence marking.
TEST_F(PresentationStatisticsTest,
       TopLevelTextCountsMediaLinksInGroupsTooAndTheFormatRecordIsTheLicenceMarking)
{
    Presentation p;
    SharePtr<CZorSlidePage> slide = p.AddSlide();
    const Qel::Shape::OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<Form> worded = ZorRect(frame, Solid(1, 2, 3));
    // If grouped text were counted, these two paragraphs and five words would raise the totals
    // below from 1 and 3 to 3 and 8.
    GiveUnitsText(AsZorShape(worded.Get()), u"three grouped words|two more");
    SharePtr<Form> media = ZorRect(frame, Solid(1, 2, 3));
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkMediaFileAction>(CQelStringW(u"clip.mp4")));
    AsZorShape(media.Get())->SetHyperlink(std::move(link));
    // The media shape sits two groups deep, so the search for links has to descend through nested
    // groups, not just the first level.
    auto inner = Qel::Shape::Group::CreateGroup();
    inner->AppendChild(media);
    auto outer = Qel::Shape::Group::CreateGroup();
    outer->AppendChild(worded);
    outer->AppendChild(
        SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(inner))))));
    Add(*slide,
        SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(outer))))));

    SharePtr<Form> own = ZorRect(frame, Solid(1, 2, 3));
    GiveUnitsText(AsZorShape(own.Get()), u"on the slide");
    Add(*slide, own);

    // Building the record from a document fills it straight away, as GetStatistics does for an
    // existing record.
    const PresentationStatistics stats(p.document.get());
    EXPECT_EQ(stats.paragraphs, 1);
    EXPECT_EQ(stats.words, 3);
    EXPECT_EQ(stats.mediaShapes, 1);
    // Without a marking the record is not all zero: its fourth word is 2.
    EXPECT_EQ(std::vector<DWORD>(stats.format, stats.format + 4), (std::vector<DWORD>{0, 0, 0, 2}));

    LicenceMarking marking;
    // The values all differ, so two fields in the wrong order would show. The type, 3, must not
    // appear among the four words.
    marking.cclDoc = 7;
    marking.com = 1;
    marking.mod = 2;
    marking.nationalCode = 410;
    marking.markType = 3;
    p.document->SetLicenceMarking(&marking);
    const PresentationStatistics marked(p.document.get());
    EXPECT_EQ(std::vector<DWORD>(marked.format, marked.format + 4), (std::vector<DWORD>{7, 1, 2, 410}));
}

TEST_F(PresentationStatisticsTest, SummaryBeforeASave)
{
    Presentation p;
    SharePtr<CZorSlidePage> first = p.AddSlide();
    // A centred title serves as the source of the document title, not just a plain title
    // placeholder.
    GiveUnitsText(Add(*first, Placeholder(kPhCenteredTitle, 0)), u"Quarterly results");
    CompleteSummaryForSave(*p.document); // no summary: nothing
    EXPECT_TRUE(GetDocumentTitle(*p.document).IsEmpty());

    p.document->SetSummary(std::make_unique<DocumentSummary>());
    p.document->GetSummary()->creator = u"Ann";
    EXPECT_TRUE(GetDocumentAuthor(*p.document) == u"Ann");
    // The summary exists now but its title is empty, so the title is taken from the slide.
    CompleteSummaryForSave(*p.document);
    EXPECT_TRUE(GetDocumentTitle(*p.document) == u"Quarterly results");
    ASSERT_NE(p.document->GetSummary()->GetRevision(), nullptr); // stamped for the save
    p.document->GetSummary()->title = u"Kept";
    // The slide still says "Quarterly results", yet a title that is already set must not be
    // overwritten by a later save.
    CompleteSummaryForSave(*p.document);
    EXPECT_TRUE(GetDocumentTitle(*p.document) == u"Kept");

    // make_unique zeroes the structure, so the year is the one field that carries a value.
    auto created = std::make_unique<SYSTEMTIME>();
    created->wYear = 2011;
    SetDocumentCreated(*p.document, std::move(created));
    ASSERT_NE(p.document->GetSummary()->GetCreated(), nullptr);
    EXPECT_EQ(p.document->GetSummary()->GetCreated()->wYear, 2011);
}

} // namespace
