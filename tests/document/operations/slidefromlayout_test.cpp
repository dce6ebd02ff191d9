#include "document/operations/slidefromlayout.h"

#include "document/operations/placeholdertransfer.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "shape/form/group.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;

namespace {

// A document whose presentation gives placeholders their text context.
CZorDocumentPtr DocumentWithPresentation()
{
    CZorDocumentPtr document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    return document;
}

std::vector<int32_t> TypesOf(CZorBaseSlide& page)
{
    std::vector<int32_t> types;
    for (CZorPlaceholder* placeholder : page.OwnPlaceholders())
        types.push_back(placeholder->GetType());
    return types;
}

void SetHeaderFooter(CZorBaseSlide& page, int32_t date, int32_t footer, int32_t header, int32_t number)
{
    auto settings = std::make_unique<HeaderFooterSettings>();
    settings->date = date;
    settings->footer = footer;
    settings->header = header;
    settings->slideNumber = number;
    page.SetHeaderFooter(std::move(settings));
}

const OptRectF kFrame{1, 0, 0, kInch, kInch};

} // namespace

TEST(SlideFromLayout, NewSlideCopiesTheLayoutPlaceholders)
{
    Deck deck;
    CZorDocumentPtr document = DocumentWithPresentation();
    CZorSlideLayout& layout = *deck.layout;
    Add(layout, Placeholder(kPhTitle, 0, &kFrame));
    CZorPlaceholder* body = Add(layout, Placeholder(kPhBody, 1, &kFrame));
    body->SetOrientation(1);
    body->SetSize(2);
    body->SetLocked(Qel::Shape::LockNoMove, true);
    body->SetLocked(Qel::Shape::LockContentsFrozen, true);
    for (auto [type, idx] :
         {std::pair{kPhDate, 10u}, {kPhFooter, 11u}, {kPhSlideNumber, 12u}, {kPhHeader, 13u}})
        Add(layout, Placeholder(type, idx, &kFrame));

    // No header and footer record: none of the four.
    std::unique_ptr<CZorSlidePage> bare = CreateSlideFromLayout(&layout, document.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(TypesOf(*bare), (std::vector<int32_t>{kPhTitle, kPhBody}));

    // With a record, each switch decides for its own type (footer off here).
    SetHeaderFooter(layout, 1, 0, 1, 1);
    std::unique_ptr<CZorSlidePage> slide = CreateSlideFromLayout(&layout, document.get());
    ASSERT_EQ(TypesOf(*slide), (std::vector<int32_t>{kPhTitle, kPhBody, kPhDate, kPhSlideNumber, kPhHeader}));
    EXPECT_EQ(slide->GetLayout(), &layout);

    std::vector<CZorPlaceholder*> made = slide->OwnPlaceholders();
    std::vector<CZorPlaceholder*> templates = layout.OwnPlaceholders();
    templates.erase(templates.begin() + 3); // the footer
    for (size_t i = 0; i < made.size(); ++i) {
        CZorPlaceholder& copy = *made[i];
        EXPECT_EQ(copy.GetRecord(), templates[i]->GetRecord()) << i;
        for (unsigned lock = 0; lock < Qel::Shape::LockCount; ++lock)
            EXPECT_EQ(copy.IsLocked(lock), templates[i]->IsLocked(lock)) << i << " lock " << lock;
        // Linked to its layout counterpart and attached to the slide.
        EXPECT_EQ(copy.GetPage(), slide.get());
        EXPECT_EQ(copy.GetParentLinkRef().Get(), slide->GetParentLink().Get());
        EXPECT_EQ(copy.GetParentPlaceholder(), templates[i]) << i;
        // A text of the model that holds the slide's prompt.
        SharePtr<Qel::Shape::Contents> contents;
        copy.GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        ASSERT_NE(text, nullptr) << i;
        CQelStringW prompt;
        ASSERT_TRUE(GetPlaceholderPrompt(kPageSlide, copy.GetType(), prompt)) << i;
        EXPECT_EQ(text->GetPlainText(), prompt) << i;
        EXPECT_TRUE(text->IsPlaceholderTextShown()) << i;
        EXPECT_NE(copy.GetId(), 0u);
    }
    EXPECT_TRUE(made[1]->IsLocked(Qel::Shape::LockNoMove));
    EXPECT_TRUE(made[1]->IsLocked(Qel::Shape::LockContentsFrozen));
    EXPECT_TRUE(made[1]->IsLocked(Qel::Shape::LockNoGrp));
    EXPECT_NE(made[0]->GetId(), made[1]->GetId());

    // The text context is the presentation's: a document without one makes
    // a slide without placeholders; no layout makes no slide.
    CZorDocumentPtr empty = CreateDocument();
    std::unique_ptr<CZorSlidePage> contextless = CreateSlideFromLayout(&layout, empty.get());
    ASSERT_NE(contextless, nullptr);
    EXPECT_TRUE(contextless->OwnPlaceholders().empty());
    EXPECT_EQ(CreateSlideFromLayout(nullptr, document.get()), nullptr);
}

TEST(SlideFromLayout, NewNotesSlideCopiesTheNotesMasterPlaceholders)
{
    CZorDocumentPtr document = DocumentWithPresentation();
    CZorNotesMaster master(SharePtr<Qel::Shape::Theme>{});
    CZorPlaceholder* image = Add(master, Placeholder(kPhSlideImage, 1, &kFrame));
    CZorPlaceholder* body = Add(master, Placeholder(kPhBody, 2, &kFrame));
    std::unique_ptr<CZorNotesSlide> notes = CreateNotesSlideFromMaster(&master, document.get());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetNotesMaster(), &master);
    ASSERT_EQ(TypesOf(*notes), (std::vector<int32_t>{kPhSlideImage, kPhBody}));
    EXPECT_EQ(notes->OwnPlaceholders()[0]->GetParentPlaceholder(), image);
    EXPECT_EQ(notes->OwnPlaceholders()[1]->GetParentPlaceholder(), body);
}

namespace {

// Two layouts on one master: the old one with a title and a body, the new
// one with a title, two content placeholders and a shown date.
struct MergeDeck
{
    explicit MergeDeck(std::vector<int32_t> newTypes = {kPhTitle, kPhObject, kPhObject, kPhDate})
        : document(DocumentWithPresentation())
    {
        oldLayout = deck.layout;
        Add(*oldLayout, Placeholder(kPhTitle, 0, &kFrame));
        Add(*oldLayout, Placeholder(kPhBody, 1, &kFrame));
        Add(*oldLayout, Placeholder(kPhDate, 10, &kFrame));
        newLayout = deck.NewLayout();
        for (size_t i = 0; i < newTypes.size(); ++i)
            Add(*newLayout, Placeholder(newTypes[i], newTypes[i] == kPhDate ? 10 : uint32_t(i), &kFrame));
        SetHeaderFooter(*newLayout, 1, 0, 0, 0);
        old = deck.AddSlide(oldLayout.Get());
    }

    // A placeholder of the old slide holding text (or none).
    CZorPlaceholder* OldPlaceholder(int32_t type, uint32_t idx, const char16_t* text,
                                    const OptRectF& frame = kFrame)
    {
        CZorPlaceholder* placeholder = Add(*old, Placeholder(type, idx, &frame));
        FakeText* hosted = GiveText(*placeholder);
        if (text) hosted->text = text;
        hosted->prompt = text == nullptr;
        return placeholder;
    }

    std::unique_ptr<CZorSlidePage> Merge(int mode, ShapeIdMap& ids, float width = 10 * kInch)
    {
        std::unique_ptr<CZorSlidePage> target = CreateSlideFromLayout(newLayout.Get(), document.get());
        MergeSlideContent(target.get(), old.Get(), width, mode, ids, false);
        return target;
    }

    FakeTextServices services;
    Deck deck;
    CZorDocumentPtr document;
    SharePtr<CZorSlideLayout> oldLayout;
    SharePtr<CZorSlideLayout> newLayout;
    SharePtr<CZorSlidePage> old;
};

Form* FormAt(CZorBaseSlide& page, int index)
{
    return page.GetContent().GetForms().GetAt(index).Get();
}

} // namespace

TEST(SlideFromLayout, MergeMatchesPlaceholdersAndMapsIds)
{
    MergeDeck m;
    // Leading free shapes: a group of two rectangles.
    SharePtr<Form> group =
        SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(Qel::Shape::Group::CreateGroup())));
    group->AppendChild(ZorRect(kFrame, Solid(1, 2, 3)));
    group->AppendChild(ZorRect(kFrame, Solid(4, 5, 6)));
    AddFormToSlide(group, *m.old, Qel::Shape::IdPolicy::AssignTree);
    CZorPlaceholder* title = m.OldPlaceholder(kPhTitle, 0, u"Title");
    CZorPlaceholder* body = m.OldPlaceholder(kPhBody, 1, u"Points");
    CZorPlaceholder* emptyBody = m.OldPlaceholder(kPhBody, 5, nullptr);
    SharePtr<Form> after = ZorRect(kFrame, Solid(9, 9, 9));
    AddFormToSlide(after, *m.old, Qel::Shape::IdPolicy::AssignTop);
    CZorPlaceholder* date = m.OldPlaceholder(kPhDate, 10, u"1 May");
    // A footer the new layout has no home for stays, at the left edge.
    CZorPlaceholder* footer = m.OldPlaceholder(kPhFooter, 11, u"Foot", OptRectF{1, kInch, 0, kInch, kInch});

    SharePtr<Form> first, second;
    group->GetChild(first, 0);
    group->GetChild(second, 1);
    const uint32_t groupId = group->GetId(), firstId = first->GetId(), secondId = second->GetId();
    const uint32_t titleId = title->GetId(), bodyId = body->GetId(), emptyId = emptyBody->GetId();
    const uint32_t afterId = after->GetId(), dateId = date->GetId();
    const uint32_t footerId = footer->GetId();

    ShapeIdMap ids{{afterId, 777}}; // a key already present stays
    std::unique_ptr<CZorSlidePage> merged = m.Merge(kTransferFromSource, ids);

    // The group first, the title on the title, the body on the first content
    // placeholder (a body holding text fits obj), the second content
    // placeholder empty, the date on the layout's date, the homeless footer,
    // the shape that followed.
    ASSERT_EQ(merged->GetContent().GetForms().GetCount(), 7);
    EXPECT_EQ(ClassifyShape(FormAt(*merged, 0)), kShapeKindGroup);
    std::vector<CZorPlaceholder*> placeholders = merged->OwnPlaceholders();
    ASSERT_EQ(TypesOf(*merged), (std::vector<int32_t>{kPhTitle, kPhObject, kPhObject, kPhDate, kPhFooter}));
    EXPECT_EQ(TextOf(*placeholders[0])->text, CQelStringW(u"Title"));
    EXPECT_EQ(TextOf(*placeholders[1])->text, CQelStringW(u"Points"));
    EXPECT_EQ(placeholders[1]->GetIndex(), 1u);
    EXPECT_FALSE(placeholders[2]->HasContent());
    EXPECT_EQ(placeholders[2]->GetIndex(), 2u);
    EXPECT_EQ(TextOf(*placeholders[3])->text, CQelStringW(u"1 May"));
    EXPECT_EQ(FormAt(*merged, 4), placeholders[3]);
    EXPECT_EQ(FormAt(*merged, 5), placeholders[4]);
    EXPECT_EQ(placeholders[4]->GetIndex(), kNoPlaceholderIndex);
    EXPECT_EQ(placeholders[4]->GetTransform().frame, (OptRectF{1, 0, 0, kInch, kInch}));
    for (CZorPlaceholder* placeholder : placeholders) {
        EXPECT_EQ(placeholder->GetPage(), merged.get());
        EXPECT_EQ(placeholder->GetParentLinkRef().Get(), merged->GetParentLink().Get());
    }
    EXPECT_EQ(placeholders[1]->GetParentPlaceholder(), m.newLayout->OwnPlaceholders()[1]);

    // Every kept shape (and each inside the kept group) maps to its new id;
    // the dropped empty body maps to the dropped mark.
    SharePtr<Form> newFirst, newSecond;
    FormAt(*merged, 0)->GetChild(newFirst, 0);
    FormAt(*merged, 0)->GetChild(newSecond, 1);
    const ShapeIdMap expected{{groupId, FormAt(*merged, 0)->GetId()},
                              {firstId, newFirst->GetId()},
                              {secondId, newSecond->GetId()},
                              {titleId, placeholders[0]->GetId()},
                              {bodyId, placeholders[1]->GetId()},
                              {emptyId, kDroppedShapeId},
                              {afterId, 777},
                              {dateId, placeholders[3]->GetId()},
                              {footerId, placeholders[4]->GetId()}};
    EXPECT_EQ(ids, expected);

    // The old slide gave its placeholders and leading shapes, and keeps the
    // shape that followed them.
    ASSERT_EQ(m.old->GetContent().GetForms().GetCount(), 1);
    EXPECT_EQ(FormAt(*m.old, 0), after.Get());
}

TEST(SlideFromLayout, MergeModesAndHomelessPlaceholders)
{
    const float width = 10 * kInch;
    for (int mode : {kTransferFromSource, kTransferKeepTarget, kTransferAttributesOnly}) {
        MergeDeck m({kPhTitle}); // the new layout has a title only
        CZorPlaceholder* title = m.OldPlaceholder(kPhTitle, 0, nullptr);
        // Text placeholders without a home: one in the left half, one in the
        // right half, one centred exactly.
        uint32_t homelessIds[3];
        homelessIds[0] =
            m.OldPlaceholder(kPhSubTitle, 7, u"left", OptRectF{1, kInch, kInch, 2 * kInch, kInch})->GetId();
        homelessIds[1] =
            m.OldPlaceholder(kPhSubTitle, 8, u"right", OptRectF{1, 6 * kInch, 0, 3 * kInch, kInch})->GetId();
        homelessIds[2] =
            m.OldPlaceholder(kPhSubTitle, 9, u"centre", OptRectF{1, 4 * kInch, 0, 2 * kInch, kInch})->GetId();
        const uint32_t titleId = title->GetId();
        ShapeIdMap ids;
        std::unique_ptr<CZorSlidePage> merged = m.Merge(mode, ids, width);

        std::vector<CZorPlaceholder*> placeholders = merged->OwnPlaceholders();
        ASSERT_EQ(TypesOf(*merged), (std::vector<int32_t>{kPhTitle, kPhSubTitle, kPhSubTitle, kPhSubTitle}))
            << mode;
        // The empty old title matches the new one only in mode 2; otherwise
        // it is dropped and the new title stays empty.
        const bool matched = mode == kTransferAttributesOnly;
        EXPECT_EQ(ids.at(titleId), matched ? placeholders[0]->GetId() : kDroppedShapeId) << mode;

        // The homeless ones keep their width, lose their index and stand at
        // the left edge (centre left of or at the middle) or the right edge.
        const OptRectF expected[] = {{1, 0, kInch, 2 * kInch, kInch},
                                     {1, 7 * kInch, 0, 3 * kInch, kInch},
                                     {1, 0, 0, 2 * kInch, kInch}};
        for (int i = 0; i < 3; ++i) {
            CZorPlaceholder* homeless = placeholders[size_t(i) + 1];
            EXPECT_EQ(homeless->GetIndex(), kNoPlaceholderIndex) << mode;
            EXPECT_EQ(homeless->GetTransform().frame, expected[i]) << mode << " " << i;
            EXPECT_EQ(ids.at(homelessIds[i]), homeless->GetId()) << mode;
        }
    }
}

TEST(SlideFromLayout, MergeOfFreeShapesOnly)
{
    for (int mode : {kTransferFromSource, kTransferAttributesOnly}) {
        MergeDeck m;
        SharePtr<Form> a = ZorRect(kFrame, Solid(1, 1, 1));
        SharePtr<Form> b = ZorRect(kFrame, Solid(2, 2, 2));
        AddFormToSlide(a, *m.old, Qel::Shape::IdPolicy::AssignTop);
        AddFormToSlide(b, *m.old, Qel::Shape::IdPolicy::AssignTop);
        ShapeIdMap ids;
        std::unique_ptr<CZorSlidePage> merged = m.Merge(mode, ids);
        // The shapes first; the layout's placeholders after them, except in
        // mode 2 (the prompt-showing date is left to the old slide's own).
        const int placeholders = mode == kTransferAttributesOnly ? 0 : 3;
        ASSERT_EQ(merged->GetContent().GetForms().GetCount(), 2 + placeholders) << mode;
        EXPECT_EQ(AsPlaceholder(FormAt(*merged, 0)), nullptr);
        EXPECT_EQ(AsPlaceholder(FormAt(*merged, 1)), nullptr);
        EXPECT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids.at(a->GetId()), FormAt(*merged, 0)->GetId());
    }
}
