/*
 * Checks the slide-size table and the bookkeeping that PresentationModel does for slides, masters,
 * notes masters and custom shows. The list tests start from a Deck, which already has a
 * presentation with one master and one layout, so counts and positions of masters and layouts
 * include those. Changing a list has side effects that are checked along with the order: back
 * references are set or cleared, custom shows drop slides, and pending pages are loaded. The last
 * two tests use loaders that count their calls, which shows when a load happens and that a failed
 * one is not repeated.
 */
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace DocTest;

TEST(SlideSizes, PresetTableAndReverseLookup)
{
    struct Case
    {
        int32_t type;
        bool portrait;
        SlideSizeExtent size;
    };
    // Sizes are width by height. The portrait flag matters for type 14, which is expected here
    // with the short side first, 5143500 by 9144000. Types 16 and -1 have no size and give zeros.
    const Case presets[] = {
        {0, false, {9144000, 6858000}},
        {2, false, {9906000, 6858000}},
        {5, false, {7315200, 914400}},
        {7, false, {12179300, 9134475}},
        {11, false, {10826750, 8120063}},
        {14, true, {5143500, 9144000}},
        {15, false, {9144000, 5715000}},
        {13, false, {3600000, 5328000}}, // the postcard has a real size
        {16, false, {0, 0}},
        {-1, true, {0, 0}},
    };
    for (const Case& c : presets)
        EXPECT_EQ(SlideSizePreset(c.type, c.portrait), c.size) << c.type;

    // The reverse lookup ignores orientation and takes the first matching row, so row order is
    // part of the result. A size that matches no row, such as 1 by 1, gives type 6.
    const std::pair<SlideSizeExtent, int32_t> reverse[] = {
        {{6858000, 9144000}, 0}, // row 0 exchanged; letter has the same size but comes later
        {{5143500, 9144000}, 14},
        {{8120063, 10826750}, 9}, // the ISO row comes before the JIS row of the same size
        {{1, 1}, 6},
        {{3600000, 5328000}, 13},
    };
    for (const auto& [size, type] : reverse)
        EXPECT_EQ(SlideSizeTypeOf(size), type) << size.cx;
}

TEST(Presentation, NewPresentationDefaults)
{
    PresentationModel p;
    EXPECT_EQ(p.SlideSize(), (SlideSizeRecord{9144000, 6858000, 0}));
    SlideSizeRecord notes;
    p.GetNotesSize(notes);
    EXPECT_EQ(notes, (SlideSizeRecord{6858000, 9144000, 0}));
    EXPECT_EQ(p.firstSlideNum, 1);
    EXPECT_EQ(p.serverZoom, 50000);
    EXPECT_EQ(p.strictFirstAndLastChars, 1);
    EXPECT_EQ(p.GetSlides().GetCount(), 0u);
    EXPECT_EQ(p.GetDefaultTextStyle(), nullptr);
    ASSERT_NE(p.GetKinsoku(), nullptr);
    EXPECT_EQ(p.GetKinsoku()->ownSets, 0);

    // A size record held elsewhere keeps its values when the size changes.
    const SharePtr<SlideSizeRecord> before = p.GetSlideSizeRef();
    // The setter has to install a new record, not write into the shared one: otherwise the
    // reference taken above would now read 100 instead of 9144000.
    p.SetSlideSize(SlideSizeRecord{100, 200, 6});
    EXPECT_EQ(before->cx, 9144000);
    EXPECT_EQ(p.SlideSize().cy, 200);
}

TEST(Presentation, SlideListInsertMoveRemove)
{
    Deck deck;
    PresentationModel& p = *deck.presentation;
    p.firstSlideNum = 5;
    SharePtr<CZorSlidePage> a = deck.AddSlide(), b = deck.AddSlide(), c = deck.AddSlide();
    // A slide's number is the first number plus its position: 5 + 0 for the first slide and 5 + 2
    // = 7 for the third.
    EXPECT_EQ(a->GetSlideNumber(), 5);
    EXPECT_EQ(c->GetSlideNumber(), 7);

    p.AddSlide(b); // listed once only
    EXPECT_EQ(p.GetSlides().GetCount(), 3u);

    // A move is a removal and an insertion.
    SharePtr<CZorSlidePage> moved = p.RemoveSlideAt(2);
    EXPECT_EQ(moved.Get(), c.Get());
    // The order is now c, a, b.
    p.InsertSlide(moved, 0);
    EXPECT_EQ(p.IndexOfSlide(c.Get()), 0);
    EXPECT_EQ(p.IndexOfSlide(a.Get()), 1);
    EXPECT_EQ(p.IndexOfSlide(b.Get()), 2);
    p.InsertSlide(deck.NewSlide(), 99); // past the end appends
    EXPECT_EQ(p.GetSlides().GetCount(), 4u);

    EXPECT_EQ(p.RemoveSlide(b).Get(), b.Get());
    EXPECT_EQ(p.IndexOfSlide(b.Get()), -1);
    SharePtr<CZorSlidePage> stranger = deck.NewSlide();
    // The list is left as it was, so three slides remain: c, a and the appended one. The range
    // checks below depend on that count.
    EXPECT_EQ(p.RemoveSlide(stranger).Get(), stranger.Get()); // not listed: handed back

    // Returns the exception's text, so one comparison covers both its type and its message. An
    // exception of another type is not caught here and fails the test.
    auto what = [](auto call) {
        try {
            call();
        } catch (const std::out_of_range& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Index 3 is one past the last of three slides, the first invalid position. Likewise 1 for the
    // masters, as the deck has a single one.
    EXPECT_EQ(what([&] { p.RemoveSlideAt(3); }), "Remove");
    EXPECT_EQ(what([&] { p.ReplaceSlideAt(deck.NewSlide(), 3); }), "SetAt");
    EXPECT_EQ(what([&] { p.RemoveMasterAt(1); }), "Remove");
}

TEST(Presentation, RemovedSlidesLeaveNoCustomShowEntries)
{
    Deck deck;
    PresentationModel& p = *deck.presentation;
    SharePtr<CZorSlidePage> a = deck.AddSlide(), b = deck.AddSlide(), c = deck.AddSlide();
    // A show lists its slides by plain pointer, which does not keep a slide alive, so entries must
    // go when the slide leaves the presentation.
    auto show = [&](std::vector<CZorSlidePage*> slides) {
        auto s = std::make_unique<CustomRuzu>();
        s->slides = std::move(slides);
        p.GetCustomShows().push_back(SharePtr<CustomRuzu>::Adopt(std::move(s)));
    };
    // The first slide is listed twice here, so its removal must take out both entries and not stop
    // at the first.
    show({a.Get(), b.Get(), a.Get()});
    show({c.Get(), a.Get()});
    show({b.Get(), c.Get()});

    p.RemoveSlide(a);
    EXPECT_EQ(p.GetCustomShows()[0]->slides, (std::vector<CZorSlidePage*>{b.Get()}));
    EXPECT_EQ(p.GetCustomShows()[1]->slides, (std::vector<CZorSlidePage*>{c.Get()}));

    // Removal by index takes the slide out of the shows too, and so does a
    // replacement; an emptied show stays listed.
    p.RemoveSlideAt(static_cast<UINT>(p.IndexOfSlide(b.Get())));
    // This show was down to its one remaining slide, b, after the first removal.
    EXPECT_EQ(p.GetCustomShows()[0]->slides.size(), 0u);
    p.ReplaceSlideAt(deck.NewSlide(), static_cast<UINT>(p.IndexOfSlide(c.Get())));
    EXPECT_EQ(p.GetCustomShows()[2]->slides.size(), 0u);
    EXPECT_EQ(p.GetCustomShows().size(), 3u);
}

TEST(Presentation, MastersBindAndUnbind)
{
    Deck deck;
    PresentationModel& p = *deck.presentation;
    EXPECT_EQ(deck.master->GetPresentation(), &p);
    EXPECT_EQ(p.FirstMaster(), deck.master.Get());
    EXPECT_EQ(deck.master->GetThumbnailStore(), p.GetThumbnailStore());

    auto second = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>());
    p.InsertMaster(second, 0);
    // Adding a master that is already listed neither duplicates it nor moves it from position 0.
    p.AddMaster(second);
    ASSERT_EQ(p.GetMasters().GetCount(), 2u);
    EXPECT_EQ(p.FirstMaster(), second.Get());

    // A removed master keeps no reference to the presentation.
    SharePtr<CZorSlideMaster> removed = p.RemoveMaster(second);
    EXPECT_EQ(removed.Get(), second.Get());
    EXPECT_EQ(second->GetPresentation(), nullptr);
    EXPECT_EQ(second->GetThumbnailStore(), nullptr);

    // Nor do copies (the clipboard's).
    std::unique_ptr<CZorSlideMaster> copy = CZorSlideMaster::Clone(*deck.master);
    EXPECT_EQ(copy->GetPresentation(), nullptr);
    // The copy has an id of its own, so lookups keyed by master id can tell the two apart.
    EXPECT_FALSE(copy->GetMasterId() == deck.master->GetMasterId());
    ASSERT_EQ(copy->GetLayouts().GetCount(), 1u);
    // The copied layout must point to the copied master; a link left to the source would tie the
    // copy to the wrong deck.
    EXPECT_EQ(copy->GetLayouts().GetAt(0)->GetMaster(), copy.get());

    auto notes = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(
        SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true))));
    p.AddNotesMaster(notes);
    p.AddNotesMaster(notes);
    EXPECT_EQ(p.GetNotesMasters().GetCount(), 1u);
    EXPECT_EQ(notes->GetPresentation(), &p);
    std::unique_ptr<CZorNotesMaster> notesCopy = CZorNotesMaster::Clone(*notes);
    EXPECT_EQ(notesCopy->GetPresentation(), nullptr);
}

TEST(Presentation, PendingPagesLoadBeforeTheListsChange)
{
    Deck deck;
    PresentationModel& p = *deck.presentation;
    int slideLoads = 0, layoutLoads = 0;
    SharePtr<CZorSlidePage> pending = deck.NewSlide();
    CZorSlidePage::SetPendingLoader(1, *pending, std::make_unique<TestLoader>(true, &slideLoads));
    p.AddSlide(pending);
    EXPECT_EQ(slideLoads, 0); // appending leaves it pending
    EXPECT_EQ(pending->IsPending(), 1);

    p.InsertSlide(deck.NewSlide(), 0);
    // Inserting at the front shifts the pending slide from position 0 to 1, and it is loaded as
    // part of that call. Appending shifts nothing.
    EXPECT_EQ(slideLoads, 1);
    EXPECT_EQ(pending->IsPending(), 0);
    // After a successful load the page gives up its loader, unlike after a failed one.
    EXPECT_EQ(pending->GetPartLoader(), nullptr);

    SharePtr<CZorSlideLayout> layout = deck.NewLayout();
    auto another = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(deck.master.Get()));
    another->SetPendingLoader(1, std::make_unique<TestLoader>(true, &layoutLoads));
    EXPECT_EQ(deck.master->InsertLayout(another, 99), 1);
    EXPECT_EQ(deck.master->GetLayouts().GetAt(2).Get(), another.Get()); // index past the end appends
    // Here the inserted layout itself was the pending one, and it is loaded even though it lands
    // at the end.
    EXPECT_EQ(layoutLoads, 1);
    EXPECT_EQ(another->IsPending(), 0);

    EXPECT_EQ(deck.master->AddLayout(another), 0); // already listed
    Deck other;
    // A refused layout is reported by 0, and the count below stays at three.
    EXPECT_EQ(deck.master->AddLayout(other.layout), 0); // of another master
    EXPECT_EQ(deck.master->GetLayouts().GetCount(), 3u);
}

TEST(Presentation, FailedLoadIsReportedAndKeepsThePart)
{
    Deck deck;
    int calls = 0;
    SharePtr<CZorSlidePage> slide = deck.NewSlide();
    CZorSlidePage* raw = slide.Get();
    // The loader gets half-way before it fails.
    CZorSlidePage::SetPendingLoader(1, *slide, std::make_unique<TestLoader>(false, &calls, [&] {
                                        // Leaves a shape on the page before the loader reports
                                        // failure, so the empty form list below proves that
                                        // partial content is discarded.
                                        raw->GetContent().GetForms().Append(
                                            Qel::Shape::IdPolicy::AssignTop,
                                            ZorRect({1, 0, 0, kInch, kInch}, Solid(1, 2, 3)));
                                    }));
    EXPECT_EQ(slide->EnsureLoaded(), kPageLoadFailed);
    EXPECT_TRUE(slide->HasLoadFailed());
    EXPECT_EQ(slide->GetContent().GetForms().GetCount(), 0);
    // The second call reports that there was nothing to do instead of repeating the failure, so a
    // caller that needs to know must ask HasLoadFailed.
    EXPECT_EQ(slide->EnsureLoaded(), kPageLoadNothing); // tried once
    EXPECT_EQ(calls, 1);

    // The loader stays with the page so that the original part can be kept.
    CZorBaseSlide::FinishLoading(*slide);
    EXPECT_NE(slide->GetPartLoader(), nullptr);
}
