#include "document/model/doctextbody.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "shape/style/pen.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DocTest;
using Qel::Shape::OptRectF;

namespace {

// A key for the look-ups.
CZorPlaceholder Key(int32_t type, uint32_t idx = kNoPlaceholderIndex)
{
    PlaceholderRecord record;
    record.type = type;
    record.idx = idx;
    return CZorPlaceholder(record);
}

const OptRectF kTitleFrame{1, kInch, kInch, 6 * kInch, kInch};
const OptRectF kBodyFrame{1, kInch, 3 * kInch, 6 * kInch, 3 * kInch};

} // namespace

TEST(Placeholders, MasterAnswersByTypeWithTitleAndBodyFallbacks)
{
    struct Case
    {
        std::vector<int32_t> onMaster;
        int32_t asked;
        int found; // position on the master, -1 for none
    };
    const Case cases[] = {
        {{kPhTitle, kPhBody}, kPhSubTitle, 1},    {{kPhTitle, kPhBody}, kPhCenteredTitle, 0},
        {{kPhTitle, kPhBody}, kPhDate, -1},       {{kPhTitle, kPhBody, kPhDate}, kPhDate, 2},
        {{kPhBody, kPhSubTitle}, kPhSubTitle, 0}, {{kPhSubTitle, kPhBody}, kPhSubTitle, 0},
        {{kPhBody, kPhTitle}, kPhSlideImage, -1}, {{kPhBody}, kPhTable, 0},
    };
    for (const Case& c : cases) {
        CZorSlideMaster master;
        std::vector<CZorPlaceholder*> added;
        for (int32_t type : c.onMaster)
            added.push_back(Add(master, Placeholder(type, 0)));
        CZorPlaceholder* found = master.FindPlaceholder(Key(c.asked));
        EXPECT_EQ(found, c.found < 0 ? nullptr : added[c.found]) << c.asked;
    }
}

TEST(Placeholders, LayoutAnswersByIndexAndPassesIndexlessKeysUp)
{
    Deck deck;
    CZorPlaceholder* masterTitle = Add(*deck.master, Placeholder(kPhTitle, 0, &kTitleFrame));
    Add(*deck.master, Placeholder(kPhDate, 0));
    CZorPlaceholder* layoutBody = Add(*deck.layout, Placeholder(kPhBody, 1));

    EXPECT_EQ(deck.layout->FindPlaceholder(Key(kPhTitle, 1)), layoutBody); // the index decides
    EXPECT_EQ(deck.layout->FindPlaceholder(Key(kPhDate, 2)), nullptr);     // no fallback to the master
    EXPECT_EQ(deck.layout->FindPlaceholder(Key(kPhTitle)), masterTitle);
    // The existence test does fall back to the master.
    EXPECT_EQ(deck.layout->HasPlaceholder(Key(kPhDate, 2), nullptr), 1);
    EXPECT_EQ(deck.layout->HasPlaceholder(Key(kPhChart, 2), nullptr), 0);
    EXPECT_EQ(deck.layout->HasPlaceholder(Key(kPhBody, 1), layoutBody), 0); // only the excepted one
    // A copy of it is the same placeholder until its shared text body record
    // is another.
    CZorPlaceholder copy(*layoutBody);
    EXPECT_EQ(deck.layout->HasPlaceholder(Key(kPhBody, 1), &copy), 0);
    copy.SetTextBody(std::make_unique<DocTextBody>(), nullptr, false);
    EXPECT_EQ(deck.layout->HasPlaceholder(Key(kPhBody, 1), &copy), 1);

    // The layout's own placeholders find their parents on the master.
    EXPECT_EQ(layoutBody->GetParentPlaceholder(), nullptr); // the master has no body
    CZorPlaceholder* layoutTitle = Add(*deck.layout, Placeholder(kPhCenteredTitle, 0));
    EXPECT_EQ(layoutTitle->GetParentPlaceholder(), masterTitle);

    // A slide title without index skips the layout.
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* slideTitle = Add(*slide, Placeholder(kPhTitle, kNoPlaceholderIndex));
    EXPECT_EQ(slideTitle->GetParentPlaceholder(), masterTitle);
}

TEST(Placeholders, SlidePlaceholderInheritsPlacementAndLook)
{
    Deck deck;
    const Qel::Shape::Theme* theme = deck.master->GetTheme().Get();
    CZorPlaceholder* masterBody = Add(*deck.master, Placeholder(kPhBody, 0, &kBodyFrame, Solid(0, 0, 200)));
    auto effects = UniquePtr<Qel::Shape::Effects>::Adopt(Qel::Shape::Effects::Create());
    LibraryShapeOf(masterBody)->GetShapeProperties().effects = effects;
    CZorPlaceholder* layoutObject = Add(*deck.layout, Placeholder(kPhObject, 1));
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* content = Add(*slide, Placeholder(kPhObject, 1));
    CZorPlaceholder* stray = Add(*slide, Placeholder(kPhObject, 7));

    // Placement: slide -> layout (same index) -> master (body for obj).
    EXPECT_EQ(content->GetParentPlaceholder(), layoutObject);
    EXPECT_EQ(layoutObject->GetParentPlaceholder(), masterBody);
    EXPECT_EQ(content->GetTransform().frame, kBodyFrame);
    EXPECT_EQ(stray->GetParentPlaceholder(), nullptr); // index 7 matches nothing on the layout
    EXPECT_NE(stray->GetTransform().frame, kBodyFrame);

    // Fill and effects come up the chain; an own value wins.
    UniquePtr<Qel::Shape::Brush> fill;
    LibraryShapeOf(content)->GetEffectiveFill(fill, theme);
    ASSERT_NE(fill.Get(), nullptr);
    EXPECT_TRUE(fill->Equals(*Solid(0, 0, 200)));
    UniquePtr<Qel::Shape::Effects> inherited;
    LibraryShapeOf(content)->GetEffectiveEffects(inherited, theme);
    EXPECT_EQ(inherited.Get(), effects.Get());
    LibraryShapeOf(content)->SetFill(Solid(0, 150, 0));
    LibraryShapeOf(content)->GetEffectiveFill(fill, theme);
    EXPECT_TRUE(fill->Equals(*Solid(0, 150, 0)));

    // A style with a fill reference keeps the shape's own (missing) fill.
    LibraryShapeOf(layoutObject)
        ->SetStyle(UniquePtr<Qel::Shape::Style>::Adopt(Qel::Shape::Style::Create(
            Qel::Shape::StyleRef::Create(3, Qel::Shape::Color::FromScheme(4)), nullptr, nullptr, nullptr)));
    UniquePtr<Qel::Shape::Brush> own;
    Qel::Shape::RenderRef* ref = LibraryShapeOf(layoutObject)->GetRecord().renderSource;
    ASSERT_NE(ref, nullptr);
    ref->GetFill(own, UniquePtr<Qel::Shape::Brush>(), LibraryShapeOf(layoutObject)->GetStyle());
    EXPECT_EQ(own.Get(), nullptr);

    // Moving the master placeholder moves every dependent one at its next query.
    OptRectF moved = kBodyFrame;
    moved.x += kInch;
    masterBody->SetTransform(Qel::Shape::Transformation(0, moved, Qel::Util::Degree(0.0f)));
    EXPECT_EQ(content->GetTransform().frame.x, moved.x);
}

TEST(Placeholders, BakingKeepsTheLookInheritedNowWhateverTheParentDoesLater)
{
    Deck deck;
    FakeTextServices text;
    const Qel::Shape::Theme* theme = deck.master->GetTheme().Get();
    CZorPlaceholder* masterBody = Add(*deck.master, Placeholder(kPhBody, 0, &kBodyFrame, Solid(0, 0, 200)));
    CZorPlaceholder* layoutBody = Add(*deck.layout, Placeholder(kPhBody, 1));
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* slideBody = Add(*slide, Placeholder(kPhBody, 1));
    ASSERT_EQ(layoutBody->GetParentPlaceholder(), masterBody);
    ASSERT_EQ(LibraryShapeOf(layoutBody)->GetShapeProperties().fill.Get(), nullptr);

    layoutBody->BakeInheritedLook();
    Qel::Shape::Shape* baked = LibraryShapeOf(layoutBody);
    EXPECT_EQ(baked->GetRecord().renderSource, nullptr);
    EXPECT_EQ(baked->GetRecord().transformationSource, nullptr);
    ASSERT_NE(baked->GetShapeProperties().fill.Get(), nullptr);
    EXPECT_TRUE(baked->GetShapeProperties().fill->Equals(*Solid(0, 0, 200)));
    EXPECT_EQ(baked->GetShapeProperties().transformation.frame, kBodyFrame);
    EXPECT_EQ(baked->GetShapeProperties().transformation.flags, 0);
    EXPECT_NE(baked->GetShapeProperties().geometry.pathList.Get(), nullptr);

    // The master changes: the baked layout placeholder keeps its look, and
    // the slide's still inherits it from there.
    OptRectF moved = kBodyFrame;
    moved.x += kInch;
    masterBody->SetTransform(Qel::Shape::Transformation(0, moved, Qel::Util::Degree(0.0f)));
    LibraryShapeOf(masterBody)->SetFill(Solid(200, 0, 0));
    EXPECT_EQ(layoutBody->GetTransform().frame, kBodyFrame);
    UniquePtr<Qel::Shape::Brush> fill;
    baked->GetEffectiveFill(fill, theme);
    ASSERT_NE(fill.Get(), nullptr);
    EXPECT_TRUE(fill->Equals(*Solid(0, 0, 200)));
    EXPECT_EQ(slideBody->GetTransform().frame, kBodyFrame);
    LibraryShapeOf(slideBody)->GetEffectiveFill(fill, theme);
    ASSERT_NE(fill.Get(), nullptr);
    EXPECT_TRUE(fill->Equals(*Solid(0, 0, 200)));
}

TEST(Placeholders, ChangesTravelDownUnlessThePageIsPending)
{
    Deck deck;
    FakeTextServices text;
    CZorPlaceholder* masterTitle = Add(*deck.master, Placeholder(kPhTitle, 0, &kTitleFrame));
    CZorPlaceholder* layoutTitle = Add(*deck.layout, Placeholder(kPhTitle, 0));
    SharePtr<CZorSlidePage> loaded = deck.AddSlide();
    CZorPlaceholder* slideTitle = Add(*loaded, Placeholder(kPhTitle, 0));
    FakeText* layoutText = GiveText(*layoutTitle);
    FakeText* slideText = GiveText(*slideTitle);

    SharePtr<CZorSlidePage> pending = deck.NewSlide();
    int loads = 0;
    CZorSlidePage::SetPendingLoader(1, *pending, std::make_unique<TestLoader>(true, &loads));
    deck.presentation->AddSlide(pending);

    // A master title change with its text reset (0x20 kind 0, 0x01 kind 7)
    // reaches the layout title by type and the slide title by index.
    uint32_t flags = 0x21;
    deck.master->PropagatePlaceholderChange(flags, masterTitle);
    EXPECT_EQ(layoutText->resets, (std::vector<int>{0, 7}));
    EXPECT_EQ(slideText->resets, (std::vector<int>{0, 7}));
    EXPECT_EQ(loads, 0); // the pending slide catches up when it is read
    EXPECT_EQ(ApplyPlaceholderChange(0x21, *pending, layoutTitle), 1);

    // With the sync flag off a page is left alone.
    loaded->SetPlaceholderSync(0);
    deck.layout->PropagatePlaceholderChange(flags, layoutTitle);
    EXPECT_EQ(slideText->resets.size(), 2u);
}

TEST(Placeholders, DrawListsInheritOnlyNonPlaceholderShapes)
{
    Deck deck;
    FakeTextServices text;
    Add(*deck.master, Placeholder(kPhTitle, 0, &kTitleFrame));
    SharePtr<Qel::Shape::Form> logo = ZorRect({1, 0, 0, kInch, kInch}, Solid(255, 0, 0));
    Add(*deck.master, logo);
    SharePtr<Qel::Shape::Form> footer = ZorRect({1, 0, 6 * kInch, 2 * kInch, kInch / 2}, Solid(0, 0, 0));
    GiveText(*footer, true);
    Add(*deck.master, footer);
    SharePtr<Qel::Shape::Form> own = ZorRect({1, kInch, kInch, kInch, kInch}, Solid(0, 255, 0));
    deck.AddSlide();
    deck.AddSlide();
    SharePtr<CZorSlidePage> third = deck.AddSlide();
    Add(*third, own);

    std::unique_ptr<Qel::Shape::Forms> forms = third->GetDrawForms();
    ASSERT_EQ(forms->GetCount(), 3);
    EXPECT_EQ(forms->GetAt(0).Get(), logo.Get());
    // The footer is drawn as a copy that shows the slide's own number.
    EXPECT_NE(forms->GetAt(1).Get(), footer.Get());
    EXPECT_EQ(TextOf(*forms->GetAt(1))->number, 3);
    EXPECT_EQ(TextOf(*footer)->number, 0); // the master's shape is unchanged
    EXPECT_EQ(forms->GetAt(2).Get(), own.Get());

    third->ruzuMasterShapes = 0;
    forms = third->GetDrawForms();
    ASSERT_EQ(forms->GetCount(), 1);
    EXPECT_EQ(forms->GetAt(0).Get(), own.Get());
}

TEST(Placeholders, RelinkingFollowsTheParentPage)
{
    Deck deck;
    FakeTextServices text;
    SharePtr<CZorSlideLayout> second = deck.NewLayout();
    CZorPlaceholder* firstTitle = Add(*deck.layout, Placeholder(kPhTitle, 0));
    CZorPlaceholder* secondTitle = Add(*second, Placeholder(kPhTitle, 0));
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* title = Add(*slide, Placeholder(kPhTitle, 0));
    FakeText* words = GiveText(*title);
    EXPECT_EQ(title->GetParentPlaceholder(), firstTitle);

    CZorSlidePage::SetLayout(*slide, second.Get());
    EXPECT_EQ(title->GetParentPlaceholder(), secondTitle);
    EXPECT_EQ(deck.layout->GetPages().size(), 0u);
    EXPECT_EQ(text.rekeys, 0); // the same master: formats stay

    Deck other;
    CZorSlidePage::SetLayout(*slide, other.layout.Get());
    EXPECT_EQ(text.rekeys, 1);
    EXPECT_TRUE(words->master == other.master->GetMasterId());
    EXPECT_EQ(words->pageType, kPageSlide);
}

TEST(Placeholders, PlaceholderShapeRules)
{
    Deck deck;
    SharePtr<Qel::Shape::Form> form = Placeholder(kPhTable, 0);
    CZorPlaceholder* table = AsPlaceholder(form.Get());
    EXPECT_TRUE(table->IsLocked(Qel::Shape::LockNoGrp));
    table->SetLocked(Qel::Shape::LockNoGrp, false);
    EXPECT_TRUE(table->IsLocked(Qel::Shape::LockNoGrp));
    EXPECT_TRUE(table->IsLocked(Qel::Shape::LockNoTextEdit)); // tables lock text editing
    EXPECT_EQ(table->GetChildCount(), 0);
    EXPECT_EQ(table->GetOwner(), nullptr);

    // Equality: record, inner shape and parent link.
    SharePtr<Qel::Shape::Form> copy = SharePtr<Qel::Shape::Form>::Adopt(table->Clone());
    EXPECT_TRUE(copy->Equals(*form));
    AsPlaceholder(copy.Get())->SetHasCustomPrompt(1);
    EXPECT_FALSE(copy->Equals(*form));
    SharePtr<Qel::Shape::Form> linked = SharePtr<Qel::Shape::Form>::Adopt(table->Clone());
    Add(*deck.layout, linked);
    EXPECT_FALSE(linked->Equals(*form));

    // Slide shapes and placeholders never equal each other; program visitors
    // see the wrapper, library ones the wrapped form.
    SharePtr<Qel::Shape::Form> plain = ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 1, 1));
    EXPECT_FALSE(plain->Equals(*form));
    EXPECT_EQ(ClassifyShape(plain.Get()), kShapeKindShape);
    EXPECT_EQ(ClassifyShape(form.Get()), kShapeKindShape);
    EXPECT_NE(AsLibraryShape(plain.Get()), nullptr);
    EXPECT_EQ(GetPlaceholderType(plain.Get()), -1);
    EXPECT_EQ(GetPlaceholderType(form.Get()), kPhTable);

    // A frozen placement ignores frame changes and comes back when thawed.
    CZorPlaceholder* title = Add(*deck.layout, Placeholder(kPhTitle, 0, &kTitleFrame));
    title->SetLocked(Qel::Shape::LockContentsFrozen, true);
    title->SetChildFrame(OptRectF{1, 0, 0, 1, 1});
    Qel::Shape::OptRectF child;
    title->GetChildFrame(child);
    EXPECT_EQ(child.x, 0.0f);
    EXPECT_EQ(child.width, kTitleFrame.width);
    title->SetLocked(Qel::Shape::LockContentsFrozen, false);
    EXPECT_EQ(title->GetTransform().frame, kTitleFrame);
}

TEST(Placeholders, TheTextObjectReceivesItsPageContext)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* title = Add(*slide, Placeholder(kPhTitle, 0));
    auto created = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), title, nullptr, 0,
                                          FaceTableKey{});
    ASSERT_NE(created, nullptr);
    CZorTextObject* text = created.get();
    title->SetContents(std::move(created));
    EXPECT_TRUE(title->HasContent()); // an empty text that shows no prompt counts as text

    // Attaching binds the text to the master's face sets and the page kind;
    // the line-break rules are the presentation's.
    title->AttachToPage(slide.Get());
    const GUID master = deck.master->GetMasterId();
    FaceTableKey expected;
    std::memcpy(expected.values, &master, sizeof(GUID));
    EXPECT_TRUE(text->GetFontReference() == expected);
    EXPECT_EQ(text->GetKind(), kPageSlide);
    slide->AttachTextSites(nullptr, nullptr);
    EXPECT_EQ(text->GetOwnerObject(), deck.presentation->GetKinsoku());

    // A new master gets an entry of its own in the face-name table.
    FaceTableKey key;
    const GUID id = deck.master->GetMasterId();
    std::memcpy(key.values, &id, sizeof(GUID));
    EXPECT_TRUE(TextFontManagerObject()->GetFaceNameTable().HasKey(key));
}

// A text body given to a placeholder without a list style gets an empty one
// of its own, bound to the page's master like any other.
TEST(Placeholders, ABodyWithoutAListStyleGetsAnEmptyOne)
{
    FakeTextServices services;
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* title = Add(*slide, Placeholder(kPhTitle, 0));
    GiveText(*title)->text = u"Title";
    title->SetTextBody(std::make_unique<DocTextBody>(), nullptr, false);
    ASSERT_NE(title->GetTextBody(false), nullptr);
    IZorTextStyles* style = title->GetTextBody(false)->GetListStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->IsEmpty());
    EXPECT_EQ(title->GetListStyle(), style);
}

// A page's placeholders all go back to their texts' own sizes: every one
// loses its shrink scale.
TEST(Placeholders, ResettingTheFontScaleReachesEveryPlaceholdersText)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    std::vector<CZorTextObject*> texts;
    for (int32_t type : {kPhTitle, kPhBody}) {
        CZorPlaceholder* placeholder = Add(*slide, Placeholder(type, 0));
        auto created = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), placeholder,
                                              nullptr, 0, FaceTableKey{});
        ASSERT_NE(created, nullptr);
        texts.push_back(created.get());
        ParamSetInt(created->GetDocument()->BaseSet(), ZorBodyKey::FontScale, 6250, PARAM_LONG);
        placeholder->SetContents(std::move(created));
    }
    slide->ResetPlaceholderFontScale();
    for (CZorTextObject* text : texts)
        EXPECT_EQ(text->GetDocument()->GetFontScale(), 10000);
}

// A text that moves to another master's page names the faces it had under
// the new master's face sets.
TEST(Placeholders, TextMovedToAnotherMasterKeepsItsFaces)
{
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    const GUID from{0x6a000001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const GUID to{0x6a000002, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    table.AddEntry({{1, CQelStringW(u"X")}}, MasterFaceKey(to)); // numbered apart under the new key
    const WORD face = table.AddEntry({{1, CQelStringW(u"DejaVu Serif")}}, MasterFaceKey(from));
    auto text = CZorTextObject::Create(&table, nullptr, nullptr, 0, MasterFaceKey(from));
    ASSERT_NE(text, nullptr);
    CZorTextFont font;
    font.SetFaceIndex(face);
    text->GetString()->InsertText(0, u"ab", 2, font, CZorTextBrush(), 0);

    ZorTextServices* services = GetTextServices();
    ASSERT_TRUE(services->IsText(*text));
    services->RekeyMasterFormats(*text, from, to);
    EXPECT_TRUE(text->GetFontReference() == MasterFaceKey(to));
    FaceMap faces;
    ASSERT_TRUE(table.GetEntry(text->GetString()->At(0).GetRunFormat().GetFont().GetFaceIndex(), faces,
                               MasterFaceKey(to)));
    EXPECT_TRUE(faces[1].IsEqual(u"DejaVu Serif"));
}

TEST(Placeholders, PromptTextsByPageKindAndType)
{
    struct Case
    {
        int pageType;
        int32_t type;
        unsigned id; // 0: no prompt
    };
    const Case cases[] = {
        {kPageSlide, kPhTitle, 14013},
        {kPageSlide, kPhCenteredTitle, 14020},
        {kPageLayout, kPhCenteredTitle, 14013},
        {kPageSlideMaster, kPhCenteredTitle, 14013},
        {kPageSlide, kPhObject, 14015},
        {kPageLayout, kPhObject, 14025},
        {kPageSlide, kPhSlideImage, 14017},
        {kPageSlide, kPhPicture, 14017},
        {kPageSlideMaster, kPhSlideImage, 14026},
        {kPageSlide, kPhClipArt, 14044},
        {kPageNotesSlide, kPhTitle, 0},
        {kPageNotesSlide, kPhBody, 14016},
        {kPageNotesMaster, kPhFooter, 14023},
        {kPageNotesMaster, kPhChart, 0},
        {kPageHandoutMaster, kPhBody, 0},
        {kPageHandoutMaster, kPhSlideNumber, 14033},
        {kPageSlide, 16, 0},
        {7, kPhTitle, 0},
        {0, kPhBody, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceholderPromptId(c.pageType, c.type), c.id) << c.pageType << "/" << c.type;
        CQelStringW prompt(u"unchanged");
        const int found = GetPlaceholderPrompt(c.pageType, c.type, prompt);
        EXPECT_EQ(found, c.id ? 1 : 0) << c.pageType << "/" << c.type;
        if (c.id) {
            CQelStringW direct;
            ASSERT_TRUE(LoadCachedString(c.id, direct));
            EXPECT_EQ(prompt, direct);
            EXPECT_FALSE(prompt.IsEmpty());
        } else if (c.pageType < kPageSlide || c.pageType > kPageHandoutMaster) {
            EXPECT_EQ(prompt, CQelStringW(u"unchanged")); // a kind with no prompts leaves it
        }
    }
    // The slide's centred title has a text of its own; the cache answers the
    // same text again.
    CQelStringW first, again;
    ASSERT_TRUE(LoadCachedString(14020, first));
    ASSERT_TRUE(LoadCachedString(14020, again));
    EXPECT_EQ(first, again);
    EXPECT_FALSE(LoadCachedString(0, first));
}
