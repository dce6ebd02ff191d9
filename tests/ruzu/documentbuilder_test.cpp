// Show documents built from the document model: the pages, the end page,
// the range the show settings select and the run options.
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "tests/print/codedeck.h"
#include "tests/ruzu/ruzutestsupport.h"

#include <gtest/gtest.h>

namespace RuzuDocumentBuilderTest {

using PrintTest::DocDeck;
using Stsa::BuildRuzuDocumentOfDocument;
using Stsa::BuildRuzuRunOptions;
using Stsa::BuildRuzuSlideRange;

// Adds a custom show to the deck's presentation. The numbers are zero-based slide indexes and go
// in as given, so {4, 1, 4} lists slide 4 twice. Shows are appended, and a slide selection names
// one by its place in that list: the first call makes show 0, the next show 1.
void AddCustomShow(DocDeck& deck, const std::vector<int>& slides)
{
    auto custom = Qel::Memory::SharePtr<CustomRuzu>::Adopt(std::make_unique<CustomRuzu>());
    for (int index : slides)
        custom->slides.push_back(deck.Slide(index).Get());
    deck.presentation->GetCustomShows().push_back(custom);
}

// Returns the document's own slide selection, not a copy, so assigning through the reference
// changes what the builders read next. Missing parts are created on the way.
RuzuSlideSelection& Selection(DocDeck& deck)
{
    PresentationProperties* properties = deck.document->GetPresentationProperties();
    // The settings have to exist before the selection is looked up, because the selection hangs
    // from them.
    if (!properties->GetRuzuSettings()) properties->SetRuzuSettings(std::make_unique<RuzuSettings>());
    if (!properties->GetRuzuSettings()->GetSlideSelection())
        properties->GetRuzuSettings()->SetSlideSelection(std::make_unique<RuzuSlideSelection>());
    return *properties->GetRuzuSettings()->GetSlideSelection();
}

TEST(RuzuDocumentBuilding, PagesEndPageTitleAndStoredDefaults)
{
    DocDeck deck(3);
    deck.document->SetName(u"");
    deck.document->SetPath(u"C:\\talks\\intro.tolv");
    // Settings must be absent here, so that those found after the build can only have come from
    // the builder. Calling Selection() first would create them and defeat the check.
    ASSERT_EQ(deck.document->GetPresentationProperties()->GetRuzuSettings(), nullptr);
    std::unique_ptr<Stsa::CZorRuzuDocument> show = BuildRuzuDocumentOfDocument(deck.document.get());
    ASSERT_NE(show, nullptr);
    // The title is the last component of the path, without the folders but with the extension.
    EXPECT_EQ(std::u16string(show->GetTitle().GetString()), u"intro.tolv");
    ASSERT_EQ(show->GetPages().size(), 3u);
    EXPECT_EQ(show->GetPages()[2]->GetSlide(), deck.Slide(2).Get());
    ASSERT_NE(show->GetEndPage(), nullptr);
    EXPECT_EQ(show->GetEndPage()->GetSlide(), nullptr);
    // The end page has no slide to take a size from, yet it has a width: 9144000 units, ten inches
    // at 914400 to the inch.
    EXPECT_EQ(show->GetEndPage()->GetWidth(), 9144000.0f);
    EXPECT_EQ(show->GetRange()->kind, 0);
    // The defaults were stored: the show plays animations and uses timings.
    const RuzuSettings* settings = deck.document->GetPresentationProperties()->GetRuzuSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->useTimings, 1);
    ASSERT_NE(settings->GetSlideSelection(), nullptr);
    EXPECT_EQ(settings->GetSlideSelection()->kind, 0);

    // Without a presentation there is no show document.
    CZorDocumentPtr empty = CreateDocument();
    EXPECT_EQ(BuildRuzuDocumentOfDocument(empty.get()), nullptr);
    EXPECT_EQ(BuildRuzuDocumentOfDocument(nullptr), nullptr);
}

TEST(RuzuDocumentBuilding, RangesOfTheSlideSelection)
{
    DocDeck deck(6);
    AddCustomShow(deck, {4, 1, 4});
    AddCustomShow(deck, {0});
    const auto& slides = deck.presentation->GetSlides();
    PresentationProperties* properties = deck.document->GetPresentationProperties();

    // The values are the kind, the first slide, the last slide and the index of the custom show.
    // Kind 1 reads the middle two, kind 2 only the last one.
    Selection(deck) = RuzuSlideSelection{1, 2, 4, 0};
    auto range = BuildRuzuSlideRange(properties, deck.presentation, slides);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->kind, 1);
    EXPECT_EQ(range->first, 2);
    EXPECT_EQ(range->last, 4);

    // A custom show keeps its order and its repeats.
    Selection(deck) = RuzuSlideSelection{2, 0, 0, 0};
    range = BuildRuzuSlideRange(properties, deck.presentation, slides);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->kind, 2);
    EXPECT_EQ(range->pages, (std::vector<int>{4, 1, 4}));

    // A custom show that does not exist gives no range: every slide shows.
    Selection(deck) = RuzuSlideSelection{2, 0, 0, 3};
    // Only shows 0 and 1 exist at this point, so index 3 is past the end.
    EXPECT_EQ(BuildRuzuSlideRange(properties, deck.presentation, slides), nullptr);
    std::unique_ptr<Stsa::CZorRuzuDocument> show = BuildRuzuDocumentOfDocument(deck.document.get());
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->GetPagesToShow().size(), 6u);

    // A custom show none of whose slides is in the deck any more lists
    // none: the show plays only its end page.
    auto gone = Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
    auto left = Qel::Memory::SharePtr<CustomRuzu>::Adopt(std::make_unique<CustomRuzu>());
    left->slides.push_back(gone.Get());
    deck.presentation->GetCustomShows().push_back(left);
    // Index 2 is the show just appended, after the two added at the start.
    Selection(deck) = RuzuSlideSelection{2, 0, 0, 2};
    range = BuildRuzuSlideRange(properties, deck.presentation, slides);
    // An empty range differs from a null one: null lets all six slides show, while a range with no
    // pages shows none of them.
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->kind, 2);
    EXPECT_TRUE(range->pages.empty());
    Stsa::CZorRuzuMarker marker(nullptr);
    marker.StartDocument(BuildRuzuDocumentOfDocument(deck.document.get()), Stsa::RuzuRunOptions{0, 0, 1});
    // The single page counted is the end page, which is why it has no slide page below.
    ASSERT_EQ(marker.GetPageCount(), 1);
    ASSERT_NE(marker.GetRuzuPage(), nullptr);
    EXPECT_EQ(marker.GetRuzuPage()->GetSlidePage(), nullptr);
}

TEST(RuzuDocumentBuilding, RunOptionsStartWhereTheSlideIsInTheRange)
{
    DocDeck deck(10);
    AddCustomShow(deck, {7, 5, 5});
    const auto& slides = deck.presentation->GetSlides();
    PresentationProperties* properties = deck.document->GetPresentationProperties();
    // This call must come before the two settings lines, since it creates the settings object they
    // write to.
    Selection(deck) = RuzuSlideSelection{1, 3, 7, 0};
    properties->GetRuzuSettings()->loop = 1;
    properties->GetRuzuSettings()->useTimings = 0;
    struct Case
    {
        // The position counts from the start of the range, not of the deck. In slides 3 to 7,
        // slide 5 is at 5 - 3 = 2; in the custom show {7, 5, 5} it is at 1, its first occurrence.
        // A slide outside the range, such as 9 or 2, gives 0, as does startAtSlide 0.
        int kind, slide, startAtSlide, position;
    } cases[] = {
        {1, 5, 1, 2}, {1, 9, 1, 0}, {1, 5, 0, 0}, {0, 6, 1, 6}, {2, 5, 1, 1}, {2, 2, 1, 0},
    };
    for (const Case& c : cases) {
        // Only the kind changes between cases; the bounds 3 and 7 and custom show 0 stay set, and
        // kind 0 ignores them, so slide 6 starts at position 6.
        Selection(deck).kind = c.kind;
        auto options = BuildRuzuRunOptions(c.slide, properties, deck.presentation, slides, c.startAtSlide);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->startPosition, c.position) << "kind " << c.kind << " slide " << c.slide;
        EXPECT_EQ(options->loop, 1);
        EXPECT_EQ(options->useTimings, 0);
    }
    // Without presentation properties there are no settings to read, and the result is null rather
    // than default options.
    EXPECT_EQ(BuildRuzuRunOptions(0, nullptr, deck.presentation, slides, 0), nullptr);
}

} // namespace RuzuDocumentBuilderTest
