// The presentation actor records every change before it makes it: each
// change made through it on an opened deck is undone and redone exactly.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "editing/undo/undomanager.h"
#include "formats/marker/izoractors.h"
#include "tests/editing/undodeckfixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

class ActorUndoTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }
    IZorPresentation& actor() { return *marker->GetPresentationActor(); }
};

TEST_F(ActorUndoTest, EveryChangeOfThePresentationIsUndoneAndRedoneExactly)
{
    struct Case
    {
        const char* name;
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
             ASSERT_EQ(actor().InsertSlides(copies, 1), 1);
         }},
        {"hide a slide",
         [&] { ASSERT_EQ(actor().SetSlideVisible(presentation().GetSlides().GetAt(2).Get(), 0), 1); }},
        {"first number", [&] { ASSERT_EQ(actor().SetFirstSlideNumber(7), 1); }},
        {"title placeholders",
         [&] {
             ASSERT_EQ(actor().SetRuzuSpecialPlaceholders(presentation().ruzuSpecialPlsOnTitleSld ? 0 : 1),
                       1);
         }},
    };
    // Each case starts from the deck the one before left, saved once.
    auto deck = Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = deck;
        ASSERT_FALSE(original.empty());
        const int steps = history().CountUndoGroups();
        c.change();
        const auto changed = Save();
        ASSERT_FALSE(Differences(changed, original).empty());
        ASSERT_GT(history().CountUndoGroups(), steps);
        const std::vector<std::string> none;
        // Several records of one call are several steps; all are taken back.
        const int made = history().CountUndoGroups() - steps;
        EXPECT_EQ(history().Undo(marker.get(), made), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), made), 1);
        EXPECT_EQ(Differences(Save(), changed), none);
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
        const SlideSizeRecord wanted{before.cx + 914400, before.cy, 0};
        const int steps = history().CountUndoGroups();
        ASSERT_EQ(c.set(wanted), 1);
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
