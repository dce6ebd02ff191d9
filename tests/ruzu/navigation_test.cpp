// The navigator: the order in which a show walks its pages (hidden slides,
// ranges, custom lists, loops, lists of shows), its moves and their
// failures, and what it answers once reset.
#include "tests/ruzu/ruzutestsupport.h"

#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidetransition.h"
#include "ruzu/navigation/pageinklayer.h"
#include "ruzu/navigation/ruzupage.h"
#include "shape/form/group.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"

#include <gtest/gtest.h>
#include <sstream>

namespace RuzuNavigationTest {

using namespace RuzuTest;
using Stsa::CZorRuzuMarker;
using Stsa::RuzuRunOptions;
using Stsa::RuzuSlideRange;

std::unique_ptr<RuzuSlideRange> Range(int kind, int first, int last, std::vector<int> pages = {})
{
    auto range = std::make_unique<RuzuSlideRange>();
    range->kind = kind;
    range->first = first;
    range->last = last;
    range->pages = std::move(pages);
    return range;
}

// Runs the moves of the script (N next, P previous, F first, L last, B back,
// H onto the next hidden slide, G<i> slide index i of the document, @<i>
// playlist position i, S<i> section i) and writes, per move, the page then
// current, or "x" when the move failed.
std::string Walk(CZorRuzuMarker& marker, const SlideSet& set, const std::string& script)
{
    std::istringstream in(script);
    std::string move, out;
    while (in >> move) {
        const int arg = move.size() > 1 ? std::stoi(move.substr(1)) : 0;
        int moved = 0;
        switch (move[0]) {
        case 'N':
            moved = marker.GoNext();
            break;
        case 'P':
            moved = marker.GoPrevious();
            break;
        case 'F':
            moved = marker.GoFirst();
            break;
        case 'L':
            moved = marker.GoLast();
            break;
        case 'B':
            moved = marker.GoBack();
            break;
        case 'H':
            moved = marker.GoNextHidden();
            break;
        case 'G':
            moved = marker.GoToSlide(arg);
            break;
        case '@':
            moved = marker.GoToPosition(arg);
            break;
        case 'S':
            moved = marker.SelectSection(arg);
            break;
        default:
            ADD_FAILURE() << "unknown move " << move;
        }
        out += (out.empty() ? "" : " ") + (moved ? set.Label(marker.GetRuzuPage()) : std::string("x"));
    }
    return out;
}

struct WalkCase
{
    const char* name;
    int slides;
    std::vector<int> hidden;
    int rangeKind;
    int first, last;
    std::vector<int> listed;
    int loop;
    int start;
    const char* startsOn;
    const char* script;
    const char* expected;
};

class ShowWalk : public ::testing::TestWithParam<WalkCase>
{};

TEST_P(ShowWalk, VisitsPagesInShowOrder)
{
    const WalkCase& c = GetParam();
    SlideSet set(c.slides, c.hidden);
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(set.Document(Range(c.rangeKind, c.first, c.last, c.listed)),
                         RuzuRunOptions{c.start, c.loop, 1});
    EXPECT_EQ(set.Label(marker.GetRuzuPage()), c.startsOn);
    EXPECT_EQ(Walk(marker, set, c.script), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Navigator, ShowWalk,
    ::testing::Values(
        // Slide 3 hidden: skipped both ways; the end page after slide 5, and
        // nothing after it.
        WalkCase{"HiddenSkipped", 5, {3}, 0, 0, 0, {}, 0, 0, "1", "N N P L N N P", "2 4 2 5 E x 5"},
        // A loop wraps from the last shown slide and never reaches the end.
        WalkCase{"Loop", 5, {3}, 0, 0, 0, {}, 1, 3, "4", "N N N P", "5 1 2 1"},
        WalkCase{"LoopOverHiddenLast", 4, {4}, 0, 0, 0, {}, 1, 0, "1", "L N", "3 1"},
        // A start on a hidden slide begins at the next shown one.
        WalkCase{"StartOnHidden", 5, {2, 3}, 0, 0, 0, {}, 0, 1, "4", "P F", "1 1"},
        // Every slide hidden: first and last fail, next goes to the end page.
        WalkCase{"AllHidden", 3, {1, 2, 3}, 0, 0, 0, {}, 0, 0, "E", "F L N", "x x x"},
        // A range past the end keeps what exists.
        WalkCase{"RangePastEnd", 3, {}, 1, 2, 4, {}, 0, 0, "3", "N N P", "E x 3"},
        WalkCase{"RangeReversed", 3, {}, 1, 2, 1, {}, 0, 0, "E", "N F", "x x"},
        // A custom list with a repeat; a slide off the list is shown by its
        // index and the next step returns to the list's place.
        WalkCase{"CustomList", 6, {}, 2, 0, 0, {4, 1, 4}, 0, 0, "5", "N N G0 N N", "2 5 1 5 E"},
        WalkCase{"ListedIndicesOutside", 3, {}, 2, 0, 0, {7, 2, -1, 0}, 0, 0, "3", "N N", "1 E"},
        // Back swaps the current and previous pages.
        WalkCase{"BackTwice", 4, {}, 0, 0, 0, {}, 0, 0, "1", "N N B B B", "2 3 2 3 2"},
        // Onto a hidden slide only when the next one is hidden.
        WalkCase{"NextHidden", 4, {3}, 0, 0, 0, {}, 0, 0, "1", "H N H N", "x 2 3 4"},
        // Any position, hidden slides and the end page included.
        WalkCase{"Positions", 3, {2}, 0, 0, 0, {}, 0, 0, "1", "@1 @3 @4 @-1", "2 E x x"}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(Navigator, ListOfShowsMovesIntoTheNextSection)
{
    SlideSet a(2), b(3, {1});
    std::vector<std::unique_ptr<Stsa::CZorRuzuDocument>> docs;
    docs.push_back(a.Document(nullptr, u"a", u"/talks/a.pptx"));
    docs.push_back(b.Document(nullptr, u"b", u"/talks/b.pptx"));
    CZorRuzuMarker marker(nullptr);
    marker.StartRuzuList(std::move(docs), 0);
    ASSERT_EQ(marker.GetSectionCount(), 2);
    std::vector<CQelStringW> titles{CQelStringW(u"left over")};
    EXPECT_EQ(marker.GetSectionTitles(titles), 2);
    EXPECT_EQ(std::u16string(titles[1].GetString()), u"b");
    std::vector<CQelStringW> paths{CQelStringW(u"left over")};
    EXPECT_EQ(marker.GetSectionPaths(paths), 2);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(std::u16string(paths[0].GetString()), u"/talks/a.pptx");
    EXPECT_EQ(std::u16string(paths[1].GetString()), u"/talks/b.pptx");
    ASSERT_TRUE(marker.GoNext() && marker.GoNext()); // slide 2, then a's end page
    EXPECT_EQ(a.Label(marker.GetRuzuPage()), "E");
    // From a's end page into b at its first shown slide (its slide 1 is hidden).
    ASSERT_TRUE(marker.GoNext());
    EXPECT_EQ(marker.GetSectionIndex(), 1);
    EXPECT_EQ(b.Label(marker.GetRuzuPage()), "2");
    // Previous never changes section.
    EXPECT_FALSE(marker.GoPrevious());
    EXPECT_EQ(marker.SelectSection(1), 0);
    EXPECT_EQ(marker.SelectSection(5), 0);
}

// New transition settings go to the slide of the document's page of that
// index (hidden or not in the playlist's range); past the pages they go.
TEST(Navigator, ASlidesTransitionIsReplacedByItsIndexInTheDocument)
{
    SlideSet set(3, {2});
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(set.Document(Range(2, 0, 0, {2, 0})), RuzuRunOptions{});
    auto transition = std::make_unique<Stsa::CNextTransitionInfo>();
    transition->transitionId = 7;
    marker.SetSlideTransition(1, std::move(transition));
    const auto* given = dynamic_cast<const Stsa::CNextTransitionInfo*>(set.slides[1]->GetTransition());
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->transitionId, 7);
    EXPECT_EQ(set.slides[0]->GetTransition(), nullptr);
    marker.SetSlideTransition(3, std::make_unique<Stsa::CNextTransitionInfo>());
    EXPECT_EQ(set.slides[2]->GetTransition(), nullptr);
    // The current page stays where it was.
    EXPECT_EQ(set.Label(marker.GetRuzuPage()), "3");
}

TEST(Navigator, CombinedListEndsWithTheLastShowsEndPageOnly)
{
    SlideSet a(2), b(2);
    std::vector<std::unique_ptr<Stsa::CZorRuzuDocument>> docs;
    docs.push_back(a.Document());
    docs.push_back(b.Document());
    CZorRuzuMarker marker(nullptr);
    marker.StartRuzuList(std::move(docs), 1);
    ASSERT_EQ(marker.GetSectionCount(), 1);
    ASSERT_EQ(marker.GetPageCount(), 5);
    std::string seen = a.Label(marker.GetRuzuPage(), "a");
    while (marker.GoNext()) {
        const Stsa::CZorRuzuPage* page = marker.GetRuzuPage();
        const std::string label = a.Label(page, "a");
        seen += " " + (label == "?" || label == "aE" ? b.Label(page, "b") : label);
    }
    EXPECT_EQ(seen, "a1 a2 b1 b2 bE");
    EXPECT_EQ(marker.GetRuzuPage(), marker.GetDocuments()[1]->GetEndPage());
}

TEST(Navigator, LastInACombinedListIsTheLastShownSlideOfTheWholeList)
{
    // End goes to the last shown slide of the list (the last deck's hidden
    // last slide passed over), from any deck and from the end page.
    SlideSet a(2), b(3), c(3, {3});
    std::vector<std::unique_ptr<Stsa::CZorRuzuDocument>> docs;
    docs.push_back(a.Document());
    docs.push_back(b.Document());
    docs.push_back(c.Document());
    CZorRuzuMarker marker(nullptr);
    marker.StartRuzuList(std::move(docs), 1);
    const auto label = [&] {
        const Stsa::CZorRuzuPage* page = marker.GetRuzuPage();
        if (page && !page->GetSlidePage()) return std::string("E");
        for (const auto& [set, prefix] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}})
            if (const std::string found = set->Label(page, prefix); found != "?" && found != "-")
                return found;
        return std::string("?");
    };
    std::string seen = label();
    EXPECT_EQ(marker.CanGoLast(), 1);
    ASSERT_TRUE(marker.GoLast());
    seen += " L" + label();
    EXPECT_EQ(marker.CanGoLast(), 0) << seen;
    ASSERT_TRUE(marker.GoNext());
    seen += " N" + label();
    EXPECT_EQ(marker.CanGoLast(), 1) << seen;
    ASSERT_TRUE(marker.GoLast());
    seen += " L" + label();
    ASSERT_TRUE(marker.GoFirst());
    ASSERT_TRUE(marker.GoNext());
    ASSERT_TRUE(marker.GoNext());
    seen += " FNN" + label();
    ASSERT_TRUE(marker.GoLast());
    seen += " L" + label();
    EXPECT_EQ(seen, "a1 Lc2 NE Lc2 FNNb1 Lc2");
}

TEST(Navigator, ResetLeavesNothingToMoveAndAnswersNothing)
{
    SlideSet set(3);
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(set.Document(), RuzuRunOptions{});
    marker.Reset();
    EXPECT_EQ(marker.GetStartKind(), 0);
    EXPECT_EQ(marker.GetRuzuPage(), nullptr);
    EXPECT_EQ(marker.GetPageCount(), 0);
    EXPECT_EQ(marker.GoNext() + marker.GoPrevious() + marker.GoFirst() + marker.GoLast() + marker.GoBack() +
                  marker.GoNextHidden() + marker.GoToSlide(0) + marker.GoToPosition(0) +
                  marker.SelectSection(0),
              0);
    EXPECT_EQ(marker.CanGoNext() + marker.CanGoPrevious() + marker.CanGoFirst() + marker.CanGoLast() +
                  marker.IsNextHidden() + marker.HasInk(0) + marker.HasAnnotations(0) + marker.HasStamps(),
              0);
    EXPECT_EQ(marker.GetPageAt(0), nullptr);
    marker.ClearInk();
    marker.SetInkVisible(0);
}

TEST(Navigator, InkVisibilityReachesTheDocumentsKeptInkAndResetTellsTheFrame)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestMarker owner;
    owner.inksShown = 1;
    SlideSet set(2);
    // The first slide's timeline as read is kept while the show prepares it.
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    timeline->AddGroup()->AddEvent(3, 1, 0, 500);
    timeline->SaveBackup();
    set.slides[0]->SetTimeline(std::move(timeline));
    CZorRuzuMarker marker(&owner);
    marker.StartDocument(set.Document(), RuzuRunOptions{0, 0, 1});
    // Hiding the show's ink hides the slides' kept ink once; showing it
    // shows that again.
    marker.SetInkVisible(0);
    marker.SetInkVisible(0);
    EXPECT_EQ(marker.IsInkVisible(), 0);
    marker.SetInkVisible(1);
    EXPECT_EQ(owner.inkChanges, (std::vector<int>{0, 1}));
    // The end of the show gives the slide its timeline back and tells the
    // frame; nothing given back, nothing told.
    engine.commands.clear();
    marker.Reset();
    EXPECT_EQ(engine.commands, std::vector<int>{53258});
    engine.commands.clear();
    marker.StartDocument(set.Document(), RuzuRunOptions{0, 0, 1});
    marker.Reset();
    EXPECT_TRUE(engine.commands.empty());
}

// A drawing of a kind that only tells its kind.
struct KindDrawing final : Stsa::IZorDynamicDraw
{
    explicit KindDrawing(int kind) : kind(kind) {}
    void Draw(Qel::Shape::Surface&, int) override {}
    RECT GetBounds() const override { return RECT{}; }
    int GetKind() const override { return kind; }
    int kind;
};

std::string DrawingKinds(const Stsa::CZorRuzuPage& page)
{
    std::string kinds;
    for (const Stsa::IZorDynamicDraw* drawing : page.GetDrawings())
        kinds += std::to_string(drawing->GetKind());
    return kinds;
}

TEST(Navigator, StrokesLiveInThePagesInkLayerAndStampsInItsStampList)
{
    SlideSet set(1);
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(set.Document(), RuzuRunOptions{0, 0, 1});
    Stsa::CZorRuzuPage* page = marker.GetRuzuPage();
    ASSERT_TRUE(page && page->GetInkLayer());
    EXPECT_TRUE(page->AddInk(std::make_unique<KindDrawing>(1)));
    EXPECT_TRUE(page->AddStamp(std::make_unique<KindDrawing>(2)));
    EXPECT_TRUE(page->AddInk(std::make_unique<KindDrawing>(1)));
    EXPECT_EQ(DrawingKinds(*page), "121");
    EXPECT_EQ(page->GetInkLayer()->GetStrokeCount(), 2);
    EXPECT_EQ(marker.HasInk(1), 1);
    EXPECT_EQ(marker.HasAnnotations(1), 1);
    // Stamps go, the strokes keep their order; erasing the ink empties the
    // layer's strokes.
    marker.ClearStamps();
    EXPECT_EQ(DrawingKinds(*page), "11");
    EXPECT_EQ(page->GetStampCount(), 0);
    marker.ClearInk();
    EXPECT_EQ(DrawingKinds(*page), "");
    EXPECT_EQ(page->GetInkLayer()->GetStrokeCount(), 0);
    EXPECT_EQ(marker.HasAnnotations(1), 0);
    marker.ClearInk();
    // The end page has no ink layer: a stroke is dropped, a stamp stays.
    ASSERT_TRUE(marker.GoNext());
    Stsa::CZorRuzuPage* end = marker.GetRuzuPage();
    ASSERT_TRUE(end && !end->GetSlidePage());
    EXPECT_EQ(end->GetInkLayer(), nullptr);
    EXPECT_FALSE(end->AddInk(std::make_unique<KindDrawing>(1)));
    EXPECT_TRUE(end->AddStamp(std::make_unique<KindDrawing>(2)));
    EXPECT_EQ(DrawingKinds(*end), "2");
    EXPECT_EQ(marker.HasStamps(), 1);
}

// The ink a slide keeps counts as ink to show or hide, not as ink drawn.
TEST(Navigator, TheInkASlideKeepsCountsAsInkToShowAndHide)
{
    SlideSet set(2);
    set.slides[1]->GetInk().Append(Qel::Shape::IdPolicy::Keep,
                                   SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::Group>()));
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(set.Document(), RuzuRunOptions{0, 0, 1});
    EXPECT_EQ(marker.HasAnnotations(1), 0);
    EXPECT_EQ(marker.HasAnnotations(0), 1);
    EXPECT_EQ(marker.HasInk(0), 0);
}

TEST(Navigator, StartsAtPositionAndReportsWhatCanMove)
{
    SlideSet set(4);
    CZorRuzuMarker marker(nullptr);
    // A start position past the entries leaves the show without a page.
    marker.StartDocument(set.Document(), RuzuRunOptions{9, 0, 1});
    EXPECT_EQ(marker.GetRuzuPage(), nullptr);
    EXPECT_EQ(marker.GetStartKind(), 0);
    // Slides 2 to 4 of 4.
    marker.StartDocument(set.Document(Range(1, 1, 3)), RuzuRunOptions{0, 0, 1});
    EXPECT_EQ(marker.GetStartKind(), 1);
    EXPECT_EQ(marker.CanGoPrevious(), 0);
    EXPECT_EQ(marker.CanGoFirst(), 0);
    EXPECT_EQ(marker.CanGoNext(), 1);
    EXPECT_EQ(marker.CanGoLast(), 1);
    ASSERT_TRUE(marker.GoLast() && marker.GoNext());
    EXPECT_EQ(marker.CanGoNext(), 0); // on the end page
    // Off the show's order (slide 1 is not in the range) every move is
    // possible: it returns to the order.
    ASSERT_TRUE(marker.GoToSlide(0));
    EXPECT_EQ(set.Label(marker.GetRuzuPage()), "1");
    EXPECT_EQ(marker.CanGoNext() + marker.CanGoPrevious() + marker.CanGoFirst() + marker.CanGoLast(), 4);
}

TEST(Navigator, AdvancesByTimeOnlyWithTimingsAndAnAdvanceTime)
{
    SlideSet set(2);
    auto transition = std::make_unique<Stsa::CNextTransitionInfo>();
    transition->hasAdvanceTime = 1;
    transition->advanceTimeMs = 3000;
    set.slides[0]->SetTransition(std::move(transition));
    for (const int timings : {1, 0}) {
        CZorRuzuMarker marker(nullptr);
        marker.StartDocument(set.Document(), RuzuRunOptions{0, 0, timings});
        EXPECT_EQ(marker.CanAutoAdvance(), timings);
        marker.GoNext();
        EXPECT_EQ(marker.CanAutoAdvance(), 0);
    }
}

TEST(Navigator, SinglePageShowHasNoEndPage)
{
    SlideSet set(2);
    CZorRuzuMarker marker(nullptr);
    marker.StartSinglePage(std::make_unique<Stsa::CZorRuzuPage>(set.slides[1], 1.0f, 1.0f));
    EXPECT_EQ(marker.GetStartKind(), 2);
    EXPECT_EQ(set.Label(marker.GetRuzuPage()), "2");
    EXPECT_EQ(marker.GetPageCount(), 1);
    EXPECT_FALSE(marker.GoNext());
}

TEST(Navigator, GoesOnAsACustomShowOfThePresentation)
{
    CZorDocumentPtr document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    PresentationModel* presentation = document->GetPresentation();
    ASSERT_NE(nullptr, presentation);
    SlideSet set(4);
    for (const SharePtr<CZorSlidePage>& slide : set.slides)
        presentation->GetSlides().GetItems().push_back(slide);
    auto custom = SharePtr<CustomRuzu>::Adopt(std::make_unique<CustomRuzu>());
    custom->name = u"Short";
    custom->slides = {set.slides[3].Get(), set.slides[1].Get()};
    presentation->GetCustomShows().push_back(custom);

    FormatsTest::TestMarker owner(document.get());
    CZorRuzuMarker marker(&owner);
    marker.StartDocument(set.Document(), RuzuRunOptions{});
    ASSERT_TRUE(marker.GoNext());
    // No such custom show: the show stays where it was.
    EXPECT_EQ(0, marker.StartCustomRuzu(1));
    EXPECT_EQ(0, marker.StartCustomRuzu(-1));
    EXPECT_EQ(set.slides[1].Get(), marker.GetRuzuPage()->GetSlidePage());
    // The custom show's slides in its order, then its end page. A
    // presentation without theme show settings gets default ones, and the
    // custom show its own copy.
    ASSERT_NE(document->GetPresentationProperties(), nullptr);
    document->GetPresentationProperties()->SetThemeRuzu(nullptr);
    ASSERT_EQ(1, marker.StartCustomRuzu(0));
    ASSERT_NE(document->GetPresentationProperties()->GetThemeRuzu(), nullptr);
    ASSERT_NE(marker.GetDocuments().front()->GetThemeRuzuSettings(), nullptr);
    EXPECT_NE(marker.GetDocuments().front()->GetThemeRuzuSettings(),
              document->GetPresentationProperties()->GetThemeRuzu());
    EXPECT_EQ(set.slides[3].Get(), marker.GetRuzuPage()->GetSlidePage());
    ASSERT_TRUE(marker.GoNext());
    EXPECT_EQ(set.slides[1].Get(), marker.GetRuzuPage()->GetSlidePage());
    EXPECT_EQ(3, marker.GetPageCount());
    EXPECT_EQ(CQelStringW(u"Short"), marker.GetDocuments().front()->GetTitle());
    // Without an owner there is no presentation to take it from.
    CZorRuzuMarker alone(nullptr);
    EXPECT_EQ(0, alone.StartCustomRuzu(0));
}

TEST(Navigator, ALinkNamesACustomShowByTheNumberTheFileGaveIt)
{
    CZorDocumentPtr document = CreateDocument();
    document->SetPresentation(std::make_unique<PresentationModel>());
    PresentationModel* presentation = document->GetPresentation();
    ASSERT_NE(nullptr, presentation);
    SlideSet set(4);
    for (const SharePtr<CZorSlidePage>& slide : set.slides)
        presentation->GetSlides().GetItems().push_back(slide);
    // Numbers as a file gives them after shows were deleted: 5, 2 (no slide
    // of the presentation left), 0.
    const struct
    {
        const char16_t* name;
        int id;
        std::vector<int> slides;
    } shows[] = {{u"Five", 5, {2}}, {u"Two", 2, {}}, {u"Zero", 0, {3, 0}}};
    for (const auto& given : shows) {
        auto custom = SharePtr<CustomRuzu>::Adopt(std::make_unique<CustomRuzu>());
        custom->name = given.name;
        custom->id = given.id;
        for (int slide : given.slides)
            custom->slides.push_back(set.slides[size_t(slide)].Get());
        presentation->GetCustomShows().push_back(custom);
    }
    FormatsTest::TestMarker owner(document.get());
    CZorRuzuMarker marker(&owner);
    marker.StartDocument(set.Document(), RuzuRunOptions{});
    // Numbers, not positions: 1 names no show (the show stays where it
    // is), 2 a show with no slide left, which plays only its end page.
    EXPECT_EQ(0, marker.StartCustomRuzu(1));
    EXPECT_EQ(set.slides[0].Get(), marker.GetRuzuPage()->GetSlidePage());
    EXPECT_EQ(1, marker.StartCustomRuzu(2));
    EXPECT_EQ(nullptr, marker.GetRuzuPage()->GetSlidePage());
    ASSERT_EQ(1, marker.StartCustomRuzu(0));
    EXPECT_EQ(CQelStringW(u"Zero"), marker.GetDocuments().front()->GetTitle());
    EXPECT_EQ(set.slides[3].Get(), marker.GetRuzuPage()->GetSlidePage());
    ASSERT_EQ(1, marker.StartCustomRuzu(5));
    EXPECT_EQ(set.slides[2].Get(), marker.GetRuzuPage()->GetSlidePage());
}

} // namespace RuzuNavigationTest
