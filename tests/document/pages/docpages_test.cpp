#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace DocTest;

namespace {

using Indexes = std::vector<int32_t>;

// A document with a presentation of n slides on one master with the given
// number of layouts per master.
struct PagedDocument
{
    explicit PagedDocument(int slides, std::vector<int> layoutsPerMaster = {1})
    {
        auto presentation = std::make_unique<PresentationModel>();
        model = presentation.get();
        document->SetPresentation(std::move(presentation));
        for (int layouts : layoutsPerMaster) {
            auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
            model->AddMaster(master);
            for (int i = 0; i < layouts; ++i)
                master->AddLayout(
                    SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get())));
            masters.push_back(master);
        }
        for (int i = 0; i < slides; ++i)
            AddSlide();
    }

    SharePtr<CZorSlidePage> AddSlide()
    {
        CZorSlideLayout* layout =
            masters[0]->GetLayouts().GetCount() ? masters[0]->GetLayouts().GetAt(0).Get() : nullptr;
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout));
        model->AddSlide(slide);
        return slide;
    }

    CZorDocumentPtr document = CreateDocument();
    PresentationModel* model = nullptr;
    std::vector<SharePtr<CZorSlideMaster>> masters;
};

} // namespace

TEST(PageCollections, KindsCountsPagesAndSizes)
{
    PagedDocument pages(3, {3, 0});
    auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
    auto notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
    pages.model->AddNotesMaster(notesMaster);
    pages.model->GetSlides().GetAt(1)->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    pages.model->SetSlideSize({9144000, 6858000, 0});
    pages.model->SetNotesSize({6858000, 9144000, 0});
    CZorDocPagesContainer container(pages.document.get());

    struct Row
    {
        int kind;
        int count;
        float width;
    };
    const Row rows[] = {{1, 3, 9144000}, {2, 5, 9144000}, {3, 3, 6858000}, {4, 1, 6858000}, {5, 0, 6858000}};
    for (const Row& row : rows) {
        CZorDocPages* collection = container.GetPages(row.kind);
        ASSERT_NE(collection, nullptr) << row.kind;
        EXPECT_EQ(collection->GetKind(), row.kind);
        EXPECT_EQ(collection->GetCount(), row.count) << row.kind;
        Qel::Shape::SizeF size;
        EXPECT_EQ(collection->GetPageSize(size).width, row.width) << row.kind;
    }
    EXPECT_EQ(container.GetPages(0), nullptr);
    EXPECT_EQ(container.GetPages(6), nullptr);

    // Masters with their layouts in one flat index: 0 master, 1-3 its
    // layouts, 4 the second master, nothing past it.
    CZorDocPages* masters = container.GetPages(kZorPagesSlideMasters);
    EXPECT_EQ(masters->GetPageAt(0), pages.masters[0].Get());
    EXPECT_EQ(masters->GetPageAt(3), pages.masters[0]->GetLayouts().GetAt(2).Get());
    EXPECT_EQ(masters->GetPageAt(4), pages.masters[1].Get());
    EXPECT_EQ(masters->GetPageAt(5), nullptr);
    EXPECT_EQ(masters->IndexOf(pages.masters[1].Get()), 4);

    // Notes slides go index for index with the slides.
    CZorDocPages* notes = container.GetPages(kZorPagesNotesSlides);
    EXPECT_EQ(notes->GetPageAt(0), nullptr);
    EXPECT_EQ(notes->GetPageAt(1), pages.model->GetSlides().GetAt(1)->GetNotesSlide());
    EXPECT_EQ(notes->IndexOf(nullptr), -1);

    // Past the end of a non-empty list is the list's range error; an empty
    // list answers null.
    EXPECT_THROW(container.GetPages(kZorPagesSlides)->GetPageAt(3), std::out_of_range);
    EXPECT_EQ(container.GetPages(kZorPagesHandoutMaster)->GetPageAt(0), nullptr);

    // Without a document there is nothing.
    CZorDocPagesContainer empty(nullptr);
    Qel::Shape::SizeF size{1, 1};
    EXPECT_EQ(empty.GetPages(kZorPagesSlides)->GetCount(), 0);
    EXPECT_EQ(empty.GetPages(kZorPagesSlides)->GetPageSize(size), Qel::Shape::SizeF());
    EXPECT_EQ(empty.GetPages(kZorPagesSlideMasters)->GetPageAt(0), nullptr);
}

TEST(PageCollections, SelectionAndCurrentPage)
{
    PagedDocument pages(8);
    CZorDocPagesContainer container(pages.document.get());
    CZorDocPages* slides = container.GetPages(kZorPagesSlides);
    CZorDocPages* notes = container.GetPages(kZorPagesNotesSlides);

    // Slides and notes slides share one selection state.
    slides->Select(2, TRUE);
    EXPECT_EQ(notes->GetCurrentIndex(), 2);
    EXPECT_EQ(notes->GetSelection(), Indexes{2});
    slides->Select(2, FALSE);
    EXPECT_EQ(slides->GetSelection(), Indexes{2}); // no duplicates
    slides->SelectPage(pages.model->GetSlides().GetAt(5).Get(), FALSE);
    EXPECT_EQ(slides->GetSelection(), (Indexes{2, 5}));
    EXPECT_EQ(slides->GetCurrentIndex(), 2);
    slides->ClearSelection();
    EXPECT_EQ(slides->GetSelection(), Indexes{});
    EXPECT_EQ(slides->GetCurrentIndex(), 2);

    struct Case
    {
        Indexes selection;
        int current;
        int toggled;
        Indexes selectionAfter;
        int currentAfter;
    };
    const Case toggles[] = {
        {{2, 5, 7}, 5, 5, {2, 7}, 2}, // the current entry goes: the one before it is current
        {{5, 7}, 5, 5, {7}, 5},       // the first entry goes: the current index stays
        {{2, 5, 7}, 5, 7, {2, 5}, 5}, // another entry goes
        {{2, 5}, 5, 6, {2, 5, 6}, 6}, // an unselected index is added and made current
    };
    for (const Case& c : toggles) {
        slides->ClearSelection();
        for (int32_t index : c.selection)
            slides->Select(index, FALSE);
        slides->Select(c.current, TRUE);
        slides->ToggleSelection(c.toggled, TRUE);
        EXPECT_EQ(slides->GetSelection(), c.selectionAfter) << c.toggled;
        EXPECT_EQ(slides->GetCurrentIndex(), c.currentAfter) << c.toggled;
    }
    slides->ToggleSelection(6, FALSE); // no removal: stays selected and becomes current
    EXPECT_EQ(slides->GetSelection(), (Indexes{2, 5, 6}));

    slides->SetSingleSelection(4);
    slides->SelectRange(1);
    EXPECT_EQ(slides->GetSelection(), (Indexes{1, 2, 3, 4}));
    EXPECT_EQ(slides->GetCurrentIndex(), 4);
    EXPECT_EQ(slides->GetCurrentPage(), pages.model->GetSlides().GetAt(4).Get());

    // A negative current index has no page.
    slides->SetSingleSelection(-1);
    EXPECT_EQ(slides->GetCurrentPage(), nullptr);
}

TEST(PageCollections, CurrentIndexFollowsInsertsAndRemovals)
{
    PagedDocument pages(4);
    CZorDocPagesContainer container(pages.document.get());
    CZorDocPages* slides = container.GetPages(kZorPagesSlides);
    slides->SetSingleSelection(3);
    SharePtr<CZorSlidePage> fourth = pages.model->GetSlides().GetAt(3);

    // Inserted pages are counted on the next call; the index stays.
    pages.AddSlide();
    EXPECT_EQ(slides->GetCount(), 5);
    EXPECT_EQ(slides->GetCurrentPage(), fourth.Get());

    // Removing pages from the end brings the current index back to the last
    // page left instead of leaving it on nothing.
    pages.model->RemoveSlideAt(4);
    pages.model->RemoveSlideAt(3);
    EXPECT_EQ(slides->GetCurrentIndex(), 2);
    EXPECT_EQ(slides->GetCurrentPage(), pages.model->GetSlides().GetAt(2).Get());
    EXPECT_EQ(container.GetPages(kZorPagesNotesSlides)->GetCurrentIndex(), 2);

    // With every page gone there is no current page.
    while (pages.model->GetSlides().GetCount() > 0)
        pages.model->RemoveSlideAt(0);
    EXPECT_EQ(slides->GetCurrentPage(), nullptr);
}

TEST(PageCollections, LeavingThePendingCurrentPageLoadsIt)
{
    PagedDocument pages(3);
    int loads = 0;
    CZorSlidePage::SetPendingLoader(1, *pages.model->GetSlides().GetAt(0),
                                    std::make_unique<TestLoader>(true, &loads));
    CZorDocPagesContainer container(pages.document.get());
    CZorDocPages* slides = container.GetPages(kZorPagesSlides);
    slides->Select(0, TRUE); // staying on the same page
    EXPECT_EQ(loads, 0);
    slides->Select(2, TRUE);
    EXPECT_EQ(loads, 1);
}

TEST(PageCollections, MasterCollectionKeepsMastersAndLayoutsApart)
{
    PagedDocument pages(0, {3, 2});
    CZorDocPagesContainer container(pages.document.get());
    CZorDocPages* masters = container.GetPages(kZorPagesSlideMasters);

    // A range from a master to a layout's index selects only the masters.
    masters->SetSingleSelection(0);
    masters->SelectRange(6);
    EXPECT_EQ(masters->GetSelection(), (Indexes{0, 4}));
    // From a layout, only the layouts.
    masters->SetSingleSelection(2);
    masters->SelectRange(6);
    EXPECT_EQ(masters->GetSelection(), (Indexes{2, 3, 5, 6}));

    // A click on a master while a layout is current changes nothing.
    masters->ToggleSelection(4, TRUE);
    EXPECT_EQ(masters->GetSelection(), (Indexes{2, 3, 5, 6}));
    EXPECT_EQ(masters->GetCurrentIndex(), 2);
    masters->ToggleSelection(1, TRUE);
    EXPECT_EQ(masters->GetCurrentIndex(), 1);
}

TEST(PageContainer, WalkFacadesAndHolders)
{
    PagedDocument pages(2, {1});
    CZorDocPagesContainer container(pages.document.get());
    EXPECT_EQ(container.GetCount(), 5);
    std::vector<int> kinds;
    int position = container.GetStartPosition();
    EXPECT_EQ(position, 1);
    while (position != 0)
        kinds.push_back(container.GetNext(position)->GetKind());
    EXPECT_EQ(kinds, (std::vector<int>{1, 3, 2, 4, 5}));
    for (int bad : {0, 6}) {
        position = bad;
        EXPECT_EQ(container.GetNext(position), nullptr);
        EXPECT_EQ(position, 0);
    }
    void* out = &position;
    EXPECT_EQ(container.QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(container.GetCurrentPages(), nullptr);
    container.SetCurrentKind(kZorPagesNotesSlides);
    EXPECT_EQ(container.GetCurrentPages(), container.GetPages(kZorPagesNotesSlides));

    // The two mappings of view kinds agree up to 7.
    struct Row
    {
        int view;
        int first;
        int second;
    };
    const Row rows[] = {{1, 1, 1}, {2, 1, 1}, {3, 3, 3},  {4, 2, 2},  {5, 5, 5}, {6, 4, 4},
                        {7, 1, 1}, {8, 1, 0}, {10, 1, 0}, {11, 2, 0}, {0, 0, 0}, {12, 0, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(CZorFacadeDocPages(row.view, container).GetWrapped(), container.GetPages(row.first))
            << row.view;
        EXPECT_EQ(CZorFacadeDocPages(CZorFacadeDocPages::ViewCommands::Map, row.view, container).GetWrapped(),
                  container.GetPages(row.second))
            << row.view;
    }

    // A facade passes everything on, and the holders look through it.
    CZorFacadeDocPages facade(1, container);
    facade.Select(1, TRUE);
    EXPECT_EQ(container.GetPages(kZorPagesSlides)->GetCurrentIndex(), 1);
    EXPECT_EQ(AsSlidePages(&facade), container.GetPages(kZorPagesSlides));
    EXPECT_EQ(AsSlidePages(container.GetPages(kZorPagesNotesSlides)), nullptr);
    EXPECT_EQ(AsSlideMasterPages(&facade), nullptr);
    EXPECT_EQ(SlideAt(facade, 1).Get(), pages.model->GetSlides().GetAt(1).Get());
    EXPECT_THROW(SlideAt(facade, 2), std::out_of_range);

    CZorFacadeDocPages masters(4, container);
    EXPECT_EQ(MasterAt(masters, 0).Get(), pages.masters[0].Get());
    EXPECT_EQ(LayoutAt(masters, 0).Get(), nullptr);
    EXPECT_EQ(LayoutAt(masters, 1).Get(), pages.masters[0]->GetLayouts().GetAt(0).Get());
    EXPECT_EQ(MasterAt(masters, 1).Get(), nullptr);
    EXPECT_EQ(MasterAt(facade, 0).Get(), nullptr);
    EXPECT_EQ(SlideAt(masters, 0).Get(), nullptr);

    // Refilling drops every selection but keeps the current kind.
    container.Fill(pages.document.get());
    EXPECT_EQ(container.GetPages(kZorPagesSlides)->GetCurrentIndex(), 0);
    EXPECT_EQ(container.GetCurrentPages(), container.GetPages(kZorPagesNotesSlides));
}
