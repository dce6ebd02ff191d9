/*
 * Checks the lookups made on pages, layouts and masters: counting words, finding and removing
 * placeholders, pairing a layout with one of another master, and choosing a free name. Each test
 * builds small decks in memory and compares the answers with what was put in. Order matters, since
 * several answers are the first match or a position in the order of adding, and later checks in a
 * test run on pages that earlier lines have changed.
 */
#include "document/operations/pagequeries.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::OptRectF;

TEST(PageQueries, WordsAreTheNonBlankTokens)
{
    // Spaces and tabs part words but never count themselves, even in a row or at the ends: "a\tb
    // c" gives a, b and c, so 3.
    struct Case
    {
        const char16_t* text;
        int words;
    } cases[] = {{u"two words", 2}, {u"word ", 1}, {u"  word", 1},       {u" ", 0}, {u"", 0}, {u"\t \t", 0},
                 {u"a\tb  c", 3},   {u"one", 1},   {u" spaced  out ", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CountWordsInText(c.text), c.words);
}

TEST(PageQueries, PlaceholderClassesAndHeaderFooterRemoval)
{
    Deck deck;
    CZorSlidePage* slide = deck.AddSlide().Get();
    const OptRectF frame{1, 0, 0, kInch, kInch};
    Add(*slide, Placeholder(kPhCenteredTitle, 0, &frame));
    Add(*slide, Placeholder(kPhTitle, 1, &frame));
    Add(*slide, Placeholder(kPhBody, 2, &frame));
    Add(*slide, Placeholder(4, 3, &frame));
    Add(*slide, Placeholder(7, 4, &frame));
    Add(*slide, ZorRect(frame, Solid(1, 2, 3)));

    // The title class takes in both the centred title and the plain title, hence two; class 7
    // below finds just its own type.
    std::vector<CZorPlaceholder*> titles;
    CollectPlaceholdersOfClass(*slide, kPhTitle, titles);
    EXPECT_EQ(titles.size(), 2u);
    std::vector<CZorPlaceholder*> footers;
    CollectPlaceholdersOfClass(*slide, 7, footers);
    ASSERT_EQ(footers.size(), 1u);
    EXPECT_EQ(footers[0]->GetType(), 7);
    std::vector<CZorPlaceholder*> none;
    CollectPlaceholdersOfClass(*slide, 9, none);
    EXPECT_TRUE(none.empty());

    // Both title kinds qualify here, and the centred one was added first.
    EXPECT_EQ(FindTitlePlaceholder(*slide)->GetType(), kPhCenteredTitle);
    // The exact search passes over the centred title at index 0 and returns the plain title, which
    // has index 1.
    EXPECT_EQ(FindPlaceholderOfExactType(*slide, kPhTitle)->GetIndex(), 1u);
    EXPECT_EQ(FindPlaceholderOfExactType(*slide, 12), nullptr);

    RemoveHeaderFooterPlaceholders(*slide);
    // Six forms were added and types 4 and 7 go, which leaves the two titles, the body and the
    // rectangle.
    EXPECT_EQ(slide->GetContent().GetForms().GetCount(), 4);
    EXPECT_EQ(FindPlaceholderOfExactType(*slide, 4), nullptr);
    EXPECT_TRUE(IsSlidePage(slide));
    EXPECT_FALSE(IsSlidePage(deck.layout.Get()));
}

TEST(PageQueries, LayoutMatchingBetweenMasters)
{
    Deck deck;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    deck.layout->layoutType = 1; // title
    deck.layout->SetName(u"Title Slide");
    SharePtr<CZorSlideLayout> content = deck.NewLayout();
    content->layoutType = 7;
    content->SetName(u"Title and Content");
    Add(*content, Placeholder(kPhTitle, 0, &frame));
    Add(*content, Placeholder(kPhBody, 1, &frame));

    // Another master: a same-named layout with other placeholders, then a
    // matching one under another name.
    Deck other;
    other.layout->layoutType = 7;
    other.layout->SetName(u"Title and Content");
    Add(*other.layout, Placeholder(kPhTitle, 0, &frame));
    SharePtr<CZorSlideLayout> match = other.NewLayout();
    match->layoutType = 7;
    match->SetName(u"Two things");
    Add(*match, Placeholder(kPhTitle, 0, &frame));
    Add(*match, Placeholder(kPhBody, 1, &frame));
    Add(*match, Placeholder(5, 2, &frame)); // footers do not count

    // Type and name decide here, so the layout without a body placeholder is still the answer.
    EXPECT_EQ(FindLayoutByTypeAndName(*content, *other.master), other.layout.Get());
    // Here the placeholders decide and the name does not: title and body pair up, and the extra
    // type 5 is ignored.
    EXPECT_EQ(FindCompatibleLayout(*content, *other.master), match.Get());
    EXPECT_EQ(IndexOfMatchingLayout(*other.master, *content, false), 0);
    // With true, sharing type and name is no longer enough, so the layout found at 0 above is
    // refused.
    EXPECT_EQ(IndexOfMatchingLayout(*other.master, *content, true), -1);
    EXPECT_EQ(IndexOfMatchingLayout(*deck.master, *content, true), 1);
    EXPECT_EQ(IndexOfMatchingLayout(*deck.master, *deck.layout, true), 0);
    EXPECT_TRUE(IsFirstLayoutOfMaster(*deck.layout));
    EXPECT_FALSE(IsFirstLayoutOfMaster(*content));
    content->layoutType = 12; // no layout of the other master has this type
    // The layout at 0 still shares the name, and the loose search settles for it; the compatible
    // search below gives null.
    EXPECT_EQ(IndexOfMatchingLayout(*other.master, *content, false), 0);
    EXPECT_EQ(FindCompatibleLayout(*content, *other.master), nullptr);
}

TEST(PageQueries, UniqueNamesForAddedMastersAndLayouts)
{
    Deck deck;
    SharePtr<CZorSlideLayout> second = deck.NewLayout();
    SharePtr<CZorSlideLayout> third = deck.NewLayout();
    deck.layout->SetName(u"Blank");
    second->SetName(u"1_Blank");
    std::vector<CZorBaseSlide*> list{deck.layout.Get(), second.Get()};
    // "Blank" and "1_Blank" are both taken, so the number in front goes up to 2. A free name comes
    // back unchanged.
    EXPECT_EQ(MakeUniqueName(list, u"Blank"), CQelStringW(u"2_Blank"));
    EXPECT_EQ(MakeUniqueName(list, u"Other"), CQelStringW(u"Other"));

    // An identical page of the same name is no clash; a different one is.
    third->SetName(u"Blank");
    EXPECT_EQ(MakeUniquePageName(list, *third), CQelStringW(u"Blank"));
    // The rectangle makes this page differ from the first "Blank", which turns the shared name
    // into a clash.
    Add(*third, ZorRect({1, 0, 0, kInch, kInch}, Solid(9, 9, 9)));
    EXPECT_EQ(MakeUniquePageName(list, *third), CQelStringW(u"2_Blank"));
    // With the page itself in the list the answer must stay the same and not move on to 3.
    list.push_back(third.Get());
    EXPECT_EQ(MakeUniquePageName(list, *third), CQelStringW(u"2_Blank"));
}
