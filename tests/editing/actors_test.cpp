/*
 * Drives the marker's actors for presentations, shape animations and take-off effects, and the
 * clipboard payloads, then checks the document model directly. Most tests build a small deck in
 * memory: a document with its presentation, a fake site and a marker, from which they fetch the
 * actor under test. Two tests open a sample deck instead, because they need real texts,
 * placeholders and face sets. The payload tests choose what is copied through shared state, namely
 * the site's view mode, the selected pages and the site's selected shapes, and this must be set
 * before the payload is made.
 */
#include "document/model/textservices.h"
#include "document/pages/animationrecords.h"
#include "document/pages/commentauthors.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "editing/actors/shapeanimationactor.h"
#include "editing/clipboard/pagedata.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "platform/ui/ui.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

// A view that ignores updates. Its kind stays 2 even when a test changes the site's viewMode, so
// the two can differ.
class ActorsTestView final : public IZorView
{
public:
    int GetViewKind() override { return 2; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
};

// The site is its own shape scan: a test selects shapes by filling the selected vector, and an
// empty vector means that nothing is selected.
class ActorsTestSite final : public EditingTest::SiteBase<ActorsTestView>, public IZorShapeScan
{
public:
    IZorShapeScan* GetSelection() override { return this; }
    int GetCount() override { return static_cast<int>(selected.size()); }
    // The index is not checked, so it must lie between 0 and GetCount() - 1.
    Qel::Shape::Form* GetFormAt(int index) override { return selected[static_cast<size_t>(index)]; }
    // Borrowed pointers: the test must keep the forms alive for as long as they are listed here.
    std::vector<Qel::Shape::Form*> selected;
    // Leaves the caller's rectangle as it was passed in.
    void GetSelectionBounds(Qel::Shape::OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
};

// A document with one master per theme name, each with one layout, and
// slides on the first master.
struct ActorsTestDeck
{
    // Masters are made before slides, since AddSlide(0) takes the first layout of the first
    // master. The name list must therefore hold at least one name when slides is above 0.
    explicit ActorsTestDeck(const std::vector<const WCHAR*>& masterNames, int slides)
    {
        auto model = std::make_unique<PresentationModel>();
        // Taken before the move below, which leaves model empty.
        presentation = model.get();
        document->SetPresentation(std::move(model));
        for (const WCHAR* name : masterNames) {
            auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
            auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
            master->SetName(CQelStringW(name));
            presentation->AddMaster(master);
            master->AddLayout(
                SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get())));
        }
        for (int i = 0; i < slides; ++i)
            AddSlide(0);
        // The marker comes last, on a document that already has its masters and slides, and the
        // view mode is set before the site is attached to it.
        marker = CZorMarker::Create(document.get());
        site.viewMode = 2;
        marker->SetSite(&site);
    }
    // Puts a slide on the first layout of the given master, which must exist. The returned pointer
    // is borrowed: the local share ends here and the presentation's list keeps the slide alive.
    CZorSlidePage* AddSlide(int master)
    {
        CZorSlideLayout* layout = presentation->GetMasters().GetAt(master)->GetLayouts().GetAt(0).Get();
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout));
        presentation->AddSlide(slide);
        return slide.Get();
    }
    CZorSlidePage* Slide(int index) { return presentation->GetSlides().GetAt(index).Get(); }

    // Members are destroyed in reverse order: the marker goes first, then the site it points to,
    // then the document. Keep the marker declared last.
    CZorDocumentPtr document = CreateDocument();
    // Borrowed from the document, which owns the model; it dangles once the document is reset.
    PresentationModel* presentation = nullptr;
    ActorsTestSite site;
    MarkerPtr marker;
};

class ActorsTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so no test reaches the user interface without headless
    // mode set.
    void SetUp() override { QelUiSetHeadless(true); }
};

// An actor on a document without a presentation must still answer each query with an empty list,
// -1 or 0 instead of failing.
TEST_F(ActorsTest, PresentationActorWithoutPresentationAnswersEmptyAndRemovesNothingOutOfRange)
{
    CZorDocumentPtr empty = CreateDocument();
    MarkerPtr marker(CZorMarker::Create(empty.get()));
    IZorPresentation* actor = marker->GetPresentationActor();
    ASSERT_NE(actor, nullptr);
    // Asking twice gives the same object, so the marker keeps its actor and callers share one.
    EXPECT_EQ(actor, marker->GetPresentationActor());
    EXPECT_EQ(actor->GetMasterList().GetCount(), 0u);
    EXPECT_EQ(actor->GetSlideList().GetCount(), 0u);
    EXPECT_EQ(actor->GetNotesMasterList().GetCount(), 0u);
    EXPECT_EQ(actor->GetHandoutMasterList().GetCount(), 0u);
    EXPECT_TRUE(actor->GetCustomRuzuList().empty());
    EXPECT_EQ(actor->GetCommentAuthorId(CQelStringW(u"A"), CQelStringW(u"a")), -1);
    EXPECT_EQ(actor->GetRuzuSpecialPlaceholders(), 0);
    // Starts as a non-null pointer so that the check below proves the refused query itself wrote
    // null.
    void* out = this;
    EXPECT_EQ(actor->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // With a presentation, an index past the end (or negative) removes nothing.
    ActorsTestDeck deck({u"One", u"Two"}, 1);
    IZorPresentation* deckActor = deck.marker->GetPresentationActor();
    // With two masters the valid indexes are 0 and 1, so 2 tests the exact end, 7 lies well past
    // it and -1 lies before the start.
    for (int index : {2, 7, -1}) {
        EXPECT_TRUE(deckActor->RemoveMasterAt(index).IsEmpty()) << index;
        EXPECT_EQ(deck.presentation->GetMasters().GetCount(), 2u);
    }
    // Remembered before the removal, as the master is gone from the list afterwards; the call must
    // hand back this very object.
    CZorSlideMaster* second = deck.presentation->GetMasters().GetAt(1).Get();
    EXPECT_EQ(deckActor->RemoveMasterAt(1).Get(), second);
    EXPECT_EQ(deck.presentation->GetMasters().GetCount(), 1u);
    // This master was not added to the presentation, so removing it finds nothing and gives back
    // an empty pointer.
    auto stranger = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
    EXPECT_TRUE(deckActor->RemoveMaster(stranger).IsEmpty());
}

// Moving a layout reattaches each placeholder to its counterpart on the new master. Where there is
// none, what was inherited must be written into the placeholder itself, or its place and fill
// would be lost.
TEST_F(ActorsTest, ALayoutMovedToAnotherMasterKeepsTheLookOfPlaceholdersTheNewMasterLacks)
{
    using namespace DocTest;
    FakeTextServices text;
    ActorsTestDeck deck({u"One", u"Two"}, 0);
    CZorSlideMaster* first = deck.presentation->GetMasters().GetAt(0).Get();
    CZorSlideMaster* second = deck.presentation->GetMasters().GetAt(1).Get();
    const Qel::Shape::OptRectF dateFrame{1, kInch, 6 * kInch, 2 * kInch, kInch / 2};
    const Qel::Shape::OptRectF titleFrame{1, kInch, kInch, 6 * kInch, kInch};
    // Differs from the first master's title frame, so the frame the title ends up with tells which
    // master it follows.
    const Qel::Shape::OptRectF otherTitle{1, 2 * kInch, kInch / 2, 5 * kInch, kInch};
    Add(*first, Placeholder(kPhDate, 0, &dateFrame, Solid(0, 120, 0)));
    Add(*first, Placeholder(kPhTitle, 0, &titleFrame));
    Add(*second, Placeholder(kPhTitle, 0, &otherTitle));
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(first));
    // The layout's date and title get no frame or fill of their own, so whatever they show is
    // inherited from the master.
    CZorPlaceholder* date = Add(*layout, Placeholder(kPhDate, 1));
    CZorPlaceholder* title = Add(*layout, Placeholder(kPhTitle, 2));
    // Confirms the inheritance from the first master before the move; without it the later check
    // of the same frame would prove little.
    ASSERT_EQ(date->GetTransform().frame, dateFrame);

    ASSERT_EQ(deck.marker->GetPresentationActor()->InsertLayout(layout, 0, second), 1);
    EXPECT_EQ(layout->GetMaster(), second);
    // The second master has no date: the date keeps its place and fill as
    // its own; the title follows the title of its new master.
    EXPECT_EQ(date->GetParentPlaceholder(), nullptr);
    EXPECT_EQ(date->GetTransform().frame, dateFrame);
    UniquePtr<Qel::Shape::Brush> fill;
    // Resolved with the new master's theme, since the fill has to hold up under the master the
    // layout now belongs to.
    LibraryShapeOf(date)->GetEffectiveFill(fill, second->GetTheme().Get());
    ASSERT_NE(fill.Get(), nullptr);
    EXPECT_TRUE(fill->Equals(*Solid(0, 120, 0)));
    // Still has a parent, and the frame below is the second master's, so the title was linked to
    // the new title and not frozen like the date.
    EXPECT_NE(title->GetParentPlaceholder(), nullptr);
    EXPECT_EQ(title->GetTransform().frame, otherTitle);
}

// The Latin face of the first character of every text of the forms, as the
// face table names it under the text's own key ("-" for a text whose face
// set is not found there).
std::vector<std::u16string> LatinFacesOf(const Qel::Shape::Forms& forms)
{
    const FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    std::vector<std::u16string> faces;
    for (const auto& form : forms) {
        CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0);
        // A form without a text, or with an empty one, has no first character to read and is left
        // out.
        if (!text || !text->GetString() || text->GetString()->Length() == 0) continue;
        const CZorTextFont& font = text->GetString()->At(0).GetRunFormat().GetFont();
        // Characters whose font carries no face index are skipped too, so the result can be
        // shorter than the list of forms.
        if (!font.Has(ZorFontKey::FaceIndex)) continue;
        FaceMap set;
        // A face index has meaning only together with a key: the same index can name different
        // faces under two masters. The lookup therefore uses the text's own font reference.
        faces.push_back(table.GetEntry(font.GetFaceIndex(), set, text->GetFontReference())
                            ? std::u16string(set[FontSlotLatin].GetString())
                            : u"-");
    }
    return faces;
}

// A slide made on another master's layout from a copy of a slide carries
// that slide's shapes, comments and show flag; its texts name their faces
// in the new master's face sets, so they keep the faces they had.
TEST_F(ActorsTest, ASlideMadeFromAnotherOnAnotherMastersLayoutKeepsItsContentAndFaces)
{
    // The engine and the filters are declared before the document, so they are still there while
    // it is loaded and when it is destroyed.
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker(CZorMarker::Create(document.get()));
    std::u16string format;
    ASSERT_TRUE(
        EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
    PresentationModel* presentation = document->GetPresentation();
    CZorSlidePage* source = presentation->GetSlides().GetAt(3).Get(); // the Serif, Mono and Korean boxes
    // The slide's content has to be loaded before its forms are read and its comments are added
    // to.
    source->EnsureLoaded();
    source->ruzu = 0;
    source->GetComments().push_back(SharePtr<Comment>::Adopt(std::make_unique<Comment>()));
    // Recorded by name rather than by index, because names can be compared across two masters'
    // face sets.
    const std::vector<std::u16string> faces = LatinFacesOf(source->GetContent().GetForms());
    // Guards the comparisons below: two empty lists would be equal and prove nothing.
    ASSERT_GE(faces.size(), 2u);
    CZorSlideLayout* const sourceLayout = source->GetLayout();

    // A second master whose face sets begin with one the deck never uses, so
    // that no face index means the same under both masters.
    auto master = SharePtr<CZorSlideMaster>::Adopt(
        std::make_unique<CZorSlideMaster>(presentation->GetMasters().GetAt(0)->GetTheme()));
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
    master->AddLayout(layout);
    presentation->AddMaster(master);
    // Entered before the slide is made, so an index copied over without being translated could
    // name this face, or find no set and give "-", and the lists of faces would differ.
    TextFontManagerObject()->GetFaceNameTable().AddEntry(
        FaceMap{{FontSlotLatin, CQelStringW(u"Unused Face")}}, MasterFaceKey(master->GetMasterId()));

    // The caller owns the new slide; this test does not insert it into the presentation.
    std::unique_ptr<CZorSlidePage> made =
        marker->GetPresentationActor()->CreateSlideFromSlide(source, layout.Get(), 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetLayout(), layout.Get());
    EXPECT_EQ(LatinFacesOf(made->GetContent().GetForms()), faces);
    for (const auto& form : made->GetContent().GetForms())
        if (CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0)) {
            // Comparing names alone is not enough: a text that kept both its old key and its old
            // index would still name the old face. The key itself must be that of the new master.
            EXPECT_TRUE(text->GetFontReference() == MasterFaceKey(master->GetMasterId()));
        }
    EXPECT_EQ(made->GetComments().size(), 1u);
    EXPECT_EQ(made->ruzu, 0);
    // The source is left as it was.
    EXPECT_EQ(source->GetLayout(), sourceLayout);
    // Translating the faces must happen on the copy; done on shared text it would change the
    // source as well.
    EXPECT_EQ(LatinFacesOf(source->GetContent().GetForms()), faces);
    // Without a layout there is no slide to make, and the result is null.
    EXPECT_TRUE(marker->GetPresentationActor()->CreateSlideFromSlide(source, nullptr, 0) == nullptr);
}

TEST_F(ActorsTest, InsertedSlidesAreNumberedFromTheFirstNumberAndBringTheirCommentAuthorsOnce)
{
    ActorsTestDeck deck({u"One"}, 2);
    IZorPresentation* actor = deck.marker->GetPresentationActor();
    ASSERT_EQ(actor->SetFirstSlideNumber(5), 1);
    ASSERT_GE(actor->GetCommentAuthorId(CQelStringW(u"Ann"), CQelStringW(u"AN")), 0);
    // Pretends that Ann has already made three comments, so her next one must get number 4.
    actor->FindCommentAuthor(0)->lastIndex = 3;

    // A slide from elsewhere with two comments of an author this presentation
    // lacks and one of an author it has.
    CommentAuthorList foreign;
    // Bo is 0 and Ann is 1 in this list, while Ann is 0 in the deck. Matching authors by position
    // would give wrong results, so they have to be found by what they are called.
    AddCommentAuthor(CQelStringW(u"Bo"), CQelStringW(u"B"), foreign);
    AddCommentAuthor(CQelStringW(u"Ann"), CQelStringW(u"AN"), foreign);
    CZorSlideLayout* layout = deck.presentation->GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get();
    auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout));
    // Indexes into the foreign list: two comments by Bo, then one by Ann.
    for (int author : {0, 0, 1}) {
        auto comment = std::make_unique<Comment>();
        // Points into the foreign list for now; inserting the slide must redirect it to an entry
        // of the presentation's own list.
        comment->author = foreign.authors[static_cast<size_t>(author)].Get();
        // The same number on all three comments, so that the renumbering on insertion shows.
        comment->index = 9;
        comment->text = CQelStringW(u"note");
        slide->GetComments().push_back(SharePtr<Comment>::Adopt(std::move(comment)));
    }
    // Insertion does three things checked below: it lists the slide, renumbers the slides, and
    // merges the comment authors.
    ASSERT_EQ(actor->InsertSlide(slide, 0), 1);
    EXPECT_EQ(actor->InsertSlide(slide, 0), 0); // already listed

    // Two slides plus the inserted one, counted from 5, give 5, 6 and 7.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(deck.Slide(i)->GetSlideNumber(), 5 + i);
    CommentAuthorList* authors = deck.presentation->GetCommentAuthors();
    // Ann was matched to her existing entry and Bo was added once for his two comments: two
    // authors, not three or four.
    ASSERT_EQ(authors->authors.size(), 2u);
    const auto& comments = slide->GetComments();
    ASSERT_EQ(comments.size(), 3u);
    EXPECT_EQ(comments[0]->author, authors->authors[1].Get());
    // Bo is new here, so his comments count 1 and 2; Ann goes on from 3 to 4. The old number 9 is
    // gone from all of them.
    EXPECT_EQ(comments[0]->index, 1);
    EXPECT_EQ(comments[1]->index, 2);
    EXPECT_EQ(comments[2]->author, authors->authors[0].Get());
    EXPECT_EQ(comments[2]->index, 4);
    EXPECT_EQ(comments[2]->text, CQelStringW(u"note"));
}

TEST_F(ActorsTest, ShapeAnimationActorGroupsRemapsAndCopiesEvents)
{
    ActorsTestDeck deck({u"One"}, 2);
    IZorShapeAnimationActor* actor = deck.marker->GetShapeAnimationActor();
    CZorSlidePage* slide = deck.Slide(0);

    // Automatic plays share one automatic group at the front; a click play
    // on a shape gets a group triggered by that shape.
    ASSERT_EQ(actor->AddShapeAnimation(slide, 7, 1, 1, 1), 1);
    // Shape 7 was added first, yet its group ends up at index 1, because the automatic group made
    // here is put in front. Shape 9 then joins this group instead of opening another.
    ASSERT_EQ(actor->AddShapeAnimation(slide, 8, 1, 0, 2), 1);
    ASSERT_EQ(actor->AddShapeAnimation(slide, 9, 1, 0, 2), 1);
    // GetTimeline gives a more general type; the cast yields null if the slide has no timeline or
    // one of another kind.
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->GroupCount(), 2);
    EXPECT_EQ(timeline->GroupAt(0)->triggerKind, Stsa::AnimationGroup::kAutomatic);
    EXPECT_EQ(timeline->GroupAt(0)->EventCount(), 2);
    const Stsa::AnimationGroup* trigger = timeline->GroupAt(1);
    EXPECT_EQ(trigger->triggerKind, Stsa::AnimationGroup::kShapeTrigger);
    EXPECT_EQ(trigger->triggerShape, 7);
    EXPECT_EQ(trigger->FirstEvent()->animationId, kZorMediaPlayAnimationId);
    EXPECT_EQ(trigger->FirstEvent()->startType, 0);
    EXPECT_EQ(trigger->FirstEvent()->duration, 1000);

    // Copies: nothing matching gives 0 and an empty (but made) timeline.
    CZorSlidePage* other = deck.Slide(1);
    // The two lists run in parallel, target ids first and source ids second. Source shape 1 has no
    // events here, so nothing is copied.
    EXPECT_EQ(actor->CopyShapeAnimations(other, slide, {70}, {1}), 0);
    ASSERT_NE(other->GetTimeline(), nullptr);
    EXPECT_EQ(dynamic_cast<Stsa::AnimationTimeline*>(other->GetTimeline())->GroupCount(), 0);
    // Maps 7 to 70 and 9 to 90. Shape 8 is not listed, so its event stays behind and the automatic
    // group arrives with one event instead of two. Trigger shapes are mapped as well as event
    // shapes.
    ASSERT_EQ(actor->CopyShapeAnimations(other, slide, {70, 90}, {7, 9}), 1);
    auto* copied = dynamic_cast<Stsa::AnimationTimeline*>(other->GetTimeline());
    ASSERT_EQ(copied->GroupCount(), 2);
    EXPECT_EQ(copied->GroupAt(0)->EventCount(), 1);
    EXPECT_EQ(copied->GroupAt(0)->FirstEvent()->shapeId, 90);
    EXPECT_EQ(copied->GroupAt(1)->triggerShape, 70);

    // Renumbering: a deleted trigger shape takes its group along; other ids
    // are renumbered, a deleted shape's events go.
    ZorShapeIdMap map{{7, kDroppedShapeId}, {8, 80}, {9, kDroppedShapeId}};
    // The timeline is edited in place, so the pointer fetched earlier is still good. Dropping 7
    // removes the triggered group, dropping 9 removes one of the two automatic events, and 8 stays
    // as 80.
    ASSERT_EQ(actor->RemapShapeIds(slide, map), 1);
    ASSERT_EQ(timeline->GroupCount(), 1);
    ASSERT_EQ(timeline->GroupAt(0)->EventCount(), 1);
    EXPECT_EQ(timeline->GroupAt(0)->FirstEvent()->shapeId, 80);
}

// A copied event that starts with the previous one (2, or the kind 3) joins
// the target's last group; on click (0) and after previous (1) open a group
// once per source group.
TEST_F(ActorsTest, CopiedEventsJoinTheLastGroupOnlyWhenTheyStartWithThePreviousOne)
{
    ActorsTestDeck deck({u"One"}, 2);
    IZorShapeAnimationActor* actor = deck.marker->GetShapeAnimationActor();
    CZorSlidePage* source = deck.Slide(0);
    CZorSlidePage* target = deck.Slide(1);
    struct Case
    {
        int startType;
        int targetGroups; // after copying the first event and then this one
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}};
    for (const Case& c : cases) {
        // Both timelines are cleared for each case, or groups from the case before would be
        // counted again.
        source->SetTimeline(nullptr);
        target->SetTimeline(nullptr);
        Stsa::AnimationTimeline* from = GetOrCreateTimeline(source);
        // Two source groups with one event each. The first starts on click and opens a target
        // group; the second has the start type under test. With type 2 it joins that group, giving
        // 1, and with type 0 it opens its own, giving 2.
        from->AddGroup()->AddEvent(7, 10, 0, 500)->startType = 0;
        from->AddGroup()->AddEvent(8, 10, 0, 500)->startType = c.startType;
        ASSERT_EQ(actor->CopyShapeAnimations(target, source, {70, 80}, {7, 8}), 1) << c.startType;
        const auto* to = dynamic_cast<Stsa::AnimationTimeline*>(target->GetTimeline());
        ASSERT_EQ(to->GroupCount(), c.targetGroups) << c.startType;
        const Stsa::AnimationGroup* last = to->GroupAt(to->GroupCount() - 1);
        // Whether it joined or opened a group, the event copied second must be the last one, with
        // its own start type unchanged.
        EXPECT_EQ(last->EventAt(last->EventCount() - 1)->shapeId, 80) << c.startType;
        EXPECT_EQ(last->EventAt(last->EventCount() - 1)->startType, c.startType);
    }
}

TEST_F(ActorsTest, TakeOffManagerAddsTheGroupsOfItsMode)
{
    ActorsTestDeck deck({u"One"}, 1);
    CZorSlidePage* slide = deck.Slide(0);
    SharePtr<Qel::Shape::Form> rect = DocTest::ZorRect(
        Qel::Shape::OptRectF{1, 0, 0, DocTest::kInch, DocTest::kInch}, DocTest::Solid(1, 2, 3));
    DocTest::Add(*slide, rect);
    const int id = static_cast<int>(rect->GetId());
    IZorTakeOffDocumentManager* manager = deck.marker->GetTakeOffDocumentManager();
    EXPECT_EQ(manager->GetMode(), 1);
    // Without a shape there is nothing to animate, and the call answers 0.
    EXPECT_EQ(manager->AddTakeOffAnimation(slide, nullptr), 0);
    struct Case
    {
        int mode;
        int groups;
        // Not looked at when groups is 0, as the loop moves on before comparing effects.
        int firstEffect;
    } cases[] = {{0, 0, 0}, {8, 0, 0}, {2, 1, 6}, {5, 2, 1}};
    // Modes 0 and 8 add nothing, mode 2 adds one group with effect 6, and mode 5 adds two groups,
    // with effects 1 and 11.
    for (const Case& c : cases) {
        slide->SetTimeline(nullptr);
        manager->SetMode(c.mode);
        EXPECT_EQ(manager->AddTakeOffAnimation(slide, rect.Get()), c.groups > 0 ? 1 : 0) << c.mode;
        const auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
        // The timeline was cleared above, so the call makes one even in the modes where it adds no
        // group and returns 0.
        ASSERT_NE(timeline, nullptr);
        ASSERT_EQ(timeline->GroupCount(), c.groups) << c.mode;
        if (c.groups == 0) continue;
        const Stsa::AnimationGroup* first = timeline->GroupAt(0);
        EXPECT_EQ(first->triggerKind, Stsa::AnimationGroup::kShapeTrigger);
        EXPECT_EQ(first->triggerShape, id);
        EXPECT_EQ(first->FirstEvent()->animationId, c.firstEffect);
        EXPECT_EQ(first->FirstEvent()->duration, 500);
        if (c.groups == 2) {
            // Starting after the previous click's effects makes it automatic.
            EXPECT_EQ(timeline->GroupAt(1)->triggerKind, Stsa::AnimationGroup::kAutomatic);
            EXPECT_EQ(timeline->GroupAt(1)->FirstEvent()->animationId, 11);
            EXPECT_EQ(timeline->GroupAt(1)->FirstEvent()->startType, 1);
        }
    }
}

TEST_F(ActorsTest, SlidePayloadCarriesSlidesNotesAndMastersAndPastesThemBack)
{
    ActorsTestDeck source({u"Ocean", u"Forest"}, 0);
    // The first and third slides use "Ocean" and the second uses "Forest". The first is not
    // selected later, so the payload must leave it out.
    CZorSlidePage* a = source.AddSlide(0);
    CZorSlidePage* b = source.AddSlide(1);
    CZorSlidePage* c = source.AddSlide(0);
    auto notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(
        SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true))));
    source.presentation->AddNotesMaster(notesMaster);
    b->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    c->ruzu = 0;
    // Gives the third slide a timeline, so that its transfer can be checked; the notes go with the
    // second slide.
    ASSERT_EQ(source.marker->GetShapeAnimationActor()->AddShapeAnimation(c, 4, 1, 1, 1), 1);
    (void)a;

    // Slides 2 and 1 selected in that order are carried in page order; the
    // two masters they use are carried once each.
    IZorDocPages* pages = source.marker->GetPages(kZorPagesSlides);
    pages->Select(2, TRUE);
    // Passing FALSE keeps slide 2 selected, as the payload's two slides show.
    pages->Select(1, FALSE);
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(source.marker.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetKind(), kZorClipSlidePages);
    EXPECT_EQ(payload->GetFormatName(), CQelStringW(u"Tolvira 2010 Native::Slide Pages"));
    // Belongs to the payload's own document, apart from the source deck's presentation.
    PresentationModel* held = payload->GetDocument()->GetPresentation();
    ASSERT_EQ(held->GetSlides().GetCount(), 2u);
    EXPECT_EQ(held->GetMasters().GetCount(), 2u);
    // Index 0 has the notes, and index 1 has the cleared flag and the timeline: page order, though
    // slide 2 was selected first.
    EXPECT_NE(held->GetSlides().GetAt(0)->GetNotesSlide(), nullptr);
    EXPECT_EQ(held->GetSlides().GetAt(1)->ruzu, 0);
    EXPECT_NE(held->GetSlides().GetAt(1)->GetTimeline(), nullptr);
    EXPECT_EQ(held->GetNotesMasters().GetCount(), 1u);
    // Its picture is the first slide at half its size.
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> picture = payload->RenderPicture(nullptr);
    ASSERT_NE(picture.Get(), nullptr);
    const SlideSizeRecord& size = held->SlideSize();
    Qel::Shape::Render::Pixels pixels(picture);
    // The slide width is in units of 914400 to the inch, turned into pixels at 96 to the inch and
    // halved, plus one. A width of 12192000 would be 1280 pixels, so 640 after halving and 641 in
    // the picture.
    EXPECT_EQ(pixels.GetWidth(), static_cast<UINT>(std::lround(size.cx * 96.0 / 914400.0 * 0.5)) + 1);

    // Keeping the source formatting into a deck that already has a
    // different "Ocean" master: the pasted one is renamed, each master comes
    // once, the slides land after the last slide with their notes, their
    // visibility and their animations.
    ActorsTestDeck target({u"Ocean"}, 1);
    // The two "Ocean" masters are built by the same steps; taking away this one's background is
    // what makes them differ, so that the pasted one has to come in as a separate master.
    target.presentation->GetMasters().GetAt(0)->SetBackground(nullptr);
    payload->pasteMode = PASTE_KEEP_SOURCE;
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    ASSERT_EQ(target.presentation->GetSlides().GetCount(), 3u);
    // The deck's own "Ocean" plus the two carried masters. They arrive in the order the slides use
    // them, so "Forest" is at index 1 and the renamed one at index 2.
    ASSERT_EQ(target.presentation->GetMasters().GetCount(), 3u);
    EXPECT_EQ(target.presentation->GetMasters().GetAt(2)->GetName(), CQelStringW(u"1_Ocean"));
    EXPECT_NE(target.Slide(1)->GetNotesSlide(), nullptr);
    EXPECT_EQ(target.presentation->GetNotesMasters().GetCount(), 1u);
    EXPECT_EQ(target.Slide(2)->ruzu, 0);
    EXPECT_NE(target.Slide(2)->GetTimeline(), nullptr);
    // Checks that the pasted slide follows the renamed master and not the deck's own "Ocean".
    EXPECT_EQ(target.Slide(2)->GetLayout()->GetMaster(), target.presentation->GetMasters().GetAt(2).Get());

    // Using the destination: the slides take the anchor's master and add no
    // master; an empty deck has no anchor and takes nothing.
    payload->pasteMode = PASTE_USE_DESTINATION;
    // The same payload can be pasted again after changing its mode. Two more slides make 3 + 2 =
    // 5, while the masters stay at 3.
    ASSERT_EQ(payload->Paste(target.marker.get()), 1);
    EXPECT_EQ(target.presentation->GetSlides().GetCount(), 5u);
    EXPECT_EQ(target.presentation->GetMasters().GetCount(), 3u);
    ActorsTestDeck bare({u"Ocean"}, 0);
    EXPECT_EQ(payload->Paste(bare.marker.get()), 0);
    EXPECT_EQ(bare.presentation->GetSlides().GetCount(), 0u);
    payload->pasteMode = PASTE_TEXT_ONLY;
    // Slide pages cannot be pasted as text only, so the call answers 0.
    EXPECT_EQ(payload->Paste(target.marker.get()), 0);
}

TEST_F(ActorsTest, ShapePayloadKeepsIdsAndTimingAndPastesClearOfTheOriginal)
{
    using DocTest::kInch;
    ActorsTestDeck deck({u"One"}, 1);
    CZorSlidePage* slide = deck.Slide(0);
    const Qel::Shape::OptRectF frame{1, kInch, kInch, 2 * kInch, kInch};
    SharePtr<Qel::Shape::Form> rect = DocTest::ZorRect(frame, DocTest::Solid(10, 20, 30));
    DocTest::Add(*slide, rect);
    const uint32_t id = rect->GetId();
    ASSERT_EQ(deck.marker->GetShapeAnimationActor()->AddShapeAnimation(slide, static_cast<int>(id), 1, 1, 1),
              1);
    // View mode 1 makes the payload carry shapes; the deck's default of 2 would carry whole
    // slides.
    deck.site.viewMode = 1;
    deck.marker->GetPages(kZorPagesSlides)->Select(0, TRUE);
    deck.marker->SetCurrentPagesKind(kZorPagesSlides);

    // Nothing selected: nothing to carry.
    EXPECT_EQ(MakeClipboardData(deck.marker.get()), nullptr);

    // The local rect keeps its share in the form, so this borrowed pointer stays good for the
    // whole test.
    deck.site.selected = {rect.Get()};
    std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(deck.marker.get());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetKind(), kZorClipSlideShapes);
    CZorBaseSlide* content = payload->GetContentPage();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetContent().GetForms().GetCount(), 1);
    // The id has to be kept inside the payload, because the events of its timeline name their
    // shapes by id.
    EXPECT_EQ(content->GetContent().GetForms().GetAt(0)->GetId(), id);
    EXPECT_NE(static_cast<CZorSlidePage*>(content)->GetTimeline(), nullptr);
    EXPECT_NE(payload->GetContentTheme(), nullptr);

    // Pasted twice onto the page it came from: fresh ids, each copy moved
    // clear of the shapes already there; the original stays where it was.
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    ASSERT_EQ(payload->Paste(deck.marker.get()), 1);
    const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 3);
    EXPECT_EQ(forms.GetAt(0)->GetTransform().frame, frame);
    std::vector<uint32_t> ids;
    // Compares each pair once. With three forms these are 1 with 0, 2 with 0 and 2 with 1, so the
    // second copy must also avoid the first one and not just the original.
    for (int i = 0; i < 3; ++i) {
        ids.push_back(forms.GetAt(i)->GetId());
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(j)]);
            EXPECT_NE(forms.GetAt(i)->GetTransform().frame.x, forms.GetAt(j)->GetTransform().frame.x);
        }
    }

    // The payload outlives its source document and pastes into another.
    std::unique_ptr<CZorClipboardData> kept = std::move(payload);
    ActorsTestDeck other({u"Two"}, 1);
    other.site.viewMode = 1;
    other.marker->SetCurrentPagesKind(kZorPagesSlides);
    // The marker goes before the document it works on. The slide and forms variables refer into
    // that document and must not be used from here on.
    deck.marker.reset();
    deck.document.reset();
    ASSERT_EQ(kept->Paste(other.marker.get()), 1);
    ASSERT_EQ(other.Slide(0)->GetContent().GetForms().GetCount(), 1);
    // The other page has no shapes to keep clear of, so the copy lands exactly where the original
    // was.
    EXPECT_EQ(other.Slide(0)->GetContent().GetForms().GetAt(0)->GetTransform().frame, frame);
}

TEST_F(ActorsTest, PayloadKindFollowsTheView)
{
    ActorsTestDeck deck({u"One"}, 1);
    struct Case
    {
        int view;
        int kind; // 0: none
    } cases[] = {
        {1, kZorClipSlideShapes}, {2, kZorClipSlidePages}, {10, kZorClipSlidePages}, {7, 0}, {8, 0}, {0, 0}};
    for (const Case& c : cases) {
        deck.site.viewMode = c.view;
        // Nothing is selected in this deck, yet view mode 1 still gives an object: creating one
        // depends on the view alone, whereas MakeClipboardData gives null for an empty selection.
        std::unique_ptr<CZorClipboardData> data = CreateClipboardData(deck.marker.get());
        EXPECT_EQ(data ? data->GetKind() : 0, c.kind) << c.view;
    }
    // A missing marker and the kinds 12 and 14 give null, so callers must check the result before
    // using it.
    EXPECT_EQ(CreateClipboardData(nullptr), nullptr);
    EXPECT_EQ(CreateClipboardDataOfKind(12), nullptr);
    EXPECT_EQ(CreateClipboardDataOfKind(14), nullptr);
}

} // namespace

namespace {

// An inserted slide's placeholders that are plain shapes without a text get
// one of their own (showing the prompt); a slide's content copied into
// another carries its own background.
TEST_F(ActorsTest, InsertedPlaceholdersGetTextsAndCopiedContentItsBackground)
{
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker(CZorMarker::Create(document.get()));
    std::u16string format;
    ASSERT_TRUE(
        EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
    PresentationModel* presentation = document->GetPresentation();
    CZorSlidePage* source = presentation->GetSlides().GetAt(0).Get();
    source->EnsureLoaded();
    auto slide = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(*source));
    CZorSlidePage::SetLayout(*slide, source->GetLayout());
    // Borrowed from the slide, whose local share keeps them alive past the insertion.
    std::vector<CZorPlaceholder*> placeholders = slide->OwnPlaceholders();
    ASSERT_FALSE(placeholders.empty());
    // With the contents cleared, any text found after the insertion must be one that the insertion
    // made.
    for (CZorPlaceholder* placeholder : placeholders)
        placeholder->SetContents(nullptr);
    ASSERT_EQ(marker->GetPresentationActor()->InsertSlide(slide, 1), 1);
    for (CZorPlaceholder* placeholder : placeholders) {
        const CZorTextObject* text = ZorMarkerText::TextAt(placeholder, 0);
        ASSERT_NE(text, nullptr);
        // The new text must be tied to an object of the presentation that the slide was inserted
        // into.
        EXPECT_EQ(text->GetOwnerObject(), presentation->GetKinsoku());
    }

    // The source's own background goes along to the target.
    source->SetBackground(SlideBackground::FromBrush(DocTest::Solid(10, 20, 40)));
    CZorSlidePage* target = presentation->GetSlides().GetAt(2).Get();
    target->EnsureLoaded();
    // The target had its content loaded just before, so that later loading cannot replace what is
    // copied in here.
    ASSERT_EQ(marker->GetPresentationActor()->CopySlideContent(target, source, 0), 1);
    ASSERT_NE(target->GetContent().GetBackground(), nullptr);
    // Checks the colour that results under the target's theme, beyond the mere presence of a
    // background.
    EXPECT_EQ(GetSlideBackgroundColor(*target, target->GetTheme().Get()),
              Qel::Shape::Color::FromRgb(10, 20, 40));
}

} // namespace
