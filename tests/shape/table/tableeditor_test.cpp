// The table editor's presses, releases and Esc, and the three drags: the
// cell selection following the pointer, line moves with their limits, and
// cell moves onto registered drop sites only; the area its feedback covers.
#include "platform/ui/window.h"
#include "shape/core/emu.h"
#include "shape/editor/dropsite.h"
#include "shape/form/group.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "shape/table/tableeditor.h"
#include "shape/table/tableengine.h"
#include "tests/shape/table/tabletesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TableTest;

namespace {

class FakeEditorSite final : public EditorViewSite
{
public:
    void Invalidate(const OptRectF&, int flags) override { invalidations.push_back(flags); }
    void BeginModalTracking() override {}
    void EndModalTracking() override {}
    float GetZoom() const override { return 1; }
    void* GetDropContext() override { return dropContext; }
    POINT ToScreen(PointF p) const override { return POINT{LONG(p.x / kPx), LONG(p.y / kPx)}; }
    bool IsKeyDown(int key) const override
    {
        return (key == VK_SHIFT && shift) || (key == VK_CONTROL && control) || (key == VK_MENU && alt);
    }
    const Render::SnapContext* GetSnapContext() const override { return snap; }
    void SetCursor(HCURSOR cursor) override { cursors.push_back(cursor); }

    std::vector<int> invalidations;
    std::vector<HCURSOR> cursors;
    void* dropContext = this;
    bool shift = false;
    bool control = false;
    bool alt = false;
    const Render::SnapContext* snap = nullptr;
};

// Snaps x to multiples of 50 pixels.
class FiftyPixelGrid final : public Render::SnapGrid
{
public:
    bool IsEnabled() const override { return true; }
    bool SnapX(float& x, float) override
    {
        x = std::round(x / (50 * kPx)) * 50 * kPx;
        return true;
    }
    bool SnapY(float&, float) override { return false; }
};

// Takes drops inside a screen rectangle onto one table form.
class FakeDropSite final : public DropSite
{
public:
    explicit FakeDropSite(Form* target) : target(target) {}
    bool ContainsScreenPoint(POINT p) const override { return p.x >= 1000 && p.x < 2000; }
    std::unique_ptr<DropPos> GetDropPos(POINT) override
    {
        return std::make_unique<CellDropPos>(target, 0, 0);
    }
    void Drop(const DragPos& drag, const DropPos&, bool isMove) override
    {
        ++drops;
        move = isMove;
        source = dynamic_cast<const CellDragPos&>(drag).source;
    }

    Form* target;
    int drops = 0;
    bool move = false;
    Qel::Shape::Table::Table* source = nullptr;
};

// 3 x 3 cells of 100 x 40 px at the origin.
std::unique_ptr<TableForm> EditorGrid()
{
    auto table = TableForm::CreateSizedTable(
        3, 3, Transformation(0, FormTest::Frame(0, 0, 300, 120), Qel::Util::Degree(0)), {}, {}, true, true);
    UpdateTableLayout(*table);
    return table;
}

PointF EditorPx(float x, float y)
{
    return PointF{x * kPx, y * kPx};
}

} // namespace

TEST(TableEditor, ClicksSelectCellsAndEscClearsThem)
{
    const EngineScope scope(false);
    auto table = EditorGrid();
    FakeEditorSite site;
    TableEditor editor(*table, site);
    Render::Surface surface{Render::SizeI{8, 8}};
    auto press = [&](float x, float y) {
        editor.HitTest(EditorPx(x, y));
        return editor.OnLButtonDown(surface, EditorPx(x, y));
    };

    // Outside the table the press is not the editor's.
    EXPECT_FALSE(press(400, 50));
    // A press on a cell selects it and starts a selection drag.
    ASSERT_TRUE(press(150, 60));
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(1, 1, 1, 1));
    EXPECT_NE(dynamic_cast<CellSelectionTracker*>(editor.GetTracker()), nullptr);
    EXPECT_TRUE(editor.OnLButtonUp());
    // Shift extends from the anchor.
    site.shift = true;
    ASSERT_TRUE(press(250, 100));
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(1, 1, 2, 2));
    editor.OnLButtonUp();
    site.shift = false;

    // A press inside the selection starts a cell move; a release without any
    // move collapses the selection to the cell.
    ASSERT_TRUE(press(250, 60));
    EXPECT_NE(dynamic_cast<CellMoveTracker*>(editor.GetTracker()), nullptr);
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(1, 1, 2, 2));
    editor.OnLButtonUp();
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(1, 2, 1, 2));

    // A move within the drag threshold runs nothing and keeps the selection.
    site.shift = true;
    press(150, 100);
    editor.OnLButtonUp();
    site.shift = false;
    const CellSelection wide = table->GetCellSelection();
    ASSERT_TRUE(press(250, 60));
    EXPECT_TRUE(editor.OnMouseMove(surface, EditorPx(253, 62), true));
    EXPECT_TRUE(editor.IsTracking());
    editor.OnLButtonUp();
    EXPECT_EQ(table->GetCellSelection(), wide);
    // No button held: not handled.
    press(250, 60);
    EXPECT_FALSE(editor.OnMouseMove(surface, EditorPx(280, 62), false));
    editor.OnRButtonUp();

    // Line presses choose a line move and leave the selection alone.
    ASSERT_TRUE(press(200, 60));
    EXPECT_EQ(editor.GetHit().kind, HitColumnBorder);
    EXPECT_EQ(editor.GetCursorIndex(), kTableCursorColumnLine);
    EXPECT_EQ(table->GetCellSelection(), wide);
    editor.OnLButtonUp();

    EXPECT_FALSE(editor.OnKeyDown(VK_RETURN));
    EXPECT_TRUE(editor.OnKeyDown(VK_ESCAPE));
    EXPECT_FALSE(table->GetCellSelection().valid);
    EXPECT_FALSE(editor.OnKeyDown(VK_ESCAPE));
}

TEST(TableTrackers, SelectionFollowsThePointerAndLineMovesKeepTheirLimits)
{
    const EngineScope scope(false);
    auto table = EditorGrid();
    FakeEditorSite site;
    Render::Surface surface{Render::SizeI{8, 8}};
    auto actor = TableActorPtr(TableEngine::Instance()->GetActorFactory().CreateActor(nullptr));

    CellSelectionTracker selection(EditorPx(50, 20), *table, site, actor, 0, 0, 0, 0);
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 0, 0));
    selection.OnMouseMove(surface, EditorPx(150, 60));
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 1, 1));
    const size_t updates = site.invalidations.size();
    // Back over the current corner's cell: no update.
    selection.OnMouseMove(surface, EditorPx(160, 70));
    EXPECT_EQ(site.invalidations.size(), updates);
    // Over a grid line: the cell before it.
    selection.OnMouseMove(surface, EditorPx(200, 100));
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 2, 1));

    // The boundary after column 1 dragged far left stops 41/180 inch after
    // the boundary before it.
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    BorderMoveTracker line(EditorPx(200, 60), *table, site, actor, 1, 1, true, false);
    EXPECT_EQ(line.GetInvalidRect(), OptRectF{});
    line.OnMouseMove(surface, EditorPx(20, 60));
    ASSERT_TRUE(line.IsVisible());
    EXPECT_NEAR(line.GetLinePosition(), 100 * kPx + inch * 41 / 180, 1);
    // A boundary that runs the whole length is not limited towards the next.
    line.OnMouseMove(surface, EditorPx(340, 60));
    EXPECT_NEAR(line.GetLinePosition(), 340 * kPx, 1);
    line.OnMouseMove(surface, EditorPx(230, 60));
    line.Apply();
    UpdateTableLayout(*table);
    EXPECT_NEAR(table->GetLayout().GetColumnEdges()[1], 230 * kPx, 2);

    // A row line cannot come closer than 23/180 inch to the one above it.
    BorderMoveTracker row(EditorPx(100, 40), *table, site, actor, 0, 0, false, false);
    row.OnMouseMove(surface, EditorPx(100, -50));
    EXPECT_NEAR(row.GetLinePosition(), inch * 23 / 180, 1);
    // A line never made visible resizes nothing.
    BorderMoveTracker idle(EditorPx(100, 40), *table, site, actor, 0, 0, false, false);
    const float before = table->GetLayout().GetRowEdges()[0];
    idle.Apply();
    EXPECT_EQ(table->GetLayout().GetRowEdges()[0], before);
}

TEST(TableTrackers, CellMovesDropOnlyOntoRegisteredSites)
{
    const EngineScope scope(false);
    auto source = EditorGrid();
    auto target = EditorGrid();
    source->SetCellSelection(CellSelection::Between(0, 0, 1, 1));
    FakeEditorSite site;
    Render::Surface surface{Render::SizeI{8, 8}};
    auto actor = TableActorPtr(TableEngine::Instance()->GetActorFactory().CreateActor(nullptr));
    FakeDropSite drop(target.get());

    // Nothing registered: no site, no drop.
    CellMoveTracker unregistered(EditorPx(50, 20), *source, site, actor);
    unregistered.OnMouseMove(surface, EditorPx(1500, 20));
    EXPECT_EQ(unregistered.GetDropSite(), nullptr);
    EXPECT_EQ(unregistered.GetCursorIndex(), kTableCursorNoDrop);
    unregistered.Apply();
    EXPECT_EQ(drop.drops, 0);
    EXPECT_TRUE(source->GetCellSelection().valid);

    {
        const DropSiteRegistration registration(&drop);
        // Outside the site's window: still none.
        CellMoveTracker outside(EditorPx(50, 20), *source, site, actor);
        outside.OnMouseMove(surface, EditorPx(500, 20));
        EXPECT_EQ(outside.GetDropSite(), nullptr);

        // Ctrl copies and shows the copy cursor.
        site.control = true;
        CellMoveTracker copy(EditorPx(50, 20), *source, site, actor);
        copy.OnMouseMove(surface, EditorPx(1500, 20));
        EXPECT_EQ(copy.GetDropSite(), &drop);
        EXPECT_EQ(copy.GetCursorIndex(), kTableCursorDropCopy);
        copy.Apply();
        EXPECT_EQ(drop.drops, 1);
        EXPECT_FALSE(drop.move);
        EXPECT_EQ(drop.source, source.get());
        // Dropped onto another table: the source's selection goes.
        EXPECT_FALSE(source->GetCellSelection().valid);

        site.control = false;
        source->SetCellSelection(CellSelection::Between(0, 0, 0, 0));
        site.dropContext = nullptr;
        CellMoveTracker noContext(EditorPx(50, 20), *source, site, actor);
        noContext.OnMouseMove(surface, EditorPx(1500, 20));
        noContext.Apply();
        EXPECT_EQ(drop.drops, 1);
        site.dropContext = &site;
        CellMoveTracker move(EditorPx(50, 20), *source, site, actor);
        move.OnMouseMove(surface, EditorPx(1500, 20));
        EXPECT_EQ(move.GetCursorIndex(), kTableCursorDropMove);
        move.Apply();
        EXPECT_TRUE(drop.move);

        // Dragged on past the site: the pointer goes from the move pointer
        // to the no-drop one, and a release there drops nothing.
        source->SetCellSelection(CellSelection::Between(0, 0, 0, 0));
        site.cursors.clear();
        CellMoveTracker away(EditorPx(50, 20), *source, site, actor);
        away.OnMouseMove(surface, EditorPx(1500, 20));
        away.OnMouseMove(surface, EditorPx(2500, 20));
        const std::vector<HCURSOR> shown{TableEngine::Instance()->GetCursor(kTableCursorDropMove).Get(),
                                         TableEngine::Instance()->GetCursor(kTableCursorNoDrop).Get()};
        EXPECT_EQ(site.cursors, shown);
        away.Apply();
        EXPECT_EQ(drop.drops, 2);
    }
    // Unregistered with its scope.
    EXPECT_EQ(FindDropSite(POINT{1500, 20}), nullptr);
}

TEST(TableTrackers, LinesSnapUnlessAltIsHeldAndDrawTheirFeedback)
{
    const EngineScope scope(false);
    auto table = EditorGrid();
    FakeEditorSite site;
    FiftyPixelGrid grid;
    Render::SnapContext snap;
    snap.grid = &grid;
    site.snap = &snap;
    ShapeTest::RenderCanvas canvas(320, 140, 0xFFFFFF);
    auto actor = TableActorPtr(TableEngine::Instance()->GetActorFactory().CreateActor(nullptr));

    BorderMoveTracker line(EditorPx(200, 60), *table, site, actor, 1, 1, true, false);
    line.OnMouseMove(*canvas.surface, EditorPx(262, 60));
    EXPECT_NEAR(line.GetLinePosition(), 250 * kPx, 1);
    // Alt switches snapping off at once, without a pointer move.
    site.alt = true;
    line.OnKeyDown();
    EXPECT_NEAR(line.GetLinePosition(), 262 * kPx, 1);
    site.alt = false;
    line.OnKeyUp();
    EXPECT_NEAR(line.GetLinePosition(), 250 * kPx, 1);

    // The feedback: a blue line down the table at the line's place. The
    // editor answers what its tracker answers: a line move draws feedback,
    // a cell selection none.
    TableEditor editor(*table, site);
    EXPECT_FALSE(editor.DrawFeedback(*canvas.surface, 0));
    editor.BeginTracking(
        std::make_shared<CellSelectionTracker>(EditorPx(50, 20), *table, site, actor, 0, 0, 0, 0));
    EXPECT_FALSE(editor.DrawFeedback(*canvas.surface, 0));
    EXPECT_TRUE(editor.DrawFeedback(*canvas.surface, 0x10000)); // asked not to draw: done at once
    auto moving =
        std::make_shared<BorderMoveTracker>(EditorPx(200, 60), *table, site, actor, 1, 1, true, false);
    moving->OnMouseMove(*canvas.surface, EditorPx(262, 60));
    editor.BeginTracking(moving);
    EXPECT_TRUE(editor.DrawFeedback(*canvas.surface, 0));
    // A running line move shows its own cursor.
    EXPECT_EQ(editor.GetCursor().Get(), TableEngine::Instance()->GetCursor(moving->GetCursorIndex()).Get());
    canvas.Finish();
    const uint32_t on = canvas.Pixel(250, 30), off = canvas.Pixel(230, 30);
    EXPECT_LT((on >> 16) & 0xFF, 200u) << std::hex << on;
    EXPECT_GT(on & 0xFF, (on >> 16) & 0xFF) << std::hex << on;
    EXPECT_EQ(off & 0xFFFFFF, 0xFFFFFFu) << std::hex << off;
}

TEST(TableTrackers, TheLeftEdgeOfARightToLeftTableIsItsRightEdge)
{
    const EngineScope scope(false);
    auto table = EditorGrid();
    table->GetStyleSettings().SetFlag(kOptionRtl, true);
    UpdateTableLayout(*table);
    FakeEditorSite site;
    Render::Surface surface{Render::SizeI{8, 8}};
    auto actor = TableActorPtr(TableEngine::Instance()->GetActorFactory().CreateActor(nullptr));

    TableEditor editor(*table, site);
    editor.HitTest(EditorPx(296, 60));
    ASSERT_EQ(editor.GetHit().kind, HitLeftEdge);
    // Dragged 30 pixels to the right: the table grows there, its left side stays.
    BorderMoveTracker edge(EditorPx(300, 60), *table, site, actor, 0, 0, true, true);
    edge.OnMouseMove(surface, EditorPx(330, 60));
    EXPECT_NEAR(edge.GetLinePosition(), 330 * kPx, 1);
    edge.Apply();
    UpdateTableLayout(*table);
    const OptRectF frame = table->GetTransform().frame;
    EXPECT_NEAR(frame.x, 0, 2);
    EXPECT_NEAR(frame.x + frame.width, 330 * kPx, 2);
}

TEST(TableEditor, TheFeedbackCoversTheKnobPicturesAndInAFrameTheHandlesAbove)
{
    EngineScope scope;
    EditorEngine* engine = EditorEngine::Instance();
    engine->Initialize(kEmuPerInchF, CQelStringW(u"${Common}"));
    const float half = float(engine->GetHandleImageWidth(0)) / 2;
    ASSERT_GT(half, 0.0f);
    FakeEditorSite site;
    auto table = SharePtr<Form>::Adopt(std::unique_ptr<Form>(EditorGrid().release()));
    auto* grid = static_cast<TableForm*>(table.Get());
    OptRectF drawn;
    grid->GetDrawnBounds(drawn, nullptr, Qel::Type::Flag());
    ASSERT_TRUE(drawn.valid);
    auto expectGrown = [&](const OptRectF& got, float side, float above) {
        EXPECT_NEAR(got.x, drawn.x - side * kPx, 1.0f);
        EXPECT_NEAR(got.y, drawn.y - (side + above) * kPx, 1.0f);
        EXPECT_NEAR(got.width, drawn.width + 2 * side * kPx, 1.0f);
        EXPECT_NEAR(got.height, drawn.height + (2 * side + above) * kPx, 1.0f);
    };
    // A table alone: half the knob picture around it.
    expectGrown(grid->CreateEditor(site)->GetFeedbackRect(), half, 0);
    // Held by another form: the frame's 8 pixels too, and 23 above for the
    // rotation handle. (The owner shows its child frame where it stands, so
    // the table's drawn bounds stay.)
    const std::unique_ptr<Qel::Shape::Group> owner =
        FormTest::NewGroup(FormTest::Frame(0, 0, 300, 120), FormTest::Frame(0, 0, 300, 120));
    grid->SetOwner(owner.get());
    expectGrown(grid->CreateEditor(site)->GetFeedbackRect(), 8 + half, 23);
    grid->SetOwner(nullptr);
    engine->Initialize();
}

// The table engine's eight cursors, the I-beam first, and the trackers show
// the one of their cursor index; none before the engine starts or after it
// ends.
TEST(TableTrackers, TrackersShowTheTableEnginesCursors)
{
    {
        const EngineScope scope(false);
        TableEngine& engine = *TableEngine::Instance();
        EXPECT_EQ(engine.GetCursor(kTableCursorText).Get(), QelStandardCursor(QEL_IDC_IBEAM));
        EXPECT_EQ(engine.GetCursor(kTableCursorRowLine).Get(), QelStandardCursor(QEL_IDC_SIZENS));
        EXPECT_EQ(engine.GetCursor(kTableCursorColumnLine).Get(), QelStandardCursor(QEL_IDC_SIZEWE));
        EXPECT_EQ(engine.GetCursor(kTableCursorNoDrop).Get(), QelStandardCursor(QEL_IDC_NO));
        for (int i = 0; i < TableEngine::kCursorCount; ++i)
            EXPECT_FALSE(engine.GetCursor(i).IsEmpty()) << i;
        EXPECT_TRUE(engine.GetCursor(TableEngine::kCursorCount).IsEmpty());
        EXPECT_TRUE(engine.GetCursor(-1).IsEmpty());

        auto table = EditorGrid();
        FakeEditorSite site;
        auto actor = TableActorPtr(engine.GetActorFactory().CreateActor(nullptr));
        CellMoveTracker move(EditorPx(50, 20), *table, site, actor);
        EXPECT_EQ(move.GetCursor().Get(), engine.GetCursor(move.GetCursorIndex()).Get());
        BorderMoveTracker line(EditorPx(100, 40), *table, site, actor, 0, 0, false, false);
        EXPECT_EQ(line.GetCursor().Get(), engine.GetCursor(line.GetCursorIndex()).Get());
        EXPECT_FALSE(line.GetCursor().IsEmpty());
    }
    EXPECT_TRUE(TableEngine::Instance()->GetCursor(kTableCursorText).IsEmpty());
}

namespace {

// Answers every text with the I-beam and remembers the text it was asked for.
class RecordingTextCursors final : public Qel::Shape::Editor::ContentsCursorManager
{
public:
    Qel::Memory::SharedCursor GetCursor(const Contents* contents) override
    {
        asked = contents;
        return Qel::Memory::SharedCursor(QelStandardCursor(QEL_IDC_IBEAM), false);
    }
    const Contents* asked = nullptr;
};

} // namespace

// Over the text of a merged cell the cursor is the one for the text of the
// cell that owns the merged area, also where the pointer is over a position
// the merge covers.
TEST(TableEditor, TheTextCursorOfAMergedCellIsForTheTextItShows)
{
    const EngineScope scope(true);
    EditorEngine* editorEngine = EditorEngine::Instance();
    editorEngine->Terminate();
    auto manager =
        SharePtr<Qel::Shape::Editor::ContentsCursorManager>::Adopt(std::make_unique<RecordingTextCursors>());
    auto* cursors = static_cast<RecordingTextCursors*>(manager.Get());
    editorEngine->Initialize(kInch, CQelStringW(), {}, {}, manager);

    auto table = TableForm::CreateSizedTable(
        3, 3, Transformation(0, FormTest::Frame(0, 0, 300, 120), Qel::Util::Degree(0)), {}, {}, false, true);
    table->GetCell(0, 0)->gridSpan = 2;
    NormalizeTableMerges(*table);
    UpdateTableLayout(*table);
    FakeEditorSite site;
    TableEditor editor(*table, site);
    for (const float x : {50.0f, 150.0f}) {
        cursors->asked = nullptr;
        editor.HitTest(EditorPx(x, 20));
        ASSERT_EQ(editor.GetHit().kind, HitCellText) << x;
        EXPECT_FALSE(editor.GetContentsCursor().IsEmpty()) << x;
        EXPECT_EQ(cursors->asked, table->GetCell(0, 0)->contents.Get()) << x;
    }
}
