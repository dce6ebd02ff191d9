// The presentation's table actor on a real deck: the table editor's gestures
// reach the selected table through the marker (cell selection, border moves,
// pens, the eraser), each edit is one undo step that undoes and redoes
// exactly, what the selection does not allow changes nothing, and text typed
// through the marker lands in the cell the actor selected. Also the cursor
// the editor shows over contents.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/marker/tableeditorhost.h"
#include "editing/services/markertext.h"
#include "editing/shapes/contentscursormanager.h"
#include "editing/shapes/markertableactor.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "shape/editor/editorengine.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/worldtransform.h"
#include "shape/render/surface.h"
#include "shape/style/pen.h"
#include "shape/table/table.h"
#include "shape/table/tableeditor.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "tests/shape/form/formtesthelpers.h"
#include "text/edit/texteditor.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace MarkerTableActorTest {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::Table::CellSelection;
using Qel::Shape::Table::Table;
using Parts = std::map<std::string, std::string>;

// The application frame as the factory sees it: the active document's marker.
class FrameSite final : public IZorEngineSite
{
public:
    ProgressSink* GetProgress() override { return nullptr; }
    void RunFrameCommand(int*) override {}
    HWND GetMainFrameWindow() override { return nullptr; }
    IZorMarker* GetActiveMarker() override { return active; }

    IZorMarker* active = nullptr;
};

// The slide view with its shape editor and in-place text editing.
class TableView final : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    IZorTextEditController* GetTextEditController() override { return &typing; }

    EditingTest::InPlaceTextEditing typing;
};

// The view the table editor draws in: document units, no zoom.
class EditorSite final : public Qel::Shape::EditorViewSite
{
public:
    void Invalidate(const Qel::Shape::OptRectF&, int) override {}
    void BeginModalTracking() override {}
    void EndModalTracking() override {}
    float GetZoom() const override { return 1; }
    void* GetDropContext() override { return nullptr; }
    POINT ToScreen(Qel::Shape::PointF p) const override { return POINT{LONG(p.x / 9525), LONG(p.y / 9525)}; }
    bool IsKeyDown(int) const override { return false; }
};

std::u16string PlainText(const CZorTextObject* text)
{
    return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string(u"(none)");
}

class MarkerTableActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        marker->GetUndoManager()->ApplyLimitFromOptions();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("markertableactor-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        // Slide 4: a title and four text boxes, and a new 2 x 3 table.
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        Slide();
        view.selection.Clear(true, false);
        ASSERT_EQ(marker->GetShapeHandler()->InsertTable(2, 3, 0), 0);
        tableIndex = int(forms().GetCount()) - 1;
        ASSERT_NE(table(), nullptr);
        Select({tableIndex});
        table()->SetCellSelection(CellSelection{});
        marker->GetUndoManager()->Clear(-1);
        frame.active = marker.get();
        Qel::Shape::Table::TableEngine::Instance()->SetActorFactory(
            std::make_unique<CZorTableActorFactory>(&frame));
    }
    void TearDown() override
    {
        Qel::Shape::Table::TableEngine::Instance()->SetActorFactory(nullptr);
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    void Slide()
    {
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
    }
    Qel::Shape::Forms& forms() { return slide->GetContent().GetForms(); }
    Table* table() { return Qel::Shape::Table::TableFromForm(forms().GetAt(tableIndex).Get()); }
    void Select(std::initializer_list<int> indexes)
    {
        view.selection.Clear(true, false);
        for (int index : indexes)
            view.Select(forms().GetAt(index), index);
    }
    std::unique_ptr<Qel::Shape::Table::TableActor> Actor()
    {
        return Qel::Shape::Table::TableEngine::Instance()->GetActorFactory().CreateActor(nullptr);
    }
    Parts Save()
    {
        auto parts = EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
        Slide();
        return parts;
    }
    std::vector<int> UndoCodes()
    {
        std::vector<int> codes;
        CZorUndoManager* manager = marker->GetUndoManager();
        for (int pos = manager->LastGroupStart(); pos > 0;)
            if (IZorUndoItem* item = manager->GetUndoItem(&pos)) codes.push_back(item->GetCode());
        return codes;
    }
    void ExpectExactUndoRedo(const Parts& before)
    {
        const Parts after = Save();
        ASSERT_NE(after, before);
        ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
        EXPECT_EQ(Save(), before);
        ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1);
        EXPECT_EQ(Save(), after);
    }
    std::vector<float> ColumnWidths()
    {
        Table& t = *table();
        Qel::Shape::Table::EnsureTableLaidOut(t);
        std::vector<float> widths;
        for (uint32_t c = 0; c < t.GetColumnCount(); ++c)
            widths.push_back(t.GetLayout().GetCellRect(0, c).width);
        return widths;
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    TableView view;
    FrameSite frame;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    int tableIndex = 0;
    int saves = 0;
};

TEST_F(MarkerTableActorTest, TheEditorsGesturesReachTheSelectedTableThroughTheMarker)
{
    // The view hosts the editor the table makes for it.
    EditorSite site;
    const std::unique_ptr<Qel::Shape::Table::TableEditor> hosted = table()->CreateEditor(site);
    ASSERT_NE(hosted, nullptr);
    Qel::Shape::Table::TableEditor& editor = *hosted;
    EXPECT_EQ(&editor.GetGraphic(), table());
    Qel::Shape::Render::Surface surface{Qel::Shape::Render::SizeI{8, 8}};
    Qel::Shape::Table::EnsureTableLaidOut(*table());
    // Cell rectangles are in page units.
    const Qel::Shape::OptRectF cell = table()->GetLayout().GetCellRect(1, 1);
    const float x0 = cell.x;
    const float y0 = cell.y;
    auto press = [&](float x, float y) {
        editor.HitTest({x, y});
        return editor.OnLButtonDown(surface, {x, y});
    };

    // A click moves the cell cursor; that is no undo step.
    ASSERT_TRUE(press(x0 + cell.width / 2, y0 + cell.height / 2));
    ASSERT_EQ(editor.GetHit().kind, Qel::Shape::Table::HitCellText);
    editor.OnLButtonUp();
    EXPECT_EQ(table()->GetCellSelection(), CellSelection::Between(1, 1, 1, 1));
    EXPECT_TRUE(UndoCodes().empty());

    // Dragging the border after that cell: the press picks the line, the
    // move beyond the drag threshold runs the line tracker's modal loop,
    // which the button's release (waiting in the queue) commits. That is
    // one step that undoes exactly.
    MSG stale;
    while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {}
    const std::vector<float> widths = ColumnWidths();
    const Parts before = Save();
    const float border = x0 + cell.width;
    ASSERT_TRUE(press(border, y0 + cell.height / 2));
    ASSERT_EQ(editor.GetHit().kind, Qel::Shape::Table::HitColumnBorder);
    PostMessageW(nullptr, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(editor.OnMouseMove(surface, {border + 300000, y0 + cell.height / 2}, true));
    EXPECT_EQ(editor.GetTracker(), nullptr);
    EXPECT_EQ(UndoCodes(), std::vector<int>{62});
    const std::vector<float> moved = ColumnWidths();
    EXPECT_GT(moved[1], widths[1]);
    EXPECT_LT(moved[2], widths[2]);
    ExpectExactUndoRedo(before);

    // Esc clears the cell selection through the actor.
    table()->SetCellSelection(CellSelection::Between(0, 0, 1, 1));
    const std::unique_ptr<Qel::Shape::Table::TableEditor> again = table()->CreateEditor(site);
    EXPECT_TRUE(again->OnKeyDown(VK_ESCAPE));
    EXPECT_FALSE(table()->GetCellSelection().valid);
}

// The marker's table editor host: the selected table's editor is made for
// it, a border dragged through it is one undo step that undoes exactly, Esc
// clears the cell selection, and a selection without a table has no editor.
TEST_F(MarkerTableActorTest, AnEditThroughTheHostedTableEditorIsOneUndoStep)
{
    ZorTableEditorHost host(*marker);
    host.SetKeyState([](int) { return false; });
    Qel::Shape::Table::TableEditor* editor = host.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(&editor->GetGraphic(), table());
    EXPECT_EQ(host.Editor(), editor); // kept while the selection stays

    Qel::Shape::Table::EnsureTableLaidOut(*table());
    const Qel::Shape::OptRectF cell = table()->GetLayout().GetCellRect(1, 1);
    const float border = cell.x + cell.width, middle = cell.y + cell.height / 2;
    // Over a column border the cursor is the vertical line's.
    EXPECT_EQ(host.CursorAt({border, middle}), 3);

    MSG stale;
    while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {}
    const std::vector<float> widths = ColumnWidths();
    const Parts before = Save();
    ASSERT_TRUE(host.PointerDown({border, middle}));
    PostMessageW(nullptr, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(host.PointerMove({border + 300000, middle}, true));
    host.PointerUp();
    EXPECT_FALSE(host.IsTracking());
    EXPECT_EQ(UndoCodes(), std::vector<int>{62});
    const std::vector<float> moved = ColumnWidths();
    EXPECT_GT(moved[1], widths[1]);
    EXPECT_LT(moved[2], widths[2]);
    ExpectExactUndoRedo(before);

    table()->SetCellSelection(CellSelection::Between(0, 0, 1, 1));
    EXPECT_TRUE(host.KeyDown(VK_ESCAPE));
    EXPECT_FALSE(table()->GetCellSelection().valid);

    // The title is no table: no editor, and events are not taken.
    Select({0});
    EXPECT_EQ(host.Editor(), nullptr);
    EXPECT_FALSE(host.PointerDown({border, middle}));
    EXPECT_FALSE(host.KeyDown(VK_ESCAPE));
    EXPECT_EQ(host.CursorAt({border, middle}), -1);
    // The table again: a new editor for it.
    Select({tableIndex});
    ASSERT_NE(host.Editor(), nullptr);
    EXPECT_EQ(&host.Editor()->GetGraphic(), table());
}

TEST_F(MarkerTableActorTest, PenBorderAndGridEditsAreOneStepOfTheirKind)
{
    const Qel::Memory::UniquePtr<Qel::Shape::Pen> pen =
        Qel::Shape::Table::TableEngine::Instance()->GetDrawPen();
    ASSERT_NE(pen.Get(), nullptr);
    struct Case
    {
        const char* name;
        int code;
        std::function<void(Qel::Shape::Table::TableActor&, Table&)> edit;
    };
    const Case cases[] = {
        {"diagonal", 61, [&](auto& actor, Table& t) { actor.SetCellDiagonal(t, 0, 1, pen, true); }},
        {"border line", 61,
         [&](auto& actor, Table& t) { actor.DrawTableLine(t, 1, 0, 3, true, 0, true, true, pen); }},
        {"left edge", 62, [](auto& actor, Table& t) { actor.MoveTableLeftEdge(t, 91440); }},
        {"top edge", 62, [](auto& actor, Table& t) { actor.MoveTableTopEdge(t, 91440); }},
        {"row border", 62, [](auto& actor, Table& t) { actor.MoveRowBorder(t, 0, 0, 182880, 0); }},
        {"eraser", 63, [](auto& actor, Table& t) { actor.EraseTableLine(2, 0, t, 1, 1, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marker->GetUndoManager()->Clear(-1);
        Select({tableIndex});
        const Parts before = Save();
        Select({tableIndex});
        c.edit(*Actor(), *table());
        EXPECT_EQ(UndoCodes(), std::vector<int>{c.code});
        ExpectExactUndoRedo(before);
    }
}

TEST_F(MarkerTableActorTest, EditsTheSelectionDoesNotAllowChangeNothing)
{
    ASSERT_EQ(marker->GetShapeHandler()->InsertTable(2, 2, 0), 0);
    const int second = int(forms().GetCount()) - 1;
    Table* other = Qel::Shape::Table::TableFromForm(forms().GetAt(second).Get());
    ASSERT_NE(other, nullptr);
    marker->GetUndoManager()->Clear(-1);
    MarkerTableOperations* operations = marker->GetTableOperations();
    ASSERT_EQ(operations, marker->GetTableOperations());
    const std::vector<float> widths = ColumnWidths();

    // Two tables selected: 1; a table other than the selected one: 10.
    Select({tableIndex, second});
    EXPECT_EQ(operations->MoveColumnBorder(*table(), 0, 0, 182880, 0), 1);
    Select({tableIndex});
    EXPECT_EQ(operations->MoveColumnBorder(*other, 0, 0, 182880, 0), 10);
    Select({1});
    EXPECT_EQ(operations->EditGrid(2, 0, *table(), 1, 1, true), 1);
    EXPECT_TRUE(UndoCodes().empty());
    EXPECT_EQ(ColumnWidths(), widths);
    // The actor counts the forms of the edited page.
    EXPECT_EQ(Actor()->GetEntryCount(), int(forms().GetCount()));

    // Without an active document the factory has no actor, and the editor's
    // Esc leaves the selection alone.
    frame.active = nullptr;
    EXPECT_EQ(Actor(), nullptr);
    table()->SetCellSelection(CellSelection::Between(0, 0, 0, 1));
    EditorSite site;
    Qel::Shape::Table::TableEditor editor(*table(), site);
    EXPECT_FALSE(editor.OnKeyDown(VK_ESCAPE));
    EXPECT_EQ(table()->GetCellSelection(), CellSelection::Between(0, 0, 0, 1));
}

TEST_F(MarkerTableActorTest, TypingGoesIntoTheCellTheActorSelectedAndUndoes)
{
    Actor()->SetCellSelection(*table(), CellSelection::Between(1, 2, 1, 2));
    // A new table's frame is locked against text editing of its own; its
    // cells are still typed into.
    ASSERT_TRUE(forms().GetAt(tableIndex)->IsLocked(Qel::Shape::LockNoTextEdit));
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    CZorTextObject* cell = ZorMarkerText::TextOfSite(table()->GetCell(1, 2).Get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(view.typing.editor.GetTextObject(), cell);
    ASSERT_EQ(marker->InsertText(u"Total"), 1);
    EXPECT_EQ(PlainText(cell).substr(0, 5), u"Total");
    EXPECT_EQ(PlainText(ZorMarkerText::TextOfSite(table()->GetCell(0, 0).Get())).find(u"Total"),
              std::u16string::npos);
    marker->EndTextEdit(0);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    Slide();
    EXPECT_EQ(PlainText(ZorMarkerText::TextOfSite(table()->GetCell(1, 2).Get())).find(u"Total"),
              std::u16string::npos);
}

TEST_F(MarkerTableActorTest, TheTextCursorShowsOverTextAndEmptyCellsOnly)
{
    CZorContentsCursorManager cursors;
    const HCURSOR text = QelStandardCursor(QEL_IDC_IBEAM);

    // A text box with text, and an empty text made for the same box.
    auto* box = dynamic_cast<Qel::Shape::ContentsSite*>(forms().GetAt(1).Get());
    ASSERT_NE(box, nullptr);
    CZorTextObject* boxText = ZorMarkerText::TextOfSite(box);
    ASSERT_NE(boxText, nullptr);
    ASSERT_FALSE(boxText->GetPlainText().IsEmpty());
    EXPECT_EQ(cursors.GetCursor(boxText).Get(), text);
    const std::unique_ptr<CZorTextObject> empty = CZorTextObject::Create(nullptr, box, nullptr, 1, {});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(cursors.GetCursor(empty.get()).Get(), nullptr);

    // An empty cell shows the text cursor, on its side for vertical text.
    CZorTextObject* cellText = ZorMarkerText::TextOfSite(table()->GetCell(0, 0).Get());
    ASSERT_NE(cellText, nullptr);
    EXPECT_EQ(cursors.GetCursor(cellText).Get(), text);
    ASSERT_NE(cellText->GetDocument(), nullptr);
    ParamSetInt(cellText->GetDocument()->BaseSet(), ZorBodyKey::Vertical, 1, PARAM_LONG);
    ASSERT_NE(cellText->GetDocument()->GetVertical(), 0);
    EXPECT_EQ(cursors.GetCursor(cellText).Get(), QelStandardCursor(QEL_IDC_VERTICAL_IBEAM));

    // The table editor asks the installed manager over a cell's text; no
    // contents give no cursor.
    EXPECT_EQ(cursors.GetCursor(nullptr).Get(), nullptr);
    Qel::Shape::EditorEngine::Instance()->SetContentsCursorManager(
        Qel::Memory::SharePtr<Qel::Shape::Editor::ContentsCursorManager>::Adopt(
            std::make_unique<CZorContentsCursorManager>()));
    EditorSite site;
    Qel::Shape::Table::TableEditor editor(*table(), site);
    Qel::Shape::Table::EnsureTableLaidOut(*table());
    const Qel::Shape::OptRectF cell = table()->GetLayout().GetCellRect(1, 1);
    editor.HitTest({cell.x + cell.width / 2, cell.y + cell.height / 2});
    EXPECT_EQ(editor.GetContentsCursor().Get(), text);
    EXPECT_EQ(editor.GetCursor().Get(), text);
    // The marker's host shows it: the vertical I-beam over a cell whose text
    // runs vertically.
    CZorTextObject* vertical = ZorMarkerText::TextOfSite(table()->GetCell(1, 1).Get());
    ASSERT_NE(vertical, nullptr);
    ParamSetInt(vertical->GetDocument()->BaseSet(), ZorBodyKey::Vertical, 1, PARAM_LONG);
    ZorTableEditorHost host(*marker);
    Select({tableIndex});
    EXPECT_EQ(host.CursorShapeAt({cell.x + cell.width / 2, cell.y + cell.height / 2}).Get(),
              QelStandardCursor(QEL_IDC_VERTICAL_IBEAM));
    Qel::Shape::EditorEngine::Instance()->SetContentsCursorManager({});
    EXPECT_EQ(editor.GetContentsCursor().Get(), nullptr);
    // Without a provider the text cursor is the table engine's I-beam.
    EXPECT_EQ(editor.GetCursor().Get(), Qel::Shape::Table::TableEngine::Instance()->GetCursor(0).Get());
    EXPECT_EQ(host.CursorShapeAt({cell.x + cell.width / 2, cell.y + cell.height / 2}).Get(),
              Qel::Shape::Table::TableEngine::Instance()->GetCursor(0).Get());
}

// The actor's insertion and its hand-over of one cell: a form the table
// editor makes goes onto the current page, selected, as an undo step; a
// cell handed over becomes the table's one selected cell (none outside the
// table).
TEST_F(MarkerTableActorTest, TheActorInsertsFormsAndHandsOverOneCell)
{
    std::unique_ptr<Qel::Shape::Table::TableActor> actor =
        Qel::Shape::Table::TableEngine::Instance()->GetActorFactory().CreateActor(nullptr);
    ASSERT_NE(actor, nullptr);
    const uint32_t count = forms().GetCount();
    SharePtr<Form> box = FormTest::Box(FormTest::Frame(10, 10, 50, 50), FormTest::Solid(1, 2, 3));
    marker->GetUndoManager()->Clear(-1);
    actor->InsertForm(box);
    ASSERT_EQ(forms().GetCount(), count + 1);
    EXPECT_EQ(forms().GetAt(count).Get(), box.Get());
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{box.Get()});
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(forms().GetCount(), count);
    ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1);

    actor->PasteAt(nullptr, *table(), 1, 2);
    const CellSelection& one = table()->GetCellSelection();
    EXPECT_TRUE(one.valid);
    EXPECT_EQ(one.FirstRow(), 1u);
    EXPECT_EQ(one.LastRow(), 1u);
    EXPECT_EQ(one.FirstColumn(), 2u);
    EXPECT_EQ(one.LastColumn(), 2u);
    actor->PasteAt(nullptr, *table(), 2, 0);
    EXPECT_EQ(table()->GetCellSelection().FirstRow(), 1u);
}

} // namespace MarkerTableActorTest
