// Pastes as undo steps: each paste of the program's own clipboard content
// into an opened deck is one step, and undoing it gives back the deck as it
// was saved before the paste, redoing it the deck as saved after it.
#include "document/baseslide.h"
#include "document/docpages.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/undo/undomanager.h"
#include "shape/form/forms.h"
#include "tests/editing/undodeckfixture.h"
#include "text/layout/viewmode.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

class ClipboardUndoTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }

    // Makes the page at the index of the collection current and alone
    // selected, in a view of the mode.
    void Show(int mode, int pagesKind, int index)
    {
        view.viewMode = mode;
        marker->SetCurrentPagesKind(pagesKind);
        IZorDocPages* pages = marker->GetPages(pagesKind);
        pages->ClearSelection();
        pages->Select(index, TRUE);
    }

    // Pastes once, then checks that the paste made one step that undoes and
    // redoes exactly.
    void ExpectPasteIsOneExactStep(CZorClipboardData& payload)
    {
        const auto original = Save();
        ASSERT_FALSE(original.empty());
        const int steps = history().CountUndoGroups();
        ASSERT_EQ(payload.Paste(marker.get()), 1);
        const auto pasted = Save();
        ASSERT_FALSE(Differences(pasted, original).empty());
        EXPECT_EQ(history().CountUndoGroups(), steps + 1);
        const std::vector<std::string> none;
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), pasted), none);
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
    }
};

TEST_F(ClipboardUndoTest, SlidePastesUndoAndRedoExactlyWithEitherFormatting)
{
    // Slide 3 stands on another master than slide 1: kept as it is, its
    // master comes along; on the destination's master, a layout may.
    struct Case
    {
        const char* name;
        int mode;
    } cases[] = {{"keep source", PASTE_KEEP_SOURCE}, {"use destination", PASTE_USE_DESTINATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlideList, kZorPagesSlides, 3);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        ASSERT_EQ(payload->GetKind(), kZorClipSlidePages);
        payload->pasteMode = c.mode;
        Show(ZorViewSlideList, kZorPagesSlides, 0);
        const UINT slides = presentation().GetSlides().GetCount();
        const UINT masters = presentation().GetMasters().GetCount();
        ExpectPasteIsOneExactStep(*payload);
        EXPECT_EQ(presentation().GetSlides().GetCount(), slides);
        EXPECT_EQ(presentation().GetMasters().GetCount(), masters);
    }
}

TEST_F(ClipboardUndoTest, MasterAndLayoutPastesUndoAndRedoExactly)
{
    for (int index : {0, 1}) {
        SCOPED_TRACE(index ? "layout" : "master");
        Show(ZorViewMasterList, kZorPagesSlideMasters, index);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        ASSERT_EQ(payload->GetKind(), index ? kZorClipSlideLayouts : kZorClipSlideMasters);
        ExpectPasteIsOneExactStep(*payload);
    }
}

TEST_F(ClipboardUndoTest, ShapePastesUndoAndRedoExactlyOnTheirOwnAndAnotherSlide)
{
    CZorSlidePage& first = *presentation().GetSlides().GetAt(0);
    ASSERT_GE(first.GetContent().GetForms().GetCount(), 2);
    struct Case
    {
        const char* name;
        int target;
        int mode;
    } cases[] = {{"same slide", 0, PASTE_USE_DESTINATION},
                 {"another theme, kept", 3, PASTE_KEEP_SOURCE},
                 {"another theme, adapted", 3, PASTE_USE_DESTINATION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(ZorViewSlide, kZorPagesSlides, 0);
        view.selection.Clear(true, false);
        view.Select(first.GetContent().GetForms().GetAt(0), 1);
        view.Select(first.GetContent().GetForms().GetAt(1), 2);
        std::unique_ptr<CZorClipboardData> payload = MakeClipboardData(marker.get());
        ASSERT_NE(payload, nullptr);
        ASSERT_EQ(payload->GetKind(), kZorClipSlideShapes);
        payload->pasteMode = c.mode;
        view.selection.Clear(true, false);
        Show(ZorViewSlide, kZorPagesSlides, c.target);
        CZorSlidePage& target = *presentation().GetSlides().GetAt(UINT(c.target));
        const int count = target.GetContent().GetForms().GetCount();
        ExpectPasteIsOneExactStep(*payload);
        EXPECT_EQ(target.GetContent().GetForms().GetCount(), count);
    }
}

} // namespace
