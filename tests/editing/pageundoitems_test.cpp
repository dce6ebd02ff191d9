// Page list and page setting edits as undo steps: each edit is made as a
// command makes it, recorded, and undone and redone; the saved deck must be
// the one before or after the edit every time.
#include "document/baseslide.h"
#include "document/docpages.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/undo/pageundoitems.h"
#include "editing/undo/undomanager.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;

class PageUndoItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history().ApplyLimitFromOptions();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("pageundo-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/themes.pptx", format));
        // Every page read, so that saves write them from the model.
        presentation().LoadPendingSlides();
        presentation().LoadPendingLayouts();
        for (const auto& master : presentation().GetMasters().GetItems())
            CZorBaseSlide::FinishLoading(*master);
    }
    void TearDown() override
    {
        history().Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    CZorUndoManager& history() { return *marker->GetUndoManager(); }
    PresentationModel& presentation() { return *document->GetPresentation(); }
    IZorDocPages& slides() { return *marker->GetPagesContainer()->GetPages(kZorPagesSlides); }
    std::map<std::string, std::string> Save()
    {
        return EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
    }

    // The names of the parts that differ (or are only in one of them).
    static std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                                const std::map<std::string, std::string>& b)
    {
        std::vector<std::string> out;
        for (const auto& [name, text] : a)
            if (auto it = b.find(name); it == b.end() || it->second != text) out.push_back(name);
        for (const auto& [name, text] : b)
            if (!a.count(name)) out.push_back(name);
        return out;
    }

    // Records the item, makes the edit, then checks that undo, redo and undo
    // again give the deck before, after and before the edit.
    void ExpectExactUndo(CZorUndoItem* item, const std::function<void()>& edit)
    {
        ASSERT_NE(item, nullptr);
        const auto original = Save();
        ASSERT_FALSE(original.empty());
        ASSERT_EQ(history().Add(item, marker.get()), 1);
        edit();
        const auto changed = Save();
        ASSERT_FALSE(Differences(changed, original).empty());
        const std::vector<std::string> none;
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
        EXPECT_EQ(history().Redo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), changed), none);
        EXPECT_EQ(history().Undo(marker.get(), 1), 1);
        EXPECT_EQ(Differences(Save(), original), none);
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    EditingView view{1};
    std::filesystem::path folder;
    std::u16string format;
    int saves = 0;
};

TEST_F(PageUndoItemsTest, RemovedSlideComesBackAtItsPlace)
{
    const SharePtr<CZorSlidePage> slide = presentation().GetSlides().GetAt(1);
    CZorUndoItemRemoveSlidePage* item = CZorUndoItemRemoveSlidePage::Create(*marker, slide, 1);
    ExpectExactUndo(item, [&] {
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
    CZorUndoItemInsertSlidePage* item = CZorUndoItemInsertSlidePage::Create(*marker, copy, 1, 1);
    ExpectExactUndo(item, [&] {
        presentation().InsertSlide(copy, 1);
        slides().ClearSelection();
        slides().Select(1, TRUE);
    });
    // The last undo selected again what was selected when the slide went in.
    EXPECT_EQ(slides().GetSelection(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(slides().GetCurrentIndex(), 2);
    EXPECT_EQ(presentation().IndexOfSlide(copy.Get()), -1);
}

TEST_F(PageUndoItemsTest, MastersAndLayoutsGoAndComeBack)
{
    // A master with its layouts; its slides move to the first master first.
    const SharePtr<CZorSlideMaster> second = presentation().GetMasters().GetAt(1);
    CZorSlideLayout* target = presentation().GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get();
    for (const SharePtr<CZorSlidePage>& slide : presentation().GetSlides().GetItems())
        if (slide->GetLayout()->GetMaster() == second.Get()) CZorSlidePage::SetLayout(*slide, target);
    history().Clear(-1);
    ExpectExactUndo(CZorUndoItemRemoveSlideMaster::Create(*marker, second, 4),
                    [&] { presentation().RemoveMaster(second); });

    // An unused layout.
    const SharePtr<CZorSlideMaster> first = presentation().GetMasters().GetAt(0);
    const UINT last = first->GetLayouts().GetCount() - 1;
    const SharePtr<CZorSlideLayout> layout = first->GetLayouts().GetAt(last);
    ASSERT_TRUE(layout->GetPages().empty());
    ExpectExactUndo(
        CZorUndoItemRemoveSlideLayout::Create(layout, first, 4, 89, CQelStringW(u"Delete layout")),
        [&] { first->RemoveLayoutAt(last); });
    EXPECT_EQ(first->GetLayouts().GetAt(last).Get(), layout.Get());

    // The layout of another master is not placed, and its item does nothing.
    CZorUndoItemRemoveSlideLayout* stray =
        CZorUndoItemRemoveSlideLayout::Create(layout, second, 4, 89, CQelStringW(u"Delete layout"));
    EXPECT_EQ(stray->Apply(marker.get(), 1), 0);
    stray->Release();
}

TEST_F(PageUndoItemsTest, InsertedMasterSelectsItselfOnRedoAndTheFollowingPageOnUndo)
{
    const SharePtr<CZorSlideMaster> second = presentation().GetMasters().GetAt(1);
    IZorDocPages& masters = *marker->GetPagesContainer()->GetPages(kZorPagesSlideMasters);
    const int place = masters.IndexOf(second.Get());
    presentation().RemoveMaster(second);
    CZorUndoItemInsertSlideMaster* item = CZorUndoItemInsertSlideMaster::Create(second, 1, 4);
    ASSERT_EQ(history().Add(item, marker.get()), 1);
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

    ExpectExactUndo(CZorUndoItemChangeSlideName::Create(slide, 1, 30, CQelStringW(u"Rename")),
                    [&] { slide->SetName(CQelStringW(u"Renamed")); });
    ExpectExactUndo(
        CZorUndoItemRuzuMasterShapes::Create(*marker, slide, 1, 31, CQelStringW(u"Master shapes")),
        [&] { slide->ruzuMasterShapes = !slide->ruzuMasterShapes; });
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
    CZorUndoItemSlideMasterPreserve* preserve =
        CZorUndoItemSlideMasterPreserve::Create(master, 4, 32, CQelStringW(u"Preserve"));
    const int before = master->preserve;
    master->preserve = 7;
    EXPECT_EQ(preserve->Apply(marker.get(), 1), 1);
    EXPECT_EQ(master->preserve, before);
    EXPECT_EQ(preserve->Apply(marker.get(), 1), 1);
    EXPECT_EQ(master->preserve, 7);
    preserve->Release();

    // A master's own switch is not recorded.
    CZorUndoItemRuzuMasterShapes* none =
        CZorUndoItemRuzuMasterShapes::Create(*marker, master.Get(), 4, 31, CQelStringW(u"Master shapes"));
    EXPECT_EQ(none->Apply(marker.get(), 1), 0);
    none->Release();
}

} // namespace
