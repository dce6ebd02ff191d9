/*
 * Checks how views and thumbnails follow the pages of a presentation and what the selection
 * queries answer. A small presentation of one master, one layout and three slides is opened on a
 * marker whose site is a stub; the site holds five recording views and serves as its own
 * selection. A call on the marker thus ends in something a test can read: a hint in a view, a
 * picture in the thumbnail store, or a yes or no about the selected forms. Table services and a
 * text editing controller are plugged in as local stubs and unplugged again before their test
 * ends.
 */
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/viewproperties.h"
#include "document/render/sliderender.h"
#include "document/shapes/chart.h"
#include "editing/marker/marker.h"
#include "editing/services/pagerendercontext.h"
#include "editing/services/pageviews.h"
#include "editing/services/selectionqueries.h"
#include "formats/marker/markersite.h"
#include "platform/ui/ui.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/table/table.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace DocTest;
using Qel::Shape::Form;
using Qel::Shape::OptRect;
using Qel::Shape::OptRectF;

namespace {

using EditingTest::MarkerPtr;

// EMU in an inch. At 96 dpi a pixel is 914400 / 96 = 9525 EMU, the divisor used by the view below.
constexpr float kIn = 914400.0f;

// A view that records the hints it is sent and places areas at 96 dpi.
class HintView final : public IZorView
{
public:
    explicit HintView(int kind) : kind(kind) {}
    int GetViewKind() override { return kind; }
    void Update(int, const OptRectF*) override {}
    // The hint number decides what the untyped parameter points to, so a cast must match what the
    // sender passes for that number. The value is copied during the call, and a later hint of the
    // same number overwrites it, while the list of hints keeps them all in order.
    void OnHint(int hint, const void* parameter, void*) override
    {
        hints.push_back(hint);
        if (hint == 4) indexes = *static_cast<const std::vector<int32_t>*>(parameter);
        if (hint == 6) rect = *static_cast<const RECT*>(parameter);
        if (hint == 0) value = *static_cast<const int*>(parameter);
    }
    bool AreaToPixels(const OptRectF& area, OptRect& out) override
    {
        // An area that is not valid has no place in the view; out is then left as it was and the
        // caller must not use it.
        if (!area.valid) return false;
        out = OptRect{1, LONG(area.x / 9525), LONG(area.y / 9525), LONG(area.width / 9525),
                      LONG(area.height / 9525)};
        return true;
    }
    int kind;
    std::vector<int> hints;
    std::vector<int32_t> indexes;
    RECT rect{};
    // Differs from the value the tests send, so a view that was passed over is noticed.
    int value = -1;
};

// The site is also the selection: GetSelection returns the object itself, and a test selects forms
// by filling the list. The list holds plain pointers, so the test must keep the forms alive for as
// long as they are selected.
class Site final : public EditingTest::SiteBase<HintView>, public IZorShapeScan
{
public:
    // Mode 1 is the slide view, the one in which forms can be grouped.
    Site() { viewMode = 1; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetSelectionBounds(OptRectF&) override {}
    void SiteCommand(int, int) override {}
    void StepForward() override {}
    int GetColorMode() override { return colorMode; }

    int GetCount() override { return int(selected.size()); }
    // The index is not checked, so a caller has to compare it with GetCount first.
    Form* GetFormAt(int index) override { return selected[size_t(index)]; }

    IZorTextEditController* GetTextEditController() override { return textEdit; }

    int colorMode = 0;
    std::vector<Form*> selected;
    IZorTextEditController* textEdit = nullptr;
};

// An engine whose answer about held back view updates a test can switch while it runs.
class Suspending final : public FormatsTest::TestEngine
{
public:
    int IsViewUpdateSuspended() override { return suspended; }
    int suspended = 0;
};

class PageViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        auto model = std::make_unique<PresentationModel>();
        // The document takes the model over two lines down; the plain pointer stays good as long
        // as the document keeps it.
        presentation = model.get();
        // In pixels of 9525 EMU this is 960 by 720, the size that the expected thumbnail widths
        // and heights are worked out from.
        presentation->SetSlideSize(SlideSizeRecord{9144000, 6858000, 0});
        document->SetPresentation(std::move(model));
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
        presentation->AddMaster(master);
        layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
        master->AddLayout(layout);
        for (int i = 0; i < 3; ++i) {
            slides.push_back(SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get())));
            presentation->AddSlide(slides.back());
        }
        marker = CZorMarker::Create(document.get());
        // The marker is given the site before the views exist; they are added to the site
        // afterwards, and calls made later find them there.
        marker->SetSite(&site);
        for (int kind : {1, 2, 3, 9, 10})
            site.views.push_back(std::make_unique<HintView>(kind));
    }

    HintView& ViewOfKind(int kind)
    {
        for (auto& view : site.views)
            if (view->kind == kind) return *view;
        // The method returns a reference and has none to give for an unknown kind; the exception
        // makes the test fail at once.
        throw std::logic_error("no view");
    }

    SharePtr<Qel::Shape::Render::Image> ThumbnailOf(CZorBaseSlide& page)
    {
        // A page does not hold its picture but an index into a store. No store, a negative index
        // and an index without an entry all count as having no thumbnail.
        ThumbnailStore* store = page.GetThumbnailStore();
        if (!store || page.GetThumbnailIndex() < 0) return {};
        auto it = store->find(page.GetThumbnailIndex());
        return it == store->end() ? SharePtr<Qel::Shape::Render::Image>() : it->second;
    }

    // Members are destroyed from the last to the first: the marker goes before the site and the
    // document it works on, and the engine goes after all of them.
    Suspending engine;
    CZorDocumentPtr document = CreateDocument();
    PresentationModel* presentation = nullptr;
    SharePtr<CZorSlideMaster> master;
    SharePtr<CZorSlideLayout> layout;
    std::vector<SharePtr<CZorSlidePage>> slides;
    Site site;
    MarkerPtr marker;
};

DWORD Pixel(const SharePtr<Qel::Shape::Render::Image>& picture, int x, int y)
{
    // Alpha is masked off. A missing picture gives 0xDEAD, which equals none of the expected
    // colours and also fails the grey check, since its bytes 0xAD and 0xDE differ.
    return picture.Get() ? ShapeTest::PixelOf(picture->GetImpl(), x, y) & 0xFFFFFF : 0xDEAD;
}

// Writes the picture where QEL_EDITING_PNG_DIR says, to look at it.
void Keep(const SharePtr<Qel::Shape::Render::Image>& picture, const char* name)
{
    const char* folder = std::getenv("QEL_EDITING_PNG_DIR");
    if (!folder || !picture.Get()) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    // Each byte of the path becomes one UTF-16 unit, which holds for ASCII names.
    std::u16string wide(path.begin(), path.end());
    picture->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), Qel::Shape::kImagePng, 96.0f);
}

} // namespace

TEST_F(PageViewsTest, TheCurrentSlidesThumbnailIsRenderedAndRenewedAfterAnEdit)
{
    // No current collection: nothing.
    EXPECT_EQ(RenderCurrentPageThumbnail(*marker).Get(), nullptr);
    // The current collection is looked up by this kind, so the kind has to be set before a page
    // can be selected.
    marker->SetCurrentPagesKind(kZorPagesSlides);
    GetCurrentDocPages(*marker)->SetSingleSelection(1);

    UpdateCurrentPageState(*marker, true);
    SharePtr<Qel::Shape::Render::Image> first = ThumbnailOf(*slides[1]);
    ASSERT_NE(first.Get(), nullptr);
    // 960 x 720 pixels at 0.25, rounded: the thumbnail has no extra pixel
    // (the page pictures of the slide renderer have one more on each side).
    EXPECT_EQ(first->GetImpl()->GetWidth(), 240u);
    EXPECT_EQ(first->GetImpl()->GetHeight(), 180u);
    Qel::Shape::SizeF size;
    GetCurrentDocPages(*marker)->GetPageSize(size);
    const SlidePicture larger = RenderSlideToImage(size, *slides[1], 0.25f, {});
    ASSERT_NE(larger.Get(), nullptr);
    EXPECT_EQ(larger->GetImpl()->GetWidth(), 241u);
    // The marker keeps what it drew the page with: the page, its theme and
    // colour map, its background.
    CZorPageRenderContext* context = marker->GetPageRenderContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetPage(), slides[1].Get());
    EXPECT_NE(context->GetTheme(), nullptr);
    EXPECT_NE(context->GetColorMap(), nullptr);
    EXPECT_EQ(context->GetViewMode(), site.GetViewMode());
    EXPECT_EQ(Pixel(first, 120, 90), 0xFFFFFFu);
    EXPECT_EQ(ViewOfKind(2).indexes, std::vector<int32_t>{1});
    EXPECT_EQ(ViewOfKind(10).indexes, std::vector<int32_t>{1});
    EXPECT_TRUE(ViewOfKind(1).hints.empty()); // not an outline view

    // An edit: a red square in the middle shows in the next thumbnail.
    // The master's own shapes show behind the slide's.
    Add(*slides[1], ZorRect(OptRectF{1, 4 * kIn, 3 * kIn, 2 * kIn, 1.5f * kIn}, Solid(255, 0, 0)));
    // At 0.25 an inch is 24 pixels: this square covers 192 to 216 across and 144 to 168 down, with
    // (204, 156) in its middle. The red one covers 96 to 144 and 72 to 108, round (120, 90), and
    // (10, 10) lies outside both.
    Add(*master, ZorRect(OptRectF{1, 8 * kIn, 6 * kIn, kIn, kIn}, Solid(0, 0, 255)));
    UpdateCurrentPageState(*marker, false);
    SharePtr<Qel::Shape::Render::Image> second = ThumbnailOf(*slides[1]);
    ASSERT_NE(second.Get(), nullptr);
    // The first picture is still held here, so a new one cannot have got its address by chance.
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(Pixel(second, 120, 90), 0xFF0000u);
    EXPECT_EQ(Pixel(second, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(second, 204, 156), 0x0000FFu);
    Keep(second, "thumbnail-after-edit");

    // Greyscale view: the square comes out grey.
    site.colorMode = 1;
    SharePtr<Qel::Shape::Render::Image> grey = RenderCurrentPageThumbnail(*marker);
    Keep(grey, "thumbnail-grey");
    const DWORD g = Pixel(grey, 120, 90);
    // Equal red, green and blue make a grey. The red square left in colour would be 0xFF0000 and
    // fail on the third byte.
    EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
    site.colorMode = 0;

    // A layout is drawn at 0.2.
    marker->SetCurrentPagesKind(kZorPagesSlideMasters);
    // The list has the master at 0 and its layout at 1.
    GetCurrentDocPages(*marker)->SetSingleSelection(1);
    SharePtr<Qel::Shape::Render::Image> small = RenderCurrentPageThumbnail(*marker);
    ASSERT_NE(small.Get(), nullptr);
    EXPECT_EQ(small->GetImpl()->GetWidth(), 192u); // 960 pixels at 0.2
    EXPECT_EQ(marker->GetPageRenderContext()->GetPage(), GetCurrentDocPages(*marker)->GetCurrentPage());

    // Notes pages get no thumbnail and the store stays as it was.
    marker->SetCurrentPagesKind(kZorPagesNotesSlides);
    // The size is taken before the update, so that an entry added for the notes page would show.
    const size_t stored = presentation->GetThumbnailStore()->size();
    UpdateCurrentPageState(*marker, true);
    EXPECT_EQ(RenderCurrentPageThumbnail(*marker).Get(), nullptr);
    EXPECT_EQ(presentation->GetThumbnailStore()->size(), stored);
}

TEST_F(PageViewsTest, RefreshesEmptyThumbnailsAndHeldBackUpdatesDoNothing)
{
    marker->SetCurrentPagesKind(kZorPagesSlides);
    CZorDocPages* pages = GetCurrentDocPages(*marker);
    // Slide 2 comes first so that slide 0 ends up as the current page while both have a thumbnail.
    // Slide 1 gets none.
    for (int i : {2, 0}) {
        pages->SetSingleSelection(i);
        UpdateCurrentPageState(*marker, false);
    }
    ASSERT_NE(ThumbnailOf(*slides[2]).Get(), nullptr);

    engine.suspended = 1;
    RefreshSelectedPages(*marker);
    RefreshAllPages(*marker, true);
    NotifyOutlineViews(*marker, 0);
    EXPECT_NE(ThumbnailOf(*slides[0]).Get(), nullptr);
    // The updates above were made with false and sent this view nothing, so an empty list shows
    // that the three held back calls sent nothing either.
    EXPECT_TRUE(ViewOfKind(2).hints.empty());
    engine.suspended = 0;

    // With false the page joins the selection but slide 0 stays the current one, which the redraw
    // below relies on.
    pages->Select(2, false);
    RefreshSelectedPages(*marker); // selection {0, 2}
    EXPECT_EQ(ThumbnailOf(*slides[0]).Get(), nullptr);
    EXPECT_EQ(ThumbnailOf(*slides[2]).Get(), nullptr);

    RefreshAllPages(*marker, true); // the current page is drawn again
    ASSERT_NE(ThumbnailOf(*slides[0]).Get(), nullptr);
    // 960 * 0.25 is 240; the one pixel more shows that this picture comes from the slide renderer
    // and not from the thumbnail drawing, which gives exactly 240.
    EXPECT_EQ(ThumbnailOf(*slides[0])->GetImpl()->GetWidth(), 241u);
    // Slide 2 lost its picture too but is not current, so it stays without one, although the views
    // are told about all three pages.
    EXPECT_EQ(ThumbnailOf(*slides[2]).Get(), nullptr);
    EXPECT_EQ(ViewOfKind(2).indexes, (std::vector<int32_t>{0, 1, 2}));

    // The kept picture, with an overlay painted over it, becomes the thumbnail.
    CacheCurrentPagePicture(*marker);
    ASSERT_NE(GetCachedPagePicture().Get(), nullptr);
    struct Overlay final : IZorThumbnailOverlay
    {
        bool IsActive() override { return true; }
        // Notes that it was called and with which options, so that the test can tell one painting
        // from none or two.
        void Paint(Qel::Shape::Surface&, const Qel::Type::Flag& options) override
        {
            ++paints;
            word1 = options.Word(1);
        }
        int paints = 0;
        uint32_t word1 = 0;
    } overlay;
    DrawThumbnailWithOverlay(*marker, &overlay);
    EXPECT_EQ(overlay.paints, 1);
    EXPECT_TRUE(overlay.word1 & 0x20000);
    ASSERT_NE(ThumbnailOf(*slides[0]).Get(), nullptr);
    EXPECT_EQ(ThumbnailOf(*slides[0])->GetImpl()->GetWidth(), GetCachedPagePicture()->GetImpl()->GetWidth());
}

TEST_F(PageViewsTest, ViewsGetTheHintsOfTheirKinds)
{
    // Also gives each view a first hint 0. The checks with back() below need that: the lists are
    // not empty, and a view that is passed over still ends in 0.
    UpdateAllViews(*marker, 7);
    for (auto& view : site.views)
        EXPECT_EQ(view->value, 7);

    InvalidateViewsArea(*marker, OptRectF{1, 0, 0, 10, 10});
    EXPECT_EQ(ViewOfKind(1).hints.back(), 1);
    EXPECT_EQ(ViewOfKind(3).hints.back(), 1);
    EXPECT_EQ(ViewOfKind(2).hints.back(), 0); // not an editing view

    NotifyKind9Views(*marker);
    EXPECT_EQ(ViewOfKind(9).hints.back(), 5);
    EXPECT_EQ(ViewOfKind(10).hints.back(), 0);

    // One pixel larger on every side; nothing for an area the view cannot place.
    InvalidateViewsRect(*marker, OptRectF{1, 10 * 9525.0f, 20 * 9525.0f, 30 * 9525.0f, 40 * 9525.0f});
    // The area is 30 by 40 pixels at (10, 20). A RECT holds edges, not sizes: right is 10 + 30 + 1
    // = 41 and bottom is 20 + 40 + 1 = 61.
    const RECT r = ViewOfKind(1).rect;
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.right, 41);
    EXPECT_EQ(r.bottom, 61);
    const size_t before = ViewOfKind(1).hints.size();
    // A default area is not valid, so the view refuses to place it and no hint may follow.
    InvalidateViewsRect(*marker, OptRectF{});
    EXPECT_EQ(ViewOfKind(1).hints.size(), before);
}

TEST_F(PageViewsTest, SelectionQueries)
{
    // No marker at all and a marker with nothing selected both answer no.
    EXPECT_FALSE(HasSelection(nullptr));
    EXPECT_FALSE(HasSelection(marker.get()));
    SharePtr<Form> a = ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3));
    SharePtr<Form> b = ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3));
    Form* inner = a.Get();
    Qel::Shape::Form* libraryA = AsLibraryShape(a.Get());

    site.selected = {libraryA};
    EXPECT_TRUE(HasSelection(marker.get()));
    EXPECT_TRUE(IsSingleShapeSelected(marker.get()));
    EXPECT_FALSE(IsSingleTableSelected(marker.get()));
    EXPECT_FALSE(IsSingleChartSelected(marker.get()));
    EXPECT_FALSE(SelectionHasWordArt(marker.get()));
    EXPECT_FALSE(CanGroupSelection(marker.get()));   // one form
    EXPECT_FALSE(CanUngroupSelection(marker.get())); // no children

    site.selected = {libraryA, AsLibraryShape(b.Get())};
    EXPECT_TRUE(HasSelection(marker.get()));
    EXPECT_FALSE(IsSingleShapeSelected(marker.get()));
    EXPECT_TRUE(CanGroupSelection(marker.get()));
    site.viewMode = 3;
    EXPECT_FALSE(CanGroupSelection(marker.get())); // only in the slide view
    site.viewMode = 1;
    // Only one of the two forms is locked, which is enough to refuse the group. The view mode is
    // back at 1, so the refusal comes from the lock.
    b->SetLocked(Qel::Shape::LockNoGrp, true);
    site.selected = {inner, b.Get()};
    EXPECT_FALSE(CanGroupSelection(marker.get()));

    // A group can be ungrouped unless it is locked against it.
    auto group = Qel::Shape::Group::CreateGroup();
    group->AppendChild(ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3)));
    SharePtr<Form> g = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
    site.selected = {g.Get()};
    EXPECT_TRUE(CanUngroupSelection(marker.get()));
    g->SetLocked(Qel::Shape::LockNoUngrp, true);
    EXPECT_FALSE(CanUngroupSelection(marker.get()));

    ZorEditorHandle handle;
    ShapeAtScanPosition(marker.get(), 0, handle);
    EXPECT_EQ(handle.form, g.Get());
    // The handle still holds the group from the call before. Position 3 is past the only selected
    // form, and the null shows that the handle is cleared and not left as it was.
    ShapeAtScanPosition(marker.get(), 3, handle);
    EXPECT_EQ(handle.form, nullptr);
}

// Without other services registered, the table model and the chart graphic
// answer: a graphic frame holding a table is a single table, its cell range
// is asked about, and a frame holding a chart is a single chart.
TEST_F(PageViewsTest, TablesAndChartsAnswerTheQueries)
{
    using Qel::Shape::Table::CellSelection;
    auto table = Qel::Shape::Table::Table::CreateSizedTable(
        3, 3, Qel::Shape::Transformation(0, OptRectF{1, 0, 0, 3 * kIn, kIn}, Qel::Util::Degree(0.0f)), {}, {},
        true, false);
    // Taken before the frame takes the table over. Cell ranges set through it are seen by the
    // queries, which reach the same table through the selected frame.
    Qel::Shape::Table::Table* cells = table.get();
    SharePtr<Form> frame = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(
        std::make_unique<Qel::Shape::GraphicFrame>(SharePtr<Form>::Adopt(std::move(table))))));
    site.selected = {frame.Get()};
    EXPECT_TRUE(IsSingleTableSelected(marker.get()));
    EXPECT_FALSE(IsSingleChartSelected(marker.get()));
    EXPECT_FALSE(IsTableCellRangeSelected(marker.get())); // no range yet
    EXPECT_FALSE(CanMergeTableCells(marker.get()));

    // Two cells of the first row: mergeable, part of the rows and columns.
    cells->SetCellSelection(CellSelection::Between(0, 0, 0, 1));
    EXPECT_TRUE(IsTableCellRangeSelected(marker.get()));
    EXPECT_TRUE(CanMergeTableCells(marker.get()));
    EXPECT_TRUE(SelectionSpansPartOfTable(marker.get(), 0));
    EXPECT_TRUE(SelectionSpansPartOfTable(marker.get(), 1));
    // Every column of the first row spans all columns, not all rows.
    cells->SetCellSelection(CellSelection::Between(0, 0, 0, 2));
    // 0 asks about rows and 1 about columns: one row of three is a part, three columns of three
    // are not.
    EXPECT_TRUE(SelectionSpansPartOfTable(marker.get(), 0));
    EXPECT_FALSE(SelectionSpansPartOfTable(marker.get(), 1));

    // (1, 0) and (1, 1) merged: the merged cell alone is one cell, and a
    // range cutting through it is no clean rectangle.
    cells->GetCell(1, 0)->gridSpan = 2;
    Qel::Shape::Table::NormalizeTableMerges(*cells);
    cells->SetCellSelection(CellSelection::Between(1, 0, 1, 1));
    EXPECT_FALSE(CanMergeTableCells(marker.get()));
    // Column 1 of rows 1 and 2 takes in (1, 1) but not (1, 0), where the merged cell starts.
    cells->SetCellSelection(CellSelection::Between(1, 1, 2, 1));
    EXPECT_FALSE(CanMergeTableCells(marker.get()));
    // Rows 1 and 2 with columns 0 and 1 hold the merged cell whole and two plain cells below it,
    // so they can become one.
    cells->SetCellSelection(CellSelection::Between(1, 0, 2, 1));
    EXPECT_TRUE(CanMergeTableCells(marker.get()));

    SharePtr<Form> chart = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(
        std::make_unique<Qel::Shape::GraphicFrame>(SharePtr<Form>::Adopt(std::make_unique<CZorChart>())))));
    site.selected = {chart.Get()};
    EXPECT_TRUE(IsSingleChartSelected(marker.get()));
    EXPECT_FALSE(IsSingleTableSelected(marker.get()));
    // Each of the two would pass alone; together neither is a single selection.
    site.selected = {chart.Get(), frame.Get()};
    EXPECT_FALSE(IsSingleChartSelected(marker.get()));
    EXPECT_FALSE(IsSingleTableSelected(marker.get()));
}

TEST_F(PageViewsTest, TableQueriesGoThroughTheTableServices)
{
    // Takes the place of the table model. The answers are fields, so that a test can change one
    // condition and leave the others as they are.
    struct Tables final : IZorTableSelectionServices
    {
        bool IsTable(Form& form) override { return &form == table; }
        bool IsChart(Form&) override { return false; }
        bool HasCellRange(Form&) override { return range; }
        int CountCellsInRange(Form&) override { return cells; }
        bool IsRangeRectangular(Form&) override { return rectangular; }
        // Answers differently for 0 and 1, which shows that the direction is handed on unchanged.
        bool SpansPartOfTable(Form&, int direction) override { return direction == 1; }
        Form* table = nullptr;
        bool range = true;
        int cells = 4;
        bool rectangular = true;
    } tables;
    SharePtr<Form> frame = ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3));
    tables.table = frame.Get();
    site.selected = {frame.Get()};
    EXPECT_FALSE(IsSingleTableSelected(marker.get())); // a rectangle is no table
    // The same rectangle counts as a table from here on: the answer is now that of the services,
    // not of the form's type.
    SetTableSelectionServices(&tables);
    EXPECT_TRUE(IsSingleTableSelected(marker.get()));
    EXPECT_TRUE(IsTableCellRangeSelected(marker.get()));
    EXPECT_TRUE(CanMergeTableCells(marker.get()));
    EXPECT_FALSE(SelectionSpansPartOfTable(marker.get(), 0));
    EXPECT_TRUE(SelectionSpansPartOfTable(marker.get(), 1));
    tables.cells = 1; // one merged area
    EXPECT_FALSE(CanMergeTableCells(marker.get()));
    // Back to four cells, so that the next refusal can only come from the shape of the range.
    tables.cells = 4;
    tables.rectangular = false;
    EXPECT_FALSE(CanMergeTableCells(marker.get()));
    // The same form a second time makes two entries, and the count alone decides that this is no
    // single table.
    site.selected.push_back(frame.Get());
    EXPECT_FALSE(IsSingleTableSelected(marker.get()));
    // The services are a local object, so they must be taken out before it goes; otherwise later
    // queries would call through a dangling pointer.
    SetTableSelectionServices(nullptr);
}

// The marker's selection mode: one table selected is 1 with a cell range, 2
// while its text is edited, 3 otherwise; and the view properties the
// document read are answered.
TEST_F(PageViewsTest, TheSelectionModeTellsTableRangesAndTableTextEditing)
{
    struct Tables final : IZorTableSelectionServices
    {
        bool IsTable(Form& form) override { return &form == table; }
        bool IsChart(Form&) override { return false; }
        bool HasCellRange(Form&) override { return range; }
        int CountCellsInRange(Form&) override { return 2; }
        bool IsRangeRectangular(Form&) override { return true; }
        bool SpansPartOfTable(Form&, int) override { return true; }
        Form* table = nullptr;
        bool range = false;
    } tables;
    // Only IsEditing matters to the mode; the other methods do nothing and there is no editor
    // behind them.
    struct Editing final : IZorTextEditController
    {
        int IsEditing() override { return editing; }
        int BeginEdit(Qel::Shape::ContentsSite*, int) override { return 0; }
        void EndEdit(int, int) override {}
        void Commit() override {}
        CZorTextEditor* GetEditor() override { return nullptr; }
        int IsOutlineEditing() override { return 0; }
        void Refresh(int) override {}
        void RefreshAll(int) override {}
        int editing = 0;
    } editing;
    SharePtr<Form> frame = ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3));
    SharePtr<Form> other = ZorRect(OptRectF{1, 0, 0, kIn, kIn}, Solid(1, 2, 3));
    tables.table = frame.Get();
    SetTableSelectionServices(&tables);
    site.textEdit = &editing;
    EXPECT_EQ(marker->GetSelectionMode(), 0);
    site.selected = {frame.Get()};
    EXPECT_EQ(marker->GetSelectionMode(), 3); // a table, no range
    tables.range = true;
    EXPECT_EQ(marker->GetSelectionMode(), 1);
    editing.editing = 1;
    // The cell range is still set, so text editing wins over it.
    EXPECT_EQ(marker->GetSelectionMode(), 2);
    site.selected = {frame.Get(), other.Get()};
    // Range and editing are both still on but count only for a single table: two forms give 3, and
    // so does one form that is no table.
    EXPECT_EQ(marker->GetSelectionMode(), 3);
    site.selected = {other.Get()};
    EXPECT_EQ(marker->GetSelectionMode(), 3);
    // The site outlives this local controller and the marker is used again below, so the pointer
    // is cleared first.
    site.textEdit = nullptr;
    SetTableSelectionServices(nullptr);

    // View properties: none until the document holds a slide view.
    EXPECT_EQ(marker->GetViewProperties(), nullptr);
    auto properties = std::make_unique<ViewProperties>();
    auto slideView = std::make_unique<SlideViewProperties>();
    // Kept from before the move, to compare addresses at the end.
    SlideViewProperties* view = slideView.get();
    properties->SetSlideView(std::move(slideView));
    document->SetViewProperties(std::move(properties));
    // The marker answers with the address of a part inside the document's slide view, not with a
    // copy, so the pointer is good only while the document keeps these properties.
    EXPECT_EQ(marker->GetViewProperties(), &view->common);
}
