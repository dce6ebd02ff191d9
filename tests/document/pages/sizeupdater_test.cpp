// Slide size changes: shapes scaled by the size ratios, placeholders that
// inherit their frame left alone, slide images refitted to the proportions.
#include "document/pages/sizeupdater.h"

#include "shape/style/transformation.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace DocTest;
using Qel::Shape::OptRectF;

// Resizes one slide back and forth between 9144000 and 12192000 wide. The steps build on each
// other, so a frame checked late is the product of the calls before it.
TEST(SizeUpdator, ShapesScaleWithTheSlideSize)
{
    ASSERT_NE(SizeUpdator::Instance(), nullptr);
    EXPECT_EQ(SizeUpdator::Instance(), SizeUpdator::Instance());
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    const SharePtr<Qel::Shape::Form> shape = ZorRect({1, 914400, 914400, 1828800, 914400}, Solid(1, 2, 3));
    Add(*slide, shape);
    const OptRectF own{1, 100, 200, 300, 400};
    // Has a frame of its own, so it scales like a plain shape: x goes from 100 to 133.33.
    CZorPlaceholder* placed = Add(*slide, Placeholder(kPhBody, 1, &own));
    CZorPlaceholder* inherited = Add(*slide, Placeholder(kPhTitle, kNoPlaceholderIndex));
    const Qel::Shape::Transformation inheritedBefore = inherited->GetTransform();
    ASSERT_NE(inheritedBefore.flags, 0);

    const SlideSizeRecord fourByThree{9144000, 6858000, 0};
    const SlideSizeRecord wide{12192000, 6858000, 0};
    // Each axis has its own ratio: 12192000 / 9144000 = 4/3 across, 6858000 / 6858000 = 1 down.
    // The width 1828800 becomes 2438400, while y and height stay as they are.
    SizeUpdator::Instance()->ScaleShapes(fourByThree, wide, slide.Get());
    const OptRectF& frame = shape->GetTransform().frame;
    EXPECT_FLOAT_EQ(frame.x, 1219200);
    EXPECT_FLOAT_EQ(frame.width, 2438400);
    EXPECT_FLOAT_EQ(frame.y, 914400);
    EXPECT_FLOAT_EQ(frame.height, 914400);
    EXPECT_FLOAT_EQ(placed->GetTransform().frame.x, 100.0f * 4 / 3);
    EXPECT_TRUE(inherited->GetTransform() == inheritedBefore);

    // A shape locked against moves and resizing still follows the slide size.
    const SharePtr<Qel::Shape::Form> locked = ZorRect({1, 914400, 0, 914400, 914400}, Solid(1, 2, 3));
    locked->SetLocked(Qel::Shape::LockNoMove, true);
    locked->SetLocked(Qel::Shape::LockNoResize, true);
    Add(*slide, locked);
    // The locked shape joined after the first scaling, so it sees just this factor of 3/4: 914400
    // becomes 685800.
    SizeUpdator::Instance()->ScaleShapes(wide, fourByThree, slide.Get());
    EXPECT_FLOAT_EQ(locked->GetTransform().frame.x, 685800);
    EXPECT_FLOAT_EQ(locked->GetTransform().frame.width, 685800);
    // Scaling must leave the lock set, not clear it to move the shape.
    EXPECT_TRUE(locked->IsLocked(Qel::Shape::LockNoMove));
    EXPECT_EQ(slide->GetPlaceholderSync(), 1);
    // Brings the first shape back to x = 1219200, the value both checks below rely on.
    SizeUpdator::Instance()->ScaleShapes(fourByThree, wide, slide.Get());

    // A change of the size kind alone scales by 1; no old extent: nothing.
    SizeUpdator::Instance()->ScaleShapes(wide, {12192000, 6858000, 3}, slide.Get());
    EXPECT_FLOAT_EQ(shape->GetTransform().frame.x, 1219200);
    // An old width of 0 gives no usable ratio, so the frame has to come out unchanged.
    SizeUpdator::Instance()->ScaleShapes({0, 0, 0}, wide, slide.Get());
    EXPECT_FLOAT_EQ(shape->GetTransform().frame.x, 1219200);
    // There is no result to compare; the call just has to return when the page is null.
    SizeUpdator::Instance()->ScaleShapes(fourByThree, wide, nullptr);
}

TEST(SizeUpdator, SlideImagesKeepTheirCentreAndHeight)
{
    const Qel::Shape::Transformation old(0, OptRectF{1, 3429000 - 2000000, 500000, 4000000, 3000000},
                                         Qel::Util::Degree(0.0f));
    // The height stays and the width follows the slide's proportions: 3000000 * 12192000 / 6858000
    // = 5333333. Half of that is taken from the old centre, 3429000, so the left edge moves from
    // 1429000 to about 762333.
    const Qel::Shape::Transformation fitted = FitSlideImageFrame({12192000, 6858000, 0}, old);
    EXPECT_NEAR(fitted.frame.width, 5333333.0f, 1.0f);
    EXPECT_FLOAT_EQ(fitted.frame.height, 3000000);
    EXPECT_NEAR(fitted.frame.x + fitted.frame.width / 2, 3429000, 1.0f);
    EXPECT_FLOAT_EQ(fitted.frame.y + fitted.frame.height / 2, 2000000);
    EXPECT_EQ(fitted.frame.valid, 1);

    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    const OptRectF own = old.frame;
    CZorPlaceholder* image = Add(*slide, Placeholder(kPhSlideImage, 0, &own));
    // The same fit, now reached through the page: the placeholder starts with the old frame and
    // must end with the fitted width.
    SizeUpdator::Instance()->FitNotesSlideImages(slide.Get(), {12192000, 6858000, 0});
    EXPECT_NEAR(image->GetTransform().frame.width, 5333333.0f, 1.0f);
}

// A slide page that records its page notifications.
struct NotifiedSlide : CZorSlidePage
{
    using CZorSlidePage::CZorSlidePage;
    void PageNotification(int argument) override { seen.push_back(argument); }
    std::vector<int> seen;
};

TEST(SizeUpdator, LayoutsPassTheirPageNotificationOnToTheirSlides)
{
    Deck deck;
    // Constructing a slide on the layout is enough for it to be notified; neither slide is added
    // to the deck.
    NotifiedSlide first(deck.layout.Get());
    NotifiedSlide second(deck.layout.Get());
    deck.layout->PageNotification(5);
    // Zero is passed on like other arguments, and the slides must receive both values in the order
    // sent.
    deck.layout->PageNotification(0);
    EXPECT_EQ(first.seen, (std::vector<int>{5, 0}));
    EXPECT_EQ(second.seen, (std::vector<int>{5, 0}));
    // Another layout's slides hear nothing.
    const SharePtr<CZorSlideLayout> other = deck.NewLayout();
    NotifiedSlide elsewhere(other.Get());
    deck.layout->PageNotification(1);
    EXPECT_TRUE(elsewhere.seen.empty());
    // An empty list of slides is valid input and notifies nobody.
    PropagatePageNotification(std::vector<NotifiedSlide*>{}, 3);
}

} // namespace
