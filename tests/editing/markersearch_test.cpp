// Finding and replacing text through the marker: the walk over the texts of
// the view's pages (cells of a table one by one, the page's end, the
// document's end), and replacing across a deck that is saved and opened
// again.
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/services/markertext.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "text/edit/texteditor.h"
#include "text/edit/textfind.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

std::string SamplePath(const char* name)
{
    return std::string(QEL_TEST_DATA_DIR) + "/../../samples/" + name;
}

class SearchView final : public EditingView
{
public:
    IZorTextEditController* GetTextEditController() override { return &controller; }
    EditingTest::InPlaceTextEditing controller{EditingTest::InPlaceTextEditing::Start{false, false}};
};

class MarkerSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("markersearch-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    bool Open(MarkerPtr& target, const std::string& path)
    {
        return EditingTest::OpenDeck(*target, path, format);
    }

    // Every text the walk from the first page meets, as the find command
    // reads them.
    std::vector<std::u16string> WalkDocument(CZorMarker& walked)
    {
        std::vector<std::u16string> texts;
        ZorSearchCursor cursor;
        CQelStringW text;
        for (int answer = walked.FindNextInDocument(text, cursor, 1); answer == 1 && texts.size() < 200;
             answer = walked.FindNextInDocument(text, cursor, 0))
            texts.emplace_back(text.GetString());
        return texts;
    }

    // Replaces every match in the deck the way the find and replace command
    // drives the marker: walk to each text, compare there, replace the range.
    static int ReplaceEverywhere(CZorMarker& marker, const CQelStringW& needle,
                                 const CQelStringW& replacement, DWORD flags)
    {
        const CZorTextFindReplaceChanger finder{flags};
        int replaced = 0;
        ZorSearchCursor cursor;
        CQelStringW text;
        for (int answer = marker.FindNextInDocument(text, cursor, 1); answer == 1;
             answer = marker.FindNextInDocument(text, cursor, 0)) {
            CZorTextObject* object = ZorMarkerText::TextAt(cursor.shape.Get(), cursor.cellIndex);
            int from = 0, end = 0;
            CZorTextSelection found;
            while (object && ::FindNext(*object, from, finder, found, needle, end)) {
                TextRange range;
                found.Get(ZorSelectionKind::FindMatch, range);
                ZorTextPlace place{cursor.pageIndex, cursor.shape, range.start.offset, range.end.offset,
                                   cursor.cellIndex};
                marker.ReplaceAtPosition(replacement, place);
                from = range.start.offset + replacement.GetLength();
                ++replaced;
                found = CZorTextSelection();
            }
        }
        return replaced;
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    SearchView view;
    std::filesystem::path folder;
    std::u16string format;
};

TEST_F(MarkerSearchTest, TheWalkVisitsTableCellsInOrderAndStopsAtThePageOrDocumentEnd)
{
    ASSERT_TRUE(Open(marker, SamplePath("welcome.pptx")));
    // Slide 5 holds a title and a table of 3 columns and 4 rows.
    const int tablePage = 4;
    SharePtr<Form> table;
    ASSERT_EQ(marker->GetShapeOnPage(tablePage, 1, table), 1);
    ASSERT_NE(ZorMarkerText::TableOf(table.Get()), nullptr);

    // From row 1, column 2 (cell 5) the walk goes on with cell 6 of the table.
    ZorSearchCursor cursor{tablePage, table, 5};
    CQelStringW text;
    EXPECT_EQ(marker->GetTextAtCursor(text, cursor), 1);
    EXPECT_EQ(std::u16string(text.GetString()), u"4%");
    ASSERT_EQ(marker->FindNextOnPage(text, cursor), 1);
    EXPECT_EQ(cursor.cellIndex, 6);
    EXPECT_EQ(std::u16string(text.GetString()), u"Second");

    // From the last cell: nothing more on the page; the document goes on to
    // the next slide's first text.
    ZorSearchCursor last{tablePage, table, 11};
    EXPECT_EQ(marker->FindNextOnPage(text, last), -1);
    EXPECT_EQ(last.cellIndex, 11);
    ASSERT_EQ(marker->FindNextInDocument(text, last, 0), 1);
    EXPECT_EQ(last.pageIndex, tablePage + 1);
    EXPECT_EQ(last.cellIndex, 0);

    // The last text of the last page: both answer -1 and the cursor stays.
    IZorDocPages* slides = marker->GetPages(kZorPagesSlides);
    ZorSearchCursor end;
    int answer = marker->FindNextInDocument(text, end, 1);
    while (answer == 1) {
        const ZorSearchCursor before = end;
        answer = marker->FindNextInDocument(text, end, 0);
        if (answer != 1) {
            EXPECT_EQ(end.pageIndex, slides->GetCount() - 1);
            EXPECT_EQ(end.shape.Get(), before.shape.Get());
            EXPECT_EQ(marker->FindNextOnPage(text, end), -1);
        }
    }
    // A cursor page equal to the page count reads nothing.
    ZorSearchCursor past{slides->GetCount(), table, 0};
    EXPECT_EQ(marker->GetTextAtCursor(text, past), 0);
}

TEST_F(MarkerSearchTest, ASelectedShapeIsItsOwnFirstHitAndIndexesNameTopLevelForms)
{
    ASSERT_TRUE(Open(marker, SamplePath("text.pptx")));
    marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
    SharePtr<Form> second;
    ASSERT_EQ(marker->GetShapeOnPage(3, 1, second), 1);
    view.Select(second, 1);
    ZorSearchCursor cursor;
    CQelStringW text;
    ASSERT_EQ(marker->FindNextOnPage(text, cursor), 1);
    EXPECT_EQ(std::u16string(text.GetString()), u"A serif line in Liberation Serif");
    EXPECT_EQ(cursor.pageIndex, 3);
    EXPECT_EQ(marker->IndexOfShapeOnPage(3, second.Get()), 1);
    EXPECT_EQ(marker->IndexOfShapeOnPage(3, nullptr), -1);
    EXPECT_EQ(marker->CountShapesOnPage(3), 5);
    EXPECT_EQ(marker->GetShapeTextOnPage(3, 9, text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(MarkerSearchTest, TheEditedTextShowsAndReplacesItsFoundRange)
{
    ASSERT_TRUE(Open(marker, SamplePath("text.pptx")));
    marker->GetPages(kZorPagesSlides)->Select(1, TRUE);
    SharePtr<Form> list;
    ASSERT_EQ(marker->GetShapeOnPage(1, 1, list), 1);
    view.Select(list, 1);
    view.controller.editor.CaretHolder() = std::make_unique<CZorTextCaret>();
    // Showing a place begins editing its text with the range found.
    ZorTextPlace place{1, list, 10, 13, 0}; // "one" of "Level one"
    ASSERT_NE(marker->RuzuTextPosition(place), 0);
    CZorTextEditor& editor = view.controller.editor;
    ASSERT_NE(editor.GetTextObject(), nullptr);
    TextRange found;
    ASSERT_TRUE(editor.Selection().Get(ZorSelectionKind::FindMatch, found));
    EXPECT_EQ(found.start.offset, 10);
    EXPECT_EQ(found.end.offset, 13);
    TextPosition caret;
    ASSERT_EQ(marker->GetEditPosition(caret), 1);
    EXPECT_EQ(caret.offset, 13);
    // The found range lies in the second paragraph: both fields name the
    // caret's paragraph.
    ZorTextPlace where;
    marker->GetTextPosition(where, 1);
    EXPECT_EQ(where.shape.Get(), list.Get());
    EXPECT_EQ(where.rangeStart, 1);
    EXPECT_EQ(where.rangeEnd, 1);
    marker->ClearFoundRange();
    EXPECT_FALSE(editor.Selection().Has(ZorSelectionKind::FindMatch));

    // Replace all, whole words: "Level" five times, never "levels"; a
    // replacement holding the searched word does not loop.
    EXPECT_EQ(marker->ReplaceAllInEditedText(u"Level", u"Level Level", ZorFindFlag::WholeWords), 5);
    EXPECT_EQ(std::u16string(editor.GetTextObject()->GetPlainText().GetString()).substr(0, 21),
              u"Level Level one\nLevel");
    EXPECT_EQ(marker->ReplaceAllInEditedText(u"absent", u"x", 0), 0);

    // The selection is replaced and the caret stands behind the replacement.
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 11));
    EXPECT_NE(marker->ReplaceEditedSelection(u"Top"), 0);
    EXPECT_EQ(std::u16string(editor.GetTextObject()->GetPlainText().GetString()).substr(0, 7), u"Top one");
    ASSERT_EQ(marker->GetEditPosition(caret), 1);
    EXPECT_EQ(caret.offset, 3);

    // Without editing, nothing is shown or replaced.
    view.controller.EndEdit(0, 0);
    EXPECT_EQ(marker->ReplaceAllInEditedText(u"one", u"x", 0), 0);
    EXPECT_EQ(marker->GetEditPosition(caret), 0);
    EXPECT_EQ(marker->RedrawEditedText(), 0);
}

TEST_F(MarkerSearchTest, ATableCellsReplacedTextIsSavedInItsCell)
{
    ASSERT_TRUE(Open(marker, SamplePath("welcome.pptx")));
    // The table cell and "Third-level points" on slide 2.
    EXPECT_EQ(ReplaceEverywhere(*marker, u"Third", u"Last", ZorFindFlag::MatchCase), 2);
    const std::string saved = (folder / "table.pptx").string();
    ASSERT_FALSE(EditingTest::SaveDeckParts(*marker, saved, format).empty());
    CZorDocumentPtr reopenedDocument = CreateDocument();
    MarkerPtr reopened{CZorMarker::Create(reopenedDocument.get())};
    reopened->SetSite(&view);
    ASSERT_TRUE(Open(reopened, saved));
    SharePtr<Form> table;
    ASSERT_EQ(reopened->GetShapeOnPage(4, 1, table), 1);
    ZorSearchCursor lastRow{4, table, 9}; // row 3, column 0
    CQelStringW text;
    ASSERT_EQ(reopened->GetTextAtCursor(text, lastRow), 1);
    EXPECT_EQ(std::u16string(text.GetString()), u"Last");
    reopened->SetSite(nullptr);
}

struct ReplaceCase
{
    const char16_t* needle;
    const char16_t* replacement;
    DWORD flags;
    int count;
    std::vector<std::u16string> expected; // texts the reopened deck holds
    std::vector<std::u16string> kept;     // texts it still holds unchanged
};

TEST_F(MarkerSearchTest, ReplacingAcrossTheDeckIsSavedAndReadBack)
{
    using namespace ZorFindFlag;
    const ReplaceCase cases[] = {
        // Whole words with case: the capitalised "Serif" only, not "serif".
        {u"Serif", u"Sans", MatchCase | WholeWords, 1, {u"A serif line in Liberation Sans"}, {}},
        // Whole words: "line" as a word, never inside "Lines" or "online".
        {u"line",
         u"row",
         WholeWords,
         4,
         {u"A serif row in Liberation Serif", u"A monospaced row in Liberation Mono", u"and plain in one row",
          u"A row without stops of its own"},
         {}},
        // Without case: every spelling; without whole words: inside words too.
        {u"LEVEL", u"Tier", 0, 6, {u"Bullet Tiers", u"Tier one", u"Tier five"}, {u"Numbered steps"}},
        // A replacement that holds the searched text does not loop.
        {u"file", u"file file", WholeWords, 2, {u"Open the file file", u"Close the file file"}, {}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.needle, c.needle + std::char_traits<char16_t>::length(c.needle)));
        CZorDocumentPtr editedDocument = CreateDocument();
        MarkerPtr edited{CZorMarker::Create(editedDocument.get())};
        edited->SetSite(&view);
        ASSERT_TRUE(Open(edited, SamplePath("text.pptx")));
        EXPECT_EQ(ReplaceEverywhere(*edited, c.needle, c.replacement, c.flags), c.count);
        EXPECT_TRUE(editedDocument->IsModified());
        const std::string saved = (folder / "replaced.pptx").string();
        ASSERT_FALSE(EditingTest::SaveDeckParts(*edited, saved, format).empty());
        edited->SetSite(nullptr);

        CZorDocumentPtr reopenedDocument = CreateDocument();
        MarkerPtr reopened{CZorMarker::Create(reopenedDocument.get())};
        reopened->SetSite(&view);
        ASSERT_TRUE(Open(reopened, saved));
        const std::vector<std::u16string> texts = WalkDocument(*reopened);
        auto holds = [&](const std::u16string& part) {
            for (const auto& text : texts)
                if (text.find(part) != std::u16string::npos) return true;
            return false;
        };
        for (const auto& text : c.expected)
            EXPECT_TRUE(holds(text)) << std::string(text.begin(), text.end());
        for (const auto& text : c.kept)
            EXPECT_TRUE(holds(text)) << std::string(text.begin(), text.end());
        reopened->SetSite(nullptr);
    }
}

} // namespace

namespace {

// Selecting a page for a search hit tells every view of the document, the
// list and outline views too, with the update code 0.
TEST_F(MarkerSearchTest, SelectingAPageTellsEveryView)
{
    ASSERT_TRUE(Open(marker, SamplePath("text.pptx")));
    marker->SetCurrentPagesKind(kZorPagesSlides);
    view.views.push_back(std::make_unique<EditingTest::CountingView>(2)); // the slide list
    view.views.push_back(std::make_unique<EditingTest::CountingView>(9)); // the outline
    marker->SelectPage(2, 1);
    EXPECT_EQ(marker->GetCurrentPages()->GetCurrentIndex(), 2);
    for (const auto& shown : view.views) {
        SCOPED_TRACE(shown->kind);
        EXPECT_EQ(std::count(shown->hints.begin(), shown->hints.end(), 0), 1);
    }
    // Without the repaint nothing is told.
    marker->SelectPage(1, 0);
    EXPECT_EQ(marker->GetCurrentPages()->GetCurrentIndex(), 1);
    for (const auto& shown : view.views)
        EXPECT_EQ(std::count(shown->hints.begin(), shown->hints.end(), 0), 1);
}

} // namespace
