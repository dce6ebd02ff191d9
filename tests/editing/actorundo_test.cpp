// The presentation actor records every change before it makes it: each
// change made through it on an opened deck is undone and redone exactly.
#include "document/pages/animationrecords.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/undomanager.h"
#include "formats/marker/izoractors.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/undodeckfixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

// Opens themes.pptx for each test on top of the base fixture, which supplies the marker, the undo
// history, Save and Differences used below.
class ActorUndoTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: Open and the marker that actor() reads belong to the
        // base fixture.
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }
    IZorPresentation& actor() { return *marker->GetPresentationActor(); }
};

// Runs a table of changes through one procedure: save, change, undo, redo and undo again,
// comparing the saved decks at each stage. A new kind of change needs only a new entry whose
// lambda makes the change and asserts what the actor returned.
TEST_F(ActorUndoTest, EveryChangeOfThePresentationIsUndoneAndRedoneExactly)
{
    // The lambdas look up their slides when they run, not when the table is built, so an index
    // such as GetAt(2) means the slide standing there after the earlier cases were undone.
    struct Case
    {
        const char* name;
        // It returns void because the ASSERT macros need that. A failed ASSERT leaves only the
        // lambda, and the loop then goes on to its own checks of the deck and the step count.
        std::function<void()> change;
    } cases[] = {
        {"remove a slide",
         [&] { ASSERT_NE(actor().RemoveSlide(presentation().GetSlides().GetAt(1)).Get(), nullptr); }},
        {"insert slides",
         [&] {
             CZorSlidePage& source = *presentation().GetSlides().GetAt(0);
             std::vector<SharePtr<CZorSlidePage>> copies;
             for (int i = 0; i < 2; ++i) {
                 copies.push_back(SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(source)));
                 CZorSlidePage::SetLayout(*copies.back(), source.GetLayout());
             }
             // Two slides go in with one call, so the expected 1 reports success and is not the
             // number of slides inserted.
             ASSERT_EQ(actor().InsertSlides(copies, 1), 1);
         }},
        {"hide a slide",
         [&] { ASSERT_EQ(actor().SetSlideVisible(presentation().GetSlides().GetAt(2).Get(), 0), 1); }},
        {"first number", [&] { ASSERT_EQ(actor().SetFirstSlideNumber(7), 1); }},
        {"title placeholders",
         [&] {
             // The new value is the opposite of the present one, so the deck changes whatever the
             // file holds. Setting the value it already has would leave no difference for the loop
             // to find.
             ASSERT_EQ(actor().SetRuzuSpecialPlaceholders(presentation().ruzuSpecialPlsOnTitleSld ? 0 : 1),
                       1);
         }},
    };
    // Each case starts from the deck the one before left, saved once.
    auto deck = Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = deck;
        // An empty save would make the comparisons below say nothing about the deck.
        ASSERT_FALSE(original.empty());
        const int steps = history().CountUndoGroups();
        c.change();
        const auto changed = Save();
        // The change has to show in the saved deck. Otherwise the undo comparison would also pass
        // for a call that did nothing.
        ASSERT_FALSE(Differences(changed, original).empty());
        ASSERT_GT(history().CountUndoGroups(), steps);
        // Comparing with an empty list, rather than testing for emptiness, has a failure print the
        // entries that differ.
        const std::vector<std::string> none;
        // Several records of one call are several steps; all are taken back.
        const int made = history().CountUndoGroups() - steps;
        // The number of groups is passed, so one Undo call takes back the whole change: with 3
        // groups before and 5 after it, made is 2.
        EXPECT_EQ(history().Undo(marker.get(), made), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), made), 1);
        EXPECT_EQ(Differences(Save(), changed), none);
        // The second undo shows that the redo left steps that can be taken back again, and it
        // returns the deck to where the case began.
        EXPECT_EQ(history().Undo(marker.get(), made), 1);
        deck = Save();
        EXPECT_EQ(Differences(deck, original), none);
    }
}

} // namespace

namespace {

// The slide and notes sizes are recorded before they change: undo and redo
// exchange them.
TEST_F(ActorUndoTest, SlideAndNotesSizesAreUndoneAndRedone)
{
    // Pairs a getter with its setter, so both sizes go through the same steps. A case ends with
    // its change redone and not undone, which is harmless because the next one reads its own
    // starting size.
    struct Case
    {
        const char* name;
        std::function<void(SlideSizeRecord&)> get;
        std::function<int(const SlideSizeRecord&)> set;
    } cases[] = {
        {"slide size", [&](SlideSizeRecord& out) { actor().GetSlideSize(out); },
         [&](const SlideSizeRecord& size) { return actor().SetSlideSize(size); }},
        {"notes size", [&](SlideSizeRecord& out) { actor().GetNotesSize(out); },
         [&](const SlideSizeRecord& size) { return actor().SetNotesSize(size); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideSizeRecord before;
        c.get(before);
        // Only the width grows and the height is kept: a width of 9144000 would become 10058400.
        // That is why the checks below compare cx alone.
        const SlideSizeRecord wanted{before.cx + 914400, before.cy, 0};
        const int steps = history().CountUndoGroups();
        ASSERT_EQ(c.set(wanted), 1);
        // Exactly one step is expected here, whereas the test above accepts several for one call.
        // The undo and redo below therefore pass a fixed 1.
        EXPECT_EQ(history().CountUndoGroups(), steps + 1);
        SlideSizeRecord now;
        c.get(now);
        EXPECT_EQ(now.cx, wanted.cx);
        ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        c.get(now);
        EXPECT_EQ(now.cx, before.cx);
        ASSERT_EQ(history().Redo(marker.get(), 1), 1);
        c.get(now);
        EXPECT_EQ(now.cx, wanted.cx);
    }
}

} // namespace

namespace {

class ShapeAnimationUndoTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        // The marker gets its site, the shape editor view held by this fixture, before the deck is
        // opened.
        marker->SetSite(&editor);
        Open("animations.pptx");
        marker->SetCurrentPagesKind(kZorPagesSlides);
        // SetShapeRepeating and the media calls name a shape but no slide, and the tests look for
        // their effect on Slide(1), so that page must be the current one.
        marker->GetPages(kZorPagesSlides)->Select(1, TRUE);
    }
    IZorShapeAnimationActor& actor() { return *marker->GetShapeAnimationActor(); }
    CZorSlidePage& Slide(int index) { return *presentation().GetSlides().GetAt(index); }
    EditingTest::ShapeEditorView editor;
};

// Every timeline change of the shape animation actor is an undo step that
// gives the deck back exactly.
TEST_F(ShapeAnimationUndoTest, EveryTimelineChangeOfTheActorIsUndoneAndRedone)
{
    // The cases work on the shape with id 3, which the sample deck must therefore hold. Each
    // leaves the deck as it found it, since the loop ends with an undo.
    struct Case
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"add", [&] { ASSERT_EQ(actor().AddShapeAnimation(&Slide(1), 3, 1, 1, 1), 1); }},
        {"repeat", [&] { ASSERT_EQ(actor().SetShapeRepeating(3, 1), 1); }},
        {"copy",
         [&] {
             // The id is read from the last form of the second slide, so the case does not depend
             // on a fixed number for it.
             const Qel::Shape::Forms& forms = Slide(1).GetContent().GetForms();
             const int id = int(forms.GetAt(forms.GetCount() - 1)->GetId());
             ASSERT_EQ(actor().CopyShapeAnimations(&Slide(0), &Slide(1), {id}, {3}), 1);
         }},
    };
    auto deck = Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = deck;
        const int steps = history().CountUndoGroups();
        c.change();
        const auto changed = Save();
        ASSERT_FALSE(Differences(changed, original).empty());
        // One actor call must be exactly one group, so that a single undo takes back the whole
        // timeline change.
        ASSERT_EQ(history().CountUndoGroups(), steps + 1);
        const std::vector<std::string> none;
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), changed), none);
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        deck = Save();
        EXPECT_EQ(Differences(deck, original), none);
    }
}

// A movie set to play by itself is stored as starting after the previous
// event of the automatic group; set to play on its own click, it starts on
// that click. Each change is one undo step.
TEST_F(ShapeAnimationUndoTest, AutomaticMediaPlayStartsAfterThePreviousEvent)
{
    const std::string path = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png";
    // Each byte of the path becomes one UTF-16 unit, which holds for a path in plain ASCII. This
    // call reports success with 0, unlike the actor's calls, which return 1.
    ASSERT_EQ(marker->GetShapeHandler()->InsertPictureFile(
                  CQelStringW(std::u16string(path.begin(), path.end()).c_str()), 1, 0, 0),
              0);
    const Qel::Shape::Forms& forms = Slide(1).GetContent().GetForms();
    // The picture just inserted is the last form of the slide.
    Qel::Shape::Form* picture = forms.GetAt(forms.GetCount() - 1).Get();
    const int id = int(picture->GetId());
    auto link = std::make_unique<HyperlinkInfo>();
    // The movie action is what makes the picture count as media. The file it names is not created
    // by this test.
    link->SetAction(
        std::make_unique<CZorHyperlinkVideoFileAction>(CQelStringW(u"clip.mp4"), kHyperlinkMediaMovie));
    AsZorShape(picture)->SetHyperlink(std::move(link));
    ASSERT_EQ(actor().SetMediaAutoPlay(id), 1);
    const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(Slide(1).GetTimeline());
    const Stsa::AnimationEvent* play = timeline->FindEventOfShape(id);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->startType, 1);
    EXPECT_EQ(actor().HasWithPreviousAnimation(id), 1);
    EXPECT_EQ(actor().HasOwnClickTrigger(id), 0);
    // Saved between the two changes: this is the state that undoing only the second one must give
    // back.
    const auto automatic = Save();

    ASSERT_EQ(actor().SetMediaClickPlay(id), 1);
    EXPECT_EQ(actor().HasWithPreviousAnimation(id), 0);
    EXPECT_EQ(actor().HasOwnClickTrigger(id), 1);
    // The event is looked up again, as the change may have put another one in its place.
    play = timeline->FindEventOfShape(id);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->startType, 0);

    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Differences(Save(), automatic), std::vector<std::string>());
    // The undo may have replaced the timeline as well, so both pointers are fetched anew before
    // they are read.
    timeline = dynamic_cast<const Stsa::AnimationTimeline*>(Slide(1).GetTimeline());
    play = timeline->FindEventOfShape(id);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->startType, 1);
    EXPECT_EQ(actor().HasWithPreviousAnimation(id), 1);
}

// Pasting an animated shape: the shape and the events copied with it are one
// undo step, taken back whole.
TEST_F(ShapeAnimationUndoTest, APastedAnimatedShapeIsUndoneWithItsEvents)
{
    // Counts the events of one shape over all groups of the slide's timeline. A slide without a
    // timeline gives 0, which the check after the undo may rely on.
    const auto eventsOf = [&](CZorSlidePage& slide, int id) {
        int count = 0;
        const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(slide.GetTimeline());
        for (int g = 0; timeline && g < timeline->GroupCount(); ++g)
            for (int e = 0; e < timeline->GroupAt(g)->EventCount(); ++e)
                count += timeline->GroupAt(g)->EventAt(e)->shapeId == id ? 1 : 0;
        return count;
    };
    const Qel::Shape::Forms& sourceForms = Slide(1).GetContent().GetForms();
    const SharePtr<Qel::Shape::Form> list =
        Qel::Shape::FindFormByIdInRange(sourceForms.begin(), sourceForms.end(), 3);
    ASSERT_TRUE(list.Get());
    ASSERT_GT(eventsOf(Slide(1), 3), 0);
    Qel::Shape::Forms forms;
    // The clone keeps its id 3, which ties it to its events on the source slide.
    // InsertFormsIntoSlide is given that slide as its last argument.
    forms.Append(Qel::Shape::IdPolicy::Keep, SharePtr<Qel::Shape::Form>::Adopt(list->Clone()));
    const int before = Slide(0).GetContent().GetForms().GetCount();
    const int steps = history().CountUndoGroups();
    ASSERT_EQ(marker->GetShapeHandler()->InsertFormsIntoSlide(&Slide(0), forms, &Slide(1)), 0);
    const Qel::Shape::Forms& pageForms = Slide(0).GetContent().GetForms();
    ASSERT_EQ(pageForms.GetCount(), before + 1);
    // The old count is the index of the appended form: with 4 forms before, the pasted one is at
    // index 4. Its id is read from the page, as it need not still be 3.
    const int pasted = int(pageForms.GetAt(before)->GetId());
    EXPECT_EQ(eventsOf(Slide(0), pasted), eventsOf(Slide(1), 3));
    ASSERT_EQ(history().CountUndoGroups(), steps + 1);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Slide(0).GetContent().GetForms().GetCount(), before);
    EXPECT_EQ(eventsOf(Slide(0), pasted), 0);
}

} // namespace
