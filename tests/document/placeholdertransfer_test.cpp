/*
 * Checks how placeholders are matched and filled: which types may stand in for another, how a
 * picture is centred in a frame or made to cover it, when two layouts hold the same set of
 * placeholders, and what a transfer copies. The type and picture tests work on plain values alone.
 * The last test builds up two layouts and a slide step by step, so its checks depend on what was
 * added before them.
 */
#include "document/pagequeries.h"
#include "document/placeholdertransfer.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;
using Qel::Shape::Transformation;

// Compatible here means a different type that may stand in. The title and date rows show equal
// types giving false, so a caller has to look for an exact match separately.
TEST(PlaceholderTransfer, TypeCompatibility)
{
    struct Case
    {
        int32_t wanted, candidate;
        // The flag works in both directions: a body accepts an object only with it set, a chart
        // accepts an object only with it clear.
        bool objectFlag, compatible;
    } cases[] = {
        {kPhTitle, kPhTitle, false, false},        {kPhTitle, kPhCenteredTitle, false, true},
        {kPhCenteredTitle, kPhTitle, false, true}, {kPhBody, kPhSubTitle, false, true},
        {kPhBody, kPhObject, false, false},        {kPhBody, kPhObject, true, true},
        {kPhSubTitle, kPhBody, false, true},       {kPhObject, kPhPicture, false, true},
        {kPhObject, kPhTitle, false, false},       {kPhChart, kPhObject, false, true},
        {kPhChart, kPhObject, true, false},        {kPhPicture, kPhMedia, true, true},
        {kPhDate, kPhDate, false, false},          {kPhSlideImage, kPhBody, false, false},
    };
    // The cases share one assertion, so a failure prints the three inputs to tell which row it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(IsPlaceholderTypeCompatible(c.wanted, c.candidate, c.objectFlag), c.compatible)
            << c.wanted << " " << c.candidate << " " << c.objectFlag;
}

TEST(PlaceholderTransfer, FittingAndCoveringPictures)
{
    const Transformation frame(0, OptRectF{1, 0, 0, 800, 400}, Qel::Util::Degree(0));
    // Smaller pictures keep their size, centred; larger ones touch two sides.
    EXPECT_EQ(FitSizeInFrame(SizeF{200, 100}, frame).frame, (OptRectF{1, 300, 150, 200, 100}));
    // The smaller ratio wins: min(800 / 1600, 400 / 400) = 0.5 gives 800 by 200, and the spare
    // height of 200 is halved into y = 100.
    EXPECT_EQ(FitSizeInFrame(SizeF{1600, 400}, frame).frame, (OptRectF{1, 0, 100, 800, 200}));
    EXPECT_EQ(FitSizeInFrame(SizeF{400, 800}, frame).frame, (OptRectF{1, 300, 0, 200, 400}));
    // A flipped frame starts at its right edge and has a negative width. The fitted picture must
    // keep that sign, or it would lose the flip.
    const Transformation flipped(0, OptRectF{1, 800, 0, -800, 400}, Qel::Util::Degree(0));
    EXPECT_LT(FitSizeInFrame(SizeF{200, 100}, flipped).frame.width, 0);

    // A frame wider than the picture: as wide as the frame, taller, cropped
    // top and bottom alike.
    const SizeF cover = CoverSize(400, 300, 800, 400);
    // Covering takes the larger ratio: max(800 / 400, 400 / 300) = 2, so 400 by 300 becomes 800 by
    // 600.
    EXPECT_FLOAT_EQ(cover.width, 800);
    EXPECT_FLOAT_EQ(cover.height, 600);
    // Centred on the frame's own centre, the picture runs from y = -100 to 500 over a frame from 0
    // to 400.
    const Transformation placed(0, OptRectF::FromCenter(cover.width, cover.height, {400, 200}),
                                Qel::Util::Degree(0));
    // The fractions are of the placed picture, not of the frame: 100 of 600 is cut at the top and
    // again at the bottom, hence 1/6 and not 1/4.
    const Qel::Shape::Render::OffsetRect crop = CropFractions(frame, placed);
    EXPECT_FLOAT_EQ(crop.left, 0);
    EXPECT_FLOAT_EQ(crop.right, 0);
    EXPECT_FLOAT_EQ(crop.top, 1.0f / 6);
    EXPECT_FLOAT_EQ(crop.bottom, 1.0f / 6);
}

TEST(PlaceholderTransfer, MakeupShownFootersAndAttributes)
{
    Deck deck;
    const OptRectF frame{1, 0, 0, kInch, kInch};
    SharePtr<CZorSlideLayout> other = deck.NewLayout();
    for (CZorSlideLayout* layout : {deck.layout.Get(), other.Get()}) {
        Add(*layout, Placeholder(kPhTitle, 0, &frame));
        Add(*layout, Placeholder(kPhBody, 1, &frame));
        Add(*layout, Placeholder(kPhBody, 2, &frame));
    }
    Add(*other, Placeholder(kPhFooter, 3, &frame)); // footers do not count
    EXPECT_TRUE(SamePlaceholderMakeup(*deck.layout, *other));
    // A picture placeholder does count, so this one addition makes the layouts differ.
    Add(*other, Placeholder(kPhPicture, 4, &frame));
    EXPECT_FALSE(SamePlaceholderMakeup(*deck.layout, *other));

    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    CZorPlaceholder* footer = Add(*slide, Placeholder(kPhFooter, 3, &frame));
    EXPECT_FALSE(IsHeaderFooterPlaceholderShown(*slide, *footer)); // no settings
    auto settings = std::make_unique<HeaderFooterSettings>();
    // Each kind has its own switch: turning on the slide number leaves the footer hidden.
    settings->slideNumber = 1;
    slide->SetHeaderFooter(std::move(settings));
    EXPECT_FALSE(IsHeaderFooterPlaceholderShown(*slide, *footer)); // footer switch off
    CZorPlaceholder* number = Add(*slide, Placeholder(kPhSlideNumber, 5, &frame));
    EXPECT_TRUE(IsHeaderFooterPlaceholderShown(*slide, *number));

    CZorPlaceholder* target = Add(*slide, Placeholder(kPhBody, 9, &frame));
    CZorPlaceholder* source = FindPlaceholderOfExactType(*deck.layout, kPhTitle);
    // Copying attributes alone still replaces the target's identity: the body with index 9 becomes
    // a title with index 0.
    TransferPlaceholderContent(target, source, kTransferAttributesOnly);
    EXPECT_EQ(target->GetType(), kPhTitle);
    EXPECT_EQ(target->GetIndex(), 0u);
    TransferPlaceholderContent(nullptr, source, kTransferFromSource); // nothing happens
}
