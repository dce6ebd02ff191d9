#include "document/model/doctextbody.h"
#include "document/operations/insertshapes.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/render/sliderender.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/slideimage.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::Forms;
using Qel::Shape::OptRectF;

namespace {

constexpr uint32_t kNone = kNoPlaceholderIndex;

// Every kind of page, each with a few placeholders to match against:
// master title, body and date; layout title and body (index 12), a second
// layout with indexes up to 3 and a centred title; a slide on the first
// layout using its title; notes master and notes slide with a slide image,
// a notes slide without one, a handout master with a header.
struct Pages : Deck
{
    Pages()
    {
        const OptRectF frame{1, kInch, kInch, 4 * kInch, kInch};
        Add(*master, Placeholder(kPhTitle, kNone, &frame));
        Add(*master, Placeholder(kPhBody, 1, &frame));
        Add(*master, Placeholder(kPhDate, 2, &frame));
        Add(*layout, Placeholder(kPhTitle, kNone, &frame));
        Add(*layout, Placeholder(kPhBody, 12, &frame));
        Add(*layout, Placeholder(kPhObject, 13, &frame));
        layout2 = NewLayout();
        Add(*layout2, Placeholder(kPhCenteredTitle, kNone, &frame));
        Add(*layout2, Placeholder(kPhSubTitle, 3, &frame));
        slide = AddSlide();
        Add(*slide, Placeholder(kPhTitle, kNone));
        slide2 = AddSlide(layout2.Get());

        auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
        notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
        presentation->AddNotesMaster(notesMaster);
        handoutMaster = SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(theme));
        presentation->AddHandoutMaster(handoutMaster);
        Add(*handoutMaster, Placeholder(kPhHeader, 1, &frame));
        slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
        Add(*slide->GetNotesSlide(), Placeholder(kPhSlideImage, 1, &frame));
        slide2->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    }

    CZorBaseSlide* Page(int pageType, int which = 0)
    {
        switch (pageType) {
        case kPageSlide:
            return which ? slide2.Get() : slide.Get();
        case kPageLayout:
            return which ? layout2.Get() : layout.Get();
        case kPageSlideMaster:
            return master.Get();
        case kPageNotesSlide:
            return which ? slide2->GetNotesSlide() : slide->GetNotesSlide();
        case kPageNotesMaster:
            return notesMaster.Get();
        default:
            return handoutMaster.Get();
        }
    }

    SharePtr<CZorSlideLayout> layout2;
    SharePtr<CZorSlidePage> slide;
    SharePtr<CZorSlidePage> slide2;
    SharePtr<CZorNotesMaster> notesMaster;
    SharePtr<CZorHandoutMaster> handoutMaster;
};

constexpr int kDropped = -1;
constexpr int kShape = -2;

// What one placeholder becomes: kDropped, kShape, or the index of the
// placeholder it arrives as.
int64_t Outcome(int sourcePage, CZorBaseSlide& target, bool pasted, int32_t type, bool withText)
{
    const OptRectF frame{1, 2 * kInch, 2 * kInch, kInch, kInch};
    SharePtr<Form> placeholder = Placeholder(type, 7, &frame);
    if (withText) GiveText(*placeholder)->text = u"Text";
    Forms source;
    source.Append(Qel::Shape::IdPolicy::Keep, placeholder);
    Forms out(true);
    std::unique_ptr<CZorInsertShapes> rules = CreateInsertShapes(sourcePage, &target, pasted ? 1 : 0);
    EXPECT_EQ(rules->InsertShapes(out, source), 1);
    if (out.GetCount() == 0) return kDropped;
    EXPECT_EQ(out.GetCount(), 1);
    Form* form = out.GetAt(0).Get();
    EXPECT_NE(form->GetId(), 0u); // fresh ids from the list
    if (CZorPlaceholder* arrived = AsPlaceholder(form)) {
        EXPECT_EQ(arrived->GetPage(), &target);
        EXPECT_EQ(arrived->GetTransform().frame, frame); // placed where it was, as its own
        EXPECT_EQ(arrived->GetTransform().flags, 0);
        return arrived->GetIndex();
    }
    EXPECT_NE(AsZorShape(form), nullptr);
    EXPECT_EQ(form->GetTransform().frame, frame);
    return kShape;
}

} // namespace

TEST(InsertShapes, PlaceholdersLandByTheKindsOfBothPages)
{
    FakeTextServices text;
    Pages pages;
    struct Case
    {
        int source;      // page type the shape comes from
        int target;      // page type it goes to
        int which;       // 0 the first page of that type, 1 the second
        bool pasted;     // clipboard or shape handler
        int32_t type;    // placeholder type
        bool withText;   // whether it has content
        int64_t outcome; // kDropped, kShape or the arriving index
        const char* what;
    };
    const Case cases[] = {
        // From a slide master.
        {kPageSlideMaster, kPageSlideMaster, 0, true, kPhSlideNumber, false, 10,
         "missing kind: new, index 10"},
        {kPageSlideMaster, kPageSlideMaster, 0, true, kPhTitle, true, kShape,
         "present kind with text: shape"},
        {kPageSlideMaster, kPageSlideMaster, 0, true, kPhTitle, false, kDropped,
         "present kind, empty: dropped"},
        {kPageSlideMaster, kPageSlideMaster, 0, false, kPhTitle, false, kShape, "inserted: always a shape"},
        {kPageSlideMaster, kPageSlideMaster, 0, true, kPhObject, false, kDropped, "other kind, empty"},
        {kPageSlideMaster, kPageLayout, 0, true, kPhBody, false, 14, "body: fresh index after 13"},
        {kPageSlideMaster, kPageLayout, 1, true, kPhBody, false, 10, "body: fresh index at least 10"},
        {kPageSlideMaster, kPageSlide, 0, true, kPhFooter, false, kNone, "footer on a slide: no index"},
        {kPageSlideMaster, kPageSlide, 0, true, kPhBody, true, kShape, "body on a slide: shape"},
        {kPageSlideMaster, kPageNotesSlide, 0, true, kPhDate, false, 10, "date on a notes page"},
        // From a layout.
        {kPageLayout, kPageLayout, 0, false, kPhTitle, false, kShape, "inserted title: shape"},
        {kPageLayout, kPageLayout, 0, true, kPhTitle, false, kDropped, "pasted title matches, empty"},
        {kPageLayout, kPageLayout, 0, true, kPhChart, false, 14, "content kinds: new placeholder"},
        {kPageLayout, kPageSlideMaster, 0, true, kPhDate, true, kShape, "date present on the master"},
        {kPageLayout, kPageSlideMaster, 0, true, kPhBody, false, kDropped, "body, empty"},
        // From a slide.
        {kPageSlide, kPageSlide, 0, true, kPhBody, false, 12, "free slot of the layout: its index"},
        {kPageSlide, kPageSlide, 0, true, kPhTitle, true, kShape, "title slot used: text as a shape"},
        {kPageSlide, kPageSlide, 0, true, kPhTitle, false, kDropped, "title slot used, empty: dropped"},
        {kPageSlide, kPageSlide, 0, false, kPhTitle, false, kShape, "inserted: a shape even when empty"},
        {kPageSlide, kPageSlide, 1, true, kPhSubTitle, false, 3, "free subtitle slot"},
        {kPageSlide, kPageLayout, 1, true, kPhTitle, true, kShape, "centred title matches a title"},
        {kPageSlide, kPageLayout, 1, true, kPhTitle, false, kDropped, "centred title matches, empty"},
        {kPageSlide, kPageLayout, 0, true, kPhObject, true, 14, "object with text: placeholder"},
        {kPageSlide, kPageLayout, 0, true, kPhChart, false, 14, "empty chart: placeholder"},
        {kPageSlide, kPageLayout, 0, true, kPhPicture, true, kShape, "picture with content: shape"},
        // From notes pages.
        {kPageNotesMaster, kPageNotesSlide, 0, true, kPhSlideImage, false, kDropped, "second slide image"},
        {kPageNotesMaster, kPageNotesSlide, 1, true, kPhSlideImage, false, 10, "first slide image"},
        {kPageNotesMaster, kPageNotesMaster, 0, false, kPhSlideImage, false, kShape, "inserted: shape"},
        {kPageNotesMaster, kPageSlideMaster, 0, true, kPhBody, true, kShape, "body: shape"},
        {kPageNotesMaster, kPageSlideMaster, 0, true, kPhObject, true, kDropped, "other kinds dropped"},
        {kPageNotesMaster, kPageLayout, 0, true, kPhSlideImage, false, kDropped, "layout has content kinds"},
        {kPageNotesMaster, kPageSlide, 0, true, kPhHeader, true, kShape, "header on a slide: shape"},
        {kPageNotesMaster, kPageHandoutMaster, 0, true, kPhTitle, true, kDropped, "title on a handout"},
        {kPageNotesSlide, kPageNotesSlide, 1, false, kPhSlideImage, false, kShape, "inserted on its kind"},
        {kPageNotesSlide, kPageNotesMaster, 0, false, kPhSlideImage, false, 10, "to the master: pasted rule"},
        // From a handout master.
        {kPageHandoutMaster, kPageSlide, 0, true, kPhSlideNumber, false, kNone, "slide number: no index"},
        {kPageHandoutMaster, kPageSlide, 0, true, kPhHeader, true, kShape, "header: shape"},
        {kPageHandoutMaster, kPageSlide, 0, true, kPhBody, true, kDropped, "body: dropped"},
        {kPageHandoutMaster, kPageHandoutMaster, 0, true, kPhHeader, false, kDropped,
         "header present, empty"},
        {kPageHandoutMaster, kPageHandoutMaster, 0, false, kPhHeader, false, kShape, "inserted: shape"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.source, *pages.Page(c.target, c.which), c.pasted, c.type, c.withText), c.outcome)
            << c.what;
}

TEST(InsertShapes, OrdinaryShapesAreCopiedAndUnknownPagesTakeNoPlaceholders)
{
    FakeTextServices text;
    Pages pages;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    Forms source;
    SharePtr<Form> rect = ZorRect(frame, Solid(1, 2, 3));
    rect->SetId(42);
    source.Append(Qel::Shape::IdPolicy::Keep, rect);
    SharePtr<Form> title = Placeholder(kPhTitle, kNone, &frame);
    GiveText(*title)->text = u"Title";
    source.Append(Qel::Shape::IdPolicy::Keep, title);

    // The base rules make a placeholder an ordinary shape on any page.
    Forms out(true);
    CZorInsertShapes base(pages.slide.Get(), 1);
    base.InsertShapes(out, source);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_NE(out.GetAt(0).Get(), rect.Get());
    EXPECT_TRUE(out.GetAt(0)->Equals(*rect));
    EXPECT_EQ(out.GetAt(0)->GetId(), 42u);
    EXPECT_EQ(AsPlaceholder(out.GetAt(1).Get()), nullptr);
    // The shape keeps a copy of the text.
    FakeText* copied = TextOf(*out.GetAt(1));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, TextOf(*title));
    EXPECT_EQ(copied->text, CQelStringW(u"Title"));

    // A page of no known kind takes the ordinary shape only.
    struct Unknown final : CZorSlidePage
    {
        using CZorSlidePage::CZorSlidePage;
        int GetPageType() override { return 7; }
    } unknown(pages.layout.Get());
    Forms onUnknown(true);
    CreateInsertShapesSlidePage(&unknown, 1)->InsertShapes(onUnknown, source);
    EXPECT_EQ(onUnknown.GetCount(), 1);
    EXPECT_EQ(CreateInsertShapes(0, &unknown, 1), nullptr);
}

// A placeholder that becomes an ordinary shape takes its text rebuilt for the
// target page: every run with the formatting it had through the placeholder
// chain made its own, in a text body of its own, without the prompt.
TEST(InsertShapes, APlaceholderBecomingAShapeTakesItsTextRebuiltForTheTargetPage)
{
    RegisterDocTextConversions();
    Pages pages;
    const OptRectF frame{1, 2 * kInch, 2 * kInch, kInch, kInch};
    SharePtr<Form> source = Placeholder(kPhBody, 7, &frame);
    CZorTextObject* text = CreatePageText(*AsPlaceholder(source.Get()), *pages.master);
    ASSERT_NE(text, nullptr);
    auto paragraph = std::make_unique<DocTextParagraph>();
    paragraph->SetProperties(std::make_unique<DocTextParagraphProperties>());
    auto run = std::make_unique<CZorDocRegularTextRun>(CQelStringW(u"Words"));
    run->SetRunProperties(std::make_unique<DocTextRunProperties>());
    paragraph->AppendRun(std::move(run));
    DocParagraphList paragraphs{SharePtr<DocTextParagraph>::Adopt(std::move(paragraph))};
    ASSERT_TRUE(ApplyDocTextBody(nullptr, paragraphs, text));

    Forms list;
    list.Append(Qel::Shape::IdPolicy::Keep, source);
    Forms out(true);
    // A master's body pasted onto a slide arrives as an ordinary shape.
    ASSERT_EQ(CreateInsertShapes(kPageSlideMaster, pages.slide.Get(), 1)->InsertShapes(out, list), 1);
    ASSERT_EQ(out.GetCount(), 1);
    IZorShape* shape = AsZorShape(out.GetAt(0).Get());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(AsPlaceholder(out.GetAt(0).Get()), nullptr);
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    ASSERT_NE(contents.Get(), nullptr);
    EXPECT_NE(contents.Get(), static_cast<Qel::Shape::Contents*>(text));
    const DocTextBody* body = shape->GetTextBody(false);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetParagraphs().size(), 1u);
    const auto& runs = body->GetParagraphs()[0]->GetRuns();
    ASSERT_EQ(runs.size(), 1u);
    const auto* words = dynamic_cast<const CZorDocRegularTextRun*>(runs[0].Get());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->GetText(), CQelStringW(u"Words"));
    // The fill it had through its page is its own now.
    EXPECT_FALSE(words->GetRunProperties()->GetFill().IsEmpty());
    SetDocTextConverter(nullptr);
    SetListLevelConverter(nullptr);
}

TEST(InsertShapes, ASlideImageArrivesAsAShapeWithoutTheSlidePicture)
{
    RegisterSlideImageRenderer(); // as the engines' start does
    FakeTextServices text;
    Pages pages;
    CZorPlaceholder* placed = FindPlaceholderOfType(*pages.slide->GetNotesSlide(), kPhSlideImage);
    ASSERT_NE(placed, nullptr);
    auto* image = dynamic_cast<CZorSlideImage*>(placed->GetLibraryForm());
    ASSERT_NE(image, nullptr);
    // The placeholder's own shape shows its slide, drawn for the notes page.
    image->SetSlideImage(pages.slide->GetNotesSlide()->RenderSlideImage(kInch, kInch, 0));
    ASSERT_NE(image->GetSlideImage().Get(), nullptr);

    Forms source;
    for (const Forms::FormPtr& form : pages.slide->GetNotesSlide()->GetContent().GetForms())
        if (form.Get() == placed) source.Append(Qel::Shape::IdPolicy::Keep, form);
    ASSERT_EQ(source.GetCount(), 1);
    Forms out(true);
    CreateInsertShapes(kPageNotesSlide, pages.slide2->GetNotesSlide(), 0)->InsertShapes(out, source);
    ASSERT_EQ(out.GetCount(), 1);
    ASSERT_EQ(AsPlaceholder(out.GetAt(0).Get()), nullptr);
    IZorShape* shape = AsZorShape(out.GetAt(0).Get());
    ASSERT_NE(shape, nullptr);
    auto* copy = dynamic_cast<CZorSlideImage*>(shape->GetForm().Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSlideImage().Get(), nullptr);
    EXPECT_NE(image->GetSlideImage().Get(), nullptr);
}

// A placeholder that becomes an ordinary shape keeps what its own slide
// shape holds beside its look: its click hyperlink, its text body and the
// mark of a shape the user drew.
TEST(InsertShapes, APlaceholderMadeAShapeKeepsItsHyperlinkAndTextBody)
{
    FakeTextServices text;
    Pages pages;
    const OptRectF frame{1, kInch, kInch, 2 * kInch, kInch};
    SharePtr<Form> title = Placeholder(kPhTitle, kNone, &frame);
    GiveText(*title)->text = u"Title";
    CZorPlaceholder* placeholder = AsPlaceholder(title.Get());
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkNoAction>());
    const HyperlinkInfo* given = link.get();
    placeholder->SetHyperlink(std::move(link));
    placeholder->SetTextBody(std::make_unique<DocTextBody>(), nullptr, false);
    placeholder->SetUserDrawn(1);

    Forms source;
    source.Append(Qel::Shape::IdPolicy::Keep, title);
    Forms out(true);
    // A title onto a notes page arrives as an ordinary shape.
    CreateInsertShapes(kPageSlide, pages.slide->GetNotesSlide(), 1)->InsertShapes(out, source);
    ASSERT_EQ(out.GetCount(), 1);
    ASSERT_EQ(AsPlaceholder(out.GetAt(0).Get()), nullptr);
    IZorShape* shape = AsZorShape(out.GetAt(0).Get());
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->GetHyperlink(), nullptr);
    EXPECT_NE(shape->GetHyperlink(), given); // a copy of its own
    EXPECT_NE(dynamic_cast<const CZorHyperlinkNoAction*>(shape->GetHyperlink()->GetAction()), nullptr);
    EXPECT_NE(shape->GetTextBody(false), nullptr);
    EXPECT_EQ(shape->IsUserDrawn(), 1);
    EXPECT_EQ(shape->GetTransform().frame, frame);
}
