// Table edits, a slide's comments and the comments' visibility as undo
// steps: undo and redo restore the saved deck exactly.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "editing/undo/tableundoitems.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/edit/tablemerge.h"
#include "shape/table/table.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// An editing view with a comment editor that notes what it was told.
class CommentingView final : public EditingTest::EditingView, public IZorCommentEditor
{
public:
    // The view acts as its own comment editor. Clearing withEditor makes it report none, which is
    // how the visibility test reaches the failing case.
    IZorCommentEditor* GetCommentEditor() override { return withEditor ? this : nullptr; }
    void EndEditing() override { ++ends; }
    // Keeps the values in the order they arrive, so a test can check the sequence of an undo and a
    // redo and not just the last value.
    void SetCommentsVisible(int on) override { visible.push_back(on); }

    bool withEditor = true;
    int ends = 0;
    std::vector<int> visible;
};

// Opens the sample deck in a marker whose site is the view, and gives the tests a way to save it
// into a folder of their own. Comparing two saves is how they tell whether a step restored the
// deck.
class TableUndoItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        history().ApplyLimitFromOptions();
        marker->SetSite(&view);
        // The process id and the test's name keep the folders apart when several tests run at once
        // in separate processes.
        folder = std::filesystem::temp_directory_path() /
                 ("tableundo-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // A failed assertion here leaves SetUp at once and gtest skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/welcome.pptx", format));
        // The tests index the slides and walk their forms directly, so pending slides are loaded
        // before any test starts.
        document->GetPresentation()->LoadPendingSlides();
    }
    void TearDown() override
    {
        // The steps are dropped while the marker still has its site. The view is declared after
        // the marker and so destroyed before it, which is why the marker must let go of the view
        // here.
        history().Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    CZorUndoManager& history() { return *marker->GetUndoManager(); }
    std::map<std::string, std::string> Save()
    {
        // Each save gets a new file name, s1.pptx, then s2.pptx, so no save overwrites an earlier
        // one. The result maps strings to strings, and comparing two maps compares the saved
        // decks.
        return EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
    }
    // The slide index and the form of the deck's table.
    std::pair<int, SharePtr<Form>> FindTable()
    {
        // Takes the first table in slide order. Without one the index is -1 and the form is empty,
        // so callers check the form before they use the index.
        const auto& slides = document->GetPresentation()->GetSlides().GetItems();
        for (size_t i = 0; i < slides.size(); ++i)
            for (const SharePtr<Form>& form : slides[i]->GetContent().GetForms())
                if (Qel::Shape::Table::TableFromForm(form.Get())) return {int(i), form};
        return {-1, {}};
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    // Built from document.get(), so document has to stay declared above it: members are
    // initialised in declaration order.
    MarkerPtr marker{CZorMarker::Create(document.get())};
    CommentingView view;
    std::filesystem::path folder;
    std::u16string format;
    int saves = 0;
};

TEST_F(TableUndoItemsTest, TableEditsUndoAndRedoExactly)
{
    const auto [slideIndex, table] = FindTable();
    ASSERT_FALSE(table.IsEmpty());
    marker->GetPagesContainer()->GetPages(kZorPagesSlides)->Select(slideIndex, TRUE);
    using Qel::Shape::Table::Table;

    // Nothing is recorded without a table selected.
    EXPECT_EQ(CZorUndoItemTable::Create(*marker, 61, CQelStringW(u"Insert row"), view.SnapshotSelection()),
              nullptr);
    view.Select(table, 0);

    const auto original = Save();
    ASSERT_FALSE(original.empty());
    struct Edit
    {
        int code;
        void (*run)(Table&);
    };
    const Edit edits[] = {
        {61, [](Table& t) { Qel::Shape::Table::InsertLines(true, true, t, 0, 1); }},
        {63, [](Table& t) { Qel::Shape::Table::InsertLines(false, false, t, 0, 2); }},
    };
    // The original plus one save per edit, three in all. Undoing from states[i] must give states[i
    // - 1], and redoing must give states[i] again.
    std::vector<std::map<std::string, std::string>> states{original};
    for (const Edit& edit : edits) {
        // Made before the edit runs, because undo has to bring back the table as it is at this
        // point.
        auto item =
            CZorUndoItemTable::Create(*marker, edit.code, CQelStringW(u"Table"), view.SnapshotSelection());
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
        edit.run(*Qel::Shape::Table::TableFromForm(table.Get()));
        table->Changed(0, true);
        states.push_back(Save());
        // An edit that left the saved deck unchanged would let the undo checks below pass without
        // proving anything.
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    // The second round shows that a step still works after it has been undone and redone once.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = states.size() - 1; i > 0; --i) {
            // Emptied before each undo, so the selected table found afterwards must have been put
            // back by the step.
            view.selection.Clear(true, false);
            ASSERT_EQ(history().Undo(marker.get(), 1), 1);
            EXPECT_EQ(Save(), states[i - 1]) << "undo to state " << i - 1;
            EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{table.Get()});
        }
        for (size_t i = 1; i < states.size(); ++i) {
            ASSERT_EQ(history().Redo(marker.get(), 1), 1);
            EXPECT_EQ(Save(), states[i]) << "redo to state " << i;
        }
    }
}

// A table edit made while a cell's text was edited gives the editing back
// on undo and redo: the view edits the cell again with the caret where it
// was. An edit made without an edited text leaves the view's editing alone.
TEST_F(TableUndoItemsTest, ATableEditMadeWhileACellWasEditedGivesItsCaretBack)
{
    const auto [slideIndex, table] = FindTable();
    ASSERT_FALSE(table.IsEmpty());
    marker->GetPagesContainer()->GetPages(kZorPagesSlides)->Select(slideIndex, TRUE);
    view.Select(table, 0);
    EditingTest::InPlaceTextEditing editing;
    view.textEdit = &editing;
    Qel::Shape::Table::Table& grid = *Qel::Shape::Table::TableFromForm(table.Get());

    ASSERT_EQ(marker->BeginTextEdit(), 0); // the first cell
    ASSERT_NE(editing.editor.GetTextObject(), nullptr);
    // An offset other than zero, so the check after each step cannot pass on a plain zero.
    editing.editor.SetCaretPosition(TextPosition(0, 2), editing.editor.CaretHolder(), true);
    // Recorded while the cell is still being edited and before the row goes in; the caret to give
    // back is taken from this moment.
    ASSERT_EQ(marker->GetUndoRecorder()->RecordTable(61, 13066), 1);
    Qel::Shape::Table::InsertLines(true, true, grid, 0, 1);
    marker->EndTextEdit(1);
    ASSERT_EQ(editing.IsEditing(), 0);
    // Each pass first ends the editing and clears the selection, so the editing found afterwards
    // was begun by the step itself. The undo runs first, then the redo.
    for (auto step : {&CZorUndoManager::Undo, &CZorUndoManager::Redo}) {
        marker->EndTextEdit(1);
        view.selection.Clear(true, false);
        ASSERT_EQ((history().*step)(marker.get(), 1), 1);
        ASSERT_EQ(editing.IsEditing(), 1);
        EXPECT_EQ(editing.editor.CaretHolder()->position.offset, 2);
    }

    // Recorded without an edited text: undo begins no editing.
    marker->EndTextEdit(1);
    // The count also catches editing that was begun and ended again within the undo, which
    // IsEditing alone would miss.
    const int begun = editing.begun;
    ASSERT_EQ(marker->GetUndoRecorder()->RecordTable(61, 13066), 1);
    Qel::Shape::Table::InsertLines(true, true, grid, 0, 1);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(editing.begun, begun);
    EXPECT_EQ(editing.IsEditing(), 0);
    // The editing object is a local of this test, while TearDown still works with the view after
    // it is gone.
    view.textEdit = nullptr;
}

TEST_F(TableUndoItemsTest, CommentListsAreExchanged)
{
    auto& slides = document->GetPresentation()->GetSlides();
    CZorSlidePage* slide = slides.GetAt(1).Get();
    auto comment = std::make_unique<Comment>();
    comment->text = CQelStringW(u"First");
    slide->GetComments().push_back(SharePtr<Comment>::Adopt(std::move(comment)));

    // The item keeps copies: a later change of the live comment is not in it.
    auto item = CZorUndoItemComments::Create(1, slide->GetComments(), 1, 10, CQelStringW(u"Comments"));
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    slide->GetComments()[0]->text = CQelStringW(u"Changed");
    slide->GetComments().push_back(SharePtr<Comment>::Adopt(std::make_unique<Comment>()));

    // The step swaps its list with the slide's: the single "First" comes back and the two live
    // comments go into the step, so the redo below finds "Changed" and the second comment again.
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    ASSERT_EQ(slide->GetComments().size(), 1u);
    EXPECT_EQ(slide->GetComments()[0]->text, CQelStringW(u"First"));
    EXPECT_EQ(view.ends, 1);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    ASSERT_EQ(slide->GetComments().size(), 2u);
    EXPECT_EQ(slide->GetComments()[0]->text, CQelStringW(u"Changed"));

    // A slide that is gone fails the step, and the history is dropped.
    auto stray = CZorUndoItemComments::Create(40, {}, 1, 10, CQelStringW(u"Comments"));
    // Index 40 stands for the missing slide. The step is accepted here and fails only when it is
    // undone; the earlier comments step then goes from the history with it.
    ASSERT_EQ(history().Add(std::move(stray), marker.get()), 1);
    EXPECT_EQ(history().Undo(marker.get(), 1), 0);
    EXPECT_EQ(history().CountUndoGroups(), 0);
}

TEST_F(TableUndoItemsTest, VisibilityAlternatesAndNeedsACommentEditor)
{
    // The value given is the one the first undo shows. The redo shows the opposite, hence 0 and
    // then 1.
    auto item = CZorUndoItemVisibleComments::Create(0, 11, CQelStringW(u"Show comments"));
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(view.visible, (std::vector<int>{0, 1}));

    view.withEditor = false;
    auto lone = CZorUndoItemVisibleComments::Create(1, 11, CQelStringW(u"Show comments"));
    // Applied directly and not through the history, so the result is the item's own.
    EXPECT_EQ(lone->Apply(marker.get(), 1), 0);
}

} // namespace
