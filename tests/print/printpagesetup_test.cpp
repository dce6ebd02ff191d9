/*
 * Checks how a print range becomes a list of zero-based slide indices, and how that list becomes
 * printed pages. SlidesOf writes a range into the deck's own print settings and builds a
 * short-lived page setup over them, so a switch changed on those settings between two calls acts
 * on the later one. The last test goes through Paginate instead and calls it again after each
 * change of what is printed, since that is the step that makes the matching renderer.
 */
#include "print/core/printproperty.h"
#include "print/job/printpagesetup.h"
#include "print/render/printwhatrender.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

namespace {

std::vector<uint32_t> SlidesOf(DocDeck& deck, int kind, const WCHAR* text = u"")
{
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    settings->GetRange()->Set(kind, text);
    CZorPrintPageSetup setup(settings);
    setup.BuildSlideList();
    return setup.GetSlideList();
}

using List = std::vector<uint32_t>;

} // namespace

TEST(PrintPages, RangeTextsNameSlidesFromTheFirstSlideNumber)
{
    struct Case
    {
        const WCHAR* text;
        int first;
        List slides;
    };
    // An index is the slide's number less the first number: five slides starting at 10 are 10 to
    // 14, so "11-12" gives 1 and 2. The end of a span is clamped, but a single number outside the
    // slides is dropped, as 9 and 0 are in "x,9,0".
    const Case cases[] = {
        {u"1,3-4", 1, {0, 2, 3}},
        {u"0-2", 0, {0, 1, 2}},
        {u"4-2", 1, {3, 2, 1}},     // a span runs down from a larger start
        {u"2-99", 1, {1, 2, 3, 4}}, // ends are held to the slides there are
        {u"-3", 1, {}},             // a leading minus is the number -3
        {u"3,3", 1, {2, 2}},        // duplicates are kept
        {u"3-", 1, {2, 3, 4}},      // a span without an end runs to the last slide
        {u" 2 , 4 ", 1, {1, 3}},
        {u",,2,", 1, {1}},
        {u"x,9,0", 1, {}},
        {u"", 1, {}},
        {u"11-12", 10, {1, 2}},
    };
    for (const Case& c : cases) {
        DocDeck deck(5);
        deck.presentation->firstSlideNum = c.first;
        EXPECT_EQ(SlidesOf(deck, kRangeText, c.text), c.slides)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(PrintPages, RangeKindsAndHiddenSlides)
{
    DocDeck deck(5);
    deck.Slide(1)->ruzu = 0; // slide 2 is hidden
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    // Index 2 becomes the current slide, so "from" starts there and "to" ends there, both
    // including it.
    deck.marker->GetPages(1)->Select(2, TRUE);
    EXPECT_EQ(SlidesOf(deck, kRangeAll), (List{0, 2, 3, 4}));
    EXPECT_EQ(SlidesOf(deck, kRangeCurrent), (List{2}));
    EXPECT_EQ(SlidesOf(deck, kRangeFromCurrent), (List{2, 3, 4}));
    EXPECT_EQ(SlidesOf(deck, kRangeToCurrent), (List{0, 2}));
    // Naming a hidden slide in the text does not bring it back: 1-3 covers indices 0 to 2, and
    // index 1 is still left out.
    EXPECT_EQ(SlidesOf(deck, kRangeText, u"1-3"), (List{0, 2}));
    EXPECT_EQ(SlidesOf(deck, 9), List{});

    settings->SetPrintHiddenSlides(1);
    EXPECT_EQ(SlidesOf(deck, kRangeAll), (List{0, 1, 2, 3, 4}));
    EXPECT_EQ(SlidesOf(deck, kRangeToCurrent), (List{0, 1, 2}));

    // The current slide hidden and hidden slides left out: nothing.
    settings->SetPrintHiddenSlides(0);
    deck.marker->GetPages(1)->Select(1, TRUE);
    EXPECT_EQ(SlidesOf(deck, kRangeCurrent), List{});
}

TEST(PrintPages, APresentationWithoutSlidesGivesNoSlidesForAnyKind)
{
    DocDeck deck(0);
    // The loop relies on the range kinds being consecutive numbers from kRangeAll to kRangeText.
    for (int kind = kRangeAll; kind <= kRangeText; ++kind)
        EXPECT_EQ(SlidesOf(deck, kind, u"1,2-3,4-"), List{}) << "kind " << kind;
}

TEST(PrintPages, PaginationMakesTheRendererOfWhatIsPrinted)
{
    DocDeck deck(3);
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    settings->GetRange()->Set(kRangeText, u"3,1");
    PictureDc picture(10, 10);
    CZorPrintPageSetup setup(settings);
    setup.Paginate(picture.dc);
    ASSERT_NE(setup.GetRenderer(), nullptr);
    EXPECT_EQ(setup.GetRenderer()->PageCount(), 2u);
    // Pages keep the order of the text: "3,1" puts slide index 2 on page 0.
    EXPECT_EQ(setup.GetRenderer()->GetPageSlide(0), 2);
    EXPECT_EQ(setup.PrintPage(picture.dc, 0, 0.5f), 1);
    EXPECT_EQ(setup.GetRenderer()->GetPrintScale(), 0.5f);

    // Notes pages: one page per chosen slide.
    settings->SetPrintWhat(kPrintNotes);
    setup.Paginate(picture.dc);
    ASSERT_NE(setup.GetRenderer(), nullptr);
    EXPECT_EQ(setup.GetRenderer()->PageCount(), 2u);

    // Handouts: both chosen slides on one page, which shows no single slide.
    settings->SetPrintWhat(kPrintHandout6);
    setup.Paginate(picture.dc);
    ASSERT_NE(setup.GetRenderer(), nullptr);
    EXPECT_EQ(setup.GetRenderer()->PageCount(), 1u);
    EXPECT_EQ(setup.GetRenderer()->GetPageSlide(0), -1);
    EXPECT_EQ(setup.PrintPage(picture.dc, 0, 1.0f), 1);
}
