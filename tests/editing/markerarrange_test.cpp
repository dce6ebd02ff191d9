// The marker's arrangement commands on a slide of a real deck: grouping,
// ungrouping, deleting and reordering change the page, select what the
// edit leaves, and undo as one step to the deck as it was saved; commands
// the view or the selection does not allow change nothing.
#include "document/animationrecords.h"
#include "document/docpages.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "editing/markersite.h"
#include "editing/undo/undomanager.h"
#include "foundation/property/propertybag.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// The slide view with its shape editor: the editor's selection is the
// view's, and selecting a form by index puts it into that selection.
class ArrangeView final : public EditingView, public IZorShapeEditorInterface
{
public:
    // Closing the editor makes this null, which is how the refusal test plays a view without a
    // shape editor.
    IZorShapeEditorInterface* GetEditorInterface() override { return editorOpen ? this : nullptr; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    // A flag other than 0 replaces the selection and 0 adds to it. The untyped form argument must
    // point to a SharePtr<Form>, not to the form itself, or the cast reads the wrong object.
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override { ++orderChanges; }
    // After forms left the page the view lets go of its selection.
    void SiteCommand(int a, int b) override
    {
        // Without this the selection would go on holding forms that are no longer on the page, and
        // the next command would act on them.
        if (a == 1 && b == 1) selection.Clear(false, false);
    }

    bool editorOpen = true;
    int orderChanges = 0;
};

// Each test starts with slide 4 of the sample deck loaded and nothing selected. Markers and views
// are real enough for edits to be undone and saved.
class MarkerArrangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->GetUndoManager()->ApplyLimitFromOptions();
        marker->SetSite(&view);
        // Process id and test name together give each test its own folder, also when several
        // programs run at once.
        folder = std::filesystem::temp_directory_path() /
                 ("markerarrange-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        // Slide 4: a title and four text boxes.
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        // The slide's forms are read through forms() right after this, so its content has to be
        // loaded first.
        slide->EnsureLoaded();
    }
    // The view is declared after the marker and so destroyed before it. Detaching it here keeps
    // the marker from holding a pointer to a view that is gone.
    void TearDown() override
    {
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Goes through the slide pointer on every call, so it follows when SavedSlide replaces that
    // pointer.
    Qel::Shape::Forms& forms() { return slide->GetContent().GetForms(); }
    // Indexes count the forms as they stand now. After a deletion or grouping the later forms have
    // moved up, so older indexes no longer fit.
    void Select(std::initializer_list<int> indexes)
    {
        view.selection.Clear(false, false);
        for (int index : indexes)
            view.Select(forms().GetAt(index), index);
    }
    // Saves the whole deck and returns the XML of slide 4. The slide is then fetched and loaded
    // again, so that the tests go on with the deck's present page; form pointers taken before a
    // save should not be relied on after it.
    std::string SavedSlide(const char* name)
    {
        auto parts = EditingTest::SaveDeckParts(*marker, (folder / name).string(), format);
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
        return parts["/ppt/slides/slide4.xml"];
    }
    // Undoes exactly one step and insists that one was there. An assertion in a helper ends only
    // the helper, so the calling test runs on after a failure.
    void Undo() { ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1); }

    // The engine and the filters come before the document and the marker, and therefore outlive
    // them.
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    ArrangeView view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
};

TEST_F(MarkerArrangeTest, GroupingAndUngroupingSelectWhatTheyMakeAndUndoToTheSavedDeck)
{
    ASSERT_EQ(forms().GetCount(), 5);
    // Kept as addresses to show later that ungrouping and undo bring back the same two form
    // objects, not equal copies.
    const Form* serif = forms().GetAt(1).Get();
    const Form* mono = forms().GetAt(2).Get();
    Select({1, 2});
    ASSERT_EQ(marker->GroupSelection(), 0);
    ASSERT_EQ(forms().GetCount(), 4);
    // Five forms less the two members plus the group make four, and the group takes the place of
    // its lowest member, index 1. The shared handle keeps it alive after ungrouping takes it off
    // the page.
    const SharePtr<Form> group = forms().GetAt(1);
    ASSERT_EQ(group->GetChildCount(), 2);
    ASSERT_EQ(view.SelectedForms(), std::vector<Form*>{group.Get()});
    EXPECT_TRUE(document->IsModified());

    // Ungrouping selects every former member.
    ASSERT_EQ(marker->UngroupSelection(), 0);
    ASSERT_EQ(forms().GetCount(), 5);
    const std::vector<Form*> selected = view.SelectedForms();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], serif);
    EXPECT_EQ(selected[1], mono);

    // Two undo steps bring back the slide as it was.
    Undo();
    // The first step takes back only the ungrouping, so the group is there again and the count is
    // 4; the second restores the five separate forms.
    EXPECT_EQ(forms().GetCount(), 4);
    Undo();
    EXPECT_EQ(forms().GetCount(), 5);
    EXPECT_EQ(forms().GetAt(1).Get(), serif);
    EXPECT_EQ(forms().GetAt(2).Get(), mono);
}

TEST_F(MarkerArrangeTest, DeletingAndReorderingChangeTheSavedSlideAndUndoAsOneStep)
{
    // Saved before any edit, as the text the undone slide has to match character for character.
    const std::string original = SavedSlide("original.pptx");
    Select({2});
    ASSERT_EQ(marker->DeleteSelection(slide), 0);
    EXPECT_EQ(forms().GetCount(), 4);
    const std::string deleted = SavedSlide("deleted.pptx");
    // The closing tag in the search limits it to text that ends in the font's name; the name as a
    // typeface attribute elsewhere does not count.
    EXPECT_EQ(deleted.find("Liberation Mono</a:t>"), std::string::npos);
    // Makes sure the text was there to begin with, without which the check above would prove
    // nothing.
    EXPECT_NE(original.find("Liberation Mono</a:t>"), std::string::npos);
    Undo();
    EXPECT_EQ(SavedSlide("restored.pptx"), original);

    // To the front: the selected form becomes the last one drawn.
    Select({1});
    const Form* serif = forms().GetAt(1).Get();
    ASSERT_EQ(marker->ReorderSelection(0, 0), 0);
    EXPECT_EQ(forms().GetAt(forms().GetCount() - 1).Get(), serif);
    // The view hears of the new order once for the command, not once for each form that moved.
    EXPECT_EQ(view.orderChanges, 1);
    Undo();
    EXPECT_EQ(forms().GetAt(1).Get(), serif);
}

TEST_F(MarkerArrangeTest, DeletingOrGroupingAnimatedShapesTakesTheirAnimationsAlong)
{
    // The test needs another sample, so it has its own document and marker. They share the
    // fixture's view, whose selection is therefore cleared before use.
    CZorDocumentPtr animated = CreateDocument();
    MarkerPtr deck{CZorMarker::Create(animated.get())};
    deck->SetSite(&view);
    ASSERT_TRUE(EditingTest::OpenDeck(
        *deck, std::string(QEL_TEST_DATA_DIR) + "/../../samples/animations.pptx", format));
    // Slide 3: a star (id 3), an arrow (id 4) and a button (id 5), each
    // animated.
    deck->GetPages(kZorPagesSlides)->Select(2, TRUE);
    CZorSlidePage* page = animated->GetPresentation()->GetSlides().GetAt(2).Get();
    page->EnsureLoaded();
    // The page hands out its timeline under a more general type; the cast gives null if it is of
    // another kind.
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(page->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    Qel::Shape::Forms& shapes = page->GetContent().GetForms();
    ASSERT_EQ(shapes.GetCount(), 4);
    ASSERT_NE(timeline->FindEventOfShape(4), nullptr);

    view.selection.Clear(false, false);
    view.Select(shapes.GetAt(2), 2); // the arrow
    // Earlier commands are dropped, so the list below holds only what the deletion sends.
    engine.commands.clear();
    ASSERT_EQ(deck->DeleteSelection(page), 0);
    EXPECT_EQ(timeline->FindEventOfShape(4), nullptr);
    // Only the deleted shape loses its animation; the star's stays.
    EXPECT_NE(timeline->FindEventOfShape(3), nullptr);
    // The whole edit sends the engine one command, however many animations it removes: grouping
    // two animated shapes below gives the same single entry.
    EXPECT_EQ(engine.commands, std::vector<int>{53258});

    // Grouping the star and the button: their animations go too.
    view.selection.Clear(false, false);
    view.Select(shapes.GetAt(1), 1);
    // The button stood at index 3 and moved to 2 when the arrow was deleted.
    view.Select(shapes.GetAt(2), 2);
    engine.commands.clear();
    ASSERT_EQ(deck->GroupSelection(), 0);
    EXPECT_EQ(timeline->FindEventOfShape(3), nullptr);
    EXPECT_EQ(timeline->FindEventOfShape(5), nullptr);
    EXPECT_EQ(engine.commands, std::vector<int>{53258});
    // TearDown looks after the fixture's marker only, so this one has its history cleared and its
    // view detached here.
    deck->GetUndoManager()->Clear(-1);
    deck->SetSite(nullptr);
}

// Each row sets up a view and a selection and runs one command that must be refused. The results
// tell the reasons apart: 1 for an unsuitable selection, 7 for a view that does not allow the
// edit, 10 for a missing page.
TEST_F(MarkerArrangeTest, CommandsTheViewOrSelectionDoNotAllowChangeNothing)
{
    struct Refusal
    {
        const char* what;
        int viewMode;
        bool editorOpen;
        std::vector<int> selected;
        // A plain function pointer is enough because none of the lambdas captures anything. All
        // take the slide, so that one loop can call them, though only some use it.
        int (*command)(CZorMarker&, CZorSlidePage*);
        int expected;
    };
    const Refusal refusals[] = {
        {"one form cannot be grouped",
         1,
         true,
         {1},
         [](CZorMarker& m, CZorSlidePage*) { return m.GroupSelection(); },
         1},
        {"no group to ungroup",
         1,
         true,
         {1, 2},
         [](CZorMarker& m, CZorSlidePage*) { return m.UngroupSelection(); },
         1},
        {"nothing selected",
         1,
         true,
         {},
         [](CZorMarker& m, CZorSlidePage*) { return m.ReorderSelection(0, 0); },
         1},
        {"delete in the notes view",
         3,
         true,
         {1},
         [](CZorMarker& m, CZorSlidePage* s) { return m.DeleteSelection(s); },
         7},
        {"delete without page data",
         1,
         true,
         {1},
         [](CZorMarker& m, CZorSlidePage*) { return m.DeleteSelection(nullptr); },
         10},
        {"no shape editor",
         1,
         false,
         {1},
         [](CZorMarker& m, CZorSlidePage* s) { return m.DeleteSelection(s); },
         7},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // Mode, editor and selection are all set anew for each row, so no row inherits the state
        // of the one before.
        view.viewMode = r.viewMode;
        view.editorOpen = r.editorOpen;
        view.selection.Clear(false, false);
        for (int index : r.selected)
            view.Select(forms().GetAt(index), index);
        EXPECT_EQ(r.command(*marker, slide), r.expected);
        EXPECT_EQ(forms().GetCount(), 5);
        // A refused command must not leave an empty undo group either, or the user would get an
        // undo step that does nothing.
        EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
    }
}

} // namespace
