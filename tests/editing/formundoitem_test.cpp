// Shape edits as undo steps: undo and redo restore the model exactly (the
// saved deck is compared), the selection comes back, and an item answers
// for what it did.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undomanager.h"
#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "tests/editing/editingview.h"
#include "tests/editing/undodeckfixture.h"
#include "tests/formats/testengine.h"
#include "tests/shape/form/formtesthelpers.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using ResultPtr = SharePtr<Qel::Shape::Api::ActionResult>;

// A result that counts its calls.
class CountingResult final : public Qel::Shape::Api::ActionResult
{
public:
    void Undo(Qel::Shape::OptRectF&, const Qel::Shape::Theme*) override { ++undos; }
    void Redo(Qel::Shape::OptRectF&, const Qel::Shape::Theme*) override { ++redos; }
    int undos = 0;
    int redos = 0;
};

// An editing view with the shape editor open.
class EditorView final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return editorOpen ? this : nullptr; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int, void*, int) override { return nullptr; }

    bool editorOpen = true;
};

class FormUndoItemTest : public EditingTest::UndoDeckFixture
{
protected:
    // The first slide of the welcome deck, opened into the marker.
    CZorSlidePage* OpenFirstSlide()
    {
        if (!EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/welcome.pptx",
                                   format))
            return nullptr;
        CZorSlidePage* slide = document->GetPresentation()->GetSlides().GetAt(0).Get();
        slide->EnsureLoaded();
        return slide;
    }
    std::map<std::string, std::string> Save(const char* name)
    {
        return EditingTest::SaveDeckParts(*marker, (folder / name).string(), format);
    }
    // Records a result as one step of the marker's history.
    void Record(CZorBaseSlide* page, const ResultPtr& result, std::unique_ptr<ShapeEditForms> before,
                std::unique_ptr<ShapeEditForms> after, int kind = 41)
    {
        auto item = CZorFormUndoItem::Create();
        item->Init(0, 1, page, kind, CQelStringW(u"Edit"), result, std::move(before), std::move(after),
                   nullptr);
        ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    }
};

TEST_F(FormUndoItemTest, UndoAndRedoOfAMovedResizedRecolouredShapeRestoreTheSavedDeck)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    // A slide shape and the library shape it wraps.
    SharePtr<Form> shape;
    Qel::Shape::Shape* drawn = nullptr;
    for (const SharePtr<Form>& form : slide->GetContent().GetForms())
        if (IZorShape* zor = AsZorShape(form.Get()))
            if ((drawn = dynamic_cast<Qel::Shape::Shape*>(zor->GetForm().Get()))) {
                shape = form;
                break;
            }
    ASSERT_FALSE(shape.IsEmpty());
    view.Select(shape, 3);
    const auto original = Save("original.pptx");
    ASSERT_FALSE(original.empty());

    // The placement and the look, snapshot before the change by the bits
    // the shape model exchanges.
    using namespace Qel::Shape;
    auto before = view.SnapshotSelection();
    auto result = std::make_unique<Api::FormResult>(
        Qel::Type::Flag(SnapshotPart::Placement | SnapshotPart::Values, 0), FormHandles{shape});
    Transformation moved = GetWorldTransform(*shape);
    moved.frame.x += 120000;
    moved.frame.y += 80000;
    moved.frame.width *= 0.5f;
    moved.frame.height *= 1.25f;
    SetWorldTransform(moved, *shape);
    drawn->SetFill(FormTest::Solid(12, 200, 40));
    const auto changed = Save("changed.pptx");
    ASSERT_NE(changed, original);

    Record(slide, ResultPtr::Adopt(std::move(result)), std::move(before), view.SnapshotSelection());
    view.selection.Clear(true, false);

    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Save("undone.pptx"), original);
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{shape.Get()});
    // The views were told, and repaint where the shape was and is.
    ASSERT_FALSE(view.views[0]->areas.empty());
    Qel::Shape::OptRectF repainted = view.views[0]->areas.back(), now;
    shape->GetDrawnBounds(now, nullptr, Qel::Type::Flag());
    Qel::Shape::OptRectF::Unite(now, repainted);
    EXPECT_EQ(now, repainted);

    EXPECT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(Save("redone.pptx"), changed);
    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(Save("undone-again.pptx"), original);
}

TEST_F(FormUndoItemTest, AnItemChecksBeforeItChangesAndAnswersSuccessAfterTheExchange)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);

    // No page: nothing is exchanged and the failure is reported.
    auto* counting = new CountingResult;
    Record(nullptr, ResultPtr::Adopt(std::unique_ptr<Qel::Shape::Api::ActionResult>(counting)), nullptr,
           nullptr);
    EXPECT_EQ(history().Undo(marker.get(), 1), 0);
    EXPECT_EQ(history().GetElementCount(), 0); // the manager dropped the history

    // Without a view to tell (no site, no selection), the exchange still
    // happened: success, and the history stays in step for the redo.
    auto* second = new CountingResult;
    Record(slide, ResultPtr::Adopt(std::unique_ptr<Qel::Shape::Api::ActionResult>(second)), nullptr, nullptr);
    marker->SetSite(nullptr);
    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(second->undos, 1);
    EXPECT_EQ(history().CountRedoGroups(), 1);
    EXPECT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(second->redos, 1);

    // An empty result: success and nothing else.
    Record(slide, ResultPtr(), nullptr, nullptr);
    EXPECT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(history().Redo(marker.get(), 1), 1);
}

// After the exchange the page's placeholders show their content menus as
// their content asks (an empty one on a slide shows it), unless the page
// holds its placeholder updates back.
TEST_F(FormUndoItemTest, UndoAndRedoBringThePagePlaceholdersMenusUpToDate)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    std::vector<CZorPlaceholder*> placeholders = slide->OwnPlaceholders();
    ASSERT_FALSE(placeholders.empty());
    auto wrongMenus = [&] {
        for (CZorPlaceholder* placeholder : placeholders)
            placeholder->GetMenu()->SetVisible(placeholder->HasContent());
    };
    auto menusFollowContent = [&] {
        for (CZorPlaceholder* placeholder : placeholders)
            if (placeholder->GetMenu()->IsVisible() == placeholder->HasContent()) return false;
        return true;
    };
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        Record(slide, ResultPtr::Adopt(std::make_unique<CountingResult>()), nullptr, nullptr);
        if (!undo) {
            ASSERT_EQ(history().Undo(marker.get(), 1), 1);
        }
        wrongMenus();
        ASSERT_EQ(undo ? history().Undo(marker.get(), 1) : history().Redo(marker.get(), 1), 1);
        EXPECT_TRUE(menusFollowContent());
    }

    slide->SetPlaceholderSync(0);
    wrongMenus();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_FALSE(menusFollowContent());
    slide->SetPlaceholderSync(1);
}

// After the exchange the site refreshes and then its edit extension brings
// itself up to date, both ways; a view without an extension is only
// refreshed.
TEST_F(FormUndoItemTest, UndoAndRedoRefreshTheSiteThenItsEditExtension)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    Record(slide, ResultPtr::Adopt(std::make_unique<CountingResult>()), nullptr, nullptr);
    const std::vector<std::string> both{"refresh", "update"};
    view.editExtension = true;
    view.calls.clear();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(view.calls, both);
    view.calls.clear();
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(view.calls, both);
    view.editExtension = false;
    view.calls.clear();
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(view.calls, std::vector<std::string>{"refresh"});
}

TEST_F(FormUndoItemTest, AStepOfManyItemsLaysThePageTextsOutOnce)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    IZorShape* shape = nullptr;
    for (const SharePtr<Form>& form : slide->GetContent().GetForms())
        if ((shape = AsZorShape(form.Get()))) break;
    ASSERT_NE(shape, nullptr);
    shape->SetContents(std::make_unique<FormTest::CountingContents>());
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    auto* text = dynamic_cast<FormTest::CountingContents*>(contents.Get());
    ASSERT_NE(text, nullptr);

    // Outside a step the page's texts are laid out at once.
    slide->InvalidateTextLayout(0);
    EXPECT_EQ(text->relayouts, 1);

    // Many edits of one page undone and redone in one go: one layout each
    // way, after every edit was exchanged.
    constexpr int kItems = 40;
    std::vector<CountingResult*> results;
    for (int i = 0; i < kItems; ++i) {
        results.push_back(new CountingResult);
        Record(slide, ResultPtr::Adopt(std::unique_ptr<Qel::Shape::Api::ActionResult>(results.back())),
               nullptr, nullptr);
    }
    text->relayouts = 0;
    ASSERT_EQ(history().Undo(marker.get(), kItems), 1);
    EXPECT_EQ(text->relayouts, 1);
    ASSERT_EQ(history().Redo(marker.get(), kItems), 1);
    EXPECT_EQ(text->relayouts, 2);
    for (const CountingResult* result : results)
        EXPECT_TRUE(result->undos == 1 && result->redos == 1);

    // A step that fails halfway still lays out what its applied items changed.
    Record(nullptr, ResultPtr(), nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        Record(slide, ResultPtr::Adopt(std::make_unique<CountingResult>()), nullptr, nullptr);
    text->relayouts = 0;
    EXPECT_EQ(history().Undo(marker.get(), 4), 0);
    EXPECT_EQ(text->relayouts, 1);
}

TEST_F(FormUndoItemTest, RestoringASnapshotReentersItsGroupAndSkipsUnselectableForms)
{
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    using namespace FormTest;
    SharePtr<Form> inner = Box(Frame(10, 10, 20, 20), Solid(1, 2, 3));
    SharePtr<Form> locked = Box(Frame(40, 10, 20, 20), Solid(1, 2, 3));
    locked->SetLocked(Qel::Shape::LockNoSelect, true);
    SharePtr<Form> group = AsForm(NewGroup(Frame(0, 0, 100, 100), Frame(0, 0, 100, 100)));
    group->AppendChild(inner);
    inner->SetOwner(group.Get());
    SharePtr<Form> outside = Box(Frame(200, 10, 20, 20), Solid(1, 2, 3));

    // Inside the entered group, the inner shape (key 5) and a locked one.
    auto inGroup = std::make_unique<ShapeEditForms>();
    inGroup->selection = &view.selection;
    inGroup->container = Qel::Shape::FormWithStatus(1, group);
    inGroup->forms = {Qel::Shape::FormWithStatus(5, inner), Qel::Shape::FormWithStatus(2, locked)};
    // Afterwards: a top-level form, which leaves the group.
    auto top = std::make_unique<ShapeEditForms>();
    top->selection = &view.selection;
    top->forms = {Qel::Shape::FormWithStatus(9, outside)};

    auto* counting = new CountingResult;
    Record(slide, ResultPtr::Adopt(std::unique_ptr<Qel::Shape::Api::ActionResult>(counting)),
           std::move(inGroup), std::move(top));
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(view.selection.GetCurrentGroup().IsEmpty() ? nullptr
                                                         : view.selection.GetCurrentGroup()->GetForm(),
              group.Get());
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{inner.Get()});

    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_TRUE(view.selection.GetCurrentGroup().IsEmpty());
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{outside.Get()});
}

} // namespace

namespace {

TEST_F(FormUndoItemTest, ThePointBeingEditedSurvivesOnlyWhereTheOutlineStillHasIt)
{
    using namespace Qel::Shape;
    CZorSlidePage* slide = OpenFirstSlide();
    ASSERT_NE(slide, nullptr);
    // Undo enters point editing through the view's shape editor.
    EditorView editing;
    marker->SetSite(&editing);
    SharePtr<Form> box = FormTest::Box(FormTest::Frame(10, 10, 50, 50), FormTest::Solid(1, 2, 3));
    auto& shape = static_cast<Shape&>(*box);
    editing.Select(box, 0);
    SharePtr<PathList> outline;
    shape.GetGeometryPath(outline);
    ASSERT_FALSE(outline.IsEmpty());
    const int last = int(outline->GetAt(0).GetCount()) - 1;
    ASSERT_GE(last, 3);

    Editor::PointEditState points(&editing.selection);
    points.SetKnobs(SharePtr<Editor::PointKnobs>::Adopt(
        std::make_unique<Editor::PointKnobs>(outline->Clone(), &shape.GetTransform())));
    points.SetPoint(0, last);
    editing.selection.SetPointEdit(&points);

    // The edit takes the outline's last points away.
    auto result = std::make_unique<Api::SegmentResult>(shape, Qel::Type::Flag(SnapshotPart::Geometry, 0),
                                                       Qel::Type::Flag(), FormHandles{});
    std::unique_ptr<PathList> shorter = outline->Clone();
    shorter->GetAt(0).RemoveAt(size_t(last));
    shorter->GetAt(0).RemoveAt(size_t(last - 1));
    shape.SetGeometry(ShapeGeometry(std::move(shorter)));

    auto item = CZorFormUndoItem::Create();
    item->Init(0, 1, slide, 60, CQelStringW(u"Delete point"), ResultPtr::Adopt(std::move(result)),
               editing.SnapshotSelection(), nullptr, std::make_unique<PointEditRef>(PointEditRef{&points}));
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);

    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(points.GetPathIndex(), 0);
    EXPECT_EQ(points.GetPointIndex(), last);
    EXPECT_EQ(editing.selection.GetPointEdit(), &points);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_EQ(points.GetPathIndex(), -1);
    EXPECT_EQ(points.GetPointIndex(), -1);

    // Without a shape editor the view cannot edit points: the step leaves
    // point editing alone.
    editing.editorOpen = false;
    editing.selection.SetPointEdit(nullptr);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(editing.selection.GetPointEdit(), nullptr);
    marker->SetSite(&view);
}

} // namespace
