// The shape handler on slides of a real deck: inserting, deleting,
// grouping, aligning, distributing, reordering and re-routing change the
// page, select what the edit leaves, undo and redo to exactly the deck as
// saved before and after, and save and reopen as expected; commands the
// view or the selection does not allow change nothing.
#include "document/model/docengine.h"
#include "document/pages/animationrecords.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/marker/tableeditorhost.h"
#include "editing/services/markertext.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/undomanager.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/markersite.h"
#include "foundation/property/propertybag.h"
#include "platform/win/module.h"
#include "shape/core/streamdata.h"
#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/worldtransform.h"
#include "shape/table/cellcreation.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"
#include "shape/table/tableeditor.h"
#include "shape/table/tableengine.h"
#include "shape/table/tabletrackers.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/platform/media/testmedia.h"
#include "tests/support/chartpluginstub.h"
#include "text/model/textobject.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;
using HandlerParts = std::map<std::string, std::string>;

// The slide view with its shape editor: the editor's selection is the
// view's, selecting a form by index puts it into that selection, and the
// selection's properties are those its first form exports.
class ArrangeView final : public EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return editorOpen ? this : nullptr; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>& out) override
    {
        out = Qel::Property::PropertyBag::CreateShared(false);
        if (GetCount() > 0) GetFormAt(0)->ExportProperties(*out, nullptr);
    }
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    void TakeOrderChange(const Qel::Shape::Api::OrderResult&) override { ++orderChanges; }
    IZorSiteTextEditor* GetTextEditor() override { return textEditor; }
    void OnConnectorsRerouted() override { ++reroutes; }
    HWND GetHostWindow() override { return hostWindow; }

    IZorSiteTextEditor* textEditor = nullptr;
    HWND hostWindow = nullptr;
    bool editorOpen = true;
    int orderChanges = 0;
    int reroutes = 0;
};

// A preset of the shape catalog.
constexpr int kRectanglePreset = 12;

OptRectF Rect(float x, float y, float w, float h)
{
    OptRectF r;
    r.valid = 1;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

void Place(Form& form, const OptRectF& frame)
{
    Qel::Shape::Transformation t = form.GetTransform();
    t.frame = frame;
    Qel::Shape::LockGuard unlocked(form);
    form.SetTransform(t);
}

class ShapeHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->GetUndoManager()->ApplyLimitFromOptions();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("shapehandler-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        ShowSlide(3); // a title and four text boxes
    }
    void TearDown() override
    {
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        if (!getenv("KEEP_SAVES")) std::filesystem::remove_all(folder);
    }

    void ShowSlide(int index)
    {
        slideIndex = index;
        marker->GetPages(kZorPagesSlides)->Select(index, TRUE);
        slide = document->GetPresentation()->GetSlides().GetAt(UINT(index)).Get();
        slide->EnsureLoaded();
        view.selection.Clear(true, false);
    }
    CZorShapeHandler& handler() { return *marker->GetShapeHandler(); }
    Qel::Shape::Forms& forms() { return slide->GetContent().GetForms(); }
    void Select(std::initializer_list<int> indexes)
    {
        view.selection.Clear(true, false);
        for (int index : indexes)
            view.Select(forms().GetAt(index), index);
    }
    // The deck saved now, by part name.
    HandlerParts Save()
    {
        auto parts = EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
        slide = document->GetPresentation()->GetSlides().GetAt(UINT(slideIndex)).Get();
        slide->EnsureLoaded();
        return parts;
    }
    std::string SlidePart() { return "/ppt/slides/slide" + std::to_string(slideIndex + 1) + ".xml"; }
    void Undo() { ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1); }
    void Redo() { ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1); }

    // The names of the parts that differ.
    static std::vector<std::string> Differences(const HandlerParts& a, const HandlerParts& b)
    {
        std::vector<std::string> out;
        for (const auto& [name, text] : a)
            if (auto it = b.find(name); it == b.end() || it->second != text) out.push_back(name);
        for (const auto& [name, text] : b)
            if (!a.count(name)) out.push_back(name);
        return out;
    }
    // The edit (already made) undoes to the deck saved before it and redoes
    // to the deck saved after it.
    void ExpectExactUndoRedo(const HandlerParts& before)
    {
        const HandlerParts after = Save();
        ASSERT_NE(after.at(SlidePart()), before.at(SlidePart()));
        const std::vector<std::string> none;
        Undo();
        EXPECT_EQ(Differences(Save(), before), none);
        Redo();
        EXPECT_EQ(Differences(Save(), after), none);
    }
    // The deck as saved last, opened again: the forms of the slide.
    int ReopenedFormCount()
    {
        CZorDocumentPtr reopened = CreateDocument();
        MarkerPtr other{CZorMarker::Create(reopened.get())};
        std::u16string kind;
        if (!EditingTest::OpenDeck(*other, (folder / ("s" + std::to_string(saves) + ".pptx")).string(), kind))
            return -1;
        CZorSlidePage* page = reopened->GetPresentation()->GetSlides().GetAt(UINT(slideIndex)).Get();
        page->EnsureLoaded();
        return page->GetContent().GetForms().GetCount();
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    ArrangeView view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    int slideIndex = 0;
    int saves = 0;
};

TEST_F(ShapeHandlerTest, GroupingAndUngroupingSelectWhatTheyMakeAndUndoExactly)
{
    const HandlerParts original = Save();
    ASSERT_EQ(forms().GetCount(), 5);
    const Form* serif = forms().GetAt(1).Get();
    const Form* mono = forms().GetAt(2).Get();
    Select({1, 2});
    ASSERT_EQ(handler().GroupSelection(), 0);
    ASSERT_EQ(forms().GetCount(), 4);
    const SharePtr<Form> group = forms().GetAt(1);
    ASSERT_EQ(group->GetChildCount(), 2);
    ASSERT_EQ(view.SelectedForms(), std::vector<Form*>{group.Get()});
    EXPECT_TRUE(document->IsModified());
    ExpectExactUndoRedo(original);
    EXPECT_EQ(ReopenedFormCount(), 4);

    // Ungrouping selects every former member.
    Select({1});
    ASSERT_EQ(handler().UngroupSelection(), 0);
    ASSERT_EQ(forms().GetCount(), 5);
    const std::vector<Form*> selected = view.SelectedForms();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], serif);
    EXPECT_EQ(selected[1], mono);
    Undo();
    Undo();
    EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());
}

TEST_F(ShapeHandlerTest, DeletingAndReorderingUndoExactlyAndSaveAsChanged)
{
    const HandlerParts original = Save();
    Select({2});
    ASSERT_EQ(handler().DeleteSelection(slide), 0);
    EXPECT_EQ(forms().GetCount(), 4);
    EXPECT_EQ(Save().at(SlidePart()).find("Liberation Mono</a:t>"), std::string::npos);
    EXPECT_NE(original.at(SlidePart()).find("Liberation Mono</a:t>"), std::string::npos);
    EXPECT_EQ(ReopenedFormCount(), 4);
    Undo();
    EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());

    // To the front: the selected form becomes the last one drawn.
    Select({1});
    const Form* serif = forms().GetAt(1).Get();
    ASSERT_EQ(handler().OrderSelection(0, 0), 0);
    EXPECT_EQ(forms().GetAt(forms().GetCount() - 1).Get(), serif);
    EXPECT_EQ(view.orderChanges, 1);
    ExpectExactUndoRedo(original);
}

// A drag of a table's editor whose feedback reaches past the table (as cells
// dragged beside it do).
class FarFeedbackTracker final : public Qel::Shape::Table::TableTracker
{
public:
    FarFeedbackTracker(Qel::Shape::Table::Table& table, Qel::Shape::EditorViewSite& site,
                       const Qel::Shape::OptRectF& area)
        : TableTracker({}, table, site), m_area(area)
    {}
    int GetCursorIndex() override { return 0; }
    Qel::Shape::OptRectF GetInvalidRect() override { return m_area; }
    void Apply() override {}
    bool OnMouseMove(Qel::Shape::Render::Surface&, Qel::Shape::PointF) override { return false; }

private:
    Qel::Shape::OptRectF m_area;
};

// While a table's editor is at work on the selected table, the handler's
// repaint area takes in the editor's feedback.
TEST_F(ShapeHandlerTest, TheRepaintAreaTakesInTheFeedbackOfTheSelectedTablesEditor)
{
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    const int index = forms().GetCount() - 1;
    ZorTableEditorHost host(*marker);
    view.selection.SetOwner(&host);
    Select({index});
    auto* editor = dynamic_cast<Qel::Shape::Table::TableEditor*>(view.selection.GetGraphicEditor());
    ASSERT_NE(editor, nullptr);
    Qel::Shape::OptRectF selected;
    view.GetSelectionBounds(selected);
    const Qel::Shape::OptRectF beside{1, selected.x + selected.width + 500000, selected.y, 400000, 300000};
    editor->BeginTracking(std::make_shared<FarFeedbackTracker>(editor->GetGraphic(), host, beside));
    auto& painted = view.views.front()->areas;
    painted.clear();
    ASSERT_EQ(handler().OrderSelection(1, 0), 0);
    ASSERT_FALSE(painted.empty());
    EXPECT_GE(painted.front().x + painted.front().width, beside.x + beside.width);
    view.selection.Clear(true, false);
    view.selection.SetOwner(nullptr);
}

TEST_F(ShapeHandlerTest, DeletingInsideAGroupLeavesTheOtherChildInItsPlace)
{
    Select({1, 2});
    ASSERT_EQ(handler().GroupSelection(), 0);
    const SharePtr<Form> group = forms().GetAt(1);
    SharePtr<Form> first, second;
    group->GetChild(first, 0);
    group->GetChild(second, 1);
    const OptRectF placed = Qel::Shape::GetWorldTransform(*second).frame;
    const HandlerParts grouped = Save();

    view.selection.Clear(true, false);
    view.Select(first, 0);
    ASSERT_EQ(handler().DeleteSelection(slide), 0);
    ASSERT_EQ(forms().GetCount(), 4);
    EXPECT_EQ(forms().GetAt(1).Get(), second.Get());
    EXPECT_EQ(second->GetOwner(), nullptr);
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{second.Get()});
    const OptRectF now = Qel::Shape::GetWorldTransform(*second).frame;
    EXPECT_NEAR(now.x, placed.x, 1.0f);
    EXPECT_NEAR(now.y, placed.y, 1.0f);
    ExpectExactUndoRedo(grouped);
}

TEST_F(ShapeHandlerTest, DeletingOrGroupingAnimatedShapesTakesTheirAnimationsAlongAndUndoBringsThemBack)
{
    CZorDocumentPtr animated = CreateDocument();
    MarkerPtr deck{CZorMarker::Create(animated.get())};
    deck->GetUndoManager()->ApplyLimitFromOptions();
    deck->SetSite(&view);
    ASSERT_TRUE(EditingTest::OpenDeck(
        *deck, std::string(QEL_TEST_DATA_DIR) + "/../../samples/animations.pptx", format));
    // Slide 3: a star (id 3) that spins and fades out, an arrow (id 4) that
    // grows, moves along a path and blinks when the button (id 5) is
    // clicked.
    deck->GetPages(kZorPagesSlides)->Select(2, TRUE);
    CZorSlidePage* page = animated->GetPresentation()->GetSlides().GetAt(2).Get();
    page->EnsureLoaded();
    auto timeline = [&page]() { return dynamic_cast<Stsa::AnimationTimeline*>(page->GetTimeline()); };
    ASSERT_NE(timeline(), nullptr);
    auto shapes = [&page]() -> Qel::Shape::Forms& { return page->GetContent().GetForms(); };
    ASSERT_EQ(shapes().GetCount(), 4);
    ASSERT_NE(timeline()->FindEventOfShape(4), nullptr);
    int saved = 0;
    auto save = [&]() {
        auto parts = EditingTest::SaveDeckParts(
            *deck, (folder / ("a" + std::to_string(++saved) + ".pptx")).string(), format);
        page = animated->GetPresentation()->GetSlides().GetAt(2).Get();
        page->EnsureLoaded();
        return parts;
    };
    const std::string part = "/ppt/slides/slide3.xml";
    auto undo = [&]() { ASSERT_EQ(deck->GetUndoManager()->Undo(deck.get(), 1), 1); };
    auto redo = [&]() { ASSERT_EQ(deck->GetUndoManager()->Redo(deck.get(), 1), 1); };
    const HandlerParts original = save();
    ASSERT_NE(original.at(part).find("<p:animMotion"), std::string::npos);
    ASSERT_NE(original.at(part).find("interactiveSeq"), std::string::npos);

    view.selection.Clear(false, false);
    view.Select(shapes().GetAt(2), 2); // the arrow
    engine.commands.clear();
    ASSERT_EQ(deck->GetShapeHandler()->DeleteSelection(page), 0);
    EXPECT_EQ(timeline()->FindEventOfShape(4), nullptr);
    EXPECT_NE(timeline()->FindEventOfShape(3), nullptr);
    EXPECT_EQ(engine.commands, std::vector<int>{53258});
    const HandlerParts deleted = save();
    EXPECT_EQ(deleted.at(part).find("<p:animMotion"), std::string::npos);
    // One step takes the arrow back with its growth, its path and the
    // button's trigger sequence, exactly as read.
    undo();
    EXPECT_EQ(Differences(save(), original), std::vector<std::string>());
    ASSERT_NE(timeline(), nullptr);
    EXPECT_NE(timeline()->FindEventOfShape(4), nullptr);
    redo();
    EXPECT_EQ(Differences(save(), deleted), std::vector<std::string>());
    undo();

    // Grouping the star and the button: their animations and the button's
    // trigger sequence go, and undo brings them back.
    view.selection.Clear(false, false);
    view.Select(shapes().GetAt(1), 1);
    view.Select(shapes().GetAt(3), 3);
    engine.commands.clear();
    ASSERT_EQ(deck->GetShapeHandler()->GroupSelection(), 0);
    EXPECT_EQ(timeline()->FindEventOfShape(3), nullptr);
    EXPECT_EQ(engine.commands, std::vector<int>{53258});
    const HandlerParts grouped = save();
    EXPECT_EQ(grouped.at(part).find("interactiveSeq"), std::string::npos);
    undo();
    const HandlerParts back = save();
    EXPECT_EQ(Differences(back, original), std::vector<std::string>());
    EXPECT_NE(back.at(part).find("interactiveSeq"), std::string::npos);
    redo();
    EXPECT_EQ(Differences(save(), grouped), std::vector<std::string>());
    deck->GetUndoManager()->Clear(-1);
    deck->SetSite(nullptr);
}

TEST_F(ShapeHandlerTest, CommandsTheViewOrSelectionDoNotAllowChangeNothing)
{
    const OptRectF notValid;
    struct Refusal
    {
        const char* what;
        bool editorOpen;
        std::vector<int> selected;
        std::function<int(CZorShapeHandler&, CZorSlidePage*)> command;
        int expected;
    };
    const Refusal refusals[] = {
        {"one form cannot be grouped", true, {1}, [](auto& h, auto*) { return h.GroupSelection(); }, 1},
        {"no group to ungroup", true, {1, 2}, [](auto& h, auto*) { return h.UngroupSelection(); }, 1},
        {"nothing to order", true, {}, [](auto& h, auto*) { return h.OrderSelection(0, 0); }, 1},
        {"nothing to delete", true, {}, [](auto& h, auto* s) { return h.DeleteSelection(s); }, 7},
        {"delete without a page", true, {1}, [](auto& h, auto*) { return h.DeleteSelection(nullptr); }, 10},
        {"no shape editor", false, {1}, [](auto& h, auto* s) { return h.DeleteSelection(s); }, 10},
        {"one form aligned alone", true, {1}, [](auto& h, auto*) { return h.AlignSelection(0, nullptr); }, 1},
        {"two forms distributed alone",
         true,
         {1, 2},
         [](auto& h, auto*) { return h.AlignSelection(6, nullptr); },
         1},
        {"no shape editor to insert into",
         false,
         {},
         [](auto& h, auto*) { return h.InsertTable(2, 2, 0); },
         6},
        {"no OLE objects", true, {}, [](auto& h, auto*) { return h.InsertOleObject(); }, 8},
        {"a file that is no picture",
         true,
         {},
         [](auto& h, auto*) { return h.InsertPictureFile(CQelStringW(u"/nonexistent.txt"), 1, 0, 0); },
         5},
        {"an OLE object from a file",
         true,
         {},
         [](auto& h, auto*) { return h.InsertOleObjectFromFile(CQelStringW(u"/tmp/any.bin")); },
         8},
        {"a form that is no picture",
         true,
         {},
         [](auto& h, auto*) {
             return h.InsertPictureFormAs(std::unique_ptr<Form>(NewZorShapeFromPreset(kRectanglePreset)), 5,
                                          145);
         },
         1},
        {"an empty list to delete", true, {}, [](auto& h, auto* s) { return h.DeleteForms(s, {}); }, 7},
    };
    const HandlerParts original = Save();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        view.editorOpen = r.editorOpen;
        Select({});
        for (int index : r.selected)
            view.Select(forms().GetAt(index), index);
        EXPECT_EQ(r.command(handler(), slide), r.expected);
        EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
    }
    view.editorOpen = true;
    // An alignment to a rectangle that is not valid moves nothing.
    Select({1});
    EXPECT_EQ(handler().AlignSelection(0, &notValid), 0);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);
    EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());
}

TEST_F(ShapeHandlerTest, InsertedItemsAreSelectedUndoExactlyAndReopen)
{
    struct Insertion
    {
        const char* what;
        std::function<int(CZorShapeHandler&)> insert;
        int kind;
    };
    const std::string picture = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png";
    const Insertion insertions[] = {
        {"a table", [](auto& h) { return h.InsertTable(2, 3, 0); }, kShapeKindTable},
        {"a picture file",
         [&](auto& h) {
             return h.InsertPictureFile(CQelStringW(std::u16string(picture.begin(), picture.end()).c_str()),
                                        1, 0, 0);
         },
         kShapeKindPicture},
        {"a shape",
         [](auto& h) {
             return h.InsertShapeOnCurrentPage(
                 SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kRectanglePreset))), 1, 1);
         },
         kShapeKindNone},
    };
    for (const Insertion& insertion : insertions) {
        SCOPED_TRACE(insertion.what);
        HandlerParts original = Save();
        const int count = forms().GetCount();
        ASSERT_EQ(insertion.insert(handler()), 0);
        ASSERT_EQ(forms().GetCount(), count + 1);
        Form* added = forms().GetAt(count).Get();
        const int kind = ClassifyShape(added);
        if (insertion.kind != kShapeKindNone) {
            EXPECT_EQ(kind, insertion.kind);
        }
        EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{added});
        if (insertion.kind == kShapeKindTable) {
            // The first cell is the one typed into.
            const auto& cells = ZorMarkerText::TableOf(added)->GetCellSelection();
            EXPECT_TRUE(cells.valid && cells.currentRow == 0 && cells.currentColumn == 0);
        }
        // Centred on the page.
        const OptRectF frame = Qel::Shape::GetWorldTransform(*added).frame;
        Qel::Shape::SizeF page;
        marker->GetPages(kZorPagesSlides)->GetPageSize(page);
        if (insertion.kind != kShapeKindNone) {
            EXPECT_NEAR(frame.x + frame.width / 2, page.width / 2, 2.0f);
            // A table's rows may grow to their text; a picture keeps its frame.
            if (insertion.kind == kShapeKindPicture) {
                EXPECT_NEAR(frame.y + frame.height / 2, page.height / 2, 2.0f);
            }
        }
        // The document keeps the table style a new table taught it.
        if (insertion.kind == kShapeKindTable) {
            const char* styles = "/ppt/tableStyles.xml";
            original[styles] = Save().at(styles);
        }
        ExpectExactUndoRedo(original);
        EXPECT_EQ(ReopenedFormCount(), count + 1);
        Undo();
        EXPECT_EQ(Differences(Save(), original), std::vector<std::string>());
    }
}

TEST_F(ShapeHandlerTest, ActionButtonsGetTheirClickActionInTheInsertionStep)
{
    struct Case
    {
        int preset;
        bool linked;
        int jump;         // -1: no jump action
        const char* text; // the action the saved slide writes (null: none)
        bool sound = false;
    };
    // 300 is a basic shape; 900 to 911 the action buttons (every one there
    // is): back, forward, beginning, end and home jump as their pictures
    // show, the document button runs a program, the sound button plays the
    // gallery's first sound, and information, return, movie, help and the
    // blank button get a click that highlights and does nothing else.
    const Case cases[] = {
        {300, false, -1, nullptr},
        {900, true, kRuzuJumpPreviousSlide, "ppaction://hlinkshowjump?jump=previousslide"},
        {901, true, kRuzuJumpNextSlide, "ppaction://hlinkshowjump?jump=nextslide"},
        {902, true, kRuzuJumpFirstSlide, "ppaction://hlinkshowjump?jump=firstslide"},
        {903, true, kRuzuJumpLastSlide, "ppaction://hlinkshowjump?jump=lastslide"},
        {904, true, kRuzuJumpFirstSlide, "ppaction://hlinkshowjump?jump=firstslide"},
        {905, true, -1, nullptr},
        {906, true, -1, nullptr},
        {907, true, -1, nullptr},
        {908, true, -1, "ppaction://program"},
        {909, true, -1, nullptr, true},
        {910, true, -1, nullptr},
        {911, true, -1, nullptr},
    };
    std::vector<std::pair<ULONG, const Case*>> inserted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        std::unique_ptr<CZorShape> made = NewZorShapeFromPreset(c.preset);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(Qel::Shape::ShapeHolder(made.get()).Get()->GetEffectiveGeometry().presetType, c.preset);
        const SharePtr<Form> form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)));
        const int count = forms().GetCount();
        const int steps = marker->GetUndoManager()->CountUndoGroups();
        ASSERT_EQ(handler().InsertShapeOnPage(slide, form, 1, 1), 0);
        ASSERT_EQ(forms().GetCount(), count + 1);
        auto* shape = dynamic_cast<IZorShape*>(form.Get());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetHyperlink() != nullptr, c.linked);
        if (c.linked) {
            EXPECT_EQ(shape->GetHyperlink()->highlightClick, 1);
            auto* jump = dynamic_cast<CZorHyperlinkRuzuJumpAction*>(shape->GetHyperlink()->GetAction());
            EXPECT_EQ(jump ? jump->jumpType : -1, c.jump);
            EXPECT_EQ(shape->GetHyperlink()->GetAction() != nullptr, c.jump >= 0 || c.text);
            EXPECT_EQ(shape->GetHyperlink()->GetSound() != nullptr, c.sound);
        }
        // One step takes the button and its action back together.
        EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 1);
        Undo();
        EXPECT_EQ(forms().GetCount(), count);
        Redo();
        inserted.emplace_back(form->GetId(), &c);
    }
    // Saved, each button writes its jump by name; read back, it jumps the
    // same way.
    const std::string path = (folder / "buttons.pptx").string();
    const HandlerParts saved = EditingTest::SaveDeckParts(*marker, path, format);
    const std::string& xml = saved.at(SlidePart());
    for (const Case& c : cases)
        if (c.text)
            EXPECT_NE(xml.find(std::string("action=\"") + c.text + "\""), std::string::npos) << c.text;
    CZorDocumentPtr reread = CreateDocument();
    MarkerPtr other(CZorMarker::Create(reread.get()));
    std::u16string detected;
    ASSERT_TRUE(EditingTest::OpenDeck(*other, path, detected));
    CZorSlidePage* back = reread->GetPresentation()->GetSlides().GetAt(UINT(slideIndex)).Get();
    back->EnsureLoaded();
    for (const auto& [id, c] : inserted) {
        SCOPED_TRACE(c->preset);
        IZorShape* shape = nullptr;
        Qel::Shape::Forms& read = back->GetContent().GetForms();
        for (int i = 0; i < read.GetCount() && !shape; ++i)
            if (read.GetAt(i)->GetId() == id) shape = dynamic_cast<IZorShape*>(read.GetAt(i).Get());
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->GetHyperlink() != nullptr, c->linked);
        if (!c->linked) continue;
        auto* jump = dynamic_cast<CZorHyperlinkRuzuJumpAction*>(shape->GetHyperlink()->GetAction());
        EXPECT_EQ(jump ? jump->jumpType : -1, c->jump);
        // A click that does nothing is saved as such and read back so.
        const IZorHyperlinkAction* action = shape->GetHyperlink()->GetAction();
        EXPECT_EQ(action && action->GetKind() != kHyperlinkActionNone, c->jump >= 0 || c->text);
        EXPECT_EQ(shape->GetHyperlink()->highlightClick, 1);
        const HyperlinkSound* sound = shape->GetHyperlink()->GetSound();
        ASSERT_EQ(sound != nullptr, c->sound);
        if (sound) EXPECT_EQ(std::u16string(sound->name.GetString()), u"Chime.wav");
    }
}

TEST_F(ShapeHandlerTest, ATakeOffShapeComesWithItsAnimationsInTheInsertionStep)
{
    auto eventOf = [this](int shapeId) -> Stsa::AnimationEvent* {
        auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
        return timeline ? timeline->FindEventOfShape(shapeId) : nullptr;
    };
    const HandlerParts original = Save();
    const int steps = marker->GetUndoManager()->CountUndoGroups();
    const SharePtr<Form> form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(348)));
    ASSERT_EQ(handler().InsertShapeOnPage(slide, form, 1, 1), 0);
    const int id = int(form->GetId());
    ASSERT_NE(eventOf(id), nullptr);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), steps + 1);
    ExpectExactUndoRedo(original);
    EXPECT_NE(eventOf(id), nullptr);
    Undo();
    EXPECT_EQ(eventOf(id), nullptr);

    // Any other shape gets no animation.
    const SharePtr<Form> plain = SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(300)));
    ASSERT_EQ(handler().InsertShapeOnPage(slide, plain, 1, 1), 0);
    EXPECT_EQ(eventOf(int(plain->GetId())), nullptr);
}

TEST_F(ShapeHandlerTest, NewTablesTakeTheDefaultStyleAndTheDocumentKeepsIt)
{
    Qel::Shape::Table::TableStyleListPtr engineStyles =
        Qel::Shape::Table::TableEngine::Instance()->GetStyleList();
    ASSERT_FALSE(engineStyles.IsEmpty());
    const GUID id = engineStyles->defaultId;
    if (engineStyles->FindStyle(id).IsEmpty()) GTEST_SKIP() << "no table styles in this build";
    const auto& own = document->GetTableStyles();
    ASSERT_FALSE(own.IsEmpty());
    own->styles.erase(id);

    auto styleOf = [](Form* form) -> const GUID* {
        Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(form);
        return table ? table->GetStyleSettings().GetStyleId() : nullptr;
    };
    const int count = forms().GetCount();
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    const GUID* given = styleOf(forms().GetAt(count).Get());
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(IsEqualGUID(*given, id));
    EXPECT_FALSE(own->FindOwnStyle(id).IsEmpty());

    // Put into a placeholder, a table is styled only when asked to.
    ShowSlide(4);
    document->GetPresentation()->LoadPendingSlides();
    SharePtr<Form> body = forms().GetAt(1);
    ASSERT_NE(AsPlaceholder(body.Get()), nullptr);
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        SharePtr<Form> table = Qel::Shape::Table::CreateTableShape(2, 2, body->GetTransform(), false);
        ASSERT_EQ(handler().PutTableIntoPlaceholder(table->Clone(), body.Get(), style), 0);
        const GUID* put = styleOf(AsPlaceholder(body.Get())->GetLibraryForm());
        EXPECT_EQ(put != nullptr && IsEqualGUID(*put, id), style == 1);
        Undo();
    }
}

TEST_F(ShapeHandlerTest, FramesOfNewItemsShrinkToThePageAndAreCentred)
{
    struct Case
    {
        Qel::Shape::SizeF natural, page;
        OptRectF expected;
    };
    const Case cases[] = {
        {{20000, 5000}, {10000, 7500}, Rect(0, 2500, 10000, 2500)},
        {{4000, 9000}, {10000, 7500}, Rect(3333.33f, 0, 3333.33f, 7500)},
        {{4762500, 3333750}, {9144000, 6858000}, Rect(2190750, 1762125, 4762500, 3333750)},
    };
    for (const Case& c : cases) {
        const OptRectF frame = CZorShapeHandler::FitCenteredFrame(c.natural, c.page).frame;
        EXPECT_TRUE(frame.valid);
        EXPECT_NEAR(frame.x, c.expected.x, 0.01f);
        EXPECT_NEAR(frame.y, c.expected.y, 0.01f);
        EXPECT_NEAR(frame.width, c.expected.width, 0.01f);
        EXPECT_NEAR(frame.height, c.expected.height, 0.01f);
    }
}

TEST_F(ShapeHandlerTest, AligningAndDistributingMoveByRotatedBoundsAndUndoExactly)
{
    // Three boxes along a line: 0 (width 100), 200 (width 100), 1000 (width
    // 200), in thousands.
    const float k = 1000.0f;
    auto placeBoxes = [&] {
        Place(*forms().GetAt(1), Rect(0, 0, 100 * k, 50 * k));
        Place(*forms().GetAt(2), Rect(200 * k, 100 * k, 100 * k, 50 * k));
        Place(*forms().GetAt(3), Rect(1000 * k, 200 * k, 200 * k, 50 * k));
    };
    auto x = [&](int index) { return Qel::Shape::GetWorldTransform(*forms().GetAt(index)).frame.x / k; };
    placeBoxes();
    const HandlerParts placed = Save();

    Select({1, 2, 3});
    ASSERT_EQ(handler().AlignSelection(6, nullptr), 0);
    EXPECT_FLOAT_EQ(x(1), 0);
    EXPECT_FLOAT_EQ(x(2), 500);
    EXPECT_FLOAT_EQ(x(3), 1000);
    ExpectExactUndoRedo(placed);
    Undo();

    const OptRectF band = Rect(0, 0, 2000 * k, 1000 * k);
    Select({1, 2, 3});
    ASSERT_EQ(handler().AlignSelection(6, &band), 0);
    EXPECT_FLOAT_EQ(x(1), 400);
    EXPECT_FLOAT_EQ(x(2), 900);
    EXPECT_FLOAT_EQ(x(3), 1400);
    Undo();

    // Right edges line up with the rightmost one.
    Select({1, 2, 3});
    ASSERT_EQ(handler().AlignSelection(2, nullptr), 0);
    EXPECT_FLOAT_EQ(x(1), 1100);
    EXPECT_FLOAT_EQ(x(2), 1100);
    EXPECT_FLOAT_EQ(x(3), 1000);
    Undo();

    // One box to the slide's left edge; a box turned a quarter aligns by
    // its turned bounds.
    Qel::Shape::Transformation turned = forms().GetAt(3)->GetTransform();
    turned.rotation = Qel::Util::Degree(90.0f);
    {
        Qel::Shape::LockGuard unlocked(*forms().GetAt(3));
        forms().GetAt(3)->SetTransform(turned);
    }
    const OptRectF slideRect = Rect(0, 0, 9144000, 6858000);
    Select({3});
    ASSERT_EQ(handler().AlignSelection(0, &slideRect), 0);
    // 200 wide, 50 high turned: the bounds are 50 wide around the centre,
    // so the frame starts 75 left of them.
    EXPECT_FLOAT_EQ(x(3), -75);
    EXPECT_EQ(Qel::Shape::GetRotatedBounds(forms().GetAt(3)->GetTransform()).x, 0.0f);
}

TEST_F(ShapeHandlerTest, ConnectorsFollowAlignedFormsAndComeLooseWhenDeletedOrSelected)
{
    ShowSlide(5); // two boxes (ids 4 and 5) and an arrow (id 6)
    SharePtr<Form> empty, raised, arrow;
    for (const SharePtr<Form>& form : forms()) {
        if (form->GetId() == 4) empty = form;
        if (form->GetId() == 5) raised = form;
        if (form->GetId() == 6) arrow = form;
    }
    ASSERT_TRUE(empty.Get() && raised.Get() && arrow.Get());
    Qel::Shape::Connection* connection = Qel::Shape::ConnectionHolder(arrow.Get()).Get();
    ASSERT_NE(connection, nullptr);
    connection->GetStart().Set(4, 3, empty);
    connection->GetEnd().Set(5, 1, raised);
    auto indexOf = [&](const SharePtr<Form>& form) {
        for (int i = 0; i < forms().GetCount(); ++i)
            if (forms().GetAt(i).Get() == form.Get()) return i;
        return -1;
    };
    const int emptyIndex = indexOf(empty);
    const int raisedIndex = indexOf(raised);
    const int arrowIndex = indexOf(arrow);
    const HandlerParts joined = Save();

    // Aligning the boxes' tops moves the arrow with them.
    const OptRectF arrowBefore = arrow->GetTransform().frame;
    Select({emptyIndex, raisedIndex});
    ASSERT_EQ(handler().AlignSelection(3, nullptr), 0);
    EXPECT_NE(arrow->GetTransform().frame.y + arrow->GetTransform().frame.height,
              arrowBefore.y + arrowBefore.height);
    EXPECT_TRUE(connection->GetStart().IsAttached());
    EXPECT_TRUE(connection->GetEnd().IsAttached());
    ExpectExactUndoRedo(joined);
    Undo();

    // Re-routing the arrow is a step of its own.
    Select({emptyIndex});
    ASSERT_EQ(handler().RerouteConnectors(), 0);
    EXPECT_EQ(view.reroutes, 1); // the view hears of it
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);
    int position = marker->GetUndoManager()->LastGroupStart();
    IZorUndoItem* step = marker->GetUndoManager()->GetUndoItem(&position);
    ASSERT_NE(step, nullptr);
    WCHAR description[64] = {};
    step->GetDescription(description, 64);
    EXPECT_EQ(step->GetCode(), 191);
    EXPECT_EQ(std::u16string(description), u"Reroute Connectors");
    Undo();
    EXPECT_EQ(Differences(Save(), joined), std::vector<std::string>());

    // Selected with the boxes, the arrow comes loose at both ends.
    Select({emptyIndex, raisedIndex, arrowIndex});
    ASSERT_EQ(handler().AlignSelection(0, nullptr), 0);
    EXPECT_FALSE(connection->GetStart().IsAttached());
    EXPECT_FALSE(connection->GetEnd().IsAttached());
    Undo();
    EXPECT_EQ(Differences(Save(), joined), std::vector<std::string>());

    // Deleting one box detaches that end only.
    Select({emptyIndex});
    ASSERT_EQ(handler().DeleteSelection(slide), 0);
    EXPECT_EQ(connection->GetStart().GetSiteIndex(), -1);
    EXPECT_TRUE(connection->GetEnd().IsAttached());
    ExpectExactUndoRedo(joined);
}

TEST_F(ShapeHandlerTest, DeletingGivenFormsNeedsNoViewAndUndoesExactly)
{
    const HandlerParts original = Save();
    view.editorOpen = false;
    ASSERT_EQ(handler().DeleteForms(slide, {forms().GetAt(1), forms().GetAt(3)}), 0);
    EXPECT_EQ(forms().GetCount(), 3);
    ExpectExactUndoRedo(original);
}

TEST_F(ShapeHandlerTest, CommentsAreAddedBesideOneAnotherAndUndone)
{
    const size_t before = slide->GetComments().size();
    ASSERT_EQ(before, 0u);
    const float expected[] = {15873.6f, 231881.6f, 447889.6f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(handler().AddComment(CQelStringW(u"Ann Author"), CQelStringW(u"AA"), slideIndex), i);
        EXPECT_FLOAT_EQ(slide->GetComments().back()->x, expected[i]);
        EXPECT_FLOAT_EQ(slide->GetComments().back()->y, expected[i]);
    }
    EXPECT_EQ(handler().AddComment(CQelStringW(u"Ann Author"), CQelStringW(u"AA"), 99), -1);
    Undo();
    EXPECT_EQ(slide->GetComments().size(), 2u);
    Undo();
    Undo();
    EXPECT_TRUE(slide->GetComments().empty());

    // A new comment starts the idle autosave countdown again, also while an
    // action preview runs (when nothing marks the document modified).
    auto* autosave = static_cast<CZorAutoSaveManager*>(marker->GetAutoSaveManager());
    autosave->CreateTimerWindow();
    engine.previewRunning = 1;
    // Once the clock has passed the countdown's last start, a countdown
    // started again falls due later.
    const int64_t due = autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer);
    const int64_t mark = g_get_monotonic_time();
    while (g_get_monotonic_time() <= mark) {}
    ASSERT_EQ(handler().AddComment(CQelStringW(u"Ann Author"), CQelStringW(u"AA"), slideIndex), 0);
    EXPECT_GT(autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer), due);
    marker->GetUndoManager()->Clear(-1);
    engine.previewRunning = 0;
}

} // namespace

namespace {

TEST_F(ShapeHandlerTest, PlaceholdersOfTheLayoutAreMadeAgainOnTheSlide)
{
    ShowSlide(4); // a title and a body placeholder (index 1)
    ASSERT_NE(AsPlaceholder(forms().GetAt(0).Get()), nullptr);
    ASSERT_EQ(handler().DeleteForms(slide, {forms().GetAt(0), forms().GetAt(1)}), 0);
    ASSERT_EQ(forms().GetCount(), 0);

    const int title = 0, body = 1;
    CZorPlaceholder* made = handler().RestorePlaceholder(slideIndex, &title);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetType() == 0 || made->GetType() == 2);
    made = handler().RestorePlaceholder(slideIndex, &body);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetType() == 1 || made->GetType() == 8); // body or object
    EXPECT_EQ(made->GetIndex(), 1u);
    // Each goes first in the slide's forms.
    ASSERT_EQ(forms().GetCount(), 2);
    EXPECT_EQ(forms().GetAt(0).Get(), static_cast<Form*>(made));
    EXPECT_EQ(handler().RestorePlaceholder(99, &title), nullptr);
    // Both are written as placeholders of the slide.
    const std::string part = Save().at(SlidePart());
    EXPECT_NE(part.find("<p:ph type=\"title\""), std::string::npos);
    EXPECT_NE(part.find("idx=\"1\""), std::string::npos);
}

} // namespace

namespace {

TEST_F(ShapeHandlerTest, ContentPutIntoAPlaceholderUndoesExactly)
{
    ShowSlide(4); // a title and a content placeholder
    document->GetPresentation()->LoadPendingSlides();
    SharePtr<Form> body = forms().GetAt(1);
    ASSERT_NE(AsPlaceholder(body.Get()), nullptr);
    const HandlerParts original = Save();
    const OptRectF frame = body->GetTransform().frame;

    // A plain shape is not put in.
    EXPECT_EQ(handler().PasteIntoPlaceholder(forms().GetAt(0).Get(), body.Get(), slide, slide), 0);
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 0);

    // A picture is fitted inside the placeholder's frame and centred.
    const std::string path = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png";
    std::unique_ptr<Form> picture = Qel::Shape::Picture::CreatePictureFromPath(
        CQelStringW(std::u16string(path.begin(), path.end()).c_str()), true, true);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(handler().PutPictureIntoPlaceholder(std::move(picture), body.Get(), 1, 1), 0);
    const OptRectF placed = body->GetTransform().frame;
    EXPECT_LE(placed.width, frame.width + 1);
    EXPECT_LE(placed.height, frame.height + 1);
    EXPECT_NEAR(placed.x + placed.width / 2, frame.x + frame.width / 2, 2.0f);
    EXPECT_NEAR(placed.y + placed.height / 2, frame.y + frame.height / 2, 2.0f);
    EXPECT_TRUE(body->IsLocked(Qel::Shape::LockNoChangeAspect));
    EXPECT_EQ(view.SelectedForms(), std::vector<Form*>{body.Get()});
    ExpectExactUndoRedo(original);
    Undo();
    EXPECT_FALSE(body->IsLocked(Qel::Shape::LockNoChangeAspect));

    // A table takes the placeholder's frame.
    ASSERT_EQ(handler().PutTableIntoPlaceholder(std::unique_ptr<Form>(), body.Get(), 0), 10);
    SharePtr<Form> table = Qel::Shape::Table::CreateTableShape(2, 2, body->GetTransform(), false);
    ASSERT_FALSE(table.IsEmpty());
    ASSERT_EQ(handler().PutTableIntoPlaceholder(table->Clone(), body.Get(), 0), 0);
    EXPECT_NE(ZorMarkerText::TableOf(AsPlaceholder(body.Get())->GetLibraryForm()), nullptr);
    ExpectExactUndoRedo(original);
}

} // namespace

namespace {

// The view's text editor notes the forms it is asked to edit.
class NotingTextEditor final : public IZorSiteTextEditor
{
public:
    bool HasActiveEdit() override { return false; }
    bool HasSelection() override { return false; }
    std::unique_ptr<CZorTextObject> CopySelectedText() override { return nullptr; }
    bool InsertText(const CZorTextObject&) override { return false; }
    bool InsertString(const CQelStringW&) override { return false; }
    bool BeginEdit(Form& form) override
    {
        edited.push_back(&form);
        return true;
    }
    std::vector<Form*> edited;
};

TEST_F(ShapeHandlerTest, ATextBoxDrawnInTheTextBoxToolIsTypedIntoAtOnce)
{
    NotingTextEditor editor;
    view.textEditor = &editor;
    const int tool[2] = {13, 0};
    ASSERT_EQ(marker->GetShapeStateEditor()->EnterFormState({}, 0, tool), 0);
    struct Case
    {
        float width;
        size_t begun; // a click-made box (one inch) is begun twice
    };
    for (const Case c : {Case{914400.0f, 2}, Case{2 * 914400.0f, 1}}) {
        editor.edited.clear();
        SharePtr<Form> box =
            SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kRectanglePreset)));
        Place(*box, Rect(100000, 200000, c.width, 400000));
        ASSERT_EQ(handler().InsertShapeOnCurrentPage(box, 1, 1), 0);
        EXPECT_EQ(editor.edited.size(), c.begun);
        EXPECT_FLOAT_EQ(Qel::Shape::GetWorldTransform(*box).frame.x, 100000);
    }
    view.textEditor = nullptr;
    // A picture file makes a shape that is not placed.
    const std::string picture = std::string(QEL_TEST_DATA_DIR) + "/../../fuzz/corpus/image_png/card.png";
    const int count = forms().GetCount();
    EXPECT_NE(handler().CreatePictureShapeFromFile(
                  CQelStringW(std::u16string(picture.begin(), picture.end()).c_str()), 1),
              nullptr);
    EXPECT_EQ(handler().CreatePictureShapeFromFile(CQelStringW(u"/nonexistent.png"), 1), nullptr);
    // Picture bytes make a shape of that picture under the name; bytes that
    // are no picture make none.
    std::ifstream file(picture, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const auto stream =
        Qel::Shape::StreamDataPtr::Adopt(std::make_unique<Qel::Shape::StreamData>(std::move(bytes)));
    std::unique_ptr<Form> fromBytes =
        handler().CreatePictureShapeFromStream(CQelStringW(u"card.png"), stream);
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->GetName(), CQelStringW(u"card.png"));
    Qel::Shape::Picture* made = Qel::Shape::PictureHolder(fromBytes.get()).Get();
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->GetImageSize().width, 0.0f);
    const auto junk = Qel::Shape::StreamDataPtr::Adopt(
        std::make_unique<Qel::Shape::StreamData>(std::vector<BYTE>{'n', 'o', 'p', 'e'}));
    EXPECT_EQ(handler().CreatePictureShapeFromStream(CQelStringW(u"junk.png"), junk), nullptr);
    EXPECT_EQ(handler().CreatePictureShapeFromStream(CQelStringW(u"none.png"), Qel::Shape::StreamDataPtr()),
              nullptr);
    EXPECT_EQ(forms().GetCount(), count);
}

// A layout given a placeholder of its own becomes a custom layout (undone
// with the insertion); a date, number, footer or header placeholder leaves
// its type alone. The sample's layout has placeholders of both kinds.
TEST_F(ShapeHandlerTest, APlaceholderAddedToALayoutMakesItCustom)
{
    ShowSlide(4);
    CZorSlideLayout* layout = static_cast<CZorSlidePage*>(slide)->GetLayout();
    ASSERT_NE(layout, nullptr);
    layout->EnsureLoaded();
    auto placeholderOf = [&](bool footerKind) -> SharePtr<Form> {
        for (const auto& form : layout->GetContent().GetForms()) {
            CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            if (!placeholder) continue;
            const bool footer = placeholder->GetType() >= 4 && placeholder->GetType() <= 7;
            if (footer == footerKind) return SharePtr<Form>::Adopt(form->Clone());
        }
        return SharePtr<Form>();
    };
    // The layout is the page the master view edits.
    view.viewMode = ZorViewMaster;
    IZorDocPages* pages = marker->GetPages(kZorPagesSlideMasters);
    ASSERT_NE(pages, nullptr);
    int at = -1;
    for (int i = 0; i < pages->GetCount(); ++i)
        if (pages->GetPageAt(i) == layout) at = i;
    ASSERT_GE(at, 0);
    pages->Select(at, TRUE);
    for (const bool footerKind : {true, false}) {
        SharePtr<Form> copy = placeholderOf(footerKind);
        ASSERT_NE(copy.Get(), nullptr) << footerKind;
        layout->layoutType = 7;
        ASSERT_EQ(handler().InsertShapeOnCurrentPage(copy, 1, 0), 0) << footerKind;
        EXPECT_EQ(layout->layoutType, footerKind ? 7 : 31) << footerKind;
        ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
        EXPECT_EQ(layout->layoutType, 7) << footerKind;
    }

    // Forms pasted onto the layout by its rules: the first placeholder that
    // is no date, number, footer or header makes it custom, in the step of
    // the paste; an inserted shape takes the text of the form it was made
    // from.
    marker->GetUndoManager()->Clear(-1);
    layout->layoutType = 7;
    // A text box of the slide and a body placeholder of a layout (the
    // layout's title made one).
    SharePtr<Form> body = placeholderOf(false);
    ASSERT_FALSE(body.IsEmpty());
    AsPlaceholder(body.Get())->SetType(kPhBody);
    Qel::Shape::Forms pasted;
    pasted.Append(Qel::Shape::IdPolicy::Keep, SharePtr<Form>::Adopt(forms().GetAt(1)->Clone()));
    pasted.Append(Qel::Shape::IdPolicy::Keep, body);
    const int before = layout->GetContent().GetForms().GetCount();
    ASSERT_EQ(handler().InsertFormsOnCurrentPage(pasted), 0);
    const Qel::Shape::Forms& now = layout->GetContent().GetForms();
    ASSERT_EQ(now.GetCount(), before + 2);
    EXPECT_EQ(layout->layoutType, 31);
    auto textOf = [](Form* form) {
        const CZorTextObject* text = ZorMarkerText::TextAt(form, 0);
        return text ? std::u16string(text->GetPlainText().GetString()) : std::u16string(u"(none)");
    };
    EXPECT_EQ(textOf(now.GetAt(before).Get()), textOf(pasted.GetAt(0).Get()));
    EXPECT_EQ(marker->GetUndoManager()->CountUndoGroups(), 1);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(layout->layoutType, 7);
    EXPECT_EQ(layout->GetContent().GetForms().GetCount(), before);
    view.viewMode = ZorViewSlide;
}

namespace {

// A chart plug-in standing in for an installed chart module while a test
// asks for one: it records how it is set up and the window it lives in.
struct ChartPluginStandIn final : TestSupport::ChartPluginStub, IQelChartPluginFactory
{
    void SetParentWindow(HWND w) override { parent = w; }
    int Load(const std::vector<BYTE>&) override { return 1; }
    int Save(std::vector<BYTE>&) override { return 1; }
    void Configure(int a, int b, int c, int d) override { configured.push_back({a, b, c, d}); }
    // One object for the test's one chart; none at other times.
    IQelChartPlugin* CreatePlugin() override { return active && !made ? (made = true, this) : nullptr; }
    void ReleasePlugin(IQelChartPlugin*) override { made = false; }

    bool active = false, made = false;
    HWND parent = nullptr;
    std::vector<std::array<int, 4>> configured;
};
ChartPluginStandIn g_chartPlugin;

IQelChartPluginFactory* ChartPluginProxy()
{
    return &g_chartPlugin;
}

} // namespace

// A new chart is set up by the chart plug-in as the type, subtype and data
// asked for, in the view's window; a negative type leaves the plug-in's own
// chart.
TEST_F(ShapeHandlerTest, ANewChartIsOfTheTypeAskedForInTheViewsWindow)
{
    HMODULE module = QelRegisterModule(u"QelChartPlugin.vplg");
    QelRegisterModuleProc(module, kChartPluginProxyExport, reinterpret_cast<FARPROC>(&ChartPluginProxy));
    g_chartPlugin = ChartPluginStandIn();
    g_chartPlugin.active = true;
    HWND window = reinterpret_cast<HWND>(&view);
    view.hostWindow = window;
    const int count = forms().GetCount();
    ASSERT_EQ(handler().InsertChart(3, 2, 7), 0);
    ASSERT_EQ(forms().GetCount(), count + 1);
    EXPECT_TRUE(g_chartPlugin.made);
    // The plug-in takes (type, subtype, data).
    EXPECT_EQ(g_chartPlugin.configured, (std::vector<std::array<int, 4>>{{3, 2, 7, 0}}));
    EXPECT_EQ(g_chartPlugin.parent, window);
    Undo();
    Redo();
    marker->GetUndoManager()->Clear(-1);
    view.selection.Clear(true, false);
    forms().RemoveAt(count);
    EXPECT_FALSE(g_chartPlugin.made); // the chart went with its plug-in

    g_chartPlugin.configured.clear();
    ASSERT_EQ(handler().InsertChart(-1, 0, 0), 0);
    EXPECT_TRUE(g_chartPlugin.configured.empty());
    marker->GetUndoManager()->Clear(-1);
    view.selection.Clear(true, false);
    forms().RemoveAt(count);
    g_chartPlugin.active = false;
    view.hostWindow = nullptr;
}

// A table takes the frame it is given (else half the page, centred); one
// made while an action preview runs is only shown: its cells hold no texts.
TEST_F(ShapeHandlerTest, ANewTableTakesItsFrameAndAPreviewTableHasNoTexts)
{
    Qel::Shape::Transformation frame;
    frame.frame = Rect(100000, 200000, 3000000, 600000);
    struct Case
    {
        const Qel::Shape::Transformation* frame;
        int preview;
    };
    for (const Case c : {Case{&frame, 0}, Case{nullptr, 1}}) {
        SCOPED_TRACE(c.preview);
        engine.previewRunning = c.preview;
        ASSERT_EQ(handler().InsertTable(2, 3, c.frame), 0);
        Form* added = forms().GetAt(forms().GetCount() - 1).Get();
        const Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(added);
        ASSERT_NE(table, nullptr);
        if (c.frame) {
            // Its rows may grow to fit their text.
            const OptRectF placed = Qel::Shape::GetWorldTransform(*added).frame;
            EXPECT_FLOAT_EQ(placed.x, frame.frame.x);
            EXPECT_FLOAT_EQ(placed.y, frame.frame.y);
            EXPECT_FLOAT_EQ(placed.width, frame.frame.width);
        }
        SharePtr<Qel::Shape::Contents> text;
        table->GetCell(0u, 0u)->GetContents(text);
        EXPECT_EQ(text.IsEmpty(), c.preview == 1);
        marker->GetUndoManager()->Clear(-1);
    }
    engine.previewRunning = 0;
}

// With the record flag an insertion is one step; without it nothing of it
// is recorded (the caller's own step holds it). The table editor's actor
// inserts with the flag: its forms are steps of their own.
TEST_F(ShapeHandlerTest, AnInsertionIsRecordedOnlyWithTheRecordFlag)
{
    CZorUndoManager& history = *marker->GetUndoManager();
    for (const int record : {1, 0}) {
        SCOPED_TRACE(record);
        history.Clear(-1);
        const int count = forms().GetCount();
        ASSERT_EQ(handler().InsertShapeOnCurrentPage(
                      SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kRectanglePreset))),
                      record, 1),
                  0);
        EXPECT_EQ(forms().GetCount(), count + 1);
        EXPECT_EQ(history.CountUndoGroups(), record);
        // Nothing stays held back afterwards.
        ASSERT_EQ(
            handler().InsertShapeOnCurrentPage(
                SharePtr<Form>::Adopt(std::unique_ptr<Form>(NewZorShapeFromPreset(kRectanglePreset))), 1, 1),
            0);
        EXPECT_EQ(history.CountUndoGroups(), record + 1);
    }
}

} // namespace

namespace {

CQelStringW PathText(const std::filesystem::path& path)
{
    const std::string text = path.string();
    return CQelStringW(std::u16string(text.begin(), text.end()).c_str());
}

} // namespace

TEST_F(ShapeHandlerTest, MediaShapesShowTheirPosterPlayWhenClickedUndoExactlyAndReopen)
{
    setenv("GST_AUDIO_SINK", "fakesink", 0);
    const std::filesystem::path movie = folder / "clips" / "blue.avi", sound = folder / "clips" / "bell.wav";
    std::filesystem::create_directories(movie.parent_path());
    if (!QelTestMedia::WriteMovie(movie.string(), 2, "blue")) GTEST_SKIP() << "no media encoding here";
    ASSERT_TRUE(QelTestMedia::WriteWav(sound.string(), 100));

    // Unknown kinds, a file that is no movie and Flash (never hosted here)
    // make no shape and leave nothing in the cache.
    // (The cache numbers its entries in turn: a probe entry before and
    // after shows whether anything was kept in between.)
    CZorBinCacheManager* cache = GetBinaryCache();
    const int probe = cache ? cache->Add("x", 1) : 0;
    std::unique_ptr<CZorShape> none = NewZorShapeFromPreset(kRectanglePreset);
    EXPECT_EQ(handler().CreateMediaShape(none, PathText(movie), 1, 13), nullptr);
    EXPECT_EQ(handler().CreateMediaShape(none, PathText(sound), 0, 10), nullptr);
    EXPECT_EQ(handler().CreateMediaShape(none, PathText(folder / "missing.avi"), 0, 10), nullptr);
    EXPECT_EQ(handler().CreateMediaShape(none, PathText(movie), 1, 12), nullptr);
    if (cache) {
        EXPECT_EQ(cache->Add("x", 1), probe + 1);
    }

    // A linked movie names its file; an embedded sound keeps a copy in the
    // document's cache, or without a cache makes no shape at all.
    std::unique_ptr<CZorShape> film;
    QelTestMedia::WarmUpDecoding(movie.string());
    ASSERT_NE(handler().CreateMediaShape(film, PathText(movie), 1, 10), nullptr);
    EXPECT_TRUE(film->GetName() == CQelStringW(u"blue.avi"));
    auto* video = dynamic_cast<CZorHyperlinkVideoFileAction*>(film->GetHyperlink()->GetAction());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->path == PathText(movie));
    EXPECT_EQ(video->GetMediaKind(), 4);
    std::unique_ptr<CZorShape> bell;
    handler().CreateMediaShape(bell, PathText(sound), 0, 11);
    if (!cache) {
        EXPECT_EQ(bell, nullptr);
        GTEST_SKIP() << "no binary cache: embedded media are refused";
    }
    ASSERT_NE(bell, nullptr);
    EXPECT_TRUE(bell->GetName() == CQelStringW(u"bell.wav"));
    auto* audio = dynamic_cast<CZorHyperlinkAudioFileAction*>(bell->GetHyperlink()->GetAction());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->stored, 1);
    EXPECT_TRUE(audio->path.IsEmpty());
    EXPECT_EQ(cache->GetSize(audio->cacheId), std::filesystem::file_size(sound));

    // Placed by the caller, each is one step that undoes exactly.
    const int count = forms().GetCount();
    for (std::unique_ptr<CZorShape>* made : {&film, &bell}) {
        const HandlerParts before = Save();
        ASSERT_EQ(handler().InsertPictureForm(std::unique_ptr<Form>(std::move(*made))), 0);
        ExpectExactUndoRedo(before);
    }
    ASSERT_EQ(forms().GetCount(), count + 2);

    // Reopened, the shapes keep their pictures, names and click actions.
    CZorDocumentPtr reopened = CreateDocument();
    MarkerPtr other{CZorMarker::Create(reopened.get())};
    std::u16string kind;
    ASSERT_TRUE(
        EditingTest::OpenDeck(*other, (folder / ("s" + std::to_string(saves) + ".pptx")).string(), kind));
    CZorSlidePage* page = reopened->GetPresentation()->GetSlides().GetAt(UINT(slideIndex)).Get();
    page->EnsureLoaded();
    Qel::Shape::Forms& again = page->GetContent().GetForms();
    ASSERT_EQ(again.GetCount(), count + 2);
    auto* reopenedFilm = dynamic_cast<IZorShape*>(again.GetAt(count).Get());
    auto* reopenedBell = dynamic_cast<IZorShape*>(again.GetAt(count + 1).Get());
    ASSERT_TRUE(reopenedFilm && reopenedBell);
    for (int index : {count, count + 1}) {
        Qel::Shape::Picture* poster = Qel::Shape::PictureHolder(again.GetAt(index).Get()).Get();
        ASSERT_NE(poster, nullptr);
        EXPECT_GT(poster->GetImageSize().width, 0.0f) << "the poster of form " << index << " was not kept";
    }
    EXPECT_TRUE(reopenedFilm->GetName() == CQelStringW(u"blue.avi"));
    ASSERT_NE(reopenedFilm->GetHyperlink(), nullptr);
    video = dynamic_cast<CZorHyperlinkVideoFileAction*>(reopenedFilm->GetHyperlink()->GetAction());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->path == PathText(movie));
    ASSERT_NE(reopenedBell->GetHyperlink(), nullptr);
    EXPECT_NE(dynamic_cast<CZorHyperlinkAudioFileAction*>(reopenedBell->GetHyperlink()->GetAction()),
              nullptr);
}
