// Presentation statistics and the summary before a save: hidden slides,
// notes pages, comments, paragraphs and words of the slides' text, theme
// names, and the title taken from the first slide.
#include "document/presentationstats.h"

#include "document/docsummary.h"
#include "document/document.h"
#include "document/notesmaster.h"
#include "document/notesslide.h"
#include "document/shapes/comment.h"
#include "documenttesthelpers.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

namespace {

using namespace DocTest;

// Gives the placeholder a text; '|' separates paragraphs.
void GiveUnitsText(CZorPlaceholder* placeholder, const std::u16string& units)
{
    auto text = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), placeholder, nullptr, 0,
                                       FaceTableKey{});
    // A failed assertion leaves this helper only, not the calling test, which carries on with the
    // placeholder unfilled.
    ASSERT_NE(text, nullptr);
    int paragraph = 0;
    for (char16_t c : units) {
        // The text's last unit stays last: characters and splits go in just before it.
        const int at = text->GetString()->Length() - 1;
        if (c == u'|') {
            // The split acts on the current paragraph, then the counter moves to the new one so
            // that later lengths are booked there.
            text->GetDocument()->SplitParagraph(paragraph++, at, nullptr, false);
        } else {
            text->GetString()->InsertText(at, &c, 1, CZorTextFont(), CZorTextBrush(), 0);
            // Inserting into the string is one step and lengthening the paragraph another; both
            // have to advance by one unit to stay in step.
            text->GetDocument()->AdjustLength(paragraph, 1);
        }
    }
    // The placeholder takes over the text once it is complete.
    placeholder->SetContents(std::move(text));
}

// A document whose presentation has one master with one layout.
struct Presentation
{
    Presentation() : document(CreateDocument())
    {
        // The model is built up first and handed to the document last. After that move it is
        // reached through the document, while the master and layout stay shared with this struct.
        auto model = std::make_unique<PresentationModel>();
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        model->AddMaster(master);
        layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        document->SetPresentation(std::move(model));
    }
    SharePtr<CZorSlidePage> AddSlide()
    {
        // The slide is tied to its layout on construction, but belongs to the presentation only
        // once it is added.
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
        document->GetPresentation()->AddSlide(slide);
        return slide;
    }
    CZorDocumentPtr document;
    SharePtr<CZorSlideMaster> master;
    SharePtr<CZorSlideLayout> layout;
};

TEST(PresentationStatistics, CountsOfASmallPresentation)
{
    Presentation p;
    SharePtr<CZorSlidePage> first = p.AddSlide();
    SharePtr<CZorSlidePage> second = p.AddSlide();
    SharePtr<CZorSlidePage> third = p.AddSlide();
    second->ruzu = 0; // hidden
    auto notesMaster = std::make_unique<CZorNotesMaster>(p.master->GetTheme());
    first->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.get()));
    third->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.get()));
    first->GetComments().push_back(SharePtr<Comment>::Adopt(std::make_unique<Comment>()));
    GiveUnitsText(Add(*first, Placeholder(kPhTitle, 0)), u"Two words");
    // An empty paragraph and one of a line break only do not count.
    GiveUnitsText(Add(*third, Placeholder(kPhBody, 1)), u"one||\v|three  more\vwords");

    // The counts are taken in the constructor, so the slides, notes, comments and texts must be in
    // place by now.
    const PresentationStatistics stats(p.document.get());
    EXPECT_EQ(stats.hiddenSlides, 1);
    EXPECT_EQ(stats.notesPages, 2);
    EXPECT_EQ(stats.comments, 1);
    // One paragraph comes from the first slide, and "one" and "three  more\vwords" from the third.
    EXPECT_EQ(stats.paragraphs, 3);
    // 2 + 1 + 3 words: the double space adds no empty word, and the line break separates "more"
    // from "words".
    EXPECT_EQ(stats.words, 6);
    EXPECT_EQ(stats.mediaShapes, 0);
    // The three slides share one master, so its theme is listed once.
    ASSERT_EQ(stats.themeNames.size(), 1u);
    EXPECT_TRUE(stats.themeNames[0] == p.master->GetTheme()->GetName());
    EXPECT_TRUE(stats.secondList.empty());
    EXPECT_EQ(stats.format[3], 2u);
    // Without a document the counts start at zero.
    const PresentationStatistics none;
    EXPECT_EQ(none.words, 0);
}

// Completes the summary three times: with none present, with an empty title, and with a title
// already set.
TEST(PresentationStatistics, SummaryBeforeASave)
{
    Presentation p;
    SharePtr<CZorSlidePage> first = p.AddSlide();
    GiveUnitsText(Add(*first, Placeholder(kPhCenteredTitle, 0)), u"Quarterly results");
    // A document without a summary is left alone, so its title still reads as empty.
    CompleteSummaryForSave(*p.document); // no summary: nothing
    EXPECT_TRUE(GetDocumentTitle(*p.document).IsEmpty());

    p.document->SetSummary(std::make_unique<DocumentSummary>());
    p.document->GetSummary()->creator = u"Ann";
    EXPECT_TRUE(GetDocumentAuthor(*p.document) == u"Ann");
    CompleteSummaryForSave(*p.document);
    // The empty title is filled from the first slide's title placeholder, here a centred one.
    EXPECT_TRUE(GetDocumentTitle(*p.document) == u"Quarterly results");
    ASSERT_NE(p.document->GetSummary()->GetRevision(), nullptr); // stamped for the save
    // Completion fills only a missing title, so one already set must survive the next save even
    // though the slide says something else.
    p.document->GetSummary()->title = u"Kept";
    CompleteSummaryForSave(*p.document);
    EXPECT_TRUE(GetDocumentTitle(*p.document) == u"Kept");

    // Value-initialised, so the fields other than the year are zero. The document takes ownership,
    // which is why the check below reads the date back through the summary.
    auto created = std::make_unique<SYSTEMTIME>();
    created->wYear = 2011;
    SetDocumentCreated(*p.document, std::move(created));
    ASSERT_NE(p.document->GetSummary()->GetCreated(), nullptr);
    EXPECT_EQ(p.document->GetSummary()->GetCreated()->wYear, 2011);
}

} // namespace
