// Page list and page setting edits as undo steps: each edit is made as a
// command makes it, recorded, and undone and redone; the saved deck must be
// the one before or after the edit every time.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "editing/marker/outlineentries.h"
#include "editing/undo/pageundoitems.h"
#include "editing/undo/undomanager.h"
#include "tests/editing/textediting.h"
#include "tests/editing/undodeckfixture.h"
#include "text/edit/texteditor.h"
#include "text/layout/viewmode.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;

class PageUndoItemsTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }
    IZorDocPages& slides() { return *marker->GetPagesContainer()->GetPages(kZorPagesSlides); }
};

TEST_F(PageUndoItemsTest, RemovedSlideComesBackAtItsPlace)
{
    const SharePtr<CZorSlidePage> slide = presentation().GetSlides().GetAt(1);
    auto item = CZorUndoItemRemoveSlidePage::Create(*marker, slide, 1);
    ExpectExactUndo(std::move(item), [&] {
        presentation().RemoveSlideAt(1);
        presentation().RenumberSlidesFrom(1);
        slide->GetLayout()->RemovePage(slide.Get());
    });
    EXPECT_EQ(presentation().GetSlides().GetAt(1).Get(), slide.Get());
    EXPECT_EQ(slides().GetCurrentIndex(), 1);
    // A slide the presentation does not hold is not recorded.
    SharePtr<CZorSlidePage> loose = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(*slide));
    EXPECT_EQ(CZorUndoItemRemoveSlidePage::Create(*marker, loose, 1), nullptr);
}

TEST_F(PageUndoItemsTest, InsertedSlideGoesAndComesBackWithTheSelectionOfItsTime)
{
    slides().ClearSelection();
    slides().Select(0, FALSE);
    slides().Select(2, TRUE);
    CZorSlidePage& source = *presentation().GetSlides().GetAt(3);
    SharePtr<CZorSlidePage> copy = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(source));
    CZorSlidePage::SetLayout(*copy, source.GetLayout());
    auto item = CZorUndoItemInsertSlidePage::Create(*marker, copy, 1, 1);
    ExpectExactUndo(std::move(item), [&] {
        presentation().InsertSlide(copy, 1);
        slides().ClearSelection();
        slides().Select(1, TRUE);
    });
    // The last undo selected again what was selected when the slide went in.
    EXPECT_EQ(slides().GetSelection(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(slides().GetCurrentIndex(), 2);
    EXPECT_EQ(presentation().IndexOfSlide(copy.Get()), -1);
}

// In the outline view the caret follows the slides a step puts back or takes
// away: undoing a removal gives back the selection of its time, otherwise the
// caret goes to the start of the current slide's first entry.
TEST_F(PageUndoItemsTest, TheOutlineCaretFollowsRemovedAndInsertedSlides)
{
    view.viewMode = ZorViewOutline;
    CZorOutlineEntries entries(*marker);
    const std::unique_ptr<CZorTextObject> outline = entries.BuildOutline();
    ASSERT_TRUE(outline);
    EditingTest::OutlineEditing editing;
    editing.editor.SetTextObject(outline.get());
    editing.editor.SetEntryList(&entries);
    view.textEdit = &editing;
    const auto firstBody = [&](int slide) {
        for (int body = 0; body < outline->GetDocumentCount(); ++body)
            if (outline->GetOutlineEntry(body) && outline->GetOutlineEntry(body)->GetEntryGroup() == slide)
                return body;
        return -1;
    };
    const auto caret = [&] { return editing.editor.CaretHolder()->position; };
    const auto selection = [&] {
        TextRange range;
        return editing.editor.Selection().Get(ZorSelectionKind::Text, range) ? range : TextRange();
    };
    ASSERT_GE(firstBody(1), 0);
    ASSERT_GE(firstBody(2), 0);

    // A selection inside slide 1's entries when the slide goes.
    const WORD body = WORD(firstBody(1));
    editing.editor.SetCaretPosition(TextPosition(body, 3), editing.editor.CaretHolder(), true);
    editing.editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(body, 1));
    editing.editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(body, 3));
    const SharePtr<CZorSlidePage> slide = presentation().GetSlides().GetAt(1);
    ASSERT_EQ(
        history().Add(CZorUndoItemRemoveSlidePage::Create(*marker, slide, ZorViewOutline), marker.get()), 1);
    presentation().RemoveSlideAt(1);
    presentation().RenumberSlidesFrom(1);
    slide->GetLayout()->RemovePage(slide.Get());
    editing.editor.Selection().Clear();
    editing.editor.SetCaretPosition(TextPosition(0, 0), editing.editor.CaretHolder(), true);

    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(caret(), TextPosition(body, 3));
    EXPECT_EQ(selection().start, TextPosition(body, 1));
    EXPECT_EQ(selection().end, TextPosition(body, 3));
    // Redone, the caret stands at the start of the current slide.
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(caret(), TextPosition(WORD(firstBody(slides().GetCurrentIndex())), 0));
    EXPECT_TRUE(editing.editor.Selection().IsEmpty());
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_GE(editing.refreshes, 3);

    // An inserted slide: the caret goes to the current slide of the
    // selection each step brings back.
    history().Clear(-1);
    slides().ClearSelection();
    slides().Select(2, TRUE);
    SharePtr<CZorSlidePage> copy = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(*slide));
    CZorSlidePage::SetLayout(*copy, slide->GetLayout());
    ASSERT_EQ(
        history().Add(CZorUndoItemInsertSlidePage::Create(*marker, copy, 1, ZorViewOutline), marker.get()),
        1);
    presentation().InsertSlide(copy, 1);
    slides().ClearSelection();
    slides().Select(1, TRUE);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(slides().GetCurrentIndex(), 2);
    EXPECT_EQ(caret(), TextPosition(WORD(firstBody(2)), 0));
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(slides().GetCurrentIndex(), 1);
    EXPECT_EQ(caret(), TextPosition(WORD(firstBody(1)), 0));

    // Outside the outline view the editor is left alone.
    view.viewMode = 1;
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(caret(), TextPosition(WORD(firstBody(1)), 0));
    view.textEdit = nullptr;
}

TEST_F(PageUndoItemsTest, MastersAndLayoutsGoAndComeBack)
{
    // A master with its layouts; its slides move to the first master first.
    const SharePtr<CZorSlideMaster> second = presentation().GetMasters().GetAt(1);
    CZorSlideLayout* target = presentation().GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get();
    for (const SharePtr<CZorSlidePage>& slide : presentation().GetSlides().GetItems())
        if (slide->GetLayout()->GetMaster() == second.Get()) CZorSlidePage::SetLayout(*slide, target);
    history().Clear(-1);
    std::map<std::string, std::string> deck;
    ExpectExactUndo(
        CZorUndoItemRemoveSlideMaster::Create(*marker, second, 4),
        [&] { presentation().RemoveMaster(second); }, &deck);

    // An unused layout.
    const SharePtr<CZorSlideMaster> first = presentation().GetMasters().GetAt(0);
    const UINT last = first->GetLayouts().GetCount() - 1;
    const SharePtr<CZorSlideLayout> layout = first->GetLayouts().GetAt(last);
    ASSERT_TRUE(layout->GetPages().empty());
    ExpectExactUndo(
        CZorUndoItemRemoveSlideLayout::Create(layout, first, 4, 89, CQelStringW(u"Delete layout")),
        [&] { first->RemoveLayoutAt(last); }, &deck);
    EXPECT_EQ(first->GetLayouts().GetAt(last).Get(), layout.Get());

    // The layout of another master is not placed, and its item does nothing.
    auto stray = CZorUndoItemRemoveSlideLayout::Create(layout, second, 4, 89, CQelStringW(u"Delete layout"));
    EXPECT_EQ(stray->Apply(marker.get(), 1), 0);
}

TEST_F(PageUndoItemsTest, InsertedMasterSelectsItselfOnRedoAndTheFollowingPageOnUndo)
{
    const SharePtr<CZorSlideMaster> second = presentation().GetMasters().GetAt(1);
    IZorDocPages& masters = *marker->GetPagesContainer()->GetPages(kZorPagesSlideMasters);
    const int place = masters.IndexOf(second.Get());
    presentation().RemoveMaster(second);
    auto item = CZorUndoItemInsertSlideMaster::Create(second, 1, 4);
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    presentation().InsertMaster(second, 1);
    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(presentation().GetMasters().GetCount(), 1u);
    EXPECT_EQ(masters.GetCurrentIndex(), masters.GetCount() - 1); // the master was last: the last page
    EXPECT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(masters.GetCurrentIndex(), place);
    EXPECT_EQ(masters.GetCurrentPage(), second.Get());
}

TEST_F(PageUndoItemsTest, ExchangingItemsAlternate)
{
    CZorSlidePage* slide = presentation().GetSlides().GetAt(0).Get();
    const SharePtr<CZorSlideMaster> master = presentation().GetMasters().GetAt(0);

    // The second starts from the deck the first saved.
    std::map<std::string, std::string> deck;
    ExpectExactUndo(
        CZorUndoItemChangeSlideName::Create(slide, 1, 30, CQelStringW(u"Rename")),
        [&] { slide->SetName(CQelStringW(u"Renamed")); }, &deck);
    ExpectExactUndo(
        CZorUndoItemRuzuMasterShapes::Create(*marker, slide, 1, 31, CQelStringW(u"Master shapes")),
        [&] { slide->ruzuMasterShapes = !slide->ruzuMasterShapes; }, &deck);
    // The flag is kept the same on the master and its layouts.
    for (const auto& layout : master->GetLayouts().GetItems())
        layout->preserve = master->preserve;
    ExpectExactUndo(CZorUndoItemSlideMasterPreserve::Create(master, 4, 32, CQelStringW(u"Preserve")), [&] {
        master->preserve = !master->preserve;
        for (const auto& layout : master->GetLayouts().GetItems())
            layout->preserve = master->preserve;
    });

    // A replaced slide: the item holds the slide that stood there.
    SharePtr<CZorSlidePage> copy = SharePtr<CZorSlidePage>::Adopt(CZorSlidePage::Clone(*slide));
    CZorSlidePage::SetLayout(*copy, slide->GetLayout());
    copy->SetName(CQelStringW(u"Replacement"));
    ExpectExactUndo(CZorUndoItemSwapSlidePage::Create(*marker, 0, 1),
                    [&] { presentation().ReplaceSlideAt(copy, 0); });
    EXPECT_EQ(presentation().GetSlides().GetAt(0).Get(), slide);

    // Two undos without a redo between them exchange twice.
    auto preserve = CZorUndoItemSlideMasterPreserve::Create(master, 4, 32, CQelStringW(u"Preserve"));
    const int before = master->preserve;
    master->preserve = 7;
    EXPECT_EQ(preserve->Apply(marker.get(), 1), 1);
    EXPECT_EQ(master->preserve, before);
    EXPECT_EQ(preserve->Apply(marker.get(), 1), 1);
    EXPECT_EQ(master->preserve, 7);

    // A master's own switch is not recorded.
    auto none =
        CZorUndoItemRuzuMasterShapes::Create(*marker, master.Get(), 4, 31, CQelStringW(u"Master shapes"));
    EXPECT_EQ(none->Apply(marker.get(), 1), 0);
}

} // namespace

// A step brings a selection back only when the record holds one: its anchor
// and caret differ in the paragraph, the offset or both.
TEST(CaretRecord, HoldsARangeWhenAnchorAndCaretDifferInEitherValue)
{
    struct Case
    {
        uint16_t anchorBody, anchorOffset, caretBody, caretOffset;
        bool range;
    };
    for (const Case& c : {Case{0, 0, 0, 0, false}, Case{2, 7, 2, 7, false}, Case{0, 3, 1, 3, true},
                          Case{1, 2, 1, 5, true}, Case{0, 0xFFFF, 0, 0x7FFF, true}}) {
        ZorCaretRecord record;
        record.words[0] = c.anchorBody;
        record.words[1] = c.anchorOffset;
        record.words[2] = c.caretBody;
        record.words[3] = c.caretOffset;
        record.value = 9; // not part of the selection
        EXPECT_EQ(record.HoldsRange(), c.range) << c.anchorBody << "," << c.anchorOffset;
    }
}
